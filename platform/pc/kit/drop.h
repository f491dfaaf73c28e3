// drop.h -- files dropped on a window, played in it: a folder of a show's
// pictures plays in that show's program (the one whose files it has the
// largest share of, as the page chooses); an animated GIF or a folder of
// PNG frames is made a set by the same import as pictool's
// (set_import_files.h), in the program itself, into a folder of the user's
// cache, and played; anything else gets a notice that says why.  The plan
// is pure code, checked by the tests directly.
#pragma once

#include <string>
#include <vector>

#include "player/animation_set.h"

enum class DropKind { Play, Import, Refused };

struct DropPlan {
    DropKind kind;
    int program;         // 0 to 3: the show that plays or is made
    std::string source;  // the folder to play, or the GIF or folder of PNGs to import
    std::string why;     // Refused: why, in a line short enough for a notice
    std::string more;    // Refused: the same at length, for standard error
};

// What to do with the paths dropped (files or folders) on a window whose
// show is current (0 to 3).  sets are the four programs' sets.
DropPlan plan_drop(const std::vector<std::string>& paths, int current, const AnimationSet* const sets[4]);

// How many of set's picture files folder holds, in any letter case, and
// how many it needs.
int pictures_held(const char* folder, const AnimationSet& set, int* needed);

// The number of frames of the GIF at path, from its records alone; -1 when
// it is no GIF that can be read to its end.
int gif_frame_count(const char* path);

// The show an import makes of a source of frame_count frames: the current
// one if it has that many, else the first that has, else the current one.
int import_program(int frame_count, int current, const AnimationSet* const sets[4]);

// Makes program's set (set) of source, as pictool import makes it, into a
// folder of the user's cache ($XDG_CACHE_HOME, ~/.cache, else the
// temporary folder; %LOCALAPPDATA% on Windows), put in *folder.  The
// import's report in *report, a line each; or, when false, why no set was
// made.  Whether the set plays is the show's own to tell, as it plays.
bool import_dropped(const char* program, const AnimationSet& set, const std::string& source, std::string* folder,
                    std::string* report);
