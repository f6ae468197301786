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
#include "studio/model_edit/model3_modeling.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/model_edit/model3_submodes.h"
#include "studio/model_edit/model3_texture.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/file_menu.h"
#include "studio/shell/undo.h"
#include "tests/studio/studio_fixture.h"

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
        std::snprintf(UndoLabel, sizeof UndoLabel, "３Ｄモデル編集");
        Undo_Push();
    }
    void TearDown() override {
        TexturePixels_Free();
        Model3Edit_Texture_Leave();
        Model3Edit_GroupDlgClose();
        Model3Edit_PaintDlgClose();
        UndoHistory_Free();
        Model3Edit_SlotsReset();
        ZQ.EditMode = ZQ.EditSubMode = 0;
        StudioLibTest::TearDown();
    }
    static Model3* Live() { return Model3_Get(Model3Edit_SlotModelId(0)); }
};

TEST_F(Model3RefreshTest, UndoRefillsTheTextureAndGroupListsOfTheRestoredModel) {
    std::string png = folder + "/t.png";
    std::vector<unsigned char> px(8 * 8 * 4, 255);
    ASSERT_TRUE(stbi_write_png(png.c_str(), 8, 8, 4, px.data(), 8 * 4));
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

}  // namespace
