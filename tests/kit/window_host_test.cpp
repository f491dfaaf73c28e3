// window_host_test.cpp -- the window's rules over a scripted backend: a
// clock that only the sleeps move, events that come at set times, and a
// record of what the rules asked of the backend; tables of key, time and
// event sequences and what each must do.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "platform/pc/kit/window_host.h"

namespace {

constexpr uint64_t ms = 1000;

enum class EventKind : uint8_t { Key, Close, Move };

struct ScriptEvent {
    uint64_t at_us;
    EventKind kind;
    KeyAction action;  // for a key
    bool repeat;       // the key's own repeat, while held
    int x, y;          // for a move: where the pointer is now
};

ScriptEvent key(uint64_t at_ms, KeyAction action, bool repeat = false) {
    return {at_ms * ms, EventKind::Key, action, repeat, 0, 0};
}
ScriptEvent close_at(uint64_t at_ms) {
    return {at_ms * ms, EventKind::Close, KeyAction::None, false, 0, 0};
}
ScriptEvent move_to(uint64_t at_ms, int x, int y) {
    return {at_ms * ms, EventKind::Move, KeyAction::None, false, x, y};
}

// A key held from at_ms: the press and three repeats, 30 ms apart.
std::vector<ScriptEvent> held(uint64_t at_ms, KeyAction action) {
    return {key(at_ms, action), key(at_ms + 30, action, true), key(at_ms + 60, action, true),
            key(at_ms + 90, action, true)};
}

struct Drawn {
    uint64_t at_us;
    std::string notice;
};

// What the backend is and what it was asked.
struct Script {
    uint64_t now_us;
    std::vector<ScriptEvent> events;
    size_t next;
    // The display.
    Rect desktop, usable;
    uint64_t frame_known_us;  // when the window manager has framed the window
    int top, left, bottom, right;
    // What was asked.
    int open_w, open_h;
    bool open_centred;
    Rect inside;  // where the window is
    std::vector<Rect> places;
    bool full_screen;
    int full_screen_toggles;
    std::vector<Drawn> drawn;
    std::vector<std::string> titles;
    uint16_t tone;
    int captures;
    bool pointer_shown;
    std::vector<uint64_t> pointer_hidden_at;
    int pointer_x, pointer_y;
};
Script g_script;

uint64_t next_event_us() {
    return g_script.next < g_script.events.size() ? g_script.events[g_script.next].at_us : host_forever;
}

uint64_t scripted_now() {
    return g_script.now_us;
}

// A sleep ends at its time, or at the next event if that comes first; it
// lasts 100 ms at most, as the real backends' sleeps do, which look at the
// window's frame and the sound device now and then.
constexpr uint64_t longest_sleep_us = 100 * ms;
// Past this a script has run away: a pause that nothing ends.
constexpr uint64_t longest_script_us = 600000 * ms;

void sleep_to(uint64_t wake_us) {
    uint64_t to = g_script.now_us + longest_sleep_us;
    if (wake_us < to) to = wake_us;
    if (next_event_us() < to) to = next_event_us();
    if (to > g_script.now_us) g_script.now_us = to;
    if (g_script.now_us > longest_script_us && g_script.next == g_script.events.size()) {
        ADD_FAILURE() << "the script has run away: nothing ends the wait";
        g_script.events.push_back(close_at(g_script.now_us / ms));
    }
}

bool scripted_sleep(const WaitStep& step) {
    EXPECT_LE(step.wake_us, step.deadline_us) << "a sleep past the wait's deadline";
    EXPECT_GE(step.wake_us, step.at_us);
    sleep_to(step.wake_us);
    return false;
}

void scripted_sleep_paused(uint64_t wake_us) {
    sleep_to(wake_us);
}

void scripted_pump(WindowHost* host, uint64_t at_us) {
    while (g_script.next < g_script.events.size() && g_script.events[g_script.next].at_us <= at_us) {
        const ScriptEvent& e = g_script.events[g_script.next++];
        switch (e.kind) {
            case EventKind::Key: window_key(host, {e.action, 'a', 0x1E}, e.repeat); break;
            case EventKind::Close: window_closed(host); break;
            case EventKind::Move:
                g_script.pointer_x = e.x;
                g_script.pointer_y = e.y;
                window_pointer_moved(host, at_us);
                break;
        }
    }
}

bool scripted_desktop(Rect* area) {
    *area = g_script.desktop;
    return true;
}

bool scripted_usable(Rect* area) {
    *area = g_script.usable;
    return true;
}

void scripted_open(WindowHost*, const char*, int w, int h, bool centred, bool full_screen) {
    g_script.open_w = w;
    g_script.open_h = h;
    g_script.open_centred = centred;
    g_script.inside = {centred ? (g_script.desktop.w - w) / 2 : 10, centred ? (g_script.desktop.h - h) / 2 : 40, w, h};
    g_script.full_screen = full_screen;
}

bool scripted_draw(const WindowDraw& d) {
    g_script.drawn.push_back({g_script.now_us, d.notice});
    return true;
}

bool scripted_frame(WindowFrame* frame) {
    if (g_script.full_screen) {
        frame->full_screen = true;
        return true;
    }
    if (g_script.now_us < g_script.frame_known_us) return false;
    *frame = {g_script.inside, g_script.top, g_script.left, g_script.bottom, g_script.right, false};
    return true;
}

void scripted_place(Rect inside) {
    g_script.places.push_back(inside);
    g_script.inside = inside;
}

void scripted_title(const char* title) {
    g_script.titles.push_back(title);
}

bool scripted_toggle_full_screen() {
    ++g_script.full_screen_toggles;
    g_script.full_screen = !g_script.full_screen;
    return g_script.full_screen;
}

void scripted_tone(uint16_t divisor) {
    g_script.tone = divisor;
}

void scripted_capture(const PcScreen&, bool, const WindowSettings&, char said[most_notice_characters + 1]) {
    ++g_script.captures;
    snprintf(said, most_notice_characters + 1, "Saved shot_%04d.png", g_script.captures);
}

void scripted_show_pointer(bool shown) {
    g_script.pointer_shown = shown;
    if (!shown) g_script.pointer_hidden_at.push_back(g_script.now_us);
}

bool scripted_pointer_place(int* x, int* y) {
    *x = g_script.pointer_x;
    *y = g_script.pointer_y;
    return true;
}

constexpr WindowBackend scripted = {
    .now_us = scripted_now,
    .sleep = scripted_sleep,
    .sleep_paused = scripted_sleep_paused,
    .pump = scripted_pump,
    .busy = nullptr,
    .wait_begins = nullptr,
    .prepare = nullptr,
    .desktop = scripted_desktop,
    .usable_area = scripted_usable,
    .open = scripted_open,
    .draw = scripted_draw,
    .first_drawn = nullptr,
    .frame = scripted_frame,
    .place = scripted_place,
    .fit_opening = window_fit_opening,
    .fit_frame = window_fit_frame,
    .set_title = scripted_title,
    .toggle_full_screen = scripted_toggle_full_screen,
    .tone = scripted_tone,
    .toggle_mute = nullptr,
    .paused = nullptr,
    .capture = scripted_capture,
    .show_pointer = scripted_show_pointer,
    .pointer_place = scripted_pointer_place,
};

PcScreen g_screen;

// A window on a 1024 x 768 desktop with a 30-pixel panel, framed at once,
// that a program has presented its screen to at time 0.
class WindowRules : public ::testing::Test {
protected:
    void start(std::vector<ScriptEvent> events, WindowSettings settings = {}) {
        g_script = {};
        g_script.events = std::move(events);
        g_script.desktop = {0, 0, 1024, 768};
        g_script.usable = {0, 0, 1024, 738};
        g_script.top = 30;
        g_script.left = g_script.right = g_script.bottom = 4;
        g_script.pointer_shown = true;
        settings.title = "t";
        if (settings.keys == nullptr) settings.keys = keys_notice;
        g_screen.mode = graphics_mode;
        host = WindowHost{};
        window_start(&host, settings, &scripted);
        window_present(&host, g_screen);
    }
    // The PC waits until at_ms on its own clock.
    void wait_until(uint64_t at_ms) { window_wait(&host, scripted, at_ms * ms, false); }
    std::vector<HostInput> taken() {
        std::vector<HostInput> all;
        HostInput input;
        while (window_take_input(&host, scripted, &input)) all.push_back(input);
        return all;
    }
    WindowHost host;
};

// What each of the window's keys does when held, and a key of the PC's
// when held: the window's keys act once, the PC's repeat.
struct HeldKeyCase {
    const char* what;
    KeyAction action;
    int full_screen_toggles, captures;
    uint16_t tone;    // the PC asked for 1193
    size_t typed;     // keys the PC takes
    size_t titles;    // changes of the title
};

TEST_F(WindowRules, AHeldKeyOfTheWindowActsOnceAndAHeldKeyOfThePcRepeats) {
    const HeldKeyCase cases[] = {
        {"Alt+Enter", KeyAction::ToggleFullscreen, 1, 0, 1193, 0, 0},
        {"Ctrl+F5", KeyAction::Capture, 0, 1, 1193, 0, 0},
        {"Alt+M", KeyAction::ToggleMute, 0, 0, 0, 0, 0},
        {"Alt+P (let go of, and pressed again at 1 s)", KeyAction::TogglePause, 0, 0, 1193, 0, 2},
        {"a PC key", KeyAction::Type, 0, 0, 1193, 4, 0},
    };
    for (const HeldKeyCase& c : cases) {
        std::vector<ScriptEvent> events = held(10, c.action);
        if (c.action == KeyAction::TogglePause) events.push_back(key(1000, KeyAction::TogglePause));
        start(events);
        window_tone(&host, 1193);
        wait_until(300);
        EXPECT_EQ(g_script.full_screen_toggles, c.full_screen_toggles) << c.what;
        EXPECT_EQ(g_script.captures, c.captures) << c.what;
        EXPECT_EQ(g_script.tone, c.tone) << c.what;
        EXPECT_EQ(taken().size(), c.typed) << c.what;
        EXPECT_EQ(g_script.titles.size(), c.titles) << c.what;
    }
}

// While paused the PC's clock stands still: its waits last as long again
// as the pause, and what it reads of the time leaves the pause out.
TEST_F(WindowRules, APauseHoldsThePcsClockAndItsWaitsAndShowsInTheTitleAndTheNotice) {
    start({key(100, KeyAction::TogglePause), key(1100, KeyAction::TogglePause)});
    window_tone(&host, 1193);
    wait_until(300);
    EXPECT_EQ(g_script.now_us, 1300 * ms) << "the wait of 300 ms outlasts the pause of 1 s by 300 ms";
    EXPECT_EQ(window_now_us(host), 300 * ms);
    ASSERT_EQ(g_script.titles.size(), 2u);
    EXPECT_EQ(g_script.titles[0], "t (paused)");
    EXPECT_EQ(g_script.titles[1], "t");
    EXPECT_EQ(g_script.tone, 1193) << "the tone comes back with the end of the pause";
    bool marked = false;
    for (const Drawn& d : g_script.drawn)
        if (d.at_us == 100 * ms) marked = marked || d.notice.find("Paused") == 0;
    EXPECT_TRUE(marked) << "the pause is drawn at once";
}

// What a pause does to the keys and the closes that come during it.
struct PausedInputCase {
    const char* what;
    std::vector<ScriptEvent> events;
    std::vector<HostInputKind> taken;
    bool paused_after;
};

TEST_F(WindowRules, DuringAPauseTypedKeysRestWhileBreaksAndClosesEndItAndAreHandedOn) {
    const PausedInputCase cases[] = {
        {"a key typed while paused is dropped, one after it kept",
         {key(10, KeyAction::TogglePause), key(50, KeyAction::Type), key(100, KeyAction::TogglePause),
          key(150, KeyAction::Type)},
         {HostInputKind::Key},
         false},
        {"Ctrl+Break ends the pause", {key(10, KeyAction::TogglePause), key(50, KeyAction::Break)},
         {HostInputKind::CtrlBreak}, false},
        {"the close button ends the pause", {key(10, KeyAction::TogglePause), close_at(50)}, {HostInputKind::Close},
         false},
    };
    for (const PausedInputCase& c : cases) {
        start(c.events);
        wait_until(300);
        std::vector<HostInputKind> kinds;
        for (const HostInput& input : taken()) kinds.push_back(input.kind);
        EXPECT_EQ(kinds, c.taken) << c.what;
        EXPECT_EQ(host.paused, c.paused_after) << c.what;
    }
}

// A new notice takes the place of the one up at once, and a notice goes by
// itself after two seconds, drawn away with no change on the screen.
TEST_F(WindowRules, ANewNoticeReplacesTheOldAtOnceAndEachGoesByItself) {
    start({key(10, KeyAction::Capture), key(500, KeyAction::TogglePause), key(1000, KeyAction::TogglePause),
           key(1200, KeyAction::ToggleMute)});
    wait_until(5000);
    // The notice each picture was drawn with, from time to time.
    auto notice_at = [](uint64_t at_ms) {
        std::string shown;
        for (const Drawn& d : g_script.drawn)
            if (d.at_us <= at_ms * ms) shown = d.notice;
        return shown;
    };
    EXPECT_EQ(notice_at(10), "Saved shot_0001.png");
    EXPECT_EQ(notice_at(500), "Paused - Alt+P to go on") << "the pause waits for no screenshot's name";
    EXPECT_EQ(notice_at(1000), "");
    EXPECT_EQ(notice_at(1200), "Sound off");
    EXPECT_EQ(notice_at(3199), "Sound off");
    EXPECT_EQ(notice_at(3200), "") << "two seconds on, the line is drawn away";
    EXPECT_EQ(g_script.drawn.back().at_us, 3200 * ms) << "and nothing is drawn after it";
}

// The pointer goes after three seconds at rest in a window, at once in
// full screen, and comes back when it moves; a move that leaves it where
// it was (the window moved under it) is no move.
TEST_F(WindowRules, ThePointerGoesAtRestAndInFullScreenAndComesBackWhenItMoves) {
    start({move_to(1050, 5, 5), move_to(5000, 5, 5), move_to(6000, 7, 5), key(7000, KeyAction::ToggleFullscreen)});
    wait_until(8000);
    ASSERT_EQ(g_script.pointer_hidden_at.size(), 2u);
    EXPECT_EQ(g_script.pointer_hidden_at[0], 4050 * ms) << "three seconds after the last move";
    EXPECT_EQ(g_script.pointer_hidden_at[1], 7000 * ms) << "at once in full screen";
    EXPECT_FALSE(g_script.pointer_shown);

    // Shown again by the move at 6 s, not by the one at 5 s.
    start({move_to(5000, 0, 0), move_to(6000, 1, 0)});
    wait_until(5500);
    EXPECT_FALSE(g_script.pointer_shown) << "a move to where it was";
    wait_until(6500);
    EXPECT_TRUE(g_script.pointer_shown);
}

// A window asked for larger than the desktop opens fitted into its usable
// area in the shape asked for; once its frame is known, a frame past the
// usable area is fitted inside it, in the middle.
struct FitCase {
    const char* what;
    int asked_w, asked_h;
    uint64_t frame_known_ms;
    bool full_screen;
    bool centred;
    bool placed;
};

TEST_F(WindowRules, AWindowTooLargeForTheDesktopIsFittedFrameAndAllInTheShapeAsked) {
    const FitCase cases[] = {
        {"4000 x 3000", 4000, 3000, 0, false, true, true},
        {"4000 x 3000, framed late", 4000, 3000, 1500, false, true, true},
        {"4000 x 3000, never framed", 4000, 3000, 100000, false, true, false},
        {"4000 x 3000 in full screen", 4000, 3000, 0, true, true, false},
        {"1600 x 500", 1600, 500, 0, false, true, true},
        {"640 x 480", 640, 480, 0, false, false, false},
        {"1024 x 700: fits the desktop, but not framed", 1024, 700, 0, false, false, true},
    };
    for (const FitCase& c : cases) {
        WindowSettings settings;
        settings.window_width = c.asked_w;
        settings.window_height = c.asked_h;
        settings.fullscreen = c.full_screen;
        g_script.frame_known_us = 0;
        start({}, settings);
        g_script.frame_known_us = c.frame_known_ms * ms;
        wait_until(3000);
        EXPECT_EQ(g_script.open_centred, c.centred) << c.what;
        if (c.centred) {
            EXPECT_LE(g_script.open_w, 1024) << c.what;
            EXPECT_LE(g_script.open_h, 738) << c.what;
            EXPECT_NEAR(g_script.open_w * c.asked_h, g_script.open_h * c.asked_w, c.asked_w) << c.what;
        }
        ASSERT_EQ(g_script.places.size(), c.placed ? 1u : 0u) << c.what;
        if (!c.placed) continue;
        // The room the usable area leaves inside the frame.
        const int room_w = 1024 - 8, room_h = 738 - 34;
        Rect r = g_script.places[0];
        // As large as fits, but for the few pixels an exact shape may cost.
        EXPECT_TRUE(room_w - r.w <= 8 || room_h - r.h <= 8) << c.what << ": as large as fits, not " << r.w << " x "
                                                           << r.h;
        EXPECT_LE(r.w, room_w) << c.what;
        EXPECT_LE(r.h, room_h) << c.what;
        EXPECT_NEAR(r.w * c.asked_h, r.h * c.asked_w, c.asked_w) << c.what << ": " << r.w << " x " << r.h;
        EXPECT_EQ(r.x, 4 + (room_w - r.w) / 2) << c.what;
        EXPECT_EQ(r.y, 30 + (room_h - r.h) / 2) << c.what;
    }
}

// An environment that keeps the sound itself is told the PC's tone as it
// is and asked to turn the sound off; any other is told silence while the
// sound is off or the show paused.
bool g_own_sound_off;
bool own_toggle_mute() {
    g_own_sound_off = !g_own_sound_off;
    return g_own_sound_off;
}

TEST_F(WindowRules, TheSoundIsHeldBackWhileOffOrPausedUnlessTheEnvironmentKeepsItItself) {
    WindowSettings muted;
    muted.muted = true;
    start({key(100, KeyAction::ToggleMute)}, muted);
    window_tone(&host, 2386);
    EXPECT_EQ(g_script.tone, 0) << "--mute";
    wait_until(200);
    EXPECT_EQ(g_script.tone, 2386) << "Alt+M turns it on with the tone the PC asks for now";

    WindowBackend own = scripted;
    own.toggle_mute = own_toggle_mute;
    g_own_sound_off = false;
    start({key(100, KeyAction::ToggleMute), key(150, KeyAction::TogglePause), key(200, KeyAction::TogglePause)});
    host.backend = &own;
    window_tone(&host, 1193);
    window_wait(&host, own, 300 * ms, false);
    EXPECT_TRUE(g_own_sound_off);
    EXPECT_EQ(g_script.tone, 1193) << "the environment holds the tone back itself";
    bool said = false;
    for (const Drawn& d : g_script.drawn) said = said || d.notice == "Sound off";
    EXPECT_TRUE(said) << "the notice says what the environment did";
}

// F1's keys over the picture: up until the next key, which does nothing
// else if it is the PC's (nor do its repeats); the window's own keys put
// them away and act; Ctrl+Break acts as ever.
struct Press {
    KeyAction action;
    uint8_t character, scan;
    bool repeat;
};
constexpr Press f1{KeyAction::ShowKeys, 0, 0, false};
constexpr Press f1_held{KeyAction::ShowKeys, 0, 0, true};
constexpr Press esc{KeyAction::Type, 27, 0x01, false};
constexpr Press down{KeyAction::Type, 0, 0x50, false};
constexpr Press down_held{KeyAction::Type, 0, 0x50, true};
constexpr Press up{KeyAction::Type, 0, 0x48, false};
constexpr Press mute{KeyAction::ToggleMute, 0, 0, false};
constexpr Press ctrl_break{KeyAction::Break, 0, 0, false};
constexpr Press shift{KeyAction::None, 0, 0, false};

struct KeysCase {
    const char* what;
    std::vector<Press> presses;
    bool keys_up;                  // after them
    std::vector<uint16_t> typed;   // the key words the PC gets; 0xFFFF: Ctrl+Break
    const char* notice;            // after them, "" for none
};

TEST_F(WindowRules, F1ShowsTheKeysUntilAKeyThatDoesNothingElse) {
    const KeysCase cases[] = {
        {"F1", {f1}, true, {}, keys_notice},
        {"F1 again", {f1, f1}, false, {}, ""},
        {"F1 held", {f1, f1_held, f1_held}, true, {}, keys_notice},
        {"Esc puts them away, and the show goes on", {f1, esc}, false, {}, ""},
        {"then Esc ends it", {f1, esc, esc}, false, {0x011B}, ""},
        {"the repeats of the key that put them away", {f1, down, down_held, down_held}, false, {}, ""},
        {"a key after it", {f1, down, down_held, up}, false, {0x4800}, ""},
        {"a key held from before", {down, f1, down_held, down_held}, true, {0x5000}, keys_notice},
        {"a window key puts them away and acts", {f1, mute}, false, {}, "Sound off"},
        {"Ctrl+Break", {f1, ctrl_break}, true, {0xFFFF}, keys_notice},
        {"a lone modifier", {f1, shift}, true, {}, keys_notice},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.what);
        start({});
        for (const Press& p : c.presses) window_key(&host, {p.action, p.character, p.scan}, p.repeat);
        EXPECT_EQ(host.keys_up, c.keys_up);
        std::vector<uint16_t> typed;
        for (const HostInput& input : taken())
            typed.push_back(input.kind == HostInputKind::CtrlBreak ? 0xFFFF
                                                                   : static_cast<uint16_t>(input.scan << 8 | input.character));
        EXPECT_EQ(typed, c.typed);
        EXPECT_STREQ(notice_text(host.notices, g_script.now_us), c.notice);
        wait_until(50);
        ASSERT_FALSE(g_script.drawn.empty());
        EXPECT_EQ(g_script.drawn.back().notice, c.notice) << "the window draws it";
    }
}

