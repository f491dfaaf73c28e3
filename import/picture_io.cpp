// picture_io.cpp -- the host side of pictures as files: inputs that are
// plain files, raw pictures, outputs that appear whole or not at all, and
// a set of outputs written all or nothing (PNGs and GIFs are
// image_files.cpp's).
#include "import/picture_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>

#include "platform/pc/kit/files.h"
#include "player/animation_set.h"
#ifdef _WIN32
#include "platform/pc/kit/wide_files.h"
#endif

#ifdef _WIN32
// What Windows lacks of the calls below, under their POSIX names: no
// links, no modes beyond read-only, no flushing of a folder, no signals
// to hold (a console's Ctrl+C comes as SIGINT all the same).  Paths go
// through the wide calls, so that they may be of any characters and length.
namespace {

constexpr int O_DIRECTORY = 0, O_CLOEXEC = 0;

int lstat(const char* path, struct stat* info) {
    return wide_stat(path, info) == 0 ? 0 : -1;
}

constexpr bool S_ISLNK(unsigned) {
    return false;
}

char* realpath(const char* path, char*) {
    return strdup(wide_full_path(path).c_str());
}

int mkostemp(char* name, int) {
    return wide_create_temporary(name);
}

int fchmod(int, mode_t) {
    return 0;
}

int fsync(int fd) {
    return _commit(fd);
}

}  // namespace
#endif

namespace {

// The calls on paths, as POSIX has them: 0, or -1 with errno.
#ifdef _WIN32
// The longest path of the wide calls, 32,767 characters, in UTF-8.
constexpr size_t path_bytes = 3 * 32768;
constexpr char separators[] = "/\\";

int look_up(const char* path, struct stat* info) {
    return wide_stat(path, info) == 0 ? 0 : -1;
}

bool is_missing(const char* path) {
    FileKind kind;
    int64_t size;
    return wide_look(path, &kind, &size) == ENOENT;
}

int may_write(const char* path) {
    return wide_writable(path) == 0 ? 0 : -1;
}

int open_to_write(const char* path) {
    return wide_open_write(path);
}

int remove_file(const char* path) {
    return wide_remove(path) == 0 ? 0 : -1;
}

int remove_folder(const char* path) {
    return wide_remove_folder(path) == 0 ? 0 : -1;
}

int make_folder(const char* path) {
    return wide_make_folder(path) == 0 ? 0 : -1;
}

// Renames from over to, which may exist: at once, as POSIX does it.
int replace_file(const char* from, const char* to) {
    return wide_replace(from, to) == 0 ? 0 : -1;
}

// The names in folder but "." and ".."; false when it cannot be listed.
bool list_names(const std::string& folder, std::vector<std::string>* names) {
    return wide_list(
        folder.c_str(),
        [](const char* name, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(name); },
        names);
}
#else
constexpr size_t path_bytes = PATH_MAX;
constexpr char separators[] = "/";

int look_up(const char* path, struct stat* info) {
    return stat(path, info);
}

bool is_missing(const char* path) {
    return access(path, F_OK) != 0 && errno == ENOENT;
}

int may_write(const char* path) {
    return access(path, W_OK);
}

int open_to_write(const char* path) {
    return open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int remove_file(const char* path) {
    return unlink(path);
}

int remove_folder(const char* path) {
    return rmdir(path);
}

int make_folder(const char* path) {
    return mkdir(path, 0777);
}

int replace_file(const char* from, const char* to) {
    return rename(from, to);
}

bool list_names(const std::string& folder, std::vector<std::string>* names) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return false;
    while (const dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names->push_back(name);
    }
    closedir(directory);
    return true;
}
#endif

}  // namespace

namespace {

std::string kind_words(FileKind kind) {
    switch (kind) {
        case FileKind::Plain: return "a plain file";
        case FileKind::Folder: return "a folder";
        case FileKind::Fifo: return "a FIFO";
        case FileKind::Socket: return "a socket";
        case FileKind::CharacterDevice: return "a character device";
        case FileKind::BlockDevice: return "a block device";
        case FileKind::Other:
        case FileKind::Missing: break;
    }
    return "not a plain file";
}

std::string reason(int error_number) {
    return std::strerror(error_number);
}

// --- inputs -------------------------------------------------------------------

// Opens a plain file for reading, as the programs open their pictures.
int open_input(const std::string& path, std::string* error) {
    PlainOpen opened = open_plain(path.c_str());
    if (opened.fd >= 0) return opened.fd;
    if (opened.error != 0)
        *error = "cannot read " + path + ": " + reason(opened.error);
    else
        *error = "cannot read " + path + ": " + kind_words(opened.kind) + ", not a plain file";
    return -1;
}

}  // namespace

