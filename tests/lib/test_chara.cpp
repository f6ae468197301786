// Character objects (slot reuse, the rotation modes, world matrices and bone attachment) and the
// per-update animation step of 3D model motions (scene hold, loop, end of a motion, next motion).
#include <gtest/gtest.h>

#include <cmath>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/scene/animation.h"
#include "lib/scene/chara.h"
#include "lib/model/model3.h"
#include "lib/model/motion.h"

namespace {

// Characters and models live in global tables, so both are emptied before and after each test; the
// first object created then has id 0.
class CharaTest : public ::testing::Test {
protected:
    void SetUp() override {
        Chara_FreeAll();
        Model3_AllRelease();
        ZQ.StudioFlag = 0;
        ZQ.SceneHold = 0;
    }
    void TearDown() override {
        Chara_FreeAll();
        Model3_AllRelease();
        // A hold left on would stop the animation in tests that run later.
        ZQ.SceneHold = 0;
    }
};

// The tolerance is absolute, which suits the small numbers used here; a failure prints the row and
// column.
void ExpectMatrixNear(const Mat4& a, const Mat4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
}

// A model with one motion of `length` frames, ready for the animation step.
Model3* MotionModel(int length, bool loop, int next = -1, int motions = 1) {
    // The returned pointer belongs to the model table, not to the caller; the fixture releases it.
    Model3* m = Model3_Get(Model3_Create());
    m->boneCount = 1;
    // The motion count and the bone's reserve come first, because the lines below index into both
    // arrays. Only motion 0 is filled in; a test that uses another one sets it itself.
    Model3_MotionCountSet(m, motions);
    Model3_BoneMotionReserve(&m->bones[0], motions);
    for (int i = 0; i < motions; ++i) Model3_KeyCountSet(&m->bones[0].keysPerMotion[(size_t)i], 0);
    m->motions[0].length = length;
    m->motions[0].loop = loop ? 1 : 0;
    m->motions[0].nextMotion = (int16_t)next;
    m->motion = 0;
    // The animation step passes over a model that is not loaded, so this has to be set by hand as
    // no file is read.
    m->loaded = 1;
    // Done after the bone count and motions are set, so that the render record is sized for the
    // finished model.
    Model3Render_Resize(Model3Render_Get(m->id));
    Model3Render_Get(m->id)->loadSeen = 1;
    return m;
}

}  // namespace

TEST_F(CharaTest, ReleasedSlotsAreReusedWithDefaults) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Chara_Create(), i);
    // This pointer is used again after the release: the slot stays in place, and creating an
    // object refills it.
    CHARA_OBJECT* c = Chara_Get(1);
    Chara_PositionSet(c, {1, 2, 3});
    Chara_QuaternionSet(c, {0, 1, 0, 1});
    c->collisionOn = 1;
    c->parentObject = 0;
    Chara_Release(1);
    EXPECT_EQ(Chara_UsedCount(), 2);
    // Slot 1 is the only free one, so it is taken again instead of adding a fourth.
    EXPECT_EQ(Chara_Create(), 1);
    EXPECT_EQ(c->id, 1);
    EXPECT_EQ(c->inUse, 1);
    EXPECT_EQ(c->visible, 1);
    // A new object owns no model (releasing it must not take another object's model).
    EXPECT_EQ(c->model, -1);
    EXPECT_EQ(c->position.x, 0);
    EXPECT_EQ(c->quaternion.w, 1);
    EXPECT_EQ(c->collisionOn, 0);
    EXPECT_EQ(c->parentObject, -1);
    EXPECT_EQ(c->floorPolygon, -1);
    // Setting the quaternion above had switched the mode to 1, so the render record must be reset
    // along with the object.
    EXPECT_EQ(CharaRender_Get(1)->rotationMode, 0);

    EXPECT_EQ(Chara_Get(-1), nullptr);
    EXPECT_EQ(Chara_Get(3), nullptr);
    Chara_Release(2);
    EXPECT_NE(Chara_Get(2), nullptr);   // released objects are still returned
    EXPECT_FALSE(Chara_PositionSet(nullptr, {0, 0, 0}));
    EXPECT_FALSE(Chara_VisibleSet(nullptr, 0));

    Chara_ReleaseAll();
    EXPECT_EQ(Chara_UsedCount(), 0);
    // Releasing marks the slots as unused but keeps them in the table; Chara_FreeAll() in the
    // fixture is what empties it.
    EXPECT_EQ(Chara_Count(), 3);
}

TEST_F(CharaTest, ReleaseTakesOnlyTheObjectsOwnModel) {
    int other = Model3_Create();
    int own = Model3_Create();
    int id = Chara_Create();
    Chara_Release(Chara_Create());   // an object without a model
    // A release only sets a request flag, so the model can still be looked up and checked
    // afterwards.
    EXPECT_EQ(Model3_Get(other)->releaseRequested, 0);
    Chara_Get(id)->model = own;
    Chara_Release(id);
    EXPECT_EQ(Model3_Get(own)->releaseRequested, 1);
    EXPECT_EQ(Model3_Get(other)->releaseRequested, 0);
}

