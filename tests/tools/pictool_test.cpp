// pictool_test.cpp -- the picture tool as a user runs it: each command's
// main path and its errors, on scratch copies of the rendered samples.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include "tests/support/expected_screen.h"
#include "tests/support/expected_sets.h"
#include "tests/support/fixture_dir.h"
#include "tests/support/picture_files.h"
#include "tests/tools/tool_helpers.h"
#include "import/picture_io.h"
#include "import/set_files.h"

namespace {

namespace fs = std::filesystem;

// Ties the tests to a scratch folder. Google Test builds a new fixture object for each test, so
// scratch is constructed anew each time and a test must make its own inputs. The usual course is
// to put files there, start the tool through run_pictool, and then look at the exit status, the
// text it printed and the files it left or did not leave.
class Pictool : public testing::Test {
protected:
    // Gives a path and makes nothing there: tests rely on at("out.png") not existing until the
    // tool writes it, and on at("nowhere") naming a folder that is missing.
    std::string at(const std::string& name) const { return scratch.at(name); }

    // A copy of a program's samples in scratch/animN.
    std::string copy_samples(uint8_t program) const {
        // std::to_string takes the uint8_t as an int, so program 3 gives "anim3" and not a control
        // character. The plain fs::copy below makes the folder and throws if a file of the same
        // name is already there, so a test that copies one program twice must remove the first
        // copy before the second.
        std::string folder = at("anim" + std::to_string(program));
        fs::copy(sample_folder(program), folder);
        return folder;
    }

    // Declared as a member so that its lifetime is that of the test object: paths from at() stay
    // usable through the whole test body.
    FixtureDir scratch{false};
};

// The channels are int rather than uint8_t so that a stream prints them as numbers; bytes would
// come out as characters.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Google Test finds this through the argument's namespace and uses it when an EXPECT_EQ of two
// colours fails, which then reads (0,0,255) instead of a dump of raw bytes.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// An image file of any size as 8-bit red, green, blue.
bool read_png(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgb, std::string* error) {
    // The outputs are set after the read has succeeded and are left alone on failure. Callers
    // therefore assert the result before they use width, height or rgb, since the two ints start
    // out uninitialised in the tests.
    Image image;
    if (!read_image(path, 0, 0, &image, error)) return false;
    *width = image.width;
    *height = image.height;
    *rgb = std::move(image.rgb);
    return true;
}

// Pixels lie row by row, three bytes each, with no padding. In a picture 4 wide, x = 1 and y = 1
// give (1 * 4 + 1) * 3 = 15, the red byte of pixel 5. There is no range check, so x must be below
// width and y below the picture's height.
Rgb png_pixel(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    size_t k = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[k], rgb[k + 1], rgb[k + 2]};
}

// Looks up one entry in the scheme's table of three bytes per entry, so entry 118 starts at byte
// 354. Tests compare through this when two different indices may rightly stand for one colour, as
// entries 0 and 108 do with black.
Rgb entry_colour(ColourScheme scheme, uint8_t entry) {
    std::vector<uint8_t> colours = palette_colours(scheme);
    return {colours[entry * 3], colours[entry * 3 + 1], colours[entry * 3 + 2]};
}

// The file cut to its first size bytes.
void truncate_file(const std::string& path, size_t size) {
    // Reads the whole file, cuts the bytes in memory and writes them back under the same name. A
    // size above the present length would pad with zeros instead, so callers pass a smaller one; 0
    // leaves an empty file in place, which the tool must tell apart from a missing one.
    std::vector<uint8_t> bytes = read_bytes(path);
    bytes.resize(size);
    write_bytes(path, bytes);
}

// --- usage ------------------------------------------------------------------

