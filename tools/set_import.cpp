// set_import.cpp -- pictool import: a whole set from 320 x 200 pictures
// made elsewhere, a folder of PNGs or an animated GIF.  The screens are
// read one at a time; each is cut into the set's backdrop and layers at
// their places and each pixel takes the nearest palette entry; inside the
// layers, where a colour is as near to the recolourable ramp (entries 108
// to 143) as to a fixed one, the ramp wins, so that the arrow keys recolour
// the main object.  The report tells what did not come through as drawn:
// pixels outside the areas the program draws, colours that moved to the
// nearest entry, files passed over.  The set is written all or nothing.
#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/platform.h"
#include "tools/animated_gif.h"
#include "tools/picture_io.h"
#include "tools/program_run.h"
#include "tools/set_commands.h"
#include "tools/set_files.h"

namespace {

constexpr int width = screen_width, height = screen_height;
constexpr char backdrop_png[] = "backdrop.png";

using Screen = std::vector<uint8_t>;  // red, green, blue, row by row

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
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string list(const std::vector<std::string>& words) {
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
    return list(names);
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
};

// Names in the order people number their files: runs of digits by their
// value, so that frame2.png comes before frame10.png.
bool number_value_order(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t i_end = i, j_end = j;
            while (i_end < a.size() && std::isdigit(static_cast<unsigned char>(a[i_end]))) ++i_end;
            while (j_end < b.size() && std::isdigit(static_cast<unsigned char>(b[j_end]))) ++j_end;
            std::string x = a.substr(i, i_end - i), y = b.substr(j, j_end - j);
            x.erase(0, std::min(x.find_first_not_of('0'), x.size()));
            y.erase(0, std::min(y.find_first_not_of('0'), y.size()));
            if (x.size() != y.size()) return x.size() < y.size();
            if (x != y) return x < y;
            i = i_end;
            j = j_end;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

// The same, with names of one value (f5.png, f05.png) in plain order.
bool number_order(const std::string& a, const std::string& b) {
    if (number_value_order(a, b)) return true;
    return !number_value_order(b, a) && a < b;
}

// The frames, the backdrop and the rest of a folder; where the folder is
// also the output's, the set's own files are not mentioned.  Returns the
// exit status.
int list_folder(Source* source, const AnimationSet& set, const std::string& output) {
    bool wants_backdrop = set.backdrop_file != nullptr;
    std::vector<std::string> own;
    if (same_file(source->path, output))
        for (const SetFile& file : set_files(set)) own.push_back(lower(file.name));
    DIR* directory = opendir(source->path.c_str());
    if (directory == nullptr) return fail(status_failed, "cannot read " + source->path + ": " + std::strerror(errno));
    std::vector<std::string> backdrops;
    while (const dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || std::find(own.begin(), own.end(), lower(name)) != own.end()) continue;
        struct stat info;
        if (stat(joined(source->path, name).c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            source->skipped.push_back({name, kind_of(info)});
        else if (!ends_with_png(name))
            source->skipped.push_back({name, "not a .png file"});
        else if (lower(name) == backdrop_png)
            backdrops.push_back(name);
        else
            source->frames.push_back(name);
    }
    closedir(directory);
    std::sort(source->frames.begin(), source->frames.end(), number_order);
    std::sort(source->skipped.begin(), source->skipped.end(),
              [](const Skipped& a, const Skipped& b) { return number_order(a.name, b.name); });
    std::sort(backdrops.begin(), backdrops.end());
    if (backdrops.size() > 1)
        return fail(status_failed, source->path + " has " + list(backdrops) + ": which is the backdrop?");
    if (!backdrops.empty() && !wants_backdrop)
        return fail(status_failed, "the set has no backdrop, but " + source->path + " has " + backdrops[0]);
    if (!backdrops.empty()) source->backdrop = backdrops[0];
    source->frame_count = source->frames.size();
    return 0;
}

// A frame's file name around its number: the last run of digits.
struct NumberedName {
    std::string before, digits, after;
};

bool split_number(const std::string& name, NumberedName* parts) {
    size_t end = name.find_last_of("0123456789");
    if (end == std::string::npos) return false;
    size_t start = name.find_last_not_of("0123456789", end);
    start = start == std::string::npos ? 0 : start + 1;
    *parts = {name.substr(0, start), name.substr(start, end + 1 - start), name.substr(end + 1)};
    return parts->digits.size() <= 9;
}

// What the frames' numbers tell when there are not as many as wanted: the
// names missing from a numbered run, or two with one number; empty when
// the names are not numbered alike.
std::string numbering_note(const std::vector<std::string>& frames) {
    std::vector<NumberedName> parts(frames.size());
    std::vector<long> numbers;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!split_number(frames[i], &parts[i]) || parts[i].before != parts[0].before ||
            parts[i].after != parts[0].after)
            return "";
        numbers.push_back(std::stol(parts[i].digits));
    }
    if (numbers.size() < 2) return "";
    long step = 0;
    for (size_t i = 1; i < numbers.size(); ++i) {
        if (numbers[i] == numbers[i - 1]) return frames[i - 1] + " and " + frames[i] + " have one number";
        long gap = numbers[i] - numbers[i - 1];
        if (step == 0 || gap < step) step = gap;
    }
    for (size_t i = 1; i < numbers.size(); ++i)
        if ((numbers[i] - numbers[0]) % step != 0) return "";
    // Numbers written with leading zeros are written so for the missing too.
    size_t padded = 0;
    for (const NumberedName& p : parts)
        if (p.digits.size() > 1 && p.digits[0] == '0') padded = p.digits.size();
    std::vector<std::string> missing;
    long more = 0;
    for (size_t i = 1; i < numbers.size(); ++i) {
        long absent = (numbers[i] - numbers[i - 1]) / step - 1, named = 0;
        for (; named < absent && missing.size() < 5; ++named) {
            std::string digits = std::to_string(numbers[i - 1] + (named + 1) * step);
            if (digits.size() < padded) digits.insert(0, padded - digits.size(), '0');
            missing.push_back(parts[0].before + digits + parts[0].after);
        }
        more += absent - named;
    }
    if (missing.empty()) return "";
    if (more > 0) missing.push_back(std::to_string(more) + " more");
    return list(missing) + (missing.size() == 1 ? " is" : " are") + " missing";
}

// Counts the source's frames, from names or the GIF's records, before
// any picture is decoded.  Returns the exit status.
int count_frames(Source* source, const std::string& program, const AnimationSet& set, const std::string& output) {
    bool wants_backdrop = set.backdrop_file != nullptr;
    if (source->folder) {
        if (int status = list_folder(source, set, output)) return status;
    } else {
        int frames = 0;
        std::string error;
        if (!count_gif_frames(source->path, width, height, &frames, &error)) return fail(status_failed, error);
        source->frame_count = static_cast<size_t>(frames);
    }
    if (source->frame_count == set.frame_count) return 0;
    std::string message = source->path + " has " + std::to_string(source->frame_count) +
                          (source->frame_count == 1 ? " frame" : " frames");
    if (source->folder && source->frame_count > 1)
        message += " (" + source->frames.front() + " to " + source->frames.back() + ")";
    message += ", " + program + " has " + std::to_string(set.frame_count);
    if (source->folder && wants_backdrop) message += " (and backdrop.png)";
    if (source->folder) {
        std::string note = numbering_note(source->frames);
        if (!note.empty()) message += ": " + note;
        std::vector<std::string> passed;
        for (const Skipped& skipped : source->skipped) passed.push_back(skipped.name);
        if (!passed.empty()) message += "; passed over: " + list_names(passed);
    }
    return fail(status_failed, message);
}

// --- colours --------------------------------------------------------------------

struct Nearest {
    uint8_t entry;
    bool exact;
};

constexpr int ramp_count = 7;

// The palette reduction in progress: the nearest entry of each colour,
// looked up once per colour, and what it did to the pictures.
struct Reduction {
    std::vector<uint8_t> colours;  // the scheme's palette, 3 bytes an entry
    std::unordered_map<uint32_t, Nearest> layer_nearest, backdrop_nearest;
    size_t inexact_pixels = 0, ramp_pixels = 0;
    // By the ramp that a colour without an exact entry went to.
    size_t moved_pixels[ramp_count] = {};
    std::unordered_set<uint32_t> moved_colours[ramp_count];
    std::unordered_set<uint32_t> inexact_colours;
};

bool recolourable(int entry) {
    return entry >= scheme_ramp_first && entry < scheme_ramp_first + ramp_length;
}

// The lowest entry of the least distance; in a layer the recolourable ramp
// before any other at the same distance.  Entries 252 to 255 are never
// drawn by the palette and are left out.
Nearest nearest(const std::vector<uint8_t>& colours, const uint8_t* rgb, bool in_layer) {
    int best = -1, best_distance = 1 << 30;
    auto consider = [&](int entry) {
        int distance = 0;
        for (int c = 0; c < 3; ++c) {
            int d = rgb[c] - colours[entry * 3 + c];
            distance += d * d;
        }
        if (distance < best_distance) best = entry, best_distance = distance;
    };
    if (in_layer)
        for (int entry = scheme_ramp_first; entry < scheme_ramp_first + ramp_length; ++entry) consider(entry);
    for (int entry = 0; entry < ramp_count * ramp_length; ++entry) consider(entry);
    return {static_cast<uint8_t>(best), best_distance == 0};
}

uint32_t colour_key(const uint8_t* rgb) {
    return static_cast<uint32_t>(rgb[0]) << 16 | rgb[1] << 8 | rgb[2];
}

Nearest looked_up(Reduction* reduction, const uint8_t* rgb, bool in_layer) {
    std::unordered_map<uint32_t, Nearest>& cache = in_layer ? reduction->layer_nearest : reduction->backdrop_nearest;
    uint32_t key = colour_key(rgb);
    auto found = cache.find(key);
    if (found == cache.end()) found = cache.emplace(key, nearest(reduction->colours, rgb, in_layer)).first;
    return found->second;
}

// A pixel of a picture as it is written, counted.
uint8_t reduced(Reduction* reduction, const uint8_t* rgb, bool in_layer) {
    Nearest near = looked_up(reduction, rgb, in_layer);
    if (!near.exact) {
        int ramp = near.entry / ramp_length;
        ++reduction->inexact_pixels;
        ++reduction->moved_pixels[ramp];
        reduction->moved_colours[ramp].insert(colour_key(rgb));
        reduction->inexact_colours.insert(colour_key(rgb));
    }
    if (recolourable(near.entry)) ++reduction->ramp_pixels;
    return near.entry;
}

bool same_colour(const Reduction& reduction, uint8_t a, uint8_t b) {
    return std::equal(&reduction.colours[a * 3], &reduction.colours[a * 3 + 3], &reduction.colours[b * 3]);
}

// --- areas ----------------------------------------------------------------------

// The pixels lost in one place, and the rectangle around them.
struct Lost {
    size_t pixels = 0;
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
};

void widen(Lost* lost, int x, int y) {
    ++lost->pixels;
    lost->x0 = std::min(lost->x0, x), lost->y0 = std::min(lost->y0, y);
    lost->x1 = std::max(lost->x1, x), lost->y1 = std::max(lost->y1, y);
}

bool same_place(const Lost& a, const Lost& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

std::string area_text(int x0, int y0, int x1, int y1) {
    return "(" + std::to_string(x0) + "," + std::to_string(y0) + ")-(" + std::to_string(x1) + "," +
           std::to_string(y1) + ")";
}

std::string area_text(const SetFile& file) {
    return area_text(file.x0, file.y0, file.x0 + file.width - 1, file.y0 + file.height - 1);
}

bool inside(const SetFile& file, int x, int y) {
    return x >= file.x0 && x < file.x0 + file.width && y >= file.y0 && y < file.y0 + file.height;
}

// What a frame loses outside its layers: where the backdrop shows instead
// of what it has, and where the screen stays black.
struct FrameLoss {
    Lost over_backdrop, on_black;
};

// --- the import -----------------------------------------------------------------

// The import in progress, screen by screen.
struct Import {
    const AnimationSet* set;
    std::vector<SetFile> files;  // in load order
    std::vector<std::vector<uint8_t>> pictures;  // of each file, as they are cut
    Reduction reduction;
    std::vector<bool> in_layers;  // each screen pixel: whether a frame's layer covers it
    std::vector<uint8_t> shown;   // each screen pixel outside the layers: the entry the program shows there
    bool backdrop_taken = false;
    Lost backdrop_loss;           // of a backdrop picture of its own
    std::vector<FrameLoss> frame_losses;
};

void begin_import(Import* import, const AnimationSet& set, ColourScheme scheme) {
    import->set = &set;
    import->files = set_files(set);
    import->pictures.resize(import->files.size());
    import->reduction.colours = palette_colours(scheme);
    import->in_layers.assign(static_cast<size_t>(width) * height, false);
    import->shown.assign(static_cast<size_t>(width) * height, 0);
    for (const SetFile& file : import->files)
        if (file.frame == 0)
            for (int y = file.y0; y < file.y0 + file.height; ++y)
                for (int x = file.x0; x < file.x0 + file.width; ++x) import->in_layers[y * width + x] = true;
}

// The file's rectangle cut from a screen and reduced to the palette.
void cut(Import* import, size_t file_index, const Screen& screen) {
    const SetFile& file = import->files[file_index];
    std::vector<uint8_t>& picture = import->pictures[file_index];
    picture.resize(file.size);
    for (size_t i = 0; i < picture.size(); ++i) {
        size_t x = file.x0 + i % file.width, y = file.y0 + i / file.width;
        picture[i] = reduced(&import->reduction, &screen[(y * width + x) * 3], file.frame >= 0);
    }
}

// The backdrop's screen, of its own (own) or the first frame's.
void take_backdrop(Import* import, const Screen& screen, bool own) {
    import->backdrop_taken = true;
    if (import->set->backdrop_file == nullptr) return;
    cut(import, 0, screen);
    const SetFile& file = import->files[0];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t p = static_cast<size_t>(y) * width + x;
            if (inside(file, x, y)) {
                import->shown[p] = import->pictures[0][(y - file.y0) * file.width + x - file.x0];
                continue;
            }
            // The first frame's own pixels there are its loss.
            if (!own || import->in_layers[p]) continue;
            Nearest near = looked_up(&import->reduction, &screen[p * 3], false);
            if (!same_colour(import->reduction, near.entry, 0)) widen(&import->backdrop_loss, x, y);
        }
}

void take_frame(Import* import, int frame, const Screen& screen) {
    for (size_t i = 0; i < import->files.size(); ++i)
        if (import->files[i].frame == frame) cut(import, i, screen);
    FrameLoss loss;
    bool backdrop = import->set->backdrop_file != nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t p = static_cast<size_t>(y) * width + x;
            if (import->in_layers[p]) continue;
            Nearest near = looked_up(&import->reduction, &screen[p * 3], false);
            if (same_colour(import->reduction, near.entry, import->shown[p])) continue;
            widen(backdrop && inside(import->files[0], x, y) ? &loss.over_backdrop : &loss.on_black, x, y);
        }
    import->frame_losses.push_back(loss);
}

