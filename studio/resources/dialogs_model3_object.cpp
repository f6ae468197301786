// The dialogs of the 3D object sub-mode: the motion tool window, the keyframe window (its picture is
// the object key strip) and the item list window (its tree and list are made by the sub-mode).
// Sizes in pixels: the sub-mode places and sizes the windows itself.
#include "studio/resources/resources.h"

namespace {
#define COUNT(t) (int)(sizeof t / sizeof t[0])

// The nine key fields with their steps, the colour and name fields and the zoom buttons are disabled.
#define KEY_FIELD(n, label)                                                          \
    {-1, DLGC_STATIC, label, 6, 104 + 20 * (n), 46, 18, true, 0},                    \
    {1454 + (n), DLGC_EDIT, "", 54, 102 + 20 * (n), 80, 19, false, 0}
const DLG_CONTROL k3DObjDlg[] = {
    {1444, DLGC_BUTTON, "再生(A)", 6, 6, 80, 24, true, 0},
    {1445, DLGC_BUTTON, "停止(A)", 92, 6, 80, 24, true, 0},
    {1446, DLGC_BUTTON, "キー作成", 6, 36, 80, 24, true, 0},
    {1447, DLGC_BUTTON, "コピー", 92, 36, 52, 24, true, 0},
    {1448, DLGC_BUTTON, "カット", 148, 36, 52, 24, true, 0},
    {1449, DLGC_BUTTON, "貼り付け", 204, 36, 62, 24, true, 0},
    {1450, DLGC_BUTTON, "消去", 6, 66, 80, 24, true, 0},
    {1451, DLGC_CHECK, "座標(T)", 178, 100, 90, 22, true, DLGS_PUSHLIKE},
    {1452, DLGC_CHECK, "角度(R)", 178, 126, 90, 22, true, DLGS_PUSHLIKE},
    {1453, DLGC_CHECK, "拡縮(G)", 178, 152, 90, 22, true, DLGS_PUSHLIKE},
    KEY_FIELD(0, "座標X"), KEY_FIELD(1, "座標Y"), KEY_FIELD(2, "座標Z"),
    KEY_FIELD(3, "角度X"), KEY_FIELD(4, "角度Y"), KEY_FIELD(5, "角度Z"),
    KEY_FIELD(6, "拡縮X"), KEY_FIELD(7, "拡縮Y"), KEY_FIELD(8, "拡縮Z"),
    {1472, DLGC_BUTTON, "決定", 178, 270, 90, 24, false, DLGS_DEFAULT},
    {1365, DLGC_COMBO, "", 92, 66, 174, 200, false, 0},
};
#undef KEY_FIELD
const DLG_RESOURCE OBJ_3D_DLG = {"3D_OBJ_DLG", "モーション", 273, 300, k3DObjDlg, COUNT(k3DObjDlg), DLG_PIXELS, nullptr};

const DLG_RESOURCE OBJ_KEY_DLG = {"OBJ_KEY_DLG", "キーフレーム", 678, 110, nullptr, 0, DLG_PIXELS, nullptr};

const DLG_CONTROL kObjListDlg[] = {
    {1486, DLGC_BUTTON, "追加", 4, 4, 60, 22, true, 0},
    {1487, DLGC_BUTTON, "入れ換え", 68, 4, 70, 22, true, 0},
    {1488, DLGC_BUTTON, "消去", 142, 4, 60, 22, true, 0},
    {1431, DLGC_CHECK, "関節", 210, 4, 60, 22, true, DLGS_PUSHLIKE},
    {1429, DLGC_EDIT, "", 4, 26, 160, 20, false, 0},
    {-1, DLGC_STATIC, "親No", 4, 418, 40, 20, true, 0},
    {1475, DLGC_COMBO, "", 48, 416, 230, 120, true, 0},
    {1289, DLGC_BUTTON, "決定", 284, 416, 60, 24, true, DLGS_DEFAULT},
    {1290, DLGC_EDIT, "", 4, 448, 80, 20, false, 0},
    {1291, DLGC_EDIT, "", 90, 448, 80, 20, false, 0},
    {1292, DLGC_EDIT, "", 176, 448, 80, 20, false, 0},
};
const DLG_RESOURCE OBJ_LIST_DLG = {"OBJ_LIST_DLG", "オブジェクト一覧", 356, 560, kObjListDlg, COUNT(kObjListDlg), DLG_PIXELS,
                                  nullptr};

const DLG_RESOURCE* const kDialogs[] = {&OBJ_3D_DLG, &OBJ_KEY_DLG, &OBJ_LIST_DLG};
}  // namespace

const DLG_TABLE StudioDialogs_Model3Object = {kDialogs, COUNT(kDialogs)};
