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
#include <sys/stat.h>

#include <string>
#include <vector>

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
// What stat tells of path, as far as Windows knows it: the kind (S_IFDIR,
// S_IFREG or S_IFCHR), the size, and no write permission for a read-only
// file: 0, or an errno.
int wide_stat(const char* path, struct stat* info);
// Whether path is there and may be written (not read-only): 0, or an errno.
int wide_writable(const char* path);
// Opens a file that is there (a device too) for writing as bytes; the
// descriptor, or -1 with errno.
int wide_open_write(const char* path);
// Opens path for reading and writing, creating it, shared with no one: the
// descriptor, or -1 with errno (EACCES while another has it open).
int wide_open_alone(const char* path);
// Creates a new file for writing as bytes under name, whose last six
// characters ("XXXXXX") are replaced by ones that make it new, as mkstemp
// does; the descriptor, or -1 with errno.
int wide_create_temporary(char* name);
// Removes an empty folder: 0, or an errno.
int wide_remove_folder(const char* path);
// path as a full path in Windows' own form (not the long one), taken from
// the folder relative names are taken from.
std::string wide_full_path(const char* path);
// Whether a and b name the same file or folder.
bool wide_same_file(const char* a, const char* b);
// The program's command line as Windows has it, in wide characters: its
// words in UTF-8, the program's name first (the narrow argv holds only
// what the ANSI code page can say).
std::vector<std::string> wide_arguments();
