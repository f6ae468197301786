// The group window and the group operations (see the header).
#include "studio/model_edit/model3_groups.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/model/skinning.h"
#include "platform/win/colour_dialog.h"
#include "studio/model_edit/model3_model_ops.h"
#include "studio/model_edit/model3_modeling.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/model_edit/model3_submodes.h"
#include "studio/model_edit/model3_texture.h"
#include "studio/resources/resources.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/modes.h"

namespace {
// ColourAsk lends this array to the colour dialog on every run. It is kept outside the call, so
// what the dialog leaves in it is there for the next opening, from the button or from the strip.
uint32_t g_customColours[16];
// A request to fill the window again. Model3Edit_GroupDlgRefresh clears it once both the window
// and a model are there, so a request raised while the window is closed waits for it.
int g_refresh = 0;

// Each sub-mode has its own record, so each remembers its own window place. A sub-mode outside the
// table, such as -1, uses the record of 15.
TOOL_WINDOW& Record() { return Studio.modeTools[ZQ.EditSubMode >= 0 && ZQ.EditSubMode < kEditModeCount ? ZQ.EditSubMode : 15][1]; }
// Finds the window by its resource name, whichever sub-mode's record opened it. Callers test the
// result before they use it.
WinHandle Dialog() { return Dlg_FindByResource("3D_GROUP_DLG"); }

// Takes the smaller of the counter and the array length, so a loop up to it cannot index past the
// array: a counter of 10 over 8 stored polygons gives 8.
int PolyCount(const Model3* m) { return std::min(m->polygonCount, (int)m->polygons.size()); }

// Gives null for no model or for a current index outside the counter or the array. The pointer
// goes into m->groups, so it must not be kept across NewGroupFromCurrent, which may resize that
// array.
MODEL3_GROUP* Current(Model3* m) {
    if (!m || ModelEdit_CurrentGroup < 0 || ModelEdit_CurrentGroup >= m->groupCount ||
        ModelEdit_CurrentGroup >= (int)m->groups.size())
        return nullptr;
    return &m->groups[(size_t)ModelEdit_CurrentGroup];
}

// Call this after the edit is complete, once for each user action: Model3Edit_Record pushes the
// undo step, then both windows are asked to show the new state.
void AfterChange(const char* label) {
    Model3Edit_Record(label);
    Model3Edit_Modeling_DlgRefresh();
    g_refresh = 1;
}

// A new last group, a copy of the current one, made current; false at 256 groups.
bool NewGroupFromCurrent(Model3* m) {
    if (m->groupCount >= kModel3MaxGroups) return false;
    int n = m->groupCount;
    // Deleting a group lowers groupCount but keeps the array's length, so a spare record may
    // already be there and the array grows only when it is short.
    if ((int)m->groups.size() <= n) m->groups.resize((size_t)n + 1);
    // A spare record can still hold a deleted group's values, so it is reset before the settings
    // are copied over it. With no group to copy from, the defaults stay.
    Model3_GroupDefault(&m->groups[(size_t)n]);
    // With 3 groups and group 1 current, slot 3 takes the settings of group 1, the count becomes 4
    // and group 3 becomes current. A current index out of range copies from group 0.
    int from = ModelEdit_CurrentGroup >= 0 && ModelEdit_CurrentGroup < n ? ModelEdit_CurrentGroup : 0;
    if (n > 0) Model3_GroupSettingsCopy(&m->groups[(size_t)from], &m->groups[(size_t)n]);
    m->groupCount = n + 1;
    ModelEdit_CurrentGroup = n;
    return true;
}

// Adds a line for unused slots too, so that a line's position is its slot number and ComboTexture
// can return the picked position as the texture. With slot 2 unused, the third line is " 2 :" and
// slot 3 keeps position 3.
void ComboFill(WinHandle dialog, int id, const Model3* m, int selected) {
    Dlg_ItemSend(dialog, id, CB_RESETCONTENT, 0, 0);
    char line[300];
    for (int t = 0; t < m->textureCount && t < (int)m->textures.size(); t++) {
        if (t == 0) std::snprintf(line, sizeof line, " 0 : なし");
        else if (m->textures[(size_t)t].used == 1) std::snprintf(line, sizeof line, "%2d : %s", t, m->textures[(size_t)t].file);
        else std::snprintf(line, sizeof line, "%2d :", t);
        Dlg_ItemSend(dialog, id, CB_ADDSTRING, 0, (WinLong)(intptr_t)line);
    }
    Dlg_ItemSend(dialog, id, CB_SETCURSEL, (WinParam)selected, 0);
}

// The texture picked in a combo box; 0 (none) for no pick or a line past the slots.
int ComboTexture(WinHandle dialog, int id) {
    // CB_GETCURSEL answers -1 when nothing is picked, which the range test turns into 0.
    int k = (int)Dlg_ItemSend(dialog, id, CB_GETCURSEL, 0, 0);
    return k >= 0 && k < kModel3MaxTextures ? k : 0;
}

// Copies the current group's fields into the controls. The texture combos must already have their
// lines, so Model3Edit_GroupDlgRefresh calls Edit3D_FillGroupList first. Combo 1400, the bump
// texture, is not set here but by Edit3D_FillTextureCombos.
void Fill(WinHandle dialog, Model3* m) {
    MODEL3_GROUP* g = Current(m);
    if (!g) return;
    Dlg_ItemTextSet(dialog, 1067, g->name);
    char text[64];
    const float colour[4] = {g->colour.r, g->colour.g, g->colour.b, g->colour.a};
    // Controls 1382 to 1385 take red, green, blue and alpha in that order. The cast drops any
    // fraction, so 127.9 is shown as 127.
    for (int k = 0; k < 4; k++) Dlg_ItemIntSet(dialog, 1382 + k, (int)colour[k], true);
    // CB_SETCURSEL sends no CBN_SELCHANGE to the dialog, so setting the combos here does not come
    // back through Command as a user's pick.
    Dlg_ItemSend(dialog, 1388, CB_SETCURSEL, (WinParam)g->displayStyle, 0);
    Dlg_ItemSend(dialog, 1416, CB_SETCURSEL, (WinParam)g->drawMode, 0);
    Dlg_ItemSend(dialog, 1394, CB_SETCURSEL, (WinParam)g->texture, 0);
    Dlg_ItemSend(dialog, 1413, CB_SETCURSEL, (WinParam)g->displacementTexture, 0);
    // The same control numbers stand in kToggles and in the switch in Toggle. A new switch needs
    // an entry in all three places.
    const struct { int id; int value; } checks[] = {{1407, g->twoSided}, {1386, g->mirror}, {1387, g->specular},
                                                   {1402, g->textured}, {1415, g->shadowMapCaster},
                                                   {1404, g->selfIllumination}, {1403, g->bumpMap},
                                                   {1414, g->displacementMap}, {1411, g->environmentMap},
                                                   {1405, g->alphaTest}, {1417, g->zWrite}, {1408, g->uvAnimation}};
    for (const auto& c : checks) Dlg_ItemCheckSet(dialog, c.id, c.value != 0);
    for (int k = 0; k < 3; k++) Dlg_ItemIntSet(dialog, 1389 + k, g->specularColour[k], true);
    const struct { int id; float value; } floats[] = {{1401, g->displacementHeight}, {1412, g->reflection},
                                                     {1409, g->uvSpeed[0]}, {1410, g->uvSpeed[1]}};
    for (const auto& f : floats) {
        // Edit3D_ApplyGroup reads these controls back, so three decimals is the precision a value
        // keeps when the window's settings are applied.
        std::snprintf(text, sizeof text, "%1.3f", f.value);
        Dlg_ItemTextSet(dialog, f.id, text);
    }
    Dlg_ItemIntSet(dialog, 1406, g->alphaReference, true);
    // The division count belongs to the model, so this control shows the same number whichever
    // group is current.
    Dlg_ItemIntSet(dialog, 1392, m->divisionCount, true);
}

// Makes a picked line the current group and replaces the selection with that group's faces.
// Operations that work on selected faces, such as Edit3D_CopyGroupWithFaces, then act on this
// group. No undo step is pushed.
void ListSelect(Model3* m, int line) {
    // LB_GETCURSEL answers -1 for no line, which is refused here together with lines past the last
    // group.
    if (line < 0 || line >= m->groupCount) return;
    ModelEdit_CurrentGroup = line;
    int t = m->groups[(size_t)line].texture;
    // The current texture follows the group. A number outside 0 to 255 falls back to 0.
    ModelEdit_CurrentTexture = t >= 0 && t <= 255 ? t : 0;
    Model3Edit_SelectionClear(m);
    // A hidden group still becomes current, but its faces stay unselected so that edits do not
    // touch what the user cannot see.
    if (Model3Edit_GroupShown(m, line))
        for (int p = 0; p < PolyCount(m); p++) {
            MODEL3_POLYGON& poly = m->polygons[(size_t)p];
            if (poly.group != line) continue;
            // A face's flag and the marks of its vertices are kept in step, because some
            // operations read the one and some the other.
            poly.flag = 1;
            for (int c = 0; c < poly.cornerCount && c < 4; c++) Model3Edit_VertexSelect(poly.corners[c].vertex, 1);
        }
    Model3Edit_Texture_ListsRefresh();
    Model3Edit_Modeling_DlgRefresh();
    g_refresh = 1;
}

// The switches: control, field, labels for off and on.
struct TOGGLE { int id; const char* on; const char* off; };
// Toggle searches by control number, so the order is free. An entry without a case in Toggle's
// switch would record its off label without changing a field.
const TOGGLE kToggles[] = {
    {1386, "鏡面ON ( グループ )", "鏡面OFF ( グループ )"},
    {1387, "スペキュラーON ( グループ )", "スペキュラーOFF ( グループ )"},
    {1402, "テクスチャON ( グループ )", "テクスチャOFF ( グループ )"},
    {1403, "バンプマップON ( グループ )", "バンプマップOFF ( グループ )"},
    {1404, "自己発光(Bloom)ON ( グループ )", "自己発光(Bloom)OFF ( グループ )"},
    {1405, "アルファテストON ( グループ )", "アルファテストOFF ( グループ )"},
    {1407, "両面表示ON ( グループ )", "両面表示OFF ( グループ )"},
    {1408, "UVアニメON ( グループ )", "UVアニメOFF ( グループ )"},
    {1411, "環境マップON ( グループ )", "環境マップOFF ( グループ )"},
    {1414, "ディスプレイスメントマップON ( グループ )", "ディスプレイスメントマップOFF ( グループ )"},
    {1415, "影ON ( グループ )", "影OFF ( グループ )"},
    {1417, "Zバッファ書き込みON ( グループ )", "Zバッファ書き込みOFF ( グループ )"},
};

// Any nonzero value counts as on, so 2 becomes 0 and 0 becomes 1. It returns the new state, which
// picks the undo label.
template <class T> int Flip(T* field) {
    *field = (T)(*field ? 0 : 1);
    return (int)*field;
}

// Returns false when the control is not a switch or no group is current, and Command then goes on
// to its own list of buttons.
bool Toggle(Model3* m, int id) {
    MODEL3_GROUP* g = Current(m);
    if (!g) return false;
    for (const TOGGLE& t : kToggles) {
        if (t.id != id) continue;
        int on = 0;
        switch (id) {
        // The normals are calculated after the flip, so the calculation sees the new mirror state.
        case 1386: on = Flip(&g->mirror); Model3_NormalCalc(m); break;
        case 1387: on = Flip(&g->specular); break;
        case 1402: on = Flip(&g->textured); break;
        // The render kind is set on the model, not on the group: 6 when the bump map goes on and 0
        // when it goes off. Displacement below sets the same property with 8, so the last of the
        // two to be switched decides it.
        case 1403: on = Flip(&g->bumpMap); Model3_RenderKindSet(m, on ? 6 : 0); break;
        case 1404: on = Flip(&g->selfIllumination); break;
        case 1405: on = Flip(&g->alphaTest); break;
        case 1407: on = Flip(&g->twoSided); break;
        case 1408:
            on = Flip(&g->uvAnimation);
            // The offset returns to zero both when the animation starts and when it stops, so the
            // texture is not left partly scrolled.
            g->uvScrollOffset[0] = g->uvScrollOffset[1] = 0;
            break;
        case 1411: on = Flip(&g->environmentMap); break;
        case 1414: on = Flip(&g->displacementMap); Model3_RenderKindSet(m, on ? 8 : 0); break;
        case 1415: on = Flip(&g->shadowMapCaster); break;
        case 1417: on = Flip(&g->zWrite); break;
        default: break;
        }
        // The label is chosen by the state after the flip: a mirror going from 0 to 1 records the
        // ON text.
        Model3Edit_Record(on ? t.on : t.off);
        g_refresh = 1;
        return true;
    }
    return false;
}

// The colour dialog for group g (the button asks for the current group, the strip for the clicked one).
void ColourAsk(WinHandle dialog, MODEL3_GROUP* g) {
    // Current gives null when no group is current, and the button's call passes that straight in.
    if (!g) return;
    WinColourDialog cd{dialog, Win_Rgb((int)g->colour.r, (int)g->colour.g, (int)g->colour.b), g_customColours};
    // Cancelling leaves the group's colour as it is and pushes no undo step.
    if (!Win_ColourDialogRun(&cd)) return;
    // The chosen colour holds red in its lowest byte, then green, then blue: 0x204080 gives red
    // 128, green 64 and blue 32. Alpha is not part of it and keeps its value.
    g->colour.r = (float)(cd.colour & 255);
    g->colour.g = (float)(cd.colour >> 8 & 255);
    g->colour.b = (float)(cd.colour >> 16 & 255);
    AfterChange("カラー ( グループ )");
}

// Shows or hides group g in the editor (its visible flag, which the draw lists read too); a group being
// hidden lets go of its selected faces, their corner marks and their vertices.
void VisibleToggle(Model3* m, int g) {
    // The index is used unchecked, so the caller must have tested it against the groups, as
    // StripClick does.
    MODEL3_GROUP& gr = m->groups[(size_t)g];
    gr.value488 = gr.value488 != 0 ? 0 : 1;
    if (gr.value488 == 0)
        for (int p = 0; p < PolyCount(m); p++) {
            MODEL3_POLYGON& poly = m->polygons[(size_t)p];
            if (poly.group != g) continue;
            poly.flag = 0;
            for (int c = 0; c < poly.cornerCount && c < 4; c++) {
                poly.corners[c].flag = 0;
                // There is one mark for each vertex, not for each face, so a vertex shared with a
                // face of another group is unmarked as well.
                Model3Edit_VertexSelect(poly.corners[c].vertex, 0);
            }
        }
    AfterChange(gr.value488 != 0 ? "表示 ( グループ )" : "非表示 ( グループ )");
}

// The strip's row and column under the dialog's client pixel (x, y); false off the strip.
bool StripCell(WinHandle dialog, int x, int y, int* row, int* column) {
    WinRect strip{};
    // The left and top edges belong to the strip, the right and bottom edges do not. Points before
    // the edge are refused before the division, which would round a small negative distance to
    // cell 0.
    if (!Dlg_ItemRectGet(dialog, kGroupStripCanvas, &strip) || x < strip.left || x >= strip.right || y < strip.top ||
        y >= strip.bottom)
        return false;
    *row = (y - strip.top) / kGroupStripCell;
    *column = (x - strip.left) / kGroupStripCell;
    return true;
}

// A left button released on the strip beside the list: column 0 of a row shows or hides its group,
// column 1 asks for its colour. (x, y) are the dialog's client pixels.
void StripClick(WinHandle dialog, Model3* m, int x, int y) {
    int row, column;
    if (!StripCell(dialog, x, y, &row, &column)) return;
    // GroupStripTop is the group shown in the strip's first row: with a top of 5, a click in row 2
    // means group 7.
    int g = GroupStripTop + row;
    // Rows 0 to 14 answer to a click. A row below the last group does nothing.
    if (row > 14 || g < 0 || g >= std::min(m->groupCount, (int)m->groups.size())) return;
    if (column == 0) VisibleToggle(m, g);
    if (column == 1) {
        ColourAsk(dialog, &m->groups[(size_t)g]);
        GroupStripRepaint = 1;
    }
}

// Returns true when the message was dealt with, and Group3DDlgProc then redraws everything. An
// action that was refused still counts as dealt with.
bool Command(WinHandle dialog, Model3* m, int id, int code) {
    if (id == kGroupListId && code == LBN_SELCHANGE) {
        ListSelect(m, (int)Dlg_ItemSend(dialog, kGroupListId, LB_GETCURSEL, 0, 0));
        return true;
    }
    if (id == 1394 && code == CBN_SELCHANGE) {
        MODEL3_GROUP* g = Current(m);
        if (!g) return true;
        g->texture = ComboTexture(dialog, 1394);
        ModelEdit_CurrentTexture = g->texture;
        // Picking a texture also switches texturing: slot 3 turns it on and slot 0, which means
        // none, turns it off.
        g->textured = g->texture != 0 ? 1 : 0;
        AfterChange("グループ テクスチャ変更");
        return true;
    }
    if (id == 1416 && code == CBN_SELCHANGE) {
        MODEL3_GROUP* g = Current(m);
        int k = (int)Dlg_ItemSend(dialog, 1416, CB_GETCURSEL, 0, 0);
        // Recorded like every other group change, so an undo or redo does not lose it.
        if (g && k >= 0 && k <= 3 && k != g->drawMode) {
            g->drawMode = (int16_t)k;
            AfterChange("描画モード ( グループ )");
        }
        return true;
    }
    // Past this point only button clicks matter. Other notices, such as those edit fields send
    // while Fill writes them, end here.
    if (code != BN_CLICKED) return false;
    // The switches are tried first. False means the control is not one of them, or that no group
    // is current.
    if (Toggle(m, id)) return true;
    switch (id) {
    case 67: Edit3D_ApplyGroup(); break;
    case 1381: ColourAsk(dialog, Current(m)); break;
    case 1068: Edit3D_MirrorCopy(); break;
    case 1395: Edit3D_CopyGroupWithFaces(); break;
    case 1398: Edit3D_CopyGroupRecord(); break;
    // True also removes the selected faces, while 1399 below keeps them.
    case 1393: Edit3D_DeleteCurrentGroup(true); break;
    case 1399: Edit3D_DeleteCurrentGroup(false); break;
    case 1396:
        // Edit3D_ExchangeGroups makes its second argument current, so the group being moved stays
        // current and repeated clicks carry it further up. Group 0 has nothing above it and pushes
        // no undo step.
        if (ModelEdit_CurrentGroup > 0 && Edit3D_ExchangeGroups(ModelEdit_CurrentGroup, ModelEdit_CurrentGroup - 1))
            AfterChange("グループ ↑");
        break;
    case 1397:
        // The same exchange with the next group. The last group stays where it is.
        if (ModelEdit_CurrentGroup + 1 < m->groupCount && Edit3D_ExchangeGroups(ModelEdit_CurrentGroup, ModelEdit_CurrentGroup + 1))
            AfterChange("グループ ↓");
        break;
    default: return false;
    }
    return true;
}
}  // namespace

