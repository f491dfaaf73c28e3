// set_commands.h -- the picture tool's commands for making a set: what
// each file of a program must be (info), and a whole set from pictures
// made elsewhere (import); and the tool's word on a failure, which all its
// commands share.
#pragma once

#include <string>

#include "import/set_import_files.h"
#include "player/animation_set.h"

// The tool's exit statuses besides 0 are the import's: status_failed, the
// work failed, and status_usage, the command line is not one it takes.

// Says "pictool: message" on standard error (control characters escaped), for status_usage followed by
// where to read more, and returns status.
int fail(int status, const std::string& message);

// Prints every file of the program's set in load order with its width x
// height, byte size and place on the screen.  Returns the exit status.
int print_set_info(const std::string& program, const AnimationSet& set);

// Makes the program's whole set in folder from source: a folder of PNGs
// (one per frame in name order, and backdrop.png where the set has a
// backdrop and the first frame should not serve as one) or an animated GIF.
// Pictures of another size are fitted to the screen, another number of
// frames is taken over the source's own time.  The set is written all or
// nothing, and the report tells what the set does not show as source has
// it; the program run on the simulated PC must play it, and the preview
// is its run.  Returns the exit status; the message tells what went wrong.
int import_set(const std::string& program, const AnimationSet& set, const std::string& source,
               const std::string& folder, const ImportChoices& choices);
