// gamepad_test.cpp -- a pad as the PC's keyboard: sequences of pad states
// and the key words (or the pause) each must give, judged against the PC's
// own key words; and a pad's presses through a window, where they go the
// keyboard's way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/kit/gamepad.h"
#include "platform/pc/kit/window_host.h"

namespace {

// Feeds made-up pad states and times to the pad code and compares the presses that come out with
// the key words a PC keyboard would give. The first tests call pad_presses directly, with one
// PadTrack carrying what is held from look to look, so the order and times of the looks matter.
// The last test sends pads through a WindowHost and reads its input queue, where the pause, the
// screen mode and several pads come into play. Looks are written in milliseconds, and this factor
// turns them into the microseconds the pad code takes.
constexpr uint64_t ms = 1000;

// One look at a pad.
struct Look {
    uint64_t at_ms;
    uint16_t buttons;
    // Positive y is down: 16384 gives the Down arrow and -32768 gives Up.
    int16_t x, y;
    bool text_screen;
};
// The stick is centred unless given, so at(10, 0) lets go of everything.
Look at(uint64_t at_ms, uint16_t buttons, int16_t x = 0, int16_t y = 0) {
    return {at_ms, buttons, x, y, false};
}
Look on_text(uint64_t at_ms, uint16_t buttons) {
    return {at_ms, buttons, 0, 0, true};
}

// The presses as words: the BIOS key word in hex (scan, character), "r"
// before a repeat, "pause" for the window's pause.
std::string said(const std::vector<Look>& looks) {
    // Zeroed, the track holds nothing, so whatever the first look shows pressed is a new push. It
    // must outlive the loop, or a held button would be pressed again at each look.
    PadTrack track{};
    std::string words;
    for (const Look& look : looks) {
        PadPress presses[pad_most_presses];
        int count = pad_presses(&track, {look.buttons, look.x, look.y}, look.at_ms * ms, look.text_screen, presses);
        for (int i = 0; i < count; ++i) {
            char word[16];
            // An action that is neither a pause nor a typed key is written as "?" and its number,
            // which no expected string contains, so it fails the case visibly.
            const BiosKey& key = presses[i].key;
            if (key.action == KeyAction::TogglePause)
                snprintf(word, sizeof word, "pause");
            else if (key.action == KeyAction::Type)
                snprintf(word, sizeof word, "%s%02X%02X", presses[i].repeat ? "r" : "", key.scan, key.character);
            else
                snprintf(word, sizeof word, "?%d", static_cast<int>(key.action));
            words += words.empty() ? word : std::string(" ") + word;
        }
    }
    return words;
}

// The PC keyboard's own words: the arrows as extended keys (character 0,
// scan code 48h, 50h, 4Bh, 4Dh), Esc, Enter.
struct PadCase {
    const char* what;
    std::vector<Look> looks;
    const char* words;
};

TEST(Gamepad, PushesGiveTheKeyboardsKeyWordsOncePerPushAndHeldDirectionsRepeatAsAKeyboardDoes) {
    // The pairs sit on either side of the stick's two limits. It presses at 16384 but not at
    // 16383, and once pressed it holds at 8192 and lets go at 8191.
    constexpr int16_t full = 32767, half = 16384, near_half = 16383, quarter = 8192, under_quarter = 8191;
    const PadCase cases[] = {
        {"each direction of the d-pad is its arrow",
         {at(0, PadUp), at(10, 0), at(20, PadDown), at(30, 0), at(40, PadLeft), at(50, 0), at(60, PadRight)},
         "4800 5000 4B00 4D00"},
        {"a d-pad held and looked at again gives nothing more before the repeat",
         {at(0, PadLeft), at(100, PadLeft), at(499, PadLeft)}, "4B00"},
        {"held: the first repeat after half a second, then ten a second",
         {at(0, PadRight), at(500, PadRight), at(550, PadRight), at(600, PadRight), at(700, PadRight)},
         "4D00 r4D00 r4D00 r4D00"},
        {"a look long after gives one repeat, not a burst",
         {at(0, PadDown), at(3000, PadDown), at(3050, PadDown), at(3100, PadDown)}, "5000 r5000 r5000"},
        {"let go and pushed again: a new press, and the repeat starts over",
         {at(0, PadUp), at(400, 0), at(450, PadUp), at(900, PadUp), at(950, PadUp)}, "4800 4800 r4800"},
        {"only the direction pushed last repeats; let go, nothing repeats",
         {at(0, PadUp), at(100, PadUp | PadLeft), at(600, PadUp | PadLeft), at(650, PadUp), at(2000, PadUp)},
         "4800 4B00 r4B00"},
        {"the stick inside its dead zone gives nothing",
         {at(0, 0, near_half, 0), at(10, 0, 0, -near_half), at(20, 0, -near_half, near_half)}, ""},
        {"the stick past half way is the arrow of its side",
         {at(0, 0, -half, 0), at(10, 0), at(20, 0, full, 0), at(30, 0), at(40, 0, 0, -32768), at(50, 0),
          at(60, 0, 0, half)},
         "4B00 4D00 4800 5000"},
        {"the stick held near the edge does not flutter: let go only inside a quarter",
         {at(0, 0, half, 0), at(10, 0, quarter, 0), at(20, 0, half, 0), at(30, 0, under_quarter, 0),
          at(40, 0, half, 0)},
         "4D00 4D00"},
        {"a diagonal is the axis pushed further, and it may turn without a let-go",
         {at(0, 0, 20000, -30000), at(10, 0, 30000, -20000), at(20, 0, 30000, 30000)}, "4800 4D00"},
        {"the stick and the d-pad the same way are one key held",
         {at(0, PadLeft), at(10, PadLeft, -full, 0), at(20, 0, -full, 0), at(30, 0), at(40, 0, -full, 0)},
         "4B00 4B00"},
        {"the stick held repeats as the d-pad does",
         {at(0, 0, 0, full), at(500, 0, 0, full), at(600, 0, 0, full)}, "5000 r5000 r5000"},
        {"B and Back are Esc, Start is the pause, the other buttons Enter",
         {at(0, PadB), at(10, 0), at(20, PadBack), at(30, PadStart), at(40, PadA | PadX | PadY | PadOther)},
         "011B 011B pause 1C0D 1C0D 1C0D 1C0D"},
        {"buttons do not repeat, Start held pauses once",
         {at(0, PadB | PadStart), at(600, PadB | PadStart), at(2000, PadB | PadStart)}, "011B pause"},
        {"on the text screen every button is a key, Start too",
         {on_text(0, PadA), on_text(10, 0), on_text(20, PadStart), on_text(30, 0), on_text(40, PadB),
          on_text(50, PadOther)},
         "1C0D 1C0D 011B 1C0D"},
        {"several pushed at once come out together, the directions first",
         {at(0, PadB | PadDown | PadLeft)}, "5000 4B00 011B"},
    };
    // In the held case the looks at 500, 600 and 700 ms repeat, but 550 comes too soon. After a
    // late look at 3000 the next repeat is due at 3100, counted from that look and not from the
    // missed ones. On the diagonal, 30000 against 30000 is a tie and keeps the arrow already held,
    // so the third look adds nothing.
    for (const PadCase& c : cases) EXPECT_EQ(said(c.looks), c.words) << c.what;
}

// The most a pad can press at once fits.
TEST(Gamepad, EveryButtonAtOnceFitsThePresses) {
    PadTrack track{};
    PadPress presses[pad_most_presses];
    uint16_t all = 0xFFFF;
    // Eleven is four directions and seven buttons: A, B, X, Y, Back, Start and Other. The stick is
    // pushed fully too, but its arrow is already held on the d-pad and adds no press.
    EXPECT_EQ(pad_presses(&track, {all, -32768, 32767}, 0, false, presses), 11);
    EXPECT_EQ(pad_presses(&track, {all, -32768, 32767}, pad_repeat_delay_us, false, presses), 1)
        << "one repeat for the direction pushed last";
}

// --- a pad through a window.
uint64_t g_now_us;
uint64_t fake_now() { return g_now_us; }
void no_tone(uint16_t) {}
const WindowBackend pad_backend = {.now_us = fake_now, .tone = no_tone};

// Empties the queue as it reads, so each check sees only what was pressed since the last one. The
// number before the colon is the input's kind.
std::vector<std::string> taken(WindowHost* host) {
    std::vector<std::string> keys;
    HostInput input;
    while (input_queue_pop(&host->queue, &input)) {
        char word[16];
        snprintf(word, sizeof word, "%d:%02X%02X", static_cast<int>(input.kind), input.scan, input.character);
        keys.push_back(word);
    }
    return keys;
}

TEST(Gamepad, APadsPressesGoTheKeyboardsWayIntoTheWindowAndStartPausesTheShow) {
    auto host = std::make_unique<WindowHost>();
    window_start(host.get(), WindowSettings{}, &pad_backend);
    host->open = true;
    auto screen = std::make_unique<PcScreen>();
    // The window learns from the presented screen whether Start is the pause or a key, so a
    // graphics screen has to be presented before any pad is looked at.
    screen->mode = graphics_mode;
    window_present(host.get(), *screen);

    window_pad(host.get(), 1, {PadLeft, 0, 0}, 0);
    window_pad(host.get(), 1, {0, 0, 0}, 10 * ms);
    window_key(host.get(), translate_key(PcKey::Left, 0), false);
    std::vector<std::string> keys = taken(host.get());
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], "0:4B00");
    EXPECT_EQ(keys[0], keys[1]) << "the pad's Left is the keyboard's";

    window_pad(host.get(), 1, {PadStart, 0, 0}, 20 * ms);
    EXPECT_TRUE(host->paused) << "Start pauses the show";
    // Right is a new push here, but it is dropped and not kept for later: the queue is still empty
    // after the pause.
    window_pad(host.get(), 1, {PadStart | PadRight, 0, 0}, 30 * ms);
    EXPECT_TRUE(taken(host.get()).empty()) << "the PC's keyboard rests while paused";
    // Start has been held since 20 ms, so it must be let go before it can count as a second push.
    window_pad(host.get(), 1, {0, 0, 0}, 40 * ms);
    window_pad(host.get(), 1, {PadStart, 0, 0}, 50 * ms);
    EXPECT_FALSE(host->paused) << "Start again goes on";

    // Two pads are two keyboards' worth of pushes; one unplugged while
    // held, then plugged in again holding the same, is a new push.
    window_pad(host.get(), 0, {PadDown, 0, 0}, 60 * ms);
    window_pad(host.get(), 2, {PadDown, 0, 0}, 60 * ms);
    // Without this the look at 70 ms would find Down still held, 10 ms after its push and far too
    // early to repeat, and the third word would be missing.
    window_pad_gone(host.get(), 2);
    window_pad(host.get(), 2, {PadDown, 0, 0}, 70 * ms);
    // Slots run from 0 to window_most_pads - 1. Had this one been taken, its B would show up as a
    // fourth word, 011B.
    window_pad(host.get(), window_most_pads, {PadB, 0, 0}, 70 * ms);
    keys = taken(host.get());
    EXPECT_EQ(keys, (std::vector<std::string>{"0:5000", "0:5000", "0:5000"}))
        << "a slot past the last is no pad";

    screen->mode = 3;
    // The version goes up with the mode, because a present of an unchanged version counts as the
    // same screen.
    screen->version++;
    window_present(host.get(), *screen);
    // Pad 1 has held Start since 50 ms, so without this look the one at 90 ms would be no new
    // push.
    window_pad(host.get(), 1, {0, 0, 0}, 80 * ms);
    window_pad(host.get(), 1, {PadStart, 0, 0}, 90 * ms);
    EXPECT_FALSE(host->paused) << "on the text screen Start is a key";
    EXPECT_EQ(taken(host.get()), (std::vector<std::string>{"0:1C0D"}));
}

}  // namespace
