// The 2D object sub-mode driven through its windows: parts and their parent chain (self, loop, part 1,
// the 34th part), keys at two frames with a typed x, key lists that grow past their room, copy and
// paste, play and stop, and a ZQA file saved, read back and saved again to the same bytes.
#include <fstream>

#include "lib/scene/obj2.h"
#include "studio/shell/key_strips.h"
#include "tests/studio/model2_fixture.h"

namespace {

class Model2ObjectTest : public Model2EditTest {
protected:
    void PartSelect(int part) { Select("2D_OBJ_LIST_DLG", 1, part); }
    void ParentChoose(int parent) {
        Select("2D_OBJ_LIST_DLG", 1488, parent);
        Click("2D_OBJ_LIST_DLG", 1289);
    }
};

TEST_F(Model2ObjectTest, PartsKeepAChainToTheObjectAndStopAt33) {
    CurrentModelSlot = 4;
    Enter(5);
    Obj2* o = Edit2D_Obj2();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->partCount, 2);
    EXPECT_EQ(ZQ.RenderKind, 2);
    ASSERT_TRUE(Click("2D_OBJ_LIST_DLG", 1486));
    ASSERT_TRUE(Click("2D_OBJ_LIST_DLG", 1486));
    EXPECT_EQ(o->partCount, 4);
    EXPECT_EQ(Edit2D_CurrentItem, 3);

    struct CASE { int part, parent, kept; const char* message; };
    const CASE cases[] = {
        {2, 2, 0, "自分自身は、親に設定できません。"},
        {2, 3, 3, nullptr},
        {3, 2, 0, "無限ループの可能性があります。"},   // 3 -> 2 -> 3 never reaches the object
        {1, 2, 0, "オブジェクトNo.1 の親Noは変更できません"},
    };
    for (const CASE& c : cases) {
        model2test::Boxes.clear();
        PartSelect(c.part);
        ParentChoose(c.parent);
        EXPECT_EQ(o->parent[c.part], c.kept) << c.part << " -> " << c.parent;
        if (c.message) EXPECT_TRUE(model2test::BoxShown(c.message)) << c.message;
        else EXPECT_TRUE(model2test::Boxes.empty());
    }

    // Parts up to the 33rd are added; the 34th is refused with the message.
    while (o->partCount < kObj2Parts) ASSERT_TRUE(Click("2D_OBJ_LIST_DLG", 1486));
    model2test::Boxes.clear();
    Click("2D_OBJ_LIST_DLG", 1486);
    EXPECT_EQ(o->partCount, kObj2Parts);
    EXPECT_TRUE(model2test::BoxShown("これ以上オブジェクトを、追加できません。"));

    // The selected part is the shell's current index while the sub-mode runs; leaving gives the old one back.
    Edit2D_Update();
    EXPECT_EQ(CurrentModelSlot, Edit2D_CurrentItem);
    // Leaving the sub-mode removes the edited object.
    Edit2D_Leave();
    EXPECT_EQ(CurrentModelSlot, 4);
    ZQ.EditMode = 0;
    EXPECT_EQ(Obj2_Count(), 0);
    EXPECT_FALSE(Open("2D_OBJ_LIST_DLG"));
}

