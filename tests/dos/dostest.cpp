// dostest.cpp -- DOSTEST.COM, the helper the DOSBox tests run beside the
// players: it types keys ahead, reports what is left in the keyboard buffer,
// dumps the text screen and the interrupt vectors, runs the console script,
// and raises Ctrl-Break, Ctrl-C and a critical error through the hooked
// vectors, which DOSBox never does by itself.
//   DOSTEST STUFF w...    put key words (hex, scan << 8 | char) in the buffer
//   DOSTEST KEYS          write the waiting key words, taking them
//   DOSTEST SCREEN        write the 80 x 25 text cells and the cursor, raw
//   DOSTEST VECTORS       write the saved-and-restored vectors
//   DOSTEST CONSOLE aa    give the cell under the cursor attribute aa
//                         (hex), run the console script, end normally
//   DOSTEST PAUSE [2]     write, for a few lengths, "ms times ticks": the
//                         BIOS ticks that pause_ms(ms) repeated takes (2:
//                         with the timer chip in mode 2)
//   DOSTEST WAIT          wait for a key and take it, showing nothing
//   DOSTEST BREAKLATER t  stay resident and raise Ctrl-Break once, t BIOS
//                         ticks (hex) later
//   DOSTEST MODE mm       set BIOS video mode mm (hex) and end
//   DOSTEST BREAK KEY|TEXT|END|GRAPHICS   Ctrl-Break acted on at a key
//                         read, a console write, the end of the program, or
//                         a key read in mode 13h
//   DOSTEST HEAP          write free_memory around blocks of 1, 2 and 3
//                         bytes and their distances, all released again
//   DOSTEST ALLOC         allocate 65,535-byte blocks until the heap fails
//   DOSTEST RELEASE       release a block that is not the heap's
//   DOSTEST CTRLC         DOS's Ctrl-C exit through int 23h
//   DOSTEST CRITICAL      a critical error (drive not ready) through int 24h
#include "platform/dos/machine.h"
#include "platform/dos/services.h"
#include "platform/platform.h"
#include "tests/dos/console_script.h"

extern "C" {
extern volatile uint16_t g_critical_error;
// break_timer.s
extern volatile uint16_t break_timer_ticks;
extern uint16_t break_timer_chain[2];  // offset, segment
void break_timer_handler();
// com.ld: the paragraphs of the PSP, the program and its stack
extern char __program_paragraphs[];
}

