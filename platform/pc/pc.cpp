// pc.cpp -- the platform services over an emulated PC: VGA screen and DAC,
// the BIOS keyboard buffer, the text console (drawn into the frame buffer
// in mode 13h, as the BIOS teletype does), a heap of exact-size blocks,
// DOS-style files in the current directory, the fatal stop and Ctrl-Break.
// The files are the host's, read through the shared file module
// (kit/files.h); everything else that touches the real machine goes
// through host.h.  The input the host has gathered is taken at every key
// service, after every wait and at power-on.
#include "platform/pc/pc.h"

#include <stdio.h>
#include <string.h>

#include "platform/common/console.h"
#include "platform/common/free_list.h"
#include "platform/common/timer_chip.h"
#include "platform/pc/host.h"
#include "platform/pc/kit/files.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t keyboard_capacity = 15;  // a 16-word ring holds 15 keys
constexpr uint16_t escape_key = 0x011B;    // scan << 8 | character
// A close of the host's window: one Esc ends the show, the other the
// closing wait.
constexpr uint8_t keys_of_a_close = 2;
constexpr uint8_t dos_handle_count = 15;
constexpr uint16_t first_dos_handle = 5;  // 0 to 4 are the standard devices

// The place reported by fatal_stop: the service whose call failed.
enum ServicePlace : uint16_t {
    PlaceOpen = 0x0010,
    PlaceRead = 0x0020,
    PlaceClose = 0x0030,
    PlaceAllocate = 0x0040,
    PlaceRelease = 0x0050,
};
constexpr uint16_t service_segment = 0x1000;

constexpr uint8_t start_attribute = 0x07;
constexpr uint8_t mono_text_mode = 0x07;

// Console output in mode 13h: 40 x 25 cells of 8 x 8 pixels, the glyph's
// pixels in the colour the DOS build asks the BIOS teletype for, the rest
// of the cell 0.
constexpr uint8_t glyph_size = 8;
constexpr uint8_t graphics_columns = screen_width / glyph_size;
constexpr uint8_t graphics_text_colour = 0x0F;

struct Pc {
    bool powered;
    PcObserver observer;
    PcScreen screen;
    Console console;  // its cursor is shown in screen

    uint16_t keys[keyboard_capacity];  // scan << 8 | character
    uint8_t key_head;
    uint8_t key_count;
    bool scan_held;
    uint8_t held_scan;
    bool break_pending;
    // Esc presses that a close of the host's window still owes the
    // program; served before the buffer, so that a full one loses none.
    uint8_t close_keys;
    bool after_empty_poll;  // the service called last was a key_waiting that found no key

    uint8_t arena[largest_heap_bytes];
    uint32_t heap_bytes;
    FreeList free;
    // Room for every free range the largest heap can have, so that no valid
    // release is ever refused.
    FreeRange free_room[most_free_ranges(largest_heap_bytes)];

    int host_fd[dos_handle_count];  // -1: the handle is free
    uint16_t fault_place;
};

Pc pc;

// The 16 colours that the BIOS loads with mode 13h, then a grey ramp; the
// player replaces them at once with its own palette.
constexpr uint8_t default_colours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

void changed() {
    ++pc.screen.version;
}

void observe(PcEvent what, uint32_t value, const char* text = nullptr) {
    if (pc.observer != nullptr) pc.observer(what, value, text);
}

void load_default_dac() {
    memset(pc.screen.dac, 0, sizeof pc.screen.dac);
    memcpy(pc.screen.dac, default_colours, sizeof default_colours);
    for (uint8_t i = 0; i < 16; ++i) {
        uint8_t grey = static_cast<uint8_t>(i * 63 / 15);
        memset(&pc.screen.dac[(16 + i) * 3], grey, 3);
    }
}

void blank_text(uint8_t attribute) {
    for (auto& row : pc.screen.text)
        for (TextCell& cell : row) cell = {' ', attribute};
}

// Every platform service begins here, key_waiting too.  A key_waiting that
// finds no key straight after another one is a program that does nothing
// but wait for a key (on DOS it would spin there); any other service in
// between, whatever it is, means the program is busy with something else.
void begin_service() {
    pc.after_empty_poll = false;
}

// --- keyboard -----------------------------------------------------------

void push_key(uint16_t key) {
    if (pc.key_count == keyboard_capacity) return;
    pc.keys[(pc.key_head + pc.key_count) % keyboard_capacity] = key;
    ++pc.key_count;
}

uint16_t pop_key() {
    uint16_t key = pc.keys[pc.key_head];
    pc.key_head = static_cast<uint8_t>((pc.key_head + 1) % keyboard_capacity);
    --pc.key_count;
    return key;
}

