// set_commands_test.cpp -- making a set with the picture tool as a user
// does: info's word on every file, and import from an animated GIF or a
// folder of PNGs, judged by what the program then shows in every colour
// scheme.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/support/expected_screen.h"
#include "tests/support/expected_sets.h"
#include "tests/support/fixture_dir.h"
#include "tests/support/picture_files.h"
#include "tests/tools/tool_helpers.h"
#include "tools/picture_io.h"

namespace {

namespace fs = std::filesystem;

std::string program_name(uint8_t program) {
    return "anim" + std::to_string(program);
}

// The line of info's table that starts with name.
std::string info_line(const std::string& output, const std::string& name) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("  " + name + " ", 0) == 0) return line;
    return "";
}

std::string place(const ScreenRect& rect, int height) {
    return "(" + std::to_string(rect.x0) + "," + std::to_string(rect.y0) + ")-(" + std::to_string(rect.x1) + "," +
           std::to_string(rect.y0 + height - 1) + ")";
}

TEST(PictoolInfo, TellsEveryFilesSizeBytesAndPlaceInLoadOrder) {
    for (uint8_t program = 1; program <= 4; ++program) {
        const AnimationSet& set = expected_set(program);
        ToolRun run = run_pictool("info " + program_name(program));
        ASSERT_EQ(run.status, 0) << run.output;
        std::vector<std::string> names = load_order(set);
        size_t last = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            bool backdrop = set.backdrop_file != nullptr && i == 0;
            size_t k = backdrop ? 0 : (i - (set.backdrop_file != nullptr)) % set.layer_count;
            const ScreenRect& rect = backdrop ? set.backdrop_rect : set.layers[k].rect;
            uint16_t bytes = backdrop ? set.backdrop_size : set.layers[k].byte_size;
            int width = rect.x1 - rect.x0 + 1, height = bytes / width;
            std::string line = info_line(run.output, names[i]);
            SCOPED_TRACE(names[i] + ": " + line);
            ASSERT_FALSE(line.empty());
            EXPECT_NE(line.find(" " + std::to_string(width) + "x" + std::to_string(height) + " "), std::string::npos);
            EXPECT_NE(line.find(" " + std::to_string(bytes) + " "), std::string::npos);
            EXPECT_NE(line.find(place(rect, height)), std::string::npos);
            size_t at = run.output.find("  " + names[i] + " ");
            EXPECT_GT(at, last) << "out of load order";
            last = at;
        }
    }
    EXPECT_EQ(run_pictool("info anim5").status, 2);
}

// The frames of a GIF as the program's exports write them: full screens
// through the global colour map.
std::vector<std::vector<uint8_t>> gif_colours(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    std::vector<std::vector<uint8_t>> frames;
    if (gif == nullptr) return frames;
    if (DGifSlurp(gif) == GIF_OK) {
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            std::vector<uint8_t> rgb;
            for (int p = 0; p < image.ImageDesc.Width * image.ImageDesc.Height; ++p) {
                const GifColorType& c = map->Colors[image.RasterBits[p]];
                rgb.insert(rgb.end(), {c.Red, c.Green, c.Blue});
            }
            frames.push_back(rgb);
        }
    }
    DGifCloseFile(gif, &error);
    return frames;
}

// What program shows from folder in each of the seven schemes, frame by
// frame, as its export writes it.
std::vector<std::vector<std::vector<uint8_t>>> shown_in_every_scheme(uint8_t program, const std::string& folder,
                                                                     const std::string& scratch) {
    std::vector<std::vector<std::vector<uint8_t>>> schemes;
    for (int scheme = first_scheme; scheme <= last_scheme; ++scheme) {
        std::string gif = scratch + "/shown" + std::to_string(scheme) + ".gif";
        ToolRun run = run_pictool("export --scheme " + std::to_string(scheme) + " " + program_name(program) + " " +
                                  folder + " " + gif);
        EXPECT_EQ(run.status, 0) << run.output;
        schemes.push_back(gif_colours(gif));
    }
    return schemes;
}

// Whether the samples' moving pictures leave the green ramp (36 to 71)
// alone, so that a show exported in green (scheme 2) has only its main
// object in green.
bool layers_without_green(uint8_t program) {
    const AnimationSet& set = expected_set(program);
    std::vector<std::string> names = load_order(set);
    for (size_t i = set.backdrop_file != nullptr; i < names.size(); ++i)
        for (uint8_t entry : read_bytes(sample_folder(program) + "/" + names[i]))
            if (entry >= 36 && entry < 72) return false;
    return true;
}

