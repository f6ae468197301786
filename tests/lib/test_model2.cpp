// 2D bone models: a ZQB round trip with its 20-byte corners, older, newer and broken files (the slot kept),
// skinning of a vertex by two bones, the key search and the animation step, and a model drawn and read
// back as pixels in its group colour and in the weight view.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/core/library.h"
#include "lib/scene/model2.h"
#include "platform/win/win.h"
#include "tests/lib/render2d_fixture.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// Global because the report sink is a plain function with no fixture to write into. SetUp clears
// it, and the broken-file loop clears it again before each load.
std::vector<std::string> g_reports;
void Report(const char* line) { g_reports.emplace_back(line); }
// Matches by substring, so a message can be checked apart from the file name or other text
// reported on the same line.
bool Reported(const std::string& text) {
    for (auto& l : g_reports)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

class Model2Test : public Render2DTest {
protected:
    // The base fixture starts first. The slots are emptied before the sink is installed, so
    // reports from that clean-up are not collected.
    void SetUp() override {
        Render2DTest::SetUp();
        Model2_FreeAll();
        g_reports.clear();
        Win_ReportSinkSet(Report);
    }
    // The sink is taken off before the slots are freed, so nothing reported during teardown lands
    // in g_reports. The selected bone is a global that the drawing test changes, so it goes back
    // to 0 here.
    void TearDown() override {
        Win_ReportSinkSet(nullptr);
        Model2_FreeAll();
        ModelEdit_SelectedBone = 0;
        Render2DTest::TearDown();
    }
    std::string Path(const char* name) { return folder + "/Data/" + name; }
};

// Replaces the bone's key list for one motion. Room is reserved before the keys are written, and
// the count is set last. An empty vector writes no key and leaves a count of 0.
void KeysSet(MODEL2_DATA* m, int bone, int motion, const std::vector<MODEL2_KEY>& keys) {
    MODEL2_KEYLIST* l = &m->bones[bone].keyTable[motion];
    Model2_KeyListReserve(l, (int)keys.size());
    for (size_t i = 0; i < keys.size(); ++i) l->keys[i] = keys[i];
    l->count = (int)keys.size();
}

// A quad and a triangle over five vertices, two groups, three bones and two motions.
MODEL2_DATA* SampleMake(int slot) {
    Model2_New(slot);
    MODEL2_DATA* m = Model2_Get(slot);
    // Reserves room for 5 vertices, 2 colours, 5 uvs and 2 polygons. The counts in use are
    // separate fields and are set by hand afterwards.
    Model2_ArraysReserve(m, 5, 2, 5, 2);
    m->vertexCount = 5, m->colourCount = 2, m->uvCount = 5;
    const float xy[5][2] = {{0, 0}, {40, 0}, {40, 20}, {0, 20}, {60, 10}};
    for (int v = 0; v < 5; ++v) {
        m->vertices[v] = {xy[v][0], xy[v][1]};
        m->uvs[v] = {0.1f * v, 0.2f * v};
        // Each vertex gets a different mix of bones and share: vertex 4 has bones 1 and 2, share
        // 1.0 and a last field of 4. Swapped or shifted fields therefore show up in the byte
        // comparison.
        m->weights[v] = {(uint16_t)(v % 3), (uint16_t)((v + 1) % 3), 0.25f * (float)(v % 5), v};
    }
    m->colours[0] = {1, 2, 3, 4};
    m->colours[1] = {255, 128, 0, 255};
    m->polygonCount = 2;
    // A corner holds three indices, for vertex, colour and uv. The colour index stays at 0 or 1,
    // as there are two colours.
    m->polygons[0] = MODEL2_POLYGON{1, 4, {{0, 0, 0}, {1, 1, 1}, {2, 0, 2}, {3, 1, 3}}, 0, 0, 0};
    m->polygons[1] = MODEL2_POLYGON{1, 3, {{1, 0, 1}, {4, 1, 4}, {2, 0, 2}, {0, 0, 0}}, 1, 0, 0};
    // Three texture entries with just the middle one used, so an unused entry is saved both before
    // and after a used one.
    m->textureCount = 3;
    m->textures[1].used = 1;
    std::strcpy(m->textures[1].name, "なし.bmp");
    m->groupCount = 2;
    std::strcpy(m->groups[1].name, "腕");
    m->groups[1].texture = 1;
    m->groups[1].uvKind = 5;
    m->groups[1].uvOffsetU = 0.5f;
    m->vertexColourFlag = 1;
    m->setting1 = 7;
    m->setting2 = 2.5f;
    m->motionCount = 3;
    // An unused motion between two others: the later motion must keep its index 2 after loading.
    m->motions[1].used = 0;
    m->motions[2].used = 1;
    std::strcpy(m->motions[2].name, "歩く");
    m->motions[2].length = 33;
    m->boneCount = 3;
    // A parent has to come before its child in the bone list, as the loader refuses a file where
    // it does not.
    m->bones[2].parent = 1;
    m->bones[1].restX = 10, m->bones[1].restAngle = 15, m->bones[2].restScaleY = 3;
    std::vector<MODEL2_KEY> many;
    // Twenty keys at frames 0, 2, 4 up to 38. The last ones lie past the motion's length of 33, so
    // the round trip also shows that they are not cut off.
    for (int k = 0; k < 20; ++k) many.push_back({k * 2, 1.0f * k, -1.0f * k, 3.0f, 1, 2});
    KeysSet(m, 1, 2, many);
    // An empty list, so a key count of 0 is written and read back too.
    KeysSet(m, 2, 0, {});
    return m;
}

TEST_F(Model2Test, SavedModelLoadsBackEqual) {
    MODEL2_DATA* a = SampleMake(0);
    std::string path = Path("round.zqb");
    ASSERT_EQ(Model2_Save(0, path.c_str()), 1);
    FuzzSeedKeep(path, "zqb");
    EXPECT_EQ(a->version, kZqbVersion);
    // Loads into another slot that was never created here, so the saved model stays in slot 0 for
    // the comparison and the load has to set up slot 5 itself.
    ASSERT_EQ(Model2_Load(5, path.c_str()), 1);
    MODEL2_DATA* b = Model2_Get(5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Model2Active[5], 1);
    EXPECT_STREQ(b->fileName, path.c_str());
    EXPECT_EQ(b->viewMode, 2);
    // The counts are asserted, not just expected, because the memcmp calls below read that many
    // elements from both models.
    ASSERT_EQ(b->vertexCount, 5);
    ASSERT_EQ(b->colourCount, 2);
    ASSERT_EQ(b->uvCount, 5);
    EXPECT_EQ(std::memcmp(a->vertices.data(), b->vertices.data(), 5 * sizeof(MODEL2_XY)), 0);
    EXPECT_EQ(std::memcmp(a->colours.data(), b->colours.data(), 2 * sizeof(MODEL2_COLOUR)), 0);
    EXPECT_EQ(std::memcmp(a->uvs.data(), b->uvs.data(), 5 * sizeof(MODEL2_XY)), 0);
    EXPECT_EQ(std::memcmp(a->weights.data(), b->weights.data(), 5 * sizeof(MODEL2_WEIGHT)), 0);
    ASSERT_EQ(b->polygonCount, 2);
    // Polygons are compared corner by corner up to cornerCount, so the unused fourth corner of the
    // triangle plays no part.
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(b->polygons[p].cornerCount, a->polygons[p].cornerCount);
        EXPECT_EQ(b->polygons[p].group, a->polygons[p].group);
        for (int c = 0; c < a->polygons[p].cornerCount; ++c) {
            EXPECT_EQ(b->polygons[p].corners[c].vertex, a->polygons[p].corners[c].vertex);
            EXPECT_EQ(b->polygons[p].corners[c].colour, a->polygons[p].corners[c].colour);
            EXPECT_EQ(b->polygons[p].corners[c].uv, a->polygons[p].corners[c].uv);
        }
    }
    EXPECT_EQ(b->textureCount, 3);
    EXPECT_EQ(b->textures[1].used, 1);
    EXPECT_STREQ(b->textures[1].name, "なし.bmp");
    EXPECT_EQ(b->textures[2].used, 0);
    EXPECT_EQ(b->groupCount, 2);
    EXPECT_STREQ(b->groups[1].name, "腕");
    EXPECT_EQ(b->groups[1].texture, 1);
    EXPECT_EQ(b->groups[1].uvKind, 5);
    EXPECT_EQ(b->groups[1].uvOffsetU, 0.5f);
    // Group 0 was never given a display value, so this is the default of a new model coming
    // through the file.
    EXPECT_EQ(b->groups[0].display, 4);
    EXPECT_EQ(b->vertexColourFlag, 1);
    EXPECT_EQ(b->setting1, 7);
    EXPECT_EQ(b->setting2, 2.5f);
    EXPECT_EQ(b->motionCount, 3);
    EXPECT_EQ(b->motions[1].used, 0);
    EXPECT_STREQ(b->motions[2].name, "歩く");
    EXPECT_EQ(b->motions[2].length, 33);
    ASSERT_EQ(b->boneCount, 3);
    EXPECT_EQ(b->bones[2].parent, 1);
    // The sample sets no bone names, so this is the default name surviving the round trip.
    EXPECT_STREQ(b->bones[1].name, "ボーン_01");
    EXPECT_EQ(b->bones[1].restAngle, 15);
    EXPECT_EQ(b->bones[2].restScaleY, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Covers each pair of bone and motion, the unused motion 1 included. The count is
            // asserted first since it sets the length compared; a count of 0 compares no bytes.
            const MODEL2_KEYLIST& x = a->bones[j].keyTable[i];
            const MODEL2_KEYLIST& y = b->bones[j].keyTable[i];
            ASSERT_EQ(x.count, y.count);
            EXPECT_EQ(std::memcmp(x.keys.data(), y.keys.data(), sizeof(MODEL2_KEY) * (size_t)x.count), 0);
        }
    // Every corner takes 20 bytes: the file is the same again when the loaded model is saved.
    std::vector<uint8_t> first, second;
    ASSERT_TRUE(Bin_FileRead(path.c_str(), &first));
    // Saving from slot 5 writes what the loader understood, so a field lost in reading makes the
    // second file differ from the first.
    ASSERT_EQ(Model2_Save(5, Path("again.zqb").c_str()), 1);
    ASSERT_TRUE(Bin_FileRead(Path("again.zqb").c_str(), &second));
    EXPECT_EQ(first, second);
    // Magic, version, three 16-bit counts, then vertices, colours, uvs and weights: 3 + 4 + 6 + 40
    // + 32 + 40 + 60 = 185, the offset of the polygon count.
    size_t polygons = 3 + 4 + 6 + 5 * 8 + 2 * 16 + 5 * 8 + 5 * 12;
    EXPECT_EQ(first[polygons], 2);
    // Two bytes of polygon count and four of polygon type come before the corner count, which puts
    // it at 185 + 6 = 191.
    EXPECT_EQ(first[polygons + 2 + 4], 4);
    // The first polygon takes 4 + 1 + 4 * 20 + 4 = 89 bytes after the 2-byte count, so the second
    // starts at 185 + 2 + 89 = 276. Its corner count is at 280, and the texture count follows at
    // 345.
    size_t secondPolygon = polygons + 2 + 4 + 1 + 4 * 20 + 4;
    EXPECT_EQ(first[secondPolygon + 4], 3);
    EXPECT_EQ(first[secondPolygon + 4 + 1 + 3 * 20 + 4], 3);   // then the texture count
    // Slot 9 holds no model. The next line fails for another reason: the folder in the path does
    // not exist.
    EXPECT_EQ(Model2_Save(9, Path("x.zqb").c_str()), 0);
    EXPECT_EQ(Model2_Save(0, Path("no/such/x.zqb").c_str()), 0);
}

