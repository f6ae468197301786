// The 3D texture sub-mode (see the header): texture slots, projections, unwraps, the UV tools of the
// image view and the sub-mode's handlers; its scene draw and overlay are the modelling sub-mode's.
#include "studio/model_edit/model3_texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/model/model_texture.h"
#include "platform/text/text.h"
#include "studio/model_edit/model3_groups.h"
#include "studio/model_edit/model3_model_ops.h"
#include "studio/model_edit/model3_modeling.h"
#include "studio/model_edit/model3_paint.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/model_edit/model3_submodes.h"
#include "studio/resources/resources.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/modes.h"
#include "studio/shell/undo.h"

// ---- state ----
int UVTool = 11;
// Client pixels per image pixel. Zoom doubles it only while it is below 128 and halves it only
// while it is above 0.25, so starting from 1 it stays a power of two between those limits.
float TextureViewZoom = 1.0f;
// Kept in client pixels, not image pixels, so Zoom has to adjust it whenever the scale changes.
int TextureImageScroll[2] = {0, 0};

namespace {
constexpr float kPi = 3.14159265f;
TOOL_WINDOW g_texWindow, g_imageWindow;
// The tool that choosing 11 goes to when 11 is already active. It is recorded when a tool is
// switched off by choosing it a second time.
int g_lastUvTool = 12;
// The last mouse position in the image view. Each button press sets it, so the first move of a
// drag measures from the press and not from an older position.
int g_imagePrev[2];

// Ties a button's control number to the uvMapping value it stands for and the undo label of that
// step. A kind without a row here is refused by Model3Edit_Texture_Project.
struct KIND_BUTTON { int id, kind; const char* label; };
const KIND_BUTTON kKinds[] = {{1045, 0, "正面ボタン ( テクスチャ )"}, {1043, 1, "上面ボタン ( テクスチャ )"},
                              {1042, 2, "側面ボタン ( テクスチャ )"}, {1047, 3, "円柱ボタン ( テクスチャ )"},
                              {1056, 4, "球体ボタン ( テクスチャ )"}, {1057, 5, "各面ボタン ( テクスチャ )"},
                              {1046, 10, "UV編集 ( テクスチャ )"}};
// The order matters: entry k is the box of UV tool 11 + k.
const int kUvToolBoxes[4] = {1055, 1052, 1053, 1054};

// Takes the smaller of the stored count and the array size, so loops over it cannot index past the
// array.
int PolyCount(const Model3* m) { return std::min(m->polygonCount, (int)m->polygons.size()); }

// Null for a null model as well as for a group number out of range, so callers that test only the
// result may go on to use the model.
MODEL3_GROUP* CurrentGroup(Model3* m) {
    if (!m || ModelEdit_CurrentGroup < 0 || ModelEdit_CurrentGroup >= m->groupCount) return nullptr;
    return &m->groups[(size_t)ModelEdit_CurrentGroup];
}

// Covers the vertex and UV indices only. Code that reads a corner's normal has to check that index
// itself.
bool CornerUsable(const Model3* m, const MODEL3_CORNER& c) {
    return c.vertex >= 0 && c.vertex < std::min(m->vertexCount, (int)m->positions.size()) && c.uv >= 0 &&
           c.uv < std::min(m->uvCount, (int)m->uvs.size());
}

// Unchecks the buttons before looking for a group, so with no current group the projection buttons
// stay off and the four value texts keep what they had.
void Fill(WinHandle dialog) {
    Model3* m = Model3Edit_Model;
    Studio_RedrawAll();
    for (const KIND_BUTTON& k : kKinds) Dlg_ItemCheckSet(dialog, k.id, 0);
    for (int id : {1064, 1062, 1063, 1443}) Dlg_ItemCheckSet(dialog, id, 0);
    for (int k = 0; k < 4; k++) Dlg_ItemCheckSet(dialog, kUvToolBoxes[k], UVTool == 11 + k);
    MODEL3_GROUP* g = CurrentGroup(m);
    if (!g) return;
    for (const KIND_BUTTON& k : kKinds) Dlg_ItemCheckSet(dialog, k.id, g->uvMapping == k.kind);
    char text[64];
    const float values[4] = {g->uvOffset[0], g->uvOffset[1], g->uvScale[0], g->uvScale[1]};
    const int ids[4] = {1044, 1049, 1050, 1051};
    for (int k = 0; k < 4; k++) {
        std::snprintf(text, sizeof text, k % 2 == 0 ? "X : %3.3f" : "Y : %3.3f", values[k]);
        Dlg_ItemTextSet(dialog, ids[k], text);
    }
}

// A null and an empty answer both come back as null, so callers have one case to test for a
// cancelled choice.
const char* AskFile(WinHandle dialog) {
    const char* name = ZQ.FileOpenDialog(dialog, "*", "読み込むテクスチャを、選択して下さい", "");
    return name && *name ? name : nullptr;
}

// The chosen name as a path from the folder the dialog made current.
std::string FullPath(const char* name) {
    // A name that holds a separator is kept as it is; a bare one is joined to the current folder,
    // so a.png with C:/t current gives C:/t/a.png. It must run before anything else changes the
    // current folder.
    std::string s = name;
    if (s.find('/') != std::string::npos || s.find('\\') != std::string::npos) return s;
    char folder[512];
    Text_FolderCurrentGet(folder, sizeof folder);
    return std::string(folder) + "/" + s;
}

// The slot must already exist in the textures array; the texture count is left to the caller.
// Names too long for their fields are cut off by snprintf.
void SlotSet(Model3* m, int slot, const std::string& path) {
    MODEL3_TEXTURE& t = m->textures[(size_t)slot];
    t.used = 1;
    std::snprintf(t.path, sizeof t.path, "%s", path.c_str());
    // Splits at the last separator of either style: C:/t/a.png gives the file a.png and the folder
    // C:/t, while a path without one gives an empty folder.
    size_t cut = path.find_last_of("/\\");
    std::snprintf(t.file, sizeof t.file, "%s", cut == std::string::npos ? path.c_str() : path.c_str() + cut + 1);
    // The temporary substring lives until the whole call has finished, so its character pointer is
    // still valid while snprintf reads it.
    std::snprintf(t.folder, sizeof t.folder, "%s", cut == std::string::npos ? "" : path.substr(0, cut).c_str());
    Model3Edit_RenderReady(m);
    Model3_TextureLoad(m->id, slot, t.path);
}

// The common end of the slot operations. A null label leaves out the undo step, as for a plain
// reload, which changes no slot record.
void AfterSlots(Model3* m, const char* label) {
    Model3_TexturePixelsRead(m->id);
    Model3Edit_Texture_ListsRefresh();
    if (label) Model3Edit_Record(label);
}

// Loads each used slot's file again under its present slot number, starting at 1 because slot 0
// stands for no texture.
void ReloadAll(Model3* m) {
    for (int t = 1; t < m->textureCount && t < (int)m->textures.size(); t++)
        if (m->textures[(size_t)t].used == 1) Model3_TextureLoad(m->id, t, m->textures[(size_t)t].path);
}

// Choosing the active tool again returns to select (11), and choosing select while it is active
// goes to the remembered tool. With 13 active, 13 gives 11 and a following 11 gives 13 back.
void UvToolKey(int tool) {
    Model3* m = Model3Edit_OpsModel();
    MODEL3_GROUP* g = CurrentGroup(m);
    // Kind 10 takes the group off its projection. With a planar kind still set,
    // Model3Edit_Texture_UvDrag would move the projection and not the marked corners.
    if (g) g->uvMapping = 10;
    if (tool == 11) UVTool = UVTool == 11 ? g_lastUvTool : 11;
    else if (UVTool == tool) {
        g_lastUvTool = tool;
        UVTool = 11;
    } else {
        UVTool = tool;
    }
    g_texWindow.refresh = 1;
}

void UvRotate() {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return;
    // The member pointer names the corner field that the shared rotation works on, here the UV
    // index.
    Model3Edit_CornersRotate(m, &MODEL3_CORNER::uv);
    Model3Edit_Record("ＵＶ回転 ( テクスチャ )");
}

// Shifts the scroll by half the change in displayed size, so scroll plus half the size stays put.
// At 256 pixels wide, going from zoom 1 to 2 takes 128 off the scroll while the width grows to
// 512.
void Zoom(bool in) {
    Model3* m = Model3Edit_Model;
    int w = 256, h = 256;
    if (m && ModelEdit_CurrentTexture > 0 && ModelEdit_CurrentTexture < m->textureCount) {
        w = m->textures[(size_t)ModelEdit_CurrentTexture].width;
        h = m->textures[(size_t)ModelEdit_CurrentTexture].height;
    }
    if (in && TextureViewZoom < 128) {
        TextureImageScroll[0] -= (int)(0.5f * (float)w * TextureViewZoom);
        TextureImageScroll[1] -= (int)(0.5f * (float)h * TextureViewZoom);
        TextureViewZoom *= 2;
    } else if (!in && TextureViewZoom > 0.25f) {
        // Halves first, so the shift uses the same zoom value as the step in did, and a step in
        // followed by a step out restores the scroll exactly, rounding included.
        TextureViewZoom /= 2;
        TextureImageScroll[0] += (int)(0.5f * (float)w * TextureViewZoom);
        TextureImageScroll[1] += (int)(0.5f * (float)h * TextureViewZoom);
    }
    g_imageWindow.refresh = 1;
    TexViewRepaint = 1;
}

WinLong TexDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    // Refreshes the current model pointer before Fill and the commands below read it.
    Studio_CurrentUpdate();
    if (ToolWindow_Message(&g_texWindow, dialog, message)) Fill(dialog);
    if (message != WM_COMMAND || !Model3Edit_Model) return 0;
    int id = Win_LowWord(wParam), code = Win_HighWord(wParam);
    if (id == 223) {
        if (code == LBN_SELCHANGE) {
            int k = (int)Dlg_ItemSend(dialog, 223, LB_GETCURSEL, 0, 0);
            // The list index is the slot number. LB_GETCURSEL gives -1 when nothing is selected,
            // which the lower bound drops.
            if (k >= 0 && k < Model3Edit_Model->textureCount) ModelEdit_CurrentTexture = k;
            TextureImageScroll[0] = TextureImageScroll[1] = 0;
            g_imageWindow.refresh = 1;
            TexViewRepaint = 1;
        }
        return 1;
    }
    Model3Edit_Texture_CommandRun(id);
    return 1;
}

