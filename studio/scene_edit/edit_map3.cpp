// The 3D map editor (edit mode 23): the edited map held by a handle, its sub-modes, the editing
// operations on walls, bases, placements, effects and events, the background and collision models,
// the mode's hooks and the file rows of maps and map sets. Leans on the library's maps, models,
// character objects and effects, and on the shell's modes, views and file menu.
#include "studio/scene_edit/edit_map3.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/model/model3.h"
#include "lib/model/model_load.h"
#include "lib/scene/chara.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "platform/text/text.h"
#include "platform/win/dialog.h"
#include "studio/resources/resources.h"
#include "studio/scene_edit/edit_effect.h"
#include "studio/shell/file_menu.h"
#include "studio/shell/modes.h"
#include "studio/shell/views.h"

// Edits one 3D map at a time, held by a pool handle that is resolved again at each use and tested
// for null. The add operations put an entry into the map's wall arrays or lists and leave it
// selected by index, with -1 for none. A placement's character borrows its base's model, so one
// helper releases everything in a fixed order before a map is freed and on leaving the mode.
// Entering starts a fresh map and creates the tool player, at whose position new walls appear.
// File commands replace the old map or set only once the new one has loaded.
EDIT_MAP3 EditMap3 = {MAP3_SUB_MODEL, kPoolHandleNone, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, -1, -1, 0};

// ---- internal helpers ----
namespace {

constexpr int kMode = 23;

template <class T>
bool InRange(const std::vector<T>& list, int i) { return i >= 0 && (size_t)i < list.size(); }

// The selections are plain indices into the current map, so they have to be dropped whenever
// another map takes its place.
void SelectionsClear() {
    EditMap3.box = EditMap3.circle = EditMap3.base = EditMap3.baseRow = EditMap3.place = EditMap3.placeRow = -1;
    EditMap3.effect = EditMap3.event = EditMap3.eventRow = -1;
}

// Releases what the editor gave the map (models and character objects) and forgets the ids, so that a
// later free of the map releases nothing twice.
void MapObjectsRelease(MAP3_DATA* m) {
    if (!m) return;
    Chara_Release(m->collisionChara);
    m->collisionChara = -1;
    m->collisionCharaPtr = nullptr;
    Model3_Release(m->collisionModel);
    m->collisionModel = -1;
    m->collisionModelPtr = nullptr;
    Model3_Release(m->mapModel);
    m->mapModel = -1;
    // The placements go before the bases, so that no character still names a base's model when
    // that model is released.
    for (MAP3_PLACE& p : m->places) {
        if (CHARA_OBJECT* c = Chara_Get(p.chara)) {
            c->model = -1;   // the base's model is released once, with its base
            Chara_Release(p.chara);
        }
        p.chara = -1;
    }
    for (MAP3_BASE& b : m->bases) {
        Model3_Release(b.model);
        b.model = -1;
    }
    for (MAP3_EFFECT& e : m->effects) Map3_EffectStop(&e);
}

// Closes the gaps between used walls and keeps their order. Each pass moves a wall down by at most
// one slot, and passes repeat until nothing moves: with slots 0 and 3 used, the wall in 3 goes to
// 2, then to 1, and a third pass ends the loop. Slot numbers change, while the editor's selection
// is not touched here.
template <class W>
void Compact(W* walls, int32_t* count) {
    *count = 0;
    for (bool moved = true; moved;) {
        moved = false;
        for (int i = 0; i < kMap3WallMax; ++i) {
            if (!walls[i].used) continue;
            if (i > 0 && !walls[i - 1].used) {
                walls[i - 1] = walls[i];
                walls[i].used = 0;
                moved = true;
                if (*count < i) *count = i;
            } else if (*count < i + 1) {
                *count = i + 1;
            }
        }
    }
}

CHARA_OBJECT* PlaceChara(const MAP3_PLACE& p) { return Chara_Get(p.chara); }

// Gives -1, no model, when the base index is outside the list.
int BaseModel(const MAP3_DATA* m, int base) { return InRange(m->bases, base) ? m->bases[(size_t)base].model : -1; }

}  // namespace

