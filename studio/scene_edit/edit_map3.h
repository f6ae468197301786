// The 3D map editor (edit mode 23) and the map-data editor (edit mode 24): the edited map or map set
// held by a handle (another mode may free every map), the six sub-modes with their dialogs, the walls,
// bases, placements, effects and events, and the tool player that walks with or without collision.
// Leans on the library's maps, map sets, character objects, models and effects.
#pragma once
#include "lib/core/pool_handle.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"
#include "studio/shell/studio.h"

inline constexpr const char* kMap3MsgBoxFull = "壁(立方体)を追加できませんでした。";
inline constexpr const char* kMap3MsgCircleFull = "壁(円)を追加できませんでした。";
inline constexpr const char* kMap3MsgAddFailed = "追加できませんでした。";

enum { MAP3_SUB_RANGE, MAP3_SUB_BOX, MAP3_SUB_CIRCLE, MAP3_SUB_MODEL, MAP3_SUB_EFFECT, MAP3_SUB_EVENT };
// Tool windows of the mode: the map dialog and one per sub-mode dialog.
enum { MAP3_WIN_MAIN, MAP3_WIN_RANGE, MAP3_WIN_BOX, MAP3_WIN_CIRCLE, MAP3_WIN_BASE, MAP3_WIN_PLACE,
       MAP3_WIN_EFFECT, MAP3_WIN_EVENT };

struct EDIT_MAP3 {
    int subMode;
    POOL_HANDLE map;
    int box, circle, base, baseRow, place, placeRow, effect, event, eventRow;
    int boxMode, circleMode, placeMode, effectMode, eventMode;   // 0 move, 1 rotate, 2 scale
    int playerChara, playerModel;
    int showCollision;
};
extern EDIT_MAP3 EditMap3;

MAP3_DATA* EditMap3_Map();
TOOL_WINDOW& EditMap3_Window(int which);
void EditMap3_New();
void EditMap3_RefreshViews();
void EditMap3_SubModeSet(int subMode);
void EditMap3_SubModeOpen();
void EditMap3_SubModeClose();
void EditMap3_CollisionToggle();
// The commands of the sub-mode dialogs by dialog and control (what a click on them does).
void EditMap3_DialogCommand(int which, int control, int code);
bool EditMap3_BoxAdd();
bool EditMap3_CircleAdd();
void EditMap3_BoxCompact();
void EditMap3_CircleCompact();
// A base from a model file of the current folder (inside the data folder), appended and selected.
bool EditMap3_BaseAdd(const char* file);
void EditMap3_Place();
bool EditMap3_EffectAdd(const char* file);
void EditMap3_EffectDelete();
// The background (40066) and collision (40065) model rows by name.
void EditMap3_BackgroundSet(const char* file);
void EditMap3_CollisionModelSet(const char* file);
// The reference height and position: the tool player's, or the origin when it is gone.
Vec3 EditMap3_ReferencePosition();
// The tool player (both map modes): created with its model, walked by the arrows and WASD.
void EditMap_PlayerCreate(int* chara, int* model);
void EditMap_PlayerWalk(int chara, int subMode);
// Scene drawing and pointer handling (edit_map3_draw.cpp).
void EditMap3_BoxCornersRotate(float angle, float* a, float* b);

// The map-data editor.
struct EDIT_MAP_DATA {
    POOL_HANDLE set;
    int entry, row;
    int playerChara, playerModel;
    WinHandle list;
};
extern EDIT_MAP_DATA EditMapData;
MAPDATA* EditMapData_Set();
void EditMapData_New();
void EditMapData_ListRefresh();
bool EditMapData_EntryAdd(const char* file);
void EditMapData_EntryDelete();
