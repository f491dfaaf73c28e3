// window_host.cpp -- the window's rules over a backend: the clock, the
// waits and the pause, the keys, the sound, the notices, the pointer, and
// the window fitted to the desktop.
#include "platform/pc/kit/window_host.h"

#include <stdio.h>
#include <string.h>

#include "platform/pc/kit/view.h"

namespace {

constexpr const char* default_name = "anim";

uint64_t now(const WindowHost& host) {
    return host.backend->now_us();
}

// The speaker sounds what the PC asks for unless the sound is off or the
// show paused; an environment that keeps the sound itself is told the
// PC's own tone.
void sound(WindowHost* host) {
    bool held = host->backend->toggle_mute == nullptr && (host->muted || host->paused);
    host->backend->tone(held ? 0 : host->pc_divisor);
}

void show_title(WindowHost* host) {
    if (host->backend->set_title == nullptr || !host->open) return;
    char title[most_notice_characters + 16];
    snprintf(title, sizeof title, host->paused ? "%s (paused)" : "%s", window_name(*host));
    host->backend->set_title(title);
}

void set_paused(WindowHost* host, bool paused) {
    if (paused == host->paused || !host->open) return;
    host->paused = paused;
    show_title(host);
    notice_paused(&host->notices, paused);
    sound(host);
    if (host->backend->paused != nullptr) host->backend->paused(paused);
}

// --- the pointer: out of the way of the picture while it rests, at once in
// full screen and after a few seconds in a window, and back as soon as it
// moves.  A window that moves or grows under a pointer that stays where it
// is (going to full screen, for one) brings moves too, so a hidden pointer
// comes back only when its place on the desktop has changed.

void show_pointer(WindowHost* host, bool shown) {
    if (shown != host->pointer.hidden) return;
    host->backend->show_pointer(shown);
    host->pointer.hidden = !shown;
}

void note_pointer_place(WindowHost* host) {
    if (host->backend->pointer_place != nullptr) host->backend->pointer_place(&host->pointer.x, &host->pointer.y);
}

void pointer_changed(WindowHost* host, bool full_screen, uint64_t at_us, bool show_outside_full_screen) {
    if (host->backend->show_pointer == nullptr) return;
    host->pointer.moved_us = at_us;
    note_pointer_place(host);
    if (full_screen)
        show_pointer(host, false);
    else if (show_outside_full_screen)
        show_pointer(host, true);
}

}  // namespace

void window_pointer_rest(WindowHost* host, uint64_t at_us) {
    // at_us may be from before the last move was seen.
    if (host->backend->show_pointer == nullptr || host->pointer.hidden ||
        at_us < host->pointer.moved_us + host->settings.pointer_rest_us)
        return;
    note_pointer_place(host);
    show_pointer(host, false);
}

namespace {

// --- the window on the desktop.

void open_window(WindowHost* host) {
    const WindowBackend& backend = *host->backend;
    if (backend.prepare != nullptr) backend.prepare();
    int w = host->settings.window_width, h = host->settings.window_height;
    bool centred = false;
    if (backend.fit_opening != nullptr) backend.fit_opening(host, &w, &h, &centred);
    backend.open(host, window_name(*host), w, h, centred, host->settings.fullscreen);
    host->opened_us = now(*host);
    host->open = true;
    host->full_screen = host->settings.fullscreen;
    host->windowed_w = w;
    host->windowed_h = h;
    pointer_changed(host, host->settings.fullscreen, host->opened_us, false);
}

}  // namespace

// --- the pictures.

void window_draw(WindowHost* host) {
    uint64_t at = now(*host);
    bool phase = cursor_phase(at);
    const char* notice = notice_text(host->notices, at);
    WindowDraw picture{host->pacing.screen, phase, notice, host->settings.scale, host->redraw_all, host->resend_all};
    bool first = !host->pacing.drawn_once;
    if (host->backend->draw(picture)) {
        notice_copy(host->notice_shown, notice);
        host->redraw_all = false;
        host->resend_all = false;
    }
    paced_drawn(&host->pacing, phase, now(*host));
    if (first && host->backend->first_drawn != nullptr) host->backend->first_drawn();
}

