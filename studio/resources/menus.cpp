// The studio's menus: the main window's menu of every edit mode and the view windows' menu. Items are
// the command numbers the shell and the editors handle; greyed items stay greyed, as nothing enables them.
#include <cstring>

#include "studio/resources/resources.h"

namespace {
// Holds the studio's menus as flat item tables and finds them by index, by name or by edit mode.
// MENU wraps a table with its item count and with its own identifier as text, so renaming a menu
// also changes the name that StudioRes_Menu matches. Nesting is expressed by flags alone: the
// items after an MF_POPUP entry belong to that popup until one carries MF_END, which closes the
// level. The lookups return pointers to these constants, so callers neither free nor change them.
#define MENU(name, table) const MENU_RESOURCE name = {#name, table, (int)(sizeof table / sizeof table[0])}

// The first MF_END, on 40007, closes the file popup; 40061 and 40067 are therefore top-level
// entries, and the MF_END on 40067 closes the menu bar. Dropping the first one would pull both
// into the popup.
const MENU_ITEM kPreview[] = {
    {MF_POPUP, 0, "ファイル"},
    {0, 40092, "読み込み"},
    {0, 40023, "読み込み ( ZQP -> 2004 ～ 2020 )"},
    {0, 40046, "読み込み ( DXF )"},
    {0, 40032, "読み込み ( LWO -> LightWave 5.6 )"},
    {0, 40062, "読み込み ( MQO -> メタセコイア 2.2.3～4.4.3 )"},
    {0, 40044, "読み込み ( MX -> HSP 2.55 )"},
    {0, 40047, "読み込み ( ROK -> 六角大王 5.25 )"},
    {0, 40053, "読み込み ( X -> DirectX 9 )"},
    {MF_SEPARATOR, 0, nullptr},
    {0, 40024, "　保存　  ( ZQP 2020 -> ZQ Studio )"},
    {0, 40048, "　保存　  ( LWO -> LightWave 5.6 )"},
    {0, 40045, "　保存　  ( MX -> HSP 2.55 )"},
    {0, 40054, "　保存　  ( X -> DirectX 9 )"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 40007, "終了\tEsc"},
    {0, 40061, "レンダリング"},
    {MF_END, 40067, "オプション\tO"},
};
MENU(MENU_PREVIEW, kPreview);

// The 3D model editor's sub-modes share one file menu.
const MENU_ITEM k3DPoly[] = {
    {MF_POPUP, 0, "ファイル"},
    {0, 40055, "新規作成"},
    {0, 40023, "読み込み ( ZQP )"},
    {0, 40092, "読み込み ( その他 )"},
    {0, 40032, "読み込み ( LWO -> LightWave 5.6 )"},
    {0, 40062, "読み込み ( MQO -> メタセコイア 2.2.3～4.4.3 )"},
    {0, 40044, "読み込み ( MX -> HSP 2.55 )"},
    {0, 40047, "読み込み ( ROK -> 六角大王 5.25 )"},
    {0, 40053, "読み込み ( X -> DirectX 9 )"},
    {MF_SEPARATOR, 0, nullptr},
    {0, 40024, "　保存　  ( ZQP )"},
    {0, 40048, "　保存　  ( LWO -> LightWave 5.6 )"},
    {0, 40045, "　保存　  ( MX -> HSP 2.55 )"},
    {0, 40054, "　保存　  ( X -> DirectX 9 )"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 40007, "終了\tEsc"},
    {MF_POPUP, 0, "View"},
    {MF_END, 40076, "追加"},
    {MF_END, 40067, "オプション\tO"},
};
MENU(MENU_3D_POLY, k3DPoly);

// The motion sub-mode's menu: the shared file rows with the motion list's ZQM rows and the motion copy.
const MENU_ITEM k3DMotion[] = {
    {MF_POPUP, 0, "ファイル"},
    {0, 40055, "新規作成"},
    {0, 40023, "読み込み ( ZQP )"},
    {0, 40090, "読み込み ( ZQM )"},
    {MF_SEPARATOR, 0, nullptr},
    {0, 40024, "　保存　  ( ZQP )"},
    {0, 40091, "　保存　  ( ZQM )"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 40007, "終了\tEsc"},
    {MF_POPUP, 0, "View"},
    {MF_END, 40076, "追加"},
    {0, 40072, "モーションデータをコピー"},
    {MF_GRAYED, 40089, "フリーズ"},
    {MF_GRAYED, 40040, "効果音 一覧"},
    {MF_END, 40067, "オプション\tO"},
};
MENU(MENU_3D_MOTION, k3DMotion);

// MF_END on a popup entry speaks of the popup's own level: その他 is the last entry of the bar, and
// its single child needs an MF_END of its own to close the popup. A greyed popup still lists its
// child, because the nesting does not depend on the greying.
const MENU_ITEM k3DObj[] = {
    {MF_POPUP, 0, "ファイル"},
    {0, 40025, "読み込み ( ZQO )"},
    {0, 40026, "　保存　  ( ZQO )"},
    {0, 40055, "新規作成"},
    {MF_END, 40007, "終了\tEsc"},
    {MF_POPUP | MF_GRAYED, 0, "View"},
    {MF_END, 40076, "追加"},
    {MF_GRAYED, 40093, "モーションリスト"},
    {MF_GRAYED, 40094, "モーションデータをコピーする"},
    {MF_GRAYED, 40089, "フリーズ"},
    {MF_GRAYED, 40040, "効果音 一覧"},
    {0, 40067, "オプション\tO"},
    {MF_POPUP | MF_END, 0, "その他"},
    {MF_END, 40010, "その他"},
};
MENU(MENU_3D_OBJ, k3DObj);

// The only top-level entry is the popup, so it carries MF_POPUP and MF_END together, and the items
// after it are still its children.
const MENU_ITEM k2DObj[] = {
    {MF_POPUP | MF_END, 0, "ファイル"},
    {0, 40104, "読み込み ( ZQA )"},
    {0, 40106, "保存 ( ZQA )"},
    {0, 40101, "新規作成"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 40007, "終了\tEsc"},
};
MENU(MENU_2D_OBJ, k2DObj);

const MENU_ITEM k2DBone[] = {
    {MF_POPUP, 0, "ファイル"},
    {0, 40083, "新規作成"},
    {0, 40095, "読み込み ( ZQB )"},
    {0, 40097, "　保存　  ( ZQB )"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 40007, "終了\tEsc"},
    {MF_END, 40067, "オプション\tO"},
};
MENU(MENU_2D_BONE, k2DBone);

// Loading and saving use the same numbers as in the bone menu, 40095 and 40097, but the new
// command is 40085 here and 40083 there.
const MENU_ITEM k2DMotion[] = {
    {MF_POPUP, 0, "ファイル"},
    {0, 40085, "新規作成"},
    {0, 40095, "読み込み ( ZQB )"},
    {0, 40097, "　保存　  ( ZQB )"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 40007, "終了\tEsc"},
    {MF_GRAYED, 40040, "効果音 一覧"},
    {MF_GRAYED, 40072, "モーションデータをコピーする"},
    {MF_END, 40067, "オプション\tO"},
};
MENU(MENU_2D_MOTION, k2DMotion);

// The parts commands and 40085 and 40086 are carried out by EditEffect_Command, while 40087 and
// 40088 go to EditEffect_FileCommand. 40085 deletes a part here but means 新規作成 in the 2D motion
// menu, so a command number has to be read together with the mode.
const MENU_ITEM kEffect[] = {
    {MF_POPUP, 0, "ファイル"},
    {0, 40086, "新規作成"},
    {0, 40087, "読み込み ( ZQE )"},
    {0, 40088, "　保存　  ( ZQE )"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 40007, "終了\tEsc"},
    {MF_POPUP, 0, "パーツ"},
    {0, 56, "イメージ 追加"},
    {0, 57, "パーティクル 追加"},
    {0, 58, "３Ｄモデル 追加"},
    {MF_GRAYED, 59, "２Ｄモデル ( ZQA ) 追加"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 40085, "消去"},
    {MF_END, 40067, "オプション\tO"},
};
MENU(MENU_EFFECT, kEffect);

// Shares the ZQE load and save numbers with the effect menu, but has no new command and no parts
// popup.
const MENU_ITEM kParticle[] = {
    {MF_POPUP, 0, "ファイル"},
    {0, 40087, "読み込み ( ZQE )"},
    {0, 40088, "　保存　  ( ZQE )"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 40007, "終了\tEsc"},
    {MF_END, 40067, "オプション\tO"},
};
MENU(MENU_PARTICLE, kParticle);

const MENU_ITEM kLayout[] = {
    {MF_POPUP, 0, "ファイル"},
    {0, 67, "新規作成"},
    {0, 65, "読み込み ( ZQL ) レイアウト"},
    {0, 66, "　保存　  ( ZQL )"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 40007, "終了\tEsc"},
    {MF_GRAYED, 40056, "レンダリング"},
    {MF_GRAYED | MF_END, 40067, "オプション\tO"},
};
MENU(MENU_LAYOUT, kLayout);

// The tile map has no new command, objects, views, windows or camera: those menus are there, greyed.
const MENU_ITEM kMap2[] = {
    {MF_POPUP, 0, "ファイル"},
    {MF_GRAYED, 55, "新規作成"},
    {0, 53, "読み込み ( MAP2 )"},
    {0, 54, "　保存　  ( MAP2 )"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 40007, "終了\tEsc"},
    {MF_POPUP | MF_GRAYED, 0, "オブジェクト"},
    {MF_SEPARATOR | MF_END, 0, nullptr},
    {MF_POPUP | MF_GRAYED, 0, "View"},
    {MF_GRAYED | MF_END, 40076, "追加"},
    {MF_GRAYED, 40075, "ウィンドウ"},
    {MF_GRAYED, 40038, "カメラ"},
    {MF_END, 40067, "オプション\tO"},
};
MENU(MENU_MAP2, kMap2);

const MENU_ITEM kMap3[] = {
    {MF_POPUP, 0, "ファイル"},
    {0, 70, "新規作成"},
    {0, 71, "読み込み ( Map3 )"},
    {0, 72, "　保存　 ( Map3 )"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 40007, "終了\tEsc"},
    {MF_END, 40067, "オプション\tO"},
};
MENU(MENU_MAP3, kMap3);

// The new command is 70, as in the Map3 menu; loading and saving differ, 73 and 74 against 71 and
// 72 there.
const MENU_ITEM kMapData[] = {
    {MF_POPUP, 0, "ファイル"},
    {0, 70, "新規作成"},
    {0, 73, "読み込み ( MapData )"},
    {0, 74, "　保存　 ( MapData )"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 40007, "終了\tEsc"},
    {MF_END, 40067, "オプション\tO"},
};
MENU(MENU_MAP_DATA, kMapData);

// The object popup runs from 40105 to 69, whose MF_END closes it; the separators inside only
// divide it. The View popup then holds 40076 alone, and the four entries after that stand on the
// bar.
const MENU_ITEM kMovie[] = {
    {MF_POPUP, 0, "ファイル"},
    {0, 40043, "新規作成"},
    {0, 40033, "読み込み ( ZQV ) リアルタイムレンダリングムービー"},
    {0, 40034, "　保存　 ( ZQV )"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 40007, "終了\tEsc"},
    {MF_POPUP, 0, "オブジェクト"},
    {0, 40105, "２Ｄイメージ 追加"},
    {0, 40103, "２Ｄモデル ZQA 追加"},
    {0, 40096, "２Ｄモデル ZQB 追加"},
    {0, 40098, "３Ｄモデル ZQP 追加"},
    {MF_GRAYED, 61, "２Ｄエフェクト  ZQE 追加"},
    {MF_GRAYED, 62, "３Ｄエフェクト  ZQE 追加"},
    {0, 40073, "メッセージ 追加"},
    {0, 40074, "効果音 追加"},
    {MF_SEPARATOR, 0, nullptr},
    {0, 68, "コピー"},
    {MF_END, 69, "消去"},
    {MF_POPUP, 0, "View"},
    {MF_END, 40076, "追加"},
    {MF_GRAYED, 40075, "ウィンドウ"},
    {MF_GRAYED, 40038, "カメラ"},
    {0, 40056, "レンダリング"},
    {MF_END, 40067, "オプション\tO"},
};
MENU(MENU_MOVIE, kMovie);

const MENU_ITEM kProgram[] = {
    {MF_POPUP | MF_END, 0, "ファイル"},
    {MF_END, 40007, "終了\tEsc"},
};
MENU(MENU_PROG, kProgram);

// The view windows' menu.
const MENU_ITEM kWin[] = {
    {MF_POPUP, 0, "View"},
    {0, 40077, "Front"},
    {0, 40078, "Top"},
    {MF_END, 40079, "Side"},
    {0, 40081, "下絵"},
    {MF_END, 40100, "フィット(F)"},
};
MENU(MENU_WIN, kWin);

// The order here is the index order of StudioRes_MenuAt. A menu left out of this list could still
// be returned by StudioRes_ModeMenu, but not found by name or index.
const MENU_RESOURCE* const kMenus[] = {&MENU_PREVIEW, &MENU_3D_POLY, &MENU_3D_MOTION, &MENU_3D_OBJ, &MENU_2D_OBJ, &MENU_2D_BONE,
                                       &MENU_2D_MOTION, &MENU_EFFECT, &MENU_PARTICLE, &MENU_LAYOUT, &MENU_MAP2,
                                       &MENU_MAP3, &MENU_MAP_DATA, &MENU_MOVIE, &MENU_PROG, &MENU_WIN};
}  // namespace

