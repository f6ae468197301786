// Skinning of vertices by one or two bones, the repair of bad bindings, normals (recomputed, rotated,
// the mirror plane, the rebuilt normal list), vertex merging and the displaced copy of render kind 8.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "lib/core/camera.h"
#include "lib/model/displacement.h"
#include "lib/model/model3.h"
#include "lib/model/skinning.h"
#include "platform/gfx/gfx.h"

namespace {

class SkinningTest : public ::testing::Test {
protected:
    void SetUp() override {
        Model3_AllRelease();
        ZQ.StudioFlag = 0;
    }
    void TearDown() override { Model3_AllRelease(); }
};

// A model whose polygons name their vertices by the given indices (uv index = vertex index, one colour).
Model3* MeshMake(const std::vector<Vec3>& positions, const std::vector<std::vector<int>>& polygons) {
    Model3* m = Model3_Get(Model3_Create());
    int n = (int)positions.size();
    Model3_VertexArraysReserve(m, n);
    m->vertexCount = m->uvCount = m->normalCount = n;
    m->colourCount = 1;
    m->colours[0] = {255, 255, 255, 255};
    for (int i = 0; i < n; ++i) {
        m->positions[i] = positions[i];
        m->skin[i] = {0, 0, 1.0f, 0};
    }
    Model3_PolygonReserve(m, (int)polygons.size());
    for (size_t p = 0; p < polygons.size(); ++p) {
        MODEL3_POLYGON& poly = m->polygons[p];
        poly = MODEL3_POLYGON{};
        poly.cornerCount = (uint8_t)polygons[p].size();
        for (size_t c = 0; c < polygons[p].size(); ++c) {
            int v = polygons[p][c];
            poly.corners[c] = {v, v, 0, v, 0};
        }
    }
    m->polygonCount = (int)polygons.size();
    Model3_RenderKindSet(m, 0);
    return m;
}

// Gives the model `bones` bones with identity poses.
MODEL3_RENDER* PosesMake(Model3* m, int bones) {
    m->boneCount = bones;
    MODEL3_RENDER* r = Model3Render_Get(m->id);
    Model3Render_Resize(r);
    for (auto& p : r->poses) {
        Matrix_Identity(&p.rest);
        Matrix_Identity(&p.animated);
    }
    return r;
}

void ExpectVec(const Vec3& a, float x, float y, float z) {
    EXPECT_NEAR(a.x, x, 1e-5);
    EXPECT_NEAR(a.y, y, 1e-5);
    EXPECT_NEAR(a.z, z, 1e-5);
}

}  // namespace

