// anim3.cpp -- the program anim3: its set (anim3_set.cpp) played by the
// engine on the platform it is built for.
#include "platform/platform.h"
#include "player/player.h"
#include "sets/sets.h"

int main() {
    start_platform();
    run_player(anim3_set);
}
