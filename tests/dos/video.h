// video.h -- DOSBox's video captures (Ctrl+Alt+F5) read back: the frames of
// an AVI file in DOSBox's own lossless codec (ZMBV), 8 bits a pixel, one
// frame for every refresh of the emulated display.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct Video {
    uint32_t width = 0, height = 0;
    uint32_t us_per_frame = 0;  // the emulated display's refresh period
    std::vector<std::vector<uint8_t>> frames;  // palette indices, row by row
};

// Reads every video frame of the file; false with the reason in why when
// it is no such capture.
bool read_video(const std::string& path, Video* video, std::string* why);
