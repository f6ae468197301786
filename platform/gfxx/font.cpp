// Screen fonts over FreeType and fontconfig, drawn through the fixed-function device: faces are matched
// by name (Windows names mapped to installed families), opened once per process, sized per font object
// the way the Windows font API sizes a logical font (a positive height is the cell, usWinAscent +
// usWinDescent), and rasterised on first use into the font's glyph pages.
#include "platform/gfxx/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/fixed.h"

// ---- types ----
namespace {

// Cache entry for one character, in pixels. The x, y, w and h give the rectangle inside the page
// texture. The advance counts even when page is -1, so a space still moves the pen.
struct Glyph {
    int page = -1;              // -1: nothing to draw (blank or too large)
    int x = 0, y = 0, w = 0, h = 0;
    int left = 0, top = 0;      // bitmap offset from the pen on the baseline
    int advance = 0;
};

// One face as sized for one font. The face is borrowed from g_faces and may be shared with other
// fonts. The size object belongs to this font and is freed in Gfxx_FontRelease.
struct FaceUse {
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    std::string file;
};

// Handed to the device as raw memory, so the field order must match the vertex format set in
// StatesSet: four floats of transformed position, a packed colour, then one pair of texture
// coordinates.
struct Vertex2D { float x, y, z, rhw; uint32_t colour; float u, v; };

// The states the font changes, saved and given back around its drawing.
struct SavedStates {
    // The rs array runs parallel to this list. A render state written in StatesSet must also stand
    // here, or the caller's value is lost after the text is drawn.
    static constexpr int kRs[] = {GFX_RS_ALPHABLENDENABLE, GFX_RS_SRCBLEND, GFX_RS_DESTBLEND, GFX_RS_BLENDOP,
                                  GFX_RS_ALPHATESTENABLE, GFX_RS_ZENABLE, GFX_RS_ZWRITEENABLE, GFX_RS_CULLMODE,
                                  GFX_RS_FILLMODE, GFX_RS_SHADEMODE, GFX_RS_FOGENABLE, GFX_RS_SPECULARENABLE,
                                  GFX_RS_STENCILENABLE, GFX_RS_COLORWRITEENABLE, GFX_RS_SCISSORTESTENABLE};
    // Stage 0 only. Of stage 1 just the two operations are changed, and they are kept apart in
    // colorOp1 and alphaOp1.
    static constexpr int kTss[] = {GFX_TSS_COLOROP, GFX_TSS_COLORARG1, GFX_TSS_COLORARG2, GFX_TSS_ALPHAOP,
                                   GFX_TSS_ALPHAARG1, GFX_TSS_ALPHAARG2, GFX_TSS_TEXCOORDINDEX};
    static constexpr int kSamp[] = {GFX_SAMP_ADDRESSU, GFX_SAMP_ADDRESSV, GFX_SAMP_MAGFILTER, GFX_SAMP_MINFILTER,
                                    GFX_SAMP_MIPFILTER};
    uint32_t rs[sizeof kRs / sizeof kRs[0]];
    uint32_t tss0[sizeof kTss / sizeof kTss[0]];
    uint32_t colorOp1, alphaOp1;
    uint32_t samp[sizeof kSamp / sizeof kSamp[0]];
    // Holds a counted reference between StatesSave and StatesRestore, and may be null when no
    // texture was bound.
    GfxTexture* texture;
    uint32_t fvf;
};

}  // namespace

// The font object behind the public handle. The glyphs, pages, packer position and batches
// describe the same textures and must change together, which PackPlace and PagesRestart see to.
struct GfxxFontRec {
    GfxDevice* device = nullptr;
    GfxxFontDesc desc{};
    std::vector<FaceUse> faces;                        // [0] the chosen face, then fallbacks
    int ascent = 0, descent = 0;
    // FaceAdd gives this same size to fallback faces, so their characters are scaled to the em of
    // the chosen face.
    long emPixels64 = 0;                               // em size in 1/64 pixels
    bool bold = false, italic = false;
    // GlyphGet returns pointers into this map. They survive insertions but not the clear in
    // PagesRestart.
    std::unordered_map<uint32_t, Glyph> glyphs;        // by code point
    std::vector<GfxTexture*> pages;
    // Settled in Gfxx_FontCreate before the first page exists. Texture coordinates are divided by
    // it, so it must not change while pages are held.
    int pageSide = 256;
    int packX = 0, packY = 0, packRow = 0;             // shelf packer on the last page
    // Nesting depth of Begin and End. The device states are saved when it leaves 0 and restored
    // when it comes back to 0.
    int inBracket = 0;
    SavedStates saved{};
    // Indexed by page number, so it is resized whenever pages grows or shrinks.
    std::vector<std::vector<Vertex2D>> batches;        // per page
};

