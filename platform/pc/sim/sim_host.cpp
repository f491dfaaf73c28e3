// sim_host.cpp -- the simulated machine as a host of the emulated PC: a
// virtual clock that only waits advance, a script of timed keys, and a
// record of what a person would have seen and heard.
#include "platform/pc/sim/sim_host.h"

#include <algorithm>
#include <cstdlib>

#include "platform/pc/host.h"

std::jmp_buf g_sim_end;

namespace {

constexpr size_t stalled_presents = 1000;

struct Sim {
    const SimConfig* config;
    SimRecord* record;
    uint64_t now_us;
    size_t next_key;  // in config->script, which is sorted by time
};

// Outside a run the services still work (unit tests call them directly);
// what they do is recorded here and dropped.
SimConfig idle_config;
SimRecord idle_record;
Sim sim{&idle_config, &idle_record, 0, 0};

uint64_t key_time_us(const SimKey& key) {
    return key.at_ms * 1000;
}

bool key_due(uint64_t time_us) {
    const std::vector<SimKey>& script = sim.config->script;
    return sim.next_key < script.size() && key_time_us(script[sim.next_key]) <= time_us;
}

void event(SimEventKind kind, uint32_t value) {
    sim.record->events.push_back({sim.now_us, kind, value, "", {}});
}

[[noreturn]] void end_run(int status) {
    // Outside a run there is nothing to return to.
    if (sim.record == &idle_record) std::_Exit(status == sim_hung ? 1 : status);
    sim.record->status = status;
    std::longjmp(g_sim_end, 1);
}

}  // namespace

void sim_host_begin(const SimConfig& config, SimRecord* record) {
    sim = {&config, record, 0, 0};
}

void sim_host_end() {
    sim.record->ended_at_us = sim.now_us;
    sim = {&idle_config, &idle_record, 0, 0};
    idle_record = {};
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
    if (screen.mode == graphics_mode)
        p.pixels.assign(std::begin(screen.frame_buffer), std::end(screen.frame_buffer));
    else
        p.text.assign(&screen.text[0][0], &screen.text[0][0] + text_rows * text_columns);
    p.cursor_column = screen.cursor_column;
    p.cursor_row = screen.cursor_row;
    sim.record->presents.push_back(std::move(p));
}

bool host_take_input(HostInput* input) {
    if (!key_due(sim.now_us)) return false;
    const SimKey& key = sim.config->script[sim.next_key++];
    *input = {key.kind, key.character, key.scan};
    return true;
}

uint64_t host_now_us() {
    return sim.now_us;
}

void host_wait(uint64_t deadline_us, bool until_input) {
    if (until_input && key_due(deadline_us)) {
        // Jump to the next key of the script, which comes before the deadline.
        uint64_t at = key_time_us(sim.config->script[sim.next_key]);
        if (at > sim.now_us) sim.now_us = at;
        return;
    }
    if (deadline_us > sim.config->time_limit_ms * 1000) end_run(sim_hung);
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