WinLong TexImageDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam) {
    if (message == WM_INITDIALOG) g_imageWindow.window = dialog;
    // The coordinates are signed 16-bit values; without the casts a position left of or above the
    // client area would read as a large positive number.
    int x = (int16_t)Win_LowWord((uintptr_t)lParam), y = (int16_t)Win_HighWord((uintptr_t)lParam);
    // Every button change and drag shows in the view.
    if (message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MOUSEMOVE ||
        message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP)
        TexViewRepaint = 1;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // UV select marks the corners inside a rectangle dragged with the left button, unmarks with the right.
        if (UVTool == 11) TexViewDrag = {message == WM_LBUTTONDOWN ? 1 : 2, x, y, x, y};
        g_imagePrev[0] = x, g_imagePrev[1] = y;
        return 1;
    case WM_MBUTTONDOWN:
        g_imagePrev[0] = x, g_imagePrev[1] = y;
        return 1;
    // Ends the unmarking rectangle without an undo step, unlike the left button's release.
    case WM_RBUTTONUP:
        TexViewDrag.mode = 0;
        return 1;
    case WM_MOUSEMOVE: {
        float dx = (float)(x - g_imagePrev[0]), dy = (float)(y - g_imagePrev[1]);
        g_imagePrev[0] = x, g_imagePrev[1] = y;
        if (TexViewDrag.mode != 0) TexViewDrag.x1 = x, TexViewDrag.y1 = y;
        // The drags work in image pixels (client pixels / zoom); the scroll is kept in client pixels, so the
        // image follows the mouse at any zoom.
        if (wParam & MK_MBUTTON) {
            TextureImageScroll[0] += (int)dx;
            TextureImageScroll[1] += (int)dy;
        } else if (wParam & MK_LBUTTON) {
            // At zoom 2 a move of 10 client pixels is passed on as 5 image pixels.
            Model3Edit_Texture_UvDrag(dx / TextureViewZoom, dy / TextureViewZoom, (wParam & MK_RBUTTON) != 0);
        }
        return 1;
    }
    case WM_LBUTTONUP:
        TexViewDrag.mode = 0;
        Model3Edit_Texture_UvDragEnd();
        return 1;
    default: return 0;
    }
}

}  // namespace

