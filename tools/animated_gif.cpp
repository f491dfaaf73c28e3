// animated_gif.cpp -- the records of an animated GIF walked with giflib's
// record calls, one frame at a time, through a buffer of our own.  giflib
// keeps a record of every picture it has met; it is emptied after each, so
// that a file of many thousand frames costs no more than one of a few.
#include "tools/animated_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "platform/pc/kit/files.h"
#include "import/import_core.h"
#include "import/import_gif.h"
#include "tools/picture_io.h"

namespace {

// The file, read in large pieces: giflib asks for a byte or a block of at
// most 255 at a time.
struct GifInput {
    int fd;
    int failure;
    size_t at, end;
    uint8_t buffer[1 << 16];
};

int read_gif_bytes(GifFileType* gif, GifByteType* data, int length) {
    GifInput* input = static_cast<GifInput*>(gif->UserData);
    size_t done = 0, wanted = length > 0 ? static_cast<size_t>(length) : 0;
    while (done < wanted) {
        if (input->at == input->end) {
            if (input->failure != 0) break;
            input->end = read_fully(input->fd, input->buffer, sizeof input->buffer, &input->failure);
            input->at = 0;
            if (input->end == 0) break;
        }
        size_t n = std::min(wanted - done, input->end - input->at);
        std::memcpy(data + done, input->buffer + input->at, n);
        done += n;
        input->at += n;
    }
    return static_cast<int>(done);
}

// A walk through the records of one GIF.
struct GifWalk {
    std::string path;
    int width, height;  // the screen it has
    GifInput* input;
    GifFileType* gif;
    std::string message;  // a failure in the tool's own words; empty for giflib's
};

bool open_walk(GifWalk* walk, GifInput* input, std::string* error) {
    walk->input = input;
    walk->gif = nullptr;
    input->fd = open_input_file(walk->path, error);
    if (input->fd < 0) return false;
    input->failure = 0;
    input->at = input->end = 0;
    int code = 0;
    walk->gif = DGifOpen(input, read_gif_bytes, &code);
    if (walk->gif == nullptr) {
        close_plain(input->fd);
        input->fd = -1;
        *error = code == D_GIF_ERR_NOT_GIF_FILE ? walk->path + " is not a GIF file"
                                                : "cannot read " + walk->path + ": " + gif_error_text(code);
        return false;
    }
    // The screen's size comes first, before any picture.
    walk->width = walk->gif->SWidth;
    walk->height = walk->gif->SHeight;
    char message[512];
    if (!source_size_taken(FitMode::Scale, walk->width, walk->height, walk->path.c_str(), message, sizeof message)) {
        *error = message;
        return false;
    }
    return true;
}

void close_walk(GifWalk* walk) {
    int code;
    if (walk->gif != nullptr) DGifCloseFile(walk->gif, &code);
    if (walk->input->fd >= 0) close_plain(walk->input->fd);
}

// What the walk met; a failure is in words in walk->message, or giflib's.
enum class Met { Frame, End, Failure };

Met failed(GifWalk* walk, const std::string& message) {
    walk->message = message;
    return Met::Failure;
}

// Reads records up to the next picture's descriptor, checked against the
// screen, or the end.  control takes the frame's graphic control block.
Met next_frame(GifWalk* walk, int frame, GraphicsControlBlock* control) {
    GifFileType* gif = walk->gif;
    *control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return Met::Failure;
        if (type == TERMINATE_RECORD_TYPE) return Met::End;
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return Met::Failure;
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] == 4)
                DGifExtensionToGCB(4, block + 1, control);
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return Met::Failure;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return failed(walk, "cannot read " + walk->path + ": a damaged GIF file");
        if (DGifGetImageDesc(gif) == GIF_ERROR) return Met::Failure;
        // giflib has noted the picture among its saved images: forget it.
        GifFreeSavedImages(gif);
        gif->SavedImages = nullptr;
        gif->ImageCount = 0;
        const GifImageDesc& desc = gif->Image;
        char message[512];
        if (!gif_frame_within(walk->path.c_str(), frame, desc.Left, desc.Top, desc.Width, desc.Height, walk->width,
                              walk->height, message, sizeof message))
            return failed(walk, message);
        return Met::Frame;
    }
}

