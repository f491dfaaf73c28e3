// notice.h -- a short line that a host shows over the picture, in the
// window's own pixels and never on the PC's screen (nor in a screenshot,
// which is taken from that screen): what one of the window's keys did (a
// screenshot's file name, the sound off or on) for a moment, that the
// show is paused for as long as it is, that a key ends a wait for one; and
// the keys, several lines, for as long as F1 keeps them up.  Drawn in the VGA font, light on a
// darkened band in the picture's top-left corner.  Pure code, checked by
// the tests directly and shared by the hosts.
#pragma once

#include <stdint.h>

#include "platform/pc/kit/picture.h"
#include "platform/pc/kit/scaler.h"

// How long what a key did stays up, unless the window's settings say
// otherwise (the window tests', ANIM_TEST_NOTICE_MS: test_settings.h, so
// that a test neither waits for a line to go nor races it).
constexpr uint64_t notice_shown_us = 2000000;
// The longest of what a key did, as the hosts say it (a screenshot's
// name, say).
constexpr int most_notice_characters = 48;
// The longest notice, of one line or several ("\n" between them), in
// bytes.
constexpr int most_notice_bytes = 640;

// The keys, as F1 shows them, and what a wait for a key says.
extern const char* const keys_notice;
extern const char* const key_hint_notice;

struct Notices {
    char passing[most_notice_bytes + 1];  // what a key did, "" for nothing
    uint64_t passing_until_us;
    bool paused;
    uint64_t shown_us;  // how long what a key did stays up; 0 for notice_shown_us
    const char* keys;   // F1's keys while they are up, nullptr for none
    bool key_hint;      // a wait for a key says so from key_hint_us on
    uint64_t key_hint_us;
};

// What a key did (or what a drop could not do), shown from at_us for the
// notices' time in place of the line up; its first line, cut to
// most_notice_bytes.
void notice_say(Notices* notices, const char* text, uint64_t at_us);
// The pause is marked for as long as it lasts: from its start, in place of
// anything a key said before, and again after anything a key says during
// it.
void notice_paused(Notices* notices, bool paused);
// The keys up (over anything else; keys_notice), or nullptr for none.
void notice_keys(Notices* notices, const char* keys);
// A wait for a key says so from at_us on, under the other notices; or no
// longer.
void notice_key_hint(Notices* notices, bool waiting, uint64_t at_us);
// Copies a notice, cut to most_notice_bytes.
void notice_copy(char out[most_notice_bytes + 1], const char* text);
// The line to show at at_us, "" for none.
const char* notice_text(const Notices& notices, uint64_t at_us);
// When the line shown at at_us goes by itself, or UINT64_MAX when it stays.
uint64_t notice_change_us(const Notices& notices, uint64_t at_us);

// The window pixels for a dot of the notice's glyphs over a view: whole
// window pixels that grow with the view (one window unit a dot up to a
// view 960 units high) and keep their size on a desktop that scales its
// windows by scale_120 / 120 (the view is in pixels, scale_120 / 120 of
// them a unit; the dot in whole pixels, the nearest to its size in units).
int notice_dot(const ViewLayout& view, int scale_120);
// The window pixels a notice covers over a view: inside the view, near its
// top-left corner, its lines one below the other, in glyphs of
// notice_dot.  Empty for "".  A line too long to fit across the view is
// wrapped at its spaces (a word too long for a line is broken where the
// line ends) onto as many lines as fit below; when more is left, the last
// line shown ends in "...".
Rect notice_rect(const char* text, const ViewLayout& view, int scale_120);
// Draws the notice into rect (as notice_rect gave it, with dots of dot
// pixels) over what the pixels hold there, which it darkens.
void draw_notice(const char* text, Rect rect, int dot, uint32_t* pixels, int pitch);
