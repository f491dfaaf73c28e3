// set_commands_test.cpp -- making a set with the picture tool as a user
// does: info's word on every file, and import from an animated GIF or a
// folder of PNGs, judged by what the program then shows in every colour
// scheme.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "tests/support/expected_screen.h"
#include "tests/support/expected_sets.h"
#include "tests/support/fixture_dir.h"
#include "tests/support/picture_files.h"
#include "tests/tools/tool_helpers.h"
#include "import/picture_io.h"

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
    // Its name in capitals; beside the frames, files that are none.
    ASSERT_TRUE(write_png(source + "/Backdrop.PNG", 320, 200, screen_from_folder(set, sample_folder(program), -1),
                          palette_colours(start_scheme), &error))
        << error;
    write_bytes(source + "/notes.txt", {'h', 'i'});
    write_bytes(source + "/take45.jpg", {0xFF, 0xD8});
    fs::create_directory(source + "/old");

    ToolRun run = run_pictool("import anim3 " + source + " " + scratch.at("set"));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const std::string& line : {std::string("Backdrop.PNG is the backdrop (its name differs from backdrop.png in case)"),
                                    "passed over in " + source + ": notes.txt and take45.jpg (not .png files)",
                                    "passed over in " + source + ": old (a folder)"})
        EXPECT_NE(run.output.find("\n  " + line + "\n"), std::string::npos) << line << " not in: " << run.output;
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
    for (int f = 0; f < 9; ++f)
        ASSERT_TRUE(write_png(small + "/" + std::to_string(f) + ".png", 320, 199, std::vector<uint8_t>(320 * 199),
                              palette_colours(4), &error));
    std::string extra = scratch.at("extra");
    fs::create_directory(extra);
    for (int f = 0; f < 36; ++f)
        ASSERT_TRUE(write_png(extra + "/" + std::to_string(f) + ".png", 320, 200, std::vector<uint8_t>(64000),
                              palette_colours(4), &error));
    ASSERT_TRUE(write_png(extra + "/backdrop.png", 320, 200, std::vector<uint8_t>(64000), palette_colours(4), &error));
    // Folders of numbered frames with one or two wrong.
    auto numbered = [&](const std::string& folder, const std::vector<std::string>& names) {
        fs::create_directory(scratch.at(folder));
        for (const std::string& name : names) fs::copy_file(small + "/0.png", scratch.at(folder + "/" + name));
        return scratch.at(folder);
    };
    std::string gap = numbered("gap", {"f0.png", "f1.png", "f2.png", "f3.png", "f4.png", "f6.png", "f7.png", "f8.png"});
    std::string jpg = numbered("jpg", {"f0.png", "f1.png", "f2.png", "f3.png", "f4.png", "f5.jpg", "f6.png", "f7.png",
                                       "f8.png"});
    std::string twice = numbered("twice", {"f0.png", "f1.png", "f2.png", "f3.png", "f4.png", "f05.png", "f5.png",
                                           "f6.png", "f7.png", "f8.png"});
    std::vector<std::string> tens;
    for (int n = 0; n <= 170; n += 10)
        if (n != 50 && n != 120) tens.push_back("take" + std::string(n < 100 ? "0" : "") + (n < 10 ? "0" : "") +
                                                std::to_string(n) + ".png");
    std::string two_gaps = numbered("two_gaps", tens);
    ASSERT_TRUE(fs::exists(two_gaps + "/take000.png") && fs::exists(two_gaps + "/take060.png"));
    ASSERT_TRUE(fs::exists(scratch.at("twice/f05.png")));
    // GIFs whose records alone tell what is wrong: a frame count or a frame
    // beyond the screen is found before any picture is decoded, so that
    // pictures that do not decode change nothing.
    auto gif_of = [&](const std::string& name, const std::vector<RawGifFrame>& frames) {
        write_bytes(scratch.at(name), raw_gif(320, 200, frames));
        return scratch.at(name);
    };
    std::vector<RawGifFrame> ten_damaged(10, RawGifFrame{0, 0, 320, 200, damaged_data()});
    std::vector<RawGifFrame> nine_one_beyond(9, RawGifFrame{0, 0, 320, 200, damaged_data()});
    nine_one_beyond[8] = {315, 195, 10, 10, damaged_data()};
    std::vector<RawGifFrame> nine_one_damaged(9, RawGifFrame{5, 5, 1, 1, one_pixel_data()});
    nine_one_damaged[4] = {0, 0, 320, 200, damaged_data()};

    struct Case {
        std::string arguments;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"import --frames exact anim2 " + gif + " out", 1, "has 9 frames, anim2 has 18"},
        {"import --fit none anim1 " + small + " out", 1, small + "/0.png is 320x199, the picture must be 320x200"},
        {"import anim4 " + extra + " out", 1, "the set has no backdrop"},
        {"import anim1 " + scratch.at("nothing.gif") + " out", 1, "cannot read"},
        {"import --frames exact anim1 " + gap + " out", 1, "has 8 frames (f0.png to f8.png), anim1 has 9 (and backdrop.png): f5.png is missing"},
        {"import --frames exact anim1 " + jpg + " out", 1, "has 8 frames (f0.png to f8.png), anim1 has 9 (and backdrop.png): f5.png is missing; passed over: f5.jpg"},
        {"import --frames exact anim1 " + twice + " out", 1, "has 10 frames (f0.png to f8.png), anim1 has 9 (and backdrop.png): f05.png and f5.png have one number"},
        {"import --frames exact anim2 " + two_gaps + " out", 1, ": take050.png and take120.png are missing"},
        // Without --frames exact a frame missing from the run is refused too,
        // whatever the count.
        {"import anim1 " + gap + " out", 1, "gap has 8 frames (f0.png to f8.png): f5.png is missing"},
        {"import anim3 " + jpg + " out", 1, "jpg has 8 frames (f0.png to f8.png): f5.png is missing; passed over: f5.jpg"},
        {"import anim4 " + twice + " out", 1, "twice has 10 frames (f0.png to f8.png): f05.png and f5.png have one number"},
        {"import --frames exact anim1 " + gif_of("ten.gif", ten_damaged) + " out", 1, "ten.gif has 10 frames, anim1 has 9"},
        {"import anim1 " + gif_of("beyond.gif", nine_one_beyond) + " out", 1,
         "beyond.gif: frame 9 is 10x10 at (315,195), beyond the 320x200 screen; every frame must lie within it"},
        {"import anim1 " + gif_of("damaged.gif", nine_one_damaged) + " out", 1, "cannot read " + scratch.at("damaged.gif") + ": "},
        // Screens that no fitting takes, from the header alone.
        {"import anim1 " + [&] { write_bytes(scratch.at("none.gif"), raw_gif(0, 0, ten_damaged)); return scratch.at("none.gif"); }() +
             " out", 1, "none.gif is 0x0, a picture of no pixels"},
        {"import anim1 " + [&] { write_bytes(scratch.at("vast.gif"), raw_gif(8192, 16, ten_damaged)); return scratch.at("vast.gif"); }() +
             " out", 1, "vast.gif is 8192x16, more than 4096x4096 is not read"},
        {"import anim1 " + jpg + "/f5.jpg out", 1, "f5.jpg is not a GIF file"},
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

