// Character and model handling that once went wrong: the settings the world gives a model survive its
// load, "ENEMY" soldiers share the map's model without releasing it, an "ENEMY" object without a model
// leaves no soldier behind, a damage motion that stops on its last frame still ends the damage state,
// and the computer-driven heroine fires.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/chara_classes.h"
#include "game/input.h"
#include "game/scene.h"
#include "game/shot.h"
#include "game/world.h"
#include "lib/core/library.h"
#include "lib/model/model_load.h"
#include "lib/model/zqp_file.h"
#include "lib/scene/movie.h"
#include "shot_fixture.h"

namespace fs = std::filesystem;

namespace {

class FaultTest : public ::testing::Test {
protected:
    fs::path root;
    char savedData[256] = {};
    void SetUp() override {
        shotfix::PoolsClear();
        std::memcpy(savedData, ZQ.DataFolder, sizeof savedData);
        root = fs::temp_directory_path() / ("vant_faults_" + std::to_string(::getpid()));
        fs::remove_all(root);
        std::snprintf(ZQ.DataFolder, sizeof ZQ.DataFolder, "%s", root.string().c_str());
        FadeSet(1);
        World.sceneState = kSceneIdle;
    }
    void TearDown() override {
        CharaWeaponHooks_Default();
        shotfix::PoolsClear();
        std::memcpy(ZQ.DataFolder, savedData, sizeof savedData);
    }

    // A map in the pool with an "ENEMY" entry showing `model` and `count` placed objects of it.
    int EnemyMap(int model, int count) {
        int id = Map3_Create();
        MAP3_DATA* map = Map3_Get(id);
        Map3_Reset(map);
        map->inUse = 1;
        MAP3_BASE base{};
        std::snprintf(base.file, sizeof base.file, "ENEMY");
        base.model = model;
        map->bases.push_back(base);
        for (int i = 0; i < count; ++i) {
            MAP3_PLACE p{};
            p.base = 0;
            p.chara = Chara_Create();
            Chara_Get(p.chara)->model = model;
            map->places.push_back(p);
        }
        World.stageMapId = id;
        return id;
    }
};

TEST_F(FaultTest, WorldSettingsOutliveTheModelLoad) {
    // A model file that asks for lighting: the loader reads that in after the world has given its own.
    fs::path dir = root / "Vantelmoride" / "Character" / "とむ";
    fs::create_directories(dir);
    int src = shotfix::WallModel(0);
    Model3_LightSet(Model3_Get(src), 1);
    ASSERT_TRUE(ZQP_Save(Model3_Get(src), (dir / "tomu.ZQP").string().c_str()));
    int index = World_CharaAdd(0, 1);
    Chara::Base* c = World_CharaGet(index);
    ASSERT_NE(c->model, nullptr);
    ASSERT_TRUE(Model3_LoadWait(c->model->id));
    World.charaRenderKind = 4;
    Game_Frame();
    EXPECT_EQ(c->model->lighting, 0);
    EXPECT_EQ(c->model->autoNormal, 0);
    EXPECT_EQ(c->model->renderKind, 4);
    EXPECT_FLOAT_EQ(c->model->collisionRadius, 4.0f);
}

TEST_F(FaultTest, RemovingAnEnemySoldierKeepsTheModelItsMatesShow) {
    int model = Model3_Create();
    EnemyMap(model, 2);
    World_EnemySpawn();
    ASSERT_EQ(World.characters.size(), 2u);
    Chara::Base* first = World_CharaGet(0);
    Chara::Base* second = World_CharaGet(1);
    CHARA_OBJECT* object = first->object;
    World_CharaRemove(0);
    EXPECT_EQ(first->active, 0);
    EXPECT_EQ(Model3_Get(model)->releaseRequested, 0);
    EXPECT_EQ(object->inUse, 1);   // the map's placed object stays the map's, hidden
    EXPECT_EQ(object->visible, 0);
    EXPECT_EQ(second->model, Model3_Get(model));
    // A character of its own still gives back its object and model.
    int own = World_CharaAdd(4, 0);
    int ownModel = World_CharaGet(own)->object->model;
    World_CharaRemove(own);
    if (Model3* m = Model3_Get(ownModel)) EXPECT_EQ(m->releaseRequested, 1);
}

TEST_F(FaultTest, AnEnemyWithoutAModelNeverBlocksTheClear) {
    // No model at all: no soldier.
    EnemyMap(-1, 1);
    World_EnemySpawn();
    EXPECT_TRUE(World.characters.empty());
    // A model whose load fails after the spawn: the soldier leaves the count of foes.
    int model = Model3_Create();
    EnemyMap(model, 1);
    World_EnemySpawn();
    ASSERT_EQ(World.characters.size(), 1u);
    Chara::Base* soldier = World_CharaGet(0);
    EXPECT_EQ(soldier->hp, 1);
    Model3_Release(model);
    Model3_FreeReleased();
    World_CharaUpdate(soldier);
    EXPECT_EQ(soldier->hp, 0);
    EXPECT_EQ(soldier->model, nullptr);
}

TEST_F(FaultTest, ADamageMotionThatStopsOnItsLastFrameEndsTheDamage) {
    int index = shotfix::CharaPut(1, {0, 0, 0}, 10, new Chara::Heroine());
    Chara::Base* c = World_CharaGet(index);
    World.playerIndex = index;
    int model = Model3_Create();
    c->model = Model3_Get(model);
    Model3_MotionCountSet(c->model, 2);
    std::snprintf(c->model->motions[0].name, 256, "構える");
    std::snprintf(c->model->motions[1].name, 256, "ダメージ");
    for (auto& m : c->model->motions) m.length = 20;
    c->model->motions[1].loop = 0;
    World_CharaDamage(index, 1);
    ASSERT_EQ(c->state, 4);
    ASSERT_EQ(c->model->motion, 1);
    c->Think();
    EXPECT_EQ(c->state, 4);
    c->model->frame = 20;   // held on its end: a motion that does not loop never wraps
    c->Think();
    EXPECT_EQ(c->state, 0);
}

TEST_F(FaultTest, TheComputerDrivenHeroineFiresFromItsWeapon) {
    Shot_CharaHooksInstall();
    int index = shotfix::CharaPut(1, {0, 0, 0}, 10, new Chara::Heroine());
    Chara::Base* c = World_CharaGet(index);
    c->model = Model3_Get(Model3_Create());
    int weapon = Game_WeaponSpawn(0, {0, 1, 0});
    World.weapons[(size_t)weapon].holder = index;
    c->weapon = weapon;
    c->SetState(3);
    c->attackActive = 1;
    c->Think();
    EXPECT_EQ(c->attackActive, 0);
    EXPECT_EQ(World.weapons[(size_t)weapon].ammo, 998);
    ASSERT_EQ(Shot_Count(), 1);
    EXPECT_EQ(Shot_Get(0)->kind, kShotBullet);
    EXPECT_EQ(Shot_Get(0)->owner, index);
}

TEST_F(FaultTest, TheVKeyPlaysTheHomeMovie) {
    fs::path dir = root / "Vantelmoride" / "Map" / "100_自宅";
    fs::create_directories(dir);
    Movie_New(&MovieData);
    ASSERT_TRUE(Movie_Save(&MovieData, (dir / "飛行機発進.ZQV").string().c_str()));
    Movie_Reset(&MovieData);
    Game_WndMsg(nullptr, WM_KEYUP, 'V', 0);
    EXPECT_EQ(MovieData_ActiveGet(), 1);
    EXPECT_STREQ(MovieData.fileName, "飛行機発進.ZQV");
    Movie_Reset(&MovieData);
}

}  // namespace
