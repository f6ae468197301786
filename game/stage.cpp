// Stage scenes and the follow camera. Leans on the world (characters, shots, weapons), the library's
// 3D maps and map sets, collision tests, character objects, images, lights, fade and camera.
#include "game/stage.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/world.h"
#include "lib/core/camera.h"
#include "lib/core/image_pool.h"
#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/model/model3.h"
#include "lib/draw/light.h"
#include "lib/scene/chara.h"
#include "lib/scene/collision.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"
#include "lib/scene/movie.h"

namespace {

// Builds a stage from the World values, runs its update step and steers the camera behind the
// player. Scene_StageLoad first clears out the previous stage, then fills maps, characters and
// weapons from the table row whose kind equals World.stageKind. Scene_StageUpdate moves characters
// and shots, applies map collision, and only then judges foes and "MOVE" boxes against the
// corrected positions. Leaving a stage goes through World: the update stores the new kind, arrival
// place, yaw and offsets, fades out and sets the scene state, and the next load reads those values
// back.
struct StageInfo {
    int kind;
    const char* folder;   // null: no map
    const char* file;
    int soldiers;
    int butlers;
    int bosses;
    uint8_t clearCheck, randomSpawn;
};

// Rows are matched on kind, not on array position, so the gap at 7 does no harm. Kinds 3, 4 and 5
// share one map. A null folder leaves World.stageMapId at -1, and kind 0 has no row because the
// load handles it apart.
const StageInfo kStages[] = {
    {1, "Map/001_研究所/001_育成室", "育成室.Map3", 0, 0, 0, 0, 0},
    {2, nullptr, nullptr, 1, 0, 0, 0, 0},
    {3, "Map/001_研究所/003_通路", "通路.Map3", 3, 0, 0, 0, 0},
    {4, "Map/001_研究所/003_通路", "通路.Map3", 3, 0, 0, 0, 0},
    {5, "Map/001_研究所/003_通路", "通路.Map3", 3, 0, 0, 0, 0},
    {6, "Map/001_研究所/004_出口ゲート", "出口ゲート.Map3", 5, 0, 0, 1, 0},
    {8, "Map/003_廃工場", "廃工場.Map3", 0, 0, 0, 0, 1},
    {9, "Map/004_草原", "草原.Map3", 0, 1, 0, 1, 0},
    {10, nullptr, nullptr, 0, 0, 1, 0, 0},
};

struct Destination {
    const char* name;
    int kind;
};
// The names are compared byte for byte with the text in a map's event row, so the full-width
// digits in 通路２ and 通路３ have to match exactly.
const Destination kDestinations[] = {{"育成室", 1}, {"監視室", 2},     {"通路", 3},   {"通路２", 4},      {"通路３", 5},
                                     {"出口ゲート", 6}, {"廃工場", 8}, {"草原", 9}, {"飼い主の家", 10}};

// The folders in kStages are relative to this one, so it has to be entered before a map folder is.
void DataFolderEnter() {
    FolderChange(ZQ.DataFolder);
    FolderChange("Vantelmoride");
}

Chara::Base* Player() { return World_CharaGet(World.playerIndex); }

// The stage map, or the last map of the current map set when it has maps.
MAP3_DATA* EventMap() {
    MAPDATA* set = MapData_Get(World.mapSetId);
    // Entries whose map cannot be fetched are passed over. If none is left the stage map is used,
    // and that may be null too, so the caller tests the result.
    MAP3_DATA* last = nullptr;
    if (set)
        for (const MAPDATA_ENTRY& e : set->entries)
            if (MAP3_DATA* m = Map3_Get(e.map)) last = m;
    return last ? last : Map3_Get(World.stageMapId);
}

// Cuts a polygon into a fan around corner 0: k = 0 takes corners 0, 1, 2 and k = 1 takes 0, 2, 3.
// On a vertex index out of range it returns false with `tri` partly written, so the result must
// not be used then.
bool Triangle(const Model3* m, const MODEL3_POLYGON& poly, int k, const Mat4* world, float tri[3][3]) {
    const int corners[3] = {0, k + 1, k + 2};
    for (int n = 0; n < 3; ++n) {
        int v = poly.corners[corners[n]].vertex;
        if (v < 0 || v >= (int)m->positions.size()) return false;
        Vec3 p = m->positions[(size_t)v];
        if (world) Vec3_Transform(&p, &p, world);
        tri[n][0] = p.x;
        tri[n][1] = p.y;
        tri[n][2] = p.z;
    }
    return true;
}

// Every crossing of the segment eye..start with the model's triangles replaces `eye`; all tests use
// the eye as it stood on entry, so the last crossing in polygon order wins.
void WallTest(const Model3* m, const Mat4* world, const float start[3], Vec3* eye) {
    const float from[3] = {eye->x, eye->y, eye->z};
    // The smaller of the stated count and the array size, so a count that is too large cannot read
    // past the end.
    int count = m->polygonCount < (int)m->polygons.size() ? m->polygonCount : (int)m->polygons.size();
    for (int p = 0; p < count; ++p) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        // At most four corners are used: a quad gives two triangles, a triangle one, and anything
        // smaller none.
        int corners = poly.cornerCount > 4 ? 4 : poly.cornerCount;
        for (int k = 0; k + 2 < corners; ++k) {
            float tri[3][3], out[3];
            if (!Triangle(m, poly, k, world, tri)) continue;
            if (Collision_SegmentTriangle(from, start, tri, out)) *eye = Vec3{out[0], out[1], out[2]};
        }
    }
}

}  // namespace

