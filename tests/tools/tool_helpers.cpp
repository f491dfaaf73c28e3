// tool_helpers.cpp -- running the picture tool and handling scratch files.
#include "tests/tools/tool_helpers.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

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

ToolRun run_pictool_in(const std::string& directory, const std::string& arguments) {
    return run_command("cd " + quoted(directory) + " && " + PICTOOL_PATH + " " + arguments);
}

ToolRun run_program(uint8_t program, const std::string& folder) {
    const char* const paths[4] = {ANIM1_PATH, ANIM2_PATH, ANIM3_PATH, ANIM4_PATH};
    return run_command("cd " + quoted(folder) + " && env -u DISPLAY -u WAYLAND_DISPLAY " + paths[program - 1]);
}

std::string make_scratch_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pictool-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) return "";
    return name.data();
}

void remove_folder(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string sample_folder(uint8_t program) { return std::string(SAMPLES_PATH) + "/anim" + std::to_string(program); }

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> backdrop_screen(const AnimationSet& set, const std::string& folder) {
    std::vector<uint8_t> screen(320 * 200, 0);
    for (const SetFile& file : set_files(set)) {
        if (file.frame >= 0) continue;
        std::vector<uint8_t> pixels = file_bytes(folder + "/" + file.name);
        for (size_t k = 0; k < pixels.size() && k < static_cast<size_t>(file.width) * file.height; ++k)
            screen[(file.y0 + k / file.width) * 320 + file.x0 + k % file.width] = pixels[k];
    }
    return screen;
}
