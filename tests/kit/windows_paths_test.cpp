// windows_paths_test.cpp -- paths in Windows' own form: names joined to
// their folder, and the long form of full paths.
#include "platform/pc/kit/windows_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Joined {
    const char* folder;
    const char* path;
    const char* expected;
};

TEST(WindowsPaths, NamesAreJoinedToTheirFolderWithBackslashesOnly) {
    const Joined cases[] = {
        {"C:\\work", "shots", "C:\\work\\shots"},
        {"C:\\work\\", "shots/new", "C:\\work\\shots\\new"},
        {"C:\\", "shots", "C:\\shots"},
        {"Z:\\tmp\\a", "", "Z:\\tmp\\a"},
        {"Z:/tmp/a", "b/c", "Z:\\tmp\\a\\b\\c"},
        // Full paths stand on their own.
        {"C:\\work", "D:\\pictures", "D:\\pictures"},
        {"C:\\work", "D:/pictures", "D:\\pictures"},
        {"C:\\work", "\\\\server\\share\\set", "\\\\server\\share\\set"},
        {"C:\\work", "//server/share/set", "\\\\server\\share\\set"},
        {"C:\\work", "\\\\?\\C:\\long", "\\\\?\\C:\\long"},
        // The root of the folder's drive or network folder.
        {"C:\\work\\a", "\\shots", "C:\\shots"},
        {"\\\\server\\share\\a\\b", "\\shots", "\\\\server\\share\\shots"},
        {"\\\\server\\share\\a", "b", "\\\\server\\share\\a\\b"},
        // A drive's own folder: the folder on its drive, else the root.
        {"C:\\work", "c:shots", "C:\\work\\shots"},
        {"C:\\work", "D:shots", "D:\\shots"},
    };
    for (const Joined& c : cases)
        EXPECT_EQ(windows_joined(c.folder, c.path), c.expected) << c.folder << " + " << c.path;
}

struct Long {
    const char* full;
    const char* expected;
};

TEST(WindowsPaths, FullPathsTakeTheLongForm) {
    const Long cases[] = {
        {"C:\\work\\shots", "\\\\?\\C:\\work\\shots"},
        {"C:\\", "\\\\?\\C:\\"},
        {"C:/work//shots/", "\\\\?\\C:\\work\\shots"},
        {"C:\\work\\.\\a\\..\\shots", "\\\\?\\C:\\work\\shots"},
        {"C:\\..\\..\\shots", "\\\\?\\C:\\shots"},
        {"\\\\server\\share\\set\\a.pic", "\\\\?\\UNC\\server\\share\\set\\a.pic"},
        {"\\\\server\\share", "\\\\?\\UNC\\server\\share\\"},
        {"\\\\server\\share\\..\\x", "\\\\?\\UNC\\server\\share\\x"},
        // Already long, or a device: as it is.
        {"\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\a\\..\\b"},
        {"\\\\.\\COM1", "\\\\.\\COM1"},
        // Not full: nothing to make long.
        {"shots/a", "shots\\a"},
        {"C:shots", "C:shots"},
    };
    for (const Long& c : cases) EXPECT_EQ(windows_long_form(c.full), c.expected) << c.full;
}

TEST(WindowsPaths, AFolderOfAnyLengthStaysWhole) {
    std::string folder = "Z:\\tmp";
    for (int i = 0; i < 40; ++i) folder += "\\folder" + std::to_string(i);
    ASSERT_GT(folder.size(), 260u);
    std::string joined = windows_joined(folder, "anim1_0001.png");
    EXPECT_EQ(windows_long_form(joined), "\\\\?\\" + folder + "\\anim1_0001.png");
}

}  // namespace