// ---- public functions ----
void Model3Edit_GroupDlgMarkRefresh() { g_refresh = 1; }

void Model3Edit_GroupDlgOpen() {
    TOOL_WINDOW& r = Record();
    // When the window is already open, nothing is created and the list is just filled again.
    if (!Win_WindowExists(r.window)) {
        // A place of 0, 0 is taken as not yet set, and the window goes near the right edge: an
        // area 1280 wide gives x = 980 and y = 70.
        if (r.x == 0 && r.y == 0) r.x = WindowWidthGet() - 300, r.y = 70;
        WinHandle w = ToolWindow_Open(&r, StudioRes_Dialog("3D_GROUP_DLG"), Group3DDlgProc, true);
        if (!w) return;
        // The position of a line is the number stored in drawMode, 0 to 3, which Command reads
        // back directly, so the order of these texts must not change.
        Dlg_ItemSend(w, 1416, CB_RESETCONTENT, 0, 0);
        for (const char* s : {"標準", "加算", "減算", "乗算"}) Dlg_ItemSend(w, 1416, CB_ADDSTRING, 0, (WinLong)(intptr_t)s);
        // Here too the position is the stored value: displayStyle 0 to 5, in the order that Fill
        // and Edit3D_ApplyGroup rely on.
        Dlg_ItemSend(w, 1388, CB_RESETCONTENT, 0, 0);
        for (const char* s : {"非表示", "ポイント", "ワイヤー", "フラット", "グーロー", "曲面"})
            Dlg_ItemSend(w, 1388, CB_ADDSTRING, 0, (WinLong)(intptr_t)s);
    }
    Edit3D_FillGroupList();
    g_refresh = 1;
}

