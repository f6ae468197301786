// The model table: defaults of a new model, slot choice and reuse with the deferred free, the id limit,
// whole-model, group and bone copies, bone deletion, the render-kind rule, bone links and own motions,
// and the index checks every load ends with.
#include <gtest/gtest.h>

#include <cstring>

#include "lib/core/loader.h"
#include "lib/model/model3.h"
#include "lib/model/zqp_file.h"
#include "tests/lib/zqp_fixture.h"

namespace {

// Models, the studio state and the creation flags are globals shared by the tests, so the fixture
// resets them on both sides of each one.
class Model3Test : public ::testing::Test {
protected:
    void SetUp() override {
        Model3_AllRelease();
        ZQ.StudioFlag = 0;
        ZQ.EditMode = 0;
        std::memset(ZQ.EditModeModelFlags, 0, sizeof ZQ.EditModeModelFlags);
        // This flag changes the render kind a new model gets, so it has to start from a known
        // value.
        ToonTextureLoaded = 0;
    }
    void TearDown() override {
        Model3_AllRelease();
        ZQ.StudioFlag = 0;
        ZQ.EditMode = 0;
        std::memset(ZQ.EditModeModelFlags, 0, sizeof ZQ.EditModeModelFlags);
        ToonTextureLoaded = 0;
        // A successful create clears this flag, but a test that stops early could leave it set,
        // and the next model made would then get full-size arrays.
        Model3FullArrays = 0;
    }
};

}  // namespace

TEST_F(Model3Test, ANewModelHasTheDefaultsOfItsProgram) {
    int id = Model3_Create();
    Model3* m = Model3_Get(id);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->id, id);
    EXPECT_EQ(m->inUse, 1);
    EXPECT_EQ(m->loaded, 0);
    EXPECT_EQ(m->boneCount, 2);
    EXPECT_STREQ(m->bones[0].name, "親ボーン");
    EXPECT_STREQ(m->bones[1].name, "ボーン_01");
    EXPECT_EQ(m->groupCount, 1);
    // Outside the studio's model editing the group vector is as long as the group count, so code
    // that adds a group has to grow it first.
    EXPECT_EQ(m->groups.size(), 1u);
    EXPECT_STREQ(m->groups[0].name, "グループ");
    EXPECT_EQ(m->textureCount, 1);
    EXPECT_EQ(m->motionCount, 1);
    EXPECT_STREQ(m->motions[0].name, "モーション名");
    EXPECT_EQ(m->motions[0].length, 60);
    EXPECT_EQ(m->motions[0].loop, 1);
    EXPECT_EQ(m->motions[0].nextMotion, -1);
    EXPECT_EQ(m->colour.r, 255);
    EXPECT_EQ(m->colour.a, 255);
    EXPECT_STREQ(m->file, "新規.ZQP");
    EXPECT_STREQ(m->soundNames[0], "なし");
    EXPECT_EQ(m->renderKind, 3);
    // Bone 5 lies beyond the bone count of 2 and still has its first key, with an identity
    // rotation. Raising boneCount therefore needs no key set-up, which other tests here rely on.
    EXPECT_EQ(m->bones[5].keysPerMotion[0].keyCount, 1);
    EXPECT_EQ(m->bones[5].keysPerMotion[0].keys[0].rotation.w, 1.0f);
    EXPECT_EQ(m->collisionRadius, 3.5f);
    EXPECT_EQ(m->shadowParams[0], -0.01f);
    // The render record is made together with the model and has the same id.
    MODEL3_RENDER* r = Model3Render_Get(id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ready, 1);
    EXPECT_EQ(r->textures.size(), 1u);

    // With the toon texture loaded a new model gets kind 2 in place of 3. The flag is cleared
    // again before the studio part.
    ToonTextureLoaded = 1;
    EXPECT_EQ(Model3_Get(Model3_Create())->renderKind, 2);
    ToonTextureLoaded = 0;

    // The studio's model-editing modes: kind 0, and 256 groups and texture slots.
    ZQ.StudioFlag = 1;
    ZQ.EditMode = 12;
    // EditMode is the index into this table, so both the studio flag and the entry for the current
    // mode are set here.
    ZQ.EditModeModelFlags[12] = 1;
    int s = Model3_Create();
    EXPECT_EQ(Model3_Get(s)->renderKind, 0);
    EXPECT_EQ(Model3_Get(s)->groups.size(), 256u);
    EXPECT_EQ(Model3_Get(s)->textures.size(), 256u);
    EXPECT_EQ(Model3Render_Get(s)->poses.size(), 128u);
}

