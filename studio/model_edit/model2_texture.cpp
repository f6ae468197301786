// The 2D texture sub-mode (8): the texture entries of the 2D bone model in slot 0 (add, replace), the
// current group's UV mapping (planar front projection or one unit square per face) and the drags of its
// UV offset and scale in `2D_TEX_DLG`. The view shows the modelling overlay with face selection.
// Leans on the library's 2D models, the group window, the shell's tool windows, model2_edit.h.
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
int g_mouseX = 0, g_mouseY = 0;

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

void DialogFill(WinHandle d) {
    MODEL2_DATA* m = Edit2D_Model();
    MODEL2_GROUP* g = CurrentGroup(m);
    if (!g) return;
    Dlg_ItemCheckSet(d, 1045, g->uvKind == 0);
    Dlg_ItemCheckSet(d, 1057, g->uvKind == 5);
    char text[64];
    std::snprintf(text, sizeof text, "X : %3.3f", g->uvOffsetU);
    Dlg_ItemTextSet(d, 1063, text);
    std::snprintf(text, sizeof text, "Y : %3.3f", g->uvOffsetV);
    Dlg_ItemTextSet(d, 1064, text);
}

WinLong Tex2DDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong lParam) {
    if (message == WM_INITDIALOG) Edit2D_PictureArea(d, 0, 0, 512, 532);
    if (ToolWindow_Message(&Tex2DWindow, d, message)) DialogFill(d);
    MODEL2_DATA* m = Edit2D_Model();
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP)
        TexViewRepaint = 1;
    if (message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_MOUSEMOVE) {
        int x = (int16_t)(lParam & 0xFFFF), y = (int16_t)((lParam >> 16) & 0xFFFF);
        int dx = x - g_mouseX, dy = y - g_mouseY;
        g_mouseX = x, g_mouseY = y;
        if (message == WM_MBUTTONDOWN) return 0;
        // A middle drag alone scrolls the texture view; positions count in texture pixels, so the
        // movement in the window is the scroll in view pixels.
        if (message == WM_MOUSEMOVE && (wParam & MK_MBUTTON) && !(wParam & (MK_LBUTTON | MK_RBUTTON))) {
            TextureImageScroll[0] += dx, TextureImageScroll[1] += dy;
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
            if (wParam & MK_RBUTTON) g->uvScaleU += (float)dx / 200.0f, g->uvScaleV -= (float)dy / 200.0f;
            else g->uvOffsetU += (float)dx / 200.0f, g->uvOffsetV -= (float)dy / 200.0f;
            Model2_GroupUVSet(0, ModelEdit_CurrentGroup);
            Tex2DWindow.refresh = 1;
        }
        Studio_RedrawAll();
        return 0;
    }
    if (message != WM_COMMAND || !m) return 0;
    int sel = Edit2D_ListSelection(d, kTextureList);
    if (sel >= 0 && sel != ModelEdit_CurrentTexture) {
        ModelEdit_CurrentTexture = sel;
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
