// Model textures (load, paint, pixel table), group UV projection and its seam pass, UV unsharing, the
// colour and polygon limits, subdivision, polygon deletion, automatic skin binding and the pose accessors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "lib/model/mesh_ops.h"
#include "lib/model/model3.h"
#include "lib/model/model_texture.h"
#include "platform/gfx/gfx.h"
#include "platform/gfxx/image_file.h"

namespace {

// Each test starts with no models and the studio flag at 0. The model list, the polygon limit and
// the pixel table are shared by the whole process, so whatever a test changes there has to be
// undone in TearDown or it reaches the next test.
class ModelOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Model3_AllRelease();
        ZQ.StudioFlag = 0;
    }
    void TearDown() override {
        // Freed before the models, because the table keeps a pointer to the model it was read from
        // (TexturePixelsModel).
        TexturePixels_Free();
        Model3_AllRelease();
        // LimitsColourAndUnsharing changes the limit; 65000 is also the highest value the setter
        // accepts.
        Model3_PolygonMaxSet(65000);
    }
};

// A model whose polygons each have corners of their own (vertex i, uv i), all in group 0 and selected.
Model3* MeshMake(const std::vector<Vec3>& positions, const std::vector<int>& corners) {
    Model3* m = Model3_Get(Model3_Create());
    int n = (int)positions.size();
    m->vertexCount = m->uvCount = n;
    // One normal and one colour are enough because every corner made below refers to entry 0 of
    // both.
    m->normalCount = m->colourCount = 1;
    Model3_VertexArraysReserve(m, n);
    for (int i = 0; i < n; ++i) m->positions[i] = positions[i];
    int p = 0;
    // The list is flat: a corner count, then that many vertex indices. {3, 0, 1, 4, 4, 0, 1, 2, 3}
    // is the triangle 0 1 4 followed by the quad 0 1 2 3. The body moves `at` past each record,
    // and an empty list gives a model with vertices but no polygons.
    for (size_t at = 0; at < corners.size(); ++p) {
        Model3_PolygonReserve(m, p + 1);
        // Taken after the reserve and again on each pass, since growing the array can move its
        // elements.
        MODEL3_POLYGON& poly = m->polygons[p];
        poly = MODEL3_POLYGON{};
        poly.cornerCount = (uint8_t)corners[at++];
        for (int c = 0; c < poly.cornerCount; ++c) {
            int v = corners[at++];
            poly.corners[c] = {v, 0, 0, v, 0};
        }
        // Selected: Model3_GroupUvProject skips polygons whose flag is 0.
        poly.flag = 1;
    }
    m->polygonCount = p;
    return m;
}

// A point on the unit circle about the y axis, with the angle given as a fraction of a full turn:
// 0 is +x and 0.25 is +z.
Vec3 OnCircle(float turns, float y) {
    float a = turns * 6.28318f;
    return {std::cos(a), y, std::sin(a)};
}

// Puts a blank texture into a model's slot. The size recorded in the model is passed separately
// from the real one, so a test can make them differ.
GfxTexture* SlotTextureMake(Model3* m, int slot, int width, int height, int recordedW, int recordedH) {
    if (m->textureCount <= slot) {
        m->textures.resize(slot + 1);
        m->textureCount = (int16_t)(slot + 1);
    }
    m->textures[slot].used = 1;
    m->textures[slot].width = recordedW;
    m->textures[slot].height = recordedH;
    MODEL3_RENDER* r = Model3Render_Get(m->id);
    // Has to follow the change of textureCount, so that the render side has an entry for `slot`
    // before it is written below.
    Model3Render_Resize(r);
    GfxTexture* t = nullptr;
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_EQ(Gfx_TextureCreate(nullptr, width, height, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &t), GFX_OK);
    r->textures[slot] = t;
    return t;
}

}  // namespace

