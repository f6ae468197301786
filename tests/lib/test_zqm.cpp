// ZQM motion lists: save and load back, the growth and renaming of the motion list, refused and broken
// files (the model unchanged), and the motion data copy from another model file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/model/model3.h"
#include "lib/model/zqm_file.h"
#include "lib/model/zqp_file.h"
#include "platform/win/win.h"
#include "tests/lib/test_app.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// Report is handed to the sink as a plain function with no object of its own, so the lines it
// collects live at namespace scope and SetUp clears them for each test.
std::vector<std::string> g_reports;
void Report(const char* line) { g_reports.emplace_back(line); }
// Matches the text as a substring of a single collected report; text spread over two reports is
// not found.
bool Reported(const std::string& text) {
    for (auto& l : g_reports)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// The model table outlives a single test, so it is released both before and after each one. Every
// test also gets its own directory and an empty report list.
class ZqmTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        Model3_AllRelease();
        ZQ.StudioFlag = 0;
        // mkdtemp writes the final name over the X characters, so the template must be a writable
        // array and not a string literal.
        char tmpl[] = "/tmp/zqm_test_XXXXXX";
        dir = mkdtemp(tmpl);
        g_reports.clear();
        Win_ReportSinkSet(Report);
    }
    void TearDown() override {
        // The sink goes first, so nothing reported during the release is collected.
        Win_ReportSinkSet(nullptr);
        Model3_AllRelease();
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string Path(const char* name) { return dir + "/" + name; }
};

// The count is set first because the loop writes into entries that must already exist. Only name
// and length are filled; a name too long for its field is cut by snprintf, which still ends it
// with a zero.
void MotionsSet(Model3* m, const std::vector<std::pair<const char*, int>>& motions) {
    Model3_MotionCountSet(m, (int)motions.size());
    for (size_t i = 0; i < motions.size(); ++i) {
        std::snprintf(m->motions[i].name, sizeof m->motions[i].name, "%s", motions[i].first);
        m->motions[i].length = motions[i].second;
    }
}

// A failed ASSERT returns from this helper only: the calling test is marked as failed but keeps
// running.
void FileWrite(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(Bin_FileWriteAtomic(path.c_str(), bytes.data(), bytes.size()));
}

// A hand-made file: version, motion 0 length, values, motions, sound names.
std::vector<uint8_t> ZqmBytes(int version, const std::vector<std::pair<std::string, int>>& motions,
                              const std::vector<std::string>& sounds, bool declare = false, int declaredMotions = 0) {
    // Offsets in the result: magic 0, version 3, length of motion 0 at 7, three values from 11 to
    // 22, motion count 23, first motion 27. The truncation cases further down depend on these
    // numbers.
    BinWriter w;
    Bin_WriterInit(&w, 256);
    Bin_WBytes(&w, "ZQM", 3);
    Bin_WI32(&w, version);
    // The length of motion 0 is stored here as well as in its own entry; 60 fills the field when
    // there are no motions.
    Bin_WI32(&w, motions.empty() ? 60 : motions[0].second);
    Bin_WI32(&w, 7);
    Bin_WI32(&w, 8);
    Bin_WI32(&w, 9);
    // With declare set, the count says declaredMotions however many entries follow. This is how a
    // test gets a count that the data does not back up.
    Bin_WI32(&w, declare ? declaredMotions : (int)motions.size());
    for (auto& mo : motions) {
        Bin_WI32(&w, 1);
        Bin_WStringRaw(&w, mo.first.c_str(), (int)mo.first.size());
        Bin_WI32(&w, mo.second);
    }
    Bin_WI32(&w, (int)sounds.size());
    for (auto& s : sounds) Bin_WStringRaw(&w, s.c_str(), (int)s.size());
    // Copied out before the writer is freed, since the vector must not depend on the writer's
    // buffer.
    std::vector<uint8_t> out(w.data, w.data + w.size);
    Bin_WriterFree(&w);
    return out;
}

}  // namespace