TEST_F(SkinningTest, AVertexFollowsOneBoneOrTwoMixedByItsWeight) {
    // Bone 3 rests at (1, 0, 0) and moves up by 10; bone 5 rests at the origin and doubles.
    Model3* m = MeshMake({{2, 1, 0}}, {});
    m->animate = 1;
    MODEL3_RENDER* r = PosesMake(m, 12);
    Matrix_Translation(&r->poses[3].rest, 1, 0, 0);
    Matrix_Translation(&r->poses[3].animated, 0, 10, 0);
    Matrix_Scaling(&r->poses[5].animated, 2, 2, 2);
    struct Case {
        const char* what;
        MODEL3_VERTEX_SKIN skin;
        Vec3 expected;
        float storedWeight;
        int storedBone1;
    };
    // Bone 3 alone: (2,1,0) - (1,0,0) + (0,10,0) = (1, 11, 0); bone 5 alone: (4, 2, 0).
    const Case cases[] = {
        {"a quarter of bone 3, three quarters of bone 5", {3, 5, 0.25f, 0}, {3.25f, 4.25f, 0}, 0.25f, 3},
        {"weight 0: bone 1 alone", {3, 5, 0.0f, 0}, {1, 11, 0}, 0.0f, 3},
        {"weight 1: bone 1 alone", {3, 5, 1.0f, 0}, {1, 11, 0}, 1.0f, 3},
        {"weight -0.5 is stored as 0", {5, 3, -0.5f, 0}, {4, 2, 0}, 0.0f, 5},
        {"weight 1.5 is stored as 1", {5, 3, 1.5f, 0}, {4, 2, 0}, 1.0f, 5},
        {"bone 40 of 12 becomes bone 0", {40, 3, 1.0f, 0}, {2, 1, 0}, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m->skin[0] = c.skin;
        ASSERT_TRUE(Model3_Skin(m, m->id));
        ExpectVec(m->skinnedPositions[0], c.expected.x, c.expected.y, c.expected.z);
        EXPECT_EQ(m->skin[0].weight, c.storedWeight);
        EXPECT_EQ(m->skin[0].bone1, c.storedBone1);
    }
}

// The whole-model loop gives every vertex, to the last bit, what skinning it alone gives, with the same
// repairs written back; also when some bones have no pose entry and when the model has no bones.
TEST_F(SkinningTest, TheWholeModelSkinsEachVertexAsThePointSkinDoes) {
    const int n = 3000;
    std::vector<Vec3> rest(n);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-50, 50);
    for (Vec3& v : rest) v = {coord(rng), coord(rng), coord(rng)};
    rest[1] = {-0.0f, 0.0f, -0.0f};
    const float weights[] = {-0.5f, 0.0f, -0.0f, 0.3f, 0.7f, 1.0f, 1.5f, std::nanf(""), 1e-30f, 0.99999994f};
    struct Setup {
        const char* what;
        int bones, poses;
    } setups[] = {{"every bone posed", 12, 12}, {"bones without poses", 12, 5}, {"no bones", 0, 1}};
    for (const Setup& setup : setups) {
        SCOPED_TRACE(setup.what);
        Model3* m = MeshMake(rest, {});
        m->animate = 1;
        m->autoNormal = 0;
        MODEL3_RENDER* r = PosesMake(m, setup.bones);
        r->poses.resize((size_t)setup.poses);
        for (MODEL3_BONE_POSE& p : r->poses)
            for (int i = 0; i < 4; ++i)
                for (int k = 0; k < 4; ++k) p.animated.m[i][k] = coord(rng) * 0.05f, p.rest.m[i][k] = coord(rng);
        for (int v = 0; v < n; ++v)
            m->skin[v] = {(uint8_t)(rng() % 20), (uint8_t)(rng() % 20), weights[rng() % 10], 0};
        std::vector<MODEL3_VERTEX_SKIN> skin(m->skin.begin(), m->skin.begin() + n);
        std::vector<Vec3> expect(n);
        for (int v = 0; v < n; ++v) expect[v] = Model3_SkinPoint(r, setup.bones, &skin[v], rest[v], true);
        ASSERT_TRUE(Model3_Skin(m, m->id));
        for (int v = 0; v < n; ++v) {
            ASSERT_EQ(std::memcmp(&m->skinnedPositions[v], &expect[v], sizeof(Vec3)), 0) << "vertex " << v;
            ASSERT_EQ(m->skin[v].bone1, skin[v].bone1) << "vertex " << v;
            ASSERT_EQ(m->skin[v].bone2, skin[v].bone2) << "vertex " << v;
            ASSERT_EQ(std::memcmp(&m->skin[v].weight, &skin[v].weight, sizeof(float)), 0) << "vertex " << v;
        }
        Model3_Release(m->id);
    }
}

TEST_F(SkinningTest, AModelThatIsNotAnimatedKeepsItsRestGeometry) {
    Model3* m = MeshMake({{2, 1, 0}}, {});
    MODEL3_RENDER* r = PosesMake(m, 2);
    Matrix_Translation(&r->poses[1].animated, 0, 10, 0);
    m->skin[0] = {40, 0, 1.0f, 0};
    m->skinnedPositions[0] = {7, 7, 7};
    EXPECT_FALSE(Model3_Skin(m, m->id));
    ExpectVec(m->skinnedPositions[0], 7, 7, 7);
    EXPECT_EQ(m->skin[0].bone1, 40);
    EXPECT_FALSE(Model3_Skin(nullptr, 0));
}

