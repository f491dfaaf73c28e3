// set_import_files.h -- a whole set made of pictures from files, a folder
// of PNGs or an animated GIF, as pictool import and a drop on a window
// make it: the source measured and counted before any picture is decoded,
// its pictures read one at a time into the import's core (import_core.h),
// the set written all or nothing into its folder under the folder's lock
// and journal (picture_io.h), and the report of what was done.
#pragma once

#include <string>

#include "player/animation_set.h"
#include "player/palette.h"
#include "import/import_fit.h"

// An import's outcome besides 0: the work failed, or what was asked for
// is not an import that can be made.
constexpr int status_failed = 1;
constexpr int status_usage = 2;

// Text as it may be shown on a terminal: control characters escaped.
std::string shown(const std::string& text);

// How import takes a source: the colour in which it shows the main object,
// how its pictures are fitted to the screen, whether its number of frames
// must be the program's, and a .gif the caller writes the result to as
// well (only checked here: it must be neither an input nor a set's file).
struct ImportChoices {
    ColourScheme scheme = start_scheme;
    FitMode fit = FitMode::Scale;
    bool exact_frames = false;
    std::string preview;
};

struct ImportDone {
    int status = 0;       // 0, status_failed or status_usage
    std::string message;  // why, when status is not 0 (not escaped)
    std::string report;   // when status is 0: the report, a line each
};

// Makes the program's whole set in folder from source: a folder of PNGs
// (one per frame in name order, and backdrop.png where the set has a
// backdrop and the first frame should not serve as one) or an animated GIF.
// Pictures of another size are fitted to the screen, another number of
// frames is taken over the source's own time.  The set is written all or
// nothing, and the report tells what the set does not show as source has
// it, what was found of an earlier writer stopped, and the files passed
// over.  Whether the program plays the set is for the caller to see.
ImportDone import_set_files(const std::string& program, const AnimationSet& set, const std::string& source,
                            const std::string& folder, const ImportChoices& choices);
