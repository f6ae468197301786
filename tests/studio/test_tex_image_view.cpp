// The texture image views of the 2D and 3D texture sub-modes, read back from the canvas control of their
// windows after the loop's repaint: a 4 x 4 texture of known texels drawn as squares of the zoom at the
// scroll offset, the red UV outline of the current group's selected face, the corners the UV select
// rectangle marks, and nothing past the view's 512 x 512 pixels.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <string>
#include <vector>

#include "lib/model/model3.h"
#include "lib/model/model_texture.h"
#include "studio/model_edit/model3_model_ops.h"
#include "studio/model_edit/model3_paint.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/model_edit/model3_submodes.h"
#include "studio/model_edit/model3_texture.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/undo.h"
#include "tests/studio/model2_fixture.h"

namespace {

// Texel (x, y) of the test texture: red and green tell the place, blue is fixed.
uint32_t Texel(int x, int y) { return (uint32_t)(40 * x + 20) << 16 | (uint32_t)(40 * y + 20) << 8 | 200; }

void TexturePngWrite(const std::string& path) {
    std::vector<uint8_t> px(4 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint32_t c = Texel(x, y);
            uint8_t* p = &px[(size_t)(y * 4 + x) * 4];
            p[0] = (uint8_t)(c >> 16), p[1] = (uint8_t)(c >> 8), p[2] = (uint8_t)c, p[3] = 255;
        }
    ASSERT_TRUE(stbi_write_png(path.c_str(), 4, 4, 4, px.data(), 16));
}

// The pixel (x, y) of a window's canvas control as 0x00RRGGBB; 0xFFFFFFFF when there is none.
uint32_t Shown(const char* dialog, int x, int y) {
    WinHandle canvas = Dlg_Item(Dlg_FindByResource(dialog), kKeyViewCanvasId);
    int w = 0, h = 0;
    const uint8_t* p = canvas ? Canvas_Pixels(canvas, &w, &h) : nullptr;
    if (!p || x < 0 || y < 0 || x >= w || y >= h) return 0xFFFFFFFFu;
    p += ((size_t)y * (size_t)w + (size_t)x) * 4;
    return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

// The view at zoom 8 and scroll (16, 8): texel (x, y) covers view pixels 16 + 8x .. 23 + 8x, 8 + 8y ..
// 15 + 8y; a face mapped to the unit square has its corners at (16, 8), (48, 8), (48, 40), (16, 40).
void ViewPlace() {
    TextureViewZoom = 8;
    TextureImageScroll[0] = 16, TextureImageScroll[1] = 8;
}

// What both views show of the texture and the outline, before any corner is marked.
void ExpectTextureAndOutline(const char* dialog) {
    struct { int x, y; uint32_t colour; } const cases[] = {
        {17 + 8 * 0, 9 + 8 * 0, Texel(0, 0)}, {22 + 8 * 3, 14 + 8 * 1, Texel(3, 1)},
        {20 + 8 * 1, 12 + 8 * 2, Texel(1, 2)}, {18 + 8 * 2, 10 + 8 * 3, Texel(2, 3)},
        {32, 8, 0xFF0000}, {48, 24, 0xFF0000}, {32, 40, 0xFF0000}, {16, 24, 0xFF0000},   // the outline
        {8, 4, 0x484848}, {60, 60, 0x484848}, {511, 511, 0x484848},                      // outside the texture
    };
    for (const auto& c : cases) EXPECT_EQ(Shown(dialog, c.x, c.y), c.colour) << dialog << " " << c.x << "," << c.y;
}

// The point of a marked corner: KeyView_Pixel's bytes (255, 255, 0) run from the lowest, so it is cyan.
constexpr uint32_t kMarkPoint = 0x00FFFF;

// A UV select drag from (44, 36) to (52, 44) takes the corner at (48, 40) alone: its point in a yellow
// 3 x 3 box in a black 5 x 5 box; the selecting rectangle is blue while the button is held.
void ExpectMarkedCorner(const char* dialog) {
    EXPECT_EQ(Shown(dialog, 48, 40), kMarkPoint);
    EXPECT_EQ(Shown(dialog, 47, 39), 0xFFFF00u);
    EXPECT_EQ(Shown(dialog, 46, 38), 0x000000u);
    EXPECT_EQ(Shown(dialog, 44, 36), 0x0000FFu);
    EXPECT_EQ(Shown(dialog, 52, 42), 0x0000FFu);
    EXPECT_EQ(Shown(dialog, 16, 8), 0xFF0000u);   // the other corners stay unmarked
}

// ---- 3D ----
class TexImage3DTest : public StudioLibTest {
protected:
    void SetUp() override {
        StudioLibTest::SetUp();
        Model3EditorFresh(16);
        ModelEdit_CurrentGroup = 0;
        UVTool = 11;
    }
    void TearDown() override {
        TexViewDrag.mode = 0;
        Model3Edit_Texture_Leave();
        Model3Edit_PaintDlgClose();
        TexturePixels_Free();
        UndoHistory_Free();
        Model3Edit_SlotsReset();
        TextureViewZoom = 1;
        TextureImageScroll[0] = TextureImageScroll[1] = 0;
        ZQ.EditMode = ZQ.EditSubMode = 0;
        StudioLibTest::TearDown();
    }
    static void Pump() {
        WinMsg msg;
        while (Win_MessagePeek(&msg, true)) Win_MessageDispatch(&msg);
    }
    static Model3* Live() { return Model3_Get(Model3Edit_SlotModelId(0)); }
    // One quad of group 0 mapped to the unit square, corner k at uv[k].
    static void Quad(Model3* m) {
        MODEL3_POLYGON p{};
        p.cornerCount = 4;
        const Vec3 q[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        const MODEL3_UV uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; k++) {
            p.corners[k].vertex = Model3Edit_VertexAdd(m, q[k], MODEL3_VERTEX_SKIN{0, 0, 1, 1});
            p.corners[k].normal = Model3Edit_NormalAdd(m, {0, 0, -1});
            p.corners[k].colour = Model3Edit_ColourAdd(m, {200, 200, 200, 255});
            p.corners[k].uv = Model3Edit_UvAdd(m, uv[k]);
        }
        Model3Edit_PolygonAdd(m, p);
    }
    // That quad with the test texture in slot 1 as its group's texture.
    bool TexturedQuad(Model3* m) {
        Quad(m);
        std::string png = folder + "/t.png";
        TexturePngWrite(png);
        if (!Model3Edit_Texture_Add(png.c_str())) return false;
        m->groups[0].texture = 1;
        return true;
    }
};

TEST_F(TexImage3DTest, ShowsTexelsTheSelectedFacesOutlineAndTheCornersTheRectangleMarks) {
    Model3* m = Live();
    ASSERT_TRUE(m);
    ASSERT_TRUE(TexturedQuad(m));
    m->groups[0].uvMapping = 10;   // UV edit: a left drag in the view moves no offset
    Model3Edit_Texture_Enter();
    Pump();
    ASSERT_EQ(ModelEdit_CurrentTexture, 1);
    ViewPlace();
    TexViewRepaint = 1;
    KeyView_PaintAll();
    EXPECT_EQ(TexViewRepaint, 0);
    ExpectTextureAndOutline("3D_TEX_IMAGE_DLG");

    // The drag rectangle of UV select, by the messages the image view gets.
    WinHandle image = Dlg_FindByResource("3D_TEX_IMAGE_DLG");
    Win_MessageSend(image, WM_LBUTTONDOWN, MK_LBUTTON, Win_MakeLong(44, 36));
    Win_MessageSend(image, WM_MOUSEMOVE, MK_LBUTTON, Win_MakeLong(52, 44));
    KeyView_PaintAll();
    ExpectMarkedCorner("3D_TEX_IMAGE_DLG");
    const MODEL3_POLYGON& poly = m->polygons[0];
    EXPECT_EQ(poly.corners[2].flag, 1);
    EXPECT_EQ(poly.corners[0].flag + poly.corners[1].flag + poly.corners[3].flag, 0);
    // The mark stays after the release; the rectangle goes.
    Win_MessageSend(image, WM_LBUTTONUP, 0, Win_MakeLong(52, 44));
    KeyView_PaintAll();
    EXPECT_EQ(Shown("3D_TEX_IMAGE_DLG", 48, 40), kMarkPoint);
    EXPECT_NE(Shown("3D_TEX_IMAGE_DLG", 44, 36), 0x0000FFu);
    // The right button's rectangle unmarks, drawn in dark red.
    Win_MessageSend(image, WM_RBUTTONDOWN, MK_RBUTTON, Win_MakeLong(44, 36));
    Win_MessageSend(image, WM_MOUSEMOVE, MK_RBUTTON, Win_MakeLong(52, 44));
    KeyView_PaintAll();
    EXPECT_EQ(poly.corners[2].flag, 0);
    EXPECT_EQ(Shown("3D_TEX_IMAGE_DLG", 44, 36), 0x800000u);
    Win_MessageSend(image, WM_RBUTTONUP, 0, Win_MakeLong(52, 44));

    // A face that is not selected shows no outline and loses its marks.
    m->polygons[0].corners[1].flag = 1;
    Model3Edit_SelectionClear(m);
    Select_All(0);
    TexViewRepaint = 1;
    KeyView_PaintAll();
    EXPECT_EQ(Shown("3D_TEX_IMAGE_DLG", 32, 8), Texel(2, 0));
    EXPECT_EQ(m->polygons[0].corners[1].flag, 0);
    // Another texture than the group's: texels only.
    m->groups[0].texture = 0;
    TexViewRepaint = 1;
    KeyView_PaintAll();
    EXPECT_EQ(Shown("3D_TEX_IMAGE_DLG", 20, 12), Texel(0, 0));
}

TEST_F(TexImage3DTest, ZoomAndFarScrollsStayInsideTheView) {
    Model3* m = Live();
    ASSERT_TRUE(TexturedQuad(m));
    Model3Edit_Texture_Enter();
    Pump();
    // "拡大" from zoom 1 at scroll 0: zoom 2, scroll -2; texel (1, 1) covers pixels 0..1.
    ASSERT_TRUE(Dlg_ItemClick(Dlg_FindByResource("3D_TEX_DLG"), 1060));
    Pump();
    EXPECT_EQ(TextureViewZoom, 2);
    KeyView_PaintAll();
    EXPECT_EQ(Shown("3D_TEX_IMAGE_DLG", 1, 3), Texel(1, 2));
    // The largest zoom with a corner half a million pixels away: the outline is cut to the view and
    // nothing is written past it into the rest of the canvas.
    for (int k = 0; k < 8; k++) Dlg_ItemClick(Dlg_FindByResource("3D_TEX_DLG"), 1060);
    Pump();
    EXPECT_EQ(TextureViewZoom, 128);
    TextureImageScroll[0] = -502, TextureImageScroll[1] = 300;   // the face's right edge at x = 10
    m->uvs[(size_t)m->polygons[0].corners[1].uv] = {1000, 0};
    KeyViewCanvas[300 * kKeyViewWidth + 600] = 0x123456;
    TexViewRepaint = 1;
    KeyView_PaintAll();
    EXPECT_EQ(KeyView_PixelGet(600, 300), 0x123456u);
    EXPECT_EQ(Shown("3D_TEX_IMAGE_DLG", 300, 300), 0xFF0000u);   // the edge to the far corner
    EXPECT_EQ(Shown("3D_TEX_IMAGE_DLG", 511, 300), 0xFF0000u);   // cut at the view's last column
    EXPECT_EQ(Shown("3D_TEX_IMAGE_DLG", 5, 400), Texel(3, 0));
}

// ---- 2D ----
class TexImage2DTest : public Model2EditTest {};

TEST_F(TexImage2DTest, ShowsTexelsTheSelectedFacesOutlineAndMarkedUvs) {
    Enter(7);
    ASSERT_TRUE(Click("2D_POLY_DLG", 1168));
    MODEL2_DATA* m = Edit2D_Model();
    ASSERT_TRUE(m);
    ASSERT_TRUE(Click("MODEL_2D_DLG", 1481));
    TexturePngWrite(Path("t.png"));
    Win_ScriptAnswerPush(Path("t.png").c_str());
    ASSERT_TRUE(Click("2D_TEX_DLG", 1133));
    ASSERT_EQ(m->textureCount, 2);
    m->groups[0].texture = 1;
    ASSERT_TRUE(Select("2D_TEX_DLG", 1, 1));
    EXPECT_EQ(ModelEdit_CurrentTexture, 1);
    ASSERT_TRUE(Click("2D_TEX_DLG", 1057));   // each face maps to the unit square
    ViewPlace();
    TexViewRepaint = 1;
    KeyView_PaintAll();
    ExpectTextureAndOutline("2D_TEX_DLG");
    // A marked UV shows its boxes; a face that is not selected shows no outline and loses its marks.
    ASSERT_TRUE(VertexMarks);
    VertexMarks[m->polygons[0].corners[2].uv] = 1;
    TexViewRepaint = 1;
    KeyView_PaintAll();
    EXPECT_EQ(Shown("2D_TEX_DLG", 48, 40), kMarkPoint);
    EXPECT_EQ(Shown("2D_TEX_DLG", 49, 41), 0xFFFF00u);
    EXPECT_EQ(Shown("2D_TEX_DLG", 46, 38), 0x000000u);
    // The list box beside the view is not painted over.
    EXPECT_EQ(Shown("2D_TEX_DLG", 515, 20), 0xFFFFFFFFu);
    // A middle drag in the window scrolls the view by the movement.
    WinHandle d = Dlg_FindByResource("2D_TEX_DLG");
    Win_MessageSend(d, WM_MBUTTONDOWN, MK_MBUTTON, Win_MakeLong(100, 100));
    Win_MessageSend(d, WM_MOUSEMOVE, MK_MBUTTON, Win_MakeLong(108, 116));
    EXPECT_EQ(TextureImageScroll[0], 24);
    EXPECT_EQ(TextureImageScroll[1], 24);
    KeyView_PaintAll();
    EXPECT_EQ(Shown("2D_TEX_DLG", 25 + 8 * 3, 25 + 8 * 2), Texel(3, 2));
    m->polygons[0].selected = 0;
    Select_All(0);
    TexViewRepaint = 1;
    KeyView_PaintAll();
    EXPECT_EQ(Shown("2D_TEX_DLG", 24 + 16, 24), Texel(2, 0));   // where the top edge was
    EXPECT_EQ(VertexMarks[m->polygons[0].corners[2].uv], 0);
}

}  // namespace

namespace {

// In the 3D image view a middle drag moves the image with the mouse at any zoom, a left drag on a planar
// projection moves its offset by image pixels / 200, and left with right together scales it.
TEST_F(TexImage3DTest, DragsFollowTheMouseAndLeftWithRightScalesAPlanarProjection) {
    Model3* m = Live();
    ASSERT_TRUE(TexturedQuad(m));
    m->groups[0].uvMapping = 0;
    Model3Edit_Texture_Enter();
    Pump();
    ViewPlace();   // zoom 8, scroll (16, 8)
    WinHandle image = Dlg_FindByResource("3D_TEX_IMAGE_DLG");
    ASSERT_TRUE(image);
    Win_MessageSend(image, WM_MBUTTONDOWN, MK_MBUTTON, Win_MakeLong(100, 100));
    Win_MessageSend(image, WM_MOUSEMOVE, MK_MBUTTON, Win_MakeLong(108, 116));
    EXPECT_EQ(TextureImageScroll[0], 24);
    EXPECT_EQ(TextureImageScroll[1], 24);
    Win_MessageSend(image, WM_MBUTTONUP, 0, Win_MakeLong(108, 116));

    MODEL3_GROUP& g = m->groups[0];
    float offset[2] = {g.uvOffset[0], g.uvOffset[1]}, scale[2] = {g.uvScale[0], g.uvScale[1]};
    Win_MessageSend(image, WM_LBUTTONDOWN, MK_LBUTTON, Win_MakeLong(100, 100));
    Win_MessageSend(image, WM_MOUSEMOVE, MK_LBUTTON, Win_MakeLong(116, 108));   // (2, 1) image pixels
    EXPECT_FLOAT_EQ(g.uvOffset[0], offset[0] + 2.0f / 200);
    EXPECT_FLOAT_EQ(g.uvOffset[1], offset[1] - 1.0f / 200);
    EXPECT_EQ(g.uvScale[0], scale[0]);
    Win_MessageSend(image, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, Win_MakeLong(116, 108));
    Win_MessageSend(image, WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, Win_MakeLong(132, 124));
    EXPECT_FLOAT_EQ(g.uvScale[0], scale[0] + 2.0f / 200);
    EXPECT_FLOAT_EQ(g.uvScale[1], scale[1] - 2.0f / 200);
    EXPECT_FLOAT_EQ(g.uvOffset[0], offset[0] + 2.0f / 200);   // the offset stays
    Win_MessageSend(image, WM_RBUTTONUP, MK_LBUTTON, Win_MakeLong(132, 124));
    Win_MessageSend(image, WM_LBUTTONUP, 0, Win_MakeLong(132, 124));
}

}  // namespace
