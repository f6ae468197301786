// Marks of the key strips read back from the shared canvas: the run of a 2D object's motion in the
// effect strip, the fold signs of the 2D object's parts and the 2D group strip's texture thumbnail.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <cstdint>
#include <vector>

#include "lib/scene/effect.h"
#include "lib/scene/obj2.h"
#include "platform/win/controls.h"
#include "platform/win/dialog.h"
#include "studio/scene_edit/edit_effect.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/timeline.h"
#include "tests/studio/model2_fixture.h"
#include "tests/studio/scene_editor_fixture.h"

namespace {

uint32_t CanvasAt(int x, int y) { return KeyViewCanvas[(size_t)y * kKeyViewWidth + (size_t)x]; }

// The pixels of a 14 x 17 cell of a window's key strip as shown (texts included), where a row's fold
// sign stands.
std::vector<uint8_t> Cell(const char* dialog, int x, int y) {
    std::vector<uint8_t> px;
    WinHandle canvas = Dlg_Item(Dlg_FindByResource(dialog), kKeyViewCanvasId);
    int w = 0, h = 0;
    const uint8_t* p = canvas ? Canvas_Pixels(canvas, &w, &h) : nullptr;
    if (!p || x + 14 > w || y + 17 > h) return px;
    for (int j = 0; j < 17; ++j)
        for (int i = 0; i < 14; ++i)
            for (int k = 0; k < 3; ++k) px.push_back(p[((size_t)(y + j) * w + (size_t)(x + i)) * 4 + k]);
    return px;
}

class KeyStripMarkTest : public SceneEditorTest {
protected:
    void TearDown() override {
        SceneEditorTest::TearDown();
        Obj2_FreeAll();
    }
};

// The first key of a part that plays a 2D object gets a purple box under it as long as the object's motion.
TEST_F(KeyStripMarkTest, AnEffectPartWithA2DObjectShowsItsMotionLength) {
    Mode_Switch(21);
    ASSERT_EQ(EditEffect_PartAdd(EFFECT_KIND_IMAGE), 0);
    ASSERT_EQ(EditEffect_PartAdd(EFFECT_KIND_OBJ2), 1);
    int id = Obj2_Create();
    Obj2* o = Obj2_Get(id);
    ASSERT_TRUE(o);
    o->motions.resize(1);
    o->motions[0].frameCount = 40;
    o->motion = 0;
    EFFECT_PARTS& part = EditEffect_Data()->parts[1];
    part.handle = id;
    part.keys[0].frame = 8;
    TimelineScale = 4;
    KeyStripScrollX = 0;
    KeyView_EffectStrip();
    // Row 1 starts 25 pixels below the strip's top; frame 8 lies at 150 + 20, the motion's end at 150 + 120.
    const uint32_t purple = 0x8000FF;
    int top = KeyStripTop + 25;
    EXPECT_EQ(CanvasAt(200, top + 20), purple);
    EXPECT_EQ(CanvasAt(200, top + 23), purple);
    EXPECT_EQ(CanvasAt(173, top + 21), purple);
    EXPECT_EQ(CanvasAt(270, top + 21), purple);
    EXPECT_NE(CanvasAt(200, top + 21), purple);
    EXPECT_NE(CanvasAt(280, top + 20), purple);
    // The image part has no such mark.
    EXPECT_NE(CanvasAt(200, KeyStripTop + 20), purple);
}

}  // namespace

namespace {

// The 2D object strip shows "－" before an expanded part with children, "＋" before a folded one, and
// nothing before a part without children (the object itself, part 0, never folds).
TEST_F(Model2EditTest, TheObjectStripShowsThePartsFoldSigns) {
    Enter(5);
    Obj2* o = Edit2D_Obj2();
    ASSERT_TRUE(o);
    ASSERT_TRUE(Click("2D_OBJ_LIST_DLG", 1486));
    ASSERT_EQ(o->partCount, 3);
    o->parent[2] = 1;
    KeyStripScrollY = 0;
    auto rowCell = [](int row) { return Cell("2D_OBJ_KEY_DLG", 1 + 16 * TimelineRows[row].depth, 28 + 2 + 21 * row); };
    TimelineExpandedZQA[1] = 1;
    TimelineRows_ResetZQA();
    ASSERT_EQ(TimelineRowCount, 3);
    KeyView_ObjStrip2D();
    std::vector<uint8_t> expanded = rowCell(1), leaf = rowCell(2);
    ASSERT_FALSE(expanded.empty());
    TimelineExpandedZQA[1] = 0;
    TimelineRows_ResetZQA();
    ASSERT_EQ(TimelineRowCount, 2);
    KeyView_ObjStrip2D();
    std::vector<uint8_t> folded = rowCell(1);
    EXPECT_NE(expanded, leaf);
    EXPECT_NE(folded, leaf);
    EXPECT_NE(folded, expanded);
    TimelineExpandedZQA[1] = 1;
}

}  // namespace

namespace {

// The 2D group strip shows an 18 x 17 thumbnail of a group's texture at x 36, sampling every
// width / 18 and height / 17 texels.
TEST_F(Model2EditTest, TheGroupStripShowsTheGroupsTextureThumbnail) {
    Enter(7);
    ASSERT_TRUE(Click("2D_POLY_DLG", 1168));
    MODEL2_DATA* m = Edit2D_Model();
    ASSERT_TRUE(m);
    ASSERT_TRUE(Click("MODEL_2D_DLG", 1481));   // the texture sub-mode
    std::vector<uint8_t> px(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &px[(size_t)(y * 64 + x) * 4];
            p[0] = (uint8_t)(4 * x), p[1] = (uint8_t)(4 * y), p[2] = 200, p[3] = 255;
        }
    ASSERT_TRUE(stbi_write_png(Path("t.png").c_str(), 64, 64, 4, px.data(), 64 * 4));
    Win_ScriptAnswerPush(Path("t.png").c_str());
    ASSERT_TRUE(Click("2D_TEX_DLG", 1133));
    ASSERT_EQ(m->textureCount, 2);
    ASSERT_GE(m->groupCount, 1);
    GroupStripTop = 0;
    auto shown = [](int x, int y) {
        WinHandle canvas = Dlg_Item(Dlg_FindByResource("2D_GROUP_DLG"), kKeyViewCanvasId);
        int w = 0, h = 0;
        const uint8_t* p = canvas ? Canvas_Pixels(canvas, &w, &h) : nullptr;
        if (!p || x >= w || y >= h) return 0xFFFFFFFFu;
        p += ((size_t)y * (size_t)w + (size_t)x) * 4;
        return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    };
    m->groups[0].texture = 0;   // no texture: the strip's grey
    KeyView_GroupStrip2D();
    EXPECT_EQ(shown(40, 5), 0x808080u);
    m->groups[0].texture = 1;
    KeyView_GroupStrip2D();
    for (auto [k, j] : {std::pair{0, 0}, {5, 3}, {17, 16}})
        EXPECT_EQ(shown(36 + k, j), (uint32_t)(12 * k) << 16 | (uint32_t)(12 * j) << 8 | 200) << k << "," << j;
}

}  // namespace
