// samples_test.cpp -- the rendered sample pictures: exact sizes, layers that
// meet the backdrop without an edge, the object in the recolourable ramp,
// seamless loops, and a renderer that gives the same bytes every time and
// answers a command line as the other tools do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/support/expected_screen.h"
#include "tests/support/expected_sets.h"
#include "tests/support/picture_files.h"
#include "tests/tools/tool_helpers.h"
#include "import/picture_io.h"
#include "tools/samples.h"
#include "import/set_files.h"

namespace {

// Checks sample pictures on disk against the expected sets of four programs, and the command line
// of the tool that renders them. Each SampleSet test runs once per program number; that number
// picks the set, whose file list gives names, sizes, frames and layers, and the folder the bytes
// come from. A picture is one palette index per byte, row by row. The loop and repeat tests also
// call the renderer and compare its result with the files. The last test needs no set and runs the
// tool itself.
class SampleSet : public testing::TestWithParam<int> {
protected:
    uint8_t program() const { return static_cast<uint8_t>(GetParam()); }
    const AnimationSet& set() const { return expected_set(program()); }
    std::string path(const SetFile& file) const { return sample_folder(program()) + "/" + file.name; }
    // Keeps the order of set_files, which the loop test takes as the order of the frames. A
    // negative frame marks a backdrop, left out here.
    std::vector<SetFile> layer_files(uint8_t layer) const {
        std::vector<SetFile> files;
        for (const SetFile& file : set_files(set()))
            if (file.frame >= 0 && file.layer == layer) files.push_back(file);
        return files;
    }
};

bool in_scheme_ramp(uint8_t index) { return index >= scheme_ramp_first && index < scheme_ramp_first + ramp_length; }

// Both corners belong to the rectangle, so its width is x1 - x0 + 1.
bool inside(const ScreenRect& rect, int x, int y) {
    return x >= rect.x0 && x <= rect.x1 && y >= rect.y0 && y <= rect.y1;
}

// Mean difference of brightness between two pictures, in the start colours.
double picture_change(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // Built on the first call and kept. Through it, two different indices of the same colour count
    // as no change.
    static const std::vector<uint8_t> colours = palette_colours(start_scheme);
    double total = 0;
    for (size_t k = 0; k < a.size(); ++k)
        for (int c = 0; c < 3; ++c) total += std::abs(colours[a[k] * 3 + c] - colours[b[k] * 3 + c]);
    // Divided by pixels, not channels: one pixel of 100 that moves by 10 in all three channels
    // gives 30 / 100 = 0.3.
    return total / static_cast<double>(a.size());
}

TEST_P(SampleSet, EveryFileHasExactlyItsPictureSize) {
    std::vector<SetFile> files = set_files(set());
    // With no files the loop below would pass without checking anything.
    ASSERT_FALSE(files.empty());
    for (const SetFile& file : files)
        EXPECT_EQ(read_bytes(path(file)).size(), static_cast<size_t>(file.width) * file.height) << file.name;
}

// A layer's border pixel is drawn next to the screen as the backdrop left
// it, unless what lies beyond is another layer or off the screen.
TEST_P(SampleSet, LayersMeetTheBackdropWithoutAnEdge) {
    std::vector<uint8_t> screen = screen_from_folder(set(), sample_folder(program()), -1);
    for (const SetFile& file : set_files(set())) {
        // A backdrop has no layer rectangle to look up.
        if (file.frame < 0) continue;
        const ScreenRect& rect = set().layers[file.layer].rect;
        std::vector<uint8_t> pixels = read_bytes(path(file));
        ASSERT_EQ(pixels.size(), static_cast<size_t>(file.width) * file.height);
        int mismatches = 0;
        std::string first;
        for (int y = rect.y0; y <= rect.y1; ++y)
            for (int x = rect.x0; x <= rect.x1; ++x) {
                const int beyond[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                bool exposed = false;
                for (const auto& p : beyond) {
                    bool on_screen = p[0] >= 0 && p[0] < 320 && p[1] >= 0 && p[1] < 200;
                    bool other_layer = false;
                    for (uint8_t l = 0; l < set().layer_count; ++l)
                        other_layer = other_layer || (l != file.layer && inside(set().layers[l].rect, p[0], p[1]));
                    // One such neighbour is enough. A pixel within the rectangle's border has all
                    // four neighbours inside and is never exposed; at x = 0 the left neighbour is
                    // off the screen and does not count.
                    exposed = exposed || (on_screen && !inside(rect, p[0], p[1]) && !other_layer);
                }
                // The file starts at the rectangle's corner, the screen at (0,0): with a corner at
                // (110,25) and width 101, the pixel (112,26) is byte 103 here and byte 8432 of the
                // screen.
                uint8_t pixel = pixels[(y - rect.y0) * file.width + (x - rect.x0)];
                if (!exposed || pixel == screen[y * 320 + x]) continue;
                if (mismatches++ == 0) first = " first at " + std::to_string(x) + "," + std::to_string(y);
            }
        EXPECT_EQ(mismatches, 0) << file.name << first;
    }
}

TEST_P(SampleSet, TheObjectAloneUsesTheSchemeRamp) {
    for (const SetFile& file : set_files(set())) {
        std::vector<uint8_t> pixels = read_bytes(path(file));
        ASSERT_FALSE(pixels.empty()) << file.name;
        size_t object = static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), in_scheme_ramp));
        if (file.frame < 0) {
            EXPECT_EQ(object, 0u) << file.name << ": the arrows would recolour the backdrop";
        } else {
            // The division rounds down and the bound is exclusive: of 12000 pixels, layer 0 needs
            // at least 1001 in the ramp, another layer 481.
            EXPECT_GT(object, pixels.size() / (file.layer == 0 ? 12 : 25)) << file.name;
        }
    }
}

