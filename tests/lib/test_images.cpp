// The 2D image pool: images loaded by name from the current folder and drawn where and how the calls
// say (position, colour, blend type, rotation, corners), failed loads and bad handles, handle reuse,
// the shared handle table and its bound, and the second pool.
#include <algorithm>
#include <string>
#include <vector>

#include "lib/draw/image_draw.h"
#include "platform/gfxx/image_file.h"
#include "tests/lib/render2d_fixture.h"

namespace {

// Each test writes its own bitmaps into the data folder, loads them by bare name, draws inside
// Frame and reads the picture back. The handles expected below begin at 0, so every test relies on
// starting with an empty pool.
class ImageTest : public Render2DTest {
protected:
    // A w x h image of one colour in the data folder (the current folder).
    void ImageMake(const char* name, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> px((size_t)w * h * 4);
        // Bytes go in as blue, green, red, alpha, the reverse of the 0xRRGGBB that Pixel gives:
        // pure red is stored as 0, 0, 255, 255.
        for (size_t i = 0; i < px.size(); i += 4) px[i] = b, px[i + 1] = g, px[i + 2] = r, px[i + 3] = 255;
        ASSERT_TRUE(Gfxx_BmpSave((folder + "/Data/" + name).c_str(), px.data(), w, h));
    }
};

TEST_F(ImageTest, AnImageLoadsByNameAndDrawsAtItsPlaceAndSize) {
    ImageMake("red.bmp", 100, 50, 255, 0, 0);
    // Starts at a value no load here would give, so the 0 checked below must have been written by
    // Image_Load.
    int h = 99;
    ASSERT_EQ(Image_Load(&h, "red.bmp"), 0);
    EXPECT_EQ(h, 0);
    float w = 0, ht = 0;
    Image_SizeGet(&h, &w, &ht);
    EXPECT_EQ(w, 100.0f);
    EXPECT_EQ(ht, 50.0f);
    EXPECT_STREQ(Image_Get(0)->name, "red.bmp");
    Frame([&] { EXPECT_TRUE(Image_Draw(&h, 200, 100)); });
    // At (200, 100) a 100 x 50 image covers x 200..299 and y 100..149. The probes are its first
    // and last pixel, then one just past the right, bottom and left edges.
    EXPECT_EQ(Pixel(200, 100), 0xFF0000u);
    EXPECT_EQ(Pixel(299, 149), 0xFF0000u);
    EXPECT_EQ(Pixel(300, 120), 0u);
    EXPECT_EQ(Pixel(250, 150), 0u);
    EXPECT_EQ(Pixel(199, 120), 0u);
}

TEST_F(ImageTest, AMissingFileLogsFailsAndStillUsesItsRecord) {
    int h = 5;
    EXPECT_EQ(Image_Load(&h, "missing.png"), -1);
    EXPECT_EQ(h, -1);
    auto lines = testapp::LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "*** ERROR *** missing.png Loadできませんでした。"), lines.end());
    // The failed load hands out -1 yet still takes a record, so the next failure brings the count
    // to 2.
    ASSERT_EQ(Image_Count(), 1);
    EXPECT_EQ(Image_Get(0)->used, 1);
    EXPECT_EQ(Image_Get(0)->info.width, 32);
    EXPECT_EQ(Image_Get(0)->info.height, 32);
    float w = 1, ht = 1;
    Image_SizeGet(&h, &w, &ht);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(Image_LoadPath("nothing/here.bmp"), -1);
    EXPECT_EQ(Image_Count(), 2);
    // Handles that name no drawable image draw nothing.
    int outside = 7, none = -1;
    Frame([&] {
        EXPECT_FALSE(Image_Draw(&h, 0, 0));
        EXPECT_FALSE(Image_Draw(nullptr, 0, 0));
        EXPECT_FALSE(Image_Draw(&outside, 0, 0));
        EXPECT_FALSE(Image_DrawColor(&none, 0, 0, 255, 255, 255, 255));
        EXPECT_FALSE(Image_DrawRotate(&outside, 0, 0, 0, 1, 1, 255, 255, 255, 255));
        Image_SetTexture(outside);
    });
    int x0, y0, x1, y1;
    EXPECT_FALSE(Box(0, &x0, &y0, &x1, &y1));
}

TEST_F(ImageTest, HandlesAreReusedAfterAReleaseAndTheTableFollowsTheLoads) {
    ImageMake("a.bmp", 8, 8, 255, 255, 255);
    int a = -1, b = -1;
    ASSERT_EQ(Image_Load(&a, "a.bmp"), 0);
    // Loading the same file twice gives two handles; images are not shared by name.
    ASSERT_EQ(Image_Load(&b, "a.bmp"), 1);
    Image_Release(&a);
    EXPECT_EQ(a, -1);
    // The released slot 0 is filled before a new one is added, so table entry 2 is still -1
    // afterwards.
    EXPECT_EQ(Image_Load(&a, "a.bmp"), 0);
    EXPECT_EQ(ImageHandles[2], -1);
    EXPECT_EQ(Image_LoadFolderFile(".", "a.bmp"), 2);
    EXPECT_STREQ(Image_Get(2)->path, ".\\a.bmp");
    EXPECT_EQ(ImageHandles[2], 2);
    // No image has this handle. Image_FreeAll must reset the whole table, not just the entries of
    // loaded images.
    ImageHandles[600] = 1;   // someone's handle variable
    Image_FreeAll();
    EXPECT_EQ(Image_Count(), 0);
    EXPECT_EQ(ImageHandles[2], -1);
    EXPECT_EQ(ImageHandles[600], -1);
    EXPECT_EQ(Image_LoadPath("a.bmp"), 0);
}

