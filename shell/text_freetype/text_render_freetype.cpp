// Title text through fontconfig and FreeType. The face is matched for Chinese text, so a face
// that covers it stands in when the named one is not installed; glyphs are rendered on or off
// per pixel, and the font is sized by its cell (ascent plus descent), not by its em.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>

#include "dock/text_render.h"

namespace ql {

namespace {

constexpr int kMaxFaces = 2;  // the matched face and a Chinese face for what it lacks
constexpr char32_t kReplacement = 0xFFFD;

struct FontFile {
    std::string path;
    int index = 0;
    bool needsEmbolden = false;  // a bold request the face itself cannot meet
};

// The best installed face for `family` (none: any face) in simplified Chinese.
bool MatchFont(FcConfig* config, const char* family, bool bold, FontFile* out) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return false;
    if (family != nullptr && family[0] != '\0') {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    }
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    FcChar8* path = nullptr;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (found) {
        out->path = reinterpret_cast<const char*>(path);
        FcPatternGetInteger(match, FC_INDEX, 0, &out->index);
        // The configuration marks a regular face matched for a bold request; without such a
        // rule the face's own weight tells.
        FcBool embolden = FcFalse;
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        out->needsEmbolden = bold && (embolden == FcTrue || weight < FC_WEIGHT_DEMIBOLD);
    }
    FcPatternDestroy(match);
    return found;
}

// The face's cell in font units: the Windows ascent and descent where the face has them.
void CellMetrics(FT_Face face, int32_t* ascent, int32_t* descent) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        *ascent = os2->usWinAscent;
        *descent = os2->usWinDescent;
        return;
    }
    *ascent = face->ascender;
    *descent = -face->descender;
}

// Pixels per em that make the cell `cell` pixels high; the ascent in pixels.
bool SizeFace(FT_Face face, int32_t cell, int32_t* ascentPixels) {
    if (!FT_IS_SCALABLE(face)) {
        if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) return false;
        *ascentPixels = static_cast<int32_t>(face->size->metrics.ascender >> 6);
        return true;
    }
    int32_t ascent = 0, descent = 0;
    CellMetrics(face, &ascent, &descent);
    const int64_t span = static_cast<int64_t>(ascent) + descent;
    if (span <= 0) return false;
    const int64_t ppem =
        std::max<int64_t>(1, (static_cast<int64_t>(cell) * face->units_per_EM + span / 2) / span);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) return false;
    *ascentPixels = static_cast<int32_t>((static_cast<int64_t>(cell) * ascent + span / 2) / span);
    return true;
}

// Next code point of UTF-8 text; a malformed sequence reads as one replacement character.
char32_t NextCodePoint(const unsigned char*& s) {
    const unsigned char lead = *s++;
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, cp = lead & 0x07;
    } else {
        return kReplacement;
    }
    for (int i = 0; i < extra; ++i) {
        if ((*s & 0xC0) != 0x80) return kReplacement;  // stops before the terminator too
        cp = cp << 6 | (*s++ & 0x3F);
    }
    const char32_t lowest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < lowest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

}  // namespace

struct TextFont {
    FT_Library library = nullptr;
    FT_Face faces[kMaxFaces] = {};
    bool embolden[kMaxFaces] = {};
    int faceCount = 0;
    int32_t cellHeight = 0;
    int32_t ascent = 0;  // baseline below the cell's top, from the first face
};

namespace {

bool AddFace(TextFont* font, const FontFile& file) {
    FT_Face face = nullptr;
    if (FT_New_Face(font->library, file.path.c_str(), file.index, &face) != 0) return false;
    int32_t ascent = 0;
    if (!SizeFace(face, font->cellHeight, &ascent)) {
        FT_Done_Face(face);
        return false;
    }
    if (font->faceCount == 0) font->ascent = ascent;
    font->embolden[font->faceCount] = file.needsEmbolden;
    font->faces[font->faceCount++] = face;
    return true;
}

// The face that has a glyph for `cp` and the glyph's index; the first face's missing-glyph
// box when none has it.
FT_Face FaceFor(const TextFont* font, char32_t cp, FT_UInt* glyph) {
    for (int i = 0; i < font->faceCount; ++i) {
        *glyph = FT_Get_Char_Index(font->faces[i], cp);
        if (*glyph != 0) return font->faces[i];
    }
    *glyph = 0;
    return font->faces[0];
}

bool Emboldened(const TextFont* font, FT_Face face) {
    for (int i = 0; i < font->faceCount; ++i) {
        if (font->faces[i] == face) return font->embolden[i];
    }
    return false;
}

// Loads the glyph as on/off pixels; false when the face cannot give it.
bool LoadGlyph(const TextFont* font, char32_t cp, FT_GlyphSlot* slot) {
    FT_UInt index = 0;
    FT_Face face = FaceFor(font, cp, &index);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return false;
    if (Emboldened(font, face)) FT_GlyphSlot_Embolden(face->glyph);
    if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) {
        return false;
    }
    *slot = face->glyph;
    return true;
}

