// web_import.cpp -- pictool import in the page, from the import's own core:
// the page walks a GIF's records itself, reading only what it needs, and
// hands over what they tell (the size, each frame's delay) before any
// picture is decoded, then each frame's coded pixels, which are decoded and
// drawn here as pictool draws them; PNG frames are decoded here by
// pictool's reader, so that partly transparent pixels come straight, as
// they are in the file, not through the browser's premultiplied canvas.  The fitting, the frames taken, the refusals and the
// report are the core's, as pictool's are.  The set's files are written to
// a folder of the module's files, from which the page takes them as the
// visitor's own.  A set the page plays is given back here too, as a zip of
// its files and as the GIF pictool export writes of it.
#include <emscripten.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "import/import_core.h"
#include "import/import_gif.h"
#include "import/png_read.h"
#include "import/set_export.h"
#include "import/zip_write.h"
#include "player/set_pictures.h"
#include "sets/sets.h"

namespace {

Import g_import;
bool g_begun = false;
GifCanvas g_canvas = {0, 0, {0, 0, 0, 255}, nullptr, nullptr};
char g_message[1024];

void end_all() {
    if (g_begun) end_import(&g_import);
    g_begun = false;
    end_gif_canvas(&g_canvas);
}

}  // namespace

// Begins an import for program 1 to 4 whose main object the pictures show
// in scheme; returns the number of frames the set has, 0 for no program.
extern "C" EMSCRIPTEN_KEEPALIVE int web_import_begin(int program, int scheme) {
    end_all();
    if (program < 1 || program > 4 || scheme < first_scheme || scheme > last_scheme) return 0;
    begin_import(&g_import, *program_sets[program - 1], static_cast<ColourScheme>(scheme));
    g_begun = true;
    return g_import.set->frame_count;
}

// The most frames a source may have; the page stops counting past it.
extern "C" EMSCRIPTEN_KEEPALIVE int web_import_most_frames() {
    return import_most_source_frames;
}

// Whether the source's pictures may be width x height; else the refusal.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_import_size_refused(const char* name, int width, int height) {
    return source_size_taken(FitMode::Scale, width, height, name, g_message, sizeof g_message) ? nullptr : g_message;
}

// Whether a GIF's frame (from 0) lies within its screen; else the refusal.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_import_frame_refused(const char* name, int frame, int left, int top,
                                                                     int width, int height, int screen_width,
                                                                     int screen_height) {
    return gif_frame_within(name, frame, left, top, width, height, screen_width, screen_height, g_message,
                            sizeof g_message)
               ? nullptr
               : g_message;
}

// The source's shape, from its records or its files' headers: frames of
// width x height, their delays (count of them, as played), and a backdrop
// picture of its own or not.  Null when the import takes it; else the
// refusal, pictool's.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_import_plan(const char* program, const char* name, int width,
                                                            int height, int count, const uint32_t* delays,
                                                            int own_backdrop, const char* const* frame_names) {
    if (!g_begun) return "the import has not begun";
    if (!plan_source(&g_import, program, name, width, height, count, delays, FitMode::Scale, false, own_backdrop != 0,
                     g_message, sizeof g_message))
        return g_message;
    g_import.frame_names = frame_names;
    return nullptr;
}

// Whether the set shows source frame n (from 0): the page decodes no PNG
// that it does not.
extern "C" EMSCRIPTEN_KEEPALIVE int web_import_shown(int n) {
    return g_begun && source_frame_shown(g_import, n);
}

// Whether a backdrop picture of width x height is taken; else the
// refusal, to follow its name.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_import_backdrop_refused(int width, int height) {
    if (!g_begun) return "the import has not begun";
    return fits_backdrop(&g_import, width, height, g_message, sizeof g_message) ? nullptr : g_message;
}

// A picture in red, green, blue, alpha at its own size: the backdrop of
// its own (backdrop 1), or the next frame (null for one not shown).
extern "C" EMSCRIPTEN_KEEPALIVE void web_import_picture(const uint8_t* rgba, int backdrop) {
    if (!g_begun) return;
    if (backdrop)
        take_source_backdrop(&g_import, rgba);
    else
        take_source_frame(&g_import, rgba);
}

