// win32_keys_test.cpp -- the Windows host's key messages on the shared key
// table: scan codes with and without the extended flag, the virtual keys
// of Pause, and what the table makes of them with the modifiers.
#include <gtest/gtest.h>

#include "platform/pc/win32/win32_keys.h"

namespace {

constexpr uint8_t vk_other = 0x41;  // what the virtual key is does not matter but for Pause
constexpr uint8_t vk_numlock = 0x90;

struct ScanCase {
    uint8_t scan;
    bool extended;
    uint8_t virtual_key;
    PcKey key;
};

TEST(Win32Keys, ScanCodesAreThePcKeys) {
    // The AT keyboard's keys carry the extended flag; the same scan codes
    // without it are the keypad's, and the Enter and / of the keypad are
    // the main ones' codes with it.
    constexpr ScanCase cases[] = {
        {0x01, false, vk_other, PcKey::Escape},       {0x48, true, vk_other, PcKey::Up},
        {0x50, true, vk_other, PcKey::Down},          {0x4B, true, vk_other, PcKey::Left},
        {0x4D, true, vk_other, PcKey::Right},         {0x48, false, vk_other, PcKey::Keypad8},
        {0x4B, false, vk_other, PcKey::Keypad4},      {0x53, true, vk_other, PcKey::Delete},
        {0x53, false, vk_other, PcKey::KeypadPeriod}, {0x1C, false, vk_other, PcKey::Enter},
        {0x1C, true, vk_other, PcKey::KeypadEnter},   {0x35, false, vk_other, PcKey::Slash},
        {0x35, true, vk_other, PcKey::KeypadDivide},  {0x10, false, vk_other, PcKey::Q},
        {0x2C, false, vk_other, PcKey::Z},            {0x1E, false, vk_other, PcKey::A},
        {0x3F, false, vk_other, PcKey::F5},           {0x42, false, vk_other, PcKey::F8},
        {0x57, false, vk_other, PcKey::F11},          {0x58, false, vk_other, PcKey::F12},
        {0x39, false, vk_other, PcKey::Space},        {0x29, false, vk_other, PcKey::Backquote},
        // Pause alone, and as Ctrl gives it (Break, 0x46 extended); Num Lock
        // shares Pause's scan code with the flag and is no key of ours.
        {0x45, false, win32_vk_pause, PcKey::Pause},  {0x46, true, win32_vk_cancel, PcKey::Pause},
        {0x45, true, vk_numlock, PcKey::None},        {0x1D, false, vk_other, PcKey::None},
        {0x2A, false, vk_other, PcKey::None},         {0x38, true, vk_other, PcKey::None},
    };
    for (const ScanCase& c : cases)
        EXPECT_EQ(pc_key_from_win32(c.scan, c.extended, c.virtual_key), c.key)
            << "scan " << int(c.scan) << (c.extended ? " extended" : "");
}

TEST(Win32Keys, TheTableDecidesWhatAPressDoes) {
    BiosKey up = translate_win32_key(0x48, true, vk_other, 0);
    EXPECT_EQ(up.action, KeyAction::Type);
    EXPECT_EQ(up.scan, 0x48);
    EXPECT_EQ(up.character, 0);
    // The keypad's 8 is a digit with Num Lock on, the arrow without.
    EXPECT_EQ(translate_win32_key(0x48, false, vk_other, ModNumLock).character, '8');
    EXPECT_EQ(translate_win32_key(0x48, false, vk_other, 0).scan, 0x48);
    BiosKey ctrl_e = translate_win32_key(0x12, false, vk_other, ModCtrl);
    EXPECT_EQ(ctrl_e.action, KeyAction::Type);
    EXPECT_EQ(ctrl_e.character, 0x05);
    EXPECT_EQ(translate_win32_key(0x01, false, vk_other, 0).character, escape_character);
    EXPECT_EQ(translate_win32_key(0x46, true, win32_vk_cancel, ModCtrl).action, KeyAction::Break);
    EXPECT_EQ(translate_win32_key(0x1C, false, vk_other, ModAlt).action, KeyAction::ToggleFullscreen);
    EXPECT_EQ(translate_win32_key(0x3F, false, vk_other, ModCtrl).action, KeyAction::Capture);
    EXPECT_EQ(translate_win32_key(0x45, false, win32_vk_pause, ModAlt).action, KeyAction::TogglePause);
    EXPECT_EQ(translate_win32_key(0x19, false, vk_other, ModAlt).action, KeyAction::TogglePause);
    EXPECT_EQ(translate_win32_key(0x42, false, vk_other, ModCtrl).action, KeyAction::ToggleMute);
    EXPECT_EQ(translate_win32_key(0x32, false, vk_other, ModAlt).action, KeyAction::ToggleMute);
    EXPECT_EQ(translate_win32_key(0x45, true, vk_numlock, 0).action, KeyAction::None);
}

}  // namespace
