// png_write.cpp -- the PNG encoder of the screenshots: the signature, the
// header, the palette, the rows (each unfiltered) deflated by zlib in one
// data chunk, and the end.
#include "platform/pc/kit/png_write.h"

#include <zlib.h>

namespace {

constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t bit_depth = 8;
constexpr uint8_t colour_type_rgb = 2;
constexpr uint8_t colour_type_palette = 3;

void put32(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk: its length, type and data, and the CRC of the type and data.
void chunk(std::vector<uint8_t>* out, const char type[4], const uint8_t* data, size_t size) {
    put32(out, static_cast<uint32_t>(size));
    size_t type_at = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data, data + size);
    uLong crc = crc32(0, out->data() + type_at, static_cast<uInt>(size + 4));
    put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool write_png(FILE* file, int width, int height, const uint8_t* pixels, const std::vector<uint8_t>& colours,
               std::string* error) {
    bool indexed = !colours.empty();
    size_t row_bytes = static_cast<size_t>(width) * (indexed ? 1 : 3);
    // Every row behind its filter byte, 0: none.
    std::vector<uint8_t> raw;
    raw.reserve((row_bytes + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), pixels + y * row_bytes, pixels + (y + 1) * row_bytes);
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        *error = "out of memory";
        return false;
    }

    std::vector<uint8_t> out(signature, signature + sizeof signature);
    std::vector<uint8_t> header;
    put32(&header, static_cast<uint32_t>(width));
    put32(&header, static_cast<uint32_t>(height));
    // Depth, colour type, deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {bit_depth, indexed ? colour_type_palette : colour_type_rgb, 0, 0, 0});
    chunk(&out, "IHDR", header.data(), header.size());
    if (indexed) chunk(&out, "PLTE", colours.data(), colours.size());
    chunk(&out, "IDAT", packed.data(), packed_size);
    chunk(&out, "IEND", nullptr, 0);
    if (fwrite(out.data(), 1, out.size(), file) != out.size()) {
        *error = "the file could not be written";
        return false;
    }
    return true;
}
