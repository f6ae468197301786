// The 3D map and map-data editors: wall limits and compaction, an effect entry that stops when deleted,
// placements and bases, the collision model replaced, and the mode sequence that frees every map and
// effect under the editors' feet (3D map, map data, 3D map, effect, 3D map) with no stale handle left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/model/model3.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"
#include "lib/scene/chara.h"
#include "lib/scene/effect_instance.h"
#include "platform/win/menu.h"
#include "platform/win/win.h"
#include "studio/scene_edit/edit_effect.h"
#include "studio/scene_edit/edit_map3.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"
#include "tests/studio/scene_editor_fixture.h"

namespace {

class Map3EditorTest : public SceneEditorTest {
protected:
    // A small effect file in the data folder for the map's effect entries.
    void EffectFileWrite() {
        int index = Effect_DataCreate();
        EFFECT_DATA* e = Effect_DataGet(index);
        Effect_DataPartsCreate(e);
        ASSERT_TRUE(ZQE_Save(e, ZQ.DataFolder, "spark.ZQE"));
        Effect_DataRelease(index);
    }
    // The tool player's model, from the data set the build wrote beside the tests.
    void PlayerModelCopy() {
        const char* bin = std::getenv("ZQ_BIN");
        std::string from = std::string(bin ? bin : ".") + "/Data/System/Player/Player.ZQP";
        if (!std::filesystem::exists(from)) GTEST_SKIP() << "no " << from;
        std::filesystem::create_directories(folder + "/Data/System/Player");
        std::filesystem::copy_file(from, folder + "/Data/System/Player/Player.ZQP");
    }
};

TEST_F(Map3EditorTest, WallsStopAtAHundredAndCompactInOrder) {
    Mode_Switch(23);
    MAP3_DATA* m = EditMap3_Map();
    ASSERT_TRUE(m);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(EditMap3_BoxAdd());
    EXPECT_FALSE(EditMap3_BoxAdd());
    EXPECT_EQ(m->boxCount, 100);
    for (int i = 0; i < 100; ++i) m->boxWalls[i].used = i < 6 ? 1 : 0;
    for (int i = 0; i < 6; ++i) m->boxWalls[i].x = (float)i;
    m->boxCount = 6;
    EditMap3.box = 3;
    EditMap3_DialogCommand(MAP3_WIN_BOX, 1027, 0);
    EXPECT_EQ(m->boxCount, 5);
    EXPECT_EQ(EditMap3.box, 4);
    const float xs[5] = {0, 1, 2, 4, 5};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m->boxWalls[i].x, xs[i]);
    EXPECT_FALSE(m->boxWalls[5].used);
    // New walls start where the tool player stands, or at the origin without one.
    Chara_Release(EditMap3.playerChara);
    EditMap3.playerChara = 12345;
    ASSERT_TRUE(EditMap3_CircleAdd());
    EXPECT_EQ(m->circleWalls[0].x, 0.0f);
}

TEST_F(Map3EditorTest, ADeletedEffectEntryStopsPlaying) {
    EffectFileWrite();
    Mode_Switch(23);
    ASSERT_TRUE(FolderChange(ZQ.DataFolder));
    int before = Effect_InstanceActiveCount();
    ASSERT_TRUE(EditMap3_EffectAdd("spark.ZQE"));
    ASSERT_TRUE(EditMap3_EffectAdd("spark.ZQE"));
    MAP3_DATA* m = EditMap3_Map();
    ASSERT_EQ(m->effects.size(), 2u);
    EXPECT_EQ(Effect_InstanceActiveCount(), before + 2);
    EditMap3.effect = 0;
    EditMap3_DialogCommand(MAP3_WIN_EFFECT, 221, 0);
    EXPECT_EQ(m->effects.size(), 1u);
    EXPECT_EQ(Effect_InstanceActiveCount(), before + 1);
    // The remaining entry still finds its own instance, renumbered or not.
    EXPECT_GE(Map3_EffectInstance(&m->effects[0]), 0);
    EXPECT_TRUE(Map3_EffectData(&m->effects[0]));
}

