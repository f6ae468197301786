// The 2D texture sub-mode (8): the texture entries of the 2D bone model in slot 0 (add, replace), the
// current group's UV mapping (planar front projection or one unit square per face), the drags of its
// UV offset and scale in `2D_TEX_DLG` and, for the other mappings, the shared UV tools (move, rotate,
// scale) on the marked UVs. The view shows the modelling overlay with face selection.
// Leans on the library's 2D models, the group window, the shell's tool windows, model2_edit.h.
#include <cmath>
#include <cstdio>

#include "lib/core/library.h"
#include "lib/render/render_frame.h"
#include "studio/model_edit/model2_edit.h"
#include "studio/model_edit/model3_texture.h"
#include "studio/resources/resources.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/modes.h"
#include "studio/shell/tool_windows.h"
#include "studio/shell/views.h"

// ---- state ----
TOOL_WINDOW Tex2DWindow;

namespace {

constexpr int kTextureList = 1;
// The previous mouse position in the dialog, in texture pixels (window pixels over the view's zoom).
float g_mouseX = 0, g_mouseY = 0;
const int kMappingBoxes[][2] = {{0, 1045}, {1, 1046}, {2, 1047}, {3, 1048}, {4, 1049}, {5, 1057}, {10, 1058}};
const int kUvToolBoxes[4] = {1059, 1060, 1061, 1062};   // UV tools 11 to 14

MODEL2_GROUP* CurrentGroup(MODEL2_DATA* m) {
    int g = ModelEdit_CurrentGroup;
    return m && g >= 0 && g < kModel2Groups ? &m->groups[g] : nullptr;
}

void AllGroupsUVSet(MODEL2_DATA* m) {
    for (int g = 0; g < m->groupCount && g < kModel2Groups; ++g) Model2_GroupUVSet(0, g);
}

const char* TextureFileAsk() {
    const char* name = ZQ.FileOpenDialog(Win_MainWindow(), "*", "読み込むテクスチャを、選択して下さい", "");
    ZQ.FrameTimeReset();
    return name && name[0] ? name : nullptr;
}

void EntrySet(MODEL2_DATA* m, int n, const char* file) {
    m->textures[n].used = 1;
    std::snprintf(m->textures[n].name, sizeof m->textures[n].name, "%s", file);
    Model2_TextureLoad(0, n, file);
    AllGroupsUVSet(m);
}

// The size of the texture entry `n` in pixels, (1, 1) at least; 256 x 256 for none.
void TextureSize(const MODEL2_DATA* m, int n, int* w, int* h) {
    *w = *h = 256;
    if (!m || n <= 0 || n >= m->textureCount || n >= kModel2Textures) return;
    *w = m->textures[n].width > 0 ? m->textures[n].width : 1;
    *h = m->textures[n].height > 0 ? m->textures[n].height : 1;
}

void DialogSize(WinHandle d, int* w, int* h) {
    WinRect r = {0, 0, 930, 557};
    Win_WindowRectGet(d, &r);
    *w = r.right - r.left, *h = r.bottom - r.top;
}

void DialogFill(WinHandle d) {
    for (int k = 0; k < 4; ++k) Dlg_ItemCheckSet(d, kUvToolBoxes[k], UVTool == 11 + k);
    MODEL2_DATA* m = Edit2D_Model();
    MODEL2_GROUP* g = CurrentGroup(m);
    if (!g) return;
    for (const auto& box : kMappingBoxes) Dlg_ItemCheckSet(d, box[1], g->uvKind == box[0]);
    const float values[4] = {g->uvOffsetU, g->uvOffsetV, g->uvScaleU, g->uvScaleV};
    const int labels[4] = {1063, 1064, 1050, 1051};
    char text[64];
    for (int k = 0; k < 4; ++k) {
        std::snprintf(text, sizeof text, k % 2 == 0 ? "X : %3.3f" : "Y : %3.3f", values[k]);
        Dlg_ItemTextSet(d, labels[k], text);
    }
}

// A left drag over the marked UVs of a mapping without offset and scale, by the UV tool (12 move,
// 13 rotate about the unit square's centre in the dialog's proportions, 14 scale about it).
void MarkedUVsDrag(MODEL2_DATA* m, WinHandle d, float dx, float dy) {
    if (UVTool < 12 || UVTool > 14 || !VertexMarks) return;
    int tw, th, dw, dh;
    TextureSize(m, ModelEdit_CurrentTexture, &tw, &th);
    DialogSize(d, &dw, &dh);
    float W = dw > 0 ? (float)dw : 1.0f, H = dh > 0 ? (float)dh : 1.0f;
    float zoom = TextureViewZoom;
    float t = -(dx - dy) * zoom * 0.5f * 3.14159265f / 180.0f, c = std::cos(t), s = std::sin(t);
    int n = m->uvCount < (int)m->uvs.size() ? m->uvCount : (int)m->uvs.size();
    if (n > Select_VertexCapacity()) n = Select_VertexCapacity();
    for (int i = 0; i < n; ++i) {
        if (VertexMarks[i] != 1) continue;
        MODEL2_XY& uv = m->uvs[(size_t)i];
        if (UVTool == 12) {
            uv.x += 128.0f / (float)tw * dx * 0.01f;
            uv.y += 128.0f / (float)th * dy * 0.01f;
        } else if (UVTool == 13) {
            float x = (uv.x - 0.5f) * W, y = (uv.y - 0.5f) * H;
            uv.x = 0.5f + (x * c - y * s) / W;
            uv.y = 0.5f + (x * s + y * c) / H;
        } else {
            uv.x += dx * (uv.x - 0.5f) * zoom * 0.005f;
            uv.y -= dy * (uv.y - 0.5f) * zoom * 0.005f;
        }
    }
}

WinLong Tex2DDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong lParam) {
    if (message == WM_INITDIALOG) Edit2D_PictureArea(d, 0, 0, 512, 532);
    if (ToolWindow_Message(&Tex2DWindow, d, message)) DialogFill(d);
    MODEL2_DATA* m = Edit2D_Model();
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP)
        TexViewRepaint = 1;
    if (message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_MOUSEMOVE) {
        // Positions count in texture pixels, so the drags run at the same speed over the image at any zoom.
        float zoom = TextureViewZoom > 0 ? TextureViewZoom : 1.0f;
        float x = (float)(int16_t)(lParam & 0xFFFF) / zoom, y = (float)(int16_t)((lParam >> 16) & 0xFFFF) / zoom;
        float dx = x - g_mouseX, dy = y - g_mouseY;
        g_mouseX = x, g_mouseY = y;
        if (message == WM_MBUTTONDOWN) return 0;
        // A middle drag alone scrolls the texture view by the movement in view pixels.
        if (message == WM_MOUSEMOVE && (wParam & MK_MBUTTON) && !(wParam & (MK_LBUTTON | MK_RBUTTON))) {
            TextureImageScroll[0] += (int)std::lround(dx * zoom), TextureImageScroll[1] += (int)std::lround(dy * zoom);
            TexViewRepaint = 1;
            return 0;
        }
        MODEL2_GROUP* g = CurrentGroup(m);
        if (message == WM_LBUTTONDOWN) {
            if (g) ModelEdit_CurrentTexture = g->texture >= 0 && g->texture < kModel2Textures ? g->texture : 0;
            Edit2D_Tex_FillTextureList();
            return 0;
        }
        if (g && g->uvKind <= 2 && (wParam & MK_LBUTTON)) {
            if (wParam & MK_RBUTTON) g->uvScaleU += dx / 200.0f, g->uvScaleV -= dy / 200.0f;
            else g->uvOffsetU += dx / 200.0f, g->uvOffsetV -= dy / 200.0f;
            Model2_GroupUVSet(0, ModelEdit_CurrentGroup);
            Tex2DWindow.refresh = 1;
        } else if (m && g && (wParam & MK_LBUTTON) && !(wParam & MK_RBUTTON)) {
            MarkedUVsDrag(m, d, dx, dy);
            Tex2DWindow.refresh = 1;
        }
        Studio_RedrawAll();
        return 0;
    }
    if (message != WM_COMMAND || !m) return 0;
    int sel = Edit2D_ListSelection(d, kTextureList);
    if (sel >= 0 && sel != ModelEdit_CurrentTexture) {
        ModelEdit_CurrentTexture = sel;
        // The new texture's image is shown from the dialog's lower right corner.
        int tw, th, dw, dh;
        TextureSize(m, sel, &tw, &th);
        DialogSize(d, &dw, &dh);
        TextureImageScroll[0] = (int)((float)dw - (float)tw * TextureViewZoom);
        TextureImageScroll[1] = (int)((float)dh - (float)th * TextureViewZoom);
        TexViewRepaint = 1;
        Studio_RedrawAll();
    }
    switch (Win_LowWord(wParam)) {
    case 1045: Edit2D_Tex_MappingSet(0); break;
    case 1057: Edit2D_Tex_MappingSet(5); break;
    case 1133:
        if (m->textureCount > kModel2Textures - 1) {
            Edit2D_Message("これ以上テクスチャを、追加できません。");
            break;
        }
        if (const char* file = TextureFileAsk()) Edit2D_Tex_Add(file);
        break;
    case 1135: {
        int n = ModelEdit_CurrentTexture;
        if (n == 0) {
            Edit2D_Message("０番には、テクスチャを読み込めません。");
            break;
        }
        if (n < 0 || n >= m->textureCount) break;
        if (const char* file = TextureFileAsk()) {
            EntrySet(m, n, file);
            Edit2D_Tex_FillTextureList();
        }
        break;
    }
    default: break;
    }
    return 1;
}

}  // namespace

