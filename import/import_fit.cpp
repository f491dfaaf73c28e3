// import_fit.cpp -- the fitting and the picking of frames.  Pixel art that
// fits twice or more is repeated pixel by pixel, so that it stays sharp;
// anything else goes through stb's resampler (Catmull-Rom up, Mitchell
// down, in sRGB, weighted by alpha).  Only whole numbers decide where a
// picture goes and which frame is taken, so that every build agrees.
#include "import/import_fit.h"

#include <stdio.h>
#include <string.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

#include "platform/platform.h"
#include "import/import_text.h"

namespace {

constexpr int width = screen_width, height = screen_height;

// a / b rounded to the nearest, at least 1.
int rounded_ratio(long long a, long long b) {
    // Twice a plus b over twice b rounds halves up without floating point, for a and b above 0.
    // The floor of 1 keeps a very thin picture visible: a 1 x 1000 source scaled to 200 high would
    // be 0.2 wide, (400 + 1000) / 2000 = 0, and becomes 1.
    long long n = (2 * a + b) / (2 * b);
    return n < 1 ? 1 : static_cast<int>(n);
}

int smaller(int a, int b) {
    return a < b ? a : b;
}

int larger(int a, int b) {
    return a > b ? a : b;
}

// Whether the scaled picture is the source's pixels repeated.
bool repeats(const FitPlan& plan) {
    // A factor of 1 counts too: the pixels are then copied one to one and never reach the
    // resampler. 0 marks a resampled picture.
    return plan.factor != 0;
}

// --- words --------------------------------------------------------------------

// A factor of hundredths, as "5", "1.5" or "0.77".
void say_factor(Text* words, long long hundredths) {
    put_number(words, hundredths / 100);
    long long rest = hundredths % 100;
    if (rest == 0) return;
    char digits[8];
    // The two forms drop a trailing zero but keep a leading one: 150 ends in ".5", 105 in ".05",
    // 133 in ".33".
    snprintf(digits, sizeof digits, rest % 10 == 0 ? ".%lld" : ".%02lld", rest % 10 == 0 ? rest / 10 : rest);
    put(words, digits);
}

void say_size(Text* words, int w, int h) {
    put_number(words, w);
    put(words, " \xC3\x97 ");  // the multiplication sign
    put_number(words, h);
}

void say_ordinal(Text* words, int n) {
    put_number(words, n);
    // The last two digits are looked at first, as 11, 12 and 13 take "th" (also 111) where 21, 22
    // and 23 do not.
    int tens = n % 100, ones = n % 10;
    put(words, tens >= 11 && tens <= 13 ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th");
}

}  // namespace

// Decides size, place and factor from the dimensions alone, before any pixels are needed. Both w
// and h must be at least 1, since they divide below. False comes only from FitMode::None with a
// source of another size than the screen.
bool plan_fit(FitMode mode, int w, int h, FitPlan* plan) {
    *plan = {mode, w, h, w, h, 0, 0, 1};
    bool same = w == width && h == height;
    if (mode == FitMode::None || same) return same;
    // Which side limits: the height where w / h is at most the screen's.
    bool height_limits = static_cast<long long>(w) * height <= static_cast<long long>(h) * width;
    switch (mode) {
        case FitMode::Scale: {
            int whole = smaller(width / w, height / h);
            // A whole factor from 2 up leaves a border rather than blur: 100 x 80 gives min(3, 2)
            // = 2, so 200 x 160 with 60 columns and 20 rows free on each side. A factor of 1 is
            // taken only when one side already fits exactly, as with 320 x 150. 200 x 150 is
            // resampled instead, to 267 x 200.
            if (whole >= 2 || (whole == 1 && (w == width || h == height))) {
                plan->factor = whole;
            } else if (height_limits) {
                plan->factor = 0;
                plan->scaled_height = height;
                plan->scaled_width = smaller(width, rounded_ratio(static_cast<long long>(w) * height, h));
            } else {
                plan->factor = 0;
                plan->scaled_width = width;
                plan->scaled_height = smaller(height, rounded_ratio(static_cast<long long>(h) * width, w));
            }
            break;
        }
        case FitMode::Fill: {
            // The side that limits Scale is the one cropped here.
            plan->factor = 0;
            // The side with room to spare in Scale is made exact here and the other overflows: 160
            // x 120 becomes 320 x 240, which is also a whole factor of 2.
            if (height_limits) {
                plan->scaled_width = width;
                plan->scaled_height = larger(height, rounded_ratio(static_cast<long long>(h) * width, w));
                if (width % w == 0 && h * (width / w) == plan->scaled_height) plan->factor = width / w;
            } else {
                plan->scaled_height = height;
                plan->scaled_width = larger(width, rounded_ratio(static_cast<long long>(w) * height, h));
                if (height % h == 0 && w * (height / h) == plan->scaled_width) plan->factor = height / h;
            }
            break;
        }
        case FitMode::Stretch:
            // Pixels can be repeated only if both sides grow by the same whole number, as 160 x
            // 100 does by 2; 160 x 200 would need 2 and 1, so it is resampled.
            plan->factor = width % w == 0 && height % h == 0 && width / w == height / h ? width / w : 0;
            break;
        case FitMode::None: break;
    }
    if (plan->factor != 0) {
        plan->scaled_width = w * plan->factor;
        plan->scaled_height = h * plan->factor;
    } else if (mode == FitMode::Stretch) {
        plan->scaled_width = width;
        plan->scaled_height = height;
    }
    // Negative when the scaled picture overflows: 240 rows give a top of -20, cutting 20 rows at
    // each end. An odd remainder leaves its extra pixel at the right or bottom.
    plan->left = (width - plan->scaled_width) / 2;
    plan->top = (height - plan->scaled_height) / 2;
    return true;
}

bool fit_changes(const FitPlan& plan) {
    return plan.source_width != width || plan.source_height != height;
}

// Works in two steps: the visible part of the scaled picture goes to scratch, packed without gaps,
// then is blended over the screen. Scratch must hold 4 bytes for each visible pixel, at most a
// whole screen of them. The screen is filled first because the blend reads it; under must not
// overlap it.
void fit_onto_screen(const FitPlan& plan, const uint8_t* rgba, const uint8_t* under, uint8_t* screen,
                     uint8_t* scratch) {
    if (under != nullptr)
        memcpy(screen, under, static_cast<size_t>(width) * height * 3);
    else
        memset(screen, 0, static_cast<size_t>(width) * height * 3);
    // The part of the scaled picture on the screen.
    int x0 = larger(plan.left, 0), y0 = larger(plan.top, 0);
    int x1 = smaller(plan.left + plan.scaled_width, width), y1 = smaller(plan.top + plan.scaled_height, height);
    if (x1 <= x0 || y1 <= y0) return;
    int shown_width = x1 - x0, shown_height = y1 - y0;
    if (repeats(plan)) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // The differences are never negative, because x0 and y0 are clipped to the
                // picture, so division finds the right source pixel. With top -20 and factor 2,
                // screen rows 0 and 1 both read source row 10.
                size_t from = (static_cast<size_t>((y - plan.top) / plan.factor) * plan.source_width +
                               (x - plan.left) / plan.factor) * 4;
                memcpy(&scratch[(static_cast<size_t>(y - y0) * shown_width + x - x0) * 4], &rgba[from], 4);
            }
    } else {
        // The shown part's edges in the source, from 0 to 1.
        float s0 = static_cast<float>(x0 - plan.left) / static_cast<float>(plan.scaled_width);
        float s1 = static_cast<float>(x1 - plan.left) / static_cast<float>(plan.scaled_width);
        float t0 = static_cast<float>(y0 - plan.top) / static_cast<float>(plan.scaled_height);
        float t1 = static_cast<float>(y1 - plan.top) / static_cast<float>(plan.scaled_height);
        // Alpha is channel 3 and the flags are 0, so colours go in and come out not multiplied by
        // alpha, as the blend below expects.
        stbir_resize_region(rgba, plan.source_width, plan.source_height, plan.source_width * 4, scratch, shown_width,
                            shown_height, shown_width * 4, STBIR_TYPE_UINT8, 4, 3, 0, STBIR_EDGE_CLAMP,
                            STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_SRGB,
                            nullptr, s0, t0, s1, t1);
    }
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* from = &scratch[(static_cast<size_t>(y - y0) * shown_width + x - x0) * 4];
            uint8_t* to = &screen[(static_cast<size_t>(y) * width + x) * 3];
            unsigned alpha = from[3];
            // Adding 127 rounds to the nearest. Alpha 255 gives the source exactly and alpha 0
            // leaves what was there; 200 over 100 at alpha 128 gives 38427 / 255 = 150.
            for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>((from[c] * alpha + to[c] * (255 - alpha) + 127) / 255);
        }
}