// The largest PNG file the import reads.
extern "C" EMSCRIPTEN_KEEPALIVE int web_import_most_png_bytes() {
    return static_cast<int>(import_most_png_bytes);
}

// A PNG file's bytes (size of them), the backdrop of its own (backdrop 1)
// or the next frame, which its header said is width x height: decoded as
// pictool decodes it and taken.  Null when it is; else the refusal.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_import_png(const char* name, const uint8_t* bytes, int size, int width,
                                                           int height, int backdrop) {
    if (!g_begun) return "the import has not begun";
    int w = 0, h = 0;
    const char* reason = "";
    uint8_t* rgba = decode_png(bytes, size > 0 ? static_cast<size_t>(size) : 0, &w, &h, &reason);
    if (rgba == nullptr) {
        snprintf(g_message, sizeof g_message, "%s cannot be decoded as a PNG (%s)", name, reason);
        return g_message;
    }
    if (w != width || h != height) {
        free(rgba);
        snprintf(g_message, sizeof g_message, "%s is %dx%d, the picture must be %dx%d", name, w, h, width, height);
        return g_message;
    }
    if (backdrop)
        take_source_backdrop(&g_import, rgba);
    else
        take_source_frame(&g_import, rgba);
    free(rgba);
    return nullptr;
}

// A GIF's screen of width x height in its background colour (3 bytes, or
// null for black); false when there is no room for it.
extern "C" EMSCRIPTEN_KEEPALIVE int web_import_gif_begin(int width, int height, const uint8_t* background) {
    end_gif_canvas(&g_canvas);
    return begin_gif_canvas(&g_canvas, width, height, background);
}

// One frame of the GIF: its descriptor, its colours (3 bytes an entry),
// its transparent index (-1 for none) and disposal, and its coded pixels
// (the data sub-blocks joined).  Null when it is drawn and taken; else
// the refusal.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_import_gif_frame(const char* name, int left, int top, int width,
                                                                 int height, int interlaced, int code_size,
                                                                 const uint8_t* data, int size,
                                                                 const uint8_t* colours, int colour_count,
                                                                 int transparent, int disposal) {
    if (!g_begun || g_canvas.rgba == nullptr) return "the import has not begun";
    size_t pixels = static_cast<size_t>(width) * height;
    uint8_t* indices = static_cast<uint8_t*>(malloc(pixels > 0 ? pixels : 1));
    bool decoded = indices != nullptr && decode_gif_pixels(code_size, data, static_cast<size_t>(size), width, height,
                                                           interlaced != 0, indices);
    if (!decoded) {
        free(indices);
        snprintf(g_message, sizeof g_message, "cannot read %s: a damaged GIF file", name);
        return g_message;
    }
    GifPicture picture = {left, top, width, height, indices, colours, colour_count, transparent, disposal};
    if (pixels != 0) draw_gif_picture(&g_canvas, picture);
    take_source_frame(&g_import, g_canvas.rgba);
    if (pixels != 0) undo_gif_picture(&g_canvas, picture);
    free(indices);
    return nullptr;
}

// Writes the set into folder (which exists) under the names the program
// reads and returns the report; on a failure, the reason.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_import_end(const char* program, const char* folder) {
    if (!g_begun || g_import.frames_taken != g_import.set->frame_count) {
        end_all();
        return "the import has not had all its frames";
    }
    for (int i = 0; i < g_import.file_count; ++i) {
        const ImportFile& file = g_import.files[i];
        snprintf(g_message, sizeof g_message, "%s/%s", folder, file.name.text);
        FILE* out = fopen(g_message, "wb");
        bool written = out != nullptr && fwrite(file.picture, 1, file.size, out) == file.size;
        if (out != nullptr && fclose(out) != 0) written = false;
        if (!written) {
            end_all();
            strncat(g_message, " cannot be written", sizeof g_message - strlen(g_message) - 1);
            return g_message;
        }
    }
    // The report is kept in the import, which its end leaves.
    const char* report = import_report(&g_import, program, folder);
    end_all();
    return report;
}