// A null name also gives `current`. The "MOVE" step starts its fade-out either way, so an unknown
// destination leads back to the same stage kind.
int Stage_MoveDestination(const char* name, int current) {
    if (!name) return current;
    for (const Destination& d : kDestinations)
        if (std::strcmp(d.name, name) == 0) return d.kind;
    return current;
}

STAGE_SCENE* Scene_StageCreate() {
    Game_BgmPlay(World.chapter < 9 ? 2 : 3);
    Shot_CharaHooksInstall();
    return new STAGE_SCENE();
}

void Scene_StageDelete(STAGE_SCENE* scene) { delete scene; }

// A null scene is accepted: the local one takes the flags and image ids and is dropped on return,
// while everything written to World stays.
void Scene_StageLoad(STAGE_SCENE* scene) {
    // Held until the last line of this function; a return added in between would leave the hold
    // set.
    ZQ.SceneHold = 1;
    // Chapter 6 and later use action mode, which below decides the player's kind, the scattered
    // weapons and the held weapon, and later the camera.
    World.actionMode = World.chapter > 5 ? 1 : 0;
    STAGE_SCENE local;
    STAGE_SCENE* st = scene ? scene : &local;
    // The flags are reset because a scene object can be loaded again for the next stage. A zero
    // moveLatch keeps a player who arrives inside a "MOVE" box from being sent on at once.
    st->moveLatch = st->cleared = st->clearCheck = st->randomSpawn = 0;
    // A line left open by the previous stage names an object of a map that is about to go.
    TalkBox_Close();

    DataFolderEnter();
    // A stage change reloads without the scene clean-up: the previous stage's weapons go here, and the
    // shots, which outlive the stage, let go of the objects released with all others.
    Game_WeaponClearAll();
    Chara_ReleaseAll();
    Shot_ObjectsForget();
    World_CharaFreeAll();

    Map3_FreeAll();
    MapData_FreeAll();
    // A new set is made for each stage, so a stage with a single map does not go on using the
    // previous stage's entries.
    World.mapSetId = MapData_Create();
    MapData_Get(World.mapSetId);
    World.stageMapId = -1;

    const StageInfo* info = nullptr;
    for (const StageInfo& s : kStages)
        if (s.kind == World.stageKind) info = &s;
    // Kind 0 loads a whole map set in place of a table row. If that fails, the new set made above
    // stays current and the stage has no map.
    if (World.stageKind == 0) {
        FolderChange(ZQ.DataFolder);
        FolderChange("Vantelmoride/Map/000_開発用");
        int set = MapData_Load("2021_1014.MapData");
        if (set < 0) {
            ZQ.LogPrint("Stage %d: map set \"%s\" not loaded\n", World.stageKind, "2021_1014.MapData");
        } else {
            // the loaded set is the current one from now on
            if (set != World.mapSetId) {
                MapData_Free(World.mapSetId);
                World.mapSetId = set;
            }
            if (MAPDATA* md = MapData_Get(set))
                for (const MAPDATA_ENTRY& e : md->entries)
                    if (MAP3_DATA* m = Map3_Get(e.map)) m->boundsOn = 0;   // characters cross from map to map
        }
    } else if (info) {
        if (info->folder) {
            World.mapFolderSet = 1;
            std::snprintf(World.mapFolder, sizeof World.mapFolder, "%s", info->folder);
            std::snprintf(World.mapFile, sizeof World.mapFile, "%s", info->file);
            FolderChange(World.mapFolder);
            World.stageMapId = Map3_Load(World.mapFile);
            if (World.stageMapId < 0)
                ZQ.LogPrint("Stage %d: map \"%s/%s\" not loaded\n", World.stageKind, info->folder, info->file);
        }
        // Soldiers and bosses get 0 as the second value; butlers get 1, the same value the player
        // is added with below.
        for (int i = 0; i < info->soldiers; ++i) World_CharaAdd(3, 0);
        for (int i = 0; i < info->butlers; ++i) World_CharaAdd(2, 1);
        for (int i = 0; i < info->bosses; ++i) World_CharaAdd(7, 0);
        st->clearCheck = info->clearCheck;
        st->randomSpawn = info->randomSpawn;
    }

    DataFolderEnter();
    // Runs before the player is added, so World.playerIndex still holds its earlier value during
    // this call.
    World_EnemySpawn();

    if (World.actionMode) {
        for (int i = 0; i < 30; ++i) {
            float x = (float)(ZQ.RandomInt(300) - 150);
            float z = (float)(ZQ.RandomInt(300) - 150);
            // The first weapon is type 0 because weapons[0] is the one handed to the player below.
            int type = i == 0 ? 0 : ZQ.RandomInt(4);
            Game_WeaponSpawn(type, Vec3{x, 1.0f, z});
        }
    }

    World.playerIndex = World_CharaAdd(World.actionMode ? 1 : 0, 1);
    Chara::Base* player = Player();
    if (player) {
        player->maxHp = player->hp = 999;
        if (player->object)
            player->object->position =
                Vec3{(float)(ZQ.RandomInt(80) - 40), 1.0f, (float)(ZQ.RandomInt(40) - 25)};
    }
    World.cameraYaw = 180;

    if (World.actionMode && player && !World.weapons.empty()) {
        // The link is kept on both sides: the item names its holder, and the character names the
        // item's index and object. A change to one side needs the other.
        World.weapons[0].holder = World.playerIndex;
        player->weapon = 0;
        player->heldWeaponObject = World.weapons[0].objectId;
    }

    MAP3_DATA* map = Map3_Get(World.stageMapId);
    // Only when coming from another stage, as -1 means there was none. This replaces the random
    // start position set above.
    if (World.previousStageKind != -1 && map && player && player->object) {
        player->object->angles.x = World.arrivalYaw;
        for (const MAP3_EVENT& e : map->events) {
            if (!e.enabled || std::strcmp(e.name, World.arrivalPlace) != 0) continue;
            player->object->position = e.position;
            // Sizes are half extents, so the factor 1.1 places the player just past the edge. With
            // the box centre at 50, size 10 and offset 1, x becomes 50 + 11 = 61, while the box
            // ends at 60. The offsets are the movement on leaving, so the player comes out on the
            // side being walked towards.
            player->object->position.x += e.size.x * World.arrivalOffsetX * 1.1f;
            player->object->position.z += e.size.z * World.arrivalOffsetZ * 1.1f;
        }
    }

    // Has to come before the loads below, whose ids are kept in the scene and in World.
    Image_FreeAll();
    char folder[512];
    std::snprintf(folder, sizeof folder, "%s\\Vantelmoride", ZQ.DataFolder);
    st->petIcon = ImagePool2_Load(folder, "tomu.BMP");
    st->sparkImage2 = ImagePool2_Load(folder, "爆発.png");
    st->crosshair = ImagePool2_Load(folder, "照準.png");
    st->sparkImage = Image_LoadFolderFile(folder, "爆発.png");
    World.sparkImage = st->sparkImage;

    // The level starts at 0 with a positive speed, so the fade-out test in the update does not
    // take the dark start for an ended stage.
    FadeSet(0);
    FadeSpeedSet(0.02f);
    World.sceneState = 9;
    ZQ.FrameTimeReset();
    ZQ.SceneHold = 0;
}

