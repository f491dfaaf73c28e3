// tool_helpers.cpp -- running the picture tool and the programs, and GIF
// files written for the tests.
#include "tests/tools/tool_helpers.h"

#include <gif_lib.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// One shell word; a quote inside is closed, escaped and opened again.
std::string quoted(const std::string& word) {
    // For example, it's becomes 'it'\''s', which the shell reads back as one word.
    std::string result = "'";
    for (char c : word) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// A shell command's status and its output, standard error included.  A
// command that hangs is ended after two minutes (status 124), so that a
// test fails rather than waits for ever.
ToolRun run_command(const std::string& command_line) {
    // Quoting the whole line hands it to the inner sh as one word, so a cd, ulimit or && in it
    // runs under the timeout too.
    std::string command = "timeout -k 10 120 sh -c " + quoted(command_line) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    // Status -1 stands for no exit status: the pipe could not be opened, or the shell was ended by
    // a signal.
    ToolRun run{-1, ""};
    if (pipe == nullptr) return run;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, got);
    // Reading to the end comes first, since a command with more output than the pipe holds would
    // otherwise never finish.
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

// The arguments go to the shell unquoted, here and in the variants below, so a caller must quote
// any word with spaces or special characters.
ToolRun run_pictool(const std::string& arguments) { return run_command(std::string(PICTOOL_PATH) + " " + arguments); }

// The division rounds down: 1000 bytes become one block, a limit of 512, and anything below 512
// becomes a limit of 0.
ToolRun run_pictool_with_file_limit(size_t limit_bytes, const std::string& arguments) {
    // sh's ulimit -f counts blocks of 512 bytes.
    return run_command("ulimit -f " + std::to_string(limit_bytes / 512) + " && exec " + PICTOOL_PATH + " " + arguments);
}

ToolRun run_pictool_with_memory_limit(size_t kilobytes, const std::string& arguments) {
    return run_command("ulimit -v " + std::to_string(kilobytes) + " && exec " + PICTOOL_PATH + " " + arguments);
}

ToolRun run_pictool_with_fsync_fault(int at, const std::string& fault, const std::string& arguments) {
    // The shell waits for the tool, so that its status tells the signal.
    // The preloaded library comes before a sanitizer's runtime.
    return run_command("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD=" + quoted(FSYNC_FAULT_PATH) +
                       " FSYNC_FAULT_AT=" + std::to_string(at) + " FSYNC_FAULT=" + fault + " " + PICTOOL_PATH + " " +
                       arguments + "; exit $?");
}

// Only the n-th rename call gets the signal. The trailing exit keeps the shell as parent, so death
// by signal 9 shows as status 137 (128 + 9). Leak detection is off because it does not work under
// ptrace.
ToolRun run_pictool_killed_at_rename(int n, const std::string& arguments) {
    return run_command("ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=rename -e inject=rename:signal=SIGKILL:when=" +
                       std::to_string(n) + " " + PICTOOL_PATH + " " + arguments + "; exit $?");
}

// Returns at once, with no time limit on the tool. Because of the exec, the pid is the tool's own
// and not a shell's. A failed fork gives -1, which wait_pictool accepts.
int start_pictool(const std::string& arguments, const std::string& output) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    std::string command = "exec " + std::string(PICTOOL_PATH) + " " + arguments + " >" + quoted(output) + " 2>&1";
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // _exit leaves the stdio buffers copied from the parent unflushed, so its pending output is
    // not written twice.
    _exit(127);
}

int wait_pictool(int pid) {
    int status = 0;
    // A negative pid must not reach waitpid, where -1 means any child.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ToolRun run_pictool_in(const std::string& directory, const std::string& arguments) {
    return run_command("cd " + quoted(directory) + " && " + PICTOOL_PATH + " " + arguments);
}

ToolRun run_render_samples(const std::string& arguments) {
    return run_command(std::string(RENDER_SAMPLES_PATH) + " " + arguments);
}

