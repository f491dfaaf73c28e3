// chooser.h -- `anim`, one window for the four shows: a chooser in the
// window with each show's first frame and name, picked with the arrow keys
// and Enter, a digit 1 to 4 or a click; the chosen program then plays in
// the same window on a freshly started PC, exactly as it plays alone, and
// when it ends the chooser is back.  The chooser's screen is a mode 13h
// screen of its own, never the PC's.  Its pieces are pure code, checked by
// the tests directly; run_chooser drives them over g_window_host.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/pc/host.h"
#include "player/animation_set.h"

constexpr int chooser_show_count = 4;
// Each show's preview: its first frame at half size, one quarter of the
// screen.
constexpr int preview_width = 160;
constexpr int preview_height = 100;

struct ChooserShow {
    const char* name;  // "anim1" ...
    const AnimationSet* set;
    int (*entry)();
    std::string folder;  // where its pictures are
};

struct ChooserPreview {
    bool loaded;  // false: the folder lacks a picture of the first frame
    uint8_t pixels[preview_height][preview_width];
};

// The first frame of set as it shows on the screen, backdrop and layers,
// from the pictures in folder (any letter case), at half size.
void load_preview(const char* folder, const AnimationSet& set, ChooserPreview* preview);

// The chooser's screen: the four previews in a 2 x 2 grid (show 0 at the
// top left, 1 top right, 2 bottom left, 3 bottom right), each with its
// number and name, and a frame around the highlighted one.  Sets the
// screen's mode, DAC and pixels, and changes its version.
void draw_chooser(PcScreen* screen, const ChooserPreview previews[chooser_show_count],
                  const char* const names[chooser_show_count], int highlighted);

// The show under a pixel of the chooser's screen.
int chooser_show_at(int x, int y);

// What a key does at the chooser: moves the highlight (the arrow keys, in
// the grid), or picks a show (Enter: the highlighted one; 1 to 4: that
// one).  The show picked, or -1 when none is.
int chooser_key(int* highlighted, uint8_t character, uint8_t scan);

// Plays shows until the window is closed at the chooser (status 0), or
// while a show plays (that show's status), or Ctrl+Break is pressed at the
// chooser (255); first (0 to 3) plays at once, -1 opens the chooser.  After
// each show its status is written on standard output.  The window is
// g_window_host's, started before.
int run_chooser(ChooserShow shows[chooser_show_count], int first, const char* samples_of[chooser_show_count]);

// A program's show, entry, in the current folder (named so in the word on
// a fatal stop), and in its place whatever drops on its window ask for
// (drop.h); the exit status of the last show.
int run_program_shows(int (*entry)(), const char* named, const char* samples);