// ---- state ----
namespace {

FT_Library g_ft = nullptr;
bool g_fcReady = false;
// Opened faces live until the process ends; fonts only add sizes to them.
std::map<std::pair<std::string, int>, FT_Face> g_faces;
// Backs the pointer returned by Gfxx_FontFaceFind, so each call there replaces the previous
// answer.
std::string g_lastFound;

// Limits texture memory per font. At four bytes a texel, eight pages of side 256 take 2 MiB and
// eight of side 2048 take 128 MiB.
constexpr int kMaxPages = 8;

// ---- internal helpers ----
bool Init() {
    // Each library is started once, and a failed start is tried again on the next call. FreeType
    // comes first, so a true result means both are ready.
    if (!g_ft && FT_Init_FreeType(&g_ft) != 0) {
        g_ft = nullptr;
        return false;
    }
    if (!g_fcReady) {
        g_fcReady = FcInit() == FcTrue;
        // fontconfig's configuration and caches go at exit, not left to the process's end.
        if (g_fcReady) std::atexit([] { FcFini(); });
    }
    return g_fcReady;
}

// Installed families that stand in for the Windows faces the programs ask for, best first.
std::vector<std::string> FamiliesFor(const char* name) {
    struct Map { const char* names[4]; const char* families[4]; };
    // Names are compared exactly, including case and full-width letters. The first row containing
    // the name decides, and its families are returned in the order written.
    static const Map kMap[] = {
        {{"ＭＳ 明朝", "MS Mincho", "ＭＳ明朝", nullptr}, {"IPAMincho", "IPAexMincho", "IPAGothic", nullptr}},
        {{"ＭＳ Ｐ明朝", "MS PMincho", nullptr, nullptr}, {"IPAPMincho", "IPAexMincho", "IPAPGothic", nullptr}},
        {{"ＭＳ ゴシック", "MS Gothic", "ＭＳゴシック", nullptr}, {"IPAGothic", "IPAexGothic", nullptr, nullptr}},
        {{"ＭＳ Ｐゴシック", "MS PGothic", "MS UI Gothic", "メイリオ"}, {"IPAPGothic", "IPAexGothic", "IPAGothic", nullptr}},
        {{"Arial", "Tahoma", "Verdana", nullptr}, {"Liberation Sans", "DejaVu Sans", nullptr, nullptr}},
        {{"Times New Roman", nullptr, nullptr, nullptr}, {"Liberation Serif", "DejaVu Serif", nullptr, nullptr}},
        {{"Courier New", "Courier", nullptr, nullptr}, {"Liberation Mono", "DejaVu Sans Mono", nullptr, nullptr}},
    };
    std::vector<std::string> out;
    for (const Map& m : kMap)
        for (const char* n : m.names)
            if (n && std::strcmp(n, name) == 0) {
                for (const char* f : m.families)
                    if (f) out.emplace_back(f);
                return out;
            }
    // A name outside the table is passed to fontconfig unchanged. An empty name adds nothing,
    // which leaves the choice to the generic family.
    if (name[0]) out.emplace_back(name);
    return out;
}

const char* GenericFamily(int pitchAndFamily, int charSet) {
    // The high four bits hold the family and the low two the pitch. For example 0x31 (fixed pitch,
    // modern) gives family 0x30 and so monospace, while 0x11 gives serif, because the roman test
    // comes before the pitch test.
    int family = pitchAndFamily & 0xF0;
    if (family == GFXX_FF_ROMAN) return "serif";
    if (family == GFXX_FF_MODERN || (pitchAndFamily & 3) == GFXX_FIXED_PITCH) return "monospace";
    return "sans-serif";
}

bool MatchUncached(const char* faceName, int charSet, int pitchAndFamily, uint32_t need, std::string* file, int* index) {
    if (!Init()) return false;
    FcPattern* p = FcPatternCreate();
    // fontconfig prefers families added earlier, so the wanted names go in first and the generic
    // family follows as the last resort.
    for (const std::string& f : FamiliesFor(faceName)) FcPatternAddString(p, FC_FAMILY, (const FcChar8*)f.c_str());
    FcPatternAddString(p, FC_FAMILY, (const FcChar8*)GenericFamily(pitchAndFamily, charSet));
    if (charSet == GFXX_SHIFTJIS_CHARSET) FcPatternAddString(p, FC_LANG, (const FcChar8*)"ja");
    FcCharSet* cs = nullptr;
    // Zero means no particular character is asked for. Otherwise a one-character set steers the
    // match towards fonts that have it.
    if (need) {
        cs = FcCharSetCreate();
        FcCharSetAddChar(cs, need);
        FcPatternAddCharSet(p, FC_CHARSET, cs);
    }
    // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
    // rules first and then the defaults.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    // This yields the nearest installed font, not necessarily one with the wanted family or
    // character. FaceFor therefore checks the opened face again for the character.
    FcPattern* m = FcFontMatch(nullptr, p, &result);
    bool ok = false;
    if (m) {
        FcChar8* f = nullptr;
        int idx = 0;
        // The string belongs to the matched pattern, so it is copied into *file before the pattern
        // is destroyed.
        if (FcPatternGetString(m, FC_FILE, 0, &f) == FcResultMatch && f) {
            FcPatternGetInteger(m, FC_INDEX, 0, &idx);
            *file = (const char*)f;
            *index = idx;
            ok = true;
        }
        FcPatternDestroy(m);
    }
    if (cs) FcCharSetDestroy(cs);
    FcPatternDestroy(p);
    return ok;
}

// The file and face index fontconfig gives for the name; `need` (non-zero) must be covered. Answers are
// kept: a font is made again on every text size change, and matching is the slow part of making one.
bool Match(const char* faceName, int charSet, int pitchAndFamily, uint32_t need, std::string* file, int* index) {
    // Failures are remembered as well, so a name or character that found nothing is not looked up
    // again while its entry lasts.
    struct Answer { bool ok; std::string file; int index; };
    static std::map<std::string, Answer> answers;
    // The four inputs joined as text form the key, for example "Arial|1|0|0". Searches for missing
    // characters add one entry per code point.
    char key[160];
    std::snprintf(key, sizeof key, "%s|%d|%d|%u", faceName, charSet, pitchAndFamily, (unsigned)need);
    auto it = answers.find(key);
    if (it == answers.end()) {
        Answer a{false, "", 0};
        a.ok = MatchUncached(faceName, charSet, pitchAndFamily, need, &a.file, &a.index);
        // The whole cache is dropped once it has grown past 4096 entries. This happens before the
        // insertion, so the iterator used below stays valid.
        if (answers.size() > 4096) answers.clear();
        it = answers.emplace(key, a).first;
    }
    *file = it->second.file;
    *index = it->second.index;
    return it->second.ok;
}

// Needs FreeType to be running, which a successful Match ensures, so callers go through Match
// first. The returned face stays owned by g_faces and must not be freed by the caller. Failed
// opens are not remembered.
FT_Face FaceOpen(const std::string& file, int index) {
    auto key = std::make_pair(file, index);
    auto it = g_faces.find(key);
    if (it != g_faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(g_ft, file.c_str(), index, &face) != 0) return nullptr;
    // Faces holding only bitmaps are refused, because fonts ask for arbitrary sizes and GlyphGet
    // loads outlines only.
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return nullptr;
    }
    g_faces[key] = face;
    return face;
}

