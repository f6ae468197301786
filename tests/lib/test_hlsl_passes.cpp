// Which scene passes the shader path draws: with shadows off the scene is not drawn into the shadow map,
// and the picture is the one the lit scene gives; switched on again, the map is drawn once more.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/draw/light.h"
#include "lib/render/hlsl.h"
#include "lib/render/render_frame.h"
#include "tests/lib/scene3d_fixture.h"
#include "tools/hlsl_sources.h"

namespace {

class HlslPassTest : public Scene3DTest {
protected:
    void SetUp() override {
        Scene3DTest::SetUp();
        std::string dir = folder + "/Data/System/HLSL";
        mkdir(dir.c_str(), 0755);
        for (auto [name, text] : {std::pair{"/HLSL_2D.fx", kFxHlsl2D}, std::pair{"/HLSL_3D.fx", kFxHlsl3D}}) {
            FILE* f = std::fopen((dir + name).c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(text, f);
            std::fclose(f);
        }
        LibConfig.ShaderMode = 1;
    }
    void TearDown() override {
        LibConfig.ShaderMode = 0;
        LibData.ShadowMapOn = 1;
        Scene3DTest::TearDown();
        Shader_TestReset();
    }
    // The shadow map's pixels that the scene darkened from the white it is cleared to.
    int ShadowMapCovered() {
        GfxTexture* map = Shader_TargetGet(6);
        int w = 0, h = 0;
        if (!map || !Gfx_TextureDescGet(map, 0, &w, &h, nullptr)) return -1;
        std::vector<uint8_t> bgra((size_t)w * h * 4);
        if (!Gfx_TextureRead(Shell.device, map, bgra.data())) return -1;
        int n = 0;
        for (size_t i = 0; i < bgra.size(); i += 4) n += bgra[i] != 0xFF || bgra[i + 1] != 0xFF || bgra[i + 2] != 0xFF;
        return n;
    }
};

TEST_F(HlslPassTest, ShadowsOffLeaveTheShadowMapUndrawn) {
    int square = SquareMake(10, 0xFFFF0000u);
    Model3_Get(square)->lighting = 1;   // only lit groups cast
    Place(square, 0, 0, 0);
    Light_PositionSet(0, 0, -300);
    ShadowLightPositionSet({0, 0, 0});
    LibData.ShadowMapOn = 1;
    Frame();
    int withShadows = DrawPolyCount_Get();
    ASSERT_GT(ShadowMapCovered(), 0);
    uint32_t centre = Pixel(width / 2, height / 2);
    EXPECT_EQ(centre, 0xFF0000u);

    // Cleared by hand: a frame without shadows leaves it so.
    Gfx_RenderTargetSet(Shell.device, Shader_TargetGet(6));
    Gfx_Clear(Shell.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0);
    Gfx_RenderTargetSet(Shell.device, nullptr);
    LibData.ShadowMapOn = 0;
    Frame();
    EXPECT_EQ(ShadowMapCovered(), 0);
    // One pass of the square's two triangles fewer, and the same picture.
    EXPECT_EQ(DrawPolyCount_Get(), withShadows - 2);
    EXPECT_EQ(Pixel(width / 2, height / 2), centre);

    LibData.ShadowMapOn = 1;
    Frame();
    EXPECT_GT(ShadowMapCovered(), 0);
    EXPECT_EQ(DrawPolyCount_Get(), withShadows);
}

}  // namespace
