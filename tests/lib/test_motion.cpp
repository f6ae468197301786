// Bones, motions and blending: key search, Catmull-Rom key interpolation at and between keys, the loop
// interval and the end of a motion, the pose of a small hierarchy, motion changes and the blend over the
// blend frames, own frames of bones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "lib/core/camera.h"
#include "lib/model/model3.h"
#include "lib/model/motion.h"

namespace {

class MotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Model3_AllRelease();
        ZQ.StudioFlag = 0;
        ZQ.SceneHold = 0;
    }
    void TearDown() override { Model3_AllRelease(); }
};

// A model with `bones` bones in a chain (bone i's parent i-1, bone 1 under the root), `motions` motions
// of 60 frames, every bone with no keys in every motion.
Model3* ModelMake(int bones, int motions) {
    Model3* m = Model3_Get(Model3_Create());
    m->boneCount = bones;
    Model3_MotionCountSet(m, motions);
    for (int b = 0; b < bones; ++b) {
        m->bones[b].parent = b == 0 ? 0 : b - 1;
        Model3_BoneMotionReserve(&m->bones[b], motions);
        for (int i = 0; i < motions; ++i) Model3_KeyCountSet(&m->bones[b].keysPerMotion[i], 0);
    }
    Model3_RenderKindSet(m, 0);
    Model3Render_Resize(Model3Render_Get(m->id));
    return m;
}

void KeysSet(Model3* m, int bone, int motion, const std::vector<int>& frames, const std::vector<float>& xs = {}) {
    MODEL3_KEY_LIST& list = m->bones[bone].keysPerMotion[motion];
    Model3_KeyCountSet(&list, (int)frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        Model3_KeyDefault(&list.keys[i]);
        list.keys[i].frame = frames[i];
        if (i < xs.size()) list.keys[i].position.x = xs[i];
    }
}

// Makes the model pass the per-frame update's readiness test.
void ReadyMark(Model3* m) {
    m->loaded = 1;
    Model3Render_Get(m->id)->loadSeen = 1;
}

}  // namespace