// The list goes into a model that already has other names and lengths and is then saved again.
// Equal bytes at the end show that all stored content came across and nothing of the target's old
// list got into the file.
TEST_F(ZqmTest, SaveThenLoadRestoresTheMotionListAndSoundNames) {
    Model3* src = Model3_Get(Model3_Create());
    MotionsSet(src, {{"待機", 60}, {"構える", 40}, {"走る", 30}});
    src->motionListValues[0] = 4;
    src->motionListValues[1] = 5;
    src->motionListValues[2] = 6;
    src->soundNameCount = 3;
    std::strcpy(src->soundNames[1], "足音");
    std::strcpy(src->soundNames[2], "剣");
    std::string path = Path("list.zqm");
    ASSERT_EQ(ZQM_Save(src->id, path.c_str()), 1);
    FuzzSeedKeep(path, "zqm");

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Bin_FileRead(path.c_str(), &bytes));
    // 27 bytes are the fixed header: 3 magic, 4 version, 4 length, 12 for three values, 4 motion
    // count.
    ASSERT_GE(bytes.size(), 27u);
    EXPECT_EQ(std::memcmp(bytes.data(), "ZQM", 3), 0);
    BinReader r;
    Bin_ReaderInit(&r, bytes.data() + 3, bytes.size() - 3);
    EXPECT_EQ(Bin_I32(&r), kZqmVersion);
    EXPECT_EQ(Bin_I32(&r), 60);
    // Steps over the three motionListValues, which are checked on the loaded model instead.
    Bin_Skip(&r, 12);
    EXPECT_EQ(Bin_I32(&r), 3);
    EXPECT_EQ(Bin_I32(&r), 1);
    EXPECT_EQ(Bin_I32(&r), 4);  // "待機" is 4 bytes in CP932

    // The target's old names are longer and its motions have keys and flags of their own.
    Model3* dst = Model3_Get(Model3_Create());
    MotionsSet(dst, {{"ずっと長いモーションの名前です", 5}, {"もう一つの長い名前のモーション", 6}, {"三つ目", 7}});
    // Loop flag and next motion are not part of this format, so both are set away from their
    // defaults (1 and -1) and must still be there after the load.
    dst->motions[1].loop = 0;
    dst->motions[2].nextMotion = 1;
    dst->motion = 2;
    dst->frame = 12;
    ASSERT_EQ(ZQM_Load(dst->id, path.c_str()), 1);
    ASSERT_EQ(dst->motionCount, 3);
    EXPECT_STREQ(dst->motions[0].name, "待機");
    EXPECT_STREQ(dst->motions[1].name, "構える");
    EXPECT_STREQ(dst->motions[2].name, "走る");
    // A string compare stops at the first zero and would miss the tail of the longer old name, so
    // the rest of the field is checked byte by byte.
    for (size_t i = std::strlen("構える"); i < sizeof dst->motions[1].name; ++i) ASSERT_EQ(dst->motions[1].name[i], 0);
    EXPECT_EQ(dst->motions[0].length, 60);
    EXPECT_EQ(dst->motions[1].length, 40);
    EXPECT_EQ(dst->motions[2].length, 30);
    EXPECT_EQ(dst->motionListValues[0], 4);
    EXPECT_EQ(dst->motionListValues[2], 6);
    EXPECT_EQ(dst->soundNameCount, 3);
    EXPECT_STREQ(dst->soundNames[1], "足音");
    EXPECT_STREQ(dst->soundNames[2], "剣");
    EXPECT_EQ(dst->motions[1].loop, 0);
    EXPECT_EQ(dst->motions[2].nextMotion, 1);
    EXPECT_EQ(dst->motion, 2);
    EXPECT_EQ(dst->frame, 12);
    EXPECT_EQ(ZQM_Save(dst->id, Path("again.zqm").c_str()), 1);
    std::vector<uint8_t> again;
    ASSERT_TRUE(Bin_FileRead(Path("again.zqm").c_str(), &again));
    EXPECT_EQ(again, bytes);
}

// It is the motions array that only grows. motionCount follows the file in both directions, and
// surplus entries stay in the array.
TEST_F(ZqmTest, TheMotionListGrowsButNeverShrinks) {
    std::string five = Path("five.zqm"), one = Path("one.zqm");
    FileWrite(five, ZqmBytes(kZqmVersion, {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}}, {"none"}));
    FileWrite(one, ZqmBytes(kZqmVersion, {{"only", 9}}, {"none"}));
    Model3* m = Model3_Get(Model3_Create());
    MotionsSet(m, {{"x", 10}, {"y", 20}});
    // Marks a track of a motion that exists before the load; growing the array must carry it
    // along.
    m->motions[1].tracks[4].keyCount = 2;
    ASSERT_EQ(ZQM_Load(m->id, five.c_str()), 1);
    EXPECT_EQ(m->motionCount, 5);
    ASSERT_EQ(m->motions.size(), 5u);
    EXPECT_STREQ(m->motions[4].name, "e");
    // Motions 2 to 4 are new here and must arrive with defaults: looping, no next motion, empty
    // tracks.
    EXPECT_EQ(m->motions[4].loop, 1);
    EXPECT_EQ(m->motions[4].nextMotion, -1);
    EXPECT_EQ(m->motions[4].tracks[0].keyCount, 0);
    EXPECT_EQ(m->motions[1].tracks[4].keyCount, 2);
    EXPECT_EQ(m->motionListValues[1], 8);

    Model3* four = Model3_Get(Model3_Create());
    MotionsSet(four, {{"p", 1}, {"q", 2}, {"r", 3}, {"s", 4}});
    ASSERT_EQ(ZQM_Load(four->id, one.c_str()), 1);
    // The file holds one motion, so the count drops from 4 to 1 while the array keeps its size and
    // entry 1 is still "q".
    EXPECT_EQ(four->motionCount, 1);
    EXPECT_EQ(four->motions.size(), 4u);
    EXPECT_STREQ(four->motions[0].name, "only");
    EXPECT_EQ(four->motions[0].length, 9);
    EXPECT_STREQ(four->motions[1].name, "q");
}