// What a folder's frame names (count of them, in frame order) tell of
// frames missing, in pictool's words; empty when nothing.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_import_numbering(const char* const* names, int count) {
    numbering_note(names, count, g_message, sizeof g_message);
    return g_message;
}

// Whether frame file a comes before b, as pictool orders a folder's.
extern "C" EMSCRIPTEN_KEEPALIVE int web_frame_name_before(const char* a, const char* b) {
    return frame_name_before(a, b);
}

// --- a set given back ---------------------------------------------------------

namespace {

const AnimationSet* g_given = nullptr;
uint8_t* g_given_files[import_max_files];
uint16_t g_given_sizes[import_max_files];
FileName g_given_names[import_max_files];
uint8_t* g_given_bytes = nullptr;
size_t g_given_length = 0;

void end_giving() {
    for (int i = 0; g_given != nullptr && i < set_picture_count(*g_given); ++i) {
        free(g_given_files[i]);
        g_given_files[i] = nullptr;
    }
    free(g_given_bytes);
    g_given_bytes = nullptr;
    g_given_length = 0;
    g_given = nullptr;
}

}  // namespace

// Begins giving back program 1 to 4's set; returns its number of files,
// which the page then hands over in load order; 0 for no program.
extern "C" EMSCRIPTEN_KEEPALIVE int web_give_begin(int program) {
    end_giving();
    if (program < 1 || program > 4) return 0;
    g_given = program_sets[program - 1];
    int count = set_picture_count(*g_given);
    for (int i = 0; i < count; ++i) {
        g_given_names[i] = set_picture(*g_given, static_cast<uint16_t>(i)).name;
        g_given_sizes[i] = 0;
    }
    return count;
}

// Room for file index's bytes, size of them (no more than its picture
// takes), for the page to fill.  Null for no such file or no room.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* web_give_room(int index, int size) {
    if (g_given == nullptr || index < 0 || index >= set_picture_count(*g_given) || size < 0) return nullptr;
    uint16_t wanted = set_picture(*g_given, static_cast<uint16_t>(index)).size;
    if (size > wanted) size = wanted;
    free(g_given_files[index]);
    // Never less than the picture: the screens are drawn from all of it.
    g_given_files[index] = static_cast<uint8_t*>(calloc(wanted, 1));
    if (g_given_files[index] == nullptr) return nullptr;
    g_given_sizes[index] = static_cast<uint16_t>(size);
    return g_given_files[index];
}

// The set's files as a zip (kind 0) or its show as a GIF (kind 1), whose
// length web_give_length tells; null when some file is missing or short
// (the program would not play it) or there is no room.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* web_give(int kind) {
    if (g_given == nullptr) return nullptr;
    free(g_given_bytes);
    g_given_bytes = nullptr;
    int count = set_picture_count(*g_given);
    for (int i = 0; i < count; ++i)
        if (g_given_files[i] == nullptr || g_given_sizes[i] < set_picture(*g_given, static_cast<uint16_t>(i)).size)
            return nullptr;
    if (kind == 0) {
        static ZipEntry entries[import_max_files];
        for (int i = 0; i < count; ++i) entries[i] = {g_given_names[i].text, g_given_files[i], g_given_sizes[i]};
        g_given_bytes = static_cast<uint8_t*>(malloc(zip_size(entries, count)));
        if (g_given_bytes == nullptr) return nullptr;
        g_given_length = encode_zip(entries, count, g_given_bytes);
    } else {
        g_given_bytes = static_cast<uint8_t*>(malloc(set_gif_room(*g_given)));
        if (g_given_bytes == nullptr) return nullptr;
        g_given_length = set_gif(*g_given, g_given_files, start_scheme, g_given_bytes);
        if (g_given_length == 0) return nullptr;
    }
    return g_given_bytes;
}

extern "C" EMSCRIPTEN_KEEPALIVE int web_give_length() {
    return static_cast<int>(g_given_length);
}
