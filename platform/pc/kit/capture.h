// capture.h -- the screen as a PNG file, as Ctrl+F5 saves it: mode 13h as
// its 320 x 200 palette indices with the DAC's colours, the text screen as
// the window draws it.
#pragma once

#include <string>

#include "platform/pc/host.h"

// Writes screen into folder as PREFIX_0001.png, or the first such number
// not taken; never replaces a file.  cursor_on is the cursor's blink phase.
// False with the reason when no file could be written; no partial file is
// left.
bool capture_screen(const PcScreen& screen, bool cursor_on, const std::string& folder, const std::string& prefix,
                    std::string* path, std::string* error);
