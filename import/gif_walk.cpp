// gif_walk.cpp -- the records of a GIF: header, screen, colour tables,
// extensions (the graphic control's delay, transparent index and disposal
// kept, the rest passed over) and each picture's descriptor.
#include "import/gif_walk.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Whether n more bytes can be had from where the walk is (n at most the
// buffer's size): what is left is moved to the front and the rest read.
bool have(GifWalk* walk, size_t n) {
    // Moving the bytes left to the front makes earlier positions in the buffer stale, so callers
    // copy out what they need before asking again. The largest request here is a colour table of
    // 256 entries, 768 bytes.
    if (walk->end - walk->at >= n) return true;
    memmove(walk->buffer, walk->buffer + walk->at, walk->end - walk->at);
    walk->end -= walk->at;
    walk->at = 0;
    // A read may give fewer bytes than asked, so it is repeated until n are there, the file ends
    // or a failure is set. A failure stays set, and no read is tried after it.
    while (walk->end < n && walk->failure == 0) {
        long got = walk->source.read(walk->source.context, walk->buffer + walk->end, sizeof walk->buffer - walk->end,
                                     &walk->failure);
        // Without a code of its own, a failed read would look like a file cut short, and
        // short_of_bytes would call it Damaged.
        if (got < 0 && walk->failure == 0) walk->failure = -1;
        if (got <= 0) break;
        walk->end += static_cast<size_t>(got);
    }
    return walk->end >= n;
}

// What a walk that found no more bytes met.
GifMet short_of_bytes(const GifWalk& walk) {
    return walk.failure != 0 ? GifMet::Unread : GifMet::Damaged;
}

// Neither this nor word checks for room; have must have promised the bytes first.
uint8_t byte(GifWalk* walk) {
    return walk->buffer[walk->at++];
}

int word(GifWalk* walk) {
    // Low byte first: 0x40 then 0x01 gives 64 + 256 = 320.
    int v = walk->buffer[walk->at] | walk->buffer[walk->at + 1] << 8;
    walk->at += 2;
    return v;
}

// The data sub-blocks from where the walk is, to their end, passed over
// or appended to *joined.
bool sub_blocks(GifWalk* walk, uint8_t** joined, size_t* size, size_t* room) {
    for (;;) {
        if (!have(walk, 1)) return false;
        // Each sub-block is a length byte and that many bytes, at most 255; a length of 0 ends the
        // run.
        size_t length = byte(walk);
        if (length == 0) return true;
        if (!have(walk, length)) return false;
        if (joined != nullptr) {
            if (*size + length > *room) {
                // One doubling is always enough for a sub-block: with 4000 bytes held in 4096, 255
                // more need 4255 and the room becomes 8192.
                size_t grown = *room < 4096 ? 4096 : *room * 2;
                uint8_t* more = static_cast<uint8_t*>(realloc(*joined, grown));
                // A failed realloc leaves the old block in *joined, which gif_frame_data then
                // frees.
                if (more == nullptr) return false;
                *joined = more;
                *room = grown;
            }
            memcpy(*joined + *size, walk->buffer + walk->at, length);
            *size += length;
        }
        walk->at += length;
    }
}

}  // namespace

GifMet begin_gif_walk(GifWalk* walk, GifSource source) {
    walk->source = source;
    walk->failure = 0;
    walk->at = walk->end = 0;
    // Six bytes of signature and seven of screen description; a file too short for them is called
    // NotGif, not Damaged.
    if (!have(walk, 13)) return walk->failure != 0 ? GifMet::Unread : GifMet::NotGif;
    if (memcmp(walk->buffer, "GIF87a", 6) != 0 && memcmp(walk->buffer, "GIF89a", 6) != 0) return GifMet::NotGif;
    walk->at = 6;
    walk->width = word(walk);
    walk->height = word(walk);
    uint8_t packed = byte(walk);
    int background = byte(walk);
    byte(walk);
    walk->global_count = 0;
    memset(walk->background, 0, sizeof walk->background);
    if ((packed & 0x80) != 0) {
        // The low three bits give 2 to 256 colours: 7 makes 2 << 7 = 256.
        walk->global_count = 2 << (packed & 7);
        if (!have(walk, 3 * static_cast<size_t>(walk->global_count))) return short_of_bytes(*walk);
        memcpy(walk->global, walk->buffer + walk->at, 3 * static_cast<size_t>(walk->global_count));
        walk->at += 3 * static_cast<size_t>(walk->global_count);
        // The index can point past a small table; the background then stays at the zeros set
        // above.
        if (background < walk->global_count) memcpy(walk->background, &walk->global[background * 3], 3);
    }
    return GifMet::Frame;
}

