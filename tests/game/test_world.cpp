// The character list and input mapping: slot reuse, removal rules, damage and guarding, the key and
// button bytes driven by window messages, and Esc.
#include <gtest/gtest.h>

#include "game/input.h"
#include "game/world.h"
#include "lib/core/image_pool.h"
#include "lib/draw/image_draw.h"
#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/scene/chara.h"

namespace {

// The list tests call World_CharaAdd, World_CharaRemove and World_CharaDamage directly, while the
// input tests send window messages through Game_WndMsg and read the effect from the global World.
// Guard and Soft go straight into the character list to count the callbacks that damage sets off.
// The fixture resets World around each of its tests. The debug-key test also changes the lighting
// and bloom switches, and puts those back itself.
struct Guard : Chara::Base {
    int damaged = 0, downed = 0;
    bool IsGuarding() override { return true; }
    void OnDamage() override { ++damaged; }
    void OnDown() override { ++downed; }
};
// Shares Guard's counters but does not guard, so the same damage call reaches its callbacks.
struct Soft : Guard {
    bool IsGuarding() override { return false; }
};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { World_TestReset(); }
    void TearDown() override { World_TestReset(); }
};

TEST_F(WorldTest, AddReusesAnInactiveRecordOfTheSameTypeOnly) {
    int a = World_CharaAdd(4, 0);
    int b = World_CharaAdd(5, 0);
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    Chara::Base* record = World_CharaGet(a);
    // Removal only marks the record inactive. It stays in the list, so the indexes of the other
    // characters do not shift.
    World_CharaRemove(a);
    EXPECT_EQ(World_CharaGet(a)->active, 0);
    EXPECT_EQ(World_CharaAdd(6, 0), 2);   // another type appends
    EXPECT_EQ(World_CharaAdd(4, 1), a);   // same type takes the free slot
    EXPECT_EQ(World_CharaGet(a), record);
    EXPECT_EQ(record->team, 1);
    EXPECT_EQ(record->index, a);
    EXPECT_EQ(record->type, 4);
    EXPECT_EQ(record->active, 1);
    // Types outside the range are refused with -1 and add no record, so the list below still holds
    // only types 4, 5 and 6.
    EXPECT_EQ(World_CharaAdd(11, 0), -1);
    EXPECT_EQ(World_CharaAdd(-1, 0), -1);
    EXPECT_EQ(World.characters.size(), 3u);
}

// The types cycle through 0 to 10. Each character is removed before the next add, so the first 11
// rounds append and the later ones reuse a record; the angle is checked in both cases.
TEST_F(WorldTest, NewCharactersAreNeverTurnedToExactly180) {
    for (int i = 0; i < 400; ++i) {
        Chara::Base* c = World_CharaGet(World_CharaAdd(i % 11, 0));
        ASSERT_NE(c->object, nullptr);
        ASSERT_NE(c->object->angles.x, 180.0f);
        World_CharaRemove(c->index);
    }
}

TEST_F(WorldTest, RemovingThePlayerOrAnOutOfRangeIndexDoesNothing) {
    int p = World_CharaAdd(1, 1);
    World.playerIndex = p;
    World_CharaRemove(p);
    World_CharaRemove(-1);
    // The list holds one record, so 5 is past its end.
    World_CharaRemove(5);
    EXPECT_EQ(World_CharaGet(p)->active, 1);
    EXPECT_NE(World_CharaGet(p)->object, nullptr);
}

TEST_F(WorldTest, DamageSkipsAGuardButRestartsItsMotionFrame) {
    auto* guard = new Guard();
    auto* soft = new Soft();
    World.characters = {guard, soft};
    guard->hp = soft->hp = 2;
    guard->motionFrame = soft->motionFrame = 9;
    // A damage of 5 against hp 2 would down the guard if it counted.
    World_CharaDamage(0, 5);
    EXPECT_EQ(guard->hp, 2);
    EXPECT_EQ(guard->damaged + guard->downed, 0);
    EXPECT_EQ(guard->motionFrame, 0);
    // hp 2 - 1 leaves 1 and calls OnDamage; the next hit brings it to 0 and calls OnDown.
    World_CharaDamage(1, 1);
    EXPECT_EQ(soft->hp, 1);
    EXPECT_EQ(soft->damaged, 1);
    World_CharaDamage(1, 1);
    EXPECT_EQ(soft->hp, 0);
    EXPECT_EQ(soft->downed, 1);
    EXPECT_EQ(soft->motionFrame, 0);
    World_CharaDamage(7, 1);   // no such character
}

