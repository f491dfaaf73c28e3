// services.cpp -- the platform services on a real DOS PC: BIOS video and
// keyboard, the VGA frame buffer, a pause on the BIOS tick and the timer
// chip, the PIT speaker, a console writing straight into text memory, DOS
// files, a heap of exact-size blocks in DOS memory, the fatal stop, and the
// Ctrl-Break, Ctrl-C and critical-error hooks with the interrupt vectors
// saved at start and restored at every end.
#include "platform/dos/services.h"

#include "platform/common/console.h"
#include "platform/common/free_list.h"
#include "platform/common/timer_chip.h"
#include "platform/dos/machine.h"
#include "platform/platform.h"

// Set by the interrupt handlers of start.s.
extern "C" {
volatile uint8_t g_break_flag;
volatile uint16_t g_critical_error;
void break_handler();
void ctrl_c_handler();
void critical_error_handler();
}

namespace {

constexpr uint16_t bios_data = 0x0040;
constexpr uint16_t bios_video_mode = 0x49;
constexpr uint16_t bios_columns = 0x4A;
constexpr uint16_t bios_timer_ticks = 0x6C;
constexpr uint16_t bios_last_row = 0x84;
constexpr uint16_t bios_key_head = 0x1A;
constexpr uint16_t bios_key_tail = 0x1C;
constexpr uint16_t colour_text_segment = 0xB800;
constexpr uint16_t mono_text_segment = 0xB000;
constexpr uint16_t vga_segment = 0xA000;
constexpr uint8_t mono_text_mode = 0x07;

constexpr uint16_t tick_ms = 55;

constexpr uint16_t dos_fail_on_int24 = 83;
constexpr uint32_t largest_heap = 655360;
// Room of the free list: the ranges of the heap that the program's own
// data segment holds.
constexpr uint32_t dos_free_ranges = 255;
// DOS reads at most 65,535 bytes at a time; larger reads go in pieces that
// keep the buffer's offset below 16.
constexpr uint16_t read_piece = 0xFFF0;

// Vectors the program saves at start and puts back at every end.
constexpr uint8_t saved_vectors[] = {0x00, 0x02, 0x1B, 0x23, 0x24, 0x34, 0x35, 0x36, 0x37,
                                     0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x75};
constexpr uint8_t saved_vector_count = sizeof saved_vectors;

struct DosMachine {
    Console console;
    uint16_t text_segment;
    uint8_t video_mode;
    bool scan_held;
    uint8_t held_scan;
    uint32_t counts_per_tick;  // channel 0 counts a BIOS tick
    uint32_t looks_per_ms;     // looks at the clock a millisecond
    FarAddress vectors[saved_vector_count];
    bool vectors_saved;
    uint32_t heap_start;  // DS-relative offset of the heap
    uint32_t heap_bytes;
    FreeList free;
    FreeRange free_room[dos_free_ranges];
};

DosMachine dos;

// --- start and end ----------------------------------------------------------

FarAddress get_vector(uint8_t vector) {
    CallRegisters r = call_interrupt(0x21, static_cast<uint16_t>(0x3500 | vector));
    return {r.es, r.bx};
}

void set_vector(uint8_t vector, FarAddress handler) {
    CallRegisters r = registers(static_cast<uint16_t>(0x2500 | vector), 0, 0, handler.offset);
    r.ds = handler.segment;
    machine_call(0x21, &r);
}

void hook(uint8_t vector, void (*handler)()) {
    set_vector(vector, {program_segment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler))});
}

void restore_vectors() {
    if (!dos.vectors_saved) return;
    for (uint8_t i = 0; i < saved_vector_count; ++i) set_vector(saved_vectors[i], dos.vectors[i]);
    dos.vectors_saved = false;
}

void speaker_off() {
    port_out(0x61, static_cast<uint8_t>(port_in(0x61) & 0xFC));
}

[[noreturn]] void leave(uint8_t status) {
    speaker_off();
    restore_vectors();
    call_interrupt(0x21, static_cast<uint16_t>(0x4C00 | status));
    __builtin_unreachable();
}

