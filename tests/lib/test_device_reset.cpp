// A device reset takes down what the layers above the shell hold on the device (the text font, the
// shader path's targets and effects) and lets the 3D passes draw again, through the calls start-up
// installs in the shell; the scene draws as before once the program sets its view again.
#include "lib/core/shell.h"
#include "lib/draw/text.h"
#include "lib/render/hlsl.h"
#include "lib/render/render_frame.h"
#include "tests/lib/scene3d_fixture.h"

namespace {

TEST_F(Scene3DTest, AResetDropsTheFontAndTheShaderPathAndTurnsThe3DPassesOn) {
    Place(SquareMake(8, 0xFFFF0000), 0, 0, 0);
    Font_Create(1.0f);
    ASSERT_NE(Font_Get(), nullptr);
    Shader_ResourcesMake();
    ASSERT_TRUE(Shader_ResourcesMade());
    HlslEffects[HLSL_SLOT_SPARE].loadRequest = 0;
    Draw3D_Set(0);

    ASSERT_GE(DeviceReset(), 0);
    EXPECT_EQ(Font_Get(), nullptr);
    EXPECT_FALSE(Shader_ResourcesMade());
    EXPECT_EQ(Shader_TargetGet(0), nullptr);
    for (const HLSL_EFFECT_SLOT& slot : HlslEffects) {
        EXPECT_EQ(slot.effect, nullptr);
        EXPECT_EQ(slot.loadRequest, 1);
    }
    EXPECT_EQ(Draw3D_Get(), 1);

    ZQ.ViewApply();
    Frame();
    EXPECT_EQ(Pixel(width / 2, height / 2), 0xFF0000u);
}

}  // namespace