// ---- public functions ----
MAP3_DATA* EditMap3_Map() { return Map3_Resolve(EditMap3.map); }
// The window records live in the shell's table under this mode's number, so the reference stays
// usable while the windows are closed.
TOOL_WINDOW& EditMap3_Window(int which) { return Studio.modeTools[kMode][which]; }

// Falls back to the origin when the tool player does not exist or is not in use.
Vec3 EditMap3_ReferencePosition() {
    CHARA_OBJECT* c = Chara_Get(EditMap3.playerChara);
    return c && c->inUse ? c->position : Vec3{0, 0, 0};
}

// The old map's models and characters are released before the map is freed, because their ids are
// stored only in it. The handle and EditMap3Index are then set together to the new map.
void EditMap3_New() {
    if (MAP3_DATA* old = EditMap3_Map()) {
        MapObjectsRelease(old);
        Map3_Free(EditMap3.map.index);
    }
    int index = Map3_Create();
    EditMap3.map = Map3_Handle(index);
    if (MAP3_DATA* m = EditMap3_Map()) m->inUse = 1;
    EditMap3Index = index;
    EditMap3.boxMode = EditMap3.circleMode = EditMap3.placeMode = EditMap3.effectMode = EditMap3.eventMode = 0;
    SelectionsClear();
    ZQ.CameraEyeSet(0, 0, -15);
    ZQ.CameraTargetSet(0, 0, 0);
    EditMap3.showCollision = 0;
    EditMap3_RefreshViews();
}

namespace {

// A new wall in the first free slot, where the tool player stands; the message when every slot is used.
template <class W>
bool WallAdd(W* walls, int32_t* count, int* selection, void (*init)(W*), const char* fullMessage) {
    // Takes the lowest free slot: with 0, 1 and 3 used, the new wall goes into 2.
    int i = 0;
    while (i < kMap3WallMax && walls[i].used) ++i;
    if (i == kMap3WallMax) {
        ZQ.MessageShow(fullMessage);
        return false;
    }
    // The defaults are written first, so they cannot overwrite the used mark and the position set
    // below.
    init(&walls[i]);
    Vec3 at = EditMap3_ReferencePosition();
    walls[i].used = 1;
    walls[i].x = at.x;
    walls[i].y = at.y;
    walls[i].z = at.z;
    *selection = i;
    ++*count;
    return true;
}

}  // namespace

// Without a map it returns false and shows no message; the message is kept for a full array.
bool EditMap3_BoxAdd() {
    MAP3_DATA* m = EditMap3_Map();
    return m && WallAdd(m->boxWalls, &m->boxCount, &EditMap3.box, Map3_WallBoxInit, kMap3MsgBoxFull);
}

bool EditMap3_CircleAdd() {
    MAP3_DATA* m = EditMap3_Map();
    return m && WallAdd(m->circleWalls, &m->circleCount, &EditMap3.circle, Map3_WallCircleInit, kMap3MsgCircleFull);
}

void EditMap3_BoxCompact() {
    if (MAP3_DATA* m = EditMap3_Map()) Compact(m->boxWalls, &m->boxCount);
}
void EditMap3_CircleCompact() {
    if (MAP3_DATA* m = EditMap3_Map()) Compact(m->circleWalls, &m->circleCount);
}

