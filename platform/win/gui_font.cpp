// The interface's font: every CP932 character as a glyph range, the Japanese face found with fontconfig
// (a Western face merged for the few symbols it lacks), built once by FreeType into one atlas that every
// ImGui context of the layer shares (a kept atlas is read on a thread of its own from the main window's
// creation). Leans on fontconfig, iconv and Dear ImGui's FreeType builder.
#include <fontconfig/fontconfig.h>
#include <iconv.h>
#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/win/gui.h"
#include "platform/win/controls_internal.h"
#include "platform/win/font_cache.h"
#include "platform/win/gui_internal.h"

namespace {
bool g_fontBuilt = false;                    // built, or being built on g_fontThread
std::thread g_fontThread;
std::string g_fontReport;                    // what the build has to tell the user (main thread reports it)
std::vector<ImWchar> g_ranges;               // the font's glyph ranges; the atlas keeps a pointer to them
std::vector<unsigned> g_cp932;               // every CP932 character's code point

// Every character of code page 932 (single bytes and the two-byte plane), by code point. The user-defined
// area maps to private-use code points no font has glyphs for: left out.
void Cp932Collect() {
    if (!g_cp932.empty()) return;
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == (iconv_t)-1) return;
    auto one = [&](const char* in, size_t n) {
        char out[16];
        char* src = const_cast<char*>(in);
        char* dst = out;
        size_t srcLeft = n, dstLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == (size_t)-1 || srcLeft != 0) return;
        if (sizeof out - dstLeft != 4) return;
        uint32_t c;
        std::memcpy(&c, out, 4);
        if (c < 0x20 || c == 0x7F || (c >= 0xE000 && c <= 0xF8FF) || c > 0xFFFF) return;
        g_cp932.push_back(c);
    };
    for (int b = 0x20; b < 0x100; ++b) {
        char c = (char)b;
        one(&c, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead <= 0xDF) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            char c[2] = {(char)lead, (char)trail};
            one(c, 2);
        }
    }
    iconv_close(cd);
    std::sort(g_cp932.begin(), g_cp932.end());
    g_cp932.erase(std::unique(g_cp932.begin(), g_cp932.end()), g_cp932.end());
}

// The first of the named faces that has the character `needed`.
std::string FontFileFind(std::initializer_list<const char*> names, unsigned needed) {
    std::string found;
    FcConfig* cfg = FcInitLoadConfigAndFonts();
    if (!cfg) return found;
    for (const char* name : names) {
        FcPattern* pat = FcNameParse((const FcChar8*)name);
        if (!pat) continue;
        FcConfigSubstitute(cfg, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res = FcResultNoMatch;
        if (FcPattern* m = FcFontMatch(cfg, pat, &res)) {
            FcCharSet* cs = nullptr;
            FcChar8* file = nullptr;
            bool has = FcPatternGetCharSet(m, FC_CHARSET, 0, &cs) == FcResultMatch && FcCharSetHasChar(cs, needed);
            if (has && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file) found = (const char*)file;
            FcPatternDestroy(m);
        }
        FcPatternDestroy(pat);
        if (!found.empty()) break;
    }
    FcConfigDestroy(cfg);
    return found;
}
}  // namespace

