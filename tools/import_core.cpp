// import_core.cpp -- the screens cut into a set's pictures and reduced to
// the palette; inside the layers, where a colour is as near to the
// recolourable ramp (entries 108 to 143) as to a fixed one, the ramp wins,
// so that the arrow keys recolour the main object.
#include "tools/import_core.h"

#include <algorithm>

#include "platform/pc/kit/picture.h"
#include "platform/platform.h"

namespace {

constexpr int width = screen_width, height = screen_height;
constexpr int ramp_count = import_ramp_count;

bool recolourable(int entry) {
    return entry >= scheme_ramp_first && entry < scheme_ramp_first + ramp_length;
}

// The lowest entry of the least distance; in a layer the recolourable ramp
// before any other at the same distance.  Entries 252 to 255 are never
// drawn by the palette and are left out.
Nearest nearest(const uint8_t* colours, const uint8_t* rgb, bool in_layer) {
    // The largest possible distance is 3 * 255 * 255 = 195075, well below 1 << 30, so the first
    // entry considered replaces the -1 and the cast at the end gets a real entry.
    int best = -1, best_distance = 1 << 30;
    auto consider = [&](int entry) {
        int distance = 0;
        for (int c = 0; c < 3; ++c) {
            int d = rgb[c] - colours[entry * 3 + c];
            distance += d * d;
        }
        // Strictly less: at equal distance the entry considered earlier stays, so the order of the
        // two loops below is what settles ties.
        if (distance < best_distance) best = entry, best_distance = distance;
    };
    // The ramp goes first to win ties. For a colour at distance 12 from both entry 5 and entry
    // 120, a layer gets 120 and the backdrop gets 5. The second loop meets the ramp again, which
    // changes nothing since an equal distance does not replace.
    if (in_layer)
        for (int entry = scheme_ramp_first; entry < scheme_ramp_first + ramp_length; ++entry) consider(entry);
    for (int entry = 0; entry < ramp_count * ramp_length; ++entry) consider(entry);
    return {static_cast<uint8_t>(best), best_distance == 0};
}

// Packs the colour as 0xRRGGBB, so 255, 128, 0 gives 0xFF8000. Different colours have different
// keys, which lets the sets of keys count distinct colours.
uint32_t colour_key(const uint8_t* rgb) {
    return static_cast<uint32_t>(rgb[0]) << 16 | rgb[1] << 8 | rgb[2];
}

// Remembers the answer for each colour met, in two caches because a tie can end differently in a
// layer and in the backdrop. The answers hold only for the palette they were found with, so
// reduction->colours must be filled before the first call. Nothing is counted here, so the loss
// checks can call it without changing the report's colour figures.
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
        // Entry 130 with ramps of 36 entries gives 130 / 36 = 3. nearest() stops before ramp_count
        // * ramp_length, so the index stays within the per-ramp counters.
        int ramp = near.entry / ramp_length;
        ++reduction->inexact_pixels;
        ++reduction->moved_pixels[ramp];
        reduction->moved_colours[ramp].insert(colour_key(rgb));
        reduction->inexact_colours.insert(colour_key(rgb));
    }
    // Counts exact and moved pixels alike, and those of the backdrop too when the ramp is nearest
    // there.
    if (recolourable(near.entry)) ++reduction->ramp_pixels;
    return near.entry;
}

// Compares the colours behind two entries, not their numbers: two entries may hold the same
// colour, and a swap between them cannot be seen on the screen.
bool same_colour(const Reduction& reduction, uint8_t a, uint8_t b) {
    return std::equal(&reduction.colours[a * 3], &reduction.colours[a * 3 + 3], &reduction.colours[b * 3]);
}

// Grows the rectangle to take in one more pixel; both corners are inclusive. A fresh Lost must
// start with its first corner at or beyond the screen's far edge and its last corner at or before
// 0, or the rectangle comes out too large.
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

// The corners printed are the first and last pixels drawn: x0 10 and width 20 print as 10 and 29.
std::string area_text(const SetFile& file) {
    return area_text(file.x0, file.y0, file.x0 + file.width - 1, file.y0 + file.height - 1);
}