void Model3Edit_GroupDlgClose() {
    // The window may have been opened from any of these three sub-modes, each with its own record,
    // so all three are closed.
    for (int sub : {15, 16, 18}) ToolWindow_Close(&Studio.modeTools[sub][1]);
}

void Model3Edit_GroupDlgRefresh() {
    WinHandle dialog = Dialog();
    // Without a window the request is left standing, so the window is filled once it exists.
    if (!g_refresh || !dialog) return;
    Studio_CurrentUpdate();
    Model3* m = Model3Edit_Model;
    if (!m) return;
    // Cleared before the filling starts, so that a request raised meanwhile is kept for the next
    // call.
    g_refresh = 0;
    // This comes before Fill because it rebuilds the combo lines, and Fill can select only lines
    // that exist.
    Edit3D_FillGroupList();
    Fill(dialog, m);
}

void Edit3D_FillGroupList() {
    WinHandle dialog = Dialog();
    Model3* m = Model3Edit_Model;
    if (!dialog || !m) return;
    Dlg_ItemSend(dialog, kGroupListId, LB_RESETCONTENT, 0, 0);
    // One line a strip row, so each row stands beside its group.
    Dlg_ItemSend(dialog, kGroupListId, LB_SETITEMHEIGHT, 0, kGroupStripCell);
    // Counts every group's faces in one pass: faces in groups 0, 0 and 2 of three groups give 2, 0
    // and 1. The clamp stops a negative count from becoming a huge size.
    std::vector<int> faces((size_t)std::max(m->groupCount, 0), 0);
    for (int p = 0; p < PolyCount(m); p++) {
        int g = m->polygons[(size_t)p].group;
        // A face whose group number names no group is left out of the counts.
        if (g >= 0 && g < m->groupCount) faces[(size_t)g]++;
    }
    char line[400];
    for (int g = 0; g < m->groupCount && g < (int)m->groups.size(); g++) {
        std::snprintf(line, sizeof line, "%2d : %s ( %d Poly )", g, m->groups[(size_t)g].name, faces[(size_t)g]);
        Dlg_ItemSend(dialog, kGroupListId, LB_ADDSTRING, 0, (WinLong)(intptr_t)line);
    }
    // LB_SETCURSEL sends no LBN_SELCHANGE, so refilling the list does not run ListSelect and the
    // user's selection survives.
    Dlg_ItemSend(dialog, kGroupListId, LB_SETCURSEL, (WinParam)ModelEdit_CurrentGroup, 0);
    Edit3D_FillTextureCombos();
}

