// The shader kinds of the model draw: skinning on the card (kind 5) against the processor's skinning of
// the same pose and its lighting of a turned object, normal mapping (kind 6) with a flat and a tilted
// normal map and a light in front and behind, and the bump ground (kind 7) loading, failing to load and
// drawing. Also the vertex feed of the blend and tangent attributes.
#include <stb/stb_image_write.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>

#include "lib/model/bump.h"
#include "lib/model/draw_data.h"
#include "lib/model/model_draw.h"
#include "lib/model/zqp_file.h"
#include "lib/render/hlsl.h"
#include "lib/draw/light.h"
#include "lib/model/skinning.h"
#include "platform/gfxx/image_file.h"
#include "tests/lib/scene3d_fixture.h"
#include "tools/bump_ground_data.h"
#include "tools/hlsl_sources.h"

namespace {

std::vector<std::string> g_boxes;
void Sink(const char* line) {
    std::string s = line;
    if (s.rfind("MessageBox [", 0) == 0) g_boxes.push_back(s);
}

class BumpTest : public Scene3DTest {
protected:
    void SetUp() override {
        Scene3DTest::SetUp();
        g_boxes.clear();
        Win_ReportSinkSet(Sink);
        std::string dir = folder + "/Data/System/HLSL";
        mkdir(dir.c_str(), 0755);
        for (auto [name, text] : {std::pair{"Bone.fx", kFxBone}, {"BumpMap.fx", kFxBumpMap},
                                  {"BumpGround.fx", kFxBumpGround}}) {
            FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(text, f);
            std::fclose(f);
        }
        Shader_Release();   // every slot loads on its first use, as after the start-up device reset
        savedEditMode = ZQ.EditMode;
        ZQ.EditMode = 1;    // the studio skins only while editing
    }
    void TearDown() override {
        Win_ReportSinkSet(nullptr);
        ZQ.EditMode = savedEditMode;
        Bump_Release();
        Shader_TestReset();
        Light_TestReset();
        Scene3DTest::TearDown();
    }
    // Red pixels of the last frame over the whole screen.
    std::vector<bool> RedMask() const {
        std::vector<bool> mask((size_t)width * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) mask[(size_t)y * width + x] = Pixel(x, y) == 0xFF0000u;
        return mask;
    }
    bool Logged(const std::string& line, int* count = nullptr) const {
        int n = 0;
        for (const auto& l : testapp::LogLines()) n += l.find(line) != std::string::npos;
        if (count) *count = n;
        return n > 0;
    }
    GfxTexture* TextureFromPixels(const char* name, uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> px(16 * 16 * 3);
        for (size_t i = 0; i < px.size(); i += 3) px[i] = r, px[i + 1] = g, px[i + 2] = b;
        std::string path = folder + "/" + name;
        EXPECT_TRUE(stbi_write_tga(path.c_str(), 16, 16, 3, px.data()));
        GfxTexture* t = nullptr;
        EXPECT_EQ(Gfxx_TextureCreateFromFileEx(Shell.device, path.c_str(), GFXX_DEFAULT, GFXX_DEFAULT, 1, 0,
                                               GFX_FMT_UNKNOWN, GFX_POOL_MANAGED, GFXX_FILTER_POINT,
                                               GFXX_FILTER_POINT, 0, nullptr, &t),
                  GFX_OK);
        return t;
    }
    int savedEditMode = 0;

public:
    static int Square(float size, uint32_t argb) { return SquareMake(size, argb); }
};

// A square of two bones: the top corners follow bone 1, the bottom right one bone 0, the bottom left one
// half each; the same skin in the model and in its geometry copy (what kind 5 draws).
int SkinnedSquareMake() {
    int id = BumpTest::Square(4, 0xFFFF0000);
    Model3* m = Model3_Get(id);
    const MODEL3_VERTEX_SKIN skin[4] = {{1, 0, 1, 0}, {1, 0, 1, 0}, {0, 0, 1, 0}, {1, 0, 0.5f, 0}};
    m->skin.assign(skin, skin + 4);
    m->boneCount = 2;
    MODEL3_GEOMETRY& geo = m->groups[0].geometry;
    geo.vertexCount = 4;
    geo.positions.assign(m->positions.begin(), m->positions.begin() + 4);
    geo.normals.assign(4, Vec3{0, 0, -1});
    geo.uvs.assign(4, MODEL3_UV{0, 0});
    geo.colours.assign(4, MODEL3_RGBA{255, 255, 255, 255});
    geo.skin.assign(skin, skin + 4);
    geo.polygons.assign(2, MODEL3_POLYGON{});
    int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t) {
        geo.polygons[(size_t)t].cornerCount = 3;
        for (int c = 0; c < 3; ++c) geo.polygons[(size_t)t].corners[c].vertex = tris[t][c];
    }
    geo.polygonCount = 2;
    // Bone 1 rests at the top edge and is turned and lifted; bone 0 stays where it is.
    MODEL3_RENDER* r = Model3Render_Get(id);
    for (auto& p : r->poses) Matrix_Identity(&p.rest), Matrix_Identity(&p.animated);
    Matrix_Translation(&r->poses[1].rest, 0, 2, 0);
    Mat4 turn, lift;
    Matrix_RotationZ(&turn, 25);
    Matrix_Translation(&lift, 1.5f, 3, 0);
    Matrix_Multiply(&r->poses[1].animated, &turn, &lift);
    m->animate = 1;
    return id;
}