// Stores the folder relative to the data folder, so the entry does not depend on where that folder
// lies. The model is loaded before the base is added, so a failed load leaves the list and the
// selection as they were.
bool EditMap3_BaseAdd(const char* file) {
    MAP3_DATA* m = EditMap3_Map();
    if (!m || !file || !file[0]) return false;
    char relative[256];
    if (!Edit_DataRelativeFolder(relative, sizeof relative)) return false;
    MAP3_BASE b;
    Map3_BaseInit(&b);
    Text_CopyUtf8(b.folder, sizeof b.folder, relative);
    Text_CopyUtf8(b.file, sizeof b.file, file);
    char folder[600];
    std::snprintf(folder, sizeof folder, "%s\\%s", ZQ.DataFolder, b.folder);
    b.model = Model3_Load(folder, b.file);
    if (b.model < 0 || !Model3_Get(b.model)) {
        ZQ.MessageShow(kMap3MsgAddFailed);
        return false;
    }
    // The map is resolved again after the load instead of trusting the pointer taken before it.
    m = EditMap3_Map();
    m->bases.push_back(b);
    // baseCount repeats the size of the vector and has to be updated with every change of the
    // list.
    m->baseCount = (int)m->bases.size();
    EditMap3.base = m->baseCount - 1;
    EditMap3.baseRow = 0;
    return true;
}

void EditMap3_Place() {
    MAP3_DATA* m = EditMap3_Map();
    if (!m || !InRange(m->bases, EditMap3.base)) return;
    MAP3_PLACE p;
    Map3_PlaceInit(&p);
    p.base = EditMap3.base;
    // A new placement starts where the selected one's character stands now, so it covers that one
    // until it is moved. Without a selection it keeps the position from Map3_PlaceInit.
    if (InRange(m->places, EditMap3.place))
        if (CHARA_OBJECT* from = PlaceChara(m->places[(size_t)EditMap3.place])) p.position = from->position;
    p.chara = Chara_Create();
    if (CHARA_OBJECT* c = Chara_Get(p.chara)) {
        // The character only borrows the base's model id. This sharing is why MapObjectsRelease
        // clears the id before it releases the character.
        c->model = BaseModel(m, p.base);
        Chara_PositionSet(c, p.position);
    }
    m->places.push_back(p);
    m->placeCount = (int)m->places.size();
    EditMap3.place = m->placeCount - 1;
    EditMap3.placeRow = 0;
}

bool EditMap3_EffectAdd(const char* file) {
    MAP3_DATA* m = EditMap3_Map();
    if (!m || !file || !file[0]) return false;
    char relative[256];
    if (!Edit_DataRelativeFolder(relative, sizeof relative)) return false;
    MAP3_EFFECT e;
    Map3_EffectInit(&e);
    Text_CopyUtf8(e.folder, sizeof e.folder, relative);
    Text_CopyUtf8(e.file, sizeof e.file, file);
    // Started before the entry is copied into the list, so the stored copy carries whatever the
    // start wrote into it.
    Map3_EffectStart(&e);
    m->effects.push_back(e);
    EditMap3.effect = (int)m->effects.size() - 1;
    return true;
}

void EditMap3_EffectDelete() {
    MAP3_DATA* m = EditMap3_Map();
    if (!m || !InRange(m->effects, EditMap3.effect)) return;
    // A deleted entry's effect stops with it.
    Map3_EffectStop(&m->effects[(size_t)EditMap3.effect]);
    m->effects.erase(m->effects.begin() + EditMap3.effect);
    // Selects the entry before the deleted one; deleting entry 0 gives -1, nothing selected.
    --EditMap3.effect;
}

// The visible background is kept in the map's collisionModel and collisionChara fields, while
// EditMap3_CollisionModelSet writes mapModel. Follow the fields rather than the function names
// when changing either.
void EditMap3_BackgroundSet(const char* file) {
    MAP3_DATA* m = EditMap3_Map();
    if (m && file && file[0]) {
        Model3_Release(m->collisionModel);
        m->collisionModel = Model3_LoadFromCurrentFolder(file);
        m = EditMap3_Map();
        Model3* model = m ? Model3_Get(m->collisionModel) : nullptr;
        m->collisionModelPtr = model;
        if (model) {
            // One character shows the background and is used again for later files; a new one is
            // made only when there is none in use.
            if (!Chara_Get(m->collisionChara) || !Chara_Get(m->collisionChara)->inUse) {
                m->collisionChara = Chara_Create();
                if (CHARA_OBJECT* c = Chara_Get(m->collisionChara)) Chara_VisibleSet(c, 1);
            }
            CHARA_OBJECT* c = Chara_Get(m->collisionChara);
            m->collisionCharaPtr = c;
            if (c) c->model = m->collisionModel;
            m->extraFlags[0] = 1;
            Text_CopyUtf8(m->extraFiles[0], kMap3TextMax, file);
        }
    }
    // Reached after a cancelled dialog as well, when file is null and the map has not been
    // touched.
    Studio_RedrawAll();
    EditMap3_Window(MAP3_WIN_MAIN).refresh = 1;
    ZQ.FrameTimeReset();
}

