// import_gif.cpp -- a GIF frame's drawing and disposal, and the decoding of
// its coded pixels (LZW, with codes of 3 to 12 bits), for the page; pictool
// hands giflib's pixels to the same drawing.
#include "import/import_gif.h"

#include <stdlib.h>
#include <string.h>

#include "import/import_text.h"

namespace {

void put_size(Text* words, int width, int height) {
    put_number(words, width);
    put(words, "x");
    put_number(words, height);
}

}  // namespace

// The screen starts opaque: the fourth background byte is 255 and is copied into every pixel.
// before is set to null ahead of the check on malloc, so end_gif_canvas may be called even after a
// false return.
bool begin_gif_canvas(GifCanvas* canvas, int width, int height, const uint8_t* background) {
    canvas->width = width;
    canvas->height = height;
    for (int c = 0; c < 3; ++c) canvas->background[c] = background != nullptr ? background[c] : 0;
    canvas->background[3] = 255;
    size_t bytes = static_cast<size_t>(width) * height * 4;
    canvas->rgba = static_cast<uint8_t*>(malloc(bytes));
    canvas->before = nullptr;
    if (canvas->rgba == nullptr) return false;
    for (size_t p = 0; p < bytes; p += 4) memcpy(&canvas->rgba[p], canvas->background, 4);
    return true;
}

// Both pointers become null again, so a second call frees nothing.
void end_gif_canvas(GifCanvas* canvas) {
    free(canvas->rgba);
    free(canvas->before);
    canvas->rgba = canvas->before = nullptr;
}

// Nothing is clipped here: the picture must lie within the canvas, which gif_frame_within tells
// beforehand.
void draw_gif_picture(GifCanvas* canvas, const GifPicture& picture) {
    size_t bytes = static_cast<size_t>(canvas->width) * canvas->height * 4;
    // The copy has to be taken before the first pixel is drawn. Its buffer is made once, at the
    // first frame that needs it, and reused until end_gif_canvas.
    if (picture.disposal == 3) {
        if (canvas->before == nullptr) canvas->before = static_cast<uint8_t*>(malloc(bytes));
        if (canvas->before != nullptr) memcpy(canvas->before, canvas->rgba, bytes);
    }
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            int index = picture.indices[static_cast<size_t>(y) * picture.width + x];
            // An index past the colour map leaves the pixel alone, just as the transparent one
            // does.
            if (index == picture.transparent || index >= picture.colour_count) continue;
            uint8_t* out = &canvas->rgba[(static_cast<size_t>(picture.top + y) * canvas->width + picture.left + x) * 4];
            // Three bytes only, so the alpha stays at the canvas's 255.
            memcpy(out, &picture.colours[index * 3], 3);
        }
}

// Takes the same picture as the draw_gif_picture before it, with no other draw between. Disposals
// other than 2 and 3 leave the frame standing.
void undo_gif_picture(GifCanvas* canvas, const GifPicture& picture) {
    if (picture.disposal == 3 && canvas->before != nullptr)
        memcpy(canvas->rgba, canvas->before, static_cast<size_t>(canvas->width) * canvas->height * 4);
    // The frame's whole rectangle is cleared, including pixels where it was transparent.
    if (picture.disposal == 2)
        for (int y = picture.top; y < picture.top + picture.height; ++y)
            for (int x = picture.left; x < picture.left + picture.width; ++x)
                memcpy(&canvas->rgba[(static_cast<size_t>(y) * canvas->width + x) * 4], canvas->background, 4);
}

