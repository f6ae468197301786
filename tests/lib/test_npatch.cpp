// Curved-surface tessellation: the tables start-up builds, the grid counts and flatness per level, a
// curved patch against hand-computed points, the bake of model 0 and its limits, and a display-style-5
// group drawn through the software path.
#include <cmath>
#include <vector>

#include "lib/model/npatch.h"
#include "tests/lib/scene3d_fixture.h"

namespace {

NPATCH_CORNER Corner(float x, float y, float z, float nx, float ny, float nz, int r = 255) {
    return NPATCH_CORNER{x, y, z, nx, ny, nz, r, 255, 255, 255, 10, 20, 30, x, y};
}

float CrossZ(const MODEL3_DRAW_VERTEX* t) {
    return (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x);
}

// Model 0 as the studio holds it: `triangles` copies of one triangle, or one square quad.
Model3* ModelZero() {
    Model3* m = Model3_Get(0);
    if (!m) {
        int id = Model3_Create();
        m = Model3_Get(id);
    }
    return m;
}

void Triangles(Model3* m, int triangles) {
    Model3_VertexArraysReserve(m, 3);
    m->vertexCount = 3;
    m->positions[0] = {0, 0, 0}, m->positions[1] = {1, 0, 0}, m->positions[2] = {0, 1, 0};
    m->normalCount = 1;
    m->normals[0] = {0, 0, 1};
    Model3_PolygonReserve(m, triangles);
    m->polygonCount = triangles;
    for (int i = 0; i < triangles; ++i) {
        MODEL3_POLYGON& p = m->polygons[(size_t)i];
        p = MODEL3_POLYGON{};
        p.cornerCount = 3;
        for (int c = 0; c < 3; ++c) p.corners[c] = {c, 0, 0, 0, 0};
    }
}

}  // namespace

TEST_F(Scene3DTest, NpatchTablesAreBuiltOnceAtStartUp) {
    ASSERT_TRUE(Npatch_TablesReady());
    EXPECT_FALSE(Npatch_TableInit());
    for (int i = kNpatchFirstTable; i <= kNpatchLastTable; ++i) {
        int entries = 0, count = 0;
        const float* w = Npatch_WeightTable(i, &entries);
        const uint16_t* x = Npatch_IndexTable(i, &count);
        ASSERT_TRUE(w && x) << i;
        EXPECT_EQ(entries, i * (i + 1) / 2 - 3) << i;
        EXPECT_EQ(count, 3 * (i - 1) * (i - 1)) << i;
        for (int k = 0; k < count; ++k) ASSERT_LT(x[k], i * (i + 1) / 2) << i;
        for (int e = 0; e < entries; ++e) {
            const float* q = w + e * kNpatchWeightFloats;
            float sum = 0;
            for (int k = 0; k < 10; ++k) sum += q[k];
            EXPECT_NEAR(sum, 1.0f, 1e-5f) << i << " entry " << e;
        }
    }
    EXPECT_EQ(Npatch_WeightTable(2, nullptr), nullptr);
    EXPECT_EQ(Npatch_IndexTable(15, nullptr), nullptr);
    // Level 1: six grid points (second corner, two edge midpoints, first corner, midpoint, third corner).
    int count = 0;
    const uint16_t* x = Npatch_IndexTable(3, &count);
    std::vector<int> got(x, x + count);
    EXPECT_EQ(got, (std::vector<int>{1, 0, 2, 3, 1, 4, 4, 1, 2, 4, 2, 5}));
}