void Edit3D_FillTextureCombos() {
    WinHandle dialog = Dialog();
    Model3* m = Model3Edit_Model;
    // Current accepts a null model, so it may run before the test below. With no current group,
    // each combo shows slot 0.
    MODEL3_GROUP* g = Current(m);
    if (!dialog || !m) return;
    ComboFill(dialog, 1394, m, g ? g->texture : 0);
    ComboFill(dialog, 1400, m, g ? g->bumpTexture : 0);
    ComboFill(dialog, 1413, m, g ? g->displacementTexture : 0);
}

WinLong Group3DDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam) {
    TOOL_WINDOW& r = Record();
    // Stored during creation, so the record names the window before ToolWindow_Open has returned.
    if (message == WM_INITDIALOG) r.window = dialog;
    // Where the user left the window is where this sub-mode opens it next (and what the settings keep).
    WinRect place;
    if (Win_WindowRectGet(dialog, &place)) r.x = place.left, r.y = place.top;
    Studio_CurrentUpdate();
    Model3* m = Model3Edit_Model;
    if (!m) return 0;
    // The controls are not filled here but at the next Model3Edit_GroupDlgRefresh.
    if (message == WM_INITDIALOG) g_refresh = 1;
    if (message == WM_KEYDOWN && (int)wParam == VK_RETURN) {
        Edit3D_ApplyGroup();
        return 1;
    }
    // The strip is painted on the dialog itself: its clicks come as the dialog's own button messages
    // (those over the controls are the controls').
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
        // The words are read as signed because, while the mouse is captured, it can be left of or
        // above the dialog: 0xFFFB must mean -5, not 65531.
        int x = (int16_t)Win_LowWord((uintptr_t)lParam), y = (int16_t)Win_HighWord((uintptr_t)lParam);
        int row, column;
        // A press outside the strip is left alone, so it does not take the capture.
        if (message == WM_LBUTTONDOWN && !StripCell(dialog, x, y, &row, &column)) return 0;
        // The dialog holds the capture only after a press on the strip, so a release that began
        // elsewhere is ignored.
        if (message == WM_LBUTTONUP && Win_CaptureGet() != dialog) return 0;
        if (message == WM_LBUTTONDOWN) {
            Win_CaptureSet(dialog);
        } else {
            // The capture is let go before the click is carried out, since StripClick may open the
            // colour dialog, which needs the mouse itself.
            Win_CaptureRelease();
            // The place of the release decides, not that of the press: pressing on row 2 and
            // releasing on row 3 acts on row 3.
            StripClick(dialog, m, x, y);
        }
        Studio_RedrawAll();
        Studio_RefreshAfterChange();
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    bool done = Command(dialog, m, Win_LowWord(wParam), Win_HighWord(wParam));
    if (done) Studio_RedrawAll();
    return done ? 1 : 0;
}

