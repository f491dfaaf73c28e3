// animated_gif.h -- an animated GIF read for pictool import, within bounds
// whatever the file holds: its frames are counted from the records before
// any picture is decoded, each frame's place is checked against the screen
// before its pixels are, and no more than a few screens are ever held.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

// What a GIF's records tell of it: the size of its screen, and each
// frame's delay in hundredths of a second, as written.
struct GifSummary {
    int width = 0, height = 0;
    int frames = 0;
    std::vector<uint32_t> delays;
};

// The GIF at path from its records alone: each picture's data is skipped,
// never decoded.  Its screen may be as large as import reads, and
// every frame must lie within it; the error names the sizes.  Counting
// stops after most_frames + 1 frames, with frames at that.
bool count_gif_frames(const std::string& path, int most_frames, GifSummary* summary,
                      std::string* error);

// Takes the screen of one frame: 8-bit red, green, blue, alpha (always
// opaque), at the GIF's own size, rows from the top, valid until it
// returns.  False, with the reason in error, stops the reading.
using ScreenTaker = std::function<bool(int frame, const uint8_t* rgba, std::string* error)>;

// Hands take each frame in turn, drawn over what the frames before it
// left, as a viewer shows them; the checks are those of count_gif_frames.
bool read_gif_screens(const std::string& path, const ScreenTaker& take, std::string* error);