// ---- public functions ----
void Model3Edit_Texture_ListFill() {
    WinHandle dialog = Win_WindowExists(g_texWindow.window) ? g_texWindow.window : nullptr;
    Model3* m = Model3Edit_Model;
    if (!dialog || !m) return;
    // The list is rebuilt with one line for each slot, used or not, because TexDlgProc takes a
    // line's index as the slot number. Skipping unused slots would make it pick the wrong texture.
    Dlg_ItemSend(dialog, 223, LB_RESETCONTENT, 0, 0);
    char line[300];
    for (int t = 0; t < m->textureCount && t < (int)m->textures.size(); t++) {
        if (t == 0) std::snprintf(line, sizeof line, " 0 : テクスチャ無し");
        else if (m->textures[(size_t)t].used == 1) std::snprintf(line, sizeof line, "%2d : %s", t, m->textures[(size_t)t].file);
        else std::snprintf(line, sizeof line, "%2d :", t);
        Dlg_ItemSend(dialog, 223, LB_ADDSTRING, 0, (WinLong)(intptr_t)line);
    }
    // LB_RESETCONTENT dropped the selection, so it is set again from the current texture.
    Dlg_ItemSend(dialog, 223, LB_SETCURSEL, (WinParam)ModelEdit_CurrentTexture, 0);
}

