// The dialogs of the 2D model editor.
// Sizes in dialog units unless a table says pixels.
#include "studio/resources/resources.h"

namespace {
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
const DLG_RESOURCE MODEL_2D_DLG = {"MODEL_2D_DLG", " ２Ｄモデル", 100, 168, kModel2DDlg, COUNT(kModel2DDlg), DLG_PIXELS, nullptr};

const DLG_RESOURCE* const kDialogs[] = {&MODEL_2D_DLG};
}  // namespace

const DLG_TABLE StudioDialogs_Model2 = {kDialogs, COUNT(kDialogs)};