int open_input_file(const std::string& path, std::string* error) {
    return open_input(path, error);
}

bool plain_input(const std::string& path, std::string* error) {
    int fd = open_input(path, error);
    if (fd < 0) return false;
    close_plain(fd);
    return true;
}

bool read_picture(const std::string& path, size_t size, std::vector<uint8_t>* pixels, std::string* error) {
    int fd = open_input(path, error);
    if (fd < 0) return false;
    pixels->resize(size);
    int failure;
    size_t got = read_fully(fd, pixels->data(), size, &failure);
    close_plain(fd);
    if (failure != 0) {
        *error = "cannot read " + path + ": " + reason(failure);
        return false;
    }
    pixels->resize(got);
    return true;
}

// --- outputs --------------------------------------------------------------------

namespace {

// Who says so on standard error, as name_output_writer sets it.
const char* g_writer = "pictool";

// The temporary files being written, for a signal that ends the tool
// meanwhile: the handler removes them (and a folder made for them), says so
// where a set of files was being written, then the signal takes its course.
// The table changes only while the ending signals are held.
constexpr size_t most_temporaries = 1 + max_frames * max_layers;  // a whole set
char* g_temporaries[most_temporaries];
volatile sig_atomic_t g_temporary_count = 0;
char g_made_folder[path_bytes];
volatile sig_atomic_t g_made_folder_there = 0;
char g_signal_note[path_bytes + 64];
volatile sig_atomic_t g_signal_note_length = 0;
#ifdef _WIN32
const int ending_signals[] = {SIGINT, SIGTERM};
#else
const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
#endif

void remove_temporaries(int number) {
    for (sig_atomic_t i = 0; i < g_temporary_count; ++i)
        if (g_temporaries[i] != nullptr) remove_file(g_temporaries[i]);
    if (g_made_folder_there) remove_folder(g_made_folder);
    if (g_signal_note_length > 0) {
        ssize_t ignored = write(STDERR_FILENO, g_signal_note, static_cast<size_t>(g_signal_note_length));
        (void)ignored;
    }
    signal(number, SIG_DFL);
    raise(number);
}

// The handlers the signals had before, given back by end_output_signals.
bool g_prepared = false;
#ifdef _WIN32
void (*g_old_handlers[std::size(ending_signals)])(int);
#else
struct sigaction g_old_actions[std::size(ending_signals) + 1];  // and SIGXFSZ's
#endif

void prepare_signals() {
    if (g_prepared) return;
    g_prepared = true;
#ifdef _WIN32
    for (size_t i = 0; i < std::size(ending_signals); ++i) g_old_handlers[i] = signal(ending_signals[i], remove_temporaries);
#else
    // Past a file size limit a write fails, rather than ending the tool.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &g_old_actions[std::size(ending_signals)]);
    for (size_t i = 0; i < std::size(ending_signals); ++i) {
        struct sigaction& old = g_old_actions[i];
        sigaction(ending_signals[i], nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = remove_temporaries;
        sigemptyset(&action.sa_mask);
        sigaction(ending_signals[i], &action, nullptr);
    }
#endif
}

// Blocks the ending signals while the table of temporary files changes, or
// while a set of files is renamed into place.
void hold_signals(bool hold) {
#ifdef _WIN32
    (void)hold;
#else
    sigset_t set;
    sigemptyset(&set);
    for (int number : ending_signals) sigaddset(&set, number);
    sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
#endif
}

// Removes every temporary file of the table and empties it.
void forget_temporaries(bool remove) {
    hold_signals(true);
    for (sig_atomic_t i = 0; i < g_temporary_count; ++i) {
        if (remove) remove_file(g_temporaries[i]);
        std::free(g_temporaries[i]);
        g_temporaries[i] = nullptr;
    }
    g_temporary_count = 0;
    hold_signals(false);
}

bool write_all(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

mode_t creation_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Writes the output through write (which must not close fd; it gives the
// reason when it fails).
using Writer = std::function<bool(int fd, std::string* why)>;

// Where an output goes.
struct Target {
    std::string path;  // as the tool was given it, for messages
    std::string file;  // the file replaced: path, or where a link leads
    bool exists;
    bool plain;   // false: a FIFO or a device, written straight into
    mode_t mode;  // the old file's, or the one a new file gets
};

bool find_target(const std::string& path, Target* target, std::string* error) {
    *target = {path, path, false, true, creation_mode()};
    struct stat info;
    target->exists = look_up(path.c_str(), &info) == 0;
    if (!target->exists && errno != ENOENT) {
        *error = "cannot create " + path + ": " + reason(errno);
        return false;
    }
    if (target->exists && S_ISDIR(info.st_mode)) {
        *error = "cannot write " + path + ": it is a folder";
        return false;
    }
    if (target->exists && !S_ISREG(info.st_mode)) {
        target->plain = false;
        return true;
    }
    if (target->exists) target->mode = info.st_mode & 07777;
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // The file a link leads to is replaced, not the link.
        char* real = target->exists ? realpath(path.c_str(), nullptr) : nullptr;
        if (real == nullptr) {
            *error = "cannot create " + path + ": a link to nothing";
            return false;
        }
        target->file = real;
        std::free(real);
    }
    if (target->exists && may_write(target->file.c_str()) != 0) {
        *error = "cannot write " + path + ": " + reason(errno);
        return false;
    }
    return true;
}

// A FIFO or a device takes the bytes as they come.
bool write_straight(const Target& target, const Writer& write, std::string* error) {
    int fd = open_to_write(target.path.c_str());
    if (fd < 0) {
        *error = "cannot write " + target.path + ": " + (errno == ENXIO ? "nobody reads from it" : reason(errno));
        return false;
    }
#ifndef _WIN32
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
    std::string why;
    bool ok = write(fd, &why);
    if (close(fd) != 0 && ok) {
        ok = false;
        why = reason(errno);
    }
    if (!ok) *error = "cannot write " + target.path + ": " + why;
    return ok;
}

// Takes a temporary file out of the table, removing it first when asked.
void drop_temporary(sig_atomic_t slot, bool remove) {
    hold_signals(true);
    if (remove) remove_file(g_temporaries[slot]);
    std::free(g_temporaries[slot]);
    g_temporaries[slot] = nullptr;
    while (g_temporary_count > 0 && g_temporaries[g_temporary_count - 1] == nullptr)
        g_temporary_count = g_temporary_count - 1;
    hold_signals(false);
}

// Writes the target's bytes into a new temporary file beside it, entered
// in the table at *slot.  On a failure nothing is left.
bool write_temporary(const Target& target, const Writer& write, sig_atomic_t* slot, std::string* error) {
    size_t slash = target.file.find_last_of(separators);
    std::string name = slash == std::string::npos
                           ? "." + target.file + ".XXXXXX"
                           : target.file.substr(0, slash + 1) + "." + target.file.substr(slash + 1) + ".XXXXXX";
    if (name.size() >= path_bytes) {
        *error = "cannot create " + target.path + ": " + reason(ENAMETOOLONG);
        return false;
    }
    hold_signals(true);
    if (g_temporary_count >= static_cast<sig_atomic_t>(most_temporaries)) {
        hold_signals(false);
        *error = "cannot create " + target.path + ": too many files at once";
        return false;
    }
    char* held = strdup(name.c_str());
    int fd = held != nullptr ? mkostemp(held, O_CLOEXEC) : -1;
    int saved = errno;
    *slot = g_temporary_count;
    if (fd >= 0) {
        g_temporaries[*slot] = held;
        g_temporary_count = *slot + 1;
    } else {
        std::free(held);
    }
    hold_signals(false);
    if (fd < 0) {
        *error = "cannot create " + target.path + ": " + reason(saved);
        return false;
    }
    std::string why;
    bool ok = fchmod(fd, target.mode) == 0;
    if (!ok) why = reason(errno);
    ok = ok && write(fd, &why);
    // A write that the file system only makes later fails here or at close.
    if (ok && fsync(fd) != 0) {
        ok = false;
        why = reason(errno);
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        why = reason(errno);
    }
    if (!ok) {
        drop_temporary(*slot, true);
        *error = "cannot write " + target.path + ": " + why;
    }
    return ok;
}

bool write_output(const std::string& path, const Writer& write, std::string* error) {
    prepare_signals();
    Target target;
    if (!find_target(path, &target, error)) return false;
    if (!target.plain) return write_straight(target, write, error);
    sig_atomic_t slot;
    if (!write_temporary(target, write, &slot, error)) return false;
    hold_signals(true);
    bool renamed = replace_file(g_temporaries[slot], target.file.c_str()) == 0;
    int saved = errno;
    hold_signals(false);
    drop_temporary(slot, !renamed);
    if (!renamed) *error = "cannot write " + path + ": " + reason(saved);
    return renamed;
}

// Copies text into a buffer that the signal handler reads.
void hand_to_handler(const std::string& text, char* buffer, size_t capacity, volatile sig_atomic_t* there) {
    hold_signals(true);
    size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    *there = static_cast<sig_atomic_t>(length);
    hold_signals(false);
}

}  // namespace

bool write_picture(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    return write_output(
        path,
        [&](int fd, std::string* why) {
            if (write_all(fd, bytes.data(), bytes.size())) return true;
            *why = reason(errno);
            return false;
        },
        error);
}

namespace {

std::string in_folder(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A path that means the same from any current directory.
std::string absolute(const std::string& path) {
#ifdef _WIN32
    return wide_full_path(path.c_str());
#else
    if (!path.empty() && path[0] == '/') return path;
    char* here = getcwd(nullptr, 0);
    std::string whole = here != nullptr ? std::string(here) + "/" + path : path;
    std::free(here);
    return whole;
#endif
}

void sync_folder(const std::string& folder) {
#ifdef _WIN32
    // Windows writes a folder's names through itself.
    (void)folder;
#else
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
#endif
}

// Makes folder and the folders it is in that are missing; the ones made
// go into made, outermost first.
bool make_folders(const std::string& folder, std::vector<std::string>* made, std::string* error) {
    std::vector<std::string> missing;
    std::string path = folder;
    while (!path.empty() && path != "/" && path != ".") {
        struct stat info;
        if (look_up(path.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                *error = "cannot make " + folder + ": " + kind_of(info) + " is there";
                return false;
            }
            break;
        }
        missing.push_back(path);
        size_t slash = path.find_last_of(separators, path.find_last_not_of(separators));
        path = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
    }
    for (size_t i = missing.size(); i-- > 0;) {
        if (make_folder(missing[i].c_str()) != 0 && errno != EEXIST) {
            *error = "cannot make " + folder + ": " + reason(errno);
            for (size_t j = made->size(); j-- > 0;) remove_folder((*made)[j].c_str());
            made->clear();
            return false;
        }
        made->push_back(missing[i]);
    }
    return true;
}

#ifdef _WIN32
// Windows locks no folder: a file in it, open to one process at a time.
constexpr char lock_name[] = ".pictool-lock";

int lock_folder(const std::string& folder, std::string* error) {
    std::string path = in_folder(folder, lock_name);
    bool told = false;
    for (;;) {
        int fd = wide_open_alone(path.c_str());
        if (fd >= 0) return fd;
        if (errno != EACCES) {
            *error = "cannot lock " + folder + ": " + reason(errno);
            return -1;
        }
        if (!told) {
            std::fprintf(stderr, "%s: waiting for another import into %s to end\n", g_writer, folder.c_str());
            std::fflush(stderr);
            told = true;
        }
        Sleep(50);
    }
}

void unlock_folder(int fd, const std::string& folder) {
    close(fd);
    // Another writer that has it open keeps it.
    remove_file(in_folder(folder, lock_name).c_str());
}
#else
// Locks folder for a set's writing; a second writer waits, saying so once.
int lock_folder(const std::string& folder, std::string* error) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot write " + folder + ": " + reason(errno);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno == EWOULDBLOCK) {
        std::fprintf(stderr, "%s: waiting for another import into %s to end\n", g_writer, folder.c_str());
        std::fflush(stderr);
        while (flock(fd, LOCK_EX) != 0)
            if (errno != EINTR) break;
        return fd;
    }
    *error = "cannot lock " + folder + ": " + reason(errno);
    close(fd);
    return -1;
}

void unlock_folder(int fd, const std::string&) {
    close(fd);
}
#endif

// Whether name is that of a set's temporary file: "." and a picture
// file's name, "." and six characters; or of a journal being written.
bool named_after_set_file(const std::string& name) {
    // A temporary is "." + a name + "." + six characters.
    if (name.size() < 9 || name[0] != '.' || name[name.size() - 7] != '.') return false;
    std::string inner = name.substr(1, name.size() - 8);
    for (char& c : inner) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (inner == set_journal_name) return true;
    return inner.size() >= 5 && inner.substr(inner.size() - 4) == ".img";
}

// Finishes the renames of the folder's journal; the lock is held.
bool finish_journal(const std::string& folder, Settled* settled, std::string* error) {
    std::string journal = in_folder(folder, set_journal_name);
    std::vector<uint8_t> bytes;
    std::string why;
    if (!read_picture(journal, 1 << 20, &bytes, &why)) {
        if (is_missing(journal.c_str())) return true;
        *error = why;
        return false;
    }
    settled->journal = true;
    std::vector<std::string> fields;
    std::string field;
    for (uint8_t byte : bytes) {
        if (byte == 0) {
            fields.push_back(field);
            field.clear();
        } else {
            field += static_cast<char>(byte);
        }
    }
    hold_signals(true);
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        struct stat info;
        if (lstat(fields[i].c_str(), &info) != 0) {
            ++settled->renamed_before;
            continue;
        }
        if (replace_file(fields[i].c_str(), fields[i + 1].c_str()) != 0) {
            *error = "cannot finish the set in " + folder + ": " + fields[i + 1] + ": " + reason(errno);
            hold_signals(false);
            return false;
        }
        ++settled->renamed_now;
    }
    sync_folder(folder);
    remove_file(journal.c_str());
    sync_folder(folder);
    hold_signals(false);
    return true;
}

// Removes the temporary files that a stopped writer left; the lock is held.
void remove_leftovers(const std::string& folder, Settled* settled) {
    std::vector<std::string> names;
    if (!list_names(folder, &names)) return;
    for (const std::string& name : names) {
        if (!named_after_set_file(name)) continue;
        struct stat info;
        std::string path = in_folder(folder, name);
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && remove_file(path.c_str()) == 0)
            ++settled->temporaries;
    }
}

