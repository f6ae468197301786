// 2D objects: a ZQA round trip, older, newer and broken files, the 2004000 and 2003000 readers, the
// deletion that moves later ids down, the key search across the motion's end, the animation step's wrap
// and an object drawn and read back as pixels.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/scene/animation.h"
#include "lib/scene/obj2.h"
#include "platform/gfxx/image_file.h"
#include "platform/win/win.h"
#include "tests/lib/render2d_fixture.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// Filled through Report while a test runs. The sink takes a plain function, so the lines go to a
// global and not to a fixture member.
std::vector<std::string> g_reports;
void Report(const char* line) { g_reports.emplace_back(line); }
// Matches a piece of text within one report line. A message and the file name are therefore looked
// up separately, wherever in the reports each of them stands.
bool Reported(const std::string& text) {
    for (auto& l : g_reports)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

class Obj2Test : public Render2DTest {
protected:
    // The object list is emptied before each test because the tests count on literal ids: the
    // first object created or loaded gets id 0, the next one id 1.
    void SetUp() override {
        Render2DTest::SetUp();
        Obj2_FreeAll();
        g_reports.clear();
        Win_ReportSinkSet(Report);
    }
    // Undoes SetUp in reverse: the sink goes first, so reports made while objects are freed no
    // longer reach g_reports.
    void TearDown() override {
        Win_ReportSinkSet(nullptr);
        Obj2_FreeAll();
        Render2DTest::TearDown();
    }
    std::string Data() { return folder + "/Data"; }
    // The ASSERT inside a helper leaves only the helper. The test itself runs on with a failure
    // recorded, so a failed write also shows up in the checks after it.
    void FileWrite(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = Data() + "/" + name;
        ASSERT_TRUE(Bin_FileWriteAtomic(path.c_str(), bytes.data(), bytes.size()));
    }
    // Fills the picture with one opaque colour. The pixel bytes run blue, green, red, alpha, the
    // reverse of the parameter order.
    void ImageMake(const char* name, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> px((size_t)w * h * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = b, px[i + 1] = g, px[i + 2] = r, px[i + 3] = 255;
        ASSERT_TRUE(Gfxx_BmpSave((Data() + "/" + name).c_str(), px.data(), w, h));
    }
};

// A shown key at scale 1 in opaque white. The initialiser goes by position: frame, shown, x, y,
// angle, the two scales, texture, then four colour values with alpha last.
OBJ2_KEY Key(int frame, float x, float y, float angle = 0, int texture = 0) {
    return OBJ2_KEY{frame, 1, x, y, angle, 1, 1, texture, 255, 255, 255, 255};
}

// Replaces a part's keys for one motion. Room is reserved before the keys are written by index,
// and count is set to the new size, so an empty vector leaves a list of no keys.
void KeysSet(Obj2* o, int part, int motion, const std::vector<OBJ2_KEY>& keys) {
    OBJ2_KEYLIST* l = &o->parts[part].keyTable[motion];
    Obj2_KeyListReserve(l, (int)keys.size());
    for (size_t i = 0; i < keys.size(); ++i) l->keys[i] = keys[i];
    l->count = (int)keys.size();
}

// A file of the 2004050 layout with one texture, one motion and part 1 (names optional for 2004000).
struct ZqaSpec {
    // The tests fill this struct by position, so the field order matters: {kZqaVersion, 1, 1, 2,
    // 5} is a file of one texture, one motion and two parts whose parent is 5.
    int version = kZqaVersion;
    int textureCount = 1;
    int motionCount = 1;
    int partCount = 2;
    int parent = 0;
    int keyCount = 1;
};
// Counts are written exactly as given, but at most two textures, motions, stored parts and keys
// follow them. A spec can thus claim 33 textures or 100000 keys in a small file, and a negative
// key count writes no keys at all.
std::vector<uint8_t> ZqaBytes(const ZqaSpec& s) {
    BinWriter w;
    Bin_WriterInit(&w, 256);
    Bin_WBytes(&w, "ZQA", 3);
    Bin_WI32(&w, s.version);
    Bin_WI32(&w, s.textureCount);
    for (int i = 0; i < s.textureCount && i < 2; ++i) {
        Bin_WStringRaw(&w, "t.bmp", 5);
        // Each pivot run has as many values as the name has bytes, 5 for "t.bmp". Only the first
        // value of each run is set: 3 across and 4 down.
        for (int j = 0; j < 5; ++j) Bin_WI32(&w, j == 0 ? 3 : 0);
        for (int j = 0; j < 5; ++j) Bin_WI32(&w, j == 0 ? 4 : 0);
    }
    Bin_WI32(&w, s.motionCount);
    for (int m = 0; m < s.motionCount && m < 2; ++m) {
        Bin_WI32(&w, 1);
        Bin_WStringRaw(&w, "walk", 4);
        Bin_WI32(&w, 30);
    }
    Bin_WI32(&w, s.partCount);
    // Starts at 1 because part 0 has no record: a part count of 2 is followed by one part, a count
    // of 1 by none.
    for (int p = 1; p < s.partCount && p < 3; ++p) {
        Bin_WI32(&w, 1);
        // Only the newest layout carries part names. A name written for 2004000 would shift every
        // field after it.
        if (s.version == kZqaVersion) Bin_WStringRaw(&w, "arm", 3);
        Bin_WI32(&w, s.parent);
        for (int m = 0; m < s.motionCount && m < 2; ++m) {
            Bin_WI32(&w, s.keyCount);
            // A key is twelve 32-bit values, all zero here but the frame: key 0 lies at frame 0,
            // key 1 at frame 10.
            for (int k = 0; k < s.keyCount && k < 2; ++k)
                for (int f = 0; f < 12; ++f) Bin_WI32(&w, f == 0 ? k * 10 : 0);
        }
    }
    // The bytes are copied out before the writer is freed, since they lie in its buffer.
    std::vector<uint8_t> out(w.data, w.data + w.size);
    Bin_WriterFree(&w);
    return out;
}

TEST_F(Obj2Test, SavedObjectLoadsBackEqual) {
    ImageMake("body.bmp", 16, 8, 255, 255, 255);
    Obj2* o = Obj2_Get(Obj2_Create());
    ASSERT_NE(o, nullptr);
    o->textureCount = 2;
    std::strcpy(o->textureNames[0], "body.bmp");
    std::strcpy(o->textureNames[1], "腕.bmp");
    o->pivotX[0] = 7, o->pivotY[0] = 3, o->pivotX[1] = 11, o->pivotY[1] = 12;
    o->partCount = 4;
    o->parent[2] = 1, o->parent[3] = 2;
    std::strcpy(o->partNames[1], "胴体");
    std::strcpy(o->partNames[3], "hand");
    // Copying motion 0 leaves the fields not set below at their defaults.
    OBJ2_MOTION run = o->motions[0];
    std::strcpy(run.name, "走る");
    run.frameCount = 24;
    o->motions.push_back(run);
    std::vector<OBJ2_KEY> many;
    // The fields get differing values, with fractions and a negative among them, so a field lost
    // or swapped in the file shows in the byte comparison. Key 9, for example, has frame 45, x
    // 13.5, texture 1 and alpha 49.
    for (int k = 0; k < 10; ++k) many.push_back(OBJ2_KEY{k * 5, k & 1, 1.5f * k, -2.0f, 30.0f, 0.5f, 2, k % 2, 10, 20, 30, 40 + k});
    KeysSet(o, 1, 0, many);   // more keys than the list's first room
    KeysSet(o, 3, 1, {Key(0, 5, 6, 45, 1), Key(12, 7, 8)});
    // A list without keys must survive the round trip too, as a count of 0.
    KeysSet(o, 2, 1, {});
    std::string path = Data() + "/round.zqa";
    ASSERT_EQ(Obj2_Save(o, path.c_str()), 1);
    FuzzSeedKeep(path, "zqa");

    int id = Obj2_Load(Data().c_str(), "round.zqa");
    ASSERT_EQ(id, 1);
    Obj2* b = Obj2_Get(id);
    o = Obj2_Get(0);
    EXPECT_EQ(b->version, kZqaVersion);
    EXPECT_EQ(b->textureCount, 2);
    EXPECT_STREQ(b->textureNames[0], "body.bmp");
    EXPECT_STREQ(b->textureNames[1], "腕.bmp");
    EXPECT_EQ(b->pivotX[0], 7);
    EXPECT_EQ(b->pivotY[0], 3);
    EXPECT_EQ(b->pivotX[1], 11);
    EXPECT_EQ(b->pivotY[1], 12);
    EXPECT_EQ(b->partCount, 4);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(b->parent[p], o->parent[p]);
    EXPECT_STREQ(b->partNames[1], "胴体");
    EXPECT_STREQ(b->partNames[3], "hand");
    ASSERT_EQ(b->motions.size(), 2u);
    EXPECT_STREQ(b->motions[1].name, "走る");
    EXPECT_EQ(b->motions[1].frameCount, 24);
    for (int p = 1; p < 4; ++p)
        for (int m = 0; m < 2; ++m) {
            const OBJ2_KEYLIST& a = o->parts[p].keyTable[m];
            const OBJ2_KEYLIST& c = b->parts[p].keyTable[m];
            ASSERT_EQ(a.count, c.count);
            // Only the first count keys are compared, as the room behind them may differ. The
            // ASSERT on the counts keeps this read inside both lists.
            EXPECT_EQ(std::memcmp(a.keys.data(), c.keys.data(), sizeof(OBJ2_KEY) * (size_t)a.count), 0);
        }
    // The texture that exists has its size, the missing one a 32 x 32 entry.
    EXPECT_EQ(Obj2_TextureWidthGet(id, 0), 16);
    EXPECT_EQ(Obj2_TextureHeightGet(id, 0), 8);
    EXPECT_EQ(Obj2_TextureWidthGet(id, 1), 32);
    // Slot 2 lies past the two textures and object 7 does not exist; both answer 0.
    EXPECT_EQ(Obj2_TextureWidthGet(id, 2), 0);
    EXPECT_EQ(Obj2_TextureWidthGet(7, 0), 0);

    // Saving the loaded object gives the same bytes.
    std::vector<uint8_t> first, second;
    ASSERT_TRUE(Bin_FileRead(path.c_str(), &first));
    std::string again = Data() + "/again.zqa";
    ASSERT_EQ(Obj2_Save(b, again.c_str()), 1);
    ASSERT_TRUE(Bin_FileRead(again.c_str(), &second));
    EXPECT_EQ(first, second);
    // The pivot run of "body.bmp" holds 8 values: its own pivot and those of the following slots.
    BinReader r;
    Bin_ReaderInit(&r, first.data(), first.size());
    // Skips the magic (3), the version, the texture count and the name length (4 each) and the 8
    // bytes of "body.bmp", which leaves the reader at the first pivot value.
    Bin_Skip(&r, 3 + 4 + 4 + 4 + 8);
    EXPECT_EQ(Bin_I32(&r), 7);
    EXPECT_EQ(Bin_I32(&r), 11);
    EXPECT_EQ(Bin_I32(&r), 0);
    // Saving doesn't create folders: a path into a missing one returns 0.
    EXPECT_EQ(Obj2_Save(b, (Data() + "/no/such/x.zqa").c_str()), 0);
}

TEST_F(Obj2Test, AnObjectOfItsRootPartAloneLoadsBackAfterItsSave) {
    // Part 0 is never stored, so such a file ends right after the part count.
    Obj2* o = Obj2_Get(Obj2_Create());
    ASSERT_NE(o, nullptr);
    o->partCount = 1;
    std::string path = Data() + "/root.zqa";
    ASSERT_EQ(Obj2_Save(o, path.c_str()), 1);
    int id = Obj2_Load(Data().c_str(), "root.zqa");
    ASSERT_GE(id, 0);
    EXPECT_EQ(Obj2_Get(id)->partCount, 1);
    // A part count of 0 is still refused.
    std::vector<uint8_t> none;
    ASSERT_TRUE(ZQA_Write(o, &none));
    // With no part records the count is the last four bytes, low byte first, so clearing the first
    // of them turns 1 into 0.
    none[none.size() - 4] = 0;
    FileWrite("none.zqa", none);
    EXPECT_LT(Obj2_Load(Data().c_str(), "none.zqa"), 0);
}

TEST_F(Obj2Test, KeyColoursFromTheFileBlendWithoutOverflow) {
    // A fuzzing find: colour keys far apart, whose curve between them passes what an int holds.
    std::filesystem::copy_file(std::string(std::getenv("ZQ_FIXTURES")) + "/zqa/colour_curve_past_int.zqa",
                               Data() + "/curve.zqa");
    int id = Obj2_Load(Data().c_str(), "curve.zqa");
    ASSERT_GE(id, 0);
    Obj2* o = Obj2_Get(id);
    // The step searches the keys for the next frame and the update then computes the blended
    // values, so the curve from the file is really evaluated.
    Obj2_AnimationStep();
    Obj2_KeyUpdate(o);
    for (int p = 0; p < o->partCount; ++p) {
        EXPECT_GE(o->parts[p].alpha, 0);
        EXPECT_LE(o->parts[p].alpha, 255);
    }
}

TEST_F(Obj2Test, RefusedAndBrokenFilesFailAndKeepWhatWasLoaded) {
    FileWrite("good.zqa", ZqaBytes({}));
    int good = Obj2_Load(Data().c_str(), "good.zqa");
    ASSERT_EQ(good, 0);
    ASSERT_EQ(Obj2_Get(good)->parts[1].keyTable[0].count, 1);
    std::vector<uint8_t> wrongMagic = ZqaBytes({});
    wrongMagic[2] = 'B';
    // The intact file. The "truncated" case cuts 5 bytes from it, which takes the last key's final
    // value and one byte of the value before.
    std::vector<uint8_t> full = ZqaBytes({});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    ZqaSpec s;
    // The versions 2002999 and 2004051 lie one step outside the accepted range of 2003000 to
    // 2004050. In the last case the bytes 38 90 1E 00 are 2003000 with the low byte first,
    // followed by an entry count of 0.
    std::vector<Case> cases = {
        {"older version", ZqaBytes({2002999}), "ZQA形式のバージョンが古いので\n読み込むことができません。\n\n"},
        {"newer version", ZqaBytes({2004051}), "ZQA形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n"},
        {"another magic", wrongMagic, "は、ZQA形式ではありません。"},
        {"two bytes", {'Z', 'Q'}, "は、ZQA形式ではありません。"},
        {"no version", {'Z', 'Q', 'A', 1}, "ZQA形式のファイルが壊れている"},
        {"33 textures", ZqaBytes({kZqaVersion, 33}), "ZQA形式のファイルが壊れている"},
        {"101 motions", ZqaBytes({kZqaVersion, 1, 101}), "ZQA形式のファイルが壊れている"},
        {"34 parts", ZqaBytes({kZqaVersion, 1, 1, 34}), "ZQA形式のファイルが壊れている"},
        {"no parts", ZqaBytes({kZqaVersion, 1, 1, 0}), "ZQA形式のファイルが壊れている"},
        {"parent beyond the parts", ZqaBytes({kZqaVersion, 1, 1, 2, 5}), "ZQA形式のファイルが壊れている"},
        {"negative parent", ZqaBytes({kZqaVersion, 1, 1, 2, -1}), "ZQA形式のファイルが壊れている"},
        {"key count past the end", ZqaBytes({kZqaVersion, 1, 1, 2, 0, 100000}), "ZQA形式のファイルが壊れている"},
        {"negative key count", ZqaBytes({kZqaVersion, 1, 1, 2, 0, -3}), "ZQA形式のファイルが壊れている"},
        {"truncated", std::vector<uint8_t>(full.begin(), full.end() - 5), "ZQA形式のファイルが壊れている"},
        {"2003000 with no entries", {'Z', 'Q', 'A', 0x38, 0x90, 0x1E, 0, 0, 0, 0, 0}, "ZQA形式のファイルが壊れている"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileWrite("bad.zqa", c.bytes);
        // Cleared for each case, or a message from an earlier file could satisfy the checks below.
        g_reports.clear();
        // Ids are positions in the list, so the count before the load is also the id of the object
        // that the load creates.
        int before = Obj2_Count();
        EXPECT_EQ(Obj2_Load(Data().c_str(), "bad.zqa"), -1);
        EXPECT_TRUE(Reported(c.message));
        EXPECT_TRUE(Reported("bad.zqa"));
        // The object made for the load stays, at its defaults; the one loaded before is untouched.
        ASSERT_EQ(Obj2_Count(), before + 1);
        // Several cases break only after a texture record has been read. A texture count of 0
        // shows that nothing from the part already read reaches the object.
        EXPECT_EQ(Obj2_Get(before)->partCount, 2);
        EXPECT_EQ(Obj2_Get(before)->textureCount, 0);
        EXPECT_STREQ(Obj2_Get(good)->motions[0].name, "walk");
    }
    EXPECT_EQ(Obj2_Load(Data().c_str(), "missing.zqa"), -1);
    // A version inside the range that no reader knows reads nothing and still gives an id.
    FileWrite("mid.zqa", ZqaBytes({2004010}));
    int mid = Obj2_Load(Data().c_str(), "mid.zqa");
    ASSERT_GE(mid, 0);
    EXPECT_EQ(Obj2_Get(mid)->textureCount, 0);
    EXPECT_STREQ(Obj2_Get(mid)->motions[0].name, "モーション名");
}

TEST_F(Obj2Test, OlderReadersGivePivotsAtHalfTheTextureAndOnePart) {
    ImageMake("t.bmp", 16, 8, 255, 255, 255);
    FileWrite("v2004000.zqa", ZqaBytes({2004000, 1, 1, 3, 0, 2}));
    int a = Obj2_Load(Data().c_str(), "v2004000.zqa");
    ASSERT_GE(a, 0);
    Obj2* o = Obj2_Get(a);
    // The file itself holds the pivot 3, 4, and this reader replaces it with half of the 16 x 8
    // texture. Only x tells the two apart, as y is 4 either way.
    EXPECT_EQ(o->pivotX[0], 8);
    EXPECT_EQ(o->pivotY[0], 4);
    EXPECT_EQ(o->partCount, 3);
    EXPECT_STREQ(o->partNames[1], "");
    EXPECT_EQ(o->parts[2].keyTable[0].count, 2);
    EXPECT_EQ(o->parts[2].keyTable[0].keys[1].frame, 10);
    // 2003000: entry 0 is a bare length, entries after it are the textures; keys carry frame and texture.
    BinWriter w;
    Bin_WriterInit(&w, 64);
    Bin_WBytes(&w, "ZQA", 3);
    Bin_WI32(&w, 2003000);
    // The count includes entry 0, so 3 entries make two textures.
    Bin_WI32(&w, 3);
    Bin_WI32(&w, 7);
    Bin_WStringRaw(&w, "t.bmp", 5);
    Bin_WStringRaw(&w, "u.bmp", 5);
    Bin_WI32(&w, 40);
    Bin_WI32(&w, 2);
    // Texture numbers in these keys count entry 0 as well: 2 loads as texture 1, while 0 stays 0
    // and doesn't become -1.
    Bin_WI32(&w, 0), Bin_WI32(&w, 2);
    Bin_WI32(&w, 20), Bin_WI32(&w, 0);
    FileWrite("v2003000.zqa", std::vector<uint8_t>(w.data, w.data + w.size));
    Bin_WriterFree(&w);
    int b = Obj2_Load(Data().c_str(), "v2003000.zqa");
    ASSERT_GE(b, 0);
    o = Obj2_Get(b);
    EXPECT_EQ(o->textureCount, 2);
    EXPECT_STREQ(o->textureNames[1], "u.bmp");
    EXPECT_EQ(o->pivotX[0], 8);
    EXPECT_EQ(o->pivotX[1], 16);   // missing texture: 32 x 32
    EXPECT_EQ(o->motions[0].frameCount, 40);
    EXPECT_STREQ(o->motions[0].name, "モーション名");
    const OBJ2_KEYLIST& l = o->parts[1].keyTable[0];
    ASSERT_EQ(l.count, 2);
    EXPECT_EQ(l.keys[0].texture, 1);
    EXPECT_EQ(l.keys[1].frame, 20);
    EXPECT_EQ(l.keys[1].texture, 0);
    // These keys hold no colour, so the reader fills in full alpha.
    EXPECT_EQ(l.keys[1].alpha, 255);
}

TEST_F(Obj2Test, DeletingAnObjectMovesLaterIdsDownAtTheEndOfTheFrame) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Obj2_Create(), i);
    Obj2* last = Obj2_Get(2);
    Obj2_Release(1);
    // An id that doesn't exist is ignored.
    Obj2_Release(9);
    // Releasing only marks the object. The count and the ids hold until Obj2_DeleteMarked runs.
    EXPECT_EQ(Obj2_Count(), 3);
    Obj2_DeleteMarked();
    ASSERT_EQ(Obj2_Count(), 2);
    // The object stays at its address and only its id changes, so a pointer outlives the deletion
    // of another object where a stored id does not.
    EXPECT_EQ(Obj2_Get(1), last);
    EXPECT_EQ(last->id, 1);
    EXPECT_EQ(Obj2_Get(2), nullptr);
    for (int i = 0; i < 10; ++i) Obj2_Create();
    // Two objects are left and ten are added, so dropping the first 8 of 12 leaves 4.
    Obj2_ReleaseFirst8();
    Obj2_DeleteMarked();
    EXPECT_EQ(Obj2_Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Obj2_Get(i)->id, i);
}

TEST_F(Obj2Test, KeySearchWrapsAcrossTheMotionEnd) {
    int id = Obj2_Create();
    Obj2* o = Obj2_Get(id);
    // In a motion of 60 frames the stretch from the key at 50 round to the key at 10 is 20 frames
    // long. Frame 55 is 5/20 = 0.25 into it and frame 5 is 15/20 = 0.75; frame 30 lies 20/40 = 0.5
    // between the keys.
    KeysSet(o, 1, 0, {Key(10, 0, 0), Key(50, 100, 0)});
    struct Case { int frame, key; float fraction; };
    for (Case c : {Case{55, 1, 0.25f}, Case{5, 1, 0.75f}, Case{30, 0, 0.5f}, Case{50, 1, 0.0f}}) {
        o->frame = c.frame;
        Obj2_KeySearch(id);
        EXPECT_EQ(o->parts[1].keyIndex, c.key) << c.frame;
        EXPECT_FLOAT_EQ(o->parts[1].fraction, c.fraction) << c.frame;
    }
    // One key shows that key at every frame; no keys hide the part.
    KeysSet(o, 1, 0, {OBJ2_KEY{20, 1, 3, 4, 5, 2, 3, 1, 9, 8, 7, 6}});
    KeysSet(o, 2, 0, {});
    o->partCount = 3;
    o->frame = 44;
    Obj2_KeyUpdate(o);
    EXPECT_EQ(o->parts[1].x, 3);
    EXPECT_EQ(o->parts[1].scaleY, 3);
    EXPECT_EQ(o->parts[1].texture, 1);
    EXPECT_EQ(o->parts[1].alpha, 6);
    EXPECT_EQ(o->parts[2].shown, 0);
    // Between two keys the values run along the curve; alpha stays in 0..255.
    KeysSet(o, 1, 0, {OBJ2_KEY{0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 255}, OBJ2_KEY{30, 0, 60, 0, 0, 1, 1, 2, 0, 0, 0, 255}});
    o->frame = 15;
    // The last Obj2_KeySearch here ran for frame 50 and gave fraction 0. An x strictly between the
    // two keys thus relies on the update working from o->frame itself.
    Obj2_KeyUpdate(o);
    EXPECT_GT(o->parts[1].x, 0);
    EXPECT_LT(o->parts[1].x, 60);
    EXPECT_LE(o->parts[1].alpha, 255);
    // Shown and texture are not blended: both come from the earlier key, although the later one is
    // hidden and uses texture 2.
    EXPECT_EQ(o->parts[1].shown, 1);
    EXPECT_EQ(o->parts[1].texture, 0);
}

TEST_F(Obj2Test, TheAnimationStepSearchesTheLastFrameAndWraps) {
    int id = Obj2_Create();
    Obj2* o = Obj2_Get(id);
    o->motions[0].frameCount = 10;
    KeysSet(o, 1, 0, {Key(0, 0, 0), Key(5, 0, 0)});
    o->frame = 9;
    Obj2_AnimationStep();
    EXPECT_EQ(o->frame, 0);
    // The search ran for frame 10: past the last key, all the way round to the first.
    EXPECT_EQ(o->parts[1].keyIndex, 1);
    // The stretch from the key at 5 round to the key at 0 is 10 - 5 + 0 = 5 frames long, and frame
    // 10 is 5 frames into it. The frame is set back to 0 only after this search.
    EXPECT_FLOAT_EQ(o->parts[1].fraction, 1.0f);
    // An object not in use is passed over by the step, so its frame stays at 0.
    o->inUse = 0;
    Obj2_AnimationStep();
    EXPECT_EQ(o->frame, 0);
}

TEST_F(Obj2Test, ADrawnObjectShowsItsPartsAtTheirPivotsInTheirColour) {
    ImageMake("white.bmp", 32, 16, 255, 255, 255);
    int id = Obj2_Create();
    Obj2* o = Obj2_Get(id);
    o->textureCount = 1;
    Obj2_TextureLoad(id, 0, "white.bmp");
    ASSERT_EQ(Obj2_TextureWidthGet(id, 0), 32);
    Obj2_TexturePivotReset(id, 0);
    EXPECT_EQ(o->pivotX[0], 16);
    EXPECT_EQ(o->pivotY[0], 8);
    o->partCount = 3;
    o->parent[2] = 1;
    KeysSet(o, 1, 0, {OBJ2_KEY{0, 1, 100, 50, 0, 1, 1, 0, 255, 0, 0, 255}});
    // Part 2 hangs from part 1, turned a quarter: 16 wide and 32 tall around (100 + 200, 50 + 100).
    KeysSet(o, 2, 0, {OBJ2_KEY{0, 1, 200, 100, 90, 1, 1, 0, 0, 0, 255, 255}});
    Obj2_PositionSet(o, 300, 200);
    // Drawing uses the values stored in the parts, so the keys have to be evaluated before the
    // frame.
    Obj2_KeyUpdate(o);
    Frame();
    EXPECT_EQ(Pixel(400, 250), 0xFF0000u);
    int x0, y0, x1, y1;
    ASSERT_TRUE(Box(0, &x0, &y0, &x1, &y1));
    // Part 1 is centred on (300 + 100, 200 + 50) and covers 384 to 416 by 242 to 258. Part 2 is
    // centred on (600, 350) and, being turned, covers 592 to 608 by 334 to 366. The box spans
    // both.
    EXPECT_NEAR(x0, 384, 1);
    EXPECT_NEAR(y0, 242, 1);
    EXPECT_NEAR(x1, 608, 1);
    EXPECT_NEAR(y1, 366, 1);
    EXPECT_EQ(Pixel(385, 243), 0xFF0000u);
    EXPECT_EQ(Pixel(414, 256), 0xFF0000u);
    EXPECT_EQ(Pixel(400, 262), 0u);
    EXPECT_EQ(Pixel(600, 350), 0x0000FFu);
    // Without the quarter turn part 2 would reach only from 342 to 358, so this pixel and the one
    // at 364 prove the rotation.
    EXPECT_EQ(Pixel(600, 336), 0x0000FFu);
    EXPECT_EQ(Pixel(600, 364), 0x0000FFu);
    EXPECT_EQ(Pixel(610, 350), 0u);
    EXPECT_EQ(Pixel(600, 369), 0u);
    OBJ2_RENDER* r = Obj2_RenderGet(id);
    // The stored pivots add up the parent chain but leave out the object's position: 50 + 100 =
    // 150 for part 2.
    EXPECT_EQ(r->pivots[1][0], 100);
    EXPECT_EQ(r->pivots[2][1], 150);
    // Hidden, invisible or with an unloaded texture nothing is drawn.
    o->parts[1].texture = 5;
    o->parts[2].shown = 0;
    Frame();
    EXPECT_EQ(Pixel(400, 250), 0u);
    EXPECT_EQ(Pixel(600, 350), 0u);
    // Evaluating the keys again restores the texture and the shown flag changed above, so only the
    // object's own visibility can hide it now.
    Obj2_KeyUpdate(o);
    Obj2_VisibleSet(o, 0);
    Frame();
    EXPECT_EQ(Pixel(400, 250), 0u);
    // The pixel table holds the texture as alpha, blue, green, red.
    Obj2_TexturePixelsRead(id, 0);
    EXPECT_EQ((uint32_t)Obj2_TexturePixelGet(0), 0xFFFFFFFFu);
    // One past the last of the 512 pixels, which reads as 0.
    EXPECT_EQ(Obj2_TexturePixelGet(32 * 16), 0);
    EXPECT_FALSE(Obj2_PositionSet(nullptr, 1, 2));
}

}  // namespace