// Reads the source's screens into the import, one at a time.  Returns the
// exit status.
int read_screens(Import* import, const Source& source) {
    std::string error;
    size_t expected = import->set->frame_count;
    if (!source.folder) {
        auto take = [&](int frame, const Screen& screen, std::string* why) {
            if (static_cast<size_t>(frame) >= expected) {
                *why = source.path + " has changed while it was read";
                return false;
            }
            if (frame == 0) take_backdrop(import, screen, false);
            take_frame(import, frame, screen);
            return true;
        };
        if (!read_gif_screens(source.path, width, height, take, &error)) return fail(status_failed, error);
        if (import->frame_losses.size() != expected)
            return fail(status_failed, source.path + " has changed while it was read");
        return 0;
    }
    Image image;
    if (!source.backdrop.empty()) {
        if (!read_image(joined(source.path, source.backdrop), width, height, &image, &error))
            return fail(status_failed, error);
        take_backdrop(import, image.rgb, true);
    }
    for (size_t f = 0; f < source.frames.size(); ++f) {
        if (!read_image(joined(source.path, source.frames[f]), width, height, &image, &error))
            return fail(status_failed, error);
        if (!import->backdrop_taken) take_backdrop(import, image.rgb, false);
        take_frame(import, static_cast<int>(f), image.rgb);
    }
    return 0;
}

