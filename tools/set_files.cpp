// set_files.cpp -- the load order of a set's picture files, named as the
// program names them.
#include "tools/set_files.h"

#include "player/loader.h"
#include "sets/sets.h"

namespace {

// Flattens a set into its picture files in load order: the backdrop if it has one, then frame by
// frame the layers of each. Widths come from the screen rectangle, heights from the byte size. A
// lookup by name finds the set.
SetFile picture(const std::string& name, uint16_t size, const ScreenRect& rect, int frame, uint8_t layer) {
    // x1 is inclusive, hence the + 1: 0 to 319 is 320 wide, and 64000 bytes then make 200 rows.
    uint16_t width = static_cast<uint16_t>(rect.x1 - rect.x0 + 1);
    return {name, size, width, static_cast<uint16_t>(size / width), rect.x0, rect.y0, frame, layer};
}

}  // namespace

std::vector<SetFile> set_files(const AnimationSet& set) {
    std::vector<SetFile> files;
    if (set.backdrop_file != nullptr)
        files.push_back(picture(set.backdrop_file, set.backdrop_size, set.backdrop_rect, -1, 0));
    for (uint16_t frame = 0; frame < set.frame_count; ++frame) {
        // File numbers advance by the set's step: with step 2, frame 3 is number 6.
        uint16_t number = static_cast<uint16_t>(frame * set.frame_number_step);
        for (uint8_t layer = 0; layer < set.layer_count; ++layer) {
            const FrameLayer& frame_layer = set.layers[layer];
            FileName name = frame_file_name(frame_layer.file_prefix, number);
            files.push_back(picture(name.text, frame_layer.byte_size, frame_layer.rect, frame, layer));
        }
    }
    return files;
}

const AnimationSet* find_program(const std::string& name) {
    for (int n = 1; n <= 4; ++n)
        if (name == "anim" + std::to_string(n)) return program_sets[n - 1];
    return nullptr;
}