TEST_F(Model3Test, AReleasedSlotIsReusedOnlyAfterTheLoaderStepFreedIt) {
    // Ids are handed out from the lowest free slot upwards.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Model3_Create(), i);
    Model3_Release(5);
    EXPECT_NE(Model3_Get(5), nullptr);  // still valid until freed
    // The release has just marked slot 5, so a new model takes 6. Reusing 5 now would pull the
    // record from under code that still holds its pointer.
    EXPECT_EQ(Model3_Create(), 6);
    // The loader step does the actual freeing, after which pointers to that model must not be
    // used.
    Model3_LoaderPump();
    EXPECT_EQ(Model3_Get(5), nullptr);
    EXPECT_EQ(Model3_Create(), 5);
    // Ids 0 to 6, with slot 5 filled again.
    EXPECT_EQ(Model3_Count(), 7);
    // Nothing happens for ids without a record.
    Model3_Release(-1);
    Model3_Release(4000);
    EXPECT_EQ(Model3_Get(-1), nullptr);
    // The new model in slot 5 starts unloaded and takes nothing over from the one released there.
    EXPECT_FALSE(Model3_Loaded(5));
    Model3_Get(5)->loaded = 1;
    EXPECT_TRUE(Model3_Loaded(5));
}

TEST_F(Model3Test, IdsEndAt1023) {
    for (int i = 0; i < kModel3MaxIds; ++i) ASSERT_EQ(Model3_Create(), i);
    // Set so that the refused create can be watched: a successful one would have cleared it.
    Model3FullArrays = 1;
    EXPECT_EQ(Model3_Create(), -1);
    EXPECT_EQ(Model3FullArrays, 1);  // a refused create takes no allocation flag
    EXPECT_EQ(Model3_Count(), kModel3MaxIds);
    Model3_Release(700);
    Model3_LoaderPump();
    // Left set, the flag would make the next successful create reserve arrays of the maximum size.
    Model3FullArrays = 0;
    EXPECT_EQ(Model3_Create(), 700);
    // The one freed slot is taken again, so the table is full once more.
    EXPECT_EQ(Model3_Create(), -1);
}

TEST_F(Model3Test, ARequestTheLoaderRefusesGivesItsSlotBack) {
    EXPECT_EQ(Model3_LoadAsync("/no/such/folder", "missing.zqp"), -1);
    ASSERT_EQ(Model3_Count(), 1);
    // The slot was taken before the loader refused the request, so the caller gets -1 while the
    // record stays, marked for release, until the next loader step.
    EXPECT_EQ(Model3_Get(0)->releaseRequested, 1);
    Model3_LoaderPump();
    EXPECT_EQ(Model3_Get(0), nullptr);
}