TEST_F(Map3EditorTest, EventsAndRowsAndAPlacementWithABadBase) {
    Mode_Switch(23);
    MAP3_DATA* m = EditMap3_Map();
    EditMap3_DialogCommand(MAP3_WIN_EVENT, 206, 0);
    EditMap3_DialogCommand(MAP3_WIN_EVENT, 211, 0);
    EditMap3_DialogCommand(MAP3_WIN_EVENT, 208, 0);
    ASSERT_EQ(m->events.size(), 1u);
    EXPECT_EQ(m->events[0].rows.size(), 3u);
    for (int i = 0; i < 3; ++i) EditMap3_DialogCommand(MAP3_WIN_EVENT, 209, 0);
    EXPECT_EQ(m->events[0].rows.size(), 1u);   // the last row stays
    // A placement naming a base that does not exist is drawn and updated without reaching past the list.
    MAP3_PLACE p;
    Map3_PlaceInit(&p);
    p.base = 7;
    m->places.push_back(p);
    EditMap3.place = 0;
    EditMap3_Update();
    EditMap3_DialogCommand(MAP3_WIN_PLACE, 182, 0);
    EXPECT_EQ(m->places.size(), 2u);
    EditMap3_DialogCommand(MAP3_WIN_BASE, 180, 0);   // no base selected: nothing
}

TEST_F(Map3EditorTest, ThePlayerStopsAtAWallOnlyWithCollisionOn) {
    PlayerModelCopy();
    Mode_Switch(23);
    CHARA_OBJECT* player = Chara_Get(EditMap3.playerChara);
    ASSERT_TRUE(player && Model3_Get(player->model));
    ViewYaw = ViewPitch = 0;
    MAP3_DATA* m = EditMap3_Map();
    ASSERT_TRUE(EditMap3_BoxAdd());
    m->boxWalls[0].z = 30;   // ahead of the player: forward is +z with the view unturned
    auto walk = [&](int collision) {
        Chara_PositionSet(player, {0, 0, 0});
        if (collision != Playing) EditMap3_CollisionToggle();
        ZQ.KeyTrigger['W'] = 2;
        for (int i = 0; i < 40; ++i) EditMap3_Update();
        ZQ.KeyTrigger['W'] = 0;
        return player->position.z;
    };
    EXPECT_GT(walk(0), 60.0f);           // 40 steps of 2 units, through the wall
    float stopped = walk(1);
    EXPECT_LT(stopped, 25.0f);           // the wall's near face is at z 25
    EXPECT_GT(stopped, 10.0f);

    // A collision model replaced by another: the old one is released and the hit index forgotten.
    ASSERT_TRUE(FolderChange((folder + "/Data/System/Player").c_str()));
    EditMap3_CollisionModelSet("Player.ZQP");
    int first = m->mapModel;
    ASSERT_TRUE(Model3_Get(first));
    m->hitPolygon = 100000;
    EditMap3_CollisionModelSet("Player.ZQP");
    EXPECT_NE(m->mapModel, first);
    EXPECT_TRUE(!Model3_Get(first) || Model3_Get(first)->releaseRequested);
    EXPECT_EQ(m->hitPolygon, -1);
    Mode_Switch(0);
}

TEST_F(Map3EditorTest, TheBackgroundModelHandedToTheModelEditorOutlivesTheMapMode) {
    PlayerModelCopy();
    Mode_Switch(23);
    ASSERT_TRUE(FolderChange((folder + "/Data/System/Player").c_str()));
    EditMap3_BackgroundSet("Player.ZQP");
    MAP3_DATA* m = EditMap3_Map();
    int id = m->collisionModel;
    ASSERT_TRUE(Model3_Get(id));
    EXPECT_STREQ(m->extraFiles[0], "Player.ZQP");
    EditMap3_DialogCommand(MAP3_WIN_MAIN, 213, 0);
    EXPECT_EQ(ZQ.EditMode, 12);
    ASSERT_TRUE(Model3_Get(id));
    EXPECT_FALSE(Model3_Get(id)->releaseRequested);
}

TEST_F(Map3EditorTest, TheModeSequenceLeavesNoStaleHandle) {
    EffectFileWrite();
    Mode_Switch(23);
    ASSERT_TRUE(FolderChange(ZQ.DataFolder));
    ASSERT_TRUE(EditMap3_EffectAdd("spark.ZQE"));
    EditMap3_BoxAdd();
    POOL_HANDLE first = EditMap3.map;
    Mode_Frame();
    Mode_Switch(24);   // frees every 3D map, the edited one too
    Mode_Frame();
    EXPECT_EQ(EditMapData_Set()->entries.size(), 9u);
    EXPECT_FALSE(Map3_Resolve(first));
    Mode_Switch(23);
    ASSERT_TRUE(EditMap3_EffectAdd("spark.ZQE"));
    Mode_Frame();
    Mode_Switch(21);   // a new effect frees every effect and instance
    Mode_Frame();
    Mode_Switch(23);
    Mode_Frame();
    ASSERT_TRUE(EditMap3_Map());
    EXPECT_TRUE(EditMap3_Map()->effects.empty());
    EXPECT_EQ(EditMap3_Map()->boxCount, 0);
    Mode_Switch(0);
}

