// The map-data editor (edit mode 24): a map set held by a handle, the sample set of nine maps it builds
// on entry, the map list window (add and delete entries), dragging an entry with its map's objects,
// the overlay and the tool player. Leans on edit_map3.h, the library's maps, map sets and character
// objects, and the shell's modes and views.
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/draw/text.h"
#include "lib/render/render_frame.h"
#include "lib/scene/chara.h"
#include "lib/scene/collision.h"
#include "platform/text/text.h"
#include "platform/win/dialog.h"
#include "studio/resources/resources.h"
#include "studio/scene_edit/edit_effect.h"
#include "studio/scene_edit/edit_map3.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"

// Keeps one map set and lets the user arrange its maps as movable entries. Entering the mode makes
// a fresh set, fills it with nine randomly chosen samples on a grid and creates the tool player.
// From then on the selected entry index ties the list window, the overlay and dragging together.
// An entry's position and its map's objects are separate data, so both must be shifted by the same
// amount. The set is held by handle and looked up on each use, and leaving the mode keeps it until
// the next entry replaces it.
EDIT_MAP_DATA EditMapData = {kPoolHandleNone, -1, 0, -1, -1, nullptr};

// ---- internal helpers ----
namespace {

// The folder is relative to the data folder, and the file name is relative to that folder.
struct SAMPLE_MAP { const char* folder; const char* file; };
// The random choice in EditMapData_Enter uses the literal 5, so the row count and that number must
// change together.
const SAMPLE_MAP kSamples[] = {
    {"Vantelmoride/Map/001_研究所/001_育成室", "育成室.Map3"}, {"Vantelmoride/Map/001_研究所/003_通路", "通路.Map3"},
    {"Vantelmoride/Map/003_廃工場", "廃工場.Map3"},            {"Vantelmoride/Map/004_草原", "草原.Map3"},
    {"Vantelmoride/Map/100_自宅", "自宅.Map3"},
};

TOOL_WINDOW& ListWindow() { return Studio.modeTools[24][0]; }

// Moves a character object by (x, z), its old place kept as the previous one.
void Shift(int chara, float x, float z) {
    // An index that names no character is ignored, so a map or placement without an object can be
    // passed in.
    CHARA_OBJECT* c = Chara_Get(chara);
    if (!c) return;
    // Just x and z are saved and moved; the height and its previous value stay untouched.
    c->previousPosition.x = c->position.x;
    c->previousPosition.z = c->position.z;
    c->position.x += x;
    c->position.z += z;
}

// Moves the collision character, every placement's character and the placements' own positions
// together, so data and objects stay aligned. A null map is accepted, which lets callers pass a
// lookup result directly.
void MapShift(MAP3_DATA* m, float x, float z) {
    if (!m) return;
    Shift(m->collisionChara, x, z);
    for (MAP3_PLACE& p : m->places) {
        Shift(p.chara, x, z);
        p.position.x += x;
        p.position.z += z;
    }
}

WinLong MapListProc(WinHandle d, unsigned message, WinParam wParam, WinLong) {
    // The tool window code sees each message first, before the commands are handled.
    ToolWindow_Message(&ListWindow(), d, message);
    if (message != WM_COMMAND) return message == WM_INITDIALOG ? 1 : 0;
    int id = Win_LowWord(wParam), code = Win_HighWord(wParam);
    if (id == 241 && code == LBN_SELCHANGE) {
        // The list box returns -1 when nothing is selected, which is also this editor's value for
        // no entry.
        EditMapData.entry = (int)Dlg_ItemSend(d, 241, LB_GETCURSEL, 0, 0);
        EditMapData.row = 0;
        return 1;
    }
    if (id == 243) {
        const char* name = ZQ.FileOpenDialog(Win_MainWindow(), "Map3", "読み込むMap3を選択して下さい", "");
        // The path is copied so that loading works from its own text rather than the dialog's
        // buffer. A cancelled dialog adds nothing.
        if (name && name[0]) EditMapData_EntryAdd(std::string(name).c_str());
        ZQ.FrameTimeReset();
    } else if (id == 244) {
        EditMapData_EntryDelete();
    } else {
        // Other commands leave here, so the refresh and focus change below follow just an add or a
        // delete.
        return 1;
    }
    EditMapData_ListRefresh();
    // Gives the keyboard back to the main window after a button in the list took it.
    if (Win_MainWindow()) Win_FocusSet(Win_MainWindow());
    return 1;
}

}  // namespace

// ---- public functions ----
MAPDATA* EditMapData_Set() { return MapData_Resolve(EditMapData.set); }

void EditMapData_New() {
    // The old set is freed only if its handle still resolves, so a stale handle cannot free an
    // index now used by another set.
    if (EditMapData_Set()) MapData_Free(EditMapData.set.index);
    EditMapData.set = MapData_Handle(MapData_Create());
    if (MAPDATA* set = EditMapData_Set()) set->inUse = 1;
    // The new set is empty, so no entry can be selected yet.
    EditMapData.entry = -1;
    EditMapData.row = 0;
    ZQ.CameraEyeSet(0, 0, -15);
    ZQ.CameraTargetSet(0, 0, 0);
    EditMapData_ListRefresh();
}

