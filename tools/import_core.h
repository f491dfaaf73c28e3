// import_core.h -- the heart of pictool import, with no files of its own:
// 320 x 200 screens in red, green, blue become the set's pictures, each
// pixel reduced to the scheme's palette, and the report says what did not
// come through as drawn.  pictool feeds it from PNGs and GIFs on disk, the
// page from the browser's own decoders.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "player/animation_set.h"
#include "player/palette.h"
#include "tools/set_files.h"

struct Nearest {
    uint8_t entry;
    bool exact;
};

constexpr int import_ramp_count = 7;

// The palette reduction in progress: the nearest entry of each colour,
// looked up once per colour, and what it did to the pictures.
struct Reduction {
    uint8_t colours[palette_bytes];  // the scheme's palette, 3 bytes an entry
    std::unordered_map<uint32_t, Nearest> layer_nearest, backdrop_nearest;
    size_t inexact_pixels = 0, ramp_pixels = 0;
    // By the ramp that a colour without an exact entry went to.
    size_t moved_pixels[import_ramp_count] = {};
    std::unordered_set<uint32_t> moved_colours[import_ramp_count];
    std::unordered_set<uint32_t> inexact_colours;
};

// The pixels lost in one place, and the rectangle around them.
struct Lost {
    size_t pixels = 0;
    int x0 = 320, y0 = 200, x1 = -1, y1 = -1;
};

// What a frame loses outside its layers: where the backdrop shows instead
// of what it has, and where the screen stays black.
struct FrameLoss {
    Lost over_backdrop, on_black;
};

// The import in progress, screen by screen.
struct Import {
    const AnimationSet* set;
    std::vector<SetFile> files;                  // in load order
    std::vector<std::vector<uint8_t>> pictures;  // of each file, as they are cut
    Reduction reduction;
    std::vector<bool> in_layers;  // each screen pixel: whether a frame's layer covers it
    std::vector<uint8_t> shown;   // each screen pixel outside the layers: the entry the program shows there
    bool backdrop_taken = false;
    Lost backdrop_loss;  // of a backdrop picture of its own
    std::vector<FrameLoss> frame_losses;
};

void begin_import(Import* import, const AnimationSet& set, ColourScheme scheme);

// A screen is screen_width x screen_height pixels of red, green, blue, row
// by row from the top.  The backdrop comes from a picture of its own (own)
// or from the first frame, before that frame is taken.
void take_backdrop(Import* import, const uint8_t* screen, bool own);
void take_frame(Import* import, int frame, const uint8_t* screen);

// The report's lines once the set is written to folder: the counts, the
// colours moved, what the program draws and the pixels lost; each line
// ends in a newline.
std::string import_report(const Import& import, const std::string& program, const std::string& folder);

// Words in a list: "a, b and c".
std::string listed(const std::vector<std::string>& words);
