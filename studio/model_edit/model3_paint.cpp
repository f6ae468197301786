// 3D painting and the paint window (see the header).
#include "studio/model_edit/model3_paint.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/model/model_texture.h"
#include "platform/gfxx/image_file.h"
#include "platform/text/text.h"
#include "platform/win/colour_dialog.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/resources/resources.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"

// ---- state ----
uint8_t Paint3DOn = 0;
int Paint3DColour[3] = {0, 0, 0};
int Paint3DBrush = 0;
TOOL_WINDOW Paint3DDlgWindow;

namespace {
// Kept at file level so the colour chooser is handed the same sixteen entries every time it opens.
uint32_t g_customColours[16];

// The stored handle can outlast the window, so it is tested on each use; callers take null to mean
// that the window is not open.
WinHandle Dialog() { return Win_WindowExists(Paint3DDlgWindow.window) ? Paint3DDlgWindow.window : nullptr; }

// The colour fields; false when one is not a number (nothing is painted then).
bool FieldsRead(int rgb[3]) {
    WinHandle dialog = Dialog();
    if (!dialog) return false;
    // Reads the fields in red, green, blue order and stops at the first that holds no number, so
    // on false `rgb` may be partly written and must not be used. Out-of-range numbers are clamped
    // rather than refused: 300 becomes 255 and -5 becomes 0.
    for (int k = 0; k < 3; k++) {
        bool ok = false;
        int value = Dlg_ItemIntGet(dialog, 1012 + k, &ok, true);
        if (!ok) return false;
        rgb[k] = std::clamp(value, 0, 255);
    }
    return true;
}

// The pixels arrive as blue, green, red, alpha. The BMP writer takes them in that order, while the
// PNG encoder expects red first, so that branch works on a swapped copy. The test on the last dot
// ignores case: "skin.PNG" gives a PNG, while "skin.tga" or a name without a dot gives a BMP.
bool WriteImage(const std::string& path, const std::vector<uint8_t>& bgra, int w, int h) {
    const char* dot = std::strrchr(path.c_str(), '.');
    if (!dot || strcasecmp(dot, ".png") != 0) return Gfxx_BmpSave(path.c_str(), bgra.data(), w, h);
    std::vector<uint8_t> rgba(bgra.size());
    for (size_t i = 0; i + 3 < bgra.size(); i += 4) {
        rgba[i] = bgra[i + 2];
        rgba[i + 1] = bgra[i + 1];
        rgba[i + 2] = bgra[i];
        rgba[i + 3] = bgra[i + 3];
    }
    std::vector<uint8_t> png;
    // The encoder may hand over its output in several pieces, so each call appends. The file is
    // touched only after the whole image has been encoded, which leaves the old file in place when
    // encoding fails.
    auto sink = [](void* context, void* data, int size) {
        auto* out = (std::vector<uint8_t>*)context;
        out->insert(out->end(), (uint8_t*)data, (uint8_t*)data + size);
    };
    if (!stbi_write_png_to_func(sink, &png, w, h, 4, rgba.data(), w * 4)) return false;
    return Text_FileWriteAtomic(path.c_str(), png.data(), png.size());
}

void Fill(WinHandle dialog) {
    Dlg_ItemCheckSet(dialog, 174, Paint3DOn == 1);
    Dlg_ItemCheckSet(dialog, 175, Paint3DOn != 1);
    for (int k = 0; k < 3; k++) Dlg_ItemIntSet(dialog, 1012 + k, Paint3DColour[k], true);
    // The brush value is the list index, so 0 selects the entry "1".
    Dlg_ItemSend(dialog, 1365, CB_SETCURSEL, (WinParam)Paint3DBrush, 0);
}
}  // namespace

