// dos_expect.cpp -- the host side of the DOSBox tests: writes the fixture
// pictures of a program, and checks what DOSBox showed against what the
// simulated PC shows for the same fixture and keys.
//   dos_expect fixture N DIR            the image files of animN in DIR
//   dos_expect screen N DIR PNG [KEY..] the capture shows a frame composed
//                                       from the fixture, and equals a screen
//                                       of the show's last cycle on the
//                                       simulated PC, pixel for pixel and
//                                       colour for colour
//   dos_expect console DUMP AA          DOSTEST SCREEN's dump after the
//                                       console script, started over a cell
//                                       of attribute AA, equals the simulated
//                                       text screen
//   dos_expect memory BEFORE AFTER      the dumps before and after the memory
//                                       message differ by the message alone
//   dos_expect blank DUMP               the dump is a cleared screen
//   dos_expect text DUMP                prints the dump's characters
//   dos_expect break N DIR PNG          the capture after a Ctrl-Break during
//                                       the show equals the simulated PC's
//                                       last screen after a break in one of
//                                       the frames of a cycle
//   dos_expect rate N AVI               the period of the show's frames in a
//                                       video capture of animN on the
//                                       fixture: "MS PLUS_MINUS FRAMES"
// KEY: a key word in hex, scan << 8 | character, typed before the start.
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc/sim/sim.h"
#include "platform/platform.h"
#include "tests/dos/console_script.h"
#include "tests/dos/video.h"
#include "tests/support/entries.h"
#include "tests/support/expected_screen.h"
#include "tests/support/expected_sets.h"
#include "tests/support/picture_files.h"

namespace {

struct Capture {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> rgb;  // 256 entries of 8-bit red, green, blue
};

bool read_capture(const char* path, Capture* capture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "%s: %s\n", path, image.message);
        return false;
    }
    if (image.width != screen_width || image.height != screen_height || !(image.format & PNG_FORMAT_FLAG_COLORMAP)) {
        std::fprintf(stderr, "%s: not a 320 x 200 indexed picture\n", path);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGB_COLORMAP;
    capture->pixels.assign(frame_buffer_bytes, 0);
    capture->rgb.assign(dac_bytes, 0);
    if (!png_image_finish_read(&image, nullptr, capture->pixels.data(), 0, capture->rgb.data())) {
        std::fprintf(stderr, "%s: %s\n", path, image.message);
        return false;
    }
    return true;
}

// DOSBox widens the 6-bit DAC intensities to 8 bits this way.
uint8_t widen(uint8_t six_bits) {
    return static_cast<uint8_t>(six_bits << 2 | six_bits >> 4);
}

// Differences between the capture and one simulated screen: pixels whose
// index differs, and used registers whose colour differs.
struct Difference {
    uint32_t pixels;
    uint32_t colours;
    uint32_t first_row, last_row;  // of the pixels that differ
};

Difference compare(const Capture& capture, const SimPresent& present) {
    Difference d{0, 0, 0, 0};
    bool used[256] = {};
    for (uint32_t i = 0; i < frame_buffer_bytes; ++i) {
        if (capture.pixels[i] != present.pixels[i]) {
            if (d.pixels++ == 0) d.first_row = i / screen_width;
            d.last_row = i / screen_width;
        }
        used[present.pixels[i]] = true;
    }
    for (int r = 0; r < 256; ++r)
        if (used[r])
            for (int c = 0; c < 3; ++c)
                if (capture.rgb[r * 3 + c] != widen(present.dac[r * 3 + c])) ++d.colours;
    return d;
}

// The simulated PC reads the fixture from the current directory.
bool enter(const std::string& dir) {
    if (chdir(dir.c_str()) == 0) return true;
    std::printf("cannot judge: cannot enter %s: %s\n", dir.c_str(), std::strerror(errno));
    return false;
}

