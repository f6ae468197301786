// Stages: the load of a map built here (the scene held while loading, the player armed, arrival at
// the named box), a missing map, the "MOVE" boxes and their latch, the clear check, and the follow
// camera for known poses.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/chara_classes.h"
#include "game/shot.h"
#include "game/stage.h"
#include "game/world.h"
#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/model/model_load.h"
#include "shot_fixture.h"

namespace fs = std::filesystem;

namespace {

// Each StageTest runs the stage scene's create, load, update and delete calls against the global
// World and ZQ state, then reads the results back from those globals. The fixture points the data
// folder at a temporary tree and swaps the "dxf" reader for a probe, and TearDown undoes both.
// Tests that need a map write it to disk first, so that the load goes through the real file path.
// The camera tests load no stage: they put one character in the list and call Camera_Follow on
// poses with known numbers.
std::atomic<int> g_probeCalls{0};
std::atomic<int> g_probeHeld{0};

// Stands in for the map's background model: notes whether the scene was held while it loaded.
bool ProbeRead(int id, const char*, int) {
    g_probeCalls++;
    if (ZQ.SceneHold) g_probeHeld++;
    // Succeeds for an existing model id without filling the model in, so probe.dxf can be an empty
    // file.
    Model3* m = Model3_Get(id);
    return m != nullptr;
}

// Answers yes to the event question at all times, so the "MOVE" box test depends only on position
// and latch.
struct Walker : Chara::Base {
    bool CanTriggerEvents() override { return true; }
};

// `half` is the half extent: centre x 200 with half 10 covers 190 to 210. The rows are cleared
// after the init, so the box holds exactly the given strings.
MAP3_EVENT Box(const char* name, Vec3 centre, Vec3 half, std::initializer_list<const char*> rows) {
    MAP3_EVENT e;
    Map3_EventInit(&e);
    e.enabled = 1;
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.position = centre;
    e.size = half;
    e.rows.clear();
    for (const char* r : rows) {
        MAP3_ROW row{};
        std::snprintf(row.text, sizeof row.text, "%s", r);
        e.rows.push_back(row);
    }
    return e;
}

class StageTest : public ::testing::Test {
protected:
    fs::path root;
    char savedData[256] = {};
    const MODEL3_READER_ENTRY* dxf = nullptr;
    // The "dxf" reader found at the start, or null when the table has no such entry.
    MODEL3_READER savedReader = nullptr;