void Model3Edit_Texture_ListsRefresh() {
    g_texWindow.refresh = 1;
    g_imageWindow.refresh = 1;
    TexViewRepaint = 1;
    Model3Edit_Texture_ListFill();
    Edit3D_FillTextureCombos();
}

bool Model3Edit_Texture_Add(const char* path) {
    Model3* m = Model3Edit_OpsModel();
    if (!m || !path || !*path) return false;
    // The highest slot is 255, which brings the count to 256 with slot 0 included.
    if (m->textureCount > 255) {
        ZQ.MessageShow("これ以上テクスチャを、追加できません。");
        return false;
    }
    // Slot 0 is reserved for no texture, so the first texture of an empty model goes to slot 1 and
    // the count becomes 2.
    int slot = std::max((int)m->textureCount, 1);
    // The array has to grow before SlotSet, which takes a reference into it.
    if ((int)m->textures.size() <= slot) m->textures.resize((size_t)slot + 1);
    if (m->textureCount == 0) m->textures[0] = MODEL3_TEXTURE{};
    SlotSet(m, slot, FullPath(path));
    m->textureCount = (int16_t)(slot + 1);
    ModelEdit_CurrentTexture = slot;
    char label[600];
    std::snprintf(label, sizeof label, "追加 %s ( テクスチャ )", m->textures[(size_t)slot].path);
    AfterSlots(m, label);
    return true;
}

// Closes the gap by moving later slots down one, then corrects what refers to slots by number.
// Slot 0 and numbers out of range are refused.
bool Model3Edit_Texture_Delete() {
    Model3* m = Model3Edit_OpsModel();
    int n = ModelEdit_CurrentTexture;
    if (!m || n <= 0 || n >= m->textureCount) return false;
    char label[600];
    // The label is built before the shift, which overwrites slot n with its successor.
    std::snprintf(label, sizeof label, "消去 %s ( テクスチャ )", m->textures[(size_t)n].file);
    for (int t = n; t + 1 < m->textureCount; t++) m->textures[(size_t)t] = m->textures[(size_t)t + 1];
    m->textureCount--;
    m->textures[(size_t)m->textureCount] = MODEL3_TEXTURE{};
    for (int g = 0; g < m->groupCount; g++) {
        MODEL3_GROUP& grp = m->groups[(size_t)g];
        // References follow the shift. With slot 2 deleted, a group on 3 goes to 2 and a group on
        // 2 goes to 1; when slot 1 is deleted, its groups end at 0, no texture.
        if (grp.texture >= n) grp.texture--;
        if (grp.bumpTexture >= n) grp.bumpTexture--;
        if (grp.displacementTexture >= n) grp.displacementTexture--;
        // Since n is at least 1, the decrement alone cannot go below 0; the limit lifts only
        // references that were negative already.
        grp.texture = std::max(grp.texture, 0);
        grp.bumpTexture = (int16_t)std::max((int)grp.bumpTexture, 0);
        grp.displacementTexture = (int16_t)std::max((int)grp.displacementTexture, 0);
    }
    // Textures are loaded by slot number, so the records that moved need their files loaded under
    // the new numbers.
    ReloadAll(m);
    ModelEdit_CurrentTexture = std::max(n - 1, 0);
    AfterSlots(m, label);
    return true;
}

