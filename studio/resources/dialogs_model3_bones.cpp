// The dialogs of the bone, weight and motion sub-modes and the bone list they share with the 2D editor.
// Sizes in dialog units unless a table says pixels.
#include "studio/resources/resources.h"

namespace {
#define COUNT(t) (int)(sizeof t / sizeof t[0])

// The bone list of both model editors; the list, tree and parent combo are made by the editors when they open it.
const DLG_CONTROL kBoneListDlg[] = {
    {1097, DLGC_STATIC, "ボーンNo.", 5, 5, 80, 10, true, 0},
    {1098, DLGC_STATIC, "バージョン", 95, 5, 90, 10, true, 0},
    {-1, DLGC_STATIC, "X", 5, 20, 10, 10, true, 0},
    {1108, DLGC_EDIT, "", 15, 18, 50, 12, true, 0},
    {-1, DLGC_STATIC, "Y", 70, 20, 10, 10, true, 0},
    {1109, DLGC_EDIT, "", 80, 18, 50, 12, true, 0},
    {1140, DLGC_EDIT, "", 5, 34, 125, 12, true, 0},
    {1117, DLGC_BUTTON, "決定", 135, 33, 50, 14, true, DLGS_DEFAULT},
    {40030, DLGC_BUTTON, "追加(A)", 135, 18, 50, 14, true, 0},
    {1135, DLGC_BUTTON, "色選択", 135, 3, 50, 14, false, 0},
};
const DLG_RESOURCE BONE_LIST_DLG = {"BONE_LIST_DLG", "ボーン一覧", 191, 393, kBoneListDlg, COUNT(kBoneListDlg), DLG_UNITS, nullptr};

const DLG_CONTROL k3DWeightDlg[] = {
    {-1, DLGC_STATIC, "ボーンNo", 5, 5, 40, 10, true, 0},
    {1126, DLGC_EDIT, "", 5, 16, 40, 12, true, DLGS_NUMBER},
    {1127, DLGC_EDIT, "", 5, 31, 40, 12, true, DLGS_NUMBER},
    {-1, DLGC_STATIC, "ウエイト", 5, 48, 40, 10, true, 0},
    {1128, DLGC_EDIT, "", 5, 59, 40, 12, true, 0},
    {1125, DLGC_BUTTON, "決定", 5, 80, 40, 14, true, DLGS_DEFAULT},
};
const DLG_RESOURCE WEIGHT_3D_DLG = {"3D_WEIGHT_DLG", "ウエイト", 50, 107, k3DWeightDlg, COUNT(k3DWeightDlg), DLG_UNITS, nullptr};

const DLG_RESOURCE* const kDialogs[] = {&BONE_LIST_DLG, &WEIGHT_3D_DLG};
}  // namespace

const DLG_TABLE StudioDialogs_Model3Bones = {kDialogs, COUNT(kDialogs)};
