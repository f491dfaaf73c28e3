// term_keys_test.cpp -- a terminal's bytes as the PC's keys: the keys of
// the show and the window's own in the forms terminals send them, Esc
// told apart from the sequences that begin with it, and the bytes that
// are no key.
#include <gtest/gtest.h>

#include <string>

#include "platform/pc/term/term_keys.h"

namespace {

struct KeyCase {
    const char* what;
    std::string bytes;
    size_t used;
    KeyAction action;
    uint8_t character, scan;
};

BiosKey read(const std::string& bytes, bool more_may_come, size_t* used) {
    BiosKey key{};
    *used = read_terminal_key(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), more_may_come, &key);
    return key;
}

TEST(TerminalKeys, SequencesAndCharacters) {
    const KeyCase cases[] = {
        {"Up", "\x1b[A", 3, KeyAction::Type, 0, 0x48},
        {"Down", "\x1b[B", 3, KeyAction::Type, 0, 0x50},
        {"Right", "\x1b[C", 3, KeyAction::Type, 0, 0x4D},
        {"Left", "\x1b[D", 3, KeyAction::Type, 0, 0x4B},
        {"Up in cursor-key mode", "\x1bOA", 3, KeyAction::Type, 0, 0x48},
        {"Ctrl+Right", "\x1b[1;5C", 6, KeyAction::Type, 0, 0x74},
        {"Ctrl+E", "\x05", 1, KeyAction::Type, 0x05, 0x12},
        {"Ctrl+X", "\x18", 1, KeyAction::Type, 0x18, 0x2D},
        {"Ctrl+S", "\x13", 1, KeyAction::Type, 0x13, 0x1F},
        {"Ctrl+D", "\x04", 1, KeyAction::Type, 0x04, 0x20},
        {"a", "a", 1, KeyAction::Type, 'a', 0x1E},
        {"Shift+A", "A", 1, KeyAction::Type, 'A', 0x1E},
        {"!", "!", 1, KeyAction::Type, '!', 0x02},
        {"Enter", "\r", 1, KeyAction::Type, 0x0D, 0x1C},
        {"Backspace", "\x7f", 1, KeyAction::Type, 0x08, 0x0E},
        {"Delete", "\x1b[3~", 4, KeyAction::Type, 0, 0x53},
        {"F1 shows the keys", "\x1bOP", 3, KeyAction::ShowKeys, 0, 0},
        {"Shift+F1 is the PC's", "\x1b[1;2P", 6, KeyAction::Type, 0, 0x54},
        {"Ctrl+C is Ctrl-Break", "\x03", 1, KeyAction::Break, 0, 0},
        {"Alt+P pauses", "\x1bp", 2, KeyAction::TogglePause, 0, 0},
        {"Alt+M mutes", "\x1bm", 2, KeyAction::ToggleMute, 0, 0},
        {"Ctrl+F8 mutes", "\x1b[19;5~", 7, KeyAction::ToggleMute, 0, 0},
        {"Ctrl+F5 is a screenshot", "\x1b[15;5~", 7, KeyAction::Capture, 0, 0},
        {"Alt+Enter", "\x1b\r", 2, KeyAction::ToggleFullscreen, 0, 0},
        {"Alt+x", "\x1bx", 2, KeyAction::Type, 0, 0x2D},
        {"Esc before a sequence is Esc", "\x1b\x1b[A", 1, KeyAction::Type, 0x1B, 0x01},
        {"a terminal's answer is no key", "\x1b[?62;4c", 8, KeyAction::None, 0, 0},
        {"a kitty answer is no key", "\x1b_Gi=31;OK\x1b\\", 12, KeyAction::None, 0, 0},
        {"an unknown sequence is no key", "\x1b[99~", 5, KeyAction::None, 0, 0},
        {"a character off the keyboard", "\xc3\xa9", 2, KeyAction::None, 0, 0},
    };
    for (const KeyCase& c : cases) {
        size_t used = 0;
        BiosKey key = read(c.bytes, true, &used);
        EXPECT_EQ(used, c.used) << c.what;
        EXPECT_EQ(key.action, c.action) << c.what;
        if (c.action == KeyAction::Type) {
            EXPECT_EQ(key.character, c.character) << c.what;
            EXPECT_EQ(key.scan, c.scan) << c.what;
        }
    }
}

TEST(TerminalKeys, EscWaitsForTheRestOfASequence) {
    // While more may come, the start of a sequence is left for later...
    const char* starts[] = {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\x1b_Gi=31", "\xc3"};
    for (const char* start : starts) {
        size_t used = 1;
        read(start, true, &used);
        EXPECT_EQ(used, 0u) << "taken too soon: " << start + 1;
    }
    // ... and once nothing more came a lone Esc is the Esc key.
    size_t used = 0;
    BiosKey key = read("\x1b", false, &used);
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(key.action, KeyAction::Type);
    EXPECT_EQ(key.character, 0x1B);
    EXPECT_EQ(key.scan, 0x01);
    // A sequence cut short is dropped whole, not typed as its characters.
    key = read("\x1b[1;5", false, &used);
    EXPECT_EQ(used, 5u);
    EXPECT_EQ(key.action, KeyAction::None);
}

TEST(TerminalKeys, KeysOneAfterAnother) {
    // Several keys in one read come out one by one, in order.
    std::string bytes = "\x1b[C\x1b[Ca\x1b";
    std::vector<uint8_t> scans;
    size_t at = 0;
    for (;;) {
        BiosKey key{};
        size_t used = read_terminal_key(reinterpret_cast<const uint8_t*>(bytes.data()) + at, bytes.size() - at,
                                        at + 1 < bytes.size(), &key);
        if (used == 0) break;
        at += used;
        scans.push_back(key.scan);
        if (at == bytes.size()) break;
    }
    EXPECT_EQ(scans, (std::vector<uint8_t>{0x4D, 0x4D, 0x1E, 0x01}));
}

}  // namespace