void describe_fit(const FitPlan& plan, char* text, size_t capacity) {
    Text words = text_in(text, capacity);
    if (!fit_changes(plan)) return;
    bool same_size = plan.scaled_width == plan.source_width && plan.scaled_height == plan.source_height;
    // A stretch by a whole factor keeps its proportions, so it falls through and is described as
    // scaled by that one factor.
    if (plan.mode == FitMode::Stretch && plan.factor == 0) {
        put(&words, "stretched ");
        say_size(&words, plan.source_width, plan.source_height);
        put(&words, " to ");
        say_size(&words, width, height);
        return;
    }
    if (same_size) {
        put(&words, "kept ");
        say_size(&words, plan.source_width, plan.source_height);
        put(&words, " as it is");
    } else {
        put(&words, "scaled ");
        say_size(&words, plan.source_width, plan.source_height);
        put(&words, " by ");
        // The factor of the side that fits exactly.
        bool by_height = plan.scaled_height == height;
        long long scaled = by_height ? plan.scaled_height : plan.scaled_width;
        long long source = by_height ? plan.source_height : plan.source_width;
        // Hundredths, rounded: 150 rows made 200 give (40000 + 150) / 300 = 133, said as "1.33".
        say_factor(&words, plan.factor != 0 ? plan.factor * 100LL : (scaled * 200 + source) / (2 * source));
        put(&words, " to ");
        say_size(&words, plan.scaled_width, plan.scaled_height);
    }
    if (plan.scaled_width > width || plan.scaled_height > height) {
        put(&words, ", cropped to its middle ");
        say_size(&words, width, height);
    } else if (plan.scaled_width != width || plan.scaled_height != height) {
        put(&words, ", centred");
    }
}

