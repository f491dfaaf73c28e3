// drop.cpp -- what a drop on the window asks for, and the import of an
// animation dropped there.
#include "platform/pc/kit/drop.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "import/picture_io.h"
#include "import/set_import_files.h"
#include "platform/pc/kit/files.h"
#ifdef _WIN32
#include "platform/pc/kit/wide_files.h"
#endif
#include "player/loader.h"

namespace {

// The functions here read sets[0] to sets[3], so a caller's array needs that many entries, and the
// chooser's count of shows must agree.
constexpr int program_count = 4;

// Changes the ASCII letters only, whatever the locale, so the bytes of other characters in a UTF-8
// name stay as they are.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// tail must be in lower case, as only the name is lowered. The name must be longer than the tail,
// so a file called just ".gif" does not count.
bool ends_with(const std::string& name, const char* tail) {
    size_t n = strlen(tail);
    return name.size() > n && lower(name.substr(name.size() - n)) == tail;
}

// Slashes at the end go first, so that "/a/b/" gives "b" and not an empty name.
std::string base_name(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/a/x.img" gives "/a", "/x.img" gives "/" and a bare "x.img" gives ".", so the result can be
// used as a folder in each case.
std::string parent(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The plain names in a folder.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    // The lambda captures nothing; the vector reaches it through the void pointer, which is cast
    // back to the type passed in below.
    each_in_folder(
        folder.c_str(), [](const char* name, void* found) { static_cast<std::vector<std::string>*>(found)->push_back(name); },
        &names);
    return names;
}

// Every picture file name of a set, in load order.
std::vector<std::string> set_names(const AnimationSet& set) {
    std::vector<std::string> names;
    if (set.backdrop_file != nullptr) names.push_back(set.backdrop_file);
    // Files are numbered in steps: with a frame_number_step of 2, frames 0, 1 and 2 have the
    // numbers 0, 2 and 4. Each frame lists all its layers before the next begins.
    for (uint16_t f = 0; f < set.frame_count; ++f)
        for (uint8_t l = 0; l < set.layer_count; ++l)
            names.push_back(
                frame_file_name(set.layers[l].file_prefix, static_cast<uint16_t>(f * set.frame_number_step)).text);
    return names;
}

// The show whose names the given ones hold the largest share of, the
// first of equals; -1 when they hold none of any.
int best_show(const std::vector<std::string>& names, const AnimationSet* const sets[program_count]) {
    // Starting at 0 with a strict comparison rules out a show with no match and leaves a tie to
    // the earlier one. Shares make sets of different sizes comparable: 30 of 60 names (0.5) beat
    // 40 of 100 (0.4).
    int best = -1;
    double best_share = 0;
    for (int p = 0; p < program_count; ++p) {
        std::vector<std::string> wanted = set_names(*sets[p]);
        int found = 0;
        for (const std::string& name : wanted)
            for (const std::string& one : names)
                if (same_but_case(one.c_str(), name.c_str())) {
                    ++found;
                    // A wanted name counts once, even if the folder holds it in two spellings that
                    // differ in case; the share thus cannot pass 1.
                    break;
                }
        double share = static_cast<double>(found) / static_cast<double>(wanted.size());
        if (share > best_share) {
            best_share = share;
            best = p;
        }
    }
    return best;
}

// The chooser shows why as a notice in the window and writes more to standard error. The -1 stands
// for no show, so program must not be used as an index in a refused plan.
DropPlan refused(const std::string& why, const std::string& more) {
    return {DropKind::Refused, -1, "", why, more};
}

constexpr const char* wanted = "a show's pictures, an animated GIF or a folder of PNG frames";

}  // namespace

int pictures_held(const char* folder, const AnimationSet& set, int* needed) {
    std::vector<std::string> names = set_names(set);
    *needed = static_cast<int>(names.size());
    char found[256];
    int held = 0;
    // Names match in any case. The spelling found is not needed here, only whether there is one;
    // the set is complete when the result equals *needed.
    for (const std::string& name : names) held += find_any_case(folder, name.c_str(), found, sizeof found) ? 1 : 0;
    return held;
}

// Walks the file block by block without decoding a picture. The result is -1 when the file cannot
// be opened, does not begin as a GIF, breaks off or holds an unknown block; a proper file without
// images gives 0.
int gif_frame_count(const char* path) {
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return -1;
    auto byte = [file]() { return fgetc(file); };
    auto skip = [file](long n) { return fseek(file, n, SEEK_CUR) == 0; };
    // The data sub-blocks, up to the empty one.
    auto skip_blocks = [&]() {
        for (;;) {
            int size = byte();
            if (size < 0) return false;
            if (size == 0) return true;
            // Seeking past the end of a file can succeed, so a file cut short inside a block is
            // noticed by the next byte read, which then fails.
            if (!skip(size)) return false;
        }
    };
    // The signature and version take 6 bytes, the screen descriptor 7. Byte 10 holds the flags:
    // the top bit announces a colour table, the low three bits n its size of 3 * 2^(n+1) bytes, so
    // n = 7 skips 768.
    unsigned char head[13];
    int frames = -1;
    if (fread(head, 1, sizeof head, file) == sizeof head && memcmp(head, "GIF", 3) == 0 &&
        ((head[10] & 0x80) == 0 || skip(3L << ((head[10] & 7) + 1)))) {
        for (int count = 0;;) {
            int block = byte();
            // The trailer is the one place where frames gets its count, so a file that ends
            // without it stays at -1 however many images came before.
            if (block == 0x3B) {
                frames = count;
                break;
            }
            if (block == 0x21) {
                // An extension is a label byte and then sub-blocks, which are skipped whatever the
                // label says.
                if (byte() < 0 || !skip_blocks()) break;
            } else if (block == 0x2C) {
                unsigned char descriptor[9];
                if (fread(descriptor, 1, sizeof descriptor, file) != sizeof descriptor) break;
                if ((descriptor[8] & 0x80) != 0 && !skip(3L << ((descriptor[8] & 7) + 1))) break;
                // The byte before the image's sub-blocks is the LZW code size. The frame is
                // counted only once its data has been passed in full.
                if (byte() < 0 || !skip_blocks()) break;
                ++count;
            } else {
                break;
            }
        }
    }
    fclose(file);
    return frames;
}

// The current show wins when its frame count fits, even over an earlier one that fits too. With
// counts of 10, 20, 20 and 30, a drop of 20 frames stays at show 2 if that is current and goes to
// show 1 from show 0; 25 frames fit none and stay with the current show.
int import_program(int frame_count, int current, const AnimationSet* const sets[program_count]) {
    if (sets[current]->frame_count == frame_count) return current;
    for (int p = 0; p < program_count; ++p)
        if (sets[p]->frame_count == frame_count) return p;
    return current;
}

// The tests go from the surest to the loosest, and the first that fits decides. Only the names and
// a GIF's block structure are looked at here; nothing is written. Past the first line paths[0]
// exists, which the later tests rely on.
DropPlan plan_drop(const std::vector<std::string>& paths, int current, const AnimationSet* const sets[program_count]) {
    if (paths.empty()) return refused("Nothing came of the drop", "nothing came of the drop");
    // Asked before the file endings, so a folder whose name ends in ".gif" is still treated as a
    // folder.
    if (paths.size() == 1 && is_folder(paths[0].c_str())) {
        const std::string& folder = paths[0];
        std::vector<std::string> names = names_in(folder);
        int show = best_show(names, sets);
        // A single name of a show's set is enough to play the folder as it is, even when PNG files
        // lie beside it.
        if (show >= 0) return {DropKind::Play, show, folder, "", ""};
        int pngs = 0;
        // The backdrop is not a frame: 24 frames and a backdrop.png must count as 24 to find the
        // show with 24 frames.
        for (const std::string& name : names)
            if (ends_with(name, ".png") && lower(name) != "backdrop.png") ++pngs;
        if (pngs > 0) return {DropKind::Import, import_program(pngs, current, sets), folder, "", ""};
        return refused("No pictures in " + base_name(folder),
                       folder + " holds no pictures of the four shows and no PNG frames: drop " + wanted);
    }
    if (paths.size() == 1 && ends_with(paths[0], ".gif")) {
        int frames = gif_frame_count(paths[0].c_str());
        if (frames < 1)
            return refused("Not an animated GIF: " + base_name(paths[0]),
                           paths[0] + " cannot be read as a GIF to its end");
        return {DropKind::Import, import_program(frames, current, sets), paths[0], "", ""};
    }
    // Pictures of a set picked one by one play in the folder they are in.
    bool pictures = true;
    std::vector<std::string> names;
    for (const std::string& path : paths) {
        // One path that is no .img file, is a folder or lies elsewhere spoils the whole drop, as a
        // show plays from one folder only.
        pictures = pictures && ends_with(path, ".img") && parent(path) == parent(paths[0]) && !is_folder(path.c_str());
        names.push_back(base_name(path));
    }
    int show = pictures ? best_show(names, sets) : -1;
    // The show gets the whole folder, so it also finds the pictures there that were not part of
    // the drop.
    if (show >= 0) return {DropKind::Play, show, parent(paths[0]), "", ""};
    if (paths.size() == 1 && ends_with(paths[0], ".png"))
        return refused("One PNG is no animation: drop its folder",
                       paths[0] + " is one picture: drop the folder of its frames, or an animated GIF");
    std::string listed;
    for (const std::string& path : paths) listed += (listed.empty() ? "" : ", ") + path;
    return refused("Not a set, a GIF or PNG frames: " + base_name(paths[0]),
                   listed + ": not what the window plays; drop " + wanted);
}

// Each show has one import folder, so a later import for the same show goes to the same place. On
// failure *report holds the reason, and *folder may have been set already, so the caller must go
// by the result.
bool import_dropped(const char* program, const AnimationSet& set, const std::string& source, std::string* folder,
                   std::string* report) {
    // The user's cache, else the temporary folder, each user's own.
#ifdef _WIN32
    std::string root = wide_environment("LOCALAPPDATA");
    if (root.empty()) root = wide_environment("APPDATA");
    if (root.empty()) {
        *report = "no folder of the user's own to import into (LOCALAPPDATA and APPDATA are not set)";
        return false;
    }
    // One kind of slash, as the window gives dropped paths: the report
    // shows the folder as it is, not with each backslash escaped.
    *folder = root + "/anim/dropped/" + program;
    for (char& c : *folder)
        if (c == '\\') c = '/';
#else
    const char* cache = getenv("XDG_CACHE_HOME");
    const char* home = getenv("HOME");
    // A variable counts only when it holds an absolute path; a relative one would depend on the
    // current folder, which play changes. The user's number in the last choice keeps users apart
    // in the shared /tmp.
    std::string root = cache != nullptr && cache[0] == '/' ? cache
                       : home != nullptr && home[0] == '/' ? std::string(home) + "/.cache"
                                                            : "/tmp/anim-" + std::to_string(getuid());
    std::string base = root + "/anim";
    // mkdir makes one level at a time, so the parents must come first in this list. A step that
    // exists already is no failure, and new ones are open to their owner only.
    for (const std::string& step : {root, base, base + "/dropped"})
        if (mkdir(step.c_str(), 0700) != 0 && errno != EEXIST) {
            *report = "cannot make " + step + ": " + strerror(errno);
            return false;
        }
    *folder = base + "/dropped/" + program;
#endif
    name_output_writer(program);
    ImportDone done = import_set_files(program, set, source, *folder, ImportChoices{});
    // The window goes on: its signals are its own again.
    end_output_signals();
    *report = done.status == 0 ? done.report : shown(done.message);
    return done.status == 0;
}