TEST_F(ModelOpsTest, PlanarProjectionFitsTheGroupAroundItsCentre) {
    // Corners spanning x 2..6 and y 1..3: width 4, height 2, centre (4, 2).
    Model3* m = MeshMake({{2, 1, 5}, {6, 1, 5}, {6, 3, 7}, {2, 3, 7}, {9, 9, 9}}, {4, 0, 1, 2, 3});
    // Mapping 0 takes x and y. Corner 0 gets u = -0.5 + 4 + 0.5 = 4 and v = 0.5 + 2 + 0.5 = 3.
    // Vertex 4 at (9, 9, 9) belongs to no polygon and must stay out of the bounds; with it the
    // width would be 7 instead of 4.
    m->groups[0].uvMapping = 0;
    Model3_GroupUvProject(m->id, 0);
    EXPECT_FLOAT_EQ(m->uvs[0].u, (2 - 4) / 4.0f + 4 + 0.5f);
    EXPECT_FLOAT_EQ(m->uvs[0].v, -(1 - 2) / 2.0f + 2 + 0.5f);
    EXPECT_FLOAT_EQ(m->uvs[2].u, (6 - 4) / 4.0f + 4 + 0.5f);
    // Scale and offset; mapping 1 takes x and z.
    m->groups[0].uvMapping = 1;
    // The scale divides only the fitted part, and the offset is subtracted from u but added to v.
    // Corner 0 gets u = -0.25 + 4.5 - 0.25 = 4, and from z 5..7 with centre 6, v = 0.5 + 6.5 + 0.5
    // = 7.5.
    m->groups[0].uvScale[0] = 2;
    m->groups[0].uvOffset[0] = 0.25f;
    m->groups[0].uvOffset[1] = 0.5f;
    Model3_GroupUvProject(m->id, 0);
    EXPECT_FLOAT_EQ(m->uvs[0].u, (2 - 4) / 4.0f / 2 + 4 + 0.5f - 0.25f);
    EXPECT_FLOAT_EQ(m->uvs[0].v, -(5 - 6) / 2.0f + 6 + 0.5f + 0.5f);
    // Unselected polygons keep their uvs; mapping 10 writes nothing.
    m->polygons[0].flag = 0;
    // A marker that projection would replace: with mapping 1 this corner's u would become 4.5.
    m->uvs[1] = {7, 7};
    Model3_GroupUvProject(m->id, 0);
    EXPECT_EQ(m->uvs[1].u, 7);
    m->polygons[0].flag = 1;
    m->groups[0].uvMapping = 10;
    Model3_GroupUvProject(m->id, 0);
    EXPECT_EQ(m->uvs[1].u, 7);
}

TEST_F(ModelOpsTest, UnitSquareAndCylinderMappings) {
    Model3* m = MeshMake({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {3, 0, 1, 2});
    m->groups[0].uvMapping = 5;
    Model3_GroupUvProject(m->id, 0);
    const float square[3][2] = {{0, 0}, {1, 0}, {1, 1}};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(m->uvs[c].u, square[c][0]);
        EXPECT_EQ(m->uvs[c].v, square[c][1]);
    }
    // Mapping 5 leaves a triangle a triangle, unlike mapping 3 below, which adds a corner.
    EXPECT_EQ(m->polygons[0].cornerCount, 3);

    // A quad across the seam: u 0.95, 0.05, 0.1, 0.9 become 0.95, 1.05, 1.1, 0.9.
    Model3* c = MeshMake({OnCircle(0.2f, 0), OnCircle(0.3f, 1), OnCircle(0.35f, 2), OnCircle(0.15f, 3)}, {4, 0, 1, 2, 3});
    // Here u is the turn plus 0.75, wrapped into 0..1, so the seam lies at turn 0.25, between
    // corners 0 and 1. Without the seam pass the texture would run backwards from 0.95 to 0.05
    // across the quad; adding 1 to the low values keeps them adjacent.
    c->groups[0].uvMapping = 4;
    Model3_GroupUvProject(c->id, 0);
    EXPECT_NEAR(c->uvs[0].u, 0.95f, 1e-4);
    EXPECT_NEAR(c->uvs[1].u, 1.05f, 1e-4);
    EXPECT_NEAR(c->uvs[2].u, 1.1f, 1e-4);
    EXPECT_NEAR(c->uvs[3].u, 0.9f, 1e-4);
    EXPECT_NEAR(c->uvs[3].v, 0.0f, 1e-6);  // (bmax - y) / height
    EXPECT_NEAR(c->uvs[0].v, 1.0f, 1e-6);

    // Mapping 3: a corner on the axis takes its off-axis neighbour's u; the triangle becomes a quad.
    Model3* t = MeshMake({{1, 0, 0}, {0, 0, 1}, {0, 2, 0}}, {3, 0, 1, 2});
    t->groups[0].uvMapping = 3;
    Model3_GroupUvProject(t->id, 0);
    // The added corner reuses corner 0's uv entry.
    EXPECT_EQ(t->polygons[0].cornerCount, 4);
    EXPECT_EQ(t->polygons[0].corners[3].uv, t->polygons[0].corners[0].uv);
    EXPECT_NEAR(t->uvs[0].u, 0.75f, 1e-4);
    EXPECT_NEAR(t->uvs[2].u, t->uvs[1].u, 1e-6);
    // The corner on the axis gets v = 0 outright; the formula used for corner 0 would give 0.25 at
    // the top.
    EXPECT_EQ(t->uvs[2].v, 0.0f);
    EXPECT_NEAR(t->uvs[0].v, 0.5f * 1.0f + 0.25f, 1e-6);  // (2 - 0) / 2 x 0.5 + 0.25
}

