// windows_paths.h -- paths in Windows' own form, as pure code that any
// system builds and tests: a name joined to the folder it is taken from,
// with backslashes only, and the long form ("\\?\") that Windows' wide
// calls take for a path of any length, network folders ("\\server\share")
// too.  The Windows host's file calls (wide_files.cpp) go through these.
#pragma once

#include <string>

// path taken from folder (a full path): path itself when it is full (a
// drive's "C:\...", a network folder's "\\server\share\..."), else joined
// to folder ("\..." to folder's root, "C:..." to folder when it is on that
// drive).  Slashes become backslashes.
std::string windows_joined(const std::string& folder, const std::string& path);

// A full path in the long form: "\\?\C:\..." or "\\?\UNC\server\share\...",
// with "." and ".." worked out and repeated separators made one, as
// Windows itself does only for paths in the short form.  A path already
// in that form (or a device's "\\.\") is left as it is; a path that is not
// full comes back with its slashes turned only.
std::string windows_long_form(const std::string& full);