// ---- public functions ----
int Paint3D_Ray(const Vec3& origin, const Vec3& dir, const int rgb[3]) {
    Model3* m = Model3Edit_Model;
    // Slot 0 cannot be painted; painting starts at slot 1.
    int tex = ModelEdit_CurrentTexture;
    if (!m || tex <= 0 || tex >= m->textureCount) return 0;
    int painted = 0;
    int n = std::min(m->polygonCount, (int)m->polygons.size());
    for (int p = 0; p < n; p++) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        int g = poly.group;
        // Only triangles and quads whose group uses the current texture take part, and the group
        // index is checked before it is used to look up that texture.
        if (poly.cornerCount < 3 || poly.cornerCount > 4 || g < 0 || g >= m->groupCount || m->groups[(size_t)g].texture != tex)
            continue;
        // Every corner is checked before any triangle is tested, because the fan below indexes
        // positions and UVs directly.
        bool ok = true;
        for (int c = 0; c < poly.cornerCount; c++) {
            const MODEL3_CORNER& k = poly.corners[c];
            ok = ok && k.vertex >= 0 && k.vertex < std::min(m->vertexCount, (int)m->positions.size()) && k.uv >= 0 &&
                 k.uv < std::min(m->uvCount, (int)m->uvs.size());
        }
        if (!ok) continue;
        // Splits the face into a fan around corner 0: a quad is tested as 0,1,2 and then 0,2,3.
        for (int k = 0; k + 2 < poly.cornerCount; k++) {
            const MODEL3_CORNER &c0 = poly.corners[0], &c1 = poly.corners[k + 1], &c2 = poly.corners[k + 2];
            float t, b1, b2;
            if (!Ray_TriangleHit(origin, dir, m->positions[(size_t)c0.vertex], m->positions[(size_t)c1.vertex],
                                 m->positions[(size_t)c2.vertex], &t, &b1, &b2))
                continue;
            const MODEL3_UV &u0 = m->uvs[(size_t)c0.uv], &u1 = m->uvs[(size_t)c1.uv], &u2 = m->uvs[(size_t)c2.uv];
            // b1 and b2 are the hit's weights for the second and third corner. With u values 0.2,
            // 0.6 and 0.2, b1 = 0.5 and b2 = 0.25, u is 0.2 + 0.4 * 0.5 + 0 = 0.4.
            float u = u0.u + (u1.u - u0.u) * b1 + (u2.u - u0.u) * b2;
            float v = u0.v + (u1.v - u0.v) * b1 + (u2.v - u0.v) * b2;
            // No nearest hit is chosen: each triangle the test accepts gets its own square, so two
            // layers under the mouse are both painted and count as 2. The stored brush 0 to 4
            // becomes a size of 1 to 5.
            Model3_TexturePaint(m, tex, Paint3DBrush + 1, u, v, rgb[0], rgb[1], rgb[2]);
            painted++;
        }
    }
    return painted;
}

bool Paint3D_Step() {
    Model3* m = Model3Edit_Model;
    if (Paint3DOn != 1 || !ZQ.MouseLeft || !CurrentView || CurrentView->viewType != 0 || ZQ.EditMode != 12 || !m ||
        m->polygonCount <= 0)
        return false;
    int rgb[3];
    if (!FieldsRead(rgb)) return false;
    // The ray starts at the camera eye and runs through the world point under the mouse; it is
    // normalised because Paint3D_Ray expects a unit direction.
    Vec3 eye = ZQ.CameraEyeGet();
    Vec3 at = ScreenToWorld((float)EditMouseX, (float)EditMouseY, 0);
    Vec3 dir = {at.x - eye.x, at.y - eye.y, at.z - eye.z};
    Vec3_Normalize(&dir, &dir);
    int painted = Paint3D_Ray(eye, dir, rgb);
    Model3_TexturePixelsRead(m->id);
    Studio_RedrawAll();
    return painted > 0;
}

bool Model3_TextureSave(int id, int slot) {
    Model3* m = Model3_Get(id);
    MODEL3_RENDER* r = Model3Render_Get(id);
    // The slot must lie inside the model's count, its texture entries and the render textures,
    // since each is indexed separately below.
    if (!m || !r || slot <= 0 || slot >= m->textureCount || slot >= (int)m->textures.size() ||
        (size_t)slot >= r->textures.size() || !r->textures[(size_t)slot])
        return false;
    const MODEL3_TEXTURE& entry = m->textures[(size_t)slot];
    // An entry without a full path is written next to the model: folder "Data/Car" and file
    // "body.png" give "Data/Car/body.png".
    std::string path = entry.path[0] ? entry.path : std::string(m->folder) + "/" + entry.file;
    GfxTexture* t = r->textures[(size_t)slot];
    int w = 0, h = 0, format = 0;
    if (!Gfx_TextureDescGet(t, 0, &w, &h, &format) || w <= 0 || h <= 0) return false;
    GfxLockedRect lr;
    if (Gfx_TextureLock(t, 0, &lr, nullptr, 0) != GFX_OK) return false;
    std::vector<uint8_t> bgra((size_t)w * (size_t)h * 4);
    // Copied row by row because a locked row can be longer than its pixels: at width 100 each row
    // takes 400 bytes, and with a pitch of 512 the last 112 are skipped.
    for (int y = 0; y < h; y++) std::memcpy(&bgra[(size_t)y * (size_t)w * 4], (const uint8_t*)lr.bits + (size_t)y * (size_t)lr.pitch, (size_t)w * 4);
    Gfx_TextureUnlock(t, 0);
    bool ok = WriteImage(path, bgra, w, h);
    ZQ.LogPrint(ok ? "Paint: texture saved to \"%s\"" : "Paint: cannot write \"%s\"", path.c_str());
    return ok;
}

