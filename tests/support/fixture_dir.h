// fixture_dir.h -- a fresh temporary folder for a test's files, removed
// with everything in it when the test is done.
#pragma once

#include <string>

struct FixtureDir {
    std::string path;
    std::string previous;  // the current directory before; empty when not entered

    // enter: the folder is the current directory while it lives, as the
    // programs read their pictures from there.
    explicit FixtureDir(bool enter = true);
    ~FixtureDir();
    FixtureDir(const FixtureDir&) = delete;
    FixtureDir& operator=(const FixtureDir&) = delete;

    std::string at(const std::string& name) const;
};
