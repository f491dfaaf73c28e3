// anim3 -- the turning cylinders: a floor backdrop and nine frames.
#include "platform/platform.h"
#include "player/player.h"
#include "sets/sets.h"

const AnimationSet anim3_set = {
    "BCYLS.img", 45760, {0, 57, 319, 199},
    1,
    {{"BCYL", 15125, {100, 39, 220, 163}}, {nullptr, 0, {0, 0, 0, 0}}},
    9, 1, 20, 252944,
    "Graphic animation from Quillavex....",
};

int main() {
    start_platform();
    run_player(anim3_set);
}