bool settle_locked(const std::string& folder, Settled* settled, std::string* error) {
    *settled = Settled();
    if (!finish_journal(folder, settled, error)) return false;
    remove_leftovers(folder, settled);
    return true;
}

void unlock(OutputSet* set) {
    if (set->lock >= 0) unlock_folder(set->lock, set->folder);
    set->lock = -1;
}

}  // namespace

bool open_output_set(OutputSet* set, const std::string& folder, std::string* error) {
    prepare_signals();
    *set = OutputSet{folder, {}, -1, {}, {}};
    if (!make_folders(folder, &set->made, error)) return false;
    if (!set->made.empty()) hand_to_handler(set->made.back(), g_made_folder, sizeof g_made_folder, &g_made_folder_there);
    set->lock = lock_folder(folder, error);
    if (set->lock < 0 || !settle_locked(folder, &set->settled, error)) {
        abandon_output_set(set);
        return false;
    }
    hand_to_handler(std::string(g_writer) + ": stopped by a signal before " + folder + " was written; it is as it was\n",
                    g_signal_note, sizeof g_signal_note, &g_signal_note_length);
    return true;
}

bool stage_output(OutputSet* set, const std::string& name, const std::vector<uint8_t>& bytes, std::string* error) {
    Target target;
    std::string path = in_folder(set->folder, name);
    if (!find_target(path, &target, error)) return false;
    if (!target.plain) {
        *error = "cannot write " + target.path + ": it is not a plain file";
        return false;
    }
    sig_atomic_t slot;
    auto write = [&](int fd, std::string* why) {
        if (write_all(fd, bytes.data(), bytes.size())) return true;
        *why = reason(errno);
        return false;
    };
    if (!write_temporary(target, write, &slot, error)) return false;
    set->files.push_back({target.path, target.file, g_temporaries[slot]});
    return true;
}