namespace GuiImpl {
ImFontAtlas& Atlas() {
    static ImFontAtlas atlas;
    return atlas;
}

namespace {
void FontThreadJoin() {
    if (g_fontThread.joinable()) g_fontThread.join();
    if (!g_fontReport.empty()) {
        Win_ReportLine(g_fontReport.c_str());
        g_fontReport.clear();
    }
}

// Reads the atlas from its cache file or builds it; touches nothing but the atlas and this file's tables,
// so it may run on a thread of its own. `cache` is the cache file's path.
void FontMake(const std::string& cache) {
    if (FontCache_Load(&Atlas(), cache)) return;   // built by an earlier start from the same font files
    Cp932Collect();
    g_ranges.clear();
    for (size_t i = 0; i < g_cp932.size();) {
        size_t j = i;
        while (j + 1 < g_cp932.size() && g_cp932[j + 1] == g_cp932[j] + 1) ++j;
        g_ranges.push_back((ImWchar)g_cp932[i]);
        g_ranges.push_back((ImWchar)g_cp932[j]);
        i = j + 1;
    }
    g_ranges.push_back(0);
    ImFontAtlas& atlas = Atlas();
    atlas.TexDesiredWidth = 2048;
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    // Full hinting squeezes thin strokes such as the underscore to nothing at this size.
    atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    // The Japanese Gothic face (a face with kanji at least); a Western face fills the few symbols it
    // lacks (IPA Gothic has no U+2211), since merged glyphs never replace the first face's own.
    std::string file = FontFileFind({"IPAGothic:lang=ja", "sans-serif:lang=ja"}, 0x8868);
    std::string extra = FontFileFind({"DejaVu Sans", "sans-serif"}, 0x2211);
    bool ok = false;
    if (!file.empty() && g_ranges.size() > 1) {
        ImFontConfig cfg;
        cfg.OversampleH = cfg.OversampleV = 1;
        ok = atlas.AddFontFromFileTTF(file.c_str(), 16.0f, &cfg, g_ranges.data()) != nullptr;
        if (ok && !extra.empty() && extra != file) {
            ImFontConfig merge;
            merge.OversampleH = merge.OversampleV = 1;
            merge.MergeMode = true;
            atlas.AddFontFromFileTTF(extra.c_str(), 16.0f, &merge, g_ranges.data());
        }
        ok = ok && atlas.Build();
        std::vector<std::string> files = {file};
        if (!extra.empty() && extra != file) files.push_back(extra);
        if (ok) FontCache_Save(atlas, files, cache);
    }
    if (!ok) {
        g_fontReport = "GUI: no Japanese font found (" + (file.empty() ? std::string("fontconfig") : file) +
                       "); the interface uses its built-in font";
        atlas.Clear();
        atlas.AddFontDefault();
        atlas.Build();
    }
}
}  // namespace

void FontBuildStart() {
    if (g_fontBuilt) return;
    std::string cache = FontCache_Path();
    // Only a kept atlas is read ahead. Building one takes long and writes the cache file: that is left to
    // the first frame that needs the font, as a program that never shows its interface need not pay it.
    std::error_code missing;
    if (!std::filesystem::exists(cache, missing)) return;
    g_fontBuilt = true;
    Atlas();   // made here, so it outlives the thread at exit
    // Exit waits for a build still running before this file's tables go (handlers run before the
    // destructors of objects made earlier).
    static bool joinAtExit = std::atexit(FontThreadJoin) == 0;
    (void)joinAtExit;
    try {
        g_fontThread = std::thread(FontMake, cache);
    } catch (const std::system_error&) {
        FontMake(cache);
    }
}

void FontBuild() {
    if (!g_fontBuilt) {
        g_fontBuilt = true;
        FontMake(FontCache_Path());
    }
    FontThreadJoin();
}
}  // namespace GuiImpl

using namespace GuiImpl;

// ---- font ----
bool Gui_FontHasGlyph(unsigned codePoint) {
    FontBuild();
    ImFontAtlas& atlas = Atlas();
    if (atlas.Fonts.empty() || codePoint > 0xFFFF) return false;
    return atlas.Fonts[0]->FindGlyphNoFallback((ImWchar)codePoint) != nullptr;
}

int Gui_Cp932CodePoints(const unsigned** points) {
    FontThreadJoin();   // the build fills the same table
    Cp932Collect();
    if (points) *points = g_cp932.data();
    return (int)g_cp932.size();
}

// Glyphs straight from the atlas (built without oversampling, so one texel is one pixel).
int Gui_TextRaster(const char* utf8, int x, int y, const std::function<void(int, int, int)>& plot) {
    FontBuild();
    ImFontAtlas& atlas = Atlas();
    if (atlas.Fonts.empty() || !utf8) return 0;
    ImFont* font = atlas.Fonts[0];
    unsigned char* pixels = nullptr;
    int aw = 0, ah = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &aw, &ah);
    if (!pixels) return 0;
    float pen = (float)x;
    const char* s = utf8;
    const char* end = utf8 + std::strlen(utf8);
    while (s < end) {
        unsigned c = 0;
        int n = ImTextCharFromUtf8(&c, s, end);
        if (n <= 0) break;
        s += n;
        const ImFontGlyph* g = font->FindGlyph((ImWchar)c);
        if (!g) continue;
        int gx0 = (int)(g->U0 * (float)aw + 0.5f), gy0 = (int)(g->V0 * (float)ah + 0.5f);
        int gw = (int)((g->U1 - g->U0) * (float)aw + 0.5f), gh = (int)((g->V1 - g->V0) * (float)ah + 0.5f);
        int ox = (int)(pen + g->X0 + 0.5f), oy = (int)((float)y + g->Y0 + 0.5f);
        for (int j = 0; j < gh; ++j)
            for (int i = 0; i < gw; ++i) {
                int px = gx0 + i, py = gy0 + j;
                if (px < 0 || py < 0 || px >= aw || py >= ah) continue;
                int cov = pixels[(size_t)py * (size_t)aw + (size_t)px];
                if (cov) plot(ox + i, oy + j, cov);
            }
        pen += g->AdvanceX;
    }
    return (int)(pen - (float)x + 0.5f);
}
