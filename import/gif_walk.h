// gif_walk.h -- an animated GIF's records walked in the order they come,
// one frame at a time, through a buffer of a fixed size: what pictool
// reads GIFs with, in the words the page's own walk uses, so that both
// count, measure and refuse a GIF alike, and no GIF library is needed.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Where the bytes come from: read fills up to size bytes at data and
// returns how many; 0 at the end; -1 for an error, whose number
// (errno's) it leaves in *failure.
struct GifSource {
    void* context;
    long (*read)(void* context, uint8_t* data, size_t size, int* failure);
};

// What a walk met.
enum class GifMet : uint8_t {
    Frame,     // a picture's descriptor, its colours and its code size
    End,       // the trailer
    NotGif,    // no GIF signature
    Damaged,   // records that do not make a GIF
    Unread,    // the source failed; failure holds its error number
};

// One frame as its records describe it, up to its coded pixels.
struct GifFrame {
    int left, top, width, height;
    bool interlaced;
    const uint8_t* colours;  // its own, else the GIF's; null where it has none
    int colour_count;
    int code_size;
    uint32_t delay;   // hundredths of a second, as written
    int transparent;  // -1 for none
    int disposal;
};

struct GifWalk {
    GifSource source;
    int failure;
    size_t at, end;
    uint8_t buffer[1 << 16];
    int width, height;          // of the screen
    uint8_t background[3];      // the background entry's colour, black where there is none
    uint8_t global[768], local[768];
    int global_count;           // 0: no colours of the GIF's own
};

// Reads the header and the screen's description; Frame when they are a
// GIF's.
GifMet begin_gif_walk(GifWalk* walk, GifSource source);

// Reads records up to the next frame's coded pixels; Frame with frame
// filled, or End.
GifMet next_gif_frame(GifWalk* walk, GifFrame* frame);

// The coded pixels of the frame just met: passed over (data null), or
// joined without their lengths into memory of their own (*data, free it),
// size bytes of them.  False for a walk that ends in them.
bool gif_frame_data(GifWalk* walk, uint8_t** data, size_t* size);