bool Edit3D_CopyGroup(int from, int to) {
    Model3* m = Model3Edit_Model;
    // Copies one group record over another in the same model. The caller records the undo step.
    return m && Model3_GroupCopy(m->id, from, m->id, to);
}

bool Edit3D_DeleteGroup(int n) {
    Model3* m = Model3Edit_Model;
    if (!m || n < 0 || n >= m->groupCount) return false;
    // Later groups move down one place to close the gap. The last record stays behind in the
    // array, outside the count.
    for (int g = n; g + 1 < m->groupCount; g++) m->groups[(size_t)g] = m->groups[(size_t)g + 1];
    for (int p = 0; p < PolyCount(m); p++) {
        int& g = m->polygons[(size_t)p].group;
        // Faces follow their renumbered groups, and those of the deleted group join the one before
        // it. Deleting group 2 turns 3 into 2 and 2 into 1 and leaves 1 alone. Deleting group 0
        // keeps its faces at 0, where the old group 1 arrives.
        if (g > 0 && g >= n) g--;
    }
    // Neither the current group nor the undo history is touched. Edit3D_DeleteCurrentGroup sees to
    // both.
    m->groupCount--;
    return true;
}

bool Edit3D_ExchangeGroups(int a, int b) {
    Model3* m = Model3Edit_Model;
    if (!m || a < 0 || b < 0 || a >= m->groupCount || b >= m->groupCount || a == b) return false;
    // The records change places and the faces' numbers change with them, so each face keeps the
    // settings it had.
    std::swap(m->groups[(size_t)a], m->groups[(size_t)b]);
    for (int p = 0; p < PolyCount(m); p++) {
        int& g = m->polygons[(size_t)p].group;
        // The else matters: with two separate tests, a face just moved from a to b would be moved
        // straight back.
        if (g == a) g = b;
        else if (g == b) g = a;
    }
    // Whichever group was current before, b is current now, so callers pass the group they are
    // moving as a.
    ModelEdit_CurrentGroup = b;
    return true;
}

