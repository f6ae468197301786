// Composite objects: the ZQO file (byte layout written by the test itself, round trip, refused
// versions, bad files that must leave the loaded object alone), parts animated by keys through the
// motion clock and the parent chain, and the composite pass placing parts by the studio or game rule.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/core/camera.h"
#include "lib/model/model3.h"
#include "lib/model/obj3.h"
#include "lib/model/obj3_draw.h"
#include "platform/gfxx/image_file.h"
#include "platform/win/win.h"
#include "tests/lib/scene3d_fixture.h"
#include "tests/lib/zqp_fixture.h"
#include "tests/support/fuzz_seeds.h"

namespace {

std::vector<std::string> g_reports;
void Report(const char* line) { g_reports.emplace_back(line); }
bool Reported(const std::string& text) {
    for (auto& l : g_reports)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

void Put32(std::vector<uint8_t>* b, int32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back((uint8_t)((uint32_t)v >> (8 * i)));
}
void PutF(std::vector<uint8_t>* b, float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, v);
}
void PutStr(std::vector<uint8_t>* b, const std::string& s) {
    Put32(b, (int32_t)s.size());
    b->insert(b->end(), s.begin(), s.end());
}
void Set32(std::vector<uint8_t>* b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = (uint8_t)((uint32_t)v >> (8 * i));
}
void PutKey(std::vector<uint8_t>* b, float base) {
    for (int i = 0; i < 9; ++i) PutF(b, base + (float)i);
}

// Offsets of a few fields of the sample file, for the bad-file table.
struct Sample {
    std::vector<uint8_t> bytes;
    size_t motionCount, motion0Name, motion0Keys, partCount, part1Name;
};

// Three motions (the middle one unused), four part slots: 1 and 3 used, 2 unused, 3 a child of 1.
Sample SampleFile() {
    Sample s;
    std::vector<uint8_t>& b = s.bytes;
    b = {'Z', 'Q', 'O'};
    Put32(&b, 2010000);
    s.motionCount = b.size();
    Put32(&b, 3);
    Put32(&b, 1);
    s.motion0Name = b.size();
    PutStr(&b, "\x95\xe0\x82\xad");   // 歩く in CP932
    Put32(&b, 60);
    s.motion0Keys = b.size();
    Put32(&b, 2);
    Put32(&b, 0);
    Put32(&b, 30);
    Put32(&b, 0);                     // motion 1 unused: one key per part below
    Put32(&b, 1);
    PutStr(&b, "run");
    Put32(&b, 20);
    Put32(&b, 1);
    Put32(&b, 5);
    s.partCount = b.size();
    Put32(&b, 4);
    Put32(&b, 1);                     // part 1
    PutF(&b, 1), PutF(&b, 2), PutF(&b, 3);
    s.part1Name = b.size();
    PutStr(&b, "body.zqp");
    Put32(&b, 0);
    Put32(&b, 7);
    for (int k = 0; k < 4; ++k) PutKey(&b, 10.0f * (float)k);
    Put32(&b, 0);                     // part 2 unused
    Put32(&b, 1);                     // part 3
    PutF(&b, 0), PutF(&b, 1), PutF(&b, 0);
    PutStr(&b, "arm.zqp");
    Put32(&b, 1);
    Put32(&b, 0);
    for (int k = 0; k < 4; ++k) PutKey(&b, 100.0f + 10.0f * (float)k);
    return s;
}

class Obj3Test : public Scene3DTest {
protected:
    std::string cwd;
    void SetUp() override {
        Scene3DTest::SetUp();
        char buf[1024];
        cwd = getcwd(buf, sizeof buf) ? buf : "";
        ASSERT_EQ(chdir((folder + "/Data").c_str()), 0);
        g_reports.clear();
        Win_ReportSinkSet(Report);
    }
    void TearDown() override {
        Win_ReportSinkSet(nullptr);
        ZQ.StudioFlag = 0;
        if (!cwd.empty()) (void)chdir(cwd.c_str());
        Scene3DTest::TearDown();
    }
    void Write(const char* name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(Bin_FileWriteAtomic(name, bytes.data(), bytes.size()));
    }
    static std::vector<uint8_t> Read(const char* name) {
        std::vector<uint8_t> b;
        Bin_FileRead(name, &b);
        return b;
    }
};

TEST_F(Obj3Test, ZqoFileLoadsFieldByFieldAndSavesTheSameBytes) {
    Sample s = SampleFile();
    Write("a.zqo", s.bytes);
    ASSERT_TRUE(ZQO_Load(3, "a.zqo"));
    const OBJ3_DATA* o = Obj3_Get(3);
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(Obj3_InUse(3));
    EXPECT_STREQ(o->parts[0].fileName, "a.zqo");
    EXPECT_EQ(o->motionCount, 3);
    EXPECT_STREQ(o->motions[0].name, "歩く");
    EXPECT_EQ(o->motions[0].length, 60);
    EXPECT_EQ(o->motions[0].keyCount, 2);
    EXPECT_EQ(o->motions[0].keyFrames[1], 30);
    EXPECT_EQ(o->motions[1].used, 0);
    EXPECT_EQ(o->motions[1].keyCount, 1);
    EXPECT_EQ(o->motions[2].keyFrames[0], 5);
    EXPECT_EQ(o->partCount, 4);
    EXPECT_EQ(Obj3PartUsed[3][1], 1);
    EXPECT_EQ(Obj3PartUsed[3][2], 0);
    EXPECT_EQ(Obj3PartUsed[3][3], 1);
    EXPECT_EQ(o->partOffsets[1].z, 3.0f);
    EXPECT_STREQ(o->parts[1].fileName, "body.zqp");
    EXPECT_EQ(o->parts[1].extra, 7);
    EXPECT_EQ(o->parts[3].parent, 1);
    // Keys: motion 0 keys 0 and 1, the unused motion's one key, motion 2's key.
    EXPECT_EQ(o->parts[1].keyLists[0].keys[1].position.x, 10.0f);
    EXPECT_EQ(o->parts[1].keyLists[1].keys[0].angles.x, 23.0f);
    EXPECT_EQ(o->parts[3].keyLists[2].keys[0].scale.z, 138.0f);
    // The part models are missing: the slots keep their used flags, the load goes on.
    EXPECT_EQ(Model3_Get(Obj3PartModel[3][1]), nullptr);
    EXPECT_EQ(o->soundCount, 1);
    EXPECT_STREQ(o->soundNames[0], "なし");

    ASSERT_TRUE(ZQO_Save(3, "b.zqo"));
    FuzzSeedKeep("b.zqo", "zqo");
    EXPECT_EQ(Read("b.zqo"), s.bytes);
    // Reloading by the object's own file name (the field the load resets).
    ASSERT_TRUE(ZQO_Load(3, Obj3_Get(3)->parts[0].fileName));
    EXPECT_STREQ(Obj3_Get(3)->parts[0].fileName, "a.zqo");
    EXPECT_EQ(Obj3_Get(3)->partCount, 4);
}

TEST_F(Obj3Test, NewObjectRoundTripsThroughSaveAndLoad) {
    Obj3_NewObject(0);
    OBJ3_DATA* o = Obj3_Get(0);
    EXPECT_STREQ(o->parts[0].fileName, "新規.ZQO");
    EXPECT_STREQ(o->parts[1].fileName, "新規.ZQP");
    EXPECT_STREQ(o->motions[0].name, "モーション名");
    EXPECT_EQ(o->partCount, 1);
    o->motions[0].keyCount = 3;
    o->motions[0].keyFrames[1] = 10;
    o->motions[0].keyFrames[2] = 40;
    o->motions[1].keyCount = 4;   // unused: carries one key in the file
    o->motionCount = 2;
    o->partCount = 3;
    for (int p = 1; p < 3; ++p) {
        Obj3PartUsed[0][p] = 1;
        std::snprintf(o->parts[p].fileName, 256, "部品%d.zqp", p);
        o->parts[p].parent = p - 1;
        o->parts[p].extra = 40 + p;
        o->partOffsets[p] = {(float)p, 0.5f, -1};
        for (int k = 0; k < 3; ++k) o->parts[p].keyLists[0].keys[k].position = {(float)p, (float)k, 9};
        o->parts[p].keyLists[1].keys[0].angles = {45, 0, 0};
    }
    ASSERT_TRUE(ZQO_Save(0, "n.zqo"));
    ASSERT_TRUE(ZQO_Load(1, "n.zqo"));
    const OBJ3_DATA* b = Obj3_Get(1);
    EXPECT_EQ(b->motionCount, 2);
    EXPECT_STREQ(b->motions[0].name, "モーション名");
    EXPECT_EQ(b->motions[0].keyFrames[2], 40);
    EXPECT_EQ(b->motions[1].keyCount, 1);
    EXPECT_EQ(b->partCount, 3);
    for (int p = 1; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Obj3PartUsed[1][p], 1);
        EXPECT_STREQ(b->parts[p].fileName, o->parts[p].fileName);
        EXPECT_EQ(b->parts[p].parent, p - 1);
        EXPECT_EQ(b->parts[p].extra, 40 + p);
        EXPECT_EQ(b->partOffsets[p].x, (float)p);
        EXPECT_EQ(b->parts[p].keyLists[0].keys[2].position.y, 2.0f);
        EXPECT_EQ(b->parts[p].keyLists[1].keys[0].angles.x, 45.0f);
    }
    // A second save of the loaded object gives the same file.
    ASSERT_TRUE(ZQO_Save(1, "n2.zqo"));
    EXPECT_EQ(Read("n2.zqo"), Read("n.zqo"));
}

