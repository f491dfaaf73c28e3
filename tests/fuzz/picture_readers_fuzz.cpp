// picture_readers_fuzz.cpp -- libFuzzer target of the picture tool's
// readers: the input, as a plain file, read as a PNG or GIF at any size and
// at a picture's size, as a raw picture, and as import's animated GIF at
// the programs' screen and at a small one.  Besides the sanitizers'
// findings, a reader that accepts a file must give a picture that holds
// together, and import's count of frames must be what its reader gives.
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/animated_gif.h"
#include "tools/picture_io.h"

namespace {

constexpr int picture_width = 101, picture_height = 101;

void require(bool holds) {
    if (!holds) abort();
}

void check_image(const Image& image, bool read, int want_width, int want_height) {
    if (!read) return;
    if (want_width != 0) require(image.width == want_width && image.height == want_height);
    require(image.width >= 1 && image.height >= 1 && image.width <= largest_image_side &&
            image.height <= largest_image_side);
    size_t pixels = static_cast<size_t>(image.width) * image.height;
    require(image.rgb.size() == pixels * 3);
    require(image.indices.empty() || image.indices.size() == pixels);
    require(image.palette.size() % 3 == 0 && image.palette.size() <= 256 * 3);
    require(image.indices.empty() == image.palette.empty());
}

// The frames of an animated GIF as import reads them: each screen of the
// size asked for, in order, as many as the records were counted to hold.
void check_animation(const std::string& path, int width, int height) {
    int counted = -1;
    std::string error;
    bool counted_ok = count_gif_frames(path, width, height, &counted, &error);
    int seen = 0;
    auto take = [&](int frame, const std::vector<uint8_t>& screen, std::string*) {
        require(frame == seen && screen.size() == static_cast<size_t>(width) * height * 3);
        ++seen;
        return true;
    };
    bool read = read_gif_screens(path, width, height, take, &error);
    if (counted_ok) require(counted >= 0);
    if (read) require(counted_ok && seen == counted);
    if (!read) require(!error.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One memory file for every input: a plain file, as the readers want.
    static const int fd = memfd_create("picture", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0) abort();
    if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) abort();

    Image image;
    std::string error;
    check_image(image, read_image(path, 0, 0, &image, &error), 0, 0);
    check_image(image, read_image(path, picture_width, picture_height, &image, &error), picture_width,
                picture_height);

    check_animation(path, 320, 200);
    check_animation(path, 24, 16);

    std::vector<uint8_t> pixels;
    size_t wanted = static_cast<size_t>(picture_width) * picture_height;
    require(read_picture(path, wanted, &pixels, &error));
    require(pixels.size() == std::min(size, wanted) && std::equal(pixels.begin(), pixels.end(), data));
    return 0;
}
