// The dialogs of the effect editor, the 3D map editor and the map-data editor.
// Sizes in dialog units unless a table says pixels.
#include "studio/resources/resources.h"

namespace {
// Describes the dialogs of three editors as constant data, with no behaviour of its own. Each
// control row gives an id, a kind, a caption and a rectangle, and the resource after the array
// adds the dialog's name, title, size and unit. The resources are collected in kDialogs and leave
// the file only through StudioDialogs_EffectMap, which the lookups in dialogs.cpp search.
// Positions are written out by hand, so inserting a row means moving the rows below it and
// enlarging the dialog. Ids are unique within one dialog apart from the -1 of plain labels, but
// many return in another dialog with a different meaning.
#define COUNT(t) (int)(sizeof t / sizeof t[0])

// ---- effect editor ----
const DLG_CONTROL kImageList[] = {
    {1373, DLGC_LIST, "", 5, 5, 110, 150, true, 0},
    {56, DLGC_BUTTON, "追加", 5, 160, 34, 14, true, 0},
    {57, DLGC_BUTTON, "消去", 43, 160, 34, 14, true, 0},
    {88, DLGC_BUTTON, "決定", 81, 160, 34, 14, true, DLGS_DEFAULT},
};
// The three buttons are 34 wide and 38 apart, so the last ends at 81 + 34 = 115, and a margin of 5
// gives the width of 120. The name is the text "140", and the lookup compares it as a string.
const DLG_RESOURCE IMAGE_LIST_DLG = {"140", "イメージリスト", 120, 180, kImageList, COUNT(kImageList), DLG_UNITS, nullptr};

// The layout equals kImageList, but the ids do not: the list is 148 instead of 1373, and add and
// remove are 146 and 147 instead of 56 and 57. Only the confirm button, 88, is shared, so code
// written for one list does not fit the other unchanged.
const DLG_CONTROL kModelList[] = {
    {148, DLGC_LIST, "", 5, 5, 110, 150, true, 0},
    {146, DLGC_BUTTON, "追加", 5, 160, 34, 14, true, 0},
    {147, DLGC_BUTTON, "消去", 43, 160, 34, 14, true, 0},
    {88, DLGC_BUTTON, "決定", 81, 160, 34, 14, true, DLGS_DEFAULT},
};
// Has the same size as IMAGE_LIST_DLG because the two arrays use the same rectangles; a change to
// one layout does not carry over to the other.
const DLG_RESOURCE MODEL_LIST_DLG = {"142", "３Ｄモデルリスト", 120, 180, kModelList, COUNT(kModelList), DLG_UNITS, nullptr};

// The key frame timeline: buttons along the top, the key strip below y 84 (pixels).
const DLG_CONTROL kKeyFrame[] = {
    // The key strip's picture first, so that the buttons stand over it (the painter finds it by its id).
    {1990, DLGC_CANVAS, "", 0, 0, 1016, 290, true, 0},
    {-1, DLGC_STATIC, "フレーム", 4, 8, 56, 16, true, 0},
    {-1, DLGC_STATIC, "フレーム数", 232, 8, 70, 16, true, 0},
    {1392, DLGC_EDIT, "", 304, 5, 50, 20, true, 0},
    {1393, DLGC_BUTTON, "決定", 358, 4, 44, 22, true, 0},
    {-1, DLGC_STATIC, "再生", 410, 8, 36, 16, true, 0},
    {1394, DLGC_EDIT, "", 448, 5, 44, 20, true, 0},
    {-1, DLGC_STATIC, "～", 494, 8, 16, 16, true, 0},
    {1395, DLGC_EDIT, "", 512, 5, 44, 20, true, 0},
    {1396, DLGC_BUTTON, "再生(A)", 560, 4, 70, 22, true, 0},
    {1399, DLGC_BUTTON, "縮小", 636, 4, 44, 22, true, 0},
    {1400, DLGC_BUTTON, "拡大", 684, 4, 44, 22, true, 0},
    {1403, DLGC_BUTTON, "<<<", 4, 32, 40, 22, true, 0},
    {1404, DLGC_BUTTON, "<<", 46, 32, 40, 22, true, 0},
    {1405, DLGC_BUTTON, "<", 88, 32, 40, 22, true, 0},
    {1406, DLGC_BUTTON, ">", 130, 32, 40, 22, true, 0},
    {1407, DLGC_BUTTON, ">>", 172, 32, 40, 22, true, 0},
    {1408, DLGC_BUTTON, ">>>", 214, 32, 40, 22, true, 0},
    {1409, DLGC_BUTTON, "キー作成", 270, 32, 70, 22, true, 0},
    {1410, DLGC_BUTTON, "コピー", 344, 32, 60, 22, true, 0},
    {1411, DLGC_BUTTON, "カット", 408, 32, 60, 22, true, 0},
    {1412, DLGC_BUTTON, "貼り付け", 472, 32, 70, 22, true, 0},
    {1413, DLGC_BUTTON, "消去", 546, 32, 60, 22, true, 0},
};
// The size repeats that of canvas 1990, which covers the whole dialog, so both have to change
// together. The two button rows end at 32 + 22 = 54, which leaves them clear of the key strip that
// starts at 84. These numbers are pixels, unlike those of the other dialogs here.
const DLG_RESOURCE KEY_FRAME_DLG = {"60", "キーフレーム", 1016, 290, kKeyFrame, COUNT(kKeyFrame), DLG_PIXELS, nullptr};

// Field rows are 14 units apart, and each edit box starts 2 units above its label so that the
// texts line up: the ninth row has its label at 5 + 8 * 14 = 117 and its box at 115. The colour
// boxes are 1298, 1300, 1301 and 1302; 1299 is skipped, so a channel's id cannot be found by
// adding its number to the first. Combo 1365 is 60 high although the next row starts 16 below it,
// as Windows counts the opened list in a drop-down's height.
const DLG_CONTROL kKeyInfo2D[] = {
    {-1, DLGC_STATIC, "座標 X", 5, 5, 40, 10, true, 0},
    {82, DLGC_EDIT, "", 50, 3, 45, 12, true, 0},
    {-1, DLGC_STATIC, "座標 Y", 5, 19, 40, 10, true, 0},
    {83, DLGC_EDIT, "", 50, 17, 45, 12, true, 0},
    {-1, DLGC_STATIC, "角度", 5, 33, 40, 10, true, 0},
    {84, DLGC_EDIT, "", 50, 31, 45, 12, true, 0},
    {-1, DLGC_STATIC, "拡縮 X", 5, 47, 40, 10, true, 0},
    {85, DLGC_EDIT, "", 50, 45, 45, 12, true, 0},
    {-1, DLGC_STATIC, "拡縮 Y", 5, 61, 40, 10, true, 0},
    {86, DLGC_EDIT, "", 50, 59, 45, 12, true, 0},
    {-1, DLGC_STATIC, "色 R", 5, 75, 40, 10, true, 0},
    {1298, DLGC_EDIT, "", 50, 73, 45, 12, true, 0},
    {-1, DLGC_STATIC, "色 G", 5, 89, 40, 10, true, 0},
    {1300, DLGC_EDIT, "", 50, 87, 45, 12, true, 0},
    {-1, DLGC_STATIC, "色 B", 5, 103, 40, 10, true, 0},
    {1301, DLGC_EDIT, "", 50, 101, 45, 12, true, 0},
    {-1, DLGC_STATIC, "色 A", 5, 117, 40, 10, true, 0},
    {1302, DLGC_EDIT, "", 50, 115, 45, 12, true, 0},
    {1365, DLGC_COMBO, "", 5, 131, 90, 60, true, 0},
    {87, DLGC_CHECK, "表示フラグ", 5, 147, 90, 10, true, 0},
    {1414, DLGC_CHECK, "座標(T)", 5, 160, 45, 10, true, 0},
    {1415, DLGC_CHECK, "角度(R)", 5, 172, 45, 10, true, 0},
    {1416, DLGC_CHECK, "拡縮(G)", 5, 184, 45, 10, true, 0},
    {1417, DLGC_BUTTON, "アンドゥ", 55, 160, 40, 12, false, 0},
    {1418, DLGC_BUTTON, "リドゥ", 55, 174, 40, 12, false, 0},
    {1419, DLGC_BUTTON, "移動 : 直線", 5, 198, 90, 12, false, 0},
    {88, DLGC_BUTTON, "決定", 5, 214, 90, 14, true, DLGS_DEFAULT},
};
// The confirm button gives the height: 214 + 14 = 228, plus a margin of 4 makes 232. The width is
// the 90 of the full-width rows with 5 on either side.
const DLG_RESOURCE KEY_INFO_2D_DLG = {"59", "キーフレーム情報 ２Ｄ", 100, 232, kKeyInfo2D, COUNT(kKeyInfo2D), DLG_UNITS, nullptr};

// Mostly keeps the ids of kKeyInfo2D, but 84 changes its meaning: it is the angle there and the Z
// position here. The three angles have 169 to 171, and the Z scale has 89, apart from 85 and 86
// for X and Y. Code shared by the two dialogs has to treat these fields separately.
const DLG_CONTROL kKeyInfo3D[] = {
    {-1, DLGC_STATIC, "座標 X", 5, 5, 40, 10, true, 0},
    {82, DLGC_EDIT, "", 50, 3, 45, 12, true, 0},
    {-1, DLGC_STATIC, "座標 Y", 5, 19, 40, 10, true, 0},
    {83, DLGC_EDIT, "", 50, 17, 45, 12, true, 0},
    {-1, DLGC_STATIC, "座標 Z", 5, 33, 40, 10, true, 0},
    {84, DLGC_EDIT, "", 50, 31, 45, 12, true, 0},
    {-1, DLGC_STATIC, "角度 X", 5, 47, 40, 10, true, 0},
    {169, DLGC_EDIT, "", 50, 45, 45, 12, true, 0},
    {-1, DLGC_STATIC, "角度 Y", 5, 61, 40, 10, true, 0},
    {170, DLGC_EDIT, "", 50, 59, 45, 12, true, 0},
    {-1, DLGC_STATIC, "角度 Z", 5, 75, 40, 10, true, 0},
    {171, DLGC_EDIT, "", 50, 73, 45, 12, true, 0},
    {-1, DLGC_STATIC, "拡縮 X", 5, 89, 40, 10, true, 0},
    {85, DLGC_EDIT, "", 50, 87, 45, 12, true, 0},
    {-1, DLGC_STATIC, "拡縮 Y", 5, 103, 40, 10, true, 0},
    {86, DLGC_EDIT, "", 50, 101, 45, 12, true, 0},
    {-1, DLGC_STATIC, "拡縮 Z", 5, 117, 40, 10, true, 0},
    {89, DLGC_EDIT, "", 50, 115, 45, 12, true, 0},
    {-1, DLGC_STATIC, "色 R", 5, 131, 40, 10, true, 0},
    {1298, DLGC_EDIT, "", 50, 129, 45, 12, true, 0},
    {-1, DLGC_STATIC, "色 G", 5, 145, 40, 10, true, 0},
    {1300, DLGC_EDIT, "", 50, 143, 45, 12, true, 0},
    {-1, DLGC_STATIC, "色 B", 5, 159, 40, 10, true, 0},
    {1301, DLGC_EDIT, "", 50, 157, 45, 12, true, 0},
    {-1, DLGC_STATIC, "色 A", 5, 173, 40, 10, true, 0},
    {1302, DLGC_EDIT, "", 50, 171, 45, 12, true, 0},
    {1365, DLGC_COMBO, "", 5, 187, 90, 60, true, 0},
    {87, DLGC_CHECK, "表示フラグ", 5, 203, 90, 10, true, 0},
    {1414, DLGC_CHECK, "座標(T)", 5, 216, 45, 10, true, 0},
    {1415, DLGC_CHECK, "角度(R)", 5, 228, 45, 10, true, 0},
    {1416, DLGC_CHECK, "拡縮(G)", 5, 240, 45, 10, true, 0},
    {1420, DLGC_BUTTON, "回転 : 曲線", 5, 254, 90, 12, false, 0},
    {1421, DLGC_BUTTON, "拡大 : 曲線", 5, 268, 90, 12, false, 0},
    {88, DLGC_BUTTON, "決定", 5, 284, 90, 14, true, DLGS_DEFAULT},
};
// Four more field rows than the 2D dialog push the lower part down by 4 * 14 = 56, so the combo
// moves from 131 to 187. One more button row adds another 14, and 232 + 56 + 14 gives the height
// of 302.
const DLG_RESOURCE KEY_INFO_3D_DLG = {"143", "キーフレーム情報 ３Ｄ", 100, 302, kKeyInfo3D, COUNT(kKeyInfo3D), DLG_UNITS, nullptr};

// A grid of nine properties by six columns: initial speed, acceleration and offset, each followed
// by its random part. Rows are 15 units apart and columns 40. The ids follow no formula: for X the
// acceleration is 91 and its random part 90, while for Y they are 92 and 93. In the scale rows the
// random part is two above its acceleration, 96 and 98 for X. Code that reads the grid therefore
// needs an explicit id for each cell.
const DLG_CONTROL kParticle2D[] = {
    {-1, DLGC_STATIC, "作成間隔", 5, 5, 40, 10, true, 0},
    {89, DLGC_EDIT, "", 45, 3, 30, 12, true, 0},
    {-1, DLGC_STATIC, "作成数", 85, 5, 30, 10, true, 0},
    {126, DLGC_EDIT, "", 115, 3, 30, 12, true, 0},
    {88, DLGC_BUTTON, "決定", 240, 3, 40, 14, true, DLGS_DEFAULT},
    {-1, DLGC_STATIC, "初速", 40, 20, 36, 10, true, 0},
    {-1, DLGC_STATIC, "ランダム", 80, 20, 36, 10, true, 0},
    {-1, DLGC_STATIC, "加速", 120, 20, 36, 10, true, 0},
    {-1, DLGC_STATIC, "ランダム", 160, 20, 36, 10, true, 0},
    {-1, DLGC_STATIC, "オフセット", 200, 20, 36, 10, true, 0},
    {-1, DLGC_STATIC, "ランダム", 240, 20, 36, 10, true, 0},
    {-1, DLGC_STATIC, "座標X", 5, 34, 34, 10, true, 0},
    {108, DLGC_EDIT, "", 40, 32, 36, 12, true, 0},
    {110, DLGC_EDIT, "", 80, 32, 36, 12, true, 0},
    {91, DLGC_EDIT, "", 120, 32, 36, 12, true, 0},
    {90, DLGC_EDIT, "", 160, 32, 36, 12, true, 0},
    {127, DLGC_EDIT, "", 200, 32, 36, 12, true, 0},
    {129, DLGC_EDIT, "", 240, 32, 36, 12, true, 0},
    {-1, DLGC_STATIC, "座標Y", 5, 49, 34, 10, true, 0},
    {109, DLGC_EDIT, "", 40, 47, 36, 12, true, 0},
    {111, DLGC_EDIT, "", 80, 47, 36, 12, true, 0},
    {92, DLGC_EDIT, "", 120, 47, 36, 12, true, 0},
    {93, DLGC_EDIT, "", 160, 47, 36, 12, true, 0},
    {128, DLGC_EDIT, "", 200, 47, 36, 12, true, 0},
    {130, DLGC_EDIT, "", 240, 47, 36, 12, true, 0},
    {-1, DLGC_STATIC, "角度", 5, 64, 34, 10, true, 0},
    {119, DLGC_EDIT, "", 40, 62, 36, 12, true, 0},
    {112, DLGC_EDIT, "", 80, 62, 36, 12, true, 0},
    {94, DLGC_EDIT, "", 120, 62, 36, 12, true, 0},
    {95, DLGC_EDIT, "", 160, 62, 36, 12, true, 0},
    {131, DLGC_EDIT, "", 200, 62, 36, 12, true, 0},
    {132, DLGC_EDIT, "", 240, 62, 36, 12, true, 0},
    {-1, DLGC_STATIC, "拡縮X", 5, 79, 34, 10, true, 0},
    {120, DLGC_EDIT, "", 40, 77, 36, 12, true, 0},
    {113, DLGC_EDIT, "", 80, 77, 36, 12, true, 0},
    {96, DLGC_EDIT, "", 120, 77, 36, 12, true, 0},
    {98, DLGC_EDIT, "", 160, 77, 36, 12, true, 0},
    {133, DLGC_EDIT, "", 200, 77, 36, 12, true, 0},
    {135, DLGC_EDIT, "", 240, 77, 36, 12, true, 0},
    {-1, DLGC_STATIC, "拡縮Y", 5, 94, 34, 10, true, 0},
    {121, DLGC_EDIT, "", 40, 92, 36, 12, true, 0},
    {114, DLGC_EDIT, "", 80, 92, 36, 12, true, 0},
    {97, DLGC_EDIT, "", 120, 92, 36, 12, true, 0},
    {99, DLGC_EDIT, "", 160, 92, 36, 12, true, 0},
    {134, DLGC_EDIT, "", 200, 92, 36, 12, true, 0},
    {136, DLGC_EDIT, "", 240, 92, 36, 12, true, 0},
    {-1, DLGC_STATIC, "色R", 5, 109, 34, 10, true, 0},
    {122, DLGC_EDIT, "", 40, 107, 36, 12, true, 0},
    {115, DLGC_EDIT, "", 80, 107, 36, 12, true, 0},
    {100, DLGC_EDIT, "", 120, 107, 36, 12, true, 0},
    {101, DLGC_EDIT, "", 160, 107, 36, 12, true, 0},
    {137, DLGC_EDIT, "", 200, 107, 36, 12, true, 0},
    {138, DLGC_EDIT, "", 240, 107, 36, 12, true, 0},
    {-1, DLGC_STATIC, "色G", 5, 124, 34, 10, true, 0},
    {123, DLGC_EDIT, "", 40, 122, 36, 12, true, 0},
    {116, DLGC_EDIT, "", 80, 122, 36, 12, true, 0},
    {102, DLGC_EDIT, "", 120, 122, 36, 12, true, 0},
    {103, DLGC_EDIT, "", 160, 122, 36, 12, true, 0},
    {139, DLGC_EDIT, "", 200, 122, 36, 12, true, 0},
    {140, DLGC_EDIT, "", 240, 122, 36, 12, true, 0},
    {-1, DLGC_STATIC, "色B", 5, 139, 34, 10, true, 0},
    {124, DLGC_EDIT, "", 40, 137, 36, 12, true, 0},
    {117, DLGC_EDIT, "", 80, 137, 36, 12, true, 0},
    {104, DLGC_EDIT, "", 120, 137, 36, 12, true, 0},
    {105, DLGC_EDIT, "", 160, 137, 36, 12, true, 0},
    {141, DLGC_EDIT, "", 200, 137, 36, 12, true, 0},
    {142, DLGC_EDIT, "", 240, 137, 36, 12, true, 0},
    {-1, DLGC_STATIC, "色A", 5, 154, 34, 10, true, 0},
    {125, DLGC_EDIT, "", 40, 152, 36, 12, true, 0},
    {118, DLGC_EDIT, "", 80, 152, 36, 12, true, 0},
    {106, DLGC_EDIT, "", 120, 152, 36, 12, true, 0},
    {107, DLGC_EDIT, "", 160, 152, 36, 12, true, 0},
    {143, DLGC_EDIT, "", 200, 152, 36, 12, true, 0},
    {144, DLGC_EDIT, "", 240, 152, 36, 12, true, 0},
};
// The confirm button stands at the top right instead of below the fields and sets the width: 240 +
// 40 + 5 = 285. The last row ends at 152 + 12 = 164, which leaves 8 units below it.
const DLG_RESOURCE PARTICLE_2D_DLG = {"139", "パーティクル ２Ｄ", 285, 172, kParticle2D, COUNT(kParticle2D), DLG_UNITS, nullptr};

// ---- 3D map editor ----
const DLG_CONTROL kMap3[] = {
    {1321, DLGC_CHECK, "最大移動範囲", 5, 5, 70, 12, true, DLGS_PUSHLIKE},
    {1322, DLGC_CHECK, "壁( 立方体 )", 5, 19, 70, 12, true, DLGS_PUSHLIKE},
    {1324, DLGC_CHECK, "壁( 円 )", 5, 33, 70, 12, true, DLGS_PUSHLIKE},
    {1325, DLGC_CHECK, "3Dモデル配置", 5, 47, 70, 12, true, DLGS_PUSHLIKE},
    {1326, DLGC_CHECK, "エフェクト", 5, 61, 70, 12, true, DLGS_PUSHLIKE},
    {1327, DLGC_CHECK, "イベント", 5, 75, 70, 12, true, DLGS_PUSHLIKE},
    {207, DLGC_BUTTON, "背景3Dモデル", 80, 5, 60, 14, true, 0},
    {208, DLGC_READONLY, "", 143, 6, 100, 12, true, 0},
    {209, DLGC_BUTTON, "削除", 246, 5, 30, 14, true, 0},
    {213, DLGC_BUTTON, "モデリング", 279, 5, 40, 14, true, 0},
    {210, DLGC_BUTTON, "コリジョンモデル", 80, 22, 60, 14, true, 0},
    {211, DLGC_READONLY, "", 143, 23, 100, 12, true, 0},
    {212, DLGC_BUTTON, "削除", 246, 22, 30, 14, true, 0},
    {214, DLGC_BUTTON, "モデリング", 279, 22, 40, 14, true, 0},
    {241, DLGC_CHECK, "表示", 80, 40, 40, 12, true, 0},
    {1328, DLGC_BUTTON, "コリジョン判定なし", 80, 56, 90, 14, true, 0},
};
// The push-like boxes on the left run from 1321 to 1327 without 1323, so the position in the
// column is not the id minus 1321: the third box is 1324. The two model rows use 207 to 209 and
// 210 to 212, but their modelling buttons are 213 and 214. The left column sets the height, 75 +
// 12 + 5 = 92.
const DLG_RESOURCE MAP3_DLG = {"MAP3_DLG", "3Dマップ", 325, 92, kMap3, COUNT(kMap3), DLG_UNITS, nullptr};

// The limits come in the order left, right, back, front and ground, with ids rising by one from
// 1335 to 1339. Unlike in several other dialogs here, the id follows the row: the fourth, front,
// is 1335 + 3 = 1338. The labels carry -1 because their text is fixed.
const DLG_CONTROL kMap3Max[] = {
    {-1, DLGC_STATIC, "左", 5, 7, 30, 10, true, 0},
    {1335, DLGC_EDIT, "", 40, 5, 50, 12, true, 0},
    {-1, DLGC_STATIC, "右", 5, 21, 30, 10, true, 0},
    {1336, DLGC_EDIT, "", 40, 19, 50, 12, true, 0},
    {-1, DLGC_STATIC, "奥", 5, 35, 30, 10, true, 0},
    {1337, DLGC_EDIT, "", 40, 33, 50, 12, true, 0},
    {-1, DLGC_STATIC, "手前", 5, 49, 30, 10, true, 0},
    {1338, DLGC_EDIT, "", 40, 47, 50, 12, true, 0},
    {-1, DLGC_STATIC, "地面", 5, 63, 30, 10, true, 0},
    {1339, DLGC_EDIT, "", 40, 61, 50, 12, true, 0},
    {1340, DLGC_BUTTON, "決定", 40, 78, 50, 14, true, DLGS_DEFAULT},
};
// The height comes from the confirm button, 78 + 14 = 92 plus 4. The edit boxes end at 90, so 20
// units stay free on the right.
const DLG_RESOURCE MAP3_MAX_DLG = {"MAP3_MAX_DLG", "最大移動範囲", 110, 96, kMap3Max, COUNT(kMap3Max), DLG_UNITS, nullptr};

// The captions with a question mark have ids of their own, unlike plain labels, so that their text
// can be replaced one by one. Ids 1023 to 1025 are the move, rotate and scale toggles here, but in
// the placement, effect and event dialogs 1023 is the Z caption.
const DLG_CONTROL kMap3Box[] = {
    {1020, DLGC_STATIC, "No : ? / ? / 100", 5, 5, 85, 10, true, 0},
    {1021, DLGC_STATIC, "Ｘ : ?", 5, 17, 85, 10, true, 0},
    {1022, DLGC_STATIC, "Ｚ : ?", 5, 29, 85, 10, true, 0},
    {1028, DLGC_STATIC, "角度 : ?", 5, 41, 85, 10, true, 0},
    {1029, DLGC_STATIC, "サイズ : ?", 5, 53, 85, 10, true, 0},
    {1011, DLGC_BUTTON, "追加", 5, 68, 40, 14, true, 0},
    {1026, DLGC_BUTTON, "コピー", 48, 68, 40, 14, true, 0},
    {1027, DLGC_BUTTON, "削除", 5, 85, 40, 14, true, 0},
    {1023, DLGC_CHECK, "移動", 5, 104, 40, 12, true, DLGS_PUSHLIKE},
    {1024, DLGC_CHECK, "回転", 5, 118, 40, 12, true, DLGS_PUSHLIKE},
    {1025, DLGC_CHECK, "拡大", 5, 132, 40, 12, true, DLGS_PUSHLIKE},
};
// The right-hand buttons end at 48 + 40 = 88, and 4 more give the width of 92. The toggles end at
// 144, so the height of 190 leaves room below them.
const DLG_RESOURCE MAP3_BOX_DLG = {"MAP3_BOX_DLG", "壁( 立方体 )", 92, 190, kMap3Box, COUNT(kMap3Box), DLG_UNITS, nullptr};

// Keeps the caption ids of kMap3Box, without 1028 because there is no angle row, and has no rotate
// toggle either. The buttons and toggles have other ids: add is 1334 here and 1011 there, and move
// is 1330 instead of 1023. Only code that fills the captions can be common to both wall dialogs.
const DLG_CONTROL kMap3Circle[] = {
    {1020, DLGC_STATIC, "No : ? / ? / 100", 5, 5, 80, 10, true, 0},
    {1021, DLGC_STATIC, "Ｘ : ?", 5, 17, 80, 10, true, 0},
    {1022, DLGC_STATIC, "Ｚ : ?", 5, 29, 80, 10, true, 0},
    {1029, DLGC_STATIC, "サイズ : ?", 5, 41, 80, 10, true, 0},
    {1334, DLGC_BUTTON, "追加", 5, 56, 40, 14, true, 0},
    {1332, DLGC_BUTTON, "コピー", 48, 56, 40, 14, true, 0},
    {1333, DLGC_BUTTON, "削除", 5, 73, 40, 14, true, 0},
    {1330, DLGC_CHECK, "移動", 5, 92, 40, 12, true, DLGS_PUSHLIKE},
    {1331, DLGC_CHECK, "拡大", 5, 106, 40, 12, true, DLGS_PUSHLIKE},
};
// Is as wide as the box dialog but 24 units lower, since the angle caption and the rotate toggle
// are missing. The last toggle ends at 106 + 12 = 118.
const DLG_RESOURCE MAP3_CIRCLE_DLG = {"MAP3_CIRCLE_DLG", "壁( 円 )", 92, 166, kMap3Circle, COUNT(kMap3Circle), DLG_UNITS, nullptr};

// Two lists share this column, each with its own buttons, and the captions for add and delete
// occur twice. Only the ids tell them apart: 179 and 180 belong to the upper list, 234 and 236 to
// the lower. In the upper row, add is 179 and place is 178, so the ids do not follow the order
// from left to right.
const DLG_CONTROL kMap3Base[] = {
    {1373, DLGC_LIST, "", 5, 5, 100, 150, true, 0},
    {179, DLGC_BUTTON, "追加", 5, 158, 32, 14, true, 0},
    {178, DLGC_BUTTON, "配置", 39, 158, 32, 14, true, 0},
    {180, DLGC_BUTTON, "削除", 73, 158, 32, 14, true, 0},
    {181, DLGC_BUTTON, "入れ替え", 5, 175, 50, 14, true, 0},
    {1020, DLGC_STATIC, "No : ?", 5, 194, 100, 10, true, 0},
    {1365, DLGC_COMBO, "", 5, 206, 100, 60, true, 0},
    {-1, DLGC_STATIC, "角度", 5, 224, 30, 10, true, 0},
    {1012, DLGC_EDIT, "", 40, 222, 65, 12, true, 0},
    {-1, DLGC_STATIC, "サイズ", 5, 238, 30, 10, true, 0},
    {1013, DLGC_EDIT, "", 40, 236, 65, 12, true, 0},
    {1015, DLGC_LIST, "", 5, 252, 100, 90, true, 0},
    {1016, DLGC_STATIC, "ID : ?", 5, 345, 100, 10, true, 0},
    {239, DLGC_EDIT, "", 5, 357, 100, 12, true, 0},
    {234, DLGC_BUTTON, "追加", 5, 372, 32, 14, true, 0},
    {235, DLGC_BUTTON, "コピー", 39, 372, 32, 14, true, 0},
    {236, DLGC_BUTTON, "削除", 73, 372, 32, 14, true, 0},
    {182, DLGC_BUTTON, "決定", 5, 390, 100, 14, true, DLGS_DEFAULT},
};
// Controls are 100 wide at most, and a margin of 5 on both sides gives 110. The height is the end
// of the confirm button, 390 + 14 = 404, plus 6.
const DLG_RESOURCE MAP3_MODEL3_BASE_DLG = {"MAP3_MODEL3_BASE_DLG", "ベースモデル", 110, 410, kMap3Base, COUNT(kMap3Base), DLG_UNITS, nullptr};

// Swap is 181 as in kMap3Base, but 182 is copy here and confirm there, so a handler moved from one
// dialog to the other would run the wrong action. Confirm is 230 in this dialog. The lower list
// 228 has its own add, copy and delete, 225 to 227, beside the upper list's copy 182 and delete
// 183.
const DLG_CONTROL kMap3Place[] = {
    {1373, DLGC_LIST, "", 5, 5, 85, 150, true, 0},
    {181, DLGC_BUTTON, "入れ替え", 5, 158, 40, 14, true, 0},
    {182, DLGC_BUTTON, "コピー", 48, 158, 40, 14, true, 0},
    {183, DLGC_BUTTON, "削除", 5, 175, 40, 14, true, 0},
    {1020, DLGC_STATIC, "No : ?", 5, 194, 85, 10, true, 0},
    {1021, DLGC_STATIC, "Ｘ : ?", 5, 206, 85, 10, true, 0},
    {1022, DLGC_STATIC, "Ｙ : ?", 5, 218, 85, 10, true, 0},
    {1023, DLGC_STATIC, "Ｚ : ?", 5, 230, 85, 10, true, 0},
    {1028, DLGC_STATIC, "角度 : ?", 5, 242, 85, 10, true, 0},
    {1029, DLGC_STATIC, "サイズ : ?", 5, 254, 85, 10, true, 0},
    {189, DLGC_CHECK, "移動", 5, 268, 28, 12, true, DLGS_PUSHLIKE},
    {190, DLGC_CHECK, "回転", 34, 268, 28, 12, true, DLGS_PUSHLIKE},
    {191, DLGC_CHECK, "拡大", 63, 268, 28, 12, true, DLGS_PUSHLIKE},
    {192, DLGC_CHECK, "読み込み後すぐに表示", 5, 284, 85, 12, true, 0},
    {228, DLGC_LIST, "", 5, 300, 85, 60, true, 0},
    {1016, DLGC_STATIC, "ID : ?", 5, 362, 85, 10, true, 0},
    {229, DLGC_EDIT, "", 5, 374, 85, 12, true, 0},
    {225, DLGC_BUTTON, "追加", 5, 389, 27, 14, true, 0},
    {226, DLGC_BUTTON, "コピー", 34, 389, 27, 14, true, 0},
    {227, DLGC_BUTTON, "削除", 63, 389, 27, 14, true, 0},
    {230, DLGC_BUTTON, "決定", 5, 406, 85, 14, true, DLGS_DEFAULT},
};
// The width is 85 with 5 on each side. The toggles in their row of three reach 63 + 28 = 91, a
// little past the list's edge at 90 but still inside 95.
const DLG_RESOURCE MAP3_MODEL3_PLACE_DLG = {"MAP3_MODEL3_PLACE_DLG", "配置", 95, 425, kMap3Place, COUNT(kMap3Place), DLG_UNITS, nullptr};

// Ids 210 and 211 are the move and rotate toggles here; in kMap3 they are the collision model's
// button and name box, and in kMap3Event a list and an add button. The third toggle is 214 because
// 213 is the check box above the row, so the toggles cannot be treated as a run of three ids.
const DLG_CONTROL kMap3Effect[] = {
    {222, DLGC_LIST, "", 5, 5, 80, 150, true, 0},
    {219, DLGC_BUTTON, "追加", 5, 158, 38, 14, true, 0},
    {220, DLGC_BUTTON, "コピー", 46, 158, 38, 14, false, 0},
    {221, DLGC_BUTTON, "削除", 5, 175, 38, 14, true, 0},
    {1020, DLGC_STATIC, "ID : ?", 5, 194, 80, 10, true, 0},
    {1021, DLGC_STATIC, "Ｘ : ?", 5, 206, 80, 10, true, 0},
    {1022, DLGC_STATIC, "Ｙ : ?", 5, 218, 80, 10, true, 0},
    {1023, DLGC_STATIC, "Ｚ : ?", 5, 230, 80, 10, true, 0},
    {1028, DLGC_STATIC, "角度 : ?", 5, 242, 80, 10, true, 0},
    {1029, DLGC_STATIC, "サイズ : ?", 5, 254, 80, 10, true, 0},
    {213, DLGC_CHECK, "有効フラグ", 5, 268, 80, 12, false, 0},
    {210, DLGC_CHECK, "移動", 5, 282, 26, 12, true, DLGS_PUSHLIKE},
    {211, DLGC_CHECK, "回転", 32, 282, 26, 12, false, DLGS_PUSHLIKE},
    {214, DLGC_CHECK, "拡大", 59, 282, 26, 12, false, DLGS_PUSHLIKE},
};
// The toggles are the last row and end at 282 + 12 = 294, which with 6 more gives 300. The third
// one ends at 59 + 26 = 85, level with the list, and 5 more make the width.
const DLG_RESOURCE MAP3_EFFECT_DLG = {"MAP3_EFFECT_DLG", "エフェクト", 90, 300, kMap3Effect, COUNT(kMap3Effect), DLG_UNITS, nullptr};

// Like kMap3Base it stacks two lists, 205 and 210, with separate buttons. In both groups add has
// the highest id: 206 with copy 203 and delete 204, and 211 with copy 208 and delete 209. Each
// group also has its own ID box, 1014 above and 1013 below, so the smaller number belongs to the
// lower list.
const DLG_CONTROL kMap3Event[] = {
    {205, DLGC_LIST, "", 5, 5, 80, 130, true, 0},
    {206, DLGC_BUTTON, "追加", 5, 138, 38, 14, true, 0},
    {203, DLGC_BUTTON, "コピー", 46, 138, 38, 14, true, 0},
    {204, DLGC_BUTTON, "削除", 5, 155, 38, 14, true, 0},
    {1020, DLGC_STATIC, "ID : ?", 5, 174, 80, 10, true, 0},
    {1014, DLGC_EDIT, "", 5, 186, 80, 12, true, 0},
    {1021, DLGC_STATIC, "Ｘ : ?", 5, 200, 80, 10, true, 0},
    {1022, DLGC_STATIC, "Ｙ : ?", 5, 212, 80, 10, true, 0},
    {1023, DLGC_STATIC, "Ｚ : ?", 5, 224, 80, 10, true, 0},
    {1029, DLGC_STATIC, "サイズ : ?", 5, 236, 80, 10, true, 0},
    {200, DLGC_CHECK, "有効フラグ", 5, 250, 80, 12, true, 0},
    {201, DLGC_CHECK, "移動", 5, 264, 38, 12, true, DLGS_PUSHLIKE},
    {202, DLGC_CHECK, "拡大", 46, 264, 38, 12, true, DLGS_PUSHLIKE},
    {210, DLGC_LIST, "", 5, 280, 80, 60, true, 0},
    {1016, DLGC_STATIC, "ID : ?", 5, 342, 80, 10, true, 0},
    {1013, DLGC_EDIT, "", 5, 354, 80, 12, true, 0},
    {211, DLGC_BUTTON, "追加", 5, 369, 25, 14, true, 0},
    {208, DLGC_BUTTON, "コピー", 32, 369, 25, 14, true, 0},
    {209, DLGC_BUTTON, "削除", 59, 369, 25, 14, true, 0},
    {212, DLGC_BUTTON, "決定", 5, 386, 80, 14, true, DLGS_DEFAULT},
};
// The confirm button ends at 386 + 14 = 400, and a margin of 5 gives 405. Only this button is
// marked as default, so in a Windows dialog it is the one that Enter presses.
const DLG_RESOURCE MAP3_EVENT_DLG = {"MAP3_EVENT_DLG", "イベント", 90, 405, kMap3Event, COUNT(kMap3Event), DLG_UNITS, nullptr};

// ---- map-data editor ----
const DLG_CONTROL kMapDataList[] = {
    {241, DLGC_LIST, "", 5, 5, 85, 200, true, 0},
    {243, DLGC_BUTTON, "追加", 5, 208, 40, 14, true, 0},
    {244, DLGC_BUTTON, "削除", 48, 208, 40, 14, true, 0},
    {245, DLGC_BUTTON, "入れ替え", 5, 225, 40, 14, false, 0},
    {246, DLGC_CHECK, "移動", 5, 242, 26, 12, false, DLGS_PUSHLIKE},
    {247, DLGC_CHECK, "回転", 32, 242, 26, 12, false, DLGS_PUSHLIKE},
    {248, DLGC_CHECK, "拡大", 59, 242, 26, 12, false, DLGS_PUSHLIKE},
    {249, DLGC_LIST, "", 5, 258, 85, 60, false, 0},
    {250, DLGC_EDIT, "", 5, 322, 85, 12, false, 0},
    {251, DLGC_BUTTON, "決定", 5, 338, 85, 14, false, 0},
};
// The last button ends at 338 + 14 = 352, 8 units above the bottom edge. Id 241 is the map list
// here but the display check box in MAP3_DLG.
const DLG_RESOURCE MAP_DATA_MAP_LIST_DLG = {"MAP_DATA_MAP_LIST_DLG", "マップリスト", 95, 360, kMapDataList, COUNT(kMapDataList), DLG_UNITS, nullptr};

// A resource missing from this list cannot be found by name or index, because the constants are
// private to the unnamed namespace. The order counts as well: it sets the position seen by
// StudioRes_DialogAt, so new dialogs belong at the end if the indexes within this table are to
// stay. The same array name in dialogs.cpp does not clash, as each is local to its own file.
const DLG_RESOURCE* const kDialogs[] = {&IMAGE_LIST_DLG, &MODEL_LIST_DLG, &KEY_FRAME_DLG, &KEY_INFO_2D_DLG,
                                        &KEY_INFO_3D_DLG, &PARTICLE_2D_DLG, &MAP3_DLG, &MAP3_MAX_DLG,
                                        &MAP3_BOX_DLG, &MAP3_CIRCLE_DLG, &MAP3_MODEL3_BASE_DLG,
                                        &MAP3_MODEL3_PLACE_DLG, &MAP3_EFFECT_DLG, &MAP3_EVENT_DLG,
                                        &MAP_DATA_MAP_LIST_DLG};
}  // namespace

// Stands outside the unnamed namespace because kTables in dialogs.cpp takes its address, which
// needs external linkage. The count follows from the array, 15 at present: a remaining index of 14
// gives the map list dialog, and 15 moves the search on to the next table.
const DLG_TABLE StudioDialogs_EffectMap = {kDialogs, COUNT(kDialogs)};