// --- the report -----------------------------------------------------------------

const char* const ramp_names[ramp_count] = {"blue", "green", "cyan", "the recolourable ramp", "magenta", "yellow",
                                            "grey"};

void print_colours(const Reduction& reduction) {
    if (reduction.inexact_pixels == 0) return;
    std::string text;
    for (int ramp = 0; ramp < ramp_count; ++ramp) {
        if (reduction.moved_pixels[ramp] == 0) continue;
        if (!text.empty()) text += ", ";
        text += std::to_string(reduction.moved_colours[ramp].size()) + " (" +
                std::to_string(reduction.moved_pixels[ramp]) + " pixels) to " + ramp_names[ramp] + " " +
                std::to_string(ramp * ramp_length) + "-" + std::to_string(ramp * ramp_length + ramp_length - 1);
    }
    size_t colours = reduction.inexact_colours.size();
    std::printf("  %zu colour%s had no exact entry and took the nearest: %s\n", colours, colours == 1 ? "" : "s",
                text.c_str());
}

// The areas the program draws, in words.
std::string drawn_areas(const Import& import) {
    const AnimationSet& set = *import.set;
    std::string text;
    bool covers = false;
    size_t first_layer = 0;
    if (set.backdrop_file != nullptr) {
        const SetFile& backdrop = import.files[0];
        text = "its backdrop " + backdrop.name + " in " + area_text(backdrop) + ", then each frame's ";
        covers = backdrop.width == width && backdrop.height == height;
        first_layer = 1;
    } else {
        text = "each frame's ";
    }
    std::vector<std::string> layers;
    for (uint8_t k = 0; k < set.layer_count; ++k)
        layers.push_back(std::string(set.layers[k].file_prefix) + "n.img in " + area_text(import.files[first_layer + k]));
    text += list(layers);
    if (!covers) text += "; the rest of the screen stays black";
    return text;
}

