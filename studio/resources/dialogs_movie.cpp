// The dialogs of the movie editor: the transform-mode dialog, the key window, one dialog per object
// kind, the scene, sound and message dialogs and the render dialog. All are laid out in pixels: the
// editor opens them at the sizes its frame gives (the object dialogs 378 x 535 with their key list at
// the top, the key window 1024 x 323 with its timeline under the first 88 rows).
#include "studio/resources/resources.h"

namespace {
// Constant tables lay out the movie editor's windows in pixels. Macros supply the rows that the
// object dialogs have in common, and each object array adds the file, folder and value rows its
// kind needs between the shared top and the shared shadow rows. The arrays are then wrapped in
// resources, listed in kDialogs and exported as one table. Since the macros expand to plain rows,
// COUNT includes them, and a change to a macro reaches each dialog that uses it.
#define COUNT(t) (int)(sizeof t / sizeof t[0])

// Three blocks are set apart by wider gaps: modes from y 5, curve buttons from 90, undo and redo
// from 175, with rows 25 apart inside a block. The curve button for scale, undo and redo are
// disabled. The modes are checks, so the table itself doesn't make them exclusive.
const DLG_CONTROL kMovieDlg[] = {
    {1174, DLGC_CHECK, "移動(T)", 5, 5, 88, 22, true, DLGS_PUSHLIKE},
    {1176, DLGC_CHECK, "回転(R)", 5, 30, 88, 22, true, DLGS_PUSHLIKE},
    {1178, DLGC_CHECK, "拡縮(G)", 5, 55, 88, 22, true, DLGS_PUSHLIKE},
    {1198, DLGC_BUTTON, "移動 : 曲線", 5, 90, 88, 22, true, 0},
    {1199, DLGC_BUTTON, "回転 : 曲線", 5, 115, 88, 22, true, 0},
    {1200, DLGC_BUTTON, "拡大 : 曲線", 5, 140, 88, 22, false, 0},
    {1184, DLGC_BUTTON, "アンドゥ", 5, 175, 88, 22, false, 0},
    {1185, DLGC_BUTTON, "リドゥ", 5, 200, 88, 22, false, 0},
};
const DLG_RESOURCE MOVIE_DLG = {"MOVIE_DLG", "ムービー", 100, 236, kMovieDlg, COUNT(kMovieDlg), DLG_PIXELS, nullptr};

// The timeline is the key strip painter's canvas (its id, 1990): made first, it lies under the controls.
const DLG_CONTROL kMovieKeyDlg[] = {
    {1990, DLGC_CANVAS, "", 0, 0, 1024, 323, true, 0},
    // The first row: the frame bar, the play range around the painted "～", play and the switches beside
    // their painted names.
    {1265, DLGC_SCROLLBAR, "", 64, 5, 160, 18, true, 0},
    {1261, DLGC_EDIT, "0", 340, 4, 56, 20, true, 0},
    {1262, DLGC_EDIT, "180", 420, 4, 56, 20, true, 0},
    {1264, DLGC_BUTTON, "再生(A)", 482, 3, 60, 22, true, 0},
    {1266, DLGC_CHECK, "", 548, 4, 18, 18, true, 0},
    {1267, DLGC_CHECK, "", 643, 4, 18, 18, true, 0},
    // The name column's rows hold the key buttons, clear of the frame ruler.
    {1060, DLGC_BUTTON, "キー作成", 5, 28, 70, 20, true, 0},
    {1211, DLGC_BUTTON, "消去", 78, 28, 45, 20, true, 0},
    {1224, DLGC_BUTTON, "コピー", 126, 28, 50, 20, true, 0},
    {1220, DLGC_BUTTON, "↑", 179, 28, 22, 20, false, 0},
    {1221, DLGC_BUTTON, "↓", 204, 28, 22, 20, false, 0},
    {1225, DLGC_BUTTON, "カット", 5, 52, 50, 20, true, 0},
    {1226, DLGC_BUTTON, "貼り付け", 58, 52, 65, 20, true, 0},
    {1215, DLGC_BUTTON, "縮小", 126, 52, 45, 20, true, 0},
    {1219, DLGC_BUTTON, "拡大", 174, 52, 45, 20, true, 0},
    {1212, DLGC_BUTTON, "<<<", 230, 28, 30, 20, true, 0},
    {1213, DLGC_BUTTON, "<<", 262, 28, 30, 20, true, 0},
    {1214, DLGC_BUTTON, "<", 294, 28, 30, 20, true, 0},
    {1216, DLGC_BUTTON, ">", 326, 28, 30, 20, true, 0},
    {1217, DLGC_BUTTON, ">>", 358, 28, 30, 20, true, 0},
    {1218, DLGC_BUTTON, ">>>", 390, 28, 30, 20, true, 0},
    {1268, DLGC_CHECK, "", 548, 28, 18, 18, true, 0},
    {-1, DLGC_STATIC, "フレーム数", 660, 30, 70, 18, true, 0},
    {1260, DLGC_EDIT, "180", 732, 28, 60, 20, true, 0},
    {1207, DLGC_BUTTON, "決定", 796, 28, 50, 20, true, 0},
};
// Checks 1266, 1267 and 1268 have empty captions because the canvas paints their names, so moving
// one means changing the painter too; the same goes for the gap from x 396 to 420 between the
// range fields. The end of the range and the frame count both start as 180 and should change
// together. The step buttons are 1212 to 1214 and 1216 to 1218: 1215 and 1219 are the zoom
// buttons, so the ids can't be walked as one run.
const DLG_RESOURCE MOVIE_KEY_DLG = {"MOVIE_KEY_DLG", "キーフレーム", 1024, 323, kMovieKeyDlg, COUNT(kMovieKeyDlg),
                                    DLG_PIXELS, nullptr};

// The object dialogs share a layout: the key list at the top, the name and its 決定, the file button
// and file, the folder, the values, the motion combo and the shadow boxes.
#define MOVIE_OBJECT_TOP \
    {kMovieKeyListId, DLGC_LIST, "", 0, 0, 372, 280, true, 0}, \
    {-1, DLGC_STATIC, "名前", 5, 288, 40, 18, true, 0}, \
    {1358, DLGC_EDIT, "", 48, 286, 240, 20, true, 0}, \
    {1357, DLGC_BUTTON, "決定", 296, 285, 74, 22, true, DLGS_DEFAULT}
// The macro above may name this constant before it is defined, because the name is resolved where
// the macro is expanded; it does have to stand before the first control array that uses it. The
// message dialog's list has the same id.
constexpr int kMovieKeyListId = 1340;
// Expands to four rows, a label and three fields 106 pixels apart, with no comma at the end so
// that the caller writes it. The label sits two pixels lower to line up with the text in the
// fields: y 360 puts it at 362. The ids are passed one by one because they don't always run in
// sequence.
#define MOVIE_XYZ(label, y, a, b, c) \
    {-1, DLGC_STATIC, label, 5, y + 2, 40, 18, true, 0}, \
    {a, DLGC_EDIT, "", 48, y, 100, 20, true, 0}, \
    {b, DLGC_EDIT, "", 154, y, 100, 20, true, 0}, \
    {c, DLGC_EDIT, "", 260, y, 100, 20, true, 0}
// The two-field form for 2D kinds, in the same first two columns. The third field doesn't exist in
// those dialogs, so a lookup of 1355 there has nothing to find.
#define MOVIE_XY(label, y, a, b) \
    {-1, DLGC_STATIC, label, 5, y + 2, 40, 18, true, 0}, \
    {a, DLGC_EDIT, "", 48, y, 100, 20, true, 0}, \
    {b, DLGC_EDIT, "", 154, y, 100, 20, true, 0}
// These rows end at y 510 of 535, and the combo starts at 460, so a dialog's own rows must stay
// between y 310 and 460.
#define MOVIE_SHADOWS \
    {1345, DLGC_COMBO, "", 5, 460, 365, 22, true, 0}, \
    {1389, DLGC_CHECK, "２Ｄシャドウ", 5, 490, 120, 20, true, 0}, \
    {1390, DLGC_CHECK, "３Ｄシャドウ", 130, 490, 120, 20, true, 0}

// The colour fields are 1251 to 1254, and 1251 is the third scale field in the 3D kinds, so code
// that reads it must first know the kind of object. Rotation is a single angle, 1248. File and
// folder are read-only and can't be typed in.
const DLG_CONTROL kMovieImgDlg[] = {
    MOVIE_OBJECT_TOP,
    {170, DLGC_BUTTON, "イメージファイル", 5, 310, 120, 22, true, 0},
    {171, DLGC_READONLY, "", 130, 312, 240, 18, true, 0},
    {-1, DLGC_STATIC, "フォルダ", 5, 337, 50, 18, true, 0},
    {173, DLGC_READONLY, "", 60, 337, 310, 18, true, 0},
    MOVIE_XY("位置", 360, 1353, 1354),
    {-1, DLGC_STATIC, "回転", 5, 387, 40, 18, true, 0},
    {1248, DLGC_EDIT, "", 48, 385, 100, 20, true, 0},
    MOVIE_XY("拡縮", 410, 1249, 1250),
    {-1, DLGC_STATIC, "色", 5, 437, 40, 18, true, 0},
    {1251, DLGC_EDIT, "", 48, 435, 75, 20, true, 0},
    {1252, DLGC_EDIT, "", 128, 435, 75, 20, true, 0},
    {1253, DLGC_EDIT, "", 208, 435, 75, 20, true, 0},
    {1254, DLGC_EDIT, "", 288, 435, 75, 20, true, 0},
    MOVIE_SHADOWS,
};
const DLG_CONTROL kMovieZqaDlg[] = {
    MOVIE_OBJECT_TOP,
    {1228, DLGC_BUTTON, "モデル( ZQA )", 5, 310, 120, 22, true, 0},
    {1229, DLGC_READONLY, "", 130, 312, 240, 18, true, 0},
    MOVIE_XY("位置", 360, 1353, 1354),
    MOVIE_XY("拡縮", 410, 1249, 1250),
    {1231, DLGC_READONLY, "", 5, 437, 365, 18, true, 0},
    MOVIE_SHADOWS,
};
// The ZQA rows plus one rotation field. Its id, 1248, is the third rotation field of the ZQP
// dialog.
const DLG_CONTROL kMovieZqbDlg[] = {
    MOVIE_OBJECT_TOP,
    {1228, DLGC_BUTTON, "モデル( ZQB )", 5, 310, 120, 22, true, 0},
    {1229, DLGC_READONLY, "", 130, 312, 240, 18, true, 0},
    MOVIE_XY("位置", 360, 1353, 1354),
    {-1, DLGC_STATIC, "回転", 5, 387, 40, 18, true, 0},
    {1248, DLGC_EDIT, "", 48, 385, 100, 20, true, 0},
    MOVIE_XY("拡縮", 410, 1249, 1250),
    {1231, DLGC_READONLY, "", 5, 437, 365, 18, true, 0},
    MOVIE_SHADOWS,
};
// This kind has a file name but no button to choose a file, no folder and no rotation, so a
// handler shared by the object dialogs must not count on 1228 or 1248 being there.
const DLG_CONTROL kMovieZqoDlg[] = {
    MOVIE_OBJECT_TOP,
    {1229, DLGC_READONLY, "", 130, 312, 240, 18, true, 0},
    MOVIE_XYZ("位置", 360, 1353, 1354, 1355),
    MOVIE_XYZ("拡縮", 410, 1249, 1250, 1251),
    MOVIE_SHADOWS,
};
// Here the folder is an edit field, 69, where the image dialog shows a read-only 173. The rotation
// ids 1356, 1247 and 1248 aren't in sequence, so they have to be listed and not computed.
const DLG_CONTROL kMovieZqpDlg[] = {
    MOVIE_OBJECT_TOP,
    {1228, DLGC_BUTTON, "モデル( ZQP )", 5, 310, 120, 22, true, 0},
    {1229, DLGC_READONLY, "", 130, 312, 240, 18, true, 0},
    {-1, DLGC_STATIC, "フォルダ", 5, 337, 50, 18, true, 0},
    {69, DLGC_EDIT, "", 60, 335, 310, 20, true, 0},
    MOVIE_XYZ("位置", 360, 1353, 1354, 1355),
    MOVIE_XYZ("回転", 385, 1356, 1247, 1248),
    MOVIE_XYZ("拡縮", 410, 1249, 1250, 1251),
    MOVIE_SHADOWS,
};
// The file button is 168 and not the 1228 of the ZQA, ZQB and ZQP dialogs, while the file name
// stays 1229. There is no rotation row.
const DLG_CONTROL kMovieZqeDlg[] = {
    MOVIE_OBJECT_TOP,
    {168, DLGC_BUTTON, "ファイル ( ZQE )", 5, 310, 120, 22, true, 0},
    {1229, DLGC_READONLY, "", 130, 312, 240, 18, true, 0},
    {-1, DLGC_STATIC, "フォルダ", 5, 337, 50, 18, true, 0},
    {69, DLGC_EDIT, "", 60, 335, 310, 20, true, 0},
    MOVIE_XYZ("位置", 360, 1353, 1354, 1355),
    MOVIE_XYZ("拡縮", 410, 1249, 1250, 1251),
    MOVIE_SHADOWS,
};
const DLG_RESOURCE MOVIE_IMG_DLG = {"MOVIE_IMG_DLG", "２Ｄイメージ", 378, 535, kMovieImgDlg, COUNT(kMovieImgDlg), DLG_PIXELS, nullptr};
const DLG_RESOURCE MOVIE_ZQA_DLG = {"MOVIE_ZQA_DLG", "２Ｄモデル(ZQA)", 378, 535, kMovieZqaDlg, COUNT(kMovieZqaDlg), DLG_PIXELS, nullptr};
const DLG_RESOURCE MOVIE_ZQB_DLG = {"MOVIE_ZQB_DLG", "２Ｄモデル(ZQB)", 378, 535, kMovieZqbDlg, COUNT(kMovieZqbDlg), DLG_PIXELS, nullptr};
const DLG_RESOURCE MOVIE_ZQO_DLG = {"MOVIE_ZQO_DLG", "３Ｄモデル(ZQO)", 378, 535, kMovieZqoDlg, COUNT(kMovieZqoDlg), DLG_PIXELS, nullptr};
const DLG_RESOURCE MOVIE_ZQP_DLG = {"MOVIE_ZQP_DLG", "３Ｄモデル(ZQP)", 378, 535, kMovieZqpDlg, COUNT(kMovieZqpDlg), DLG_PIXELS, nullptr};
// This resource and the next one use the same control array and differ in name and title, so an
// edit to those rows changes both windows, and a control id alone doesn't tell which of them is
// open.
const DLG_RESOURCE MOVIE_ZQE2_DLG = {"MOVIE_ZQE2_DLG", "２Ｄエフェクト", 378, 535, kMovieZqeDlg, COUNT(kMovieZqeDlg), DLG_PIXELS, nullptr};
const DLG_RESOURCE MOVIE_ZQE3_DLG = {"MOVIE_ZQE3_DLG", "３Ｄエフェクト", 378, 535, kMovieZqeDlg, COUNT(kMovieZqeDlg), DLG_PIXELS, nullptr};

// The six fields run in sequence: 1346 + n for the eye and 1349 + n for the target, so the
// target's third value is 1351. There is no key list here, unlike in the object dialogs.
const DLG_CONTROL kMovieCamDlg[] = {
    {-1, DLGC_STATIC, "視点", 5, 12, 40, 18, true, 0},
    {1346, DLGC_EDIT, "", 48, 10, 100, 20, true, 0},
    {1347, DLGC_EDIT, "", 154, 10, 100, 20, true, 0},
    {1348, DLGC_EDIT, "", 260, 10, 100, 20, true, 0},
    {-1, DLGC_STATIC, "注視点", 5, 42, 40, 18, true, 0},
    {1349, DLGC_EDIT, "", 48, 40, 100, 20, true, 0},
    {1350, DLGC_EDIT, "", 154, 40, 100, 20, true, 0},
    {1351, DLGC_EDIT, "", 260, 40, 100, 20, true, 0},
    {1059, DLGC_BUTTON, "決定", 286, 70, 74, 22, true, DLGS_DEFAULT},
};
const DLG_RESOURCE MOVIE_CAM_DLG = {"MOVIE_CAM_DLG", "カメラ", 378, 535, kMovieCamDlg, COUNT(kMovieCamDlg), DLG_PIXELS, nullptr};

// Three blocks 60 pixels apart, each with a text line, a choose button and a delete button. The
// lines are 1092 to 1094 in order, but the button ids don't follow that order: 1101 and 1103 for
// the map, 1096 and 1097 for the music, 1098 and 1099 for the next ZQV. The texts start out as なし,
// the state with nothing chosen.
const DLG_CONTROL kMovieSceneDlg[] = {
    {1092, DLGC_STATIC, "3Dマップ : なし", 5, 10, 365, 18, true, 0},
    {1101, DLGC_BUTTON, "3Dマップ選択", 5, 32, 120, 22, true, 0},
    {1103, DLGC_BUTTON, "削除", 130, 32, 60, 22, true, 0},
    {1093, DLGC_STATIC, "BGM : なし", 5, 70, 365, 18, true, 0},
    {1096, DLGC_BUTTON, "BGM選択", 5, 92, 120, 22, true, 0},
    {1097, DLGC_BUTTON, "削除", 130, 92, 60, 22, true, 0},
    {1094, DLGC_STATIC, "次のZQV : なし", 5, 130, 365, 18, true, 0},
    {1098, DLGC_BUTTON, "次のZQV選択", 5, 152, 120, 22, true, 0},
    {1099, DLGC_BUTTON, "削除", 130, 152, 60, 22, true, 0},
};
const DLG_RESOURCE MOVIE_SCENE_DLG = {"MOVIE_SCENE_DLG", "シーン", 378, 535, kMovieSceneDlg, COUNT(kMovieSceneDlg), DLG_PIXELS, nullptr};

// The list has its own id, 1374, so a lookup by kMovieKeyListId finds nothing in this dialog.
const DLG_CONTROL kMovieWaveDlg[] = {
    {1374, DLGC_LIST, "", 0, 0, 372, 400, true, 0},
    {1368, DLGC_BUTTON, "フォルダ", 5, 410, 100, 22, true, 0},
    {1369, DLGC_BUTTON, "効果音( WAV )", 110, 410, 120, 22, true, 0},
    {1359, DLGC_BUTTON, "決定", 296, 410, 74, 22, true, DLGS_DEFAULT},
};
const DLG_RESOURCE MOVIE_WAVE_DLG = {"MOVIE_WAVE_DLG", "効果音", 378, 535, kMovieWaveDlg, COUNT(kMovieWaveDlg), DLG_PIXELS, nullptr};

// The list shares the object dialogs' list id but is 300 wide and 380 high, so code that resizes
// it by id must not assume their 372 x 280. The text field below takes several lines.
const DLG_CONTROL kMovieMesDlg[] = {
    {kMovieKeyListId, DLGC_LIST, "", 0, 0, 300, 380, true, 0},
    {1204, DLGC_EDIT, "", 5, 390, 365, 60, true, DLGS_MULTILINE},
    {1205, DLGC_BUTTON, "決定", 296, 455, 74, 22, true, DLGS_DEFAULT},
};
const DLG_RESOURCE MOVIE_MES_DLG = {"MOVIE_MES_DLG", "メッセージ", 378, 535, kMovieMesDlg, COUNT(kMovieMesDlg), DLG_PIXELS, nullptr};

// The two range fields and the continuous rendering button are disabled, which leaves the file
// name, the interval, the two save buttons and close. No row has DLGS_DEFAULT, so the table names
// no default button.
const DLG_CONTROL kMovieRenderDlg[] = {
    {-1, DLGC_STATIC, "ファイル名", 10, 12, 80, 18, true, 0},
    {1089, DLGC_EDIT, "", 95, 10, 200, 20, true, 0},
    {1090, DLGC_BUTTON, "このシーンのみレンダリング", 10, 40, 285, 24, true, 0},
    {-1, DLGC_STATIC, "描画間隔", 10, 77, 80, 18, true, 0},
    {1084, DLGC_EDIT, "", 95, 75, 60, 20, true, 0},
    {-1, DLGC_STATIC, "範囲", 10, 105, 80, 18, true, 0},
    {1086, DLGC_EDIT, "", 95, 103, 60, 20, false, 0},
    {1087, DLGC_EDIT, "", 165, 103, 60, 20, false, 0},
    {1091, DLGC_BUTTON, "ＡＶＩ 形式で保存する", 10, 133, 285, 24, true, 0},
    {1083, DLGC_BUTTON, "連続レンダリング", 10, 163, 285, 24, false, 0},
    {1033, DLGC_BUTTON, "閉じる", 215, 195, 80, 22, true, 0},
};
const DLG_RESOURCE MOVIE_RENDER_DLG = {"MOVIE_RENDER_DLG", "レンダリング", 305, 225, kMovieRenderDlg, COUNT(kMovieRenderDlg),
                                       DLG_PIXELS, nullptr};

// Fourteen resources over thirteen control arrays, as the two effect dialogs share one. A new
// dialog must be added here to be reachable through the exported table.
const DLG_RESOURCE* const kDialogs[] = {&MOVIE_DLG,      &MOVIE_KEY_DLG,  &MOVIE_IMG_DLG,   &MOVIE_ZQA_DLG,
                                        &MOVIE_ZQB_DLG,  &MOVIE_ZQO_DLG,  &MOVIE_ZQP_DLG,   &MOVIE_ZQE2_DLG,
                                        &MOVIE_ZQE3_DLG, &MOVIE_CAM_DLG,  &MOVIE_SCENE_DLG, &MOVIE_WAVE_DLG,
                                        &MOVIE_MES_DLG,  &MOVIE_RENDER_DLG};
}  // namespace

const DLG_TABLE StudioDialogs_Movie = {kDialogs, COUNT(kDialogs)};