TEST_F(SkinningTest, NormalsFollowTheSkinnedSurfaceOrRotateWithTheBone) {
    // One triangle in the x/y plane, bound to bone 1, which turns it 90 degrees about y.
    Model3* m = MeshMake({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}});
    m->animate = 1;
    MODEL3_RENDER* r = PosesMake(m, 2);
    Vec3 axis = {0, 1, 0};
    Quat q;
    Quaternion_FromAxisAngle(&q, &axis, 90);
    Quaternion_ToMatrix(&r->poses[1].animated, &q);
    for (int v = 0; v < 3; ++v) {
        m->skin[v] = {1, 0, 1.0f, 0};
        m->normals[v] = {0, 0, 1};
    }
    Vec3 z = {0, 0, 1}, turned;
    Vec3_Transform(&turned, &z, &r->poses[1].animated);
    Model3_NormalModeSet(m, 0);
    ASSERT_TRUE(Model3_Skin(m, m->id));
    for (int v = 0; v < 3; ++v) ExpectVec(m->skinnedNormals[v], turned.x, turned.y, turned.z);
    ExpectVec(m->polygons[0].faceNormal, turned.x, turned.y, turned.z);
    // Mode 1 rotates the model's normals by the bone without its translation.
    Matrix_Multiply(&r->poses[1].animated, &r->poses[1].animated, Matrix_Translation(&r->poses[0].rest, 5, 5, 5));
    Matrix_Identity(&r->poses[0].rest);
    m->normals[1] = {0, 2, 0};
    Model3_NormalModeSet(m, 1);
    ASSERT_TRUE(Model3_Skin(m, m->id));
    ExpectVec(m->skinnedNormals[0], turned.x, turned.y, turned.z);
    ExpectVec(m->skinnedNormals[1], 0, 2, 0);  // not normalised
    // Without automatic normals they stay as they were.
    m->skinnedNormals[0] = {9, 9, 9};
    Model3_NormalAutoSet(m, 0);
    ASSERT_TRUE(Model3_Skin(m, m->id));
    ExpectVec(m->skinnedNormals[0], 9, 9, 9);
}

TEST_F(SkinningTest, NormalCalcOfAKnownMesh) {
    // Triangle A faces +z, triangle B faces +x; they share vertex 0. Triangle C is degenerate.
    Model3* m = MeshMake({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {3, 3, 3}},
                         {{0, 1, 2}, {0, 3, 4}, {5, 5, 5}, {1, 2}});
    ASSERT_TRUE(Model3_NormalCalc(m));
    ExpectVec(m->polygons[0].faceNormal, 0, 0, 1);
    ExpectVec(m->polygons[1].faceNormal, 1, 0, 0);
    ExpectVec(m->polygons[2].faceNormal, 0, 0, 1);
    ExpectVec(m->polygons[3].faceNormal, 0, 0, 0);  // a line gets none
    const float h = std::sqrt(0.5f);
    ExpectVec(m->skinnedNormals[0], h, 0, h);
    ExpectVec(m->skinnedNormals[1], 0, 0, 1);
    ExpectVec(m->skinnedNormals[4], 1, 0, 0);
    // Outside the editing modes the normal list is left alone.
    EXPECT_EQ(m->normalCount, 6);
    // On the mirror plane a mirrored group's vertex takes no x: vertex 0 (x = 0) keeps only +z.
    m->groups[0].mirror = 1;
    Model3_NormalCalc(m);
    ExpectVec(m->skinnedNormals[0], 0, 0, 1);
    ExpectVec(m->skinnedNormals[1], 0, 0, 1);
    EXPECT_FALSE(Model3_NormalCalc(nullptr));
}