TEST_F(ModelOpsTest, LimitsColourAndUnsharing) {
    // The limit is clamped to 10000..65000, and the vertex limit follows at four vertices for each
    // polygon.
    Model3_PolygonMaxSet(5000);
    EXPECT_EQ(PolygonMax, 10000);
    EXPECT_EQ(VertexMax, 40000);
    Model3_PolygonMaxSet(70000);
    EXPECT_EQ(PolygonMax, 65000);
    EXPECT_EQ(VertexMax, 260000);

    // The quad and the triangle share vertices 1 and 2, and with them uvs 1 and 2, so five uvs
    // serve seven corners.
    Model3* m = MeshMake({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}}, {4, 0, 1, 2, 3, 3, 1, 4, 2});
    EXPECT_TRUE(Model3_ColorSet(m, -5, 128, 300, 255));
    EXPECT_EQ(m->colour.r, 0);
    EXPECT_EQ(m->colour.g, 128);
    EXPECT_EQ(m->colour.b, 255);
    EXPECT_FALSE(Model3_ColorSet(nullptr, 0, 0, 0, 0));

    // Each uv has a value of its own, so a copy shows which entry it came from.
    for (int i = 0; i < 5; ++i) m->uvs[i] = {(float)i, -(float)i};
    ASSERT_TRUE(Model3_UvUnshare(m));
    EXPECT_EQ(m->uvCount, 7);
    // The old uv index of each corner, in polygon order. New entry 4, the triangle's first corner,
    // must hold the value of old uv 1.
    int expect[7] = {0, 1, 2, 3, 1, 4, 2};
    int k = 0;
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < m->polygons[p].cornerCount; ++c, ++k) {
            EXPECT_EQ(m->polygons[p].corners[c].uv, k);
            EXPECT_EQ(m->uvs[k].u, (float)expect[k]);
        }
    EXPECT_GE(m->uvs.size(), (size_t)VertexMax);
}

TEST_F(ModelOpsTest, SubdivisionSplitsQuadsOnly) {
    // The quad stands between two triangles, so removing it has to move the last triangle from
    // index 2 to index 1, with the new quads following from index 2.
    Model3* m = MeshMake({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {5, 5, 5}}, {3, 0, 1, 4, 4, 0, 1, 2, 3, 3, 1, 2, 4});
    m->polygons[1].group = 0;
    for (int i = 0; i < 5; ++i) m->uvs[i] = {(float)(i % 2), (float)(i / 2)};
    ASSERT_TRUE(Model3_Subdivide(m, false));
    EXPECT_EQ(m->polygonCount, 6);  // two triangles and four new quads
    EXPECT_EQ(m->polygons[0].cornerCount, 3);
    EXPECT_EQ(m->polygons[1].cornerCount, 3);
    // Four quads of four corners each add 16 entries; the new quads share no vertices, not even
    // the centre.
    EXPECT_EQ(m->vertexCount, 5 + 16);
    EXPECT_EQ(m->uvCount, 5 + 16);
    EXPECT_EQ(m->normalCount, 1 + 16);
    EXPECT_EQ(m->colourCount, 1 + 16);
    // The first new quad: corner 0, the midpoint towards corner 1, the centre, the midpoint from corner 3.
    const MODEL3_POLYGON& q = m->polygons[2];
    EXPECT_EQ(q.cornerCount, 4);
    Vec3 expect[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int c = 0; c < 4; ++c) {
        const Vec3& p = m->positions[q.corners[c].vertex];
        EXPECT_EQ(p.x, expect[c].x);
        EXPECT_EQ(p.y, expect[c].y);
    }
    EXPECT_TRUE(Model3_PolygonDelete(m, 0));
    EXPECT_EQ(m->polygonCount, 5);
    // Five polygons are left, so index 5 is the first one past the end.
    EXPECT_FALSE(Model3_PolygonDelete(m, 5));
    char reason[128];
    EXPECT_TRUE(Model3_Validate(m, reason, sizeof reason)) << reason;
}

