// diagnosis.cpp -- one line on standard error at a fatal stop.
#include "platform/pc/kit/diagnosis.h"

#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pc/pc.h"
#include "platform/platform.h"

namespace {

// A folder as a shell takes it back: as it is when it is plain, else in
// single quotes.
std::string shell_word(const std::string& text) {
    if (!text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                                "_-./+,:@%=") == std::string::npos)
        return text;
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string file_problem(uint16_t code, uint32_t needed, off_t on_disk) {
    switch (code) {
        case error_file_not_found: return "there is no such file";
        case error_path_not_found: return "not a plain file name";
        case error_too_many_open_files: return "too many files are open";
        case error_access_denied: return "it cannot be read (access denied, or not a plain file)";
        case error_invalid_handle: return "the file was lost while it was read";
        case error_short_read:
            if (on_disk >= 0)
                return "it holds " + std::to_string(on_disk) + " bytes, the picture needs " + std::to_string(needed);
            return "it is shorter than the " + std::to_string(needed) + " bytes the picture needs";
        default:
            if (code > error_critical_base && code < error_out_of_memory)
                return "disk error " + std::to_string(code - error_critical_base);
            return "runtime error " + std::to_string(code);
    }
}

struct Watch {
    const char* program;
    std::string folder;
    std::string samples;
    std::string file;
    uint32_t needed;
} watch;

void observe(PcEvent what, uint32_t value, const char* text) {
    if (what == PcEvent::FileOpened) {
        watch.file = text != nullptr ? text : "";
        watch.needed = value;
    } else if (what == PcEvent::FatalStop) {
        struct stat info;
        off_t on_disk = !watch.file.empty() && stat(watch.file.c_str(), &info) == 0 ? info.st_size : -1;
        std::string line = fatal_diagnosis(watch.program, static_cast<uint16_t>(value), watch.file.c_str(),
                                           watch.needed, on_disk, watch.folder.c_str(), watch.samples.c_str());
        fprintf(stderr, "%s\n", line.c_str());
        fflush(stderr);
    }
}

}  // namespace

std::string fatal_diagnosis(const char* program, uint16_t code, const char* file, uint32_t needed, off_t on_disk,
                            const char* folder, const char* samples) {
    std::string p = program;
    std::string check = "'pictool check " + p + " " + shell_word(folder) + "' tells what is wrong with each picture";
    if (code == error_out_of_memory || code == error_invalid_block || file == nullptr || file[0] == '\0')
        return p + ": stopped with runtime error " + std::to_string(code) +
               (code == error_out_of_memory ? " (too little memory for the pictures)" : "") + "; " + check;
    std::string line = p + ": cannot load " + file + ": " + file_problem(code, needed, on_disk) + "; " + check;
    // A picture that is not there at all most often means a folder without
    // the show's pictures.
    if (code == error_file_not_found && samples != nullptr && samples[0] != '\0')
        line += "; the installed samples play with: " + p + " --dir " + shell_word(samples);
    return line;
}

void watch_for_fatal_stop(const char* program, const char* folder, const char* samples) {
    watch = {program, folder, samples, "", 0};
    pc_observe(observe);
}

std::string installed_samples(const char* program, const char* samples_from_bin) {
    // The kernel names the program's own file with every link resolved.
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "";
    self[length] = '\0';
    std::string folder = self;
    folder.erase(folder.rfind('/'));
    std::string rest = samples_from_bin;
    while (rest.compare(0, 3, "../") == 0 && !folder.empty()) {
        folder.erase(folder.rfind('/'));
        rest.erase(0, 3);
    }
    std::string samples = folder + "/" + rest + "/" + program;
    struct stat info;
    if (stat(samples.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "";
    return samples;
}
