// picture_files.cpp -- writing a set's pictures and spoiling them.
#include "tests/support/picture_files.h"


#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "player/loader.h"

namespace {

// Computes the bytes of a set's pictures from the picture's number and the byte's position, writes
// them under the names the set prescribes, and damages single files afterwards. write_set joins
// layer_file_name with backdrop_picture and layer_picture, and spoil_file then works on a file
// that write_set or a test has put there. Nothing is kept between calls, so a test can compute the
// same bytes again to compare with.
uint16_t rect_width(const ScreenRect& rect) {
    // Both corners belong to the rectangle: x0 = 0 and x1 = 319 give 320.
    return static_cast<uint16_t>(rect.x1 - rect.x0 + 1);
}

uint8_t fine_backdrop_byte(uint32_t k) {
    // The row number k / 320 is added to the step of 7 per byte: byte 0 is 3, and byte 320, one
    // row below, is 2244 mod 256 = 196.
    return static_cast<uint8_t>(k * 7 + 3 + k / 320);
}

uint8_t fine_layer_byte(uint16_t frame, uint8_t layer, uint32_t k) {
    // 13 is odd, so the first byte differs between any two of 256 frames.
    return static_cast<uint8_t>(frame * 13 + layer * 101 + k * 3 + 1);
}

// Picture 0 is the backdrop, 1 + 2 f + l layer l of frame f.  Indices 252
// to 255 are left out: they are black in every scheme.
uint8_t block_byte(uint32_t picture, uint16_t width, uint32_t k) {
    // The operators work from left to right: at width 320, byte 1607 is column 7 of row 5, so bx =
    // 1, by = 1, and picture 0 gets 7 + 29 = 36.
    uint32_t bx = k % width / 6, by = k / width / 5;
    return static_cast<uint8_t>((bx * 7 + by * 29 + picture * 53) % 252);
}

std::string in_folder(const std::string& folder, const std::string& name) {
    return folder == "." ? name : folder + "/" + name;
}

}  // namespace

// The length is backdrop_size and not the rectangle's area, because a backdrop file may hold fewer
// rows than its rectangle.
std::vector<uint8_t> backdrop_picture(const AnimationSet& set, PicturePattern pattern) {
    uint16_t width = rect_width(set.backdrop_rect);
    std::vector<uint8_t> data(set.backdrop_size);
    for (uint32_t k = 0; k < data.size(); ++k)
        data[k] = pattern == PicturePattern::Fine ? fine_backdrop_byte(k) : block_byte(0, width, k);
    return data;
}

// The block pattern numbers pictures as 1 + 2 * frame + layer, which stays unique only while a
// frame has at most two layers: frame 3, layer 1 is picture 8.
std::vector<uint8_t> layer_picture(const AnimationSet& set, uint16_t frame, uint8_t layer, PicturePattern pattern) {
    const FrameLayer& l = set.layers[layer];
    uint16_t width = rect_width(l.rect);
    std::vector<uint8_t> data(l.byte_size);
    for (uint32_t k = 0; k < data.size(); ++k)
        data[k] = pattern == PicturePattern::Fine ? fine_layer_byte(frame, layer, k)
                                                  : block_byte(1u + frame * 2u + layer, width, k);
    return data;
}

std::string layer_file_name(const AnimationSet& set, uint16_t frame, uint8_t layer) {
    // File names count in steps: with a step of 10, frame 2 carries the number 20.
    return frame_file_name(set.layers[layer].file_prefix, static_cast<uint16_t>(frame * set.frame_number_step)).text;
}

std::vector<std::string> load_order(const AnimationSet& set) {
    std::vector<std::string> names;
    if (set.backdrop_file != nullptr) names.push_back(set.backdrop_file);
    for (uint16_t f = 0; f < set.frame_count; ++f)
        for (uint8_t layer = 0; layer < set.layer_count; ++layer) names.push_back(layer_file_name(set, f, layer));
    return names;
}

void write_set(const AnimationSet& set, const std::string& folder, PicturePattern pattern) {
    if (set.backdrop_file != nullptr) write_bytes(in_folder(folder, set.backdrop_file), backdrop_picture(set, pattern));
    for (uint16_t f = 0; f < set.frame_count; ++f)
        for (uint8_t layer = 0; layer < set.layer_count; ++layer)
            write_bytes(in_folder(folder, layer_file_name(set, f, layer)), layer_picture(set, f, layer, pattern));
}

void spoil_file(const std::string& folder, const std::string& name, FileFault fault, uint32_t bytes) {
    namespace fs = std::filesystem;
    std::string path = in_folder(folder, name);
    // This follows links and refuses anything but a plain file, so a file already removed or
    // turned into a folder cannot be spoiled again.
    if (!fs::is_regular_file(path)) throw std::runtime_error("no file " + path + " to spoil");
    std::vector<uint8_t> data = read_bytes(path);
    switch (fault) {
        case FileFault::Missing: fs::remove(path); break;
        case FileFault::Short:
            // Without this test the unsigned subtraction below would wrap to a huge size. A cut of
            // the whole length is allowed and leaves an empty file.
            if (bytes > data.size()) throw std::runtime_error(path + " is shorter than the cut");
            data.resize(data.size() - bytes);
            write_bytes(path, data);
            break;
        case FileFault::Empty: write_bytes(path, {}); break;
        case FileFault::Longer:
            data.resize(data.size() + bytes, 0xEE);
            write_bytes(path, data);
            break;
        case FileFault::ReadOnly:
            fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            break;
        case FileFault::UpperCase: {
            std::string upper = name;
            // toupper is undefined for negative values other than EOF, hence the cast to unsigned
            // char first.
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            fs::rename(path, in_folder(folder, upper));
            break;
        }
        case FileFault::Directory:
            // The file has to go first, since a folder cannot be created under a name in use.
            fs::remove(path);
            fs::create_directory(path);
            break;
    }
}

// Replaces what the file held. The folder must exist already, or the stream fails to open and the
// check below throws.
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // Stream buffer iterators take the raw bytes; formatted reading would skip those that look
    // like white space.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