TEST_F(Model3Test, CopiesGrowASmallerDestination) {
    int src = zqpfix::SampleModelMake();
    Model3* s = Model3_Get(src);
    s->renderKind = 5;
    s->collisionRadius = 9;
    // The destination must end up with its own 4 here, which shows that the field is left out of
    // the copy.
    s->divisionCount = 9;  // not copied
    int dst = Model3_Create();
    EXPECT_FALSE(Model3_Copy(src, 1024, false));
    EXPECT_FALSE(Model3_Copy(1024, dst, false));
    EXPECT_FALSE(Model3_Copy(src, 77, false));  // no record there
    // The refused copies left the existing destination empty.
    EXPECT_EQ(Model3_Get(dst)->vertexCount, 0);
    // Both ways of copying start from a fresh, empty model, so each has to make room in the
    // destination, and both must give the same result.
    for (bool reallocate : {false, true}) {
        int d = Model3_Create();
        ASSERT_TRUE(Model3_Copy(src, d, reallocate));
        Model3* m = Model3_Get(d);
        EXPECT_EQ(m->vertexCount, 6);
        // The position array is longer than the vertex count: at least 7 elements for 6 vertices.
        ASSERT_GE(m->positions.size(), 7u);
        EXPECT_EQ(m->positions[5].x, 2.0f);
        EXPECT_EQ(m->polygonCount, 3);
        EXPECT_EQ(m->groupCount, 2);
        EXPECT_STREQ(m->groups[1].name, "鏡面");
        EXPECT_EQ(m->groups[1].geometry.vertexCount, 0);  // the geometry copy stays behind
        EXPECT_EQ(m->textureCount, 2);
        EXPECT_STREQ(m->textures[1].file, "木目.bmp");
        EXPECT_EQ(m->motionCount, 2);
        EXPECT_STREQ(m->motions[1].name, "走る");
        EXPECT_EQ(m->boneCount, 3);
        EXPECT_EQ(m->bones[2].keysPerMotion[1].keyCount, 3);
        EXPECT_EQ(m->renderKind, 5);
        EXPECT_EQ(m->collisionRadius, 9);
        EXPECT_EQ(m->divisionCount, 4);
        // The copy must not take over the source's id, which ties the model to its slot and render
        // record.
        EXPECT_EQ(m->id, d);
        char reason[128];
        EXPECT_TRUE(Model3_Validate(m, reason, sizeof reason)) << reason;
    }
    // The group copy takes every setting but the geometry.
    Model3_GroupGeometryBuild(s);
    ASSERT_TRUE(Model3_GroupCopy(src, 1, dst, 0));
    EXPECT_STREQ(Model3_Get(dst)->groups[0].name, "鏡面");
    EXPECT_EQ(Model3_Get(dst)->groups[0].uvSpeed[0], 2.5f);
    EXPECT_EQ(Model3_Get(dst)->groups[0].geometry.vertexCount, 0);
    EXPECT_FALSE(Model3_GroupCopy(src, 1, 1024, 0));
    // Group 300 does not exist in the source; the line above uses a model id outside the table.
    EXPECT_FALSE(Model3_GroupCopy(src, 300, dst, 0));
}

TEST_F(Model3Test, DeletingABoneMovesTheLaterOnesDown) {
    Model3* m = Model3_Get(Model3_Create());
    m->boneCount = 5;
    int parents[5] = {0, 0, 1, 2, 3};
    // The x position carries the bone's old index, so it can be recognised after the move. The
    // parents form the chain 0, 1, 2, 3, 4.
    for (int i = 0; i < 5; ++i) m->bones[i].parent = parents[i], m->bones[i].position = {(float)i, 0, 0};
    // Keys on the last bone show that the key lists move along with the bones.
    Model3_KeyCountSet(&m->bones[4].keysPerMotion[0], 3);
    m->bones[4].keysPerMotion[0].keys[2].frame = 44;
    m->vertexCount = 3;
    Model3_VertexArraysReserve(m, 3);
    m->skin[0] = {4, 3, 0.5f, 0};
    m->skin[1] = {2, 1, 1.0f, 0};
    m->skin[2] = {1, 4, 0.2f, 0};
    ASSERT_TRUE(Model3_BoneDelete(m, 2));
    EXPECT_EQ(m->boneCount, 4);
    EXPECT_EQ(m->bones[2].position.x, 3);
    // The child goes to bone 0, not to the deleted bone's own parent, which was 1.
    EXPECT_EQ(m->bones[2].parent, 0);  // its parent was the deleted bone
    EXPECT_EQ(m->bones[3].position.x, 4);
    // Parent indices above the deleted bone drop by one, so old parent 3 becomes 2.
    EXPECT_EQ(m->bones[3].parent, 2);
    EXPECT_EQ(m->bones[3].keysPerMotion[0].keyCount, 3);
    EXPECT_EQ(m->bones[3].keysPerMotion[0].keys[2].frame, 44);
    // Skin indices shift by the same rule: 4 and 3 become 3 and 2, while bone 1 in the last vertex
    // lies below the deleted one and keeps its number.
    EXPECT_EQ(m->skin[0].bone1, 3);
    EXPECT_EQ(m->skin[0].bone2, 2);
    EXPECT_EQ(m->skin[1].bone1, 2);  // bound to the deleted bone: left as it was
    EXPECT_EQ(m->skin[2].bone2, 3);
    // Index 4 was valid before the deletion; with four bones left it is just past the end.
    EXPECT_FALSE(Model3_BoneDelete(m, 4));
    EXPECT_FALSE(Model3_BoneDelete(m, -1));
    EXPECT_FALSE(Model3_BoneDelete(nullptr, 1));
    EXPECT_FALSE(Model3_BoneCopy(m, 0, 128));
}