GifMet next_gif_frame(GifWalk* walk, GifFrame* frame) {
    // A graphic control holds for one picture only, so its values start afresh on each call; if
    // several precede a picture, the last one wins.
    frame->delay = 0;
    frame->transparent = -1;
    frame->disposal = 0;
    for (;;) {
        if (!have(walk, 1)) return short_of_bytes(*walk);
        uint8_t type = byte(walk);
        if (type == 0x3B) return GifMet::End;
        if (type == 0x21) {
            if (!have(walk, 1)) return short_of_bytes(*walk);
            uint8_t label = byte(walk);
            // These bytes are looked at without moving on, so that sub_blocks below passes over
            // this extension from its length byte like the others.
            if (label == 0xF9 && have(walk, 6) && walk->buffer[walk->at] == 4) {
                uint8_t flags = walk->buffer[walk->at + 1];
                frame->delay = static_cast<uint32_t>(walk->buffer[walk->at + 2] | walk->buffer[walk->at + 3] << 8);
                frame->transparent = (flags & 1) != 0 ? walk->buffer[walk->at + 4] : -1;
                // Flags of 0x09, for example, mean a transparent index is given and disposal is 2.
                frame->disposal = (flags >> 2) & 7;
            }
            if (!sub_blocks(walk, nullptr, nullptr, nullptr)) return short_of_bytes(*walk);
            continue;
        }
        if (type != 0x2C) return GifMet::Damaged;
        if (!have(walk, 9)) return short_of_bytes(*walk);
        frame->left = word(walk);
        frame->top = word(walk);
        frame->width = word(walk);
        frame->height = word(walk);
        uint8_t flags = byte(walk);
        frame->interlaced = (flags & 0x40) != 0;
        // The global table serves unless the frame brings its own, which replaces it below.
        frame->colours = walk->global_count > 0 ? walk->global : nullptr;
        frame->colour_count = walk->global_count;
        if ((flags & 0x80) != 0) {
            int count = 2 << (flags & 7);
            if (!have(walk, 3 * static_cast<size_t>(count))) return short_of_bytes(*walk);
            // The table is copied because later reads overwrite the buffer; the frame's colours
            // stay good only until the next frame with its own table.
            memcpy(walk->local, walk->buffer + walk->at, 3 * static_cast<size_t>(count));
            walk->at += 3 * static_cast<size_t>(count);
            frame->colours = walk->local;
            frame->colour_count = count;
        }
        if (!have(walk, 1)) return short_of_bytes(*walk);
        // The walk now stands at the picture's first sub-block, so gif_frame_data must be called
        // before the next next_gif_frame, or picture data would be taken for records.
        frame->code_size = byte(walk);
        return GifMet::Frame;
    }
}

bool gif_frame_data(GifWalk* walk, uint8_t** data, size_t* size) {
    size_t room = 0;
    *size = 0;
    if (data == nullptr) return sub_blocks(walk, nullptr, nullptr, nullptr);
    *data = nullptr;
    // On success the caller owns *data and frees it; it may be null with size 0 if the picture had
    // no data. On failure nothing is left to free.
    bool whole = sub_blocks(walk, data, size, &room);
    if (!whole) {
        free(*data);
        *data = nullptr;
    }
    return whole;
}
