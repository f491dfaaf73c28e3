// icon.h -- the programs' icon: a shaded ball in the recolourable red
// ramp, drawn in code so that the window and the installed icon file are
// the same picture.
#pragma once

#include <stdint.h>

// size x size pixels, 0xAARRGGBB, transparent around the ball.
void draw_icon(int size, uint32_t* pixels);

// The size of the window's own icon.
constexpr int window_icon_size = 64;
