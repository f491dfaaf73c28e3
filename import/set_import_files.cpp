// set_import_files.cpp -- a whole set from pictures made elsewhere, a
// folder of PNGs or an animated GIF, of any size and number of frames, for
// pictool import and a drop on a window.  The source is measured and
// counted before any picture is decoded; then its pictures are read one at
// a time and handed to the import's core (import_core.h), which the page
// shares and which fits them to the screen and takes the frames the set
// shows.  The report tells what was done and what did not come through as
// drawn: pixels outside the areas the program draws, colours that moved to
// the nearest entry, files passed over.  The set is written all or
// nothing, one import into a folder at a time.
#include "import/set_import_files.h"

#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/pc/kit/files.h"
#include "platform/platform.h"
#include "import/animated_gif.h"
#include "import/import_core.h"
#include "import/picture_io.h"
#include "import/png_read.h"
#include "import/set_files.h"

namespace {

constexpr int width = screen_width, height = screen_height;
constexpr char backdrop_png[] = "backdrop.png";

int fail(std::string* why, int status, const std::string& message) {
    *why = message;
    return status;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool ends_with_png(const std::string& name) {
    return name.size() > 4 && lower(name.substr(name.size() - 4)) == ".png";
}

std::string joined(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool is_folder(const std::string& path) {
    struct stat info;
    return look_up_path(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Words in a list: "a, b and c".
std::string listed(const std::vector<std::string>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    return text;
}

// The same for names that may be many: the first ten, and how many more.
std::string list_names(std::vector<std::string> names) {
    constexpr size_t most = 10;
    if (names.size() > most + 1) {
        size_t more = names.size() - most;
        names.resize(most);
        names.push_back(std::to_string(more) + " more");
    }
    return listed(names);
}

// --- the source ---------------------------------------------------------------

// A file of a source folder that is no frame, and why.
struct Skipped {
    std::string name;
    std::string why;
};

// What the pictures come from: an animated GIF, or a folder of PNGs.
struct Source {
    std::string path;
    bool folder;
    std::vector<std::string> frames;  // a folder's frame PNGs, in number order
    std::string backdrop;             // a folder's backdrop PNG as named on disk; empty when none
    std::vector<Skipped> skipped;     // a folder's other entries
    size_t frame_count;
    int width = 0, height = 0;        // of its frames; a folder's as its first frame has it
    std::vector<uint32_t> delays;     // of each frame, as it is played
};

// The frames, the backdrop and the rest of a folder; where the folder is
// also the output's, the set's own files are not mentioned.  Returns the
// exit status.
int list_folder(Source* source, const AnimationSet& set, const std::string& output, std::string* why) {
    bool wants_backdrop = set.backdrop_file != nullptr;
    std::vector<std::string> own;
    if (same_file(source->path, output))
        for (const SetFile& file : set_files(set)) own.push_back(lower(file.name));
    std::vector<std::string> names;
    if (!names_in_folder(source->path, &names))
        return fail(why, status_failed, "cannot read " + source->path + ": " + std::strerror(errno));
    std::vector<std::string> backdrops;
    for (const std::string& name : names) {
        if (std::find(own.begin(), own.end(), lower(name)) != own.end()) continue;
        struct stat info;
        if (look_up_path(joined(source->path, name), &info) == 0 && !S_ISREG(info.st_mode))
            source->skipped.push_back({name, kind_of(info)});
        else if (!ends_with_png(name))
            source->skipped.push_back({name, "not a .png file"});
        else if (lower(name) == backdrop_png)
            backdrops.push_back(name);
        else
            source->frames.push_back(name);
    }
    std::sort(source->frames.begin(), source->frames.end(),
              [](const std::string& a, const std::string& b) { return frame_name_before(a.c_str(), b.c_str()); });
    std::sort(source->skipped.begin(), source->skipped.end(),
              [](const Skipped& a, const Skipped& b) { return frame_name_before(a.name.c_str(), b.name.c_str()); });
    std::sort(backdrops.begin(), backdrops.end());
    if (backdrops.size() > 1)
        return fail(why, status_failed, source->path + " has " + listed(backdrops) + ": which is the backdrop?");
    if (!backdrops.empty() && !wants_backdrop)
        return fail(why, status_failed, "the set has no backdrop, but " + source->path + " has " + backdrops[0]);
    if (!backdrops.empty()) source->backdrop = backdrops[0];
    source->frame_count = source->frames.size();
    return 0;
}

// What the frames' names tell of frames missing; empty when nothing.
std::string numbering_words(const std::vector<std::string>& frames) {
    std::vector<const char*> names;
    for (const std::string& frame : frames) names.push_back(frame.c_str());
    char note[1024];
    numbering_note(names.data(), static_cast<int>(names.size()), note, sizeof note);
    return note;
}

// The width and height a PNG's header gives, before anything is decoded.
bool png_size(const std::string& path, int* w, int* h, std::string* error) {
    int fd = open_input_file(path, error);
    if (fd < 0) return false;
    uint8_t header[24];
    int failure = 0;
    size_t got = read_fully(fd, header, sizeof header, &failure);
    close_plain(fd);
    uint32_t width = 0, height = 0;
    if (failure != 0 || !png_header_size(header, got, &width, &height)) {
        *error = "cannot read " + path + ": " + (failure != 0 ? std::strerror(failure) : "not a PNG file");
        return false;
    }
    auto side = [](uint32_t n) { return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n); };
    *w = side(width);
    *h = side(height);
    return true;
}

// Counts the source's frames, from names or the GIF's records, before
// any picture is decoded, with their delays and size.  With exact, a
// count other than the program's is refused here.  Returns the exit status.
int count_frames(Source* source, const std::string& program, const AnimationSet& set, const std::string& output,
                 bool exact, std::string* why) {
    bool wants_backdrop = set.backdrop_file != nullptr;
    std::string error;
    if (source->folder) {
        if (int status = list_folder(source, set, output, why)) return status;
        source->delays.assign(source->frames.size(), 1);
        if (!source->frames.empty() &&
            !png_size(joined(source->path, source->frames[0]), &source->width, &source->height, &error))
            return fail(why, status_failed, error);
    } else {
        GifSummary summary;
        if (!count_gif_frames(source->path, import_most_source_frames, &summary, &error))
            return fail(why, status_failed, error);
        source->frame_count = static_cast<size_t>(summary.frames);
        source->width = summary.width;
        source->height = summary.height;
        for (uint32_t delay : summary.delays) source->delays.push_back(played_delay(delay));
    }
    // A frame missing from a numbered run is a mistake to be told of, with
    // any number of frames.
    std::string note = source->folder ? numbering_words(source->frames) : "";
    if (source->frame_count > static_cast<size_t>(import_most_source_frames)) return 0;
    if (exact ? source->frame_count == set.frame_count : source->frame_count > 0 && note.empty()) return 0;
    std::string message = source->path + " has " + std::to_string(source->frame_count) +
                          (source->frame_count == 1 ? " frame" : " frames");
    if (source->folder && source->frame_count > 1)
        message += " (" + source->frames.front() + " to " + source->frames.back() + ")";
    if (exact || source->frame_count == 0) {
        message += ", " + program + " has " + std::to_string(set.frame_count);
        if (source->folder && wants_backdrop) message += " (and backdrop.png)";
    }
    if (source->folder) {
        if (!note.empty()) message += ": " + note;
        std::vector<std::string> passed;
        for (const Skipped& skipped : source->skipped) passed.push_back(skipped.name);
        if (!passed.empty()) message += "; passed over: " + list_names(passed);
    }
    return fail(why, status_failed, message);
}

// A PNG frame as red, green, blue, alpha, decoded by the import's reader,
// which the page uses too; it must be width x height.
bool read_png_frame(const std::string& path, int width, int height, std::vector<uint8_t>* rgba, std::string* error) {
    int fd = open_input_file(path, error);
    if (fd < 0) return false;
    std::vector<uint8_t> bytes;
    int failure = 0;
    uint8_t piece[1 << 16];
    for (size_t got; bytes.size() <= import_most_png_bytes && (got = read_fully(fd, piece, sizeof piece, &failure)) > 0;)
        bytes.insert(bytes.end(), piece, piece + got);
    close_plain(fd);
    if (bytes.size() > import_most_png_bytes) {
        *error = path + " is more than 96 MB, more than import reads";
        return false;
    }
    if (failure != 0) {
        *error = "cannot read " + path + ": " + std::strerror(failure);
        return false;
    }
    int w = 0, h = 0;
    const char* reason = "";
    std::unique_ptr<uint8_t, void (*)(void*)> pixels(decode_png(bytes.data(), bytes.size(), &w, &h, &reason), std::free);
    if (pixels == nullptr) {
        *error = "cannot read " + path + ": " + reason;
        return false;
    }
    if (w != width || h != height) {
        *error = path + " is " + std::to_string(w) + "x" + std::to_string(h) + ", the picture must be " +
                 std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    rgba->assign(pixels.get(), pixels.get() + static_cast<size_t>(w) * h * 4);
    return true;
}

// Reads the source's pictures into the import, one at a time.  Returns
// the exit status.
int read_screens(Import* import, const Source& source, std::string* why) {
    std::string error;
    if (!source.folder) {
        auto take = [&](int frame, const uint8_t* rgba, std::string* reason) {
            if (static_cast<size_t>(frame) >= source.frame_count) {
                *reason = source.path + " has changed while it was read";
                return false;
            }
            take_source_frame(import, rgba);
            return true;
        };
        if (!read_gif_screens(source.path, take, &error)) return fail(why, status_failed, error);
        if (static_cast<size_t>(import->source_taken) != source.frame_count)
            return fail(why, status_failed, source.path + " has changed while it was read");
        return 0;
    }
    std::vector<uint8_t> rgba;
    if (!source.backdrop.empty()) {
        std::string path = joined(source.path, source.backdrop);
        int w = 0, h = 0;
        char message[512];
        if (!png_size(path, &w, &h, &error)) return fail(why, status_failed, error);
        if (!fits_backdrop(import, w, h, message, sizeof message)) return fail(why, status_failed, path + message);
        if (!read_png_frame(path, w, h, &rgba, &error)) return fail(why, status_failed, error);
        take_source_backdrop(import, rgba.data());
    }
    for (size_t f = 0; f < source.frames.size(); ++f) {
        // Frames the set passes over are not decoded.
        if (!source_frame_shown(*import, static_cast<int>(f))) {
            take_source_frame(import, nullptr);
            continue;
        }
        if (!read_png_frame(joined(source.path, source.frames[f]), source.width, source.height, &rgba, &error))
            return fail(why, status_failed, error);
        take_source_frame(import, rgba.data());
    }
    return 0;
}

// --- the report -----------------------------------------------------------------

std::string source_notes(const Source& source) {
    std::string notes;
    if (!source.backdrop.empty() && source.backdrop != backdrop_png)
        notes += "  " + shown(source.backdrop) + " is the backdrop (its name differs from " + backdrop_png + " in case)\n";
    std::vector<std::string> reasons;
    for (const Skipped& skipped : source.skipped)
        if (std::find(reasons.begin(), reasons.end(), skipped.why) == reasons.end()) reasons.push_back(skipped.why);
    for (const std::string& why : reasons) {
        std::vector<std::string> names;
        for (const Skipped& skipped : source.skipped)
            if (skipped.why == why) names.push_back(skipped.name);
        std::string plural = why == "not a .png file" ? "not .png files" : why;
        notes += "  passed over in " + shown(source.path) + ": " + shown(list_names(names)) + " (" +
                 (names.size() == 1 ? why : plural) + ")\n";
    }
    return notes;
}

// --- checks before anything is read ---------------------------------------------

// The files import reads.
std::vector<std::string> inputs(const Source& source) {
    if (!source.folder) return {source.path};
    std::vector<std::string> paths;
    if (!source.backdrop.empty()) paths.push_back(joined(source.path, source.backdrop));
    for (const std::string& frame : source.frames) paths.push_back(joined(source.path, frame));
    return paths;
}

// An output that is an input would be lost as the output replaces it.
// Returns the exit status.
int refuse_inputs_as_outputs(const Source& source, const std::vector<SetFile>& files, const std::string& folder,
                             const std::string& preview, std::string* why) {
    std::vector<std::string> outputs;
    for (const SetFile& file : files) outputs.push_back(joined(folder, file.name));
    for (const std::string& input : inputs(source)) {
        for (const std::string& output : outputs)
            if (same_file(output, input)) return fail(why, status_usage, output + " is the input " + input);
        if (!preview.empty() && same_file(preview, input)) return fail(why, status_usage, preview + " is the input " + input);
    }
    for (const std::string& output : outputs)
        if (!preview.empty() && same_file(preview, output))
            return fail(why, status_usage, "the preview " + preview + " is " + output + " of the set");
    return 0;
}

bool ends_with_gif(const std::string& name) {
    return name.size() > 4 && lower(name.substr(name.size() - 4)) == ".gif";
}


// The import, its report in *report.  Returns the status, with *why.
int make_set(const std::string& program, const AnimationSet& set, const std::string& source_path,
             const std::string& folder, const ImportChoices& choices, std::string* report, std::string* why) {
    const std::string& preview = choices.preview;
    if (!preview.empty() && !ends_with_gif(preview)) return fail(why, status_usage, "the preview must be a .gif file");
    Source source{source_path, is_folder(source_path), {}, "", {}, 0, 0, 0, {}};
    if (int status = count_frames(&source, program, set, folder, choices.exact_frames, why)) return status;
    if (int status = refuse_inputs_as_outputs(source, set_files(set), folder, preview, why)) return status;
    // Too large for the stack, and freed on every way out.
    std::unique_ptr<Import, void (*)(Import*)> held(new Import, [](Import* import) {
        end_import(import);
        delete import;
    });
    Import& import = *held;
    begin_import(&import, set, choices.scheme);
    char refusal[512];
    if (!plan_source(&import, program.c_str(), source.path.c_str(), source.width, source.height,
                     static_cast<int>(source.frame_count), source.delays.data(), choices.fit, choices.exact_frames,
                     !source.backdrop.empty(), refusal, sizeof refusal)) {
        // A folder's frame is named, not the folder.
        std::string message = refusal;
        if (source.folder && message.rfind(source.path + " is ", 0) == 0)
            message = joined(source.path, source.frames[0]) + message.substr(source.path.size());
        return fail(why, status_failed, message);
    }
    std::vector<const char*> frame_names;
    for (const std::string& name : source.frames) frame_names.push_back(name.c_str());
    if (source.folder) import.frame_names = frame_names.data();
    if (int status = read_screens(&import, source, why)) return status;

    // All or nothing: every file is written before any replaces its target.
    OutputSet outputs;
    std::string error;
    if (!open_output_set(&outputs, folder, &error)) return fail(why, status_failed, error);
    for (int i = 0; i < import.file_count; ++i) {
        const ImportFile& file = import.files[i];
        if (!stage_output(&outputs, file.name.text, std::vector<uint8_t>(file.picture, file.picture + file.size),
                          &error)) {
            abandon_output_set(&outputs);
            return fail(why, status_failed, error + "; " + (!outputs.made.empty() ? folder + " was not made"
                                                                          : "the set in " + folder + " is as it was"));
        }
    }
    Settled settled = outputs.settled;
    if (!commit_output_set(&outputs, &error)) return fail(why, status_failed, error);

    *report = import_report(&import, program.c_str(), folder.c_str());
    *report += settled_words(settled, shown(folder), "  ");
    *report += source_notes(source);
    return 0;
}

}  // namespace

std::string shown(const std::string& text) {
    std::vector<char> escaped(text.size() * 4 + 1);
    escape_name(text.c_str(), escaped.data(), escaped.size());
    return escaped.data();
}

ImportDone import_set_files(const std::string& program, const AnimationSet& set, const std::string& source_path,
                            const std::string& folder, const ImportChoices& choices) {
    ImportDone done;
    std::string* why = &done.message;
    done.status = make_set(program, set, source_path, folder, choices, &done.report, why);
    if (done.status != 0) done.report.clear();
    return done;
}
