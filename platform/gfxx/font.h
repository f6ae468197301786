// Screen fonts in the shape of the device kit's font object: a face asked for by its Windows name is
// found among the installed fonts through fontconfig (the usual Japanese faces map to the IPA fonts),
// glyphs are rasterised by FreeType into texture pages of the font, and text is drawn as textured
// pre-transformed quads through the fixed-function device (platform/gfx/fixed.h).
// Text is UTF-8. Characters the chosen face lacks come from another installed face that has them.
// Main thread only, as every device call.
#pragma once
#include <cstdint>

#include "platform/gfx/gfx.h"
#include "platform/win/win.h"

// The font description, as the logical font of the Windows font API gives it.
struct GfxxFontDesc {
    int height;            // > 0 cell height (ascent + descent) in pixels, < 0 character (em) height, 0: 12
    int width;             // 0: the face's own proportions; > 0 average character width (half the em)
    int weight;            // 400 normal; 600 and above drawn bold
    int mipLevels;         // kept; glyph pages have one level
    int italic;            // non-zero: slanted
    int charSet;           // GFXX_*_CHARSET: Shift-JIS asks for a face with Japanese
    int outputPrecision;   // kept
    int quality;           // kept (glyphs are always anti-aliased)
    int pitchAndFamily;    // GFXX_FIXED_PITCH | GFXX_FF_MODERN ...: the generic family when no face matches
    char faceName[64];     // UTF-8, e.g. "ＭＳ 明朝"
};

enum { GFXX_ANSI_CHARSET = 0, GFXX_DEFAULT_CHARSET = 1, GFXX_SHIFTJIS_CHARSET = 128 };
enum { GFXX_OUT_TT_PRECIS = 4 };
enum { GFXX_PROOF_QUALITY = 2 };
enum { GFXX_FIXED_PITCH = 1, GFXX_VARIABLE_PITCH = 2, GFXX_FF_ROMAN = 0x10, GFXX_FF_SWISS = 0x20,
       GFXX_FF_MODERN = 0x30 };
enum { GFXX_FW_NORMAL = 400, GFXX_FW_BOLD = 700 };

// Text drawing flags (the Windows text-drawing flags the kit's font takes).
enum : unsigned {
    GFXX_DT_TOP = 0x0, GFXX_DT_LEFT = 0x0, GFXX_DT_CENTER = 0x1, GFXX_DT_RIGHT = 0x2, GFXX_DT_VCENTER = 0x4,
    GFXX_DT_BOTTOM = 0x8, GFXX_DT_SINGLELINE = 0x20, GFXX_DT_NOCLIP = 0x100, GFXX_DT_CALCRECT = 0x400,
    GFXX_DT_NOPREFIX = 0x800,
};

typedef struct GfxxFontRec GfxxFont;

// Makes a font for the device. GFX_ERR_NOTAVAILABLE when no installed face can be opened.
GfxResult Gfxx_FontCreate(GfxDevice* device, const GfxxFontDesc* desc, GfxxFont** out);
// Frees the font and its glyph pages (null does nothing).
void Gfxx_FontRelease(GfxxFont* font);

// Begin ... End brackets several draws: the device states the font changes are saved once at Begin and
// given back at End. A draw outside a bracket saves and restores them itself.
void Gfxx_FontBegin(GfxxFont* font);
void Gfxx_FontEnd(GfxxFont* font);

// Draws `count` bytes of `text` (-1: up to its end) in `rect` (back-buffer pixels) with the flags and the
// ARGB colour; lines break at '\n' unless SINGLELINE. Without NOPREFIX an ampersand makes the next
// character plain ("&&" shows one). Without NOCLIP the drawing is clipped to the rectangle. CALCRECT only
// measures: the rectangle's right and bottom become those of the text. Returns the text's height.
int Gfxx_FontDrawText(GfxxFont* font, const char* text, int count, WinRect* rect, unsigned flags, uint32_t argb);

// Ascent and descent of the face at this size (their sum is the line height), in pixels.
void Gfxx_FontMetricsGet(const GfxxFont* font, int* ascent, int* descent);
// The file of the face chosen for the font's name.
const char* Gfxx_FontFileGet(const GfxxFont* font);
// The installed face a font name leads to (the file), or "" when there is none.
const char* Gfxx_FontFaceFind(const char* faceName, int charSet, int pitchAndFamily);
// Glyph pages the font holds (tests).
int Gfxx_FontPageCount(const GfxxFont* font);
