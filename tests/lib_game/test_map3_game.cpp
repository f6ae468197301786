// The game's build of 3D maps and map sets: the world offset and the bounds switch in the collision
// step, map sets made in use at once and freeing the maps they placed.
#include <gtest/gtest.h>

#include "lib/model/model3.h"
#include "lib/scene/chara.h"
#include "lib/scene/collision.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"

namespace {

class Map3GameTest : public ::testing::Test {
protected:
    MAP3_DATA* map = nullptr;
    int body = -1;
    void SetUp() override {
        map = Map3_Get(Map3_Create());
        map->inUse = 1;
        map->collisionOn = 1;
        body = Model3_Create();
    }
    void TearDown() override {
        MapData_FreeAll();
        Map3_FreeAll();
        Chara_FreeAll();
        Model3_AllRelease();
    }
    CHARA_OBJECT* Walker(float x, float y, float z) {
        CHARA_OBJECT* c = Chara_Get(Chara_Create());
        c->model = body;
        c->collisionOn = 1;
        Chara_PositionSet(c, {x, y, z});
        return c;
    }
};

TEST_F(Map3GameTest, OffsetMovesTheRangeAndGroundAndBoundsOnSwitchesTheClamp) {
    EXPECT_EQ(map->boundsOn, 1);
    map->offset = {100, 5, 0};
    CHARA_OBJECT* a = Walker(150, 0, 0);
    CHARA_OBJECT* b = Walker(250, 0, 0);
    Chara_MapCollision(map);
    EXPECT_EQ(a->position.x, 150);
    EXPECT_EQ(a->position.y, 5);            // the ground height moved up by the offset
    EXPECT_EQ(b->position.x, 200 - 3.5f);   // the range moved right by it
    map->boundsOn = 0;
    Chara_PositionSet(b, {500, 0, -900});
    Chara_MapCollision(map);
    EXPECT_EQ(b->position.x, 500);
    EXPECT_EQ(b->position.z, -900);
    EXPECT_EQ(b->position.y, 5);            // the ground still holds
}

TEST_F(Map3GameTest, BackgroundModelIsMovedByTheOffset) {
    int id = Model3_Create();
    Model3* m = Model3_Get(id);
    Model3_VertexArraysReserve(m, 4);
    Model3_PolygonReserve(m, 1);
    m->vertexCount = 4;
    m->positions[0] = {-10, 0, -10};
    m->positions[1] = {-10, 0, 10};
    m->positions[2] = {10, 0, 10};
    m->positions[3] = {10, 0, -10};
    if (m->normals.empty()) m->normals.resize(1);
    m->normals[0] = {0, 1, 0};
    m->normalCount = 1;
    m->polygonCount = 1;
    m->polygons[0] = MODEL3_POLYGON{};
    m->polygons[0].cornerCount = 4;
    for (int c = 0; c < 4; ++c) m->polygons[0].corners[c] = {c, 0, 0, 0, 0};
    map->mapModel = id;
    map->bounds[1] = -50;
    map->offset = {100, 5, 0};
    CHARA_OBJECT* a = Walker(100, 5.5f, 0);
    for (int i = 0; i < 20; ++i) Chara_MapCollision(map);
    EXPECT_NEAR(a->position.y, 5.1f, 1e-5);
    EXPECT_EQ(a->floorPolygon, 0);
    // The map moved back: the ground is found where it now lies, not where it was.
    map->offset = {0, 0, 0};
    Chara_MapCollision(map);
    EXPECT_EQ(a->floorPolygon, -1);
    Chara_PositionSet(a, {0, 0.5f, 0});
    for (int i = 0; i < 20; ++i) Chara_MapCollision(map);
    EXPECT_NEAR(a->position.y, 0.1f, 1e-5);
    EXPECT_EQ(a->floorPolygon, 0);
}

TEST_F(Map3GameTest, MapSetsAreInUseAtOnceAndFreeTheirMaps) {
    int set = MapData_Create();
    MAPDATA* s = MapData_Get(set);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->inUse, 1);
    int second = Map3_Create();
    Map3_Get(second)->inUse = 1;
    s->entries.resize(2);
    for (auto& e : s->entries) MapData_EntryInit(&e);
    s->entries[0].map = map->index;
    s->entries[1].map = second;
    int other = Map3_Create();
    Map3_Get(other)->inUse = 1;
    MapData_Free(set);
    EXPECT_EQ(MapData_Get(set), nullptr);
    EXPECT_EQ(Map3_Get(second), nullptr);
    EXPECT_EQ(Map3_Get(0), nullptr);
    EXPECT_NE(Map3_Get(other), nullptr);
    MapData_Create();
    MapData_FreeAll();
    EXPECT_EQ(MapData_Count(), 0);
}

}  // namespace
