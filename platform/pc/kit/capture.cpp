// capture.cpp -- screenshots as PNG files (png_write.h).
#include "platform/pc/kit/capture.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "platform/pc/kit/picture.h"
#include "platform/pc/kit/png_write.h"

namespace {

constexpr int largest_number = 99999;

// A new file only, as bytes.
constexpr int create_flags = O_WRONLY | O_CREAT | O_EXCL
#ifdef O_BINARY
                             | O_BINARY
#endif
#ifdef O_CLOEXEC
                             | O_CLOEXEC
#endif
    ;

}  // namespace

bool capture_screen(const PcScreen& screen, bool cursor_on, const std::string& folder, const std::string& prefix,
                    std::string* path, std::string* error) {
    int fd = -1;
    for (int number = 1; number <= largest_number && fd < 0; ++number) {
        char name[32];
        snprintf(name, sizeof name, "_%04d.png", number);
        *path = folder + "/" + prefix + name;
        fd = open(path->c_str(), create_flags, 0644);
        if (fd < 0 && errno != EEXIST) {
            *error = "cannot write " + *path + ": " + strerror(errno);
            return false;
        }
    }
    if (fd < 0) {
        *error = "no free name for a screenshot in " + folder;
        return false;
    }
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(path->c_str());
        *error = "cannot write " + *path + ": " + strerror(errno);
        return false;
    }
    bool written;
    if (screen.mode == graphics_mode) {
        std::vector<uint8_t> colours(dac_bytes);
        for (int i = 0; i < dac_bytes; ++i) colours[i] = dac_to_8bit(screen.dac[i] & 0x3F);
        written = write_png(file, graphics_width, graphics_height, screen.frame_buffer, colours, error);
    } else {
        std::vector<uint32_t> picture(static_cast<size_t>(text_width) * text_height);
        render_text(screen, cursor_on, cursor_on, picture.data(), text_width);
        std::vector<uint8_t> rgb(picture.size() * 3);
        for (size_t i = 0; i < picture.size(); ++i) {
            rgb[i * 3] = static_cast<uint8_t>(picture[i] >> 16);
            rgb[i * 3 + 1] = static_cast<uint8_t>(picture[i] >> 8);
            rgb[i * 3 + 2] = static_cast<uint8_t>(picture[i]);
        }
        written = write_png(file, text_width, text_height, rgb.data(), {}, error);
    }
    errno = 0;
    bool closed = fclose(file) == 0;
    if (written && !closed) *error = errno != 0 ? strerror(errno) : "the file could not be closed";
    if (!written || !closed) {
        *error = "cannot write " + *path + ": " + *error;
        unlink(path->c_str());
        return false;
    }
    return true;
}
