// set_commands.h -- the picture tool's commands for making a set: what
// each file of a program must be (info), and a whole set from pictures
// made elsewhere (import); and the tool's word on a failure, which all its
// commands share.
#pragma once

#include <string>

#include "player/animation_set.h"
#include "player/palette.h"

// The tool's exit statuses besides 0: the work failed, or the command line
// is not one it takes.
constexpr int status_failed = 1;
constexpr int status_usage = 2;

// Says "pictool: message" on standard error, for status_usage followed by
// where to read more, and returns status.
int fail(int status, const std::string& message);

// Prints every file of the program's set in load order with its width x
// height, byte size and place on the screen.  Returns the exit status.
int print_set_info(const std::string& program, const AnimationSet& set);

// Makes the program's whole set in folder from source: a folder of
// 320 x 200 PNGs (one per frame in name order, and backdrop.png where the
// set has a backdrop and the first frame should not serve as one) or an
// animated GIF of the set's number of frames.  scheme is the colour in
// which source shows the main object.  The set is written all or nothing,
// and the report tells what the set does not show as source has it.  With
// a preview (a .gif) the result goes there too, as export writes it.
// Returns the exit status; the message tells what went wrong.
int import_set(const std::string& program, const AnimationSet& set, const std::string& source,
               const std::string& folder, ColourScheme scheme, const std::string& preview);
