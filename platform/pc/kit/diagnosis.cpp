// diagnosis.cpp -- one line on standard error at a fatal stop.  The line
// is put together in a plain array, as the browser's module pays for every
// string template in its download.
#include "platform/pc/kit/diagnosis.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pc/kit/files.h"
#include "platform/pc/pc.h"
#include "platform/platform.h"

namespace {

// Room for the line: a folder of the longest path, each character quoted.
constexpr size_t line_room = 4 * 4096 + 512;
// Room for the names that Watch copies, the closing '\0' included: a file name is cut after 255
// characters, a folder after 4095.
constexpr size_t name_room = 256;
constexpr size_t folder_room = 4096;

// A line being put together. length counts the characters before the '\0', so add can append
// without looking for the end.
struct Line {
    char text[line_room];
    size_t length;
};

// Appends as much of text as fits. The + 1 holds a byte back for the '\0', so a line that grows
// too long is cut but stays a proper string.
void add(Line* line, const char* text) {
    while (*text != '\0' && line->length + 1 < sizeof line->text) line->text[line->length++] = *text++;
    line->text[line->length] = '\0';
}

void add_number(Line* line, long long number) {
    char digits[24];
    snprintf(digits, sizeof digits, "%lld", number);
    add(line, digits);
}

// A folder as a shell takes it back: as it is when it is plain, else in
// single quotes.
void add_shell_word(Line* line, const char* text) {
    const char* plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./+,:@%=";
    // strspn stops at the first character outside the list, so reaching the '\0' means the whole
    // word is plain. An empty word has to be quoted, or it would vanish from the command.
    if (text[0] != '\0' && text[strspn(text, plain)] == '\0') {
        add(line, text);
        return;
    }
    add(line, "'");
    for (; *text != '\0'; ++text) {
        const char one[2] = {*text, '\0'};
        // A single quote cannot stand inside single quotes: it closes them, adds an escaped quote
        // and opens them again, so it's becomes 'it'\''s'. Those four characters for one are why
        // line_room counts a folder four times.
        add(line, *text == '\'' ? "'\\''" : one);
    }
    add(line, "'");
}

// Only the short read uses needed and on_disk; a negative on_disk means that the size is unknown,
// and the wording then does without it.
void add_file_problem(Line* line, uint16_t code, uint32_t needed, off_t on_disk) {
    switch (code) {
        case error_file_not_found: add(line, "there is no such file"); return;
        case error_path_not_found: add(line, "not a plain file name"); return;
        case error_too_many_open_files: add(line, "too many files are open"); return;
        case error_access_denied: add(line, "it cannot be read (access denied, or not a plain file)"); return;
        case error_invalid_handle: add(line, "the file was lost while it was read"); return;
        case error_short_read:
            if (on_disk >= 0) {
                add(line, "it holds ");
                add_number(line, on_disk);
                add(line, " bytes, the picture needs ");
                add_number(line, needed);
            } else {
                add(line, "it is shorter than the ");
                add_number(line, needed);
                add(line, " bytes the picture needs");
            }
            return;
        default:
            // Codes strictly between the two bounds are told by their distance from the lower one:
            // error_critical_base + 3 reads "disk error 3". Any other code is given as it is.
            if (code > error_critical_base && code < error_out_of_memory) {
                add(line, "disk error ");
                add_number(line, code - error_critical_base);
            } else {
                add(line, "runtime error ");
                add_number(line, code);
            }
            return;
    }
}

void write_diagnosis(Line* line, const char* program, uint16_t code, const char* file, uint32_t needed,
                     off_t on_disk, const char* folder, const char* samples) {
    line->length = 0;
    add(line, program);
    // A stop for memory is told by its number even when a file had been opened, as that file is
    // not to blame. Without a file name there is nothing else to tell.
    if (code == error_out_of_memory || code == error_invalid_block || file == nullptr || file[0] == '\0') {
        add(line, ": stopped with runtime error ");
        add_number(line, code);
        if (code == error_out_of_memory) add(line, " (too little memory for the pictures)");
    } else {
        add(line, ": cannot load ");
        add(line, file);
        add(line, ": ");
        add_file_problem(line, code, needed, on_disk);
    }
    add(line, "; 'pictool check ");
    add(line, program);
    add(line, " ");
    add_shell_word(line, folder);
    add(line, "' tells what is wrong with each picture");
    // A picture that is not there at all most often means a folder without
    // the show's pictures.
    if (code == error_file_not_found && file != nullptr && file[0] != '\0' && samples != nullptr &&
        samples[0] != '\0') {
        add(line, "; the installed samples play with: ");
        add(line, program);
        add(line, " --dir ");
        add_shell_word(line, samples);
    }
}

// What observe needs at a stop, gathered beforehand. The texts are copied, but program is only a
// pointer and must stay valid for as long as the PC is watched.
struct Watch {
    const char* program;
    char folder[folder_room];
    char samples[folder_room];
    char file[name_room];
    uint32_t needed;
} watch;

// Shared by observe and fatal_diagnosis, each use overwriting the one before; fatal_diagnosis
// therefore hands out a copy as a std::string.
Line g_line;

// Each opened file replaces the one before and is not cleared after loading, so a later stop names
// the last file opened.
void observe(PcEvent what, uint32_t value, const char* text) {
    if (what == PcEvent::FileOpened) {
        snprintf(watch.file, sizeof watch.file, "%s", text != nullptr ? text : "");
        watch.needed = value;
    } else if (what == PcEvent::FatalStop) {
        // The size is looked up only at the stop. Without a file it is -1, unknown.
        off_t on_disk = watch.file[0] != '\0' ? plain_file_size(watch.file) : -1;
        write_diagnosis(&g_line, watch.program, static_cast<uint16_t>(value), watch.file, watch.needed, on_disk,
                        watch.folder, watch.samples);
        fprintf(stderr, "%s\n", g_line.text);
        fflush(stderr);
    }
}

}  // namespace

