// The studio's dialog resources: the shell's own (mode selector, options, view window, underlay images)
// and the editors' as they are built. Sizes in dialog units unless a table says pixels.
#include <cstring>

#include "studio/resources/resources.h"

namespace {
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
const DLG_RESOURCE OPTION_DLG = {"OPTION_DLG", "オプション", 257, 145, kOptionDlg, COUNT(kOptionDlg), DLG_UNITS, nullptr};

// The view windows' size and menu (the windows themselves are the view class's, Part of the views).
const DLG_RESOURCE WIN_DLG = {"WIN_DLG", "View", 126, 47, nullptr, 0, DLG_UNITS, nullptr};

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

const DLG_CONTROL kPreviewRenderDlg[] = {
    {-1, DLGC_STATIC, "ファイル名", 7, 9, 40, 10, true, 0},
    {1320, DLGC_EDIT, "", 50, 7, 110, 13, true, 0},
    {1318, DLGC_BUTTON, "レンダリング", 50, 26, 55, 14, true, DLGS_DEFAULT},
    {1319, DLGC_BUTTON, "閉じる", 110, 26, 50, 14, true, 0},
};
const DLG_RESOURCE PREVIEW_RENDER_DLG = {"PREVIEW_RENDER_DLG", "レンダリング", 167, 47, kPreviewRenderDlg,
                                        COUNT(kPreviewRenderDlg), DLG_UNITS, nullptr};

const DLG_RESOURCE* const kDialogs[] = {&EDIT_DLG, &OPTION_DLG, &WIN_DLG, &SKETCH_DLG, &PREVIEW_RENDER_DLG};
}  // namespace

const DLG_RESOURCE* StudioRes_Dialog(const char* name) {
    if (!name) return nullptr;
    for (const DLG_RESOURCE* d : kDialogs)
        if (std::strcmp(d->name, name) == 0) return d;
    return nullptr;
}
