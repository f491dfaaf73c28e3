// web_import.cpp -- pictool import in the page: the page decodes the GIF's
// or the PNGs' screens with the browser's own decoders and hands them here
// one at a time, and the import's own core makes the set and its report,
// as pictool does.  The set's files are written to a folder of the
// module's files, from which the page takes them as the visitor's own.
#include <emscripten.h>
#include <stdio.h>
#include <string.h>

#include "sets/sets.h"
#include "tools/import_core.h"

namespace {

Import g_import;
bool g_begun = false;
char g_message[160];

}  // namespace

// Begins an import for program 1 to 4 whose main object the screens show
// in scheme; returns the number of frames the set has, 0 for no program.
extern "C" EMSCRIPTEN_KEEPALIVE int web_import_begin(int program, int scheme) {
    if (g_begun) end_import(&g_import);
    g_begun = false;
    if (program < 1 || program > 4 || scheme < first_scheme || scheme > last_scheme) return 0;
    begin_import(&g_import, *program_sets[program - 1], static_cast<ColourScheme>(scheme));
    g_begun = true;
    return g_import.set->frame_count;
}

// A screen of 320 x 200 red, green, blue bytes: a backdrop picture of its
// own (backdrop 1), or the next frame, whose first serves as the backdrop
// where none came.
extern "C" EMSCRIPTEN_KEEPALIVE void web_import_screen(const uint8_t* rgb, int backdrop) {
    if (!g_begun) return;
    if (backdrop) {
        take_backdrop(&g_import, rgb, true);
        return;
    }
    if (!g_import.backdrop_taken) take_backdrop(&g_import, rgb, false);
    take_frame(&g_import, rgb);
}

// Writes the set into folder (which exists) under the names the program
// reads and returns the report; on a failure, the reason.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_import_end(const char* program, const char* folder) {
    if (!g_begun || g_import.frames_taken != g_import.set->frame_count) {
        return "the import has not had all its frames";
    }
    for (int i = 0; i < g_import.file_count; ++i) {
        const ImportFile& file = g_import.files[i];
        // The path, cut short rather than overrun.
        g_message[0] = '\0';
        strncat(g_message, folder, sizeof g_message - 40);
        strcat(g_message, "/");
        strcat(g_message, file.name.text);
        FILE* out = fopen(g_message, "wb");
        bool written = out != nullptr && fwrite(file.picture, 1, file.size, out) == file.size;
        if (out != nullptr && fclose(out) != 0) written = false;
        if (!written) {
            end_import(&g_import);
            g_begun = false;
            strcat(g_message, " cannot be written");
            return g_message;
        }
    }
    const char* report = import_report(&g_import, program, folder);
    end_import(&g_import);
    g_begun = false;
    return report;
}

// Whether frame file a comes before b, as pictool orders a folder's.
extern "C" EMSCRIPTEN_KEEPALIVE int web_frame_name_before(const char* a, const char* b) {
    return frame_name_before(a, b);
}