namespace {

// Whether the notice to show is not the one the window shows.
bool notice_due(const WindowHost& host, uint64_t at_us) {
    return strcmp(notice_text(host.notices, at_us), host.notice_shown) != 0;
}

}  // namespace

bool window_draw_if_due(WindowHost* host, uint64_t at_us) {
    if (!host->open) return false;
    if (!host->frame_fitted) host->frame_fitted = host->backend->fit_frame == nullptr || host->backend->fit_frame(host, at_us);
    if (!(draw_due(host->pacing, at_us) || notice_due(*host, at_us))) return false;
    window_draw(host);
    return true;
}

uint64_t window_wake(const WindowHost& host, uint64_t at_us, uint64_t wake_us) {
    if (!host.open) return wake_us;
    uint64_t wake = paced_wake(host.pacing, at_us, wake_us);
    uint64_t notice = notice_change_us(host.notices, at_us);
    return notice < wake ? notice : wake;
}

uint64_t window_pointer_wake(const WindowHost& host, uint64_t at_us, uint64_t wake_us) {
    if (host.pointer.hidden) return wake_us;
    uint64_t rest = host.pointer.moved_us + host.settings.pointer_rest_us;
    return rest > at_us && rest < wake_us ? rest : wake_us;
}

namespace {

// --- the input.

// The window's size is kept from before it goes to full screen.
void note_windowed_size(WindowHost* host) {
    int w = 0, h = 0;
    if (host->full_screen || host->backend->window_size == nullptr || !host->backend->window_size(&w, &h)) return;
    host->windowed_w = w;
    host->windowed_h = h;
}

void toggle_full_screen(WindowHost* host) {
    if (!host->open) return;
    note_windowed_size(host);
    bool full = host->backend->toggle_full_screen();
    host->full_screen = full;
    pointer_changed(host, full, now(*host), true);
}

void toggle_mute(WindowHost* host) {
    bool off;
    if (host->backend->toggle_mute != nullptr) {
        off = host->backend->toggle_mute();
    } else {
        host->muted = !host->muted;
        off = host->muted;
        sound(host);
    }
    notice_say(&host->notices, off ? "Sound off" : "Sound on", now(*host));
}

}  // namespace

// Once the window manager has framed the window (its frame's size comes a
// moment after the window opens, if there is one): a frame that does not
// fit the desktop's usable area, its title bar out of reach, is made to
// fit, the window in the shape asked for, and placed in the middle.
// Whether the frame is known, or no longer waited for.
bool window_fit_frame(WindowHost* host, uint64_t at_us) {
    const WindowBackend& backend = *host->backend;
    if (backend.frame == nullptr || backend.usable_area == nullptr || at_us - host->opened_us > frame_wait_us)
        return true;
    WindowFrame frame{};
    if (!backend.frame(&frame)) return false;
    if (frame.full_screen) return true;
    Rect usable;
    if (!backend.usable_area(&usable)) return true;
    const Rect& in = frame.inside;
    bool inside = in.x - frame.left >= usable.x && in.y - frame.top >= usable.y &&
                  in.x + in.w + frame.right <= usable.x + usable.w &&
                  in.y + in.h + frame.bottom <= usable.y + usable.h;
    if (inside) return true;
    int room_w = usable.w - frame.left - frame.right, room_h = usable.h - frame.top - frame.bottom;
    int w = host->settings.window_width, h = host->settings.window_height;
    fit_window_size(&w, &h, room_w, room_h, least_window_width, least_window_height);
    backend.place({usable.x + frame.left + (room_w - w) / 2, usable.y + frame.top + (room_h - h) / 2, w, h});
    return true;
}