void Model3Edit_Texture_Project(int kind) {
    Model3* m = Model3Edit_OpsModel();
    MODEL3_GROUP* g = CurrentGroup(m);
    if (!g) return;
    const char* label = nullptr;
    // Finding the label doubles as the check of the argument: kinds 6 to 9, for instance, have no
    // row and end here with nothing changed.
    for (const KIND_BUTTON& k : kKinds)
        if (k.kind == kind) label = k.label;
    if (!label) return;
    g->uvMapping = (uint8_t)kind;
    // These values lie below 11, so no UV tool box shows as checked and a drag moves no single
    // corner until a tool is chosen.
    UVTool = kind;
    // Only kinds 0 to 2 can have offset and scale changed by dragging, so the others start from
    // neutral values and do not inherit those of an earlier planar projection.
    if (kind >= 3 && kind <= 5) {
        g->uvOffset[0] = g->uvOffset[1] = 0;
        g->uvScale[0] = g->uvScale[1] = 1;
    }
    // Kind 10 is editing by hand: the UVs stay as they are.
    if (kind != 10) Model3_GroupUvProject(m->id, ModelEdit_CurrentGroup);
    g_texWindow.refresh = 1;
    Model3Edit_Record(label);
}

// The first pass finds the extent of the selected faces, the second writes their UVs. Unwrap 0
// takes only the current group's faces, 1 and 2 the selected faces of every group. The argument
// also indexes the label table, so it must be 0 to 2.
void Model3Edit_Texture_Unwrap(int which) {
    Model3* m = Model3Edit_OpsModel();
    MODEL3_GROUP* g = CurrentGroup(m);
    if (!g) return;
    bool any = false;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (int p = 0; p < PolyCount(m); p++) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        if (!poly.flag || (which == 0 && poly.group != ModelEdit_CurrentGroup)) continue;
        for (int c = 0; c < poly.cornerCount && c < 4; c++) {
            if (!CornerUsable(m, poly.corners[c])) continue;
            const Vec3& q = m->positions[(size_t)poly.corners[c].vertex];
            // The first usable corner sets both ends, so the initial zeros never widen the extent.
            if (!any) xmin = xmax = q.x, ymin = ymax = q.y, any = true;
            xmin = std::min(xmin, q.x), xmax = std::max(xmax, q.x), ymin = std::min(ymin, q.y), ymax = std::max(ymax, q.y);
        }
    }
    // A selection flat in x or y has no extent to spread over: that coordinate maps to the middle.
    auto spread = [](float hi, float value, float lo) { return hi - lo > 0 ? (hi - value) / (hi - lo) : 0.5f; };
    for (int p = 0; p < PolyCount(m); p++) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        if (!poly.flag || (which == 0 && poly.group != ModelEdit_CurrentGroup)) continue;
        int n = std::min((int)poly.cornerCount, 4);
        bool usable = true;
        for (int c = 0; c < n; c++) usable = usable && CornerUsable(m, poly.corners[c]);
        // One unusable corner leaves out the whole face, so no face is left half unwrapped.
        if (!usable) continue;
        bool front = true;
        for (int c = 0; c < n; c++) {
            // A single corner normal with negative z makes the face a back face; corners without a
            // valid normal have no say.
            int k = poly.corners[c].normal;
            if (k >= 0 && k < std::min(m->normalCount, (int)m->normals.size()) && m->normals[(size_t)k].z < 0) front = false;
        }
        for (int c = 0; c < n; c++) {
            MODEL3_CORNER& corner = poly.corners[c];
            corner.flag = 1;
            const Vec3& q = m->positions[(size_t)corner.vertex];
            MODEL3_UV& uv = m->uvs[(size_t)corner.uv];
            // Front faces take u from 0.5 to 1 and back faces from 0.5 down to 0. Both halves meet
            // at 0.5 where x is largest, and the highest y gets v = 0.
            if (which == 1) {
                float gx = spread(xmax, q.x, xmin);
                uv = {front ? 0.5f + 0.5f * gx : 0.5f - 0.5f * gx, spread(ymax, q.y, ymin)};
            } else if (which == 2) {
                int k = corner.normal;
                Vec3 nrm = k >= 0 && k < std::min(m->normalCount, (int)m->normals.size()) ? m->normals[(size_t)k] : Vec3{0, 0, 0};
                // Normals with z of 0 or more land in the left half and the others in the right. A
                // normal of (1, 0, 0) gives (0.5, 0.5), and a corner without a valid normal gives
                // (0.25, 0.5).
                uv = {0.25f * nrm.x + 0.25f + (nrm.z < 0 ? 0.5f : 0.0f), 0.5f - 0.5f * nrm.y};
            } else {
                // The angle round the y axis becomes u, turned back a quarter so that the seam
                // lies on +z: +z gives 0, -x 0.25, -z 0.5 and +x 0.75.
                float a = std::atan2(q.z, q.x);
                if (a < 0) a += 2 * kPi;
                float u = a / (2 * kPi) - 0.25f;
                if (u < 0) u += 1;
                uv = {u, spread(ymax, q.y, ymin)};
            }
        }
        if (which != 0 || n <= 2) continue;
        // Seam correction: corners on the axis take the u of their ordinary neighbours, and a face that
        // straddles u = 0 / 1 keeps its u values within half the texture.
        int ordinary[2] = {-1, -1}, axis[2] = {-1, -1}, no = 0, na = 0;
        for (int c = 0; c < n; c++) {
            const Vec3& q = m->positions[(size_t)poly.corners[c].vertex];
            // So close to the y axis the angle says nothing useful about the direction, so the u
            // computed above is not kept for such corners.
            if (std::fabs(q.x) + std::fabs(q.z) < 0.1f) {
                if (na < 2) axis[na++] = c;
            } else if (no < 2) {
                ordinary[no++] = c;
            }
        }
        auto U = [&](int c) -> float& { return m->uvs[(size_t)poly.corners[c].uv].u; };
        if (na > 0 && no == 2) {
            if (na == 1) axis[1] = 0;
            // Pairs lower u with lower and higher with higher, so the face does not cross over
            // itself in the image. In a quad with ordinary corners at 0.2 and 0.3, the two axis
            // corners get 0.2 and 0.3.
            int A = U(ordinary[0]) <= U(ordinary[1]) ? ordinary[0] : ordinary[1], B = A == ordinary[0] ? ordinary[1] : ordinary[0];
            int C = U(axis[0]) <= U(axis[1]) ? axis[0] : axis[1], D = C == axis[0] ? axis[1] : axis[0];
            float ua = U(A), ub = U(B);
            U(C) = ua;
            U(D) = ub;
        }
        // Corners at 0.95 and 0.05 become 0.95 and 1.05, a width of 0.1 where it was 0.9. Values
        // above 1 are therefore normal after this unwrap.
        bool high = false;
        for (int c = 0; c < n; c++) high = high || U(c) > 0.75f;
        if (high)
            for (int c = 0; c < n; c++)
                if (U(c) < 0.25f) U(c) += 1;
    }
    // Kind 10 keeps the result: under a planar kind the next drag in the image view would project
    // the group again and overwrite it.
    g->uvMapping = 10;
    UVTool = 11;
    static const char* const kLabels[3] = {"UV展開 ( テクスチャ )", "頂点展開 ( テクスチャ )", "法線展開 ( テクスチャ )"};
    g_texWindow.refresh = 1;
    Model3Edit_Record(kLabels[which]);
}

