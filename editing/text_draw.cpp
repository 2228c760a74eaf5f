// A line of text rendered with FreeType into a coverage mask, then blended into the picture
// in the text colour, turned when vertical.
#include "editing/text_draw.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/errors.h"

namespace veltran {

namespace {

std::vector<char32_t> codepoints(const std::string& s)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte sets how many continuation bytes follow: 0xxxxxxx none, 110xxxxx one,
        // 1110xxxx two, 11110xxx three. A stray continuation byte or any other lead gives −1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the string becomes one '?' and only its lead byte is
        // consumed.
        if (extra < 0 || i + std::size_t(extra) >= s.size()) {
            out.push_back(U'?');  // a broken sequence shows as one question mark
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: 0x1F for one extra byte, 0x0F for two, 0x07
        // for three. Example: "é" is C3 A9, so 0x03 << 6 | 0x29 gives 0xE9.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            cp = cp << 6 | (n & 0x3F);
        }
        out.push_back(ok ? cp : U'?');
        // On a bad continuation byte only the lead byte is consumed, so that byte is read again as
        // a lead of its own.
        i += ok ? std::size_t(extra) + 1 : 1;
    }
    return out;
}

struct FontFile {
    std::string path;
    int index = 0;
    bool bold = false;    // the face itself is bold (otherwise bold is made from it)
    bool italic = false;  // the face itself is slanted
};

FontFile findfont(const TextFont& font)
{
    // FcInit runs once per process through the static. A failed init is remembered, and every
    // later call throws the same error.
    static bool ready = FcInit() != 0;
    if (!ready) throw UserError("Text cannot be written: the font configuration of the system cannot be read.");
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration and default substitutions fill in what the pattern leaves open.
    // FcFontMatch then returns the closest installed face, even for a family that is not
    // installed.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FontFile f;
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            f.path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &f.index);
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // The style is taken from the matched face, not from the request. Rendertext uses it to
        // decide whether bold or italic must be synthesised; any non-roman slant, oblique
        // included, counts as italic.
        f.bold = weight >= FC_WEIGHT_DEMIBOLD;
        f.italic = slant != FC_SLANT_ROMAN;
        FcPatternDestroy(match);
    }
    if (f.path.empty()) throw UserError("Text cannot be written: no font is installed (install fonts-liberation).");
    return f;
}

struct Library {
    FT_Library lib = nullptr;
    Library()
    {
        if (FT_Init_FreeType(&lib)) throw UserError("Text cannot be written: the font engine cannot start.");
    }
    ~Library() { FT_Done_FreeType(lib); }
};

struct Face {
    FT_Face face = nullptr;
    Face(const Library& l, const FontFile& f)
    {
        // FreeType functions return 0 on success, so any non-zero result means failure.
        if (FT_New_Face(l.lib, f.path.c_str(), f.index, &face))
            throw UserError("Text cannot be written: the font file " + f.path + " cannot be read.");
    }
    ~Face() { FT_Done_Face(face); }
};

// The line as a coverage mask (grey, one byte per pixel, 255 = text), with its extent.
struct Mask {
    Image coverage;
    int ascent = 0;
};

