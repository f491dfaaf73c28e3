// fixture_dir.cpp -- temporary folders for tests.
#include "tests/support/fixture_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

// Makes a uniquely named folder under the system's temporary directory, steps into it when asked,
// and on destruction steps back and deletes the tree. The current directory belongs to the whole
// process, so objects that enter must be destroyed in reverse order of their making.
FixtureDir::FixtureDir(bool enter) {
    std::string pattern = (std::filesystem::temp_directory_path() / "anim-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
    path = name.data();
    if (enter) {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(path);
    }
}

FixtureDir::~FixtureDir() {
    std::error_code ignored;
    // Going back comes first, so that the process is not left standing in a deleted folder.
    if (!previous.empty()) std::filesystem::current_path(previous, ignored);
    // A test may have taken the owner's rights away to provoke a fault.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path, ignored);
}

std::string FixtureDir::at(const std::string& name) const {
    return path + "/" + name;
}