std::string fatal_diagnosis(const char* program, uint16_t code, const char* file, uint32_t needed, off_t on_disk,
                            const char* folder, const char* samples) {
    write_diagnosis(&g_line, program, code, file, needed, on_disk, folder, samples);
    return g_line.text;
}

void watch_for_fatal_stop(const char* program, const char* folder, const char* samples) {
    watch.program = program;
    snprintf(watch.folder, sizeof watch.folder, "%s", folder);
    snprintf(watch.samples, sizeof watch.samples, "%s", samples != nullptr ? samples : "");
    // Forgets the file of the show before. Otherwise a stop before this show opens anything would
    // be blamed on that file, as play calls this anew for each show.
    watch.file[0] = '\0';
    watch.needed = 0;
    pc_observe(observe);
}

std::string installed_samples(const char* program, const char* samples_from_bin) {
#ifdef _WIN32
    // The Windows programs come in a folder with their samples, not installed.
    (void)program;
    (void)samples_from_bin;
    // With "" the diagnosis leaves out its hint about installed samples, and the chooser falls
    // back to a folder named after the show.
    return "";
#else
    // The kernel names the program's own file with every link resolved.
    char self[PATH_MAX];
    // readlink writes no '\0', so one byte is held back for the one set below.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "";
    self[length] = '\0';
    std::string folder = self;
    folder.erase(folder.rfind('/'));
    std::string rest = samples_from_bin;
    // Each leading "../" takes one folder off the end: /usr/bin/anim1 with "../share/x" leaves
    // /usr and "share/x", which makes /usr/share/x/anim1. A path without "../" stays beside the
    // program.
    while (rest.compare(0, 3, "../") == 0 && !folder.empty()) {
        folder.erase(folder.rfind('/'));
        rest.erase(0, 3);
    }
    std::string samples = folder + "/" + rest + "/" + program;
    struct stat info;
    if (stat(samples.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "";
    return samples;
#endif
}