TEST_F(Obj3Test, OtherVersionsAndBadFilesAreRefusedKeepingTheLoadedObject) {
    Sample s = SampleFile();
    Write("a.zqo", s.bytes);
    ASSERT_TRUE(ZQO_Load(0, "a.zqo"));
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        const char* message;
    } cases[] = {
        {"2009999", 3, 2009999, "ZQO形式のバージョンが古いので\n読み込むことができません。\n\nx.zqo"},
        {"2010001", 3, 2010001,
         "ZQO形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\nx.zqo"},
        {"101 motions", s.motionCount, 101, "x.zqo"},
        {"negative motions", s.motionCount, -5, "x.zqo"},
        {"motion name of 256", s.motion0Name, 256, "x.zqo"},
        {"17 keys", s.motion0Keys, 17, "x.zqo"},
        {"33 parts", s.partCount, 33, "x.zqo"},
        {"part name past the end", s.part1Name, 100000, "x.zqo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = s.bytes;
        Set32(&bad, c.at, c.value);
        Write("x.zqo", bad);
        g_reports.clear();
        EXPECT_FALSE(ZQO_Load(0, "x.zqo"));
        EXPECT_TRUE(Reported(c.message));
        const OBJ3_DATA* o = Obj3_Get(0);
        EXPECT_STREQ(o->parts[0].fileName, "a.zqo");
        EXPECT_EQ(o->partCount, 4);
        EXPECT_EQ(o->motions[0].keyCount, 2);
        EXPECT_EQ(o->parts[3].keyLists[0].keys[1].position.x, 110.0f);
    }
    for (size_t n = 0; n < s.bytes.size(); n += 5) {
        Write("x.zqo", std::vector<uint8_t>(s.bytes.begin(), s.bytes.begin() + (long)n));
        EXPECT_FALSE(ZQO_Load(0, "x.zqo")) << n;
        EXPECT_EQ(Obj3_Get(0)->partCount, 4);
    }
    g_reports.clear();
    EXPECT_FALSE(ZQO_Load(0, ""));
    EXPECT_TRUE(Reported("ファイル名が指定されていません。"));
    EXPECT_FALSE(ZQO_Load(0, "missing.zqo"));
    auto lines = testapp::LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "missing.zqo を開くことができませんでした。"), lines.end());
    EXPECT_FALSE(ZQO_Load(16, "a.zqo"));
    EXPECT_FALSE(ZQO_Save(9, "never.zqo"));   // never made
}

