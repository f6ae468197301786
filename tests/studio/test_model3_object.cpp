// The 3D object sub-mode driven through its windows: items added from ZQP files (a file that does not
// load is reported and leaves the object as it was), parents set with item 1, an item itself and loops
// refused, deletion renumbering the parents, and keys inserted in frame order up to the tables' 16.
#include <string>
#include <vector>

#include "lib/model/model3.h"
#include "lib/model/obj3.h"
#include "lib/model/zqp_file.h"
#include "platform/win/dialog.h"
#include "studio/model_edit/model3_object.h"
#include "studio/model_edit/model3_submodes.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/main_window.h"
#include "studio/shell/modes.h"
#include "studio/shell/studio.h"
#include "studio/shell/timeline.h"
#include "studio/shell/undo.h"
#include "studio/shell/views.h"
#include "tests/lib/zqp_fixture.h"
#include "tests/studio/editor_fixture.h"

namespace {

class ObjectModeTest : public EditorTest {
protected:
    OBJ3_DATA* o = nullptr;
    WinHandle list = nullptr;
    void SetUp() override {
        EditorTest::SetUp();
        Mode_EditZQP();
        ASSERT_TRUE(Win_MessageSend(Dlg_FindByResource("MODEL_3D_DLG"), WM_COMMAND, 1096, 0));
        ASSERT_EQ(ZQ.EditSubMode, 13);
        o = Obj3_Get(0);
        list = ObjListDlgWindow.window;
        ASSERT_TRUE(o && list && ObjectTreeView && ObjectItemListBox && ObjectParentCombo);
        ASSERT_TRUE(ZQP_Save(Model3_Get(zqpfix::SampleModelMake()), (folder + "/cube.ZQP").c_str()));
    }
    void Add(const std::string& file) {
        Win_ScriptAnswerPush(file.c_str());
        Click(list, 1486);
    }
    void ParentChoose(int item, int parent) {
        ASSERT_TRUE(Select(list, kObjItemList, item));
        Win_MessageSend(ObjectParentCombo, CB_SETCURSEL, (WinParam)parent, 0);
        Click(list, 1289);
    }
};

TEST_F(ObjectModeTest, ItemsAreAddedAndAFileThatDoesNotLoadChangesNothing) {
    Add(folder + "/cube.ZQP");
    Add(folder + "/cube.ZQP");
    EXPECT_EQ(o->partCount, 3);
    EXPECT_EQ(ModelEdit_CurrentItem, 2);
    EXPECT_EQ(Win_MessageSend(ObjectItemListBox, LB_GETCOUNT, 0, 0), 3);
    Add(folder + "/missing.ZQP");
    EXPECT_EQ(o->partCount, 3);
    EXPECT_EQ(Obj3PartUsed[0][3], 0);
    EXPECT_TRUE(Reported("missing.ZQP を読み込むことができませんでした。"));
    EXPECT_EQ(Win_MessageSend(ObjectItemListBox, LB_GETCOUNT, 0, 0), 3);
    // Item 0 is the object itself: neither replaced nor deleted.
    ASSERT_TRUE(Select(list, kObjItemList, 0));
    Click(list, 1487);
    Click(list, 1488);
    EXPECT_TRUE(Reported(kObjMsgParentReplace));
    EXPECT_TRUE(Reported(kObjMsgParentDelete));
    EXPECT_EQ(o->partCount, 3);
}

TEST_F(ObjectModeTest, ParentsRefuseItemOneItselfAndLoopsAndFollowADeletion) {
    for (int i = 0; i < 4; ++i) Add(folder + "/cube.ZQP");
    ASSERT_EQ(o->partCount, 5);
    ParentChoose(1, 2);
    EXPECT_EQ(o->parts[1].parent, 0);
    EXPECT_TRUE(Reported(kObjMsgItemOne));
    ParentChoose(3, 3);
    EXPECT_EQ(o->parts[3].parent, 0);
    EXPECT_TRUE(Reported(kObjMsgSelf));
    ParentChoose(3, 2);
    ParentChoose(4, 3);
    EXPECT_EQ(o->parts[3].parent, 2);
    EXPECT_EQ(o->parts[4].parent, 3);
    ParentChoose(2, 4);   // 2 -> 4 -> 3 -> 2 never reaches 0
    EXPECT_EQ(o->parts[2].parent, 0);
    EXPECT_TRUE(Reported(kObjMsgLoop));
    // A loop read from a file draws a tree all the same.
    o->parts[2].parent = 4;
    Model3Edit_Object_TreeFill();
    EXPECT_EQ(Win_MessageSend(ObjectTreeView, TVM_GETCOUNT, 0, 0), 5);
    o->parts[2].parent = 0;
    // Deleting item 2: item 3 (its child) becomes 2 and hangs from 0, item 4 becomes 3 under the new 2.
    ASSERT_TRUE(Select(list, kObjItemList, 2));
    Click(list, 1488);
    EXPECT_EQ(o->partCount, 4);
    EXPECT_EQ(o->parts[2].parent, 0);
    EXPECT_EQ(o->parts[3].parent, 2);
    EXPECT_EQ(Obj3PartUsed[0][4], 0);
    EXPECT_EQ(Win_MessageSend(ObjectTreeView, TVM_GETCOUNT, 0, 0), 4);
}

TEST_F(ObjectModeTest, KeysGoInFrameOrderForEveryItemUpToSixteen) {
    Add(folder + "/cube.ZQP");
    WinHandle tools = Obj3DDlgWindow.window;
    OBJ3_MOTION& mo = o->motions[0];
    EXPECT_EQ(mo.keyCount, 1);   // a new motion holds one key at frame 0
    o->frame = 20;
    Click(tools, 1446);
    o->parts[1].keyLists[0].keys[1].position.x = 8;
    o->frame = 10;
    Click(tools, 1446);
    ASSERT_EQ(mo.keyCount, 3);
    EXPECT_EQ(mo.keyFrames[1], 10);
    EXPECT_EQ(mo.keyFrames[2], 20);
    EXPECT_EQ(o->parts[1].keyLists[0].keys[2].position.x, 8.0f);   // key k of every item stays with frame k
    Click(tools, 1450);
    EXPECT_EQ(mo.keyCount, 2);
    EXPECT_EQ(mo.keyFrames[1], 20);
    EXPECT_EQ(o->parts[1].keyLists[0].keys[1].position.x, 8.0f);
    // Playing starts at frame 0, refuses new keys and returns to the frame it left at the stop.
    o->frame = 20;
    Click(tools, 1444);
    EXPECT_EQ(Playing, 1);
    EXPECT_EQ(o->frame, 0);
    o->frame = 33;
    Click(tools, 1446);
    EXPECT_EQ(mo.keyCount, 2);
    Click(tools, 1445);
    EXPECT_EQ(Playing, 0);
    EXPECT_EQ(o->frame, 20);
    // Copy and paste put the key elsewhere; the 17th key is refused and pastes nothing.
    Click(tools, 1447);
    for (int f = 30; mo.keyCount < 16; f += 2) {
        o->frame = f;
        Click(tools, 1449);
    }
    EXPECT_EQ(o->parts[1].keyLists[0].keys[15].position.x, 8.0f);
    o->frame = 59;
    Click(tools, 1449);
    EXPECT_EQ(mo.keyCount, 16);
    EXPECT_TRUE(Reported(kObjMsgKeysFull));
    EXPECT_EQ(Model3Edit_Object_KeyAt(59), -1);
}

// The keyframe window's middle drag re-times the key at the current frame (never onto another key); a
// left drag in the main perspective view turns the current item on the ring under the cursor.
TEST_F(ObjectModeTest, KeysAreRetimedInTheKeyframeWindowAndDraggedInTheView) {
    Add(folder + "/cube.ZQP");
    OBJ3_MOTION& mo = o->motions[0];
    o->frame = 10;
    Click(Obj3DDlgWindow.window, 1446);
    o->parts[1].keyLists[0].keys[1].angles.x = 45;
    WinHandle keys = ObjKeyDlgWindow.window;
    TimelineScale = 4;
    Win_MessageSend(keys, WM_MOUSEMOVE, 0, Win_MakeLong(300, 60));
    Win_MessageSend(keys, WM_MBUTTONDOWN, 0, Win_MakeLong(300, 60));
    Win_MessageSend(keys, WM_MOUSEMOVE, 0, Win_MakeLong(303, 60));   // 4 x 3 / 12: one frame
    EXPECT_EQ(o->frame, 11);
    ASSERT_EQ(mo.keyCount, 2);
    EXPECT_EQ(mo.keyFrames[1], 11);
    EXPECT_EQ(o->parts[1].keyLists[0].keys[1].angles.x, 45.0f);
    Win_MessageSend(keys, WM_MOUSEMOVE, 0, Win_MakeLong(0, 60));     // far left: frame 0 holds a key
    EXPECT_EQ(o->frame, 11);
    EXPECT_EQ(mo.keyFrames[1], 11);
    Win_MessageSend(keys, WM_MBUTTONUP, 0, Win_MakeLong(0, 60));
    // The wheel steps between the keys of the selected row.
    TimelineRows_ResetZQO();
    TimelineRows_KeysZQOZQP();
    TimelineSelectedRow = 1;
    View_WheelForward();
    EXPECT_EQ(o->frame, 0);
    View_WheelBack();
    EXPECT_EQ(o->frame, 11);
    View_WheelBack();
    EXPECT_EQ(o->frame, 11);
    // A motion without length puts the strip's frame at 0.
    mo.length = 0;
    Win_MessageSend(keys, WM_LBUTTONDOWN, 0, Win_MakeLong(400, 60));
    Win_MessageSend(keys, WM_LBUTTONUP, 0, Win_MakeLong(400, 60));
    EXPECT_EQ(o->frame, 0);
    mo.length = 60;

    // Rotate mode with ring 2 under the cursor: 10 pixels right adds 3 degrees to the third angle.
    o->frame = 11;
    DragMode = 1;
    ObjectRotateRing = 2;
    ZQ.EditViews[13][0].viewType = 0;
    FocusViewIndex = 0;
    Studio_MouseMove(Win_MakeLong(500, 300));
    ZQ.MouseLeft = 1;
    Studio_LButtonDown(Win_MakeLong(500, 300));
    Studio_MouseMove(Win_MakeLong(510, 300));
    ZQ.MouseLeft = 0;
    EXPECT_NEAR(o->parts[1].keyLists[0].keys[1].angles.z, 3.0f, 1e-5);
    EXPECT_STREQ(UndoLabel, "回転 ( モーション )");
    EXPECT_EQ(Studio.pendingUndo, 1);
    // Item 0 is the object itself: nothing of it is dragged.
    ASSERT_TRUE(Select(list, kObjItemList, 0));
    EXPECT_EQ(ModelEdit_CurrentItem, 0);
    ZQ.MouseLeft = 1;
    Studio_MouseMove(Win_MakeLong(530, 300));
    ZQ.MouseLeft = 0;
    EXPECT_EQ(o->parts[0].keyLists[0].keys[1].angles.z, 0.0f);
}

}  // namespace

namespace {

// The arrow keys move this sub-mode's focused Top view by 1 / zoom, and nothing while the middle button is held.
TEST_F(ObjectModeTest, ArrowKeysStepTheFocusedViewByOneOverZoom) {
    EDIT_VIEW& v = ZQ.EditViews[13][1];
    v.used = 1;
    v.viewType = 2;
    v.zoom = 4;
    v.centreX = v.centreZ = 0;
    FocusViewIndex = 1;
    CurrentView = &v;
    Model3Edit_Object_KeyDown(VK_RIGHT);
    Model3Edit_Object_KeyDown(VK_UP);
    EXPECT_FLOAT_EQ(v.centreX, 0.25f);
    EXPECT_FLOAT_EQ(v.centreZ, -0.25f);
    ZQ.MouseMiddle = 1;
    Model3Edit_Object_KeyDown(VK_RIGHT);
    ZQ.MouseMiddle = 0;
    EXPECT_FLOAT_EQ(v.centreX, 0.25f);
}

}  // namespace
