// expected_sets.h -- the four programs' animation sets as the tests expect
// them, written down on their own rather than taken from sets/, so that a
// wrong constant there shows as a failing test.
#pragma once

#include <stdint.h>

#include "player/animation_set.h"

// By program number 1 to 4: expected_sets[0] is anim1's.
extern const AnimationSet expected_sets[4];
const AnimationSet& expected_set(int program);

// Width and height of one picture file; the backdrop of anim2 holds one row
// fewer than its rectangle.
struct PictureSize {
    uint16_t width;
    uint16_t height;
};

// What is known of each set beyond its AnimationSet fields.
struct ExpectedSizes {
    PictureSize backdrop;  // 0 x 0: no backdrop
    PictureSize layers[max_layers];
    uint32_t block_bytes;  // the backdrop and every layer of every frame together
};

extern const ExpectedSizes expected_sizes[4];
const ExpectedSizes& expected_sizes_of(int program);

// The line of all four programs when too little memory is free.
extern const char expected_memory_message[];