// Cell height (ascent + descent) of a face in font units, as the Windows font API measures it.
void CellUnits(FT_Face face, long* ascent, long* descent) {
    auto* os2 = (TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
    // FreeType marks a missing OS/2 table with version 0xFFFF. The fallback heights come from the
    // face itself, where the descender is normally negative and is therefore negated.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        *ascent = os2->usWinAscent;
        *descent = os2->usWinDescent;
    } else {
        *ascent = face->ascender;
        *descent = -face->descender;
    }
    // Gfxx_FontCreate divides by the sum of the two, so a face without usable heights counts its
    // whole em as ascent.
    if (*ascent + *descent <= 0) {
        *ascent = face->units_per_EM;
        *descent = 0;
    }
}

// Gives the font its own size object on a shared face, so two fonts can use one face at different
// sizes. On failure the size is freed and the font's list of faces stays as it was.
bool FaceAdd(GfxxFont* f, FT_Face face, const std::string& file) {
    FaceUse use;
    use.face = face;
    use.file = file;
    if (FT_New_Size(face, &use.size) != 0) return false;
    // FT_Set_Char_Size works on the face's active size, and a new size is not active by itself.
    FT_Activate_Size(use.size);
    // The average character width is taken as half the em, and FreeType wants 1/64 units: width 8
    // becomes 8 * 2 * 64 = 1024, or 16 pixels. Zero tells FreeType to use the height for both
    // directions.
    long wx = f->desc.width > 0 ? (long)f->desc.width * 2 * 64 : 0;
    // At 72 dpi one point equals one pixel, so the pixel size can be passed as points.
    if (FT_Set_Char_Size(face, wx, f->emPixels64, 72, 72) != 0) {
        FT_Done_Size(use.size);
        return false;
    }
    f->faces.push_back(use);
    return true;
}