TEST_F(Scene3DTest, NpatchFlatTriangleStaysFlatAtEveryLevel) {
    struct Case { int level, triangles; } cases[] = {{-3, 4}, {0, 4}, {1, 4}, {2, 9}, {4, 25}, {8, 81}, {100, 81}};
    NPATCH_CORNER a = Corner(0, 0, 0, 0, 0, 1), b = Corner(2, 0, 0, 0, 0, 1), c = Corner(0, 2, 0, 0, 0, 1);
    for (const Case& k : cases) {
        MODEL3_DRAW_VERTEX out[kNpatchMaxVertices];
        int n = Npatch_Tessellate(a, b, c, k.level, out, kNpatchMaxVertices);
        ASSERT_EQ(n, 3 * k.triangles) << k.level;
        float area = 0;
        for (int t = 0; t < n; t += 3) {
            for (int j = 0; j < 3; ++j) EXPECT_EQ(out[t + j].z, 0.0f) << k.level;
            float z = CrossZ(out + t);
            EXPECT_GT(z, 0.0f) << "winding, level " << k.level << " triangle " << t / 3;
            area += z / 2;
        }
        EXPECT_NEAR(area, 2.0f, 1e-4f) << "the small triangles tile the source one, level " << k.level;
    }
    // Level 1: the midpoints lie on the edges.
    MODEL3_DRAW_VERTEX out[12];
    ASSERT_EQ(Npatch_Tessellate(a, b, c, 1, out, 12), 12);
    EXPECT_FLOAT_EQ(out[0].x, 1.0f); EXPECT_FLOAT_EQ(out[0].y, 0.0f);   // first-second edge
    EXPECT_FLOAT_EQ(out[2].x, 1.0f); EXPECT_FLOAT_EQ(out[2].y, 1.0f);   // second-third edge
    EXPECT_FLOAT_EQ(out[5].x, 0.0f); EXPECT_FLOAT_EQ(out[5].y, 1.0f);   // first-third edge
    // Too little room writes nothing.
    EXPECT_EQ(Npatch_Tessellate(a, b, c, 1, out, 11), 0);
}

TEST_F(Scene3DTest, NpatchCurvedPatchMatchesHandComputedPoints) {
    // Corner normals leaning outwards along x bulge the patch: with w_12 = w_21 = -0.6 the control points
    // b210 = (0.21333, 0, 0.16) and b120 = (0.78667, 0, 0.16) put the midpoint of the first edge at
    // (P1 + 3 b210 + 3 b120 + P2) / 8 = (0.5, 0, 0.12); the second edge's midpoint, with b021 =
    // (0.78667, 0.33333, 0.16) and b012 = (0.33333, 0.66667, 0), is (0.545, 0.5, 0.06).
    NPATCH_CORNER p1 = Corner(0, 0, 0, -0.6f, 0, 0.8f, 0), p2 = Corner(1, 0, 0, 0.6f, 0, 0.8f, 255),
                  p3 = Corner(0, 1, 0, 0, 0, 1, 255);
    MODEL3_DRAW_VERTEX out[12];
    ASSERT_EQ(Npatch_Tessellate(p1, p2, p3, 1, out, 12), 12);
    const MODEL3_DRAW_VERTEX& m12 = out[0];
    EXPECT_NEAR(m12.x, 0.5f, 1e-6f); EXPECT_NEAR(m12.y, 0.0f, 1e-6f); EXPECT_NEAR(m12.z, 0.12f, 1e-6f);
    // Normal and colours are linear and the normal is not normalised.
    EXPECT_NEAR(m12.nx, 0.0f, 1e-6f); EXPECT_NEAR(m12.nz, 0.8f, 1e-6f);
    EXPECT_EQ(m12.diffuse, 0xFF7FFFFFu);                 // red 127.5 truncated
    EXPECT_EQ(m12.specular, 0x000A141Eu);                // the first corner's, alpha 0
    EXPECT_FLOAT_EQ(m12.u, 0.5f);
    const MODEL3_DRAW_VERTEX& m23 = out[2];
    EXPECT_NEAR(m23.x, 0.545f, 1e-6f); EXPECT_NEAR(m23.y, 0.5f, 1e-6f); EXPECT_NEAR(m23.z, 0.06f, 1e-6f);
    // The corners are the source vertices themselves.
    EXPECT_EQ(out[1].x, 1.0f); EXPECT_EQ(out[1].nz, 0.8f); EXPECT_EQ(out[1].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(out[3].x, 0.0f); EXPECT_EQ(out[3].diffuse, 0xFF00FFFFu);
}

TEST_F(Scene3DTest, NpatchBakesModelZeroAndApplies) {
    Model3* m = ModelZero();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->id, 0);
    Triangles(m, 1);
    // One quad, with a corner index that points nowhere: read as the origin, never past the array.
    m->vertexCount = 4;
    Model3_VertexArraysReserve(m, 4);
    m->positions[3] = {1, 1, 0};
    m->polygons[0].cornerCount = 4;
    m->polygons[0].corners[3] = {3, 99999, 0, 99999, 0};
    m->divisionCount = 4;
    m->groups[0].colour = {1, 2, 3, 4};
    ASSERT_TRUE(Npatch_Build());
    Model3* s = Model3_Get(Npatch_ScratchModel());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->polygonCount, 2 * 25);
    EXPECT_EQ(s->vertexCount, 150);
    EXPECT_EQ(s->normalCount, 150);
    for (int i = 0; i < s->vertexCount; ++i) EXPECT_EQ(s->positions[(size_t)i].z, 0.0f);
    for (int i = 0; i < s->polygonCount; ++i) {
        const MODEL3_POLYGON& p = s->polygons[(size_t)i];
        ASSERT_EQ(p.cornerCount, 3);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(p.corners[c].vertex, 3 * i + c);
    }
    // A second bake reuses the scratch model from a clean start.
    int scratch = Npatch_ScratchModel();
    ASSERT_TRUE(Npatch_Build());
    EXPECT_EQ(Npatch_ScratchModel(), scratch);
    EXPECT_EQ(Model3_Get(scratch)->polygonCount, 50);

    ASSERT_TRUE(Npatch_Apply());
    EXPECT_EQ(m->polygonCount, 50);
    EXPECT_EQ(m->vertexCount, 150);
    EXPECT_FLOAT_EQ(m->groups[0].colour.a, 4.0f) << "materials survive the bake";
}