uint32_t played_delay(uint32_t delay) {
    // Only 0 and 1 are replaced; 2 stays 2. pick_frames does not call this and adds up the delays
    // as it gets them.
    return delay <= 1 ? 10 : delay;
}

// Picks never go backwards, since j only advances. Times are compared multiplied by wanted, to
// avoid fractions: delays 10 and 30 with 4 wanted compare 40 with 0, 40, 80 and 120, giving picks
// 0, 1, 1, 1. A frame with delay 0 is passed over unless all delays are 0.
void pick_frames(const uint32_t* delays, int count, int wanted, int* picks) {
    unsigned long long total = 0;
    for (int i = 0; i < count; ++i) total += delays[i];
    int j = 0;
    unsigned long long start = 0;  // of frame j
    for (int k = 0; k < wanted; ++k) {
        if (total == 0) {
            // Without any durations the frames are spread evenly by number: 10 to 4 gives 0, 2, 5,
            // 7.
            picks[k] = static_cast<int>(static_cast<long long>(k) * count / wanted);
            continue;
        }
        // The frame shown at k / wanted of the whole: the last j that
        // starts at or before it.
        unsigned long long at = static_cast<unsigned long long>(k) * total;
        while (j + 1 < count && (start + delays[j]) * static_cast<unsigned long long>(wanted) <= at) start += delays[j++];
        picks[k] = j;
    }
}

void describe_picks(const int* picks, int count, int wanted, char* text, size_t capacity) {
    Text words = text_in(text, capacity);
    bool step_of = count % wanted == 0, each_of = wanted % count == 0;
    int step = count / wanted, each = wanted / count;
    for (int k = 0; k < wanted; ++k) {
        if (!step_of || picks[k] != k * step) step_of = false;
        // The test of each_of must come first: with fewer frames wanted than there are, each is 0
        // and would divide k, but each_of is then already false.
        if (!each_of || picks[k] != k / each) each_of = false;
    }
    // Nothing is said when every frame is taken once in order. Equal counts with uneven delays can
    // still repeat or skip frames, and go on to the list.
    if (count == wanted && step_of) return;
    put_number(&words, count);
    put(&words, count == 1 ? " frame to " : " frames to ");
    put_number(&words, wanted);
    if (step_of) {
        put(&words, ": every ");
        say_ordinal(&words, step);
        return;
    }
    if (each_of) {
        put(&words, count == 1 ? ": shown " : ": each shown ");
        put_number(&words, each);
        put(&words, " times");
        return;
    }
    put(&words, ", by their delays: ");
    for (int k = 0; k < wanted; ++k) {
        put(&words, k == 0 ? "" : ", ");
        // Picks count from 0, the text from 1.
        put_number(&words, picks[k] + 1);
    }
}
