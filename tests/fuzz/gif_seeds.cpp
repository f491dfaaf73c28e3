// gif_seeds.cpp -- writes small animated GIFs into a folder as seeds of the
// fuzz target: the parts of import's GIF reader that the tool's own
// exports never use (frames smaller than the screen, each disposal,
// transparency, local colour maps, interlaced rows), at the small screen
// the target reads besides the programs' one.
//
//   gif_seeds FOLDER
#include <gif_lib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Writes two animated GIFs with giflib, one of 24 x 16 and one of 320 x 200. Tables in main
// describe the frames, and write_seed encodes a table frame by frame, with a computed pixel
// pattern in place of real pictures. The first failure stops further writing but still lets the
// colour maps and the file be released, and it becomes the exit status.
struct Frame {
    int left, top, width, height;
    // A giflib disposal constant, and the colour index to show through or NO_TRANSPARENT_COLOR.
    int disposal, transparent;
    bool local_map, interlaced;
};

bool write_seed(const std::string& path, int width, int height, const std::vector<Frame>& frames) {
    int code = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &code);
    if (gif == nullptr) return false;
    GifColorType colours[4] = {{0, 0, 0}, {200, 30, 30}, {30, 200, 30}, {250, 250, 250}};
    GifColorType others[2] = {{10, 10, 240}, {240, 240, 10}};
    ColorMapObject* global = GifMakeMapObject(4, colours);
    ColorMapObject* local = GifMakeMapObject(2, others);
    // Graphics control extensions need GIF89a, and the version has to be chosen before the screen
    // descriptor, which writes the header.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, 2, 1, global) == GIF_OK;
    for (size_t f = 0; f < frames.size(); ++f) {
        const Frame& frame = frames[f];
        GraphicsControlBlock control = {frame.disposal, false, 4, frame.transparent};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        // The control extension applies to the image that follows it, so it goes out first.
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
             EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                              frame.local_map ? local : nullptr) == GIF_OK;
        int entries = frame.local_map ? 2 : 4;
        std::vector<GifPixelType> line(static_cast<size_t>(frame.width));
        for (int y = 0; ok && y < frame.height; ++y) {
            // The modulus keeps each index inside the map in use: x = 2, y = 0 in frame 1 gives 3
            // with four colours and 1 with two.
            for (int x = 0; x < frame.width; ++x) line[x] = static_cast<GifPixelType>((x + y + f) % entries);
            // Rows are stored in the order of y even when interlaced; the flag makes a reader
            // place them, so the second stored row of the 8 x 6 frame is shown as row 4.
            ok = EGifPutLine(gif, line.data(), frame.width) == GIF_OK;
        }
    }
    // giflib keeps its own copies of the maps, so these are still ours to free.
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    // The close stands before ok so that it runs after a failure too.
    return EGifCloseFile(gif, &code) == GIF_OK && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gif_seeds FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    // In the last frame colour 1 is transparent: with f = 3 it falls where x + y = 2, a diagonal
    // of three pixels.
    const std::vector<Frame> small = {
        {0, 0, 24, 16, DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR, false, false},
        {4, 2, 8, 6, DISPOSE_PREVIOUS, 0, false, true},
        {10, 8, 14, 8, DISPOSE_BACKGROUND, NO_TRANSPARENT_COLOR, true, false},
        {0, 0, 3, 3, DISPOSE_DO_NOT, 1, false, false},
    };
    // The last frame ends exactly at the screen's corner: 300 + 20 = 320 and 190 + 10 = 200.
    const std::vector<Frame> screen = {
        {0, 0, 320, 200, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, false, false},
        {100, 40, 20, 10, DISPOSE_PREVIOUS, 2, true, true},
        {300, 190, 20, 10, DISPOSE_BACKGROUND, NO_TRANSPARENT_COLOR, false, false},
    };
    bool ok = write_seed(folder + "/small.gif", 24, 16, small) && write_seed(folder + "/screen.gif", 320, 200, screen);
    if (!ok) std::fprintf(stderr, "gif_seeds: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
