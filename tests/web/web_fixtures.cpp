// web_fixtures.cpp -- helper of the browser tests: writes the fixture sets
// they serve to the page, and what the page should show of them, worked out
// here from the test support library and the simulated PC.
//
//   web_fixtures OUT SAMPLES
//
//   OUT/animN/                 program N's fixture pictures
//   OUT/anim1-missing/         anim1's, its fourth file in load order gone
//   OUT/anim1-short/           anim1's, its backdrop one byte short
//   OUT/anim3-capitals/        anim3's, every name in capitals
//   OUT/expected/animN.frames  each frame's screen of those pictures in
//                              palette indices, frame after frame
//   OUT/expected/samples-animN.frames  the same of the sample set in SAMPLES
//   OUT/import/anim1.gif       anim1's fixture frames as an animated GIF
//                              whose colours are a third of them off the
//                              palette's, to import in the page and with
//                              pictool
//   OUT/import/kinds/          GIFs of other shapes and lengths for the
//                              page and pictool to import alike: small and
//                              wide ones, and ones both refuse (a frame
//                              beyond the screen, 100,000 frames)
//   OUT/expected/scheme-S.rgb  each palette entry's colour in scheme S
//   OUT/expected/font.bin      the VGA font of the text screen
//   OUT/expected/captures/     the window's screenshot files of anim1's
//                              fixture screens: each frame of its show,
//                              and its closing screen in both blink phases
//   OUT/expected/facts.json    each program's closing message and files;
//                              each faulty folder's output and exit status
//                              in a run of the same program on the
//                              simulated PC, and the window's line on it
//                              for the folder as the page names it
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pc/kit/capture.h"
#include "platform/pc/kit/diagnosis.h"
#include "platform/pc/kit/picture.h"
#include "platform/pc/sim/sim.h"
#include "player/palette.h"
#include "import/picture_io.h"
#include "tests/support/entries.h"
#include "tests/support/expected_screen.h"
#include "tests/support/expected_sets.h"
#include "tests/support/picture_files.h"

namespace fs = std::filesystem;

