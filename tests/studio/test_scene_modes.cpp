// The layout, particle prototype and 2D map modes driven through the shell's handlers and their dialogs'
// controls: picking, dragging and the lists of the layout (also empty ones and files without objects),
// the burst clock of the prototype and its trackbars, and the tile map's cursor, painting and chip list.
#include <cstring>
#include <string>
#include <vector>

#include "lib/scene/layout.h"
#include "lib/scene/map2.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "studio/scene_edit/edit_layout.h"
#include "studio/scene_edit/edit_map2.h"
#include "studio/scene_edit/edit_particle.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/main_window.h"
#include "studio/shell/modes.h"
#include "tests/studio/editor_fixture.h"

namespace {

using SceneModeTest = EditorTest;

// ---- layout ----
class LayoutModeTest : public SceneModeTest {
protected:
    LAYOUT_DATA* l = nullptr;
    void SetUp() override {
        SceneModeTest::SetUp();
        Mode_Switch(3);
        l = Layout_Get(EditLayout.layout);
        ASSERT_TRUE(l);
    }
    int ListCount(WinHandle list) { return (int)Win_MessageSend(list, LB_GETCOUNT, 0, 0); }
    std::vector<int> Images() {
        std::vector<int> v;
        for (const LAYOUT_ITEM& it : l->items) v.push_back(it.image);
        return v;
    }
};

TEST_F(LayoutModeTest, RightClickPicksTheNearestMarkerAndTheLeftButtonDragsIt) {
    EXPECT_EQ(l->items.size(), 1u);
    EXPECT_EQ(l->offsetX, (WindowWidthGet() - 1280) / 2);
    Layout_ItemAdd(l, -1, 100, 0, 0);
    Layout_ItemAdd(l, -1, 200, 0, 0);
    EditLayout_RefreshLists();
    EXPECT_EQ(ListCount(EditLayout.objectList), 3);
    // Halfway between the markers of objects 0 and 1: the lower number wins the tie.
    int y = l->offsetY + 32;
    Studio_RButtonDown(At(l->offsetX + 32 + 50, y));
    EXPECT_EQ(EditLayout.selectedObject, 0);
    Studio_RButtonUp(At(l->offsetX + 32 + 50, y));
    Studio_RButtonDown(At(l->offsetX + 32 + 190, y));
    Studio_RButtonUp(At(l->offsetX + 32 + 190, y));
    EXPECT_EQ(EditLayout.selectedObject, 2);
    EXPECT_EQ(Win_MessageSend(EditLayout.objectList, LB_GETCURSEL, 0, 0), 2);
    // A left drag moves the selected object by the mouse's movement; the right button alone does not.
    Studio_MouseMove(At(300, 300));
    ZQ.MouseLeft = 1;
    Studio_LButtonDown(At(300, 300));
    Studio_MouseMove(At(310, 295));
    Studio_MouseMove(At(330, 290));
    ZQ.MouseLeft = 0;
    Studio_LButtonUp(At(330, 290));
    EXPECT_EQ(l->items[2].x, 230);
    EXPECT_EQ(l->items[2].y, -10);
    ZQ.MouseRight = 1;
    Studio_MouseMove(At(400, 400));
    ZQ.MouseRight = 0;
    EXPECT_EQ(l->items[2].x, 230);
}

// Entering the layout mode (and its new layout) sets the key strips' zoom 8 and origin (230, 84), which
// the strips keep after the mode.
TEST_F(SceneModeTest, TheLayoutModeSetsTheKeyStripGeometry) {
    TimelineScale = 4;
    KeyStripNameWidth = 0;
    KeyStripTop = 90;
    Mode_Switch(3);
    EXPECT_EQ(TimelineScale, 8);
    EXPECT_EQ(KeyStripNameWidth, 230);
    EXPECT_EQ(KeyStripTop, 84);
    KeyStripNameWidth = KeyStripTop = 0;
    EditLayout_New();
    EXPECT_EQ(KeyStripNameWidth, 230);
    EXPECT_EQ(KeyStripTop, 84);
    Mode_Switch(0);
}

TEST_F(LayoutModeTest, AnEmptyLayoutPicksAndDragsNothing) {
    l->items.clear();
    EditLayout.selectedObject = -1;
    EditLayout_RefreshLists();
    Studio_RButtonDown(At(100, 100));
    EXPECT_EQ(EditLayout.selectedObject, -1);
    ZQ.MouseLeft = 1;
    Studio_LButtonDown(At(100, 100));
    Studio_MouseMove(At(150, 150));
    ZQ.MouseLeft = 0;
    WinHandle objects = EditLayout.objectWindow.window, images = EditLayout.imageWindow.window;
    EXPECT_TRUE(Click(objects, 1393));
    EXPECT_TRUE(Click(objects, 1395));
    EXPECT_TRUE(Click(images, 67));
    EXPECT_TRUE(Click(images, 177));
    EXPECT_TRUE(l->items.empty());
    EXPECT_EQ(ListCount(EditLayout.objectList), 0);
}

TEST_F(LayoutModeTest, AZqlWithoutObjectsLoadsWithNothingSelected) {
    std::string path = folder + "/empty.ZQL";
    LAYOUT_DATA empty;
    empty.images.push_back(LAYOUT_IMAGE{"a.png", -1});
    ASSERT_TRUE(Layout_Save(&empty, path.c_str()));
    FileMenu_LoadZQLName(path.c_str());
    l = Layout_Get(EditLayout.layout);
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->items.empty());
    EXPECT_EQ(l->images.size(), 1u);
    EXPECT_EQ(EditLayout.selectedObject, -1);
    EXPECT_EQ(ListCount(EditLayout.objectList), 0);
    EXPECT_EQ(ListCount(EditLayout.imageList), 1);
    ZQ.MouseLeft = 1;
    Studio_LButtonDown(At(10, 10));
    Studio_MouseMove(At(40, 40));
    ZQ.MouseLeft = 0;
    EditLayout_DrawOverlay();
    EXPECT_TRUE(l->items.empty());
}