void EditMapData_ListRefresh() {
    ListWindow().refresh = 1;
    WinHandle d = ListWindow().window;
    MAPDATA* set = EditMapData_Set();
    // When the list window is closed the filling is skipped, but the redraw is still requested.
    if (Win_WindowExists(d)) {
        Dlg_ItemSend(d, 241, LB_RESETCONTENT, 0, 0);
        if (set)
            for (size_t i = 0; i < set->entries.size(); ++i) {
                char t[300];
                std::snprintf(t, sizeof t, "%d %s", (int)i, set->entries[i].file);
                Dlg_ItemSend(d, 241, LB_ADDSTRING, 0, (WinLong)(intptr_t)t);
            }
        // Resetting the list also dropped its selection, so it is restored from the entry index;
        // -1 leaves nothing highlighted.
        Dlg_ItemSend(d, 241, LB_SETCURSEL, (WinParam)EditMapData.entry, 0);
    }
    Studio_RedrawAll();
}

// Loads a map and appends it as the selected entry. On every failure it returns false with the
// entries and the selection unchanged. It does not refill the list; the caller does that.
bool EditMapData_EntryAdd(const char* file) {
    MAPDATA* set = EditMapData_Set();
    if (!set || !file || !file[0]) return false;
    char relative[256];
    if (!Edit_DataRelativeFolder(relative, sizeof relative)) return false;
    MAPDATA_ENTRY e;
    MapData_EntryInit(&e);
    Text_CopyUtf8(e.folder, sizeof e.folder, relative);
    Text_CopyUtf8(e.file, sizeof e.file, file);
    e.map = Map3_Load(file);
    // The entry is appended only after its map resolves, so a failed load shows a message and
    // leaves no empty row.
    if (!Map3_Get(e.map)) {
        ZQ.MessageShow(kMap3MsgAddFailed);
        return false;
    }
    Map3_Get(e.map)->inUse = 1;
    // The handle is resolved again after the load instead of relying on the pointer taken before
    // it.
    set = EditMapData_Set();
    set->entries.push_back(e);
    EditMapData.entry = (int)set->entries.size() - 1;
    EditMapData.row = 0;
    return true;
}

void EditMapData_EntryDelete() {
    MAPDATA* set = EditMapData_Set();
    int i = EditMapData.entry;
    if (!set || i < 0 || (size_t)i >= set->entries.size()) return;
    // The map goes first, because erasing the entry would lose the handle needed to free it.
    Map3_Free(set->entries[(size_t)i].map);
    set->entries.erase(set->entries.begin() + i);
    // Selects the entry before the deleted one: deleting 2 selects 1, and deleting 0 leaves
    // nothing selected even if others remain.
    EditMapData.entry = i - 1;
}

// ---- mode hooks ----
void EditMapData_Enter() {
    ZQ.RenderKind = 5;
    // Hides the characters that already exist. The tool player and the sample maps are created
    // later, so this loop does not touch them.
    for (int i = 0; i < Chara_Count(); ++i)
        if (CHARA_OBJECT* c = Chara_Get(i)) Chara_VisibleSet(c, 0);
    EditMapData_New();
    Mode_MenuSet(StudioRes_Menu("MENU_MAP_DATA"));
    if (CHARA_OBJECT* c = Chara_Get(Studio_CurrentObjectIndex())) Chara_PositionSet(c, {0, 0, 0});
    int sw = 0, sh = 0;
    Edit_ScreenSizeGet(&sw, &sh);
    ListWindow().x = sw - 158;
    ListWindow().y = 46;
    if (WinHandle w = ToolWindow_Open(&ListWindow(), StudioRes_Dialog("MAP_DATA_MAP_LIST_DLG"), MapListProc, true))
        Win_WindowMove(w, sw - 158, 46, 158, sh - 60 < 800 ? sh - 60 : 800, true);
    // Clears the maps already loaded; it must stay ahead of the loop below or it would free the
    // samples too.
    Map3_FreeAll();
    MAPDATA* set = EditMapData_Set();
    for (int i = 0; i < 9 && set; ++i) {
        // Each cell draws independently, so the same sample can appear several times.
        const SAMPLE_MAP& s = kSamples[ZQ.RandomInt(5)];
        // The sample folder is relative, so each round starts again from the data folder rather
        // than from the previous sample's.
        FolderChange(ZQ.DataFolder);
        FolderChange(s.folder);
        MAPDATA_ENTRY e;
        MapData_EntryInit(&e);
        Text_CopyUtf8(e.folder, sizeof e.folder, s.folder);
        Text_CopyUtf8(e.file, sizeof e.file, s.file);
        // Column and row run from -1 to 1, centred on the origin: i = 5 is column 2, row 1, giving
        // x 750 and z 0.
        e.position = {(float)(i % 3 - 1) * 750.0f, 0, (float)(i / 3 - 1) * 750.0f};
        e.map = Map3_Load(s.file);
        // A sample that fails to load still gets its entry, with name and position but no map. A
        // loaded one has its objects moved to the entry's grid cell.
        if (MAP3_DATA* m = Map3_Get(e.map)) {
            m->inUse = 1;
            MapShift(m, e.position.x, e.position.z);
        }
        set = EditMapData_Set();
        set->entries.push_back(e);
    }
    EditMapData.entry = 0;
    EditMapData_ListRefresh();
    char folder[600];
    std::snprintf(folder, sizeof folder, "%s/Vantelmoride", ZQ.DataFolder);
    // The loop left the current folder inside the last sample, so it is set to a fixed place
    // again.
    FolderChange(folder);
    EditMap_PlayerCreate(&EditMapData.playerChara, &EditMapData.playerModel);
    Studio_CurrentUpdate();
    ZQ.EditViews[24][0].zoom = 8.0f;
    // The current view may be a different one from this mode's view, so both receive the zoom.
    if (CurrentView) CurrentView->zoom = 8.0f;
}