TEST_F(CharaTest, RotationModesAndWorldMatrices) {
    int id = Chara_Create();
    CHARA_OBJECT* c = Chara_Get(id);
    Chara_PositionSet(c, {1, 2, 3});
    Chara_ScaleSet(c, {2, 2, 2});
    // A quaternion of length 2 on purpose: the matrix must equal that of {0, 0, 0, 1}, so the
    // length is taken out while building the matrix and not when storing.
    Chara_QuaternionSet(c, {0, 0, 0, 2});
    EXPECT_EQ(CharaRender_Get(id)->rotationMode, 1);
    Chara_MatrixUpdate(id);
    EXPECT_EQ(c->quaternion.w, 2);   // stored as given
    Mat4 a = CharaRender_Get(id)->world;
    Chara_QuaternionSet(c, {0, 0, 0, 1});
    Chara_MatrixUpdate(id);
    ExpectMatrixNear(a, CharaRender_Get(id)->world);

    // Setting angles goes back to mode 0 and resets the quaternion to identity, so the earlier
    // rotation cannot linger.
    Chara_RotationSet(c, {30, 10, 0});
    EXPECT_EQ(CharaRender_Get(id)->rotationMode, 0);
    EXPECT_EQ(c->quaternion.w, 1);
    Chara_MatrixUpdate(id);
    Mat4 expect;
    Vec3 p = {1, 2, 3}, s = {2, 2, 2};
    Matrix_World(&expect, &p, 30, 10, 0, &s);
    ExpectMatrixNear(expect, CharaRender_Get(id)->world);
    Chara_MatrixUpdate(99);   // nothing for an invalid id
}

TEST_F(CharaTest, AttachedObjectFollowsItsParentNotItsOwnPosition) {
    int parent = Chara_Create(), child = Chara_Create();
    Chara_PositionSet(Chara_Get(parent), {5, 0, 0});
    // Far from the parent, so that any use of the child's own position would show in the matrix.
    Chara_PositionSet(Chara_Get(child), {100, 100, 100});
    // Attaching reads the parent's world matrix, so the matrices have to be updated first.
    Chara_MatrixUpdateAll();
    Mat4 own = CharaRender_Get(child)->world;
    Chara_BoneAttachAll();
    ExpectMatrixNear(own, CharaRender_Get(child)->world);   // parent -1: unchanged

    Chara_Get(child)->parentObject = parent;
    Chara_Get(child)->parentBone = 0;
    Chara_BoneAttach(child);
    Mat4 r1, r2, expect;
    Matrix_RotationY(&r1, 90);
    Matrix_RotationX(&r2, -90);
    // The attached matrix is a turn of 90 about Y, then -90 about X, then the parent's world
    // matrix. The child's own position and scale take no part.
    Matrix_Multiply(&expect, &r1, &r2);
    // The result is also the first input here, so Matrix_Multiply must allow that.
    Matrix_Multiply(&expect, &expect, &CharaRender_Get(parent)->world);
    ExpectMatrixNear(expect, CharaRender_Get(child)->world);

    // A parent id outside the table leaves the object's own matrix.
    Chara_Get(child)->parentObject = 42;
    // The attachment overwrote the child's world matrix, so it is rebuilt from its own position
    // before trying the bad parent id.
    Chara_MatrixUpdate(child);
    Chara_BoneAttach(child);
    ExpectMatrixNear(own, CharaRender_Get(child)->world);
}

TEST_F(CharaTest, AnimationStepEndsLoopsAndHolds) {
    Model3* once = MotionModel(60, false);
    Model3* loop = MotionModel(60, true);
    Model3* idle = MotionModel(60, true);
    idle->loaded = 0;   // not ready: its clock stays
    // Two steps before the length of 60, so one step stays inside the motion and the second
    // reaches its end.
    once->frame = loop->frame = idle->frame = 58;

    ZQ.SceneHold = 1;
    // Two held steps would be enough to reach the end if the hold were ignored.
    Animation_AdvanceAll();
    Animation_AdvanceAll();
    EXPECT_EQ(once->frame, 58);
    ZQ.SceneHold = 0;

    Animation_AdvanceAll();
    EXPECT_EQ(once->frame, 59);
    Animation_AdvanceAll();
    EXPECT_EQ(once->frame, 60);
    // On reaching 60 the looping motion goes to 0 and sets its flag, whereas the other stays at 60
    // with the flag clear, also on further steps.
    EXPECT_EQ(loop->frame, 0);
    EXPECT_EQ(loop->motionFlag, 1);
    EXPECT_EQ(once->motionFlag, 0);
    Animation_AdvanceAll();
    EXPECT_EQ(once->frame, 60);
    EXPECT_EQ(idle->frame, 58);
}

TEST_F(CharaTest, AnimationStepStartsTheNextMotionAndScrollsUvs) {
    // Two motions, the first not looping and naming motion 1 as its successor.
    Model3* m = MotionModel(10, false, 1, 2);
    m->motions[1].length = 30;
    m->groups.resize(1);
    Model3_GroupDefault(&m->groups[0]);
    m->groupCount = 1;
    m->groups[0].uvAnimation = 1;
    m->groups[0].uvSpeed[0] = 5;
    // The last frame before the length of 10: a single step ends motion 0 and starts motion 1 at
    // frame 0.
    m->frame = 9;
    Animation_AdvanceAll();
    EXPECT_EQ(m->motion, 1);
    EXPECT_EQ(m->frame, 0);
    // One step scrolls by a thousandth of the speed: 5 / 1000 = 0.005.
    EXPECT_NEAR(m->groups[0].uvScrollOffset[0], 0.005, 1e-12);
}
