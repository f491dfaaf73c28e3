// platform.h -- the services the player engine takes from the machine.
//
// The engine calls nothing else: every backend (the emulated PC over a
// host window or a test simulator, or real DOS) implements exactly these
// functions.  Only fixed-width integers cross this boundary, so that the
// same declarations serve a 16-bit DOS build.
#pragma once

#include <stddef.h>
#include <stdint.h>

// BIOS video modes used by the players.
constexpr uint8_t text_mode = 0x03;      // 80 x 25 colour text
constexpr uint8_t graphics_mode = 0x13;  // 320 x 200, 256 colours

constexpr uint16_t screen_width = 320;
constexpr uint16_t screen_height = 200;
constexpr uint16_t frame_buffer_bytes = 64000;

// Start and end of the program.
void start_platform();
// Normal end: restores what start_platform changed and exits with status.
// A pending Ctrl-Break is acted on first (status 255).
[[noreturn]] void end_program(uint8_t status);

// Display.
void set_video_mode(uint8_t mode);  // clears the screen
// Loads count DAC registers from first on, 3 bytes of 6-bit red, green and
// blue each; all 256 take dac_bytes.
constexpr uint16_t dac_bytes = 768;
void load_dac_block(uint16_t first, uint16_t count, const uint8_t* table);
// Copies count bytes into the mode 13h frame buffer at offset, as one block.
void write_frame_buffer(uint16_t offset, const uint8_t* source, uint16_t count);

// Keyboard: BIOS semantics.  An extended key reads as 0 and then its scan
// code.
bool key_waiting();
uint8_t get_key();

// Timer and speaker.
void pause_ms(uint16_t ms);
void tone_on(uint16_t hz);
void tone_off();

// Text console (1-based column and row), in the attribute found at start.
void set_text_cursor(uint8_t column, uint8_t row);
void write_text(const char* text);
void write_line(const char* text);
void clear_text_screen();

// Heap of exact-size blocks.
uint32_t free_memory();
uint8_t* allocate_block(uint16_t bytes);  // no room: fatal_stop(203)
void release_block(uint8_t* block, uint16_t bytes);  // not ours: fatal_stop(204)

// Files of fixed-size records.  Each call returns 0 or an error code.
struct RecordFile {
    uint16_t handle;
    uint16_t record_size;
};
uint16_t open_file(const char* name, uint16_t record_size, RecordFile* file);
uint16_t read_block(RecordFile file, uint8_t* buffer, uint16_t count);
uint16_t close_file(RecordFile file);

// Error codes of the file and memory services.
constexpr uint16_t error_file_not_found = 2;
constexpr uint16_t error_path_not_found = 3;
constexpr uint16_t error_too_many_open_files = 4;
constexpr uint16_t error_access_denied = 5;
constexpr uint16_t error_invalid_handle = 6;
constexpr uint16_t error_short_read = 100;
constexpr uint16_t error_critical_base = 150;  // + the critical error number
constexpr uint16_t error_out_of_memory = 203;
constexpr uint16_t error_invalid_block = 204;

// Writes "Runtime error NNN at SSSS:OOOO." to standard output and ends the
// program with status code.
[[noreturn]] void fatal_stop(uint16_t code);