WinLong Paint3DDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    if (message == WM_INITDIALOG) {
        Paint3DDlgWindow.window = dialog;
        // Only marks the window; the controls are filled later by Model3Edit_PaintDlgRefresh.
        Paint3DDlgWindow.refresh = 1;
    }
    Studio_CurrentUpdate();
    if (message != WM_COMMAND) return 0;
    int id = Win_LowWord(wParam), code = Win_HighWord(wParam);
    switch (id) {
    case 174: Paint3DOn = 1; break;
    case 175: Paint3DOn = 0; break;
    case 56:
        if (Model3Edit_Model && !Model3_TextureSave(Model3Edit_Model->id, ModelEdit_CurrentTexture))
            ZQ.MessageShow("テクスチャを保存できませんでした。");
        break;
    case 57: {
        WinColourDialog cd{dialog, Win_Rgb(Paint3DColour[0], Paint3DColour[1], Paint3DColour[2]), g_customColours};
        // A cancelled chooser keeps the brush colour.
        if (Win_ColourDialogRun(&cd)) {
            // The chosen colour holds red in its lowest byte: 0xFF8040 gives red 64, green 128 and
            // blue 255.
            Paint3DColour[0] = (int)(cd.colour & 255);
            Paint3DColour[1] = (int)(cd.colour >> 8 & 255);
            Paint3DColour[2] = (int)(cd.colour >> 16 & 255);
            Paint3DDlgWindow.refresh = 1;
        }
        break;
    }
    case 1365:
        if (code == CBN_SELCHANGE) {
            int k = (int)Dlg_ItemSend(dialog, 1365, CB_GETCURSEL, 0, 0);
            // The list reports -1 when nothing is selected; the brush then stays as it was.
            if (k >= 0 && k <= 4) Paint3DBrush = k;
        }
        break;
    case 1012:
    case 1013:
    case 1014:
        // Typed colours are the brush colour too, so a refresh shows what is painted.
        if (code == EN_CHANGE) {
            bool ok = false;
            int value = Dlg_ItemIntGet(dialog, id, &ok, true);
            // The ids 1012 to 1014 map to components 0 to 2. An empty or half-typed field leaves
            // the last good value in place.
            if (ok) Paint3DColour[id - 1012] = std::clamp(value, 0, 255);
        }
        return 1;
    default: return 0;
    }
    return 1;
}

void Paint3D_DlgOpen() {
    if (Win_WindowExists(Paint3DDlgWindow.window)) return;
    WinHandle w = ToolWindow_Open(&Paint3DDlgWindow, StudioRes_Dialog("144"), Paint3DDlgProc, false);
    if (!w) return;
    const DLG_RESOURCE* r = StudioRes_Dialog("144");
    Win_WindowMove(w, 180, 48, r->width, r->height, true);
    Dlg_ItemSend(w, 1365, CB_RESETCONTENT, 0, 0);
    for (const char* s : {"1", "2", "3", "4", "5"}) Dlg_ItemSend(w, 1365, CB_ADDSTRING, 0, (WinLong)(intptr_t)s);
    // The selection can only be set once the list has its entries, so the refresh is requested
    // again after they are added.
    Paint3DDlgWindow.refresh = 1;
}

void Model3Edit_PaintDlgRefresh() {
    WinHandle dialog = Dialog();
    // Without a window or a model the request stays pending, because the flag is cleared only when
    // the fields are about to be filled.
    if (!dialog || !Paint3DDlgWindow.refresh || !Model3Edit_Model) return;
    Paint3DDlgWindow.refresh = 0;
    Fill(dialog);
}

void Model3Edit_PaintDlgClose() { ToolWindow_Close(&Paint3DDlgWindow); }