// One line of the losses: a run of frames (first -1: the backdrop) that
// lose pixels within one rectangle.
struct LossLine {
    int first, last;
    int kind;  // 0: the screen stays black there, 1: the backdrop shows instead
    Lost lost;
};

void print_losses(const Import& import, const std::string& program) {
    std::vector<LossLine> lines;
    if (import.backdrop_loss.pixels > 0) lines.push_back({-1, -1, 0, import.backdrop_loss});
    // Frames in a row that lose pixels in the same rectangle share a line.
    for (int kind = 0; kind < 2; ++kind)
        for (int f = 0; f < static_cast<int>(import.frame_losses.size()); ++f) {
            const Lost& lost = kind == 0 ? import.frame_losses[f].on_black : import.frame_losses[f].over_backdrop;
            if (lost.pixels == 0) continue;
            LossLine* last = lines.empty() ? nullptr : &lines.back();
            if (last != nullptr && last->first >= 0 && last->kind == kind && last->last == f - 1 &&
                same_place(last->lost, lost)) {
                last->last = f;
                last->lost.pixels += lost.pixels;
            } else {
                lines.push_back({f, f, kind, lost});
            }
        }
    std::stable_sort(lines.begin(), lines.end(), [](const LossLine& a, const LossLine& b) { return a.first < b.first; });
    std::printf("  %s draws %s\n", program.c_str(), drawn_areas(import).c_str());
    size_t total = 0;
    for (const LossLine& line : lines) total += line.lost.pixels;
    if (total == 0) {
        std::printf("  no pixel lies outside these areas\n");
        return;
    }
    std::printf("  %zu pixels lie outside these areas and are lost; redraw them inside to keep them:\n", total);
    for (const LossLine& line : lines) {
        std::string which = line.first < 0             ? std::string("the backdrop")
                            : line.first == line.last ? "frame " + std::to_string(line.first)
                                                      : "frames " + std::to_string(line.first) + " to " +
                                                            std::to_string(line.last);
        std::printf("    %s: %zu pixels in %s, %s\n", which.c_str(), line.lost.pixels,
                    area_text(line.lost.x0, line.lost.y0, line.lost.x1, line.lost.y1).c_str(),
                    line.kind == 0 ? "where the screen stays black" : "where the backdrop shows instead");
    }
}

