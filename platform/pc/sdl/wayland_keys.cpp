// wayland_keys.cpp -- the seat's keyboard on Wayland, read by the host
// itself rather than by SDL.
//
// SDL 2.26 keeps its keymap badly: every keymap the compositor sends (and
// each virtual keyboard, an on-screen keyboard or a typing tool, brings
// one of its own) is compiled over the last without letting it go, and the
// keys of a keymap without layout names are looked up in the layout last
// named by the modifiers event, which may be one the new keymap lacks: the
// lookup then reads past the key's layouts and can end the program.  So
// the wl_keyboard that SDL asks for is handed SDL's listener only for where
// the keyboard's focus is (enter and leave); its keymaps, keys and
// modifiers come here, to a keymap and key state of our own, and each
// press, release and repeat goes to SDL's event queue as the key event SDL
// would have made, with SDL's name of the key and the modifiers.
//
// SDL adds its listener through libwayland-client's wl_proxy_add_listener,
// which the program defines over the library's (the link exports it), so
// that the keyboard's listener can be chosen here.
#include "platform/pc/sdl/wayland_keys.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/pc/sdl/sdl_host.h"

namespace {

struct KeysymKey {
    xkb_keysym_t keysym;
    SDL_Keycode key;
};

// The keysyms of the first level of the keys a PC has, but for the
// printable ones, which SDL names by their character.  The keypad's keys
// are named by their place, whatever Num Lock makes of them.
constexpr KeysymKey keysym_keys[] = {
    {XKB_KEY_Escape, SDLK_ESCAPE},       {XKB_KEY_Return, SDLK_RETURN},       {XKB_KEY_BackSpace, SDLK_BACKSPACE},
    {XKB_KEY_Tab, SDLK_TAB},             {XKB_KEY_ISO_Left_Tab, SDLK_TAB},    {XKB_KEY_F1, SDLK_F1},
    {XKB_KEY_F2, SDLK_F2},               {XKB_KEY_F3, SDLK_F3},               {XKB_KEY_F4, SDLK_F4},
    {XKB_KEY_F5, SDLK_F5},               {XKB_KEY_F6, SDLK_F6},               {XKB_KEY_F7, SDLK_F7},
    {XKB_KEY_F8, SDLK_F8},               {XKB_KEY_F9, SDLK_F9},               {XKB_KEY_F10, SDLK_F10},
    {XKB_KEY_F11, SDLK_F11},             {XKB_KEY_F12, SDLK_F12},             {XKB_KEY_Home, SDLK_HOME},
    {XKB_KEY_Up, SDLK_UP},               {XKB_KEY_Prior, SDLK_PAGEUP},        {XKB_KEY_Left, SDLK_LEFT},
    {XKB_KEY_Right, SDLK_RIGHT},         {XKB_KEY_End, SDLK_END},             {XKB_KEY_Down, SDLK_DOWN},
    {XKB_KEY_Next, SDLK_PAGEDOWN},       {XKB_KEY_Insert, SDLK_INSERT},       {XKB_KEY_Delete, SDLK_DELETE},
    {XKB_KEY_Pause, SDLK_PAUSE},         {XKB_KEY_Break, SDLK_PAUSE},         {XKB_KEY_KP_Divide, SDLK_KP_DIVIDE},
    {XKB_KEY_KP_Multiply, SDLK_KP_MULTIPLY}, {XKB_KEY_KP_Subtract, SDLK_KP_MINUS}, {XKB_KEY_KP_Add, SDLK_KP_PLUS},
    {XKB_KEY_KP_Enter, SDLK_KP_ENTER},   {XKB_KEY_KP_0, SDLK_KP_0},           {XKB_KEY_KP_Insert, SDLK_KP_0},
    {XKB_KEY_KP_1, SDLK_KP_1},           {XKB_KEY_KP_End, SDLK_KP_1},         {XKB_KEY_KP_2, SDLK_KP_2},
    {XKB_KEY_KP_Down, SDLK_KP_2},        {XKB_KEY_KP_3, SDLK_KP_3},           {XKB_KEY_KP_Next, SDLK_KP_3},
    {XKB_KEY_KP_4, SDLK_KP_4},           {XKB_KEY_KP_Left, SDLK_KP_4},        {XKB_KEY_KP_5, SDLK_KP_5},
    {XKB_KEY_KP_Begin, SDLK_KP_5},       {XKB_KEY_KP_6, SDLK_KP_6},           {XKB_KEY_KP_Right, SDLK_KP_6},
    {XKB_KEY_KP_7, SDLK_KP_7},           {XKB_KEY_KP_Home, SDLK_KP_7},        {XKB_KEY_KP_8, SDLK_KP_8},
    {XKB_KEY_KP_Up, SDLK_KP_8},          {XKB_KEY_KP_9, SDLK_KP_9},           {XKB_KEY_KP_Prior, SDLK_KP_9},
    {XKB_KEY_KP_Decimal, SDLK_KP_PERIOD}, {XKB_KEY_KP_Delete, SDLK_KP_PERIOD}, {XKB_KEY_Shift_L, SDLK_LSHIFT},
    {XKB_KEY_Shift_R, SDLK_RSHIFT},      {XKB_KEY_Control_L, SDLK_LCTRL},     {XKB_KEY_Control_R, SDLK_RCTRL},
    {XKB_KEY_Alt_L, SDLK_LALT},          {XKB_KEY_Alt_R, SDLK_RALT},          {XKB_KEY_Caps_Lock, SDLK_CAPSLOCK},
    {XKB_KEY_Num_Lock, SDLK_NUMLOCKCLEAR},
};

using AddListener = int (*)(wl_proxy*, void (**)(void), void*);

struct Keyboard {
    wl_keyboard* keyboard;  // SDL's, or nullptr before SDL asked for one
    const wl_keyboard_listener* sdl_listener;
    void* sdl_data;
    xkb_context* context;
    xkb_keymap* keymap;  // nullptr until one compiled
    xkb_state* state;
    // Repeats, as the compositor asks for them: 0 per second for none.
    int32_t repeat_rate;
    int32_t repeat_delay_ms;
    xkb_keycode_t held;  // the key that repeats, 0 for none
    uint64_t next_repeat_us;
};
Keyboard g_keyboard = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 25, 600, 0, 0};