bool Edit3D_CopyGroupWithFaces() {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return false;
    if (m->groupCount >= kModel3MaxGroups) {
        ZQ.MessageShow("グループを、コピーできませんでした。");
        return false;
    }
    // The copy needs the faces on the clipboard and room for them: a refusal of either stops it whole.
    if (!Model3Edit_Modeling_Copy()) return false;
    // Kept so that a failed paste can put the current group back.
    int group = ModelEdit_CurrentGroup;
    // The new group must be current before the paste, because the paste puts its faces into the
    // current group.
    if (!NewGroupFromCurrent(m)) return false;
    // Pasted without an undo step of its own, so the whole copy is undone in one step. The result
    // is the index of the first pasted face, and the faces from there to the end are the copy.
    int first = Model3Edit_Modeling_Paste(false);
    if (first < 0) {
        // Lowering the count is enough to take the new group back, as it is the last one and has
        // no faces yet.
        m->groupCount--;
        ModelEdit_CurrentGroup = group;
        return false;
    }
    Model3Edit_SelectionClear(m);
    for (int p = first; p < PolyCount(m); p++) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        poly.group = ModelEdit_CurrentGroup;
        poly.flag = 1;
        for (int c = 0; c < poly.cornerCount && c < 4; c++) Model3Edit_VertexSelect(poly.corners[c].vertex, 1);
    }
    AfterChange("グループ コピー");
    return true;
}