// Two keys at frames 0 and 30 of a 60-frame motion; part 1 moves x 0 -> 10, part 2 (child of 1) sits
// at y 5, part 3 names a later part (4) as parent and keeps its own pose.
class Obj3AnimTest : public Obj3Test {
protected:
    OBJ3_DATA* o = nullptr;
    void SetUp() override {
        Obj3Test::SetUp();
        Obj3_NewObject(2);
        o = Obj3_Get(2);
        o->motions[0].keyCount = 2;
        o->motions[0].keyFrames[0] = 0;
        o->motions[0].keyFrames[1] = 30;
        o->partCount = 5;
        for (int p = 1; p < 5; ++p) Obj3PartUsed[2][p] = 1;
        o->parts[1].keyLists[0].keys[1].position = {10, 0, 0};
        o->parts[2].parent = 1;
        o->parts[2].keyLists[0].keys[0].position = {0, 5, 0};
        o->parts[2].keyLists[0].keys[1].position = {0, 5, 0};
        o->parts[3].parent = 4;
        o->parts[4].keyLists[0].keys[0].position = {0, 0, 100};
        o->parts[4].keyLists[0].keys[1].position = {0, 0, 100};
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Obj3_AnimationStep();
        Obj3_Update();
    }
};

TEST_F(Obj3AnimTest, KeysPosePartsAlongTheClockAndTheParentChain) {
    Steps(15);
    EXPECT_EQ(o->frame, 15);
    EXPECT_EQ(o->keyIndex, 0);
    EXPECT_FLOAT_EQ(o->keyBlend, 0.5f);
    // Catmull-Rom over keys 1, 0, 1, 0 (wrapping) at 0.5: halfway.
    Vec3 p1 = Obj3_PartPositionGet(2, 1);
    EXPECT_NEAR(p1.x, 5.0f, 1e-4);
    Vec3 p2 = Obj3_PartPositionGet(2, 2);
    EXPECT_NEAR(p2.x, 5.0f, 1e-4);   // carried by its parent
    EXPECT_NEAR(p2.y, 5.0f, 1e-4);
    Vec3 p3 = Obj3_PartPositionGet(2, 3);
    EXPECT_NEAR(p3.z, 0.0f, 1e-4);   // parent 4 comes later: not composed
    // Frame 40: the wrap segment from key 1 back to key 0 spans 30 frames.
    Steps(25);
    EXPECT_EQ(o->keyIndex, 1);
    EXPECT_FLOAT_EQ(o->keyBlend, 10.0f / 30.0f);
    EXPECT_NEAR(Obj3_PartPositionGet(2, 1).x, CatmullRomInterpolate(0, 10, 0, 10, 10.0f / 30.0f), 1e-4);
    // The clock wraps at the motion's length.
    Steps(20);
    EXPECT_EQ(o->frame, 0);
    EXPECT_EQ(o->keyIndex, 0);
    // Before the first key: the wrap segment, measured from the last key.
    o->motions[0].keyFrames[0] = 10;
    o->motions[0].keyFrames[1] = 40;
    o->frame = 5;
    Obj3_MotionUpdate(2);
    EXPECT_EQ(o->keyIndex, 1);
    EXPECT_FLOAT_EQ(o->keyBlend, 25.0f / 30.0f);
    // One key: key 0, blend 0, every part posed by that key.
    o->motions[0].keyCount = 1;
    o->frame = 33;
    Obj3_Update();
    EXPECT_EQ(o->keyIndex, 0);
    EXPECT_EQ(o->keyBlend, 0.0f);
    EXPECT_NEAR(Obj3_PartPositionGet(2, 2).y, 5.0f, 1e-4);
    // A stale key index past a shorter motion's keys reads no key past the list.
    o->motions[0].keyCount = 2;
    o->keyIndex = 15;
    o->frame = -1;
    Obj3_MotionUpdate(2);
    EXPECT_EQ(o->keyIndex, 1);
}

