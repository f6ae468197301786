// The studio's dialog resources: the shell's own (mode selector, options, view window, underlay images)
// and the editors' as they are built. Sizes in dialog units unless a table says pixels.
#include <cstring>

#include "studio/resources/resources.h"

namespace {
// Holds dialog layouts as constant tables and finds a dialog by index or by name. Each layout
// pairs an array of controls with a resource that gives its name, title, size and unit; COUNT
// takes the array's length, so it needs the array itself and not a pointer. The resources are
// gathered in kDialogs, published as StudioDialogs_Shell, and joined with the other editors'
// tables in kTables, which both lookups walk from front to back. Control ids repeat between
// dialogs, so an id means something only together with its dialog.
#define COUNT(t) (int)(sizeof t / sizeof t[0])

// The mode selector is placed and sized in pixels by the start-up; its boxes are laid out in pixels too.
const DLG_CONTROL kEditDlg[] = {
    {1100, DLGC_CHECK, "プレビュー", 6, 4, 116, 22, true, 0},
    {1110, DLGC_CHECK, "３Ｄモデル", 6, 27, 116, 22, true, 0},
    {1109, DLGC_CHECK, "２Ｄモデル", 6, 50, 116, 22, true, 0},
    {1105, DLGC_CHECK, "エフェクト", 6, 73, 116, 22, true, 0},
    {1108, DLGC_CHECK, "２Ｄマップ", 6, 96, 116, 22, true, 0},
    {1101, DLGC_CHECK, "３Ｄマップ", 6, 119, 116, 22, true, 0},
    {1104, DLGC_CHECK, "マップ管理", 6, 142, 116, 22, true, 0},
    {1095, DLGC_CHECK, "ムービー", 6, 165, 116, 22, true, 0},
    {1115, DLGC_CHECK, "レイアウト", 6, 188, 116, 22, false, 0},
    {1114, DLGC_CHECK, "３Ｄｵﾌﾞｼﾞｪｸﾄ", 6, 211, 116, 22, false, 0},
    {1106, DLGC_CHECK, "プログラム", 6, 234, 116, 22, false, 0},
    {1102, DLGC_CHECK, "テキスト", 6, 257, 116, 22, false, 0},
    {1103, DLGC_CHECK, "イメージ", 6, 280, 116, 22, false, 0},
    {1107, DLGC_CHECK, "ダイナミクス", 6, 303, 116, 22, false, 0},
    {1111, DLGC_CHECK, "効果音", 6, 326, 116, 22, false, 0},
    {1112, DLGC_CHECK, "ＢＧＭ", 6, 349, 116, 22, false, 0},
    {1113, DLGC_CHECK, "ネット", 6, 372, 116, 22, false, 0},
};
// Rows are 23 pixels apart, and the size follows from them: the last box ends at 372 + 22 = 394,
// plus a margin of 4 gives 398. An added row needs 23 more.
const DLG_RESOURCE EDIT_DLG = {"EDIT_DLG", "", 128, 398, kEditDlg, COUNT(kEditDlg), DLG_PIXELS, nullptr};

const DLG_CONTROL kOptionDlg[] = {
    {1343, DLGC_CHECK, "アンチエイリアス", 7, 7, 180, 12, true, 0},
    {1345, DLGC_CHECK, "ライト", 7, 21, 180, 12, true, 0},
    {1346, DLGC_CHECK, "編集中のViewのみ更新する", 7, 35, 180, 12, true, 0},
    {1347, DLGC_CHECK, "シェーダー描画 ( 現在再起動すると標準描画に戻ります )", 7, 49, 240, 12, true, 0},
    {1349, DLGC_CHECK, "グリッド", 7, 63, 180, 12, true, 0},
    {1351, DLGC_CHECK, "垂直同期 ( 各編集モード別に設定できます )", 7, 77, 240, 12, true, 0},
    {1352, DLGC_CHECK, "ＣＰＵ占有 ( 各編集モード別に設定できます )", 7, 91, 240, 12, true, 0},
    {1353, DLGC_CHECK, "マウスホイールの回転を逆にする", 7, 105, 240, 12, true, 0},
    {1344, DLGC_BUTTON, "閉じる", 200, 124, 50, 14, true, DLGS_DEFAULT},
};
// The close button sets the size: 200 + 50 + 7 = 257 across and 124 + 14 + 7 = 145 down.
const DLG_RESOURCE OPTION_DLG = {"OPTION_DLG", "オプション", 257, 145, kOptionDlg, COUNT(kOptionDlg), DLG_UNITS, nullptr};

// The view windows' size and menu (the windows themselves are the view class's, Part of the views).
const DLG_RESOURCE WIN_DLG = {"WIN_DLG", "View", 126, 47, nullptr, 0, DLG_UNITS, nullptr};

// The buttons 1390, 1393 and 1394 go with the boxes 1012, 1013 and 1014. The button ids are not
// consecutive, and 1391 is the check box, so the pairs cannot be worked out by counting up.
const DLG_CONTROL kSketchDlg[] = {
    {1390, DLGC_BUTTON, "Front", 5, 5, 30, 12, true, 0},
    {1012, DLGC_READONLY, "", 40, 7, 70, 10, true, 0},
    {1393, DLGC_BUTTON, "Top", 5, 20, 30, 12, true, 0},
    {1013, DLGC_READONLY, "", 40, 22, 70, 10, true, 0},
    {1394, DLGC_BUTTON, "Side", 5, 35, 30, 12, true, 0},
    {1014, DLGC_READONLY, "", 40, 37, 70, 10, true, 0},
    {1391, DLGC_CHECK, "表示", 5, 54, 40, 12, true, 0},
    {1392, DLGC_BUTTON, "閉じる", 75, 53, 36, 13, true, 0},
};
const DLG_RESOURCE SKETCH_DLG = {"SKETCH_DLG", "下絵", 116, 71, kSketchDlg, COUNT(kSketchDlg), DLG_UNITS, nullptr};

// An id of -1 marks a plain label that shares its id with other labels and so cannot be addressed
// singly.
const DLG_CONTROL kPreviewRenderDlg[] = {
    {-1, DLGC_STATIC, "ファイル名", 7, 9, 40, 10, true, 0},
    {1320, DLGC_EDIT, "", 50, 7, 110, 13, true, 0},
    {1318, DLGC_BUTTON, "レンダリング", 50, 26, 55, 14, true, DLGS_DEFAULT},
    {1319, DLGC_BUTTON, "閉じる", 110, 26, 50, 14, true, 0},
};
const DLG_RESOURCE PREVIEW_RENDER_DLG = {"PREVIEW_RENDER_DLG", "レンダリング", 167, 47, kPreviewRenderDlg,
                                        COUNT(kPreviewRenderDlg), DLG_UNITS, nullptr};

// Ids 1318 and 1319 are undo and redo here, but render and close in kPreviewRenderDlg.
const DLG_CONTROL kUndoDlg[] = {
    {1373, DLGC_LIST, "", 5, 5, 105, 200, true, 0},
    {1318, DLGC_BUTTON, "アンドゥ( U )", 5, 210, 50, 14, true, 0},
    {1319, DLGC_BUTTON, "リドゥ( I )", 60, 210, 50, 14, true, 0},
    {1316, DLGC_BUTTON, "決定", 5, 230, 50, 14, false, 0},
    {1317, DLGC_BUTTON, "閉じる", 60, 230, 50, 14, false, 0},
};
const DLG_RESOURCE UNDO_DLG = {"UNDO_DLG", "アンドゥ＆リドゥ", 115, 267, kUndoDlg, COUNT(kUndoDlg), DLG_UNITS, nullptr};


// A box's id is 1341 plus its caption, so "7" is 1348. The boxes step by 15 units except the last,
// which starts at 134 so that it ends at 148, the dialog's width.
const DLG_CONTROL kLayerDlg[] = {
    {1342, DLGC_CHECK, "1", 0, 0, 14, 11, true, DLGS_PUSHLIKE},  {1343, DLGC_CHECK, "2", 15, 0, 14, 11, true, DLGS_PUSHLIKE},
    {1344, DLGC_CHECK, "3", 30, 0, 14, 11, true, DLGS_PUSHLIKE}, {1345, DLGC_CHECK, "4", 45, 0, 14, 11, true, DLGS_PUSHLIKE},
    {1346, DLGC_CHECK, "5", 60, 0, 14, 11, true, DLGS_PUSHLIKE}, {1347, DLGC_CHECK, "6", 75, 0, 14, 11, true, DLGS_PUSHLIKE},
    {1348, DLGC_CHECK, "7", 90, 0, 14, 11, true, DLGS_PUSHLIKE}, {1349, DLGC_CHECK, "8", 105, 0, 14, 11, true, DLGS_PUSHLIKE},
    {1350, DLGC_CHECK, "9", 120, 0, 14, 11, true, DLGS_PUSHLIKE},
    {1351, DLGC_CHECK, "10", 134, 0, 14, 11, true, DLGS_PUSHLIKE},
};
const DLG_RESOURCE LAYER_DLG = {"LAYER_DLG", "", 148, 11, kLayerDlg, COUNT(kLayerDlg), DLG_UNITS, nullptr};



// The model editors' sub-mode selectors, placed and sized in pixels by the editors like the mode selector.
const DLG_CONTROL kModel3DDlg[] = {
    {1096, DLGC_CHECK, "オブジェクト", 6, 4, 88, 22, false, 0},
    {1103, DLGC_CHECK, "------------", 6, 27, 88, 22, false, 0},
    {1093, DLGC_CHECK, "モデリング", 6, 50, 88, 22, true, 0},
    {1098, DLGC_CHECK, "テクスチャ", 6, 73, 88, 22, true, 0},
    {1097, DLGC_CHECK, "ボーン", 6, 96, 88, 22, true, 0},
    {1102, DLGC_CHECK, "ウエイト", 6, 119, 88, 22, true, 0},
    {1094, DLGC_CHECK, "モーション", 6, 142, 88, 22, true, 0},
};
// Ids 1102 and 1103 also occur in EDIT_DLG, where they choose other modes.
const DLG_RESOURCE MODEL_3D_DLG = {"MODEL_3D_DLG", " ３Ｄモデル", 100, 168, kModel3DDlg, COUNT(kModel3DDlg), DLG_PIXELS, nullptr};


// Program mode's source editor; the edit box is fitted to the dialog when it is sized.
const DLG_CONTROL kProgramSourceDlg[] = {
    {56, DLGC_BUTTON, "実行(F5)", 4, 2, 50, 12, true, 0},
    {57, DLGC_BUTTON, "停止(F6)", 58, 2, 50, 12, true, 0},
    {1012, DLGC_EDIT, "", 0, 15, 260, 380, true, DLGS_MULTILINE},
};
// The name is the text "53", not a number, and has to be looked up as a string.
const DLG_RESOURCE PROGRAM_SOURCE_DLG = {"53", "編集", 267, 400, kProgramSourceDlg, COUNT(kProgramSourceDlg), DLG_UNITS,
                                        nullptr};

// The order fixes the indexes of StudioRes_DialogAt: this table comes first in kTables, so
// PROGRAM_SOURCE_DLG is 0 and EDIT_DLG is 1.
const DLG_RESOURCE* const kDialogs[] = {&PROGRAM_SOURCE_DLG, &EDIT_DLG, &OPTION_DLG,   &WIN_DLG,     &SKETCH_DLG,
                                        &PREVIEW_RENDER_DLG, &UNDO_DLG, &LAYER_DLG, &MODEL_3D_DLG};

// A table left out of this list cannot be reached by either lookup. Moving one shifts the indexes
// of the dialogs behind it.
const DLG_TABLE* const kTables[] = {&StudioDialogs_Shell,      &StudioDialogs_Model3Bones, &StudioDialogs_Model3Modeling,
                                    &StudioDialogs_Model3Object, &StudioDialogs_Model2,   &StudioDialogs_EffectMap,
                                    &StudioDialogs_Movie,      &StudioDialogs_Scene};
}  // namespace

const DLG_TABLE StudioDialogs_Shell = {kDialogs, COUNT(kDialogs)};

// Takes each table's count off the index until it falls inside one: with 9 shell dialogs, index 10
// becomes 1 in the second table if that has at least two. Past the end the result is null, so a
// caller can count up from 0 until it gets null.
const DLG_RESOURCE* StudioRes_DialogAt(int index) {
    if (index < 0) return nullptr;
    for (const DLG_TABLE* t : kTables) {
        if (index < t->count) return t->items[index];
        index -= t->count;
    }
    return nullptr;
}

// The match is exact, including case, and the first hit wins, so a name repeated in a later table
// would never be found. A null or unknown name gives null, which the caller has to expect.
const DLG_RESOURCE* StudioRes_Dialog(const char* name) {
    if (!name) return nullptr;
    for (const DLG_TABLE* t : kTables)
        for (int i = 0; i < t->count; i++)
            if (std::strcmp(t->items[i]->name, name) == 0) return t->items[i];
    return nullptr;
}