void EditMapData_Leave() {
    Chara_Release(EditMapData.playerChara);
    // Cleared after the release, so later lookups cannot reach a slot that has been given to
    // something else.
    EditMapData.playerChara = EditMapData.playerModel = -1;
    ToolWindow_Close(&ListWindow());
    Model3FullArrays = 1;
}

void EditMapData_Update() {
    ZQ.ClearColor[0] = ZQ.ClearColor[1] = ZQ.ClearColor[2] = 128;
    if (CHARA_OBJECT* player = Chara_Get(EditMapData.playerChara); player && player->inUse) {
        EditMap_PlayerWalk(EditMapData.playerChara, 24);
        // The set's maps, each where its entry put it, are what the player walks against.
        if (Playing)
            if (MAPDATA* set = EditMapData_Set())
                for (MAPDATA_ENTRY& e : set->entries) Chara_MapCollision(Map3_Get(e.map));
        // Centred after the walk and collision, so the view follows the player's final position.
        EDIT_VIEW& v = ZQ.EditViews[24][0];
        v.centreX = player->position.x;
        v.centreY = player->position.y + 10;
        v.centreZ = player->position.z;
    }
    Draw3D_Set(1);
    ZQ.EditViews[24][0].used = 1;
    ZQ.EditViews[24][0].redraw = 1;
    Studio_RedrawAll();
}

void EditMapData_DrawOverlay() {
    Text_Print(120, 50, "%s", "マップ管理モードは、開発中です。");
    Text_Print(120, 100, "Map3数 %d", Map3_Count());
    Text_Print(120, 125, "描画モデル数 %d", DrawModelCount_Get());
    Text_Print(120, 150, "描画ポリゴン数 %d", DrawPolyCount_Get());
    MAPDATA* set = EditMapData_Set();
    if (!set) return;
    for (size_t i = 0; i < set->entries.size(); ++i) {
        const MAPDATA_ENTRY& e = set->entries[i];
        Vec3 s = ZQ.WorldTo2D(e.position.x, e.position.y, e.position.z);
        // Highlights the same entry that the list window shows as selected and that a drag moves.
        if ((int)i == EditMapData.entry) Text_ColorSet(255, 255, 0, 255);
        else Text_ColorSet(192, 192, 192, 255);
        Text_Print((int)s.x - 8, (int)s.y - 16, "%d %s", (int)i, e.file);
    }
    Text_ColorSet(255, 255, 255, 255);
}

// Nothing happens on these events. Dragging reads the current button state in
// EditMapData_MouseMove, so no press has to be recorded.
void EditMapData_Render() {}
void EditMapData_LButtonDown(int) {}
void EditMapData_LButtonUp(int) {}
void EditMapData_MButtonDown(int) {}
void EditMapData_RButtonDown(int) {}
void EditMapData_RButtonUp(int) {}

void EditMapData_MouseMove(int) {
    MAPDATA* set = EditMapData_Set();
    int i = EditMapData.entry;
    // A drag needs a valid entry and the left button held alone.
    if (!set || i < 0 || (size_t)i >= set->entries.size() || !ZQ.MouseLeft || ZQ.MouseMiddle || ZQ.MouseRight) return;
    float zoom = CurrentView ? CurrentView->zoom : 1.0f;
    // Scaled by the zoom, with z reversed against the mouse: at zoom 8 a delta of (100, 50) moves
    // the entry by 9.6 in x and -4.8 in z.
    float x = zoom * EditMouseDeltaX * 0.012f, z = -zoom * EditMouseDeltaY * 0.012f;
    MAPDATA_ENTRY& e = set->entries[(size_t)i];
    e.position.x += x;
    e.position.z += z;
    // The map's objects take the same step as the entry, keeping the overlay label with its map.
    // If the entry has no map, just the label moves.
    MapShift(Map3_Get(e.map), x, z);
}

void EditMapData_Command(int command) {
    // Command 70 replaces the set with an empty one, without loading the samples again.
    if (command == 70) EditMapData_New();
}