bool commit_output_set(OutputSet* set, std::string* error) {
    // The journal, whole before it has its name.
    std::string journal_bytes;
    for (const StagedOutput& file : set->files) {
        journal_bytes += absolute(file.temporary) + '\0';
        journal_bytes += absolute(file.file) + '\0';
    }
    std::string journal = in_folder(set->folder, set_journal_name);
    Target target;
    sig_atomic_t slot = -1;
    auto write = [&](int fd, std::string* why) {
        if (write_all(fd, reinterpret_cast<const uint8_t*>(journal_bytes.data()), journal_bytes.size())) return true;
        *why = reason(errno);
        return false;
    };
    if (!find_target(journal, &target, error) || !write_temporary(target, write, &slot, error)) {
        abandon_output_set(set);
        return false;
    }
    // Held signals wait until every file is in place.
    hold_signals(true);
    if (replace_file(g_temporaries[slot], journal.c_str()) != 0) {
        *error = "cannot write " + journal + ": " + reason(errno) + "; nothing in " + set->folder + " was replaced";
        hold_signals(false);
        abandon_output_set(set);
        return false;
    }
    std::free(g_temporaries[slot]);
    g_temporaries[slot] = nullptr;
    sync_folder(set->folder);
    size_t renamed = 0;
    int saved = 0;
    for (; renamed < set->files.size(); ++renamed)
        if (replace_file(set->files[renamed].temporary.c_str(), set->files[renamed].file.c_str()) != 0) {
            saved = errno;
            break;
        }
    bool whole = renamed == set->files.size();
    if (!whole) {
        *error = "cannot write " + set->files[renamed].path + ": " + reason(saved);
        if (renamed == 0) *error += "; nothing in " + set->folder + " was replaced";
        if (renamed > 0) *error += "; these were replaced all the same:";
        for (size_t i = 0; i < renamed; ++i) *error += " " + set->files[i].path;
        for (size_t i = renamed; i < set->files.size(); ++i) remove_file(set->files[i].temporary.c_str());
    }
    sync_folder(set->folder);
    remove_file(journal.c_str());
    sync_folder(set->folder);
    g_made_folder_there = 0;
    g_signal_note_length = 0;
    hold_signals(false);
    forget_temporaries(false);
    set->files.clear();
    unlock(set);
    return whole;
}