TEST_F(LayoutModeTest, ObjectDeleteAndCopyKeepOneObjectAndSelectTheCopy) {
    WinHandle objects = EditLayout.objectWindow.window;
    EXPECT_TRUE(Click(objects, 1393));
    EXPECT_TRUE(Reported(kLayoutMsgLastObject));
    EXPECT_EQ(l->items.size(), 1u);
    for (int i = 1; i < 5; ++i) Layout_ItemAdd(l, -1, i * 10, i, i);
    EditLayout_RefreshLists();
    ASSERT_TRUE(Select(objects, 1373, 3));
    EXPECT_TRUE(Click(objects, 1395));
    EXPECT_EQ(EditLayout.selectedObject, 5);
    EXPECT_EQ(l->items[5].x, 30);
    EXPECT_EQ(l->items[5].value, 3);
    ASSERT_TRUE(Select(objects, 1373, 5));
    EXPECT_TRUE(Click(objects, 1393));
    EXPECT_EQ(l->items.size(), 5u);
    EXPECT_EQ(EditLayout.selectedObject, 4);   // the last one was removed: the new last is selected
}

TEST_F(LayoutModeTest, RemovingAnImageRenumbersTheObjectsThatUseLaterOnes) {
    WinHandle images = EditLayout.imageWindow.window;
    for (const char* n : {"a.png", "b.png", "c.png"}) l->images.push_back(LAYOUT_IMAGE{{}, -1}), std::strcpy(l->images.back().name, n);
    l->items[0].image = 0;
    Layout_ItemAdd(l, 1, 0, 0, 0);
    Layout_ItemAdd(l, 2, 0, 0, 0);
    Layout_ItemAdd(l, -1, 0, 0, 0);
    EditLayout_RefreshLists();
    ASSERT_TRUE(Select(images, 1373, 2));
    EXPECT_TRUE(Click(images, 177));
    EXPECT_EQ(Images(), (std::vector<int>{0, 1, 1, -1}));
    EXPECT_EQ(EditLayout.selectedImage, 1);
    ASSERT_TRUE(Select(images, 1373, 0));
    EXPECT_TRUE(Click(images, 177));
    EXPECT_EQ(Images(), (std::vector<int>{0, 0, 0, -1}));
    // The last image gone, no object names an image the layout no longer has (its file would not load).
    EXPECT_TRUE(Click(images, 177));
    EXPECT_TRUE(l->images.empty());
    EXPECT_EQ(Images(), (std::vector<int>{-1, -1, -1, -1}));
    // "決定" gives the selected object an image only when the selection names one.
    EditLayout.selectedObject = 0;
    EXPECT_TRUE(Click(images, 67));
    EXPECT_EQ(l->items[0].image, -1);
}

// ---- particle prototype ----
TEST_F(SceneModeTest, ParticleBurstsFollowThePeriodAndTheTrackbars) {
    Mode_Switch(20);
    WinHandle dialog = EditParticle.parameterWindow.window;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(ParticlePeriod, 180);
    EXPECT_EQ(ParticleBurst, 300);
    EXPECT_EQ(EditParticle.frame, 100);
    for (int i = 0; i < 80; ++i) EditParticle_Update();
    EXPECT_EQ(Spark_FindFree(), 0);   // the first burst comes on the 81st frame
    EditParticle_Update();
    EXPECT_EQ(Spark_FindFree(), -1);   // 300 sparks: every one
    EXPECT_EQ(ExplosionSparks[0].x, 288.0f);   // radius 0: the centre
    EXPECT_EQ(ExplosionSparks[0].y, 208.0f);
    EXPECT_EQ(ExplosionSparks[299].delay, 10);   // 299 x 0.04, less the frame it came in
    // The trackbars: period 0 bursts on every frame, with the burst size given.
    ASSERT_TRUE(Select(dialog, 116, 0));
    ASSERT_TRUE(Select(dialog, 113, 10));
    EXPECT_EQ(ParticlePeriod, 0);
    EXPECT_EQ(ParticleBurst, 10);
    for (int f = 0; f < 3; ++f) {
        EditParticle_Update();
        EXPECT_EQ(EditParticle.frame, 0);
        EXPECT_EQ(Spark_FindFree(), 10);
    }
}

