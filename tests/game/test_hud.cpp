// The stage HUD rendered and read back as pixels, on a library started in a temporary program folder:
// the HP bar's length in the pet mode, the crosshair by the player's state, the ammo count white and red,
// both hidden while a talk line shows; missing HUD images are drawn without.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/chara_classes.h"
#include "game/input.h"
#include "game/scene.h"
#include "game/stage.h"
#include "game/story.h"
#include "game/world.h"
#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/render/render_frame.h"
#include "platform/gfxx/image_file.h"
#include "shot_fixture.h"
#include "tests/support/library_session.h"

namespace fs = std::filesystem;

namespace {

class HudTest : public ::testing::Test {
protected:
    std::string folder;
    STAGE_SCENE* stage = nullptr;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;

    void SetUp() override {
        LibrarySessionEnd();
        shotfix::PoolsClear();
        char tmpl[] = "/tmp/vant_hud_XXXXXX";
        folder = mkdtemp(tmpl);
        fs::create_directories(folder + "/Data/Vantelmoride");
        // The crosshair: a green 16 x 16 square (the pet icon is left missing).
        std::vector<uint8_t> green(16 * 16 * 4, 0);
        for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = 255, green[i + 3] = 255;
        ASSERT_TRUE(Gfxx_BmpSave((folder + "/Data/Vantelmoride/照準.png").c_str(), green.data(), 16, 16));
        Win_ProgramPathOverride((folder + "/Vant").c_str());
        ASSERT_TRUE(ZQ.LibInit(nullptr));
        // Placement is checked to the pixel: multisampling would blend the images' edges.
        ZQ.AntiAliasSet(false);
        Input_ActiveOverride(0);
    }
    void TearDown() override {
        CharaWeaponHooks_Default();
        shotfix::PoolsClear();   // the world deletes the stage scene
        Input_ActiveOverride(-1);
        LibrarySessionEnd();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // A stage of kind 2 (no map) in the chapter's mode, shown fully faded in.
    Chara::Base* StageLoad(int chapter) {
        World.chapter = chapter;
        World.stageKind = 2;
        stage = Scene_StageCreate();
        Scene_StageLoad(stage);
        World.stageScene = stage;
        FadeSet(1);
        Screen_BrightnessSet(1.0f);
        return World_CharaGet(World.playerIndex);
    }
    void Frame() {
        Render_Frame();
        ASSERT_TRUE(LibraryScreenRead(&width, &height, &pixels));
    }
    // 0xRRGGBB of the last frame.
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = &pixels[((size_t)y * width + x) * 4];
        return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
    // Pixels of [x0, x1) x [y0, y1) for which `test` holds.
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(Pixel(x, y));
        return n;
    }
    static bool White(uint32_t p) { return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200; }
    static bool Red(uint32_t p) { return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) < 40 && (p & 0xFF) < 40; }
    static bool Green(uint32_t p) { return p == 0x00FF00u; }
};

TEST_F(HudTest, HpBarLengthFollowsTheHitPoints) {
    Chara::Base* player = StageLoad(3);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(World.actionMode, 0);
    struct Case { int hp, maxHp, end; };
    for (const Case& c : {Case{999, 999, 1224}, Case{1, 2, 684}, Case{1, 3, 504}}) {
        SCOPED_TRACE(c.hp * 1000 + c.maxHp);
        player->hp = c.hp;
        player->maxHp = c.maxHp;
        Frame();
        EXPECT_GT(Pixel(160, 36) >> 16 & 0xFF, 0u);
        EXPECT_GT(Pixel(c.end - 2, 36) >> 16 & 0xFF, 100u);
        EXPECT_EQ(Pixel(c.end - 2, 36) >> 8 & 0xFF, 0u);
        EXPECT_EQ(Pixel(c.end + 1, 36), 0u);
        EXPECT_EQ(Pixel(c.end - 2, 20), 0u);   // from y 24
        EXPECT_EQ(Pixel(c.end - 2, 50), 0u);   // to y 48
    }
    // A downed player has no bar; the help line stays.
    player->hp = 0;
    Frame();
    EXPECT_EQ(Count(144, 24, 1224, 48, [](uint32_t p) { return p != 0; }), 0);
    EXPECT_GT(Count(20, 680, 600, 710, White), 20);
}

TEST_F(HudTest, CrosshairAndAmmoByStateAmmoAndTalk) {
    Chara::Base* player = StageLoad(7);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(World.actionMode, 1);
    ASSERT_EQ(player->weapon, 0);
    auto crosshair = [&] { return Count(608, 360, 624, 376, Green); };
    auto ammoWhite = [&] { return Count(20, 640, 200, 670, White); };
    auto ammoRed = [&] { return Count(20, 640, 200, 670, Red); };

    Frame();
    EXPECT_EQ(crosshair(), 16 * 16);
    EXPECT_EQ(Count(600, 352, 632, 384, Green), 16 * 16);   // nowhere else
    EXPECT_GT(ammoWhite(), 20);
    EXPECT_EQ(ammoRed(), 0);

    player->state = 2;   // running: no crosshair
    World.weapons[0].ammo = 0;
    Frame();
    EXPECT_EQ(crosshair(), 0);
    EXPECT_GT(ammoRed(), 20);
    EXPECT_EQ(ammoWhite(), 0);
    // The text colour is white again for what follows: the help line.
    EXPECT_GT(Count(20, 680, 600, 710, White), 20);
    EXPECT_EQ(Count(20, 680, 600, 710, Red), 0);

    player->state = 0;
    TalkBox_Set("talk");
    Frame();
    EXPECT_EQ(crosshair(), 0);
    EXPECT_EQ(ammoRed() + ammoWhite(), 0);
    EXPECT_GT(Count(600, 640, 680, 670, White), 10);   // the line, centred
    TalkBox_Close();
}

}  // namespace
