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

// The same in a process of at most kilobytes of address space, as under
// "ulimit -v".
ToolRun run_pictool_with_memory_limit(size_t kilobytes, const std::string& arguments);
// The same with the fsync_fault library preloaded: the at-th fsync fails
// with ENOSPC, or raises SIGTERM or SIGINT (fault "ENOSPC", "SIGTERM" or
// "SIGINT").  A tool ended by a signal has status 128 + its number.
ToolRun run_pictool_with_fsync_fault(int at, const std::string& fault, const std::string& arguments);

// The same under strace, the process killed (SIGKILL) at its n-th rename
// (from 1): a tool ended so has status 137.
ToolRun run_pictool_killed_at_rename(int n, const std::string& arguments);

// Starts the picture tool in the background, its standard output and
// error going to output; returns its process id, or -1.
int start_pictool(const std::string& arguments, const std::string& output);
// Waits for a tool started so to end; its exit status, or -1.
int wait_pictool(int pid);

// The names in folder that are not among keep: a temporary file left
// behind shows here.
std::vector<std::string> names_besides(const std::string& folder, const std::vector<std::string>& keep);

// Whether the tests run under AddressSanitizer, which reserves more
// address space than any memory limit leaves.
constexpr bool address_sanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// One picture of an animated GIF written for a test.
struct GifFrame {
    int left, top, width, height;
    std::vector<uint8_t> indices;  // width x height, rows from the top
    int disposal = 0;              // giflib's DISPOSE_ values; 0 for none given
    int transparent = -1;          // the index that leaves the screen as it was; -1 for none
    int delay = 5;                 // hundredths of a second
};

// An animated GIF through giflib: a screen of width x height whose global
// colour map is colours (3 bytes an entry, 2, 4 ... 256 entries), and the
// frames in turn.  False, with the reason, when giflib refuses.
bool write_gif_frames(const std::string& path, int width, int height, const std::vector<uint8_t>& colours,
                      const std::vector<GifFrame>& frames, std::string* error);

// A GIF put together byte by byte, for files that no writer makes: a
// screen of width x height with two colours, and pictures whose
// descriptors claim any size, each followed by the coded data given.
struct RawGifFrame {
    uint16_t left, top, width, height;
    std::vector<uint8_t> data;  // the code size and the data blocks
};
std::vector<uint8_t> raw_gif(uint16_t width, uint16_t height, const std::vector<RawGifFrame>& frames);
// Coded data of one pixel of index 1, and data that decodes to no picture
// larger than a few pixels (its descriptor reads well).
std::vector<uint8_t> one_pixel_data();
std::vector<uint8_t> damaged_data();

// Runs the sample renderer with the given arguments (shell words).
ToolRun run_render_samples(const std::string& arguments);

// Runs the program animN of the build tree in folder, as a user starts it
// there, but without a display: a program that gets past loading ends at
// once instead of opening its window.
ToolRun run_program(uint8_t program, const std::string& folder);

// The folder of a program's rendered samples in the build tree.
std::string sample_folder(uint8_t program);
