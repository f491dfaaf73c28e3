// gif_write.cpp -- the GIF's blocks, and the pixels coded by LZW at 8 bits:
// codes from 9 bits up to 12, their table held in a hash of the prefix
// code and the next index, and a clear code whenever the table is full.
#include "import/gif_write.h"

#include <string.h>

namespace {

constexpr int clear_code = 256, end_code = 257, most_codes = 4096;
constexpr int hash_size = 8191;  // a prime above twice the codes

// The coded bytes go out in sub-blocks of at most 255, each after its
// length.
struct CodeWriter {
    uint8_t* out;
    uint8_t* block;  // the length byte of the sub-block being filled
    uint32_t bits;
    int count;
    int width;  // of the next code
};

void put_byte(CodeWriter* w, uint8_t byte) {
    if (*w->block == 255) {
        w->block = w->out++;
        *w->block = 0;
    }
    *w->out++ = byte;
    ++*w->block;
}

void put_code(CodeWriter* w, int code) {
    w->bits |= static_cast<uint32_t>(code) << w->count;
    w->count += w->width;
    while (w->count >= 8) {
        put_byte(w, static_cast<uint8_t>(w->bits));
        w->bits >>= 8;
        w->count -= 8;
    }
}

// The table: a string's code by its prefix's code and its last index.
struct CodeTable {
    int32_t keys[hash_size];  // prefix << 8 | index, or -1
    int16_t codes[hash_size];
    int next;  // the code the next string gets
};

void clear_table(CodeTable* table) {
    memset(table->keys, 0xFF, sizeof table->keys);
    table->next = end_code + 1;
}

int slot_of(const CodeTable& table, int32_t key) {
    int slot = static_cast<int>(static_cast<uint32_t>(key) * 2654435761u % hash_size);
    while (table.keys[slot] != -1 && table.keys[slot] != key) slot = slot + 1 == hash_size ? 0 : slot + 1;
    return slot;
}

uint8_t* put_pixels(uint8_t* out, const uint8_t* pixels, size_t count, CodeTable* table) {
    *out++ = 8;  // the minimum code size
    CodeWriter w = {out + 1, out, 0, 0, 9};
    *out = 0;
    clear_table(table);
    put_code(&w, clear_code);
    int prefix = pixels[0];
    for (size_t i = 1; i <= count; ++i) {
        if (i < count) {
            int32_t key = prefix << 8 | pixels[i];
            int slot = slot_of(*table, key);
            if (table->keys[slot] == key) {
                prefix = table->codes[slot];
                continue;
            }
            put_code(&w, prefix);
            // A decoder widens its codes once its table is one code past
            // the width; it adds each string a code later than the coder.
            if (table->next >= 1 << w.width && w.width < 12) ++w.width;
            table->keys[slot] = key;
            table->codes[slot] = static_cast<int16_t>(table->next++);
            if (table->next == most_codes) {
                put_code(&w, clear_code);
                clear_table(table);
                w.width = 9;
            }
            prefix = pixels[i];
        } else {
            put_code(&w, prefix);
            if (table->next >= 1 << w.width && w.width < 12) ++w.width;
        }
    }
    put_code(&w, end_code);
    if (w.count > 0) put_byte(&w, static_cast<uint8_t>(w.bits));
    out = w.out;
    *out++ = 0;  // the sub-blocks' end
    return out;
}

uint8_t* put_word(uint8_t* out, int value) {
    *out++ = static_cast<uint8_t>(value);
    *out++ = static_cast<uint8_t>(value >> 8);
    return out;
}

CodeTable g_table;

}  // namespace

size_t gif_room(int width, int height, int frame_count) {
    size_t pixels = static_cast<size_t>(width) * height;
    // Each pixel a code of 12 bits at worst, with a clear code after every
    // 3838 and a length byte for every 255.
    size_t coded = pixels * 3 / 2 + pixels / 1000 + 16;
    return 13 + 768 + 19 + static_cast<size_t>(frame_count) * (8 + 10 + 2 + coded + coded / 255 + 2) + 1;
}

size_t encode_gif(int width, int height, const uint8_t* frames, int frame_count, int delay, const uint8_t* colours,
                  uint8_t* out) {
    uint8_t* at = out;
    memcpy(at, "GIF89a", 6);
    at = put_word(at + 6, width);
    at = put_word(at, height);
    *at++ = 0xF7;  // a table of 256 colours of 8 bits
    *at++ = 0;     // background
    *at++ = 0;     // aspect
    memcpy(at, colours, 768);
    at += 768;
    // Repeated for ever.
    const uint8_t loop[19] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    memcpy(at, loop, sizeof loop);
    at += sizeof loop;
    size_t pixels = static_cast<size_t>(width) * height;
    for (int f = 0; f < frame_count; ++f) {
        // The graphic control: left in place, no transparent index.
        const uint8_t control[4] = {0x21, 0xF9, 4, 1 << 2};
        memcpy(at, control, 4);
        at = put_word(at + 4, delay);
        *at++ = 0;
        *at++ = 0;
        *at++ = 0x2C;
        at = put_word(at, 0);
        at = put_word(at, 0);
        at = put_word(at, width);
        at = put_word(at, height);
        *at++ = 0;
        at = put_pixels(at, frames + f * pixels, pixels, &g_table);
    }
    *at++ = 0x3B;
    return static_cast<size_t>(at - out);
}
