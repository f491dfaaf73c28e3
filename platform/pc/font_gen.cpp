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

namespace {

// Code page 437 in Unicode; 0 for the empty cell of code 0.
constexpr uint16_t cp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A,
    0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190,
    0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029,
    0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045,
    0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061,
    0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,
    0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C,
    0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564,
    0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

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
            auto found = font.glyph_of.find(cp437[c]);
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