void Scene_StageUpdate(STAGE_SCENE* st) {
    if (!st) return;
    // A playing movie stops the whole stage. When it has ended (2), one more update passes just to
    // put the state back to 0.
    if (MovieData_PlayStateGet() == 1) {
        ZQ.BackColorSet(128, 128, 128);
        return;
    }
    if (MovieData_PlayStateGet() == 2) {
        MovieData_PlayStateSet(0);
        return;
    }
    ZQ.BackColorSet(0, 0, 0);
    // Goes before the character updates because it takes the left click that turns a talk line.
    TalkBox_Advance();

    // The size is read again on each pass, so a list that grows during an update does not break
    // the loop.
    for (size_t i = 0; i < World.characters.size(); ++i) World_CharaUpdate(World.characters[i]);
    Shot_UpdateAll();

    // Two draws have to succeed. If they are even over 0 to n - 1, that is 10/500 times 50/100, or
    // one butler per 100 updates on average.
    if (st->randomSpawn && ZQ.RandomInt(500) < 10 && ZQ.RandomInt(100) >= 50) World_CharaAdd(2, 0);

    MAPDATA* set = MapData_Get(World.mapSetId);
    bool setHasMaps = set && !set->entries.empty();
    if (!setHasMaps) {
        Chara_MapCollision(Map3_Get(World.stageMapId));
    } else {
        for (const MAPDATA_ENTRY& e : set->entries) Chara_MapCollision(Map3_Get(e.map));
    }

    // Stored after the collision pass, so the next update starts from the corrected position.
    for (Chara::Base* c : World.characters)
        if (c && c->object) c->previousPosition = c->object->position;

    Chara::Base* player = Player();
    // A foe is a character of another team with hp left. The check waits for the full fade-in, and
    // `cleared` makes the fade-out start once.
    if (st->clearCheck && ZQ.FadeLevel == 1 && player) {
        bool foeLeft = false;
        for (Chara::Base* c : World.characters)
            if (c && c->team != player->team && c->hp > 0) foeLeft = true;
        if (!foeLeft && !st->cleared) {
            st->cleared = 1;
            FadeOutStart(0.02f);
        }
    }

    MAP3_DATA* map = EventMap();
    if (map && ZQ.FadeLevel == 1 && player && player->object && player->CanTriggerEvents()) {
        const Vec3 p = player->object->position;
        bool inside = false;
        for (const MAP3_EVENT& e : map->events) {
            if (!e.enabled) continue;
            // The box is centre plus or minus size, ends included, and height is ignored: centre
            // 20 with size 5 covers 15 to 25.
            if (p.x < e.position.x - e.size.x || p.x > e.position.x + e.size.x) continue;
            if (p.z < e.position.z - e.size.z || p.z > e.position.z + e.size.z) continue;
            if (e.rows.empty() || std::strcmp(e.rows[0].text, "MOVE") != 0) continue;
            inside = true;
            if (!st->moveLatch) continue;
            World.previousStageKind = World.stageKind;
            World.stageKind = Stage_MoveDestination(e.rows.size() > 1 ? e.rows[1].text : "", World.stageKind);
            World.arrivalYaw = player->object->angles.x;
            std::snprintf(World.arrivalPlace, sizeof World.arrivalPlace, "%s",
                          e.rows.size() > 2 ? e.rows[2].text : "");
            World.arrivalOffsetX = player->moveX;
            World.arrivalOffsetZ = player->moveZ;
            FadeOutStart(0.02f);
        }
        // Set after the loop, since only then is it known that the player is outside all the
        // "MOVE" boxes.
        if (!st->moveLatch && !inside) st->moveLatch = 1;
    }

    // A fade-out that reached 0 has stopped; a fade-in that has yet to start rising has not.
    if (ZQ.FadeLevel <= 0 && ZQ.FadeSpeed <= 0) World.sceneState = (st->cleared && st->clearCheck) ? 10 : 7;

    if (player) Camera_Follow();

    Vec3 base{0, 0, 0};
    if (player && player->object && Chara_UsedCount() > 0) base = player->object->position;
    World.lightPosition[0] = base.x - 80;
    World.lightPosition[1] = base.y + 240;
    World.lightPosition[2] = base.z - 200;
    Light_PositionSet2(Vec3{World.lightPosition[0], World.lightPosition[1], World.lightPosition[2]});
    ShadowLightPositionSet(base);
    Light_AmbientSet(0.4f, 0.4f, 0.4f);
    ZQ.ShadowColorSet(0, 0, 0, 0.3f);

    st->clock += 0.001f;
    // The phase grows by 0.05 per update, so the power swings between 0.5 and 1.5 about once in
    // 126 updates.
    ZQ.PostEffect.power = std::sin(st->clock * 50) * 0.5f + 1;
    if (ZQ.PostEffect.type == 5 || ZQ.PostEffect.type == 6) ZQ.PostEffect.op[0] = st->clock;
    if (ZQ.PostEffect.type == 6) ZQ.PostEffect.op[1] = 0;
}