// Loads the new model first and swaps it in only if it resolves, so a failed load keeps the old
// collision model, its file name and the hit polygon.
void EditMap3_CollisionModelSet(const char* file) {
    MAP3_DATA* m = EditMap3_Map();
    if (m && file && file[0]) {
        int id = Model3_LoadFromCurrentFolder(file);
        m = EditMap3_Map();
        if (Model3_Get(id)) {
            // The model it replaces is released, and the hit polygon named one of its polygons.
            if (m->mapModel != id) Model3_Release(m->mapModel);
            m->mapModel = id;
            m->hitPolygon = -1;
            Text_CopyUtf8(m->mapModelFile, kMap3TextMax, file);
        }
    }
    Studio_RedrawAll();
    EditMap3_Window(MAP3_WIN_MAIN).refresh = 1;
    ZQ.FrameTimeReset();
}

// Playing serves as the collision switch in this mode, and the button text follows it. The focus
// goes back to the main window, because a click on the button leaves it in the dialog.
void EditMap3_CollisionToggle() {
    WinHandle d = EditMap3_Window(MAP3_WIN_MAIN).window;
    Playing = Playing ? 0 : 1;
    if (Win_WindowExists(d)) Dlg_ItemTextSet(d, 1328, Playing ? "コリジョン判定あり" : "コリジョン判定なし");
    if (Win_MainWindow()) Win_FocusSet(Win_MainWindow());
}

// Both ids are written even when the character cannot be resolved, so the caller has to be ready
// for ids that name nothing.
void EditMap_PlayerCreate(int* chara, int* model) {
    *chara = Chara_Create();
    char folder[600];
    std::snprintf(folder, sizeof folder, "%s/System/Player", ZQ.DataFolder);
    *model = Model3_Load(folder, "Player.ZQP");
    if (CHARA_OBJECT* c = Chara_Get(*chara)) {
        c->collisionOn = 1;
        c->model = *model;
        Chara_PositionSet(c, {0, 0, 0});
        Chara_VisibleSet(c, 1);
    }
}

// Moves the tool player over the ground relative to the view. For opposite keys the later test
// wins: back beats forward and right beats left.
void EditMap_PlayerWalk(int chara, int subMode) {
    CHARA_OBJECT* c = Chara_Get(chara);
    if (!c || !c->inUse) return;
    float forward = 0, side = 0;
    auto held = [](int key) { return ZQ.KeyTrigger[key] == 2; };
    if (held(VK_UP) || held('W')) forward = 1;
    if (held(VK_DOWN) || held('S')) forward = -1;
    if (held(VK_LEFT) || held('A')) side = -1;
    if (held(VK_RIGHT) || held('D')) side = 1;
    if (forward != 0 || side != 0) {
        Mat4 rot;
        Vec3 zero = {0, 0, 0}, one = {1, 1, 1}, dir = {side, 0, forward}, out;
        Matrix_World(&rot, &zero, ViewYaw, ViewPitch, 0, &one);
        Vec3_Transform(&out, &dir, &rot);
        // Dividing by the length makes a diagonal step as long as a straight one: side 1 and
        // forward 1 have length 1.41. The y part counts in the length but is not applied, so a
        // tilted direction gives a shorter step and the height never changes.
        float len = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
        // The step grows with the zoom, so walking keeps its pace on the screen: zoom 8 gives 2
        // units a call, and 0.25 is used when there is no view.
        float step = (CurrentView ? CurrentView->zoom : 1.0f) * 0.25f;
        if (len > 0) {
            c->position.x += out.x / len * step;
            c->position.z += out.z / len * step;
        }
    }
    (void)subMode;
}

