// import_fit.h -- a picture of any size made into the 320 x 200 screen, and
// an animation of any length made into a program's number of frames, for
// pictool import and the page alike: the same arithmetic on both, so that
// they make the same bytes of the same source.
#pragma once

#include <stddef.h>
#include <stdint.h>

// How a picture of another size comes onto the screen.
enum class FitMode : uint8_t {
    Scale,    // the largest factor at which it fits, centred; the rest black
    None,     // not at all: another size is refused
    Fill,     // the smallest factor at which it fills the screen, centred and cropped
    Stretch,  // to the whole screen, whatever its shape
};

// The largest side of a source picture, and the most frames a source may
// have, whatever it is fitted to.
constexpr int import_largest_side = 4096;
constexpr int import_most_source_frames = 1000;

// Where the picture goes.  The scaled picture is scaled_width x
// scaled_height with its top-left corner at (left, top) of the screen,
// which is negative where Fill crops it.  A whole factor repeats pixels;
// 0 means the filter.
struct FitPlan {
    FitMode mode;
    int source_width, source_height;
    int scaled_width, scaled_height;
    int left, top;
    int factor;
};

// The plan for a picture of width x height; false for FitMode::None and
// another size than the screen's.
bool plan_fit(FitMode mode, int width, int height, FitPlan* plan);

// Whether the plan changes the picture at all.
bool fit_changes(const FitPlan& plan);

// The picture (width x height of the plan, red, green, blue, alpha, rows
// from the top) fitted onto the screen (320 x 200 red, green, blue):
// where it is partly or wholly transparent, and around it, under shows
// (red, green, blue of the whole screen), or black where under is null.
// scratch holds 320 x 200 x 4 bytes.
void fit_onto_screen(const FitPlan& plan, const uint8_t* rgba, const uint8_t* under, uint8_t* screen,
                     uint8_t* scratch);

// What the plan does, in words: "scaled 40 × 40 by 5 to 200 × 200,
// centred"; empty where it changes nothing.  Cut short to fit capacity.
void describe_fit(const FitPlan& plan, char* text, size_t capacity);

// A GIF's frame delay (hundredths of a second) as viewers play it: a
// delay of 0 or 1 is shown as 10.
uint32_t played_delay(uint32_t delay);

// Which source frame each of wanted frames shows, over the source's own
// time: frame k of the set is the source frame shown at k / wanted of its
// whole length.  delays holds count delays (any unit); picks takes wanted.
void pick_frames(const uint32_t* delays, int count, int wanted, int* picks);

// The picks in words: "36 frames to 9: every 4th", "6 frames to 9: 1, 1,
// 2 …" (source frames counted from 1); empty where every frame is taken
// once, in order.
void describe_picks(const int* picks, int count, int wanted, char* text, size_t capacity);