// A cube of six faces with their own normals, in one white group, skinned whole to bone 0 (at rest), its
// geometry copy made for kind 5.
int CubeMake() {
    int id = BumpTest::Square(1, 0xFFFFFFFF);
    Model3* m = Model3_Get(id);
    Model3_VertexArraysReserve(m, 8);
    m->vertexCount = 8;
    for (int v = 0; v < 8; ++v)
        m->positions[(size_t)v] = {v & 1 ? 2.0f : -2.0f, v & 2 ? 2.0f : -2.0f, v & 4 ? 2.0f : -2.0f};
    const Vec3 normals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    // Corners of each face, clockwise seen from outside (the device's front faces).
    const int faces[6][4] = {{4, 6, 2, 0}, {3, 7, 5, 1}, {1, 5, 4, 0}, {6, 7, 3, 2}, {2, 3, 1, 0}, {5, 7, 6, 4}};
    m->normalCount = 6;
    for (int f = 0; f < 6; ++f) m->normals[(size_t)f] = normals[f];
    m->colourCount = 1;
    m->colours.assign(1, MODEL3_RGBA{255, 255, 255, 255});
    Model3_PolygonReserve(m, 6);
    m->polygonCount = 6;
    for (int f = 0; f < 6; ++f) {
        MODEL3_POLYGON& p = m->polygons[(size_t)f];
        p = MODEL3_POLYGON{};
        p.cornerCount = 4;
        for (int c = 0; c < 4; ++c) p.corners[c] = {faces[f][c], f, 0, 0, 0};
        p.faceNormal = normals[f];
    }
    m->skin.assign(8, MODEL3_VERTEX_SKIN{0, 0, 1, 0});
    m->boneCount = 1;
    m->lighting = 1;
    m->groups[0].geometry = MODEL3_GEOMETRY{};
    Model3_GroupGeometryBuild(m);
    MODEL3_RENDER* r = Model3Render_Get(id);
    for (auto& p : r->poses) Matrix_Identity(&p.rest), Matrix_Identity(&p.animated);
    return id;
}

}  // namespace

TEST_F(BumpTest, KindFiveSkinsOnTheCardWhereTheProcessorDoes) {
    int id = SkinnedSquareMake();
    Model3* m = Model3_Get(id);
    Place(id, 0, 0, 0);
    // The processor's skinning of the pose, drawn by the software path.
    ASSERT_TRUE(Model3_Skin(m, id));
    Frame();
    std::vector<bool> soft = RedMask();
    int x, y;
    Project(2.5f, 3.2f, 0, &x, &y);   // outside the unposed square, inside the posed one
    ASSERT_EQ(Pixel(x, y), 0xFF0000u);

    Model3_RenderKindSet(m, 5);
    Model3_DrawBuild(m);
    ASSERT_GT(Model3Render_Get(id)->groupBuffers[0].count, 0);
    Frame();
    ASSERT_NE(HlslEffects[HLSL_SLOT_BONE].effect, nullptr);
    std::vector<bool> card = RedMask();
    int shape = 0, differ = 0;
    for (size_t i = 0; i < soft.size(); ++i) shape += soft[i], differ += soft[i] != card[i];
    ASSERT_GT(shape, 1000);
    EXPECT_LE(differ, shape / 100) << "of " << shape;   // rasterisation of the edges only
    EXPECT_EQ(Pixel(x, y), 0xFF0000u);
    EXPECT_EQ(DrawPolyCount_Get(), 2 + 2);   // the lists' geometry count, then the draw's per pass
    // A later load request (a device reset) loads the effect again.
    Shader_Release();
    Frame();
    EXPECT_NE(HlslEffects[HLSL_SLOT_BONE].effect, nullptr);
    EXPECT_EQ(Pixel(x, y), 0xFF0000u);
}