TEST_F(Obj3AnimTest, StudioDrawsThePartMatrixAloneAndTheGameAddsThePlacement) {
    Obj3_PositionSet(o, 100, 0, 0);
    Obj3_ScaleSet(o, 2, 2, 2);
    Steps(15);
    Mat4 w;
    ZQ.StudioFlag = 1;
    ASSERT_TRUE(Obj3_PartWorldGet(2, 2, &w));
    EXPECT_NEAR(w.m[3][0], 5.0f, 1e-4);
    EXPECT_NEAR(w.m[3][1], 5.0f, 1e-4);
    ZQ.StudioFlag = 0;
    ASSERT_TRUE(Obj3_PartWorldGet(2, 2, &w));
    EXPECT_NEAR(w.m[3][0], 110.0f, 1e-3);
    EXPECT_NEAR(w.m[3][1], 10.0f, 1e-3);
    EXPECT_FALSE(Obj3_PartWorldGet(7, 1, &w));
}

// The later parts move down as they are (file name, offset, keys, used flag, model), the vacated slot
// leaves the object, and parents follow the new numbers: children of the removed part hang from its parent.
TEST_F(Obj3AnimTest, DeletingAPartMovesLaterPartsDownAndRenumbersParents) {
    for (int p = 1; p < 5; ++p) {
        std::snprintf(o->parts[p].fileName, 256, "p%d.zqp", p);
        o->partOffsets[p] = {(float)p, 0, 0};
        Obj3PartModel[2][p] = 100 + p;
    }
    o->parts[4].parent = 2;   // 1 <- 2 <- 4, and 3 under 4
    EXPECT_TRUE(Obj3_PartDelete(2, 2));
    EXPECT_EQ(o->partCount, 4);
    EXPECT_STREQ(o->parts[2].fileName, "p3.zqp");
    EXPECT_EQ(o->partOffsets[2].x, 3.0f);
    EXPECT_EQ(o->partOffsets[3].x, 4.0f);
    EXPECT_EQ(Obj3PartModel[2][3], 104);
    EXPECT_EQ(o->parts[2].parent, 3);   // was 4
    EXPECT_EQ(o->parts[3].parent, 1);   // was 2, the removed part, whose parent was 1
    EXPECT_EQ(o->parts[3].keyLists[0].keys[0].position.z, 100.0f);
    EXPECT_EQ(Obj3PartUsed[2][4], 0);
    EXPECT_EQ(o->parts[4].parent, 0);
    EXPECT_EQ(o->parts[4].keyLists[0].keys[0].position.y, 0.0f);
    EXPECT_FALSE(Obj3_PartDelete(2, 0));
    EXPECT_FALSE(Obj3_PartDelete(2, 32));
}