void abandon_output_set(OutputSet* set) {
    forget_temporaries(true);
    hold_signals(true);
    for (size_t i = set->made.size(); i-- > 0;) remove_folder(set->made[i].c_str());
    g_made_folder_there = 0;
    g_signal_note_length = 0;
    hold_signals(false);
    set->files.clear();
    unlock(set);
}

void name_output_writer(const char* name) {
    g_writer = name;
}

void end_output_signals() {
    if (!g_prepared) return;
    g_prepared = false;
#ifdef _WIN32
    for (size_t i = 0; i < std::size(ending_signals); ++i) signal(ending_signals[i], g_old_handlers[i]);
#else
    for (size_t i = 0; i < std::size(ending_signals); ++i)
        if (g_old_actions[i].sa_handler != SIG_IGN) sigaction(ending_signals[i], &g_old_actions[i], nullptr);
    sigaction(SIGXFSZ, &g_old_actions[std::size(ending_signals)], nullptr);
#endif
}

bool half_renamed(const std::string& folder) {
    struct stat info;
    return lstat(in_folder(folder, set_journal_name).c_str(), &info) == 0;
}

bool settle_folder(const std::string& folder, Settled* settled, std::string* error) {
    prepare_signals();
    int fd = lock_folder(folder, error);
    if (fd < 0) return false;
    bool ok = settle_locked(folder, settled, error);
    unlock_folder(fd, folder);
    return ok;
}

