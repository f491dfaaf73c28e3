// import_core.cpp -- the screens cut into a set's pictures and reduced to
// the palette; inside the layers, where a colour is as near to a
// recolourable entry (109 to 143) as to a fixed one, the recolourable wins,
// so that the arrow keys recolour the main object.
#include "import/import_core.h"

#include <stdlib.h>
#include <string.h>

#include "import/import_text.h"
#include "import/palette_match.h"

namespace {

constexpr int width = screen_width, height = screen_height;
constexpr int ramp_count = import_ramp_count;

// --- key tables -----------------------------------------------------------------

void free_table(KeyTable* table) {
    // The table ends up empty rather than dangling, so freeing it twice does no harm.
    free(table->keys);
    free(table->values);
    *table = KeyTable{};
}

// Open addressing with linear probing. Keys are stored plus one so that 0 can mark a free slot;
// the keys made here stay below 2^27, so the addition never wraps. The mask needs a capacity that
// is a power of two, and the loop ends only because place keeps at least half of the slots free. A
// table of capacity 0 must not be passed.
size_t slot_of(const KeyTable& table, uint32_t key) {
    size_t slot = (key * 2654435761u) & (table.capacity - 1);
    while (table.keys[slot] != 0 && table.keys[slot] != key + 1) slot = (slot + 1) & (table.capacity - 1);
    return slot;
}

// Where key is or would go, the table grown first when half full.
size_t place(KeyTable* table, uint32_t key) {
    // The first call makes 1024 slots. After that, 512 keys still fit, and with 512 held the next
    // call doubles the table, since 2 * 513 is more than 1024. This happens even if the key turns
    // out to be present already.
    if (2 * (table->count + 1) > table->capacity) {
        KeyTable grown;
        grown.capacity = table->capacity == 0 ? 1024 : table->capacity * 2;
        grown.keys = static_cast<uint32_t*>(calloc(grown.capacity, sizeof *grown.keys));
        grown.values = static_cast<uint16_t*>(calloc(grown.capacity, sizeof *grown.values));
        if (grown.keys == nullptr || grown.values == nullptr) abort();
        for (size_t i = 0; i < table->capacity; ++i)
            if (table->keys[i] != 0) {
                // The stored form is key + 1, so 1 is taken off before hashing; with the larger
                // mask an entry may land in a different slot.
                size_t slot = slot_of(grown, table->keys[i] - 1);
                grown.keys[slot] = table->keys[i];
                grown.values[slot] = table->values[i];
            }
        grown.count = table->count;
        free_table(table);
        *table = grown;
    }
    // The slot holds good only until the next call of place on this table, as growing moves the
    // entries.
    return slot_of(*table, key);
}

// Adds key; true when it was not there before.
bool add(KeyTable* table, uint32_t key) {
    size_t slot = place(table, key);
    if (table->keys[slot] != 0) return false;
    table->keys[slot] = key + 1;
    ++table->count;
    return true;
}

// --- colours --------------------------------------------------------------------

struct Nearest {
    uint8_t entry;
    // Set when the entry has the very colour asked for, at distance 0; such pixels stay out of the
    // report's count of moved colours.
    bool exact;
};

// The hue of a colour in degrees, or -1 for one too grey or too dark to
// have one worth keeping.
int hue_of(const uint8_t* rgb) {
    int r = rgb[0], g = rgb[1], b = rgb[2];
    int high = r > g ? (r > b ? r : b) : (g > b ? g : b);
    int low = r < g ? (r < b ? r : b) : (g < b ? g : b);
    int chroma = high - low;
    // A hue needs a spread of at least 24 and of at least a quarter of the strongest channel.
    // (200,160,150) spreads 50 and passes, as 4 * 50 is not below 200; (200,160,151) spreads 49
    // and gives -1.
    if (chroma < 24 || chroma * 4 < high) return -1;
    // Each third of the circle starts from its strongest channel. Only the red one can go below
    // zero: (200,0,50) gives 60 * -50 / 200 = -15, which the next line turns into 345.
    int hue = high == r ? 60 * (g - b) / chroma : high == g ? 120 + 60 * (b - r) / chroma : 240 + 60 * (r - g) / chroma;
    return hue < 0 ? hue + 360 : hue;
}

// Whether a colour's hue is nearer the recolourable ramp's than that of any
// other ramp: the ramps' hues lie 60 degrees apart.
bool near_ramp_hue(int hue, int ramp_hue) {
    if (hue < 0 || ramp_hue < 0) return false;
    int apart = hue > ramp_hue ? hue - ramp_hue : ramp_hue - hue;
    // Hues lie on a circle, so the short way round counts: 350 and 10 differ by 340, which becomes
    // 20, and that is near. Exactly 30 is halfway to the next ramp and is not.
    if (apart > 180) apart = 360 - apart;
    return apart < 30;
}

// The nearest entry; in a layer a recolourable one before any other at
// the same distance, and the scheme's ramp alone for a colour of its hue,
// so that a soft edge of the main object recolours with it.  Entries 252 to
// 255 are never drawn by the palette and are left out.
Nearest nearest(const Reduction& reduction, const uint8_t* rgb, bool in_layer) {
    // In a layer, a colour of the ramp's hue is matched against the ramp alone. It may therefore
    // move to a ramp entry, and count as inexact, even where an entry outside the ramp has exactly
    // its colour.
    NearestEntry near;
    if (in_layer && near_ramp_hue(hue_of(rgb), reduction.ramp_hue))
        near = nearest_entry(reduction.colours, rgb, scheme_ramp_first, scheme_ramp_first + ramp_length,
                             TiesTo::Lowest);
    else
        near = nearest_entry(reduction.colours, rgb, 0, drawn_entries,
                             in_layer ? TiesTo::Recolourable : TiesTo::Lowest);
    return {near.entry, near.distance == 0};
}

// Takes the low 24 bits, (255,128,0) giving 0xFF8000. The bits above are free for the callers,
// which put the layer flag or the ramp number there.
uint32_t colour_key(const uint8_t* rgb) {
    return static_cast<uint32_t>(rgb[0]) << 16 | rgb[1] << 8 | rgb[2];
}

// Remembers nearest's answer for each colour, so that the palette is searched once per colour and
// not once per pixel. It counts nothing for the report, which is why the loss checks call it
// directly for pixels that no file will hold, while cut goes through reduced.
Nearest looked_up(Reduction* reduction, const uint8_t* rgb, bool in_layer) {
    // The same colour can get a different entry in a layer than in the backdrop, so bit 24 keeps
    // the two answers apart.
    uint32_t key = colour_key(rgb) | static_cast<uint32_t>(in_layer) << 24;
    KeyTable* table = &reduction->nearest;
    size_t slot = place(table, key);
    if (table->keys[slot] == 0) {
        Nearest near = nearest(*reduction, rgb, in_layer);
        table->keys[slot] = key + 1;
        // The entry sits in the low byte and the exact flag in bit 8: entry 120 matched exactly is
        // kept as 376 and read back as 120 and true.
        table->values[slot] = static_cast<uint16_t>(near.entry | near.exact << 8);
        ++table->count;
    }
    uint16_t value = table->values[slot];
    return {static_cast<uint8_t>(value), (value >> 8) != 0};
}

// A pixel of a picture as it is written, counted.
uint8_t reduced(Reduction* reduction, const uint8_t* rgb, bool in_layer) {
    Nearest near = looked_up(reduction, rgb, in_layer);
    if (!near.exact) {
        int ramp = near.entry / ramp_length;
        ++reduction->inexact_pixels;
        ++reduction->moved_pixels[ramp];
        // The ramp is part of the key because one colour can go to two ramps, one in a layer and
        // one in the backdrop. The colour counts of the ramps may thus add up to more than
        // inexact_colours, which holds each colour once.
        if (add(&reduction->moved_colours, colour_key(rgb) | static_cast<uint32_t>(ramp) << 24))
            ++reduction->moved_colour_count[ramp];
        add(&reduction->inexact_colours, colour_key(rgb));
    }
    // Counted for exact and moved pixels alike, since the arrow keys recolour both.
    if (recolourable(near.entry)) ++reduction->ramp_pixels;
    return near.entry;
}

// Compares the colours and not the indices: two entries of one colour look the same on the screen,
// so swapping one for the other loses nothing.
bool same_colour(const Reduction& reduction, uint8_t a, uint8_t b) {
    return memcmp(&reduction.colours[a * 3], &reduction.colours[b * 3], 3) == 0;
}

// --- areas ----------------------------------------------------------------------

constexpr Lost nothing_lost = {0, width, height, -1, -1};

// Starting from nothing_lost, whose corners lie past the opposite edges, the first pixel sets all
// four: (10,20) alone gives 10,20 to 10,20. The far corner is inclusive.
void widen(Lost* lost, int x, int y) {
    ++lost->pixels;
    if (x < lost->x0) lost->x0 = x;
    if (y < lost->y0) lost->y0 = y;
    if (x > lost->x1) lost->x1 = x;
    if (y > lost->y1) lost->y1 = y;
}

// Leaves the pixel counts out on purpose, so that frames losing different numbers of pixels in one
// rectangle can share a line of the report.
bool same_place(const Lost& a, const Lost& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// The right and bottom bounds are exclusive here, unlike the inclusive corners of Lost and of the
// printed areas.
bool inside(const ImportFile& file, int x, int y) {
    return x >= file.x0 && x < file.x0 + file.width && y >= file.y0 && y < file.y0 + file.height;
}

// The file's rectangle cut from a screen and reduced to the palette.
void cut(Import* import, int file_index, const uint8_t* screen) {
    const ImportFile& file = import->files[file_index];
    // Walks the picture row by row: in a file 100 wide, i = 250 is column 50 of row 2. The file
    // must lie within the screen, as nothing here clips it.
    for (size_t i = 0; i < file.size; ++i) {
        size_t x = file.x0 + i % file.width, y = file.y0 + i / file.width;
        // A frame number of 0 or more marks a layer, where the recolourable entries are favoured;
        // the backdrop's is negative.
        file.picture[i] = reduced(&import->reduction, &screen[(y * width + x) * 3], file.frame >= 0);
    }
}

// --- the report -----------------------------------------------------------------

void put_area(Text* text, int x0, int y0, int x1, int y1) {
    const int corners[4] = {x0, y0, x1, y1};
    // Five pieces of text go around four numbers, as in (0,0)-(319,199).
    const char* const between[5] = {"(", ",", ")-(", ",", ")"};
    for (int i = 0; i < 4; ++i) {
        put(text, between[i]);
        put_number(text, static_cast<long long>(corners[i]));
    }
    put(text, between[4]);
}

// Turns the origin and size into an inclusive far corner: x0 40 and width 100 end at 139.
void put_area(Text* text, const ImportFile& file) {
    put_area(text, file.x0, file.y0, file.x0 + file.width - 1, file.y0 + file.height - 1);
}

// Before item i of count in a list: nothing, ", " or " and ".
void put_between(Text* text, size_t i, size_t count) {
    // For three items this gives "a, b and c"; the last item gets " and " even when there are only
    // two.
    put(text, i == 0 ? "" : i + 1 == count ? " and " : ", ");
}

// Indexed by entry / ramp_length, the number reduced counts under, so the order must follow that
// of the ramps in the palette.
const char* const ramp_names[ramp_count] = {"blue", "green", "cyan", "the recolourable ramp", "magenta", "yellow",
                                            "grey"};

void put_colours(Text* text, const Reduction& reduction) {
    if (reduction.inexact_pixels == 0) return;
    // Distinct colours over all the pictures, whereas the numbers in brackets further down are
    // pixels.
    size_t colours = reduction.inexact_colours.count;
    put(text, "  ");
    put_number(text, colours);
    put(text, colours == 1 ? " colour" : " colours");
    put(text, " had no exact entry and took the nearest: ");
    bool first = true;
    for (int ramp = 0; ramp < ramp_count; ++ramp) {
        if (reduction.moved_pixels[ramp] == 0) continue;
        put(text, first ? "" : ", ");
        first = false;
        put_number(text, reduction.moved_colour_count[ramp]);
        put(text, " (");
        put_number(text, reduction.moved_pixels[ramp]);
        put(text, " pixels) to ");
        put(text, ramp_names[ramp]);
        put(text, " ");
        put_number(text, static_cast<long long>(ramp * ramp_length));
        put(text, "-");
        put_number(text, static_cast<long long>(ramp * ramp_length + ramp_length - 1));
    }
    put(text, "\n");
}

// The areas the program draws, in words.
void put_drawn_areas(Text* text, const Import& import) {
    const AnimationSet& set = *import.set;
    bool covers = false;
    int first_layer = 0;
    if (set.backdrop_file != nullptr) {
        // Relies on the backdrop being the first file whenever the set has one, as take_backdrop
        // and take_frame do too.
        const ImportFile& backdrop = import.files[0];
        put(text, "its backdrop ");
        put(text, backdrop.name.text);
        put(text, " in ");
        put_area(text, backdrop);
        put(text, ", then each frame's ");
        // Only a backdrop of the full screen leaves nothing black; without a backdrop covers stays
        // false and the closing words are always put.
        covers = backdrop.width == width && backdrop.height == height;
        first_layer = 1;
    } else {
        put(text, "each frame's ");
    }
    for (uint8_t k = 0; k < set.layer_count; ++k) {
        put_between(text, k, set.layer_count);
        put(text, set.layers[k].file_prefix);
        put(text, "n.img in ");
        // The first frame's files follow the backdrop and stand for those of every frame: with a
        // backdrop, layer 1 is files[2].
        put_area(text, import.files[first_layer + k]);
    }
    if (!covers) put(text, "; the rest of the screen stays black");
}

// One line of the losses: a run of frames (first -1: the backdrop) that
// lose pixels within one rectangle.
struct LossLine {
    // Frames of the set, counted from 0 and both included; put_frames turns them into the source's
    // own numbers.
    int first, last;
    int kind;  // 0: the screen stays black there, 1: the backdrop shows instead
    Lost lost;
};

void put_escaped(Text* text, const char* name) {
    static char shown[1024];
    // Every call fills the same static buffer, so its content has to go into the text before the
    // next name is escaped.
    escape_name(name, shown, sizeof shown);
    put(text, shown);
}

// Frames first to last of the set, as the source numbers them: by their
// files' names, or counted from 1.
void put_frames(Text* text, const Import& import, int first, int last) {
    // The picks lead from a frame of the set to the source frame it was taken from. If picks[2] is
    // 5, frame 2 is reported as "frame 6". Several frames of the set may share one source frame,
    // so from can equal to even when first and last differ.
    int from = import.picks[first], to = import.picks[last];
    if (import.frame_names != nullptr) {
        put_escaped(text, import.frame_names[from]);
        if (from != to) {
            put(text, " to ");
            put_escaped(text, import.frame_names[to]);
        }
        return;
    }
    put(text, from == to ? "frame " : "frames ");
    put_number(text, static_cast<long long>(from) + 1);
    if (from != to) {
        put(text, " to ");
        put_number(text, static_cast<long long>(to) + 1);
    }
}

// What the fitting did, a line each.
void put_fitting(Text* text, const Import& import) {
    char words[256];
    describe_fit(import.frame_fit, words, sizeof words);
    // An empty description means there is nothing to tell, and then no line is written at all.
    if (words[0] != '\0') {
        put(text, import.own_backdrop ? "  frames: " : "  ");
        put(text, words);
        put(text, "\n");
    }
    // Without a backdrop of its own the source has one fit for everything, so a second line would
    // only repeat the first.
    if (import.own_backdrop) {
        describe_fit(import.backdrop_fit, words, sizeof words);
        if (words[0] != '\0') {
            put(text, "  backdrop: ");
            put(text, words);
            put(text, "\n");
        }
    }
    describe_picks(import.picks, import.source_frames, import.set->frame_count, words, sizeof words);
    if (words[0] != '\0') {
        put(text, "  ");
        put(text, words);
        put(text, "\n");
    }
}

void put_losses(Text* text, const Import& import, const char* program) {
    // Enough for the worst case: one line for the backdrop and, for each frame, one of each kind
    // with no two merged.
    static LossLine lines[1 + 2 * max_frames];
    int count = 0;
    if (import.backdrop_loss.pixels > 0) lines[count++] = {-1, -1, 0, import.backdrop_loss};
    // Frames in a row that lose pixels in the same rectangle share a line.
    for (int kind = 0; kind < 2; ++kind)
        for (int f = 0; f < import.frames_taken; ++f) {
            const Lost& lost = kind == 0 ? import.frame_losses[f].on_black : import.frame_losses[f].over_backdrop;
            if (lost.pixels == 0) continue;
            LossLine* last = count == 0 ? nullptr : &lines[count - 1];
            // The test of first keeps frame 0 from joining the backdrop's line, which has kind 0
            // and last -1, just what f - 1 is for frame 0. A frame without loss breaks a run, as
            // last is then no longer f - 1.
            if (last != nullptr && last->first >= 0 && last->kind == kind && last->last == f - 1 &&
                same_place(last->lost, lost)) {
                last->last = f;
                last->lost.pixels += lost.pixels;
            } else {
                lines[count++] = {f, f, kind, lost};
            }
        }
    // In frame order, those of one first frame as they came.
    for (int i = 1; i < count; ++i) {
        // An insertion sort that moves only lines with a greater first, so lines of equal first
        // keep their order, black before backdrop. The backdrop's -1 keeps it in front.
        LossLine line = lines[i];
        int j = i;
        for (; j > 0 && lines[j - 1].first > line.first; --j) lines[j] = lines[j - 1];
        lines[j] = line;
    }
    put(text, "  ");
    put(text, program);
    put(text, " draws ");
    put_drawn_areas(text, import);
    put(text, "\n");
    size_t total = 0;
    for (int i = 0; i < count; ++i) total += lines[i].lost.pixels;
    if (total == 0) {
        put(text, "  no pixel lies outside these areas\n");
        return;
    }
    put(text, "  ");
    put_number(text, total);
    put(text, " pixels lie outside these areas and are lost; redraw them inside to keep them:\n");
    for (int i = 0; i < count; ++i) {
        const LossLine& line = lines[i];
        put(text, "    ");
        if (line.first < 0) {
            put(text, "the backdrop");
        } else {
            put_frames(text, import, line.first, line.last);
        }
        put(text, ": ");
        put_number(text, line.lost.pixels);
        put(text, " pixels");
        // The whole screen names no place.
        if (line.lost.x0 != 0 || line.lost.y0 != 0 || line.lost.x1 != width - 1 || line.lost.y1 != height - 1) {
            put(text, " in ");
            put_area(text, line.lost.x0, line.lost.y0, line.lost.x1, line.lost.y1);
        }
        put(text, line.kind == 0 ? ", where the screen stays black\n" : ", where the backdrop shows instead\n");
    }
}

// --- names ----------------------------------------------------------------------

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Compares runs of digits by value and the rest character by character, so that "f9" comes before
// "f10". Names that differ only in leading zeros, such as "f7" and "f07", come out as neither
// before the other.
bool number_value_order(const char* a, const char* b) {
    size_t i = 0, j = 0, a_size = strlen(a), b_size = strlen(b);
    while (i < a_size && j < b_size) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            size_t i_end = i, j_end = j;
            while (i_end < a_size && is_digit(a[i_end])) ++i_end;
            while (j_end < b_size && is_digit(b[j_end])) ++j_end;
            // The digits without their leading zeros.
            size_t x = i, y = j;
            while (x < i_end && a[x] == '0') ++x;
            while (y < j_end && b[y] == '0') ++y;
            // Once the leading zeros are gone, the longer run is the larger number, and runs of
            // one length compare as text. No number is ever computed, so a run of any length works
            // without overflow.
            if (i_end - x != j_end - y) return i_end - x < j_end - y;
            int order = memcmp(a + x, b + y, i_end - x);
            if (order != 0) return order < 0;
            i = i_end;
            j = j_end;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // One name has run out: the one with less left comes first, "a" before "a1".
    return a_size - i < b_size - j;
}

}  // namespace

bool frame_name_before(const char* a, const char* b) {
    // Names that tie by value are ordered by their bytes, "f07" before "f7", so two different
    // names always have a fixed order, as a sort needs.
    if (number_value_order(a, b)) return true;
    return !number_value_order(b, a) && strcmp(a, b) < 0;
}

// Must come before every other call on the import, and end_import must follow it before the import
// is begun again, since the old pointers and tables are overwritten here without being freed. The
// set is kept by address and has to outlive the import.
void begin_import(Import* import, const AnimationSet& set, ColourScheme scheme) {
    import->set = &set;
    plan_fit(FitMode::None, width, height, &import->frame_fit);
    import->backdrop_fit = import->frame_fit;
    import->own_backdrop = false;
    import->source_frames = set.frame_count;
    // Until plan_source picks otherwise, each frame of the set comes from the source frame of the
    // same number.
    for (int k = 0; k < set.frame_count; ++k) import->picks[k] = k;
    import->source_taken = 0;
    import->frame_names = nullptr;
    import->scratch = static_cast<uint8_t*>(malloc(import_screen_pixels * 4));
    import->screen = static_cast<uint8_t*>(malloc(import_screen_pixels * 3));
    import->under = nullptr;
    if (import->scratch == nullptr || import->screen == nullptr) abort();
    import->file_count = set_picture_count(set);
    for (uint16_t i = 0; i < import->file_count; ++i) {
        SetPicture picture = set_picture(set, i);
        // The rectangle's corners are inclusive, hence the 1. The height follows from the size: x
        // from 40 to 139 makes 100 columns, and 5000 bytes then make 50 rows.
        uint16_t file_width = static_cast<uint16_t>(picture.rect.x1 - picture.rect.x0 + 1);
        import->files[i] = {picture.name, picture.size, file_width, static_cast<uint16_t>(picture.size / file_width),
                            picture.rect.x0, picture.rect.y0, picture.frame, nullptr};
    }
    size_t total = 0;
    for (int i = 0; i < import->file_count; ++i) total += import->files[i].size;
    import->pictures = static_cast<uint8_t*>(malloc(total));
    if (import->pictures == nullptr) abort();
    // All pictures share one block. The first pass adds up its size, and this one hands each file
    // its slice, so the slices last only until end_import frees the block.
    total = 0;
    for (int i = 0; i < import->file_count; ++i) {
        import->files[i].picture = import->pictures + total;
        total += import->files[i].size;
    }

    Reduction* reduction = &import->reduction;
    scheme_colours(scheme, reduction->colours);
    // The ramp's last entry stands for the hue of the whole ramp. Should it be too grey or too
    // dark, the hue is -1, near_ramp_hue is false for every colour, and layers favour recolourable
    // entries only at equal distance.
    reduction->ramp_hue = hue_of(&reduction->colours[(scheme_ramp_first + ramp_length - 1) * 3]);
    reduction->nearest = reduction->moved_colours = reduction->inexact_colours = KeyTable{};
    reduction->inexact_pixels = reduction->ramp_pixels = 0;
    for (int ramp = 0; ramp < ramp_count; ++ramp) reduction->moved_pixels[ramp] = reduction->moved_colour_count[ramp] = 0;

    memset(import->in_layers, 0, sizeof import->in_layers);
    // Entry 0 everywhere is what the program shows outside the backdrop; take_backdrop replaces it
    // where the backdrop lies.
    memset(import->shown, 0, sizeof import->shown);
    for (int i = 0; i < import->file_count; ++i) {
        const ImportFile& file = import->files[i];
        // The first frame's files mark the layers for all frames; pixels there are never counted
        // as lost.
        if (file.frame == 0)
            for (int y = file.y0; y < file.y0 + file.height; ++y)
                for (int x = file.x0; x < file.x0 + file.width; ++x) import->in_layers[y * width + x] = true;
    }
    import->backdrop_taken = false;
    import->backdrop_loss = nothing_lost;
    import->frames_taken = 0;
    import->report[0] = '\0';
}

// The report has to be made before this, as put_colours reads the count of inexact_colours. The
// pointers are cleared, so a second call does nothing.
void end_import(Import* import) {
    free(import->pictures);
    import->pictures = nullptr;
    free(import->scratch);
    free(import->screen);
    free(import->under);
    import->scratch = import->screen = import->under = nullptr;
    free_table(&import->reduction.nearest);
    free_table(&import->reduction.moved_colours);
    free_table(&import->reduction.inexact_colours);
}

// Has to run before the first take_frame, which compares each frame with what is shown. With own
// the screen is a backdrop picture in its own right; otherwise it is the first frame doing double
// duty.
void take_backdrop(Import* import, const uint8_t* screen, bool own) {
    import->backdrop_taken = true;
    // Without a backdrop file the screen stays at entry 0 behind the layers, which shown already
    // says.
    if (import->set->backdrop_file == nullptr) return;
    cut(import, 0, screen);
    const ImportFile& file = import->files[0];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t p = static_cast<size_t>(y) * width + x;
            if (inside(file, x, y)) {
                import->shown[p] = file.picture[(y - file.y0) * file.width + x - file.x0];
                continue;
            }
            // The first frame's own pixels there are its loss.
            if (!own || import->in_layers[p]) continue;
            // Outside the backdrop's rectangle the program shows entry 0, so only a pixel that
            // reduces to another colour is lost. Pixels under the layers were skipped above, as
            // the frames cover them.
            Nearest near = looked_up(&import->reduction, &screen[p * 3], false);
            if (!same_colour(import->reduction, near.entry, 0)) widen(&import->backdrop_loss, x, y);
        }
}

