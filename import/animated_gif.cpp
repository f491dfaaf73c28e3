// animated_gif.cpp -- an animated GIF read for pictool through the import's
// own walk of its records (import/gif_walk.h) and its decoder and drawing
// (import/gif_walk.h, import/import_gif.h), the page's too: a file of many
// thousand frames costs no more than one of a few.
#include "import/animated_gif.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "import/gif_walk.h"
#include "import/import_core.h"
#include "import/import_gif.h"
#include "platform/pc/kit/files.h"
#include "import/picture_io.h"

namespace {

long read_file(void* context, uint8_t* data, size_t size, int* failure) {
    // A short count is passed on as it is, so the walk sees 0 only when the file has no more
    // bytes; an error gives -1 with its code left in failure.
    size_t got = read_fully(*static_cast<int*>(context), data, size, failure);
    return *failure != 0 ? -1 : static_cast<long>(got);
}

// One walk of the file at path.
struct Reading {
    std::string path;
    // -1 marks a file not yet opened, so the destructor closes only a descriptor that open_reading
    // got.
    int fd = -1;
    std::unique_ptr<GifWalk> walk = std::make_unique<GifWalk>();
    ~Reading() {
        if (fd >= 0) close_plain(fd);
    }
};

std::string damaged(const Reading& r) {
    return "cannot read " + r.path + ": a damaged GIF file";
}

// What a walk that stopped met, in words.
std::string stopped(const Reading& r, GifMet met) {
    if (met == GifMet::NotGif) return r.path + " is not a GIF file";
    // A positive failure is an errno value; the walk puts -1 there when a read fails without
    // giving a code, and strerror has no words for that.
    if (met == GifMet::Unread)
        return "cannot read " + r.path + ": " + (r.walk->failure > 0 ? std::strerror(r.walk->failure) : "a read failed");
    return damaged(r);
}

// Opens the file and reads its screen, which must be one import takes.
bool open_reading(Reading* r, std::string* error) {
    r->fd = open_input_file(r->path, error);
    if (r->fd < 0) return false;
    // The walk keeps the address of fd, so the Reading has to stay where it is until the walk is
    // over.
    GifMet met = begin_gif_walk(r->walk.get(), {&r->fd, read_file});
    // Frame here means only that the header was read and the walk stands at the first record.
    if (met != GifMet::Frame) {
        *error = stopped(*r, met);
        return false;
    }
    char message[512];
    // Refusing an oversized screen here comes before read_gif_screens asks for a canvas of that
    // size.
    if (!source_size_taken(FitMode::Scale, r->walk->width, r->walk->height, r->path.c_str(), message, sizeof message)) {
        *error = message;
        return false;
    }
    return true;
}

// The next frame's records, its place checked against the screen: true
// with frame filled, or at the end with *end set.
bool next_frame(Reading* r, int index, GifFrame* frame, bool* end, std::string* error) {
    GifMet met = next_gif_frame(r->walk.get(), frame);
    *end = met == GifMet::End;
    if (*end) return true;
    if (met != GifMet::Frame) {
        *error = stopped(*r, met);
        return false;
    }
    char message[512];
    if (!gif_frame_within(r->path.c_str(), index, frame->left, frame->top, frame->width, frame->height, r->walk->width,
                          r->walk->height, message, sizeof message)) {
        *error = message;
        return false;
    }
    return true;
}

}  // namespace

bool count_gif_frames(const std::string& path, int most_frames, GifSummary* summary, std::string* error) {
    Reading r;
    r.path = path;
    if (!open_reading(&r, error)) return false;
    *summary = GifSummary{r.walk->width, r.walk->height, 0, {}};
    // One frame past the limit is counted so that the caller can tell too many from just enough:
    // with most_frames 100, a file of 100 frames gives 100 and a longer one gives 101.
    while (summary->frames <= most_frames) {
        GifFrame frame;
        bool end;
        if (!next_frame(&r, summary->frames, &frame, &end, error)) return false;
        if (end) break;
        size_t size;
        // The data has to be passed over even though nobody wants it, since the next record starts
        // right after its last sub-block.
        if (!gif_frame_data(r.walk.get(), nullptr, &size)) {
            *error = stopped(r, r.walk->failure != 0 ? GifMet::Unread : GifMet::Damaged);
            return false;
        }
        summary->delays.push_back(frame.delay);
        ++summary->frames;
    }
    return true;
}

bool read_gif_screens(const std::string& path, const ScreenTaker& take, std::string* error) {
    Reading r;
    r.path = path;
    if (!open_reading(&r, error)) return false;
    GifCanvas canvas;
    if (!begin_gif_canvas(&canvas, r.walk->width, r.walk->height, r.walk->background)) {
        *error = "cannot read " + path + ": no room for its screen";
        return false;
    }
    // Made only once the canvas has been set up, this releases it on every way out below, a
    // refusal by take included.
    std::unique_ptr<GifCanvas, void (*)(GifCanvas*)> held(&canvas, end_gif_canvas);
    std::vector<uint8_t> indices;
    // No limit on frames is kept here; the loop runs to the GIF's end unless take returns false.
    for (int index = 0;; ++index) {
        GifFrame frame;
        bool end;
        if (!next_frame(&r, index, &frame, &end, error)) return false;
        if (end) break;
        // A frame has no colours when the file gives neither a global table nor one of the frame's
        // own.
        if (frame.colours == nullptr) {
            *error = path + ": frame " + std::to_string(index + 1) + " has no colours";
            return false;
        }
        uint8_t* data = nullptr;
        size_t size = 0;
        if (!gif_frame_data(r.walk.get(), &data, &size)) {
            *error = stopped(r, r.walk->failure != 0 ? GifMet::Unread : GifMet::Damaged);
            return false;
        }
        // The joined data was grown with realloc, so it must go back through free; it is null when
        // the picture had no data.
        std::unique_ptr<uint8_t, void (*)(void*)> coded(data, std::free);
        // The cast comes before the product because two 16-bit sides can overflow an int: 65535 x
        // 65535 is 4294836225.
        size_t pixels = static_cast<size_t>(frame.width) * frame.height;
        indices.assign(pixels, 0);
        // A frame of no width or height is neither decoded nor drawn, but take still gets the
        // screen as it stands, so frame numbers agree with those of count_gif_frames.
        if (pixels != 0 && !decode_gif_pixels(frame.code_size, data, size, frame.width, frame.height, frame.interlaced,
                                              indices.data())) {
            *error = damaged(r);
            return false;
        }
        GifPicture picture = {frame.left,   frame.top,         frame.width,       frame.height, indices.data(),
                              frame.colours, frame.colour_count, frame.transparent, frame.disposal};
        // The order matters: take must see the picture drawn, and its disposal is carried out only
        // afterwards, ready for the next frame. The picture points into indices and the walk's
        // colour table, which the next turn overwrites, so it must be finished with by then.
        if (pixels != 0) draw_gif_picture(&canvas, picture);
        if (!take(index, canvas.rgba, error)) return false;
        if (pixels != 0) undo_gif_picture(&canvas, picture);
    }
    return true;
}
