// The render-target slots around device resets: made at their size, made again without leaking the
// textures of the pass before, none for a slot of no size, and the update request of the reset path.
#include "lib/core/shell.h"
#include "lib/core/library.h"
#include "lib/draw/render_target.h"
#include "tests/lib/test_app.h"

namespace {

TEST_F(LibTest, RenderTargetSlotsAreMadeAgainWithoutLeaking) {
    EXPECT_EQ(RenderTex_Init(2, 64, 32), 2);
    ASSERT_NE(RenderTexSlots[2].texture, nullptr);
    int w = 0, h = 0;
    Gfx_TextureDescGet(RenderTexSlots[2].texture, 0, &w, &h, nullptr);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(RenderTexSlots[0].texture, nullptr);   // no size, no texture
    int live = Gfx_LiveTextureCount();
    RenderTex_RestoreAll();
    RenderTex_RestoreAll();
    EXPECT_EQ(Gfx_LiveTextureCount(), live);
    RenderTex_ReleaseAll();
    EXPECT_EQ(Gfx_LiveTextureCount(), live - 1);
    EXPECT_EQ(RenderTexSlots[2].texture, nullptr);
    EXPECT_EQ(RenderTexSlots[2].surface, nullptr);
    // Slots outside the table are refused.
    EXPECT_EQ(RenderTex_Init(8, 16, 16), -1);
    EXPECT_EQ(RenderTex_Init(-1, 16, 16), -1);
    RenderTex_Request(9);
    RenderTex_Create(-3);
}

TEST_F(LibTest, ASwitchOfVSyncRemakesTheSlotsAndRequestsSlotZero) {
    RenderTex_Init(1, 32, 32);
    RenderTex_Init(0, 0, 0);   // start-up's anti-aliasing switch already asked for slot 0
    EXPECT_EQ(RenderTexSlots[0].updateRequested, 0);
    int live = Gfx_LiveTextureCount();
    ZQ.V_SyncSet(false);
    EXPECT_EQ(RenderTexSlots[0].updateRequested, 1);
    EXPECT_NE(RenderTexSlots[1].texture, nullptr);
    EXPECT_EQ(Gfx_LiveTextureCount(), live);
}

}  // namespace