bool gif_frame_within(const char* name, int frame, int left, int top, int width, int height, int screen_width,
                      int screen_height, char* message, size_t capacity) {
    if (left >= 0 && top >= 0 && width >= 0 && height >= 0 && left + width <= screen_width &&
        top + height <= screen_height)
        return true;
    Text words = text_in(message, capacity);
    put(&words, name);
    put(&words, ": frame ");
    // frame counts from 0, the message from 1.
    put_number(&words, frame + 1);
    put(&words, " is ");
    put_size(&words, width, height);
    put(&words, " at (");
    put_number(&words, left);
    put(&words, ",");
    put_number(&words, top);
    put(&words, "), beyond the ");
    put_size(&words, screen_width, screen_height);
    put(&words, " screen; every frame must lie within it");
    return false;
}

bool decode_gif_pixels(int minimum_code_size, const uint8_t* data, size_t size, int width, int height,
                       bool interlaced, uint8_t* indices) {
    if (minimum_code_size < 1 || minimum_code_size > 11 || width < 0 || height < 0) return false;
    const size_t pixels = static_cast<size_t>(width) * height;
    if (pixels == 0) return true;
    uint8_t* linear = interlaced ? static_cast<uint8_t*>(malloc(pixels)) : indices;
    if (linear == nullptr) return false;
    // The tables are static, so two calls must not overlap. A string is its last index (suffix)
    // after the string of an earlier code (prefix); first holds its first index.
    static uint16_t prefix[4096];
    static uint8_t suffix[4096], first[4096], stack[4097];
    const int clear = 1 << minimum_code_size, end = clear + 1;
    for (int c = 0; c < clear; ++c) suffix[c] = first[c] = static_cast<uint8_t>(c);
    int code_size = minimum_code_size + 1, next = clear + 2, previous = -1;
    uint32_t buffer = 0;
    int bits = 0;
    size_t at = 0, done = 0;
    bool ok = true;
    while (done < pixels) {
        while (bits < code_size && at < size) {
            // Codes come lowest bit first. At most 11 bits are waiting when a byte is added, so 32
            // are plenty.
            buffer |= static_cast<uint32_t>(data[at++]) << bits;
            bits += 8;
        }
        if (bits < code_size) break;
        int code = static_cast<int>(buffer & ((1u << code_size) - 1));
        buffer >>= code_size;
        bits -= code_size;
        if (code == clear) {
            code_size = minimum_code_size + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end) break;
        // The first code after a clear must be a plain index, and adds no entry because no string
        // precedes it.
        if (previous < 0) {
            if (code > clear) {
                ok = false;
                break;
            }
        } else {
            // A code may be at most the entry about to be made; this also keeps entries from
            // before a clear from being read.
            if (code > next || (code == next && next >= 4096)) {
                ok = false;
                break;
            }
            if (next < 4096) {
                prefix[next] = static_cast<uint16_t>(previous);
                // A code equal to next names the entry being made here: the previous string
                // followed by its own first index.
                suffix[next] = code == next ? first[previous] : first[code];
                first[next] = first[previous];
                ++next;
                // With a minimum size of 2, codes start at 3 bits and next at 6; once entry 7 is
                // made, next is 8 and codes take 4 bits. At 4096 entries the table stays as it is
                // until a clear.
                if (next == 1 << code_size && code_size < 12) ++code_size;
            }
        }
        int count = 0;
        // The chain gives the string backwards, so it is stacked and then popped into order.
        for (int c = code; c > end; c = prefix[c]) stack[count++] = suffix[c];
        stack[count++] = static_cast<uint8_t>(code > end ? first[code] : code);
        while (count > 0 && done < pixels) linear[done++] = stack[--count];
        previous = code;
    }
    // Data that ends early, or an end code before the last pixel, fails here.
    ok = ok && done == pixels;
    if (interlaced) {
        if (ok) {
            // Rows arrive in four passes: for a height of 10 they are 0, 8, then 4, then 2, 6,
            // then 1, 3, 5, 7, 9.
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            size_t row = 0;
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < height; y += step[pass], ++row)
                    memcpy(&indices[static_cast<size_t>(y) * width], &linear[row * width], static_cast<size_t>(width));
        }
        free(linear);
    }
    return ok;
}