std::vector<bool> g_keys_shown;
bool page_show_keys(bool shown) {
    g_keys_shown.push_back(shown);
    return true;
}

TEST_F(WindowRules, AnEnvironmentThatShowsTheKeysItselfIsToldToAndGetsNoNoticeOfThem) {
    WindowBackend own = scripted;
    own.show_keys = page_show_keys;
    g_keys_shown.clear();
    start({key(100, KeyAction::ShowKeys), key(200, KeyAction::Type)});
    host.backend = &own;
    window_wait(&host, own, 300 * ms, false);
    EXPECT_EQ(g_keys_shown, (std::vector<bool>{true, false}));
    EXPECT_TRUE(taken().empty()) << "the key that put them away is not typed";
    for (const Drawn& d : g_script.drawn) EXPECT_EQ(d.notice, "");
}

// The first draw that showed text, and the last one before it that did not.
struct NoticeDrawn {
    uint64_t first_us = host_forever;
    bool later_without = false;
};
NoticeDrawn when_drawn(const std::string& text) {
    NoticeDrawn seen;
    for (const Drawn& d : g_script.drawn) {
        if (d.notice == text && seen.first_us == host_forever) seen.first_us = d.at_us;
        if (d.notice != text && seen.first_us != host_forever) seen.later_without = true;
    }
    return seen;
}