namespace {

constexpr uint8_t vectors[] = {0x00, 0x02, 0x1B, 0x23, 0x24, 0x34, 0x35, 0x36, 0x37,
                               0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x75};

// The command tail of the PSP, upper case, as one string.
char tail[128];
const char* next_word;

void read_tail() {
    uint8_t length = peek_byte(program_segment(), 0x80);
    uint8_t at = 0;
    for (uint8_t i = 0; i < length && at < sizeof tail - 1; ++i) {
        char c = static_cast<char>(peek_byte(program_segment(), static_cast<uint16_t>(0x81 + i)));
        if (c == '\r') break;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        tail[at++] = c;
    }
    tail[at] = '\0';
    next_word = tail;
}

// The next word of the tail copied into word; false at the end.
bool take_word(char* word, uint8_t capacity) {
    while (*next_word == ' ') ++next_word;
    if (*next_word == '\0') return false;
    uint8_t at = 0;
    while (*next_word != '\0' && *next_word != ' ') {
        if (at < capacity - 1) word[at++] = *next_word;
        ++next_word;
    }
    word[at] = '\0';
    return true;
}

bool same(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

uint16_t parse_hex(const char* text) {
    uint16_t value = 0;
    for (; *text != '\0'; ++text) {
        char c = *text;
        uint8_t digit = c >= 'A' ? static_cast<uint8_t>(c - 'A' + 10) : static_cast<uint8_t>(c - '0');
        value = static_cast<uint16_t>(value << 4 | (digit & 15));
    }
    return value;
}

void put(const char* text) {
    uint16_t length = 0;
    while (text[length] != '\0') ++length;
    write_dos_output(text, length);
}

void put_hex(uint16_t value) {
    char digits[5];
    for (int8_t i = 3; i >= 0; --i) {
        uint8_t d = value & 15;
        digits[i] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
        value = static_cast<uint16_t>(value >> 4);
    }
    digits[4] = '\0';
    put(digits);
}

// What the BIOS keyboard handler does on Ctrl-Break: an empty key word in
// the buffer, then int 1Bh.
void raise_ctrl_break() {
    call_interrupt(0x16, 0x0500, 0, 0x0000);
    asm volatile("int $0x1b" ::: "memory");
}

int stuff_keys() {
    char word[8];
    while (take_word(word, sizeof word))
        if (call_interrupt(0x16, 0x0500, 0, parse_hex(word)).ax & 0xFF) return 1;
    return 0;
}

int report_keys() {
    while (call_interrupt(0x16, 0x0100).zero == 0) {
        put_hex(call_interrupt(0x16, 0x0000).ax);
        put("\r\n");
    }
    return 0;
}

int dump_screen() {
    char row[160];
    for (uint16_t r = 0; r < 25; ++r) {
        for (uint16_t i = 0; i < 160; ++i) row[i] = static_cast<char>(peek_byte(0xB800, static_cast<uint16_t>(r * 160 + i)));
        write_dos_output(row, sizeof row);
    }
    char cursor[2] = {static_cast<char>(peek_byte(0x40, 0x50)), static_cast<char>(peek_byte(0x40, 0x51))};
    write_dos_output(cursor, sizeof cursor);
    return 0;
}

int report_vectors() {
    for (uint8_t vector : vectors) {
        CallRegisters r = call_interrupt(0x21, static_cast<uint16_t>(0x3500 | vector));
        put_hex(vector);
        put(" ");
        put_hex(r.es);
        put(":");
        put_hex(r.bx);
        put("\r\n");
    }
    return 0;
}

int break_case() {
    char how[12];
    if (!take_word(how, sizeof how)) return 2;
    start_platform();
    if (same(how, "KEY")) {
        call_interrupt(0x16, 0x0500, 0, 0x1071);  // a 'q' typed before the break
        raise_ctrl_break();
        if (!key_waiting()) return 3;
        get_key();
    } else if (same(how, "TEXT")) {
        raise_ctrl_break();
        write_text("x");
    } else if (same(how, "END")) {
        raise_ctrl_break();
        end_program(0);
    } else if (same(how, "GRAPHICS")) {
        set_video_mode(graphics_mode);
        raise_ctrl_break();
        get_key();
    }
    put("break not acted on\r\n");
    end_program(1);
}

int break_later() {
    char word[8];
    if (!take_word(word, sizeof word)) return 2;
    CallRegisters r = call_interrupt(0x21, 0x351C);
    break_timer_chain[0] = r.bx;
    break_timer_chain[1] = r.es;
    break_timer_ticks = parse_hex(word);
    r = registers(0x251C, 0, 0, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(break_timer_handler)));
    machine_call(0x21, &r);
    uint16_t paragraphs = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__program_paragraphs));
    call_interrupt(0x21, 0x3100, 0, 0, paragraphs);
    return 1;
}

int ctrl_c_case() {
    start_platform();
    asm volatile("int $0x23" ::: "memory");
    put("int 23h returned\r\n");
    end_program(1);
}

int console_case() {
    char word[8];
    if (take_word(word, sizeof word)) {
        CallRegisters cursor = call_interrupt(0x10, 0x0300, 0);
        uint16_t offset = static_cast<uint16_t>(((cursor.dx >> 8) * 80 + (cursor.dx & 0xFF)) * 2 + 1);
        poke_byte(0xB800, offset, static_cast<uint8_t>(parse_hex(word)));
    }
    start_platform();
    run_console_script();
    end_program(0);
}

uint16_t ticks() {
    return peek_word(0x40, 0x6C);
}

void put_decimal(uint32_t value) {
    char digits[11];
    int8_t at = sizeof digits - 1;
    digits[at] = '\0';
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    put(&digits[at]);
}