namespace {

std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void write_frames(const std::string& path, const AnimationSet& set, const std::string& samples) {
    std::vector<uint8_t> all;
    for (uint16_t f = 0; f < set.frame_count; ++f) {
        std::vector<uint8_t> screen = samples.empty() ? expected_screen(set, f) : screen_from_folder(set, samples, f);
        all.insert(all.end(), screen.begin(), screen.end());
    }
    write_bytes(path, all);
}

// A fixture folder of program with one fault, and what the program makes of it.
struct Fault {
    std::string folder;
    int program;
    std::string file;
    SimRecord record;
    std::string diagnosis;
};

Fault spoilt(const std::string& out, const std::string& folder, int program, size_t file, FileFault fault) {
    const AnimationSet& set = expected_set(program);
    std::string path = out + "/" + folder;
    fs::create_directories(path);
    write_set(set, path);
    std::string name = load_order(set)[file];
    spoil_file(path, name, fault);
    fs::path back = fs::current_path();
    fs::current_path(path);
    SimRecord record = sim_run(program_entry(program), SimConfig{});
    fs::current_path(back);
    // The window's line: the file last opened, the bytes it was opened for
    // and those on disk, with the folder as the page's query gives it.
    uint32_t needed = 0;
    for (const SimEvent& event : record.events)
        if (event.kind == SimEventKind::FileOpened) needed = event.value;
    struct stat info;
    off_t on_disk = stat((path + "/" + name).c_str(), &info) == 0 ? info.st_size : -1;
    std::string program_name = "anim" + std::to_string(program);
    std::string line = fatal_diagnosis(program_name.c_str(), static_cast<uint16_t>(record.status), name.c_str(),
                                       needed, on_disk, ("/fixtures/" + folder + "/").c_str(), "");
    return {folder, program, name, record, line};
}

// The window's screenshot of each screen anim1 shows of its fixture set:
// every frame of the show, and the closing screen in both phases of the
// cursor's blink.
void write_captures(const std::string& out) {
    std::string dir = out + "/expected/captures";
    fs::create_directories(dir);
    fs::path back = fs::current_path();
    fs::current_path(out + "/anim1");
    SimConfig config;
    config.script = {sim_key(2000, 0x1B, 0x01), sim_key(4000, ' ', 0x39)};
    SimRecord record = sim_run(program_entry(1), config);
    fs::current_path(back);
    static PcScreen screen;
    std::vector<std::vector<uint8_t>> seen;
    std::string path, error;
    for (const SimPresent& present : record.presents) {
        screen.mode = present.mode;
        std::copy(present.dac.begin(), present.dac.end(), screen.dac);
        if (present.mode == graphics_mode) {
            std::vector<uint8_t> shown(present.pixels);
            shown.insert(shown.end(), present.dac.begin(), present.dac.end());
            if (std::find(seen.begin(), seen.end(), shown) != seen.end()) continue;
            seen.push_back(shown);
            std::copy(present.pixels.begin(), present.pixels.end(), screen.frame_buffer);
            if (!capture_screen(screen, false, dir, "graphics-" + std::to_string(seen.size()), &path, &error))
                std::fprintf(stderr, "web_fixtures: %s\n", error.c_str());
        } else if (sim_text_row(present, 24) == expected_set(1).closing_message) {
            std::copy(present.text.begin(), present.text.end(), &screen.text[0][0]);
            screen.cursor_column = present.cursor_column;
            screen.cursor_row = present.cursor_row;
            for (bool on : {false, true})
                if (!capture_screen(screen, on, dir, on ? "text-cursor" : "text-blank", &path, &error))
                    std::fprintf(stderr, "web_fixtures: %s\n", error.c_str());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: web_fixtures OUT SAMPLES\n");
        return 2;
    }
    std::string out = fs::absolute(argv[1]).string();
    std::string samples = fs::absolute(argv[2]).string();
    fs::remove_all(out);
    fs::create_directories(out + "/expected");

    for (int n = 1; n <= 4; ++n) {
        const AnimationSet& set = expected_set(n);
        std::string name = "anim" + std::to_string(n);
        fs::create_directories(out + "/" + name);
        write_set(set, out + "/" + name);
        write_frames(out + "/expected/" + name + ".frames", set, "");
        write_frames(out + "/expected/samples-" + name + ".frames", set, samples + "/" + name);
    }
    fs::create_directories(out + "/anim3-capitals");
    write_set(expected_set(3), out + "/anim3-capitals");
    for (const std::string& name : load_order(expected_set(3)))
        spoil_file(out + "/anim3-capitals", name, FileFault::UpperCase);

    {
        const AnimationSet& set = expected_set(1);
        std::vector<std::vector<uint8_t>> frames;
        for (uint16_t f = 0; f < set.frame_count; ++f) frames.push_back(expected_screen(set, f));
        std::vector<uint8_t> colours = palette_colours(start_scheme);
        for (size_t entry = 0; entry < colours.size() / 3; entry += 3)
            colours[entry * 3] = static_cast<uint8_t>(std::min(255, colours[entry * 3] + 6));
        fs::create_directories(out + "/import");
        std::string error;
        if (!write_gif(out + "/import/anim1.gif", screen_width, screen_height, frames, 10, colours, &error)) {
            std::fprintf(stderr, "web_fixtures: %s\n", error.c_str());
            return 1;
        }
    }

    {
        // Frame f of w x h in the colour of entry 6 + f (the blue ramp,
        // then the green), off the palette by a few steps in every third
        // pixel, so that the filter and the reduction both have work.
        fs::create_directories(out + "/import/kinds");
        std::vector<uint8_t> colours = palette_colours(start_scheme);
        auto kind = [&](const std::string& name, int w, int h, int count) {
            std::vector<std::vector<uint8_t>> frames;
            for (int f = 0; f < count; ++f) {
                std::vector<uint8_t> frame(static_cast<size_t>(w) * h, static_cast<uint8_t>(6 + f));
                for (size_t p = 0; p < frame.size(); p += 3) frame[p] = static_cast<uint8_t>(252 + (p / 3 + f) % 4);
                frames.push_back(frame);
            }
            std::vector<uint8_t> with_odd = colours;
            for (int e = 252; e < 256; ++e) {
                with_odd[e * 3] = static_cast<uint8_t>(40 * (e - 251));
                with_odd[e * 3 + 1] = 10;
                with_odd[e * 3 + 2] = static_cast<uint8_t>(200 - 30 * (e - 252));
            }
            std::string error;
            if (write_gif(out + "/import/kinds/" + name, w, h, frames, 7, with_odd, &error)) return true;
            std::fprintf(stderr, "web_fixtures: %s\n", error.c_str());
            return false;
        };
        if (!kind("small.gif", 40, 40, 6) || !kind("wide.gif", 416, 26, 36) || !kind("big.gif", 500, 300, 12))
            return 1;
        // Put together byte by byte: a screen of two colours and pictures of
        // one pixel of index 1, or one beyond the screen.
        auto raw = [](uint16_t w, uint16_t h, size_t count, bool last_beyond) {
            std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                                        static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), 0x80, 0, 0,
                                        0, 0, 0, 255, 255, 255};
            for (size_t f = 0; f < count; ++f) {
                uint16_t left = last_beyond && f + 1 == count ? static_cast<uint16_t>(w - 5) : static_cast<uint16_t>(f % w);
                uint16_t size = last_beyond && f + 1 == count ? 10 : 1;
                gif.insert(gif.end(), {0x2C, static_cast<uint8_t>(left), static_cast<uint8_t>(left >> 8), 0, 0,
                                       static_cast<uint8_t>(size), 0, static_cast<uint8_t>(size), 0, 0});
                // Code size 2: clear, index 1, end, in 3-bit codes.
                gif.insert(gif.end(), {2, 2, 0x4C, 0x01, 0});
            }
            gif.push_back(0x3B);
            return gif;
        };
        write_bytes(out + "/import/kinds/beyond.gif", raw(320, 200, 9, true));
        write_bytes(out + "/import/kinds/many.gif", raw(320, 200, 100000, false));
    }