bool inside(const SetFile& file, int x, int y) {
    return x >= file.x0 && x < file.x0 + file.width && y >= file.y0 && y < file.y0 + file.height;
}

// The file's rectangle cut from a screen and reduced to the palette.
void cut(Import* import, size_t file_index, const uint8_t* screen) {
    const SetFile& file = import->files[file_index];
    std::vector<uint8_t>& picture = import->pictures[file_index];
    picture.resize(file.size);
    for (size_t i = 0; i < picture.size(); ++i) {
        // Pictures are stored row by row without gaps: with width 20, pixel 45 is column 5 of row
        // 2. The rectangle must lie within the screen, as nothing is checked here.
        size_t x = file.x0 + i % file.width, y = file.y0 + i / file.width;
        picture[i] = reduced(&import->reduction, &screen[(y * width + x) * 3], file.frame >= 0);
    }
}

// Indexed by entry / ramp_length, so the names must stay in the order of the palette's ramps.
const char* const ramp_names[ramp_count] = {"blue", "green", "cyan", "the recolourable ramp", "magenta", "yellow",
                                            "grey"};

std::string colours_line(const Reduction& reduction) {
    if (reduction.inexact_pixels == 0) return "";
    std::string text;
    for (int ramp = 0; ramp < ramp_count; ++ramp) {
        if (reduction.moved_pixels[ramp] == 0) continue;
        if (!text.empty()) text += ", ";
        text += std::to_string(reduction.moved_colours[ramp].size()) + " (" +
                std::to_string(reduction.moved_pixels[ramp]) + " pixels) to " + ramp_names[ramp] + " " +
                std::to_string(ramp * ramp_length) + "-" + std::to_string(ramp * ramp_length + ramp_length - 1);
    }
    // Taken from its own set, not added up from the ramps: one colour may go to one ramp in a
    // layer and to another in the backdrop, and would then count twice.
    size_t colours = reduction.inexact_colours.size();
    return "  " + std::to_string(colours) + (colours == 1 ? " colour" : " colours") +
           " had no exact entry and took the nearest: " + text + "\n";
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
        // Relies on the order of import.files: the backdrop first if there is one, then the first
        // frame's layers in the set's order. The first frame's rectangles speak for all frames.
        first_layer = 1;
    } else {
        text = "each frame's ";
    }
    std::vector<std::string> layers;
    for (uint8_t k = 0; k < set.layer_count; ++k)
        layers.push_back(std::string(set.layers[k].file_prefix) + "n.img in " + area_text(import.files[first_layer + k]));
    text += listed(layers);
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

std::string losses_lines(const Import& import, const std::string& program) {
    std::vector<LossLine> lines;
    if (import.backdrop_loss.pixels > 0) lines.push_back({-1, -1, 0, import.backdrop_loss});
    // Frames in a row that lose pixels in the same rectangle share a line.
    for (int kind = 0; kind < 2; ++kind)
        for (int f = 0; f < static_cast<int>(import.frame_losses.size()); ++f) {
            const Lost& lost = kind == 0 ? import.frame_losses[f].on_black : import.frame_losses[f].over_backdrop;
            if (lost.pixels == 0) continue;
            LossLine* last = lines.empty() ? nullptr : &lines.back();
            // The test for first >= 0 keeps frame 0 out of the backdrop's line, whose last of -1
            // would otherwise pass for the frame before it. A frame without loss adds no line and
            // so ends a run.
            if (last != nullptr && last->first >= 0 && last->kind == kind && last->last == f - 1 &&
                same_place(last->lost, lost)) {
                last->last = f;
                // Frames 2, 3 and 4 losing 10 pixels each in one rectangle become "frames 2 to 4:
                // 30 pixels".
                last->lost.pixels += lost.pixels;
            } else {
                lines.push_back({f, f, kind, lost});
            }
        }
    // Lines were gathered kind by kind; sorting by first frame puts them in film order with the
    // backdrop's -1 on top. Being stable, it keeps black before backdrop where two lines start at
    // the same frame.
    std::stable_sort(lines.begin(), lines.end(), [](const LossLine& a, const LossLine& b) { return a.first < b.first; });
    std::string text = "  " + program + " draws " + drawn_areas(import) + "\n";
    size_t total = 0;
    for (const LossLine& line : lines) total += line.lost.pixels;
    if (total == 0) return text + "  no pixel lies outside these areas\n";
    text += "  " + std::to_string(total) + " pixels lie outside these areas and are lost; redraw them inside to keep them:\n";
    for (const LossLine& line : lines) {
        std::string which = line.first < 0             ? std::string("the backdrop")
                            : line.first == line.last ? "frame " + std::to_string(line.first)
                                                      : "frames " + std::to_string(line.first) + " to " +
                                                            std::to_string(line.last);
        text += "    " + which + ": " + std::to_string(line.lost.pixels) + " pixels in " +
                area_text(line.lost.x0, line.lost.y0, line.lost.x1, line.lost.y1) + ", " +
                (line.kind == 0 ? "where the screen stays black" : "where the backdrop shows instead") + "\n";
    }
    return text;
}

}  // namespace