// "新規作成" on the menus of both map modes, picked as a user picks it, starts a new map or map set.
TEST_F(Map3EditorTest, TheNewItemOfBothMapMenusStartsAfresh) {
    auto pick = [](int id) {
        WinMenu menu = Menu_WindowGet(Win_MainWindow());
        ASSERT_TRUE(Menu_Pick(menu, Win_MainWindow(), id));
        WinMsg msg;
        while (Win_MessagePeek(&msg, true)) Win_MessageDispatch(&msg);
    };
    Mode_Switch(23);
    ASSERT_TRUE(EditMap3_BoxAdd());
    EditMap3_DialogCommand(MAP3_WIN_EVENT, 206, 0);
    pick(70);
    ASSERT_TRUE(EditMap3_Map());
    EXPECT_EQ(EditMap3_Map()->boxCount, 0);
    EXPECT_TRUE(EditMap3_Map()->events.empty());
    EXPECT_EQ(EditMap3.box, -1);
    Mode_Switch(24);
    ASSERT_EQ(EditMapData_Set()->entries.size(), 9u);
    pick(70);
    ASSERT_TRUE(EditMapData_Set());
    EXPECT_TRUE(EditMapData_Set()->entries.empty());
}

// Deleting a base selects the one before it, and nothing after the first base went; an event whose
// rows are all gone gets a new row from "追加" (its rows' copy and delete still need a selected row).
TEST_F(Map3EditorTest, BaseDeleteSelectsThePreviousBaseAndAnEventWithoutRowsGetsOne) {
    Mode_Switch(23);
    MAP3_DATA* m = EditMap3_Map();
    for (int i = 0; i < 3; ++i) {
        MAP3_BASE b;
        Map3_BaseInit(&b);
        m->bases.push_back(b);
    }
    m->baseCount = 3;
    EditMap3.base = 2;
    EditMap3_DialogCommand(MAP3_WIN_BASE, 180, 0);
    EXPECT_EQ(m->bases.size(), 2u);
    EXPECT_EQ(EditMap3.base, 1);
    EditMap3.base = 0;
    EditMap3_DialogCommand(MAP3_WIN_BASE, 180, 0);
    EXPECT_EQ(m->bases.size(), 1u);
    EXPECT_EQ(EditMap3.base, -1);
    EditMap3_DialogCommand(MAP3_WIN_BASE, 180, 0);   // nothing selected: nothing goes
    EXPECT_EQ(m->bases.size(), 1u);

    EditMap3_DialogCommand(MAP3_WIN_EVENT, 206, 0);
    ASSERT_EQ(m->events.size(), 1u);
    m->events[0].rows.clear();   // as a file may hold it
    EditMap3.eventRow = -1;
    for (int control : {208, 209}) {
        EditMap3_DialogCommand(MAP3_WIN_EVENT, control, 0);
        EXPECT_TRUE(m->events[0].rows.empty()) << control;
    }
    EditMap3_DialogCommand(MAP3_WIN_EVENT, 211, 0);
    ASSERT_EQ(m->events[0].rows.size(), 1u);
    EXPECT_EQ(EditMap3.eventRow, 0);
    EXPECT_STREQ(m->events[0].rows[0].text, "");
    EditMap3.event = -1;   // without an event nothing is added
    EditMap3_DialogCommand(MAP3_WIN_EVENT, 211, 0);
    EXPECT_EQ(m->events[0].rows.size(), 1u);
}

// The tool player is the shell's current object while the mode runs, and not after it.
TEST_F(Map3EditorTest, TheToolPlayerIsTheCurrentObject) {
    int other = Chara_Create();   // so that the player's number is not 0
    Mode_Switch(23);
    ASSERT_TRUE(Chara_Get(EditMap3.playerChara));
    ASSERT_NE(EditMap3.playerChara, other);
    CurrentModelSlot = EditMap3.playerChara + 1;
    EditMap3_Update();
    EXPECT_EQ(CurrentModelSlot, EditMap3.playerChara);
    EXPECT_EQ(Studio_CurrentObjectIndex(), EditMap3.playerChara);
    ASSERT_NE(EditMap3.playerChara, 0);
    Mode_Switch(22);   // a mode that sets no current object of its own
    EXPECT_EQ(CurrentModelSlot, 0);
    Chara_Release(other);
}

}  // namespace
