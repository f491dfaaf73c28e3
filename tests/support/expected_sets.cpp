// expected_sets.cpp -- the four sets, field by field, with their picture
// sizes and block totals.
#include "tests/support/expected_sets.h"

#include <stdexcept>
#include <string>

const AnimationSet expected_sets[4] = {
    // anim1: a full-screen backdrop, the ball and its reflection.
    {"rballst.img", 64000, {0, 0, 319, 199},
     2, {{"RBALL", 19370, {0, 36, 297, 100}}, {"rrball", 10773, {70, 101, 240, 163}}},
     9, 1, 20, 305144, "Graphic animation from Quillavex...."},
    // anim2: the backdrop's rectangle has 121 rows, its picture 120.
    {"MTORS.img", 38400, {0, 79, 319, 199},
     1, {{"MTOR", 14746, {110, 25, 210, 170}}, {nullptr, 0, {0, 0, 0, 0}}},
     18, 10, 40, 289082, "Fun graphic images from Quillavex...."},
    {"BCYLS.img", 45760, {0, 57, 319, 199},
     1, {{"BCYL", 15125, {100, 39, 220, 163}}, {nullptr, 0, {0, 0, 0, 0}}},
     9, 1, 20, 252944, "Graphic animation from Quillavex...."},
    // anim4: no backdrop.
    {nullptr, 0, {0, 0, 0, 0},
     1, {{"TORR", 10201, {100, 50, 200, 150}}, {nullptr, 0, {0, 0, 0, 0}}},
     36, 5, 40, 357035, "Graphic animation from Quillavex...."},
};

const ExpectedSizes expected_sizes[4] = {
    {{320, 200}, {{298, 65}, {171, 63}}, 335287},
    {{320, 120}, {{101, 146}, {0, 0}}, 303828},
    {{320, 143}, {{121, 125}, {0, 0}}, 181885},
    {{0, 0}, {{101, 101}, {0, 0}}, 367236},
};

const char expected_memory_message[] = "Not Enough Free Memory to Run........Try unloading any TSR's......";

namespace {

int checked_index(int program) {
    if (program < 1 || program > 4) throw std::out_of_range("no program anim" + std::to_string(program));
    return program - 1;
}

}  // namespace

const AnimationSet& expected_set(int program) {
    return expected_sets[checked_index(program)];
}

const ExpectedSizes& expected_sizes_of(int program) {
    return expected_sizes[checked_index(program)];
}