uint16_t modifier_state() {
    xkb_state* state = g_keyboard.state;
    auto active = [state](const char* name) {
        return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    uint16_t mod = KMOD_NONE;
    if (active(XKB_MOD_NAME_SHIFT)) mod |= KMOD_LSHIFT;
    if (active(XKB_MOD_NAME_CTRL)) mod |= KMOD_LCTRL;
    if (active(XKB_MOD_NAME_ALT)) mod |= KMOD_LALT;
    if (active(XKB_MOD_NAME_LOGO)) mod |= KMOD_LGUI;
    if (active(XKB_MOD_NAME_CAPS)) mod |= KMOD_CAPS;
    if (active(XKB_MOD_NAME_NUM)) mod |= KMOD_NUM;
    return mod;
}

// The key as SDL names it: its keysym on the first level of the layout in
// effect.
SDL_Keycode key_name(xkb_keycode_t code) {
    Keyboard& k = g_keyboard;
    xkb_layout_index_t layout = xkb_state_key_get_layout(k.state, code);
    if (layout == XKB_LAYOUT_INVALID) return SDLK_UNKNOWN;
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(k.keymap, code, layout, 0, &syms) < 1) return SDLK_UNKNOWN;
    return sdl_key_from_keysym(syms[0]);
}

void send_key(xkb_keycode_t code, bool pressed, bool repeat) {
    SDL_Keycode key = key_name(code);
    if (key == SDLK_UNKNOWN) return;
    SDL_Event event{};
    event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.timestamp = SDL_GetTicks();
    event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = modifier_state();
    SDL_Window* focus = SDL_GetKeyboardFocus();
    event.key.windowID = focus != nullptr ? SDL_GetWindowID(focus) : 0;
    SDL_PushEvent(&event);
}

void forget_keymap() {
    Keyboard& k = g_keyboard;
    if (k.state != nullptr) xkb_state_unref(k.state);
    if (k.keymap != nullptr) xkb_keymap_unref(k.keymap);
    k.state = nullptr;
    k.keymap = nullptr;
    k.held = 0;
}

void on_keymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    Keyboard& k = g_keyboard;
    forget_keymap();
    void* text = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)
                                                           : MAP_FAILED;
    close(fd);
    if (text == MAP_FAILED) return;
    if (k.context == nullptr) k.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // The text may end in a zero byte, which is not the keymap's.
    size_t length = strnlen(static_cast<const char*>(text), size);
    if (k.context != nullptr)
        k.keymap = xkb_keymap_new_from_buffer(k.context, static_cast<const char*>(text), length,
                                              XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (k.keymap != nullptr) k.state = xkb_state_new(k.keymap);
    if (k.state == nullptr) forget_keymap();
}