// The card's skinning lights a placed, turned object as the processor's path does: the face turned
// towards the light is bright in both, the faces across it only ambient.
TEST_F(BumpTest, TurnedCubeIsLitAlikeOnTheCardAndOnTheProcessor) {
    int id = CubeMake();
    Model3* m = Model3_Get(id);
    int obj = Place(id, 0, 0, 0);
    Chara_RotationSet(Chara_Get(obj), {90, 0, 0});   // a quarter turn about the vertical
    Chara_MatrixUpdate(obj);
    LightingEnabled = 1;
    Light_PositionSet(-1000, 0, 0);
    ZQ.CameraEyeSet(-12, 6, -16);
    // Points on the faces towards -x (the light), -z (across it) and +y (across it), in the world.
    const Vec3 points[3] = {{-2, 0.3f, -0.3f}, {0.5f, 0.3f, -2}, {-0.3f, 2, -0.5f}};
    auto read = [&] {
        Frame();
        std::vector<int> v;
        for (const Vec3& p : points) {
            int x, y;
            Project(p.x, p.y, p.z, &x, &y);
            v.push_back(Red(x, y));
        }
        return v;
    };
    std::vector<int> soft = read();
    EXPECT_GT(soft[0], 240);
    EXPECT_LT(soft[1], 60);
    EXPECT_LT(soft[2], 60);
    Model3_RenderKindSet(m, 5);
    Model3_DrawBuild(m);
    std::vector<int> card = read();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(card[i], soft[i], 4) << i;
}

TEST_F(BumpTest, KindFiveWithoutAnEffectFileShowsOneMessageAndDrawsNothing) {
    remove((folder + "/Data/System/HLSL/Bone.fx").c_str());
    int id = SkinnedSquareMake();
    Model3* m = Model3_Get(id);
    Place(id, 0, 0, 0);
    Model3_RenderKindSet(m, 5);
    Model3_DrawBuild(m);
    Frame();
    Frame();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("Bone.fxo"), std::string::npos) << g_boxes[0];
    EXPECT_EQ(HlslEffects[HLSL_SLOT_BONE].effect, nullptr);
    EXPECT_EQ(HlslEffects[HLSL_SLOT_BONE].loadRequest, 0);
    int x, y;
    Project(0, 0, 0, &x, &y);
    EXPECT_EQ(Pixel(x, y), Pixel(0, 0));
}

TEST_F(BumpTest, KindSixLightsByTheNormalMap) {
    int id = SquareMake(6, 0xFFFFFFFF);
    Model3* m = Model3_Get(id);
    m->groups[0].bumpTexture = 1;
    MODEL3_RENDER* r = Model3Render_Get(id);
    r->textures.resize(2, nullptr);
    Place(id, 0, 0, 0);
    // A light on the camera's side and a little to the left: the square's normal (0, 0, -1) faces it.
    Light_PositionSet(-5, 0, -10);
    Model3_RenderKindSet(m, 6);
    Model3_DrawBuild(m);
    int x, y;
    Project(0, 0, 0, &x, &y);
    Frame();   // the first draw loads the effect and draws nothing
    EXPECT_EQ(Pixel(x, y), Pixel(0, 0));
    EXPECT_EQ(HlslEffects[HLSL_SLOT_BUMPMAP].loadRequest, 0);

    struct Case { uint8_t r, g, b; bool flat; } cases[] = {{128, 128, 255, true}, {255, 128, 128, false}};
    float lambert = 10 / std::sqrt(125.0f);
    int flatRed = (int)(255 * (0.3f + 0.7f * lambert));
    for (const Case& c : cases) {
        r->textures[1] = TextureFromPixels("normal.tga", c.r, c.g, c.b);
        Frame();
        r->textures[1] = (Gfx_TextureRelease(r->textures[1]), nullptr);
        int red = Red(x, y);
        EXPECT_EQ(Pixel(x, y) >> 8 & 0xFF, (uint32_t)red);   // grey: white decal times the light
        if (c.flat)
            EXPECT_NEAR(red, flatRed, 3);
        else
            EXPECT_GT(std::abs(red - flatRed), 20) << red;
    }
    // The same light behind the square leaves it the unlit share only.
    Light_PositionSet(-5, 0, 10);
    r->textures[1] = TextureFromPixels("normal.tga", 128, 128, 255);
    Frame();
    r->textures[1] = (Gfx_TextureRelease(r->textures[1]), nullptr);
    EXPECT_NEAR(Red(x, y), (int)(255 * 0.3f), 3);
}