void Model3Edit_Texture_UvDrag(float dx, float dy, bool rightHeld) {
    Model3* m = Model3Edit_Model;
    MODEL3_GROUP* g = CurrentGroup(m);
    if (!g) return;
    // For planar kinds 200 pixels make one unit of offset or scale. The vertical part is
    // subtracted because screen y grows downwards.
    if (g->uvMapping <= 2) {
        if (rightHeld) {
            g->uvScale[0] += dx / 200, g->uvScale[1] -= dy / 200;
        } else {
            g->uvOffset[0] += dx / 200, g->uvOffset[1] -= dy / 200;
        }
        Model3_GroupUvProject(m->id, ModelEdit_CurrentGroup);
        Studio.pendingUndo = 1;
        return;
    }
    int W = 256, H = 256;
    if (ModelEdit_CurrentTexture > 0 && ModelEdit_CurrentTexture < m->textureCount) {
        // The lower limit of 1 prevents a division by zero for a texture without a size.
        W = std::max(m->textures[(size_t)ModelEdit_CurrentTexture].width, 1);
        H = std::max(m->textures[(size_t)ModelEdit_CurrentTexture].height, 1);
    }
    // Corners can share one UV entry. Marking entries as done moves each once per call; otherwise
    // an entry shared by four corners would move four times as far.
    std::vector<uint8_t> visited((size_t)std::max(m->uvCount, 0), 0);
    // The caller divided by the zoom, so multiplying by it here gives half a degree per client
    // pixel at any scale: 20 pixels to the right turn by -10 degrees.
    float t = -(dx - dy) * TextureViewZoom * 0.5f * kPi / 180, c = std::cos(t), s = std::sin(t);
    for (int p = 0; p < PolyCount(m); p++) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        if (!poly.flag) continue;
        for (int k = 0; k < poly.cornerCount && k < 4; k++) {
            const MODEL3_CORNER& corner = poly.corners[k];
            if (!corner.flag || !CornerUsable(m, corner) || visited[(size_t)corner.uv]) continue;
            visited[(size_t)corner.uv] = 1;
            MODEL3_UV& uv = m->uvs[(size_t)corner.uv];
            if (UVTool == 12) {
                // The texture's width cancels out, so a unit of dx is 1.28 texels at any size. On
                // a 256 wide texture, dx = 10 adds 0.05 to u.
                uv.u += 128.0f / (float)W * dx * 0.01f;
                uv.v += 128.0f / (float)H * dy * 0.01f;
            } else if (UVTool == 13) {
                // Both distances from the centre are taken before the entry is written, so the new
                // v does not use the already rotated u.
                float x = uv.u - 0.5f, y = uv.v - 0.5f;
                uv = {0.5f + x * c - y * s, 0.5f + x * s + y * c};
            } else if (UVTool == 14) {
                // The distance from the centre grows by half a percent per client pixel: u = 0.7
                // dragged 20 pixels right becomes 0.72. Dragging up enlarges v.
                uv.u += dx * (uv.u - 0.5f) * TextureViewZoom * 0.005f;
                uv.v -= dy * (uv.v - 0.5f) * TextureViewZoom * 0.005f;
            }
        }
    }
    Studio.pendingUndo = 1;
    Studio_RedrawAll();
}