TEST_F(ModelOpsTest, AutomaticVerticesBindToTheNearestBoneCentre) {
    Model3* m = MeshMake({{0, 2.1f, 0}, {0, 2.1f, 0}, {9, 9, 9}}, {});
    m->boneCount = 4;
    m->bones[1].position = {0, 1, 0};
    m->bones[2].parent = 1, m->bones[2].position = {0, -1, 0};  // rest (0, 0, 0)
    m->bones[3].parent = 1, m->bones[3].position = {0, 1, 0};   // rest (0, 2, 0)
    // The last field marks a vertex as automatic; only such vertices are bound again.
    m->skin[0] = {0, 0, 0, 1};
    m->skin[1] = {2, 1, 0.3f, 0};
    m->skin[2] = {0, 0, 0, 1};
    ASSERT_TRUE(Model3_BonePositionsStore(m));
    EXPECT_FLOAT_EQ(m->boneCentres[1].y, 1.0f);  // its own and its two children's rest positions
    EXPECT_EQ(m->boneCentreCounts[1], 3);
    // Bone 3 has no children, so its centre is its rest position (0, 2, 0), 0.1 from the vertex;
    // bone 1's centre is 1.1 away.
    EXPECT_EQ(m->skin[0].bone1, 3);
    EXPECT_EQ(m->skin[0].weight, 1.0f);
    EXPECT_EQ(m->skin[1].bone1, 2);  // not automatic: kept
    EXPECT_EQ(m->skin[1].weight, 0.3f);
    // Ties keep the lower bone; with fewer than two bones everything goes to bone 1.
    m->boneCount = 3;
    // Bones 1 and 2 now both rest at (0, 1, 0), exactly where vertex 0 is put, so both distances
    // are 0. Bone 3 falls outside the count and no longer pulls on bone 1's centre.
    m->bones[2].parent = 0, m->bones[2].position = {0, 1, 0};
    m->positions[0] = {0, 1, 0};
    Model3_BonePositionsStore(m);
    EXPECT_EQ(m->skin[0].bone1, 1);
    m->boneCount = 1;
    Model3_BonePositionsStore(m);
    EXPECT_EQ(m->skin[2].bone1, 1);
    EXPECT_FALSE(Model3_BonePositionsStore(nullptr));
}

