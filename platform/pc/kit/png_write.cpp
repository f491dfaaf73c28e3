// png_write.cpp -- PNG files: the chunks with their CRCs, and the zlib
// stream of one deflate block of fixed Huffman codes over matches found
// through a hash of three bytes.  Screens are flat colour and repeated
// rows, which matches take at 258 bytes a symbol; fixed codes spare the
// code tables and keep this small.  Plain arrays rather than containers:
// the browser's module pays for every template in its download.
#include "platform/pc/kit/png_write.h"

#include <stdlib.h>
#include <string.h>

namespace {

struct CrcTable {
    uint32_t entry[256];
};

constexpr CrcTable crc_table = [] {
    CrcTable table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table.entry[n] = c;
    }
    return table;
}();

}  // namespace

uint32_t crc32_of(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = crc_table.entry[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

namespace {

uint8_t* put_u32(uint8_t* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) *out++ = static_cast<uint8_t>(v >> shift);
    return out;
}

// A chunk whose length bytes of data are already in place after its type;
// returns the end of the chunk.
uint8_t* close_chunk(uint8_t* chunk, size_t length) {
    put_u32(chunk, static_cast<uint32_t>(length));
    return put_u32(chunk + 8 + length, crc32_of(chunk + 4, 4 + length));
}

uint8_t* open_chunk(uint8_t* chunk, const char type[4]) {
    memcpy(chunk + 4, type, 4);
    return chunk + 8;
}

// Deflate's bits go out from the least significant end of each byte.
struct BitWriter {
    uint8_t* out;
    uint32_t bits;
    int count;
};

void put_bits(BitWriter* w, uint32_t value, int n) {
    w->bits |= value << w->count;
    w->count += n;
    while (w->count >= 8) {
        *w->out++ = static_cast<uint8_t>(w->bits);
        w->bits >>= 8;
        w->count -= 8;
    }
}

// A Huffman code goes out from its most significant bit.
void put_code(BitWriter* w, uint32_t code, int n) {
    uint32_t reversed = 0;
    for (int i = 0; i < n; ++i) reversed |= ((code >> i) & 1) << (n - 1 - i);
    put_bits(w, reversed, n);
}

// The fixed literal/length code.
void put_symbol(BitWriter* w, int symbol) {
    if (symbol < 144)
        put_code(w, 0x30 + symbol, 8);
    else if (symbol < 256)
        put_code(w, 0x190 + symbol - 144, 9);
    else if (symbol < 280)
        put_code(w, symbol - 256, 7);
    else
        put_code(w, 0xC0 + symbol - 280, 8);
}

constexpr uint16_t length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t distance_base[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                        33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void put_match(BitWriter* w, int length, int distance) {
    int l = 28;
    while (length_base[l] > length) --l;
    put_symbol(w, 257 + l);
    put_bits(w, static_cast<uint32_t>(length - length_base[l]), length_extra[l]);
    int d = 29;
    while (distance_base[d] > distance) --d;
    put_code(w, static_cast<uint32_t>(d), 5);
    put_bits(w, static_cast<uint32_t>(distance - distance_base[d]), distance_extra[d]);
}

constexpr int window_size = 32768;
constexpr int shortest_match = 3;
constexpr int longest_match = 258;
constexpr int hash_bits = 15;
constexpr int hash_size = 1 << hash_bits;
// Candidates looked at for each match: enough for flat screens, which find
// the longest match at once.
constexpr int chain_limit = 48;

uint32_t hash_at(const uint8_t* p) {
    return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & (hash_size - 1);
}

// size bytes of data as a zlib stream into out: its header, one final block
// of fixed codes, and the Adler-32 of data.  chains: room for hash_size +
// window_size positions.  Returns the end of the stream.
uint8_t* put_zlib(const uint8_t* data, int size, int* chains, uint8_t* out) {
    *out++ = 0x78;
    *out++ = 0x01;
    BitWriter w{out, 0, 0};
    put_bits(&w, 1, 1);  // the last block
    put_bits(&w, 1, 2);  // of fixed codes
    // Positions are kept one up, so that 0 is none.
    int* head = chains;
    int* previous = chains + hash_size;
    memset(chains, 0, sizeof(int) * (hash_size + window_size));
    auto insert = [&](int at) {
        if (at + shortest_match > size) return;
        uint32_t h = hash_at(data + at);
        previous[at % window_size] = head[h];
        head[h] = at + 1;
    };
    for (int at = 0; at < size;) {
        int best = 0, best_distance = 0;
        if (at + shortest_match <= size) {
            int limit = size - at < longest_match ? size - at : longest_match;
            int candidate = head[hash_at(data + at)];
            for (int tries = 0; candidate != 0 && tries < chain_limit; ++tries) {
                int from = candidate - 1;
                if (at - from > window_size) break;
                int n = 0;
                while (n < limit && data[from + n] == data[at + n]) ++n;
                if (n > best) {
                    best = n;
                    best_distance = at - from;
                    if (n == limit) break;
                }
                candidate = previous[from % window_size];
            }
        }
        if (best >= shortest_match) {
            put_match(&w, best, best_distance);
            for (int i = 0; i < best; ++i) insert(at + i);
            at += best;
        } else {
            put_symbol(&w, data[at]);
            insert(at);
            ++at;
        }
    }
    put_symbol(&w, 256);
    if (w.count > 0) put_bits(&w, 0, 8 - w.count);
    uint32_t a = 1, b = 0;
    for (int i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return put_u32(w.out, b << 16 | a);
}

// The PNG of rows that already hold their filter bytes.
size_t encode_rows(int width, int height, const uint8_t* rows, const uint8_t* colours, int colour_count,
                   uint8_t* out) {
    int* chains = static_cast<int*>(malloc(sizeof(int) * (hash_size + window_size)));
    if (chains == nullptr) return 0;
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    memcpy(out, signature, sizeof signature);
    uint8_t* chunk = out + sizeof signature;
    uint8_t* data = open_chunk(chunk, "IHDR");
    data = put_u32(data, static_cast<uint32_t>(width));
    data = put_u32(data, static_cast<uint32_t>(height));
    const uint8_t form[5] = {8, static_cast<uint8_t>(colour_count > 0 ? 3 : 2), 0, 0, 0};
    memcpy(data, form, sizeof form);
    chunk = close_chunk(chunk, 13);
    if (colour_count > 0) {
        memcpy(open_chunk(chunk, "PLTE"), colours, static_cast<size_t>(colour_count) * 3);
        chunk = close_chunk(chunk, static_cast<size_t>(colour_count) * 3);
    }
    const int row_bytes = width * (colour_count > 0 ? 1 : 3) + 1;
    data = open_chunk(chunk, "IDAT");
    uint8_t* end = put_zlib(rows, row_bytes * height, chains, data);
    chunk = close_chunk(chunk, static_cast<size_t>(end - data));
    open_chunk(chunk, "IEND");
    chunk = close_chunk(chunk, 0);
    free(chains);
    return static_cast<size_t>(chunk - out);
}

}  // namespace

size_t encode_png(int width, int height, const uint8_t* pixels, const uint8_t* colours, int colour_count,
                  uint8_t* out) {
    const size_t row_bytes = static_cast<size_t>(width) * (colour_count > 0 ? 1 : 3);
    uint8_t* rows = static_cast<uint8_t*>(malloc((row_bytes + 1) * height));
    if (rows == nullptr) return 0;
    // Each row after its filter byte, 0: none.
    for (int y = 0; y < height; ++y) {
        rows[y * (row_bytes + 1)] = 0;
        memcpy(rows + y * (row_bytes + 1) + 1, pixels + y * row_bytes, row_bytes);
    }
    size_t length = encode_rows(width, height, rows, colours, colour_count, out);
    free(rows);
    return length;
}

size_t screen_png(const PcScreen& screen, bool cursor_on, uint8_t* out) {
    if (screen.mode == graphics_mode) {
        uint8_t colours[dac_bytes];
        for (int i = 0; i < dac_bytes; ++i) colours[i] = dac_to_8bit(screen.dac[i] & 0x3F);
        return encode_png(graphics_width, graphics_height, screen.frame_buffer, colours, dac_bytes / 3, out);
    }
    // Drawn, then taken apart into red, green and blue behind each row's
    // filter byte.
    constexpr size_t row_bytes = text_width * 3 + 1;
    uint32_t* picture = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * text_width * text_height));
    uint8_t* rows = static_cast<uint8_t*>(malloc(row_bytes * text_height));
    size_t length = 0;
    if (picture != nullptr && rows != nullptr) {
        render_text(screen, cursor_on, cursor_on, picture, text_width);
        for (int y = 0; y < text_height; ++y) {
            uint8_t* row = rows + y * row_bytes;
            *row++ = 0;
            for (int x = 0; x < text_width; ++x) {
                uint32_t p = picture[y * text_width + x];
                *row++ = static_cast<uint8_t>(p >> 16);
                *row++ = static_cast<uint8_t>(p >> 8);
                *row++ = static_cast<uint8_t>(p);
            }
        }
        length = encode_rows(text_width, text_height, rows, nullptr, 0, out);
    }
    free(picture);
    free(rows);
    return length;
}