void print_source_notes(const Source& source) {
    if (!source.backdrop.empty() && source.backdrop != backdrop_png)
        std::printf("  %s is the backdrop (its name differs from %s in case)\n", source.backdrop.c_str(),
                    backdrop_png);
    std::vector<std::string> reasons;
    for (const Skipped& skipped : source.skipped)
        if (std::find(reasons.begin(), reasons.end(), skipped.why) == reasons.end()) reasons.push_back(skipped.why);
    for (const std::string& why : reasons) {
        std::vector<std::string> names;
        for (const Skipped& skipped : source.skipped)
            if (skipped.why == why) names.push_back(skipped.name);
        std::string plural = why == "not a .png file" ? "not .png files" : why;
        std::printf("  passed over in %s: %s (%s)\n", source.path.c_str(), list_names(names).c_str(),
                    names.size() == 1 ? why.c_str() : plural.c_str());
    }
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
                             const std::string& preview) {
    std::vector<std::string> outputs;
    for (const SetFile& file : files) outputs.push_back(joined(folder, file.name));
    for (const std::string& input : inputs(source)) {
        for (const std::string& output : outputs)
            if (same_file(output, input)) return fail(status_usage, output + " is the input " + input);
        if (!preview.empty() && same_file(preview, input)) return fail(status_usage, preview + " is the input " + input);
    }
    for (const std::string& output : outputs)
        if (!preview.empty() && same_file(preview, output))
            return fail(status_usage, "the preview " + preview + " is " + output + " of the set");
    return 0;
}