// SDL takes the focus; the keys held as it comes are not pressed in the
// window.
void on_enter(void*, wl_keyboard* keyboard, uint32_t serial, wl_surface* surface, wl_array*) {
    Keyboard& k = g_keyboard;
    k.held = 0;
    wl_array none;
    wl_array_init(&none);
    k.sdl_listener->enter(k.sdl_data, keyboard, serial, surface, &none);
}

void on_leave(void*, wl_keyboard* keyboard, uint32_t serial, wl_surface* surface) {
    Keyboard& k = g_keyboard;
    k.held = 0;
    k.sdl_listener->leave(k.sdl_data, keyboard, serial, surface);
}

void on_key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    Keyboard& k = g_keyboard;
    if (k.state == nullptr) return;
    // Wayland's key numbers are the kernel's; the keymap's are 8 above.
    xkb_keycode_t code = key + 8;
    bool pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    send_key(code, pressed, false);
    if (pressed && k.repeat_rate > 0 && xkb_keymap_key_repeats(k.keymap, code)) {
        k.held = code;
        k.next_repeat_us = clock_now_us() + static_cast<uint64_t>(k.repeat_delay_ms) * 1000;
    } else if (!pressed && code == k.held) {
        k.held = 0;
    }
}

void on_modifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                  uint32_t group) {
    if (g_keyboard.state != nullptr) xkb_state_update_mask(g_keyboard.state, depressed, latched, locked, 0, 0, group);
}

void on_repeat_info(void*, wl_keyboard*, int32_t rate, int32_t delay) {
    Keyboard& k = g_keyboard;
    k.repeat_rate = rate > 0 ? (rate < 1000 ? rate : 1000) : 0;
    k.repeat_delay_ms = delay > 0 ? delay : 0;
    if (k.repeat_rate == 0) k.held = 0;
}

const wl_keyboard_listener our_listener = {on_keymap, on_enter, on_leave, on_key, on_modifiers, on_repeat_info};

AddListener library_add_listener() {
    static AddListener add = reinterpret_cast<AddListener>(dlsym(RTLD_NEXT, "wl_proxy_add_listener"));
    if (add == nullptr) abort();
    return add;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int wl_proxy_add_listener(wl_proxy* proxy,
                                                                            void (**implementation)(void),
                                                                            void* data) {
    if (strcmp(wl_proxy_get_class(proxy), wl_keyboard_interface.name) != 0)
        return library_add_listener()(proxy, implementation, data);
    // A seat whose keyboard comes back gives SDL a new wl_keyboard.
    Keyboard& k = g_keyboard;
    forget_keymap();
    k.keyboard = reinterpret_cast<wl_keyboard*>(proxy);
    k.sdl_listener = reinterpret_cast<const wl_keyboard_listener*>(implementation);
    k.sdl_data = data;
    auto* ours = reinterpret_cast<void (**)(void)>(const_cast<wl_keyboard_listener*>(&our_listener));
    return library_add_listener()(proxy, ours, nullptr);
}

SDL_Keycode sdl_key_from_keysym(uint32_t keysym) {
    if (keysym >= 'A' && keysym <= 'Z') return static_cast<SDL_Keycode>(keysym - 'A' + 'a');
    if (keysym >= 0x20 && keysym <= 0x7e) return static_cast<SDL_Keycode>(keysym);
    for (const KeysymKey& key : keysym_keys)
        if (key.keysym == keysym) return key.key;
    return SDLK_UNKNOWN;
}

bool wayland_keys_repeat(uint64_t now_us, uint64_t* next_us) {
    Keyboard& k = g_keyboard;
    if (k.held == 0 || k.state == nullptr) return false;
    bool sent = false;
    uint64_t interval_us = 1000000 / static_cast<uint64_t>(k.repeat_rate);
    // A program that was away for long gets one repeat, not all it missed.
    if (now_us >= k.next_repeat_us) {
        send_key(k.held, true, true);
        sent = true;
        k.next_repeat_us = k.next_repeat_us + interval_us > now_us ? k.next_repeat_us + interval_us
                                                                   : now_us + interval_us;
    }
    if (k.next_repeat_us < *next_us) *next_us = k.next_repeat_us;
    return sent;
}