bool Edit3D_CopyGroupRecord() {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return false;
    // Copies only the settings. The new group starts without faces, and it becomes the current
    // one.
    if (!NewGroupFromCurrent(m)) {
        ZQ.MessageShow("グループを、コピーできませんでした。");
        return false;
    }
    AfterChange("グループ コピー");
    return true;
}

bool Edit3D_DeleteCurrentGroup(bool withFaces) {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return false;
    // A model keeps at least one group, so the last one cannot be deleted.
    if (m->groupCount <= 1) {
        ZQ.MessageShow("グループを消去できません。");
        return false;
    }
    // This removes the selected faces or vertices, whatever their group. ListSelect has made them
    // the group's own unless the selection was changed since. Faces of the group that remain join
    // the group before it.
    if (withFaces) Model3Edit_Modeling_RemoveSelected();
    Edit3D_DeleteGroup(ModelEdit_CurrentGroup);
    // Deleting the last of 5 groups leaves 4, and the current index moves from 4 to 3. Otherwise
    // the next group has slid into the same index.
    if (ModelEdit_CurrentGroup >= m->groupCount) ModelEdit_CurrentGroup = m->groupCount - 1;
    AfterChange("グループ 消去");
    return true;
}

bool Edit3D_MirrorCopy() {
    Model3* m = Model3Edit_OpsModel();
    if (!m) return false;
    // The face count is fixed before anything is appended, so the mirrored faces are not mirrored
    // again.
    int n = PolyCount(m), corners = 0, faces = 0;
    for (int p = 0; p < n; p++)
        if (m->polygons[(size_t)p].group == ModelEdit_CurrentGroup) {
            // Each corner of a copy gets its own vertex, normal, colour and UV, so the room needed
            // is counted in corners: 10 quads need 40 entries and 10 faces.
            corners += std::min((int)m->polygons[(size_t)p].cornerCount, 4);
            faces++;
        }
    // Refused whole rather than stopped half way, so the group is either mirrored or left alone.
    if (!Model3Edit_Room(m, corners, faces)) return false;
    Model3Edit_SelectionClear(m);
    for (int p = 0; p < n; p++) {
        // Taken as a copy, since appending a face below can move the polygon array.
        const MODEL3_POLYGON src = m->polygons[(size_t)p];
        if (src.group != ModelEdit_CurrentGroup || src.cornerCount < 1 || src.cornerCount > 4) continue;
        bool ok = true;
        for (int c = 0; c < src.cornerCount; c++) ok = ok && Model3Edit_CornerValid(m, src.corners[c]);
        if (!ok) continue;
        MODEL3_POLYGON out = src;
        out.flag = 1;
        int k = src.cornerCount;
        for (int c = 0; c < k; c++) {
            const MODEL3_CORNER& from = src.corners[c];
            // Mirroring turns a face inside out, so the corners are written in reverse: corners 0,
            // 1, 2, 3 of a quad land in places 3, 2, 1, 0 and the face still looks outwards.
            MODEL3_CORNER& to = out.corners[k - 1 - c];
            Vec3 pos = m->positions[(size_t)from.vertex];
            Vec3 nrm = m->normals[(size_t)from.normal];
            MODEL3_VERTEX_SKIN skin = from.vertex < (int)m->skin.size() ? m->skin[(size_t)from.vertex] : MODEL3_VERTEX_SKIN{0, 0, 1, 1};
            // The mirror plane is x = 0: only x changes sign, for the position and the normal
            // alike. The bone weights are taken over as they are.
            to.vertex = Model3Edit_VertexAdd(m, {-pos.x, pos.y, pos.z}, skin);
            to.normal = Model3Edit_NormalAdd(m, {-nrm.x, nrm.y, nrm.z});
            to.colour = Model3Edit_ColourAdd(m, m->colours[(size_t)from.colour]);
            to.uv = Model3Edit_UvAdd(m, m->uvs[(size_t)from.uv]);
            to.flag = 0;
            Model3Edit_VertexSelect(to.vertex, 1);
        }
        Model3Edit_PolygonAdd(m, out);
    }
    Model3_VertexMerge(m);
    // The merge renumbers the vertices: the selection follows the selected faces again.
    if (VertexSelection) std::memset(VertexSelection, 0, sizeof(int) * (size_t)Select_VertexCapacity());
    for (int p = 0; p < PolyCount(m); p++) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        if (poly.flag)
            for (int c = 0; c < poly.cornerCount && c < 4; c++) Model3Edit_VertexSelect(poly.corners[c].vertex, 1);
    }
    // The picked vertex and the marked corner were chosen before the renumbering, so both are
    // dropped.
    PickedVertex = -1;
    ModelTool = 1;
    MarkedCornerPolygon = MarkedCornerIndex = -1;
    AfterChange("鏡面 ( グループ )");
    return true;
}