// --- timer ------------------------------------------------------------------
//
// The pause follows the clock: the BIOS tick count for whole ticks and the
// timer chip's channel 0 count for the part of a tick, so that it keeps its
// length when the processor changes speed after the start (a machine that
// switches its turbo, DOSBox at cycles=max).  Channel 0 runs down pit_hz
// times a second and wraps once a tick; in the square-wave mode the BIOS
// sets up it runs down in steps of two and wraps twice a tick.  The
// calibration against one whole tick tells the two apart, and counts how
// many looks at the clock a millisecond takes: a pause on a clock that
// stands still ends after that many looks, as the pause did before it
// followed the clock.

uint16_t timer_ticks() {
    return peek_word(bios_data, bios_timer_ticks);
}

// Channel 0's count, latched so that its two bytes belong together.
uint16_t timer_count() {
    uint16_t flags;
    asm volatile("pushfw\n\tpopw %0\n\tcli" : "=r"(flags) : : "memory");
    port_out(0x43, 0x00);
    uint8_t low = port_in(0x40);
    uint8_t high = port_in(0x40);
    if ((flags & 0x0200) != 0) asm volatile("sti" : : : "memory");
    return static_cast<uint16_t>(high << 8 | low);
}

constexpr uint32_t counts_per_tick_mode2 = 0x10000;  // rate generator: one wrap a tick
constexpr uint32_t counts_per_tick_mode3 = 0x20000;  // square wave: two

// The clock since a start: ticks seen and counts run down.  The count is
// looked at far more often than it wraps, so each look adds what it ran
// down since the one before.
struct ClockWatch {
    uint16_t ticks, count;  // at the last look
    uint32_t ticks_passed;
    uint32_t counts_passed;
};

ClockWatch clock_start() {
    return {timer_ticks(), timer_count(), 0, 0};
}

void clock_look(ClockWatch* watch) {
    uint16_t ticks = timer_ticks();
    uint16_t count = timer_count();
    // Every change is one tick: looks come microseconds apart, and the
    // count's reset at midnight is then a tick like any other.
    if (ticks != watch->ticks) {
        ++watch->ticks_passed;
        watch->ticks = ticks;
    }
    watch->counts_passed += static_cast<uint16_t>(watch->count - count);
    watch->count = count;
}

// Counts passed, held within what the tick count allows (a start anywhere
// in a tick: more than one tick less, less than one tick more), so that a
// count that misbehaves costs at most a tick.
uint32_t clock_counts(const ClockWatch& watch) {
    uint32_t per_tick = dos.counts_per_tick;
    uint32_t least = watch.ticks_passed > 0 ? (watch.ticks_passed - 1) * per_tick : 0;
    uint32_t most = (watch.ticks_passed + 1) * per_tick;
    uint32_t counts = watch.counts_passed;
    return counts < least ? least : counts > most ? most : counts;
}

void calibrate_pause() {
    dos.counts_per_tick = counts_per_tick_mode3;
    ClockWatch watch = clock_start();
    while (watch.ticks_passed == 0) clock_look(&watch);
    watch.ticks_passed = 0;
    watch.counts_passed = 0;
    uint32_t looks = 0;
    while (watch.ticks_passed == 0) {
        clock_look(&watch);
        ++looks;
    }
    // Half-way between the two modes' counts a tick.
    if (watch.counts_passed < (counts_per_tick_mode2 + counts_per_tick_mode3) / 2)
        dos.counts_per_tick = counts_per_tick_mode2;
    dos.looks_per_ms = looks / tick_ms;
    if (dos.looks_per_ms == 0) dos.looks_per_ms = 1;
}

// Channel 0 counts in ms milliseconds: 1,193.182 clocks each.
uint32_t counts_in(uint16_t ms) {
    uint32_t clocks = static_cast<uint32_t>(ms) * 1193 + static_cast<uint32_t>(ms) * 182 / 1000;
    return clocks * (dos.counts_per_tick / counts_per_tick_mode2);
}

// --- keyboard ---------------------------------------------------------------

void empty_keyboard_buffer() {
    poke_word(bios_data, bios_key_head, peek_word(bios_data, bios_key_tail));
    dos.scan_held = false;
}

// --- console ----------------------------------------------------------------

void show_cursor() {
    call_interrupt(0x10, 0x0200, 0, 0, static_cast<uint16_t>(dos.console.row << 8 | dos.console.column));
}

uint16_t cell_offset(uint8_t column, uint8_t row) {
    return static_cast<uint16_t>((row * dos.console.columns + column) * 2);
}

