// drop_test.cpp -- what a drop on the window asks for, without a window:
// the show whose pictures a folder holds, the show an import makes, the
// frames a GIF's records count, and why a drop is turned away.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/pc/kit/drop.h"
#include "tests/support/expected_sets.h"
#include "tests/support/fixture_dir.h"
#include "tests/support/picture_files.h"

namespace {

// Checks how a drop becomes a plan: play the set a folder holds, import a GIF or a folder of PNG
// frames, or refuse with a reason. The tests go from the inside out: first counting a GIF's
// frames, then choosing a show for a frame count, then plan_drop over files and folders written to
// a fixture directory. They share these four sets, and a program number is an index into this
// array. Many of the pictures written are a byte or three long, because the plans expected here
// follow from names and counts.
const AnimationSet* const sets[4] = {&expected_sets[0], &expected_sets[1], &expected_sets[2], &expected_sets[3]};

// A GIF of frames 1 x 1 pictures, each behind a graphic control block;
// cut short by cut bytes.
std::vector<uint8_t> gif(int frames, size_t cut = 0) {
    // Nineteen bytes come before the first frame: the signature, a 1 x 1 screen whose 0x80 flag
    // announces a colour table, and that table's two colours. Each frame then adds 23 bytes.
    std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    for (int f = 0; f < frames; ++f) {
        std::vector<uint8_t> frame = {0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0};
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    bytes.push_back(0x3B);
    // gif(2) is 19 + 2 x 23 + 1 = 66 bytes. A cut of 1 takes only the closing 0x3B, and a cut of 5
    // also takes the end of the last picture's data. The subtraction is unsigned, so cut must not
    // exceed the whole size.
    bytes.resize(bytes.size() - cut);
    return bytes;
}

void write_names(const std::string& folder, int count, const char* pattern) {
    for (int i = 0; i < count; ++i) {
        char name[64];
        // The pattern must take exactly one int, and the names run from 0 to count - 1.
        snprintf(name, sizeof name, pattern, i);
        write_bytes(folder + "/" + name, {1, 2, 3});
    }
}

TEST(DropGif, CountsTheFramesOfTheRecords) {
    FixtureDir dir(false);
    // A well-formed file without pictures counts 0, while one that breaks off counts -1, even if
    // only its last byte is gone.
    struct Case {
        int frames;
        size_t cut;
        int counted;
    } cases[] = {{1, 0, 1}, {2, 0, 2}, {36, 0, 36}, {0, 0, 0}, {2, 1, -1}, {2, 5, -1}};
    for (const Case& c : cases) {
        write_bytes(dir.at("a.gif"), gif(c.frames, c.cut));
        EXPECT_EQ(gif_frame_count(dir.at("a.gif").c_str()), c.counted) << c.frames << " frames, cut " << c.cut;
    }
    // Fourteen bytes are more than a GIF's signature and screen descriptor take, so the wrong
    // signature is what this file tests.
    write_bytes(dir.at("b.gif"), {'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(gif_frame_count(dir.at("b.gif").c_str()), -1);
    EXPECT_EQ(gif_frame_count(dir.at("none.gif").c_str()), -1);
}

TEST(DropImport, TakesTheCurrentShowWithThatManyFramesElseTheFirst) {
    // Shows 0 and 2 both have nine frames, so the current one decides: on 2 it stays 2, on 1 it
    // falls to 0. Where no show has the count, as with 5 on show 1, the current show stays.
    struct Case {
        int frames, current, program;
    } cases[] = {{9, 0, 0}, {9, 2, 2}, {9, 1, 0}, {9, 3, 0}, {18, 0, 1}, {36, 0, 3}, {36, 3, 3}, {5, 1, 1}, {1, 2, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(import_program(c.frames, c.current, sets), c.program) << c.frames << " frames on " << c.current;
}

TEST(DropFolder, PlaysTheShowWhosePicturesItHoldsMostOf) {
    FixtureDir dir(false);
    std::string whole = dir.at("whole3"), some = dir.at("some2"), mixed = dir.at("mixed");
    for (const std::string& folder : {whole, some, mixed}) mkdir(folder.c_str(), 0755);
    write_set(*sets[2], whole);
    spoil_file(whole, "BCYL4.img", FileFault::UpperCase);
    // A few of anim2's, and nothing of the others.
    write_bytes(some + "/MTORS.img", {1});
    // The two names differ in case and both must count, as the 2 of 19 below confirms.
    write_bytes(some + "/mtor10.img", {1});
    // All of anim4's 36 and two of anim1's 19: anim4's share is the larger.
    write_set(*sets[3], mixed);
    write_bytes(mixed + "/rballst.img", {1});
    write_bytes(mixed + "/RBALL0.img", {1});
    struct Case {
        std::string folder;
        int program;
    } cases[] = {{whole, 2}, {some, 1}, {mixed, 3}};
    for (const Case& c : cases) {
        // The current show is 0, which no case expects, so a plan that merely kept it would fail.
        DropPlan plan = plan_drop({c.folder}, 0, sets);
        EXPECT_EQ(plan.kind, DropKind::Play) << c.folder;
        EXPECT_EQ(plan.program, c.program) << c.folder;
        EXPECT_EQ(plan.source, c.folder);
    }
    int needed = 0;
    EXPECT_EQ(pictures_held(whole.c_str(), *sets[2], &needed), 10);
    EXPECT_EQ(needed, 10);
    EXPECT_EQ(pictures_held(some.c_str(), *sets[1], &needed), 2);
    EXPECT_EQ(needed, 19);
}

TEST(DropFolder, OfPngFramesIsImportedForTheShowWithThatManyFrames) {
    FixtureDir dir(false);
    struct Case {
        int frames;
        bool backdrop;
        int current, program;
    } cases[] = {{36, false, 0, 3}, {9, true, 2, 2}, {9, false, 1, 0}, {18, true, 3, 1}, {4, false, 1, 1}};
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder, or the frames of earlier cases would add to its count.
        std::string folder = dir.at("frames" + std::to_string(n++));
        mkdir(folder.c_str(), 0755);
        write_names(folder, c.frames, "frame%d.png");
        // The backdrop must not count as a frame. With 18 frames on show 3, a count of 19 would
        // match no show and leave 3 instead of 1.
        if (c.backdrop) write_bytes(folder + "/Backdrop.PNG", {1});
        DropPlan plan = plan_drop({folder}, c.current, sets);
        EXPECT_EQ(plan.kind, DropKind::Import) << c.frames << " frames";
        EXPECT_EQ(plan.program, c.program) << c.frames << " frames on " << c.current;
        EXPECT_EQ(plan.source, folder);
    }
}

TEST(DropFiles, PlayOrImportOrSayWhyNot) {
    FixtureDir dir(false);
    mkdir(dir.at("set").c_str(), 0755);
    mkdir(dir.at("other").c_str(), 0755);
    mkdir(dir.at("empty").c_str(), 0755);
    write_set(*sets[0], dir.at("set"));
    write_bytes(dir.at("other/RBALL1.img"), {1});
    write_bytes(dir.at("spin.gif"), gif(18));
    write_bytes(dir.at("still.gif"), gif(0));
    write_bytes(dir.at("one.png"), {1});
    write_bytes(dir.at("notes.txt"), {1});
    write_bytes(dir.at("SET.IMG"), {1});
    struct Case {
        std::vector<std::string> paths;
        DropKind kind;
        int program;
        std::string source;
        std::string why;
    } cases[] = {
        {{dir.at("spin.gif")}, DropKind::Import, 1, dir.at("spin.gif"), ""},
        {{dir.at("set/RBALL0.img"), dir.at("set/rrball0.img")}, DropKind::Play, 0, dir.at("set"), ""},
        {{dir.at("set/RBALL0.img"), dir.at("other/RBALL1.img")}, DropKind::Refused, -1, "",
         "Not a set, a GIF or PNG frames: RBALL0.img"},
        {{dir.at("SET.IMG")}, DropKind::Refused, -1, "", "Not a set, a GIF or PNG frames: SET.IMG"},
        {{dir.at("empty")}, DropKind::Refused, -1, "", "No pictures in empty"},
        {{dir.at("still.gif")}, DropKind::Refused, -1, "", "Not an animated GIF: still.gif"},
        {{dir.at("one.png")}, DropKind::Refused, -1, "", "One PNG is no animation: drop its folder"},
        {{dir.at("notes.txt")}, DropKind::Refused, -1, "", "Not a set, a GIF or PNG frames: notes.txt"},
        {{dir.at("spin.gif"), dir.at("notes.txt")}, DropKind::Refused, -1, "",
         "Not a set, a GIF or PNG frames: spin.gif"},
        {{}, DropKind::Refused, -1, "", "Nothing came of the drop"},
    };
    // The current show is 2, yet the 18-frame GIF must give 1 and the set's own files 0. One unfit
    // path refuses the whole drop, and the reason names the first path, even spin.gif, which alone
    // would import.
    for (const Case& c : cases) {
        DropPlan plan = plan_drop(c.paths, 2, sets);
        std::string what = c.paths.empty() ? "nothing" : c.paths[0];
        EXPECT_EQ(plan.kind, c.kind) << what;
        EXPECT_EQ(plan.program, c.program) << what;
        EXPECT_EQ(plan.source, c.source) << what;
        EXPECT_EQ(plan.why, c.why) << what;
        // A refusal must carry further text in more, and a plan that goes ahead must carry none.
        EXPECT_EQ(plan.more.empty(), c.kind != DropKind::Refused) << what;
    }
}

}  // namespace
