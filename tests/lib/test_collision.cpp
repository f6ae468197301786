// Collision: characters pushed apart, held by box and circle walls and placed obstacles, kept in the
// movement range, standing on and stopped by the background model; and the segment tests.
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lib/model/model3.h"
#include "lib/scene/chara.h"
#include "lib/scene/collision.h"
#include "lib/scene/map3.h"
#include "tests/lib/test_app.h"

namespace {

class CollisionTest : public LibTest {
protected:
    int body = -1;       // a model with the default radius 3.5 and no polygons
    MAP3_DATA* map = nullptr;
    void SetUp() override {
        LibTest::SetUp();
        body = Model3_Create();
        ASSERT_EQ(Model3_Get(body)->collisionRadius, 3.5f);
        map = Map3_Get(Map3_Create());
        map->inUse = 1;
        map->collisionOn = 1;
        map->bounds[1] = -50;   // the ground far below unless a test wants it
    }
    void TearDown() override {
        Map3_FreeAll();
        LibTest::TearDown();
    }
    CHARA_OBJECT* Walker(float x, float y, float z) {
        CHARA_OBJECT* c = Chara_Get(Chara_Create());
        c->model = body;
        c->collisionOn = 1;
        Chara_PositionSet(c, {x, y, z});
        return c;
    }
    // A background model of quads given by their four corners and one normal each.
    int GroundMake(const std::vector<std::array<Vec3, 5>>& quads) {
        int id = Model3_Create();
        Model3* m = Model3_Get(id);
        int n = (int)quads.size();
        Model3_VertexArraysReserve(m, 4 * n);
        Model3_PolygonReserve(m, n);
        m->vertexCount = 4 * n;
        m->normalCount = n;
        m->polygonCount = n;
        if ((int)m->normals.size() < n) m->normals.resize((size_t)n);
        for (int q = 0; q < n; ++q) {
            MODEL3_POLYGON& p = m->polygons[(size_t)q];
            p = MODEL3_POLYGON{};
            p.cornerCount = 4;
            for (int k = 0; k < 4; ++k) {
                m->positions[(size_t)(4 * q + k)] = quads[(size_t)q][(size_t)k];
                p.corners[k] = {4 * q + k, q, 0, 0, 0};
            }
            m->normals[(size_t)q] = quads[(size_t)q][4];
        }
        map->mapModel = id;
        return id;
    }
    static std::array<Vec3, 5> Floor(float y, float half) {
        return {Vec3{-half, y, -half}, Vec3{-half, y, half}, Vec3{half, y, half}, Vec3{half, y, -half}, Vec3{0, 1, 0}};
    }
};

TEST_F(CollisionTest, NothingForANullMapOrOneWithCollisionOff) {
    CHARA_OBJECT* a = Walker(200, 3, 0);
    Chara_MapCollision(nullptr);
    map->collisionOn = 0;
    Chara_MapCollision(map);
    EXPECT_EQ(a->position.x, 200);
    EXPECT_EQ(a->position.y, 3);
}

TEST_F(CollisionTest, CharactersArePushedApart) {
    CHARA_OBJECT* a = Walker(0, 0, 0);
    CHARA_OBJECT* b = Walker(1, 0, 0);
    CHARA_OBJECT* off = Walker(0.5f, 0, 0);
    off->collisionOn = 0;   // takes no part
    Chara_MapCollision(map);
    // A goes first: each gets 0.1 x (3.5 + 3.5 - 1.0) = 0.6 along x and B is marked hit; then B, now 1.6
    // from A's new place, adds 0.54 each way.
    EXPECT_NEAR(a->position.x, -0.6f, 1e-5);
    EXPECT_NEAR(b->position.x, 1 + 0.6f + 0.54f, 1e-5);
    EXPECT_NEAR(a->pushOffset.x, -1.14f, 1e-5);
    EXPECT_EQ(a->position.z, 0);
    EXPECT_EQ(a->hit, 1);
    EXPECT_EQ(b->hit, 1);
    EXPECT_EQ(off->position.x, 0.5f);
    EXPECT_EQ(off->hit, 0);
}

TEST_F(CollisionTest, CircleWallsHoldCharactersOut) {
    map->circleWalls[0] = {1, 10, 0, 10, 5};
    map->circleWalls[1] = {0, -10, 0, -10, 50};   // not in force
    CHARA_OBJECT* centre = Walker(10, 0, 10);
    CHARA_OBJECT* near = Walker(-12, 0, 40);
    Chara_MapCollision(map);
    // Exactly at the centre the push is vertical only: x and z stay.
    EXPECT_EQ(centre->position.x, 10);
    EXPECT_EQ(centre->position.z, 10);
    EXPECT_EQ(near->position.x, -12);

    CHARA_OBJECT* inside = Walker(12, 0, 10);
    centre->collisionOn = 0;
    Chara_MapCollision(map);
    // Half the overlap (5 + 3.5 - 2) x 0.5 away from the centre.
    EXPECT_NEAR(inside->position.x, 15.25f, 1e-5);
    EXPECT_NEAR(inside->position.z, 10, 1e-5);
}

TEST_F(CollisionTest, BoxWallsPushOutThroughTheNearerSides) {
    map->boxWalls[0] = {1, 0, 0, 0, 0, 5};
    CHARA_OBJECT* a = Walker(1, 0, 3);
    Chara_MapCollision(map);
    // |lz| > |lx|: out through a z side, S + r from the wall's (slightly shifted) centre; x untouched.
    EXPECT_NEAR(a->position.x, 1, 1e-5);
    float shift = std::cos(std::atan2(1.0f, 3.0f)) / 3.0f;
    EXPECT_NEAR(a->position.z, shift + 8.5f, 1e-4);

    // Turned by 90 degrees the same square sends a character near its x side out through x.
    map->boxWalls[0] = {1, 0, 0, 40, 90, 5};
    CHARA_OBJECT* b = Walker(3, 0, 40.5f);
    a->collisionOn = 0;
    Chara_MapCollision(map);
    EXPECT_GT(b->position.x, 8.4f);
    EXPECT_NEAR(b->position.z, 40.5f, 0.4f);
}

TEST_F(CollisionTest, PlacedObstaclesUseTheirSizeAndAFixedMargin) {
    map->bases.resize(3);
    for (auto& b : map->bases) Map3_BaseInit(&b);
    map->bases[0].collisionKind = 2;
    map->bases[0].size = {2, 1, 1};
    map->bases[1].collisionKind = 1;
    map->bases[1].size = {2, 1, 3};
    map->bases[2].collisionKind = 0;
    map->places.resize(3);
    for (auto& p : map->places) Map3_PlaceInit(&p);
    map->places[0].base = 0;
    map->places[0].position = {-20, 0, 0};
    map->places[0].scale = {1.5f, 1, 1};
    map->places[1].base = 1;
    map->places[1].position = {0, 0, -30};
    map->places[2].base = 2;
    map->places[2].position = {30, 0, 30};
    CHARA_OBJECT* round = Walker(-16, 0, 0);
    CHARA_OBJECT* square = Walker(0.5f, 0, -29);
    CHARA_OBJECT* free = Walker(30, 0, 30);
    Chara_MapCollision(map);
    // Circle: R = 1.5 x 2 + 5 (the character's radius is not added): (8 - 4) x 0.5 outward.
    EXPECT_NEAR(round->position.x, -14, 1e-5);
    // Box: out through the nearer z side, 3 + 5 from the centre (give or take its third-unit shift).
    float dz = square->position.z + 30;
    EXPECT_GT(dz, 8 - 0.34f);
    EXPECT_LT(dz, 8 + 0.34f);
    EXPECT_EQ(free->position.x, 30);
}

TEST_F(CollisionTest, MovementRangeAndGround) {
    map->bounds[1] = 0;
    CHARA_OBJECT* far = Walker(200, -5, -200);
    CHARA_OBJECT* high = Walker(0, 10, 0);
    Chara_MapCollision(map);
    EXPECT_EQ(far->position.x, 100 - 3.5f);
    EXPECT_EQ(far->position.z, -100 + 3.5f);
    EXPECT_EQ(far->position.y, 0);
    EXPECT_EQ(far->pushOffset.y, 0);
    // Falling gathers speed.
    EXPECT_NEAR(high->position.y, 9.9f, 1e-5);
    Chara_MapCollision(map);
    EXPECT_NEAR(high->position.y, 9.7f, 1e-5);
    // A range narrower than the character: the upper limit wins.
    map->bounds[0] = 0;
    map->bounds[3] = 5;
    Chara_MapCollision(map);
    EXPECT_EQ(far->position.x, 5 - 3.5f);
}

TEST_F(CollisionTest, CharacterComesToRestOnTheFirstPolygon) {
    GroundMake({Floor(0, 10)});
    CHARA_OBJECT* a = Walker(0, 0.5f, 0);
    for (int i = 0; i < 20; ++i) Chara_MapCollision(map);
    // It lands 0.1 above polygon 0 and stays there (no creeping fall through it).
    EXPECT_NEAR(a->position.y, 0.1f, 1e-5);
    EXPECT_EQ(a->floorPolygon, 0);
    EXPECT_EQ(a->wallPolygon, -1);
    EXPECT_EQ(map->hitPolygon, 0);
    EXPECT_EQ(a->pushOffset.y, 0);
    // Off the edge of the model it falls.
    Chara_PositionSet(a, {15, 0.1f, 0});
    Chara_MapCollision(map);
    EXPECT_LT(a->position.y, 0.1f);
    EXPECT_EQ(a->floorPolygon, -1);
}

TEST_F(CollisionTest, OnlyTheFirstPolygonHitCounts) {
    GroundMake({Floor(-1, 10), Floor(0, 10)});
    CHARA_OBJECT* a = Walker(0, 0.05f, 0);
    a->pushOffset.y = -3;
    Chara_MapCollision(map);
    EXPECT_EQ(a->floorPolygon, 0);
    EXPECT_NEAR(a->position.y, -0.9f, 1e-5);
    // A polygon whose first corner lies 50 or more away is not looked at.
    GroundMake({{Vec3{60, 0, 60}, Vec3{-10, 0, 10}, Vec3{10, 0, 10}, Vec3{10, 0, -10}, Vec3{0, 1, 0}}});
    Chara_PositionSet(a, {0, 0.05f, 0});
    a->pushOffset = {0, -3, 0};
    Chara_MapCollision(map);
    EXPECT_EQ(a->floorPolygon, -1);
}

TEST_F(CollisionTest, WallPolygonsStopTheDrift) {
    map->bounds[1] = -50;
    GroundMake({{Vec3{5, -5, -5}, Vec3{5, 15, -5}, Vec3{5, 15, 5}, Vec3{5, -5, 5}, Vec3{-1, 0, 0}}});
    CHARA_OBJECT* a = Walker(4.5f, 0, 0);
    a->pushOffset.x = 2;
    Chara_MapCollision(map);
    EXPECT_EQ(a->wallPolygon, 0);
    EXPECT_NEAR(a->position.x, 4.9f, 1e-5);
    EXPECT_EQ(a->pushOffset.x, 0);
    EXPECT_EQ(a->position.y, 0);
}

TEST(CollisionSegments, SegmentAgainstTriangleAndPlane) {
    const float tri[3][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    float out[3];
    const float down0[3] = {0.2f, 1, 0.2f}, down1[3] = {0.2f, -1, 0.2f};
    ASSERT_TRUE(Collision_SegmentTriangle(down0, down1, tri, out));
    EXPECT_NEAR(out[0], 0.2f, 1e-6);
    EXPECT_NEAR(out[1], 0, 1e-6);
    const float outside0[3] = {0.8f, 1, 0.8f}, outside1[3] = {0.8f, -1, 0.8f};
    EXPECT_FALSE(Collision_SegmentTriangle(outside0, outside1, tri, out));
    const float short1[3] = {0.2f, 0.5f, 0.2f};
    EXPECT_FALSE(Collision_SegmentTriangle(down0, short1, tri, out));
    // Parallel to the plane, 0.5 behind it: the point at t = 0.5 is tested.
    const float p0[3] = {0.1f, -0.5f, 0.1f}, p1[3] = {0.5f, -0.5f, 0.1f};
    ASSERT_TRUE(Collision_SegmentPlane(p0, p1, out));
    EXPECT_NEAR(out[0], 0.3f, 1e-6);
    EXPECT_NEAR(out[1], -0.5f, 1e-6);
    // A triangle with no area is never hit (no plane to divide by).
    const float flat[3][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    EXPECT_FALSE(Collision_SegmentTriangle(down0, down1, flat, out));
}

TEST(CollisionSegments, SegmentAgainstCircle) {
    float out[2] = {9, 9};
    // Tangent: the touching point at the tangent parameter.
    ASSERT_TRUE(Collision_CircleSegment(-2, 1, 2, 1, 0, 0, 1, out));
    EXPECT_FLOAT_EQ(out[0], 0);
    EXPECT_FLOAT_EQ(out[1], 1);
    // Through: one of the two crossings, both coordinates from the same root.
    ASSERT_TRUE(Collision_CircleSegment(2, 2, 8, 2, 5, 2, 1, out));
    EXPECT_FLOAT_EQ(out[0], 4);
    EXPECT_FLOAT_EQ(out[1], 2);
    ASSERT_TRUE(Collision_CircleSegment(5, 2, 5, 8, 5, 5, 1, out));
    EXPECT_FLOAT_EQ(out[0], 5);
    EXPECT_FLOAT_EQ(out[1], 4);
    // From inside: the one crossing on the segment.
    ASSERT_TRUE(Collision_CircleSegment(5, 5, 5, 9, 5, 5, 1, out));
    EXPECT_FLOAT_EQ(out[1], 6);
    // Misses: beside the circle, stopping short of it, and a segment of no length.
    EXPECT_FALSE(Collision_CircleSegment(-2, 3, 2, 3, 0, 0, 1, out));
    EXPECT_FALSE(Collision_CircleSegment(-5, 0, -3, 0, 0, 0, 1, out));
    EXPECT_FALSE(Collision_CircleSegment(0, 0, 0, 0, 0, 0, 1, out));
}

}  // namespace

// The grid that finds background polygons near a character gives the results of visiting every polygon:
// the same script run both ways ends with the same positions to the bit, over a rolling ground with first
// corners on the grid's cell lines, polygons the step skips, walls, and a model changed in place and
// replaced between steps.
TEST_F(CollisionTest, TheGridFindsWhatVisitingEveryPolygonFinds) {
    auto groundMake = [&](float lift) {
        std::vector<std::array<Vec3, 5>> quads;
        for (int z = -6; z < 6; ++z)
            for (int x = -6; x < 6; ++x) {
                float x0 = x * 25.0f, z0 = z * 25.0f, y = lift + 0.3f * (float)((x * 7 + z * 3) % 5);
                quads.push_back({Vec3{x0, y, z0}, Vec3{x0, y + 0.5f, z0 + 25}, Vec3{x0 + 25, y, z0 + 25},
                                 Vec3{x0 + 25, y - 0.5f, z0}, Vec3{0, 1, 0}});
            }
        // A wall whose first corner sits on a cell line, and one just inside the reach of a walker below.
        quads.push_back({Vec3{50, -5, 0}, Vec3{50, 15, 0}, Vec3{50, 15, 20}, Vec3{50, -5, 20}, Vec3{-1, 0, 0}});
        quads.push_back({Vec3{-99.99f, -5, 30}, Vec3{-99.99f, 15, 30}, Vec3{-99.99f, 15, 40}, Vec3{-99.99f, -5, 40},
                         Vec3{1, 0, 0}});
        int id = GroundMake(quads);
        Model3* m = Model3_Get(id);
        m->polygons[5].corners[2].vertex = 100000;   // skipped by the step
        m->polygons[6].cornerCount = 3;              // a triangle
        return id;
    };
    struct State {
        std::vector<Vec3> positions;
        std::vector<int> floors, walls;
        int hit;
        Vec3 probe;
        bool probeHit = false;
    };
    auto run = [&](bool grid) {
        Chara_ReleaseAll();
        map->hitPolygon = -1;
        Collision_IndexUse(grid);
        int ground = groundMake(0);
        std::vector<CHARA_OBJECT*> walkers;
        const float starts[][2] = {{0, 0}, {50, 10}, {-50, -50}, {49.99f, 0.01f}, {-50, 35}, {100, 100},
                                   {-149.9f, -149.9f}, {12.5f, 87.5f}, {75, -25}, {-25, 60}};
        for (auto& s : starts) {
            CHARA_OBJECT* c = Walker(s[0], 2.0f, s[1]);
            c->pushOffset = {0.7f, 0, -0.4f};
            c->slide = (uint8_t)(walkers.size() % 2);
            walkers.push_back(c);
        }
        std::vector<State> states;
        for (int step = 0; step < 60; ++step) {
            if (step == 20) Model3_Get(ground)->positions[0] = {1, 0.2f, 1};       // changed in place
            if (step == 30) Model3_Get(ground)->polygons[10].corners[0].vertex = 3;
            if (step == 40) groundMake(1.0f);                                      // another model
            for (CHARA_OBJECT* c : walkers)
                if (step % 10 == 0) c->pushOffset.x += 0.5f, c->pushOffset.z -= 0.3f;
            Chara_MapCollision(map);
            State st{{}, {}, {}, map->hitPolygon, {}};
            // The current triangle after the step is the last one the step tested.
            const float probeFrom[3] = {1, 20, 2}, probeTo[3] = {3, -20, 1};
            st.probe = {0, 0, 0};
            st.probeHit = Collision_SegmentPlane(probeFrom, probeTo, &st.probe.x);
            for (CHARA_OBJECT* c : walkers) {
                st.positions.push_back(c->position);
                st.floors.push_back(c->floorPolygon);
                st.walls.push_back(c->wallPolygon);
            }
            states.push_back(st);
        }
        Collision_IndexUse(true);
        return states;
    };
    std::vector<State> scan = run(false), grid = run(true);
    ASSERT_EQ(scan.size(), grid.size());
    int floors = 0;
    for (size_t s = 0; s < scan.size(); ++s) {
        SCOPED_TRACE("step " + std::to_string(s));
        ASSERT_EQ(std::memcmp(scan[s].positions.data(), grid[s].positions.data(), scan[s].positions.size() * sizeof(Vec3)), 0);
        EXPECT_EQ(scan[s].floors, grid[s].floors);
        EXPECT_EQ(scan[s].walls, grid[s].walls);
        EXPECT_EQ(scan[s].hit, grid[s].hit);
        EXPECT_EQ(scan[s].probeHit, grid[s].probeHit);
        EXPECT_EQ(std::memcmp(&scan[s].probe, &grid[s].probe, sizeof(Vec3)), 0);
        for (int f : scan[s].floors) floors += f >= 0;
    }
    EXPECT_GT(floors, 100);   // the walkers did stand on the ground
}