// A file of the real layout: one vertex, no polygons, textures or groups, `bones` bones with parents.
std::vector<uint8_t> ZqbBytes(int version, int bone1 = 0, int bones = 1, int parent = 0, int corners = 3,
                              int motions = 1, int groups = 0) {
    // The bytes are written by hand, so the file can hold counts and indices that a model in
    // memory would not have. The defaults give a small file within the limits, and each argument
    // spoils one thing.
    BinWriter w;
    Bin_WriterInit(&w, 256);
    Bin_WBytes(&w, "ZQB", 3);
    Bin_WI32(&w, version);
    Bin_W16(&w, 1), Bin_W16(&w, 0), Bin_W16(&w, 0);
    Bin_WF32(&w, 1), Bin_WF32(&w, 2);
    Bin_W16(&w, (uint16_t)bone1), Bin_W16(&w, 0), Bin_WF32(&w, 1), Bin_WI32(&w, 1);
    // One polygon is written, with corners of 20 zero bytes each. As many corners follow as the
    // count byte says, so the five-corner file is refused for its count and not for missing data.
    Bin_W16(&w, 1);
    Bin_WI32(&w, 1);
    Bin_W8(&w, (uint8_t)corners);
    for (int c = 0; c < corners; ++c)
        for (int b = 0; b < 20; ++b) Bin_W8(&w, 0);
    Bin_WI32(&w, 0);
    Bin_W16(&w, 0);
    // Just the group count is written, with no group records behind it.
    Bin_WI32(&w, groups);
    for (int i = 0; i < 4; ++i) Bin_WI32(&w, 0);
    Bin_WI32(&w, motions);
    // At most two motion records are written whatever the count says, so the file with 101 motions
    // is shorter than it claims. An unused motion is a single zero.
    for (int i = 0; i < motions && i < 2; ++i) Bin_WI32(&w, 0);
    Bin_WI32(&w, bones);
    // At most three bones are written. Bone 0 has parent 0 and the others share the given parent,
    // so parent 2 with three bones gives bone 1 a parent that comes after it.
    for (int j = 0; j < bones && j < 3; ++j) {
        Bin_WStringRaw(&w, "b", 1);
        Bin_WI32(&w, j == 0 ? 0 : parent);
        for (int i = 0; i < 5; ++i) Bin_WF32(&w, 0);
        for (int i = 0; i < motions && i < 2; ++i) Bin_WI32(&w, 0);
    }
    // The bytes are copied out before the writer frees its buffer.
    std::vector<uint8_t> out(w.data, w.data + w.size);
    Bin_WriterFree(&w);
    return out;
}