void Camera_Follow() {
    Chara::Base* player = Player();
    if (!player) return;
    if (!player->object) {
        ZQ.CameraEyeSet(0, 50, -57);
        ZQ.CameraTargetSet(0, 7, 13);
        return;
    }
    const Vec3 p = player->object->position;
    if (!World.actionMode) {
        // Kinds 9 and 10 are seen from lower and further back, 25 high and 90 behind instead of 50
        // and 57. The height does not follow the player's y.
        bool far = World.stageKind == 9 || World.stageKind == 10;
        ZQ.CameraEyeSet(p.x, far ? 25.0f : 50.0f, p.z - (far ? 90.0f : 57.0f));
        ZQ.CameraTargetSet(p.x, 7, p.z + 13);
        return;
    }
    World.cameraYaw += World.lookX * 0.15f;
    World.cameraPitch += World.lookY * 0.15f;
    if (World.cameraPitch < -30) World.cameraPitch = -30;
    if (World.cameraPitch > 60) World.cameraPitch = 60;
    Mat4 m;
    Vec3 zero{0, 0, 0}, one{1, 1, 1};
    // Position zero and scale one make this a pure rotation; the player's position is added after
    // the transforms.
    Matrix_World(&m, &zero, World.cameraYaw, World.cameraPitch, 0, &one);
    // In state 2 the camera backs off to 60 and the player keeps its own heading. In other states
    // it sits 20 behind and 1 to the side, and the player is turned with the camera.
    Vec3 eyeLocal = player->state == 2 ? Vec3{0, 0, -60} : Vec3{1, 0, -20};
    float h = player->state == 2 ? 25.0f : 18.0f;
    if (player->state != 2) player->object->angles.x = World.cameraYaw + 180;
    Vec3 eye, target, ahead{0, 0, 300};
    Vec3_Transform(&eye, &eyeLocal, &m);
    Vec3_Transform(&target, &ahead, &m);
    eye = Vec3{p.x + eye.x, p.y + eye.y + h, p.z + eye.z};
    target = Vec3{p.x + target.x, p.y + target.y + h, p.z + target.z};

    if (MAP3_DATA* map = Map3_Get(World.stageMapId)) {
        // The wall segment starts 16 above the player's position. `eye` carries over from model to
        // model, and a crossing lies on the segment, so later models can only bring it closer.
        const float start[3] = {p.x, p.y + 16, p.z};
        if (Model3_Loaded(map->collisionModel))
            if (Model3* cm = Model3_Get(map->collisionModel)) WallTest(cm, nullptr, start, &eye);
        for (const MAP3_PLACE& place : map->places) {
            if (place.base < 0 || place.base >= (int)map->bases.size()) continue;
            int model = map->bases[(size_t)place.base].model;
            Model3* pm = Model3_Get(model);
            if (!pm || !Model3_Loaded(model)) continue;
            Mat4 world;
            // Placed models are stored in their own space and need the placement's matrix; the
            // collision model above is tested without one.
            Matrix_World(&world, &place.position, place.rotation.x, place.rotation.y, place.rotation.z, &place.scale);
            WallTest(pm, &world, start, &eye);
        }
    }

    // The camera covers 18 percent of the remaining way in each update: from 0 towards 100 it
    // reaches 18, then 32.76. The values live in World so that they carry over between updates.
    Vec3& se = World.smoothedEye;
    Vec3& stg = World.smoothedTarget;
    se.x += (eye.x - se.x) * 0.18f;
    se.y += (eye.y - se.y) * 0.18f;
    se.z += (eye.z - se.z) * 0.18f;
    stg.x += (target.x - stg.x) * 0.18f;
    stg.y += (target.y - stg.y) * 0.18f;
    stg.z += (target.z - stg.z) * 0.18f;
    ZQ.CameraEyeSet(se.x, se.y, se.z);
    ZQ.CameraTargetSet(stg.x, stg.y, stg.z);
}
