// settings.h -- the window's settings kept from one start to the next, per
// user: its size, scaling, sound and full screen as the last show left
// them, in a small text file the user may read and edit
// ($XDG_CONFIG_HOME/anim/settings, else ~/.config/anim/settings;
// %APPDATA%\anim\settings on Windows).  The command line's options win
// over what is kept, for their own start only.  A file that cannot be read
// as settings is passed over, never a failed start; one that cannot be
// written costs the show nothing.
#pragma once

#include <string>

#include "platform/pc/kit/view.h"

// What the file keeps: each field only where the file names it.
struct KeptSettings {
    bool has_window = false;
    int window_width = 0, window_height = 0;
    bool has_scale = false;
    ScaleMode scale = ScaleMode::Sharp;
    bool has_sound = false;
    bool muted = false;
    bool has_fullscreen = false;
    bool fullscreen = false;
};

// Reads the file's text: "key = value" lines, blank lines and "#"
// comments; keys it does not know are passed over (a later version's).
// False, with the line and what is wrong with it, for a file that is not
// settings (a value out of range, a line without "=", a key twice).
bool parse_settings(const std::string& text, KeptSettings* kept, std::string* why);
// The file's text for these settings, every field named.
std::string format_settings(const KeptSettings& kept);
bool same_settings(const KeptSettings& a, const KeptSettings& b);

// The settings file's path for this user ("" when there is no folder for
// it: no HOME, no APPDATA), from the environment.
std::string settings_path();
// Reads path into kept: true with nothing when there is no such file; false
// with the reason when it cannot be read or is not settings.
bool load_settings(const std::string& path, KeptSettings* kept, std::string* why);
// Writes kept into path, its folder made if need be, through a temporary
// file renamed over it, so that the file is always whole: the old one or
// the new.  False with the reason.
bool save_settings(const std::string& path, const KeptSettings& kept, std::string* why);
