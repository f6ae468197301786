// The screen-text font ("ＭＳ 明朝", made again on size changes and after a device reset) and the text
// queue drawn at the end of every overlay pass, followed by the movie's message lines. Leans on the font
// object of platform/gfxx, the 2D scale factors of the primitives, the shell's device and the movie.
#include "lib/draw/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/draw/primitives.h"
#include "platform/gfxx/font.h"
#include "platform/text/text.h"

// ---- state ----
namespace {
GfxxFont* g_font = nullptr;     // never freed by a static destructor: the device may be gone by then
float g_fontSize = 1.0f;
int g_colour[4] = {255, 255, 255, 255};

// ---- internal helpers ----
// The type of the studio view being rendered (0 when there is none).
int RenderedViewType() {
    if (ZQ.EditSubMode < 0 || ZQ.EditSubMode >= kEditModeCount || RenderViewIndex < 0 || RenderViewIndex >= kEditViewCount)
        return 0;
    return ZQ.EditViews[ZQ.EditSubMode][RenderViewIndex].viewType;
}

void Draw(const char* text, int x, int y, uint32_t argb) {
    WinRect r = {x, y, x, y};
    Gfxx_FontDrawText(g_font, text, -1, &r, GFXX_DT_LEFT | GFXX_DT_TOP | GFXX_DT_NOCLIP | GFXX_DT_NOPREFIX, argb);
}

int (*g_movieTrackCount)() = nullptr;
const char* (*g_movieTrackText)(int) = nullptr;
int (*g_movieActive)() = nullptr;

// The movie's message lines, large and white, centred by their length in stored (Shift-JIS) bytes.
void MovieMessagesDraw() {
    int W = Shell.windowWidth, H = Shell.windowHeight;
    if (!g_movieTrackCount || !g_movieTrackText) return;
    for (int t = 0; t < g_movieTrackCount(); ++t) {
        const char* text = g_movieTrackText(t);
        if (!text) continue;
        if (g_fontSize != 2.0f) Font_Create(2.0f);
        if (!(g_fontSize > 0) || !g_font) continue;
        char stored[1024];
        Text_Utf8ToCp932(text, (int)std::strlen(text), stored, sizeof stored);
        int x = 640 - 10 * (int)std::strlen(stored), y = 640;
        if (ZQ.StudioFlag) {
            x += (W - 1280) / 2;
            y += (H - 720) / 2;
        }
        if (ZQ.ScreenScaling == 1) {
            x = (int)(W * x / 1280.0);
            y = (int)(H * y / 720.0);
        }
        Gfxx_FontBegin(g_font);
        Draw(text, x, y, 0xFFFFFFFFu);
        Gfxx_FontEnd(g_font);
    }
}

}  // namespace

// ---- public functions ----
void Font_Create(float size) {
    if (g_font) Gfxx_FontRelease(g_font);
    g_font = nullptr;
    g_fontSize = size;
    Draw2D_ScaleUpdate();
    if (!Shell.device || !(size > 0)) return;
    GfxxFontDesc d{};
    d.height = (int)(Draw2D_ScaleX() * 21 * size);
    d.width = 0;
    d.weight = GFXX_FW_NORMAL;
    d.mipLevels = 1;
    d.italic = 0;
    d.charSet = GFXX_SHIFTJIS_CHARSET;
    d.outputPrecision = GFXX_OUT_TT_PRECIS;
    d.quality = GFXX_PROOF_QUALITY;
    d.pitchAndFamily = GFXX_FIXED_PITCH | GFXX_FF_MODERN;
    std::strcpy(d.faceName, "ＭＳ 明朝");
    if (d.height <= 0) return;
    if (Gfxx_FontCreate(Shell.device, &d, &g_font) != GFX_OK) g_font = nullptr;
}

void Font_DeviceRelease() {
    if (g_font) Gfxx_FontRelease(g_font);
    g_font = nullptr;
}

float Font_SizeGet() { return g_fontSize; }

GfxxFontRec* Font_Get() { return g_font; }

void Text_ColorSet(int r, int g, int b, int a) {
    g_colour[0] = r;
    g_colour[1] = g;
    g_colour[2] = b;
    g_colour[3] = a;
}

void Text_Print(int x, int y, const char* format, ...) {
    if (!ObjectUpdateEnabled() || !format) return;
    if ((int)TextQueue.size() >= kTextQueueMax) return;
    char full[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(full, sizeof full, format, args);
    va_end(args);
    TEXT_ENTRY e;
    Text_CopyUtf8(e.text, sizeof e.text, full);
    e.x = (int)(x * Draw2D_ScaleX());
    e.y = (int)(y * Draw2D_ScaleY());
    e.r = g_colour[0];
    e.g = g_colour[1];
    e.b = g_colour[2];
    e.a = g_colour[3];
    e.size = ZQ.TextSize;
    TextQueue.push_back(e);
}

void Text_DrawQueued() {
    if (!g_font) Font_Create(g_fontSize);
    bool program = Draw2D_ProgramScreen() && ZQ.EditSubMode >= 0 && ZQ.EditSubMode < kEditModeCount;
    for (TEXT_ENTRY& e : TextQueue) {
        if (e.size != g_fontSize) Font_Create(e.size);
        if (!(g_fontSize > 0) || !g_font) continue;
        if (program) {
            const EDIT_VIEW& first = ZQ.EditViews[ZQ.EditSubMode][0];
            e.x += (int)((Shell.screenWidth - 1280) * 0.5 + first.centreX);
            e.y += (int)((Shell.screenHeight - 720) * 0.5 + first.centreY);
        }
        Gfxx_FontBegin(g_font);
        Draw(e.text, e.x, e.y, Color_Pack(e.r, e.g, e.b, e.a));
        Gfxx_FontEnd(g_font);
    }
    bool movieText;
    if (ZQ.StudioFlag && ZQ.EditMode == 25) {
        // Other views of the movie mode leave the lines for the main view.
        if (RenderedViewType() != 0) return;
        movieText = true;
    } else {
        movieText = g_movieActive && g_movieActive() != 0;
    }
    if (movieText) MovieMessagesDraw();
    TextQueue.clear();
}

void Text_MovieCallsSet(int (*trackCount)(), const char* (*trackText)(int), int (*active)()) {
    g_movieTrackCount = trackCount;
    g_movieTrackText = trackText;
    g_movieActive = active;
}

void Text_TestReset() {
    Font_DeviceRelease();
    g_fontSize = 1.0f;
    g_colour[0] = g_colour[1] = g_colour[2] = g_colour[3] = 255;
    TextQueue.clear();
}