TEST_F(WindowRules, AWaitForAKeyOnTheTextScreenSaysAfterItsTimeThatAKeyEndsIt) {
    struct Case {
        const char* what;
        uint8_t mode;
        bool forever;
        bool hint;
    };
    const Case cases[] = {
        {"the closing wait", 3, true, true},
        {"a timed wait on the text screen", 3, false, false},
        {"a wait in graphics", graphics_mode, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start({key(5000, KeyAction::Type)});
        g_screen.mode = c.mode;
        window_present(&host, g_screen);
        window_wait(&host, scripted, c.forever ? host_forever : 8000 * ms, true);
        EXPECT_EQ(g_script.now_us, 5000 * ms) << "a key ends the wait";
        NoticeDrawn hint = when_drawn(key_hint_notice);
        if (c.hint) {
            EXPECT_GE(hint.first_us, key_hint_us);
            EXPECT_LT(hint.first_us, key_hint_us + 100 * ms) << "drawn when due";
        } else {
            EXPECT_EQ(hint.first_us, host_forever);
        }
        EXPECT_STREQ(notice_text(host.notices, g_script.now_us), "") << "the key takes it away";
        EXPECT_EQ(taken().size(), 1u);
    }
    // F1 at the closing wait: the key that puts the keys away does not end
    // the wait, and the hint comes when it is due.
    start({key(1000, KeyAction::ShowKeys), key(2000, KeyAction::Type), key(5000, KeyAction::Type)});
    g_screen.mode = 3;
    window_present(&host, g_screen);
    window_wait(&host, scripted, host_forever, true);
    EXPECT_EQ(g_script.now_us, 5000 * ms) << "the key that put the keys away is not the key waited for";
    NoticeDrawn keys = when_drawn(keys_notice);
    EXPECT_EQ(keys.first_us, 1000 * ms);
    EXPECT_TRUE(keys.later_without);
    EXPECT_GE(when_drawn(key_hint_notice).first_us, key_hint_us);
    EXPECT_EQ(taken().size(), 1u);
}

std::vector<WindowEnd> g_ends;
void note_end(const WindowEnd& end) {
    g_ends.push_back(end);
}
bool scripted_window_size(int* w, int* h) {
    if (g_script.full_screen) return false;
    *w = g_script.inside.w;
    *h = g_script.inside.h;
    return true;
}

TEST_F(WindowRules, TheWindowsEndTellsItsSizeBeforeFullScreenItsSoundAndScaling) {
    WindowBackend sized = scripted;
    sized.window_size = scripted_window_size;
    struct Case {
        const char* what;
        bool full_at_start;
        std::vector<ScriptEvent> events;
        int w, h;  // told at the end
        bool full, muted;
    };
    const Case cases[] = {
        {"as opened", false, {}, 800, 600, false, false},
        {"resized, then full screen and sound off", false,
         {key(100, KeyAction::ToggleFullscreen), key(200, KeyAction::ToggleMute)}, 900, 675, true, true},
        {"full screen and back", false,
         {key(100, KeyAction::ToggleFullscreen), key(200, KeyAction::ToggleFullscreen)}, 900, 675, false, false},
        {"started in full screen", true, {}, 800, 600, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowSettings settings;
        settings.window_width = 800;
        settings.window_height = 600;
        settings.fullscreen = c.full_at_start;
        settings.scale = ScaleMode::Integer;
        start(c.events, settings);
        host.backend = &sized;
        host.ended = note_end;
        g_ends.clear();
        if (!c.events.empty()) g_script.inside.w = 900, g_script.inside.h = 675;
        window_wait(&host, sized, 300 * ms, false);
        // In full screen the window is as large as the desktop.
        if (g_script.full_screen) g_script.inside = {0, 0, 1024, 768};
        window_leave(&host);
        window_leave(&host);
        ASSERT_EQ(g_ends.size(), 1u) << "told once";
        EXPECT_EQ(g_ends[0].window_width, c.w);
        EXPECT_EQ(g_ends[0].window_height, c.h);
        EXPECT_EQ(g_ends[0].fullscreen, c.full);
        EXPECT_EQ(g_ends[0].muted, c.muted);
        EXPECT_EQ(g_ends[0].scale, ScaleMode::Integer);
    }
    // A program that ends before its window opens tells nothing.
    host = WindowHost{};
    window_start(&host, WindowSettings{}, &sized);
    host.ended = note_end;
    g_ends.clear();
    window_leave(&host);
    EXPECT_TRUE(g_ends.empty());
}

}  // namespace
