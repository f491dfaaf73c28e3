// picture_io.h -- the host side of pictures: palette colours in 8 bits,
// raw picture files, PNG and GIF files, and finding a file the way the
// player does.
#pragma once

#include <stdint.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "player/palette.h"

// The 256 colours of a scheme's palette as 8-bit red, green, blue, as the
// window shows them (dac_to_8bit).
std::vector<uint8_t> palette_colours(ColourScheme scheme);

// --- reading ----------------------------------------------------------------
//
// Inputs are plain files.  A FIFO, a socket or a device is refused at once,
// without waiting on it, and no reader takes more than the picture needs.

// Whether path is a plain file that can be read; else the error says what
// it is instead.
bool plain_input(const std::string& path, std::string* error);

// Opens a plain file for reading, to be closed with close_plain; -1, with
// the error, for anything else.
int open_input_file(const std::string& path, std::string* error);

// The first size bytes of a raw picture file; pixels holds fewer when the
// file is shorter.
bool read_picture(const std::string& path, size_t size, std::vector<uint8_t>* pixels, std::string* error);

// A picture from a PNG or a GIF file.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;      // 8-bit red, green, blue a pixel, alpha dropped
    std::vector<uint8_t> indices;  // the palette index of each pixel, when the file is indexed
    std::vector<uint8_t> palette;  // the file's palette, 3 bytes an entry, when it is indexed
    std::vector<uint8_t> alpha;    // the opacity of each pixel, 0 to 255, as a PNG has it
};

// The largest side of an image read at any size.
constexpr int largest_image_side = 4096;

// Reads a PNG, or the first picture of a GIF, told apart by their
// signatures.  With width and height (not 0) a file of another size is
// refused from its header, before a pixel is decoded, with both sizes in
// the error; with 0 and 0 any size up to largest_image_side is read.
bool read_image(const std::string& path, int width, int height, Image* image, std::string* error);

// --- writing ----------------------------------------------------------------
//
// An output goes into a temporary file beside it and is renamed over it
// once it is complete: after any failure (a full disk, a file size limit, a
// signal) there is no partial file, and a file that was there is whole.  A
// FIFO or a device as the output is written straight into.

// An 8-bit indexed PNG with the given colours (up to 256 entries).
bool write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
               const std::vector<uint8_t>& colours, std::string* error);

// An endlessly looping animated GIF; delay in hundredths of a second.
bool write_gif(const std::string& path, int width, int height, const std::vector<std::vector<uint8_t>>& frames,
               int delay, const std::vector<uint8_t>& colours, std::string* error);

// A raw picture file.
bool write_picture(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// --- a set of outputs, all or nothing ----------------------------------------
//
// One set is written into a folder at a time: the folder is locked for the
// writing, and a second writer waits.  The files of a set go into
// temporary files beside their targets; once every one is written, a
// journal of the renames to come is put in the folder (itself by a rename),
// the files are renamed over their targets, and the journal goes.  A
// failure before the journal, or an ending signal (the handler says so on
// standard error), removes every temporary file and a folder made for
// them: the old set is whole.  A process killed after the journal leaves a
// half-renamed set that the next writer into the folder, or pictool check,
// finishes from the journal; one killed before it leaves temporary files
// that the next removes.

// The journal's name in a set's folder.
constexpr char set_journal_name[] = ".pictool-import";

struct StagedOutput {
    std::string path;       // as named to the tool
    std::string file;       // the file it replaces: path, or where a link leads
    std::string temporary;  // written, waiting to be renamed
};

// What was found in a folder from an earlier writer that was stopped.
struct Settled {
    bool journal = false;         // its renames were begun, and are now finished
    size_t renamed_before = 0;    // of the journal's files, those it had renamed
    size_t renamed_now = 0;       // and those renamed now
    size_t temporaries = 0;       // temporary files it left, removed now
};

struct OutputSet {
    std::string folder;
    std::vector<std::string> made;  // folders made for it, outermost first, which go again if nothing is written
    int lock = -1;                  // the folder, locked while the set is written
    Settled settled;
    std::vector<StagedOutput> files;
};

// Begins a set in folder, which is made (with its parents) when missing:
// locks it (waiting, and saying so on standard error, while another holds
// it) and settles what an earlier writer left.
bool open_output_set(OutputSet* set, const std::string& folder, std::string* error);

// Writes the raw picture file folder/name into its temporary file.  A
// target that is no plain file is refused.
bool stage_output(OutputSet* set, const std::string& name, const std::vector<uint8_t>& bytes, std::string* error);

// Renames every staged file over its target, under the journal, and
// unlocks the folder.  A rename that still fails (the checks before
// writing make it rare) names the files already replaced; the rest stay as
// they were, and the journal stays for the next writer to finish.
bool commit_output_set(OutputSet* set, std::string* error);

// Removes every staged file, and the folders if they were made; unlocks.
void abandon_output_set(OutputSet* set);

// The program named on standard error where a set's writer waits for the
// folder's lock or is stopped by a signal ("pictool" unless told).  name
// must stay while sets are written.
void name_output_writer(const char* name);

// Gives the ending signals back the handlers they had before the first
// output, for a program that writes a set now and then and goes on: a
// later output takes them again.  The picture tool, which ends after its
// outputs, never needs it.
void end_output_signals();

// Whether folder holds the journal of a set whose renames were begun and
// not finished.
bool half_renamed(const std::string& folder);

// Locks folder as a set's writer does, finishes a half-renamed set there,
// removes temporaries left, and unlocks.  False, with the reason, when a
// rename fails.
bool settle_folder(const std::string& folder, Settled* settled, std::string* error);

// What settling found, in words, a line each, every line beginning with
// indent; empty when there was nothing.
std::string settled_words(const Settled& settled, const std::string& folder, const std::string& indent);

// --- names ------------------------------------------------------------------

// Whether two paths lead to the same file (the same device and inode).
bool same_file(const std::string& a, const std::string& b);
// stat of path (0, or -1 with errno), and the names in folder but "." and
// ".." (false with errno when it cannot be listed): on Windows through the
// wide calls, for paths of any characters and length.
int look_up_path(const std::string& path, struct stat* info);
bool names_in_folder(const std::string& folder, std::vector<std::string>* names);

// What a name on disk is when it is not a plain file: "a folder", "a FIFO"
// and so on.
std::string kind_of(const struct stat& info);

// The name under which folder holds name: the exact name if it exists, else
// the first entry (in name order) that differs only in letter case; empty
// when there is none.
std::string find_in_folder(const std::string& folder, const std::string& name);