    void SetUp() override {
        shotfix::PoolsClear();
        std::memcpy(savedData, ZQ.DataFolder, sizeof savedData);
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        root = fs::temp_directory_path() / ("vant_stage_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Vantelmoride");
        std::snprintf(ZQ.DataFolder, sizeof ZQ.DataFolder, "%s", root.string().c_str());
        int n = 0;
        const MODEL3_READER_ENTRY* table = Model3_ReaderTable(&n);
        for (int i = 0; i < n; ++i)
            if (std::strcmp(table[i].extension, "dxf") == 0) dxf = &table[i];
        // Taken before the probe goes in, because TearDown needs the earlier reader.
        savedReader = dxf ? dxf->read : nullptr;
        Model3_ImporterSet("dxf", ProbeRead);
        g_probeCalls = g_probeHeld = 0;
        World.chapter = 7;
        FadeSet(1);
    }
    void TearDown() override {
        CharaWeaponHooks_Default();   // the stage installed the shots module's
        Model3_ImporterSet("dxf", savedReader);
        shotfix::PoolsClear();
        std::memcpy(ZQ.DataFolder, savedData, sizeof savedData);
        FadeSet(1);
        // With an error code, a failed removal does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The corridor map (stage kinds 3..5): wide bounds, a "MOVE" box to the meadow and an arrival box.
    void CorridorWrite() {
        fs::path dir = root / "Vantelmoride" / "Map" / "001_研究所" / "003_通路";
        fs::create_directories(dir);
        { std::FILE* f = std::fopen((dir / "probe.dxf").string().c_str(), "wb"); if (f) std::fclose(f); }
        int id = Map3_Create();
        MAP3_DATA* map = Map3_Get(id);
        Map3_Reset(map);
        map->inUse = 1;
        // Lower corner x, y, z first, then the upper corner.
        const float bounds[6] = {-1000, 0, -1000, 1000, 100, 1000};
        std::memcpy(map->bounds, bounds, sizeof bounds);
        // The extension sends this file to the reader registered for "dxf", which is ProbeRead
        // here.
        std::snprintf(map->mapModelFile, sizeof map->mapModelFile, "probe.dxf");
        // Rows in order: the keyword, the destination's name, and the name of the arrival box
        // there.
        map->events.push_back(Box("door", {200, 0, 0}, {10, 5, 10}, {"MOVE", "草原", "gate"}));
        map->events.push_back(Box("gate", {-100, 0, 50}, {10, 5, 20}, {"ARRIVE"}));
        map->events.push_back(Box("short", {0, 0, 300}, {10, 5, 10}, {"MOVE", "廃工場"}));
        // The count is a separate field from the vector and has to be set after the last push.
        map->eventCount = (int)map->events.size();
        ASSERT_TRUE(Map3_Save(map, (dir / "通路.Map3").string().c_str()));
        // Drops the map from memory, so the stage has to read it back from the file.
        Map3_FreeAll();
    }

    // Swaps the player's record for a Walker in the same list slot. Index and object carry over,
    // so whatever refers to the player by index still finds it. The old record is deleted, so
    // pointers taken earlier must not be used, and fields not copied here start at their defaults.
    Chara::Base* WalkerPlayer() {
        Chara::Base* old = World_CharaGet(World.playerIndex);
        Walker* w = new Walker();
        w->active = 1;
        w->team = old->team;
        w->index = old->index;
        w->object = old->object;
        w->maxHp = w->hp = old->hp;
        delete old;
        World.characters[(size_t)World.playerIndex] = w;
        return w;
    }
};

TEST_F(StageTest, LoadHoldsTheSceneArmsThePlayerAndPlacesItAtTheArrivalBox) {
    CorridorWrite();
    World.stageKind = 3;
    World.previousStageKind = 9;
    std::snprintf(World.arrivalPlace, sizeof World.arrivalPlace, "gate");
    World.arrivalYaw = 45;
    World.arrivalOffsetX = 1;
    World.arrivalOffsetZ = -1;
    STAGE_SCENE* st = Scene_StageCreate();
    Scene_StageLoad(st);
    EXPECT_EQ(World.sceneState, 9);
    EXPECT_EQ(ZQ.SceneHold, 0);
    ASSERT_GE(World.stageMapId, 0);
    EXPECT_EQ(g_probeCalls.load(), 1);
    EXPECT_EQ(g_probeHeld.load(), 1);   // the map's model loaded while the scene was held
    EXPECT_EQ(World.actionMode, 1);
    EXPECT_EQ(World.characters.size(), 4u);   // three soldiers and the player
    Chara::Base* p = World_CharaGet(World.playerIndex);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->team, 1);
    EXPECT_EQ(p->hp, 999);
    EXPECT_EQ(World.weapons.size(), 30u);
    EXPECT_EQ(World.weapons[0].type, 0);
    // The link runs both ways: the weapon stores the character's index, and the character stores
    // the weapon's index and its object id.
    EXPECT_EQ(World.weapons[0].holder, World.playerIndex);
    EXPECT_EQ(p->weapon, 0);
    EXPECT_EQ(p->heldWeaponObject, World.weapons[0].objectId);
    // The offset of 1 puts the player 1.1 half extents from the centre, just outside the box: x is
    // -100 + 11 = -89 with the edge at -90, and z is 50 - 22 = 28 with the edge at 30.
    EXPECT_FLOAT_EQ(p->object->position.x, -100 + 10 * 1.1f);
    EXPECT_FLOAT_EQ(p->object->position.z, 50 - 20 * 1.1f);
    EXPECT_EQ(p->object->angles.x, 45);
    EXPECT_EQ(World.cameraYaw, 180);
    // The stage starts dark and fades in; from 0 to 1 at 0.02 is 50 steps.
    EXPECT_EQ(ZQ.FadeLevel, 0);
    EXPECT_FLOAT_EQ(ZQ.FadeSpeed, 0.02f);

