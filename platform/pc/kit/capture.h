// capture.h -- the screen as a PNG file, as Ctrl+F5 saves it: mode 13h as
// its 320 x 200 palette indices with the DAC's colours, the text screen as
// the window draws it.
#pragma once

#include <string>

#include "platform/pc/host.h"
#include "platform/pc/kit/notice.h"
#include "platform/pc/kit/options.h"

// Writes screen into folder as PREFIX_0001.png, or the first such number
// not taken; never replaces a file.  cursor_on is the cursor's blink phase.
// The file is written under a hidden temporary name beside it and takes its
// own only when complete.  False with the reason when no file could be
// written; nothing is left of it.
bool capture_screen(const PcScreen& screen, bool cursor_on, const std::string& folder, const std::string& prefix,
                    std::string* path, std::string* error);
// Removes the temporary file of a screenshot being written, if any: for a
// signal handler that ends the program (async-signal-safe).
void capture_abandon();

// A window's screenshot key: the screen saved into the settings' capture
// folder under the window's title, and what the window's notice says of
// it; why there is none is said on standard error as well.
void capture_into_folder(const PcScreen& screen, bool cursor_on, const WindowSettings& settings,
                         char said[most_notice_characters + 1]);