int check_screen(int n, const std::string& dir, const char* png, const std::vector<uint16_t>& keys) {
    Capture capture;
    if (!read_capture(png, &capture)) return 2;
    // The frames as the expected set places the fixture's pictures: the
    // simulated PC below plays the program's own set, as DOS does.
    const AnimationSet& set = expected_set(n);
    int frame = -1;
    for (uint16_t f = 0; f < set.frame_count && frame < 0; ++f)
        if (capture.pixels == expected_screen(set, f)) frame = f;
    if (frame < 0) {
        std::printf("capture shows none of the %u frames composed from the fixture\n", set.frame_count);
        return 1;
    }
    if (!enter(dir)) return 2;
    SimConfig config;
    for (uint16_t key : keys) config.script.push_back(sim_key(0, static_cast<uint8_t>(key & 0xFF), static_cast<uint8_t>(key >> 8)));
    config.time_limit_ms = 30000;
    SimRecord record = sim_run(program_entry(n), config);

    // The keys are all taken in the first frames; the last cycle shows every
    // frame with the final palette.
    size_t considered = 0;
    Difference best{~0u, ~0u, 0, 0};
    for (size_t i = record.presents.size(); i-- > 0 && considered < set.frame_count;) {
        const SimPresent& present = record.presents[i];
        if (present.mode != graphics_mode) break;
        ++considered;
        Difference d = compare(capture, present);
        if (d.pixels == 0 && d.colours == 0) {
            std::printf("capture shows frame %d and equals the simulated screen %zu of %zu\n", frame, i,
                        record.presents.size());
            return 0;
        }
        if (d.pixels + d.colours < best.pixels + best.colours) best = d;
    }
    std::printf("capture matches none of the %zu last simulated screens; closest: %u pixels (rows %u to %u), "
                "%u colour values differ\n", considered, best.pixels, best.first_row, best.last_row, best.colours);
    return 1;
}

int check_break(int n, const std::string& dir, const char* png) {
    Capture capture;
    if (!read_capture(png, &capture)) return 2;
    if (!enter(dir)) return 2;
    const AnimationSet& set = expected_set(n);
    SimConfig plain;
    plain.time_limit_ms = 5000;
    SimRecord cycle = sim_run(program_entry(n), plain);
    if (cycle.presents.size() < set.frame_count) {
        std::printf("cannot judge: the simulated show ended with status %d after %zu screens in %llu ms, fewer "
                    "than a cycle of %u\n", cycle.status, cycle.presents.size(),
                    static_cast<unsigned long long>(cycle.ended_at_us / 1000), set.frame_count);
        return 2;
    }
    // One run for each frame of the last cycle, the break in its pause.
    // Each runs well past its break, which for the last screen lies beyond
    // the end of the run that found the cycle.
    for (size_t i = cycle.presents.size() - set.frame_count; i < cycle.presents.size(); ++i) {
        SimConfig config;
        uint64_t break_ms = cycle.presents[i].at_us / 1000 + 1;
        config.script.push_back(sim_ctrl_break(break_ms));
        config.time_limit_ms = break_ms + 5000;
        SimRecord record = sim_run(program_entry(n), config);
        if (record.status != 255 || record.presents.empty()) {
            std::printf("cannot judge: the simulated show with a break at %llu ms ended with status %d (255 "
                        "expected; %d is a run still going at %llu ms) after %zu screens\n",
                        static_cast<unsigned long long>(break_ms), record.status, sim_hung,
                        static_cast<unsigned long long>(config.time_limit_ms), record.presents.size());
            return 2;
        }
        Difference d = compare(capture, record.presents.back());
        if (d.pixels == 0 && d.colours == 0) {
            std::printf("capture equals the simulated screen after a break in the pause of screen %zu\n", i);
            return 0;
        }
    }
    std::printf("capture equals none of the %u simulated screens after a break\n", set.frame_count);
    return 1;
}

uint8_t console_start_attribute;

int console_entry() {
    // The attribute is set up under the cursor as the program finds it.
    const PcScreen& screen = pc_screen();
    pc_screen_before_start().text[screen.cursor_row][screen.cursor_column].attribute = console_start_attribute;
    start_platform();
    run_console_script();
    end_program(0);
}

