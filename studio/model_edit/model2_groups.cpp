// The group window `2D_GROUP_DLG` of the 2D model editor (modelling, texture and weight sub-modes): the
// groups of the 2D bone model in slot 0 with their use counts, selecting a group (and its polygons),
// assigning the selected polygons, the name, texture, display mode and colour, and adding groups.
// Leans on the library's 2D models, the shell's tool windows and views, model2_edit.h.
#include <cstdio>

#include "lib/core/library.h"
#include "studio/model_edit/model2_edit.h"
#include "studio/model_edit/model3_texture.h"
#include "studio/resources/resources.h"
#include "studio/shell/tool_windows.h"
#include "studio/shell/undo.h"
#include "studio/shell/views.h"

// ---- state ----
TOOL_WINDOW Group2DWindow;

namespace {

// This control is not looked for in the dialog resource: Group2DDlgProc creates it when the dialog
// starts.
constexpr int kGroupList = 1;
constexpr int kTextureCombo = 1394;
constexpr int kDisplayCombo = 1388;
// In the order red, green, blue, alpha, which ColourEditsFill and Edit2D_ColourEditsRead both rely
// on.
const int kColourEdits[4] = {1382, 1383, 1384, 1385};
// The position in this table is the value stored in the group's `display`, so entries can't be
// reordered without changing what existing groups mean.
const char* const kDisplayModes[6] = {"非表示", "ポイント", "ワイヤー", "フラット", "グーロー", "曲面"};
// The group the polygon selection last followed. A difference from ModelEdit_CurrentGroup tells
// the dialog that another group was chosen.
int g_lastSeen = -1;

// Null without a model or with a group number outside the array, so callers test the result
// instead of the index. The limit is the array's size, not the model's group count.
MODEL2_GROUP* Current(MODEL2_DATA* m) {
    int g = ModelEdit_CurrentGroup;
    return m && g >= 0 && g < kModel2Groups ? &m->groups[g] : nullptr;
}

void TextureComboFill(WinHandle d, MODEL2_DATA* m) {
    Dlg_ItemSend(d, kTextureCombo, CB_RESETCONTENT, 0, 0);
    char line[300];
    Dlg_ItemSend(d, kTextureCombo, CB_ADDSTRING, 0, (WinLong)" 0 : テクスチャ無し");
    // A combo row's position is the texture number itself. That is why an unused slot still gets a
    // line: leaving out slot 2 would turn texture 3 into row 2.
    for (int t = 1; t < m->textureCount && t < kModel2Textures; ++t) {
        if (m->textures[t].used == 1) std::snprintf(line, sizeof line, "%2d : %s", t, m->textures[t].name);
        else std::snprintf(line, sizeof line, "%2d :", t);
        Dlg_ItemSend(d, kTextureCombo, CB_ADDSTRING, 0, (WinLong)line);
    }
    if (MODEL2_GROUP* g = Current(m)) Dlg_ItemSend(d, kTextureCombo, CB_SETCURSEL, (WinParam)g->texture, 0);
}

void ColourEditsFill(WinHandle d, const MODEL2_GROUP* g) {
    const float c[4] = {g->red, g->green, g->blue, g->alpha};
    for (int i = 0; i < 4; ++i) Dlg_ItemIntSet(d, kColourEdits[i], (int)c[i], false);
}

void DialogFill(WinHandle d) {
    // Shows the current group's settings. Without a current group the controls keep what they
    // show.
    MODEL2_DATA* m = Edit2D_Model();
    MODEL2_GROUP* g = Current(m);
    if (!g) return;
    Dlg_ItemSend(d, kTextureCombo, CB_SETCURSEL, (WinParam)g->texture, 0);
    Dlg_ItemSend(d, kDisplayCombo, CB_SETCURSEL, (WinParam)g->display, 0);
    Dlg_ItemTextSet(d, 1067, g->name);
    ColourEditsFill(d, g);
}

void Decide(WinHandle d, MODEL2_DATA* m) {
    // Writes the dialog's fields into the current group and moves the selected polygons to it.
    MODEL2_GROUP* g = Current(m);
    if (!g) return;
    // The polygons change group before the list is refilled below, so its use counts already
    // include them.
    for (int p = 0; p < m->polygonCount && p < (int)m->polygons.size(); ++p)
        if (m->polygons[(size_t)p].selected) m->polygons[(size_t)p].group = ModelEdit_CurrentGroup;
    Dlg_ItemTextGet(d, 1067, g->name, (int)sizeof g->name);
    // The texture choice must be read before Group2D_ListFill, which empties the combo and selects
    // the row of the group's stored texture again.
    WinLong t = Dlg_ItemSend(d, kTextureCombo, CB_GETCURSEL, 0, 0);
    // No choice in the combo keeps the group's texture.
    if (t >= 0) g->texture = t > 256 ? 0 : (int)t;
    ModelEdit_CurrentTexture = g->texture;
    Group2D_ListFill();
    Edit2D_Tex_FillTextureList();
    WinLong mode = Dlg_ItemSend(d, kDisplayCombo, CB_GETCURSEL, 0, 0);
    if (mode >= 0 && mode < 6) g->display = (int)mode;
    int colour[4];
    // The colour is taken whole or not at all: one unreadable field leaves all four components as
    // they were.
    if (Edit2D_ColourEditsRead(d, kColourEdits, colour))
        g->red = (float)colour[0], g->green = (float)colour[1], g->blue = (float)colour[2], g->alpha = (float)colour[3];
    Studio_RedrawAll();
}

WinLong Group2DDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong) {
    // The list and the picture area are created before the tool window handles the message, so
    // they exist by the time it can ask for a fill.
    if (message == WM_INITDIALOG) {
        Dlg_ControlCreate(d, DLGC_LIST, kGroupList, "", 54, 0, 200, 272, DLGS_EXTENDEDSEL);
        Edit2D_PictureArea(d, 0, 0, 54, 272);
        ToolWindow_Message(&Group2DWindow, d, message);
        return 1;
    }
    if (ToolWindow_Message(&Group2DWindow, d, message)) DialogFill(d);
    MODEL2_DATA* m = Edit2D_Model();
    if (message != WM_COMMAND || !m) return 0;
    // Any command first brings the current group in line with the list, so a button acts on the
    // row the user has just picked.
    int sel = Edit2D_ListSelection(d, kGroupList);
    if (sel >= 0 && sel < m->groupCount) ModelEdit_CurrentGroup = sel;
    // Group2D_Select replaces the polygon selection, so it runs only when the group has changed.
    // Without this test the decide button would lose the polygons the user selected for it to
    // assign.
    if (ModelEdit_CurrentGroup != g_lastSeen) {
        // The texture view shows the new group's texture from its size at the view's zoom.
        int g = ModelEdit_CurrentGroup, t = g >= 0 && g < kModel2Groups ? m->groups[g].texture : 0;
        bool used = t > 0 && t < m->textureCount && t < kModel2Textures;
        // A texture 256 wide at zoom 0.5 gives 128; a group without a usable texture gives 0.
        TextureImageScroll[0] = (int)((float)(used ? m->textures[t].width : 0) * TextureViewZoom);
        TextureImageScroll[1] = (int)((float)(used ? m->textures[t].height : 0) * TextureViewZoom);
        Group2D_Select(ModelEdit_CurrentGroup);
    }
    switch (Win_LowWord(wParam)) {
    case 1065: Decide(d, m); break;
    case 1381: {
        int rgb[3];
        MODEL2_GROUP* g = Current(m);
        // A cancelled chooser leaves the group's colour as it was.
        if (g && Edit2D_ColourChoose(rgb)) {
            g->red = (float)rgb[0], g->green = (float)rgb[1], g->blue = (float)rgb[2];
            ColourEditsFill(d, g);
            std::snprintf(UndoLabel, sizeof UndoLabel, "%s", "カラー ( グループ )");
            Studio_RedrawAll();
        }
        break;
    }
    case 1392: Group2D_Add(); break;
    default: break;
    }
    return 1;
}

}  // namespace

