// settings.cpp -- the kept settings: their file's text read and written,
// where the file lies, and the file written whole or not at all.
#include "platform/pc/kit/settings.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
#include "platform/pc/kit/wide_files.h"
#endif

#include "platform/pc/kit/options.h"

namespace {

constexpr const char* file_name = "settings";
// A settings file is a few lines; anything much larger is not one.
constexpr long largest_file = 4096;

// Cuts spaces, tabs and carriage returns from both ends, so a line ended by CR LF reads like one
// ended by LF alone. Text of nothing but these comes back empty, which parse_settings takes as a
// blank line.
std::string trim(const std::string& s) {
    size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    size_t end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// Matches the exact word, case included. With neither word, out keeps what it held.
bool parse_yes_no(const std::string& value, const char* yes, const char* no, bool* out) {
    if (value == yes) *out = true;
    else if (value == no) *out = false;
    else return false;
    return true;
}

// These words go into the file and come back through parse_scale, so the two must agree. Sharp
// takes the default branch.
const char* scale_name(ScaleMode mode) {
    switch (mode) {
        case ScaleMode::Integer: return "integer";
        case ScaleMode::Nearest: return "nearest";
        default: return "sharp";
    }
}

// Takes one "key = value"; false with what is wrong with the value.
bool take(const std::string& key, const std::string& value, KeptSettings* kept, std::string* why) {
    // Points at the has_ flag of the key that matched, so that the check for a repeated key is
    // written once, below the chain.
    bool* seen = nullptr;
    bool ok = true;
    if (key == "window") {
        seen = &kept->has_window;
        ok = parse_window_size(value, &kept->window_width, &kept->window_height);
        if (!ok)
            *why = "window is WIDTHxHEIGHT, at least " + std::to_string(least_window_width) + "x" +
                   std::to_string(least_window_height);
    } else if (key == "scale") {
        seen = &kept->has_scale;
        ok = parse_scale(value, &kept->scale);
        if (!ok) *why = "scale is sharp, integer or nearest";
    } else if (key == "sound") {
        seen = &kept->has_sound;
        bool on = true;
        ok = parse_yes_no(value, "on", "off", &on);
        kept->muted = !on;
        if (!ok) *why = "sound is on or off";
    } else if (key == "fullscreen") {
        seen = &kept->has_fullscreen;
        ok = parse_yes_no(value, "yes", "no", &kept->fullscreen);
        if (!ok) *why = "fullscreen is yes or no";
    } else {
        // An unknown key leaves before the repeat check, so it may stand in the file any number of
        // times.
        return true;
    }
    // By now a repeated key's value has already overwritten the first one in kept; parse_settings
    // clears the whole of kept on false, so the mixture does not get out.
    if (ok && *seen) return *why = key + " is given twice", false;
    if (ok) *seen = true;
    return ok;
}

#ifdef _WIN32
// Windows' wide calls, which take any name of any length.
int make_folder(const std::string& path) {
    return wide_make_folder(path.c_str()) == 0 ? 0 : -1;
}
bool replace_file(const std::string& from, const std::string& to) {
    return wide_replace(from.c_str(), to.c_str()) == 0;
}
bool is_there(const std::string& path) {
    FileKind kind;
    int64_t size;
    return wide_look(path.c_str(), &kind, &size) == 0;
}
FILE* open_file(const std::string& path, const char* mode) {
    return wide_fopen(path.c_str(), mode);
}
int remove_file(const std::string& path) {
    return wide_remove(path.c_str());
}
#else
int make_folder(const std::string& path) {
    // Mode 0700: only the user can enter or list a folder made here.
    return mkdir(path.c_str(), 0700);
}
bool replace_file(const std::string& from, const std::string& to) {
    // POSIX rename puts the new file in place of an existing one in a single step, which
    // save_settings relies on.
    return rename(from.c_str(), to.c_str()) == 0;
}
bool is_there(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}
FILE* open_file(const std::string& path, const char* mode) {
    return fopen(path.c_str(), mode);
}
int remove_file(const std::string& path) {
    return remove(path.c_str());
}
#endif

// Makes the folders of path that are not there yet.
bool make_folders(const std::string& folder, std::string* why) {
    // Each separator, and the end of the string, closes one prefix to make: "/home/u/.config"
    // gives "/home", "/home/u", "/home/u/.config". Starting at 1 keeps a leading slash from giving
    // an empty prefix, and an empty folder makes nothing.
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/' && folder[at] != '\\') continue;
        std::string part = folder.substr(0, at);
        if (part.size() == 2 && part[1] == ':') continue;  // a drive
        if (is_there(part)) continue;
        // EEXIST counts as success, since another process may make the folder between the look and
        // this call.
        if (make_folder(part) != 0 && errno != EEXIST) return *why = part + ": " + strerror(errno), false;
    }
    return true;
}

}  // namespace