TEST_F(Pictool, AnswersHelpAndRejectsBadCommandLines) {
    // One command line with the exit status it must give and a piece of text that must appear
    // somewhere in the output.
    struct Case {
        std::string arguments;
        int status;
        std::string says;
    };
    // Status 0 is for help, 2 for a command line that is refused, 1 for a file that fails. The row
    // with "--" shows the border: the name after it begins with a hyphen but counts as an operand,
    // so the run gets as far as reading and ends with 1. Option names may be shortened while they
    // stay unique: --sc can only be --scheme, but --s also fits --size.
    const Case cases[] = {
        {"--help", 0, "usage: pictool COMMAND"},
        {"-h check", 0, "usage: pictool COMMAND"},
        {"check --help", 0, "usage: pictool check PROGRAM FOLDER\n"},
        {"help from-png", 0, "usage: pictool from-png [--scheme N]"},
        {"", 2, "no command given"},
        {"--bogus check", 2, "unrecognized option '--bogus'"},
        {"frobnicate", 2, "unknown command 'frobnicate'"},
        {"frobnicate --help", 2, "unknown command 'frobnicate'"},
        {"help to-png from-png", 2, "help needs at most one COMMAND"},
        {"help frobnicate", 2, "unknown command 'frobnicate'"},
        {"to-png a.img b.png", 2, "give either --program or --size"},
        {"to-png --program anim1 --size 2x2 a.img b.png", 2, "give either --program or --size"},
        {"to-png --scheme 8 --size 2x2 a.img b.png", 2, "bad value '8' for --scheme"},
        {"to-png --sc=8 --size=2x2 a.img b.png", 2, "bad value '8' for --scheme"},
        {"to-png --s 2x2 a.img b.png", 2, "option '--s' is ambiguous; possibilities: '--scheme' '--size'"},
        {"to-png --size 321x2 a.img b.png", 2, "bad value '321x2' for --size"},
        {"to-png --program anim9 a.img b.png", 2, "bad value 'anim9' for --program"},
        {"to-png --frame 1 --size 2x2 a.img b.png", 2, "unrecognized option '--frame'"},
        {"to-png --size 2x2 a.img", 2, "to-png needs IN.img and OUT.png"},
        {"to-png --size 2x2 -x a.img b.png", 2, "invalid option -- 'x'"},
        {"to-png --size 2x2 -- -none.img b.png", 1, "cannot read -none.img"},
        {"from-png --size", 2, "option '--size' requires an argument"},
        {"check anim5 .", 2, "unknown program 'anim5'"},
        {"export --stretch=yes anim1 . out.png", 2, "option '--stretch' doesn't allow an argument"},
        {"export anim1 . out.bmp", 2, "must be a .gif or a .png"},
        {"export --frame 9 anim1 . out.png", 2, "anim1 has frames 0 to 8"},
        {"export --frame 1 anim1 . out.gif", 2, "--frame is for a .png output"},
    };
    for (const Case& c : cases) {
        ToolRun run = run_pictool(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << " said: " << run.output;
        // A command line the tool does not take gets one line and the hint,
        // as the window programs answer one.
        if (c.status != 2) continue;
        // If the output has no newline, find gives npos and adding 1 wraps to 0, so first is empty
        // and the prefix check below fails as it should.
        std::string first = run.output.substr(0, run.output.find('\n') + 1);
        // rfind with position 0 can match at the start alone, which makes this a test for a
        // prefix.
        EXPECT_EQ(first.rfind("pictool: ", 0), 0u) << run.output;
        // The rest must equal the hint exactly, so a second line of complaint or a usage text
        // printed after the message fails the test.
        EXPECT_EQ(run.output.substr(first.size()), "Try 'pictool --help' for more information.\n") << c.arguments;
    }
}

// The help comes from the table of commands: each command there has its
// own, and the whole help names them all.
TEST_F(Pictool, EveryCommandHasItsHelp) {
    // The command names below are written out by hand, so a command added to the tool is not
    // covered here until its name joins the list.
    ToolRun all = run_pictool("--help");
    ASSERT_EQ(all.status, 0) << all.output;
    for (const char* command : {"to-png", "from-png", "check", "export", "info", "import", "help"}) {
        // The newline, two spaces and trailing space pin the match to the command's own row in the
        // list; a mention in running text does not count.
        EXPECT_NE(all.output.find(std::string("\n  ") + command + " "), std::string::npos) << command;
        ToolRun one = run_pictool(std::string(command) + " --help");
        EXPECT_EQ(one.status, 0) << command;
        EXPECT_EQ(one.output.rfind(std::string("usage: pictool ") + command + " ", 0), 0u) << one.output;
        // "Commands:" heads the list in the whole help, so finding it here would mean that the
        // tool answered with the general text and not with that of the one command.
        EXPECT_EQ(one.output.find("Commands:"), std::string::npos) << one.output;
    }
    std::istringstream lines(all.output);
    // No line of the whole help may pass 79 characters, which keeps it from wrapping on a terminal
    // of 80 columns. The help of the single commands is not measured.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

// --- to-png -----------------------------------------------------------------

TEST_F(Pictool, ToPngShowsEachIndexInTheSchemesColours) {
    // Nine bytes for a picture of 4x2: the ninth, 99, is surplus, and the run must succeed without
    // it. The first eight take in the object's entries 109, 113 and 143 and, around them, entries
    // that keep one colour in both schemes.
    write_bytes(at("strip.img"), {0, 35, 109, 113, 143, 251, 252, 200, 99});
    ASSERT_EQ(run_pictool("to-png --size 4x2 " + at("strip.img") + " " + at("red.png")).status, 0);
    ASSERT_EQ(run_pictool("to-png --scheme 2 --size 4x2 " + at("strip.img") + " " + at("green.png")).status, 0);

    // 6-bit values v shown as (v * 255 + 31) / 63: ramp(1) = 2 -> 8, ramp(5) = 9 -> 36.
    const Rgb red[8] = {{0, 0, 0},  {0, 0, 255},     {8, 0, 0}, {36, 0, 0},
                        {255, 0, 0}, {255, 255, 255}, {0, 0, 0}, {146, 146, 0}};
    // Against the red row only pixels 2 to 4 change, those of entries 109, 113 and 143; a scheme
    // that touched any other entry used here would show up. The 146 of entry 200 is the 6-bit
    // value 36: (36 * 255 + 31) / 63 = 9211 / 63, cut to 146.
    const Rgb green[8] = {{0, 0, 0},  {0, 0, 255},     {0, 8, 0}, {0, 36, 0},
                          {0, 255, 0}, {255, 255, 255}, {0, 0, 0}, {146, 146, 0}};
    int width, height;
    std::vector<uint8_t> rgb;
    std::string error;
    ASSERT_TRUE(read_png(at("red.png"), &width, &height, &rgb, &error)) << error;
    ASSERT_EQ(width, 4);
    ASSERT_EQ(height, 2);
    // k runs along the rows, so pixel 5 is at x = 5 % 4 = 1, y = 5 / 4 = 1.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(png_pixel(rgb, 4, k % 4, k / 4), red[k]) << "pixel " << k;
    ASSERT_TRUE(read_png(at("green.png"), &width, &height, &rgb, &error)) << error;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(png_pixel(rgb, 4, k % 4, k / 4), green[k]) << "pixel " << k;
}

// With --program the size is looked up by file name, and letter case must not matter: the backdrop
// is renamed to mtors.IMG and still has to come out as 320x120, while MTOR170.img is 101x146.
TEST_F(Pictool, ToPngTakesTheSizeFromTheProgramsFileName) {
    std::string folder = copy_samples(2);
    fs::rename(folder + "/MTORS.img", folder + "/mtors.IMG");
    for (const char* name : {"mtors.IMG", "MTOR170.img"}) {
        ToolRun run = run_pictool("to-png --program anim2 " + folder + "/" + name + " " + at("out.png"));
        ASSERT_EQ(run.status, 0) << run.output;
        int width, height;
        std::vector<uint8_t> rgb;
        std::string error;
        ASSERT_TRUE(read_png(at("out.png"), &width, &height, &rgb, &error)) << error;
        // The fifth letter tells the two names apart: S or s in the backdrop's name, the digit 1
        // in MTOR170.img. The comparisons bind tighter than || and that tighter than ?:, so the
        // whole test chooses the number.
        EXPECT_EQ(width, name[4] == 'S' || name[4] == 's' ? 320 : 101) << name;
        EXPECT_EQ(height, name[4] == 'S' || name[4] == 's' ? 120 : 146) << name;
    }
}

TEST_F(Pictool, ToPngRefusesShortMissingAndForeignFiles) {
    // One byte less than 101 * 101 = 10201, the smallest shortfall there can be. The tool must
    // refuse it before it creates out.png.
    write_bytes(at("TORR5.img"), std::vector<uint8_t>(10200, 1));
    ToolRun short_file = run_pictool("to-png --program anim4 " + at("TORR5.img") + " " + at("out.png"));
    EXPECT_EQ(short_file.status, 1);
    EXPECT_NE(short_file.output.find("holds 10200 bytes, 101x101 needs 10201"), std::string::npos) << short_file.output;
    EXPECT_FALSE(fs::exists(at("out.png")));

    ToolRun missing = run_pictool("to-png --size 2x2 " + at("none.img") + " " + at("out.png"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("cannot read"), std::string::npos) << missing.output;

    // TORR3.img does not exist in scratch either, yet the status is 2 and not 1: the name is
    // looked up in the program's set before the file is opened.
    ToolRun foreign = run_pictool("to-png --program anim4 " + at("TORR3.img") + " " + at("out.png"));
    EXPECT_EQ(foreign.status, 2);
    EXPECT_NE(foreign.output.find("'TORR3.img' is not a file of anim4"), std::string::npos) << foreign.output;
}

// --- from-png ---------------------------------------------------------------

TEST_F(Pictool, FromPngGivesBackThePicturesColours) {
    std::string folder = copy_samples(3);
    ASSERT_EQ(run_pictool("to-png --program anim3 " + folder + "/BCYL2.img " + at("cyl.png")).status, 0);
    ToolRun run = run_pictool("from-png --program anim3 " + at("cyl.png") + " " + at("BCYL2.img"));
    ASSERT_EQ(run.status, 0) << run.output;
    // 121x125 is the size of this frame, 15125 bytes. No pixel may be inexact, since the PNG was
    // written from the same colours that from-png matches against.
    EXPECT_NE(run.output.find("121x125, 0 pixels had no exact colour"), std::string::npos) << run.output;

    // Black stands in every ramp; otherwise the indices come back as they were.
    std::vector<uint8_t> original = read_bytes(folder + "/BCYL2.img"), back = read_bytes(at("BCYL2.img"));
    // Sizes are compared first because the loop below indexes both vectors by the length of the
    // original.
    ASSERT_EQ(back.size(), original.size());
    for (size_t k = 0; k < original.size(); ++k)
        ASSERT_EQ(entry_colour(start_scheme, back[k]), entry_colour(start_scheme, original[k])) << "pixel " << k;
}

TEST_F(Pictool, FromPngTakesTheNearestEntryAndCountsInexactPixels) {
    // A full table of 256 entries of three bytes, black but for the first four. It belongs to no
    // scheme, so each pixel has to be matched by its colour.
    std::vector<uint8_t> colours(768, 0);
    const uint8_t custom[4][3] = {{255, 0, 0}, {250, 0, 0}, {0, 0, 1}, {0, 255, 255}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) colours[i * 3 + c] = custom[i][c];
    std::string error;
    ASSERT_TRUE(write_png(at("odd.png"), 4, 1, {0, 1, 2, 3}, colours, &error)) << error;

    ToolRun run = run_pictool("from-png --size 4x1 " + at("odd.png") + " " + at("odd.img"));
    ASSERT_EQ(run.status, 0) << run.output;
    // Pure red and cyan have exact entries, 143 and 107. The other two pixels, red 250 and blue 1,
    // do not and make the count 2; blue 1 is nearest to black and takes entry 0.
    EXPECT_NE(run.output.find("2 pixels had no exact colour"), std::string::npos) << run.output;
    // 250 lies nearer 247 (ramp(34) = 61) than 255.
    EXPECT_EQ(read_bytes(at("odd.img")), (std::vector<uint8_t>{143, 142, 0, 107}));

}

// In every scheme but 4 the object's entries 109 to 143 share their colours
// with a fixed ramp; --shared tells which entry such a colour takes.  Black
// (entry 108 too) is the same in every scheme and takes entry 0 either way.
TEST_F(Pictool, FromPngKeepsASharedColourInTheObjectUnlessToldOtherwise) {
    // A row of pixels given by colour, with the indices expected when shared colours go to the
    // object and when they go to the fixed ramp.
    struct Case {
        int scheme;
        std::vector<uint8_t> rgb;  // one pixel each
        // Each number is the start of a ramp plus the step in it. The object's ramp starts at 108,
        // so steps 35 and 10 give 143 and 118; the green one starts at 36 and gives 71 and 46.
        // Scheme 4 expects the same in both lists because no fixed ramp holds its red.
        std::vector<uint8_t> object, fixed;
    };
    // ramp(10) = 18, shown as 73; ramp(35) = 63, shown as 255.
    const Case cases[] = {
        {2, {0, 255, 0, 0, 73, 0, 0, 0, 0}, {143, 118, 0}, {71, 46, 0}},
        {1, {0, 0, 255, 0, 0, 73}, {143, 118}, {35, 10}},
        {7, {255, 255, 255, 73, 73, 73}, {143, 118}, {251, 226}},
        {4, {255, 0, 0, 73, 0, 0}, {143, 118}, {143, 118}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scheme " + std::to_string(c.scheme));
        // Three bytes make a pixel, so the nine bytes of the first case are a picture of 3x1.
        int pixels = static_cast<int>(c.rgb.size() / 3);
        std::vector<uint8_t> indices(pixels);
        // Pixel p uses entry p of a colour table that is the case's own rgb bytes. The indices in
        // the PNG thus say nothing about the tool's entries, and the result can come from the
        // colours alone.
        for (int p = 0; p < pixels; ++p) indices[p] = static_cast<uint8_t>(p);
        std::string error;
        ASSERT_TRUE(write_png(at("shared.png"), pixels, 1, indices, c.rgb, &error)) << error;
        std::string size = " --size " + std::to_string(pixels) + "x1 ";
        // The empty string runs the command without the option and must behave as --shared object
        // does, which fixes the default.
        for (const char* shared : {"", "--shared object", "--shared fixed"}) {
            ToolRun run = run_pictool("from-png --scheme " + std::to_string(c.scheme) + " " + shared + size +
                                      at("shared.png") + " " + at("shared.img"));
            ASSERT_EQ(run.status, 0) << shared << ": " << run.output;
            EXPECT_NE(run.output.find("0 pixels had no exact colour"), std::string::npos) << run.output;
            // The conditional chooses the expected list, and the comparison with read_bytes is
            // made by the macro afterwards. shared.img is written again in each round, so the
            // bytes read are those of the latest run.
            EXPECT_EQ(read_bytes(at("shared.img")), std::string(shared) == "--shared fixed" ? c.fixed : c.object)
                << shared;
        }
    }
    // shared.png is left over from the loop and is wider than 1x1. Status 2 with a complaint about
    // --shared shows that the option's value is judged before the picture is looked at.
    ToolRun bad = run_pictool("from-png --shared both --size 1x1 " + at("shared.png") + " " + at("x.img"));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("bad value 'both' for --shared"), std::string::npos) << bad.output;
}

TEST_F(Pictool, FromPngChecksTheTargetSize) {
    std::string error;
    // A valid PNG in a known palette, so that the size, 3x1 where TORR0.img needs 101x101, is the
    // one thing to object to.
    ASSERT_TRUE(write_png(at("small.png"), 3, 1, {1, 2, 3}, palette_colours(4), &error)) << error;
    ToolRun wrong = run_pictool("from-png --program anim4 " + at("small.png") + " " + at("TORR0.img"));
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.output.find("is 3x1, the picture must be 101x101"), std::string::npos) << wrong.output;
    EXPECT_FALSE(fs::exists(at("TORR0.img")));

    // Nine bytes of plain text under a .png name: the tool has to judge by the content. The size
    // given is a legal one, so it cannot be the reason for the refusal.
    write_bytes(at("fake.png"), {'n', 'o', 't', ' ', 'p', 'n', 'g', '!', '!'});
    ToolRun fake = run_pictool("from-png --size 3x1 " + at("fake.png") + " " + at("x.img"));
    EXPECT_EQ(fake.status, 1);
    EXPECT_NE(fake.output.find("is not a PNG or GIF file"), std::string::npos) << fake.output;
}

// Every sample file, each in one of the schemes in turn: to-png, then
// from-png (with the scheme or without), gives the same bytes, the object
// in its recolourable entries included.
TEST_F(Pictool, EverySampleFileComesBackByteForByteInEveryScheme) {
    // Counts files over all four programs and drives both choices below. Schemes go round by seven
    // and the --scheme option by two; as 7 is odd, a scheme that came with the option at one turn
    // comes without it seven turns later, so fourteen files cover each pairing. Resetting turn for
    // each program would lose part of that.
    int turn = 0;
    for (uint8_t program = 1; program <= 4; ++program) {
        for (const SetFile& file : set_files(expected_set(program))) {
            std::string original = sample_folder(program) + "/" + file.name;
            int scheme = 1 + turn % 7;
            std::string picture = " --program anim" + std::to_string(program) + " ";
            std::string scheme_option = "--scheme " + std::to_string(scheme);
            ToolRun to = run_pictool("to-png " + scheme_option + picture + original + " " + at("round.png"));
            ASSERT_EQ(to.status, 0) << file.name << ": " << to.output;
            ToolRun back = run_pictool("from-png " + (turn % 2 == 0 ? scheme_option : "") + picture + at("round.png") +
                                       " " + at(file.name));
            ASSERT_EQ(back.status, 0) << file.name << ": " << back.output;
            // from-png must recognise the palette by itself in the odd turns, and must say the
            // same when the scheme was named.
            EXPECT_NE(back.output.find("the palette is that of scheme " + std::to_string(scheme)), std::string::npos)
                << back.output;
            // Bytes are compared here, not colours, which is the stricter test: entry 108 returned
            // as 0 would look the same on the screen but fail.
            EXPECT_EQ(read_bytes(at(file.name)), read_bytes(original)) << file.name << " in scheme " << scheme;
            ++turn;
        }
    }
}

// A GIF is read as its first picture; the GIF that export writes gives the
// screen of frame 0 back, index for index.
TEST_F(Pictool, FromPngReadsTheFirstPictureOfAGif) {
    // The export uses scheme 6 and from-png is not told so; the indices can match the expected
    // screen only if the palette is recognised.
    ASSERT_EQ(run_pictool("export --scheme 6 anim1 " + sample_folder(1) + " " + at("anim1.gif")).status, 0);
    ToolRun run = run_pictool("from-png --size 320x200 " + at("anim1.gif") + " " + at("screen.img"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("the palette is that of scheme 6"), std::string::npos) << run.output;
    EXPECT_EQ(read_bytes(at("screen.img")), screen_from_folder(expected_set(1), sample_folder(1), 0));

    // A named file of the program demands its own size. The exported GIF is a whole screen of
    // 320x200 while RBALL0.img is 298x65, so the tool must refuse and create nothing.
    ToolRun wrong = run_pictool("from-png --program anim1 " + at("anim1.gif") + " " + at("RBALL0.img"));
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.output.find("anim1.gif is 320x200, the picture must be 298x65"), std::string::npos)
        << wrong.output;
    EXPECT_FALSE(fs::exists(at("RBALL0.img")));
}

// --- inputs and outputs under faults -------------------------------------------

std::vector<uint8_t> big_endian(uint32_t value) {
    // Most significant byte first, the order PNG uses for its numbers: 102 becomes 0, 0, 0, 102.
    // Each cast keeps the low eight bits of the shifted value.
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}

// Adds one chunk in PNG's layout: length, type, data, checksum. The checksum is a true one, so a
// reader that turns the picture down does it for what the chunk holds and not for a broken frame
// around it.
void append_chunk(std::vector<uint8_t>* png, const char* type, const std::vector<uint8_t>& data) {
    // Takes the four letters of the type and leaves out the string's closing NUL. Type and data
    // are kept together because the checksum runs over both.
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    // The length counts the data alone, without type or checksum. For IEND the data is empty, the
    // length is 0 and the checksum covers just the four letters.
    std::vector<uint8_t> length = big_endian(static_cast<uint32_t>(data.size()));
    png->insert(png->end(), length.begin(), length.end());
    png->insert(png->end(), body.begin(), body.end());
    std::vector<uint8_t> crc = big_endian(static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    png->insert(png->end(), crc.begin(), crc.end());
}

// A small PNG whose header claims width x height, with image data that
// cannot be decoded: a reader that decodes before it checks the size says
// something else.
std::vector<uint8_t> png_claiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Width and height come first in the header data, and their values are free: no pixel data has
    // to back them, which lets a file of some 3000 bytes claim a million by a million.
    std::vector<uint8_t> header = big_endian(width);
    std::vector<uint8_t> h = big_endian(height);
    header.insert(header.end(), h.begin(), h.end());
    header.insert(header.end(), {8, 2, 0, 0, 0});
    append_chunk(&png, "IHDR", header);
    // The same byte 3000 times over, not a compressed stream. The header before it is sound, so
    // the size can be read while decoding must fail.
    append_chunk(&png, "IDAT", std::vector<uint8_t>(3000, 0xA5));
    append_chunk(&png, "IEND", {});
    return png;
}

// The same for a GIF whose first picture claims width x height, its pixels
// in codes of code_size bits (above 11 is no GIF).
std::vector<uint8_t> gif_claiming(uint16_t width, uint16_t height, uint8_t code_size = 8) {
    // GIF stores its numbers low byte first, the reverse of PNG: 101 becomes 101, 0. With 16 bits
    // the largest size is 65535.
    auto le = [](uint16_t v) { return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; };
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255, 0x2C, 0, 0, 0, 0};
    for (uint16_t v : {width, height})
        for (uint8_t b : le(v)) gif.push_back(b);
    // The last 255 is the length of the data block that follows and must agree with the 255 bytes
    // the next insert adds; the 0 after them ends the blocks. The layout is therefore whole and
    // the damage lies in the codes.
    gif.insert(gif.end(), {0, code_size, 255});
    gif.insert(gif.end(), 255, 0x5A);
    gif.insert(gif.end(), {0, 0x3B});
    return gif;
}

// Damaged files the fuzzer of the readers has met: each is a failure with
// a message, as any other bad input.
TEST_F(Pictool, FromPngTurnsDamagedFilesAwayWithAMessage) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string says;
    };
    // The signature takes 8 bytes and the header chunk 4 + 4 + 13 + 4 = 25, so a cut at 40 keeps
    // the whole header and 7 bytes of the next chunk. The claimed size is the right one, which
    // lets the tool get past its size check.
    std::vector<uint8_t> cut = png_claiming(101, 101);
    cut.resize(40);
    const Case cases[] = {
        {"a GIF with codes of 12 bits", gif_claiming(101, 101, 12), "cannot read " + at("bad.png") + ": "},
        {"a GIF of the right size with damaged pixels", gif_claiming(101, 101), "cannot read " + at("bad.png") + ": "},
        {"a PNG cut short in its image data", cut, "cannot read " + at("bad.png") + ": "},
        {"a PNG of the right size with damaged pixels", png_claiming(101, 101), "cannot read " + at("bad.png") + ": "},
    };
    for (const Case& c : cases) {
        // The GIF bytes go under a .png name too, so the reader is chosen by content.
        write_bytes(at("bad.png"), c.bytes);
        ToolRun run = run_pictool("from-png --size 101x101 " + at("bad.png") + " " + at("bad.img"));
        EXPECT_EQ(run.status, 1) << c.what << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.what << ": " << run.output;
        // Exactly one newline means exactly one line: messages of the decoding libraries must not
        // reach the user beside the tool's own.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << c.what << ": " << run.output;
        EXPECT_FALSE(fs::exists(at("bad.img"))) << c.what;
    }
}