TEST_F(Model2Test, RefusedAndBrokenFilesKeepTheSlot) {
    // The two temporaries hold the same bytes and both live until the end of the full expression,
    // so the pointer from one and the size from the other agree.
    ASSERT_TRUE(Bin_FileWriteAtomic(Path("ok.zqb").c_str(), ZqbBytes(2004020, 0, 2).data(), ZqbBytes(2004020, 0, 2).size()));
    ASSERT_EQ(Model2_Load(0, Path("ok.zqb").c_str()), 1);
    // Both the address and the bone count of 2 are checked after each refused load, so a replaced
    // model and one overwritten in place would both be noticed.
    MODEL2_DATA* kept = Model2_Get(0);
    EXPECT_EQ(kept->boneCount, 2);
    std::vector<uint8_t> magic = ZqbBytes(2004000);
    magic[0] = 'X';
    std::vector<uint8_t> good = ZqbBytes(2004000);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const char* broken = "ZQB形式のファイルが壊れている";
    // Most values lie one step outside a limit: versions 2003999 and 2004021 around the range
    // 2004000 to 2004020, bone index 128, 129 bones, 101 motions. The truncated file keeps one
    // byte of its final 4-byte key count.
    std::vector<Case> cases = {
        {"older version", ZqbBytes(2003999), "ZQB形式のバージョンが古いので\n読み込むことができません。\n\n"},
        {"newer version", ZqbBytes(2004021),
         "ZQB形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n"},
        {"another magic", magic, "は、ZQB形式ではありません。"},
        {"no version", {'Z', 'Q', 'B'}, broken},
        {"weight bone 128", ZqbBytes(2004000, 128), broken},
        {"129 bones", ZqbBytes(2004000, 0, 129), broken},
        {"parent after the bone", ZqbBytes(2004000, 0, 3, 2), broken},
        {"negative parent", ZqbBytes(2004000, 0, 2, -1), broken},
        {"five corners", ZqbBytes(2004000, 0, 1, 0, 5), broken},
        {"101 motions", ZqbBytes(2004000, 0, 1, 0, 3, 101), broken},
        {"257 groups", ZqbBytes(2004000, 0, 1, 0, 3, 1, 257), broken},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 3), broken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Bin_FileWriteAtomic(Path("bad.zqb").c_str(), c.bytes.data(), c.bytes.size()));
        // Without this, a message from the case before could satisfy the checks below.
        g_reports.clear();
        EXPECT_EQ(Model2_Load(0, Path("bad.zqb").c_str()), 0);
        EXPECT_TRUE(Reported(c.message));
        EXPECT_TRUE(Reported("bad.zqb"));
        EXPECT_EQ(Model2_Get(0), kept);
        EXPECT_EQ(kept->boneCount, 2);
    }
    g_reports.clear();
    EXPECT_EQ(Model2_Load(0, ""), 0);
    EXPECT_TRUE(Reported("ファイル名が指定されていません。"));
    EXPECT_EQ(Model2_Load(0, Path("missing.zqb").c_str()), 0);
    // The file itself loads into slot 0, so the refusal comes from the slot number.
    EXPECT_EQ(Model2_Load(32, Path("ok.zqb").c_str()), 0);
    // A version between the two known ones keeps the slot's model, and fails on an empty slot.
    std::vector<uint8_t> mid = ZqbBytes(2004010, 0, 5);
    // The file has five bones. A kept count of 2 after a return of 1 shows that its contents did
    // not replace the model.
    ASSERT_TRUE(Bin_FileWriteAtomic(Path("mid.zqb").c_str(), mid.data(), mid.size()));
    EXPECT_EQ(Model2_Load(0, Path("mid.zqb").c_str()), 1);
    EXPECT_EQ(Model2_Get(0), kept);
    EXPECT_EQ(kept->boneCount, 2);
    EXPECT_EQ(Model2_Load(3, Path("mid.zqb").c_str()), 0);
    EXPECT_EQ(Model2_Get(3), nullptr);
}

