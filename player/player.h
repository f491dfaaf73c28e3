// player.h -- the driver, the show and the closing sequence.
#pragma once

#include <stdint.h>

#include "player/animation_set.h"

// Key codes that commands are read as; arrows map onto the same codes.
enum KeyCommand : uint8_t {
    PreviousScheme = 4,
    Slower = 5,
    NextScheme = 19,
    Faster = 24,
    Quit = 27,
};

constexpr char memory_message[] =
    "Not Enough Free Memory to Run........Try unloading any TSR's......";

// Exit status of the memory-message path: DOS "insufficient memory".
constexpr uint8_t memory_message_status = 8;

// The picture blocks of a run, owned by the driver.
struct PictureBlocks {
    uint8_t* backdrop;  // nullptr where the set has none
    uint8_t* layers[max_frames][max_layers];
};

// The program's one frame counter, shared by the load, show and release
// loops; each loop sets it to 0 when it starts.
extern uint8_t frame_index;

// Bytes of all picture blocks of the set together.
uint32_t set_block_bytes(const AnimationSet& set);

// The life of the program: memory test, loading, show, release, end.
[[noreturn]] void run_player(const AnimationSet& set);

// The show: graphics, the frame cycle with its key controls, the closing
// sequence.  Returns with the screen in text mode.
void run_animation(const AnimationSet& set, const PictureBlocks& blocks);

// Takes one key and translates it into a KeyCommand code (0 for none).
uint8_t read_command_key();

// Beep, text mode, the closing message on row 24, wait for a key, clear.
void show_closing(const char* closing_message);
