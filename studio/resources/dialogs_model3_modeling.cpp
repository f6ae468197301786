// The dialogs of the 3D modelling and texture sub-modes: the group window, the modelling tools, painting.
// Sizes in dialog units unless a table says pixels.
#include "studio/resources/resources.h"

namespace {
#define COUNT(t) (int)(sizeof t / sizeof t[0])

// The group strip left of the list is a canvas the key-view painter draws.
const DLG_CONTROL k3DGroupDlg[] = {
    {1400, DLGC_CANVAS, "", 5, 5, 24, 380, true, 0},
    {1373, DLGC_LIST, "", 30, 5, 112, 380, true, 0},
    {-1, DLGC_STATIC, "ポリゴンも", 5, 392, 60, 10, true, 0},
    {1395, DLGC_CHECK, "コピー", 70, 390, 35, 14, true, DLGS_PUSHLIKE},
    {1393, DLGC_CHECK, "消去", 107, 390, 35, 14, true, DLGS_PUSHLIKE},
    {-1, DLGC_STATIC, "グループ情報のみ", 5, 410, 60, 10, true, 0},
    {1398, DLGC_CHECK, "コピー", 70, 408, 35, 14, true, DLGS_PUSHLIKE},
    {1399, DLGC_CHECK, "消去", 107, 408, 35, 14, true, DLGS_PUSHLIKE},
    {1396, DLGC_CHECK, "↑", 5, 428, 30, 14, true, DLGS_PUSHLIKE},
    {1397, DLGC_CHECK, "↓", 40, 428, 30, 14, true, DLGS_PUSHLIKE},
    {1381, DLGC_CHECK, "カラー", 75, 428, 67, 14, true, DLGS_PUSHLIKE},
    {1068, DLGC_BUTTON, "鏡面", 5, 448, 67, 14, true, 0},
    {67, DLGC_BUTTON, "決定", 75, 448, 67, 14, true, DLGS_DEFAULT},
    {1066, DLGC_BUTTON, "閉じる", 75, 468, 67, 14, false, 0},
};
const DLG_RESOURCE GROUP_3D_DLG = {"3D_GROUP_DLG", "グループ", 147, 499, k3DGroupDlg, COUNT(k3DGroupDlg), DLG_UNITS, nullptr};

const DLG_RESOURCE* const kDialogs[] = {&GROUP_3D_DLG};
}  // namespace

const DLG_TABLE StudioDialogs_Model3Modeling = {kDialogs, COUNT(kDialogs)};
