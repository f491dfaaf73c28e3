// windows_paths.cpp -- paths in Windows' own form (windows_paths.h).
#include "platform/pc/kit/windows_paths.h"

#include <ctype.h>

#include <vector>

namespace {

std::string backslashed(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The cast matters: isalpha on a negative char is undefined, and a path may hold bytes above 127.
bool has_drive(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' && isalpha(static_cast<unsigned char>(path[0]));
}

// Expects backslashes only, so callers pass the path through backslashed first.
bool is_network(const std::string& path) {
    return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

// The length of a full path's root: "C:" of "C:\...", or "\\server\share"
// of a network folder (as much of it as there is); 0 for none.
size_t root_length(const std::string& path) {
    if (has_drive(path)) return 2;
    if (!is_network(path)) return 0;
    size_t server_end = path.find('\\', 2);
    if (server_end == std::string::npos) return path.size();
    size_t share_end = path.find('\\', server_end + 1);
    return share_end == std::string::npos ? path.size() : share_end;
}

// A bare root loses its separator too, "C:\" becoming "C:", so that the caller can add exactly one
// of its own.
std::string without_trailing_separator(std::string folder) {
    while (folder.size() > root_length(folder) + 1 && folder.back() == '\\') folder.pop_back();
    if (folder.size() > root_length(folder) && folder.back() == '\\') folder.pop_back();
    return folder;
}

}  // namespace

// With folder "C:\a", "b" gives "C:\a\b", "\b" gives "C:\b", "c:b" gives "C:\a\b" and "D:b" gives
// "D:\b". Dots are kept as they are.
std::string windows_joined(const std::string& folder_as_given, const std::string& path_as_given) {
    std::string folder = backslashed(folder_as_given);
    std::string path = backslashed(path_as_given);
    if (is_network(path)) return path;
    if (has_drive(path)) {
        if (path.size() >= 3 && path[2] == '\\') return path;
        // A drive's own current folder is not known: on folder's drive it
        // is folder, on another its root.
        bool same_drive = has_drive(folder) && toupper(static_cast<unsigned char>(folder[0])) ==
                                                   toupper(static_cast<unsigned char>(path[0]));
        std::string rest = path.substr(2);
        if (!same_drive) return path.substr(0, 2) + "\\" + rest;
        path = rest;
    }
    if (!path.empty() && path[0] == '\\') return folder.substr(0, root_length(folder)) + path;
    if (path.empty()) return folder;
    return without_trailing_separator(folder) + "\\" + path;
}

std::string windows_long_form(const std::string& full_as_given) {
    std::string full = backslashed(full_as_given);
    // Tested before the root is measured, since these prefixes also begin with two backslashes and
    // would pass for a network folder.
    if (full.compare(0, 4, "\\\\?\\") == 0 || full.compare(0, 4, "\\\\.\\") == 0) return full;
    size_t root = root_length(full);
    // A relative path, or one such as "C:b", has no fixed place to put the prefix before, so it
    // comes back with only its slashes turned.
    if (root == 0 || (has_drive(full) && (full.size() < 3 || full[2] != '\\'))) return full;
    // "\\server\share\a" has a root of 14 characters, so substr(2, 12) takes "server\share" and
    // out starts as "\\?\UNC\server\share".
    std::string out = is_network(full) ? "\\\\?\\UNC\\" + full.substr(2, root - 2) : "\\\\?\\" + full.substr(0, 2);
    std::vector<std::string> parts;
    // Windows does not resolve "." and ".." behind the "\\?\" prefix, so they are worked out here,
    // and doubled separators dropped.
    for (size_t at = root; at < full.size();) {
        size_t end = full.find('\\', at);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(at, end - at);
        if (part == "..") {
            // At the root ".." has nothing to remove: "C:\..\a" becomes "\\?\C:\a".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    // Without the separator "\\?\C:" would name the volume, not its root folder.
    if (parts.empty()) return out + "\\";
    for (const std::string& part : parts) out += "\\" + part;
    return out;
}