void press_break() {
    // The BIOS leaves an empty key word for Ctrl-Break.
    push_key(0);
    pc.break_pending = true;
}

// Moves the input the host has gathered into the keyboard buffer; a close
// goes beside it.
void take_input() {
    HostInput input;
    while (host_take_input(&input)) {
        switch (input.kind) {
            case HostInputKind::Key: push_key(static_cast<uint16_t>(input.scan << 8 | input.character)); break;
            case HostInputKind::CtrlBreak: press_break(); break;
            case HostInputKind::Close: pc.close_keys = keys_of_a_close; break;
        }
    }
}

// Whether a read of the keyboard would find something: the second half of
// an extended key, a close's Esc or a key in the buffer.
bool key_ready() {
    return pc.scan_held || pc.close_keys > 0 || pc.key_count > 0;
}

void wait_until(uint64_t deadline_us, bool until_input) {
    host_wait(deadline_us, until_input);
    take_input();
}

// --- console ------------------------------------------------------------

void put_cell(uint8_t column, uint8_t row, uint8_t character, uint8_t attribute) {
    if (pc.screen.mode != graphics_mode) {
        pc.screen.text[row][column] = {character, attribute};
        return;
    }
    for (uint8_t line = 0; line < glyph_size; ++line) {
        uint8_t bits = bios_font_8x8[character][line];
        uint8_t* pixel = &pc.screen.frame_buffer[(row * glyph_size + line) * screen_width + column * glyph_size];
        for (uint8_t x = 0; x < glyph_size; ++x) pixel[x] = (bits & (0x80 >> x)) != 0 ? graphics_text_colour : 0;
    }
}

void scroll_up(uint8_t attribute) {
    if (pc.screen.mode == graphics_mode) {
        constexpr size_t row_bytes = static_cast<size_t>(screen_width) * glyph_size;
        memmove(pc.screen.frame_buffer, pc.screen.frame_buffer + row_bytes, frame_buffer_bytes - row_bytes);
        memset(pc.screen.frame_buffer + frame_buffer_bytes - row_bytes, 0, row_bytes);
        return;
    }
    memmove(&pc.screen.text[0], &pc.screen.text[1], sizeof(TextCell) * text_columns * (text_rows - 1));
    for (TextCell& cell : pc.screen.text[text_rows - 1]) cell = {' ', attribute};
}

void bell() {
    host_tone(tone_divisor(console_bell_hz));
    wait_until(host_now_us() + console_bell_ms * 1000u, false);
    host_tone(0);
}

constexpr ConsoleScreen console_screen = {put_cell, scroll_up, bell};

void show_cursor() {
    pc.screen.cursor_column = pc.console.column;
    pc.screen.cursor_row = pc.console.row;
    changed();
}

void move_cursor(uint8_t column, uint8_t row) {
    pc.console.column = column;
    pc.console.row = row;
    show_cursor();
}

void put_text(const char* text) {
    console_write(&pc.console, console_screen, text);
    show_cursor();
}

// Ctrl-Break is acted on here: when a key read or a console write finishes,
// and at every end of the program.
void act_on_break() {
    if (!pc.break_pending) return;
    pc.break_pending = false;
    pc.key_count = 0;
    pc.scan_held = false;
    pc.close_keys = 0;
    put_text("^C\r\n");
    host_present(pc.screen);
    host_exit(255);
}

[[noreturn]] void end_with(uint8_t status) {
    act_on_break();
    host_exit(status);
}

// --- files --------------------------------------------------------------

int* handle_slot(uint16_t handle) {
    if (handle < first_dos_handle || handle >= first_dos_handle + dos_handle_count) return nullptr;
    int* slot = &pc.host_fd[handle - first_dos_handle];
    return *slot < 0 ? nullptr : slot;
}

uint16_t failed(uint16_t code, ServicePlace place) {
    pc.fault_place = place;
    return code;
}

}  // namespace

// --- the emulated machine -------------------------------------------------

void pc_power_on(uint32_t heap_bytes) {
    // Only the files of an earlier run are ours to close.
    for (int& fd : pc.host_fd) {
        if (pc.powered && fd >= 0) close_plain(fd);
        fd = -1;
    }
    pc.powered = true;
    pc.screen.mode = text_mode;
    memset(pc.screen.frame_buffer, 0, sizeof pc.screen.frame_buffer);
    load_default_dac();
    blank_text(start_attribute);
    pc.console = {text_columns, text_rows, 0, 0, start_attribute};
    show_cursor();
    pc.key_head = 0;
    pc.key_count = 0;
    pc.scan_held = false;
    pc.break_pending = false;
    pc.close_keys = 0;
    pc.after_empty_poll = false;
    pc.heap_bytes = heap_bytes < largest_heap_bytes ? heap_bytes : largest_heap_bytes;
    free_list_reset(&pc.free, pc.free_room, most_free_ranges(largest_heap_bytes), pc.heap_bytes);
    pc.fault_place = 0;
    take_input();
}

