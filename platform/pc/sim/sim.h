// sim.h -- the simulated machine that the tests drive: whole runs of a
// program on the emulated PC.
//
// Time is virtual and moves only when the program waits; keys, Ctrl-Break
// and the close of a window come from a script at given times; everything
// a person would observe is recorded.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/pc.h"

struct SimKey {
    uint64_t at_ms;  // keys at 0 are waiting before the program starts
    uint8_t character;
    uint8_t scan;
    HostInputKind kind;
};

SimKey sim_key(uint64_t at_ms, uint8_t character, uint8_t scan);
SimKey sim_ctrl_break(uint64_t at_ms);
// The window's close, as a window host hands it to the PC.
SimKey sim_close(uint64_t at_ms);

struct SimConfig {
    uint32_t heap_bytes = conventional_heap_bytes;
    std::vector<SimKey> script;
    uint64_t time_limit_ms = 600000;  // a run still going then counts as hung
};

enum class SimEventKind : uint8_t { ModeSet, DacUpload, ToneOn, ToneOff, FileOpened, BlockAllocated, BlockReleased };

struct SimEvent {
    uint64_t at_us;
    SimEventKind kind;
    uint32_t value;  // mode, registers, divisor or bytes
    std::string text;
    std::array<uint8_t, dac_bytes> dac;  // the registers after a DacUpload
};

// The screen each time it was shown.
struct SimPresent {
    uint64_t at_us;
    size_t events_before;  // how many events came before it
    uint8_t mode;
    std::vector<uint8_t> pixels;  // mode 13h only
    std::array<uint8_t, dac_bytes> dac;
    std::vector<TextCell> text;  // text modes only, row by row
    uint8_t cursor_column, cursor_row;
};

constexpr int sim_hung = -1;

struct SimRecord {
    std::vector<SimEvent> events;
    std::vector<SimPresent> presents;
    std::string output;
    int status = sim_hung;
    uint64_t ended_at_us = 0;
    const PcScreen* final_screen = nullptr;  // the screen at the end, valid until the next run
    std::vector<uint16_t> keys_left;   // scan << 8 | character
};

// Powers the PC on, runs entry (a program's main) in the current directory
// and returns what happened.
SimRecord sim_run(int (*entry)(), const SimConfig& config);

// Row (1-based) of the text screen as a string, trailing spaces dropped.
std::string sim_text_row(const PcScreen& screen, int row);
std::string sim_text_row(const SimPresent& present, int row);
