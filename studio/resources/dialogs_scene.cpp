// The dialogs of the layout mode (object and image lists), the particle prototype's parameter dialog and
// the 2D map editor's chip list. Sizes in pixels: the modes place and size the windows themselves.
#include "studio/resources/resources.h"

namespace {
// Describes four dialogs as constant data. Each control array gives the id, kind, text, position
// and size of its controls, and a DLG_RESOURCE ties the array to a lookup name, a title, a window
// size and the number of entries. kDialogs gathers the resources, and StudioDialogs_Scene is the
// one symbol through which other files reach them. COUNT needs the array itself, since a pointer
// would give a wrong number.
#define COUNT(t) (int)(sizeof t / sizeof t[0])

const DLG_CONTROL kLayoutObjectDlg[] = {
    {1373, DLGC_LIST, "", 6, 6, 252, 560, true, 0},
    {-1, DLGC_STATIC, "X", 6, 578, 14, 18, true, 0},
    {1290, DLGC_EDIT, "", 22, 576, 70, 22, false, 0},
    {-1, DLGC_STATIC, "Y", 100, 578, 14, 18, true, 0},
    {1291, DLGC_EDIT, "", 116, 576, 70, 22, false, 0},
    {67, DLGC_BUTTON, "決定", 192, 576, 66, 24, true, DLGS_DEFAULT},
    {1393, DLGC_BUTTON, "消去", 6, 608, 80, 24, true, 0},
    {1395, DLGC_BUTTON, "コピー", 92, 608, 80, 24, true, 0},
};
const DLG_RESOURCE LAYOUT_OBJECT_DLG = {"LAYOUT_OBJECT_DLG", "オブジェクト", 264, 640, kLayoutObjectDlg,
                                       COUNT(kLayoutObjectDlg), DLG_PIXELS, nullptr};

const DLG_CONTROL kLayoutImageDlg[] = {
    {1373, DLGC_LIST, "", 6, 6, 244, 360, true, 0},
    {1398, DLGC_BUTTON, "追加", 6, 374, 76, 24, true, 0},
    {177, DLGC_BUTTON, "消去", 88, 374, 76, 24, true, 0},
    {67, DLGC_BUTTON, "決定", 170, 374, 80, 24, true, DLGS_DEFAULT},
};
const DLG_RESOURCE LAYOUT_IMAGE_DLG = {"LAYOUT_IMAGE_DLG", "イメージ", 256, 406, kLayoutImageDlg, COUNT(kLayoutImageDlg),
                                      DLG_PIXELS, nullptr};

// Eight rows of label, trackbar and value; only the first two rows have a use.
#define PARAM_ROW(n, label, track, edit)                                              \
    {100 + (n), DLGC_STATIC, label, 8, 10 + 32 * (n), 90, 20, true, 0},              \
    {track, DLGC_TRACKBAR, "", 100, 6 + 32 * (n), 520, 26, true, 0},                  \
    {edit, DLGC_EDIT, "", 630, 8 + 32 * (n), 90, 22, true, 0}
// Row n sits 32 pixels below row n - 1: row 7 puts its edit at y 8 + 32 * 7 = 232, ending at 254,
// just above the button at 262. Trackbar and edit ids do not follow the row order (row 1 has 113
// and 122), so a row cannot be computed from an id.
const DLG_CONTROL kParameterDlg[] = {
    PARAM_ROW(0, "フレーム数", 116, 119), PARAM_ROW(1, "爆発数", 113, 122), PARAM_ROW(2, "2:未使用", 110, 120),
    PARAM_ROW(3, "3:未使用", 111, 121),   PARAM_ROW(4, "4:未使用", 112, 123), PARAM_ROW(5, "5:未使用", 114, 124),
    PARAM_ROW(6, "6:未使用", 115, 125),   PARAM_ROW(7, "7:未使用", 117, 126),
    {56, DLGC_BUTTON, "決定", 630, 262, 90, 24, false, DLGS_DEFAULT},
};
#undef PARAM_ROW
const DLG_RESOURCE PARAMETER_DLG = {"107", "パラメータ", 732, 292, kParameterDlg, COUNT(kParameterDlg), DLG_PIXELS, nullptr};

// Id 67 is the sample data button here but 決定 in the layout dialogs, so an id has a meaning only
// together with its dialog.
const DLG_CONTROL kMap2ImageDlg[] = {
    {60, DLGC_LIST, "", 6, 6, 450, 420, true, 0},
    {59, DLGC_BUTTON, "追加", 6, 434, 100, 26, true, 0},
    {64, DLGC_BUTTON, "消去", 112, 434, 100, 26, false, 0},
    {66, DLGC_BUTTON, "入れ換え", 218, 434, 100, 26, false, 0},
    {65, DLGC_BUTTON, "移動○×", 324, 434, 132, 26, true, 0},
    {67, DLGC_BUTTON, "サンプルデータセット", 6, 468, 206, 26, true, 0},
};
const DLG_RESOURCE MAP2_IMAGE_DLG = {"55", "イメージ", 462, 502, kMap2ImageDlg, COUNT(kMap2ImageDlg), DLG_PIXELS, nullptr};

const DLG_RESOURCE* const kDialogs[] = {&LAYOUT_OBJECT_DLG, &LAYOUT_IMAGE_DLG, &PARAMETER_DLG, &MAP2_IMAGE_DLG};
}  // namespace

// A const at namespace scope is private to its file by default; the extern declaration in
// resources.h is what lets other files link to it.
const DLG_TABLE StudioDialogs_Scene = {kDialogs, COUNT(kDialogs)};
