// web_host_test.cpp -- the browser host's own logic, natively: the page's
// key events into BIOS keys, the same keys as the window's, and the screen
// as the canvas's RGBA bytes and the page's text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/pc/kit/picture.h"
#include "platform/pc/sdl/sdl_keys.h"
#include "platform/pc/web/dom_keys.h"
#include "platform/pc/web/web_picture.h"
#include "platform/platform.h"

namespace {

// One keyboard event as the browser reports it, with the key it must become. The character and
// scan are compared just for rows whose action is Type; the other rows leave them 0.
struct DomCase {
    const char* name;
    const char* code;
    const char* key;
    uint8_t modifiers;
    KeyAction action;
    uint8_t character;
    uint8_t scan;
};

constexpr KeyAction type = KeyAction::Type;

// Letters follow the character the layout gives, not the place of the key: KeyQ giving "a" expects
// scan 0x1E, while KeyQ giving "Q" expects 0x10. Only where key holds no usable letter does code
// decide, as with KeyW under Alt, which yields character 0 and scan 0x11. Ctrl with a letter
// expects the letter's number in the alphabet, so e is 5 and x is 24. Keypad 8 keeps scan 0x48 in
// both Num Lock states and only its character changes.
const DomCase dom_cases[] = {
    {"up", "ArrowUp", "ArrowUp", 0, type, 0, 0x48},
    {"down", "ArrowDown", "ArrowDown", 0, type, 0, 0x50},
    {"left", "ArrowLeft", "ArrowLeft", 0, type, 0, 0x4B},
    {"right", "ArrowRight", "ArrowRight", 0, type, 0, 0x4D},
    {"esc", "Escape", "Escape", 0, type, 27, 0x01},
    {"ctrl+e", "KeyE", "e", ModCtrl, type, 5, 0x12},
    {"ctrl+x", "KeyX", "x", ModCtrl, type, 24, 0x2D},
    {"ctrl+s", "KeyS", "s", ModCtrl, type, 19, 0x1F},
    {"ctrl+d", "KeyD", "d", ModCtrl, type, 4, 0x20},
    {"shift+q", "KeyQ", "Q", ModShift, type, 'Q', 0x10},
    {"caps lock m", "KeyM", "M", ModCapsLock, type, 'M', 0x32},
    // A French layout: the key in the place of Q gives an a.
    {"a where q is", "KeyQ", "a", 0, type, 'a', 0x1E},
    {"a letter by its place when the layout gives none", "KeyW", "\xe2\x88\x91", ModAlt, type, 0, 0x11},
    {"shift+1", "Digit1", "!", ModShift, type, '!', 0x02},
    {"space", "Space", " ", 0, type, ' ', 0x39},
    {"enter", "Enter", "Enter", 0, type, 13, 0x1C},
    {"keypad enter", "NumpadEnter", "Enter", 0, type, 13, 0x1C},
    {"equals", "Equal", "=", 0, type, '=', 0x0D},
    {"f1 shows the keys", "F1", "F1", 0, KeyAction::ShowKeys, 0, 0},
    {"shift+f1 is the PC's", "F1", "F1", ModShift, type, 0, 0x54},
    {"keypad 8 with Num Lock", "Numpad8", "8", ModNumLock, type, '8', 0x48},
    {"keypad 8 without", "Numpad8", "ArrowUp", 0, type, 0, 0x48},
    {"ctrl+pause", "Pause", "Cancel", ModCtrl, KeyAction::Break, 0, 0},
    {"pause alone", "Pause", "Pause", 0, KeyAction::None, 0, 0},
    {"alt+enter", "Enter", "Enter", ModAlt, KeyAction::ToggleFullscreen, 0, 0},
    {"a lone shift", "ShiftLeft", "Shift", ModShift, KeyAction::None, 0, 0},
    {"the menu key: no PC key", "ContextMenu", "ContextMenu", 0, KeyAction::None, 0, 0},
    {"an unidentified key", "", "Unidentified", 0, KeyAction::None, 0, 0},
    {"a code that only starts like a letter's", "KeyboardLayoutSelect", "Unidentified", 0, KeyAction::None, 0, 0},
};

TEST(WebHostKeys, KeyEventsWithModifiersBecomeBiosKeys) {
    for (const DomCase& c : dom_cases) {
        BiosKey key = translate_dom_key(c.code, c.key, c.modifiers);
        EXPECT_EQ(static_cast<int>(key.action), static_cast<int>(c.action)) << c.name;
        // For the other actions the host acts itself and no key reaches the program, so there is
        // no character or scan to compare.
        if (c.action != KeyAction::Type) continue;
        EXPECT_EQ(key.character, c.character) << c.name;
        EXPECT_EQ(key.scan, c.scan) << c.name;
    }
}

// Each flag is raised alone first, so that two arguments in the wrong order show up; the last call
// checks that the bits combine without displacing one another.
TEST(WebHostKeys, ModifierStateBecomesTheTableBits) {
    EXPECT_EQ(modifiers_from_dom(false, false, false, false, false), 0);
    EXPECT_EQ(modifiers_from_dom(true, false, false, false, false), ModShift);
    EXPECT_EQ(modifiers_from_dom(false, true, false, false, false), ModCtrl);
    EXPECT_EQ(modifiers_from_dom(false, false, true, false, false), ModAlt);
    EXPECT_EQ(modifiers_from_dom(false, false, false, true, false), ModCapsLock);
    EXPECT_EQ(modifiers_from_dom(false, false, false, false, true), ModNumLock);
    EXPECT_EQ(modifiers_from_dom(true, true, true, true, true), ModShift | ModCtrl | ModAlt | ModCapsLock | ModNumLock);
}

// Each key of a PC keyboard as the window and as the browser name it.
struct SameKey {
    SDL_Keycode sym;
    const char* code;
    // The text without modifiers, passed unchanged in every modifier state: Shift+1 arrives here
    // as "1", not as the "!" a browser would send.
    const char* key;
};

const SameKey same_keys[] = {
    {SDLK_ESCAPE, "Escape", "Escape"},   {SDLK_1, "Digit1", "1"},
    {SDLK_2, "Digit2", "2"},             {SDLK_6, "Digit6", "6"},
    {SDLK_0, "Digit0", "0"},             {SDLK_MINUS, "Minus", "-"},
    {SDLK_EQUALS, "Equal", "="},         {SDLK_BACKSPACE, "Backspace", "Backspace"},
    {SDLK_TAB, "Tab", "Tab"},            {SDLK_LEFTBRACKET, "BracketLeft", "["},
    {SDLK_RIGHTBRACKET, "BracketRight", "]"}, {SDLK_RETURN, "Enter", "Enter"},
    {SDLK_SEMICOLON, "Semicolon", ";"},  {SDLK_QUOTE, "Quote", "'"},
    {SDLK_BACKQUOTE, "Backquote", "`"},  {SDLK_BACKSLASH, "Backslash", "\\"},
    {SDLK_COMMA, "Comma", ","},          {SDLK_PERIOD, "Period", "."},
    {SDLK_SLASH, "Slash", "/"},          {SDLK_SPACE, "Space", " "},
    {SDLK_a, "KeyA", "a"},               {SDLK_e, "KeyE", "e"},
    {SDLK_m, "KeyM", "m"},               {SDLK_z, "KeyZ", "z"},
    {SDLK_F1, "F1", "F1"},               {SDLK_F10, "F10", "F10"},
    {SDLK_F11, "F11", "F11"},            {SDLK_F12, "F12", "F12"},
    {SDLK_HOME, "Home", "Home"},         {SDLK_UP, "ArrowUp", "ArrowUp"},
    {SDLK_PAGEUP, "PageUp", "PageUp"},   {SDLK_LEFT, "ArrowLeft", "ArrowLeft"},
    {SDLK_RIGHT, "ArrowRight", "ArrowRight"}, {SDLK_END, "End", "End"},
    {SDLK_DOWN, "ArrowDown", "ArrowDown"}, {SDLK_PAGEDOWN, "PageDown", "PageDown"},
    {SDLK_INSERT, "Insert", "Insert"},   {SDLK_DELETE, "Delete", "Delete"},
    {SDLK_PAUSE, "Pause", "Pause"},      {SDLK_KP_DIVIDE, "NumpadDivide", "/"},
    {SDLK_KP_MULTIPLY, "NumpadMultiply", "*"}, {SDLK_KP_MINUS, "NumpadSubtract", "-"},
    {SDLK_KP_PLUS, "NumpadAdd", "+"},    {SDLK_KP_ENTER, "NumpadEnter", "Enter"},
    {SDLK_KP_0, "Numpad0", "0"},         {SDLK_KP_5, "Numpad5", "5"},
    {SDLK_KP_8, "Numpad8", "8"},         {SDLK_KP_PERIOD, "NumpadDecimal", "."},
};

// One modifier state in the bits of each host, so that both translations can be asked the same
// question.
struct Modifiers {
    const char* name;
    uint16_t sdl;
    uint8_t dom;
};

// SDL has separate bits for the left and right keys, the browser side has one for both. The rows
// mix sides, such as KMOD_LSHIFT and KMOD_RSHIFT, which must both match ModShift.
const Modifiers modifier_states[] = {
    {"none", KMOD_NONE, 0},
    {"shift", KMOD_LSHIFT, ModShift},
    {"ctrl", KMOD_RCTRL, ModCtrl},
    {"alt", KMOD_LALT, ModAlt},
    {"caps lock", KMOD_CAPS, ModCapsLock},
    {"num lock", KMOD_NUM, ModNumLock},
    {"num lock and shift", KMOD_NUM | KMOD_RSHIFT, ModNumLock | ModShift},
    {"ctrl and shift", KMOD_LCTRL | KMOD_LSHIFT, ModCtrl | ModShift},
};

// Crosses each key with each modifier state and takes the window's translation as the expected
// value, so a change to either translator that the other does not share fails here.
TEST(WebHostKeys, EveryKeyTypesWhatTheWindowTypes) {
    for (const SameKey& k : same_keys) {
        for (const Modifiers& m : modifier_states) {
            BiosKey window = translate_sdl_key(k.sym, m.sdl);
            BiosKey browser = translate_dom_key(k.code, k.key, m.dom);
            std::string what = std::string(k.code) + " with " + m.name;
            EXPECT_EQ(static_cast<int>(browser.action), static_cast<int>(window.action)) << what;
            // Unlike the dom_cases test, this compares character and scan whatever the action is,
            // so both hosts must fill them alike even for keys that type nothing.
            EXPECT_EQ(browser.character, window.character) << what;
            EXPECT_EQ(browser.scan, window.scan) << what;
        }
        // Neither host leaves a key of the table out.
        EXPECT_NE(pc_key_from_dom(k.code, k.key), PcKey::None) << k.code;
        // Equality alone would also hold if both hosts gave None, which is why the check before it
        // is needed.
        EXPECT_EQ(pc_key_from_dom(k.code, k.key), pc_key_from_sdl(k.sym)) << k.code;
    }
}

// The screens are large: one of each per test, on the heap.
std::unique_ptr<PcScreen> blank_screen(uint8_t mode) {
    auto screen = std::make_unique<PcScreen>();
    screen->mode = mode;
    // Spaces in attribute 0x07, light grey on black, so cells a test does not set draw as plain
    // black and read as blanks.
    for (auto& row : screen->text)
        for (TextCell& cell : row) cell = {' ', 0x07};
    return screen;
}

// Widens a 6-bit DAC level to 8 bits, rounded to the nearest: 0 gives 0, 32 gives 8191 / 63 = 130,
// and 63 gives 255.
uint8_t widened(uint8_t v) {
    return static_cast<uint8_t>((v * 255 + 31) / 63);
}

TEST(WebHostPicture, Mode13hGoesThroughTheDacIntoRgbaBytes) {
    auto screen = blank_screen(graphics_mode);
    // The three channels run differently, so swapped channels show: entry 10 is red 10, green 70 %
    // 64 = 6, blue 53.
    for (int i = 0; i < 256; ++i) {
        screen->dac[i * 3] = static_cast<uint8_t>(i % 64);
        screen->dac[i * 3 + 1] = static_cast<uint8_t>((i * 7) % 64);
        screen->dac[i * 3 + 2] = static_cast<uint8_t>(63 - i % 64);
    }
    // Adding i / 320 shifts the pattern from row to row, so a picture with misplaced rows or
    // columns does not match by accident.
    for (int i = 0; i < frame_buffer_bytes; ++i) screen->frame_buffer[i] = static_cast<uint8_t>(i * 31 + i / 320);
    // The filler value makes a write past the end of the picture visible; the buffer is larger
    // than a mode 13h picture needs.
    std::vector<uint8_t> rgba(web_picture_bytes, 0x5A);
    WebPicture picture = draw_web_picture(*screen, true, rgba.data());
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 200);
    // Mismatches are counted rather than expected one by one, so a broken conversion reports one
    // failure instead of thousands.
    int wrong = 0;
    for (int i = 0; i < frame_buffer_bytes; ++i) {
        // Pixel 1 holds index 31, whose DAC levels 31, 25, 32 must come out as 125, 101, 130 with
        // alpha 255.
        const uint8_t* dac = &screen->dac[screen->frame_buffer[i] * 3];
        const uint8_t* p = &rgba[i * 4];
        if (p[0] != widened(dac[0]) || p[1] != widened(dac[1]) || p[2] != widened(dac[2]) || p[3] != 255) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    // Nothing beyond the picture is written.
    EXPECT_EQ(rgba[frame_buffer_bytes * 4], 0x5A);
}

// The RGBA bytes of pixel (x, y) of a text picture.
std::string pixel(const std::vector<uint8_t>& rgba, int x, int y) {
    // The row stride is text_width, so this reads text pictures only, not the 320-pixel ones.
    const uint8_t* p = &rgba[(y * text_width + x) * 4];
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", p[0], p[1], p[2], p[3]);
    return text;
}

TEST(WebHostPicture, TextCellsInTheFontAndTheirColoursAsRgbaBytes) {
    auto screen = blank_screen(text_mode);
    // The high four bits of the attribute are the background, 4, and the low four the foreground,
    // 14.
    screen->text[2][3] = {'A', 0x4E};  // yellow on red
    // The cursor is put far from the cells examined, so it cannot alter their pixels.
    screen->cursor_column = 70;
    screen->cursor_row = 20;
    std::vector<uint8_t> rgba(web_picture_bytes);
    WebPicture picture = draw_web_picture(*screen, false, rgba.data());
    ASSERT_EQ(picture.width, 80 * cell_width);
    ASSERT_EQ(picture.height, 25 * cell_height);
    int x0 = 3 * cell_width, y0 = 2 * cell_height;
    for (int line = 0; line < 16; ++line) {
        for (int x = 0; x < cell_width; ++x) {
            // The font has 8 pixels a line with the leftmost in the highest bit; columns of the
            // cell from 8 on must show the background for this letter.
            bool set = x < 8 && (vga_font[uint8_t('A')][line] & (0x80 >> x)) != 0;
            EXPECT_EQ(pixel(rgba, x0 + x, y0 + line), set ? "FFFF55FF" : "AA0000FF") << "line " << line << " x " << x;
        }
    }
    // The blank cells around it: black.
    EXPECT_EQ(pixel(rgba, x0 - 1, y0 + 8), "000000FF");
    // This is the first column of the next cell; with the pixel left of x0 it shows that the red
    // stays within its own cell.
    EXPECT_EQ(pixel(rgba, x0 + cell_width, y0 + 8), "000000FF");
}

// The expected text is 25 lines of 80 characters, each ended by a newline, so row r starts at r *
// 81; row 23 starts at 1863.
TEST(WebHostText, TheTextScreenAsLinesOfPrintableCharacters) {
    auto screen = blank_screen(text_mode);
    const std::string message = "Graphic animation....";
    for (size_t i = 0; i < message.size(); ++i) screen->text[23][i] = {static_cast<uint8_t>(message[i]), 0x07};
    // This cell and the full block must both come out as spaces, which keeps the columns aligned;
    // the first line is therefore expected blank.
    screen->text[0][0] = {0x01, 0x07};    // a face in the font, not ASCII
    screen->text[0][79] = {0xDB, 0x07};   // a full block
    // The tilde, 0x7E, is the last printable ASCII character and must survive.
    screen->text[24][5] = {'~', 0x07};
    char text[web_text_bytes];
    write_web_text(*screen, text);
    std::string all(text);
    // Asserted, not just expected, because substr throws when its start lies beyond the end of a
    // shorter text. The length also shows that the text is terminated right after the last
    // newline.
    ASSERT_EQ(all.size(), static_cast<size_t>(25 * 81));
    std::string blank(80, ' ');
    EXPECT_EQ(all.substr(0, 81), blank + "\n");
    EXPECT_EQ(all.substr(23 * 81, 81), message + std::string(80 - message.size(), ' ') + "\n");
    EXPECT_EQ(all.substr(24 * 81, 81), std::string(5, ' ') + "~" + std::string(74, ' ') + "\n");
    for (int row = 1; row < 23; ++row) EXPECT_EQ(all.substr(row * 81, 81), blank + "\n") << "row " << row + 1;
}

}  // namespace