TEST_F(Model3Test, BoneLinksAndOwnMotionsFollowTheParents) {
    Model3* m = Model3_Get(Model3_Create());
    m->boneCount = 4;
    // Bones 1 and 2 hang under 0, and 3 under 1. Bone 0 names itself as parent and must not be
    // linked as its own child, or a walk would never end.
    int parents[4] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) m->bones[i].parent = parents[i];
    Model3_BoneLinksBuild(m);
    EXPECT_EQ(m->bones[0].firstChild, 1);
    EXPECT_EQ(m->bones[1].nextSibling, 2);
    EXPECT_EQ(m->bones[1].firstChild, 3);

    m->boneCount = 8;
    int tree[8] = {0, 0, 1, 2, 0, 3, 0, 1};  // 3 under 2, 5 under 3, 7 beside 2
    for (int i = 0; i < 8; ++i) m->bones[i].parent = tree[i];
    // The child and sibling links do not follow a change of parent by themselves, so they are
    // rebuilt before the walk that uses them.
    Model3_BoneLinksBuild(m);
    Model3_BoneOwnMotionSet(m, 2, 1);
    for (int b : {2, 3, 5}) EXPECT_EQ(m->bones[b].ownMotionFlag, 1) << b;
    // Bone 7 is a sibling of the starting bone 2. The walk goes into the children of its start but
    // not along the siblings.
    for (int b : {0, 1, 4, 6, 7}) EXPECT_EQ(m->bones[b].ownMotionFlag, 0) << b;
    EXPECT_EQ(m->bones[5].ownMotion, 1);
    // Links that loop back on themselves end the walk.
    m->bones[5].firstChild = 2;
    Model3_BoneOwnMotionSet(m, 2, 0);
    Model3_BoneOwnMotionSet(m, 128, 0);
}

TEST_F(Model3Test, RenderKindRuleAndFlagSetters) {
    Model3* m = Model3_Get(Model3_Create());
    // Cleared so that the later 1 can come from the kind change alone.
    m->rebuild = 0;
    ToonTextureLoaded = 1;
    // Asking for kind 3 with the toon texture loaded gives 2, the same rule as for a new model.
    // Kind 5 is taken as asked.
    EXPECT_TRUE(Model3_RenderKindSet(m, 3));
    EXPECT_EQ(m->renderKind, 2);
    EXPECT_EQ(m->rebuild, 1);
    EXPECT_TRUE(Model3_RenderKindSet(m, 5));
    EXPECT_EQ(m->renderKind, 5);
    EXPECT_FALSE(Model3_RenderKindSet(nullptr, 3));
    EXPECT_EQ(Model3_DisplayModeSet(m->id, 3), 1);
    EXPECT_EQ(Model3_DisplayModeSet(99, 3), 0);
    EXPECT_TRUE(Model3_LightSet(m, 0));
    EXPECT_EQ(m->lighting, 0);
    // Ready to draw once loaded and seen by the poll.
    EXPECT_FALSE(Model3_DrawReady(m));
    m->loaded = 1;
    Model3_RenderPoll();
    EXPECT_TRUE(Model3_DrawReady(m));
    m->groups[0].uvAnimation = 1;
    m->groups[0].uvSpeed[0] = 5;
    Model3_GroupUvScroll(m);
    Model3_GroupUvScroll(m);
    // Two steps at speed 5 add 0.005 each, so a step is the speed divided by 1000.
    EXPECT_DOUBLE_EQ(m->groups[0].uvScrollOffset[0], 0.01);
}