TEST(PictoolImport, AnExportedGifComesBackAsASetThatShowsTheSameInEveryScheme) {
    // One program with two layers, one with a backdrop of fewer rows, one
    // without a backdrop.  Shown in green, the main object has the colours
    // of the fixed green ramp too, and must still come back into the
    // recolourable one.
    struct Case {
        uint8_t program;
        int scheme;
    };
    for (Case c : {Case{1, 4}, Case{2, 2}, Case{4, 2}, Case{1, 2}}) {
        uint8_t program = c.program;
        std::string scheme = " --scheme " + std::to_string(c.scheme) + " ";
        SCOPED_TRACE(program_name(program) + scheme);
        if (c.scheme == 2) {
            ASSERT_TRUE(layers_without_green(program)) << "the samples have changed: pick another scheme";
        }
        FixtureDir scratch(false);
        std::string gif = scratch.at("show.gif");
        ASSERT_EQ(run_pictool("export" + scheme + program_name(program) + " " + sample_folder(program) + " " + gif).status,
                  0);
        ToolRun run = run_pictool("import" + scheme + program_name(program) + " " + gif + " " + scratch.at("set"));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("0 pixels had no exact colour"), std::string::npos) << run.output;
        for (const std::string& name : load_order(expected_set(program)))
            EXPECT_EQ(fs::file_size(scratch.at("set/" + name)), read_bytes(sample_folder(program) + "/" + name).size())
                << name;
        auto want = shown_in_every_scheme(program, sample_folder(program), scratch.path);
        auto got = shown_in_every_scheme(program, scratch.at("set"), scratch.path);
        ASSERT_EQ(got.size(), want.size());
        for (size_t s = 0; s < want.size(); ++s) {
            ASSERT_EQ(got[s].size(), expected_set(program).frame_count);
            for (size_t f = 0; f < want[s].size(); ++f)
                EXPECT_TRUE(got[s][f] == want[s][f]) << "scheme " << s + 1 << ", frame " << f;
        }
    }
}

TEST(PictoolImport, AFolderOfPngsTakesItsFramesInNumberOrderAndItsBackdrop) {
    const uint8_t program = 3;
    const AnimationSet& set = expected_set(program);
    FixtureDir scratch(false);
    std::string source = scratch.at("pngs");
    fs::create_directory(source);
    // Frame f as take<5f>.png: in plain name order take10 would come
    // before take5.
    for (int f = 0; f < set.frame_count; ++f) {
        std::string png = source + "/take" + std::to_string(5 * f) + ".png";
        ToolRun run = run_pictool("export --frame " + std::to_string(f) + " anim3 " + sample_folder(program) + " " + png);
        ASSERT_EQ(run.status, 0) << run.output;
    }
    // The backdrop alone, where the frames hide part of it.
    std::string error;
    ASSERT_TRUE(write_png(source + "/backdrop.png", 320, 200, screen_from_folder(set, sample_folder(program), -1),
                          palette_colours(start_scheme), &error))
        << error;

    ToolRun run = run_pictool("import anim3 " + source + " " + scratch.at("set"));
    ASSERT_EQ(run.status, 0) << run.output;
    auto want = shown_in_every_scheme(program, sample_folder(program), scratch.path);
    auto got = shown_in_every_scheme(program, scratch.at("set"), scratch.path);
    for (size_t s = 0; s < want.size(); ++s)
        EXPECT_TRUE(got[s] == want[s]) << "scheme " << s + 1;
    // The backdrop is the picture's, also under the moving pictures.
    std::vector<uint8_t> backdrop = read_bytes(scratch.at("set/BCYLS.img"));
    std::vector<uint8_t> original = read_bytes(sample_folder(program) + "/BCYLS.img");
    std::vector<uint8_t> colours = palette_colours(start_scheme);
    ASSERT_EQ(backdrop.size(), original.size());
    for (size_t i = 0; i < backdrop.size(); ++i)
        ASSERT_TRUE(std::equal(&colours[backdrop[i] * 3], &colours[backdrop[i] * 3 + 3], &colours[original[i] * 3]))
            << "byte " << i;
}

TEST(PictoolImport, RefusesSourcesThatDoNotFitTheSet) {
    FixtureDir scratch(false);
    std::string gif = scratch.at("anim1.gif");
    ASSERT_EQ(run_pictool("export anim1 " + sample_folder(1) + " " + gif).status, 0);
    std::string small = scratch.at("small");
    fs::create_directory(small);
    std::string error;
    ASSERT_TRUE(write_png(small + "/1.png", 320, 199, std::vector<uint8_t>(320 * 199), palette_colours(4), &error));
    std::string extra = scratch.at("extra");
    fs::create_directory(extra);
    for (int f = 0; f < 36; ++f)
        ASSERT_TRUE(write_png(extra + "/" + std::to_string(f) + ".png", 320, 200, std::vector<uint8_t>(64000),
                              palette_colours(4), &error));
    ASSERT_TRUE(write_png(extra + "/backdrop.png", 320, 200, std::vector<uint8_t>(64000), palette_colours(4), &error));

    struct Case {
        std::string arguments;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"import anim2 " + gif + " out", 1, "has 9 frames, anim2 has 18"},
        {"import anim1 " + small + " out", 1, "is 320x199, the picture must be 320x200"},
        {"import anim4 " + extra + " out", 1, "the set has no backdrop"},
        {"import anim1 " + scratch.at("nothing.gif") + " out", 1, "cannot read"},
        {"import anim1 " + gif, 2, "import needs PROGRAM, SOURCE and FOLDER"},
        {"import --scheme 9 anim1 " + gif + " out", 2, "bad value '9' for --scheme"},
    };
    for (const Case& c : cases) {
        ToolRun run = run_pictool_in(scratch.path, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << " said: " << run.output;
    }
    EXPECT_FALSE(fs::exists(scratch.at("out"))) << "a refused import wrote nothing";
}

}  // namespace
