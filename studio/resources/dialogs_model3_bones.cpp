// The dialogs of the bone, weight and motion sub-modes, the bone list they share with the 2D editor, the
// motion lists of every model kind and the key frame window the key strips paint into.
// Sizes in dialog units unless a table says pixels.
#include "studio/resources/resources.h"

namespace {
// Constant tables describe the bone, weight, key and motion list windows. Control arrays are
// wrapped in resources, and seven of these are gathered in kDialogs and exported as one table; an
// eighth, the numeric window, is exported as an object of its own. Layouts in dialog units and in
// pixels are mixed, so the DLG_UNITS or DLG_PIXELS value of a resource must agree with the numbers
// in its control array. The motion windows repeat control ids for like tasks, but not each window
// has each control, and some have it disabled or hidden.
#define COUNT(t) (int)(sizeof t / sizeof t[0])

// The bone list of both model editors; the tree and the list box between the position row and the name
// are made by the editors when they open it.
const DLG_CONTROL kBoneListDlg[] = {
    {1097, DLGC_STATIC, "ボーン No.??", 5, 3, 80, 10, true, 0},
    {1098, DLGC_STATIC, "バージョン", 95, 3, 90, 10, true, 0},
    {-1, DLGC_STATIC, "座標", 3, 18, 26, 10, true, 0},
    {1108, DLGC_EDIT, "", 30, 16, 50, 12, true, 0},
    {1109, DLGC_EDIT, "", 82, 16, 50, 12, true, 0},
    {1110, DLGC_EDIT, "", 134, 16, 50, 12, true, 0},
    {-1, DLGC_STATIC, "名前", 5, 280, 20, 10, true, 0},
    {1140, DLGC_EDIT, "", 27, 278, 156, 12, true, 0},
    {-1, DLGC_STATIC, "親", 5, 296, 20, 10, true, 0},
    {1439, DLGC_COMBO, "", 27, 294, 156, 12, true, 0},
    {76, DLGC_CHECK, "子供も影響を受ける", 5, 311, 120, 12, true, 0},
    {40030, DLGC_BUTTON, "追加(A)", 5, 327, 55, 14, true, 0},
    {40031, DLGC_BUTTON, "消去", 65, 327, 55, 14, true, 0},
    {1117, DLGC_BUTTON, "決定", 128, 327, 55, 14, true, DLGS_DEFAULT},
    {1135, DLGC_BUTTON, "色選択", 5, 347, 50, 14, false, 0},
    {1136, DLGC_EDIT, "", 60, 348, 38, 12, false, 0},
    {1137, DLGC_EDIT, "", 102, 348, 38, 12, false, 0},
    {1138, DLGC_EDIT, "", 144, 348, 38, 12, false, 0},
};
// The position row ends at y 28 and the name row starts at 278, which leaves 250 dialog units for
// the tree and the list box. Moving either row changes the room they have. The colour button and
// its three fields at the bottom are disabled. Id 1140 is the name field here, while the 2D
// modelling window uses it for the move check.
const DLG_RESOURCE BONE_LIST_DLG = {"BONE_LIST_DLG", "ボーン一覧", 191, 393, kBoneListDlg, COUNT(kBoneListDlg), DLG_UNITS, nullptr};

// The ids 1125 to 1128 are those of the 2D weight window, so a lookup by id finds the matching
// field in either one. DLGS_NUMBER is set on the two bone numbers and left off the weight, so the
// weight isn't held to the same input rule.
const DLG_CONTROL k3DWeightDlg[] = {
    {-1, DLGC_STATIC, "ボーンNo", 5, 5, 40, 10, true, 0},
    {1126, DLGC_EDIT, "", 5, 16, 40, 12, true, DLGS_NUMBER},
    {1127, DLGC_EDIT, "", 5, 31, 40, 12, true, DLGS_NUMBER},
    {-1, DLGC_STATIC, "ウエイト", 5, 48, 40, 10, true, 0},
    {1128, DLGC_EDIT, "", 5, 59, 40, 12, true, 0},
    {1125, DLGC_BUTTON, "決定", 5, 80, 40, 14, true, DLGS_DEFAULT},
};
// These sizes are dialog units, unlike the pixel sizes of the 2D weight window, so coordinates
// can't be copied from one table to the other without conversion.
const DLG_RESOURCE WEIGHT_3D_DLG = {"3D_WEIGHT_DLG", "ウエイト", 50, 107, k3DWeightDlg, COUNT(k3DWeightDlg), DLG_UNITS, nullptr};

// The motion sub-mode's key editor (pixels).
const DLG_CONTROL k3DMotionDlg[] = {
    {72, DLGC_COMBO, "", 5, 5, 150, 20, true, 0},
    {1255, DLGC_BUTTON, "再生(A)", 160, 5, 56, 22, true, 0},
    {1256, DLGC_BUTTON, "停止(A)", 221, 5, 56, 22, true, 0},
    {1238, DLGC_BUTTON, "キー作成", 5, 32, 52, 22, true, 0},
    {1239, DLGC_BUTTON, "コピー", 60, 32, 52, 22, true, 0},
    {1240, DLGC_BUTTON, "カット", 115, 32, 52, 22, true, 0},
    {1241, DLGC_BUTTON, "貼り付け", 170, 32, 52, 22, true, 0},
    {1242, DLGC_BUTTON, "消去", 225, 32, 52, 22, true, 0},
    {57, DLGC_CHECK, "子供も影響を受ける", 5, 60, 160, 20, true, 0},
    {1122, DLGC_CHECK, "座標(T)", 5, 84, 65, 22, true, DLGS_PUSHLIKE},
    {1123, DLGC_CHECK, "角度(R)", 73, 84, 65, 22, true, DLGS_PUSHLIKE},
    {1124, DLGC_CHECK, "IK(R)", 141, 84, 65, 22, true, DLGS_PUSHLIKE},
    {1012, DLGC_CHECK, "拡縮(G)", 209, 84, 65, 22, true, DLGS_PUSHLIKE},
    {-1, DLGC_STATIC, "座標", 5, 114, 40, 18, true, 0},
    {1290, DLGC_EDIT, "", 50, 112, 55, 20, true, 0},
    {1299, DLGC_EDIT, "", 110, 112, 55, 20, true, 0},
    {1292, DLGC_EDIT, "", 170, 112, 55, 20, true, 0},
    {-1, DLGC_STATIC, "回転", 5, 139, 40, 18, true, 0},
    {1293, DLGC_EDIT, "", 50, 137, 55, 20, true, 0},
    {1294, DLGC_EDIT, "", 110, 137, 55, 20, true, 0},
    {1295, DLGC_EDIT, "", 170, 137, 55, 20, true, 0},
    {1300, DLGC_EDIT, "", 228, 137, 50, 20, true, 0},
    {-1, DLGC_STATIC, "拡縮", 5, 164, 40, 18, true, 0},
    {1296, DLGC_EDIT, "", 50, 162, 55, 20, true, 0},
    {1297, DLGC_EDIT, "", 110, 162, 55, 20, true, 0},
    {1298, DLGC_EDIT, "", 170, 162, 55, 20, true, 0},
    {1289, DLGC_BUTTON, "決定", 5, 190, 80, 24, true, DLGS_DEFAULT},
    {1243, DLGC_BUTTON, "回転リセット", 90, 190, 100, 24, true, 0},
    {-1, DLGC_STATIC, "X", 5, 224, 20, 18, true, 0},
    {1431, DLGC_BUTTON, "<", 30, 222, 30, 20, true, 0},
    {1432, DLGC_BUTTON, ">", 65, 222, 30, 20, true, 0},
    {-1, DLGC_STATIC, "Y", 5, 248, 20, 18, true, 0},
    {1433, DLGC_BUTTON, "<", 30, 246, 30, 20, true, 0},
    {1434, DLGC_BUTTON, ">", 65, 246, 30, 20, true, 0},
    {-1, DLGC_STATIC, "Z", 5, 272, 20, 18, true, 0},
    {1435, DLGC_BUTTON, "<", 30, 270, 30, 20, true, 0},
    {1436, DLGC_BUTTON, ">", 65, 270, 30, 20, true, 0},
    {1437, DLGC_BUTTON, "<", 110, 222, 30, 20, false, 0},
    {1438, DLGC_BUTTON, ">", 145, 222, 30, 20, false, 0},
    {-1, DLGC_STATIC, "テクスチャ", 5, 305, 70, 18, true, 0},
    {70, DLGC_COMBO, "", 80, 303, 195, 20, true, 0},
};
// The transform modes are push-like checks, so no radio group keeps them exclusive and the handler
// has to. The position fields are 1290, 1299 and 1292: there is no 1291 in this window, so a loop
// over 1290 + n misses the second field. The arrow buttons do follow a rule, 1431 + 2 * axis, plus
// 1 for the right arrow; for Z that gives 1431 + 4 + 1 = 1436. Rotation has a fourth field, 1300.
const DLG_RESOURCE MOTION_3D_DLG = {"3D_MOTION_DLG", "モーション", 283, 381, k3DMotionDlg, COUNT(k3DMotionDlg), DLG_PIXELS, nullptr};

// The key frame window: the key strip's canvas fills it (pixels).
const DLG_CONTROL kMotionKeyDlg[] = {
    {1990, DLGC_CANVAS, "", 0, 0, 400, 581, true, 0},
};
// The 400 x 581 size is written in both the canvas row and the resource, and the two must change
// together or the strip no longer fills the window.
const DLG_RESOURCE MOTION_KEY_DLG = {"MOTION_KEY_DLG", "キーフレーム", 400, 581, kMotionKeyDlg, COUNT(kMotionKeyDlg), DLG_PIXELS, nullptr};

// The motion lists (pixels); the list box below the buttons is made by the sub-mode that opens them.
const DLG_CONTROL k3DMotionListDlg[] = {
    {1010, DLGC_EDIT, "", 5, 5, 215, 20, true, 0},
    {-1, DLGC_STATIC, "フレーム数", 5, 32, 60, 18, true, 0},
    {1048, DLGC_EDIT, "", 68, 30, 45, 20, true, 0},
    {-1, DLGC_STATIC, "次", 118, 32, 15, 18, true, 0},
    {1049, DLGC_EDIT, "", 135, 30, 40, 20, true, 0},
    {80, DLGC_CHECK, "ループ再生", 5, 55, 100, 20, true, 0},
    {1054, DLGC_BUTTON, "決定", 5, 78, 42, 22, true, DLGS_DEFAULT},
    {1058, DLGC_BUTTON, "消去", 50, 78, 42, 22, true, 0},
    {1059, DLGC_BUTTON, "コピー", 95, 78, 48, 22, true, 0},
    {1060, DLGC_BUTTON, "↑", 146, 78, 36, 22, true, 0},
    {1061, DLGC_BUTTON, "↓", 185, 78, 36, 22, true, 0},
    {1056, DLGC_BUTTON, "追加", 110, 55, 50, 20, true, DLGS_HIDDEN},
};
// The buttons end at y 100, so the list box has the rest of the 393 pixels. The add button, 1056,
// is present but hidden, at the same place where the object motion list shows it.
const DLG_RESOURCE MOTION_LIST_3D_DLG = {"3D_MOTION_LIST_DLG", "モーションリスト", 228, 393, k3DMotionListDlg,
                                         COUNT(k3DMotionListDlg), DLG_PIXELS, nullptr};

// Field 1048 is labelled here as the end of a range that starts at 0, while the other two lists
// label the same id as a number of frames, so code shared between them must not mix up the two
// readings. There is no next-motion field, loop check, copy or move button in this window, and
// close and delete are disabled.
const DLG_CONTROL k2DMotionListDlg[] = {
    {1055, DLGC_STATIC, "No.", 5, 5, 60, 18, true, 0},
    {1010, DLGC_EDIT, "", 5, 27, 215, 20, true, 0},
    {-1, DLGC_STATIC, "フレームNo  0 ～", 5, 54, 100, 18, true, 0},
    {1048, DLGC_EDIT, "", 110, 52, 50, 20, true, 0},
    {1054, DLGC_BUTTON, "決定", 5, 78, 50, 22, true, DLGS_DEFAULT},
    {1056, DLGC_BUTTON, "追加", 60, 78, 50, 22, true, 0},
    {1053, DLGC_BUTTON, "閉じる", 115, 78, 50, 22, false, 0},
    {1058, DLGC_BUTTON, "消去", 170, 78, 50, 22, false, 0},
};
const DLG_RESOURCE MOTION_LIST_2D_DLG = {"2D_MOTION_LIST_DLG", "モーションリスト", 228, 393, k2DMotionListDlg,
                                         COUNT(k2DMotionListDlg), DLG_PIXELS, nullptr};

// The next-motion field 1049 and the loop check 80 keep their ids and places from the 3D list but
// are disabled, and the label before 1049 is left out. The add button is visible here.
const DLG_CONTROL kObjMotionListDlg[] = {
    {1010, DLGC_EDIT, "", 5, 5, 215, 20, true, 0},
    {-1, DLGC_STATIC, "フレーム数", 5, 32, 60, 18, true, 0},
    {1048, DLGC_EDIT, "", 68, 30, 45, 20, true, 0},
    {1049, DLGC_EDIT, "", 135, 30, 40, 20, false, 0},
    {80, DLGC_CHECK, "ループ再生", 5, 55, 100, 20, false, 0},
    {1054, DLGC_BUTTON, "決定", 5, 78, 42, 22, true, DLGS_DEFAULT},
    {1056, DLGC_BUTTON, "追加", 110, 55, 50, 20, true, 0},
    {1058, DLGC_BUTTON, "消去", 50, 78, 42, 22, true, 0},
    {1059, DLGC_BUTTON, "コピー", 95, 78, 48, 22, true, 0},
    {1060, DLGC_BUTTON, "↑", 146, 78, 36, 22, true, 0},
    {1061, DLGC_BUTTON, "↓", 185, 78, 36, 22, true, 0},
};
const DLG_RESOURCE OBJ_MOTION_LIST_DLG = {"OBJ_MOTION_LIST_DLG", "モーションリスト", 228, 393, kObjMotionListDlg,
                                          COUNT(kObjMotionListDlg), DLG_PIXELS, nullptr};

// Names are looked up through this list, so two entries with the same resource name would be
// ambiguous.
const DLG_RESOURCE* const kDialogs[] = {&BONE_LIST_DLG,      &WEIGHT_3D_DLG,      &MOTION_3D_DLG,      &MOTION_KEY_DLG,
                                        &MOTION_LIST_3D_DLG, &MOTION_LIST_2D_DLG, &OBJ_MOTION_LIST_DLG};

// Dialog units; the rows step by 13 and each label sits one unit below the top of its field. No
// entry of kDialogs points here: the resource at the end of the file uses it.
const DLG_CONTROL kBonePolyNumDlg[] = {
    {-1, DLGC_STATIC, "X", 5, 4, 12, 10, true, 0},
    {1375, DLGC_EDIT, "", 18, 3, 60, 11, true, 0},
    {-1, DLGC_STATIC, "Y", 5, 17, 12, 10, true, 0},
    {1376, DLGC_EDIT, "", 18, 16, 60, 11, true, 0},
    {-1, DLGC_STATIC, "Z", 5, 30, 12, 10, true, 0},
    {1377, DLGC_EDIT, "", 18, 29, 60, 11, true, 0},
    {1378, DLGC_BUTTON, "決定", 5, 43, 50, 13, true, DLGS_DEFAULT},
    {1379, DLGC_BUTTON, "閉じる", 60, 43, 50, 13, false, 0},
};
}  // namespace

const DLG_TABLE StudioDialogs_Model3Bones = {kDialogs, COUNT(kDialogs)};

// The bone sub-mode's numeric scale window. It shares its resource name with the modelling sub-mode's
// numeric window (scripts address it by that name), so it stays out of the table that names are looked up in.
extern const DLG_RESOURCE Model3Bones_PolyNumDlg;
// The extern declaration just above gives this const external linkage; without it the object would
// be private to this unit and other units could not link to it.
const DLG_RESOURCE Model3Bones_PolyNumDlg = {"POLY_NUM_DLG", "数値入力", 115, 58, kBonePolyNumDlg, COUNT(kBonePolyNumDlg),
                                            DLG_UNITS, nullptr};
