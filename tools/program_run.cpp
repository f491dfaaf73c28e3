// program_run.cpp -- the programs' entry points and the engine's loader run
// on the simulated PC inside a folder, and what those runs recorded.
#include "tools/program_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/pc/kit/keys.h"
#ifdef _WIN32
#include "platform/pc/kit/wide_files.h"
#endif
#include "platform/pc/sim/sim.h"
#include "platform/platform.h"
#include "player/loader.h"
#include "sets/sets.h"

namespace {

int (*const entries[4])() = {anim1_entry, anim2_entry, anim3_entry, anim4_entry};

int (*entry_of(const AnimationSet& set))() {
    for (int n = 0; n < 4; ++n)
        if (program_sets[n] == &set) return entries[n];
    return nullptr;
}

// Does work with folder as the current directory, then goes back to the
// tool's own directory so that relative paths given to the tool still
// mean what they meant.
bool in_folder(const std::string& folder, const std::function<void()>& work, std::string* error) {
#ifdef _WIN32
    // Windows limits a current folder to 260 characters: the folder that
    // stands in for it (wide_files.h), by its name.
    std::string own = wide_folder();
    int failure = wide_enter_folder(folder.c_str());
    if (failure != 0)
        *error = "cannot enter " + folder + ": " + std::strerror(failure);
    else
        work();
    bool entered = failure == 0;
    bool back = wide_enter_folder(own.c_str()) == 0;
#else
    int own = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) {
        *error = std::string("cannot note the current directory: ") + std::strerror(errno);
        return false;
    }
    bool entered = chdir(folder.c_str()) == 0;
    if (!entered)
        *error = "cannot enter " + folder + ": " + std::strerror(errno);
    else
        work();
    bool back = fchdir(own) == 0;
    close(own);
#endif
    if (entered && !back) *error = std::string("cannot return from ") + folder + ": " + std::strerror(errno);
    return entered && back;
}

// The line of a fatal stop, without its line end.
std::string report_line(const std::string& output) {
    size_t start = output.find("Runtime error ");
    if (start == std::string::npos) return "";
    size_t end = output.find_first_of("\r\n", start);
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The picture a probe loads, set before each run: the entry point of a run
// takes no arguments.
FileName probe_name;
uint16_t probe_size;

// A program that does nothing but load one picture, the way the driver
// loads each of its own.
int load_one_picture() {
    start_platform();
    uint8_t* block = allocate_block(probe_size);
    load_image(block, probe_name, probe_size);
    end_program(0);
}

}  // namespace

bool played(const AnimationSet& set, const FolderRun& run) {
    return run.status == 0 && run.frames.size() == set.frame_count;
}


bool run_in_folder(const AnimationSet& set, const std::string& folder, FolderRun* run, std::string* error) {
    int (*entry)() = entry_of(set);
    if (entry == nullptr) {
        *error = "not the set of a program";
        return false;
    }
    // Frame f is drawn at f times the pause (loading takes no time on the
    // simulated PC), so keys due when the last frame's pause ends are seen
    // just after it: the first Esc ends the show, the second the closing
    // wait.
    SimConfig config;
    uint64_t loop_ms = static_cast<uint64_t>(set.frame_count) * set.first_pause_ms;
    config.script = {sim_key(loop_ms, escape_character, escape_scan), sim_key(loop_ms, escape_character, escape_scan)};
    SimRecord record;
    if (!in_folder(folder, [&] { record = sim_run(entry, config); }, error)) return false;

    *run = {record.status, report_line(record.output), "", false, {}};
    size_t beep = record.events.size();
    for (size_t i = 0; i < record.events.size(); ++i) {
        const SimEvent& event = record.events[i];
        if (event.kind == SimEventKind::FileOpened) run->last_opened = event.text;
        if (event.kind == SimEventKind::ModeSet && event.value == graphics_mode) run->entered_graphics = true;
        if (event.kind == SimEventKind::ToneOn && beep == record.events.size()) beep = i;
    }
    // Each frame is shown at the pause after it and nothing in graphics is
    // shown before the first; the closing beep's pause shows the last frame
    // once more, which is not a frame of the loop.
    for (const SimPresent& present : record.presents)
        if (present.mode == graphics_mode && present.events_before <= beep && run->frames.size() < set.frame_count)
            run->frames.push_back(present.pixels);
    return true;
}

bool load_each(const std::string& folder, const std::vector<SetFile>& files, std::vector<FileLoad>* loads,
               std::string* error) {
    loads->clear();
    SimConfig config;
    return in_folder(
        folder,
        [&] {
            for (const SetFile& file : files) {
                probe_name = plain_file_name(file.name.c_str());
                probe_size = file.size;
                SimRecord record = sim_run(load_one_picture, config);
                loads->push_back({record.status});
            }
        },
        error);
}