// ---- mode hooks ----
void EditMap3_Enter() {
    ZQ.RenderKind = 5;
    // Hides the characters of the other modes first. The tool player and the map's own characters
    // are shown further down, so this loop must stay ahead of them.
    for (int i = 0; i < Chara_Count(); ++i)
        if (CHARA_OBJECT* c = Chara_Get(i)) Chara_VisibleSet(c, 0);
    EditMap3_New();
    Mode_MenuSet(StudioRes_Menu("MENU_MAP3"));
    if (CHARA_OBJECT* c = Chara_Get(Studio_CurrentObjectIndex())) Chara_PositionSet(c, {0, 0, 0});
    TOOL_WINDOW& main = EditMap3_Window(MAP3_WIN_MAIN);
    // A main window that is still open is kept with its position; only a new one is placed at (90,
    // 47).
    if (!Win_WindowExists(main.window)) {
        extern WinLong Map3DlgProc(WinHandle, unsigned, WinParam, WinLong);
        main.x = 90;
        main.y = 47;
        if (WinHandle w = ToolWindow_Open(&main, StudioRes_Dialog("MAP3_DLG"), Map3DlgProc, true))
            Win_WindowMove(w, 90, 47, 472, 167, true);
    }
    EditMap3.subMode = MAP3_SUB_MODEL;
    EditMap3_SubModeOpen();
    EditMap_PlayerCreate(&EditMap3.playerChara, &EditMap3.playerModel);
    Studio_CurrentUpdate();
    if (CurrentView) CurrentView->zoom = 8.0f;
    // The zoom is written to the mode's first view as well as to the current one, so it is set
    // even when there is no current view.
    ZQ.EditViews[kMode][0].zoom = 8.0f;
    if (MAP3_DATA* m = EditMap3_Map()) {
        if (CHARA_OBJECT* c = Chara_Get(m->collisionChara)) Chara_VisibleSet(c, 1);
        for (MAP3_PLACE& p : m->places)
            if (CHARA_OBJECT* c = PlaceChara(p)) Chara_VisibleSet(c, 1);
        m->collisionOn = 1;
    }
    Playing = 0;
    EditMap3_RefreshViews();
}

// Releases the map's objects but leaves the map itself in the pool with its handle. The next entry
// frees it through EditMap3_New, and by then the cleared ids give nothing to release again.
void EditMap3_Leave() {
    MAP3_DATA* m = EditMap3_Map();
    if (m) m->collisionOn = 0;
    Chara_Release(EditMap3.playerChara);
    // The current object was the tool player: the next mode must not find its released number there.
    if (CurrentModelSlot == EditMap3.playerChara) CurrentModelSlot = 0;
    EditMap3.playerChara = EditMap3.playerModel = -1;
    // Each model is released once: its free happens in the loader's step on this same thread, so
    // waiting here for it to go would never end.
    if (m) MapObjectsRelease(m);
    EditMap3_SubModeClose();
    ToolWindow_Close(&EditMap3_Window(MAP3_WIN_MAIN));
    Playing = 0;
    Model3FullArrays = 1;
}

void EditMap3_KeyUp(int) {}
void EditMap3_LButtonUp(int) {}

void EditMap3_Command(int command) {
    if (command == 70) EditMap3_New();
}

// ---- file rows ----
namespace {

// Turns a cancelled dialog and an empty name into the same null, so callers have a single case to
// test.
const char* AskOpen(const char* extension, const char* title) {
    const char* name = ZQ.FileOpenDialog(Win_MainWindow(), extension, title, "");
    return name && name[0] ? name : nullptr;
}

}  // namespace

