// fixture.cpp -- picture files for whole-program runs.
#include "tests/fixture.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "player/loader.h"

// Makes picture files for a test run and works out the screen they should produce, both from the
// same byte formulas, so that a test needs no stored pictures. The directory object comes first:
// it moves the whole process into a new directory, and the files are then written there under
// relative names. The writer and the expected screen take the bytes from the same picture
// functions, indexed by frame and layer. On destruction the old directory becomes current again
// and the temporary one is removed.
FixtureDir::FixtureDir() {
    char pattern[] = "/tmp/anim-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
    path = pattern;
    previous = std::filesystem::current_path();
    std::filesystem::current_path(path);
}

FixtureDir::~FixtureDir() {
    std::filesystem::current_path(previous);
    std::error_code ignored;
    // A run may have taken away the owner's rights to the directory, and without them its entries
    // could not be deleted. Errors here and in the removal are dropped, as a destructor must not
    // throw.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path, ignored);
}

uint8_t backdrop_byte(uint32_t k) {
    // The sum is cut to its low 8 bits: k = 320 gives 2240 + 3 + 1 = 2244, stored as 196.
    return static_cast<uint8_t>(k * 7 + 3 + k / 320);
}

uint8_t layer_byte(uint16_t frame, uint8_t layer, uint32_t k) {
    // 13 is odd, so the first byte differs between any two of 256 frames.
    return static_cast<uint8_t>(frame * 13 + layer * 101 + k * 3 + 1);
}

void write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + name);
    // An empty vector still leaves a file, of length zero.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::vector<uint8_t> layer_picture(const AnimationSet& set, uint16_t frame, uint8_t layer) {
    std::vector<uint8_t> bytes(set.layers[layer].byte_size);
    for (uint32_t k = 0; k < bytes.size(); ++k) bytes[k] = layer_byte(frame, layer, k);
    return bytes;
}

std::vector<uint8_t> backdrop_picture(const AnimationSet& set) {
    std::vector<uint8_t> bytes(set.backdrop_size);
    for (uint32_t k = 0; k < bytes.size(); ++k) bytes[k] = backdrop_byte(k);
    return bytes;
}

std::vector<std::string> load_order(const AnimationSet& set) {
    std::vector<std::string> names;
    if (set.backdrop_file != nullptr) names.push_back(set.backdrop_file);
    // Frames outside, layers inside: all layers of one frame come before the next frame. The
    // number in the name is the index times the step, so with a step of 5 frame 2 is number 10.
    for (uint16_t f = 0; f < set.frame_count; ++f)
        for (uint8_t layer = 0; layer < set.layer_count; ++layer)
            names.push_back(frame_file_name(set.layers[layer].file_prefix,
                                            static_cast<uint16_t>(f * set.frame_number_step))
                                .text);
    return names;
}

void write_set_files(const AnimationSet& set) {
    if (set.backdrop_file != nullptr) write_file(set.backdrop_file, backdrop_picture(set));
    // The bytes follow the frame index f, not the number in the file name, which is what
    // expected_screen relies on.
    for (uint16_t f = 0; f < set.frame_count; ++f)
        for (uint8_t layer = 0; layer < set.layer_count; ++layer)
            write_file(frame_file_name(set.layers[layer].file_prefix,
                                       static_cast<uint16_t>(f * set.frame_number_step))
                           .text,
                       layer_picture(set, f, layer));
}

namespace {

void draw(std::vector<uint8_t>& screen, const ScreenRect& rect, const std::vector<uint8_t>& picture) {
    // Both corners belong to the rectangle: x0 = 10 and x1 = 19 make 10 columns, and byte 25 lands
    // at column 15, two rows below y0.
    uint32_t width = rect.x1 - rect.x0 + 1u;
    for (uint32_t k = 0; k < picture.size(); ++k) {
        uint32_t y = rect.y0 + k / width;
        // A picture longer than its rectangle is cut off here; a shorter one leaves the remaining
        // pixels as they were.
        if (y > rect.y1) break;
        screen[y * 320 + rect.x0 + k % width] = picture[k];
    }
}

}  // namespace

std::vector<uint8_t> expected_screen(const AnimationSet& set, uint16_t frame) {
    std::vector<uint8_t> screen(64000, 0);
    if (set.backdrop_file != nullptr) draw(screen, set.backdrop_rect, backdrop_picture(set));
    // Later layers cover earlier ones. Nothing of another frame is left, since each call starts
    // from a zeroed screen.
    for (uint8_t layer = 0; layer < set.layer_count; ++layer)
        draw(screen, set.layers[layer].rect, layer_picture(set, frame, layer));
    return screen;
}