// Three words give "a, b and c", two "a and b", one just itself, and an empty list an empty text.
std::string listed(const std::vector<std::string>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    return text;
}

// Must come before the take_ functions, which need the sizes, colours and maps set here. Only the
// address of set is kept, so the set must outlive the import.
void begin_import(Import* import, const AnimationSet& set, ColourScheme scheme) {
    import->set = &set;
    import->files = set_files(set);
    import->pictures.resize(import->files.size());
    Palette palette;
    clear_palette(&palette);
    build_palette(&palette, scheme);
    // Brings the DAC's values to the 8-bit scale of the screens, without which hardly a colour
    // would match exactly.
    for (uint16_t i = 0; i < palette_bytes; ++i) import->reduction.colours[i] = dac_to_8bit(palette.rgb[i]);
    import->in_layers.assign(static_cast<size_t>(width) * height, false);
    import->shown.assign(static_cast<size_t>(width) * height, 0);
    // Marks the pixels that the layers cover, from the first frame's files alone; later frames are
    // judged by the same map.
    for (const SetFile& file : import->files)
        if (file.frame == 0)
            for (int y = file.y0; y < file.y0 + file.height; ++y)
                for (int x = file.x0; x < file.x0 + file.width; ++x) import->in_layers[y * width + x] = true;
}

// Call it before take_frame, which compares with the shown entries recorded here. Without a
// backdrop file they stay 0, the entry that stands for the black screen.
void take_backdrop(Import* import, const uint8_t* screen, bool own) {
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
            // Looked up but not counted, since this pixel goes into no file. It is a loss only if
            // its reduced colour differs from entry 0's.
            Nearest near = looked_up(&import->reduction, &screen[p * 3], false);
            if (!same_colour(import->reduction, near.entry, 0)) widen(&import->backdrop_loss, x, y);
        }
}

// Call it once per frame, in order from 0: the loss is appended, and its position in frame_losses
// is later read as the frame number.
void take_frame(Import* import, int frame, const uint8_t* screen) {
    for (size_t i = 0; i < import->files.size(); ++i)
        if (import->files[i].frame == frame) cut(import, i, screen);
    FrameLoss loss;
    bool backdrop = import->set->backdrop_file != nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t p = static_cast<size_t>(y) * width + x;
            if (import->in_layers[p]) continue;
            // Looked up as backdrop, the way the shown entries were, so that a tie falls the same
            // way on both sides. Comparing reduced colours also means that a slight difference
            // ending at the same entry is no loss.
            Nearest near = looked_up(&import->reduction, &screen[p * 3], false);
            if (same_colour(import->reduction, near.entry, import->shown[p])) continue;
            widen(backdrop && inside(import->files[0], x, y) ? &loss.over_backdrop : &loss.on_black, x, y);
        }
    import->frame_losses.push_back(loss);
}

// Meant for after the last frame. The pixel counts cover only what was cut into files; pixels
// outside appear in the losses.
std::string import_report(const Import& import, const std::string& program, const std::string& folder) {
    return program + ": " + std::to_string(import.files.size()) + " files written to " + folder + "; " +
           std::to_string(import.reduction.inexact_pixels) + " pixels had no exact colour, " +
           std::to_string(import.reduction.ramp_pixels) + " are in the recolourable ramp\n" +
           colours_line(import.reduction) + losses_lines(import, program);
}