void read_window() {
    Console& c = dos.console;
    dos.video_mode = static_cast<uint8_t>(peek_byte(bios_data, bios_video_mode) & 0x7F);
    dos.text_segment = dos.video_mode == mono_text_mode ? mono_text_segment : colour_text_segment;
    uint16_t columns = peek_word(bios_data, bios_columns);
    c.columns = columns >= 1 && columns <= 255 ? static_cast<uint8_t>(columns) : 80;
    uint8_t last_row = peek_byte(bios_data, bios_last_row);
    c.rows = last_row != 0 ? static_cast<uint8_t>(last_row + 1) : 25;
}

void blank_row(uint8_t row, uint8_t attribute) {
    uint16_t blank = static_cast<uint16_t>(attribute << 8 | ' ');
    for (uint8_t column = 0; column < dos.console.columns; ++column)
        poke_word(dos.text_segment, cell_offset(column, row), blank);
}

void put_cell(uint8_t column, uint8_t row, uint8_t character, uint8_t attribute) {
    poke_word(dos.text_segment, cell_offset(column, row), static_cast<uint16_t>(attribute << 8 | character));
}

void scroll_up(uint8_t attribute) {
    Console& c = dos.console;
    uint16_t row_bytes = static_cast<uint16_t>(c.columns * 2);
    far_copy({dos.text_segment, 0}, {dos.text_segment, row_bytes}, static_cast<uint16_t>(row_bytes * (c.rows - 1)));
    blank_row(static_cast<uint8_t>(c.rows - 1), attribute);
}

void bell() {
    tone_on(console_bell_hz);
    pause_ms(console_bell_ms);
    tone_off();
}

constexpr ConsoleScreen console_screen = {put_cell, scroll_up, bell};

void put_text(const char* text) {
    console_write(&dos.console, console_screen, text);
    show_cursor();
}

bool in_text_mode() {
    return dos.video_mode <= text_mode || dos.video_mode == mono_text_mode;
}

// Ctrl-Break is acted on when a key read or a console write finishes and at
// every end of the program.
void act_on_break() {
    if (g_break_flag == 0) return;
    g_break_flag = 0;
    empty_keyboard_buffer();
    if (in_text_mode()) {
        put_text("^C\r\n");
    } else {
        // The BIOS teletype draws characters in graphics modes too.
        for (const char* s = "^C\r\n"; *s != '\0'; ++s)
            call_interrupt(0x10, static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(*s)), 0x000F);
    }
    leave(255);
}

[[noreturn]] void end_with(uint8_t status) {
    act_on_break();
    leave(status);
}

// --- files ------------------------------------------------------------------

// DOS's error code of a failed call; a critical error that the handler
// failed becomes 150 + its number.
uint16_t dos_error(const CallRegisters& r) {
    if (r.ax == dos_fail_on_int24) return static_cast<uint16_t>(error_critical_base + (g_critical_error & 0xFF));
    return r.ax;
}

bool is_directory(const char* name) {
    CallRegisters r = registers(0x4300, 0, 0, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name)));
    machine_call(0x21, &r);
    return r.carry == 0 && (r.cx & 0x10) != 0;
}

// --- heap -------------------------------------------------------------------

void take_heap() {
    dos.heap_bytes = 0;
    free_list_reset(&dos.free, dos.free_room, dos_free_ranges, 0);
    CallRegisters r = call_interrupt(0x21, 0x4800, 0xFFFF);
    uint16_t paragraphs = r.bx;
    if (paragraphs == 0) return;
    r = call_interrupt(0x21, 0x4800, paragraphs);
    if (r.carry != 0) return;
    dos.heap_start = (static_cast<uint32_t>(r.ax) - program_segment()) << 4;
    uint32_t bytes = static_cast<uint32_t>(paragraphs) << 4;
    dos.heap_bytes = bytes < largest_heap ? bytes : largest_heap;
    free_list_reset(&dos.free, dos.free_room, dos_free_ranges, dos.heap_bytes);
}

// --- the fatal stop -----------------------------------------------------------

// A direct near call of the 16-bit code is 66h E8h and a 32-bit
// displacement: the call's place is its return address less 6.
constexpr uint16_t call_length = 6;

void write_standard_output(const char* text, uint16_t length) {
    CallRegisters r = registers(0x4000, 1, length, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(text)));
    machine_call(0x21, &r);
}