// ---- public functions ----
void Group2D_Open() {
    MODEL2_DATA* m = Edit2D_Model();
    // Taking the current group as already seen keeps the first command in the window from
    // replacing the selection the user had.
    g_lastSeen = ModelEdit_CurrentGroup;
    // A window that is already open keeps its place and is only refilled. A stored position of (0,
    // 0) counts as never placed; in a window 1280 wide it becomes x = 1280 - 356 - 266 = 658.
    if (!Win_WindowExists(Group2DWindow.window)) {
        // A window never placed before goes beside the bone list's place at the right edge.
        if (Group2DWindow.x == 0 && Group2DWindow.y == 0) Group2DWindow.x = WindowWidthGet() - 356 - 266, Group2DWindow.y = 47;
        WinHandle d = ToolWindow_Open(&Group2DWindow, StudioRes_Dialog("2D_GROUP_DLG"), Group2DDlgProc, true);
        if (d) Win_WindowMove(d, Group2DWindow.x, Group2DWindow.y, 262, 526, true);
    }
    // Read only now, because the handle may have been set by the opening above.
    WinHandle d = Group2DWindow.window;
    Group2D_ListFill();
    if (m) {
        // The combo is emptied first, since this also runs for a window that is already open and
        // the modes would be listed twice.
        Dlg_ItemSend(d, kDisplayCombo, CB_RESETCONTENT, 0, 0);
        for (const char* mode : kDisplayModes) Dlg_ItemSend(d, kDisplayCombo, CB_ADDSTRING, 0, (WinLong)mode);
        if (MODEL2_GROUP* g = Current(m)) Dlg_ItemSend(d, kDisplayCombo, CB_SETCURSEL, (WinParam)g->display, 0);
    }
}