void Edit3D_ApplyGroup() {
    Model3* m = Model3Edit_OpsModel();
    WinHandle dialog = Dialog();
    MODEL3_GROUP* g = Current(m);
    if (!m || !dialog || !g) return;
    // Applying first moves the selected faces into the current group, whichever group they were
    // in.
    for (int p = 0; p < PolyCount(m); p++)
        if (m->polygons[(size_t)p].flag) m->polygons[(size_t)p].group = ModelEdit_CurrentGroup;
    char name[kModel3TextLength];
    Dlg_ItemTextGet(dialog, 1067, name, sizeof name);
    std::snprintf(g->name, sizeof g->name, "%s", name);
    g->texture = ComboTexture(dialog, 1394);
    // Unlike a pick in the combo box, which goes through Command, this does not change the
    // textured switch.
    ModelEdit_CurrentTexture = g->texture;
    bool ok = false;
    int ref = Dlg_ItemIntGet(dialog, 1406, &ok, false);
    // A field that holds no number keeps the old reference. 300 is stored as 255.
    if (ok) g->alphaReference = (int16_t)std::clamp(ref, 0, 255);
    float value = 0;
    // An unreadable speed becomes 0, whereas an unreadable height or reflection below keeps its
    // old value.
    g->uvSpeed[0] = Dlg_ItemFloatGet(dialog, 1409, &value) ? value : 0;
    g->uvSpeed[1] = Dlg_ItemFloatGet(dialog, 1410, &value) ? value : 0;
    g->bumpTexture = (int16_t)ComboTexture(dialog, 1400);
    g->displacementTexture = (int16_t)ComboTexture(dialog, 1413);
    if (Dlg_ItemFloatGet(dialog, 1401, &value)) g->displacementHeight = value;
    if (Dlg_ItemFloatGet(dialog, 1412, &value)) g->reflection = value;
    int shading = (int)Dlg_ItemSend(dialog, 1388, CB_GETCURSEL, 0, 0);
    if (shading >= 0 && shading <= 5) g->displayStyle = shading;
    int rgba[4];
    bool all = true;
    for (int k = 0; k < 4; k++) {
        rgba[k] = Dlg_ItemIntGet(dialog, 1382 + k, &ok, false);
        all = all && ok;
    }
    // The colour is taken only when all four fields hold numbers, so one empty field leaves the
    // whole colour as it was. Values are limited to 0 to 255.
    if (all) g->colour = {(float)std::clamp(rgba[0], 0, 255), (float)std::clamp(rgba[1], 0, 255),
                          (float)std::clamp(rgba[2], 0, 255), (float)std::clamp(rgba[3], 0, 255)};
    all = true;
    for (int k = 0; k < 3; k++) {
        rgba[k] = Dlg_ItemIntGet(dialog, 1389 + k, &ok, false);
        all = all && ok;
    }
    // The three specular parts are likewise taken together or not at all.
    if (all)
        for (int k = 0; k < 3; k++) g->specularColour[k] = std::clamp(rgba[k], 0, 255);
    int division = Dlg_ItemIntGet(dialog, 1392, &ok, false);
    // This goes to the model, not the group. An unreadable field gives 0, and the upper limit is
    // what int16_t can hold.
    m->divisionCount = (int16_t)(ok ? std::clamp(division, 0, 32767) : 0);
    // Filled at once, since both the name and the face counts may have changed.
    Edit3D_FillGroupList();
    Model3Edit_Texture_ListFill();
    AfterChange("グループ 決定ボタン");
}
