// window_program_test.cpp -- the host side of the window programs without a
// window: the shared reader of command lines, the programs' command line
// on it, and the line a fatal stop adds on standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/kit/command_line.h"
#include "platform/pc/kit/diagnosis.h"
#include "platform/pc/kit/options.h"

namespace {

// A table in which one name is a prefix of another, an option with a value
// has a short name, and the handler refuses one value.
constexpr LongOption reader_options[] = {
    {"all", false, 1, 'a'}, {"bee", true, 2, 'b'}, {"beetle", false, 3}, {"cat", true, 4}};

// One row of the reader table. words leaves out the program name, which the loop puts in front.
// taken and operands are checked on refused lines too, so they hold whatever had been gathered
// before the error: x followed by --cat without its value still gives back the operand x.
struct ReaderCase {
    std::vector<const char*> words;
    OperandOrder order;
    const char* taken;  // each option the handler got, as "id:value "
    std::vector<std::string> operands;
    const char* error;  // nullptr: the line is read
};

// The rows lean on the table's overlapping names. --bee is a full name and so is taken although
// --beetle starts the same way; --beet can only be --beetle; --be fits both and is refused. An
// option that needs a value takes the next word whatever it looks like, so --bee --cat yields
// 2:--cat. In -ab v the a stands alone and b takes v. A lone - is an operand, and -- ends the
// options without becoming an operand itself.
TEST(CommandLine, OptionsReachTheHandlerInTheirOrderAndOperandsComeBackInTheirs) {
    constexpr OperandOrder permute = OperandOrder::Permute, stop = OperandOrder::StopAtFirst;
    const ReaderCase cases[] = {
        {{"x", "--all", "y", "--bee=v", "z"}, permute, "1: 2:v ", {"x", "y", "z"}, nullptr},
        {{"--all", "x", "--bee=v", "z"}, stop, "1: ", {"x", "--bee=v", "z"}, nullptr},
        {{"-ab", "v", "--", "--all", "-"}, permute, "1: 2:v ", {"--all", "-"}, nullptr},
        {{"-bv", "-", "--bee", "--cat"}, stop, "2:v ", {"-", "--bee", "--cat"}, nullptr},
        {{"--bee", "--cat", "--beet", "--cat="}, permute, "2:--cat 3: 4: ", {}, nullptr},
        {{"--be"}, permute, "", {}, "option '--be' is ambiguous; possibilities: '--bee' '--beetle'"},
        {{"--all=1"}, permute, "", {}, "option '--all' doesn't allow an argument"},
        {{"--nope=3"}, permute, "", {}, "unrecognized option '--nope'"},
        {{"x", "--cat"}, permute, "", {"x"}, "option '--cat' requires an argument"},
        {{"-ab"}, permute, "1: ", {}, "option requires an argument -- 'b'"},
        {{"-ax"}, permute, "1: ", {}, "invalid option -- 'x'"},
        {{"--all", "--cat=dog", "--bee=v"}, permute, "1: ", {}, "no dogs"},
    };
    for (const ReaderCase& c : cases) {
        std::vector<const char*> argv = {"tool"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        std::string trace;
        // The rows have no names, so the joined words serve as one: SCOPED_TRACE adds them to a
        // failure message from this round of the loop.
        for (const char* word : c.words) trace += std::string(word) + " ";
        SCOPED_TRACE(trace);
        std::string taken;
        // The handler refuses dog before it records anything, so a refused value leaves no mark in
        // taken. In the last row the trace therefore stays at "1: ", which also proves that
        // reading stops there, since --bee=v behind it would have added 2:v.
        auto take = [&taken](int id, const std::string& value, std::string* error) {
            if (value == "dog") {
                *error = "no dogs";
                return false;
            }
            taken += std::to_string(id) + ":" + value + " ";
            return true;
        };
        std::vector<std::string> operands;
        std::string error;
        // argv[0] is the made-up name tool. No row lists it among its operands, so the reader must
        // pass over it.
        bool read = parse_command_line(static_cast<int>(argv.size()), argv.data(), 1, reader_options, c.order, take,
                                       &operands, &error);
        // A null error in the row asks for two things: the call returns true and the error string
        // stays empty. Otherwise the text must match in full, unlike the window option rows
        // further down, which need only a part of it.
        EXPECT_EQ(read, c.error == nullptr);
        EXPECT_EQ(error, c.error == nullptr ? "" : c.error);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(operands, c.operands);
    }
}

// The capture has to start before the call, and reading it back ends it. The returned 2 is checked
// apart from the text, as the value for a refused command line.
TEST(CommandLine, ARefusalIsTheReasonAndWhereToReadMore) {
    testing::internal::CaptureStderr();
    int status = refuse_command_line("anim3", "unrecognized option '--bogus'");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "anim3: unrecognized option '--bogus'\nTry 'anim3 --help' for more information.\n");
    EXPECT_EQ(status, 2);
}

// A line that must be accepted, with the complete options it should give, not only the ones it
// names.
struct GoodLine {
    std::vector<const char*> words;
    WindowOptions want;
};

// Starts from default options and applies one change, so a row also states that everything it
// doesn't mention keeps its default. change is a plain function pointer: a lambda passed here
// can't capture anything.
WindowOptions with(void (*change)(WindowOptions&)) {
    WindowOptions options;
    change(options);
    return options;
}

// Some rows test a rule by their result. --scale=nearest followed by --scale=sharp equals
// untouched options, so the last one wins and sharp is the default. --dir=--mute makes --mute the
// folder's name and leaves the sound on. 320x240 and 16384X16384 are the smallest and largest
// sizes accepted, the second with a capital X. --vers, --win, --c and --d are abbreviations that
// fit one option each.
TEST(WindowOptions, GnuLongOptionsWithValuesJoinedOrApartAndAbbreviated) {
    const GoodLine lines[] = {
        {{}, WindowOptions{}},
        {{"--help"}, with([](WindowOptions& o) { o.help = true; })},
        {{"-h"}, with([](WindowOptions& o) { o.help = true; })},
        {{"--vers"}, with([](WindowOptions& o) { o.version = true; })},
        {{"--fullscreen", "--mute"}, with([](WindowOptions& o) { o.window.fullscreen = o.window.muted = true; })},
        {{"--window", "1024x768"}, with([](WindowOptions& o) { o.window.window_width = 1024, o.window.window_height = 768; })},
        {{"--window=320x240"}, with([](WindowOptions& o) { o.window.window_width = 320, o.window.window_height = 240; })},
        {{"--win=16384X16384"}, with([](WindowOptions& o) { o.window.window_width = o.window.window_height = 16384; })},
        {{"--scale=integer"}, with([](WindowOptions& o) { o.window.scale = ScaleMode::Integer; })},
        {{"--scale", "nearest"}, with([](WindowOptions& o) { o.window.scale = ScaleMode::Nearest; })},
        {{"--scale=nearest", "--scale=sharp"}, WindowOptions{}},
        {{"--dir", "my pictures"}, with([](WindowOptions& o) { o.dir = "my pictures"; })},
        {{"--dir=--mute"}, with([](WindowOptions& o) { o.dir = "--mute"; })},
        {{"--capture-dir", "/tmp", "--"}, with([](WindowOptions& o) { o.capture_dir = "/tmp"; })},
        {{"--c=shots", "--d=set"}, with([](WindowOptions& o) { o.capture_dir = "shots", o.dir = "set"; })},
    };
    for (const GoodLine& line : lines) {
        std::vector<const char*> argv = {"anim1"};
        argv.insert(argv.end(), line.words.begin(), line.words.end());
        std::string trace;
        for (const char* word : line.words) trace += std::string(word) + " ";
        SCOPED_TRACE(trace);
        WindowOptions got;
        std::string error;
        // A refused line ends the whole test here, since the fields of got would say nothing after
        // a failed read. The later rows are then not run.
        ASSERT_TRUE(parse_window_options(static_cast<int>(argv.size()), argv.data(), &got, &error)) << error;
        // The fields are compared one by one, so a failure shows which differs. A new field of
        // WindowOptions needs its own line here, or a wrong value in it goes unnoticed.
        EXPECT_EQ(got.help, line.want.help);
        EXPECT_EQ(got.version, line.want.version);
        EXPECT_EQ(got.window.fullscreen, line.want.window.fullscreen);
        EXPECT_EQ(got.window.muted, line.want.window.muted);
        EXPECT_EQ(got.window.window_width, line.want.window.window_width);
        EXPECT_EQ(got.window.window_height, line.want.window.window_height);
        // Cast to int so that a mismatch is reported as two plain numbers.
        EXPECT_EQ(static_cast<int>(got.window.scale), static_cast<int>(line.want.window.scale));
        EXPECT_EQ(got.dir, line.want.dir);
        EXPECT_EQ(got.capture_dir, line.want.capture_dir);
    }
}

// error is a part of the expected message, not the whole. A null error turns the row round: that
// line must be accepted.
struct BadLine {
    std::vector<const char*> words;
    const char* error;
};

// 319, 239 and 16385 each lie one step outside the accepted window sizes. A stray file name is
// reported even when a bad option follows it, and --help doesn't excuse an unknown option after
// it.
TEST(WindowOptions, AnythingElseIsRefusedWithTheReason) {
    const BadLine lines[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--"}, nullptr},
        {{"--", "RBALL0.img"}, "unexpected argument 'RBALL0.img'"},
        {{"RBALL0.img"}, "unexpected argument 'RBALL0.img'"},
        {{"RBALL0.img", "--bogus"}, "unexpected argument 'RBALL0.img'"},
        {{"-f"}, "invalid option -- 'f'"},
        {{"--window"}, "option '--window' requires an argument"},
        {{"--window=640"}, "invalid window size '640'"},
        {{"--window=319x240"}, "invalid window size"},
        {{"--window=640x239"}, "invalid window size"},
        {{"--window=16385x480"}, "invalid window size"},
        {{"--window=+640x480"}, "invalid window size"},
        {{"--window=640x480x2"}, "invalid window size"},
        {{"--scale=blurry"}, "invalid scaling 'blurry'"},
        {{"--scale="}, "invalid scaling ''"},
        {{"--dir="}, "option '--dir' needs a folder"},
        {{"--mute=yes"}, "option '--mute' doesn't allow an argument"},
        {{"--help", "--frobnicate"}, "unrecognized option '--frobnicate'"},
    };
    for (const BadLine& line : lines) {
        std::vector<const char*> argv = {"anim2"};
        argv.insert(argv.end(), line.words.begin(), line.words.end());
        WindowOptions got;
        std::string error;
        bool parsed = parse_window_options(static_cast<int>(argv.size()), argv.data(), &got, &error);
        // The row with nothing but -- comes through here: it ends the options and leaves no
        // operand to complain about, so it is a good line among the bad ones.
        if (line.error == nullptr) {
            EXPECT_TRUE(parsed) << line.words[0];
            continue;
        }
        EXPECT_FALSE(parsed) << line.words[0];
        EXPECT_NE(error.find(line.error), std::string::npos) << error;
    }
    // An abbreviation must name one option: an empty one names them all.
    WindowOptions got;
    std::string error;
    const char* empty_name[] = {"anim1", "--=x"};
    EXPECT_FALSE(parse_window_options(2, empty_name, &got, &error));
    EXPECT_NE(error.find("ambiguous"), std::string::npos) << error;
}

// One fatal stop and a part of the line it should produce. needed is the picture's size in bytes;
// on_disk is the size found, or -1 where there is none to give.
struct DiagnosisCase {
    uint16_t code;
    const char* file;
    uint32_t needed;
    long on_disk;
    const char* folder;
    const char* samples;  // of an installed program, else ""
    const char* line;
};

// The same code can read differently: 100 with a known size names both sizes, and with -1 it says
// only that the file is shorter. Code 152 is reported as disk error 2, that is 152 - 150. A folder
// such as set stays bare in the suggested command, one with a space is put in single quotes, and
// it's becomes 'it'\''s' so that a shell reads it back as one word.
TEST(WindowDiagnosis, TheLineNamesTheFileTheFaultAndTheCheckForTheFolder) {
    const DiagnosisCase cases[] = {
        {2, "RBALL3.img", 19370, -1, ".", "",
         "anim1: cannot load RBALL3.img: there is no such file; 'pictool check anim1 .' tells what is wrong with "
         "each picture"},
        {100, "rballst.img", 64000, 100, "set", "",
         "anim1: cannot load rballst.img: it holds 100 bytes, the picture needs 64000; 'pictool check anim1 set' "
         "tells what is wrong with each picture"},
        {100, "rballst.img", 64000, -1, ".", "", "anim1: cannot load rballst.img: it is shorter than the 64000 bytes"},
        {5, "MTOR170.img", 14746, 4096, "/srv/my set", "",
         "anim1: cannot load MTOR170.img: it cannot be read (access denied, or not a plain file); 'pictool check "
         "anim1 '/srv/my set'' tells"},
        {3, "MTOR0.img", 14746, -1, "it's", "", "not a plain file name; 'pictool check anim1 'it'\\''s'' tells"},
        {4, "TORR5.img", 10201, -1, ".", "", "anim1: cannot load TORR5.img: too many files are open;"},
        {152, "TORR5.img", 10201, -1, ".", "", "anim1: cannot load TORR5.img: disk error 2;"},
        {203, "RBALL7.img", 19370, 19370, ".", "",
         "anim1: stopped with runtime error 203 (too little memory for the pictures); 'pictool check anim1 .'"},
        {204, "RBALL7.img", 19370, 19370, ".", "", "anim1: stopped with runtime error 204; 'pictool check anim1 .'"},
        // An installed program that finds no picture names its samples;
        // a picture that is there but wrong is the folder's own fault.
        {2, "rballst.img", 64000, -1, ".", "/usr/share/anim/samples/anim1",
         "'pictool check anim1 .' tells what is wrong with each picture; the installed samples play with: anim1 "
         "--dir /usr/share/anim/samples/anim1"},
        {2, "rballst.img", 64000, -1, ".", "/opt/my games/share/anim/samples/anim1",
         "play with: anim1 --dir '/opt/my games/share/anim/samples/anim1'"},
        {100, "rballst.img", 64000, 100, ".", "/usr/share/anim/samples/anim1",
         "'pictool check anim1 .' tells what is wrong with each picture"},
    };
    for (const DiagnosisCase& c : cases) {
        std::string line = fatal_diagnosis("anim1", c.code, c.file, c.needed, c.on_disk, c.folder, c.samples);
        EXPECT_NE(line.find(c.line), std::string::npos) << "code " << c.code << ": " << line;
        // Checked for each row, whatever part of the line it quotes: the samples are mentioned
        // exactly when the code is 2 and a samples folder is given. The row with code 100 and a
        // samples folder must not mention them.
        EXPECT_EQ(line.find("installed samples") != std::string::npos, c.code == 2 && c.samples[0] != '\0') << line;
        // The diagnosis must stay one line, without a line end of its own.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
}

}  // namespace
