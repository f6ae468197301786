// The shadow passes: blob quads under every object of shadow type 1 or 11 (visible or not) darkening the
// ground with the data folder's blob image, planar shadows flattened onto the shadow plane in opaque
// black with their polygon count. Also anti-aliasing of the screen, switched on and off.
#include "tests/lib/scene3d_fixture.h"
#include "tools/blob_shadow_data.h"

namespace {

// A camera looking straight down on the origin.
void CameraAbove() {
    LibData.Up = {0, 0, 1};
    ZQ.CameraEyeSet(0, 30, 0);
    ZQ.CameraTargetSet(0, 0, 0);
}

}  // namespace

TEST_F(Scene3DTest, BlobShadowsAreDrawnForHiddenObjectsToo) {
    CameraAbove();
    int id = SquareMake(1, 0xFFFF0000);
    Model3* m = Model3_Get(id);
    m->shadowType = 1;
    m->shadowParams[1] = 0.4f;   // half size 2
    int a = Place(id, 0, 0, 0);
    Chara_VisibleSet(Chara_Get(a), 0);
    int b = Place(id, 0, 0, 0);   // the same spot: drawn 0.001 higher
    Chara_Get(b)->visible = 0;
    Frame();
    int x, y;
    // No shadow2d.png: untextured, white under the frame's light.
    Project(1.9f, -0.01f, 1.9f, &x, &y);
    uint32_t blob = Pixel(x, y);
    EXPECT_NE(blob, 0u);
    EXPECT_EQ(blob >> 16, blob & 0xFF);
    Project(2.2f, -0.01f, 0, &x, &y);
    EXPECT_EQ(Pixel(x, y), 0u);
    // Type 11 as well; type 0 none.
    m->shadowType = 11;
    Frame();
    Project(0, -0.01f, 0, &x, &y);
    EXPECT_NE(Pixel(x, y), 0u);
    m->shadowType = 0;
    Frame();
    EXPECT_EQ(Pixel(x, y), 0u);
}

TEST_F(Scene3DTest, PlanarShadowFlattensAQuadIntoTwoBlackTriangles) {
    // A white ground square at y = -1 and, hidden above it, a red square casting its planar shadow onto
    // the plane y = -0.5 of its model space.
    int ground = SquareMake(10, 0xFFFFFFFF);
    LieFlat(Model3_Get(ground));
    Place(ground, 0, -1, 0);
    int caster = SquareMake(2, 0xFFFF0000);
    Model3* m = Model3_Get(caster);
    LieFlat(m);
    for (int v = 0; v < 4; ++v) m->positions[(size_t)v].y = 2;
    m->shadowParams[0] = -0.5f;
    m->visible = 0;   // the shadow only
    Place(caster, 0, 0, 0);
    CameraAbove();
    Frame();
    int before = DrawPolyCount_Get();
    int x, y;
    Project(0, -1, 0, &x, &y);
    EXPECT_EQ(Pixel(x, y), 0xFFFFFFu);
    m->shadowType = 3;
    Frame();
    EXPECT_EQ(Pixel(x, y), 0u);          // shadow over the white ground
    Project(0.9f, -0.5f, 0.9f, &x, &y);
    EXPECT_EQ(Pixel(x, y), 0u);
    Project(1.5f, -1, 0, &x, &y);
    EXPECT_EQ(Pixel(x, y), 0xFFFFFFu);   // outside the shadow
    // one source polygon (a quad: two triangles) counted once
    EXPECT_EQ(DrawPolyCount_Get(), before + 1);
    EXPECT_EQ(m->shadowParams[3], 1.0f);
    m->shadowType = 21;
    Frame();
    Project(0, -1, 0, &x, &y);
    EXPECT_EQ(Pixel(x, y), 0u);
}

TEST_F(Scene3DTest, BlobShadowDarkensTheGroundUnderItsObject) {
    ASSERT_TRUE(BlobShadowWrite(folder + "/Data"));
    CameraAbove();
    int ground = SquareMake(20, 0xFFFFFFFF);
    LieFlat(Model3_Get(ground));
    Place(ground, 0, -0.05f, 0);
    int id = SquareMake(1, 0xFFFF0000);
    Model3* m = Model3_Get(id);
    m->shadowType = 1;
    m->visible = 0;   // the blob only
    Place(id, 3, 0, 0);
    Frame();
    ASSERT_NE(Shadow_BlobTexture(), nullptr);
    int x, y;
    Project(3, 0, 0, &x, &y);
    uint32_t centre = Pixel(x, y);
    EXPECT_LT(centre >> 16, 0x80u);                 // dark under the object
    EXPECT_EQ(centre >> 16, centre & 0xFF);         // grey, not tinted
    Project(3 + 4.9f, 0, 4.9f, &x, &y);             // the quad's corner lies outside the disc
    EXPECT_EQ(Pixel(x, y), 0xFFFFFFu);
    Project(-3, 0, 0, &x, &y);
    EXPECT_EQ(Pixel(x, y), 0xFFFFFFu);
}

// Pixels neither the turned square's red nor the background's black lie on its edges.
// Each switch resets the device, which forgets the view as a reset does: the program sets it again.
TEST_F(Scene3DTest, AntiAliasingBlendsTheEdgesOfATurnedSquare) {
    int id = Place(SquareMake(8, 0xFFFF0000), 0, 0, 0);
    Chara_RotationSet(Chara_Get(id), {0, 0, 30});
    Chara_MatrixUpdate(id);
    auto blended = [&] {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += Pixel(x, y) != 0 && Pixel(x, y) != 0xFF0000u;
        return n;
    };
    ZQ.AntiAliasSet(true);   // as start-up leaves it (the fixture turns it off)
    ZQ.ViewApply();
    Frame();
    int on = blended();
    EXPECT_GT(on, 100);
    ZQ.AntiAliasSet(false);
    ZQ.ViewApply();
    Frame();
    EXPECT_GT(Count(0, 0, width, height, 0xFF0000u), 1000);
    EXPECT_EQ(blended(), 0);
    ZQ.AntiAliasSet(true);
    ZQ.ViewApply();
    Frame();
    EXPECT_EQ(blended(), on);
}
