// gif_write.h -- an endlessly looping animated GIF of whole screens in one
// palette, made here rather than by a library so that pictool export and
// the page's "Save as GIF" write the same bytes, and a build without a GIF
// library (Windows) writes them too.  Plain arrays: the page's import
// module compiles it.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The most bytes the GIF of frame_count frames of width x height takes.
size_t gif_room(int width, int height, int frame_count);

// The GIF into out (gif_room bytes): frames holds frame_count pictures of
// width x height palette indices, one after the other, rows from the top;
// colours the 256 entries of the palette, 3 bytes each; each frame is shown
// for delay hundredths of a second and left in place for the next.
// Returns its length.
size_t encode_gif(int width, int height, const uint8_t* frames, int frame_count, int delay, const uint8_t* colours,
                  uint8_t* out);