// Decodes one character and moves p past it. Requires p < end and consumes at least one byte, so
// loops over the text end. Bytes E3 81 82 give 3, then 0xC1, then 0x3042.
uint32_t Utf8Next(const char*& p, const char* end) {
    auto b = (unsigned char)*p++;
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    // A continuation byte with no lead byte before it becomes one replacement character.
    if (extra < 0) return 0xFFFD;
    uint32_t c = b & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        // A sequence cut short also gives the replacement character. The byte that broke it is
        // left unread and starts the next character.
        if (p >= end || ((unsigned char)*p & 0xC0) != 0x80) return 0xFFFD;
        c = c << 6 | ((unsigned char)*p++ & 0x3F);
    }
    return c;
}

void PageClear(GfxTexture* t) {
    GfxLockedRect lr;
    int w = 0, h = 0;
    Gfx_TextureDescGet(t, 0, &w, &h, nullptr);
    if (Gfx_TextureLock(t, 0, &lr, nullptr, 0) != GFX_OK) return;
    // Cleared row by row because the pitch may be larger than the row. Zero texels are fully
    // transparent, so the gaps between glyphs draw nothing.
    for (int y = 0; y < h; ++y) std::memset((uint8_t*)lr.bits + (size_t)y * lr.pitch, 0, (size_t)w * 4);
    Gfx_TextureUnlock(t, 0);
}

// Issues one draw call per page that has gathered quads. The states from StatesSet must be in
// force if anything is waiting. Measuring outside a bracket can get here through PagesRestart, but
// the batches are empty then, since each draw flushes before it returns.
void BatchesFlush(GfxxFont* f) {
    for (size_t p = 0; p < f->batches.size(); ++p) {
        auto& b = f->batches[p];
        if (b.empty()) continue;
        Gfx_TextureSet(f->device, 0, f->pages[p]);
        Gfx_DrawPrimitiveUP(f->device, GFX_PT_TRIANGLELIST, (int)(b.size() / 3), b.data(), sizeof(Vertex2D));
        b.clear();
    }
}

// Room for a w x h glyph: its page and place, or false when the pages are full.
bool PackPlace(GfxxFont* f, int w, int h, int* page, int* x, int* y) {
    const int pad = 1;
    // One spare texel to the right and below keeps neighbours apart. A glyph that cannot fit even
    // an empty page is turned away before any packing state changes.
    if (w + pad > f->pageSide || h + pad > f->pageSide) return false;
    if (!f->pages.empty()) {
        // The row is full, so a new shelf starts below the tallest glyph of the old one. On a page
        // of side 256 with packX at 250, a glyph 10 wide needs 261 and moves down.
        if (f->packX + w + pad > f->pageSide) {
            f->packX = 0;
            f->packY += f->packRow;
            f->packRow = 0;
        }
        // When the height left on the last page is too small, control falls through to a new page.
        // Earlier pages are not searched for gaps.
        if (f->packY + h + pad <= f->pageSide) {
            *page = (int)f->pages.size() - 1;
            *x = f->packX;
            *y = f->packY;
            f->packX += w + pad;
            if (h + pad > f->packRow) f->packRow = h + pad;
            return true;
        }
    }
    if ((int)f->pages.size() >= kMaxPages) return false;
    GfxTexture* t = nullptr;
    if (Gfx_TextureCreate(f->device, f->pageSide, f->pageSide, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &t) != GFX_OK)
        return false;
    PageClear(t);
    f->pages.push_back(t);
    f->batches.resize(f->pages.size());
    // The glyph takes the top left corner of the new page, so the packer is set as though it had
    // just been placed on the first shelf.
    f->packX = w + pad;
    f->packY = 0;
    f->packRow = h + pad;
    *page = (int)f->pages.size() - 1;
    *x = 0;
    *y = 0;
    return true;
}

// Starts the pages over when they are full (whatever was gathered is drawn first).
void PagesRestart(GfxxFont* f) {
    // Quads already gathered point at texels about to be erased, so they must be drawn first.
    // Clearing the glyph map ends the life of pointers obtained from GlyphGet.
    BatchesFlush(f);
    f->glyphs.clear();
    f->packX = f->packY = f->packRow = 0;
    // Keep only the first page, empty; the packer fills it again.
    while (f->pages.size() > 1) {
        Gfx_TextureRelease(f->pages.back());
        f->pages.pop_back();
    }
    if (!f->pages.empty()) PageClear(f->pages[0]);
    f->batches.resize(f->pages.size());
}