Mask rendertext(const std::string& text, const TextFont& font)
{
    const FontFile file = findfont(font);
    // The face is declared after the library, so it is destroyed before it. FreeType needs the
    // library alive while FT_Done_Face runs.
    Library lib;
    Face f(lib, file);
    FT_Face face = f.face;
    const int pixels = textpixelsize(font.size);
    // Width 0 makes the horizontal size follow the vertical pixel size.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    // Styles the chosen face does not carry itself: bold thickens the outline, italic slants it.
    const bool makeBold = font.bold && !file.bold;
    const bool makeItalic = font.italic && !file.italic;
    if (makeItalic) {
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12°
        FT_Set_Transform(face, &shear, nullptr);
    }
    // The metrics are in 26.6 fixed point, so >> 6 gives whole pixels. The descender is negative
    // below the baseline, hence the negation.
    const int ascent = int(face->size->metrics.ascender >> 6);
    const int descent = int(-(face->size->metrics.descender >> 6));
    const int height = std::max(1, ascent + descent);
    // At 16 pixels this is 1 pixel of thickening, and at 48 pixels 2. FT_Outline_Embolden takes
    // 26.6 units, hence × 64 below.
    const int embolden = makeBold ? std::max(1, pixels / 24) : 0;

    struct Glyph {
        Image bits;
        int left = 0, top = 0;
    };
    std::vector<Glyph> glyphs;
    std::vector<int> pens;
    long pen = 0;  // 26.6
    for (char32_t cp : codepoints(text)) {
        // FT_LOAD_NO_BITMAP forces outlines, so the shear and the emboldening apply. A character
        // that fails to load is dropped without advancing the pen.
        if (FT_Load_Char(face, FT_ULong(cp), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP)) continue;
        FT_GlyphSlot slot = face->glyph;
        if (embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&slot->outline, embolden * 64);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) continue;
        const FT_Bitmap& bm = slot->bitmap;
        Glyph g;
        g.bits = Image(int(bm.width), int(bm.rows), PixelFormat::Grey8);
        for (int y = 0; y < int(bm.rows); ++y)
            std::copy_n(bm.buffer + std::ptrdiff_t(y) * bm.pitch, bm.width, g.bits.row(y));
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        pens.push_back(int(pen >> 6));
        glyphs.push_back(std::move(g));
        // The advance is widened by the emboldening, so thickened glyphs do not run into each
        // other.
        pen += slot->advance.x + embolden * 64;
    }
    // Rounded up to whole pixels. With no glyph at all the mask is 0 wide but still `height` tall.
    const int width = int((pen + 63) >> 6);
    Mask m;
    m.ascent = ascent;
    m.coverage = Image(std::max(width, 0), height, PixelFormat::Grey8);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        for (int y = 0; y < g.bits.height(); ++y) {
            // bitmap_top is measured up from the baseline, which lies on row `ascent` of the mask.
            // Glyph parts above or below the cell are cut off.
            const int my = ascent - g.top + y;
            if (my < 0 || my >= height) continue;
            for (int x = 0; x < g.bits.width(); ++x) {
                const int mx = pens[i] + g.left + x;
                if (mx < 0 || mx >= m.coverage.width()) continue;
                std::uint8_t& c = m.coverage.row(my)[mx];
                // The maximum, not the sum, so overlapping glyph edges never exceed 255 and never
                // wrap.
                c = std::max(c, g.bits.row(y)[x]);
            }
        }
    }
    // Underline and strike-out lines across the whole advance.
    const auto line = [&](int centre, int thickness) {
        // The rows are centred on `centre`; for thickness 2 they are centre − 1 and centre.
        for (int y = centre - thickness / 2; y < centre - thickness / 2 + thickness; ++y)
            if (y >= 0 && y < height) std::fill_n(m.coverage.row(y), m.coverage.width(), std::uint8_t(255));
    };
    // At 16 pixels, lround(1.14) gives a thickness of 1.
    const int thickness = std::max(1, int(std::lround(pixels / 14.0)));
    if (font.underline) {
        // The fallback lies pixels/10 (at least 1) below the baseline: 16 pixels gives ascent + 2.
        int position = ascent + std::max(1, int(std::lround(pixels / 10.0)));
        if (FT_IS_SCALABLE(face) && face->underline_position)
            position = ascent - int(FT_MulFix(face->underline_position, face->size->metrics.y_scale) >> 6);
        // Clamped to the last row, so an underline below the descent still shows.
        line(std::min(position, height - 1), thickness);
    }
    // About 0.27 of the pixel size above the baseline: 16 pixels gives ascent − 4.
    if (font.strikeout) line(ascent - int(std::lround(pixels * 0.27)), thickness);
    return m;
}

}  // namespace

// 12 points → 16 pixels, 9 → 12. Negative sizes count as their magnitude, and 0 gives 1.
int textpixelsize(int points) { return std::max(1, int(std::lround(std::abs(points) * 96.0 / 72.0))); }

TextExtent textextent(const std::string& text, const TextFont& font)
{
    // The extent comes from a full render, so it matches what drawtext covers, including synthetic
    // bold and the lines.
    const Mask m = rendertext(text, font);
    return {m.coverage.width(), m.coverage.height()};
}

void drawtext(Image& picture, int x, int y, const std::string& text, const TextFont& font, bool vertical)
{
    // Returns before the font lookup, so empty text never throws, even with no font installed.
    if (picture.empty() || text.empty()) return;
    const Mask m = rendertext(text, font);
    const Image::Bgr c = font.colour;
    const auto blend = [](std::uint8_t under, std::uint8_t over, int a) {
        // +127 rounds to nearest. a = 255 gives `over` exactly, and a = 128 over 0 with 255 gives
        // 128.
        return std::uint8_t((over * a + under * (255 - a) + 127) / 255);
    };
    for (int v = 0; v < m.coverage.height(); ++v) {
        const std::uint8_t* row = m.coverage.row(v);
        for (int u = 0; u < m.coverage.width(); ++u) {
            const int a = row[u];
            if (a == 0) continue;
            // Turned 90° counter-clockwise about (x, y): along the line is upwards, the cell's
            // downward direction is to the right.
            const int px = vertical ? x + v : x + u;
            // Vertical: u along the line goes up from y, and v down the cell goes right from x.
            const int py = vertical ? y - u : y + v;
            if (px < 0 || py < 0 || px >= picture.width() || py >= picture.height()) continue;
            if (picture.isGrey()) {
                std::uint8_t& g = picture.row(py)[px];
                // The weights sum to 256, so >> 8 keeps the grey level within 0…255.
                g = blend(g, std::uint8_t((c.r * 77 + c.g * 150 + c.b * 29) >> 8), a);
                continue;
            }
            // Colour pictures are 3 bytes per pixel in blue, green, red order.
            std::uint8_t* p = picture.row(py) + 3 * std::size_t(px);
            p[0] = blend(p[0], c.b, a);
            p[1] = blend(p[1], c.g, a);
            p[2] = blend(p[2], c.r, a);
        }
    }
}

}  // namespace veltran
