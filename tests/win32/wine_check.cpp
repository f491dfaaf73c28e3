// wine_check.cpp -- helper of the Windows tests (wine_test.sh), built for
// Linux: pictures that only bytes read as bytes load, and judgements of
// the screenshots that a Windows program saved.
//
//   wine_check binary-set N DIR   program N's fixture pictures in DIR, each
//                                 with CR LF pairs and 0x1A bytes in it
//   wine_check saved-from N DIR PNG   is PNG 320 x 200, indexed, a frame of
//                                 the pictures in DIR index for index?
//   wine_check same-bytes PNG     does the Linux build's screenshot of the
//                                 screen in PNG (mode 13h) have exactly its
//                                 bytes?
//   wine_check tone RAW HZ        is the sound in RAW (16-bit mono samples
//                                 at 48 kHz, as the programs give them) a
//                                 square wave of HZ at the speaker's
//                                 volume?  With HZ 0: is it silent?
// Exit status 0 when the answer is yes, 1 when no (with the reason on
// standard error), 2 on bad use.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/pc/host.h"
#include "platform/pc/kit/capture.h"
#include "platform/pc/kit/picture.h"
#include "platform/pc/kit/tone.h"
#include "tests/sdl/png_read.h"
#include "tests/support/expected_screen.h"
#include "tests/support/expected_sets.h"
#include "tests/support/fixture_dir.h"
#include "tests/support/picture_files.h"

namespace {

// What a C library reading a file as text would spoil: a CR LF pair it
// makes one LF of, and a 0x1A it ends the file at.
constexpr uint8_t text_bytes[] = {'\r', '\n', 0x1A};

int binary_set(int program, const std::string& folder) {
    const AnimationSet& set = expected_set(program);
    write_set(set, folder, PicturePattern::Blocks);
    for (const std::string& name : load_order(set)) {
        std::string path = folder + "/" + name;
        std::vector<uint8_t> bytes = read_bytes(path);
        // Near the start, in the middle and near the end.
        for (size_t at : {size_t{5}, bytes.size() / 2, bytes.size() - 8})
            if (at + sizeof text_bytes <= bytes.size()) memcpy(&bytes[at], text_bytes, sizeof text_bytes);
        write_bytes(path, bytes);
    }
    return 0;
}

bool read_indexed(const char* path, SavedPng* png) {
    std::string why;
    if (!read_saved_png(path, png, &why)) return fprintf(stderr, "%s\n", why.c_str()), false;
    if (!png->indexed || png->width != screen_width || png->height != screen_height)
        return fprintf(stderr, "not an indexed %d x %d PNG\n", screen_width, screen_height), false;
    return true;
}

int saved_from(int program, const std::string& folder, const char* path) {
    SavedPng png;
    if (!read_indexed(path, &png)) return 1;
    const AnimationSet& set = expected_set(program);
    for (int f = 0; f < set.frame_count; ++f)
        if (screen_from_folder(set, folder, f) == png.pixels) return printf("%d\n", f), 0;
    fprintf(stderr, "the screenshot is no frame of the pictures in %s\n", folder.c_str());
    return 1;
}

int same_bytes(const char* path) {
    SavedPng png;
    if (!read_indexed(path, &png)) return 1;
    static PcScreen screen;
    screen.mode = graphics_mode;
    memcpy(screen.frame_buffer, png.pixels.data(), frame_buffer_bytes);
    // The DAC's 6-bit values back from the palette's 8-bit ones.
    for (size_t i = 0; i < png.palette.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            uint8_t want = static_cast<uint8_t>(png.palette[i] >> (16 - 8 * c));
            uint8_t v = 0;
            while (v < 64 && dac_to_8bit(v) != want) ++v;
            if (v == 64) return fprintf(stderr, "palette entry %zu is no DAC colour\n", i), 1;
            screen.dac[i * 3 + c] = v;
        }
    FixtureDir folder(false);
    std::string saved, error;
    if (!capture_screen(screen, false, folder.path, "linux", &saved, &error))
        return fprintf(stderr, "%s\n", error.c_str()), 1;
    if (read_bytes(saved) != read_bytes(path)) {
        fprintf(stderr, "the Linux build writes other bytes for the same screen\n");
        return 1;
    }
    return 0;
}

int tone(const char* path, int hz) {
    std::vector<uint8_t> bytes = read_bytes(path);
    std::vector<int16_t> samples(bytes.size() / 2);
    memcpy(samples.data(), bytes.data(), samples.size() * 2);
    int peak = 0;
    size_t first = samples.size(), last = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        int v = samples[i] < 0 ? -samples[i] : samples[i];
        if (v > peak) peak = v;
        if (v > 0) {
            if (first == samples.size()) first = i;
            last = i;
        }
    }
    if (hz == 0) {
        if (peak == 0) return 0;
        return fprintf(stderr, "not silent: a peak of %d\n", peak), 1;
    }
    // The wave is at full level between its fades: the speaker's volume.
    int level = static_cast<int>(tone_volume * 32767);
    if (peak < level - 2 || peak > level + 2)
        return fprintf(stderr, "a peak of %d, the speaker's level is %d\n", peak, level), 1;
    // Its frequency from the sign changes between the first sample and the
    // last that sound.
    size_t changes = 0;
    for (size_t i = first + 1; i <= last; ++i) changes += (samples[i - 1] < 0) != (samples[i] < 0);
    double seconds = static_cast<double>(last - first) / tone_sample_rate;
    double heard = seconds > 0 ? changes / 2.0 / seconds : 0;
    if (heard < hz * 0.99 || heard > hz * 1.01)
        return fprintf(stderr, "a wave of %.1f Hz, not %d Hz\n", heard, hz), 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    int program = argc > 2 ? atoi(argv[2]) : 0;
    bool known = program >= 1 && program <= 4;
    if (command == "binary-set" && argc == 4 && known) return binary_set(program, argv[3]);
    if (command == "saved-from" && argc == 5 && known) return saved_from(program, argv[3], argv[4]);
    if (command == "same-bytes" && argc == 3) return same_bytes(argv[2]);
    if (command == "tone" && argc == 4) return tone(argv[2], atoi(argv[3]));
    fprintf(stderr, "usage: wine_check binary-set N DIR | saved-from N DIR PNG | same-bytes PNG | tone RAW HZ\n");
    return 2;
}