// One model takes all the bad files in turn, so a change made by any case also shows in the cases
// after it.
TEST_F(ZqmTest, RefusedAndBrokenFilesLeaveTheModelUnchanged) {
    std::vector<uint8_t> good = ZqmBytes(kZqmVersion, {{"walk", 30}, {"run", 20}}, {"none", "step"});
    std::vector<uint8_t> wrongMagic = good;
    // Turns the magic into the one that ZQP files start with.
    wrongMagic[2] = 'P';
    std::vector<uint8_t> longName = ZqmBytes(kZqmVersion, {{std::string(256, 'n'), 30}}, {});
    std::vector<std::string> sounds(101, "s");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // The two version cases sit directly below and above the accepted version. The count cases
    // declare 100000 motions with one present, and -5 with none.
    std::vector<Case> cases = {
        {"older version", ZqmBytes(2002039, {{"walk", 30}}, {}), "ZQM形式のバージョンが古いので"},
        {"newer version", ZqmBytes(2002041, {{"walk", 30}}, {}), "ZQM形式のバージョンが新しいので"},
        {"another magic", wrongMagic, "は、ZQM形式ではありません。"},
        {"shorter than the magic", {'Z', 'Q'}, "は、ZQM形式ではありません。"},
        {"no version", {'Z', 'Q', 'M', 0x78}, "ZQM形式のファイルが壊れている"},
        {"motion count past the end", ZqmBytes(kZqmVersion, {{"walk", 30}}, {}, true, 100000), "ZQM形式のファイルが壊れている"},
        {"negative motion count", ZqmBytes(kZqmVersion, {}, {}, true, -5), "ZQM形式のファイルが壊れている"},
        {"name of 256 bytes", longName, "ZQM形式のファイルが壊れている"},
        {"101 sound names", ZqmBytes(kZqmVersion, {{"walk", 30}}, sounds), "ZQM形式のファイルが壊れている"},
    };
    // Every cut of the good file after the version is a truncation.
    for (size_t cut : {8u, 23u, 27u, 33u, (unsigned)good.size() - 1}) {
        // Cut 8 ends inside the length field, 23 before the motion count, 27 before the first
        // motion, 33 inside the first name's length. The whole file has 78 bytes, so the last cut
        // drops one byte of "step".
        Case c = {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + (long)cut), "ZQM形式のファイルが壊れている"};
        cases.push_back(c);
    }
    Model3* m = Model3_Get(Model3_Create());
    MotionsSet(m, {{"keep", 11}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " (" + std::to_string(c.bytes.size()) + " bytes)");
        std::string path = Path("bad.zqm");
        FileWrite(path, c.bytes);
        // Cleared for each case, or a message from an earlier case could satisfy the checks below.
        g_reports.clear();
        EXPECT_EQ(ZQM_Load(m->id, path.c_str()), 0);
        EXPECT_TRUE(Reported(c.message));
        EXPECT_TRUE(Reported(path));
        EXPECT_EQ(m->motionCount, 1);
        EXPECT_STREQ(m->motions[0].name, "keep");
        EXPECT_EQ(m->motions[0].length, 11);
        // 1 is the value of a new model; the bad files carry 7 in this place.
        EXPECT_EQ(m->motionListValues[0], 1);
        EXPECT_EQ(m->soundNameCount, 1);
    }
    g_reports.clear();
    EXPECT_EQ(ZQM_Load(m->id, ""), 0);
    EXPECT_TRUE(Reported("ファイル名が指定されていません。"));
    EXPECT_EQ(ZQM_Load(m->id, Path("missing.zqm").c_str()), 0);
    EXPECT_EQ(ZQM_Read(m->id, Path("missing.zqm").c_str()), 0);
    // A save that cannot create its file writes nothing.
    EXPECT_EQ(ZQM_Save(m->id, Path("no/such/folder/x.zqm").c_str()), 0);
    // The first folder of the path is absent too, so the save does not create parent folders.
    EXPECT_FALSE(std::filesystem::exists(Path("no")));
}

namespace {

class ZqmTransferTest : public LibTest {};

}  // namespace

