// expected_sets.cpp -- the four sets, field by field, with their picture
// sizes and block totals.
#include "tests/support/expected_sets.h"

#include <stdexcept>
#include <string>

// Entry 0 is anim1's. The rectangles have inclusive corners, so a layer's byte_size is (x1 - x0 +
// 1) * (y1 - y0 + 1): RBALL is 298 * 65 = 19370. The same holds for the backdrops of anim1 and
// anim3, but not for anim2, whose 38400 bytes are 320 * 120. Change a rectangle, a size or a frame
// count and expected_sizes has to follow.
const AnimationSet expected_sets[4] = {
    // anim1: a full-screen backdrop, the ball and its reflection.
    {
        .backdrop_file = "rballst.img",
        .backdrop_size = 64000,
        .backdrop_rect = {.x0 = 0, .y0 = 0, .x1 = 319, .y1 = 199},
        .layer_count = 2,
        .layers =
            {
                {.file_prefix = "RBALL", .byte_size = 19370, .rect = {.x0 = 0, .y0 = 36, .x1 = 297, .y1 = 100}},
                {.file_prefix = "rrball", .byte_size = 10773, .rect = {.x0 = 70, .y0 = 101, .x1 = 240, .y1 = 163}},
            },
        .frame_count = 9,
        .frame_number_step = 1,
        .first_pause_ms = 20,
        .memory_threshold = 305144,
        .closing_message = "Graphic animation from Quillavex....",
    },
    // anim2: the backdrop's rectangle has 121 rows, its picture 120.
    {
        .backdrop_file = "MTORS.img",
        .backdrop_size = 38400,
        .backdrop_rect = {.x0 = 0, .y0 = 79, .x1 = 319, .y1 = 199},
        .layer_count = 1,
        .layers = {{.file_prefix = "MTOR", .byte_size = 14746, .rect = {.x0 = 110, .y0 = 25, .x1 = 210, .y1 = 170}}},
        .frame_count = 18,
        .frame_number_step = 10,
        .first_pause_ms = 40,
        .memory_threshold = 289082,
        .closing_message = "Fun graphic images from Quillavex....",
    },
    {
        .backdrop_file = "BCYLS.img",
        .backdrop_size = 45760,
        .backdrop_rect = {.x0 = 0, .y0 = 57, .x1 = 319, .y1 = 199},
        .layer_count = 1,
        .layers = {{.file_prefix = "BCYL", .byte_size = 15125, .rect = {.x0 = 100, .y0 = 39, .x1 = 220, .y1 = 163}}},
        .frame_count = 9,
        .frame_number_step = 1,
        .first_pause_ms = 20,
        .memory_threshold = 252944,
        .closing_message = "Graphic animation from Quillavex....",
    },
    // anim4: no backdrop.
    {
        .backdrop_file = nullptr,
        .backdrop_size = 0,
        .backdrop_rect = {.x0 = 0, .y0 = 0, .x1 = 0, .y1 = 0},
        .layer_count = 1,
        .layers = {{.file_prefix = "TORR", .byte_size = 10201, .rect = {.x0 = 100, .y0 = 50, .x1 = 200, .y1 = 150}}},
        .frame_count = 36,
        .frame_number_step = 5,
        .first_pause_ms = 40,
        .memory_threshold = 357035,
        .closing_message = "Graphic animation from Quillavex....",
    },
};

// Per program: width and height of the backdrop, the same for two layers, then the bytes of all
// pictures together. A missing backdrop or layer is 0 by 0. The total is the backdrop plus the
// layers times the frames: for anim1 64000 + 9 * (19370 + 10773) = 335287, for anim4 36 * 10201 =
// 367236.
const ExpectedSizes expected_sizes[4] = {
    {{320, 200}, {{298, 65}, {171, 63}}, 335287},
    {{320, 120}, {{101, 146}, {0, 0}}, 303828},
    {{320, 143}, {{121, 125}, {0, 0}}, 181885},
    {{0, 0}, {{101, 101}, {0, 0}}, 367236},
};

const char expected_memory_message[] = "Not Enough Free Memory to Run........Try unloading any TSR's......";

namespace {

// Programs count from 1 and the tables from 0. Numbers such as 0 or 5 throw here, before any table
// is read.
int checked_index(int program) {
    if (program < 1 || program > 4) throw std::out_of_range("no program anim" + std::to_string(program));
    return program - 1;
}

}  // namespace

// Refers to the table's own entry, which lasts as long as the program; throws std::out_of_range
// for a number outside 1 to 4.
const AnimationSet& expected_set(int program) {
    return expected_sets[checked_index(program)];
}

// Goes through the same check, so a set and its sizes always belong to the same program number.
const ExpectedSizes& expected_sizes_of(int program) {
    return expected_sizes[checked_index(program)];
}