void Model3Edit_Texture_UvDragEnd() {
    Model3Edit_Record("UV ( テクスチャ )");
    g_imageWindow.refresh = 1;
    TexViewRepaint = 1;
}

void Model3Edit_Texture_CommandRun(int id) {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return;
    WinHandle dialog = g_texWindow.window;
    for (const KIND_BUTTON& k : kKinds)
        if (k.id == id) {
            Model3Edit_Texture_Project(k.kind);
            return;
        }
    switch (id) {
    case 1133:
        // Tested here as well as in Model3Edit_Texture_Add, so that no file is asked for when it
        // would be refused.
        if (m->textureCount > 255) {
            ZQ.MessageShow("これ以上テクスチャを、追加できません。");
            break;
        }
        if (const char* name = AskFile(dialog)) Model3Edit_Texture_Add(name);
        ZQ.FrameTimeReset();
        break;
    case 1135:
        if (ModelEdit_CurrentTexture <= 0) {
            ZQ.MessageShow("０番には、テクスチャを読み込めません。");
            break;
        }
        if (const char* name = AskFile(dialog)) {
            if (ModelEdit_CurrentTexture >= m->textureCount) break;
            // Replaces the texture in place, so the groups' texture numbers stay valid and need no
            // correction.
            SlotSet(m, ModelEdit_CurrentTexture, FullPath(name));
            char label[600];
            std::snprintf(label, sizeof label, "入替 %s ( テクスチャ )", m->textures[(size_t)ModelEdit_CurrentTexture].path);
            AfterSlots(m, label);
        }
        ZQ.FrameTimeReset();
        break;
    case 1134: Model3Edit_Texture_Delete(); break;
    case 1040:
        ReloadAll(m);
        AfterSlots(m, nullptr);
        break;
    case 1064: Model3Edit_Texture_Unwrap(0); break;
    case 1062: Model3Edit_Texture_Unwrap(1); break;
    case 1063: Model3Edit_Texture_Unwrap(2); break;
    case 1055: UvToolKey(11); break;
    case 1052: UvToolKey(12); break;
    case 1053: UvToolKey(13); break;
    case 1054: UvToolKey(14); break;
    case 1443: UvRotate(); break;
    case 1060: Zoom(true); break;
    case 1061: Zoom(false); break;
    default: break;
    }
    g_texWindow.refresh = 1;
}