void take_frame(Import* import, const uint8_t* screen) {
    // Frames beyond the set's number are ignored, which also keeps frame_losses within its bounds.
    if (import->frames_taken >= import->set->frame_count) return;
    int frame = import->frames_taken++;
    for (int i = 0; i < import->file_count; ++i)
        if (import->files[i].frame == frame) cut(import, i, screen);
    FrameLoss loss = {nothing_lost, nothing_lost};
    bool backdrop = import->set->backdrop_file != nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t p = static_cast<size_t>(y) * width + x;
            if (import->in_layers[p]) continue;
            Nearest near = looked_up(&import->reduction, &screen[p * 3], false);
            // Outside the layers the program shows the backdrop or black. A pixel that reduces to
            // that same colour is not lost, so a frame that repeats its backdrop reports nothing.
            if (same_colour(import->reduction, near.entry, import->shown[p])) continue;
            // The two kinds are gathered apart because the report says for each what will be seen
            // in place of the lost pixels.
            widen(backdrop && inside(import->files[0], x, y) ? &loss.over_backdrop : &loss.on_black, x, y);
        }
    import->frame_losses[frame] = loss;
}

// Call it once everything has been taken, since it only reads the counts gathered on the way. The
// text lives inside the import and is written from the start again by each call.
const char* import_report(Import* import, const char* program, const char* folder) {
    Text text = {import->report, import->report + sizeof import->report};
    put(&text, program);
    put(&text, ": ");
    put_number(&text, static_cast<long long>(import->file_count));
    put(&text, " files written to ");
    put_escaped(&text, folder);
    put(&text, "; ");
    put_number(&text, import->reduction.inexact_pixels);
    put(&text, " pixels had no exact colour, ");
    put_number(&text, import->reduction.ramp_pixels);
    put(&text, " recolour with the left and right keys\n");
    put_fitting(&text, *import);
    put_colours(&text, import->reduction);
    put_losses(&text, *import, program);
    return import->report;
}

