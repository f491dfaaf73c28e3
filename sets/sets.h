// sets.h -- the four programs' animation sets, for the tools and tests that
// work with them.
#pragma once

#include "player/animation_set.h"

extern const AnimationSet anim1_set;
extern const AnimationSet anim2_set;
extern const AnimationSet anim3_set;
extern const AnimationSet anim4_set;

// The sets by program number 1 to 4.
inline const AnimationSet* const program_sets[4] = {&anim1_set, &anim2_set, &anim3_set, &anim4_set};

// Each program's entry point, callable where its main is renamed (the
// sets_entries library).
int anim1_entry();
int anim2_entry();
int anim3_entry();
int anim4_entry();
