// set_export.h -- a set given back whole: the screens its program shows,
// as a GIF in the bytes pictool export writes, and its files as a zip, for
// the page, which holds a set's files but runs no program to export it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "player/animation_set.h"

// The frame time of the show as a GIF: the first pause, in hundredths of a
// second (at least one).
int export_frame_delay(const AnimationSet& set);

// The screen (320 x 200 indices) that the program shows at frame (from 0)
// of the set, as the engine draws it: black, then the rows the backdrop
// holds, then the frame's layers in drawing order.  pictures holds every
// file's bytes in load order, each at least the size the program reads.
void draw_set_screen(const AnimationSet& set, const uint8_t* const* pictures, int frame, uint8_t* screen);

// The most bytes set_gif takes.
size_t set_gif_room(const AnimationSet& set);

// The show as pictool export writes it, into out (set_gif_room bytes), in
// the colours of scheme; its length, 0 when there is no memory to work in.
size_t set_gif(const AnimationSet& set, const uint8_t* const* pictures, uint8_t scheme, uint8_t* out);