    // A stage change reloads in place: the old weapons go, and a shot that outlives the stage lets go
    // of its object, whose id a new object reuses.
    int fire = Shot_Add(kShotFire, -1);
    Shot_Get(fire)->object = World.weapons[5].objectId;
    Scene_StageLoad(st);
    // A reload that only appended would leave 60 weapons here and 8 characters below.
    EXPECT_EQ(World.weapons.size(), 30u);
    EXPECT_EQ(Shot_Get(fire)->object, -1);
    EXPECT_EQ(World.characters.size(), 4u);
    Scene_StageDelete(st);
}

// CorridorWrite is not called, so there is no map file, and the arrival name "gate" has no box to
// match. The load must still finish and release the hold.
TEST_F(StageTest, MissingMapLeavesNoMapAndTheStageRuns) {
    World.stageKind = 1;
    World.previousStageKind = 3;
    std::snprintf(World.arrivalPlace, sizeof World.arrivalPlace, "gate");
    World.chapter = 3;
    STAGE_SCENE* st = Scene_StageCreate();
    Scene_StageLoad(st);
    EXPECT_EQ(World.stageMapId, -1);
    EXPECT_EQ(World.sceneState, 9);
    EXPECT_EQ(ZQ.SceneHold, 0);
    EXPECT_EQ(World.actionMode, 0);
    EXPECT_TRUE(World.weapons.empty());
    FadeSet(1);
    // These updates run with stageMapId at -1.
    for (int i = 0; i < 3; ++i) Scene_StageUpdate(st);
    EXPECT_EQ(World.sceneState, 9);
    Scene_StageDelete(st);
}

TEST_F(StageTest, MoveBoxWaitsForTheLatchThenChangesStage) {
    CorridorWrite();
    World.stageKind = 3;
    STAGE_SCENE* st = Scene_StageCreate();
    Scene_StageLoad(st);
    ASSERT_GE(World.stageMapId, 0);
    Chara::Base* p = WalkerPlayer();
    FadeSet(1);
    // z = -10 is exactly the box's lower edge (0 - 10), so the position alone would count as
    // inside.
    p->object->position = {205, 1, -10};   // inside "door", on its edge
    p->moveX = 0.5f;
    p->moveZ = 0;
    Scene_StageUpdate(st);
    EXPECT_EQ(World.stageKind, 3);          // just arrived: the latch is clear
    EXPECT_EQ(st->moveLatch, 0);
    // Outside all three boxes; an update here sets the latch.
    p->object->position = {0, 1, 0};
    Scene_StageUpdate(st);
    EXPECT_EQ(st->moveLatch, 1);
    p->object->position = {195, 1, 5};
    p->object->angles.x = 30;
    Scene_StageUpdate(st);
    // The new kind is stored as soon as the box fires, while the old stage is still fading out;
    // sceneState changes only once the fade has reached 0.
    EXPECT_EQ(World.stageKind, 9);
    EXPECT_EQ(World.previousStageKind, 3);
    EXPECT_STREQ(World.arrivalPlace, "gate");
    EXPECT_EQ(World.arrivalYaw, 30);
    // The player's moveX at the moment of the change is handed on as the arrival offset.
    EXPECT_EQ(World.arrivalOffsetX, 0.5f);
    EXPECT_LT(ZQ.FadeSpeed, 0);
    EXPECT_EQ(World.sceneState, 9);
    FadeSet(0);                              // the fade-out has ended
    Scene_StageUpdate(st);
    EXPECT_EQ(World.sceneState, 7);

    // a box with two strings gives an empty arrival place
    World.sceneState = 9;
    FadeSet(1);
    // The centre of "short". It fires on the first update, with no step outside needed, since the
    // scene was not loaded again.
    p->object->position = {0, 1, 300};
    Scene_StageUpdate(st);
    EXPECT_EQ(World.stageKind, 8);
    EXPECT_STREQ(World.arrivalPlace, "");
    Scene_StageDelete(st);
}

TEST_F(StageTest, ClearCheckCountsFoesWithHpEvenWhenInactive) {
    World.stageKind = 2;
    World.chapter = 3;
    STAGE_SCENE* st = Scene_StageCreate();
    Scene_StageLoad(st);
    st->clearCheck = 1;
    FadeSet(1);
    Chara::Base* soldier = World_CharaGet(0);
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(soldier->team, World_CharaGet(World.playerIndex)->team);
    // Inactive but with hp left, the soldier still blocks the clear; only hp 0 lets it through.
    soldier->active = 0;
    Scene_StageUpdate(st);
    EXPECT_EQ(st->cleared, 0);
    soldier->hp = 0;
    Scene_StageUpdate(st);
    EXPECT_EQ(st->cleared, 1);
    // As with a stage change, the scene state waits for the fade to reach 0.
    FadeSet(0);
    Scene_StageUpdate(st);
    EXPECT_EQ(World.sceneState, 10);
    Scene_StageDelete(st);
}

// The second argument is the current kind and comes back for a name that is not known: "どこか" and
// the empty string both give 4.
TEST_F(StageTest, DestinationNamesAndUnknownNamesKeepTheKind) {
    struct { const char* name; int kind; } cases[] = {
        {"育成室", 1}, {"監視室", 2}, {"通路", 3}, {"通路２", 4}, {"通路３", 5},
        {"出口ゲート", 6}, {"廃工場", 8}, {"草原", 9}, {"飼い主の家", 10}, {"どこか", 4}, {"", 4},
    };
    for (const auto& c : cases) EXPECT_EQ(Stage_MoveDestination(c.name, 4), c.kind) << c.name;
}

class CameraTest : public StageTest {
protected:
    Chara::Base* p = nullptr;
    void SetUp() override {
        StageTest::SetUp();
        World.playerIndex = shotfix::CharaPut(1, {10, 0, 20});
        p = World_CharaGet(World.playerIndex);
    }
};

// The eye is the player's (10, 0, 20) plus (0, 50, -57) for kind 3 and (0, 25, -90) for 9 and 10;
// the target is the player plus (0, 7, 13) in each case. One call reaches the full values, so this
// camera is not smoothed.
TEST_F(CameraTest, FixedCameraByStageKind) {
    World.actionMode = 0;
    struct { int kind; Vec3 eye; } cases[] = {{3, {10, 50, -37}}, {9, {10, 25, -70}}, {10, {10, 25, -70}}};
    for (const auto& c : cases) {
        World.stageKind = c.kind;
        Camera_Follow();
        Vec3 e = ZQ.CameraEyeGet(), t = ZQ.CameraTargetGet();
        EXPECT_EQ(e.x, c.eye.x);
        EXPECT_EQ(e.y, c.eye.y);
        EXPECT_EQ(e.z, c.eye.z);
        EXPECT_EQ(t.x, 10);
        EXPECT_EQ(t.y, 7);
        EXPECT_EQ(t.z, 33);
    }
}

TEST_F(CameraTest, ActionCameraBehindThePlayerSmoothedAndPitchClamped) {
    World.actionMode = 1;
    World.cameraYaw = 180;
    Camera_Follow();
    // new eye (9, 18, 40), target (10, 18, -280); the stored ones move 0.18 of the way from 0
    Vec3 e = ZQ.CameraEyeGet(), t = ZQ.CameraTargetGet();
    EXPECT_NEAR(e.x, 9 * 0.18f, 1e-4);
    EXPECT_NEAR(e.y, 18 * 0.18f, 1e-4);
    EXPECT_NEAR(e.z, 40 * 0.18f, 1e-4);
    EXPECT_NEAR(t.x, 10 * 0.18f, 1e-4);
    EXPECT_NEAR(t.z, -280 * 0.18f, 1e-3);
    EXPECT_FLOAT_EQ(p->object->angles.x, 360);   // the player turns with the camera
    // Each call leaves 0.82 of the remaining distance, so after 200 calls it is far below the
    // tolerance.
    for (int i = 0; i < 200; ++i) Camera_Follow();
    e = ZQ.CameraEyeGet();
    EXPECT_NEAR(e.z, 40, 1e-3);

    p->state = 2;   // running: farther and higher, the yaw left alone
    p->object->angles.x = 7;
    // The stored eye is put on the expected goal, so a right goal leaves it still. With the
    // standing goal of z = 40 it would move to 80 - 0.18 * 40 = 72.8.
    World.smoothedEye = {10, 25, 80};
    Camera_Follow();
    EXPECT_NEAR(ZQ.CameraEyeGet().z, 80, 1e-3);
    EXPECT_EQ(p->object->angles.x, 7);

    // Far beyond either end, so the pitch must stop at its limits, 60 and -30.
    World.lookY = 1000;
    Camera_Follow();
    EXPECT_EQ(World.cameraPitch, 60);
    World.lookY = -5000;
    Camera_Follow();
    EXPECT_EQ(World.cameraPitch, -30);
}

TEST_F(CameraTest, WallBetweenPlayerAndEyePullsTheEyeIn) {
    World.actionMode = 1;
    World.cameraYaw = 0;   // the eye goes to -z of the player
    MAP3_DATA* map = Map3_Get(Map3_Create());
    map->inUse = 1;
    map->collisionModel = shotfix::WallModel(10);
    Model3_Get(map->collisionModel)->loaded = 1;
    World.stageMapId = map->index;
    // Already at the wall. Without the wall the goal is z = 0, and one step would take the eye to
    // 8.2, which is what the unloaded model gives below.
    World.smoothedEye = {11, 18, 10};
    World.smoothedTarget = {10, 18, 320};
    Camera_Follow();
    EXPECT_NEAR(ZQ.CameraEyeGet().z, 10, 1e-3);   // stopped at the wall at z = 10
    Model3_Get(map->collisionModel)->loaded = 0;   // not loaded yet: no test
    Camera_Follow();
    EXPECT_LT(ZQ.CameraEyeGet().z, 10);

    // a placed object's model is tested where the object stands
    MAP3_BASE base;
    Map3_BaseInit(&base);
    base.model = shotfix::WallModel(0);
    Model3_Get(base.model)->loaded = 1;
    map->bases.push_back(base);
    MAP3_PLACE place;
    Map3_PlaceInit(&place);
    // An index into map->bases, here the base just pushed.
    place.base = 0;
    // The wall lies at z = 0 in its own model, so the placement moves it to z = 12. The map's
    // collision model is still marked unloaded, so only this wall can stop the eye.
    place.position = {0, 0, 12};
    place.scale = {1, 1, 1};
    map->places.push_back(place);
    World.smoothedEye = {11, 18, 12};
    Camera_Follow();
    EXPECT_NEAR(ZQ.CameraEyeGet().z, 12, 1e-3);
}

}  // namespace