TEST_F(Model3Test, TheValidatorFindsEveryIndexOutsideItsArray) {
    struct Case {
        const char* what;
        // A plain function pointer is enough as the lambdas capture nothing. Each changes a single
        // value; vertex 6, for example, is the first one outside a model of 6 vertices.
        void (*spoil)(Model3*);
    } cases[] = {
        {"corner vertex", [](Model3* m) { m->polygons[0].corners[1].vertex = 6; }},
        {"negative normal", [](Model3* m) { m->polygons[0].corners[0].normal = -1; }},
        {"corner uv", [](Model3* m) { m->polygons[1].corners[2].uv = 6; }},
        {"colour", [](Model3* m) { m->polygons[1].corners[0].colour = 2; }},
        {"group", [](Model3* m) { m->polygons[2].group = 2; }},
        {"corner count", [](Model3* m) { m->polygons[2].cornerCount = 5; }},
        {"texture", [](Model3* m) { m->groups[0].texture = 2; }},
        {"skin bone", [](Model3* m) { m->skin[3].bone2 = 128; }},
        {"parent", [](Model3* m) { m->bones[2].parent = 3; }},
        {"track keys", [](Model3* m) { m->motions[1].tracks[5].keyCount = 17; }},
        {"geometry vertex", [](Model3* m) { m->groups[1].geometry.polygons[0].corners[1].vertex = 99; }},
        {"bone keys", [](Model3* m) { m->bones[1].keysPerMotion[0].keyCount = 50; }},
    };
    char reason[128];
    for (const Case& c : cases) {
        // A fresh model for each case, so damage from the one before cannot cause the failure.
        int id = zqpfix::SampleModelMake();
        Model3* m = Model3_Get(id);
        // The geometry copy has to exist before spoiling, because one of the cases writes into its
        // first polygon.
        Model3_GroupGeometryBuild(m);
        // The untouched model must pass first; the refusal below can then be put down to the
        // spoiled value.
        ASSERT_TRUE(Model3_Validate(m, reason, sizeof reason)) << reason;
        c.spoil(m);
        EXPECT_FALSE(Model3_Validate(m, reason, sizeof reason)) << c.what;
        Model3_Release(id);
        Model3_LoaderPump();
    }
    EXPECT_FALSE(Model3_Validate(nullptr, reason, sizeof reason));
}

TEST_F(Model3Test, FullArraysHoldTheVertexMaximum) {
    Model3FullArrays = 1;
    Model3* m = Model3_Get(Model3_Create());
    // The create uses the flag up, so it applies to one model. The last line of this test shows
    // the next model starting with empty arrays.
    EXPECT_EQ(Model3FullArrays, 0);
    // Each array is filled on a thread of its own: all of them, to the maximum, zeroed or defaulted.
    const size_t v = (size_t)VertexMax;
    for (size_t n : {m->positions.size(), m->normals.size(), m->colours.size(), m->uvs.size(), m->skin.size(),
                     m->skinnedPositions.size(), m->skinnedNormals.size()})
        EXPECT_EQ(n, v);
    // The last element is read because a fill that stops short would leave the end of the array
    // without its default.
    EXPECT_EQ(m->skin[VertexMax - 1].autoBind, 1);
    EXPECT_EQ(m->positions[v - 1].x, 0.0f);
    EXPECT_EQ(m->skinnedNormals[v - 1].z, 0.0f);
    EXPECT_EQ(m->uvs[v - 1].u, 0.0f);
    EXPECT_EQ(m->polygons.size(), (size_t)PolygonMax);
    EXPECT_EQ(m->polygons[(size_t)PolygonMax - 1].cornerCount, 0);
    EXPECT_EQ(m->bones[127].keysPerMotion.size(), 1u);
    EXPECT_EQ(Model3_Get(Model3_Create())->positions.size(), 0u);
}