void window_fit_opening(WindowHost* host, int* w, int* h, bool* centred) {
    const WindowBackend& backend = *host->backend;
    // The desktop's size is known without asking the display much; its
    // usable area is asked for only when the window would not fit it.
    Rect desktop, usable;
    *centred = backend.desktop(&desktop) && (*w > desktop.w || *h > desktop.h) && backend.usable_area(&usable) &&
               fit_window_size(w, h, usable.w, usable.h, least_window_width, least_window_height);
}

void window_start(WindowHost* host, const WindowSettings& settings, const WindowBackend* backend) {
    host->backend = backend;
    host->settings = settings;
    host->notices.shown_us = settings.notice_us;
    host->muted = settings.muted;
}

const char* window_name(const WindowHost& host) {
    return host.settings.title != nullptr ? host.settings.title : default_name;
}

void window_set_name(WindowHost* host, const char* name) {
    host->settings.title = name;
    show_title(host);
}

void window_show_over(WindowHost* host, uint8_t status) {
    if (host->show_end == nullptr) return;
    host->show_status = status;
    longjmp(*host->show_end, 1);
}

uint64_t window_now_us(const WindowHost& host) {
    return now(host) - host.paused_us;
}

void window_tone(WindowHost* host, uint16_t divisor) {
    host->pc_divisor = divisor;
    sound(host);
}

void window_present(WindowHost* host, const PcScreen& screen) {
    ++host->presents;
    pace_present(&host->pacing, screen);
    if (!host->open) {
        open_window(host);
        window_draw(host);
    }
}

namespace {

void show_keys(WindowHost* host, bool shown) {
    host->keys_up = shown;
    bool own = host->backend->show_keys != nullptr && host->backend->show_keys(shown);
    notice_keys(&host->notices, shown && !own ? host->settings.keys : nullptr);
}

}  // namespace

void window_show_text(WindowHost* host, const char* text) {
    host->keys_up = true;
    notice_keys(&host->notices, text);
}

void window_key(WindowHost* host, BiosKey key, bool repeat) {
    // The keys (F1) go with the next key pressed, which does nothing else
    // if it is the PC's (Esc puts them away without ending the show), nor
    // do its repeats; one of the window's own keys does what it does too.
    // Ctrl+Break is answered as ever.
    uint16_t word = static_cast<uint16_t>(key.scan << 8 | key.character);
    if (host->keys_up && key.action != KeyAction::None && key.action != KeyAction::Break) {
        if (repeat) return;
        show_keys(host, false);
        if (key.action == KeyAction::Type) host->keys_closer = word;
        if (key.action == KeyAction::Type || key.action == KeyAction::ShowKeys) return;
    } else if (key.action == KeyAction::Type && repeat && host->keys_closer == word) {
        return;
    } else if (!repeat && key.action != KeyAction::None) {
        host->keys_closer = 0;
    }
    // The window's own keys act once for each press, however long the key
    // is held; the PC's keys repeat as its keyboard would.
    switch (key.action) {
        // The PC's keyboard rests while it is paused.
        case KeyAction::Type:
            if (!host->paused) input_queue_push(&host->queue, {HostInputKind::Key, key.character, key.scan});
            break;
        // Ctrl+Break is answered at once, paused or not.
        case KeyAction::Break:
            set_paused(host, false);
            input_queue_push(&host->queue, {HostInputKind::CtrlBreak, 0, 0});
            break;
        case KeyAction::ToggleFullscreen:
            if (!repeat) toggle_full_screen(host);
            break;
        case KeyAction::Capture:
            if (!repeat) window_capture(host);
            break;
        case KeyAction::TogglePause:
            if (!repeat) set_paused(host, !host->paused);
            break;
        case KeyAction::ToggleMute:
            if (!repeat) toggle_mute(host);
            break;
        case KeyAction::ShowKeys:
            if (!repeat && host->open) show_keys(host, true);
            break;
        case KeyAction::None: break;
    }
}