TEST_F(Model2Test, AVertexFollowsTwoBonesByItsWeight) {
    Model2_New(2);
    Model2Active[2] = 1;
    MODEL2_DATA* m = Model2_Get(2);
    m->boneCount = 3;
    m->bones[1].restX = 10;
    m->bones[2].restX = 20;
    // A key is frame, x, y, angle and the two scales. Bone 1 moves 5 along x and bone 2 moves 10
    // along y, so each bone's part can be told apart in the result.
    KeysSet(m, 1, 0, {{0, 5, 0, 0, 1, 1}});
    KeysSet(m, 2, 0, {{0, 0, 10, 0, 1, 1}});
    Model2_ArraysReserve(m, 4, 0, 0, 0);
    m->vertexCount = 4;
    // The four vertices share one point, so any difference between them comes from their bones and
    // weights.
    for (int v = 0; v < 4; ++v) m->vertices[v] = {12, 0};
    m->weights[0] = {1, 2, 0.25f, 1};
    m->weights[1] = {1, 2, 1.0f, 1};
    m->weights[2] = {1, 2, 0.0f, 1};
    m->weights[3] = {2, 1, 0.5f, 1};
    m->frame = 17;   // one key per bone: that pose at every frame
    Model2_Update();
    // First bone: (12 - 10) + (10 + 5) = (17, 0); second: (12 - 20) + (20, 10) = (12, 10).
    EXPECT_FLOAT_EQ(m->skinned[0].x, 0.25f * 17 + 0.75f * 12);
    EXPECT_FLOAT_EQ(m->skinned[0].y, 0.75f * 10);
    EXPECT_FLOAT_EQ(m->skinned[1].x, 17);
    EXPECT_FLOAT_EQ(m->skinned[1].y, 0);
    // A share of 0 gives the first bone's 17 and not the second bone's 12: zero counts as bound
    // wholly to the first bone.
    EXPECT_FLOAT_EQ(m->skinned[2].x, 17);
    // The same two bones in the other order at one half each: 0.5 * 12 + 0.5 * 17 = 14.5, and y is
    // 0.5 * 10 = 5.
    EXPECT_FLOAT_EQ(m->skinned[3].x, 14.5f);
    EXPECT_FLOAT_EQ(m->skinned[3].y, 5);
    // The rest position leaves the keys out, so y movement from bone 2's key does not enter. The
    // posed one adds the key: 20 + 1 = 21 and 10.
    Vec3 rest = Model2_BonePosRest(2, 2, Vec3{0, 0, 0});
    EXPECT_FLOAT_EQ(rest.x, 20);
    Vec3 now = Model2_BonePos(2, 2, Vec3{1, 0, 0});
    EXPECT_FLOAT_EQ(now.x, 21);
    EXPECT_FLOAT_EQ(now.y, 10);
    // A child follows its parent, and a quarter turn moves the offset off the axis.
    m->bones[2].parent = 1;
    KeysSet(m, 1, 0, {{0, 0, 0, 90, 1, 1}});
    KeysSet(m, 2, 0, {{0, 0, 0, 0, 1, 1}});
    Model2_Update();
    // The vertex is 2 to the right of bone 1's rest point at x 10, so a quarter turn puts it 2
    // above or below that point. The direction of the turn is left open by fabs.
    EXPECT_NEAR(m->skinned[1].x, 10, 1e-4);
    EXPECT_NEAR(std::fabs(m->skinned[1].y), 2, 1e-4);
    Vec3 child = Model2_BonePos(2, 2, Vec3{0, 0, 0});
    // With a parent, bone 2's rest x of 20 counts from bone 1, so the turn swings it to 20 above
    // or below x 10.
    EXPECT_NEAR(child.x, 10, 1e-4);
    EXPECT_NEAR(std::fabs(child.y), 20, 1e-4);
    // Stopped object updates leave the pose alone; an inactive slot is not skinned.
    float before = m->skinned[1].y;
    // With this unturned key a skinning pass would bring y back to 0, so an unchanged value near 2
    // in size proves that none ran.
    KeysSet(m, 1, 0, {{0, 0, 0, 0, 1, 1}});
    ObjectUpdateStopSet(1);
    Model2_Update();
    EXPECT_EQ(m->skinned[1].y, before);
    // Updates are allowed again before the slot is switched off, so the second check depends on
    // the active flag alone. The stop flag is global and must not stay set for later tests.
    ObjectUpdateStopSet(0);
    Model2Active[2] = 0;
    Model2_Update();
    EXPECT_EQ(m->skinned[1].y, before);
}

