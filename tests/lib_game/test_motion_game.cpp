// The game's build of bones and motions: own motions of bones played on their own frames, their end at
// the next accepted motion change, and the game's neighbour rule of the key interpolation.
#include <gtest/gtest.h>

#include "lib/model/model3.h"
#include "lib/model/motion.h"

namespace {

class GameMotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Model3_AllRelease();
        ZQ.StudioFlag = 0;
    }
    void TearDown() override { Model3_AllRelease(); }
};

// Two bones; in every motion bone 1 has keys at frames 0, 10, 20 with x = base, base + 10, base + 20.
Model3* ModelMake(int motions, int length) {
    Model3* m = Model3_Get(Model3_Create());
    m->boneCount = 2;
    m->bones[1].parent = 0;
    Model3_MotionCountSet(m, motions);
    for (int b = 0; b < 2; ++b) Model3_BoneMotionReserve(&m->bones[b], motions);
    for (int i = 0; i < motions; ++i) {
        m->motions[i].length = length;
        MODEL3_KEY_LIST& list = m->bones[1].keysPerMotion[i];
        Model3_KeyCountSet(&list, 3);
        for (int k = 0; k < 3; ++k) {
            Model3_KeyDefault(&list.keys[k]);
            list.keys[k].frame = 10 * k;
            list.keys[k].position.x = 100.0f * (float)i + 10.0f * (float)k;
        }
        Model3_KeyCountSet(&m->bones[0].keysPerMotion[i], 1);
        Model3_KeyDefault(&m->bones[0].keysPerMotion[i].keys[0]);
    }
    Model3Render_Resize(Model3Render_Get(m->id));
    Model3_BoneLinksBuild(m);
    return m;
}

}  // namespace

TEST_F(GameMotionTest, ABoneWithAnOwnMotionPlaysItOnItsOwnFrames) {
    Model3* m = ModelMake(2, 30);
    ASSERT_TRUE(Model3_MotionChange(m, 0, 0));
    m->frame = 10;
    Model3_BoneOwnMotionSet(m, 1, 1);
    for (int i = 0; i < 5; ++i) Model3_BoneOwnFrameAdvance(m);
    Model3_BoneRestMatrices(m, m->id);
    ASSERT_TRUE(Model3_SkinPrepare(m, m->id));
    EXPECT_EQ(m->bones[1].ownFrame, 5);
    EXPECT_EQ(m->bones[1].keyIndex, 0);
    EXPECT_FLOAT_EQ(m->bones[1].keyFactor, 0.5f);
    EXPECT_GT(m->bones[1].keyPosition.x, 100);
    EXPECT_LT(m->bones[1].keyPosition.x, 110);
    // The own frame loops by itself: 30 frames later it is back at 5.
    for (int i = 0; i < 30; ++i) Model3_BoneOwnFrameAdvance(m);
    EXPECT_EQ(m->bones[1].ownFrame, 5);
    // An accepted motion change ends every own motion; a refused one does not.
    EXPECT_FALSE(Model3_MotionChange(m, 0, 0));
    EXPECT_EQ(m->bones[1].ownMotionFlag, 1);
    ASSERT_TRUE(Model3_MotionChange(m, 1, 0));
    EXPECT_EQ(m->bones[1].ownMotionFlag, 0);
    m->frame = 10;
    Model3_SkinPrepare(m, m->id);
    EXPECT_FLOAT_EQ(m->bones[1].keyPosition.x, 110);
}

TEST_F(GameMotionTest, TheKeyBeforeTheFirstIsTheFirstEvenWhenLooping) {
    // Half way from key 0 of a looping motion: keys 0, 0, 1, 2 (x 0, 0, 10, 20) give 4.375.
    Model3* m = ModelMake(1, 30);
    m->motions[0].loop = 1;
    ASSERT_TRUE(Model3_MotionChange(m, 0, 0));
    m->frame = 5;
    Model3_BoneRestMatrices(m, m->id);
    ASSERT_TRUE(Model3_SkinPrepare(m, m->id));
    EXPECT_NEAR(m->bones[1].keyPosition.x, 4.375f, 1e-4);
}