void FileMenu_LoadMap3Name(const char* name) {
    if (!name || !name[0]) return;
    std::string file = name;
    // Splits the path at its last separator and makes the folder current, so the map is loaded by
    // its bare name: "maps/a.Map3" changes to "maps" and loads "a.Map3". A file directly under the
    // root needs "/" here, since the part before the separator is empty.
    size_t cut = file.find_last_of("/\\");
    if (cut != std::string::npos) {
        FolderChange(cut == 0 ? "/" : file.substr(0, cut).c_str());
        file = file.substr(cut + 1);
    }
    // The map on screen goes only once the new one has loaded.
    int index = Map3_Load(file.c_str());
    if (Map3_Get(index)) {
        POOL_HANDLE loaded = Map3_Handle(index);
        if (MAP3_DATA* old = EditMap3_Map()) {
            MapObjectsRelease(old);
            Map3_Free(EditMap3.map.index);
        }
        EditMap3.map = loaded;
        EditMap3Index = loaded.index;
        // The old indices belong to the map just freed and could lie outside the new map's lists.
        SelectionsClear();
        if (MAP3_DATA* m = EditMap3_Map()) {
            m->collisionOn = 1;
            if (CHARA_OBJECT* c = Chara_Get(m->collisionChara)) Chara_VisibleSet(c, 1);
        }
    }
    EditMap3_RefreshViews();
    Studio_RedrawAll();
    ZQ.FrameTimeReset();
}

// True means the row is handled here, even after a cancel or without a map; only unknown commands
// return false. The load rows pass a possible null from AskOpen straight on, as the functions they
// call ignore it.
bool EditMap3_FileCommand(int command) {
    switch (command) {
        case 71: FileMenu_LoadMap3Name(AskOpen("Map3", "読み込む Map3 ファイルを選択して下さい")); return true;
        case 72: {
            MAP3_DATA* m = EditMap3_Map();
            if (!m) return true;
            const char* name = ZQ.FileSaveDialog(Win_MainWindow(), "Map3", "名前を付けてファイルに保存", m->name);
            if (name && name[0]) {
                // The chosen name is stored in the map before saving, so the next save dialog
                // offers it.
                Text_CopyUtf8(m->name, kMap3TextMax, name);
                Map3_Save(m, m->name);
            }
            ZQ.FrameTimeReset();
            return true;
        }
        case 40066: EditMap3_BackgroundSet(AskOpen("ZQP", "読み込む ZQP ファイルを選択して下さい")); return true;
        case 40065: EditMap3_CollisionModelSet(AskOpen("ZQP", "読み込む ZQP ファイルを選択して下さい")); return true;
        case 73: {
            const char* name = AskOpen("MapData", "読み込む MapData ファイルを選択して下さい");
            if (name) {
                std::string file = name;
                int index = MapData_Load(file.c_str());
                if (MapData_Get(index)) {
                    // The old set is freed only after the new one has resolved, so a failed load
                    // leaves it in place.
                    if (MapData_Resolve(EditMapData.set)) MapData_Free(EditMapData.set.index);
                    EditMapData.set = MapData_Handle(index);
                    if (MAPDATA* set = EditMapData_Set()) {
                        set->inUse = 1;
                        // Keeps the selected entry within the new set: entry 5 in a set of three
                        // becomes 2, and an empty set gives -1.
                        if (EditMapData.entry >= (int)set->entries.size()) EditMapData.entry = (int)set->entries.size() - 1;
                    }
                }
            }
            EditMapData_ListRefresh();
            Studio_RedrawAll();
            ZQ.FrameTimeReset();
            return true;
        }
        case 74: {
            MAPDATA* set = EditMapData_Set();
            if (!set) return true;
            const char* name = ZQ.FileSaveDialog(Win_MainWindow(), "MapData", "名前を付けてファイルに保存", set->name);
            if (name && name[0]) {
                Text_CopyUtf8(set->name, kMap3TextMax, name);
                MapData_Save(set, set->name);
            }
            ZQ.FrameTimeReset();
            return true;
        }
        default: return false;
    }
}
