// capture.cpp -- screenshots as PNG files (png_write.h).
#include "platform/pc/kit/capture.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "platform/pc/kit/png_write.h"

namespace {

constexpr int largest_number = 99999;

}  // namespace

bool capture_screen(const PcScreen& screen, bool cursor_on, const std::string& folder, const std::string& prefix,
                    std::string* path, std::string* error) {
    int fd = -1;
    for (int number = 1; number <= largest_number && fd < 0; ++number) {
        char name[32];
        snprintf(name, sizeof name, "_%04d.png", number);
        *path = folder + "/" + prefix + name;
        fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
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
    // The same bytes as the page's screenshot of the same screen.
    std::vector<uint8_t> png(screen_png_room);
    size_t length = screen_png(screen, cursor_on, png.data());
    bool written = length > 0 && fwrite(png.data(), 1, length, file) == length;
    if (!written) *error = length == 0 ? "out of memory" : strerror(errno);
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