// Passes over the coded pixels of the picture just described.
bool skip_pixels(GifFileType* gif) {
    int code_size;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &code_size, &block) == GIF_ERROR) return false;
    while (block != nullptr)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
    return true;
}

bool walk_failed(GifWalk* walk, std::string* error) {
    *error = !walk->message.empty() ? walk->message
                                    : "cannot read " + walk->path + ": " + gif_error_text(walk->gif->Error);
    close_walk(walk);
    return false;
}

}  // namespace

bool count_gif_frames(const std::string& path, int most_frames, GifSummary* summary,
                      std::string* error) {
    GifInput input;
    GifWalk walk{path, 0, 0, &input, nullptr, ""};
    if (!open_walk(&walk, &input, error)) {
        close_walk(&walk);
        return false;
    }
    *summary = GifSummary{walk.width, walk.height, 0, {}};
    while (summary->frames <= most_frames) {
        GraphicsControlBlock control;
        Met met = next_frame(&walk, summary->frames, &control);
        if (met == Met::End) break;
        if (met == Met::Failure || !skip_pixels(walk.gif)) return walk_failed(&walk, error);
        summary->delays.push_back(static_cast<uint32_t>(control.DelayTime < 0 ? 0 : control.DelayTime));
        ++summary->frames;
    }
    close_walk(&walk);
    return true;
}

bool read_gif_screens(const std::string& path, const ScreenTaker& take, std::string* error) {
    GifInput input;
    GifWalk walk{path, 0, 0, &input, nullptr, ""};
    if (!open_walk(&walk, &input, error)) {
        close_walk(&walk);
        return false;
    }
    GifFileType* gif = walk.gif;
    // Where no frame has drawn, the GIF's background colour.
    uint8_t background[3] = {0, 0, 0};
    if (gif->SColorMap != nullptr && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
        const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
        background[0] = c.Red, background[1] = c.Green, background[2] = c.Blue;
    }
    GifCanvas canvas;
    if (!begin_gif_canvas(&canvas, walk.width, walk.height, background)) {
        walk.message = "cannot read " + path + ": no room for its screen";
        return walk_failed(&walk, error);
    }
    std::vector<uint8_t> indices, colours;
    const size_t screen_bytes = static_cast<size_t>(walk.width) * walk.height * 4;
    std::vector<uint8_t> screen;
    for (int frame = 0;; ++frame) {
        GraphicsControlBlock control;
        Met met = next_frame(&walk, frame, &control);
        if (met == Met::End) break;
        if (met == Met::Failure) {
            end_gif_canvas(&canvas);
            return walk_failed(&walk, error);
        }
        const GifImageDesc& desc = gif->Image;
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        if (map == nullptr) {
            walk.message = path + ": frame " + std::to_string(frame + 1) + " has no colours";
            end_gif_canvas(&canvas);
            return walk_failed(&walk, error);
        }
        size_t pixels = static_cast<size_t>(desc.Width) * desc.Height;
        bool read = true;
        if (pixels == 0) {
            read = skip_pixels(gif);
        } else {
            indices.assign(pixels, 0);
            // Interlaced rows come in four passes.
            const int first[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = desc.Interlace ? 0 : 3; read && pass < 4; ++pass)
                for (int y = desc.Interlace ? first[pass] : 0; read && y < desc.Height; y += desc.Interlace ? step[pass] : 1)
                    read = DGifGetLine(gif, &indices[static_cast<size_t>(y) * desc.Width], desc.Width) != GIF_ERROR;
        }
        if (!read) {
            end_gif_canvas(&canvas);
            return walk_failed(&walk, error);
        }
        colours.clear();
        for (int i = 0; i < map->ColorCount; ++i) colours.insert(colours.end(), {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
        GifPicture picture = {desc.Left, desc.Top, desc.Width, desc.Height, indices.data(), colours.data(),
                              map->ColorCount, control.TransparentColor, control.DisposalMode};
        if (pixels != 0) draw_gif_picture(&canvas, picture);
        screen.assign(canvas.rgba, canvas.rgba + screen_bytes);
        if (!take(frame, screen, error)) {
            end_gif_canvas(&canvas);
            close_walk(&walk);
            return false;
        }
        if (pixels != 0) undo_gif_picture(&canvas, picture);
    }
    end_gif_canvas(&canvas);
    close_walk(&walk);
    return true;
}