int check_console(const char* dump_path, uint8_t attribute) {
    console_start_attribute = attribute;
    std::ifstream in(dump_path, std::ios::binary);
    std::vector<uint8_t> dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (dump.size() != 4002) {
        std::fprintf(stderr, "%s: %zu bytes, not 4002\n", dump_path, dump.size());
        return 2;
    }
    SimConfig config;
    SimRecord record = sim_run(console_entry, config);
    const PcScreen& screen = *record.final_screen;
    int wrong = 0;
    for (int row = 0; row < text_rows; ++row)
        for (int column = 0; column < text_columns; ++column) {
            const TextCell& cell = screen.text[row][column];
            size_t at = (row * text_columns + column) * 2;
            if (dump[at] != cell.character || dump[at + 1] != cell.attribute) {
                if (++wrong <= 10)
                    std::printf("row %d column %d: DOS %02X/%02X, simulated %02X/%02X\n", row + 1, column + 1, dump[at],
                                dump[at + 1], cell.character, cell.attribute);
            }
        }
    if (dump[4000] != screen.cursor_column || dump[4001] != screen.cursor_row) {
        std::printf("cursor: DOS column %d row %d, simulated column %d row %d\n", dump[4000] + 1, dump[4001] + 1,
                    screen.cursor_column + 1, screen.cursor_row + 1);
        ++wrong;
    }
    return wrong == 0 ? 0 : 1;
}

struct TextDump {
    std::vector<uint8_t> bytes;  // 80 x 25 cells of character, attribute; column, row
    uint8_t character(int row, int column) const { return bytes[(row * text_columns + column) * 2]; }
    uint8_t attribute(int row, int column) const { return bytes[(row * text_columns + column) * 2 + 1]; }
    uint8_t cursor_column() const { return bytes[4000]; }
    uint8_t cursor_row() const { return bytes[4001]; }
};

bool read_dump(const char* path, TextDump* dump) {
    std::ifstream in(path, std::ios::binary);
    dump->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (dump->bytes.size() == 4002) return true;
    std::fprintf(stderr, "%s: %zu bytes, not 4002\n", path, dump->bytes.size());
    return false;
}

int print_text(const char* path) {
    TextDump dump;
    if (!read_dump(path, &dump)) return 2;
    for (int row = 0; row < text_rows; ++row) {
        std::string line;
        for (int column = 0; column < text_columns; ++column) line += static_cast<char>(dump.character(row, column));
        std::printf("%s\n", line.substr(0, line.find_last_not_of(' ') + 1).c_str());
    }
    return 0;
}

int check_blank(const char* path) {
    TextDump dump;
    if (!read_dump(path, &dump)) return 2;
    uint8_t attribute = dump.attribute(0, 0);
    int wrong = 0;
    for (int row = 0; row < text_rows; ++row)
        for (int column = 0; column < text_columns; ++column)
            if (dump.character(row, column) != ' ' || dump.attribute(row, column) != attribute) ++wrong;
    if (wrong != 0 || (attribute & 0x80) != 0 || dump.cursor_column() != 0 || dump.cursor_row() != 0) {
        std::printf("not a cleared screen: %d cells differ, attribute %02X, cursor column %d row %d\n", wrong,
                    attribute, dump.cursor_column() + 1, dump.cursor_row() + 1);
        return 1;
    }
    return 0;
}

