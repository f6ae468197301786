// The 2D modelling and texture tools driven through their windows and the view: the rubber band's strict
// inside test and the face centre it reads, the mapping buttons and the UV tool, the texture view's
// scroll on a texture or group change, drags in the texture dialog counted in texture pixels at any zoom
// and the UV tools on marked UVs, and the overlay's marked corner and free-creation lines as pixels.
#include <cmath>

#include "lib/draw/light.h"
#include "lib/render/render_frame.h"
#include "studio/model_edit/model3_model_ops.h"
#include "studio/model_edit/model3_texture.h"
#include "tests/studio/model2_fixture.h"
#include "tests/support/library_session.h"

extern TOOL_WINDOW Tex2DWindow;

namespace {

class Model2ToolsTest : public Model2EditTest {
protected:
    void TearDown() override {
        TextureViewZoom = 1.0f;
        UVTool = 11;
        MarkedCornerPolygon = MarkedCornerIndex = -1;
        ZQ.MouseLeft = ZQ.MouseRight = ZQ.MouseMiddle = 0;
        Model2EditTest::TearDown();
    }
    MODEL2_DATA* Square() {
        EXPECT_TRUE(Click("2D_POLY_DLG", 1168));
        return Edit2D_Model();
    }
    // The rubber band from (x0, y0) to (x1, y1) in the frame the corners are drawn in, swept with the left
    // button over one overlay.
    static void Band(int x0, int y0, int x1, int y1) {
        int ox = (WindowWidthGet() - 640) / 2, oy = (WindowHeightGet() - 480) / 2;
        Edit2D_Pointer.rectStartX = x0 + ox, Edit2D_Pointer.rectStartY = y0 + oy;
        Edit2D_Pointer.rectEndX = x1 + ox, Edit2D_Pointer.rectEndY = y1 + oy;
        ZQ.MouseLeft = 1;
        Edit2D_Poly_Overlay();
        ZQ.MouseLeft = 0;
    }
    static void DialogMouse(unsigned message, int x, int y, WinParam keys) {
        Win_MessageSend(Dlg_FindByResource("2D_TEX_DLG"), message, keys, Win_MakeLong(x, y));
    }
    static void DialogRefresh(WinHandle d) {
        Win_MessageSend(d, WM_TIMER, 0, 0);
    }
    static std::string ItemText(const char* dialog, int id) {
        char text[64] = {};
        Dlg_ItemTextGet(Dlg_FindByResource(dialog), id, text, sizeof text);
        return text;
    }
    // Pixels of the last frame that are exactly 0xRRGGBB.
    static int ScreenCount(uint32_t rgb) {
        int w = 0, h = 0, n = 0;
        std::vector<uint8_t> px;
        if (!LibraryScreenRead(&w, &h, &px)) return -1;
        for (size_t i = 0; i + 3 < px.size(); i += 4)
            n += ((uint32_t)px[i + 2] << 16 | (uint32_t)px[i + 1] << 8 | px[i]) == rgb;
        return n;
    }
};

TEST_F(Model2ToolsTest, TheRubberBandTakesCornersStrictlyInsideAndFacesByTheirCentre) {
    Enter(7);
    MODEL2_DATA* m = Square();
    ASSERT_NE(m, nullptr);
    int x = (int)m->x, y = (int)m->y;
    struct CASE { int faceMode, x0, y0, x1, y1, selected; };
    const CASE cases[] = {
        {0, x - 32, y - 32, x + 32, y + 32, 0},   // every corner on the band's edge: none inside
        {0, x - 33, y - 33, x + 33, y + 33, 4},
        {0, x - 33, y - 33, x, y, 1},
        {1, x - 5, y - 5, x + 5, y + 5, 4},       // no corner inside, the centre is
        {1, x + 10, y + 10, x + 20, y + 20, 0},
        {1, x + 31, y + 31, x + 40, y + 40, 4},   // one corner inside takes the whole face
    };
    for (const CASE& c : cases) {
        Edit2D_Poly_FaceModeSet(c.faceMode);
        Edit2D_SelectionClear(m);
        ModelTool = c.faceMode ? 5 : 0;
        Band(c.x0, c.y0, c.x1, c.y1);
        int selected = 0;
        for (int v = 0; v < 4; ++v) selected += VertexSelection[v];
        EXPECT_EQ(selected, c.selected) << c.faceMode << " " << c.x0 << "," << c.y0;
        if (c.faceMode) {
            EXPECT_EQ(m->polygons[0].selected, c.selected ? 1 : 0);
        }
    }
}

TEST_F(Model2ToolsTest, TheMappingButtonsSetTheUVToolAndTheRefreshShowsMappingToolOffsetAndScale) {
    Enter(8);
    MODEL2_DATA* m = Edit2D_Model();
    ASSERT_NE(m, nullptr);
    WinHandle d = Dlg_FindByResource("2D_TEX_DLG");
    ASSERT_NE(d, nullptr);
    UVTool = 13;   // chosen in the 3D texture sub-mode: shown here until a mapping button is used
    m->groups[0].uvKind = 10;
    m->groups[0].uvScaleU = 1.5f, m->groups[0].uvScaleV = 0.25f;
    Tex2DWindow.refresh = 1;
    DialogRefresh(d);
    EXPECT_TRUE(1 == Dlg_ItemCheckGet(d, 1061));
    EXPECT_TRUE(1 == Dlg_ItemCheckGet(d, 1058));
    EXPECT_FALSE(1 == Dlg_ItemCheckGet(d, 1045));
    EXPECT_EQ(ItemText("2D_TEX_DLG", 1050), "X : 1.500");
    EXPECT_EQ(ItemText("2D_TEX_DLG", 1051), "Y : 0.250");

    struct CASE { int button, uvTool, mapping; const char* scaleX; };
    for (const CASE& c : {CASE{1057, 2, 5, "X : 1.000"}, CASE{1045, 0, 0, "X : 1.000"}}) {
        Click("2D_TEX_DLG", c.button);
        DialogRefresh(d);
        EXPECT_EQ(UVTool, c.uvTool) << c.button;
        EXPECT_EQ(m->groups[0].uvKind, c.mapping);
        EXPECT_TRUE(1 == Dlg_ItemCheckGet(d, c.button));
        EXPECT_FALSE(1 == Dlg_ItemCheckGet(d, 1061));
        EXPECT_EQ(ItemText("2D_TEX_DLG", 1050), c.scaleX);
    }
}

TEST_F(Model2ToolsTest, ATextureOrGroupChangeScrollsTheTextureView) {
    Enter(8);
    MODEL2_DATA* m = Edit2D_Model();
    ASSERT_NE(m, nullptr);
    model2test::TinyBmpWrite(Path("t.bmp"));
    Win_ScriptAnswerPush(Path("t.bmp").c_str());
    ASSERT_TRUE(Click("2D_TEX_DLG", 1133));
    ASSERT_EQ(m->textures[1].width, 2);
    WinRect r{};
    ASSERT_TRUE(Win_WindowRectGet(Dlg_FindByResource("2D_TEX_DLG"), &r));
    TextureViewZoom = 3;
    TextureImageScroll[0] = TextureImageScroll[1] = 7;
    Select("2D_TEX_DLG", 1, 1);
    EXPECT_EQ(ModelEdit_CurrentTexture, 1);
    EXPECT_EQ(TextureImageScroll[0], r.right - r.left - 6);
    EXPECT_EQ(TextureImageScroll[1], r.bottom - r.top - 6);

    // A group change: the group's texture size at the zoom.
    ASSERT_TRUE(Click("2D_GROUP_DLG", 1392));
    m->groups[1].texture = 1;
    Select("2D_GROUP_DLG", 1, 1);
    EXPECT_EQ(TextureImageScroll[0], 6);
    EXPECT_EQ(TextureImageScroll[1], 6);
    Select("2D_GROUP_DLG", 1, 0);   // no texture
    EXPECT_EQ(TextureImageScroll[0], 0);
}

TEST_F(Model2ToolsTest, DialogDragsCountInTexturePixelsAndTheUVToolsMoveTheMarkedUVs) {
    Enter(7);
    MODEL2_DATA* m = Square();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(Click("MODEL_2D_DLG", 1481));
    TextureViewZoom = 2;
    // Front mapping: 40 window pixels at zoom 2 are 20 texture pixels, a tenth of the offset.
    DialogMouse(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
    DialogMouse(WM_MOUSEMOVE, 140, 100, MK_LBUTTON);
    EXPECT_NEAR(m->groups[0].uvOffsetU, 0.1f, 1e-5f);
    DialogMouse(WM_MOUSEMOVE, 140, 140, MK_LBUTTON | MK_RBUTTON);
    EXPECT_NEAR(m->groups[0].uvScaleV, 0.9f, 1e-5f);
    // A middle drag scrolls by the movement on the screen.
    TextureImageScroll[0] = 0;
    DialogMouse(WM_MOUSEMOVE, 150, 140, MK_MBUTTON);
    EXPECT_EQ(TextureImageScroll[0], 10);

    // Per-face mapping: the UV tools act on the marked UVs only.
    Click("2D_TEX_DLG", 1057);
    WinRect r{};
    ASSERT_TRUE(Win_WindowRectGet(Dlg_FindByResource("2D_TEX_DLG"), &r));
    float W = (float)(r.right - r.left), H = (float)(r.bottom - r.top);
    for (int i = 0; i < 4; ++i) VertexMarks[i] = i == 0;
    const float half = 0.5f;
    struct CASE { int tool, dx, dy; float zoom, u, v; };
    const CASE cases[] = {
        {12, 40, 0, 2, 128.0f / 256 * 20 * 0.01f, 0},   // no texture counts 256 pixels wide
        {14, 40, 0, 2, 0.5f - 0.5f * (1 + 20 * 2 * 0.005f), 0},
        {13, -180, 0, 1, half + half * H / W, half - half * W / H},   // a quarter turn in the dialog's proportions
    };
    for (const CASE& c : cases) {
        m->uvs[0] = {0, 0};
        m->uvs[1] = {1, 0};
        UVTool = c.tool;
        TextureViewZoom = c.zoom;
        DialogMouse(WM_LBUTTONDOWN, 300, 100, MK_LBUTTON);
        DialogMouse(WM_MOUSEMOVE, 300 + c.dx, 100 + c.dy, MK_LBUTTON);
        EXPECT_NEAR(m->uvs[0].x, c.u, 1e-4f) << c.tool;
        EXPECT_NEAR(m->uvs[0].y, c.v, 1e-4f) << c.tool;
        EXPECT_FLOAT_EQ(m->uvs[1].x, 1) << c.tool;   // not marked
    }
    VertexMarks[0] = 0;
}

TEST_F(Model2ToolsTest, TheOverlayMarksTheMarkedCornerAndDrawsFreeLinesOnceTwoCornersArePlaced) {
    ZQ.AntiAliasSet(false);
    Screen_BrightnessSet(1.0f);
    Enter(7);
    MODEL2_DATA* m = Square();
    ASSERT_NE(m, nullptr);
    Edit2D_Poly_FaceModeSet(1);   // no yellow vertex boxes
    m->x = m->y = 200;
    MarkedCornerPolygon = 5;      // names no polygon of this model: nothing drawn, nothing read
    MarkedCornerIndex = 0;
    Render_Frame();
    int yellowBefore = ScreenCount(0xFFFF00);
    MarkedCornerPolygon = 0;
    Render_Frame();
    EXPECT_GE(ScreenCount(0xFFFF00) - yellowBefore, 20);
    // The 2D sub-mode's mode switch drops the mark.
    Edit2D_Poly_FaceModeSet(0);
    EXPECT_EQ(MarkedCornerPolygon, -1);

    // Free creation with one corner placed: only the half-transparent closing line joins it to the mouse.
    m->polygons[0].type = 0;
    ModelTool = 1;
    Render_Frame();
    int whiteNone = ScreenCount(0xFFFFFF);
    ModelTool = 6;
    FreeCornerCount = 1;
    FreeCorners[0][0] = 10, FreeCorners[0][1] = -10;
    FreeCorners[1][0] = 14, FreeCorners[1][1] = -10;
    EditMouseX = EditMouseY = 0;   // the frame step leaves the mouse corner alone
    Render_Frame();
    int whiteOne = ScreenCount(0xFFFFFF);
    FreeCornerCount = 2;
    FreeCorners[2][0] = 14, FreeCorners[2][1] = -14;
    Render_Frame();
    int whiteTwo = ScreenCount(0xFFFFFF);
    EXPECT_LE(whiteOne - whiteNone, 2);
    EXPECT_GE(whiteTwo - whiteNone, 150);   // two lines of about 100 pixels
}

}  // namespace