// The GIFs that once took gigabytes: many frames, and frames far larger
// than the screen.  Each ends with its message under a memory limit that
// leaves room for a few screens, long before a decoder would have come far.
TEST(PictoolImport, GifBombsEndWithAMessageUnderAMemoryLimit) {
    FixtureDir scratch(false);
    std::vector<RawGifFrame> tiny(20000, RawGifFrame{0, 0, 1, 1, one_pixel_data()});
    for (size_t i = 0; i < tiny.size(); ++i) tiny[i].left = static_cast<uint16_t>(i % 320);
    write_bytes(scratch.at("many.gif"), raw_gif(320, 200, tiny));
    write_bytes(scratch.at("huge.gif"), raw_gif(320, 200, std::vector<RawGifFrame>(9, {0, 0, 15000, 15000, damaged_data()})));
    struct Case {
        std::string gif;
        std::string says;
    };
    const Case cases[] = {
        {"many.gif", "many.gif has more than 1000 frames, the most that import takes"},
        {"huge.gif", "huge.gif: frame 1 is 15000x15000 at (0,0), beyond the 320x200 screen"},
    };
    for (const Case& c : cases) {
        std::string arguments = "import anim1 " + scratch.at(c.gif) + " " + scratch.at("out");
        // A sanitizer's runtime alone takes more address space than that.
        ToolRun run = address_sanitizer ? run_pictool(arguments) : run_pictool_with_memory_limit(1000000, arguments);
        EXPECT_EQ(run.status, 1) << c.gif << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.gif << ": " << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
    EXPECT_FALSE(fs::exists(scratch.at("out")));
}

// --- pictures and animations of other shapes -----------------------------------

// The palette entry that frame f of a test animation is painted in: the
// blue ramp, then the green, far from the recolourable red.
int frame_entry(int f) {
    return f < 30 ? 6 + f : 12 + f;
}

// An animated GIF of width x height whose frame f is one colour, entry
// frame_entry(f) of scheme 4, with a transparent border of one pixel round
// it; the delays in turn from delays.
std::string coloured_gif(const FixtureDir& scratch, const std::string& name, int width, int height, int frames,
                         const std::vector<int>& delays = {5}) {
    std::vector<uint8_t> palette = palette_colours(start_scheme);
    std::vector<uint8_t> colours(64 * 3, 0);
    for (int f = 0; f < frames; ++f) std::copy_n(&palette[frame_entry(f) * 3], 3, &colours[(2 + f) * 3]);
    std::vector<GifFrame> show;
    for (int f = 0; f < frames; ++f) {
        GifFrame frame{0, 0, width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 0)};
        for (int y = 1; y + 1 < height; ++y)
            for (int x = 1; x + 1 < width; ++x) frame.indices[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(2 + f);
        frame.transparent = 0;
        frame.disposal = DISPOSE_BACKGROUND;
        frame.delay = delays[static_cast<size_t>(f) % delays.size()];
        show.push_back(frame);
    }
    std::string error;
    EXPECT_TRUE(write_gif_frames(scratch.at(name), width, height, colours, show, &error)) << error;
    return scratch.at(name);
}

// The colour of (x, y) in a full-screen frame of an export.
std::vector<uint8_t> colour_at(const std::vector<uint8_t>& frame, int x, int y) {
    return {frame.begin() + (y * 320 + x) * 3, frame.begin() + (y * 320 + x) * 3 + 3};
}

std::vector<uint8_t> entry_colour(int entry) {
    std::vector<uint8_t> palette = palette_colours(start_scheme);
    return {palette.begin() + entry * 3, palette.begin() + entry * 3 + 3};
}

// Small and wide GIFs of a few to many frames, with transparent borders,
// become a set for every program with no option: fitted and centred, their
// frames taken evenly over their time, the export showing at the screen's
// middle the colour of the source frame that the set shows there.  With
// --fit none --frames exact each is refused as before.
TEST(PictoolImport, GifsOfAnyShapeAndLengthBecomeASetForEveryProgram) {
    FixtureDir scratch(false);
    struct Kind {
        int width, height, frames;
        const char* fit;  // the report's line, less the program's part
    };
    const Kind kinds[] = {
        {15, 15, 6, "scaled 15 \u00d7 15 by 13 to 195 \u00d7 195, centred"},
        {40, 40, 12, "scaled 40 \u00d7 40 by 5 to 200 \u00d7 200, centred"},
        {416, 26, 36, "scaled 416 \u00d7 26 by 0.77 to 320 \u00d7 20, centred"},
        {100, 60, 9, "scaled 100 \u00d7 60 by 3 to 300 \u00d7 180, centred"},
        {640, 400, 18, "scaled 640 \u00d7 400 by 0.5 to 320 \u00d7 200"},
    };
    for (const Kind& kind : kinds) {
        std::string name = std::to_string(kind.width) + "x" + std::to_string(kind.height) + ".gif";
        std::string gif = coloured_gif(scratch, name, kind.width, kind.height, kind.frames);
        for (uint8_t program = 1; program <= 4; ++program) {
            SCOPED_TRACE(name + " into " + program_name(program));
            const int count = expected_set(program).frame_count;
            std::string set = scratch.at("set" + std::to_string(program));
            ToolRun run = run_pictool("import " + program_name(program) + " " + gif + " " + set);
            ASSERT_EQ(run.status, 0) << run.output;
            EXPECT_NE(run.output.find("\n  " + std::string(kind.fit) + "\n"), std::string::npos) << run.output;
            if (kind.frames != count) {
                EXPECT_NE(run.output.find("\n  " + std::to_string(kind.frames) + " frames to " + std::to_string(count)),
                          std::string::npos)
                    << run.output;
            }
            ASSERT_EQ(run_pictool("export " + program_name(program) + " " + set + " " + scratch.at("shown.gif")).status, 0);
            std::vector<std::vector<uint8_t>> shown = gif_colours(scratch.at("shown.gif"));
            ASSERT_EQ(shown.size(), static_cast<size_t>(count));
            for (int k = 0; k < count; ++k)
                EXPECT_EQ(colour_at(shown[k], 160, 100), entry_colour(frame_entry(k * kind.frames / count))) << "frame " << k;

            ToolRun refused = run_pictool("import --fit none --frames exact " + program_name(program) + " " + gif + " " +
                                          scratch.at("none"));
            EXPECT_EQ(refused.status, 1) << refused.output;
            std::string says = kind.frames != count ? name + " has " + std::to_string(kind.frames) + " frames, " +
                                                          program_name(program) + " has " + std::to_string(count)
                                                    : name + " is " + std::to_string(kind.width) + "x" +
                                                          std::to_string(kind.height) + ", the picture must be 320x200";
            EXPECT_NE(refused.output.find(says), std::string::npos) << refused.output;
        }
    }
    EXPECT_FALSE(fs::exists(scratch.at("none")));
}

// Frames are taken by their delays: a last frame that lasts seven times as
// long as each of the two before it is shown in most of the set's frames.
// --fit fill crops the sides, --fit stretch fills the screen whatever the
// shape: the backdrop (anim3's first frame, rows 57 to 199) tells where
// the picture's transparent border went.
TEST(PictoolImport, FramesAreTakenByTheirDelaysAndTheFitIsTheOneAskedFor) {
    FixtureDir scratch(false);
    std::string gif = coloured_gif(scratch, "slow.gif", 40, 20, 3, {10, 10, 70});
    struct Place {
        int x, y, entry;
    };
    struct Case {
        std::string options;
        std::string says;
        std::vector<Place> backdrop;
    };
    // By 8 to 320 x 160 from row 20, its bottom border in rows 172 to 179;
    // by 10 to 400 x 200 from column -40; to 320 x 200, the borders at the
    // screen's edges.
    const Case cases[] = {
        {"", "scaled 40 \u00d7 20 by 8 to 320 \u00d7 160, centred", {{160, 175, 0}, {160, 185, 0}, {8, 100, 6}}},
        {"--fit fill ", "scaled 40 \u00d7 20 by 10 to 400 \u00d7 200, cropped to its middle 320 \u00d7 200",
         {{160, 175, 6}, {0, 100, 6}, {160, 195, 0}}},
        {"--fit stretch ", "stretched 40 \u00d7 20 to 320 \u00d7 200", {{160, 175, 6}, {0, 100, 0}, {160, 199, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ToolRun run = run_pictool("import " + c.options + "anim3 " + gif + " " + scratch.at("set"));
        ASSERT_EQ(run.status, 0) << run.output;
        for (const std::string& line : {c.says, std::string("3 frames to 9, by their delays: 1, 2, 3, 3, 3, 3, 3, 3, 3")})
            EXPECT_NE(run.output.find("\n  " + line + "\n"), std::string::npos) << line << " not in: " << run.output;
        ASSERT_EQ(run_pictool("export anim3 " + scratch.at("set") + " " + scratch.at("shown.gif")).status, 0);
        std::vector<std::vector<uint8_t>> shown = gif_colours(scratch.at("shown.gif"));
        ASSERT_EQ(shown.size(), 9u);
        const int picks[9] = {0, 1, 2, 2, 2, 2, 2, 2, 2};
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(colour_at(shown[k], 160, 100), entry_colour(frame_entry(picks[k]))) << "frame " << k;
        std::vector<uint8_t> backdrop = read_bytes(scratch.at("set/BCYLS.img"));
        for (const Place& p : c.backdrop)
            EXPECT_EQ(backdrop.at((p.y - 57) * 320 + p.x), p.entry) << "backdrop at " << p.x << "," << p.y;
    }
}

// A folder of PNG frames of another size, and a backdrop of its own: the
// frames are fitted over the backdrop, and the set's frames that are taken
// are named in the report by their files.
TEST(PictoolImport, AFolderOfPngFramesOfAnotherSizeIsFittedOverItsBackdrop) {
    FixtureDir scratch(false);
    std::string source = scratch.at("frames");
    fs::create_directory(source);
    std::vector<uint8_t> palette = palette_colours(start_scheme);
    std::string error;
    // 18 frames of 64 x 40 (by 5 to 320 x 200), numbered from 1.
    for (int f = 0; f < 18; ++f)
        ASSERT_TRUE(write_png(source + "/f" + std::to_string(f + 1) + ".png", 64, 40,
                              std::vector<uint8_t>(64 * 40, static_cast<uint8_t>(frame_entry(f))), palette, &error))
            << error;
    // A backdrop of half the screen's size, by 2.
    ASSERT_TRUE(write_png(source + "/backdrop.png", 160, 100, std::vector<uint8_t>(160 * 100, 200), palette, &error));
    ToolRun run = run_pictool("import anim1 " + source + " " + scratch.at("set"));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const std::string& line :
         {std::string("frames: scaled 64 \u00d7 40 by 5 to 320 \u00d7 200"), std::string("backdrop: scaled 160 \u00d7 100 by 2 to 320 \u00d7 200"),
          std::string("18 frames to 9: every 2nd")})
        EXPECT_NE(run.output.find("\n  " + line + "\n"), std::string::npos) << line << " not in: " << run.output;
    // Outside the layers the frames are lost, named by their files.
    EXPECT_NE(run.output.find("    f1.png to f17.png: "), std::string::npos) << run.output;
    EXPECT_EQ(read_bytes(scratch.at("set/rballst.img")), std::vector<uint8_t>(64000, 200));
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(read_bytes(scratch.at("set/RBALL" + std::to_string(k) + ".img")),
                  std::vector<uint8_t>(298 * 65, static_cast<uint8_t>(frame_entry(2 * k))))
            << k;
}

// --- what import tells --------------------------------------------------------

// The entry of scheme 4's palette nearest to nothing: a colour that no
// entry has.
bool in_palette(const std::vector<uint8_t>& colours, uint8_t r, uint8_t g, uint8_t b) {
    for (size_t e = 0; e < 256; ++e)
        if (colours[e * 3] == r && colours[e * 3 + 1] == g && colours[e * 3 + 2] == b) return true;
    return false;
}

// anim2 draws its backdrop in rows 79 to 198 and each frame in
// (110,25)-(210,170).  A sky above the backdrop shows only where the frames
// are drawn, and a ball that rolls out of them is cut off, the backdrop
// showing instead: the report names both places, frame by frame.
TEST(PictoolImport, TheReportNamesThePixelsLostOutsideTheAreasTheProgramDraws) {
    FixtureDir scratch(false);
    std::vector<uint8_t> palette = palette_colours(start_scheme);
    // 0 black, 1 a sky of no palette colour, 2 the ball (recolourable), 3
    // the ground (green).
    std::vector<uint8_t> colours = {0, 0, 0, 0, 0, 200};
    colours.insert(colours.end(), &palette[130 * 3], &palette[130 * 3 + 3]);
    colours.insert(colours.end(), &palette[60 * 3], &palette[60 * 3 + 3]);
    ASSERT_FALSE(in_palette(palette, 0, 0, 200));
    const int frames = 18;
    std::vector<GifFrame> show;
    for (int f = 0; f < frames; ++f) {
        GifFrame frame{0, 0, 320, 200, std::vector<uint8_t>(64000, 0)};
        for (int y = 0; y < 199; ++y)
            for (int x = 0; x < 320; ++x) frame.indices[y * 320 + x] = y < 79 ? 1 : 3;
        for (int y = 100; y < 110; ++y)
            for (int x = 150 + 5 * f; x < 170 + 5 * f; ++x) frame.indices[y * 320 + x] = 2;
        show.push_back(frame);
    }
    std::string error;
    ASSERT_TRUE(write_gif_frames(scratch.at("roll.gif"), 320, 200, colours, show, &error)) << error;

    ToolRun run = run_pictool("import anim2 " + scratch.at("roll.gif") + " " + scratch.at("set"));
    ASSERT_EQ(run.status, 0) << run.output;
    // The sky outside the frames' area: 79 rows, less 54 of them 101 wide.
    const int sky = 320 * 79 - 54 * 101;
    std::vector<std::string> lines = {
        "  anim2 draws its backdrop MTORS.img in (0,79)-(319,198), then each frame's MTORn.img in (110,25)-(210,170); "
        "the rest of the screen stays black",
        "    frames 1 to 18: " + std::to_string(sky * frames) + " pixels in (0,0)-(319,78), where the screen stays black",
        // Inside the frames' area the sky is drawn, through the nearest blue.
        "  1 colour had no exact entry and took the nearest: 1 (" + std::to_string(54 * 101 * frames) +
            " pixels) to blue 0-35",
    };
    int ball = 0;
    for (int f = 0; f < frames; ++f) {
        int first = std::max(211, 150 + 5 * f), last = 169 + 5 * f;
        if (last < first) continue;
        ball += 10 * (last - first + 1);
        lines.push_back("    frame " + std::to_string(f + 1) + ": " + std::to_string(10 * (last - first + 1)) + " pixels in (" +
                        std::to_string(first) + ",100)-(" + std::to_string(last) +
                        ",109), where the backdrop shows instead");
    }
    ASSERT_GT(ball, 0);
    lines.push_back("  " + std::to_string(sky * frames + ball) +
                    " pixels lie outside these areas and are lost; redraw them inside to keep them:");
    for (const std::string& line : lines)
        EXPECT_NE(run.output.find("\n" + line + "\n"), std::string::npos) << line << "\nnot in:\n" << run.output;

    // A show that stays inside loses nothing: the samples' own export.
    ASSERT_EQ(run_pictool("export anim2 " + sample_folder(2) + " " + scratch.at("samples.gif")).status, 0);
    ToolRun inside = run_pictool("import anim2 " + scratch.at("samples.gif") + " " + scratch.at("set"));
    ASSERT_EQ(inside.status, 0) << inside.output;
    EXPECT_NE(inside.output.find("\n  no pixel lies outside these areas\n"), std::string::npos) << inside.output;
}

// A GIF of count full screens: one colour in the middle (at (150,100) to
// (159,109)), another everywhere else.
std::string two_colour_gif(const FixtureDir& scratch, const std::string& name, int count,
                           const std::vector<uint8_t>& middle, const std::vector<uint8_t>& rest) {
    std::vector<uint8_t> colours = rest;
    colours.insert(colours.end(), middle.begin(), middle.end());
    GifFrame frame{0, 0, 320, 200, std::vector<uint8_t>(64000, 0)};
    for (int y = 100; y < 110; ++y)
        for (int x = 150; x < 160; ++x) frame.indices[y * 320 + x] = 1;
    std::string error;
    EXPECT_TRUE(write_gif_frames(scratch.at(name), 320, 200, colours, std::vector<GifFrame>(count, frame), &error)) << error;
    return scratch.at(name);
}

// What the report says is what a user needs: colours of the main object's
// hue, a soft edge too, follow the colour keys, and only what recolours is
// counted so; a loss over the whole screen names no place; names with
// control characters are escaped; folders are made with their parents.
TEST(PictoolImport, TheReportTellsWhatAUserNeedsInWordsATerminalShows) {
    FixtureDir scratch(false);
    // A dark pinkish red, nearer magenta's entries than red's, but of a hue
    // nearer red's.
    const std::vector<uint8_t> edge = {128, 0, 60}, black = {0, 0, 0};
    std::string gif = two_colour_gif(scratch, "edge.gif", 9, edge, black);
    struct Case {
        std::string options;
        bool recolours;
        int count;
    };
    // The backdrop's 100 pixels of it take the nearest entry: magenta's,
    // which in scheme 5 is the recolourable ramp's first.
    const Case cases[] = {{"", true, 900}, {"--scheme 5 ", true, 1000}, {"--scheme 2 ", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ToolRun run = run_pictool("import " + c.options + "anim3 " + gif + " " + scratch.at("set"));
        ASSERT_EQ(run.status, 0) << run.output;
        int entry = read_bytes(scratch.at("set/BCYL0.img")).at((100 - 39) * 121 + 150 - 100);
        EXPECT_EQ(entry > 108 && entry < 144, c.recolours) << "entry " << entry;
        EXPECT_NE(run.output.find(", " + std::to_string(c.count) + " recolour with"), std::string::npos) << run.output;
    }
    // All black: entry 108 is black too, but it never recolours.
    ToolRun dark = run_pictool("import anim3 " + two_colour_gif(scratch, "dark.gif", 9, black, black) + " " +
                               scratch.at("set"));
    ASSERT_EQ(dark.status, 0) << dark.output;
    EXPECT_NE(dark.output.find("; 0 pixels had no exact colour, 0 recolour with the left and right keys\n"),
              std::string::npos)
        << dark.output;

    // anim4 has no backdrop: what is white outside its frames is lost all
    // over the screen, which names no place.
    ToolRun lost = run_pictool("import anim4 " + two_colour_gif(scratch, "white.gif", 36, black, {255, 255, 255}) +
                               " " + scratch.at("set4"));
    ASSERT_EQ(lost.status, 0) << lost.output;
    const int outside = 64000 - 101 * 101;
    EXPECT_NE(lost.output.find("\n    frames 1 to 36: " + std::to_string(36 * outside) +
                               " pixels, where the screen stays black\n"),
              std::string::npos)
        << lost.output;

    // Control characters, and folders made with their parents.
    const std::string odd = scratch.at("a\nb\x1b[31m");
    fs::copy_file(gif, odd + ".gif");
    ToolRun made = run_pictool("import anim3 '" + odd + ".gif' '" + odd + "/deeper/set'");
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_TRUE(fs::exists(odd + "/deeper/set/BCYLS.img"));
    const std::string shown = scratch.at("a\\nb\\e[31m");
    EXPECT_NE(made.output.find("files written to " + shown + "/deeper/set;"), std::string::npos) << made.output;
    EXPECT_EQ(made.output.find('\x1b'), std::string::npos) << made.output;
    ToolRun refused = run_pictool("import --fit '" + odd + "' anim3 '" + odd + ".gif' " + scratch.at("x"));
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_NE(refused.output.find("bad value '" + shown + "' for --fit"), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find('\x1b'), std::string::npos) << refused.output;
    refused = run_pictool("import --frames exact anim2 '" + odd + ".gif' " + scratch.at("x"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find(shown + ".gif has 9 frames"), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find('\x1b'), std::string::npos) << refused.output;
    // A folder made for an import that fails goes again, with its parents.
    ToolRun full = run_pictool_with_fsync_fault(3, "ENOSPC", "import anim3 " + gif + " " + scratch.at("new/deeper/set"));
    EXPECT_EQ(full.status, 1) << full.output;
    EXPECT_FALSE(fs::exists(scratch.at("new"))) << full.output;
}

// Frames smaller than the screen are drawn over what the frames before
// left: through a transparent index, and after a frame whose disposal
// restores the screen before it or clears its place to the background.
TEST(PictoolImport, AGifsFramesAreDrawnOverWhatTheFramesBeforeLeft) {
    // anim3's frames are cut at (100,39); its backdrop is frame 0's
    // (0,57)-(319,199).
    FixtureDir scratch(false);
    std::vector<uint8_t> palette = palette_colours(start_scheme);
    std::vector<uint8_t> colours;
    for (uint8_t entry : {5, 20, 60, 130}) colours.insert(colours.end(), &palette[entry * 3], &palette[entry * 3 + 3]);
    auto patch = [](int left, int top, uint8_t index, int disposal, int transparent = -1) {
        return GifFrame{left, top, 4, 4, std::vector<uint8_t>(16, index), disposal, transparent};
    };
    std::vector<GifFrame> show = {
        GifFrame{0, 0, 320, 200, std::vector<uint8_t>(64000, 1)},  // 20 everywhere
        patch(150, 100, 2, DISPOSE_PREVIOUS),                      // 60, then gone again
        patch(150, 100, 3, DISPOSE_BACKGROUND),                    // 130, then the background, 5
        patch(150, 100, 3, DISPOSE_DO_NOT, 3),                     // all transparent
        patch(160, 100, 2, DISPOSE_DO_NOT),                        // 60, and it stays
    };
    for (int f = 5; f < 9; ++f) show.push_back(patch(0, 0, 1, DISPOSE_DO_NOT));
    std::string error;
    ASSERT_TRUE(write_gif_frames(scratch.at("patches.gif"), 320, 200, colours, show, &error)) << error;
    ToolRun run = run_pictool("import anim3 " + scratch.at("patches.gif") + " " + scratch.at("set"));
    ASSERT_EQ(run.status, 0) << run.output;

    auto at = [&](int frame, int x, int y) {
        std::vector<uint8_t> layer = read_bytes(scratch.at("set/BCYL" + std::to_string(frame) + ".img"));
        return static_cast<int>(layer.at((y - 39) * 121 + x - 100));
    };
    struct Case {
        int frame, x, y, entry;
    };
    const Case cases[] = {
        {0, 150, 100, 20}, {1, 150, 100, 60}, {1, 154, 100, 20}, {2, 150, 100, 130}, {3, 150, 100, 5},
        {3, 153, 103, 5},  {3, 160, 100, 20}, {4, 150, 100, 5},  {4, 160, 100, 60},  {8, 163, 103, 60},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.frame, c.x, c.y), c.entry) << "frame " << c.frame << " at " << c.x << "," << c.y;
    EXPECT_EQ(read_bytes(scratch.at("set/BCYLS.img")), std::vector<uint8_t>(320 * 143, 20));
}

// --- all or nothing -------------------------------------------------------------

// A GIF of anim1's nine frames, each screen of one palette entry: a set
// that no file of the samples is like.
std::string plain_show(const FixtureDir& scratch, uint8_t entry) {
    std::vector<uint8_t> palette = palette_colours(start_scheme);
    std::vector<uint8_t> colours(&palette[entry * 3], &palette[entry * 3 + 3]);
    colours.resize(6, 0);
    std::string path = scratch.at("plain" + std::to_string(entry) + ".gif");
    std::string error;
    EXPECT_TRUE(write_gif_frames(path, 320, 200, colours, std::vector<GifFrame>(9, {0, 0, 320, 200, std::vector<uint8_t>(64000, 0)}),
                                 &error))
        << error;
    return path;
}

// An import that cannot write every file, or is stopped by a signal on its
// way, leaves the set that was there whole and says so; a folder it made
// goes again.
TEST(PictoolImport, AnImportThatFailsOrIsStoppedLeavesTheOldSetWhole) {
    FixtureDir scratch(false);
    const std::string set = scratch.at("set"), made = scratch.at("made");
    fs::copy(sample_folder(1), set);
    std::vector<std::string> names = load_order(expected_set(1));
    std::vector<std::vector<uint8_t>> before;
    for (const std::string& name : names) before.push_back(read_bytes(set + "/" + name));
    std::string show = plain_show(scratch, 200);
    const std::string kept = "; the set in " + set + " is as it was";
    bool root = geteuid() == 0;

    struct Case {
        const char* what;
        std::function<void()> spoil, mend;  // before the run, and after it
        std::function<ToolRun(const std::string& arguments)> run;
        std::string folder;
        int status;
        std::string says;
    };
    auto plain = [](const std::string& arguments) { return run_pictool(arguments); };
    auto fault = [](int at, const char* kind) {
        return [at, kind](const std::string& arguments) { return run_pictool_with_fsync_fault(at, kind, arguments); };
    };
    auto nothing = [] {};
    const std::string fifth = set + "/RBALL4.img";
    const Case cases[] = {
        {"a folder in the place of the tenth file", [&] { fs::remove(fifth); fs::create_directory(fifth); },
         [&] { fs::remove(fifth); write_bytes(fifth, before[9]); }, plain, set, 1,
         "cannot write " + fifth + ": it is a folder" + kept},
        {"a file size limit", nothing, nothing,
         [](const std::string& arguments) { return run_pictool_with_file_limit(32768, arguments); }, set, 1,
         "cannot write " + set + "/rballst.img: File too large" + kept},
        {"a full disk at the fifth file", nothing, nothing, fault(5, "ENOSPC"), set, 1,
         "cannot write " + set + "/rrball1.img: No space left on device" + kept},
        {"SIGTERM at the fifth file", nothing, nothing, fault(5, "SIGTERM"), set, 143,
         "pictool: stopped by a signal before " + set + " was written; it is as it was"},
        {"SIGINT at the last file", nothing, nothing, fault(19, "SIGINT"), set, 130,
         "pictool: stopped by a signal before " + set + " was written; it is as it was"},
        {"a full disk in a new folder", nothing, nothing, fault(12, "ENOSPC"), made, 1,
         "No space left on device; " + made + " was not made"},
        {"SIGTERM in a new folder", nothing, nothing, fault(3, "SIGTERM"), made, 143,
         "stopped by a signal before " + made + " was written"},
        // Root writes wherever it likes.
        {"a read-only tenth file", [&] { fs::permissions(fifth, fs::perms::owner_read); },
         [&] { fs::permissions(fifth, fs::perms::owner_read | fs::perms::owner_write); }, plain, root ? "" : set, 1,
         "cannot write " + fifth + ": Permission denied" + kept},
        {"a read-only folder", [&] { fs::permissions(set, fs::perms::owner_read | fs::perms::owner_exec); },
         [&] { fs::permissions(set, fs::perms::owner_all); }, plain, root ? "" : set, 1, "Permission denied" + kept},
    };
    for (const Case& c : cases) {
        if (c.folder.empty()) continue;
        SCOPED_TRACE(c.what);
        c.spoil();
        ToolRun run = c.run("import anim1 " + show + " " + c.folder);
        c.mend();
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(read_bytes(set + "/" + names[i]), before[i]) << names[i];
        EXPECT_EQ(names_besides(set, names), std::vector<std::string>());
        EXPECT_FALSE(fs::exists(made));
    }

    // Without a fault the same import replaces every file.
    ToolRun run = run_pictool("import anim1 " + show + " " + set);
    ASSERT_EQ(run.status, 0) << run.output;
    for (size_t i = 0; i < names.size(); ++i) EXPECT_NE(read_bytes(set + "/" + names[i]), before[i]) << names[i];
    EXPECT_EQ(read_bytes(set + "/rballst.img"), std::vector<uint8_t>(64000, 200));
    EXPECT_EQ(names_besides(set, names), std::vector<std::string>());
}

// The files of a set in load order.
std::vector<std::vector<uint8_t>> set_bytes(const std::string& folder, const std::vector<std::string>& names) {
    std::vector<std::vector<uint8_t>> bytes;
    for (const std::string& name : names) bytes.push_back(fs::exists(folder + "/" + name) ? read_bytes(folder + "/" + name) : std::vector<uint8_t>());
    return bytes;
}

// A kill at any rename of an import leaves the old set, or a journal from
// which pictool check finishes the new one; never a mix, and no temporary
// file once check has been.  The next import removes the temporaries of a
// killed one too.
TEST(PictoolImport, AKillAtAnyRenameLeavesTheOldSetOrTheNewOne) {
    if (run_pictool_killed_at_rename(1, "info anim1").status != 0) GTEST_SKIP() << "strace cannot trace here";
    FixtureDir scratch(false);
    const std::string set = scratch.at("set"), fresh = scratch.at("fresh");
    std::vector<std::string> names = load_order(expected_set(1));
    std::string show = plain_show(scratch, 200);
    ASSERT_EQ(run_pictool("import anim1 " + show + " " + fresh).status, 0);
    const auto old_set = set_bytes(sample_folder(1), names), new_set = set_bytes(fresh, names);
    ASSERT_NE(old_set, new_set);
    int finished_at = 0;
    for (int n = 1; n <= 100 && finished_at == 0; ++n) {
        SCOPED_TRACE("killed at rename " + std::to_string(n));
        fs::remove_all(set);
        fs::copy(sample_folder(1), set);
        ToolRun run = run_pictool_killed_at_rename(n, "import anim1 " + show + " " + set);
        if (run.status == 0) {
            finished_at = n;
            EXPECT_EQ(set_bytes(set, names), new_set);
            break;
        }
        ASSERT_EQ(run.status, 137) << run.output;
        auto left = set_bytes(set, names);
        bool journal = fs::exists(set + "/.pictool-import");
        if (!journal) {
            EXPECT_EQ(left, old_set) << "no journal, yet the set is not the old one";
        }
        ToolRun check = run_pictool("check anim1 " + set);
        EXPECT_EQ(check.status, 0) << check.output;
        if (journal) {
            EXPECT_NE(check.output.find(set + " held a set stopped between its renames"), std::string::npos)
                << check.output;
        }
        EXPECT_EQ(set_bytes(set, names), journal ? new_set : old_set) << check.output;
        EXPECT_EQ(names_besides(set, names), std::vector<std::string>()) << check.output;
    }
    // The journal's rename and one for each file.
    EXPECT_EQ(finished_at, 1 + static_cast<int>(names.size()) + 1);

    // Killed before the journal, temporaries stay until the next import.
    fs::remove_all(set);
    fs::copy(sample_folder(1), set);
    ASSERT_EQ(run_pictool_killed_at_rename(1, "import anim1 " + show + " " + set).status, 137);
    ASSERT_NE(names_besides(set, names), std::vector<std::string>());
    ToolRun next = run_pictool("import anim1 " + plain_show(scratch, 120) + " " + set);
    ASSERT_EQ(next.status, 0) << next.output;
    EXPECT_NE(next.output.find("temporary files that a stopped import had left in " + set), std::string::npos)
        << next.output;
    EXPECT_EQ(names_besides(set, names), std::vector<std::string>());
    EXPECT_EQ(read_bytes(set + "/rballst.img"), std::vector<uint8_t>(64000, 120));
}

// Imports into one folder take turns: one that finds the folder locked
// waits and says so, and after two at once the set is one of theirs, whole.
TEST(PictoolImport, TwoImportsIntoOneFolderLeaveOneWholeSet) {
    FixtureDir scratch(false);
    const std::string set = scratch.at("set");
    std::vector<std::string> names = load_order(expected_set(1));
    const std::string first = plain_show(scratch, 120), second = plain_show(scratch, 200);
    ASSERT_EQ(run_pictool("import anim1 " + first + " " + scratch.at("first")).status, 0);
    ASSERT_EQ(run_pictool("import anim1 " + second + " " + scratch.at("second")).status, 0);
    const auto first_set = set_bytes(scratch.at("first"), names), second_set = set_bytes(scratch.at("second"), names);

    // Held by another, the lock makes both wait until it goes.
    fs::create_directory(set);
    // Not handed to the tools started: a lock is shared by every copy.
    int held = open(set.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    int a = start_pictool("import anim1 " + first + " " + set, scratch.at("a.txt"));
    int b = start_pictool("import anim1 " + second + " " + set, scratch.at("b.txt"));
    const std::string waiting = "pictool: waiting for another import into " + set + " to end";
    auto says_waiting = [&](const std::string& path) {
        if (!fs::exists(path)) return false;
        std::vector<uint8_t> said = read_bytes(path);
        return std::string(said.begin(), said.end()).find(waiting) != std::string::npos;
    };
    // Waits on the condition; a run that never gets there is ended by the
    // test's own time limit.
    while (!says_waiting(scratch.at("a.txt")) || !says_waiting(scratch.at("b.txt"))) usleep(10000);
    EXPECT_EQ(names_besides(set, {}), std::vector<std::string>()) << "written while the lock was held";
    close(held);
    EXPECT_EQ(wait_pictool(a), 0);
    EXPECT_EQ(wait_pictool(b), 0);
    auto got = set_bytes(set, names);
    EXPECT_TRUE(got == first_set || got == second_set) << "a mixed set";
    EXPECT_EQ(names_besides(set, names), std::vector<std::string>());

    // Started together, again and again.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int x = start_pictool("import anim1 " + first + " " + set, scratch.at("x.txt"));
        int y = start_pictool("import anim1 " + second + " " + set, scratch.at("y.txt"));
        EXPECT_EQ(wait_pictool(x), 0);
        EXPECT_EQ(wait_pictool(y), 0);
        got = set_bytes(set, names);
        EXPECT_TRUE(got == first_set || got == second_set) << "a mixed set";
        EXPECT_EQ(names_besides(set, names), std::vector<std::string>());
    }
}

// An input that import would replace, by its own name or through a link,
// is refused before anything is written, as to-png refuses it.
TEST(PictoolImport, AnImportThatWouldReplaceItsInputIsRefused) {
    FixtureDir scratch(false);
    const std::string set = scratch.at("set"), frames = scratch.at("frames");
    fs::copy(sample_folder(1), set);
    std::string show = plain_show(scratch, 120);
    // The GIF named like the set's backdrop, in the set.
    fs::copy_file(show, set + "/rballst.img", fs::copy_options::overwrite_existing);
    const std::vector<uint8_t> gif = read_bytes(show);
    // A set file that is a link to one of the source's frames.
    fs::create_directory(frames);
    for (int f = 0; f < 9; ++f) {
        ToolRun png = run_pictool("export --frame " + std::to_string(f) + " anim1 " + sample_folder(1) + " " + frames +
                                  "/f" + std::to_string(f) + ".png");
        ASSERT_EQ(png.status, 0) << png.output;
    }
    std::string linked = scratch.at("linked");
    fs::create_directory(linked);
    fs::create_symlink(frames + "/f3.png", linked + "/RBALL3.img");
    const std::vector<uint8_t> f3 = read_bytes(frames + "/f3.png");
    struct Case {
        std::string arguments;
        std::string says;
    };
    const Case cases[] = {
        {"import anim1 " + set + "/rballst.img " + set, set + "/rballst.img is the input " + set + "/rballst.img"},
        {"import anim1 " + frames + " " + linked, linked + "/RBALL3.img is the input " + frames + "/f3.png"},
        {"import --preview " + show + " anim1 " + show + " " + scratch.at("out"), show + " is the input " + show},
        {"import --preview " + scratch.at("show.png") + " anim1 " + show + " " + scratch.at("out"),
         "the preview must be a .gif file"},
    };
    for (const Case& c : cases) {
        ToolRun run = run_pictool(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << ": " << run.output;
    }
    EXPECT_EQ(read_bytes(set + "/rballst.img"), gif);
    EXPECT_EQ(read_bytes(frames + "/f3.png"), f3);
    EXPECT_EQ(read_bytes(show), gif);
    EXPECT_FALSE(fs::exists(scratch.at("out")));
}

// --preview writes the result as export writes it; without it, the report
// tells how to see it.
TEST(PictoolImport, ThePreviewIsTheShowAsExportWritesIt) {
    FixtureDir scratch(false);
    ASSERT_EQ(run_pictool("export --scheme 2 anim4 " + sample_folder(4) + " " + scratch.at("green.gif")).status, 0);
    const std::string set = scratch.at("set"), preview = scratch.at("preview.gif");
    ToolRun run = run_pictool("import --scheme 2 --preview " + preview + " anim4 " + scratch.at("green.gif") + " " + set);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("preview written to " + preview + ", as 'pictool export anim4 " + set + " " + preview +
                              "' writes it"),
              std::string::npos)
        << run.output;
    ASSERT_EQ(run_pictool("export anim4 " + set + " " + scratch.at("export.gif")).status, 0);
    EXPECT_EQ(read_bytes(preview), read_bytes(scratch.at("export.gif")));

    ToolRun plain = run_pictool("import --scheme 2 anim4 " + scratch.at("green.gif") + " " + set);
    ASSERT_EQ(plain.status, 0) << plain.output;
    EXPECT_NE(plain.output.find("to see it: pictool export anim4 " + set + " FILE.gif, or anim4 --dir " + set),
              std::string::npos)
        << plain.output;
}

}  // namespace