    for (uint8_t scheme = 1; scheme <= 7; ++scheme) {
        std::vector<uint8_t> rgb;
        for (uint32_t colour : scheme_colours(scheme)) {
            rgb.push_back(static_cast<uint8_t>(colour >> 16));
            rgb.push_back(static_cast<uint8_t>(colour >> 8));
            rgb.push_back(static_cast<uint8_t>(colour));
        }
        write_bytes(out + "/expected/scheme-" + std::to_string(scheme) + ".rgb", rgb);
    }
    write_bytes(out + "/expected/font.bin", std::vector<uint8_t>(&vga_font[0][0], &vga_font[0][0] + sizeof vga_font));

    std::vector<Fault> faults = {spoilt(out, "anim1-missing", 1, 3, FileFault::Missing),
                                 spoilt(out, "anim1-short", 1, 0, FileFault::Short)};
    write_captures(out);

    std::ofstream facts(out + "/expected/facts.json");
    facts << "{\n  \"programs\": {\n";
    for (int n = 1; n <= 4; ++n) {
        const AnimationSet& set = expected_set(n);
        facts << "    \"anim" << n << "\": {\"closing\": " << json_string(set.closing_message)
              << ", \"frames\": " << set.frame_count << ", \"first_pause\": " << set.first_pause_ms
              << ", \"files\": [";
        std::vector<std::string> names = load_order(set);
        for (size_t i = 0; i < names.size(); ++i) facts << (i > 0 ? ", " : "") << json_string(names[i]);
        facts << "]}" << (n < 4 ? "," : "") << "\n";
    }
    facts << "  },\n  \"faults\": {\n";
    for (size_t i = 0; i < faults.size(); ++i) {
        const Fault& f = faults[i];
        facts << "    " << json_string(f.folder) << ": {\"program\": \"anim" << f.program
              << "\", \"file\": " << json_string(f.file) << ", \"output\": " << json_string(f.record.output)
              << ", \"status\": " << f.record.status << ", \"diagnosis\": " << json_string(f.diagnosis) << "}"
              << (i + 1 < faults.size() ? "," : "") << "\n";
    }
    facts << "  }\n}\n";
    return facts ? 0 : 1;
}