// Each file has a header that can be read and pixels that cannot. An answer about the size proves
// that the header was judged first, before memory for the picture was set aside; a million by a
// million in three bytes a pixel would be three terabytes. The 102x101 case shows that one column
// too many is enough.
TEST_F(Pictool, FromPngChecksTheSizeInTheHeaderBeforeDecoding) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string says;
    };
    const Case cases[] = {
        {"a PNG of a million by a million", png_claiming(1000000, 1000000), "is 1000000x1000000"},
        {"a PNG of the largest size", png_claiming(0x7FFFFFFF, 0x7FFFFFFF), "is 2147483647x2147483647"},
        {"a PNG one pixel too wide", png_claiming(102, 101), "is 102x101"},
        {"a GIF of the largest size", gif_claiming(65535, 65535), "is 65535x65535"},
    };
    for (const Case& c : cases) {
        write_bytes(at("claim.png"), c.bytes);
        ToolRun run = run_pictool("from-png --program anim4 " + at("claim.png") + " " + at("TORR0.img"));
        EXPECT_EQ(run.status, 1) << c.what << ": " << run.output;
        EXPECT_NE(run.output.find("claim.png " + c.says + ", the picture must be 101x101"), std::string::npos)
            << c.what << ": " << run.output;
        EXPECT_FALSE(fs::exists(at("TORR0.img"))) << c.what;
    }
}

