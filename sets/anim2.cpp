// anim2 -- the spinning torus over a horizon: 120 backdrop rows for a
// rectangle of 121, eighteen frames numbered in tens.
#include "platform/platform.h"
#include "player/player.h"
#include "sets/sets.h"

const AnimationSet anim2_set = {
    "MTORS.img", 38400, {0, 79, 319, 199},
    1,
    {{"MTOR", 14746, {110, 25, 210, 170}}, {nullptr, 0, {0, 0, 0, 0}}},
    18, 10, 40, 289082,
    "Fun graphic images from Quillavex....",
};

int main() {
    start_platform();
    run_player(anim2_set);
}