TEST_F(Model2Test, KeysWrapOverTheMotionAndTheStepLoops) {
    Model2_New(0);
    MODEL2_DATA* m = Model2_Get(0);
    KeysSet(m, 1, 0, {{10, 0, 0, 0, 1, 1}, {50, 40, 0, 0, 1, 1}});
    struct Case { int frame, key; float fraction; };
    // The motion has 60 frames, so the gap from key 50 round to key 10 is 20. Frame 55 is 5 / 20 =
    // 0.25 into it and frame 5 is 15 / 20 = 0.75; frame 30 is 20 / 40 between the keys.
    for (Case c : {Case{55, 1, 0.25f}, Case{5, 1, 0.75f}, Case{30, 0, 0.5f}}) {
        m->frame = c.frame;
        Model2_KeyFind(0);
        EXPECT_EQ(m->bones[1].keyIndex, c.key) << c.frame;
        EXPECT_FLOAT_EQ(m->bones[1].fraction, c.fraction) << c.frame;
    }
    Model2_KeyInterpolate(0, 1, 0, 0.0f);
    EXPECT_EQ(m->bones[1].x, 0);
    Model2_KeyInterpolate(0, 1, 0, 1.0f);
    EXPECT_FLOAT_EQ(m->bones[1].x, 40);
    KeysSet(m, 1, 0, {});
    Model2_KeyInterpolate(0, 1, 0, 0.5f);
    // With no keys the scale falls back to 1, not 0, which would collapse the bone's vertices to a
    // point.
    EXPECT_EQ(m->bones[1].scaleX, 1);
    // The step wraps at the motion's length, even in a slot that is not active.
    m->motions[0].length = 10;
    m->frame = 9;
    Model2_AnimationStep();
    EXPECT_EQ(m->frame, 0);
    Model2_AnimationStep();
    EXPECT_EQ(m->frame, 1);
}