TEST_F(ImageTest, ImagesPast1024KeepTheirHandleButNoTableEntry) {
    ImageMake("a.bmp", 2, 2, 255, 255, 255);
    for (int i = 0; i < kImageHandleCount; ++i) ASSERT_EQ(Image_LoadPath("a.bmp"), i);
    // One more than the table holds: the load still succeeds and the last table entry stays as it
    // was.
    EXPECT_EQ(Image_LoadPath("a.bmp"), kImageHandleCount);
    EXPECT_EQ(ImageHandles[kImageHandleCount - 1], kImageHandleCount - 1);
}

TEST_F(ImageTest, ColourIsClampedAndTheBlendTypeApplies) {
    ImageMake("white.bmp", 64, 64, 255, 255, 255);
    int h = Image_Load(nullptr, "white.bmp");
    ASSERT_EQ(h, 0);
    Frame([&] {
        // 300 is clamped to 255 and -20 to 0, while 128 passes through, which gives 0xFF8000.
        Image_DrawColor(&h, 0, 0, 300, 128, -20, 255);
        Image_DrawColor(&h, 100, 0, 100, 100, 100, 255);
        Blend_TypeSet(BLEND_ADD);
        // Adds 255 x 128 / 255 = 128 of red to the 100 already there; green and blue add nothing.
        // The blend type holds for this one draw and is back at 0 after it.
        Image_DrawColor(&h, 100, 0, 255, 0, 0, 128);
        EXPECT_EQ(Blend_TypeGet(), 0);
    });
    EXPECT_EQ(Pixel(32, 32), 0xFF8000u);
    EXPECT_NEAR(Red(132, 32), 100 + 128, 1);
    EXPECT_EQ((int)(Pixel(132, 32) & 0xFF), 100);
}

TEST_F(ImageTest, RotationTurnsAboutTheCentreAndCornersPlaceTheImage) {
    ImageMake("bar.bmp", 100, 50, 0, 255, 0);
    int h = Image_Load(nullptr, "bar.bmp");
    ASSERT_EQ(h, 0);
    Frame([&] { Image_DrawRotate(&h, 640, 360, 90, 1, 1, 255, 255, 255, 255); });
    // Turned by 90 degrees the 100 x 50 image spans x 615..665 and y 310..410.
    int x0, y0, x1, y1;
    ASSERT_TRUE(Box(0, &x0, &y0, &x1, &y1));
    // Box gives inclusive bounds: 640 - 25 = 615 is the first column and 664 the last, one less
    // than the edge at 665.
    EXPECT_EQ(x0, 615);
    EXPECT_EQ(x1, 664);
    EXPECT_EQ(y0, 310);
    EXPECT_EQ(y1, 409);
    EXPECT_EQ(Pixel(640, 360), 0x00FF00u);
    Frame([&] {
        // Four screen corners, then the four matching points in image pixels, then the colour. The
        // 100 x 50 image is squeezed into 50 x 20.
        Image_DrawCorners(&h, 10, 10, 60, 10, 60, 30, 10, 30, 0, 0, 100, 0, 100, 50, 0, 50, 255, 255, 255, 255);
        Image_DrawRect(&h, 100, 10, 120, 10, 120, 20, 100, 20, 255, 255, 255, 128);
    });
    ASSERT_TRUE(Box(0, &x0, &y0, &x1, &y1));
    // The box spans both draws: left, top and bottom come from the first, the right edge from the
    // second.
    EXPECT_EQ(x0, 10);
    EXPECT_EQ(y0, 10);
    EXPECT_EQ(x1, 119);
    EXPECT_EQ(y1, 29);
    EXPECT_EQ(Pixel(30, 20), 0x00FF00u);
    EXPECT_NEAR((int)(Pixel(110, 15) >> 8), 128, 1);   // half-transparent green
    EXPECT_EQ(Pixel(80, 20), 0u);
}

TEST_F(ImageTest, TheSecondPoolKeepsItsOwnHandles) {
    ImageMake("b.bmp", 40, 20, 255, 255, 255);
    EXPECT_EQ(ImagePool2_Load(".", "b.bmp"), 0);
    EXPECT_EQ(ImagePool2_LoadPath("b.bmp"), 1);
    EXPECT_EQ(ImagePool2_LoadPath("none.bmp"), -1);
    // The failed load counts as a third record here too, while the first pool stays empty.
    EXPECT_EQ(ImagePool2_Count(), 3);
    EXPECT_EQ(Image_Count(), 0);
    float w = 0, ht = 0;
    Image_DataSizeGet(ImagePool2_Get(0), &w, &ht);
    EXPECT_EQ(w, 40.0f);
    EXPECT_EQ(ht, 20.0f);
    Image_DataSizeGet(ImagePool2_Get(2), &w, &ht);   // failed: not in use
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(ImagePool2_Get(3), nullptr);
    // One call empties both pools.
    Image_FreeAll();
    EXPECT_EQ(ImagePool2_Count(), 0);
}

}  // namespace
