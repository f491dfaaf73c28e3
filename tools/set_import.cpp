// set_import.cpp -- pictool import: a whole set from 320 x 200 pictures
// made elsewhere, a folder of PNGs or an animated GIF.  Each screen is cut
// into the set's backdrop and layers at their places and each pixel takes
// the nearest palette entry; inside the layers, where a colour is as near
// to the recolourable ramp (entries 108 to 143) as to a fixed one, the
// ramp wins, so that the arrow keys recolour the main object.
#include <dirent.h>
#include <errno.h>
#include <gif_lib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/platform.h"
#include "tools/picture_io.h"
#include "tools/program_run.h"
#include "tools/set_commands.h"
#include "tools/set_files.h"

namespace {

constexpr int width = screen_width, height = screen_height;
constexpr size_t screen_bytes = static_cast<size_t>(width) * height * 3;
constexpr char backdrop_png[] = "backdrop.png";

using Screen = std::vector<uint8_t>;  // red, green, blue, row by row

bool ends_with_png(const std::string& name) {
    if (name.size() < 5) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".png";
}

// Names in the order people number their files: runs of digits by their
// value, so that frame2.png comes before frame10.png.
bool number_order(const std::string& a, const std::string& b) {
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

// The readers return the exit status: 0 when they have read it all.
int read_screen_png(const std::string& path, Screen* screen) {
    Image image;
    std::string error;
    if (!read_image(path, width, height, &image, &error)) return fail(status_failed, error);
    *screen = std::move(image.rgb);
    return 0;
}

// The PNGs of a folder: the frames in number order, and the backdrop.
int read_png_folder(const std::string& folder, bool wants_backdrop, std::vector<Screen>* frames, Screen* backdrop) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return fail(status_failed, "cannot read " + folder + ": " + std::strerror(errno));
    std::vector<std::string> names;
    bool has_backdrop = false;
    while (const dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (!ends_with_png(name)) continue;
        if (name == backdrop_png)
            has_backdrop = true;
        else
            names.push_back(name);
    }
    closedir(directory);
    std::sort(names.begin(), names.end(), number_order);
    frames->resize(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        if (int status = read_screen_png(folder + "/" + names[i], &(*frames)[i])) return status;
    if (has_backdrop && !wants_backdrop)
        return fail(status_failed, "the set has no backdrop, but " + folder + " has backdrop.png");
    if (has_backdrop) return read_screen_png(folder + "/" + backdrop_png, backdrop);
    return 0;
}

// The screens of an animated GIF, each frame drawn over what the ones
// before it left, as a viewer shows them.
int read_gif_frames(const std::string& path, std::vector<Screen>* frames) {
    int code = 0;
    std::string error;
    if (!plain_input(path, &error)) return fail(status_failed, error);
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (gif == nullptr) return fail(status_failed, "cannot read " + path + ": " + gif_error_text(code));
    // The screen's size comes first, before any picture is decoded.
    if (gif->SWidth != width || gif->SHeight != height) {
        std::string size = std::to_string(gif->SWidth) + "x" + std::to_string(gif->SHeight);
        DGifCloseFile(gif, &code);
        return fail(status_failed, path + " is " + size + ", the picture must be 320x200");
    }
    if (DGifSlurp(gif) != GIF_OK) {
        std::string message = gif_error_text(gif->Error);
        DGifCloseFile(gif, &code);
        return fail(status_failed, "cannot read " + path + ": " + message);
    }
    Screen canvas(screen_bytes, 0);
    if (gif->SColorMap != nullptr && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
        const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
        for (size_t p = 0; p < canvas.size(); p += 3) canvas[p] = c.Red, canvas[p + 1] = c.Green, canvas[p + 2] = c.Blue;
    }
    Screen background = canvas;
    int status = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& desc = image.ImageDesc;
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, i, &control);
        if (map == nullptr) {
            status = fail(status_failed, path + ": frame " + std::to_string(i) + " has no colours");
            break;
        }
        Screen before = canvas;
        for (int y = 0; y < desc.Height; ++y)
            for (int x = 0; x < desc.Width; ++x) {
                int sx = desc.Left + x, sy = desc.Top + y;
                int index = image.RasterBits[static_cast<size_t>(y) * desc.Width + x];
                if (sx >= width || sy >= height || index == control.TransparentColor || index >= map->ColorCount)
                    continue;
                uint8_t* out = &canvas[(static_cast<size_t>(sy) * width + sx) * 3];
                out[0] = map->Colors[index].Red;
                out[1] = map->Colors[index].Green;
                out[2] = map->Colors[index].Blue;
            }
        frames->push_back(canvas);
        if (control.DisposalMode == DISPOSE_PREVIOUS) canvas = before;
        if (control.DisposalMode == DISPOSE_BACKGROUND)
            for (int y = desc.Top; y < std::min(height, desc.Top + desc.Height); ++y)
                for (int x = desc.Left; x < std::min(width, desc.Left + desc.Width); ++x)
                    std::memcpy(&canvas[(static_cast<size_t>(y) * width + x) * 3],
                                &background[(static_cast<size_t>(y) * width + x) * 3], 3);
    }
    DGifCloseFile(gif, &code);
    return status;
}

