// The dialogs of the 2D model editor: the sub-mode selector, the 2D object's part, image, key-tool and
// timeline windows, the modelling, texture, group, weight and motion windows. Every size here is in
// pixels (the editor places and sizes its windows itself). Controls the resource disables stay disabled.
#include "studio/resources/resources.h"

namespace {
// Constant tables describe the windows of the 2D model editor. A control row gives id, kind,
// caption, x, y, width, height, an enabled flag and style bits; a DLG_RESOURCE ties an array of
// rows to a lookup name, a title and a window size. COUNT takes the row count from the array
// itself, so rows can be added without touching a number, but it needs a real array: the timeline,
// which has no rows, passes nullptr and 0. The resources sit in an unnamed namespace, so they
// leave this unit through kDialogs and the exported table at the end.
#define COUNT(t) (int)(sizeof t / sizeof t[0])

// The sub-mode selector, placed and sized in pixels by the editor like the mode selector.
const DLG_CONTROL kModel2DDlg[] = {
    {1478, DLGC_CHECK, "オブジェクト", 6, 4, 88, 22, true, 0},
    {1479, DLGC_CHECK, "------------", 6, 27, 88, 22, false, 0},
    {1480, DLGC_CHECK, "モデリング", 6, 50, 88, 22, true, 0},
    {1481, DLGC_CHECK, "テクスチャ", 6, 73, 88, 22, true, 0},
    {1482, DLGC_CHECK, "ボーン", 6, 96, 88, 22, true, 0},
    {1483, DLGC_CHECK, "ウエイト", 6, 119, 88, 22, true, 0},
    {1484, DLGC_CHECK, "モーション", 6, 142, 88, 22, true, 0},
};
// Rows step by 23 pixels from y 4, so the seventh starts at 4 + 6 * 23 = 142 and ends at 164 of
// 168; another row needs a taller window. The dashed row is a disabled check that fills the second
// place and takes id 1479, which keeps ids and rows in step.
const DLG_RESOURCE MODEL_2D_DLG = {"MODEL_2D_DLG", " ２Ｄモデル", 100, 168, kModel2DDlg, COUNT(kModel2DDlg), DLG_PIXELS, nullptr};

// The parts of the 2D object; the part list is made by the editor (at 0, 49).
const DLG_CONTROL k2DObjListDlg[] = {
    {1486, DLGC_BUTTON, "追加", 4, 4, 60, 20, true, 0},
    {1289, DLGC_BUTTON, "決定", 68, 4, 60, 20, true, DLGS_DEFAULT},
    {-1, DLGC_STATIC, "名前", 4, 28, 30, 18, true, 0},
    {1429, DLGC_EDIT, "", 36, 26, 150, 20, true, 0},
    {-1, DLGC_STATIC, "親", 216, 4, 20, 18, true, 0},
    {1488, DLGC_COMBO, "", 216, 49, 130, 200, true, 0},
};
// The string is the resource's name and starts with a digit, which a C++ identifier can't, hence
// the different order of words in the variable. Labels share id -1 and so can't be told apart by
// id. Other ids are unique within a dialog but not across dialogs: 1488 is the parent combo here
// and a button in the 3D object list.
const DLG_RESOURCE OBJ_LIST_2D_DLG = {"2D_OBJ_LIST_DLG", "オブジェクト一覧", 350, 560, k2DObjListDlg, COUNT(k2DObjListDlg), DLG_PIXELS, nullptr};

// The images of the 2D object and their pivots (the image view is the shell's).
const DLG_CONTROL k2DObjImgDlg[] = {
    {1390, DLGC_BUTTON, "追加", 4, 4, 60, 20, true, 0},
    {1392, DLGC_BUTTON, "決定", 68, 4, 60, 20, true, DLGS_DEFAULT},
    {1394, DLGC_CHECK, "回転軸", 132, 4, 80, 20, true, DLGS_PUSHLIKE},
    {1373, DLGC_LIST, "", 4, 28, 200, 200, true, 0},
};
// The controls stay within x 212 and y 228 of a 462 x 510 window, which leaves the right and lower
// parts free for the view. Id 1394 is a push-like check here but a combo in the group window
// below, so a handler must know which dialog an id came from.
const DLG_RESOURCE OBJ_IMG_2D_DLG = {"2D_OBJ_IMG_DLG", "イメージ", 462, 510, k2DObjImgDlg, COUNT(k2DObjImgDlg), DLG_PIXELS, nullptr};

// The key tools of the 2D object.
const DLG_CONTROL k2DObjDlg[] = {
    {1451, DLGC_RADIO, "座標(T)", 4, 4, 80, 20, true, DLGS_GROUP},
    {1495, DLGC_RADIO, "角度(R)", 88, 4, 80, 20, true, 0},
    {1453, DLGC_RADIO, "拡縮(G)", 172, 4, 80, 20, true, 0},
    {-1, DLGC_STATIC, "X", 4, 32, 14, 18, true, 0},
    {1454, DLGC_EDIT, "", 20, 30, 60, 20, true, 0},
    {-1, DLGC_STATIC, "Y", 88, 32, 14, 18, true, 0},
    {1455, DLGC_EDIT, "", 104, 30, 60, 20, true, 0},
    {1459, DLGC_EDIT, "", 4, 54, 70, 20, false, 0},
    {1461, DLGC_EDIT, "", 80, 54, 70, 20, false, 0},
    {1462, DLGC_EDIT, "", 156, 54, 70, 20, false, 0},
    {-1, DLGC_STATIC, " 赤", 4, 80, 30, 18, true, 0},
    {1491, DLGC_EDIT, "", 36, 78, 40, 20, true, 0},
    {-1, DLGC_STATIC, " 緑", 80, 80, 30, 18, true, 0},
    {1492, DLGC_EDIT, "", 112, 78, 40, 20, true, 0},
    {-1, DLGC_STATIC, " 青", 4, 104, 30, 18, true, 0},
    {1493, DLGC_EDIT, "", 36, 102, 40, 20, true, 0},
    {-1, DLGC_STATIC, "透明", 80, 104, 30, 18, true, 0},
    {1494, DLGC_EDIT, "", 112, 102, 40, 20, true, 0},
    {1472, DLGC_BUTTON, "決定", 172, 78, 80, 20, true, DLGS_DEFAULT},
    {1489, DLGC_CHECK, "表示", 172, 102, 80, 20, true, 0},
    {1444, DLGC_BUTTON, "再生(A)", 4, 134, 80, 22, true, 0},
    {1445, DLGC_BUTTON, "停止(A)", 88, 134, 80, 22, true, 0},
    {1446, DLGC_BUTTON, "キー作成", 4, 166, 80, 22, true, 0},
    {1447, DLGC_BUTTON, "コピー", 88, 166, 80, 22, true, 0},
    {1448, DLGC_BUTTON, "カット", 172, 166, 80, 22, true, 0},
    {1449, DLGC_BUTTON, "貼り付け", 4, 192, 80, 22, true, 0},
    {1450, DLGC_BUTTON, "消去", 88, 192, 80, 22, true, 0},
};
// DLGS_GROUP on the first radio opens the run that the next two belong to. Their ids are 1451,
// 1495 and 1453, so a mode can't be worked out as 1451 + n; the 3D object window has 1452 for the
// angle. X and Y can be edited, while the three fields under them are disabled. Columns step by 84
// pixels: 4, 88, 172.
const DLG_RESOURCE OBJ_2D_DLG = {"2D_OBJ_DLG", "モーション", 267, 293, k2DObjDlg, COUNT(k2DObjDlg), DLG_PIXELS, nullptr};

// The timeline of the 2D object: its client area is the key strip (the 2D model's is the shell's MOTION_KEY_DLG).
const DLG_RESOURCE OBJ_KEY_2D_DLG = {"2D_OBJ_KEY_DLG", "キーフレーム", 672, 156, nullptr, 0, DLG_PIXELS, nullptr};

// Modelling of the 2D model.
const DLG_CONTROL k2DPolyDlg[] = {
    {1141, DLGC_RADIO, "頂点選択", 4, 4, 80, 20, true, DLGS_GROUP | DLGS_PUSHLIKE},
    {1142, DLGC_RADIO, "面選択(E)", 88, 4, 80, 20, true, DLGS_PUSHLIKE},
    {1132, DLGC_RADIO, "辺選択", 172, 4, 80, 20, false, DLGS_PUSHLIKE},
    {1140, DLGC_CHECK, "移動(T)", 4, 28, 80, 20, true, DLGS_PUSHLIKE},
    {1145, DLGC_CHECK, "回転(R)", 88, 28, 80, 20, true, DLGS_PUSHLIKE},
    {1148, DLGC_CHECK, "拡縮(G)", 172, 28, 80, 20, true, DLGS_PUSHLIKE},
    {1153, DLGC_CHECK, "ポリゴン自由作成", 256, 28, 120, 20, false, DLGS_PUSHLIKE},
    {1149, DLGC_BUTTON, "消去(D)", 4, 52, 80, 20, true, 0},
    {1143, DLGC_BUTTON, "面分割", 88, 52, 80, 20, false, 0},
    {1146, DLGC_BUTTON, "統合(M)", 172, 52, 80, 20, false, 0},
    {1144, DLGC_BUTTON, "カット", 256, 52, 60, 20, false, 0},
    {1147, DLGC_BUTTON, "コピー", 320, 52, 60, 20, false, 0},
    {1150, DLGC_BUTTON, "貼り付け", 384, 52, 60, 20, false, 0},
    {1152, DLGC_BUTTON, "頂点カラー", 4, 80, 80, 20, true, 0},
    {-1, DLGC_STATIC, " 赤", 88, 82, 24, 18, true, 0},
    {1161, DLGC_EDIT, "", 112, 80, 40, 20, true, 0},
    {-1, DLGC_STATIC, " 緑", 156, 82, 24, 18, true, 0},
    {1162, DLGC_EDIT, "", 180, 80, 40, 20, true, 0},
    {-1, DLGC_STATIC, " 青", 224, 82, 24, 18, true, 0},
    {1163, DLGC_EDIT, "", 248, 80, 40, 20, true, 0},
    {-1, DLGC_STATIC, "透明", 292, 82, 30, 18, true, 0},
    {1164, DLGC_EDIT, "", 324, 80, 40, 20, true, 0},
    {1159, DLGC_BUTTON, "決定", 368, 80, 60, 20, true, 0},
    {1187, DLGC_CHECK, "頂点カラー", 432, 80, 100, 20, true, 0},
    {1165, DLGC_BUTTON, "３角形", 4, 108, 70, 20, true, 0},
    {1168, DLGC_BUTTON, "４角形", 78, 108, 70, 20, true, 0},
    {1170, DLGC_BUTTON, "円", 152, 108, 70, 20, true, 0},
    {1169, DLGC_BUTTON, "立方体", 226, 108, 70, 20, false, 0},
    {1171, DLGC_BUTTON, "円柱", 300, 108, 70, 20, false, 0},
    {1172, DLGC_BUTTON, "円錐", 374, 108, 70, 20, false, 0},
    {1155, DLGC_BUTTON, "読み込み", 4, 136, 80, 20, true, 0},
    {1186, DLGC_BUTTON, "保存", 88, 136, 80, 20, true, 0},
    {1154, DLGC_BUTTON, "追加ファイル選択", 172, 136, 120, 20, false, 0},
    {1156, DLGC_STATIC, "点面  ???? / ????", 560, 4, 170, 18, true, 0},
    {1160, DLGC_STATIC, "頂点数  ?????", 560, 26, 170, 18, true, 0},
    {1179, DLGC_STATIC, " 色数   ?????", 560, 48, 170, 18, true, 0},
    {1180, DLGC_STATIC, "ＵＶ数  ?????", 560, 70, 170, 18, true, 0},
};
// The three selection modes are radios in one group, so picking one releases the others; move,
// rotate and scale are checks, and the radio group does nothing to keep them exclusive. Captions
// don't identify a control: 頂点カラー is both button 1152 and check 1187. The four counters at x 560
// are statics with ids of their own, unlike plain labels, so their text can be replaced; the
// question marks hold the place of the numbers.
const DLG_RESOURCE POLY_2D_DLG = {"2D_POLY_DLG", "モデリング", 734, 166, k2DPolyDlg, COUNT(k2DPolyDlg), DLG_PIXELS, nullptr};

// Textures of the 2D model; the texture list is made by the editor (at 516, 35).
const DLG_CONTROL k2DTexDlg[] = {
    {1045, DLGC_RADIO, "正面( Ｚ方向 )", 720, 4, 200, 20, true, DLGS_GROUP},
    {1046, DLGC_RADIO, "上面( Ｙ方向 )", 720, 26, 200, 20, false, 0},
    {1047, DLGC_RADIO, "側面( Ｘ方向 )", 720, 48, 200, 20, false, 0},
    {1048, DLGC_RADIO, "円柱", 720, 70, 200, 20, false, 0},
    {1049, DLGC_RADIO, "球体", 720, 92, 200, 20, false, 0},
    {1057, DLGC_RADIO, "各面単位", 720, 114, 200, 20, true, 0},
    {1058, DLGC_RADIO, "ＵＶ編集", 720, 136, 200, 20, false, 0},
    {1059, DLGC_RADIO, "頂点選択", 720, 170, 100, 20, false, DLGS_GROUP},
    {1060, DLGC_RADIO, "移動", 820, 170, 100, 20, false, 0},
    {1061, DLGC_RADIO, "回転", 720, 192, 100, 20, false, 0},
    {1062, DLGC_RADIO, "拡大縮小", 820, 192, 100, 20, false, 0},
    {1063, DLGC_STATIC, "X : 0.000", 720, 226, 200, 18, true, 0},
    {1064, DLGC_STATIC, "Y : 0.000", 720, 248, 200, 18, true, 0},
    {1050, DLGC_STATIC, "X : 1.000", 720, 276, 200, 18, true, 0},   // UV scale
    {1051, DLGC_STATIC, "Y : 1.000", 720, 298, 200, 18, true, 0},
    {1133, DLGC_BUTTON, "追加", 516, 4, 96, 24, true, 0},
    {1135, DLGC_BUTTON, "入れ替え", 616, 4, 96, 24, true, 0},
};
// The second DLGS_GROUP, on 1059, ends the projection run, so choosing an edit tool would not
// clear the projection. Of the projections just 1045 and 1057 are enabled, and the second group is
// disabled as a whole. The buttons over the texture list end at y 28, seven pixels above where the
// list starts, and the right column starts at x 720, which bounds the list's width.
const DLG_RESOURCE TEX_2D_DLG = {"2D_TEX_DLG", "テクスチャ", 924, 532, k2DTexDlg, COUNT(k2DTexDlg), DLG_PIXELS, nullptr};

// Groups (materials) of the 2D model; the group list is made by the editor (at 54, 0).
const DLG_CONTROL k2DGroupDlg[] = {
    {1394, DLGC_COMBO, "", 4, 278, 250, 200, true, 0},
    {1388, DLGC_COMBO, "", 4, 304, 120, 160, false, 0},
    {-1, DLGC_STATIC, "グループ名", 4, 332, 80, 18, true, 0},
    {1067, DLGC_EDIT, "", 84, 330, 170, 20, true, 0},
    {1381, DLGC_BUTTON, "カラー", 4, 356, 60, 22, true, 0},
    {-1, DLGC_STATIC, " 赤", 70, 358, 24, 18, true, 0},
    {1382, DLGC_EDIT, "", 94, 356, 40, 20, true, 0},
    {-1, DLGC_STATIC, " 緑", 140, 358, 24, 18, true, 0},
    {1383, DLGC_EDIT, "", 164, 356, 40, 20, true, 0},
    {-1, DLGC_STATIC, " 青", 70, 382, 24, 18, true, 0},
    {1384, DLGC_EDIT, "", 94, 380, 40, 20, true, 0},
    {-1, DLGC_STATIC, "透明", 140, 382, 24, 18, true, 0},
    {1385, DLGC_EDIT, "", 164, 380, 40, 20, true, 0},
    {1068, DLGC_BUTTON, "鏡面", 4, 408, 60, 22, false, 0},
    {1387, DLGC_BUTTON, "スペキュラー", 70, 408, 100, 22, false, 0},
    {1392, DLGC_BUTTON, "追加", 4, 436, 60, 22, true, 0},
    {1393, DLGC_BUTTON, "消去", 70, 436, 60, 22, false, 0},
    {1065, DLGC_BUTTON, "決定", 136, 436, 56, 22, true, DLGS_DEFAULT},
    {1066, DLGC_BUTTON, "閉じる", 196, 436, 56, 22, false, 0},
};
// The rows begin at y 278 because the list takes the space above; a taller list would cover the
// material combo. That combo is given a height of 200, so its rectangle runs to y 478 across the
// rows below it, and an overlap check of this layout has to treat combos apart from other
// controls.
const DLG_RESOURCE GROUP_2D_DLG = {"2D_GROUP_DLG", "グループ", 256, 501, k2DGroupDlg, COUNT(k2DGroupDlg), DLG_PIXELS, nullptr};

// Binding of vertices to bones.
const DLG_CONTROL k2DWeightDlg[] = {
    {-1, DLGC_STATIC, "ボーンNo", 4, 4, 80, 18, true, 0},
    {1126, DLGC_EDIT, "", 4, 24, 80, 20, true, 0},
    {1127, DLGC_EDIT, "", 4, 48, 80, 20, true, 0},
    {-1, DLGC_STATIC, "ウエイト", 4, 74, 80, 18, true, 0},
    {1128, DLGC_EDIT, "", 4, 94, 80, 20, true, 0},
    {1125, DLGC_BUTTON, "決定", 4, 124, 80, 22, true, DLGS_DEFAULT},
};
// Two bone fields, 1126 and 1127, go with one weight field, 1128. The ids match those of the 3D
// weight window, but the bone fields there carry DLGS_NUMBER and these have no style, so text that
// isn't a number can be typed here.
const DLG_RESOURCE WEIGHT_2D_DLG = {"2D_WEIGHT_DLG", "ウエイト", 84, 166, k2DWeightDlg, COUNT(k2DWeightDlg), DLG_PIXELS, nullptr};

// The key tools of the 2D model's motions.
const DLG_CONTROL k2DMotionDlg[] = {
    {1122, DLGC_RADIO, "座標(T)", 4, 4, 80, 20, true, DLGS_GROUP},
    {1123, DLGC_RADIO, "角度(R)", 88, 4, 80, 20, true, 0},
    {1012, DLGC_RADIO, "拡縮(G)", 172, 4, 80, 20, true, 0},
    {1290, DLGC_EDIT, "", 4, 30, 70, 20, false, 0},
    {1299, DLGC_EDIT, "", 80, 30, 70, 20, false, 0},
    {1295, DLGC_EDIT, "", 156, 30, 70, 20, false, 0},
    {1296, DLGC_EDIT, "", 4, 54, 70, 20, false, 0},
    {1297, DLGC_EDIT, "", 80, 54, 70, 20, false, 0},
    {1365, DLGC_COMBO, "", 156, 54, 100, 120, false, 0},
    {1238, DLGC_BUTTON, "キー作成", 4, 166, 80, 22, true, 0},
    {1239, DLGC_BUTTON, "コピー", 88, 166, 80, 22, true, 0},
    {1240, DLGC_BUTTON, "カット", 172, 166, 80, 22, true, 0},
    {1241, DLGC_BUTTON, "貼り付け", 4, 192, 80, 22, true, 0},
    {1242, DLGC_BUTTON, "消去", 88, 192, 80, 22, true, 0},
    {1255, DLGC_BUTTON, "再生(A)", 4, 134, 80, 22, true, 0},
    {1256, DLGC_BUTTON, "停止(A)", 88, 134, 80, 22, true, 0},
    {1257, DLGC_CHECK, "ループ再生", 172, 134, 90, 22, false, 0},
};
// The size, the radio positions and the places of the play and key buttons equal those of the 2D
// object's window, but the ids differ: create key is 1238 here and 1446 there. Screen position
// comes from the coordinates and not from row order, as the play row at y 134 is listed after the
// key rows. The value fields, the combo and the loop check are disabled.
const DLG_RESOURCE MOTION_2D_DLG = {"2D_MOTION_DLG", "モーション", 267, 293, k2DMotionDlg, COUNT(k2DMotionDlg), DLG_PIXELS, nullptr};

// A resource defined above but missing from this list still compiles, yet can't be reached through
// the exported table. The entries are pointers to objects of static lifetime, so nothing has to be
// freed.
const DLG_RESOURCE* const kDialogs[] = {&MODEL_2D_DLG, &OBJ_LIST_2D_DLG, &OBJ_IMG_2D_DLG, &OBJ_2D_DLG,
                                        &OBJ_KEY_2D_DLG, &POLY_2D_DLG, &TEX_2D_DLG,
                                        &GROUP_2D_DLG, &WEIGHT_2D_DLG, &MOTION_2D_DLG};
}  // namespace

// A const at namespace scope has internal linkage unless an extern declaration is already in view,
// so other units can link to this table only when such a declaration precedes it.
const DLG_TABLE StudioDialogs_Model2 = {kDialogs, COUNT(kDialogs)};