int check_memory_message(const char* before_path, const char* after_path) {
    TextDump before, after;
    if (!read_dump(before_path, &before) || !read_dump(after_path, &after)) return 2;
    uint8_t attribute = before.attribute(before.cursor_row(), before.cursor_column()) & 0x7F;
    constexpr int message_row = 23;
    const int length = static_cast<int>(std::strlen(expected_memory_message));
    int wrong = 0;
    for (int row = 0; row < text_rows; ++row)
        for (int column = 0; column < text_columns; ++column) {
            bool in_message = row == message_row && column < length;
            uint8_t character =
                in_message ? static_cast<uint8_t>(expected_memory_message[column]) : before.character(row, column);
            uint8_t cell_attribute = in_message ? attribute : before.attribute(row, column);
            if (after.character(row, column) != character || after.attribute(row, column) != cell_attribute) {
                if (++wrong <= 10)
                    std::printf("row %d column %d: %02X/%02X, expected %02X/%02X\n", row + 1, column + 1,
                                after.character(row, column), after.attribute(row, column), character, cell_attribute);
            }
        }
    if (after.cursor_column() != length || after.cursor_row() != message_row) {
        std::printf("cursor at column %d row %d, expected column %d row 24\n", after.cursor_column() + 1,
                    after.cursor_row() + 1, length + 1);
        ++wrong;
    }
    return wrong == 0 ? 0 : 1;
}

// The show's frames in a video capture, told by their pixels: each video
// frame shows one frame of the show whole, or is torn by the drawing.  A
// frame of the show first seen in video frame i came between the last
// video frame that showed the one before and i; from the first such change
// to the last, the frames of the show that passed (the fewest from one
// seen to the next) give the period, within the changes' uncertainty.
int measure_rate(int n, const char* path) {
    Video video;
    std::string why;
    if (!read_video(path, &video, &why)) {
        std::fprintf(stderr, "%s: %s\n", path, why.c_str());
        return 2;
    }
    const AnimationSet& set = expected_set(n);
    std::vector<std::vector<uint8_t>> screens;
    for (uint16_t f = 0; f < set.frame_count; ++f) screens.push_back(expected_screen(set, f));
    int last_frame = -1;
    size_t last_seen = 0, changes = 0, passed = 0;
    size_t first_lo = 0, first_hi = 0, last_lo = 0, last_hi = 0;
    for (size_t i = 0; i < video.frames.size(); ++i) {
        int frame = -1;
        for (uint16_t f = 0; f < set.frame_count && frame < 0; ++f)
            if (video.frames[i] == screens[f]) frame = f;
        if (frame < 0) continue;
        if (last_frame >= 0 && frame != last_frame) {
            if (changes++ == 0) {
                first_lo = last_seen;
                first_hi = i;
            } else {
                passed += static_cast<size_t>((frame - last_frame + set.frame_count) % set.frame_count);
            }
            last_lo = last_seen;
            last_hi = i;
        }
        last_frame = frame;
        last_seen = i;
    }
    if (changes < 3) {
        std::printf("%zu video frames show %zu changes of the show's frame\n", video.frames.size(), changes);
        return 1;
    }
    double us = video.us_per_frame;
    double longest = (last_hi - first_lo) * us / passed / 1000, shortest = (last_lo - first_hi) * us / passed / 1000;
    std::printf("%.2f %.2f %zu\n", (longest + shortest) / 2, (longest - shortest) / 2, passed);
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: dos_expect fixture N DIR | screen N DIR PNG [KEY...] | break N DIR PNG | rate N AVI | console DUMP AA | memory BEFORE AFTER | blank DUMP | text DUMP\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string command = argv[1];
    if (command == "console" && argc >= 4)
        return check_console(argv[2], static_cast<uint8_t>(std::strtoul(argv[3], nullptr, 16)));
    if (command == "text") return print_text(argv[2]);
    if (command == "blank") return check_blank(argv[2]);
    if (command == "memory" && argc >= 4) return check_memory_message(argv[2], argv[3]);
    int n = std::atoi(argv[2]);
    if (n < 1 || n > 4 || argc < 4) return usage();
    if (command == "fixture") {
        try {
            write_set(expected_set(n), argv[3]);
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
    }
    if (command == "rate") return measure_rate(n, argv[3]);
    if (command == "break" && argc >= 5) return check_break(n, argv[3], argv[4]);
    if (command == "screen" && argc >= 5) {
        std::vector<uint16_t> keys;
        for (int i = 5; i < argc; ++i) keys.push_back(static_cast<uint16_t>(std::strtoul(argv[i], nullptr, 16)));
        return check_screen(n, argv[3], argv[4], keys);
    }
    return usage();
}