// ---- public functions ----
void Edit2D_Tex_FillTextureList() {
    WinHandle d = Tex2DWindow.window;
    MODEL2_DATA* m = Edit2D_Model();
    if (!Win_WindowExists(d) || !m) return;
    Dlg_ItemSend(d, kTextureList, LB_RESETCONTENT, 0, 0);
    char line[300];
    for (int t = 0; t < m->textureCount && t < kModel2Textures; ++t) {
        if (t == 0) std::snprintf(line, sizeof line, "%s", " 0 : テクスチャ無し");
        else if (m->textures[t].used == 1) std::snprintf(line, sizeof line, "%2d : %s", t, m->textures[t].name);
        else std::snprintf(line, sizeof line, "%2d :", t);
        Dlg_ItemSend(d, kTextureList, LB_ADDSTRING, 0, (WinLong)line);
    }
    Dlg_ItemSend(d, kTextureList, LB_SETCURSEL, (WinParam)ModelEdit_CurrentTexture, 0);
}

bool Edit2D_Tex_Add(const char* file) {
    MODEL2_DATA* m = Edit2D_Model();
    if (!m || !file || !file[0] || m->textureCount < 0 || m->textureCount >= kModel2Textures) return false;
    int n = m->textureCount;
    EntrySet(m, n, file);
    m->textureCount++;
    Edit2D_Tex_FillTextureList();
    Group2D_ListFill();
    return true;
}