TEST_F(MotionTest, KeySearchFindsTheKeyAndFactorIncludingTheLoopInterval) {
    struct Case {
        const char* what;
        std::vector<int> frames;
        int length, frame, key;
        float factor;
    };
    const Case cases[] = {
        {"at the first key", {10, 50}, 60, 10, 0, 0.0f},
        {"between keys", {10, 50}, 60, 30, 0, 0.5f},
        {"at the last key: the interval over the end", {10, 50}, 60, 50, 1, 0.0f},
        {"after the last key", {10, 50}, 60, 55, 1, 0.25f},
        {"before the first key", {10, 50}, 60, 5, 1, 0.75f},  // (5 + 10) / 20
        {"resting at the end, last key at the end", {0, 60}, 60, 60, 1, 0.0f},
        {"two keys of one frame", {0, 20, 20, 40}, 60, 20, 2, 0.0f},
        {"one key only", {30}, 60, 45, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model3* m = ModelMake(2, 1);
        m->animate = 1;
        m->motions[0].length = c.length;
        m->frame = c.frame;
        KeysSet(m, 1, 0, c.frames);
        // The group tracks are searched the same way.
        MODEL3_GROUP_TRACK& track = m->motions[0].tracks[3];
        track.keyCount = (int)c.frames.size();
        for (size_t i = 0; i < c.frames.size(); ++i) track.keys[i].frame = c.frames[i];
        Model3_MotionFrameApply(m);
        EXPECT_EQ(m->bones[1].keyIndex, c.key);
        EXPECT_FLOAT_EQ(m->bones[1].keyFactor, c.factor);
        EXPECT_EQ(track.keyIndex, c.key);
        EXPECT_FLOAT_EQ(track.keyFactor, c.factor);
        Model3_Release(m->id);
    }
}

TEST_F(MotionTest, KeySearchClearsEverythingWhileTheModelIsNotAnimated) {
    Model3* m = ModelMake(2, 1);
    KeysSet(m, 1, 0, {0, 30});
    m->frame = 15;
    m->bones[1].keyIndex = 1;
    m->bones[1].keyFactor = 0.4f;
    m->animate = 0;
    Model3_MotionFrameApply(m);
    EXPECT_EQ(m->bones[1].keyIndex, 0);
    EXPECT_EQ(m->bones[1].keyFactor, 0.0f);
    EXPECT_FALSE(Model3_SkinPrepare(m, m->id));
}

TEST_F(MotionTest, InterpolationIsCatmullRomAtAndBetweenKeys) {
    // Keys x = 0, 10, 30, 60 at frames 0, 10, 20, 30 of a 40-frame motion; bone 1 rests at x = 1.
    Model3* m = ModelMake(2, 1);
    m->animate = 1;
    m->bones[1].position = {1, 0, 0};
    m->motions[0].length = 40;
    KeysSet(m, 1, 0, {0, 10, 20, 30}, {0, 10, 30, 60});
    struct Case {
        int frame;
        bool loop;
        float x;
    };
    // Between keys 1 and 2: 0.5 (2 p1 + (p2 - p0) t + (2 p0 - 5 p1 + 4 p2 - p3) t^2 + ...) = 18.75.
    // Half way from key 0: looping, the previous key is the last one (60): 0; not looping it is key 0: 3.75.
    // Past the last key of a motion that does not loop: keys 2, 3, 3, 3 at t = 0.5: 61.875.
    const Case cases[] = {{10, true, 10}, {20, false, 30}, {15, true, 18.75f}, {5, true, 0}, {5, false, 3.75f},
                          {0, true, 0}, {30, false, 60}, {35, false, 61.875f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        m->motions[0].loop = c.loop;
        m->frame = c.frame;
        ASSERT_TRUE(Model3_BoneRestMatrices(m, m->id));
        ASSERT_TRUE(Model3_SkinPrepare(m, m->id));
        EXPECT_NEAR(m->bones[1].keyPosition.x, c.x, 1e-4);
        EXPECT_NEAR(Model3_BonePositionGet(m->id, 1).x, 1 + c.x, 1e-4);
    }
}

TEST_F(MotionTest, OneKeyHoldsItsValuesAndNoKeysGiveTheRestPose) {
    Model3* m = ModelMake(3, 1);
    m->animate = 1;
    m->bones[1].position = {0, 2, 0};
    m->bones[2].position = {0, 3, 0};
    KeysSet(m, 1, 0, {25});
    MODEL3_KEY& k = m->bones[1].keysPerMotion[0].keys[0];
    k.position = {1, 0, 0};
    k.scale = {2, 2, 2};
    Model3_BoneRestMatrices(m, m->id);
    for (int f : {0, 25, 59}) {
        m->frame = f;
        Model3_SkinPrepare(m, m->id);
        Vec3 p = Model3_BonePositionGet(m->id, 1);
        EXPECT_FLOAT_EQ(p.x, 1);
        EXPECT_FLOAT_EQ(p.y, 2);
        EXPECT_FLOAT_EQ(m->bones[1].animScale.x, 2);
    }
    // Bone 2 has no keys in this motion: the origin, identity rotation and unit scale for the frame.
    EXPECT_FLOAT_EQ(m->bones[2].animRotation.w, 1);
    EXPECT_FLOAT_EQ(m->bones[2].animScale.y, 1);
    EXPECT_FLOAT_EQ(Model3_BoneRestPositionGet(m->id, 2).y, 5);
    Vec3 p2 = Model3_BonePositionGet(m->id, 2);
    EXPECT_FLOAT_EQ(p2.x, 0);
    EXPECT_FLOAT_EQ(p2.y, 0);
    // With one key it hangs 3 above bone 1.
    KeysSet(m, 2, 0, {0});
    Model3_SkinPrepare(m, m->id);
    EXPECT_FLOAT_EQ(Model3_BonePositionGet(m->id, 2).y, 5);
    EXPECT_FLOAT_EQ(Model3_BonePositionGet(m->id, 2).x, 1);
}

TEST_F(MotionTest, TheRootMatrixIsIdentityButItsRotationCarriesTheChildren) {
    Model3* m = ModelMake(2, 1);
    m->animate = 1;
    m->bones[0].position = {5, 5, 5};  // the root sits at the origin whatever it stores
    m->bones[1].position = {1, 0, 0};
    KeysSet(m, 0, 0, {0});
    KeysSet(m, 1, 0, {0});
    Vec3 axis = {0, 1, 0};
    Quat q;
    Quaternion_FromAxisAngle(&q, &axis, 90);
    m->bones[0].keysPerMotion[0].keys[0].rotation = q;
    Model3_BoneRestMatrices(m, m->id);
    for (int pass = 0; pass < 3; ++pass) Model3_SkinPrepare(m, m->id);  // no creeping between builds
    MODEL3_RENDER* r = Model3Render_Get(m->id);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(r->poses[0].animated.m[i][j], i == j ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(Model3_BoneRestPositionGet(m->id, 0).x, 0);
    Mat4 rot;
    Quaternion_ToMatrix(&rot, &q);
    Vec3 one = {1, 0, 0}, expected;
    Vec3_Transform(&expected, &one, &rot);
    Vec3 p = Model3_BonePositionGet(m->id, 1);
    EXPECT_NEAR(p.x, expected.x, 1e-5);
    EXPECT_NEAR(p.z, expected.z, 1e-5);
    EXPECT_GT(std::fabs(expected.z), 0.9f);
    // The root enters the accumulated rotations as the identity: the child's is its own.
    EXPECT_FLOAT_EQ(r->poses[0].rotationQuat.w, 1);
    EXPECT_FLOAT_EQ(r->poses[1].rotationQuat.y, 0);
    EXPECT_FLOAT_EQ(r->poses[1].rotationQuat.w, 1);
}

TEST_F(MotionTest, RestMatricesAccumulateOffsetsOnlyFromEarlierParents) {
    Model3* m = ModelMake(4, 1);
    m->bones[1].position = {1, 0, 0};
    m->bones[2].position = {0, 1, 0};
    m->bones[3].position = {0, 0, 1};
    m->bones[3].parent = 3;  // not earlier than itself: keeps its own offset
    ASSERT_TRUE(Model3_BoneRestMatrices(m, m->id));
    Vec3 p2 = Model3_BoneRestPositionGet(m->id, 2), p3 = Model3_BoneRestPositionGet(m->id, 3);
    EXPECT_FLOAT_EQ(p2.x, 1);
    EXPECT_FLOAT_EQ(p2.y, 1);
    EXPECT_FLOAT_EQ(p3.x, 0);
    EXPECT_FLOAT_EQ(p3.z, 1);
    EXPECT_FALSE(Model3_BoneRestMatrices(nullptr, m->id));
}

TEST_F(MotionTest, MotionChangeRules) {
    Model3* m = ModelMake(2, 3);
    MODEL3_RENDER* r = Model3Render_Get(m->id);
    EXPECT_FALSE(Model3_MotionChange(m, -1, 0));
    EXPECT_FALSE(Model3_MotionChange(m, 3, 0));
    EXPECT_EQ(m->animate, 0);
    EXPECT_FALSE(Model3_MotionChange(nullptr, 0, 0));
    // The first change after a reset takes the current motion too, and asks for a snapshot.
    m->frame = 17;
    EXPECT_TRUE(Model3_MotionChange(m, 0, 0));
    EXPECT_EQ(m->animate, 1);
    EXPECT_EQ(m->frame, 0);
    EXPECT_TRUE(r->blendOn);
    EXPECT_TRUE(r->snapshotNeeded);
    EXPECT_EQ(r->blendStep, 1.0f);
    // While blending, the motion already playing is refused.
    EXPECT_FALSE(Model3_MotionChange(m, 0, 0));
    EXPECT_TRUE(Model3_MotionChange(m, 2, 0.5f));
    EXPECT_FLOAT_EQ(r->blendStep, 1.0f / 30);
    EXPECT_EQ(r->blendFactor, 0.0f);
    EXPECT_TRUE(Model3_MotionChange(m, 1, -2));
    EXPECT_EQ(r->blendStep, 1.0f);
    // By name: byte for byte, the later of equal names, no change without a match.
    std::strcpy(m->motions[0].name, "run");
    std::strcpy(m->motions[2].name, "run");
    EXPECT_TRUE(Model3_MotionSetByName(m, "run"));
    EXPECT_EQ(m->motion, 2);
    EXPECT_FALSE(Model3_MotionChangeByName(m, "Run", 0));
    EXPECT_FALSE(Model3_MotionSetByName(m, "walk"));
    EXPECT_EQ(m->motion, 2);
}

TEST_F(MotionTest, TheUpdateBlendsFromTheLastShownPoseOverTheBlendFrames) {
    // Motion 0 holds bone 1 at x = 0, motion 1 at x = 30.
    Model3* m = ModelMake(2, 2);
    KeysSet(m, 1, 0, {0}, {0});
    KeysSet(m, 1, 1, {0}, {30});
    ReadyMark(m);
    int id = m->id;
    MODEL3_RENDER* r = Model3Render_Get(id);
    ASSERT_TRUE(Model3_MotionChange(m, 0, 0));
    Model3_Update();
    EXPECT_FALSE(r->snapshotNeeded);
    EXPECT_EQ(r->blendFactor, 1.0f);  // nothing to blend from yet: the new pose at once
    EXPECT_FLOAT_EQ(Model3_BonePositionGet(id, 1).x, 0);

    ASSERT_TRUE(Model3_MotionChange(m, 1, 0.05f));  // 3 updates
    Model3_Update();
    EXPECT_FLOAT_EQ(Model3_BonePositionGet(id, 1).x, 0);  // factor 0: still the old pose
    float shown = 0;
    for (int step = 1; step <= 3; ++step) {
        Model3_BlendAdvance(id);
        Model3_Update();
        float factor = std::min(step / 3.0f, 1.0f);
        shown = shown + (30 - shown) * factor;
        EXPECT_NEAR(Model3_BonePositionGet(id, 1).x, shown, 1e-4) << "update " << step;
    }
    EXPECT_FLOAT_EQ(r->blendFactor, 1.0f);
    EXPECT_FLOAT_EQ(Model3_BonePositionGet(id, 1).x, 30);
    Model3_BlendAdvance(id);
    EXPECT_FLOAT_EQ(r->blendFactor, 1.0f);

    // While the scene is held nothing moves.
    ASSERT_TRUE(Model3_MotionChange(m, 0, 0));
    ZQ.SceneHold = 1;
    Model3_BlendAdvance(id);
    Model3_Update();
    EXPECT_FLOAT_EQ(Model3_BonePositionGet(id, 1).x, 30);
    ZQ.SceneHold = 0;
    Model3_Update();
    EXPECT_FLOAT_EQ(Model3_BonePositionGet(id, 1).x, 0);
}

TEST_F(MotionTest, OwnFramesLoopOrStopAtTheEndOfTheirMotion) {
    Model3* m = ModelMake(2, 2);
    m->motions[0].length = 3;
    m->motions[0].loop = 1;
    m->motions[1].length = 3;
    m->motions[1].loop = 0;
    m->bones[0].ownMotion = 0;
    m->bones[1].ownMotion = 1;
    const int looping[] = {1, 2, 0, 1};
    const int stopping[] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        Model3_BoneOwnFrameAdvance(m);
        EXPECT_EQ(m->bones[0].ownFrame, looping[i]);
        EXPECT_EQ(m->bones[1].ownFrame, stopping[i]);
    }
}
