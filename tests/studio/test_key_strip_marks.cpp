// Marks of the key strips read back from the shared canvas: the run of a 2D object's motion in the
// effect strip.
#include <gtest/gtest.h>

#include <cstdint>

#include "lib/scene/effect.h"
#include "lib/scene/obj2.h"
#include "studio/scene_edit/edit_effect.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/timeline.h"
#include "tests/studio/scene_editor_fixture.h"

namespace {

uint32_t CanvasAt(int x, int y) { return KeyViewCanvas[(size_t)y * kKeyViewWidth + (size_t)x]; }

class KeyStripMarkTest : public SceneEditorTest {
protected:
    void TearDown() override {
        SceneEditorTest::TearDown();
        Obj2_FreeAll();
    }
};

// The first key of a part that plays a 2D object gets a purple box under it as long as the object's motion.
TEST_F(KeyStripMarkTest, AnEffectPartWithA2DObjectShowsItsMotionLength) {
    Mode_Switch(21);
    ASSERT_EQ(EditEffect_PartAdd(EFFECT_KIND_IMAGE), 0);
    ASSERT_EQ(EditEffect_PartAdd(EFFECT_KIND_OBJ2), 1);
    int id = Obj2_Create();
    Obj2* o = Obj2_Get(id);
    ASSERT_TRUE(o);
    o->motions.resize(1);
    o->motions[0].frameCount = 40;
    o->motion = 0;
    EFFECT_PARTS& part = EditEffect_Data()->parts[1];
    part.handle = id;
    part.keys[0].frame = 8;
    TimelineScale = 4;
    KeyStripScrollX = 0;
    KeyView_EffectStrip();
    // Row 1 starts 25 pixels below the strip's top; frame 8 lies at 150 + 20, the motion's end at 150 + 120.
    const uint32_t purple = 0x8000FF;
    int top = KeyStripTop + 25;
    EXPECT_EQ(CanvasAt(200, top + 20), purple);
    EXPECT_EQ(CanvasAt(200, top + 23), purple);
    EXPECT_EQ(CanvasAt(173, top + 21), purple);
    EXPECT_EQ(CanvasAt(270, top + 21), purple);
    EXPECT_NE(CanvasAt(200, top + 21), purple);
    EXPECT_NE(CanvasAt(280, top + 20), purple);
    // The image part has no such mark.
    EXPECT_NE(CanvasAt(200, KeyStripTop + 20), purple);
}

}  // namespace
