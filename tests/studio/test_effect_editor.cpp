// The effect editor driven through its commands and dialog messages: parts, the key operations and
// their limits (16 keys, a full paste, a copy without keys, frame counts out of range), the key drag
// along the timeline, the play button's fields, and a ZQE saved, loaded and saved again to the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/scene/chara.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"
#include "platform/win/dialog.h"
#include "studio/scene_edit/edit_effect.h"
#include "studio/shell/file_menu.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/timeline.h"
#include "studio/shell/modes.h"
#include "tests/studio/scene_editor_fixture.h"

namespace {

class EffectEditorTest : public SceneEditorTest {
protected:
    void SetUp() override {
        SceneEditorTest::SetUp();
        Mode_Switch(21);
        ASSERT_EQ(EditEffect_PartAdd(EFFECT_KIND_IMAGE), 0);
        ASSERT_EQ(EditEffect_PartAdd(EFFECT_KIND_PARTICLE), 1);
    }
    WinHandle Keys() { return EditEffect_Window(EFFECT_DLG_KEYS).window; }
    std::vector<int> Frames() {
        std::vector<int> f;
        EFFECT_PARTS* p = EditEffect_Part();
        for (int k = 0; p && k < p->keyCount; ++k) f.push_back(p->keys[k].frame);
        return f;
    }
};

std::string Bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST_F(EffectEditorTest, KeysAreCreatedInOrderMovedByTheMiddleDragAndNeverPastSixteen) {
    ASSERT_TRUE(Win_WindowExists(Keys()));
    Dlg_ItemTextSet(Keys(), 1392, "30");
    Win_MessageSend(Keys(), WM_COMMAND, 1393, 0);
    EXPECT_EQ(EditEffect_Data()->frames, 30);
    for (int f : {29, 15}) {
        EditEffect_FrameSet(f);
        Win_MessageSend(Keys(), WM_COMMAND, 1409, 0);
    }
    EXPECT_EQ(Frames(), (std::vector<int>{0, 15, 29}));
    // A middle drag of 15 pixels at zoom 4 moves the key 5 frames; onto another key it stays.
    TimelineScale = 4;
    EditEffect_FrameSet(15);
    Win_MessageSend(Keys(), WM_MBUTTONDOWN, MK_MBUTTON, 300 | (100 << 16));
    Win_MessageSend(Keys(), WM_MOUSEMOVE, MK_MBUTTON, 300 | (100 << 16));
    Win_MessageSend(Keys(), WM_MOUSEMOVE, MK_MBUTTON, 315 | (100 << 16));
    EXPECT_EQ(Frames(), (std::vector<int>{0, 20, 29}));
    EXPECT_EQ(EditEffect_Instance()->frame, 20);
    EXPECT_FALSE(EditEffect_KeyMove(9));   // frame 29 has a key
    EXPECT_FALSE(EditEffect_KeyMove(20));  // stops at the last frame, 29, which has a key
    Win_MessageSend(Keys(), WM_MBUTTONUP, 0, 315 | (100 << 16));
    // With zoom 4 and no scroll a click at x 250 is frame 40 (past the 30 frames: the last), y 84 + 25 part 1.
    CurrentModelSlot = 0;
    Win_MessageSend(Keys(), WM_LBUTTONDOWN, MK_LBUTTON, 250 | (109 << 16));
    Win_MessageSend(Keys(), WM_LBUTTONUP, 0, 250 | (109 << 16));
    EXPECT_EQ(EditEffect_Instance()->frame, 29);
    EXPECT_EQ(CurrentModelSlot, 1);

    // Sixteen keys at most: the 17th is refused, and a paste into a full part overwrites nothing.
    EditEffect_KeyCopy();
    for (int f = 1; f < 30 && Frames().size() < 16; ++f) {
        EditEffect_FrameSet(f);
        EditEffect_KeyCreate();
    }
    ASSERT_EQ(Frames().size(), 16u);
    std::vector<int> full = Frames();
    EFFECT_PARTS before = *EditEffect_Part();
    EditEffect_FrameSet(28);
    EditEffect_KeyCreate();
    EditEffect_KeyPaste();
    EXPECT_EQ(Frames(), full);
    EXPECT_EQ(std::memcmp(before.keys, EditEffect_Part()->keys, sizeof before.keys), 0);
}

// A key dragged past either end stops at the first or last frame, and goes through the clipboard.
TEST_F(EffectEditorTest, AKeyDraggedPastTheEndsStopsThereThroughTheClipboard) {
    Dlg_ItemTextSet(Keys(), 1392, "30");
    Win_MessageSend(Keys(), WM_COMMAND, 1393, 0);
    ASSERT_EQ(EditEffect_Data()->frames, 30);
    EditEffect_FrameSet(10);
    EditEffect_KeyCreate();
    EFFECT_KEY* k = EditEffect_KeyAtFrame();
    ASSERT_TRUE(k);
    k->position[0] = 7;
    EditEffect.clipboardFull = 0;
    EXPECT_TRUE(EditEffect_KeyMove(100));
    EXPECT_EQ(Frames(), (std::vector<int>{0, 29}));
    EXPECT_EQ(EditEffect_Instance()->frame, 29);
    ASSERT_TRUE(EditEffect_KeyAtFrame());
    EXPECT_EQ(EditEffect_KeyAtFrame()->position[0], 7);
    EXPECT_EQ(EditEffect.clipboardFull, 1);
    EXPECT_EQ(EditEffect.clipboard.position[0], 7);
    EXPECT_FALSE(EditEffect_KeyMove(5));   // already at the last frame
    // Back past frame 0, which holds key 0: the key stays.
    EXPECT_FALSE(EditEffect_KeyMove(-100));
    EXPECT_EQ(Frames(), (std::vector<int>{0, 29}));
    EditEffect_FrameSet(0);
    EditEffect_KeyDelete();
    EditEffect_FrameSet(29);
    EXPECT_TRUE(EditEffect_KeyMove(-100));
    EXPECT_EQ(Frames(), (std::vector<int>{0}));
    ASSERT_TRUE(EditEffect_KeyAtFrame());
    EXPECT_EQ(EditEffect_KeyAtFrame()->position[0], 7);
}

TEST_F(EffectEditorTest, AClickAfterAScrollPicksTheRowDrawnUnderIt) {
    // A right drag scrolls the strip by twice the movement; the rows are drawn without the vertical
    // scroll, so a click at y 84 + 25 is still part 1.
    TimelineScale = 4;
    KeyStripScrollX = KeyStripScrollY = 0;
    Win_MessageSend(Keys(), WM_RBUTTONDOWN, MK_RBUTTON, 300 | (200 << 16));
    Win_MessageSend(Keys(), WM_MOUSEMOVE, MK_RBUTTON, 300 | (200 << 16));
    Win_MessageSend(Keys(), WM_MOUSEMOVE, MK_RBUTTON, 300 | (175 << 16));
    Win_MessageSend(Keys(), WM_RBUTTONUP, 0, 300 | (175 << 16));
    ASSERT_EQ(KeyStripScrollY, -50);
    CurrentModelSlot = 0;
    Win_MessageSend(Keys(), WM_LBUTTONDOWN, MK_LBUTTON, 160 | (109 << 16));
    Win_MessageSend(Keys(), WM_LBUTTONUP, 0, 160 | (109 << 16));
    EXPECT_EQ(CurrentModelSlot, 1);
}

TEST_F(EffectEditorTest, ACopyWithoutKeysKeepsTheClipboardAndBadFieldsChangeNothing) {
    EditEffect_FrameSet(0);
    EditEffect_KeyCopy();
    ASSERT_TRUE(EditEffect.clipboardFull);
    EFFECT_KEY held = EditEffect.clipboard;
    EditEffect_KeyDelete();
    ASSERT_EQ(EditEffect_Part()->keyCount, 0);
    EditEffect.clipboard.frame = 77;
    EditEffect_KeyCopy();
    EditEffect_KeyCut();
    EXPECT_EQ(EditEffect.clipboard.frame, 77);
    EditEffect.clipboard = held;

    // Frame counts out of range are refused; the scroll bar ends at the last frame.
    for (const char* count : {"0", "-5", "1000000000"}) {
        Dlg_ItemTextSet(Keys(), 1392, count);
        Win_MessageSend(Keys(), WM_COMMAND, 1393, 0);
        EXPECT_EQ(EditEffect_Data()->frames, 60) << count;
    }
    int low = -1, high = -1;
    Dlg_ItemSend(Keys(), 1390, SBM_GETRANGE, (WinParam)(intptr_t)&low, (WinLong)(intptr_t)&high);
    EXPECT_EQ(high, 59);

    // A play field that is no number: no play, and the button keeps its text.
    Dlg_ItemTextSet(Keys(), 1395, "x");
    Win_MessageSend(Keys(), WM_COMMAND, 1396, 0);
    char text[64] = {};
    Dlg_ItemTextGet(Keys(), 1396, text, sizeof text);
    EXPECT_STREQ(text, "再生(A)");
    EXPECT_EQ(Playing, 0);
    Dlg_ItemTextSet(Keys(), 1395, "100");
    EditEffect_FrameSet(5);
    Win_MessageSend(Keys(), WM_COMMAND, 1396, 0);
    EXPECT_EQ(Playing, 1);
    EXPECT_EQ(EditEffect.playEnd, 60);
    // Played 30 frames it stands at 35; stopped it goes back to where play began.
    float step = FrameStep;
    FrameStep = 1.0f;
    for (int i = 0; i < 30; ++i) Playback_StepEffect();
    FrameStep = step;
    EXPECT_EQ(EditEffect_Instance()->frame, 35);
    Win_MessageSend(Keys(), WM_COMMAND, 1396, 0);
    EXPECT_EQ(Playing, 0);
    EXPECT_EQ(EditEffect_Instance()->frame, 5);
}

TEST_F(EffectEditorTest, ListsTakeOnlyDataFilesAndTheParticleDialogWritesTheKey) {
    // A file outside the data folder is refused with a message; the list stays empty.
    std::string outside = std::filesystem::temp_directory_path().string() + "/zq_effect_outside.bmp";
    { std::ofstream(outside) << "BM"; }
    Win_ScriptAnswerPush(outside.c_str());
    Win_MessageSend(EditEffect_Window(EFFECT_DLG_IMAGES).window, WM_COMMAND, 56, 0);
    EXPECT_TRUE(EditEffect_Data()->textures.empty());
    std::remove(outside.c_str());

    // The particle part's key from the particle dialog's fields.
    WinHandle particle = EditEffect_Window(EFFECT_DLG_PARTICLE).window;
    Dlg_ItemTextSet(particle, 89, "7");
    Dlg_ItemTextSet(particle, 92, "-2.5");
    Win_MessageSend(particle, WM_COMMAND, 88, 0);
    EXPECT_EQ(EditEffect_KeyInForce()->emitInterval, 7);
    EXPECT_EQ(EditEffect_KeyInForce()->channels[EFFECT_CH_POSITION].acceleration[1], -2.5f);

    // A 3D model part with an empty model list shows no model, and takes only its own object when deleted.
    int n = EditEffect_PartAdd(EFFECT_KIND_MODEL);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(EditEffect_Data()->parts[2].handle, -1);
    int chara = EditEffect_Instance()->parts[2].chara;
    EXPECT_TRUE(Chara_Get(chara) && Chara_Get(chara)->inUse);
    EditEffect_PartDelete();
    EXPECT_FALSE(Chara_Get(chara)->inUse);
    EXPECT_EQ(CurrentModelSlot, 1);

    // One part always stays.
    EditEffect_PartDelete();
    EXPECT_EQ(EditEffect_Data()->parts.size(), 1u);
    EditEffect_PartDelete();
    EXPECT_EQ(EditEffect_Data()->parts.size(), 1u);
    EXPECT_EQ(EditEffect_Data()->parts[0].kind, EFFECT_KIND_IMAGE);
}

TEST_F(EffectEditorTest, AZqeSavedLoadsBackAndSavesToTheSameBytes) {
    EditEffect_FrameSet(12);
    EditEffect_KeyCreate();
    std::string first = folder + "/a.ZQE", second = folder + "/b.ZQE";
    Win_ScriptAnswerPush(first.c_str());
    FileMenu_CommandRun(40088);
    Win_ScriptAnswerPush(first.c_str());
    FileMenu_CommandRun(40087);
    ASSERT_TRUE(EditEffect_Data());
    EXPECT_EQ(EditEffect_Data()->parts.size(), 2u);
    Win_ScriptAnswerPush(second.c_str());
    FileMenu_CommandRun(40088);
    std::string a = Bytes(first);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, Bytes(second));
    // The editor's effect and instance are the loaded ones; the old records are gone.
    CurrentModelSlot = 1;
    EXPECT_EQ(Frames(), (std::vector<int>{0, 12}));
    EXPECT_EQ(Effect_InstanceActiveCount(), 1);
}

}  // namespace
