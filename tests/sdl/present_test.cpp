// present_test.cpp -- the window's presents, which draw only what changed,
// against drawing every pixel afresh: over whole scripted runs of the four
// programs on their sample pictures (frames, colour scheme changes, the
// closing text screen and its blinking cursor), with the host's notices
// coming and going over them, at window sizes with and without bars,
// shrunk and enlarged, in each view, with a resize in the middle; and the
// notice itself, over the picture and nowhere else.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/kit/present.h"
#include "platform/pc/sim/sim.h"
#include "tests/support/entries.h"
#include "tests/support/fixture_dir.h"
#include "tools/samples.h"

namespace {

constexpr uint8_t scan_left = 0x4B, scan_right = 0x4D, scan_up = 0x48, scan_down = 0x50;

// The screen of a recorded present as the PC holds it.
void to_screen(const SimPresent& p, PcScreen* screen) {
    screen->mode = p.mode;
    if (!p.pixels.empty()) memcpy(screen->frame_buffer, p.pixels.data(), frame_buffer_bytes);
    memcpy(screen->dac, p.dac.data(), dac_bytes);
    if (!p.text.empty()) memcpy(screen->text, p.text.data(), sizeof screen->text);
    screen->cursor_column = p.cursor_column;
    screen->cursor_row = p.cursor_row;
}

// The presents of one program over its sample pictures: the scheme turned
// both ways, the pause changed, then Esc and the closing wait.
std::vector<SimPresent> scripted_run(int program) {
    FixtureDir dir;
    std::string error;
    EXPECT_TRUE(write_sample_set(static_cast<uint8_t>(program), ".", &error)) << error;
    SimConfig config;
    config.script = {sim_key(150, 0, scan_left),  sim_key(250, 0, scan_left), sim_key(300, 0, scan_down),
                     sim_key(400, 0, scan_right), sim_key(420, 0, scan_up),   sim_key(700, 27, 0x01),
                     sim_key(1600, ' ', 0x39)};
    SimRecord record = sim_run(program_entry(program), config);
    EXPECT_EQ(record.status, 0);
    return record.presents;
}

struct Window {
    int w, h;
    ScaleMode mode;
};

// The notices over present i of a run: a screenshot's name for a few
// presents, nothing, the sound off for one, the pause for a while, and
// another screenshot's name over it.
const char* notice_at(size_t i) {
    switch (i % 16) {
        case 2: case 3: case 4: return "Saved anim1_0001.png";
        case 7: return "Sound off";
        case 9: case 10: case 12: return "Paused - Alt+P to go on";
        case 11: return "Saved anim1_0002.png";
        default: return "";
    }
}

// Keeps a window's pixels with presents and checks them after each one
// against a window drawn in full from the same screen.
class PresentChecker {
public:
    explicit PresentChecker(Window size) { resize(size); }

    void resize(Window size) {
        size_ = size;
        pitch_ = size.w + 3;  // rows apart by more than their width
        kept_.assign(static_cast<size_t>(pitch_) * size.h, 0x12345678);
        full_.assign(kept_.size(), 0);
        fresh_ = true;
    }

    // One present of screen, with the cursor and blinking in phase and the
    // notice over it; false with a message at the first pixel that differs.
    bool present(const PcScreen& screen, bool phase, const char* notice, std::string* why) {
        Canvas canvas{kept_.data(), size_.w, size_.h, pitch_, fresh_};
        fresh_ = false;
        Rect drawn[most_drawn];
        int count = present_screen(kept_picture_.get(), screen, phase, size_.mode, canvas, false, notice, drawn);
        Canvas afresh{full_.data(), size_.w, size_.h, pitch_, true};
        Rect all[most_drawn];
        present_screen(full_picture_.get(), screen, phase, size_.mode, afresh, false, notice, all);

        for (int y = 0; y < size_.h; ++y) {
            const uint32_t* kept = &kept_[static_cast<size_t>(y) * pitch_];
            const uint32_t* full = &full_[static_cast<size_t>(y) * pitch_];
            if (memcmp(kept, full, static_cast<size_t>(size_.w) * 4) == 0) continue;
            int x = 0;
            while (kept[x] == full[x]) ++x;
            *why = "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + hex(kept[x]) + ", drawn afresh " +
                   hex(full[x]);
            return false;
        }
        // Nothing outside the rectangles said to be drawn may have changed
        // since the previous present: they are all that is sent.
        for (int i = 0; i < count; ++i) {
            const Rect& r = drawn[i];
            if (r.x < 0 || r.y < 0 || r.x + r.w > size_.w || r.y + r.h > size_.h) {
                *why = "a rectangle outside the window";
                return false;
            }
        }
        if (!previous_.empty() && previous_.size() == kept_.size()) {
            std::vector<uint8_t> covered(kept_.size(), 0);
            for (int k = 0; k < count; ++k)
                for (int y = drawn[k].y; y < drawn[k].y + drawn[k].h; ++y)
                    memset(&covered[static_cast<size_t>(y) * pitch_ + drawn[k].x], 1, static_cast<size_t>(drawn[k].w));
            for (size_t i = 0; i < kept_.size(); ++i)
                if (kept_[i] != previous_[i] && !covered[i]) {
                    *why = "pixel " + std::to_string(i % pitch_) + "," + std::to_string(i / pitch_) +
                           " changed outside the rectangles drawn";
                    return false;
                }
        }
        previous_ = kept_;
        for (int i = 0; i < count; ++i) drawn_ += static_cast<double>(drawn[i].w) * drawn[i].h;
        everything_ += static_cast<double>(size_.w) * size_.h;
        return true;
    }