// The program number must be 1 to 4; it indexes the table unchecked.
ToolRun run_program(uint8_t program, const std::string& folder) {
    const char* const paths[4] = {ANIM1_PATH, ANIM2_PATH, ANIM3_PATH, ANIM4_PATH};
    return run_command("cd " + quoted(folder) + " && env -u DISPLAY -u WAYLAND_DISPLAY " + paths[program - 1]);
}

std::string sample_folder(uint8_t program) { return std::string(SAMPLES_PATH) + "/anim" + std::to_string(program); }

bool write_gif_frames(const std::string& path, int width, int height, const std::vector<uint8_t>& colours,
                      const std::vector<GifFrame>& frames, std::string* error) {
    int code = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &code);
    if (gif == nullptr) {
        *error = GifErrorString(code);
        return false;
    }
    std::vector<GifColorType> entries;
    // Values are taken in threes, and one or two left over are dropped.
    for (size_t i = 0; i + 2 < colours.size(); i += 3) entries.push_back({colours[i], colours[i + 1], colours[i + 2]});
    // giflib makes a map only for a power of two: 12 values give 4 entries and work, 9 give 3 and
    // a null map.
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(entries.size()), entries.data());
    // The version must be set before the screen descriptor, which writes the file header.
    EGifSetGifVersion(gif, true);
    bool ok = map != nullptr && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    for (const GifFrame& frame : frames) {
        GraphicsControlBlock control = {frame.disposal, false, frame.delay, frame.transparent};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        // The control extension applies to the image after it, so it goes first. Once ok is false
        // nothing more is written, and gif->Error keeps the first failure.
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
             EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, nullptr) == GIF_OK;
        // The indices lie row by row, so a frame needs width * height of them; at width 10, row 2
        // starts at index 20.
        for (int y = 0; ok && y < frame.height; ++y)
            ok = EGifPutLine(gif, const_cast<GifPixelType*>(&frame.indices[static_cast<size_t>(y) * frame.width]),
                             frame.width) == GIF_OK;
    }
    // The error is read before the close, which frees gif.
    if (!ok) *error = GifErrorString(gif->Error);
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &code) != GIF_OK && ok) {
        *error = GifErrorString(code);
        ok = false;
    }
    return ok;
}

std::vector<uint8_t> raw_gif(uint16_t width, uint16_t height, const std::vector<RawGifFrame>& frames) {
    // GIF stores numbers low byte first: 300 (0x012C) becomes 2C 01.
    auto put16 = [](std::vector<uint8_t>* bytes, uint16_t v) {
        bytes->push_back(static_cast<uint8_t>(v));
        bytes->push_back(static_cast<uint8_t>(v >> 8));
    };
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
    put16(&gif, width);
    put16(&gif, height);
    // A global map of two entries, black and white.
    gif.insert(gif.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    for (const RawGifFrame& frame : frames) {
        gif.push_back(0x2C);
        for (uint16_t v : {frame.left, frame.top, frame.width, frame.height}) put16(&gif, v);
        gif.push_back(0);
        // The data is copied unchecked, so it must bring its own code size byte, length-prefixed
        // blocks and closing 0.
        gif.insert(gif.end(), frame.data.begin(), frame.data.end());
    }
    gif.push_back(0x3B);
    return gif;
}

// Codes fill bytes from the lowest bit: 4 + (1 << 3) + (5 << 6) = 0x14C, stored as 4C 01. The
// second 2 is the block's length.
std::vector<uint8_t> one_pixel_data() {
    // Code size 2: the codes clear (4), 1 and end (5), of three bits each.
    return {2, 2, 0x4C, 0x01, 0};
}

std::vector<uint8_t> damaged_data() {
    // A block of codes that no encoder writes, far too few for a screen.
    std::vector<uint8_t> data = {8, 255};
    // The 255 bytes match the length given before them, so the block structure is sound and only
    // the codes are bad.
    data.insert(data.end(), 255, 0x5A);
    data.push_back(0);
    return data;
}

// Subfolders are listed but not entered, and the order is unspecified. A folder that cannot be
// opened throws.
std::vector<std::string> names_besides(const std::string& folder, const std::vector<std::string>& keep) {
    std::vector<std::string> others;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) others.push_back(name);
    }
    return others;
}