// Only plain files are inputs: anything else is refused at once, without
// waiting on it (a run that hangs fails after two minutes).  A plain file
// gives only the bytes the picture needs, however large it is.
TEST_F(Pictool, InputsArePlainFilesReadNoFurtherThanThePicture) {
    // No process ever writes to this FIFO, so an ordinary open for reading would block for good.
    // The tool must find out what kind of file it is without waiting for a writer.
    ASSERT_EQ(mkfifo(at("fifo.img").c_str(), 0644), 0);
    // The link makes the tool judge what the name leads to: the link's own name ends in .img, but
    // behind it is a device that never reaches an end.
    fs::create_symlink("/dev/zero", at("zero.img"));
    struct Case {
        std::string arguments;
        std::string says;
    };
    const Case cases[] = {
        {"to-png --size 101x101 /dev/zero " + at("out.png"), "/dev/zero: a character device, not a plain file"},
        {"to-png --size 101x101 " + at("zero.img") + " " + at("out.png"), "a character device, not a plain file"},
        {"to-png --size 101x101 " + at("fifo.img") + " " + at("out.png"), "a FIFO, not a plain file"},
        {"from-png --size 101x101 " + at("fifo.img") + " " + at("out.img"), "a FIFO, not a plain file"},
        {"from-png --size 101x101 /dev/zero " + at("out.img"), "a character device, not a plain file"},
        {"to-png --size 101x101 " + scratch.path + " " + at("out.png"), "a folder, not a plain file"},
    };
    for (const Case& c : cases) {
        ToolRun run = run_pictool(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << ": " << run.output;
    }
    // No case may create an output, so one look after the loop is enough for all of them.
    EXPECT_FALSE(fs::exists(at("out.png")));
    EXPECT_FALSE(fs::exists(at("out.img")));

    // A terabyte, nearly all of it a hole; a reader that takes the whole
    // file runs out of memory long before its end.
    std::vector<uint8_t> picture(10201);
    // 251 is no multiple of the row length 101 nor the other way round, so rows start with 0, 101,
    // 202, 52 and so on. A result shifted by a row or a few bytes would not compare equal.
    for (size_t k = 0; k < picture.size(); ++k) picture[k] = static_cast<uint8_t>(k % 251);
    write_bytes(at("huge.img"), picture);
    std::error_code error;
    // The literal is a uintmax_t because shifting a plain int by 40 is undefined. Passing error
    // keeps the call from throwing where the file system or a limit forbids such a size.
    fs::resize_file(at("huge.img"), uintmax_t{1} << 40, error);
    // Skipping leaves the test here, after the checks on devices, FIFOs and folders have been
    // made.
    if (error) GTEST_SKIP() << "no sparse file of a terabyte here: " << error.message();
    ToolRun run = run_pictool("to-png --size 101x101 " + at("huge.img") + " " + at("huge.png"));
    ASSERT_EQ(run.status, 0) << run.output;
    // Back through from-png, since the indices are what counts: the PNG must hold just the first
    // 10201 bytes of the huge file.
    ASSERT_EQ(run_pictool("from-png --size 101x101 " + at("huge.png") + " " + at("back.img")).status, 0);
    EXPECT_EQ(read_bytes(at("back.img")), picture);
}

// Past a file size limit every command fails and leaves nothing behind: no
// partial file, and a file that was there is whole.
TEST_F(Pictool, AWriteThatFailsLeavesNoPartialFileAndTheOldFileWhole) {
    std::string folder = copy_samples(4);
    ASSERT_EQ(run_pictool("to-png --program anim4 " + folder + "/TORR5.img " + at("TORR5.png")).status, 0);
    // The PNG of another picture, written back over TORR5.img.
    ASSERT_EQ(run_pictool("to-png --program anim4 " + folder + "/TORR90.img " + at("other.png")).status, 0);
    // The state to come back to: the bytes of the file that the first case tries to replace, and
    // the names in the folder before any failing run.
    const std::vector<uint8_t> before = read_bytes(folder + "/TORR5.img");
    const std::vector<std::string> kept = names_besides(folder, {});
    struct Case {
        std::string arguments;
        std::string output;
    };
    // The first case writes over a file that exists, the other three make a new one. All outputs
    // go into the samples' own folder, so that one list of names shows any leftover, a temporary
    // file included.
    const Case cases[] = {
        {"from-png --program anim4 " + at("other.png") + " " + folder + "/TORR5.img", folder + "/TORR5.img"},
        {"to-png --program anim4 " + folder + "/TORR0.img " + folder + "/new.png", folder + "/new.png"},
        {"export anim4 " + folder + " " + folder + "/anim4.gif", folder + "/anim4.gif"},
        {"export --frame 3 anim4 " + folder + " " + folder + "/frame.png", folder + "/frame.png"},
    };
    for (const Case& c : cases) {
        // The limit must be below the size of every output here, or a case would succeed. Passing
        // it raises SIGXFSZ, which by default kills the process; the tool has to live on to give
        // its message and status 1.
        ToolRun run = run_pictool_with_file_limit(512, c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments << ": " << run.output;
        EXPECT_NE(run.output.find("cannot write " + c.output + ": File too large"), std::string::npos)
            << c.arguments << ": " << run.output;
        // Names that were there before are filtered out, so an empty list means that nothing was
        // added, whatever a leftover might be called.
        EXPECT_EQ(names_besides(folder, kept), std::vector<std::string>()) << c.arguments;
    }
    EXPECT_EQ(read_bytes(folder + "/TORR5.img"), before);

    // Without the limit the same picture goes in whole, in the old file's
    // mode; a new file has the mode the umask leaves.
    fs::permissions(folder + "/TORR5.img", fs::perms(0640));
    ToolRun run = run_pictool("from-png --program anim4 " + at("other.png") + " " + folder + "/TORR5.img");
    ASSERT_EQ(run.status, 0) << run.output;
    // other.png was made from TORR90.img, so a complete replacement makes the two files equal.
    EXPECT_EQ(read_bytes(folder + "/TORR5.img"), read_bytes(folder + "/TORR90.img"));
    EXPECT_EQ(fs::status(folder + "/TORR5.img").permissions(), fs::perms(0640));
    ASSERT_EQ(run_pictool("to-png --program anim4 " + folder + "/TORR0.img " + folder + "/new.png").status, 0);
    // umask cannot be read without being set, hence the pair of calls: the first returns the old
    // mask and the second puts it back. A mask of 022 gives 0666 & ~022 = 0644 for the new file.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(fs::status(folder + "/new.png").permissions(), fs::perms(0666 & ~mask));
    // new.png is the one name allowed to be new: replacing TORR5.img must leave no helper file
    // behind either.
    EXPECT_EQ(names_besides(folder, kept), std::vector<std::string>{"new.png"});
}

// An output that is one of the inputs, by its own name, a hard link or a
// symbolic link, is refused before anything is read or written.
TEST_F(Pictool, AnOutputThatIsAnInputIsRefused) {
    std::string folder = copy_samples(4);
    const std::vector<uint8_t> before = read_bytes(folder + "/TORR5.img");
    ASSERT_EQ(run_pictool("to-png --program anim4 " + folder + "/TORR5.img " + at("TORR5.png")).status, 0);
    const std::vector<uint8_t> png = read_bytes(at("TORR5.png"));
    // Three ways for one file to have a second name. The hard link has a path of its own and no
    // link to follow, so comparing names or resolved paths would miss it; the file itself has to
    // be compared.
    fs::create_hard_link(folder + "/TORR5.img", at("hard.png"));
    fs::create_symlink(at("TORR5.png"), at("link.img"));
    fs::create_symlink(folder + "/TORR5.img", at("frame.png"));
    struct Case {
        std::string arguments;
        std::string says;
    };
    // In the export case the input is not on the command line: the folder is, and frame 1 of anim4
    // is TORR5.img, second in load order, which frame.png leads to.
    const Case cases[] = {
        {"to-png --program anim4 " + folder + "/TORR5.img " + folder + "/TORR5.img", "/TORR5.img is the input"},
        {"to-png --size 101x101 " + folder + "/TORR5.img " + at("hard.png"), "hard.png is the input"},
        {"from-png --size 101x101 " + at("TORR5.png") + " " + at("TORR5.png"), "TORR5.png is the input"},
        {"from-png --size 101x101 " + at("TORR5.png") + " " + at("link.img"), "link.img is the input"},
        {"export --frame 1 anim4 " + folder + " " + at("frame.png"), "frame.png is the input"},
    };
    for (const Case& c : cases) {
        ToolRun run = run_pictool(c.arguments);
        // Status 2 classes this as a wrong command line, not as a file that failed.
        EXPECT_EQ(run.status, 2) << c.arguments << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << ": " << run.output;
    }
    // Writing through any of the links would have changed one of these two files, so comparing
    // them covers every case.
    EXPECT_EQ(read_bytes(folder + "/TORR5.img"), before);
    EXPECT_EQ(read_bytes(at("TORR5.png")), png);
}

// A FIFO or a device as the output is written straight into; a FIFO that
// nobody reads is refused rather than waited on.
TEST_F(Pictool, AnOutputThatIsNoPlainFileIsWrittenStraightIntoOrRefused) {
    std::string folder = copy_samples(4);
    ToolRun null = run_pictool("to-png --program anim4 " + folder + "/TORR0.img /dev/null");
    EXPECT_EQ(null.status, 0) << null.output;
    // A tool that wrote a new file and renamed it over the output would turn the device into a
    // plain file; it must still be a device afterwards.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // Opening a FIFO for writing normally waits for a reader, and none ever comes here.
    ASSERT_EQ(mkfifo(at("fifo.png").c_str(), 0644), 0);
    ToolRun unread = run_pictool("to-png --program anim4 " + folder + "/TORR0.img " + at("fifo.png"));
    EXPECT_EQ(unread.status, 1) << unread.output;
    EXPECT_NE(unread.output.find("fifo.png: nobody reads from it"), std::string::npos) << unread.output;
    // /dev/full opens like any device and fails each write with "No space left on device", so the
    // error appears after the output was opened.
    ToolRun full = run_pictool("to-png --program anim4 " + folder + "/TORR0.img /dev/full");
    EXPECT_EQ(full.status, 1) << full.output;
    EXPECT_NE(full.output.find("cannot write /dev/full: No space left on device"), std::string::npos) << full.output;
}

TEST_F(Pictool, WhatCannotReachTheStandardOutputIsAFailure) {
    // The redirection is part of the argument string. Standard output goes to /dev/full, so the
    // message can reach run.output only by way of standard error. Text written there may sit in a
    // buffer until the end, so the tool has to look at the final flush as well. One case is a
    // report and one the help.
    for (const std::string& arguments : {"check anim4 " + sample_folder(4), std::string("--help")}) {
        ToolRun run = run_pictool(arguments + " >/dev/full");
        EXPECT_EQ(run.status, 1) << arguments << ": " << run.output;
        EXPECT_NE(run.output.find("cannot write the standard output"), std::string::npos) << run.output;
    }
}

// --- check ------------------------------------------------------------------

TEST_F(Pictool, CheckTellsHowTheProgramWouldEnd) {
    using Change = std::function<void(const std::string& folder)>;
    // A change made to a fresh copy of anim3's samples, with the status and all the texts that
    // check must then give.
    struct Case {
        const char* what;
        Change change;
        int status;
        std::vector<std::string> says;
    };
    // A missing file predicts code 2, a short one 100, and something that is no plain file 5.
    // check itself ends with 1 for any of them and with 0 if the program would play. In the row
    // with bcyl4.img the extra file holds one byte, so taking it in place of the exact BCYL4.img
    // would be reported as short.
    const Case cases[] = {
        {"intact", [](const std::string&) {}, 0,
         {"anim3 would play", "\"Graphic animation from Quillavex....\""}},
        {"a missing frame", [](const std::string& f) { fs::remove(f + "/BCYL3.img"); }, 1,
         {"BCYL3.img     missing", "stop loading BCYL3.img", "exit status 2", "Runtime error 002"}},
        {"a short frame", [](const std::string& f) { truncate_file(f + "/BCYL0.img", 100); }, 1,
         {"BCYL0.img     short: 100 of 15125 bytes", "exit status 100", "Runtime error 100"}},
        {"an empty backdrop", [](const std::string& f) { truncate_file(f + "/BCYLS.img", 0); }, 1,
         {"short: 0 of 45760 bytes", "Runtime error 100"}},
        {"a longer file", [](const std::string& f) { write_bytes(f + "/BCYL8.img", std::vector<uint8_t>(15126, 7)); },
         0, {"the last 1 bytes are never read", "anim3 would play"}},
        {"a name in other letters", [](const std::string& f) { fs::rename(f + "/BCYLS.img", f + "/bcyls.IMG"); }, 0,
         {"on disk as bcyls.IMG: the name differs in case", "anim3 would play"}},
        {"an exact name beside another case",
         [](const std::string& f) { write_bytes(f + "/bcyl4.img", {1}); }, 0, {"anim3 would play"}},
        {"a folder in a file's place",
         [](const std::string& f) {
             fs::remove(f + "/BCYL6.img");
             fs::create_directory(f + "/BCYL6.img");
         },
         1, {"BCYL6.img     unreadable: a folder, not a plain file", "exit status 5", "Runtime error 005"}},
        {"a FIFO in a file's place",
         [](const std::string& f) {
             fs::remove(f + "/BCYL0.img");
             mkfifo((f + "/BCYL0.img").c_str(), 0644);
         },
         1, {"BCYL0.img     unreadable: a FIFO, not a plain file", "exit status 5", "Runtime error 005"}},
        {"two faults, the first in load order counts",
         [](const std::string& f) {
             // BCYL7.img is missing and must be listed, but BCYL2.img is loaded earlier, so the
             // predicted end is that of the short file: 100, not 2.
             fs::remove(f + "/BCYL7.img");
             truncate_file(f + "/BCYL2.img", 5);
         },
         1, {"BCYL7.img     missing", "stop loading BCYL2.img", "Runtime error 100"}},
        {"faults after the first, each in the loader's own terms",
         [](const std::string& f) {
             truncate_file(f + "/BCYL1.img", 10);
             fs::remove(f + "/BCYL5.img");
             // Link targets without a folder are resolved beside the link. BCYL9.img is not in the
             // folder, so this link leads nowhere, while BCYL6.img below points to itself.
             fs::create_symlink("BCYL9.img", f + "/BCYL5.img");
             fs::remove(f + "/BCYL6.img");
             fs::create_symlink("BCYL6.img", f + "/BCYL6.img");
         },
         1,
         {"BCYL1.img     short: 10 of 15125 bytes", "BCYL5.img     missing: a link to nothing",
          "BCYL6.img     missing: a loop of links", "stop loading BCYL1.img", "Runtime error 100"}},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, removed at the end of the round; a copy onto the remains of
        // the last case would throw on the first file already there.
        std::string folder = copy_samples(3);
        c.change(folder);
        ToolRun run = run_pictool("check anim3 " + folder);
        EXPECT_EQ(run.status, c.status) << c.what << ":\n" << run.output;
        for (const std::string& text : c.says)
            EXPECT_NE(run.output.find(text), std::string::npos) << c.what << ": no '" << text << "' in\n" << run.output;
        fs::remove_all(folder);
    }
}

// Faults that a folder on this host can hold: the program itself, started
// in the folder, and check's word on it, which must both give the code.
TEST_F(Pictool, CheckPredictsTheProgramsOwnEnd) {
    using Fault = std::function<void(const std::string& path)>;
    // Returns a function that replaces a file by a link. target is captured by value because the
    // returned function is called long after link_to's own parameter is gone.
    auto link_to = [](const std::string& target) -> Fault {
        return [target](const std::string& path) {
            fs::remove(path);
            fs::create_symlink(target, path);
        };
    };
    // One fault, the file it is applied to, and the code that the program and check must both
    // arrive at.
    struct Case {
        const char* what;
        uint8_t program;
        std::string file;
        Fault fault;
        int code;
    };
    // Links that resolve to nothing give 2, whatever the reason: no target, a loop, or a path
    // through a plain file. Devices, a FIFO, a socket and a folder give 5. /proc/self/mem gives
    // 161 because it opens as a file and fails on the read, so looking at the file's kind is not
    // enough to foresee it.
    const Case cases[] = {
        {"a link to nothing", 3, "BCYL4.img", link_to("BCYL4.gone"), 2},
        {"a link to itself", 1, "rrball3.img", link_to("rrball3.img"), 2},
        {"a loop of two links", 2, "MTOR20.img",
         [](const std::string& path) {
             fs::remove(path);
             // Each of the two links names the other, MTOR20.img and MTOR20.img.other, so
             // following them never ends at a file.
             fs::create_symlink("MTOR20.img", path + ".other");
             fs::create_symlink(fs::path(path).filename().string() + ".other", path);
         },
         2},
        {"a link through a plain file", 4, "TORR60.img", link_to("TORR0.img/TORR60.img"), 2},
        {"a link to a file that fails on read", 2, "MTOR50.img", link_to("/proc/self/mem"), 161},
        {"a link to a device", 4, "TORR35.img", link_to("/dev/null"), 5},
        {"a link to an endless device", 1, "RBALL2.img", link_to("/dev/zero"), 5},
        {"a FIFO",
         3,
         "BCYL2.img",
         [](const std::string& path) {
             fs::remove(path);
             // An ASSERT inside a lambda leaves the lambda alone; the test goes on with the file
             // missing and then fails on the code as well.
             ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
         },
         5},
        {"a socket",
         4,
         "TORR100.img",
         [](const std::string& path) {
             fs::remove(path);
             int s = socket(AF_UNIX, SOCK_STREAM, 0);
             // The braces zero the whole structure, and the copy below relies on it: it brings the
             // path without its closing NUL.
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // Strictly less, so that one zero byte is left after the path in the fixed array.
             ASSERT_LT(path.size(), sizeof address.sun_path);
             std::memcpy(address.sun_path, path.c_str(), path.size());
             // bind is what creates the socket's name in the folder. Closing the descriptor
             // afterwards does not remove that name, so the program meets a socket with nobody
             // behind it.
             ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             close(s);
         },
         5},
        {"a folder",
         3,
         "BCYLS.img",
         [](const std::string& path) {
             fs::remove(path);
             fs::create_directory(path);
         },
         5},
        {"a short file", 4, "TORR0.img", [](const std::string& path) { truncate_file(path, 10200); }, 100},
        {"a missing file", 2, "MTORS.img", [](const std::string& path) { fs::remove(path); }, 2},
    };
    for (const Case& c : cases) {
        std::string folder = copy_samples(c.program);
        c.fault(folder + "/" + c.file);
        // "Runtime error 161" is 17 characters and a NUL, so 24 bytes are enough. %03d pads with
        // zeros: code 2 is reported as 002, though the exit status is plain 2.
        char report[24];
        std::snprintf(report, sizeof report, "Runtime error %03d", c.code);

        // The real program runs first and sets the standard; check is then asked about the same
        // folder in the same state.
        ToolRun program = run_program(c.program, folder);
        EXPECT_EQ(program.status, c.code) << c.what << ", the program said:\n" << program.output;
        EXPECT_NE(program.output.find(report), std::string::npos) << c.what << ", the program said:\n"
                                                                  << program.output;

        ToolRun check = run_pictool("check anim" + std::to_string(c.program) + " " + folder);
        // check's own status is 1 for every fault; the predicted code is in its text alone.
        EXPECT_EQ(check.status, 1) << c.what << ":\n" << check.output;
        std::string stop = "stop loading " + c.file + " before the show: exit status ";
        // This local hides the fixture's at() for the rest of the loop body.
        size_t at = check.output.find(stop);
        ASSERT_NE(at, std::string::npos) << c.what << ": no '" << stop << "' in\n" << check.output;
        // atoi reads the digits right after the matched text and stops at the first other
        // character, so a code of 2 is not mistaken for the 2 of a longer number.
        EXPECT_EQ(std::atoi(check.output.c_str() + at + stop.size()), c.code) << c.what << ":\n" << check.output;
        EXPECT_NE(check.output.find(std::string("report \"") + report + " at ...\""), std::string::npos)
            << c.what << ":\n" << check.output;
        fs::remove_all(folder);
    }
}

TEST_F(Pictool, CheckListsTheFilesInLoadOrder) {
    struct Case {
        uint8_t program;
        std::vector<std::string> first_files;
        // 19 for anim1 is a backdrop and two pictures for each of nine frames; for anim2 a
        // backdrop and MTOR0 to MTOR170 in steps of ten. anim4 has no backdrop: TORR0 to TORR175
        // in steps of five make 36.
        size_t count;
    };
    const Case cases[] = {
        {1, {"rballst.img", "RBALL0.img", "rrball0.img", "RBALL1.img", "rrball1.img"}, 19},
        {2, {"MTORS.img", "MTOR0.img", "MTOR10.img", "MTOR20.img"}, 19},
        {4, {"TORR0.img", "TORR5.img", "TORR10.img"}, 36},
    };
    for (const Case& c : cases) {
        ToolRun run = run_pictool("check anim" + std::to_string(c.program) + " " + sample_folder(c.program));
        EXPECT_EQ(run.status, 0) << run.output;
        std::istringstream lines(run.output);
        std::string line;
        // Drops the first line of the report, so that only lines after the heading are looked at.
        std::getline(lines, line);
        std::vector<std::string> listed;
        // Lines of files are indented by two spaces. The name runs from there to the next space:
        // in "  BCYL3.img     missing" the space is found at 11, and 11 - 2 = 9 characters are
        // taken.
        while (std::getline(lines, line))
            if (line.rfind("  ", 0) == 0) listed.push_back(line.substr(2, line.find(' ', 2) - 2));
        // Asserted before the loop below, which indexes listed and would run past its end if too
        // few lines had been found.
        ASSERT_EQ(listed.size(), c.count) << run.output;
        for (size_t i = 0; i < c.first_files.size(); ++i) EXPECT_EQ(listed[i], c.first_files[i]);
    }
    ToolRun no_folder = run_pictool("check anim1 " + at("nowhere"));
    EXPECT_EQ(no_folder.status, 1);
    EXPECT_NE(no_folder.output.find("no folder"), std::string::npos) << no_folder.output;
}

// --- export -----------------------------------------------------------------

TEST_F(Pictool, ExportWritesTheLoopAsTheProgramShowsIt) {
    ToolRun run = run_pictool("export anim1 " + sample_folder(1) + " " + at("anim1.gif"));
    ASSERT_EQ(run.status, 0) << run.output;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(at("anim1.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    // DGifSlurp reads all pictures with their extension blocks into memory; SavedImages and
    // ImageCount are filled from then on.
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 320);
    EXPECT_EQ(gif->SHeight, 200);
    ASSERT_EQ(gif->ImageCount, 9);

    // The repeat mark is an application extension that may hang on any picture, so the loop
    // gathers it over all of them. Its name is compared over 11 bytes because the block has no
    // closing NUL.
    bool loops = false;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e)
            if (image.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE)
                loops = loops || std::memcmp(image.ExtensionBlocks[e].Bytes, "NETSCAPE2.0", 11) == 0;
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        // GIF counts delays in hundredths of a second, so 20 ms is 2.
        EXPECT_EQ(control.DelayTime, 2) << "anim1 starts with a 20 ms pause";
    }
    EXPECT_TRUE(loops);

    // Byte k of a layer's file is at (x0 + k mod W, y0 + k div W); the rest
    // of the screen is the backdrop.
    std::vector<uint8_t> backdrop = read_bytes(sample_folder(1) + "/rballst.img");
    for (int frame = 0; frame < gif->ImageCount; ++frame) {
        // Starts from the clean backdrop for each frame, so a picture of the frame before must not
        // linger on the screen.
        std::vector<uint8_t> expected = backdrop;
        for (const SetFile& file : set_files(expected_set(1))) {
            // Each frame of anim1 has two pictures, such as RBALL0.img and rrball0.img. They are
            // laid on in the order of the set, so where they overlap the later one wins.
            if (file.frame != frame) continue;
            std::vector<uint8_t> pixels = read_bytes(sample_folder(1) + "/" + file.name);
            for (size_t k = 0; k < pixels.size(); ++k)
                expected[(file.y0 + k / file.width) * 320 + file.x0 + k % file.width] = pixels[k];
        }
        // RasterBits holds one index per pixel. Comparing indices and not colours also catches a
        // swap between entries that look alike.
        const GifByteType* shown = gif->SavedImages[frame].RasterBits;
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), shown)) << "frame " << frame;
    }
    DGifCloseFile(gif, &error);
}