namespace {

// "name is WxH" and more, into message.
void refuse_size(char* message, size_t capacity, const char* name, int w, int h, const char* more) {
    Text text = {message, message + capacity};
    put_escaped(&text, name);
    put(&text, " is ");
    put_number(&text, static_cast<long long>(w));
    put(&text, "x");
    put_number(&text, static_cast<long long>(h));
    put(&text, more);
}

}  // namespace

bool source_size_taken(FitMode fit, int w, int h, const char* name, char* message, size_t capacity) {
    // Sizes below 1 and above the limit are refused before any fit is planned, so plan_fit gets
    // only sides from 1 to import_largest_side.
    if (w < 1 || h < 1) {
        refuse_size(message, capacity, name, w, h, ", a picture of no pixels");
        return false;
    }
    if (w > import_largest_side || h > import_largest_side) {
        refuse_size(message, capacity, name, w, h, ", more than 4096x4096 is not read");
        return false;
    }
    // The plan itself is thrown away; only whether one exists matters here. The callers plan again
    // into the import.
    FitPlan plan;
    if (plan_fit(fit, w, h, &plan)) return true;
    refuse_size(message, capacity, name, w, h, ", the picture must be 320x200");
    return false;
}

// Needs begin_import first, for the set. All checks come before the first change, so a refused
// source leaves the import's fits and picks as they were.
bool plan_source(Import* import, const char* program, const char* name, int w, int h, int frame_count,
                 const uint32_t* delays, FitMode fit, bool exact, bool own_backdrop, char* message,
                 size_t capacity) {
    Text text = {message, message + capacity};
    put(&text, "");
    int wanted = import->set->frame_count;
    if (frame_count > import_most_source_frames) {
        put_escaped(&text, name);
        put(&text, " has more than ");
        put_number(&text, import_most_source_frames);
        put(&text, " frames, the most that import takes");
        return false;
    }
    // With exact, the source must have just as many frames as the set; otherwise any number from 1
    // up will do and pick_frames chooses among them.
    if (frame_count < 1 || (exact && frame_count != wanted)) {
        put_escaped(&text, name);
        put(&text, " has ");
        put_number(&text, static_cast<long long>(frame_count));
        put(&text, frame_count == 1 ? " frame, " : " frames, ");
        put(&text, program);
        put(&text, " has ");
        put_number(&text, wanted);
        return false;
    }
    if (!source_size_taken(fit, w, h, name, message, capacity)) return false;
    plan_fit(fit, w, h, &import->frame_fit);
    import->backdrop_fit = import->frame_fit;
    import->own_backdrop = own_backdrop;
    import->source_frames = frame_count;
    pick_frames(delays, frame_count, wanted, import->picks);
    import->source_taken = 0;
    return true;
}