// The nearest palette entry of each colour, looked up once per colour.
class Reducer {
public:
    explicit Reducer(ColourScheme scheme) : colours_(palette_colours(scheme)) {}

    uint8_t entry(const uint8_t* rgb, bool in_layer) {
        uint32_t key = static_cast<uint32_t>(rgb[0]) << 16 | rgb[1] << 8 | rgb[2];
        std::unordered_map<uint32_t, Nearest>& cache = in_layer ? layer_cache_ : backdrop_cache_;
        auto found = cache.find(key);
        if (found == cache.end()) found = cache.emplace(key, nearest(rgb, in_layer)).first;
        if (!found->second.exact) ++inexact;
        if (found->second.entry >= scheme_ramp_first && found->second.entry < scheme_ramp_first + ramp_length)
            ++in_ramp;
        return found->second.entry;
    }

    size_t inexact = 0, in_ramp = 0;

private:
    struct Nearest {
        uint8_t entry;
        bool exact;
    };

    // The lowest entry of the least distance; in a layer the recolourable
    // ramp before any other at the same distance.  Entries 252 to 255 are
    // never drawn by the palette and are left out.
    Nearest nearest(const uint8_t* rgb, bool in_layer) const {
        int best = -1, best_distance = 1 << 30;
        auto consider = [&](int entry) {
            int distance = 0;
            for (int c = 0; c < 3; ++c) {
                int d = rgb[c] - colours_[entry * 3 + c];
                distance += d * d;
            }
            if (distance < best_distance) best = entry, best_distance = distance;
        };
        if (in_layer)
            for (int entry = scheme_ramp_first; entry < scheme_ramp_first + ramp_length; ++entry) consider(entry);
        for (int entry = 0; entry < 252; ++entry) consider(entry);
        return {static_cast<uint8_t>(best), best_distance == 0};
    }

    std::vector<uint8_t> colours_;
    std::unordered_map<uint32_t, Nearest> layer_cache_, backdrop_cache_;
};

// The file's rectangle cut from a screen and reduced to the palette.
std::vector<uint8_t> cut(const Screen& screen, const SetFile& file, Reducer& reducer) {
    std::vector<uint8_t> picture(file.size);
    for (size_t i = 0; i < picture.size(); ++i) {
        size_t x = file.x0 + i % file.width, y = file.y0 + i / file.width;
        picture[i] = reducer.entry(&screen[(y * width + x) * 3], file.frame >= 0);
    }
    return picture;
}

bool is_folder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int import_set(const std::string& program, const AnimationSet& set, const std::string& source,
               const std::string& folder, ColourScheme scheme) {
    bool wants_backdrop = set.backdrop_file != nullptr;
    std::vector<Screen> frames;
    Screen backdrop;
    int status = is_folder(source) ? read_png_folder(source, wants_backdrop, &frames, &backdrop)
                                   : read_gif_frames(source, &frames);
    if (status != 0) return status;
    if (frames.size() != set.frame_count)
        return fail(status_failed, source + " has " + std::to_string(frames.size()) + " frames, " + program +
                                       " has " + std::to_string(set.frame_count) +
                                       (is_folder(source) && wants_backdrop ? " (and backdrop.png)" : ""));
    if (wants_backdrop && backdrop.empty()) backdrop = frames[0];

    if (!is_folder(folder) && mkdir(folder.c_str(), 0777) != 0)
        return fail(status_failed, "cannot make " + folder + ": " + std::strerror(errno));
    Reducer reducer(scheme);
    std::vector<SetFile> files = set_files(set);
    for (const SetFile& file : files) {
        const Screen& screen = file.frame < 0 ? backdrop : frames[static_cast<size_t>(file.frame)];
        std::string path = folder + "/" + file.name;
        std::string error;
        if (!write_picture(path, cut(screen, file, reducer), &error)) return fail(status_failed, error);
    }
    std::printf("%s: %zu files written to %s; %zu pixels had no exact colour, %zu are in the recolourable ramp\n",
                program.c_str(), files.size(), folder.c_str(), reducer.inexact, reducer.in_ramp);

    // The program itself says whether it plays them.
    FolderRun run;
    std::string message;
    if (!run_in_folder(set, folder, &run, &message) || !played(set, run))
        return fail(status_failed, program + " would not play " + folder + "; see pictool check");
    return 0;
}
