// wide_files.h -- the Windows host's file calls: wide-character calls on
// paths in the long form (windows_paths.h), so that names of any
// characters and any length reach the file system, network folders too.
// Relative names are taken from the program's folder, which stands in for
// a current folder (Windows limits that to 260 characters) once it is
// entered, and until then from the current folder.  Errors come
// back as errno values, as the POSIX calls they replace give them.
// Windows builds only.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>

#include "platform/pc/kit/files.h"

// Makes folder (taken from the program's folder) the one relative names
// are taken from: 0, or an errno (ENOENT, ENOTDIR ...).
int wide_enter_folder(const char* folder);
// The folder relative names are taken from now, as the user would write
// it (no long form).
std::string wide_folder();

// What path is, and its size when it is a plain file: 0, or an errno.
int wide_look(const char* path, FileKind* kind, int64_t* size);
// Opens a file for reading as bytes (others may read and write it too);
// the descriptor, or -1 with errno.
int wide_open_read(const char* path);
// Whether an open descriptor is of a file on a disk, not a pipe or a
// device that a name of the folder led to.
bool wide_on_disk(int fd);
// Creates a new file for writing as bytes, failing (EEXIST) when the name
// is taken; the descriptor, or -1 with errno.
int wide_create_new(const char* path);
// Gives from the name to, which must be free (EEXIST): 0, or an errno.
int wide_rename_new(const char* from, const char* to);
// Gives from the name to, replacing a file of that name: 0, or an errno.
int wide_replace(const char* from, const char* to);
// Opens a file as fopen does (mode "rb", "wb" ...); nullptr with errno.
FILE* wide_fopen(const char* path, const char* mode);
// Makes a folder: 0, or an errno (EEXIST when it is there).
int wide_make_folder(const char* path);
// An environment variable's value, "" when it is not set.
std::string wide_environment(const char* name);
// Removes a file: 0, or an errno.
int wide_remove(const char* path);
// Calls each(name, context) for each entry of folder but "." and "..";
// false (with errno) when the folder cannot be listed.
bool wide_list(const char* folder, void (*each)(const char* name, void* context), void* context);
