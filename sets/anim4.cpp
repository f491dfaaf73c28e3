// anim4 -- the tumbling torus on black: no backdrop, 36 frames numbered in
// fives.
#include "platform/platform.h"
#include "player/player.h"
#include "sets/sets.h"

const AnimationSet anim4_set = {
    nullptr, 0, {0, 0, 0, 0},
    1,
    {{"TORR", 10201, {100, 50, 200, 150}}, {nullptr, 0, {0, 0, 0, 0}}},
    36, 5, 40, 357035,
    "Graphic animation from Quillavex....",
};

int main() {
    start_platform();
    run_player(anim4_set);
}