    // The pixels drawn against drawing every pixel each time.
    double share_drawn() const { return drawn_ / everything_; }

private:
    static std::string hex(uint32_t v) {
        char text[16];
        snprintf(text, sizeof text, "%08X", v);
        return text;
    }

    Window size_{};
    int pitch_ = 0;
    bool fresh_ = true;
    std::vector<uint32_t> kept_, full_, previous_;
    std::unique_ptr<WindowPicture> kept_picture_ = std::make_unique<WindowPicture>();
    std::unique_ptr<WindowPicture> full_picture_ = std::make_unique<WindowPicture>();
    double drawn_ = 0, everything_ = 0;
};

TEST(HostSdlPresent, DrawingWhatChangedGivesTheWindowThatDrawingEverythingGives) {
    // Twice the picture's width; bars left and right; bars above and below;
    // a size where both axes blend; four times the width; six times, where
    // a rectangle is cheap and rows are cut into many bands; one just above
    // the smallest;
    // and the views of whole pixels, with and without whole factors.
    constexpr ScaleMode sharp = ScaleMode::Sharp;
    const Window sizes[] = {{640, 480, sharp},
                            {1000, 700, sharp},
                            {700, 1000, sharp},
                            {1440, 1080, sharp},
                            {1280, 960, sharp},
                            {1920, 1440, sharp},
                            {333, 257, sharp},
                            {1000, 700, ScaleMode::Integer},
                            {1000, 700, ScaleMode::Nearest},
                            {333, 257, ScaleMode::Nearest}};
    for (int program = 1; program <= 4; ++program) {
        std::vector<SimPresent> presents = scripted_run(program);
        ASSERT_GT(presents.size(), 15u);
        auto screen = std::make_unique<PcScreen>();
        for (const Window& size : sizes) {
            SCOPED_TRACE(testing::Message() << "anim" << program << " in " << size.w << "x" << size.h << ", view "
                                            << static_cast<int>(size.mode));
            PresentChecker checker(size);
            size_t text_presents = 0;
            for (size_t i = 0; i < presents.size(); ++i) {
                to_screen(presents[i], screen.get());
                // A show may draw under the notice too: a block in the
                // corner where notices go changes now and then.
                if (screen->mode == graphics_mode && i % 3 == 0)
                    for (int y = 3; y < 9; ++y) memset(&screen->frame_buffer[y * screen_width + 5], i & 0xFF, 12);
                // The text screen also changes by itself, with the blinking
                // cursor: each text present once in each phase.
                int phases = screen->mode == graphics_mode ? 1 : 2;
                for (int phase = 0; phase < phases; ++phase) {
                    std::string why;
                    ASSERT_TRUE(checker.present(*screen, phase == 1 || screen->mode == graphics_mode,
                                                notice_at(i), &why))
                        << "present " << i << " with notice '" << notice_at(i) << "': " << why;
                }
                text_presents += screen->mode != graphics_mode;
                // Halfway the window takes another size, and back.
                if (i == presents.size() / 2) checker.resize({size.w + 37, size.h + 11, size.mode});
                if (i == presents.size() / 2 + 3) checker.resize(size);
            }
            EXPECT_GT(text_presents, 0u);
            // The moving parts of a frame are a quarter to a half of it:
            // drawing everything each time would come to the whole.
            EXPECT_LT(checker.share_drawn(), 0.6);
        }
    }
}

TEST(HostSdlPresent, ANoticeIsDrawnOverThePictureInItsBandAndNowhereElse) {
    std::vector<SimPresent> presents = scripted_run(1);
    auto screen = std::make_unique<PcScreen>();
    size_t shown = 0;
    while (shown < presents.size() && presents[shown].mode != graphics_mode) ++shown;
    ASSERT_LT(shown, presents.size());
    to_screen(presents[shown], screen.get());
    const char* text = "Saved anim1_0001.png";
    for (Window size : {Window{640, 480, ScaleMode::Sharp}, Window{1920, 1080, ScaleMode::Sharp},
                        Window{1000, 700, ScaleMode::Integer}}) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
        std::vector<uint32_t> plain(static_cast<size_t>(size.w) * size.h), noted(plain.size());
        auto plain_picture = std::make_unique<WindowPicture>();
        auto noted_picture = std::make_unique<WindowPicture>();
        Rect drawn[most_drawn];
        present_screen(plain_picture.get(), *screen, true, size.mode, {plain.data(), size.w, size.h, size.w, true},
                       false, "", drawn);
        present_screen(noted_picture.get(), *screen, true, size.mode, {noted.data(), size.w, size.h, size.w, true},
                       false, text, drawn);
        Rect band = notice_rect(text, noted_picture->view, 120);
        ASSERT_GT(band.w, 0);
        int ink = 0, outside = 0, brighter = 0;
        for (int y = 0; y < size.h; ++y) {
            for (int x = 0; x < size.w; ++x) {
                uint32_t p = plain[static_cast<size_t>(y) * size.w + x], n = noted[static_cast<size_t>(y) * size.w + x];
                bool inside = x >= band.x && x < band.x + band.w && y >= band.y && y < band.y + band.h;
                if (!inside) {
                    outside += p != n;
                    continue;
                }
                if (n == text_colours[15]) ++ink;
                else if ((n & 0xFF) > (p & 0xFF) || ((n >> 8) & 0xFF) > ((p >> 8) & 0xFF)) ++brighter;
            }
        }
        EXPECT_EQ(outside, 0) << "pixels changed outside the notice's band";
        EXPECT_EQ(brighter, 0) << "the band only darkens the picture under it";
        EXPECT_GT(ink, 20 * 8) << "the text in the font's ink";
    }
}

}  // namespace
