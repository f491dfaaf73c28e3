// video.cpp -- reads DOSBox's ZMBV video captures.
//
// The AVI file: a RIFF list whose "hdrl" holds the main header (period of
// a frame, size) and whose "movi" holds the stream chunks, "00dc" for each
// video frame (an empty one repeats the frame before) among the sound's.
//
// A ZMBV frame starts with a flags byte: bit 0 a key frame, bit 1 a
// changed palette.  A key frame then gives the codec's version, its
// compression (1: zlib), the pixel format (4: 8 bits) and the block size,
// and restarts the zlib stream, which otherwise runs on from frame to
// frame.  Unpacked, a key frame is the palette and the whole picture; a
// delta frame is the palette's change (XOR) if bit 1 is set, then for each
// block of the picture, in rows, two signed bytes: the motion vector
// doubled, the low bit of the first telling that XOR data follow; then,
// from a 4-byte boundary, the XOR data of those blocks one after the
// other.  A block is the previous picture's block moved by its vector, its
// pixels outside the picture 0, and XORed with its data.
#include "tests/dos/video.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

bool is(const std::vector<uint8_t>& d, size_t at, const char* tag) {
    return at + 4 <= d.size() && std::memcmp(&d[at], tag, 4) == 0;
}

constexpr uint8_t flag_key_frame = 1;
constexpr uint8_t flag_palette = 2;
constexpr uint8_t compression_zlib = 1;
constexpr uint8_t format_8_bits = 4;
constexpr size_t palette_bytes = 768;

class Decoder {
public:
    Decoder(uint32_t width, uint32_t height) : width_(width), height_(height), picture_(width * height) {
        std::memset(&stream_, 0, sizeof stream_);
        ready_ = inflateInit(&stream_) == Z_OK;
    }
    ~Decoder() { inflateEnd(&stream_); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // One frame's chunk; false with the reason when it cannot be decoded.
    bool decode(const uint8_t* data, size_t size, std::string* why) {
        if (size == 0) return true;  // the same picture again
        uint8_t flags = data[0];
        size_t at = 1;
        if ((flags & flag_key_frame) != 0) {
            if (size < 7) return fail(why, "key frame too short");
            if (data[3] != compression_zlib) return fail(why, "not zlib-compressed");
            if (data[4] != format_8_bits) return fail(why, "not 8 bits a pixel");
            block_width_ = data[5];
            block_height_ = data[6];
            if (block_width_ == 0 || block_height_ == 0) return fail(why, "no block size");
            at = 7;
            if (inflateReset(&stream_) != Z_OK) return fail(why, "zlib reset failed");
            have_key_frame_ = true;
        } else if (!have_key_frame_) {
            return fail(why, "delta frame before the first key frame");
        }
        uint32_t columns = (width_ + block_width_ - 1) / block_width_;
        uint32_t rows = (height_ + block_height_ - 1) / block_height_;
        work_.resize(palette_bytes + ((columns * rows * 2 + 3) & ~3u) + width_ * height_);
        stream_.next_in = const_cast<uint8_t*>(data + at);
        stream_.avail_in = static_cast<uInt>(size - at);
        stream_.next_out = work_.data();
        stream_.avail_out = static_cast<uInt>(work_.size());
        int result = inflate(&stream_, Z_SYNC_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return fail(why, "zlib data corrupt");
        size_t used = work_.size() - stream_.avail_out;

        if ((flags & flag_key_frame) != 0) {
            if (used < palette_bytes + picture_.size()) return fail(why, "key frame cut short");
            std::memcpy(picture_.data(), work_.data() + palette_bytes, picture_.size());
            return true;
        }
        size_t w = (flags & flag_palette) != 0 ? palette_bytes : 0;
        size_t vectors = w;
        size_t xor_at = w + ((columns * rows * 2 + 3) & ~3u);
        if (used < xor_at) return fail(why, "delta frame cut short");
        std::vector<uint8_t> previous = picture_;
        for (uint32_t by = 0; by < rows; ++by)
            for (uint32_t bx = 0; bx < columns; ++bx, vectors += 2) {
                int8_t vx = static_cast<int8_t>(work_[vectors]);
                int8_t vy = static_cast<int8_t>(work_[vectors + 1]);
                bool has_xor = (vx & 1) != 0;
                int dx = vx >> 1, dy = vy >> 1;
                uint32_t x0 = bx * block_width_, y0 = by * block_height_;
                uint32_t bw = std::min(block_width_, width_ - x0), bh = std::min(block_height_, height_ - y0);
                if (has_xor && xor_at + bw * bh > used) return fail(why, "XOR data cut short");
                for (uint32_t y = 0; y < bh; ++y)
                    for (uint32_t x = 0; x < bw; ++x) {
                        int sx = static_cast<int>(x0 + x) + dx, sy = static_cast<int>(y0 + y) + dy;
                        bool inside = sx >= 0 && sy >= 0 && sx < static_cast<int>(width_) && sy < static_cast<int>(height_);
                        uint8_t pixel = inside ? previous[sy * width_ + sx] : 0;
                        if (has_xor) pixel ^= work_[xor_at + y * bw + x];
                        picture_[(y0 + y) * width_ + x0 + x] = pixel;
                    }
                if (has_xor) xor_at += bw * bh;
            }
        return true;
    }

    bool ready() const { return ready_; }
    const std::vector<uint8_t>& picture() const { return picture_; }

private:
    static bool fail(std::string* why, const char* what) {
        *why = what;
        return false;
    }

    uint32_t width_, height_;
    uint32_t block_width_ = 0, block_height_ = 0;
    bool have_key_frame_ = false;
    bool ready_ = false;
    z_stream stream_;
    std::vector<uint8_t> picture_;
    std::vector<uint8_t> work_;
};

}  // namespace

bool read_video(const std::string& path, Video* video, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!is(d, 0, "RIFF") || !is(d, 8, "AVI ")) {
        *why = "not an AVI file";
        return false;
    }
    size_t movi = 0, movi_end = 0;
    // The top level's chunks and lists, and the lists inside "hdrl".
    for (size_t at = 12; at + 8 <= d.size();) {
        uint32_t size = le32(d, at + 4);
        size_t end = std::min(d.size(), at + 8 + size);
        if (is(d, at, "LIST") && is(d, at + 8, "hdrl")) {
            for (size_t h = at + 12; h + 8 <= end; h += 8 + ((le32(d, h + 4) + 1) & ~1u))
                if (is(d, h, "avih") && h + 8 + 40 <= end) {
                    video->us_per_frame = le32(d, h + 8);
                    video->width = le32(d, h + 8 + 32);
                    video->height = le32(d, h + 8 + 36);
                }
        } else if (is(d, at, "LIST") && is(d, at + 8, "movi")) {
            movi = at + 12;
            movi_end = end;
        }
        at += 8 + ((size + 1) & ~1u);
    }
    if (video->width == 0 || video->height == 0 || video->us_per_frame == 0 || movi == 0) {
        *why = "no main header or no frames";
        return false;
    }
    Decoder decoder(video->width, video->height);
    if (!decoder.ready()) {
        *why = "zlib would not start";
        return false;
    }
    video->frames.clear();
    for (size_t at = movi; at + 8 <= movi_end;) {
        uint32_t size = le32(d, at + 4);
        if (at + 8 + size > movi_end) break;  // a capture cut off while it was written
        if (is(d, at, "00dc")) {
            if (!decoder.decode(&d[at + 8], size, why)) return false;
            video->frames.push_back(decoder.picture());
        }
        at += 8 + ((size + 1) & ~1u);
    }
    return true;
}