bool BitmapPixelOn(const FT_Bitmap& bitmap, unsigned x, unsigned y) {
    const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) return row[x] >= 128;
    return false;
}

void PaintBitmap(const FT_Bitmap& bitmap, int32_t left, int32_t top, uint32_t* pixels,
                 int32_t width, int32_t height) {
    for (unsigned gy = 0; gy < bitmap.rows; ++gy) {
        const int64_t y = static_cast<int64_t>(top) + gy;
        if (y < 0 || y >= height) continue;
        for (unsigned gx = 0; gx < bitmap.width; ++gx) {
            const int64_t x = static_cast<int64_t>(left) + gx;
            if (x < 0 || x >= width || !BitmapPixelOn(bitmap, gx, gy)) continue;
            pixels[y * width + x] = 0xFFFFFFFF;
        }
    }
}

}  // namespace

TextFont* TextFontCreate(const char* face, int32_t cellHeight, bool bold) {
    if (cellHeight <= 0) return nullptr;
    auto* font = new TextFont;
    font->cellHeight = cellHeight;
    if (FT_Init_FreeType(&font->library) != 0) {
        delete font;
        return nullptr;
    }
    // A configuration of our own, given back once the faces are found, so that nothing of
    // fontconfig's stays behind for the life of the process.
    FcConfig* config = FcInitLoadConfigAndFonts();
    FontFile named, chinese;
    const bool haveNamed = config != nullptr && MatchFont(config, face, bold, &named);
    const bool haveChinese = config != nullptr && MatchFont(config, nullptr, bold, &chinese);
    if (config != nullptr) FcConfigDestroy(config);
    if (haveNamed) AddFace(font, named);
    // A Chinese face for the characters the named one lacks.
    if (haveChinese && (!haveNamed || chinese.path != named.path || chinese.index != named.index)) {
        AddFace(font, chinese);
    }
    if (font->faceCount == 0) {
        TextFontDestroy(font);
        return nullptr;
    }
    return font;
}

void TextFontDestroy(TextFont* font) {
    if (font == nullptr) return;
    for (int i = 0; i < font->faceCount; ++i) FT_Done_Face(font->faces[i]);
    if (font->library != nullptr) FT_Done_FreeType(font->library);
    delete font;
}

void TextMeasure(TextFont* font, const char* text, int32_t* width, int32_t* height) {
    *width = 0;
    *height = font != nullptr ? font->cellHeight : 0;
    if (font == nullptr || text == nullptr) return;
    int64_t advance = 0;  // 26.6 pixels
    for (const auto* s = reinterpret_cast<const unsigned char*>(text); *s != 0;) {
        FT_GlyphSlot slot = nullptr;
        if (LoadGlyph(font, NextCodePoint(s), &slot)) advance += slot->advance.x;
    }
    *width = static_cast<int32_t>((advance + 32) >> 6);
}

void TextDraw(TextFont* font, const char* text, uint32_t* pixels, int32_t width, int32_t height,
              int32_t x, int32_t y) {
    if (font == nullptr || text == nullptr || pixels == nullptr || width <= 0 || height <= 0) {
        return;
    }
    const int64_t baseline = static_cast<int64_t>(y) + font->ascent;
    int64_t pen = static_cast<int64_t>(x) * 64;
    for (const auto* s = reinterpret_cast<const unsigned char*>(text); *s != 0;) {
        FT_GlyphSlot slot = nullptr;
        if (!LoadGlyph(font, NextCodePoint(s), &slot)) continue;
        const int64_t left = ((pen + 32) >> 6) + slot->bitmap_left;
        const int64_t top = baseline - slot->bitmap_top;
        if (left > INT32_MIN && left < INT32_MAX && top > INT32_MIN && top < INT32_MAX) {
            PaintBitmap(slot->bitmap, static_cast<int32_t>(left), static_cast<int32_t>(top), pixels,
                        width, height);
        }
        pen += slot->advance.x;
    }
}

}  // namespace ql
