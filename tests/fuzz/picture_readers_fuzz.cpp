// picture_readers_fuzz.cpp -- libFuzzer target of the picture tool's
// readers: the input, as a plain file, read as a PNG or GIF at any size and
// at a picture's size, as a raw picture, as import's animated GIF, and as
// the coded pixels that the page hands the import's own decoder.  Besides
// the sanitizers' findings, a reader that accepts a file must give a
// picture that holds together, and import's count of frames must be what
// its reader gives.
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "import/animated_gif.h"
#include "import/import_gif.h"
#include "import/picture_io.h"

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
    require(image.alpha.empty() || image.alpha.size() == pixels);
}

// The frames of an animated GIF as import reads them: each screen of the
// GIF's size, in order, as many as the records were counted to hold.
void check_animation(const std::string& path) {
    GifSummary summary;
    std::string error;
    constexpr int most = 50;
    bool counted_ok = count_gif_frames(path, most, &summary, &error);
    int seen = 0;
    auto take = [&](int frame, const uint8_t* rgba, std::string*) {
        require(frame == seen && rgba != nullptr);
        ++seen;
        return seen <= most;
    };
    bool read = counted_ok && summary.frames <= most && read_gif_screens(path, take, &error);
    if (counted_ok) require(summary.frames >= 0 && summary.delays.size() == static_cast<size_t>(summary.frames));
    if (read) require(seen == summary.frames);
    if (!read) require(!error.empty() || (counted_ok && summary.frames > most));
}

// The input as the coded pixels of a small picture: decoded whole, or not.
void check_coded_pixels(const uint8_t* data, size_t size) {
    if (size < 2) return;
    int code_size = 1 + data[0] % 11, width = 1 + data[1] % 40, height = 1 + (data[1] / 40) % 7;
    std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
    for (bool interlaced : {false, true}) decode_gif_pixels(code_size, data + 2, size - 2, width, height, interlaced, indices.data());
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

    check_animation(path);
    check_coded_pixels(data, size);

    std::vector<uint8_t> pixels;
    size_t wanted = static_cast<size_t>(picture_width) * picture_height;
    require(read_picture(path, wanted, &pixels, &error));
    require(pixels.size() == std::min(size, wanted) && std::equal(pixels.begin(), pixels.end(), data));
    return 0;
}
