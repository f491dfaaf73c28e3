// set_files.h -- the picture files of a program's animation set, in the
// order the program loads them, for the renderer and the picture tool.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "player/animation_set.h"

// One picture file: its name, the bytes the program reads from it, its
// pixel size and where it is drawn.
struct SetFile {
    std::string name;
    uint16_t size;
    uint16_t width;
    uint16_t height;  // byte size / width: anim2's backdrop has 120 rows
    uint16_t x0;
    uint16_t y0;
    int frame;      // -1 for the backdrop
    uint8_t layer;  // drawing order within a frame
};

// Backdrop first (where there is one), then frame 0, 1 ... with the layers
// of each frame in drawing order.
std::vector<SetFile> set_files(const AnimationSet& set);

// The set of program "anim1" ... "anim4", or nullptr for any other name.
const AnimationSet* find_program(const std::string& name);
