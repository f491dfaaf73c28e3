// settings_test.cpp -- the window's kept settings: their text read (tables
// of good and damaged files) and written back, where the file lies, and
// the file written whole through its folder.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/pc/kit/settings.h"
#include "tests/support/fixture_dir.h"

namespace {

// Reads the bytes as they lie, with no change of line ends. A file that cannot be opened gives an
// empty string, not an error, so a missing file shows up only in the caller's comparison.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the text is in the file before the caller's next line reads it.
void write_all(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(KeptSettings, AFileNamesWhatItKeepsAndPassesOverWhatItDoesNotKnow) {
    struct Case {
        const char* what;
        const char* text;
        // The values go in groups, each led by a flag that the file named the key: window with its
        // two sizes, scale, sound, fullscreen. The sound value is true for off: "sound = off"
        // gives true, true and "sound =on" gives true, false.
        KeptSettings want;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"all four", "window = 800x600\nscale = integer\nsound = off\nfullscreen = yes\n",
         {true, 800, 600, true, ScaleMode::Integer, true, true, true, true}},
        {"tight, with comments, blanks and Windows' line ends",
         "# mine\r\n\r\nwindow=1024x768\r\n  sound =on  \r\n",
         {true, 1024, 768, false, ScaleMode::Sharp, true, false, false, false}},
        {"the least window, no line end at the last", "window = 320x240", {true, 320, 240}},
        {"a key of a later version", "window = 640x480\ncolour = blue\nscale = nearest\n",
         {true, 640, 480, true, ScaleMode::Nearest}},
        {"a windowed window", "fullscreen = no\n", {false, 0, 0, false, ScaleMode::Sharp, false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeptSettings kept;
        std::string why;
        ASSERT_TRUE(parse_settings(c.text, &kept, &why)) << why;
        // The texts make a difference readable when a row fails; same_settings then compares the
        // values themselves.
        EXPECT_EQ(format_settings(kept), format_settings(c.want));
        EXPECT_TRUE(same_settings(kept, c.want));
    }
}

TEST(KeptSettings, ADamagedFileIsPassedOverWholeWithItsLineAndWhatIsWrong) {
    struct Case {
        const char* text;
        const char* why;  // the start of the reason
    };
    const Case cases[] = {
        {"window = 800x600\nscale = blurry\n", "line 2: scale is"},
        {"window = 319x240\n", "line 1: window is"},
        {"window = 800\n", "line 1: window is"},
        {"window = 800x-600\n", "line 1: window is"},
        {"window = 99999x600\n", "line 1: window is"},
        {"window = 800x600x2\n", "line 1: window is"},
        {"sound = loud\n", "line 1: sound is"},
        {"fullscreen = 1\n", "line 1: fullscreen is"},
        {"# ok\nwindow 800x600\n", "line 2: no 'key = value'"},
        {"sound = on\nsound = off\n", "line 2: sound is given twice"},
        {"\x89PNG\r\n\x1a\n", "line 1: no 'key = value'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KeptSettings kept;
        std::string why;
        EXPECT_FALSE(parse_settings(c.text, &kept, &why));
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the reason begins with c.why; the rest of its wording is free to change.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
        EXPECT_TRUE(same_settings(kept, KeptSettings{})) << "nothing of a damaged file is taken";
    }
}

TEST(KeptSettings, WhatIsWrittenReadsBackAsItWas) {
    // Every key's flag is set in each row, so all four keys take part in the round trip.
    const KeptSettings all[] = {
        {true, 800, 600, true, ScaleMode::Sharp, true, false, true, false},
        {true, 16384, 16384, true, ScaleMode::Integer, true, true, true, true},
        {true, 320, 240, true, ScaleMode::Nearest, true, true, true, false},
    };
    for (const KeptSettings& kept : all) {
        std::string text = format_settings(kept);
        SCOPED_TRACE(text);
        KeptSettings back;
        std::string why;
        ASSERT_TRUE(parse_settings(text, &back, &why)) << why;
        EXPECT_TRUE(same_settings(back, kept));
    }
    // A same_settings that called everything equal would pass all the checks above; this pair
    // differs in size, scale and sound.
    EXPECT_FALSE(same_settings(all[0], all[2]));
}

TEST(KeptSettings, TheFileLiesInTheUsersConfigurationFolder) {
    struct Case {
        const char* xdg;   // nullptr: not set
        const char* home;  // nullptr: not set
        const char* path;
    };
    // XDG_CONFIG_HOME counts only when it is an absolute path; unset, empty or relative, it gives
    // way to HOME. With no absolute HOME either, the path is empty.
    const Case cases[] = {
        {"/x/conf", "/home/u", "/x/conf/anim/settings"},
        {nullptr, "/home/u", "/home/u/.config/anim/settings"},
        {"", "/home/u", "/home/u/.config/anim/settings"},
        {"relative/conf", "/home/u", "/home/u/.config/anim/settings"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    const char* old_xdg = getenv("XDG_CONFIG_HOME");
    const char* old_home = getenv("HOME");
    // Copied before the loop, because setenv and unsetenv may invalidate what getenv returned. The
    // old pointers are afterwards only compared with nullptr.
    std::string saved_xdg = old_xdg != nullptr ? old_xdg : "", saved_home = old_home != nullptr ? old_home : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.xdg ? c.xdg : "(no XDG_CONFIG_HOME)") << " "
                                        << (c.home ? c.home : "(no HOME)"));
        if (c.xdg != nullptr) setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else unsetenv("XDG_CONFIG_HOME");
        if (c.home != nullptr) setenv("HOME", c.home, 1);
        else unsetenv("HOME");
        // EXPECT and not ASSERT: leaving the test here would skip the restoring below and hand the
        // changed environment to later tests in the process.
        EXPECT_EQ(settings_path(), c.path);
    }
    // The saved copy is empty both for an unset and for an empty variable; the pointer tells the
    // two apart.
    if (old_xdg != nullptr) setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    if (old_home != nullptr) setenv("HOME", saved_home.c_str(), 1);
    else unsetenv("HOME");
}

// The names in a folder.
std::string names_in(const std::string& folder) {
    std::string names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return "(no folder)";
    // readdir promises no order, so comparing the result with a fixed text works only for a folder
    // of one name.
    while (dirent* e = readdir(dir))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names += std::string(e->d_name) + " ";
    closedir(dir);
    return names;
}

TEST(KeptSettings, TheFileIsWrittenWholeIntoFoldersMadeForIt) {
    FixtureDir dir(false);
    std::string folder = dir.at("config/anim"), path = folder + "/settings";
    KeptSettings kept;
    std::string why;
    ASSERT_TRUE(load_settings(path, &kept, &why)) << "no file is no settings, and no fault: " << why;
    EXPECT_TRUE(same_settings(kept, KeptSettings{}));

    const KeptSettings first{true, 800, 600, true, ScaleMode::Sharp, true, true, true, false};
    ASSERT_TRUE(save_settings(path, first, &why)) << why;
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: all for the owner, none for
    // group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the folder is the user's own";
    ASSERT_TRUE(load_settings(path, &kept, &why)) << why;
    EXPECT_TRUE(same_settings(kept, first));

    // Written again over the old file, nothing is left beside it.
    const KeptSettings second{true, 1024, 768, true, ScaleMode::Integer, true, false, true, true};
    ASSERT_TRUE(save_settings(path, second, &why)) << why;
    EXPECT_EQ(read_all(path), format_settings(second));
    // Each name is followed by a space, so a lone file reads "settings "; a working file left
    // behind would add a second name.
    EXPECT_EQ(names_in(folder), "settings ");

    // A damaged file is reported, and nothing of it taken.
    write_all(path, "window = 800x600\nscale = 7\n");
    EXPECT_FALSE(load_settings(path, &kept, &why));
    EXPECT_NE(why.find("line 2"), std::string::npos) << why;
    // kept still held the values of the earlier load, so this also shows that a failed load clears
    // them.
    EXPECT_TRUE(same_settings(kept, KeptSettings{}));
    // So is one that is not text, or far too long for settings.
    write_all(path, std::string("sound = on\n\0\0\0", 14));
    // The explicit length, 11 bytes of a good line and three NULs, carries the NULs into the file;
    // without it the text would end at the good line and load.
    EXPECT_FALSE(load_settings(path, &kept, &why));
    // With no line end this is one long comment, so only its length gives a reason to refuse it.
    write_all(path, std::string(100000, '#'));
    EXPECT_FALSE(load_settings(path, &kept, &why));
    // A file where a folder should be: nothing can be written under it,
    // whoever runs the test.
    write_all(dir.at("plain"), "x");
    EXPECT_FALSE(save_settings(dir.at("plain/anim/settings"), first, &why));
    EXPECT_NE(why.find("plain"), std::string::npos) << why;
    // A folder in the file's place cannot be read as one.
    unlink(path.c_str());
    mkdir(path.c_str(), 0700);
    // On Linux a folder can be opened for reading and fail only at the read, so that error too
    // must be reported.
    EXPECT_FALSE(load_settings(path, &kept, &why));
    EXPECT_FALSE(why.empty());
}

TEST(KeptSettings, AFolderThatCannotBeWrittenFailsWithTheReasonAndLeavesTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "cannot judge as root, whom no folder's mode keeps out";
    FixtureDir dir(false);
    std::string folder = dir.at("anim"), path = folder + "/settings";
    const KeptSettings kept{true, 800, 600, true, ScaleMode::Sharp, true, false, true, false};
    std::string why;
    ASSERT_TRUE(save_settings(path, kept, &why)) << why;
    // The folder can be listed and entered, but no name in it added, replaced or removed. The old
    // file's own mode is unchanged, so a save that wrote straight into it would succeed and fail
    // this test.
    chmod(folder.c_str(), 0500);
    const KeptSettings other{true, 900, 700, true, ScaleMode::Sharp, true, false, true, false};
    EXPECT_FALSE(save_settings(path, other, &why));
    EXPECT_NE(why.find(folder), std::string::npos) << why;
    EXPECT_EQ(read_all(path), format_settings(kept));
    chmod(folder.c_str(), 0700);
    // A folder that cannot be made.
    chmod(dir.path.c_str(), 0500);
    // Here the failure comes earlier than above, at making the folder "new" and not at writing a
    // file.
    EXPECT_FALSE(save_settings(dir.at("new/anim/settings"), kept, &why));
    chmod(dir.path.c_str(), 0700);
}

}  // namespace