TEST_F(Model2ObjectTest, KeysGrowPastTheirRoomAndTheObjectRoundTripsThroughZqa) {
    model2test::TinyBmpWrite(Path("a.bmp"));
    model2test::TinyBmpWrite(Path("b.bmp"));
    Enter(5);
    Obj2* o = Edit2D_Obj2();
    ASSERT_NE(o, nullptr);
    for (const char* image : {"a.bmp", "b.bmp"}) {
        Win_ScriptAnswerPush(Path(image).c_str());
        ASSERT_TRUE(Click("2D_OBJ_IMG_DLG", 1390));
    }
    EXPECT_EQ(o->textureCount, 2);
    EXPECT_EQ(o->pivotX[1], 1);

    // Keys at 0 (there already) and 30, the second with x typed in.
    Click("2D_OBJ_DLG", 1446);
    OBJ2_KEYLIST& l = o->parts[1].keyTable[0];
    EXPECT_EQ(l.count, 1);
    o->frame = 30;
    Text("2D_OBJ_DLG", 1454, "100");
    Click("2D_OBJ_DLG", 1472);
    ASSERT_EQ(l.count, 2);
    EXPECT_EQ(l.keys[1].frame, 30);
    EXPECT_FLOAT_EQ(l.keys[1].x, 100);

    // Forty more keys: the list grows instead of writing past its eight places.
    for (int f = 31; f < 71; ++f) {
        o->frame = f;
        ASSERT_TRUE(Edit2D_Obj_KeyCreate());
    }
    EXPECT_EQ(l.count, 42);
    EXPECT_GE(l.capacity, 42);
    for (int k = 1; k < l.count; ++k) EXPECT_LT(l.keys[k - 1].frame, l.keys[k].frame);

    // Copy at 30, paste at 80: a key of its own with the copied values.
    o->frame = 30;
    Click("2D_OBJ_DLG", 1447);
    o->frame = 80;
    Click("2D_OBJ_DLG", 1449);
    ASSERT_EQ(l.count, 43);
    EXPECT_EQ(l.keys[42].frame, 80);
    EXPECT_FLOAT_EQ(l.keys[42].x, 100);

    // Play starts at 0, stop returns to where it was.
    Click("2D_OBJ_DLG", 1444);
    EXPECT_EQ(Playing, 1);
    EXPECT_EQ(o->frame, 0);
    Click("2D_OBJ_DLG", 1445);
    EXPECT_EQ(Playing, 0);
    EXPECT_EQ(o->frame, 80);

    std::string first = Path("first.ZQA"), second = Path("second.ZQA");
    Win_ScriptAnswerPush(first.c_str());
    FileMenu_CommandRun(40106);
    Win_ScriptAnswerPush(first.c_str());
    FileMenu_CommandRun(40104);
    Obj2* loaded = Edit2D_Obj2();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Obj2_Count(), 1);   // the object on screen gave way to the loaded one
    EXPECT_EQ(loaded->parts[1].keyTable[0].count, 43);
    EXPECT_FLOAT_EQ(loaded->parts[1].keyTable[0].keys[1].x, 100);
    Win_ScriptAnswerPush(second.c_str());
    FileMenu_CommandRun(40106);
    std::string a = model2test::FileBytes(first);
    ASSERT_GT(a.size(), 100u);
    EXPECT_TRUE(a == model2test::FileBytes(second));

    // A file that is no ZQA keeps the object on screen.
    std::ofstream(Path("bad.ZQA")) << "nothing";
    Win_ScriptAnswerPush(Path("bad.ZQA").c_str());
    FileMenu_CommandRun(40104);
    EXPECT_EQ(Edit2D_Obj2(), loaded);
    EXPECT_EQ(Obj2_Count(), 1);
}

TEST_F(Model2ObjectTest, ADragMovesTheSelectedPartsKeyAndPartZeroHasNoKeys) {
    Enter(5);
    Obj2* o = Edit2D_Obj2();
    ASSERT_NE(o, nullptr);
    Edit2D_Update();
    ZQ.MouseLeft = 1;
    EditMouseDeltaX = 4;
    EditMouseDeltaY = -2;
    Edit2D_MouseMove(0);
    ZQ.MouseLeft = 0;
    EXPECT_FLOAT_EQ(o->parts[1].keyTable[0].keys[0].x, 4);
    EXPECT_FLOAT_EQ(o->parts[1].keyTable[0].keys[0].y, -2);
    Select("2D_OBJ_LIST_DLG", 1, 0);
    o->frame = 10;
    EXPECT_FALSE(Edit2D_Obj_KeyCreate());
    EXPECT_EQ(o->parts[0].keyTable[0].count, 1);
}

TEST_F(Model2ObjectTest, EntryShowsFramesZeroTo90AndAnImageChoiceRepaintsTheImageView) {
    KeyStripNameWidth = 77, KeyStripTop = 5;   // as another editor left them
    model2test::TinyBmpWrite(Path("a.bmp"));
    Enter(5);
    EXPECT_EQ(KeyStripNameWidth, 0);
    EXPECT_EQ(KeyStripTop, 90);
    for (int i = 0; i < 2; ++i) {
        Win_ScriptAnswerPush(Path("a.bmp").c_str());
        ASSERT_TRUE(Click("2D_OBJ_IMG_DLG", 1390));
    }
    Select("2D_OBJ_IMG_DLG", 1373, 0);
    Obj2ImageRepaint = 0;
    Select("2D_OBJ_IMG_DLG", 1373, 1);
    EXPECT_EQ(Obj2ImageRepaint, 1);
}

}  // namespace
