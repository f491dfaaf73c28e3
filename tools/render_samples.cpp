// render_samples.cpp -- writes our own sample pictures: one folder per
// program under the given folder, every file of the program's set.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/kit/command_line.h"
#include "tools/samples.h"

namespace {

// Turns the command line into a list of program numbers, then starts one thread per listed program
// to render its pictures into a folder named after it. Names are checked before the first folder
// is made, so a bad one leaves the disk untouched. Errors are read only after the threads have
// ended.
constexpr LongOption options[] = {{"help", false, 0, 'h'}};

}  // namespace

int main(int argc, char** argv) {
    bool help = false;
    std::vector<std::string> operands;
    std::string error;
    auto take = [&help](int, const std::string&, std::string*) {
        help = true;  // the only option
        return true;
    };
    if (!parse_command_line(argc, argv, 1, options, OperandOrder::Permute, take, &operands, &error))
        return refuse_command_line("render_samples", error);
    if (help) {
        std::fputs(
            "usage: render_samples FOLDER [PROGRAM...]\n"
            "Renders the sample pictures of each PROGRAM (anim1 ... anim4; all four\n"
            "when none is named) into FOLDER/PROGRAM/.\n",
            stdout);
        return 0;
    }
    if (operands.empty()) return refuse_command_line("render_samples", "no FOLDER given");
    const std::string& top = operands.front();
    std::vector<uint8_t> programs;
    for (size_t i = 1; i < operands.size(); ++i) {
        if (find_program(operands[i]) == nullptr)
            return refuse_command_line("render_samples", "unknown program '" + operands[i] + "' (anim1 ... anim4)");
        // The fifth character is the program's digit: "anim3" gives 3.
        programs.push_back(static_cast<uint8_t>(operands[i][4] - '0'));
    }
    if (programs.empty()) programs = {1, 2, 3, 4};

    // The result is ignored because the folder may already exist; if it cannot be made, opening
    // the files inside it fails and reports that.
    mkdir(top.c_str(), 0777);
    // Sized before the threads start, so the pointer each worker gets to its slot stays valid.
    std::vector<std::string> errors(programs.size());
    std::vector<std::thread> workers;
    for (size_t i = 0; i < programs.size(); ++i) {
        std::string folder = top + "/anim" + std::to_string(programs[i]);
        mkdir(folder.c_str(), 0777);
        // i and folder are copied because they change or end with each pass while the thread runs
        // on.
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
