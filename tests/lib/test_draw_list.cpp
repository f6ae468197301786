// The draw lists: opaque and transparent materials, the far-to-near sort with equal distances kept in
// visiting order, the skipped groups, and the character cull of the frame; and the character object
// that places a model drawn where its position projects.
#include "tests/lib/scene3d_fixture.h"
#include "lib/render/draw_list.h"

namespace {

std::vector<int> TransparentObjects() {
    std::vector<int> out;
    for (int i = 0; i < Renderer.TransparentCount; ++i) out.push_back(Renderer.Transparent[(size_t)i].object);
    return out;
}

}  // namespace

TEST_F(Scene3DTest, EmptyModelTableStillRunsTheSceneHookAndOverlay) {
    Chara_Create();
    Frame();
    EXPECT_EQ(Renderer.OpaqueCount + Renderer.TransparentCount, 0);
    EXPECT_EQ(DrawModelCount_Get(), 0);
    EXPECT_EQ(testapp::Count("SceneDraw"), 1);
    EXPECT_EQ(testapp::Count("OverlayDraw"), 1);
}

TEST_F(Scene3DTest, MaterialsGoToTheirListsTransparentSortedFarToNear) {
    int opaque = SquareMake(2, 0xFFFF0000);
    int glass = SquareMake(2, 0xFE00FF00);   // alpha 254: transparent without a texture
    int tested = SquareMake(2, 0xFF0000FF);
    Model3_Get(tested)->groups[0].alphaTest = 1;
    int near1 = Place(glass, 0, 0, 0);
    int far1 = Place(glass, 0, 0, 30);
    int near2 = Place(tested, 0, 0, 0);    // same distance as near1, visited later
    int solid = Place(opaque, 3, 0, 0);
    Place(opaque, -3, 0, 0);
    Chara_Get(Place(opaque, 0, 3, 0))->visible = 0;
    Place(-1, 0, 0, 0);                    // no model
    Render_ListBuild();
    EXPECT_EQ(Renderer.OpaqueCount, 2);
    EXPECT_EQ(Renderer.Opaque[0].object, solid);
    EXPECT_EQ(TransparentObjects(), (std::vector<int>{far1, near1, near2}));
    EXPECT_NEAR(Renderer.Transparent[0].distance, 50, 1e-3);
    EXPECT_EQ(DrawModelCount_Get(), 5);
    EXPECT_EQ(DrawPolyCount_Get(), 10);   // the groups' geometry-copy polygon counts

    // A group without its draw flag, and in shader mode an environment-mapped group, stay out.
    Model3_Get(opaque)->groups[0].value488 = 0;
    Model3_Get(glass)->groups[0].environmentMap = 1;
    LibConfig.ShaderMode = 1;
    Render_ListBuild();
    LibConfig.ShaderMode = 0;
    EXPECT_EQ(Renderer.OpaqueCount, 0);
    EXPECT_EQ(TransparentObjects(), (std::vector<int>{near2}));
    EXPECT_EQ(Renderer.TransparentCapacity, 10);   // storage kept, grown by 10
}

TEST_F(Scene3DTest, ScreenCullHidesOnlyFlaggedObjectsOffTheScreen) {
    int model = SquareMake(2, 0xFFFF0000);
    struct Case { Vec3 at; uint8_t flag; bool hidden; } cases[] = {
        {{0, 0, 0}, 1, false},
        {{0, 0, 580}, 1, true},      // 600 units in front of the camera
        {{0, 0, 580}, 0, false},
        {{0, 0, -30}, 1, true},      // behind the camera
        {{400, 0, 0}, 1, true},      // far off to the side
        {{0, 40, 0}, 1, true},       // above the top edge
        {{0, -40, 0}, 1, true},      // below: its point 5 units up is still below the bottom edge
    };
    for (const Case& c : cases) {
        int id = Place(model, c.at.x, c.at.y, c.at.z);
        Chara_Get(id)->screenCull = c.flag;
        Frame();
        EXPECT_EQ(Chara_Get(id)->hiddenThisFrame, c.hidden ? 1 : 0) << c.at.x << "," << c.at.y << "," << c.at.z;
        Chara_Get(id)->inUse = 0;
    }
}

TEST_F(Scene3DTest, CharacterObjectDrawsItsModelAtTheProjectedPosition) {
    int red = SquareMake(2, 0xFFFF0000);
    int obj = Place(red, 4, 2, 0);
    Frame();
    int x, y;
    Project(4, 2, 0, &x, &y);
    EXPECT_EQ(Pixel(x, y), 0xFF0000u);
    int x0, y0, x1, y1;
    ASSERT_TRUE(Box(0, &x0, &y0, &x1, &y1));
    EXPECT_NEAR((x0 + x1) / 2.0, x, 2);
    EXPECT_NEAR((y0 + y1) / 2.0, y, 2);
    EXPECT_EQ(DrawModelCount_Get(), 1);

    // Draw3D off draws nothing of the scene; a hidden object is left out.
    Draw3D_Set(0);
    Frame();
    EXPECT_EQ(Pixel(x, y), 0u);
    Draw3D_Set(1);
    Chara_VisibleSet(Chara_Get(obj), 0);
    Frame();
    EXPECT_EQ(Pixel(x, y), 0u);
}

TEST_F(Scene3DTest, OpaqueDrawsBeforeTransparentAndTransparentFarToNear) {
    // A half-transparent green square in front of an opaque red one blends over it, whatever the object
    // order; two transparent squares blend far first.
    int red = SquareMake(4, 0xFFFF0000);
    int green = SquareMake(2, 0x8000FF00);
    int blue = SquareMake(1, 0x800000FF);
    Model3_Get(green)->groups[0].zWrite = 0;
    Place(blue, 0, 0, -2);
    Place(green, 0, 0, -1);
    Place(red, 0, 0, 0);
    Frame();
    int x, y;
    Project(0, 0, 0, &x, &y);
    uint32_t centre = Pixel(x, y);
    // red, then green over it, then blue over both
    EXPECT_NEAR((int)(centre >> 16), 63, 3);
    EXPECT_NEAR((int)(centre >> 8 & 0xFF), 64, 3);
    EXPECT_NEAR((int)(centre & 0xFF), 128, 3);
    Project(0.75f, 0, -1, &x, &y);
    uint32_t ring = Pixel(x, y);
    EXPECT_NEAR((int)(ring >> 16), 127, 3);
    EXPECT_NEAR((int)(ring >> 8 & 0xFF), 128, 3);
}

TEST_F(Scene3DTest, EffectPlacedModelsFaceTheCamera) {
    // Seen from above, a square standing in the x/y plane is edge-on; placed by an effect it turns to
    // face the camera, at its object's position.
    LibData.Up = {0, 0, 1};
    ZQ.CameraEyeSet(0, 30, 0);
    ZQ.CameraTargetSet(0, 0, 0);
    int id = SquareMake(4, 0xFFFF0000);
    int obj = Place(id, 5, 0, 0);
    Chara_RotationSet(Chara_Get(obj), {45, 0, 0});
    Chara_MatrixUpdate(obj);
    int x, y;
    Frame();
    Project(5, 0, 1, &x, &y);
    EXPECT_EQ(Pixel(x, y), 0u);
    Model3_Get(id)->placedByEffect = 1;
    Frame();
    EXPECT_EQ(Pixel(x, y), 0xFF0000u);
    Project(5, 0, 0, &x, &y);
    EXPECT_EQ(Pixel(x, y), 0xFF0000u);
}