// The frame after the last one is the first again, and no two frames in a
// row are alike, the last and the first included.
TEST_P(SampleSet, TheLoopIsSeamless) {
    for (uint8_t layer = 0; layer < set().layer_count; ++layer) {
        std::vector<SetFile> files = layer_files(layer);
        std::vector<std::vector<uint8_t>> frames;
        for (const SetFile& file : files) frames.push_back(read_bytes(path(file)));

        // Frames count from 0, so frame_count is one past the last; the copy keeps the first
        // file's layer and size.
        SetFile next = files.front();
        next.frame = set().frame_count;
        std::vector<uint8_t> after_last = render_set_file(program(), next);
        ASSERT_EQ(after_last.size(), frames.front().size());
        size_t differing = 0;
        for (size_t k = 0; k < after_last.size(); ++k) differing += after_last[k] != frames.front()[k];
        // Compares indices, not colours: of 19370 pixels at most 95 may differ.
        EXPECT_LT(differing, after_last.size() / 200) << files.front().name;

        double largest_step = 0;
        for (size_t f = 0; f + 1 < frames.size(); ++f) {
            double step = picture_change(frames[f], frames[f + 1]);
            EXPECT_GT(step, 0.0) << files[f].name << " and " << files[f + 1].name << " are alike";
            largest_step = std::max(largest_step, step);
        }
        double seam = picture_change(frames.back(), frames.front());
        EXPECT_GT(seam, 0.0) << "the loop stalls at " << files.back().name;
        // The seam is measured against the loop's own motion: with a largest step of 4.0 it must
        // stay below 6.0.
        EXPECT_LT(seam, 1.5 * largest_step) << "the loop jumps after " << files.back().name;
    }
}

TEST_P(SampleSet, RenderingGivesTheSameBytesAgain) {
    for (const SetFile& file : set_files(set())) {
        // Leaves the backdrop and frame 1 of each layer to render again.
        if (file.frame != 1 && file.frame >= 0) continue;
        EXPECT_EQ(render_set_file(program(), file), read_bytes(path(file))) << file.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, SampleSet, testing::Values(1, 2, 3, 4),
                         [](const testing::TestParamInfo<int>& info) {
                             // Puts the program in the test's name, as in anim3; such names must
                             // be unique and without spaces or dashes.
                             return "anim" + std::to_string(info.param);
                         });

TEST(RenderSamples, AnswersABadCommandLineWithTheReasonAndTheHint) {
    struct Case {
        const char* arguments;
        const char* says;
    };
    const Case cases[] = {
        {"--bogus out", "render_samples: unrecognized option '--bogus'\n"},
        {"", "render_samples: no FOLDER given\n"},
        {"out anim1 anim5", "render_samples: unknown program 'anim5' (anim1 ... anim4)\n"},
    };
    for (const Case& c : cases) {
        ToolRun run = run_render_samples(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        // Compares the whole output, so an extra line fails too.
        EXPECT_EQ(run.output, std::string(c.says) + "Try 'render_samples --help' for more information.\n");
    }
    ToolRun help = run_render_samples("--help");
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the very start; the help text after
    // the usage line is free to change.
    EXPECT_EQ(help.output.rfind("usage: render_samples FOLDER [PROGRAM...]\n", 0), 0u) << help.output;
}

}  // namespace
