// Shared pieces of the shot and stage tests: plain characters on the world's list, a one-quad wall
// model, and the clean-up of every pool they touch.
#pragma once
#include <gtest/gtest.h>

#include "game/world.h"
#include "lib/model/model3.h"
#include "lib/scene/chara.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"

namespace shotfix {

inline void PoolsClear() {
    World_TestReset();
    MapData_FreeAll();
    Map3_FreeAll();
    Chara_FreeAll();
    Model3_AllRelease();
}

// A character of the base class standing at `p`; its list index.
inline int CharaPut(int team, Vec3 p, int hp = 3, Chara::Base* c = nullptr) {
    if (!c) c = new Chara::Base();
    c->active = 1;
    c->team = (uint8_t)team;
    c->index = (int)World.characters.size();
    c->object = Chara_Get(Chara_Create());
    Chara_PositionSet(c->object, p);
    c->maxHp = c->hp = hp;
    World.characters.push_back(c);
    return c->index;
}

// A model with one four-corner polygon at z = `z`, spanning x and y from -half to half around (cx, cy).
inline int WallModel(float z, float half = 50, float cx = 0, float cy = 0) {
    int id = Model3_Create();
    Model3* m = Model3_Get(id);
    Model3_VertexArraysReserve(m, 4);
    Model3_PolygonReserve(m, 1);
    m->vertexCount = 4;
    m->positions[0] = {cx - half, cy - half, z};
    m->positions[1] = {cx - half, cy + half, z};
    m->positions[2] = {cx + half, cy + half, z};
    m->positions[3] = {cx + half, cy - half, z};
    m->polygonCount = 1;
    m->polygons[0] = MODEL3_POLYGON{};
    m->polygons[0].cornerCount = 4;
    for (int c = 0; c < 4; ++c) m->polygons[0].corners[c] = {c, 0, 0, 0, 0};
    return id;
}

}  // namespace shotfix
