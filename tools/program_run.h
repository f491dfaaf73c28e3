// program_run.h -- a program's own code on the simulated PC, for the picture
// tool: a whole run over a folder as a user would play it, and single
// pictures loaded by the engine's loader.  The tool predicts nothing itself:
// what a program makes of a folder is what these runs show.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "player/animation_set.h"
#include "import/set_files.h"

// What a program did with a folder.
struct FolderRun {
    int status;               // exit status; sim_hung when it did not end
    std::string report;       // its "Runtime error ..." line, empty when none
    std::string last_opened;  // the name it last asked to open, empty when none
    bool entered_graphics;
    // The screen of frames 0, 1 ... as the show drew them, each frame once;
    // fewer than the set's frame count when the show never got that far.
    std::vector<std::vector<uint8_t>> frames;
};

// Whether the run played the whole loop and ended normally.
bool played(const AnimationSet& set, const FolderRun& run);

// What the engine's loader made of one file on its own.
struct FileLoad {
    int code;  // 0 when the picture loaded, else the code it stopped with
};

// Runs set's program with folder as the current directory; once the show
// has drawn every frame and paused after the last, Esc ends it and another
// key ends the closing wait.  False, with a message, when the folder cannot
// be entered.
bool run_in_folder(const AnimationSet& set, const std::string& folder, FolderRun* run, std::string* error);

// Loads each of files alone, with folder as the current directory, as the
// program loads it: the same name, size and loader.
bool load_each(const std::string& folder, const std::vector<SetFile>& files, std::vector<FileLoad>* loads,
               std::string* error);
