// animation_set.h -- the constant description of one player program.
#pragma once

#include <stdint.h>

#include "player/screen.h"

// One rectangular piece of every frame.
struct FrameLayer {
    const char* file_prefix;  // file names: prefix, frame number, ".img"
    uint16_t byte_size;       // width x height of rect
    ScreenRect rect;
};

constexpr uint8_t max_layers = 2;
constexpr uint16_t max_frames = 256;

struct AnimationSet {
    const char* backdrop_file;  // nullptr: the set has no backdrop
    uint16_t backdrop_size;
    ScreenRect backdrop_rect;
    uint8_t layer_count;  // 1 or 2
    FrameLayer layers[max_layers];  // in drawing order
    uint16_t frame_count;  // 1 to 256
    uint16_t frame_number_step;
    uint16_t first_pause_ms;
    uint32_t memory_threshold;
    const char* closing_message;
};
