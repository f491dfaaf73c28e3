// set_pictures.h -- a set's picture files as the program names them and in
// the order it loads them: the backdrop (where there is one), then frame 0,
// 1 ... with the layers of each frame in drawing order.  The engine loads
// by it; the tools, the page and the import name and order a set's files by
// it too.  It needs nothing of the platform.
#pragma once

#include <stdint.h>

#include "player/animation_set.h"

// A plain DOS file name: 8 characters, ".img" and the terminator.
struct FileName {
    char text[13];
};

// prefix, the decimal text of number, ".img".
FileName frame_file_name(const char* prefix, uint16_t number);

// The name of a fixed file as a FileName.
FileName plain_file_name(const char* name);

// One picture file of a set.
struct SetPicture {
    FileName name;
    uint16_t size;    // the bytes the program reads from it
    ScreenRect rect;  // where it is drawn
    int16_t frame;    // -1 for the backdrop
    uint8_t layer;    // drawing order within its frame
};

// How many picture files the set has.
uint16_t set_picture_count(const AnimationSet& set);

// The picture file at index (below set_picture_count) in load order.
SetPicture set_picture(const AnimationSet& set, uint16_t index);
