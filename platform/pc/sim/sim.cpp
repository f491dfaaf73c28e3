// sim.cpp -- runs of a program on the emulated PC over the simulated
// machine: power-on, the program's entry point, and a record of what the PC
// did beside what the host saw.
#include "platform/pc/sim/sim.h"

#include <algorithm>

#include "platform/pc/host.h"
#include "platform/pc/pc.h"
#include "platform/pc/sim/sim_host.h"

namespace {

SimRecord* g_record;

void record_event(PcEvent what, uint32_t value, const char* text) {
    SimEvent e{host_now_us(), SimEventKind::ModeSet, value, text != nullptr ? text : "", {}};
    switch (what) {
        case PcEvent::ModeSet: e.kind = SimEventKind::ModeSet; break;
        case PcEvent::DacUpload:
            e.kind = SimEventKind::DacUpload;
            std::copy(std::begin(pc_screen().dac), std::end(pc_screen().dac), e.dac.begin());
            break;
        case PcEvent::FileOpened: e.kind = SimEventKind::FileOpened; break;
        case PcEvent::BlockAllocated: e.kind = SimEventKind::BlockAllocated; break;
        case PcEvent::BlockReleased: e.kind = SimEventKind::BlockReleased; break;
        case PcEvent::FatalStop: return;  // the record has the report and the status
    }
    g_record->events.push_back(std::move(e));
}

std::string trimmed_row(const TextCell* cells) {
    std::string text;
    for (int column = 0; column < text_columns; ++column) text += static_cast<char>(cells[column].character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

SimKey sim_key(uint64_t at_ms, uint8_t character, uint8_t scan) {
    return {at_ms, character, scan, HostInputKind::Key};
}

SimKey sim_ctrl_break(uint64_t at_ms) {
    return {at_ms, 0, 0, HostInputKind::CtrlBreak};
}

SimKey sim_close(uint64_t at_ms) {
    return {at_ms, 0, 0, HostInputKind::Close};
}

SimRecord sim_run(int (*entry)(), const SimConfig& config) {
    SimRecord record;
    g_record = &record;
    sim_host_begin(config, &record);
    pc_observe(record_event);
    pc_power_on(config.heap_bytes);
    if (setjmp(g_sim_end) == 0) {
        entry();
        record.status = sim_hung;  // a program's main never returns
    }
    pc_observe(nullptr);
    sim_host_end();
    record.final_screen = &pc_screen();
    uint16_t keys[16];
    uint8_t count = pc_keys_waiting(keys, 16);
    record.keys_left.assign(keys, keys + count);
    return record;
}

std::string sim_text_row(const PcScreen& screen, int row) {
    return trimmed_row(screen.text[row - 1]);
}

std::string sim_text_row(const SimPresent& present, int row) {
    return trimmed_row(&present.text[(row - 1) * text_columns]);
}