// Sets timer channel 0 to a mode with the BIOS's divisor (65,536, a tick
// of 55 ms): 2, the rate generator, or 3, the square wave the BIOS sets.
void set_timer_mode(uint8_t mode) {
    port_out(0x43, static_cast<uint8_t>(0x30 | mode << 1));
    port_out(0x40, 0);
    port_out(0x40, 0);
}

// Each length as often as fills a few seconds, from a tick edge on: the
// BIOS ticks that all of them took, to a tick's rounding.  "PAUSE 2" runs
// them with the timer chip in mode 2, which counts down by one where the
// BIOS's mode counts by two.
int pause_case() {
    char word[4];
    bool rate_generator = take_word(word, sizeof word) && same(word, "2");
    if (rate_generator) set_timer_mode(2);
    start_platform();
    struct Run {
        uint16_t ms, times;
    };
    const Run runs[] = {{0, 1000}, {5, 400}, {20, 150}, {55, 40}, {200, 20}, {1100, 3}};
    for (const Run& run : runs) {
        uint16_t start = ticks();
        while (ticks() == start) {
        }
        start = ticks();
        for (uint16_t i = 0; i < run.times; ++i) pause_ms(run.ms);
        put_decimal(run.ms);
        put(" ");
        put_decimal(run.times);
        put(" ");
        put_decimal(static_cast<uint16_t>(ticks() - start));
        put("\r\n");
    }
    if (rate_generator) set_timer_mode(3);
    end_program(0);
}

void put_hex32(uint32_t value) {
    put_hex(static_cast<uint16_t>(value >> 16));
    put_hex(static_cast<uint16_t>(value & 0xFFFF));
    put("\r\n");
}

uint32_t address(const uint8_t* block) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block));
}

int heap_case() {
    start_platform();
    uint32_t before = free_memory();
    uint8_t* one = allocate_block(1);
    uint8_t* two = allocate_block(2);
    uint8_t* three = allocate_block(3);
    put_hex32(before - free_memory());
    put_hex32(address(two) - address(one));
    put_hex32(address(three) - address(two));
    release_block(two, 2);
    put_hex32(before - free_memory());
    release_block(one, 1);
    release_block(three, 3);
    put_hex32(before - free_memory());
    // The freed bytes are whole again: the first block comes back in place.
    put_hex32(address(allocate_block(6)) - address(one));
    end_program(0);
}

int alloc_case() {
    start_platform();
    for (;;) allocate_block(65535);
}

int release_case() {
    start_platform();
    static uint8_t not_heap[4];
    release_block(not_heap, sizeof not_heap);
    end_program(0);
}

int critical_case() {
    start_platform();
    uint16_t ax = 0x0000, di = 0x0002;  // drive A:, error 2: drive not ready
    asm volatile("int $0x24" : "+a"(ax), "+D"(di) : : "memory");
    put("AL ");
    put_hex(ax & 0xFF);
    put(" error ");
    put_hex(g_critical_error);
    put("\r\n");
    end_program(0);
}

}  // namespace

int main() {
    read_tail();
    char verb[12];
    if (!take_word(verb, sizeof verb)) return 2;
    if (same(verb, "STUFF")) return stuff_keys();
    if (same(verb, "KEYS")) return report_keys();
    if (same(verb, "SCREEN")) return dump_screen();
    if (same(verb, "VECTORS")) return report_vectors();
    if (same(verb, "BREAK")) return break_case();
    if (same(verb, "MODE") && take_word(verb, sizeof verb)) {
        call_interrupt(0x10, static_cast<uint8_t>(parse_hex(verb)));
        return 0;
    }
    if (same(verb, "WAIT")) {
        call_interrupt(0x16, 0x0000);
        return 0;
    }
    if (same(verb, "BREAKLATER")) return break_later();
    if (same(verb, "CTRLC")) return ctrl_c_case();
    if (same(verb, "HEAP")) return heap_case();
    if (same(verb, "ALLOC")) return alloc_case();
    if (same(verb, "RELEASE")) return release_case();
    if (same(verb, "CRITICAL")) return critical_case();
    if (same(verb, "CONSOLE")) return console_case();
    if (same(verb, "PAUSE")) return pause_case();
    return 2;
}
