// picture_files.h -- a set's picture files written for a test: the bytes of
// each picture, the names the program looks for, and the usual faults.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "player/animation_set.h"

// How the pictures are filled.  Every picture differs from every other one
// of its set.
enum class PicturePattern : uint8_t {
    // Each byte differs from the bytes around it: a pixel drawn one place
    // off, or from another frame or layer, shows at once.
    Fine,
    // Blocks of 6 x 5 pixels of one index from 0 to 251, covering every
    // ramp of the palette: for a scaled and filtered window, which can only
    // be judged where the neighbours share a colour.
    Blocks,
};

std::vector<uint8_t> backdrop_picture(const AnimationSet& set, PicturePattern pattern = PicturePattern::Fine);
std::vector<uint8_t> layer_picture(const AnimationSet& set, uint16_t frame, uint8_t layer,
                                   PicturePattern pattern = PicturePattern::Fine);

// The file of a layer's picture for a frame, named by the engine's
// frame_file_name.
std::string layer_file_name(const AnimationSet& set, uint16_t frame, uint8_t layer);

// Every file name of the set in the order the program loads them: the
// backdrop, then each frame's layers in drawing order.
std::vector<std::string> load_order(const AnimationSet& set);

// Writes every picture of the set into folder ("." is the current one).
void write_set(const AnimationSet& set, const std::string& folder = ".",
               PicturePattern pattern = PicturePattern::Fine);

// What can be wrong with one file of a written set.
enum class FileFault : uint8_t {
    Missing,
    Short,      // the last bytes cut off
    Empty,
    Longer,     // bytes added at the end
    ReadOnly,
    UpperCase,  // the same name, all in capitals
    Directory,  // a folder in the file's place
};

// Spoils the named file in folder; bytes is how much shorter or longer.
void spoil_file(const std::string& folder, const std::string& name, FileFault fault, uint32_t bytes = 1);

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_bytes(const std::string& path);