// All or nothing: kept is cleared first and again on an error, so a bad last line also drops the
// good ones before it.
bool parse_settings(const std::string& text, KeptSettings* kept, std::string* why) {
    *kept = KeptSettings{};
    size_t at = 0;
    for (int line = 1; at < text.size(); ++line) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string words = trim(text.substr(at, end - at));
        // Steps past the newline; after a last line without one this lies beyond the text and ends
        // the loop.
        at = end + 1;
        if (words.empty() || words[0] == '#') continue;
        size_t equals = words.find('=');
        std::string what = "no 'key = value'";
        // Without an equals sign take is not called and what keeps its first message. The split is
        // at the first sign, so "a = b = c" has the value "b = c".
        if (equals == std::string::npos ||
            !take(trim(words.substr(0, equals)), trim(words.substr(equals + 1)), kept, &what)) {
            *kept = KeptSettings{};
            *why = "line " + std::to_string(line) + ": " + what;
            return false;
        }
    }
    return true;
}

// A field whose has_ flag is false is left out. The heading lines start with "#", so
// parse_settings skips them.
std::string format_settings(const KeptSettings& kept) {
    std::string text =
        "# The window as the last show left it; the next show starts so, but for\n"
        "# what its command line says (--no-settings: none of this).\n";
    if (kept.has_window)
        text += "window = " + std::to_string(kept.window_width) + "x" + std::to_string(kept.window_height) + "\n";
    if (kept.has_scale) text += std::string("scale = ") + scale_name(kept.scale) + "\n";
    if (kept.has_sound) text += std::string("sound = ") + (kept.muted ? "off" : "on") + "\n";
    if (kept.has_fullscreen) text += std::string("fullscreen = ") + (kept.fullscreen ? "yes" : "no") + "\n";
    return text;
}

// Comparing the texts ignores values whose has_ flag is false: two settings without a window are
// the same whatever widths they hold.
bool same_settings(const KeptSettings& a, const KeptSettings& b) {
    return format_settings(a) == format_settings(b);
}

std::string settings_path() {
#ifdef _WIN32
    std::string appdata = wide_environment("APPDATA");
    if (appdata.empty()) return "";
    return appdata + "\\anim\\" + file_name;
#else
    // A relative XDG_CONFIG_HOME is passed over, as the XDG base directories ask.
    const char* config = getenv("XDG_CONFIG_HOME");
    // The test for a leading slash also turns away an empty variable, which falls through to HOME.
    if (config != nullptr && config[0] == '/') return std::string(config) + "/anim/" + file_name;
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] != '/') return "";
    return std::string(home) + "/.config/anim/" + file_name;
#endif
}

bool load_settings(const std::string& path, KeptSettings* kept, std::string* why) {
    *kept = KeptSettings{};
    FILE* file = open_file(path, "rb");
    if (file == nullptr) {
        // ENOTDIR means that something on the way to the file is no folder, so the file cannot
        // exist either.
        if (errno == ENOENT || errno == ENOTDIR) return true;
        return *why = strerror(errno), false;
    }
    std::string text;
    char block[1024];
    size_t n;
    // The size is tested after each read, so reading stops soon after the limit: text grows to
    // 5120 bytes at most, and a file of exactly 4096 still passes.
    while ((n = fread(block, 1, sizeof block, file)) > 0 && static_cast<long>(text.size()) <= largest_file)
        text.append(block, n);
    // Asked before fclose, after which the stream may no longer be used.
    bool failed = ferror(file) != 0;
    fclose(file);
    if (failed) return *why = "it cannot be read", false;
    if (static_cast<long>(text.size()) > largest_file) return *why = "too large for settings", false;
    if (text.find('\0') != std::string::npos) return *why = "not text", false;
    return parse_settings(text, kept, why);
}

bool save_settings(const std::string& path, const KeptSettings& kept, std::string* why) {
    size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos && !make_folders(path.substr(0, slash), why)) return false;
    // Beside the target, so that the rename stays within one file system; the process number keeps
    // two running programs from writing the same temporary file.
    std::string temporary = path + "." + std::to_string(static_cast<long>(getpid())) + ".new";
    FILE* file = open_file(temporary, "wb");
    if (file == nullptr) return *why = temporary + ": " + strerror(errno), false;
    std::string text = format_settings(kept);
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    // The call stands before && so that it runs even after a failed write. fflush must precede
    // fsync, which only reaches data that has left the stdio buffer.
    written = fflush(file) == 0 && written;
#ifndef _WIN32
    written = fsync(fileno(file)) == 0 && written;
#endif
    int error = errno;
    written = fclose(file) == 0 && written;
    if (!written) {
        remove_file(temporary);
        return *why = temporary + ": " + strerror(error != 0 ? error : EIO), false;
    }
    if (!replace_file(temporary, path)) {
        // Kept before remove_file, which may change errno.
        error = errno;
        remove_file(temporary);
        return *why = path + ": " + strerror(error), false;
    }
    return true;
}