// The face of the font that has the character: the chosen face, a fallback found before, or a new one.
int FaceFor(GfxxFont* f, uint32_t c, FT_UInt* index) {
    // The chosen face comes first, so a fallback is used only for characters it lacks. FreeType
    // returns index 0 for a character the face does not have.
    for (size_t i = 0; i < f->faces.size(); ++i) {
        FT_UInt g = FT_Get_Char_Index(f->faces[i].face, c);
        if (g) {
            *index = g;
            return (int)i;
        }
    }
    std::string file;
    int fi = 0;
    // Control characters do not start a search through the installed fonts.
    if (c >= 0x20 && Match(f->desc.faceName, f->desc.charSet, f->desc.pitchAndFamily, c, &file, &fi)) {
        FT_Face face = FaceOpen(file, fi);
        FT_UInt g = face ? FT_Get_Char_Index(face, c) : 0;
        // A face of the font would have been found above, so this one is new to it.
        if (g) {
            // The list stops at eight faces. Past that, or when sizing fails, the character gets
            // the chosen face's box.
            if (f->faces.size() < 8 && FaceAdd(f, face, file)) {
                *index = g;
                return (int)f->faces.size() - 1;
            }
        }
    }
    *index = 0;   // the chosen face's missing-character box
    return 0;
}