TEST_F(Pictool, ExportedFramesKeepTheCleanScreenOutsideThePictures) {
    struct Case {
        uint8_t program;
        // The number as export takes it. anim2's list opens with the backdrop, so the picture of
        // frame 7 is at index 8; anim4 has none, and frame 35 is index 35, the last of its 36.
        int frame;
        std::vector<std::pair<int, int>> black;  // screen points the pictures never cover
    };
    // For anim4 the columns 99 and 201 have exactly 101 between them, the width of its pictures,
    // so a picture drawn one column off would cover one of these points.
    const Case cases[] = {
        {2, 7, {{0, 0}, {5, 78}, {100, 199}, {319, 199}}},
        {4, 35, {{0, 0}, {99, 100}, {201, 100}, {150, 151}, {319, 199}}},
    };
    for (const Case& c : cases) {
        std::string name = "anim" + std::to_string(c.program);
        ToolRun run = run_pictool("export --scheme 5 --frame " + std::to_string(c.frame) + " " + name + " " +
                                  sample_folder(c.program) + " " + at(name + ".png"));
        ASSERT_EQ(run.status, 0) << run.output;
        int width, height;
        std::vector<uint8_t> rgb;
        std::string error;
        ASSERT_TRUE(read_png(at(name + ".png"), &width, &height, &rgb, &error)) << error;
        ASSERT_EQ(width, 320);
        ASSERT_EQ(height, 200);
        for (auto [x, y] : c.black) EXPECT_EQ(png_pixel(rgb, 320, x, y), (Rgb{0, 0, 0})) << name << " " << x << "," << y;

        // The layer's pixels in the colours of scheme 5 (magenta).
        const SetFile layer = set_files(expected_set(c.program))[c.program == 4 ? c.frame : c.frame + 1];
        std::vector<uint8_t> pixels = read_bytes(sample_folder(c.program) + "/" + layer.name);
        // Every seventh byte is compared, which spares time and still reaches all columns, as 7
        // does not divide the width 101. For anim4 that makes 1458 of 10201 bytes.
        int checked = 0;
        for (size_t k = 0; k < pixels.size(); k += 7, ++checked)
            ASSERT_EQ(png_pixel(rgb, 320, layer.x0 + k % layer.width, layer.y0 + k / layer.width),
                      entry_colour(5, pixels[k]))
                << layer.name << " byte " << k;
        // An empty or nearly empty sample file would let the loop pass without testing anything.
        EXPECT_GT(checked, 1000);
    }
}