TEST_F(SkinningTest, NormalCalcRebuildsTheNormalListForTheDisplacedKind) {
    // A flat quad split into two triangles: every corner has the normal (0, 0, 1), stored once.
    Model3* m = MeshMake({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {5, 0, 1}, {5, 1, 0}},
                         {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}});
    m->renderKind = 8;
    ASSERT_TRUE(Model3_NormalCalc(m));
    ASSERT_EQ(m->normalCount, 2);
    ExpectVec(m->normals[0], 0, 0, 1);
    ExpectVec(m->normals[1], 1, 0, 0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(m->polygons[0].corners[c].normal, 0);
        EXPECT_EQ(m->polygons[1].corners[c].normal, 0);
        EXPECT_EQ(m->polygons[2].corners[c].normal, 1);
    }
}

TEST_F(SkinningTest, VertexMergeJoinsDuplicatePositionsColoursAndUvs) {
    // Two quads side by side whose shared edge is stored twice (vertices 4 and 5 equal 1 and 2).
    Model3* m = MeshMake({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                         {{0, 1, 2, 3}, {4, 6, 7, 5}});
    for (int v = 0; v < 8; ++v) {
        m->skin[v] = {(uint8_t)v, 0, 1.0f, 0};
        m->uvs[v] = {v < 4 ? 0.0f : 0.5f, 0.0f};  // two distinct uvs
    }
    m->colourCount = 3;
    m->colours[1] = m->colours[0];
    m->colours[2] = {1, 2, 3, 4};
    m->polygons[1].corners[0].colour = 1;
    m->polygons[1].corners[1].colour = 2;
    ASSERT_TRUE(Model3_VertexMerge(m));
    EXPECT_EQ(m->vertexCount, 6);
    EXPECT_EQ(m->colourCount, 2);
    EXPECT_EQ(m->uvCount, 2);
    const MODEL3_POLYGON &a = m->polygons[0], &b = m->polygons[1];
    EXPECT_EQ(b.corners[0].vertex, a.corners[1].vertex);
    EXPECT_EQ(b.corners[3].vertex, a.corners[2].vertex);
    ExpectVec(m->positions[b.corners[1].vertex], 2, 0, 0);
    // A merged position keeps the binding of the first corner that stored it.
    EXPECT_EQ(m->skin[a.corners[1].vertex].bone1, 1);
    EXPECT_EQ(m->skin[b.corners[1].vertex].bone1, 6);
    EXPECT_EQ(b.corners[0].colour, 0);
    EXPECT_EQ(b.corners[1].colour, 1);
    EXPECT_EQ(b.corners[0].uv, 1);
    EXPECT_EQ(b.corners[1].normal, 6);  // normal indices are not touched
    ExpectVec(m->skinnedNormals[a.corners[1].vertex], 0, 0, 1);
    EXPECT_FALSE(Model3_VertexMerge(nullptr));
}

namespace {

// A unit quad facing +z with uvs at its corners, a 4 x 4 displacement texture in slot 1 of group 0.
int DisplacedModelMake(int divisions, GfxTexture** texture) {
    Model3* m = MeshMake({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    const MODEL3_UV uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int v = 0; v < 4; ++v) m->uvs[v] = uvs[v];
    m->divisionCount = (int16_t)divisions;
    m->renderKind = 8;
    m->groups[0].displacementMap = 1;
    m->groups[0].displacementTexture = 1;
    m->groups[0].displacementHeight = 1.0f;
    m->textures.resize(2);
    m->textureCount = 2;
    m->textures[1].used = 1;
    m->textures[1].width = m->textures[1].height = 4;
    MODEL3_RENDER* r = Model3Render_Get(m->id);
    Model3Render_Resize(r);
    *texture = nullptr;
    if (Gfx_TextureCreate(nullptr, 4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, texture) != GFX_OK) return -1;
    GfxLockedRect lr;
    if (Gfx_TextureLock(*texture, 0, &lr, nullptr, 0) != GFX_OK) return -1;
    uint8_t* bits = (uint8_t*)lr.bits;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) bits[y * lr.pitch + x] = 0;
    bits[0 * lr.pitch + 0 * 4] = 255;  // (0, 0): the corner at uv (0, 0)
    bits[3 * lr.pitch + 3 * 4] = 100;  // (3, 3): the corner at uv (1, 1)
    bits[3 * lr.pitch + 0 * 4 + 1] = 200;  // not the first byte: ignored
    Gfx_TextureUnlock(*texture, 0);
    r->textures[1] = *texture;
    return m->id;
}

}  // namespace

TEST_F(SkinningTest, TheDisplacedCopyMovesVerticesAlongTheFaceByTheTexture) {
    GfxTexture* tex = nullptr;
    int id = DisplacedModelMake(0, &tex);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(Model3Draw_BuildDisplacement(id));
    Model3* c = Model3_Get(Model3Draw_DisplacementCopy(id));
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->id, id);
    EXPECT_EQ(c->loaded, 0);
    EXPECT_EQ(c->renderKind, 8);
    EXPECT_EQ(c->groups[0].displayStyle, 4);
    ASSERT_EQ(c->polygonCount, 1);
    ASSERT_EQ(c->vertexCount, 4);
    ExpectVec(c->positions[c->polygons[0].corners[0].vertex], 0, 0, 0.255f);
    ExpectVec(c->positions[c->polygons[0].corners[1].vertex], 1, 0, 0);
    ExpectVec(c->positions[c->polygons[0].corners[2].vertex], 1, 1, 0.1f);
    ExpectVec(c->positions[c->polygons[0].corners[3].vertex], 0, 1, 0);
    // The source model is not touched.
    ExpectVec(Model3_Get(id)->positions[0], 0, 0, 0);

    // Rebuilding replaces the copy; one subdivision makes four quads of nine shared corners.
    int first = c->id;
    Model3_Get(id)->divisionCount = 1;
    ASSERT_TRUE(Model3Draw_BuildDisplacement(id));
    EXPECT_EQ(Model3_Get(first)->releaseRequested, 1);
    c = Model3_Get(Model3Draw_DisplacementCopy(id));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->polygonCount, 4);
    EXPECT_EQ(c->vertexCount, 9);
    Model3Draw_FreeDisplacement(id);
    EXPECT_EQ(Model3Draw_DisplacementCopy(id), -1);
}

