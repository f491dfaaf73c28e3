// tool_helpers.cpp -- running the picture tool and the programs.
#include "tests/tools/tool_helpers.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>

namespace {

// One shell word; a quote inside is closed, escaped and opened again.
std::string quoted(const std::string& word) {
    std::string result = "'";
    for (char c : word) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// A shell command's status and its output, standard error included.  A
// command that hangs is ended after two minutes (status 124), so that a
// test fails rather than waits for ever.
ToolRun run_command(const std::string& command_line) {
    std::string command = "timeout -k 10 120 sh -c " + quoted(command_line) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, ""};
    if (pipe == nullptr) return run;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, got);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

ToolRun run_pictool(const std::string& arguments) { return run_command(std::string(PICTOOL_PATH) + " " + arguments); }

ToolRun run_pictool_with_file_limit(size_t limit_bytes, const std::string& arguments) {
    // sh's ulimit -f counts blocks of 512 bytes.
    return run_command("ulimit -f " + std::to_string(limit_bytes / 512) + " && exec " + PICTOOL_PATH + " " + arguments);
}

ToolRun run_pictool_in(const std::string& directory, const std::string& arguments) {
    return run_command("cd " + quoted(directory) + " && " + PICTOOL_PATH + " " + arguments);
}

ToolRun run_render_samples(const std::string& arguments) {
    return run_command(std::string(RENDER_SAMPLES_PATH) + " " + arguments);
}

ToolRun run_program(uint8_t program, const std::string& folder) {
    const char* const paths[4] = {ANIM1_PATH, ANIM2_PATH, ANIM3_PATH, ANIM4_PATH};
    return run_command("cd " + quoted(folder) + " && env -u DISPLAY -u WAYLAND_DISPLAY " + paths[program - 1]);
}

std::string sample_folder(uint8_t program) { return std::string(SAMPLES_PATH) + "/anim" + std::to_string(program); }