TEST_F(BumpTest, BumpGroundRetriesUntilItsFilesLoadThenDraws) {
    int id = SquareMake(4, 0xFFFF0000);
    Model3* m = Model3_Get(id);
    Place(id, 0, 0, 0);
    Model3_RenderKindSet(m, 7);
    Model3_DrawBuild(m);
    ZQ.CameraEyeSet(0, 30, -30);
    Frame();
    Frame();
    int logged = 0;
    EXPECT_TRUE(Logged("*** Load Error *** BumpGround\\BumpGround.jpg", &logged));
    EXPECT_EQ(logged, 2);
    EXPECT_EQ(BumpGround.initialised, 0);
    EXPECT_NE(HlslEffects[HLSL_SLOT_BUMPGROUND].effect, nullptr);

    // A damaged mesh: logged, nothing kept.
    ASSERT_TRUE(BumpGroundDataWrite(folder + "/Data", 10));
    FILE* f = std::fopen((folder + "/Data/BumpGround/BumpGround.x").c_str(), "wb");
    std::fputs("xof 0303bin 0032 broken", f);
    std::fclose(f);
    Frame();
    EXPECT_TRUE(Logged("*** Init Error *** BUMP_GROUND()"));
    EXPECT_EQ(BumpGround.initialised, 0);
    EXPECT_EQ(BumpGround.colour, nullptr);

    ASSERT_TRUE(BumpGroundDataWrite(folder + "/Data", 10));
    Frame();   // loads; the loading draw shows nothing (the square itself is never drawn)
    EXPECT_EQ(BumpGround.initialised, 1);
    int x, y;
    Project(0, 0, 0, &x, &y);
    uint32_t background = Pixel(0, 0);
    EXPECT_EQ(Pixel(x, y), background);
    float time = BumpGroundTime;
    Frame();
    EXPECT_FLOAT_EQ(BumpGroundTime, time + 0.01f);
    uint32_t ground = Pixel(x, y);
    EXPECT_NE(ground, background);
    EXPECT_NE(ground, 0xFF0000u);
    Project(-9, 0, 0, &x, &y);
    EXPECT_NE(Pixel(x, y), background);
    Project(-11, 0, 0, &x, &y);
    EXPECT_EQ(Pixel(x, y), background);
}

// The fixed layer's blend and tangent feeds: byte indices and weight reach their attributes, a
// declaration replaces the format until the format is set again, and bad declarations are refused.
TEST_F(BumpTest, VertexDeclarationsAndBlendFormats) {
    EXPECT_EQ(Gfx_FvfStride(kModel3SkinVertexFvf), 44);
    EXPECT_EQ(Gfx_FvfStride(GFX_FVF_XYZB1 | GFX_FVF_NORMAL), 28);
    EXPECT_EQ(Gfx_FvfStride(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE), 20);
    GfxVertexDeclaration* decl = nullptr;
    const GfxVertexElement bad[] = {{0, 9, GFX_DECLUSAGE_POSITION, 0}};
    EXPECT_NE(Gfx_VertexDeclarationCreate(Shell.device, bad, 1, &decl), GFX_OK);
    EXPECT_EQ(decl, nullptr);
    EXPECT_NE(Gfx_VertexDeclarationCreate(Shell.device, bad, 0, &decl), GFX_OK);
    const GfxVertexElement good[] = {{0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
                                     {12, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_TANGENT, 0}};
    ASSERT_EQ(Gfx_VertexDeclarationCreate(Shell.device, good, 2, &decl), GFX_OK);
    Gfx_VertexDeclarationSet(Shell.device, decl);
    EXPECT_EQ(Gfx_VertexDeclarationGet(Shell.device), decl);
    Gfx_FvfSet(Shell.device, kModel3VertexFvf);
    EXPECT_EQ(Gfx_VertexDeclarationGet(Shell.device), nullptr);
    Gfx_VertexDeclarationSet(Shell.device, decl);
    Gfx_VertexDeclarationRelease(decl);   // a device never keeps a declaration that is gone
    EXPECT_EQ(Gfx_VertexDeclarationGet(Shell.device), nullptr);
}