void Group2D_Close() { ToolWindow_Close(&Group2DWindow); }

void Group2D_ListFill() {
    WinHandle d = Group2DWindow.window;
    MODEL2_DATA* m = Edit2D_Model();
    // Returns at once when the window is closed, so the refresh functions can call this from
    // sub-modes that don't show it.
    if (!Win_WindowExists(d) || !m) return;
    // Counts polygons of type 1 per group. Deleting sets the type to 0, so deleted polygons drop
    // out although their records remain.
    int uses[kModel2Groups] = {};
    for (int p = 0; p < m->polygonCount && p < (int)m->polygons.size(); ++p) {
        const MODEL2_POLYGON& poly = m->polygons[(size_t)p];
        if (poly.type == 1 && poly.group >= 0 && poly.group < kModel2Groups) uses[poly.group]++;
    }
    Dlg_ItemSend(d, kGroupList, LB_RESETCONTENT, 0, 0);
    char line[320];
    for (int g = 0; g < m->groupCount && g < kModel2Groups; ++g) {
        // The count appears only when it isn't zero: group 2 with five polygons ends in "( 5 )",
        // an empty group shows just its name.
        if (uses[g]) std::snprintf(line, sizeof line, "%2d : %s ( %d )", g, m->groups[g].name, uses[g]);
        else std::snprintf(line, sizeof line, "%2d : %s", g, m->groups[g].name);
        Dlg_ItemSend(d, kGroupList, LB_ADDSTRING, 0, (WinLong)line);
    }
    Dlg_ItemSend(d, kGroupList, LB_SETCURSEL, (WinParam)ModelEdit_CurrentGroup, 0);
    TextureComboFill(d, m);
    Group2DWindow.refresh = 1;
}

void Group2D_Select(int group) {
    MODEL2_DATA* m = Edit2D_Model();
    // Noted before the range check, so that a group number that is refused doesn't count as a new
    // choice at the next command.
    g_lastSeen = group;
    if (!m || group < 0 || group >= kModel2Groups) return;
    int t = m->groups[group].texture;
    // A texture number outside the array is shown as 0, the row for no texture; the group's own
    // value isn't changed.
    ModelEdit_CurrentTexture = t >= 0 && t < kModel2Textures ? t : 0;
    Edit2D_Tex_FillTextureList();
    // The group's polygons replace the old selection instead of joining it. Their vertices are
    // flagged too, so vertex tools act on the same shape.
    Edit2D_SelectionClear(m);
    for (size_t p = 0; p < m->polygons.size() && (int)p < m->polygonCount; ++p) {
        MODEL2_POLYGON& poly = m->polygons[p];
        if (poly.group != group) continue;
        poly.selected = 1;
        for (int c = 0; c < poly.cornerCount && c < 4; ++c)
            if (poly.corners[c].vertex < Select_VertexCapacity()) VertexSelection[poly.corners[c].vertex] = 1;
    }
    Edit2D_Modeling_RefreshViews();
}

void Group2D_Add() {
    MODEL2_DATA* m = Edit2D_Model();
    if (!m) return;
    // When the array is full no group is added, and the last existing one becomes current.
    // Otherwise, with 3 groups the count goes to 4 and group 3 is chosen.
    if (m->groupCount < kModel2Groups) m->groupCount++;
    ModelEdit_CurrentGroup = m->groupCount - 1;
    std::snprintf(UndoLabel, sizeof UndoLabel, "%s", "グループ追加");
    Edit2D_Modeling_RefreshViews();
}
