// import_core.h -- the heart of pictool import, with no files of its own:
// a source's pictures of any size in red, green, blue, alpha are fitted to
// the 320 x 200 screen (import_fit.h), its frames taken over its own time,
// and the screens become the set's pictures, each pixel reduced to the
// scheme's palette; the report says what was done and what did not come
// through as drawn, and the refusals are in the same words for both users.
// pictool feeds it from PNGs and GIFs on disk, the page from its own walk of
// a GIF's records (import_gif.h) and the browser's PNG decoder; it is plain
// arrays and no library containers, as the page's module is downloaded
// before its first frame.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"
#include "player/animation_set.h"
#include "player/set_pictures.h"
#include "player/palette.h"
#include "import/import_fit.h"

constexpr int import_ramp_count = 7;
constexpr int import_max_files = 1 + max_frames * max_layers;
constexpr size_t import_screen_pixels = static_cast<size_t>(screen_width) * screen_height;

// A set of 32-bit keys, or keys with a 16-bit value, by open addressing;
// it grows as it fills.
struct KeyTable {
    uint32_t* keys = nullptr;  // key + 1; 0 is a free slot
    uint16_t* values = nullptr;
    size_t capacity = 0, count = 0;
};

// The palette reduction in progress: the nearest entry of each colour,
// looked up once per colour, and what it did to the pictures.
struct Reduction {
    uint8_t colours[palette_bytes];  // the scheme's palette, 3 bytes an entry
    int ramp_hue;                    // of the recolourable ramp, in degrees; -1 for grey
    KeyTable nearest;                // colour | in a layer << 24: entry | exact << 8
    size_t inexact_pixels, ramp_pixels;
    // By the ramp that a colour without an exact entry went to.
    size_t moved_pixels[import_ramp_count];
    size_t moved_colour_count[import_ramp_count];
    KeyTable moved_colours;  // colour | ramp << 24
    KeyTable inexact_colours;
};

// One picture file of the set, in load order.
struct ImportFile {
    FileName name;
    uint16_t size, width, height, x0, y0;
    int frame;  // -1 for the backdrop
    uint8_t* picture;  // its bytes as they are cut
};

// The pixels lost in one place, and the rectangle around them.
struct Lost {
    size_t pixels;
    int x0, y0, x1, y1;
};

// What a frame loses outside its layers: where the backdrop shows instead
// of what it has, and where the screen stays black.
struct FrameLoss {
    Lost over_backdrop, on_black;
};

// The import in progress, screen by screen.
struct Import {
    const AnimationSet* set;
    // The source, once planned: how its pictures are fitted, and which of
    // its frames each of the set's shows.
    FitPlan frame_fit, backdrop_fit;
    bool own_backdrop;
    int source_frames;
    int picks[max_frames];
    int source_taken;                // source frames handed over so far
    const char* const* frame_names;  // a folder's frame files, or null: frames are counted from 1
    uint8_t* scratch;                // for the fitting
    uint8_t* screen;                 // a source picture fitted to the screen
    uint8_t* under;                  // the fitted backdrop of the source's own, or null
    ImportFile files[import_max_files];
    int file_count;
    uint8_t* pictures;  // every file's bytes, one after the other
    Reduction reduction;
    bool in_layers[import_screen_pixels];  // whether a frame's layer covers the pixel
    uint8_t shown[import_screen_pixels];   // outside the layers: the entry the program shows there
    bool backdrop_taken;
    Lost backdrop_loss;  // of a backdrop picture of its own
    FrameLoss frame_losses[max_frames];
    int frames_taken;
    char report[1 << 16];
};

// An import is begun, fed its screens and ended, which frees what it held.
void begin_import(Import* import, const AnimationSet& set, ColourScheme scheme);
void end_import(Import* import);

// A screen is screen_width x screen_height pixels of red, green, blue, row
// by row from the top.  The backdrop comes from a picture of its own (own)
// or from the first frame, before that frame is taken.
void take_backdrop(Import* import, const uint8_t* screen, bool own);
void take_frame(Import* import, const uint8_t* screen);

// The source's shape, before any of its pictures is decoded: frames of
// width x height, frame_count of them with the given delays (any unit),
// and whether it has a backdrop picture of its own.  With exact, another
// number of frames is refused.  False, with the refusal in message
// (after the source's name, as in "spin.gif is 40x40, the picture must be
// 320x200"), for a source the import does not take.
bool plan_source(Import* import, const char* program, const char* name, int width, int height, int frame_count,
                 const uint32_t* delays, FitMode fit, bool exact, bool own_backdrop, char* message, size_t capacity);

// Whether a source picture of width x height is one import reads and fit
// takes; else the refusal, after name, in message.
bool source_size_taken(FitMode fit, int width, int height, const char* name, char* message, size_t capacity);

// Whether plan_source's fitting takes a backdrop picture of width x height;
// else the refusal, after its name, in message.
bool fits_backdrop(Import* import, int width, int height, char* message, size_t capacity);

// The source's pictures in red, green, blue, alpha at their own size: its
// own backdrop (before any frame), then every frame in turn, each fitted
// and taken as often as the set shows it (not at all where the set passes
// it over).  The first frame serves as the backdrop where none came.
void take_source_backdrop(Import* import, const uint8_t* rgba);
void take_source_frame(Import* import, const uint8_t* rgba);

// Whether the set shows source frame n (from 0) at all; a reader may pass
// over the pixels of those it does not, when no later frame needs them.
bool source_frame_shown(const Import& import, int n);

// The report's lines once the set is written to folder: the counts, what
// the fitting did, the colours moved, what the program draws and the
// pixels lost; each line ends in a newline.  Control characters in the
// names are shown escaped.  It is kept in import->report.
const char* import_report(Import* import, const char* program, const char* folder);

// Whether frame a comes before b in a folder: runs of digits by their
// value, so that frame2.png comes before frame10.png, and names of one
// value (f5.png, f05.png) in plain order.
bool frame_name_before(const char* a, const char* b);

// What a folder's frame names (in frame order) tell of frames missing: the
// names missing from a numbered run ("f5.png is missing", "take050.png and
// take120.png are missing"), or two with one number ("f05.png and f5.png
// have one number"); empty when nothing is missing or the names are not
// numbered alike.
void numbering_note(const char* const* names, int count, char* text, size_t capacity);

// A name as it may be shown on a terminal: control characters as \n, \t,
// \e or \xNN, and a backslash as two.  Cut short to fit capacity.
void escape_name(const char* name, char* text, size_t capacity);