TEST_F(Scene3DTest, NpatchBakePastTheScratchLimitsChangesNothing) {
    Model3* m = ModelZero();
    ASSERT_NE(m, nullptr);
    // 1100 triangles at level 8 need 267300 vertices and 89100 polygons.
    Triangles(m, 1100);
    m->divisionCount = 8;
    EXPECT_FALSE(Npatch_Build());
    Model3* s = Model3_Get(Npatch_ScratchModel());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->polygonCount, 0);
    EXPECT_EQ(s->vertexCount, 0);
    EXPECT_FALSE(Npatch_Apply());
    EXPECT_EQ(m->polygonCount, 1100);
    EXPECT_EQ(m->vertexCount, 3);
    // At the most triangles the polygon limit takes (802 x 81 polygons) the bake goes through.
    Triangles(m, 65000 / 81);
    EXPECT_TRUE(Npatch_Build());
    EXPECT_EQ(Model3_Get(Npatch_ScratchModel())->polygonCount, 802 * 81);
    Triangles(m, 65000 / 81 + 1);
    EXPECT_FALSE(Npatch_Build());
}

TEST_F(Scene3DTest, NpatchGroupOfStyleFiveIsDrawnCurved) {
    // Corner normals leaning out along the diagonals bulge every outer edge of the 4 x 4 square outwards
    // in its own plane: the top edge's midpoint moves from y = 2 to y = 2.5. The diagonal stays straight.
    int id = SquareMake(4, 0xFFFF0000);
    Model3* m = Model3_Get(id);
    const float s = 0.70710678f;
    m->normalCount = 4;
    m->normals[0] = {-s, s, 0}, m->normals[1] = {s, s, 0}, m->normals[2] = {s, -s, 0}, m->normals[3] = {-s, -s, 0};
    for (int c = 0; c < 4; ++c) m->polygons[0].corners[c].normal = c;
    Place(id, 0, 0, 0);
    int x, y;
    struct Case { int style, level; uint32_t bulge; } cases[] = {{4, 4, 0u}, {5, 1, 0xFF0000u}, {5, 4, 0xFF0000u},
                                                                 {5, 8, 0xFF0000u}};
    for (const Case& c : cases) {
        m->groups[0].displayStyle = c.style;
        m->divisionCount = (int16_t)c.level;
        Frame();
        Project(0, 0, 0, &x, &y);
        EXPECT_EQ(Pixel(x, y), 0xFF0000u) << c.style << " " << c.level;
        Project(0, 2.3f, 0, &x, &y);
        EXPECT_EQ(Pixel(x, y), c.bulge) << c.style << " " << c.level;
        Project(2.3f, 0, 0, &x, &y);
        EXPECT_EQ(Pixel(x, y), c.bulge) << c.style << " " << c.level;
        Project(0, 2.7f, 0, &x, &y);
        EXPECT_EQ(Pixel(x, y), 0u) << c.style << " " << c.level;
    }
}
