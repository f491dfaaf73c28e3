// anim1 -- the rolling ball: a full-screen backdrop, the ball and its
// reflection as two layers, nine frames.
#include "platform/platform.h"
#include "player/player.h"
#include "sets/sets.h"

const AnimationSet anim1_set = {
    "rballst.img", 64000, {0, 0, 319, 199},
    2,
    {{"RBALL", 19370, {0, 36, 297, 100}}, {"rrball", 10773, {70, 101, 240, 163}}},
    9, 1, 20, 305144,
    "Graphic animation from Quillavex....",
};

int main() {
    start_platform();
    run_player(anim1_set);
}