void Edit2D_Tex_MappingSet(int mapping) {
    MODEL2_GROUP* g = CurrentGroup(Edit2D_Model());
    if (!g) return;
    g->uvKind = (uint8_t)mapping;
    UVTool = mapping == 5 ? 2 : 0;
    if (mapping == 5) {
        g->uvOffsetU = g->uvOffsetV = 0;
        g->uvScaleU = g->uvScaleV = 1;
    }
    Model2_GroupUVSet(0, ModelEdit_CurrentGroup);
    Tex2DWindow.refresh = 1;
    Studio_RedrawAll();
}

void Edit2D_Tex_Enter() {
    Edit2D_ModelSubModeBegin();
    ModelTool = 5;
    ModelFaceMode = 1;
    Group2D_Select(ModelEdit_CurrentGroup);
    if (!Win_WindowExists(Tex2DWindow.window)) {
        WinHandle d = ToolWindow_OpenPlaced(&Tex2DWindow, "2D_TEX_DLG", Tex2DDlgProc, 0, WindowHeightGet() - 576, 930, 557);
        if (d) Dlg_ControlCreate(d, DLGC_LIST, kTextureList, "", 516, 35, 200, 345, DLGS_EXTENDEDSEL);
    }
    Edit2D_Tex_FillTextureList();
}

void Edit2D_Tex_Leave() { ToolWindow_Close(&Tex2DWindow); }

void Edit2D_Tex_Frame() {
    if (MODEL2_DATA* m = Edit2D_Model()) m->viewMode = 2;
    Draw3D_Set(1);
}

void Edit2D_Tex_MouseMove(int value) {
    Edit2D_MouseFromMessage(value);
    bool left = ZQ.MouseLeft && !ZQ.MouseRight, right = ZQ.MouseRight && !ZQ.MouseLeft;
    if (left || right) {
        Edit2D_Pointer.rectEndX = Edit2D_Pointer.prevX = EditMouseX;
        Edit2D_Pointer.rectEndY = Edit2D_Pointer.prevY = EditMouseY;
    }
}
