// animated_gif.h -- an animated GIF read for pictool import, within bounds
// whatever the file holds: its frames are counted from the records before
// any picture is decoded, each frame's place is checked against the screen
// before its pixels are, and no more than a few screens are ever held.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

// The number of frames of the GIF at path, from its records alone: each
// picture's data is skipped, never decoded.  The GIF's screen must be width
// x height and every frame must lie within it; the error names the sizes.
bool count_gif_frames(const std::string& path, int width, int height, int* frames, std::string* error);

// Takes the screen of one frame: 8-bit red, green, blue, width x height,
// rows from the top.  False, with the reason in error, stops the reading.
using ScreenTaker = std::function<bool(int frame, const std::vector<uint8_t>& screen, std::string* error)>;

// Hands take each frame in turn, drawn over what the frames before it
// left, as a viewer shows them; the checks are those of count_gif_frames.
bool read_gif_screens(const std::string& path, int width, int height, const ScreenTaker& take, std::string* error);