void Model3Edit_Texture_Enter() {
    Model3* m = Model3Edit_OpsModel();
    ZQ.RenderKind = 5;
    CurrentModelSlot = 0;
    Studio_CurrentUpdate();
    // Read again because the slot has just been set to 0 and the update may have changed the
    // current model.
    m = Model3Edit_Model;
    ModelTool = 5;
    ModelFaceMode = 1;
    if (m) {
        MODEL3_GROUP* g = CurrentGroup(m);
        // Starts on the texture of the current group; a number outside 0 to 255 falls back to slot
        // 0.
        int t = g ? g->texture : 0;
        ModelEdit_CurrentTexture = t >= 0 && t <= 255 ? t : 0;
        // Selects exactly the current group's faces and their vertices, so the unwraps and UV
        // tools have something to act on at once.
        Model3Edit_SelectionClear(m);
        for (int p = 0; p < PolyCount(m); p++) {
            MODEL3_POLYGON& poly = m->polygons[(size_t)p];
            if (poly.group != ModelEdit_CurrentGroup) continue;
            poly.flag = 1;
            for (int c = 0; c < poly.cornerCount && c < 4; c++) Model3Edit_VertexSelect(poly.corners[c].vertex, 1);
        }
    }
    ZQ.CameraEyeSet(0, 0, -15);
    ZQ.CameraTargetSet(0, 0, 0);
    int w = WindowWidthGet(), h = WindowHeightGet();
    // Both windows are placed from the right and bottom edges: in a 1920 x 1080 window this one
    // starts at (1408, 504) and the next at (998, 672).
    ToolWindow_OpenPlaced(&g_imageWindow, "3D_TEX_IMAGE_DLG", TexImageDlgProc, w - 512, h - 576, 512, 557);
    ToolWindow_OpenPlaced(&g_texWindow, "3D_TEX_DLG", TexDlgProc, w - 922, h - 408, 416, 362);
    Paint3D_DlgOpen();
    // Has to follow the opening of the windows, since the list is filled only when its window
    // exists.
    Model3Edit_Texture_ListsRefresh();
    Studio_RedrawAll();
}

// The paint window opened on entry is not closed here; Model3Edit_PaintDlgClose is there for that.
void Model3Edit_Texture_Leave() {
    ToolWindow_Close(&g_imageWindow);
    ToolWindow_Close(&g_texWindow);
}

void Model3Edit_Texture_Frame() {
    Studio_CurrentUpdate();
    Model3Edit_Modeling_SeenModelCheck();
    if (ModelTool == 0 || ModelTool == 5) Select_RectMode();
    if (Model3Edit_Model) Model3_DisplayModeSet(Model3Edit_Model->id, 2);
}

// The keys take the same path as the tool buttons, so a second press of T, R or G returns to
// select.
void Model3Edit_Texture_KeyUp(int key) {
    switch (key) {
    case 'E': UvToolKey(11); break;
    case 'T': UvToolKey(12); break;
    case 'R': UvToolKey(13); break;
    case 'G': UvToolKey(14); break;
    case 'S': Model3Edit_Modeling_SelectAll(); break;
    default: break;
    }
}

void Model3Edit_Texture_LButtonDown() {
    Model3Edit_Modeling_LButtonDown();
}

void Model3Edit_Texture_MButtonDown() { Model3Edit_Modeling_MButtonDown(); }

void Model3Edit_Texture_MouseMove() {
    EDIT_VIEW* v = CurrentView;
    // Left and middle together scale the planar projection in a view of type 0. The return keeps
    // the same drag from also reaching the modelling handler.
    if (v && v->viewType == 0 && ZQ.MouseLeft && ZQ.MouseMiddle) {
        Model3* m = Model3Edit_Model;
        MODEL3_GROUP* g = CurrentGroup(m);
        if (g && g->uvMapping <= 2) {
            g->uvScale[0] += EditMouseDeltaX / 200, g->uvScale[1] -= EditMouseDeltaY / 200;
            Model3_GroupUvProject(m->id, ModelEdit_CurrentGroup);
        }
        return;
    }
    // While Paint3DOn is set, a left drag is not passed on, so it does not move the selection.
    if (ZQ.MouseLeft && !Paint3DOn) Model3Edit_Modeling_MouseMove();
}

void Model3Edit_Texture_RButtonDown() { Model3Edit_Modeling_RButtonDown(); }

void Model3Edit_Texture_RButtonUp() { Model3Edit_Modeling_RButtonUp(); }