void put_decimal3(char* at, uint8_t value) {
    at[0] = static_cast<char>('0' + value / 100);
    at[1] = static_cast<char>('0' + value / 10 % 10);
    at[2] = static_cast<char>('0' + value % 10);
}

void put_hex4(char* at, uint16_t value) {
    for (int8_t i = 3; i >= 0; --i) {
        uint8_t digit = value & 15;
        at[i] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
        value = static_cast<uint16_t>(value >> 4);
    }
}

[[noreturn]] void stop_at(uint16_t code, uint32_t return_address) {
    char report[] = "Runtime error 000 at 0000:0000.\r\n";
    put_decimal3(&report[14], static_cast<uint8_t>(code & 0xFF));
    put_hex4(&report[21], program_segment());
    put_hex4(&report[26], static_cast<uint16_t>(return_address - call_length));
    write_standard_output(report, sizeof report - 1);
    end_with(static_cast<uint8_t>(code));
}

uint32_t caller_address(void* return_address) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(return_address));
}

}  // namespace

// Called by the int 23h handler.
extern "C" [[noreturn]] void end_after_ctrl_c() {
    leave(255);
}

void write_dos_output(const char* text, uint16_t length) {
    write_standard_output(text, length);
}

// --- start and end ------------------------------------------------------------

void start_platform() {
    for (uint8_t i = 0; i < saved_vector_count; ++i) dos.vectors[i] = get_vector(saved_vectors[i]);
    dos.vectors_saved = true;
    hook(0x1B, break_handler);
    hook(0x23, ctrl_c_handler);
    hook(0x24, critical_error_handler);

    read_window();
    if (!in_text_mode()) set_video_mode(text_mode);
    CallRegisters cursor = call_interrupt(0x10, 0x0300, 0);
    dos.console.row = static_cast<uint8_t>(cursor.dx >> 8);
    dos.console.column = static_cast<uint8_t>(cursor.dx & 0xFF);
    if (dos.console.row >= dos.console.rows) dos.console.row = static_cast<uint8_t>(dos.console.rows - 1);
    if (dos.console.column >= dos.console.columns) dos.console.column = static_cast<uint8_t>(dos.console.columns - 1);
    uint16_t cell = peek_word(dos.text_segment, cell_offset(dos.console.column, dos.console.row));
    dos.console.attribute = static_cast<uint8_t>((cell >> 8) & 0x7F);

    calibrate_pause();
    take_heap();
}

void end_program(uint8_t status) {
    end_with(status);
}

void fatal_stop(uint16_t code) {
    stop_at(code, caller_address(__builtin_return_address(0)));
}

// --- display ------------------------------------------------------------------

void set_video_mode(uint8_t mode) {
    call_interrupt(0x10, mode);
    read_window();
    dos.video_mode = mode;
    dos.console.column = 0;
    dos.console.row = 0;
}

void load_dac_block(uint16_t first, uint16_t count, const uint8_t* table) {
    FarAddress at = far_address(table);
    CallRegisters r = registers(0x1012, first, count, at.offset);
    r.es = at.segment;
    machine_call(0x10, &r);
}

void write_frame_buffer(uint16_t offset, const uint8_t* source, uint16_t count) {
    if (offset >= frame_buffer_bytes) return;
    if (count > frame_buffer_bytes - offset) count = static_cast<uint16_t>(frame_buffer_bytes - offset);
    far_copy({vga_segment, offset}, far_address(source), count);
}

// --- keyboard -----------------------------------------------------------------

bool key_waiting() {
    if (dos.scan_held) return true;
    return call_interrupt(0x16, 0x0100).zero == 0;
}

uint8_t get_key() {
    uint8_t result;
    if (dos.scan_held) {
        dos.scan_held = false;
        result = dos.held_scan;
    } else {
        uint16_t key = call_interrupt(0x16, 0x0000).ax;
        result = static_cast<uint8_t>(key & 0xFF);
        uint8_t scan = static_cast<uint8_t>(key >> 8);
        // Keys of the enhanced keyboard's own cluster read as E0h and scan.
        if (result == 0xE0 && scan != 0) result = 0;
        if (result == 0) {
            dos.scan_held = true;
            dos.held_scan = scan;
        }
    }
    act_on_break();
    return result;
}

