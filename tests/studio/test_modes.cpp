// Switching edit modes through the selector, the hooks called in order, and the draw routing.
#include "studio/shell/modes.h"
#include "tests/studio/studio_fixture.h"

using studiotest::Calls;

namespace {
void Select(int control) { EditDlgProc(nullptr, WM_COMMAND, (WinParam)control, 0); }

TEST_F(StudioTest, SelectorSwitchesWithLeaveThenEnter) {
    Select(1105);   // effect
    EXPECT_EQ(Calls, (std::vector<std::string>{"0:leave", "21:enter"}));
    EXPECT_EQ(ZQ.EditMode, 21);
    EXPECT_EQ(ZQ.EditSubMode, 21);
    EXPECT_EQ(ZQ.PrevEditMode, 0);
    EXPECT_EQ(EditViewCount[21], 4);
    EXPECT_EQ(OptionDlgRefresh, 1);
    EXPECT_EQ(EditDlgRefresh, 1);
    Calls.clear();
    Select(1095);   // movie: five views
    EXPECT_EQ(Calls, (std::vector<std::string>{"21:leave", "25:enter"}));
    EXPECT_EQ(EditViewCount[25], 5);
    EXPECT_EQ(ZQ.PrevEditMode, 21);
    Calls.clear();
    Select(1109);   // 2D model: sub-mode 5, view 0 centred on the screen's corner
    EXPECT_EQ(Calls, (std::vector<std::string>{"25:leave", "4:enter"}));
    EXPECT_EQ(ZQ.EditSubMode, 5);
    EXPECT_FLOAT_EQ(ZQ.EditViews[5][0].centreX, -160);
    EXPECT_FLOAT_EQ(ZQ.EditViews[5][0].centreY, -120);
    Calls.clear();
    Select(1110);   // 3D model: sub-mode 15
    EXPECT_EQ(Calls, (std::vector<std::string>{"4:leave", "12:enter"}));
    EXPECT_EQ(ZQ.EditSubMode, 15);
    EXPECT_FLOAT_EQ(ZQ.EditViews[15][0].centreY, 8);
    EXPECT_FLOAT_EQ(ZQ.EditViews[15][0].zoom, 3.2f);
    Calls.clear();
    Select(1100);
    EXPECT_EQ(Calls, (std::vector<std::string>{"12:leave", "0:enter"}));
    EXPECT_EQ(ZQ.EditSubMode, 0);
}

TEST_F(StudioTest, SelectingTheCurrentModeOnlyRefreshes) {
    for (int control : {1100, 1105}) {
        Select(control);
        Calls.clear();
        EditDlgRefresh = 0;
        Select(control);
        EXPECT_TRUE(Calls.empty()) << control;
        EXPECT_EQ(EditDlgRefresh, 1);
    }
    // The disabled boxes without a mode do nothing at all.
    Calls.clear();
    Select(1102);
    EXPECT_TRUE(Calls.empty());
}

TEST_F(StudioTest, ProgramModeHasOneViewAndNoMouseHooks) {
    Mode_Switch(26);
    EXPECT_EQ(EditViewCount[26], 1);
    Calls.clear();
    Mode_Event(&MODE_HOOKS::lDown, 5);
    Mode_Event(&MODE_HOOKS::mouseMove, 5);
    EXPECT_TRUE(Calls.empty());
    Mode_Event(&MODE_HOOKS::command, 40001);
    EXPECT_EQ(Calls, (std::vector<std::string>{"26:command:40001"}));
}

TEST_F(StudioTest, DrawHooksFollowTheModeAndTheRenderedView) {
    Mode_Switch(22);   // the 2D map mode has no scene hook
    EditViewCount[22] = 4;
    RenderViewIndex = 2;
    Calls.clear();
    Mode_SceneDraw();
    Mode_OverlayDraw();
    EXPECT_EQ(Calls, (std::vector<std::string>{"22:overlay"}));
    EXPECT_EQ(CurrentView, &ZQ.EditViews[22][2]);
    // The 3D editor's modelling sub-modes without a model draw no overlay.
    Mode_EditZQP();
    Calls.clear();
    Mode_OverlayDraw();
    Mode_SceneDraw();
    EXPECT_EQ(Calls, (std::vector<std::string>{"12:scene"}));
    RenderViewIndex = 0;
}
}  // namespace