TEST_F(Pictool, ExportStretchesToTheScreensShape) {
    const std::string folder = sample_folder(3);
    // The same frame is exported twice, plain and stretched, and the plain one serves as the
    // measure for the other.
    ASSERT_EQ(run_pictool("export --frame 4 anim3 " + folder + " " + at("flat.png")).status, 0);
    ToolRun run = run_pictool("export --stretch --frame 4 anim3 " + folder + " " + at("tall.png"));
    ASSERT_EQ(run.status, 0) << run.output;
    int width, height, tall_width, tall_height;
    std::vector<uint8_t> flat, tall;
    std::string error;
    ASSERT_TRUE(read_png(at("flat.png"), &width, &height, &flat, &error)) << error;
    ASSERT_TRUE(read_png(at("tall.png"), &tall_width, &tall_height, &tall, &error)) << error;
    ASSERT_EQ(tall_width, 320);
    // 240 is 200 * 6 / 5: five rows become six. Dividing y * 5 by 6 takes output rows 0 to 6 from
    // rows 0, 0, 1, 2, 3, 4 and 5. A row is 320 * 3 = 960 bytes.
    ASSERT_EQ(tall_height, 240);
    // Rows 0 to 4 once, row 5 twice, and so on down to row 199.
    for (int y = 0; y < 240; ++y)
        ASSERT_TRUE(std::equal(&tall[y * 960], &tall[y * 960 + 960], &flat[(y * 5 / 6) * 960])) << "row " << y;
}

