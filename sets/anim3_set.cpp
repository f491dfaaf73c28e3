// anim3_set.cpp -- anim3's set: the turning cylinders: a floor backdrop and
// nine frames.
#include "sets/sets.h"

const AnimationSet anim3_set = {
    .backdrop_file = "BCYLS.img",
    .backdrop_size = 45760,
    .backdrop_rect = {.x0 = 0, .y0 = 57, .x1 = 319, .y1 = 199},
    .layer_count = 1,
    .layers =
        {
            {.file_prefix = "BCYL", .byte_size = 15125, .rect = {.x0 = 100, .y0 = 39, .x1 = 220, .y1 = 163}},
        },
    .frame_count = 9,
    .frame_number_step = 1,
    .first_pause_ms = 20,
    .memory_threshold = 252944,
    .closing_message = "Graphic animation from Quillavex....",
};
