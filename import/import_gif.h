// import_gif.h -- an animated GIF's frames drawn as a viewer shows them,
// for pictool import (which reads the file with giflib) and the page
// (which walks the records itself and decodes here): one drawing, so that
// both make the same screens of the same file.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The GIF's screen as the frames so far left it, red, green, blue, alpha.
struct GifCanvas {
    int width, height;
    uint8_t background[4];  // where no frame has drawn: the GIF's background colour
    uint8_t* rgba;
    uint8_t* before;  // the screen before a frame that is to be undone
};

// One frame's picture and how it goes onto the screen.
struct GifPicture {
    int left, top, width, height;
    const uint8_t* indices;  // width x height, rows from the top
    const uint8_t* colours;  // its colour map, 3 bytes an entry
    int colour_count;
    int transparent;  // the index that leaves the screen as it was, or -1
    int disposal;     // as the graphic control block says: 2 the background, 3 the screen before
};

// A canvas of width x height in the background colour (3 bytes, or black
// where null); false when there is no room for it.
bool begin_gif_canvas(GifCanvas* canvas, int width, int height, const uint8_t* background);
void end_gif_canvas(GifCanvas* canvas);

// Draws the picture; the canvas then shows the frame.  After it has been
// taken, undo_gif_picture does what the frame's disposal asks.
void draw_gif_picture(GifCanvas* canvas, const GifPicture& picture);
void undo_gif_picture(GifCanvas* canvas, const GifPicture& picture);

// Whether a frame's descriptor lies within the screen; else the refusal,
// after the GIF's name, in message: "spin.gif: frame 3 is 20x20 at (30,0),
// beyond the 40x40 screen; every frame must lie within it" (frames
// counted from 1).
bool gif_frame_within(const char* name, int frame, int left, int top, int width, int height, int screen_width,
                      int screen_height, char* message, size_t capacity);

// Decodes a picture's coded pixels (the data sub-blocks joined, without
// their lengths) into width x height indices, rows in their order on the
// screen when interlaced.  False for data that does not decode to the
// whole picture.
bool decode_gif_pixels(int minimum_code_size, const uint8_t* data, size_t size, int width, int height,
                       bool interlaced, uint8_t* indices);