TEST_F(Model2Test, ADrawnModelShowsItsGroupsColoursAndWeightView) {
    Model2_New(0);
    Model2Active[0] = 1;
    MODEL2_DATA* m = Model2_Get(0);
    Model2_ArraysReserve(m, 8, 0, 0, 3);
    m->vertexCount = 8;
    // Two rectangles of 40 by 20, the second 100 to the right, so one pixel inside each tells them
    // apart.
    const float xy[8][2] = {{0, 0}, {40, 0}, {40, 20}, {0, 20}, {100, 0}, {140, 0}, {140, 20}, {100, 20}};
    for (int v = 0; v < 8; ++v) {
        m->vertices[v] = {xy[v][0], xy[v][1]};
        // The first rectangle is bound to bone 1 and the second to bone 0, which the weight view
        // at the end relies on.
        m->weights[v] = {(uint16_t)(v < 4 ? 1 : 0), 0, 1.0f, 1};
    }
    m->polygonCount = 3;
    m->polygons[0] = MODEL2_POLYGON{1, 4, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0, 0, 0};
    m->polygons[1] = MODEL2_POLYGON{1, 4, {{4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}}, 1, 0, 0};
    // Type 2 over the second rectangle, in green group 0. If it were drawn, the pixel there would
    // not stay blue, nor turn black once group 1 is hidden.
    m->polygons[2] = MODEL2_POLYGON{2, 4, {{4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}}, 0, 0, 0};
    m->groupCount = 2;
    m->groups[0].red = 0, m->groups[0].green = 255, m->groups[0].blue = 0;
    m->groups[1].red = 0, m->groups[1].green = 0, m->groups[1].blue = 255;
    // Group green 255 scaled by 127.5 / 255 gives 127, or 0x7F. Blue keeps its full value.
    m->colour[1] = 127.5f;   // halves green
    Model2_PositionSet(m, 200, 100);
    Model2_Update();
    Frame();
    // With the model at (200, 100) this pixel is the model point (20, 10), the middle of the first
    // rectangle; x 320 is the middle of the second.
    EXPECT_EQ(Pixel(220, 110), 0x007F00u);
    EXPECT_EQ(Pixel(320, 110), 0x0000FFu);
    int x0, y0, x1, y1;
    ASSERT_TRUE(Box(0, &x0, &y0, &x1, &y1));
    EXPECT_NEAR(x0, 200, 1);
    EXPECT_NEAR(y0, 100, 1);
    // The right edge is at 200 + 140 = 340, so the last covered column is 339; the last row is 119
    // in the same way.
    EXPECT_NEAR(x1, 339, 1);
    EXPECT_NEAR(y1, 119, 1);
    // Display 0 hides a group; polygons of another type are never drawn.
    m->groups[1].display = 0;
    Frame();
    EXPECT_EQ(Pixel(320, 110), 0u);
    // Weight view: vertices bound first to the selected bone red, the others grey.
    m->groups[1].display = 4;
    m->viewMode = 3;
    ModelEdit_SelectedBone = 1;
    Frame();
    EXPECT_EQ(Pixel(220, 110), 0xFF0000u);
    EXPECT_EQ(Pixel(320, 110), 0xC8C8C8u);
    Model2Active[0] = 0;
    Frame();
    EXPECT_EQ(Pixel(220, 110), 0u);
}

}  // namespace