TEST_F(Obj3Test, CompositePassDrawsALoadedPartWhereTheRuleSays) {
    // A red square written as a ZQP file and loaded as part 1 of object 0.
    int id = SquareMake(2, 0xFFFF0000);
    Model3* sq = Model3_Get(id);
    sq->groups[0].geometry.polygonCount = 0;   // no triangulated copy to write
    zqpfix::FileWrite(folder + "/Data/sq.zqp", zqpfix::Write(*sq, 2020000));
    Model3_Release(id);
    Obj3_NewObject(0);
    ASSERT_TRUE(Obj3_PartLoad(0, 1, "sq.zqp"));
    Model3* part = Model3_Get(Obj3PartModel[0][1]);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(Obj3_Get(0)->partCount, 2);
    EXPECT_STREQ(Obj3_Get(0)->parts[1].fileName, "sq.zqp");
    part->renderKind = 0;
    part->rebuild = 0;
    part->lighting = 0;
    part->animate = 0;   // no skinning step runs here: draw the file's positions
    Obj3_PositionSet(Obj3_Get(0), 4, 0, 0);
    Obj3_Update();
    int cx, cy, ox, oy;
    Frame();
    Project(4, 0, 0, &cx, &cy);
    Project(0, 0, 0, &ox, &oy);
    EXPECT_EQ(Pixel(cx, cy), 0xFF0000u);
    EXPECT_EQ(Pixel(ox, oy), 0u);
    // Render kind 4 shows nothing; a hidden part model neither.
    part->renderKind = 4;
    Frame();
    EXPECT_EQ(Pixel(cx, cy), 0u);
    part->renderKind = 0;
    part->visible = 0;
    Frame();
    EXPECT_EQ(Pixel(cx, cy), 0u);
    part->visible = 1;
    // A part's group blend type is not applied: still drawn opaque red.
    // Over a blue background an additive draw would show magenta.
    part->groups[0].drawMode = 1;
    part->groups[0].uvAnimation = 1;
    ZQ.ClearColor[2] = 255;
    Frame();
    EXPECT_EQ(Pixel(cx, cy), 0xFF0000u);
    EXPECT_EQ(Pixel(ox, oy), 0x0000FFu);
    ZQ.ClearColor[2] = 0;
    // The authoring tool draws the part matrix alone: at the origin.
    ZQ.StudioFlag = 1;
    Frame();
    EXPECT_EQ(Pixel(ox, oy), 0xFF0000u);
    EXPECT_EQ(Pixel(cx, cy), 0u);
    ZQ.StudioFlag = 0;
    // A group's fixed texture comes from the object's part texture table.
    std::vector<uint8_t> px(8 * 8 * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = 0, px[i + 1] = 255, px[i + 2] = 0, px[i + 3] = 255;
    ASSERT_TRUE(Gfxx_BmpSave((folder + "/Data/green.bmp").c_str(), px.data(), 8, 8));
    Obj3_PartTextureLoad(0, 1, 3, "green.bmp");
    ASSERT_NE(Obj3_StoreGet(0)->textures[1][3], nullptr);
    part->groups[0].colour = {255, 255, 255, 255};
    part->groups[0].textured = 1;
    part->groups[0].texture = 3;
    Frame();
    EXPECT_EQ(Pixel(cx, cy), 0x00FF00u);
    part->groups[0].textured = 0;
    part->groups[0].colour = {255, 0, 0, 255};
    // Kind 0 counts one polygon per triangle.
    Renderer.DrawnPolygons = 0;
    Renderer.PassMode = 0;
    Model3_DrawPartMaterial(&Renderer, 0, 1, part);
    EXPECT_EQ(Renderer.DrawnPolygons, 2);
    // A hidden group (display style 0) is skipped; the bloom pass draws self-illuminated groups only.
    part->groups[0].displayStyle = 0;
    Renderer.DrawnPolygons = 0;
    Model3_DrawPartMaterial(&Renderer, 0, 1, part);
    EXPECT_EQ(Renderer.DrawnPolygons, 0);
    part->groups[0].displayStyle = 4;
    Renderer.PassMode = 1;
    Model3_DrawPartMaterial(&Renderer, 0, 1, part);
    EXPECT_EQ(Renderer.DrawnPolygons, 0);
    part->groups[0].selfIllumination = 1;
    Model3_DrawPartMaterial(&Renderer, 0, 1, part);
    EXPECT_EQ(Renderer.DrawnPolygons, 2);
    Renderer.PassMode = 0;
    // Saved and loaded again, the part model comes back from its file.
    ASSERT_TRUE(ZQO_Save(0, "one.zqo"));
    ASSERT_TRUE(ZQO_Load(5, "one.zqo"));
    EXPECT_NE(Model3_Get(Obj3PartModel[5][1]), nullptr);
    EXPECT_EQ(Obj3PartUsed[5][1], 1);
}

}  // namespace