// Goes after plan_source, whose fit mode it takes over and which would set backdrop_fit back to
// the frames' fit. The name is left empty, so a refusal starts with " is " for the caller to put a
// name in front.
bool fits_backdrop(Import* import, int w, int h, char* message, size_t capacity) {
    if (!source_size_taken(import->frame_fit.mode, w, h, "", message, capacity)) return false;
    plan_fit(import->frame_fit.mode, w, h, &import->backdrop_fit);
    return true;
}

void take_source_backdrop(Import* import, const uint8_t* rgba) {
    fit_onto_screen(import->backdrop_fit, rgba, nullptr, import->screen, import->scratch);
    take_backdrop(import, import->screen, true);
    if (import->under == nullptr) import->under = static_cast<uint8_t*>(malloc(import_screen_pixels * 3));
    if (import->under == nullptr) abort();
    // import->screen is overwritten by every frame, so the fitted backdrop is copied to where the
    // later frames can be laid over it.
    memcpy(import->under, import->screen, import_screen_pixels * 3);
}

bool source_frame_shown(const Import& import, int n) {
    for (int k = 0; k < import.set->frame_count; ++k)
        if (import.picks[k] == n) return true;
    return false;
}

// Expects every source frame once and in order, the ones not wanted too, because n is only a count
// of the calls. With picks 0, 2, 2, 5, call 1 is passed over and call 2 fills two frames of the
// set. take_frame numbers frames as they arrive, so the picks must not decrease.
void take_source_frame(Import* import, const uint8_t* rgba) {
    int n = import->source_taken++;
    if (!source_frame_shown(*import, n)) return;
    fit_onto_screen(import->frame_fit, rgba, import->under, import->screen, import->scratch);
    // A source without its own backdrop lends its first picked frame. This must precede
    // take_frame, which needs shown filled in.
    if (!import->backdrop_taken) take_backdrop(import, import->screen, false);
    for (int k = 0; k < import->set->frame_count; ++k)
        if (import->picks[k] == n) take_frame(import, import->screen);
}