// --- timer and speaker ----------------------------------------------------------

void pause_ms(uint16_t ms) {
    if (ms == 0) return;
    uint32_t wanted = counts_in(ms);
    uint32_t most_looks = dos.looks_per_ms > 0xFFFFFFFFu / ms ? 0xFFFFFFFFu : dos.looks_per_ms * ms;
    ClockWatch watch = clock_start();
    for (uint32_t still_looks = 0;;) {
        clock_look(&watch);
        if (clock_counts(watch) >= wanted) return;
        // A clock that has not moved at all: the calibrated count of looks.
        if (watch.ticks_passed == 0 && watch.counts_passed == 0 && ++still_looks >= most_looks) return;
    }
}

void tone_on(uint16_t hz) {
    if (hz <= highest_ignored_tone_hz) return;
    uint16_t divisor = tone_divisor(hz);
    port_out(0x43, 0xB6);
    port_out(0x42, static_cast<uint8_t>(divisor & 0xFF));
    port_out(0x42, static_cast<uint8_t>(divisor >> 8));
    port_out(0x61, static_cast<uint8_t>(port_in(0x61) | 0x03));
}

void tone_off() {
    speaker_off();
}

// --- text console -----------------------------------------------------------------

void set_text_cursor(uint8_t column, uint8_t row) {
    if (column < 1 || column > dos.console.columns || row < 1 || row > dos.console.rows) return;
    dos.console.column = static_cast<uint8_t>(column - 1);
    dos.console.row = static_cast<uint8_t>(row - 1);
    show_cursor();
}

void write_text(const char* text) {
    put_text(text);
    act_on_break();
}

void write_line(const char* text) {
    put_text(text);
    put_text("\r\n");
    act_on_break();
}

void clear_text_screen() {
    for (uint8_t row = 0; row < dos.console.rows; ++row) blank_row(row, dos.console.attribute);
    dos.console.column = 0;
    dos.console.row = 0;
    show_cursor();
}

// --- heap -----------------------------------------------------------------------

uint32_t free_memory() {
    return free_list_total(dos.free);
}

uint8_t* allocate_block(uint16_t bytes) {
    uint32_t offset;
    if (!free_list_take(&dos.free, bytes, &offset))
        stop_at(error_out_of_memory, caller_address(__builtin_return_address(0)));
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(dos.heap_start + offset));
}

void release_block(uint8_t* block, uint16_t bytes) {
    uint32_t at = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block));
    bool inside = at >= dos.heap_start && at - dos.heap_start <= dos.heap_bytes &&
                  at - dos.heap_start + bytes <= dos.heap_bytes;
    if (!inside || (bytes > 0 && !free_list_give(&dos.free, at - dos.heap_start, bytes)))
        stop_at(error_invalid_block, caller_address(__builtin_return_address(0)));
}

// --- files ------------------------------------------------------------------------

uint16_t open_file(const char* name, uint16_t record_size, RecordFile* file) {
    // Pictures are only read: open for reading, so read-only files load too.
    CallRegisters r = registers(0x3D00, 0, 0, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name)));
    machine_call(0x21, &r);
    if (r.carry != 0) {
        // A directory is no file to read, whatever code this DOS gives.
        if (r.ax != dos_fail_on_int24 && is_directory(name)) return error_access_denied;
        return dos_error(r);
    }
    file->handle = r.ax;
    file->record_size = record_size;
    return 0;
}

uint16_t read_block(RecordFile file, uint8_t* buffer, uint16_t count) {
    uint32_t wanted = static_cast<uint32_t>(count) * file.record_size;
    uint32_t at = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer));
    while (wanted > 0) {
        uint16_t piece = wanted > read_piece ? read_piece : static_cast<uint16_t>(wanted);
        FarAddress to = far_address(at);
        CallRegisters r = registers(0x3F00, file.handle, piece, to.offset);
        r.ds = to.segment;
        machine_call(0x21, &r);
        if (r.carry != 0) return dos_error(r);
        if (r.ax < piece) return error_short_read;
        wanted -= piece;
        at += piece;
    }
    return 0;
}

uint16_t close_file(RecordFile file) {
    CallRegisters r = call_interrupt(0x21, 0x3E00, file.handle);
    return r.carry != 0 ? dos_error(r) : 0;
}
