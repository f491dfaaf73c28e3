// font_gen.cpp -- build-time tool: turns Linux console fonts (PSF 1 or 2,
// 8 pixels wide, with a Unicode table) into a PC character set, a C++ array
// of 256 glyphs in code page 437 order: the window's 8 x 16 text-mode font
// and the BIOS's 8 x 8 graphics-mode font.
//
// usage: pc_font_gen OUTPUT.cpp HEADER ARRAY HEIGHT FONT.psf...
//   writes "const uint8_t ARRAY[256][HEIGHT]", declared in HEADER, each
//   character from the first font that has it
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/pc/cp437.h"

namespace {

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

// One UTF-8 code point at d[at]; moves at past it.
uint32_t utf8(const std::vector<uint8_t>& d, size_t& at) {
    uint8_t c = d[at++];
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t code = more == 0 ? c : c & (0x3F >> more);
    while (more-- > 0 && at < d.size()) code = code << 6 | (d[at++] & 0x3F);
    return code;
}

int fail(const char* what) {
    std::fprintf(stderr, "pc_font_gen: %s\n", what);
    return 1;
}

struct Font {
    std::vector<uint8_t> bytes;
    size_t glyphs_at;
    std::map<uint32_t, size_t> glyph_of;  // Unicode -> glyph
};

// Reads one font; an empty string when it can be used, else why not.
std::string read_font(const char* path, uint32_t wanted_height, Font& font) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t>& d = font.bytes;
    d.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (d.size() < 4) return "cannot read the font";

    size_t glyph_bytes, glyph_count;
    uint32_t height, width;
    bool psf2;
    if (d[0] == 0x36 && d[1] == 0x04) {
        psf2 = false;
        glyph_count = (d[2] & 1) != 0 ? 512 : 256;
        if ((d[2] & 2) == 0) return "the font has no Unicode table";
        height = d[3];
        width = 8;
        glyph_bytes = height;
        font.glyphs_at = 4;
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
        psf2 = true;
        if ((le32(d, 12) & 1) == 0) return "the font has no Unicode table";
        font.glyphs_at = le32(d, 8);
        glyph_count = le32(d, 16);
        glyph_bytes = le32(d, 20);
        height = le32(d, 24);
        width = le32(d, 28);
    } else {
        return "not a PSF font";
    }
    if (width != 8 || height != wanted_height || glyph_bytes != wanted_height)
        return "the font is not 8 x " + std::to_string(wanted_height);
    size_t at = font.glyphs_at + glyph_count * glyph_bytes;
    if (at > d.size()) return "the font is cut short";

    // The table that follows the glyphs.  Only single code points count;
    // combining sequences are skipped.
    for (size_t glyph = 0; glyph < glyph_count && at < d.size(); ++glyph) {
        bool in_sequence = false;
        while (at < d.size()) {
            uint32_t code;
            if (psf2) {
                if (d[at] == 0xFF) { ++at; break; }
                if (d[at] == 0xFE) { ++at; in_sequence = true; continue; }
                code = utf8(d, at);
            } else {
                if (at + 1 >= d.size()) { at = d.size(); break; }
                code = d[at] | d[at + 1] << 8;
                at += 2;
                if (code == 0xFFFF) break;
                if (code == 0xFFFE) { in_sequence = true; continue; }
            }
            if (!in_sequence) font.glyph_of.emplace(code, glyph);
        }
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return fail("usage: pc_font_gen OUTPUT.cpp HEADER ARRAY HEIGHT FONT.psf...");
    const char* header = argv[2];
    const char* array = argv[3];
    uint32_t height = static_cast<uint32_t>(std::stoul(argv[4]));
    if (height == 0 || height > 32) return fail("the height is not 1 to 32");
    std::vector<Font> fonts(static_cast<size_t>(argc - 5));
    for (int i = 5; i < argc; ++i) {
        std::string why = read_font(argv[i], height, fonts[static_cast<size_t>(i - 5)]);
        if (!why.empty()) return fail((std::string(argv[i]) + ": " + why).c_str());
    }

    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) return fail("cannot write the output");
    std::fprintf(out, "// Generated at build time from Linux console fonts; not edited by hand.\n");
    std::fprintf(out, "#include \"%s\"\n\nconst uint8_t %s[256][%u] = {\n", header, array, height);
    int missing = 0;
    for (int c = 0; c < 256; ++c) {
        // The first font that has the character gives it; one that none
        // has shows as an empty cell, as code 0 does.
        const uint8_t* glyph = nullptr;
        for (const Font& font : fonts) {
            auto found = font.glyph_of.find(cp437_unicode_table[c]);
            if (c == 0 || found == font.glyph_of.end()) continue;
            glyph = &font.bytes[font.glyphs_at + found->second * height];
            break;
        }
        if (c != 0 && glyph == nullptr) ++missing;
        std::fprintf(out, "    {");
        for (uint32_t row = 0; row < height; ++row)
            std::fprintf(out, "0x%02X%s", glyph != nullptr ? glyph[row] : 0, row + 1 < height ? ", " : "");
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n");
    std::fclose(out);
    if (missing > 0) std::fprintf(stderr, "pc_font_gen: %d characters in no font, left blank\n", missing);
    return 0;
}
