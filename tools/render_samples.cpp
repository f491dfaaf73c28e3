// render_samples.cpp -- writes our own sample pictures: one folder per
// program under the given folder, every file of the program's set.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tools/samples.h"

namespace {

void usage(FILE* out) {
    std::fputs(
        "usage: render_samples FOLDER [PROGRAM...]\n"
        "Renders the sample pictures of each PROGRAM (anim1 ... anim4; all four\n"
        "when none is named) into FOLDER/PROGRAM/.\n",
        out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    std::string top = argv[1];
    std::vector<uint8_t> programs;
    for (int i = 2; i < argc; ++i) {
        const AnimationSet* set = find_program(argv[i]);
        if (set == nullptr) {
            std::fprintf(stderr, "render_samples: unknown program '%s' (anim1 ... anim4)\n", argv[i]);
            return 2;
        }
        programs.push_back(static_cast<uint8_t>(argv[i][4] - '0'));
    }
    if (programs.empty()) programs = {1, 2, 3, 4};

    mkdir(top.c_str(), 0777);
    std::vector<std::string> errors(programs.size());
    std::vector<std::thread> workers;
    for (size_t i = 0; i < programs.size(); ++i) {
        std::string folder = top + "/anim" + std::to_string(programs[i]);
        mkdir(folder.c_str(), 0777);
        workers.emplace_back([&, i, folder] { write_sample_set(programs[i], folder, &errors[i]); });
    }
    for (std::thread& worker : workers) worker.join();
    for (const std::string& error : errors)
        if (!error.empty()) {
            std::fprintf(stderr, "render_samples: %s\n", error.c_str());
            return 1;
        }
    return 0;
}