TEST_F(ModelOpsTest, PaintingAndThePixelTable) {
    Model3* m = Model3_Get(Model3_Create());
    GfxTexture* t = SlotTextureMake(m, 1, 64, 32, 64, 32);
    // Coordinates wrap: u 1.25 is 0.25, or x 16 of 64, and v -0.5 is 0.5, or y 16 of 32. A size of
    // 5 centred there covers 14..18 both ways.
    Model3_TexturePaint(m, 1, 5, 1.25f, -0.5f, 10, 20, 30);
    GfxLockedRect lr;
    ASSERT_EQ(Gfx_TextureLock(t, 0, &lr, nullptr, 0), GFX_OK);
    int painted = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t* p = (const uint8_t*)lr.bits + y * lr.pitch + x * 4;
            bool inside = x >= 14 && x < 19 && y >= 14 && y < 19;
            if (inside) {
                EXPECT_TRUE(p[0] == 30 && p[1] == 20 && p[2] == 10 && p[3] == 255) << x << "," << y;
            }
            // Counted over the whole texture, so that a write outside the square would show.
            painted += p[3] == 255;
        }
    Gfx_TextureUnlock(t, 0);
    EXPECT_EQ(painted, 25);
    Model3_TexturePaint(m, 0, 5, 0, 0, 1, 1, 1);  // no texture: nothing
    Model3_TexturePaint(m, 1, 3, INFINITY, 0, 1, 1, 1);

    // A 256 x 256 texture recorded as 128 x 128: each block pixel holds the last texel mapped to it.
    GfxTexture* big = SlotTextureMake(m, 2, 256, 256, 128, 128);
    ASSERT_EQ(Gfx_TextureLock(big, 0, &lr, nullptr, 0), GFX_OK);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = (uint8_t*)lr.bits + y * lr.pitch + x * 4;
            // Each texel stores its own x and y, so a value in the table tells which texel it was
            // read from.
            p[0] = (uint8_t)x, p[1] = (uint8_t)y, p[2] = 7, p[3] = 200;
        }
    Gfx_TextureUnlock(big, 0);
    Model3_TexturePixelsRead(m->id);
    EXPECT_EQ(TexturePixelsModel, m);
    int w = 0, h = 0;
    TexturePixelSizeGet(2, &w, &h);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 128);
    for (int by : {0, 5, 127})
        for (int bx : {0, 9, 127}) {
            // Block pixel 9 covers texels 18 and 19 and keeps 19, hence 2 * bx + 1. The table has
            // red in the low byte and blue in bits 16 to 23, the reverse of the texture's order,
            // so x appears in the higher position.
            uint32_t want = 200u << 24 | (uint32_t)(2 * bx + 1) << 16 | (uint32_t)(2 * by + 1) << 8 | 7u;
            EXPECT_EQ(TexturePixelGet(2, by * 128 + bx), want);
        }
    EXPECT_EQ(TexturePixelGet(2, 128 * 128), 0u);  // past the block
    EXPECT_EQ(TexturePixelGet(0, 0), 0u);          // no texture
    EXPECT_EQ(TexturePixelGet2(2, 0), TexturePixelGet(2, 0));
}

TEST_F(ModelOpsTest, TextureLoadRecordsTheImageSize) {
    char tmpl[] = "/tmp/zq_modeltex_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::vector<uint8_t> pixels(5 * 3 * 4, 128);
    ASSERT_TRUE(Gfxx_BmpSave((dir + "/tex.bmp").c_str(), pixels.data(), 5, 3));
    Model3* m = Model3_Get(Model3_Create());
    Model3_TextureLoad(m->id, 0, (dir + "/tex.bmp").c_str());
    EXPECT_NE(Model3Render_Get(m->id)->textures[0], nullptr);
    // The recorded size is that of the image, whatever size the texture itself was given.
    EXPECT_EQ(m->textures[0].width, 5);
    EXPECT_EQ(m->textures[0].height, 3);
    Model3_TextureLoad(m->id, 7, (dir + "/tex.bmp").c_str());  // beyond the slots: nothing
    std::filesystem::remove_all(dir);
}

TEST_F(ModelOpsTest, PoseAccessorsStayInsideThePoseList) {
    Model3* m = Model3_Get(Model3_Create());
    float matrix[16];
    for (int i = 0; i < 16; ++i) matrix[i] = (float)i;
    Model3_BoneMatrixSet(m->id, 1, matrix);
    Mat4 out;
    Model3_BoneMatrixGet(&out, m->id, 1);
    EXPECT_EQ(out.m[3][2], 14.0f);
    Model3_BoneMatrixSet(m->id, 500, matrix);
    // `out` still holds the matrix read before, so the 0 below shows that a bone past the list
    // clears the result instead of leaving it alone.
    Model3_BoneMatrixGet(&out, m->id, 500);
    EXPECT_EQ(out.m[3][2], 0.0f);
    Model3_BoneRotationGet(&out, 99, 0);
    EXPECT_EQ(out.m[0][0], 0.0f);
    Quat q;
    Model3_BoneVectorGet(&q, m->id, 0);
    // With w at 0 this is not the identity rotation: no pose has been built for this model.
    EXPECT_EQ(q.w, 0.0f);
}
