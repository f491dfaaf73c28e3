// win32_keys.cpp -- Windows' scan codes onto the PC's keys.  Windows
// reports the scan codes of the PC keyboard itself (set 1), the keys that
// the AT keyboard added (the arrows and the block above them, the keypad's
// Enter and /) with the extended flag.
#include "platform/pc/win32/win32_keys.h"

namespace {

struct ScanKey {
    uint8_t scan;
    PcKey key;
};

// The keys without the extended flag.
constexpr ScanKey plain_keys[] = {
    {0x01, PcKey::Escape},    {0x02, PcKey::Digit1},       {0x03, PcKey::Digit2},        {0x04, PcKey::Digit3},
    {0x05, PcKey::Digit4},    {0x06, PcKey::Digit5},       {0x07, PcKey::Digit6},        {0x08, PcKey::Digit7},
    {0x09, PcKey::Digit8},    {0x0A, PcKey::Digit9},       {0x0B, PcKey::Digit0},        {0x0C, PcKey::Minus},
    {0x0D, PcKey::Equals},    {0x0E, PcKey::Backspace},    {0x0F, PcKey::Tab},           {0x10, PcKey::Q},
    {0x11, PcKey::W},         {0x12, PcKey::E},            {0x13, PcKey::R},             {0x14, PcKey::T},
    {0x15, PcKey::Y},         {0x16, PcKey::U},            {0x17, PcKey::I},             {0x18, PcKey::O},
    {0x19, PcKey::P},         {0x1A, PcKey::LeftBracket},  {0x1B, PcKey::RightBracket},  {0x1C, PcKey::Enter},
    {0x1E, PcKey::A},         {0x1F, PcKey::S},            {0x20, PcKey::D},             {0x21, PcKey::F},
    {0x22, PcKey::G},         {0x23, PcKey::H},            {0x24, PcKey::J},             {0x25, PcKey::K},
    {0x26, PcKey::L},         {0x27, PcKey::Semicolon},    {0x28, PcKey::Quote},         {0x29, PcKey::Backquote},
    {0x2B, PcKey::Backslash}, {0x2C, PcKey::Z},            {0x2D, PcKey::X},             {0x2E, PcKey::C},
    {0x2F, PcKey::V},         {0x30, PcKey::B},            {0x31, PcKey::N},             {0x32, PcKey::M},
    {0x33, PcKey::Comma},     {0x34, PcKey::Period},       {0x35, PcKey::Slash},         {0x37, PcKey::KeypadMultiply},
    {0x39, PcKey::Space},     {0x3B, PcKey::F1},           {0x3C, PcKey::F2},            {0x3D, PcKey::F3},
    {0x3E, PcKey::F4},        {0x3F, PcKey::F5},           {0x40, PcKey::F6},            {0x41, PcKey::F7},
    {0x42, PcKey::F8},        {0x43, PcKey::F9},           {0x44, PcKey::F10},           {0x45, PcKey::Pause},
    {0x47, PcKey::Keypad7},   {0x48, PcKey::Keypad8},      {0x49, PcKey::Keypad9},       {0x4A, PcKey::KeypadMinus},
    {0x4B, PcKey::Keypad4},   {0x4C, PcKey::Keypad5},      {0x4D, PcKey::Keypad6},       {0x4E, PcKey::KeypadPlus},
    {0x4F, PcKey::Keypad1},   {0x50, PcKey::Keypad2},      {0x51, PcKey::Keypad3},       {0x52, PcKey::Keypad0},
    {0x53, PcKey::KeypadPeriod}, {0x57, PcKey::F11},           {0x58, PcKey::F12},
};

// The keys with it.  0x45 extended is Num Lock, which is no key of ours;
// 0x46 extended is Ctrl+Pause, which Windows sends as Break.
constexpr ScanKey extended_keys[] = {
    {0x1C, PcKey::KeypadEnter}, {0x35, PcKey::KeypadDivide}, {0x46, PcKey::Pause},  {0x47, PcKey::Home},
    {0x48, PcKey::Up},          {0x49, PcKey::PageUp},       {0x4B, PcKey::Left},   {0x4D, PcKey::Right},
    {0x4F, PcKey::End},         {0x50, PcKey::Down},         {0x51, PcKey::PageDown}, {0x52, PcKey::Insert},
    {0x53, PcKey::Delete},
};

template <typename Table>
PcKey find(const Table& table, uint8_t scan) {
    for (const ScanKey& entry : table)
        if (entry.scan == scan) return entry.key;
    return PcKey::None;
}

}  // namespace

PcKey pc_key_from_win32(uint8_t scan, bool extended, uint8_t virtual_key) {
    if (virtual_key == win32_vk_pause || virtual_key == win32_vk_cancel) return PcKey::Pause;
    return extended ? find(extended_keys, scan) : find(plain_keys, scan);
}

BiosKey translate_win32_key(uint8_t scan, bool extended, uint8_t virtual_key, uint8_t modifiers) {
    return translate_key(pc_key_from_win32(scan, extended, virtual_key), modifiers);
}
