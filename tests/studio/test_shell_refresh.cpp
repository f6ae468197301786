// The shell's refreshes after a change of the whole record: an undo or a new model in the 3D model
// editor re-fills the windows of every sub-mode (texture list, group list, modelling window), and the
// clicks and wheel turns in the views mark the windows that show what they changed.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/model/model_texture.h"
#include "platform/win/controls.h"
#include "platform/win/dialog.h"
#include "studio/model_edit/model3_groups.h"
#include "studio/model_edit/model3_model_ops.h"
#include "studio/model_edit/model3_modeling.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/model_edit/model3_submodes.h"
#include "studio/model_edit/model3_texture.h"
#include "studio/scene_edit/edit_effect.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/file_menu.h"
#include "studio/shell/undo.h"
#include "studio/shell/views.h"
#include "tests/studio/scene_editor_fixture.h"

namespace {

void Pump() {
    WinMsg msg;
    while (Win_MessagePeek(&msg, true)) Win_MessageDispatch(&msg);
}

int ListCount(const char* dialog, int id) {
    WinHandle w = Dlg_FindByResource(dialog);
    return w ? (int)Dlg_ItemSend(w, id, LB_GETCOUNT, 0, 0) : -1;
}

class Model3RefreshTest : public StudioLibTest {
protected:
    void SetUp() override {
        StudioLibTest::SetUp();
        Model3EditorFresh(16);
        Model3Edit_Texture_Enter();
        Model3Edit_GroupDlgOpen();
        Pump();
        Model3EditorFirstStep();
    }
    void TearDown() override {
        Model3Edit_Texture_Leave();
        Model3Edit_GroupDlgClose();
        Model3Edit_PaintDlgClose();
        Model3EditorEnd();
        StudioLibTest::TearDown();
    }
    static Model3* Live() { return Model3_Get(Model3Edit_SlotModelId(0)); }
    // An 8 x 8 white PNG in the test's folder.
    std::string Png() {
        std::string png = folder + "/t.png";
        std::vector<unsigned char> px(8 * 8 * 4, 255);
        EXPECT_TRUE(stbi_write_png(png.c_str(), 8, 8, 4, px.data(), 8 * 4));
        return png;
    }
    // A unit quad in the plane z = 0 around the origin, in `group`.
    static void Quad(Model3* m, int group) {
        MODEL3_POLYGON p{};
        p.cornerCount = 4;
        p.group = group;
        const Vec3 q[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
        for (int k = 0; k < 4; k++) {
            p.corners[k].vertex = Model3Edit_VertexAdd(m, q[k], MODEL3_VERTEX_SKIN{0, 0, 1, 1});
            p.corners[k].normal = Model3Edit_NormalAdd(m, {0, 0, -1});
            p.corners[k].colour = Model3Edit_ColourAdd(m, {200, 200, 200, 255});
            p.corners[k].uv = Model3Edit_UvAdd(m, {0, 0});
        }
        Model3Edit_PolygonAdd(m, p);
    }
};

TEST_F(Model3RefreshTest, UndoRefillsTheTextureAndGroupListsOfTheRestoredModel) {
    std::string png = Png();
    int textures = Live()->textureCount;
    int groups = Live()->groupCount;
    Live()->groupCount = groups + 1;
    ASSERT_TRUE(Model3Edit_Texture_Add(png.c_str()));   // an undo step of its own
    Model3Edit_Texture_ListsRefresh();
    Model3Edit_GroupDlgMarkRefresh();
    Model3Edit_GroupDlgRefresh();
    ASSERT_EQ(ListCount("3D_TEX_DLG", 223), textures + 1);
    ASSERT_EQ(ListCount("3D_GROUP_DLG", 1373), groups + 1);

    Undo_Undo(0);
    Model3Edit_GroupDlgRefresh();   // what the next frame does with a marked group window
    EXPECT_EQ(ListCount("3D_TEX_DLG", 223), Live()->textureCount);
    EXPECT_EQ(Live()->textureCount, textures);
    EXPECT_EQ(ListCount("3D_GROUP_DLG", 1373), groups);
}

TEST_F(Model3RefreshTest, NewModelRefreshesTheModellingWindow) {
    ModelingDlgWindow.refresh = 0;
    ASSERT_TRUE(FileMenu_CommandRun(40055));
    EXPECT_EQ(ModelingDlgWindow.refresh, 1);
}

// A face picked in the perspective view makes its group and that group's texture current, and both
// lists select them.
TEST_F(Model3RefreshTest, AFacePickSelectsItsGroupAndTextureInTheLists) {
    Model3* m = Live();
    std::string png = Png();
    ASSERT_TRUE(Model3Edit_Texture_Add(png.c_str()));
    ASSERT_TRUE(Model3Edit_Texture_Add(png.c_str()));
    m->groupCount = 3;
    m->groups[2].texture = 2;
    Quad(m, 2);
    Model3Edit_Texture_ListsRefresh();
    Model3Edit_GroupDlgMarkRefresh();
    Model3Edit_GroupDlgRefresh();
    ModelEdit_CurrentGroup = ModelEdit_CurrentTexture = 0;
    Select_BuffersAlloc();
    ZQ.EditViews[16][0].viewType = 0;
    CurrentView = &ZQ.EditViews[16][0];
    ZQ.ScreenScaling = 0;
    ZQ.CameraEyeSet(0, 0, -10);
    ZQ.CameraTargetSet(0, 0, 0);
    Vec3 c = ZQ.WorldTo2D(0, 0, 0);
    EditMouseX = (int)c.x;
    EditMouseY = (int)c.y;
    ModelFaceMode = 1;
    View_ClickPick();
    ModelFaceMode = 0;
    ASSERT_EQ(PickedPolygon, 0);
    EXPECT_EQ(ModelEdit_CurrentGroup, 2);
    EXPECT_EQ(ModelEdit_CurrentTexture, 2);
    EXPECT_EQ(Dlg_ItemSend(Dlg_FindByResource("3D_GROUP_DLG"), 1373, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Dlg_ItemSend(Dlg_FindByResource("3D_TEX_DLG"), 223, LB_GETCURSEL, 0, 0), 2);
}

}  // namespace

namespace {

// The wheel in the effect editor steps the current part's frame between its keys and stops at the ends.
TEST_F(SceneEditorTest, TheWheelStepsTheEffectFrameBetweenKeys) {
    Mode_Switch(21);
    ASSERT_EQ(EditEffect_PartAdd(EFFECT_KIND_IMAGE), 0);
    ASSERT_TRUE(EditEffect_FrameCountSet(30));
    for (int f : {10, 20}) {
        EditEffect_FrameSet(f);
        EditEffect_KeyCreate();
    }
    EditEffect_FrameSet(0);
    View_CurrentSet();
    EditEffect_Window(EFFECT_DLG_KEYS).refresh = 0;
    const struct { bool back; int frame; } steps[] = {{true, 10}, {true, 20}, {true, 20}, {false, 10}, {false, 0}, {false, 0}};
    for (const auto& s : steps) {
        if (s.back) View_WheelBack();
        else View_WheelForward();
        EXPECT_EQ(EditEffect_Instance()->frame, s.frame);
    }
    EXPECT_EQ(EditEffect_Window(EFFECT_DLG_KEYS).refresh, 1);
}

}  // namespace
