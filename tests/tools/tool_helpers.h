// tool_helpers.h -- what the picture tool and sample tests share: running
// the tool, scratch folders, files, screens composed from a set's pictures.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "player/animation_set.h"
#include "tools/set_files.h"

struct ToolRun {
    int status;
    std::string output;  // standard output and error together
};

// Runs the picture tool with the given arguments (shell words), from the
// test's current directory or from directory.
ToolRun run_pictool(const std::string& arguments);
ToolRun run_pictool_in(const std::string& directory, const std::string& arguments);

// Runs the program animN of the build tree in folder, as a user starts it
// there, but without a display: a program that gets past loading ends at
// once instead of opening its window.
ToolRun run_program(uint8_t program, const std::string& folder);

// A fresh empty folder, removed again by remove_folder.
std::string make_scratch_folder();
void remove_folder(const std::string& folder);

// The folder of a program's rendered samples in the build tree.
std::string sample_folder(uint8_t program);

std::vector<uint8_t> file_bytes(const std::string& path);
void put_file(const std::string& path, const std::vector<uint8_t>& bytes);

// The screen after the backdrop is drawn on a cleared screen.
std::vector<uint8_t> backdrop_screen(const AnimationSet& set, const std::string& folder);