void window_closed(WindowHost* host) {
    // The close button is answered at once, paused or not.
    set_paused(host, false);
    input_queue_close(&host->queue);
}

void window_resized(WindowHost* host) {
    if (host->pacing.screen == nullptr) return;
    host->pacing.pending = host->redraw_all = true;
}

void window_exposed(WindowHost* host) {
    if (host->pacing.screen == nullptr) return;
    host->pacing.pending = host->resend_all = true;
}

void window_pointer_moved(WindowHost* host, uint64_t at_us) {
    if (host->backend->show_pointer == nullptr) return;
    // A shown pointer only waits longer, which a false move costs nothing.
    if (host->pointer.hidden) {
        int x = host->pointer.x, y = host->pointer.y;
        if (host->backend->pointer_place != nullptr) host->backend->pointer_place(&x, &y);
        if (x == host->pointer.x && y == host->pointer.y) return;
        show_pointer(host, true);
    }
    host->pointer.moved_us = at_us;
}

void window_dropped(WindowHost* host, const char* path) {
    if (host->drop_path != nullptr) host->drop_path(host, path);
}

void window_drop_done(WindowHost* host) {
    if (host->drop_done == nullptr) return;
    host->drop_done(host);
    // The show asked for plays at once, paused or not.
    if (host->show_switch) set_paused(host, false);
}

void window_switch_if_due(WindowHost* host) {
    if (host->show_switch && host->show_end != nullptr) longjmp(*host->show_end, 2);
}

void window_clicked(WindowHost* host, int x, int y, int w, int h) {
    if (!host->choosing || w <= 0 || h <= 0) return;
    // The maps are large, and only the view's place is wanted of them.
    static AxisMap columns, rows;
    ViewLayout view;
    lay_out_view(host->settings.scale, w, h, screen_width, screen_height, &view, &columns, &rows);
    if (x < view.x || y < view.y || x >= view.x + view.w || y >= view.y + view.h) return;
    host->clicked = true;
    host->clicked_x = static_cast<int>(static_cast<int64_t>(x - view.x) * screen_width / view.w);
    host->clicked_y = static_cast<int>(static_cast<int64_t>(y - view.y) * screen_height / view.h);
}

void window_toggle_pause(WindowHost* host) {
    set_paused(host, !host->paused);
}

void window_capture(WindowHost* host) {
    if (host->pacing.screen == nullptr) return;
    uint64_t at = now(*host);
    char said[most_notice_characters + 1] = "";
    host->backend->capture(*host->pacing.screen, cursor_phase(at), host->settings, said);
    // A new notice takes the place of the one up at once.
    if (said[0] != '\0') notice_say(&host->notices, said, at);
}

void window_draw_now(WindowHost* host) {
    if (host->pacing.screen != nullptr) window_draw(host);
}

void window_busy_draw(WindowHost* host, uint64_t at_us) {
    if (host->open && busy_draw_due(host->pacing, at_us)) window_draw(host);
}

WindowHost g_window_host;

void window_start_host(const WindowSettings& settings, const WindowBackend* backend) {
    window_start(&g_window_host, settings, backend);
}

void window_leave(WindowHost* host) {
    if (host->backend != nullptr && host->backend->leave != nullptr) host->backend->leave();
    // A show's report is not the window's end where the window goes on
    // after the show.
    if (host->ended == nullptr || !host->open || host->show_end != nullptr) return;
    void (*ended)(const WindowEnd&) = host->ended;
    host->ended = nullptr;
    note_windowed_size(host);
    ended({host->windowed_w, host->windowed_h, host->full_screen, host->muted, host->settings.scale});
}

void window_key_wait(WindowHost* host, bool begins) {
    bool text = host->pacing.screen != nullptr && host->pacing.screen->mode != graphics_mode;
    notice_key_hint(&host->notices, begins && text, now(*host) + host->settings.key_hint_us);
}