std::string settled_words(const Settled& settled, const std::string& folder, const std::string& indent) {
    std::string words;
    if (settled.journal) {
        size_t all = settled.renamed_before + settled.renamed_now;
        words += indent + folder + " held a set stopped between its renames (" + std::to_string(settled.renamed_before) +
                 " of " + std::to_string(all) + " files replaced); the other " + std::to_string(settled.renamed_now) +
                 " are replaced now, and the set is whole\n";
    }
    if (settled.temporaries > 0)
        words += indent + "removed " + std::to_string(settled.temporaries) + " temporary " +
                 (settled.temporaries == 1 ? "file" : "files") + " that a stopped import had left in " + folder + "\n";
    return words;
}

bool same_file(const std::string& a, const std::string& b) {
#ifdef _WIN32
    return wide_same_file(a.c_str(), b.c_str());
#else
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
#endif
}

int look_up_path(const std::string& path, struct stat* info) {
    return look_up(path.c_str(), info);
}

bool names_in_folder(const std::string& folder, std::vector<std::string>* names) {
    return list_names(folder, names);
}

std::string kind_of(const struct stat& info) {
    return kind_words(file_kind(info.st_mode));
}

std::string find_in_folder(const std::string& folder, const std::string& name) {
    char found[256];
    return find_any_case(folder.c_str(), name.c_str(), found, sizeof found) ? found : "";
}