const PcScreen& pc_screen() {
    return pc.screen;
}

PcScreen& pc_screen_before_start() {
    changed();
    return pc.screen;
}

bool pc_type_key(uint8_t character, uint8_t scan) {
    if (pc.key_count == keyboard_capacity) return false;
    push_key(static_cast<uint16_t>(scan << 8 | character));
    return true;
}

void pc_break() {
    press_break();
}

void pc_observe(PcObserver observer) {
    pc.observer = observer;
}

uint8_t pc_keys_waiting(uint16_t* keys, uint8_t capacity) {
    uint8_t count = 0;
    for (; count < pc.key_count && count < capacity; ++count)
        keys[count] = pc.keys[(pc.key_head + count) % keyboard_capacity];
    return count;
}

// --- start and end --------------------------------------------------------

void start_platform() {
    begin_service();
    if (!pc.powered) pc_power_on(conventional_heap_bytes);
    host_start();
    uint8_t mode = pc.screen.mode;
    if (mode > text_mode && mode != mono_text_mode) set_video_mode(text_mode);
    pc.console.column = pc.screen.cursor_column;
    pc.console.row = pc.screen.cursor_row;
    const TextCell& under_cursor = pc.screen.text[pc.console.row][pc.console.column];
    pc.console.attribute = under_cursor.attribute & 0x7F;
}

void end_program(uint8_t status) {
    begin_service();
    end_with(status);
}

void fatal_stop(uint16_t code) {
    begin_service();
    char report[40];
    int length = snprintf(report, sizeof report, "Runtime error %03u at %04X:%04X.\r\n",
                          static_cast<unsigned>(code & 0xFF), static_cast<unsigned>(service_segment),
                          static_cast<unsigned>(pc.fault_place));
    host_write_output(report, static_cast<size_t>(length));
    observe(PcEvent::FatalStop, code);
    end_with(static_cast<uint8_t>(code));
}

// --- display --------------------------------------------------------------

void set_video_mode(uint8_t mode) {
    begin_service();
    pc.screen.mode = mode;
    if (mode == graphics_mode) {
        memset(pc.screen.frame_buffer, 0, sizeof pc.screen.frame_buffer);
        load_default_dac();
        pc.console.columns = graphics_columns;
    } else {
        blank_text(start_attribute);
        pc.console.columns = text_columns;
    }
    move_cursor(0, 0);
    observe(PcEvent::ModeSet, mode);
}

void load_dac_block(uint16_t first, uint16_t count, const uint8_t* table) {
    begin_service();
    for (uint16_t i = 0; i < count && first + i < 256; ++i)
        for (uint8_t c = 0; c < 3; ++c) pc.screen.dac[(first + i) * 3 + c] = table[i * 3 + c] & 0x3F;
    changed();
    observe(PcEvent::DacUpload, count);
}

void write_frame_buffer(uint16_t offset, const uint8_t* source, uint16_t count) {
    begin_service();
    if (offset >= frame_buffer_bytes) return;
    if (count > frame_buffer_bytes - offset) count = static_cast<uint16_t>(frame_buffer_bytes - offset);
    memcpy(&pc.screen.frame_buffer[offset], source, count);
    changed();
}

// --- keyboard -------------------------------------------------------------

bool key_waiting() {
    // Whether the call before this one was an empty poll, taken before the
    // prologue forgets it.
    bool asked_again = pc.after_empty_poll;
    begin_service();
    take_input();
    if (!key_ready() && asked_again) {
        // Waiting for a key: show the screen and sleep until the host has
        // input.
        host_present(pc.screen);
        wait_until(host_forever, true);
    }
    bool waiting = key_ready();
    pc.after_empty_poll = !waiting;
    return waiting;
}

uint8_t get_key() {
    begin_service();
    uint8_t result;
    if (pc.scan_held) {
        pc.scan_held = false;
        result = pc.held_scan;
    } else {
        take_input();
        if (!key_ready()) host_present(pc.screen);
        while (!key_ready()) wait_until(host_forever, true);
        uint16_t key;
        if (pc.close_keys > 0) {
            --pc.close_keys;
            key = escape_key;
        } else {
            key = pop_key();
        }
        result = static_cast<uint8_t>(key & 0xFF);
        if (result == 0) {
            pc.scan_held = true;
            pc.held_scan = static_cast<uint8_t>(key >> 8);
        }
    }
    act_on_break();
    return result;
}