TEST_F(Pictool, CheckAndExportTakeRelativePathsFromWhereTheyAreStarted) {
    std::string folder = copy_samples(3);
    fs::rename(folder + "/BCYLS.img", folder + "/bcyls.IMG");
    // The first anim3 is the program, the second the folder, relative to the scratch folder in
    // which the tool is started.
    ToolRun check = run_pictool_in(scratch.path, "check anim3 anim3");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("on disk as bcyls.IMG"), std::string::npos) << check.output;

    ToolRun exported = run_pictool_in(scratch.path, "export --frame 2 anim3 anim3 frame2.png");
    ASSERT_EQ(exported.status, 0) << exported.output;
    EXPECT_TRUE(fs::exists(at("frame2.png")));
    // The output path is counted from the starting folder too. Had the tool moved into the
    // samples' folder to load them, frame2.png would have landed there.
    EXPECT_FALSE(fs::exists(folder + "/frame2.png"));
}

TEST_F(Pictool, ExportRefusesAFolderThatWouldNotPlay) {
    std::string folder = copy_samples(4);
    // The last file in load order, so the fault is met only after the other 35 have been found
    // good; even then no output may have been begun.
    fs::remove(folder + "/TORR175.img");
    ToolRun run = run_pictool("export anim4 " + folder + " " + at("anim4.gif"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("anim4 would not play"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(at("anim4.gif")));

    // Here the samples are whole and the output's folder is missing. Both endings are tried
    // because a GIF and a PNG are different outputs, and either must end in the same kind of
    // message.
    for (const char* name : {"anim4.gif", "anim4.png"}) {
        ToolRun unwritable = run_pictool("export anim4 " + sample_folder(4) + " " + at("nowhere/") + name);
        EXPECT_EQ(unwritable.status, 1) << name;
        EXPECT_NE(unwritable.output.find("cannot create"), std::string::npos) << unwritable.output;
    }
}

}  // namespace