bool ends_with_gif(const std::string& name) {
    return name.size() > 4 && lower(name.substr(name.size() - 4)) == ".gif";
}

}  // namespace

int import_set(const std::string& program, const AnimationSet& set, const std::string& source_path,
               const std::string& folder, ColourScheme scheme, const std::string& preview) {
    if (!preview.empty() && !ends_with_gif(preview)) return fail(status_usage, "the preview must be a .gif file");
    Source source{source_path, is_folder(source_path), {}, "", {}, 0};
    if (int status = count_frames(&source, program, set, folder)) return status;
    Import import;
    begin_import(&import, set, scheme);
    if (int status = refuse_inputs_as_outputs(source, import.files, folder, preview)) return status;
    if (int status = read_screens(&import, source)) return status;

    // All or nothing: every file is written before any replaces its target.
    OutputSet outputs;
    std::string error;
    if (!open_output_set(&outputs, folder, &error)) return fail(status_failed, error);
    for (size_t i = 0; i < import.files.size(); ++i)
        if (!stage_output(&outputs, import.files[i].name, import.pictures[i], &error)) {
            abandon_output_set(&outputs);
            return fail(status_failed, error + "; " + (outputs.made_folder ? folder + " was not made"
                                                                          : "the set in " + folder + " is as it was"));
        }
    if (!commit_output_set(&outputs, &error)) return fail(status_failed, error);

    std::printf("%s: %zu files written to %s; %zu pixels had no exact colour, %zu are in the recolourable ramp\n",
                program.c_str(), import.files.size(), folder.c_str(), import.reduction.inexact_pixels,
                import.reduction.ramp_pixels);
    print_colours(import.reduction);
    print_losses(import, program);
    print_source_notes(source);

    // The program itself says whether it plays them.
    FolderRun run;
    std::string message;
    if (!run_in_folder(set, folder, &run, &message) || !played(set, run))
        return fail(status_failed, program + " would not play " + folder + "; see pictool check");
    if (preview.empty()) {
        std::printf("  to see it: pictool export %s %s FILE.gif, or %s --dir %s\n", program.c_str(), folder.c_str(),
                    program.c_str(), folder.c_str());
        return 0;
    }
    if (!write_gif(preview, width, height, run.frames, gif_frame_time(set), palette_colours(start_scheme), &error))
        return fail(status_failed, error + "; the set in " + folder + " is written");
    std::printf("  preview written to %s, as 'pictool export %s %s %s' writes it\n", preview.c_str(), program.c_str(),
                folder.c_str(), preview.c_str());
    return 0;
}