// --- timer and speaker ----------------------------------------------------

void pause_ms(uint16_t ms) {
    begin_service();
    // Each pause ends a complete picture: this is when it is shown.
    host_present(pc.screen);
    if (ms == 0) return;
    wait_until(host_now_us() + static_cast<uint64_t>(ms) * 1000, false);
}

void tone_on(uint16_t hz) {
    begin_service();
    if (hz <= highest_ignored_tone_hz) return;
    host_tone(tone_divisor(hz));
}

void tone_off() {
    begin_service();
    host_tone(0);
}

// --- text console ---------------------------------------------------------

void set_text_cursor(uint8_t column, uint8_t row) {
    begin_service();
    if (column < 1 || column > pc.console.columns || row < 1 || row > pc.console.rows) return;
    move_cursor(static_cast<uint8_t>(column - 1), static_cast<uint8_t>(row - 1));
}

void write_text(const char* text) {
    begin_service();
    put_text(text);
    act_on_break();
}

void write_line(const char* text) {
    begin_service();
    put_text(text);
    put_text("\r\n");
    act_on_break();
}

void clear_text_screen() {
    begin_service();
    blank_text(pc.console.attribute);
    move_cursor(0, 0);
}

// --- heap -----------------------------------------------------------------

uint32_t free_memory() {
    begin_service();
    return free_list_total(pc.free);
}

uint8_t* allocate_block(uint16_t bytes) {
    begin_service();
    uint32_t offset;
    if (!free_list_take(&pc.free, bytes, &offset)) {
        pc.fault_place = PlaceAllocate;
        fatal_stop(error_out_of_memory);
    }
    observe(PcEvent::BlockAllocated, bytes);
    return &pc.arena[offset];
}

void release_block(uint8_t* block, uint16_t bytes) {
    begin_service();
    const uint8_t* heap = pc.arena;
    bool inside = block >= heap && block <= heap + pc.heap_bytes &&
                  static_cast<uint32_t>(block - heap) + bytes <= pc.heap_bytes;
    if (!inside || (bytes > 0 && !free_list_give(&pc.free, static_cast<uint32_t>(block - heap), bytes))) {
        pc.fault_place = PlaceRelease;
        fatal_stop(error_invalid_block);
    }
    observe(PcEvent::BlockReleased, bytes);
}

// --- files ----------------------------------------------------------------

uint16_t open_file(const char* name, uint16_t record_size, RecordFile* file) {
    begin_service();
    observe(PcEvent::FileOpened, record_size, name);
    // Names are plain names of the current directory.
    if (name[0] == '\0' || strpbrk(name, "/\\:") != nullptr) return failed(error_path_not_found, PlaceOpen);

    int* slot = nullptr;
    for (int& fd : pc.host_fd)
        if (fd < 0) {
            slot = &fd;
            break;
        }
    if (slot == nullptr) return failed(error_too_many_open_files, PlaceOpen);

    // An exact-case match wins, else the first name that differs only in
    // letter case, in name order.
    char found[256];
    if (!find_any_case(".", name, found, sizeof found)) return failed(error_file_not_found, PlaceOpen);
    // Only a plain file is a picture: anything else is turned away.
    PlainOpen opened = open_plain(found);
    if (opened.fd < 0)
        return failed(opened.error != 0 ? dos_error(opened.error, FileStep::Open) : error_access_denied, PlaceOpen);
    *slot = opened.fd;
    file->handle = static_cast<uint16_t>(first_dos_handle + (slot - pc.host_fd));
    file->record_size = record_size;
    return 0;
}

uint16_t read_block(RecordFile file, uint8_t* buffer, uint16_t count) {
    begin_service();
    int* slot = handle_slot(file.handle);
    if (slot == nullptr) return failed(error_invalid_handle, PlaceRead);
    size_t wanted = static_cast<size_t>(count) * file.record_size;
    int error;
    size_t got = read_fully(*slot, buffer, wanted, &error);
    if (error != 0) return failed(dos_error(error, FileStep::Read), PlaceRead);
    if (got < wanted) return failed(error_short_read, PlaceRead);
    return 0;
}

uint16_t close_file(RecordFile file) {
    begin_service();
    int* slot = handle_slot(file.handle);
    if (slot == nullptr) return failed(error_invalid_handle, PlaceClose);
    int error = close_plain(*slot);
    *slot = -1;
    if (error != 0) return failed(dos_error(error, FileStep::Close), PlaceClose);
    return 0;
}
