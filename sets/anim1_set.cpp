// anim1_set.cpp -- anim1's set: the rolling ball: a full-screen backdrop, the
// ball and its reflection as two layers, nine frames.
#include "sets/sets.h"

const AnimationSet anim1_set = {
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
};