TEST_F(ZqmTransferTest, MotionDataCopyTakesSkeletonMotionsAndNearestSkins) {
    // Source: three bones, two motions with keys, three vertices with their own bindings.
    Model3* s = Model3_Get(Model3_Create());
    Model3_VertexArraysReserve(s, 3);
    s->vertexCount = 3;
    const Vec3 positions[3] = {{0, 0, 0}, {2, 0, 0}, {10, 0, 0}};
    for (int v = 0; v < 3; ++v) {
        s->positions[v] = positions[v];
        // Gives bone1 = 1, 2, 2, bone2 = 0, 1, 2 and weight = 0.5, 0.6, 0.7 for the three
        // vertices, so weight and bone2 tell which source vertex was copied.
        s->skin[v] = {(uint8_t)(v + 1 > 2 ? 2 : v + 1), (uint8_t)v, 0.5f + 0.1f * (float)v, 0};
    }
    MotionsSet(s, {{"stand", 20}, {"jump", 15}});
    s->motions[1].loop = 0;
    s->boneCount = 3;
    for (int b = 0; b < 3; ++b) {
        MODEL3_BONE& bone = s->bones[b];
        std::snprintf(bone.name, sizeof bone.name, "src%d", b);
        // A chain: bone 0 is its own parent, bone 1 hangs on 0 and bone 2 on 1.
        bone.parent = b == 2 ? 1 : 0;
        bone.position = {(float)b, 1, 0};
        Model3_BoneMotionReserve(&bone, 2);
        for (int i = 0; i < 2; ++i) {
            // Motion i gets i + 1 keys at frames 5 * k + b. Bone 2 thus has frames 2 and 7 in
            // motion 1.
            Model3_KeyCountSet(&bone.keysPerMotion[i], i + 1);
            for (int k = 0; k <= i; ++k) bone.keysPerMotion[i].keys[k].frame = 5 * k + b;
        }
    }
    std::string path = folder + "/source.zqp";
    ASSERT_TRUE(ZQP_Save(s, path.c_str()));

    // Target: vertex 0 lies at distance 1 from source vertices 0 and 1 (the first wins); vertex 1 nears 2.
    Model3* t = Model3_Get(Model3_Create());
    Model3_VertexArraysReserve(t, 2);
    t->vertexCount = 2;
    t->positions[0] = {1, 0, 0};
    t->positions[1] = {9, 0, 0};
    // Differs from every source binding in weight and autoBind, so a vertex that was not copied
    // stands out.
    t->skin[0] = t->skin[1] = {0, 0, 1.0f, 1};
    int tid = t->id;
    Model3_WeightTransfer(tid, path.c_str());
    // Fetched again by id, so the checks do not rely on the pointer from before the transfer.
    t = Model3_Get(tid);
    ASSERT_NE(t, nullptr);
    // Source vertex 1 is just as near but would give bone 2 and weight 0.6.
    EXPECT_EQ(t->skin[0].bone1, 1);
    EXPECT_FLOAT_EQ(t->skin[0].weight, 0.5f);
    EXPECT_EQ(t->skin[0].autoBind, 0);
    EXPECT_EQ(t->skin[1].bone1, 2);
    EXPECT_EQ(t->skin[1].bone2, 2);
    EXPECT_FLOAT_EQ(t->skin[1].weight, 0.7f);
    EXPECT_EQ(t->motionCount, 2);
    EXPECT_STREQ(t->motions[1].name, "jump");
    EXPECT_EQ(t->motions[1].length, 15);
    EXPECT_EQ(t->motions[1].loop, 0);
    ASSERT_EQ(t->boneCount, 3);
    EXPECT_STREQ(t->bones[2].name, "src2");
    EXPECT_EQ(t->bones[2].parent, 1);
    EXPECT_FLOAT_EQ(t->bones[2].position.x, 2);
    ASSERT_GE(t->bones[2].keysPerMotion.size(), 2u);
    EXPECT_EQ(t->bones[2].keysPerMotion[1].keyCount, 2);
    EXPECT_EQ(t->bones[2].keysPerMotion[1].keys[1].frame, 7);
    EXPECT_GE(Model3Render_Get(tid)->poses.size(), 3u);
    // Only the target and the source's released slot were touched.
    int released = 0;
    // Adds up the release marks over the whole table and passes over ids that give no model.
    for (int id = 0; id < Model3_Count(); ++id)
        if (Model3* m = Model3_Get(id)) released += m->releaseRequested;
    EXPECT_EQ(released, 1);
    // A file that does not load changes nothing.
    Model3_WeightTransfer(tid, (folder + "/missing.zqp").c_str());
    EXPECT_EQ(Model3_Get(tid)->boneCount, 3);
}