const Glyph* GlyphGet(GfxxFont* f, uint32_t c) {
    // The returned pointer is good only until the next call, since rasterising another character
    // may restart the pages. Glyphs that could not be loaded or drawn are cached too, with page
    // -1, and are not tried again until the map is cleared.
    auto it = f->glyphs.find(c);
    if (it != f->glyphs.end()) return &it->second;
    Glyph g;
    FT_UInt index = 0;
    int fi = FaceFor(f, c, &index);
    FaceUse& use = f->faces[(size_t)fi];
    // The face may have been used last by a font of another size, so this font's size is made
    // active before loading.
    FT_Activate_Size(use.size);
    if (FT_Load_Glyph(use.face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
        FT_GlyphSlot slot = use.face->glyph;
        // Slanting and emboldening alter the loaded outline, so both must happen before it is
        // rendered.
        if (f->italic && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
        if (f->bold) FT_GlyphSlot_Embolden(slot);
        // Read after emboldening, which can widen the advance. Rounds 1/64 units to the nearest
        // pixel: 480 (7.5 pixels) gives (480 + 32) >> 6 = 8.
        g.advance = (int)((slot->advance.x + 32) >> 6);
        // A blank such as a space renders to an empty bitmap and keeps page -1 with its advance.
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.width > 0 && slot->bitmap.rows > 0 &&
            slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const FT_Bitmap& bm = slot->bitmap;
            g.w = (int)bm.width;
            g.h = (int)bm.rows;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            int page, x, y;
            if (!PackPlace(f, g.w, g.h, &page, &x, &y)) {
                // Only a glyph that fits an empty page is worth a restart. For a larger one it
                // would throw away the cached glyphs and gain nothing.
                if (g.w + 1 <= f->pageSide && g.h + 1 <= f->pageSide) {
                    PagesRestart(f);
                    if (!PackPlace(f, g.w, g.h, &page, &x, &y)) page = -1;
                } else {
                    page = -1;
                }
            }
            GfxLockedRect lr;
            if (page >= 0 && Gfx_TextureLock(f->pages[(size_t)page], 0, &lr, nullptr, 0) == GFX_OK) {
                for (int row = 0; row < g.h; ++row) {
                    const uint8_t* src = bm.buffer + (ptrdiff_t)row * bm.pitch;
                    auto* dst = (uint32_t*)((uint8_t*)lr.bits + (size_t)(y + row) * lr.pitch) + x;
                    // Coverage goes into alpha over white, so coverage 0x80 becomes 0x80FFFFFF.
                    // Multiplying by the vertex colour then tints the glyph, and one page serves
                    // text of any colour.
                    for (int col = 0; col < g.w; ++col) dst[col] = (uint32_t)src[col] << 24 | 0x00FFFFFFu;
                }
                Gfx_TextureUnlock(f->pages[(size_t)page], 0);
                // The page is recorded only after the texels are written, so a failed lock leaves
                // a glyph that is skipped when drawing.
                g.page = page;
                g.x = x;
                g.y = y;
            }
        }
    }
    return &(f->glyphs[c] = g);
}

void StatesSave(GfxxFont* f) {
    GfxDevice* d = f->device;
    SavedStates& s = f->saved;
    for (size_t i = 0; i < sizeof s.rs / sizeof s.rs[0]; ++i) s.rs[i] = Gfx_RenderStateGet(d, SavedStates::kRs[i]);
    for (size_t i = 0; i < sizeof s.tss0 / sizeof s.tss0[0]; ++i)
        s.tss0[i] = Gfx_TextureStageStateGet(d, 0, SavedStates::kTss[i]);
    s.colorOp1 = Gfx_TextureStageStateGet(d, 1, GFX_TSS_COLOROP);
    s.alphaOp1 = Gfx_TextureStageStateGet(d, 1, GFX_TSS_ALPHAOP);
    for (size_t i = 0; i < sizeof s.samp / sizeof s.samp[0]; ++i)
        s.samp[i] = Gfx_SamplerStateGet(d, 0, SavedStates::kSamp[i]);
    s.texture = Gfx_TextureGet(d, 0);
    // The reference keeps the caller's texture alive while the font's pages are bound in its
    // place. StatesRestore drops it.
    if (s.texture) Gfx_TextureAddRef(s.texture);
    s.fvf = Gfx_FvfGet(d);
}

void StatesRestore(GfxxFont* f) {
    GfxDevice* d = f->device;
    SavedStates& s = f->saved;
    for (size_t i = 0; i < sizeof s.rs / sizeof s.rs[0]; ++i) Gfx_RenderStateSet(d, SavedStates::kRs[i], s.rs[i]);
    for (size_t i = 0; i < sizeof s.tss0 / sizeof s.tss0[0]; ++i)
        Gfx_TextureStageStateSet(d, 0, SavedStates::kTss[i], s.tss0[i]);
    Gfx_TextureStageStateSet(d, 1, GFX_TSS_COLOROP, s.colorOp1);
    Gfx_TextureStageStateSet(d, 1, GFX_TSS_ALPHAOP, s.alphaOp1);
    for (size_t i = 0; i < sizeof s.samp / sizeof s.samp[0]; ++i)
        Gfx_SamplerStateSet(d, 0, SavedStates::kSamp[i], s.samp[i]);
    // The texture is bound again before the font's own reference to it is released.
    Gfx_TextureSet(d, 0, s.texture);
    if (s.texture) Gfx_TextureRelease(s.texture);
    s.texture = nullptr;
    Gfx_FvfSet(d, s.fvf);
}

// Sets up plain alpha blending of tinted texels. The glyph texel is white, so the colour comes
// from the vertex, and the alpha is the coverage times the vertex alpha.
void StatesSet(GfxxFont* f) {
    GfxDevice* d = f->device;
    Gfx_RenderStateSet(d, GFX_RS_ALPHABLENDENABLE, 1);
    Gfx_RenderStateSet(d, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    Gfx_RenderStateSet(d, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    Gfx_RenderStateSet(d, GFX_RS_BLENDOP, GFX_BLENDOP_ADD);
    Gfx_RenderStateSet(d, GFX_RS_ALPHATESTENABLE, 0);
    Gfx_RenderStateSet(d, GFX_RS_ZENABLE, 0);
    Gfx_RenderStateSet(d, GFX_RS_ZWRITEENABLE, 0);
    Gfx_RenderStateSet(d, GFX_RS_CULLMODE, GFX_CULL_NONE);
    Gfx_RenderStateSet(d, GFX_RS_FILLMODE, GFX_FILL_SOLID);
    Gfx_RenderStateSet(d, GFX_RS_SHADEMODE, GFX_SHADE_GOURAUD);
    Gfx_RenderStateSet(d, GFX_RS_FOGENABLE, 0);
    Gfx_RenderStateSet(d, GFX_RS_SPECULARENABLE, 0);
    Gfx_RenderStateSet(d, GFX_RS_STENCILENABLE, 0);
    Gfx_RenderStateSet(d, GFX_RS_COLORWRITEENABLE, 0xF);
    // Clipping starts off. Gfxx_FontDrawText turns it on afterwards for a draw that wants it.
    Gfx_RenderStateSet(d, GFX_RS_SCISSORTESTENABLE, 0);
    Gfx_TextureStageStateSet(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    Gfx_TextureStageStateSet(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    Gfx_TextureStageStateSet(d, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    Gfx_TextureStageStateSet(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    Gfx_TextureStageStateSet(d, 0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
    Gfx_TextureStageStateSet(d, 0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
    Gfx_TextureStageStateSet(d, 0, GFX_TSS_TEXCOORDINDEX, 0);
    // Stops a second texture stage left on by the caller from mixing into the text.
    Gfx_TextureStageStateSet(d, 1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
    Gfx_TextureStageStateSet(d, 1, GFX_TSS_ALPHAOP, GFX_TOP_DISABLE);
    Gfx_SamplerStateSet(d, 0, GFX_SAMP_ADDRESSU, GFX_TADDRESS_CLAMP);
    Gfx_SamplerStateSet(d, 0, GFX_SAMP_ADDRESSV, GFX_TADDRESS_CLAMP);
    // Quads have the size of their glyphs in pixels, so each pixel takes exactly one texel and
    // filtering would only blur.
    Gfx_SamplerStateSet(d, 0, GFX_SAMP_MAGFILTER, GFX_TEXF_POINT);
    Gfx_SamplerStateSet(d, 0, GFX_SAMP_MINFILTER, GFX_TEXF_POINT);
    Gfx_SamplerStateSet(d, 0, GFX_SAMP_MIPFILTER, GFX_TEXF_NONE);
    Gfx_FvfSet(d, GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
}

// One line of text: its characters (prefix ampersands taken out) and its width.
struct Line { std::vector<uint32_t> chars; int width = 0; };

std::vector<Line> Layout(GfxxFont* f, const char* text, int count, unsigned flags) {
    // There is one line from the start, so empty text still has the height of one line.
    std::vector<Line> lines(1);
    const char* p = text;
    const char* end = text + count;
    bool prefix = !(flags & GFXX_DT_NOPREFIX);
    while (p < end) {
        uint32_t c = Utf8Next(p, end);
        if (c == '\r') continue;
        if (c == '\n' && !(flags & GFXX_DT_SINGLELINE)) {
            lines.emplace_back();
            continue;
        }
        // A tab, or a line break in single-line mode, takes the width of one space.
        if (c == '\n' || c == '\t') c = ' ';
        // "&File" becomes "File" and "a && b" becomes "a & b". An ampersand at the very end is
        // dropped.
        if (prefix && c == '&') {
            if (p >= end) continue;
            c = Utf8Next(p, end);
            if (c == '\r' || c == '\n') continue;
        }
        lines.back().chars.push_back(c);
        // Measuring needs the advance and so rasterises the character. This may restart the pages,
        // which does no harm here because only code points and widths are kept.
        lines.back().width += GlyphGet(f, c)->advance;
    }
    return lines;
}

}  // namespace

// ---- public functions ----
GfxResult Gfxx_FontCreate(GfxDevice* device, const GfxxFontDesc* desc, GfxxFont** out) {
    if (!out) return GFX_ERR_INVALIDCALL;
    *out = nullptr;
    if (!device || !desc) return GFX_ERR_INVALIDCALL;
    std::string file;
    int index = 0;
    GfxxFontDesc d = *desc;
    // A caller may have filled the whole array, so the copy is given a terminator before it is
    // read as a string.
    d.faceName[sizeof d.faceName - 1] = 0;
    if (!Match(d.faceName, d.charSet, d.pitchAndFamily, 0, &file, &index)) return GFX_ERR_NOTAVAILABLE;
    FT_Face face = FaceOpen(file, index);
    if (!face) return GFX_ERR_NOTAVAILABLE;
    auto* f = new GfxxFontRec();
    f->device = device;
    f->desc = d;
    f->bold = d.weight >= 600;
    f->italic = d.italic != 0;
    long asc = 0, desc_ = 0;
    CellUnits(face, &asc, &desc_);
    long cell = asc + desc_;
    long upem = face->units_per_EM > 0 ? face->units_per_EM : cell;
    int height = d.height == 0 ? 12 : d.height;
    // Take 1000 units per em with ascent 900 and descent 300, a cell of 1200. Height 24 gives an
    // em of 24 * 1000 / 1200 = 20 pixels. Height -20 asks for that em directly and gives 20 * 1200
    // / 1000 = 24.
    double cellPixels = height > 0 ? height : (double)-height * cell / upem;
    f->emPixels64 = (long)(cellPixels * upem * 64 / cell + 0.5);
    // The em is kept to at least one pixel.
    if (f->emPixels64 < 64) f->emPixels64 = 64;
    f->ascent = (int)(cellPixels * asc / cell + 0.5);
    // Taken as the remainder, so ascent and descent add up to the rounded cell. With the numbers
    // above they are 18 and 6.
    f->descent = (int)(cellPixels + 0.5) - f->ascent;
    if (!FaceAdd(f, face, file)) {
        delete f;
        return GFX_ERR_NOTAVAILABLE;
    }
    int line = f->ascent + f->descent;
    // Larger text gets larger pages, so that a page holds a fair number of glyphs: a line of 16
    // uses side 256 and a line of 24 uses 512.
    f->pageSide = line <= 16 ? 256 : line <= 48 ? 512 : line <= 128 ? 1024 : 2048;
    *out = f;
    return GFX_OK;
}

void Gfxx_FontRelease(GfxxFont* f) {
    if (!f) return;
    if (f->inBracket) Gfxx_FontEnd(f);
    // The pages and sizes belong to the font. The faces stay open in g_faces for other fonts.
    for (GfxTexture* t : f->pages) Gfx_TextureRelease(t);
    for (auto& use : f->faces) FT_Done_Size(use.size);
    delete f;
}

void Gfxx_FontBegin(GfxxFont* f) {
    if (!f) return;
    // Only the outermost Begin saves. An inner one would otherwise record the font's own states as
    // the caller's.
    if (f->inBracket++ == 0) {
        StatesSave(f);
        StatesSet(f);
    }
}

void Gfxx_FontEnd(GfxxFont* f) {
    // An End without a Begin is ignored, which keeps the depth from going below zero.
    if (!f || f->inBracket == 0) return;
    if (--f->inBracket == 0) {
        BatchesFlush(f);
        StatesRestore(f);
    }
}

int Gfxx_FontDrawText(GfxxFont* f, const char* text, int count, WinRect* rect, unsigned flags, uint32_t argb) {
    if (!f || !text || !rect) return 0;
    if (count < 0) count = (int)std::strlen(text);
    std::vector<Line> lines = Layout(f, text, count, flags);
    int lineHeight = f->ascent + f->descent;
    int height = lineHeight * (int)lines.size();
    // Measuring returns before any device state is touched. The left and top of the rectangle stay
    // as given.
    if (flags & GFXX_DT_CALCRECT) {
        int width = 0;
        for (auto& l : lines) width = l.width > width ? l.width : width;
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return height;
    }
    int top = rect->top;
    // Bottom wins over centre when both flags are set. The whole block of lines is moved, and it
    // may start above the rectangle when it is taller.
    if (flags & GFXX_DT_BOTTOM) top = rect->bottom - height;
    else if (flags & GFXX_DT_VCENTER) top = rect->top + (rect->bottom - rect->top - height) / 2;
    Gfxx_FontBegin(f);
    // Must follow Gfxx_FontBegin, because an outermost Begin switches the scissor test off.
    if (!(flags & GFXX_DT_NOCLIP)) {
        Gfx_ScissorRectSet(f->device, rect);
        Gfx_RenderStateSet(f->device, GFX_RS_SCISSORTESTENABLE, 1);
    }
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        int pen = rect->left;
        // Each line is aligned by its own width. A width of 40 centred between 10 and 110 starts
        // at 10 + 60 / 2 = 40.
        if (flags & GFXX_DT_RIGHT) pen = rect->right - l.width;
        else if (flags & GFXX_DT_CENTER) pen = rect->left + (rect->right - rect->left - l.width) / 2;
        int baseline = top + (int)li * lineHeight + f->ascent;
        for (uint32_t c : l.chars) {
            // May restart the pages, which draws the quads gathered so far. That works here
            // because the bracket is open, and g is not used after the next call.
            const Glyph* g = GlyphGet(f, c);
            if (g->page >= 0) {
                // Half a pixel back, so each pixel centre samples the middle of its texel.
                float x0 = pen + g->left - 0.5f, y0 = baseline - g->top - 0.5f;
                float x1 = x0 + g->w, y1 = y0 + g->h;
                float side = (float)f->pageSide;
                float u0 = g->x / side, v0 = g->y / side, u1 = (g->x + g->w) / side, v1 = (g->y + g->h) / side;
                Vertex2D q[6] = {{x0, y0, 0, 1, argb, u0, v0}, {x1, y0, 0, 1, argb, u1, v0}, {x1, y1, 0, 1, argb, u1, v1},
                                 {x0, y0, 0, 1, argb, u0, v0}, {x1, y1, 0, 1, argb, u1, v1}, {x0, y1, 0, 1, argb, u0, v1}};
                auto& b = f->batches[(size_t)g->page];
                b.insert(b.end(), q, q + 6);
            }
            pen += g->advance;
        }
    }
    // Has to run before the scissor changes, or the quads would be drawn without this call's
    // clipping.
    BatchesFlush(f);
    // Inside an outer bracket the states are not restored yet, so the test is switched off for a
    // following draw without clipping.
    if (!(flags & GFXX_DT_NOCLIP)) Gfx_RenderStateSet(f->device, GFX_RS_SCISSORTESTENABLE, 0);
    Gfxx_FontEnd(f);
    return height;
}

void Gfxx_FontMetricsGet(const GfxxFont* f, int* ascent, int* descent) {
    if (ascent) *ascent = f ? f->ascent : 0;
    if (descent) *descent = f ? f->descent : 0;
}

// The pointer leads into the font's list of faces, so it holds only until the font is released or
// a fallback is added to the list.
const char* Gfxx_FontFileGet(const GfxxFont* f) { return f && !f->faces.empty() ? f->faces[0].file.c_str() : ""; }

const char* Gfxx_FontFaceFind(const char* faceName, int charSet, int pitchAndFamily) {
    std::string file;
    int index = 0;
    // Cleared first, so a null name or a failed match returns the empty string and not the last
    // answer.
    g_lastFound.clear();
    if (faceName && Match(faceName, charSet, pitchAndFamily, 0, &file, &index)) g_lastFound = file;
    return g_lastFound.c_str();
}

int Gfxx_FontPageCount(const GfxxFont* f) { return f ? (int)f->pages.size() : 0; }
