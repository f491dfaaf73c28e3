// term_picture.cpp -- mode 13h for a terminal through libchafa.
#include "platform/pc/term/term_picture.h"

#include <chafa.h>

#include "platform/pc/kit/picture.h"

struct TermPainter {
    TermPicture form;
    ChafaCanvasConfig* config;
    ChafaCanvas* canvas;
    ChafaSymbolMap* symbols;
    ChafaTermInfo* term;
    uint32_t pixels[graphics_width * graphics_height];
};

namespace {

// The symbols drawn with: the half and quarter blocks, full and empty
// cells.  Each shows its cell as two colours in a 2 x 2 pattern, which
// any terminal font draws without gaps.
void add_block_symbols(ChafaSymbolMap* map) {
    chafa_symbol_map_add_by_range(map, 0x20, 0x20);
    chafa_symbol_map_add_by_range(map, 0x2580, 0x2580);  // upper half
    chafa_symbol_map_add_by_range(map, 0x2584, 0x2584);  // lower half
    chafa_symbol_map_add_by_range(map, 0x2588, 0x2588);  // full
    chafa_symbol_map_add_by_range(map, 0x258C, 0x258C);  // left half
    chafa_symbol_map_add_by_range(map, 0x2590, 0x2590);  // right half
    chafa_symbol_map_add_by_range(map, 0x2596, 0x259F);  // quadrants
}

void render(TermPainter* painter, const PcScreen& screen) {
    render_graphics(screen, painter->pixels, graphics_width);
    // 0xAARRGGBB in memory, little end first: B, G, R, A.
    chafa_canvas_draw_all_pixels(painter->canvas, CHAFA_PIXEL_BGRA8_UNASSOCIATED,
                                 reinterpret_cast<const guint8*>(painter->pixels), graphics_width, graphics_height,
                                 graphics_width * 4);
}

}  // namespace

TermPainter* new_painter(TermPicture form, int w, int h, int cell_w, int cell_h) {
    TermPainter* painter = new TermPainter{};
    painter->form = form;
    painter->config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(painter->config, w, h);
    chafa_canvas_config_set_cell_geometry(painter->config, cell_w, cell_h);
    chafa_canvas_config_set_canvas_mode(painter->config, CHAFA_CANVAS_MODE_TRUECOLOR);
    switch (form) {
        case TermPicture::Symbols:
            chafa_canvas_config_set_pixel_mode(painter->config, CHAFA_PIXEL_MODE_SYMBOLS);
            painter->symbols = chafa_symbol_map_new();
            add_block_symbols(painter->symbols);
            chafa_canvas_config_set_symbol_map(painter->config, painter->symbols);
            break;
        case TermPicture::Sixel: chafa_canvas_config_set_pixel_mode(painter->config, CHAFA_PIXEL_MODE_SIXELS); break;
        case TermPicture::Kitty: chafa_canvas_config_set_pixel_mode(painter->config, CHAFA_PIXEL_MODE_KITTY); break;
    }
    // The picture has hard edges and flat colours: no dithering.
    chafa_canvas_config_set_dither_mode(painter->config, CHAFA_DITHER_MODE_NONE);
    painter->canvas = chafa_canvas_new(painter->config);
    // Every sequence of every form, whatever the terminal says it is.
    ChafaTermDb* db = chafa_term_db_get_default();
    painter->term = chafa_term_db_get_fallback_info(db);
    return painter;
}

void free_painter(TermPainter* painter) {
    if (painter == nullptr) return;
    chafa_canvas_unref(painter->canvas);
    chafa_canvas_config_unref(painter->config);
    if (painter->symbols != nullptr) chafa_symbol_map_unref(painter->symbols);
    chafa_term_info_unref(painter->term);
    delete painter;
}

void paint_symbols(TermPainter* painter, const PcScreen& screen, Rect rect, TermGrid* grid) {
    render(painter, screen);
    for (int y = 0; y < rect.h && rect.y + y < grid->rows; ++y) {
        for (int x = 0; x < rect.w && rect.x + x < grid->columns; ++x) {
            gint fg = 0, bg = 0;
            chafa_canvas_get_colors_at(painter->canvas, x, y, &fg, &bg);
            uint32_t code = chafa_canvas_get_char_at(painter->canvas, x, y);
            // A full block is a space in the background colour: the same to
            // see, and a space's colour changes send less.
            if (code == 0x2588) {
                code = ' ';
                bg = fg;
            }
            uint32_t f = static_cast<uint32_t>(fg) & 0xFFFFFF, b = static_cast<uint32_t>(bg) & 0xFFFFFF;
            if (code == ' ') f = b;
            grid->cells[rect.y + y][rect.x + x] = {code, f, b};
        }
    }
}

void paint_image(TermPainter* painter, const PcScreen& screen, std::string* out) {
    render(painter, screen);
    GString* text = chafa_canvas_print(painter->canvas, painter->term);
    out->append(text->str, text->len);
    g_string_free(text, TRUE);
}
