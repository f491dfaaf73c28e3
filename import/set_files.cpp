// set_files.cpp -- a set's picture files as the engine names and orders
// them (player/set_pictures.h), with their pixel sizes.
#include "import/set_files.h"

#include "player/set_pictures.h"
#include "sets/sets.h"

std::vector<SetFile> set_files(const AnimationSet& set) {
    std::vector<SetFile> files;
    for (uint16_t index = 0; index < set_picture_count(set); ++index) {
        SetPicture picture = set_picture(set, index);
        uint16_t width = static_cast<uint16_t>(picture.rect.x1 - picture.rect.x0 + 1);
        files.push_back({picture.name.text, picture.size, width, static_cast<uint16_t>(picture.size / width),
                         picture.rect.x0, picture.rect.y0, picture.frame, picture.layer});
    }
    return files;
}

const AnimationSet* find_program(const std::string& name) {
    for (int n = 1; n <= 4; ++n)
        if (name == "anim" + std::to_string(n)) return program_sets[n - 1];
    return nullptr;
}
