// sim.cpp -- the simulated machine behind the emulated PC: a virtual
// clock that only waits advance, a script of timed keys, and a record of
// what a person would have seen and heard.
#include "platform/pc/sim/sim.h"

#include <csetjmp>
#include <cstdlib>

#include "platform/pc/host.h"

namespace {

constexpr size_t stalled_presents = 1000;

struct Sim {
    const SimConfig* config;
    SimRecord* record;
    uint64_t now_us;
    size_t next_key;  // in config->script, which is sorted by time
    std::jmp_buf end;
};

// Outside sim_run the services still work (unit tests call them directly);
// what they do is recorded here and dropped.
SimConfig idle_config;
SimRecord idle_record;
Sim sim{&idle_config, &idle_record, 0, 0, {}};

uint64_t key_time_us(const SimKey& key) {
    return key.at_ms * 1000;
}

void event(SimEventKind kind, uint32_t value, const char* text = nullptr) {
    SimEvent e{sim.now_us, kind, value, text != nullptr ? text : "", {}};
    if (kind == SimEventKind::DacUpload)
        std::copy(std::begin(pc_screen().dac), std::end(pc_screen().dac), e.dac.begin());
    sim.record->events.push_back(std::move(e));
}

// Delivers the script's keys due by time; returns whether any was delivered.
bool deliver_keys_until(uint64_t time_us) {
    bool any = false;
    const std::vector<SimKey>& script = sim.config->script;
    while (sim.next_key < script.size() && key_time_us(script[sim.next_key]) <= time_us) {
        const SimKey& key = script[sim.next_key++];
        if (key.ctrl_break)
            pc_break();
        else
            pc_type_key(key.character, key.scan);
        any = true;
    }
    return any;
}

[[noreturn]] void end_run(int status) {
    // Outside a run there is nothing to return to.
    if (sim.record == &idle_record) std::_Exit(status == sim_hung ? 1 : status);
    sim.record->status = status;
    std::longjmp(sim.end, 1);
}

}  // namespace

SimKey sim_key(uint64_t at_ms, uint8_t character, uint8_t scan) {
    return {at_ms, character, scan, false};
}

SimKey sim_ctrl_break(uint64_t at_ms) {
    return {at_ms, 0, 0, true};
}

void host_start() {}

void host_present(const PcScreen& screen) {
    // A program that shows frame after frame with no time passing would
    // never reach the next key of the script.
    std::vector<SimPresent>& presents = sim.record->presents;
    if (presents.size() >= stalled_presents && presents[presents.size() - stalled_presents].at_us == sim.now_us)
        end_run(sim_hung);
    SimPresent p;
    p.at_us = sim.now_us;
    p.events_before = sim.record->events.size();
    p.mode = screen.mode;
    std::copy(std::begin(screen.dac), std::end(screen.dac), p.dac.begin());
    if (screen.mode == 0x13)
        p.pixels.assign(std::begin(screen.frame_buffer), std::end(screen.frame_buffer));
    else
        p.text.assign(&screen.text[0][0], &screen.text[0][0] + text_rows * text_columns);
    p.cursor_column = screen.cursor_column;
    p.cursor_row = screen.cursor_row;
    sim.record->presents.push_back(std::move(p));
}

void host_take_input() {
    deliver_keys_until(sim.now_us);
}

uint64_t host_now_us() {
    return sim.now_us;
}

void host_wait(uint64_t deadline_us, bool until_key) {
    const std::vector<SimKey>& script = sim.config->script;
    uint64_t limit_us = sim.config->time_limit_ms * 1000;
    if (until_key) {
        // Jump to the next key of the script, if it comes before the deadline.
        while (sim.next_key < script.size()) {
            uint64_t at = key_time_us(script[sim.next_key]);
            if (at > deadline_us) break;
            if (at > sim.now_us) sim.now_us = at;
            if (deliver_keys_until(sim.now_us)) return;
        }
    }
    if (deadline_us > limit_us) end_run(sim_hung);
    deliver_keys_until(deadline_us);
    sim.now_us = deadline_us;
}

void host_tone(uint16_t divisor) {
    if (divisor == 0)
        event(SimEventKind::ToneOff, 0);
    else
        event(SimEventKind::ToneOn, divisor);
}

void host_write_output(const char* text, size_t length) {
    sim.record->output.append(text, length);
}

void host_exit(uint8_t status) {
    end_run(status);
}

void host_trace(HostTrace what, uint32_t value, const char* text) {
    switch (what) {
        case HostTrace::ModeSet: event(SimEventKind::ModeSet, value); break;
        case HostTrace::DacUpload: event(SimEventKind::DacUpload, value); break;
        case HostTrace::FileOpened: event(SimEventKind::FileOpened, value, text); break;
        case HostTrace::BlockAllocated: event(SimEventKind::BlockAllocated, value); break;
        case HostTrace::BlockReleased: event(SimEventKind::BlockReleased, value); break;
    }
}

SimRecord sim_run(int (*entry)(), const SimConfig& config) {
    SimRecord record;
    sim.config = &config;
    sim.record = &record;
    sim.now_us = 0;
    sim.next_key = 0;
    pc_power_on(config.heap_bytes);
    deliver_keys_until(0);
    if (setjmp(sim.end) == 0) {
        entry();
        record.status = sim_hung;  // a program's main never returns
    }
    record.ended_at_us = sim.now_us;
    record.final_screen = &pc_screen();
    uint16_t keys[16];
    uint8_t count = pc_keys_waiting(keys, 16);
    record.keys_left.assign(keys, keys + count);
    sim.config = &idle_config;
    sim.record = &idle_record;
    return record;
}

namespace {

std::string trimmed_row(const TextCell* cells) {
    std::string text;
    for (int column = 0; column < text_columns; ++column) text += static_cast<char>(cells[column].character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

std::string sim_text_row(const PcScreen& screen, int row) {
    return trimmed_row(screen.text[row - 1]);
}

std::string sim_text_row(const SimPresent& present, int row) {
    return trimmed_row(&present.text[(row - 1) * text_columns]);
}
