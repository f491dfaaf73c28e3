// web_main.cpp -- the four programs in one module for the page: main starts
// the program the page names, with the window's word on a fatal stop, and
// the page asks here which files each program reads, to fetch or check a
// set under those names.
#include <emscripten.h>
#include <string.h>

#include "platform/pc/kit/diagnosis.h"
#include "platform/pc/kit/window_host.h"
#include "platform/pc/web/web_host.h"
#include "player/animation_set.h"
#include "player/set_pictures.h"
#include "sets/sets.h"

namespace {

constexpr char program_names[4][6] = {"anim1", "anim2", "anim3", "anim4"};

// Program n's entry, called directly: the module's waits unwind only
// through direct calls (Asyncify ignores indirect ones, see CMakeLists.txt).
int enter(int n) {
    switch (n) {
        case 0: return anim1_entry();
        case 1: return anim2_entry();
        case 2: return anim3_entry();
        default: return anim4_entry();
    }
}

// The set of program 1 to 4, or nullptr.
const AnimationSet* set_of(int program) {
    return program >= 1 && program <= 4 ? program_sets[program - 1] : nullptr;
}

FileName g_name;

}  // namespace

// The name of program's file at index in load order, or "" past the last.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_file_name(int program, int index) {
    const AnimationSet* set = set_of(program);
    if (set == nullptr || index < 0 || index >= set_picture_count(*set)) return "";
    g_name = set_picture(*set, static_cast<uint16_t>(index)).name;
    return g_name.text;
}

// The bytes the program reads from that file, or 0 past the last.
extern "C" EMSCRIPTEN_KEEPALIVE int web_file_size(int program, int index) {
    const AnimationSet* set = set_of(program);
    if (set == nullptr || index < 0 || index >= set_picture_count(*set)) return 0;
    return set_picture(*set, static_cast<uint16_t>(index)).size;
}

// The page starts one program: main("animN", FOLDER), FOLDER the set as
// the visitor knows it, in the page's window.  A fatal stop gets the window's line on standard
// error, which the page shows.
int main(int argc, char** argv) {
    for (int n = 0; argc > 1 && n < 4; ++n) {
        if (strcmp(argv[1], program_names[n]) != 0) continue;
        WindowSettings settings;
        settings.title = program_names[n];
        window_start_host(settings, &web_window_backend);
        watch_for_fatal_stop(program_names[n], argc > 2 ? argv[2] : ".", "");
        return enter(n);
    }
    return 2;
}