// No entry of the list is null, so a caller can count up from 0 until it gets null and has then
// seen all menus. A negative index also gives null.
const MENU_RESOURCE* StudioRes_MenuAt(int index) {
    return index >= 0 && index < (int)(sizeof kMenus / sizeof kMenus[0]) ? kMenus[index] : nullptr;
}

// Compares the whole name, case included: "MENU_EFFECT" finds the effect menu and "menu_effect"
// gives null. Names are the identifiers passed to MENU.
const MENU_RESOURCE* StudioRes_Menu(const char* name) {
    if (!name) return nullptr;
    for (const MENU_RESOURCE* m : kMenus)
        if (std::strcmp(m->name, name) == 0) return m;
    return nullptr;
}

// Only modes 4 and 12 look at the sub-mode; the others ignore it. Mode 21 gives MENU_EFFECT, the
// same menu EditEffect_Enter asks for by name, so a change to one has to be made in the other.
// MENU_WIN belongs to no mode and is never returned here.
const MENU_RESOURCE* StudioRes_ModeMenu(int editMode, int editSubMode) {
    switch (editMode) {
    case 0: return &MENU_PREVIEW;
    case 3: return &MENU_LAYOUT;
    // Sub-modes 5 and 11 have menus of their own, and any other value falls back to the bone menu.
    case 4: return editSubMode == 5 ? &MENU_2D_OBJ : editSubMode == 11 ? &MENU_2D_MOTION : &MENU_2D_BONE;
    // Sub-mode 13 gives the object menu and 19 the motion menu; the remaining modelling sub-modes
    // fall through to the shared one.
    case 12: return editSubMode == 13 ? &MENU_3D_OBJ : editSubMode == 19 ? &MENU_3D_MOTION : &MENU_3D_POLY;
    case 20: return &MENU_PARTICLE;
    case 21: return &MENU_EFFECT;
    case 22: return &MENU_MAP2;
    case 23: return &MENU_MAP3;
    case 24: return &MENU_MAP_DATA;
    case 25: return &MENU_MOVIE;
    case 26: return &MENU_PROG;
    default: return nullptr;
    }
}