void escape_name(const char* name, char* text, size_t capacity) {
    Text out = {text, text + capacity};
    put(&out, "");
    // Read as unsigned, so bytes from 128 up, such as those of UTF-8 letters, go through unchanged
    // instead of looking like control characters.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != '\0'; ++c) {
        char one[8] = {static_cast<char>(*c), '\0'};
        if (*c == '\\') {
            // Doubled so that a backslash in the name can be told from one that starts an escape.
            put(&out, "\\\\");
        } else if (*c == '\n' || *c == '\t' || *c == '\r' || *c == 27) {
            put(&out, *c == '\n' ? "\\n" : *c == '\t' ? "\\t" : *c == '\r' ? "\\r" : "\\e");
        } else if (*c < 32 || *c == 127) {
            const char digits[] = "0123456789abcdef";
            // Other control characters become two hex digits: byte 1 gives \x01 and 127 gives
            // \x7f.
            const char code[5] = {'\\', 'x', digits[*c >> 4], digits[*c & 15], '\0'};
            put(&out, code);
        } else {
            put(&out, one);
        }
    }
}

namespace {

// A frame's file name around its number: the last run of digits.
struct NumberedName {
    // Offsets into the name, end being one past the last digit.
    size_t start, end;  // of the digits
    long number;
};

// In "walk2_013.png" the last run is "013": start 6, end 9, number 13, while the 2 belongs to the
// text before it. False for a name without digits.
bool split_number(const char* name, NumberedName* parts) {
    size_t size = strlen(name), end = size;
    while (end > 0 && !is_digit(name[end - 1])) --end;
    if (end == 0) return false;
    size_t start = end;
    while (start > 0 && is_digit(name[start - 1])) --start;
    // Nine digits at most, so that the number fits a long of 32 bits.
    if (end - start > 9) return false;
    long number = 0;
    for (size_t i = start; i < end; ++i) number = number * 10 + (name[i] - '0');
    *parts = {start, end, number};
    return true;
}

// The number of digits may differ, so "f9.png" and "f10.png" belong together, but the text before
// and after must be the same.
bool same_around(const char* a, const NumberedName& pa, const char* b, const NumberedName& pb) {
    return pa.start == pb.start && strncmp(a, b, pa.start) == 0 && strcmp(a + pa.end, b + pb.end) == 0;
}

void put_text_part(Text* text, const char* from, size_t length) {
    char piece[2] = {0, 0};
    for (size_t i = 0; i < length; ++i) {
        piece[0] = from[i];
        put(text, piece);
    }
}

}  // namespace