// Each input byte runs through 0 up, 1 just pressed, 2 held and 3 just released. Messages set 1
// and 3, and Chara_InputAge moves 1 to 2 and 3 to 0, so a press or release is seen as new until
// the next ageing.
TEST_F(WorldTest, KeysAndButtonsDriveThePlayersInputBytes) {
    World.playerIndex = World_CharaAdd(0, 1);
    Chara::Base* p = World_CharaGet(World.playerIndex);
    struct Case { unsigned down, up; int key; int slot; };
    const Case cases[] = {
        {WM_KEYDOWN, WM_KEYUP, VK_UP, kInputUp},       {WM_KEYDOWN, WM_KEYUP, 'W', kInputUp},
        {WM_KEYDOWN, WM_KEYUP, VK_RIGHT, kInputRight}, {WM_KEYDOWN, WM_KEYUP, 'D', kInputRight},
        {WM_KEYDOWN, WM_KEYUP, VK_DOWN, kInputDown},   {WM_KEYDOWN, WM_KEYUP, 'S', kInputDown},
        {WM_KEYDOWN, WM_KEYUP, VK_LEFT, kInputLeft},   {WM_KEYDOWN, WM_KEYUP, 'A', kInputLeft},
        {WM_KEYDOWN, WM_KEYUP, 'X', kInputX},          {WM_KEYDOWN, WM_KEYUP, 'Z', kInputZ},
        {WM_LBUTTONDOWN, WM_LBUTTONUP, 0, kInputLeftButton},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, 0, kInputRightButton},
    };
    for (const Case& c : cases) {
        // Names the failing case by number: 'W' is key 87, so its trace is 87000 plus the slot.
        SCOPED_TRACE(c.key * 1000 + c.slot);
        Game_WndMsg(nullptr, c.down, (WinParam)c.key, 0);
        EXPECT_EQ(p->input[c.slot], 1);
        Chara_InputAge(p);
        EXPECT_EQ(p->input[c.slot], 2);
        Game_WndMsg(nullptr, c.down, (WinParam)c.key, 0);   // auto-repeat leaves a held key held
        EXPECT_EQ(p->input[c.slot], 2);
        Game_WndMsg(nullptr, c.up, (WinParam)c.key, 0);
        EXPECT_EQ(p->input[c.slot], 3);
        Chara_InputAge(p);
        EXPECT_EQ(p->input[c.slot], 0);
    }
    // Arrow keys and letters share slots, so this also shows that no case left a byte set.
    for (uint8_t b : p->input) EXPECT_EQ(b, 0);
}

TEST_F(WorldTest, LeftButtonCapturesTheMouseEvenWithoutAPlayer) {
    World.mouseCaptured = 0;
    Game_WndMsg(nullptr, WM_LBUTTONDOWN, 0, 0);
    // A key press with no player to receive it must simply be ignored.
    Game_WndMsg(nullptr, WM_KEYDOWN, 'W', 0);
    EXPECT_EQ(World.mouseCaptured, 1);
}

TEST_F(WorldTest, EscFreesACapturedMouseOnlyInAWindow) {
    // In full screen Esc closes the window instead and the capture stays as it was.
    World.mouseCaptured = 1;
    Game_WndMsg(nullptr, WM_KEYUP, VK_ESCAPE, 0);
    // The expected value follows the current window mode, so the test holds in both.
    EXPECT_EQ(World.mouseCaptured, WindowedGet() ? 0 : 1);
}

TEST_F(WorldTest, DebugKeysAddAndRemoveCharactersAndToggleSwitches) {
    // The debug keys act on release, so a single WM_KEYUP is enough.
    Game_WndMsg(nullptr, WM_KEYUP, VK_PRIOR, 0);
    ASSERT_EQ(World.characters.size(), 10u);
    for (Chara::Base* c : World.characters) EXPECT_LT(c->type, 9);
    Game_WndMsg(nullptr, WM_KEYUP, VK_NEXT, 0);
    // Removed characters stay in the list, so the active flags are counted, not the list's size.
    int active = 0;
    for (Chara::Base* c : World.characters) active += c->active;
    EXPECT_LT(active, 10);
    int light = LightingEnabled;
    Game_WndMsg(nullptr, WM_KEYUP, 'L', 0);
    EXPECT_NE(LightingEnabled, light);
    // Both values start different from what key '2' sets, so the change can be seen.
    LibConfig.ShaderMode = 0;
    ZQ.PostEffect.type = 6;
    Game_WndMsg(nullptr, WM_KEYUP, '2', 0);
    EXPECT_EQ(LibConfig.ShaderMode, 1);
    EXPECT_EQ(ZQ.PostEffect.type, 0);
    LightingEnabled = light;
    // B: bloom on the shader path, and the player's every group glows.
    World.playerIndex = World_CharaAdd(0, 1);
    Chara::Base* player = World_CharaGet(World.playerIndex);
    ASSERT_NE(player, nullptr);
    // A separate model with three groups, so the glow is not written into the player's own model.
    Model3* own = Model3_Get(Model3_Create());
    ASSERT_NE(own, nullptr);
    own->groups.resize(3);
    own->groupCount = 3;
    for (MODEL3_GROUP& g : own->groups) g.selfIllumination = 0;
    Model3* kept = player->model;
    player->model = own;
    // Key '2' left the shader path on; cleared here so that B has to turn it on itself.
    LibConfig.ShaderMode = 0;
    int bloom = LibConfig.Bloom;
    Game_WndMsg(nullptr, WM_KEYUP, 'B', 0);
    EXPECT_EQ(LibConfig.ShaderMode, 1);
    EXPECT_NE(LibConfig.Bloom, bloom);
    for (const MODEL3_GROUP& g : own->groups) EXPECT_EQ(g.selfIllumination, 1);
    // The player gets its own model back before the fixture's reset runs.
    player->model = kept;
    LibConfig.Bloom = bloom;
    LibConfig.ShaderMode = 0;
}

TEST(GameLibrary, SecondPoolDrawRefusesAnImageOutsideThePool) {
    EXPECT_FALSE(ImagePool2_DrawFlip(-1, 0, 0, false, false));
    // Valid indexes end at the count minus 1, so the count itself is the first one outside.
    EXPECT_FALSE(ImagePool2_DrawFlip(ImagePool2_Count(), 0, 0, true, true));
    // ImagePool2_Draw returns true for the same index that ImagePool2_DrawFlip refuses, so the two
    // results cannot be read alike.
    EXPECT_TRUE(ImagePool2_Draw(ImagePool2_Count(), 0, 0));
}

}  // namespace
