// anim2_set.cpp -- anim2's set: the spinning torus over a horizon: 120
// backdrop rows for a rectangle of 121, eighteen frames numbered in tens.
#include "sets/sets.h"

const AnimationSet anim2_set = {
    .backdrop_file = "MTORS.img",
    .backdrop_size = 38400,
    .backdrop_rect = {.x0 = 0, .y0 = 79, .x1 = 319, .y1 = 199},
    .layer_count = 1,
    .layers =
        {
            {.file_prefix = "MTOR", .byte_size = 14746, .rect = {.x0 = 110, .y0 = 25, .x1 = 210, .y1 = 170}},
        },
    .frame_count = 18,
    .frame_number_step = 10,
    .first_pause_ms = 40,
    .memory_threshold = 289082,
    .closing_message = "Fun graphic images from Quillavex....",
};