// Expects the names in the order of frame_name_before, so that their numbers never fall. The note
// stays empty when nothing is missing or when the names do not form one evenly numbered series.
void numbering_note(const char* const* names, int count, char* out, size_t capacity) {
    Text text = {out, out + capacity};
    put(&text, "");
    if (count < 2 || count > import_most_source_frames + 1) return;
    static NumberedName parts[import_most_source_frames + 1];
    for (int i = 0; i < count; ++i)
        if (!split_number(names[i], &parts[i]) || !same_around(names[i], parts[i], names[0], parts[0])) return;
    long step = 0;
    for (int i = 1; i < count; ++i) {
        // Besides telling of names like "f07" and "f7", leaving here keeps a gap of 0 from
        // becoming the step that is divided by below.
        if (parts[i].number == parts[i - 1].number) {
            put_escaped(&text, names[i - 1]);
            put(&text, " and ");
            put_escaped(&text, names[i]);
            put(&text, " have one number");
            return;
        }
        long gap = parts[i].number - parts[i - 1].number;
        // The smallest gap is taken as the step: 1, 3, 5, 9 have step 2, so 7 is missing and the
        // even numbers are not.
        if (step == 0 || gap < step) step = gap;
    }
    // A number off the step means the series is not regular, and no guess is made: 1, 3, 6 has
    // step 2, but 6 lies 5 from the start.
    for (int i = 1; i < count; ++i)
        if ((parts[i].number - parts[0].number) % step != 0) return;
    // Numbers written with leading zeros are written so for the missing too.
    size_t padded = 0;
    // A lone "0" is no padding, hence the test for more than one digit. If padded names differ in
    // length, the last one decides.
    for (int i = 0; i < count; ++i)
        if (parts[i].end - parts[i].start > 1 && names[i][parts[i].start] == '0') padded = parts[i].end - parts[i].start;
    constexpr int named_most = 5;
    long missing[named_most];
    int named = 0;
    long more = 0;
    for (int i = 1; i < count; ++i) {
        // From 5 to 9 by step 2 there are 4 / 2 - 1 = 1 numbers absent.
        long absent = (parts[i].number - parts[i - 1].number) / step - 1;
        for (long k = 1; k <= absent; ++k) {
            if (named < named_most)
                missing[named++] = parts[i - 1].number + k * step;
            else
                ++more;
        }
    }
    if (named == 0) return;
    // The closing "more" counts as one item of the list, so that " and " falls before it and not
    // before the last name.
    size_t listed = static_cast<size_t>(named) + (more > 0 ? 1 : 0);
    for (int m = 0; m < named; ++m) {
        put_between(&text, static_cast<size_t>(m), listed);
        char digits[24];
        int n = 0;
        long value = missing[m];
        // The digits are made from the last to the first and turned round below. The loop runs at
        // least once, so that 0 is written "0", and the padding goes on behind, where the front
        // will be.
        do digits[n++] = static_cast<char>('0' + value % 10);
        while ((value /= 10) != 0);
        while (static_cast<size_t>(n) < padded) digits[n++] = '0';
        char number[24];
        for (int i = 0; i < n; ++i) number[i] = digits[n - 1 - i];
        number[n] = '\0';
        // The name around the number, escaped as a whole name is.
        char shown_name[2048];
        // The plain name is put together first and escaped afterwards, in one go, as put_escaped
        // expects.
        Text whole = {shown_name, shown_name + sizeof shown_name};
        put(&whole, "");
        put_text_part(&whole, names[0], parts[0].start);
        put(&whole, number);
        put(&whole, names[0] + parts[0].end);
        put_escaped(&text, shown_name);
    }
    if (more > 0) {
        put_between(&text, listed - 1, listed);
        put_number(&text, static_cast<long long>(more));
        put(&text, " more");
    }
    // A list of one is always a single name, since a count of more only appears after five names.
    put(&text, listed == 1 ? " is missing" : " are missing");
}
