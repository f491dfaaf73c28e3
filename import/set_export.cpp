// set_export.cpp -- the show's screens drawn from the set's files, and the
// GIF of them.
#include "import/set_export.h"

#include <stdlib.h>
#include <string.h>

#include "import/gif_write.h"
#include "import/palette_match.h"
#include "player/set_pictures.h"

namespace {

// The rectangle's corners are inclusive, hence the + 1. Rows below the screen are cut off, but
// columns are copied as given, so x0 to x1 must lie within the screen.
void draw(const uint8_t* pixels, const ScreenRect& rect, uint16_t rows, uint8_t* screen) {
    uint16_t width = static_cast<uint16_t>(rect.x1 - rect.x0 + 1);
    for (uint16_t y = 0; y < rows && rect.y0 + y < screen_height; ++y)
        memcpy(&screen[(rect.y0 + y) * screen_width + rect.x0], &pixels[y * width], width);
}

}  // namespace

// Rounds milliseconds to the nearest hundredth of a second, the unit of a GIF delay: 125 gives 13,
// and 4 would give 0 but is raised to 1.
int export_frame_delay(const AnimationSet& set) {
    int delay = (set.first_pause_ms + 5) / 10;
    return delay < 1 ? 1 : delay;
}

void draw_set_screen(const AnimationSet& set, const uint8_t* const* pictures, int frame, uint8_t* screen) {
    memset(screen, 0, static_cast<size_t>(screen_width) * screen_height);
    for (uint16_t i = 0; i < set_picture_count(set); ++i) {
        SetPicture picture = set_picture(set, i);
        // A frame of -1 marks a picture shown in every frame. Pictures are drawn in index order,
        // so a later one covers an earlier one, and pictures[i] must match set_picture(set, i).
        if (picture.frame != -1 && picture.frame != frame) continue;
        uint16_t width = static_cast<uint16_t>(picture.rect.x1 - picture.rect.x0 + 1);
        // A backdrop may hold fewer rows than its rectangle.
        uint16_t rows = static_cast<uint16_t>(picture.rect.y1 - picture.rect.y0 + 1);
        if (picture.size / width < rows) rows = static_cast<uint16_t>(picture.size / width);
        draw(pictures[i], picture.rect, rows, screen);
    }
}

size_t set_gif_room(const AnimationSet& set) {
    return gif_room(screen_width, screen_height, set.frame_count);
}

// Draws every frame into one block, screen after screen, and encodes them together. Returns 0 when
// that block cannot be allocated. No capacity is passed for out, so size it with set_gif_room
// beforehand.
size_t set_gif(const AnimationSet& set, const uint8_t* const* pictures, uint8_t scheme, uint8_t* out) {
    size_t screen = static_cast<size_t>(screen_width) * screen_height;
    uint8_t* frames = static_cast<uint8_t*>(malloc(screen * set.frame_count));
    if (frames == nullptr) return 0;
    for (int f = 0; f < set.frame_count; ++f) draw_set_screen(set, pictures, f, frames + f * screen);
    uint8_t colours[palette_bytes];
    scheme_colours(scheme, colours);
    size_t size = encode_gif(screen_width, screen_height, frames, set.frame_count, export_frame_delay(set), colours, out);
    free(frames);
    return size;
}
