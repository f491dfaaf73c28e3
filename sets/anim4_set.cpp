// anim4_set.cpp -- anim4's set: the tumbling torus on black: no backdrop, 36
// frames numbered in fives.
#include "sets/sets.h"

const AnimationSet anim4_set = {
    .backdrop_file = nullptr,
    .backdrop_size = 0,
    .backdrop_rect = {},
    .layer_count = 1,
    .layers =
        {
            {.file_prefix = "TORR", .byte_size = 10201, .rect = {.x0 = 100, .y0 = 50, .x1 = 200, .y1 = 150}},
        },
    .frame_count = 36,
    .frame_number_step = 5,
    .first_pause_ms = 40,
    .memory_threshold = 357035,
    .closing_message = "Graphic animation from Quillavex....",
};
