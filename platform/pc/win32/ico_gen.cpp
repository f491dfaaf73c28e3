// ico_gen.cpp -- writes the programs' icon as a Windows .ico file for the
// .exe files' resources, so that Explorer shows the ball the window shows:
// the same picture at the sizes Explorer asks for, each a 32-bit bitmap
// with its alpha.  Runs where the programs are built.
//
//   ico_gen OUT.ico
#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "platform/pc/kit/icon.h"

namespace {

constexpr int sizes[] = {16, 32, 48, 64};
constexpr size_t directory_bytes = 6;
constexpr size_t entry_bytes = 16;
constexpr size_t header_bytes = 40;

void put16(std::vector<uint8_t>* out, uint32_t value) {
    out->push_back(static_cast<uint8_t>(value));
    out->push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>* out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// One picture: its bitmap header (twice the height, for the mask), the
// pixels bottom row first, and the mask, all clear, as the alpha decides.
std::vector<uint8_t> picture(int size) {
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    draw_icon(size, pixels.data());
    std::vector<uint8_t> out;
    put32(&out, header_bytes);
    put32(&out, static_cast<uint32_t>(size));
    put32(&out, static_cast<uint32_t>(size * 2));
    put16(&out, 1);   // planes
    put16(&out, 32);  // bits a pixel
    for (int i = 0; i < 6; ++i) put32(&out, 0);  // no compression, sizes and colours left to the reader
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) put32(&out, pixels[static_cast<size_t>(y) * size + x]);
    size_t mask_row = static_cast<size_t>((size + 31) / 32 * 4);
    out.insert(out.end(), mask_row * size, 0);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: ico_gen OUT.ico\n");
        return 2;
    }
    std::vector<std::vector<uint8_t>> pictures;
    for (int size : sizes) pictures.push_back(picture(size));
    std::vector<uint8_t> out;
    put16(&out, 0);
    put16(&out, 1);  // an icon
    put16(&out, static_cast<uint32_t>(pictures.size()));
    size_t offset = directory_bytes + entry_bytes * pictures.size();
    for (size_t i = 0; i < pictures.size(); ++i) {
        out.push_back(static_cast<uint8_t>(sizes[i] % 256));  // 256 is written as 0
        out.push_back(static_cast<uint8_t>(sizes[i] % 256));
        out.push_back(0);  // no palette
        out.push_back(0);
        put16(&out, 1);
        put16(&out, 32);
        put32(&out, static_cast<uint32_t>(pictures[i].size()));
        put32(&out, static_cast<uint32_t>(offset));
        offset += pictures[i].size();
    }
    for (const std::vector<uint8_t>& p : pictures) out.insert(out.end(), p.begin(), p.end());
    FILE* file = fopen(argv[1], "wb");
    if (file == nullptr || fwrite(out.data(), 1, out.size(), file) != out.size() || fclose(file) != 0) {
        fprintf(stderr, "ico_gen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
