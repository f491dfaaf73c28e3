// tool_helpers.h -- what the picture tool and sample tests share beyond the
// test support library: running the tools and the programs, the samples.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>


struct ToolRun {
    int status;
    std::string output;  // standard output and error together
};

// Runs the picture tool with the given arguments (shell words), from the
// test's current directory or from directory.
ToolRun run_pictool(const std::string& arguments);
ToolRun run_pictool_in(const std::string& directory, const std::string& arguments);
// The same with the size of the files it writes limited to limit_bytes (a
// multiple of 512).
ToolRun run_pictool_with_file_limit(size_t limit_bytes, const std::string& arguments);

// Runs the sample renderer with the given arguments (shell words).
ToolRun run_render_samples(const std::string& arguments);

// Runs the program animN of the build tree in folder, as a user starts it
// there, but without a display: a program that gets past loading ends at
// once instead of opening its window.
ToolRun run_program(uint8_t program, const std::string& folder);

// The folder of a program's rendered samples in the build tree.
std::string sample_folder(uint8_t program);