TEST_F(SkinningTest, TheDisplacedCopyWrapsUvsAndNeedsItsTexture) {
    GfxTexture* tex = nullptr;
    int id = DisplacedModelMake(0, &tex);
    ASSERT_GE(id, 0);
    Model3* m = Model3_Get(id);
    m->uvs[0] = {1.25f, -0.5f};
    m->uvs[1] = {0.25f, 0.0f};  // u = 1 / W samples column 0 like u = 0
    ASSERT_TRUE(Model3Draw_BuildDisplacement(id));
    Model3* c = Model3_Get(Model3Draw_DisplacementCopy(id));
    const MODEL3_UV& uv = c->uvs[c->polygons[0].corners[0].uv];
    EXPECT_FLOAT_EQ(uv.u, 0.25f);
    EXPECT_FLOAT_EQ(uv.v, 0.5f);
    // (0.25, 0.5) samples column 0 of row 2: black, the vertex stays.
    ExpectVec(c->positions[c->polygons[0].corners[0].vertex], 0, 0, 0);
    ExpectVec(c->positions[c->polygons[0].corners[1].vertex], 1, 0, 0.255f);

    Model3Render_Get(id)->textures[1] = nullptr;
    EXPECT_FALSE(Model3Draw_BuildDisplacement(id));
    EXPECT_GE(Model3Draw_DisplacementCopy(id), 0);  // the copy made before the test stays until freed
    Model3Draw_FreeDisplacement(id);
    Gfx_TextureRelease(tex);
}