// ---- 2D map ----
class Map2ModeTest : public SceneModeTest {
protected:
    void SetUp() override {
        SceneModeTest::SetUp();
        Mode_Switch(22);
        ASSERT_TRUE(Map2Current);
    }
};

// The menu shows "新規作成" and the object, view, window and camera menus, all greyed: none can be picked.
TEST_F(Map2ModeTest, TheMenuShowsTheUnusedItemsGreyed) {
    WinMenu menu = Menu_WindowGet(Win_MainWindow());
    ASSERT_TRUE(menu);
    for (int id : {55, 40076, 40075, 40038}) {
        int state = Menu_ItemStateGet(menu, id);
        EXPECT_TRUE(state >= 0 && (state & MF_GRAYED)) << id;
        EXPECT_FALSE(Menu_Pick(menu, Win_MainWindow(), id)) << id;
    }
    const WinMenuItemView* items = nullptr;
    int n = Menu_ViewItems(menu, &items);
    std::vector<std::string> greyedPopups;
    for (int i = 0; i < n; ++i)
        if ((items[i].flags & MF_POPUP) && (items[i].flags & MF_GRAYED)) greyedPopups.push_back(items[i].text);
    EXPECT_EQ(greyedPopups, (std::vector<std::string>{"オブジェクト", "View"}));
}

TEST_F(Map2ModeTest, TheCursorStaysOnTheMapAndTheCellTable) {
    MAP2_DATA* m = Map2Current;
    EXPECT_EQ(m->width, 64);
    Studio_MouseMove(At(30000, 30000));
    EditMap2_Update();
    EXPECT_EQ(EditMap2.cursorX, 63);
    EXPECT_EQ(EditMap2.cursorY, 63);
    // Sides beyond the cell table (no file gives them, the record could): the table's bound holds.
    m->width = m->height = 100;
    EditMap2_Update();
    EXPECT_EQ(EditMap2.cursorX, 63);
    EXPECT_EQ(EditMap2.cursorY, 63);
    m->width = 10;
    m->height = 5;
    EditMap2_Update();
    EXPECT_EQ(EditMap2.cursorX, 9);
    EXPECT_EQ(EditMap2.cursorY, 4);
    for (int i = 0; i < 10; ++i) Studio_KeyDown(VK_LEFT), Studio.keyGuard = 0;
    EXPECT_EQ(EditMap2.scrollX, -10);
    Studio_MouseMove(At(0, 0));
    EditMap2_Update();
    EXPECT_EQ(EditMap2.cursorX, 0);
}

TEST_F(Map2ModeTest, TheLeftButtonPaintsTheChipChosenInTheList) {
    WinHandle dialog = EditMap2.imageWindow.window;
    ASSERT_TRUE(Select(dialog, 60, 1));
    EXPECT_EQ(EditMap2.chip, 1);
    Studio_MouseMove(At(5 * 32 + 4, 200));
    EditMap2_Update();
    int cx = EditMap2.cursorX, cy = EditMap2.cursorY;
    EXPECT_EQ(cx, (5 * 32 + 4 - ((WindowWidthGet() - 640) / 2 - 320)) / 32);
    EXPECT_EQ(Map2Current->cells[cy][cx], 0);
    ZQ.MouseLeft = 1;
    Studio_LButtonDown(At(5 * 32 + 4, 200));
    EditMap2_Update();
    EXPECT_EQ(Map2Current->cells[cy][cx], 1);
    ZQ.MouseLeft = 0;
    Studio_LButtonUp(At(5 * 32 + 4, 200));
    Studio_MouseMove(At(7 * 32 + 4, 200));
    EditMap2_Update();
    EXPECT_EQ(Map2Current->cells[cy][cx + 2], 0);
    // "移動○×" twice gives the flag back.
    EXPECT_TRUE(Click(dialog, 65));
    EXPECT_EQ(Map2Current->passable[1], 1);
    EXPECT_TRUE(Click(dialog, 65));
    EXPECT_EQ(Map2Current->passable[1], 0);
}

TEST_F(Map2ModeTest, ASeventeenthChipIsRefusedAndACancelledChoiceAddsNothing) {
    WinHandle dialog = EditMap2.imageWindow.window;
    Win_ScriptAnswerPush("Cancel");
    EXPECT_TRUE(Click(dialog, 59));
    EXPECT_EQ(Map2Current->chipCount, 2);
    Map2Current->chipCount = 16;
    Win_ScriptAnswersClear();
    Win_ScriptAnswerPush((folder + "/x.png").c_str());
    EXPECT_TRUE(Click(dialog, 59));
    EXPECT_TRUE(Reported(kMap2MsgFull));
    EXPECT_EQ(Map2Current->chipCount, 16);
    EXPECT_EQ(Win_MessageSend(EditMap2.imageList, LB_GETCOUNT, 0, 0), 16);
}

}  // namespace
