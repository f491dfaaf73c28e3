// set_commands.h -- the picture tool's commands for making a set: what
// each file of a program must be (info), and a whole set from pictures
// made elsewhere (import); and the tool's word on a failure, which all its
// commands share.
#pragma once

#include <string>

#include "player/animation_set.h"
#include "player/palette.h"
#include "import/import_fit.h"

// The tool's exit statuses besides 0: the work failed, or the command line
// is not one it takes.
constexpr int status_failed = 1;
constexpr int status_usage = 2;

// Text as it may be shown on a terminal: control characters escaped.
std::string shown(const std::string& text);

// Says "pictool: message" on standard error (control characters escaped), for status_usage followed by
// where to read more, and returns status.
int fail(int status, const std::string& message);

// Prints every file of the program's set in load order with its width x
// height, byte size and place on the screen.  Returns the exit status.
int print_set_info(const std::string& program, const AnimationSet& set);

// How import takes a source: the colour in which it shows the main object,
// how its pictures are fitted to the screen, whether its number of frames
// must be the program's, and a .gif to write the result to as well.
struct ImportChoices {
    ColourScheme scheme = start_scheme;
    FitMode fit = FitMode::Scale;
    bool exact_frames = false;
    std::string preview;
};

// Makes the program's whole set in folder from source: a folder of PNGs
// (one per frame in name order, and backdrop.png where the set has a
// backdrop and the first frame should not serve as one) or an animated GIF.
// Pictures of another size are fitted to the screen, another number of
// frames is taken over the source's own time.  The set is written all or
// nothing, and the report tells what the set does not show as source has
// it.  Returns the exit status; the message tells what went wrong.
int import_set(const std::string& program, const AnimationSet& set, const std::string& source,
               const std::string& folder, const ImportChoices& choices);
