// term_picture.h -- mode 13h for a terminal, through libchafa: as
// coloured block symbols into the cells of the picture's rectangle, or as
// one sixel or kitty image over them.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/pc/host.h"
#include "platform/pc/term/cells.h"

// How the picture is drawn.
enum class TermPicture : uint8_t { Symbols, Sixel, Kitty };

struct TermPainter;

// A painter for pictures of w x h cells of cell_w x cell_h pixels; a new
// one for another size or form.
TermPainter* new_painter(TermPicture form, int w, int h, int cell_w, int cell_h);
void free_painter(TermPainter* painter);

// The symbols: the screen's picture into the cells of rect (of the
// painter's size).
void paint_symbols(TermPainter* painter, const PcScreen& screen, Rect rect, TermGrid* grid);
// An image: what a terminal is sent to show the screen's picture from the
// cursor's cell on, appended to out.
void paint_image(TermPainter* painter, const PcScreen& screen, std::string* out);
