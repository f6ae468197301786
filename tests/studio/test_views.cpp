// Views: view windows added, closed and reopened per sub-mode, the wheel's zoom by mode and view type,
// the movie camera per view type, the ray test, and a scheduled view rendered into its window's
// texture and shown by the interface inside the main window.
#include <epoxy/gl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/core/shell.h"
#include "lib/core/sound.h"
#include "lib/model/model3.h"
#include "lib/draw/light.h"
#include "platform/win/clock.h"
#include "platform/win/dialog.h"
#include "platform/win/gui.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/shell/main_window.h"
#include "studio/shell/message_loop.h"
#include "studio/shell/views.h"
#include "tests/lib/zqp_fixture.h"
#include "tests/studio/studio_fixture.h"
#include "tests/support/library_session.h"

namespace {
class ViewTest : public StudioTest {
protected:
    void SetUp() override {
        StudioTest::SetUp();
        Win_Reset();
        View_ClassRegister();
    }
    void TearDown() override {
        Win_Reset();
        StudioTest::TearDown();
    }
};

TEST_F(ViewTest, AddFillsFreeViewsUpToSevenThenDoesNothing) {
    ZQ.EditMode = ZQ.EditSubMode = 12;
    EditViewCount[12] = 4;
    EDIT_VIEW* v = ZQ.EditViews[12];
    v[0].used = v[1].used = 1;
    View_Add(1, 10, 20, 300, 200);
    EXPECT_EQ(v[2].used, 1);                 // the first free one
    EXPECT_EQ(v[2].viewType, 1);
    ASSERT_TRUE(Win_WindowExists(v[2].window));
    EXPECT_STREQ(Win_WindowTitle(v[2].window), "Front");
    EXPECT_STREQ(Win_WindowClassName(v[2].window), "WIN_DLG");
    EXPECT_EQ(EditViewExtra[12][2].reopen, 1);
    for (int i = 0; i < 6; ++i) View_Add(0, 0, 0, 200, 200);
    EXPECT_EQ(EditViewCount[12], 8);         // raised to cover the last one
    EXPECT_EQ(EditViewExtra[12][7].reopen, 0);
    WinHandle last = v[7].window;
    View_Add(1, 0, 0, 200, 200);             // all seven in use
    EXPECT_EQ(v[7].window, last);
    EXPECT_EQ(ZQ.EditViews[13][2].used, 0);  // only the current sub-mode
}

TEST_F(ViewTest, CloseExtraKeepsViewsReopenBringsBackFlaggedOnesByType) {
    ZQ.EditMode = ZQ.EditSubMode = 12;
    EditViewCount[12] = 4;
    EDIT_VIEW* v = ZQ.EditViews[12];
    for (int i = 0; i < 4; ++i) {
        v[i].used = 1;
        v[i].viewType = i;
        EditViewExtra[12][i].reopen = 1;
    }
    v[3].viewType = 4;
    EditViewExtra[12][2].reopen = 0;
    EditViewExtra[12][1].x = 96;
    EditViewExtra[12][1].y = 256;
    v[1].width = v[1].height = 256;
    View_Reopen();
    ASSERT_TRUE(Win_WindowExists(v[1].window));
    EXPECT_FALSE(v[2].window);               // no reopen flag
    EXPECT_STREQ(Win_WindowTitle(v[1].window), "Front");
    EXPECT_STREQ(Win_WindowTitle(v[3].window), "Pers");
    WinRect r;
    ASSERT_TRUE(Win_WindowRectGet(v[1].window, &r));
    EXPECT_EQ(r.left, 96);
    EXPECT_EQ(r.top, 256);
    WinHandle w1 = v[1].window;
    View_CloseExtra();
    EXPECT_FALSE(Win_WindowExists(w1));
    EXPECT_FALSE(v[1].window);
    EXPECT_EQ(v[1].used, 1);                 // the view stays, to be reopened
    View_Reopen();
    ASSERT_TRUE(Win_WindowExists(v[1].window));
    // The close box drops the view: reopening does not bring it back.
    WinHandle w3 = v[3].window;
    Win_MessageSend(w3, WM_CLOSE, 0, 0);
    EXPECT_FALSE(Win_WindowExists(w3));
    EXPECT_EQ(v[3].used, 0);
    View_CloseExtra();
    View_Reopen();
    EXPECT_FALSE(v[3].window);
    // A view window's menu switches its type and caption.
    Win_MessageSend(v[1].window, WM_COMMAND, 40078, 0);
    EXPECT_EQ(v[1].viewType, 2);
    EXPECT_STREQ(Win_WindowTitle(v[1].window), "Top");
}

// The zoom factor of one notch by mode, sub-mode, view type, reverse option and direction.
TEST_F(ViewTest, WheelZoomsByModeViewTypeAndReverseOption) {
    struct Case { int mode, sub, type, reverse; bool back; float factor; };
    const Case cases[] = {
        {0, 0, 0, 0, true, 1.2f},   {0, 0, 0, 1, true, 0.8f},   {0, 0, 0, 0, false, 0.8f},
        {0, 0, 0, 1, false, 1.2f},  {23, 23, 0, 0, true, 1.2f}, {24, 24, 1, 1, false, 1.2f},
        {4, 7, 1, 0, true, 1.2f},   {4, 7, 0, 0, true, 0.8f},   {4, 10, 1, 1, true, 1.2f},   // no reverse
        {4, 8, 2, 0, false, 0.8f},  {12, 15, 1, 0, true, 0.8f}, {12, 15, 0, 0, true, 1.2f},
        {12, 18, 3, 1, true, 1.2f}, {12, 16, 0, 1, true, 0.8f}, {12, 17, 2, 0, false, 1.2f},
        {12, 19, 1, 0, true, 1.0f}, {22, 22, 0, 0, true, 1.0f}, {26, 26, 0, 0, true, 1.0f},
    };
    for (const Case& c : cases) {
        ZQ.EditMode = c.mode;
        ZQ.EditSubMode = c.sub;
        Studio.reverseWheel = (uint8_t)c.reverse;
        FocusViewIndex = 0;
        EDIT_VIEW& v = ZQ.EditViews[c.sub][0];
        v.used = 1;
        v.viewType = c.type;
        v.zoom = 2.0f;
        if (c.back) View_WheelBack();
        else View_WheelForward();
        EXPECT_FLOAT_EQ(v.zoom, 2.0f * c.factor) << c.mode << " " << c.sub << " " << c.type << " " << c.reverse << c.back;
    }
    Studio.reverseWheel = 0;
}

TEST_F(ViewTest, MovieCameraPerViewType) {
    ZQ.EditMode = ZQ.EditSubMode = 25;
    EDIT_VIEW& v = ZQ.EditViews[25][2];
    v.centreX = 1;
    v.centreY = 2;
    v.centreZ = 3;
    v.zoom = 2;
    struct Case { int type; Vec3 eye, target; };
    const Case cases[] = {
        {1, {1, 12, -8 - 3}, {1, 12, -3}},
        {2, {1, 2 + 10.5f, -0.01f - 3}, {1, 12, -3}},
        {3, {1 + 8, 12, -3}, {1, 12, -3}},
    };
    for (const Case& c : cases) {
        v.viewType = c.type;
        View_CameraSet(2);
        Vec3 e = ZQ.CameraEyeGet(), t = ZQ.CameraTargetGet();
        EXPECT_FLOAT_EQ(e.x, c.eye.x) << c.type;
        EXPECT_FLOAT_EQ(e.y, c.eye.y) << c.type;
        EXPECT_FLOAT_EQ(e.z, c.eye.z) << c.type;
        EXPECT_FLOAT_EQ(t.x, c.target.x) << c.type;
        EXPECT_FLOAT_EQ(t.y, c.target.y) << c.type;
        EXPECT_FLOAT_EQ(t.z, c.target.z) << c.type;
    }
}

TEST(RayTriangle, BothFacesEdgesAndParallelRays) {
    Vec3 a{0, 0, 5}, b{1, 0, 5}, c{0, 1, 5};
    float t = 0, u = 0, v = 0;
    ASSERT_TRUE(Ray_TriangleHit({0.25f, 0.25f, 0}, {0, 0, 1}, a, b, c, &t, &u, &v));
    EXPECT_FLOAT_EQ(t, 5);
    EXPECT_FLOAT_EQ(u, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.25f);
    EXPECT_TRUE(Ray_TriangleHit({0.25f, 0.25f, 0}, {0, 0, 1}, a, c, b, &t, &u, &v));   // the back face too
    EXPECT_FLOAT_EQ(t, 5);
    EXPECT_FALSE(Ray_TriangleHit({0.8f, 0.8f, 0}, {0, 0, 1}, a, b, c, &t, &u, &v));   // outside u + v <= 1
    EXPECT_FALSE(Ray_TriangleHit({0.25f, 0.25f, 0}, {1, 0, 0}, a, b, c, &t, &u, &v)); // parallel
}

// The library running: a marked view window is chosen by the loop, rendered and presented into its
// window's texture; the interface then shows that texture inside the main window.
class ViewRenderTest : public StudioLibTest {
protected:
    // One pixel of a GL texture (rows top first, as the view textures keep them).
    static uint32_t TexturePixel(unsigned tex, int width, int height, int x, int y) {
        std::vector<uint8_t> px((size_t)width * height * 4);
        glBindTexture(GL_TEXTURE_2D, tex);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
        const uint8_t* p = &px[((size_t)y * width + x) * 4];
        return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
};

TEST_F(ViewRenderTest, ScheduledViewFillsItsWindowTextureAndTheInterfaceShowsIt) {
    ZQ.EditMode = ZQ.EditSubMode = 0;
    EditViewCount[0] = 4;
    EDIT_VIEW* v = ZQ.EditViews[0];
    v[0].used = 1;
    v[0].window = Win_MainWindow();
    v[0].zoom = 3.2f;
    View_Add(1, 300, 200, 240, 180);
    ASSERT_TRUE(Win_WindowExists(v[1].window));
    v[1].viewType = 4;                      // a perspective window: the 3D passes stay on
    for (int i = 0; i < 4; ++i) v[i].redraw = 0;
    v[1].redraw = 1;
    ZQ.BackColorSet(0, 200, 0);
    Plat_FakeClockAdvance(0.016);           // a frame renders only when time went by
    Studio_IdlePass();
    EXPECT_EQ(RenderViewIndex, 1);
    EXPECT_EQ(v[1].redraw, 0);
    int tw = 0, th = 0;
    unsigned tex = Gfx_WindowTextureGet(Shell.device, v[1].window, &tw, &th);
    ASSERT_NE(tex, 0u);
    EXPECT_GT(tw, 100);
    EXPECT_GT(th, 100);
    EXPECT_EQ(TexturePixel(tex, tw, th, tw / 2, th / 2), 0x00C800u);

    // The main view renders red; the interface draws the view window over it with its green texture.
    ZQ.BackColorSet(200, 0, 0);
    v[0].redraw = 1;
    Plat_FakeClockAdvance(0.016);
    Studio_IdlePass();
    EXPECT_EQ(RenderViewIndex, 0);
    Gui_TestFrames(2);
    int ox = 0, oy = 0;
    ASSERT_TRUE(Gui_ClientOrigin(v[1].window, &ox, &oy));
    uint8_t inside[4], outside[4];
    ASSERT_TRUE(Gui_TestWindowRead(ox + 40, oy + 40, 1, 1, inside));
    ASSERT_TRUE(Gui_TestWindowRead(20, 600, 1, 1, outside));
    EXPECT_EQ(inside[1], 200);
    EXPECT_EQ(inside[2], 0);
    EXPECT_EQ(outside[2], 200);
    EXPECT_EQ(outside[1], 0);
}
}  // namespace

namespace {
// A click drawn by the interface on the sketch dialog's check box reaches the dialog as WM_COMMAND.
TEST_F(ViewRenderTest, InterfaceClickOnADialogControlArrivesAsItsCommand) {
    ZQ.EditMode = ZQ.EditSubMode = 12;
    EditViewCount[12] = 4;
    ZQ.EditViews[12][0].used = 1;
    ZQ.EditViews[12][0].window = Win_MainWindow();
    View_Add(1, 500, 300, 200, 160);
    WinHandle view = ZQ.EditViews[12][1].window;
    ASSERT_TRUE(view);
    SketchShow = 1;
    Win_MessageSend(view, WM_COMMAND, 40081, 0);   // "下絵" opens the dialog
    WinHandle dlg = SketchDlgWindow.window;
    ASSERT_TRUE(Win_WindowExists(dlg));
    EXPECT_EQ(Win_TimerCount(dlg), 1);
    Win_WindowMove(dlg, 40, 40, 256, 164, false);
    Gui_TestFrames(3);
    int ox = 0, oy = 0;
    ASSERT_TRUE(Gui_ClientOrigin(dlg, &ox, &oy));
    WinMsg m;
    bool command = false;
    auto pump = [&] {
        while (Win_MessagePeek(&m, true)) {
            if (m.window == dlg && m.message == WM_COMMAND && Win_LowWord(m.wParam) == 1391) command = true;
            Win_MessageDispatch(&m);
        }
    };
    // The "表示" box: a move, a press and a release, each pumped and drawn in a frame of its own.
    WinRect box{};
    ASSERT_TRUE(Dlg_ItemRectGet(dlg, 1391, &box));
    const WinSynthKind steps[] = {WSYN_MOUSEMOVE, WSYN_MOUSEDOWN, WSYN_MOUSEUP};
    for (WinSynthKind k : steps) {
        Win_SynthEvent(k, k == WSYN_MOUSEMOVE ? 0 : 1, ox + box.left + 8, oy + (box.top + box.bottom) / 2);
        pump();
        Gui_TestFrames(1);
    }
    pump();
    EXPECT_TRUE(command);
    EXPECT_EQ(SketchShow, 0);
    EXPECT_EQ(SketchDlgWindow.refresh, 1);
    Plat_FakeClockAdvance(0.06);                    // the tick writes the data back into the box
    while (Win_MessagePeek(&m, true)) Win_MessageDispatch(&m);
    EXPECT_EQ(SketchDlgWindow.refresh, 0);
    EXPECT_EQ(Dlg_ItemCheckGet(dlg, 1391), 0);
    Dlg_ItemClick(dlg, 1392);                       // "閉じる"
    while (Win_MessagePeek(&m, true)) Win_MessageDispatch(&m);
    EXPECT_FALSE(Win_WindowExists(dlg));
    EXPECT_EQ(SketchDlgWindow.window, nullptr);
    SketchShow = 1;
}

// Picks in the perspective view with a fixed camera: the vertex under the mouse, and in face mode the
// polygon the ray from the eye hits first.
TEST_F(ViewRenderTest, PicksFindTheVertexAndThePolygonUnderTheMouse) {
    Model3Edit_SlotsReset();
    ZQ.EditMode = 12;
    ZQ.EditSubMode = 15;
    CurrentModelSlot = 0;
    Model3Edit_CreateModelSlot();
    int sample = zqpfix::SampleModelMake();
    ASSERT_TRUE(Model3_Copy(sample, Model3Edit_SlotModelId(0), false));
    Select_BuffersAlloc();
    Studio_CurrentUpdate();
    ASSERT_NE(Model3Edit_Model, nullptr);
    ZQ.EditViews[15][0].viewType = 0;
    CurrentView = &ZQ.EditViews[15][0];
    ZQ.ScreenScaling = 0;   // the studio's screen: pixels as they are
    ZQ.CameraEyeSet(0, 0, -10);
    ZQ.CameraTargetSet(0, 0, 0);
    const Model3* m = Model3Edit_Model;

    // Vertex 2 of the sample lies at (1, 1, 0): the mouse a few pixels beside its projection picks it.
    Vec3 s = ZQ.WorldTo2D(m->positions[2].x, m->positions[2].y, m->positions[2].z);
    EditMouseX = (int)s.x + 2;
    EditMouseY = (int)s.y - 1;
    View_VertexPick(false);
    EXPECT_EQ(ModelEdit_CurrentVertex, 2);
    EXPECT_EQ(VertexSelection[2], 1);

    // Face mode: the mouse over the middle of the first quad toggles it and its corners on, then off.
    ModelFaceMode = 1;
    Vec3 c = ZQ.WorldTo2D(0, 0, 0);
    EditMouseX = (int)c.x;
    EditMouseY = (int)c.y;
    View_ClickPick();
    EXPECT_EQ(PickedPolygon, 0);
    EXPECT_EQ(Model3Edit_Model->polygons[0].flag, 1);
    ZQ.Key[VK_CONTROL] = 1;
    View_ClickPick();
    ZQ.Key[VK_CONTROL] = 0;
    EXPECT_EQ(Model3Edit_Model->polygons[0].flag, 0);
    // Empty space without Ctrl clears the selection and picks nothing.
    EditMouseX = 5;
    EditMouseY = 5;
    View_ClickPick();
    EXPECT_EQ(PickedPolygon, -1);
    ModelFaceMode = 0;
    Model3Edit_SlotsReset();
    ZQ.EditMode = ZQ.EditSubMode = 0;
}
}  // namespace
