// 3D maps and map sets: a map built in code saved and loaded back equal, the older layouts, refused
// versions, a table of broken files that must fail without touching what is loaded, the pool's frees,
// and a map set placing two maps side by side.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/model/model3.h"
#include "lib/model/zqp_file.h"
#include "lib/scene/chara.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"
#include "platform/text/text.h"
#include "tests/lib/test_app.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// Message boxes alone are kept, so the size of the list is the number of boxes shown since the
// last clear.
std::vector<std::string> g_boxes;
void Sink(const char* line) {
    std::string s = line;
    // With a start position of 0, rfind can match just at the front of the line, which makes this
    // a prefix test. Other reports are dropped.
    if (s.rfind("MessageBox [", 0) == 0) g_boxes.push_back(s);
}

// Little-endian pieces of a hand-made file.
struct Bytes {
    // A std::string holds zero bytes like any others, so binary pieces can be appended and joined
    // freely.
    std::string s;
    // Adds no length in front, for tags and padding. Like the other pieces it returns the object,
    // so a file reads as one chain in the order of its bytes.
    Bytes& raw(const std::string& t) { s += t; return *this; }
    Bytes& i32(int32_t v) {
        // The shift binds tighter than the mask, so this takes byte i of the value, lowest first:
        // 2021000 (0x1ED688) gives 88 D6 1E 00.
        for (int i = 0; i < 4; ++i) s += (char)((uint32_t)v >> (8 * i) & 0xFF);
        return *this;
    }
    Bytes& u8(uint8_t v) { s += (char)v; return *this; }
    Bytes& f32(float f) {
        int32_t v;
        // Copies the bits instead of converting the number, so 1.0f is written as 00 00 80 3F.
        std::memcpy(&v, &f, 4);
        return i32(v);
    }
    Bytes& v3(float a, float b, float c) { return f32(a).f32(b).f32(c); }
    // Length in bytes, then the text without a terminator. An empty string is therefore four zero
    // bytes.
    Bytes& str(const std::string& t) { return i32((int32_t)t.size()).raw(t); }
};

void FileWrite(const std::string& path, const std::string& bytes) {
    // Binary mode keeps Windows from turning a 0A byte inside the data into 0D 0A.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string FileRead(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    // A missing file reads as an empty string, so callers that cut pieces out of the result check
    // its size first.
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// Replaces the rows, so an empty list removes the ones an Init call put there. The text is passed
// through "%s", which leaves percent signs alone and cuts a text too long for its field.
void RowSet(std::vector<MAP3_ROW>* rows, std::initializer_list<const char*> texts) {
    rows->clear();
    for (const char* t : texts) {
        MAP3_ROW r{};
        std::snprintf(r.text, sizeof r.text, "%s", t);
        rows->push_back(r);
    }
}

// Exact comparison is right here: the floats go through the file as bits, with no rounding on the
// way.
bool Eq(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Tests build a map in the pool, save it to the data folder and load it into a second record, so
// the original stays available for comparison. TearDown empties the set and map pools before the
// library goes down.
class Map3Test : public LibTest {
protected:
    std::string data;
    void SetUp() override {
        LibTest::SetUp();
        data = ZQ.DataFolder;
        g_boxes.clear();
        Win_ReportSinkSet(Sink);
    }
    void TearDown() override {
        // The sink goes first, so reports made while things are freed are not collected. Sets are
        // freed before maps, and since freeing a set leaves its maps, the maps need their own
        // call.
        Win_ReportSinkSet(nullptr);
        MapData_FreeAll();
        LibData.MapDataList.clear();
        Map3_FreeAll();
        LibTest::TearDown();
    }
    std::string Path(const std::string& name) { return data + "/" + name; }
    bool BoxShown(const std::string& text) {
        for (auto& b : g_boxes)
            if (b.find(text) != std::string::npos) return true;
        return false;
    }
    // A flat 20 x 20 square at height 0 saved as a ZQP file under the data folder.
    void GroundWrite(const std::string& name) {
        int id = Model3_Create();
        Model3* m = Model3_Get(id);
        // Room for the vertices must exist before the positions, normals and uvs below are written
        // by index.
        Model3_VertexArraysReserve(m, 4);
        m->vertexCount = 4;
        m->positions[0] = {-10, 0, -10};
        m->positions[1] = {-10, 0, 10};
        m->positions[2] = {10, 0, 10};
        m->positions[3] = {10, 0, -10};
        // One normal and one uv serve all four corners.
        m->normalCount = 1;
        m->normals[0] = {0, 1, 0};
        m->uvCount = 1;
        m->uvs[0] = {0, 0};
        Model3_PolygonReserve(m, 1);
        m->polygonCount = 1;
        m->polygons[0] = MODEL3_POLYGON{};
        m->polygons[0].cornerCount = 4;
        // The first number picks the corner's own vertex; the zeros leave the rest at the shared
        // first entries.
        for (int c = 0; c < 4; ++c) m->polygons[0].corners[c] = {c, 0, 0, 0, 0};
        m->groups.resize(1);
        Model3_GroupDefault(&m->groups[0]);
        m->groupCount = 1;
        ASSERT_TRUE(ZQP_Save(m, Path(name).c_str()));
        // The model goes back to the pool once it is on disk, so a later Model3_Get finds it
        // through a load.
        Model3_Release(id);
    }
    // A map of every kind of entry, built as an editor would.
    int SampleMake() {
        int index = Map3_Create();
        MAP3_DATA* m = Map3_Get(index);
        // The lower corner x, y, z comes first, then the upper one. Six different values make a
        // swapped pair visible.
        const float bounds[6] = {-50, -2, -40, 60, 30, 70};
        std::memcpy(m->bounds, bounds, sizeof bounds);
        m->boxCount = 2;
        // The values differ within each wall so that two exchanged fields can't compare equal. The
        // last one is the size.
        m->boxWalls[0] = {1, 1, 2, 3, 45, 6};
        m->boxWalls[1] = {0, -4, 0, 8, 0, 2.5f};
        m->circleCount = 1;
        m->circleWalls[0] = {1, 7, 0, -7, 3};
        // Just the name is stored. Saving and loading work without the file, and a test that wants
        // the model calls GroundWrite first.
        std::snprintf(m->mapModelFile, sizeof m->mapModelFile, "ground.zqp");
        m->extraFlags[3] = 1;
        std::snprintf(m->extraFiles[3], sizeof m->extraFiles[3], "extra3.zqp");
        m->extraFlags[5] = 7;   // a flag other than 1 keeps no file
        m->bases.resize(2);
        // Init fills in defaults, and the lines below change the fields that the round trip should
        // prove.
        for (auto& b : m->bases) Map3_BaseInit(&b);
        std::snprintf(m->bases[0].folder, 256, "Obj");
        std::snprintf(m->bases[0].file, 256, "rock.zqp");
        m->bases[0].collisionKind = 2;
        m->bases[0].angle = {10, 20, 30};
        m->bases[0].size = {1, 2, 3};
        RowSet(&m->bases[0].rows, {"hp=3", "岩"});
        std::snprintf(m->bases[1].folder, 256, "Obj");
        // No test writes this file, so base 1 is the case of a missing model.
        std::snprintf(m->bases[1].file, 256, "gone.zqp");
        m->bases[1].collisionKind = 1;
        m->places.resize(2);
        for (auto& p : m->places) Map3_PlaceInit(&p);
        m->places[0].base = 0;
        m->places[0].position = {5, 1, -5};
        m->places[0].rotation = {0, 90, 0};
        m->places[0].scale = {2, 2, 2};
        m->places[1].base = 1;
        m->places[1].visible = 0;
        // A place without rows, so that a row count of 0 goes through the file.
        RowSet(&m->places[1].rows, {});
        m->effects.resize(1);
        Map3_EffectInit(&m->effects[0]);
        m->effects[0].position = {1, 2, 3};
        std::snprintf(m->effects[0].folder, 256, "Effect");
        std::snprintf(m->effects[0].file, 256, "fire.zqe");
        m->events.resize(2);
        for (auto& e : m->events) Map3_EventInit(&e);
        std::snprintf(m->events[0].name, 256, "出口");
        m->events[0].position = {3, 0, 3};
        // The second row is empty text. It has to come back as a row and not be skipped.
        RowSet(&m->events[0].rows, {"stage=2", ""});
        m->events[1].enabled = 0;
        // The counts stand beside the vectors and are set by hand, so they must be changed
        // whenever the sizes above are.
        m->baseCount = 2;
        m->placeCount = 2;
        m->eventCount = 2;
        m->inUse = 1;
        return index;
    }
};

// Compares what the file stores and leaves out what a load creates, such as model and character
// ids. The ASSERTs on sizes leave this function before a loop could index past the shorter list,
// but they don't stop the calling test.
void ExpectSameContent(const MAP3_DATA& a, const MAP3_DATA& b) {
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a.bounds[i], b.bounds[i]);
    ASSERT_EQ(a.boxCount, b.boxCount);
    // The walls are compared as raw memory, so each byte of the record has to survive the round
    // trip.
    for (int i = 0; i < a.boxCount; ++i)
        EXPECT_EQ(0, std::memcmp(&a.boxWalls[i], &b.boxWalls[i], sizeof a.boxWalls[i]));
    ASSERT_EQ(a.circleCount, b.circleCount);
    for (int i = 0; i < a.circleCount; ++i)
        EXPECT_EQ(0, std::memcmp(&a.circleWalls[i], &b.circleWalls[i], sizeof a.circleWalls[i]));
    EXPECT_STREQ(a.mapModelFile, b.mapModelFile);
    for (int i = 0; i < kMap3ExtraMax; ++i) {
        EXPECT_EQ(a.extraFlags[i], b.extraFlags[i]);
        // The file keeps a name just for flag 1. Slot 5 of the sample map has flag 7, so its name
        // is no part of the content.
        if (a.extraFlags[i] == 1) EXPECT_STREQ(a.extraFiles[i], b.extraFiles[i]);
    }
    ASSERT_EQ(a.bases.size(), b.bases.size());
    // The loader has to keep the count in step with the vector; this is checked on the loaded
    // side.
    EXPECT_EQ(b.baseCount, (int)b.bases.size());
    for (size_t i = 0; i < a.bases.size(); ++i) {
        EXPECT_STREQ(a.bases[i].folder, b.bases[i].folder);
        EXPECT_STREQ(a.bases[i].file, b.bases[i].file);
        EXPECT_EQ(a.bases[i].collisionKind, b.bases[i].collisionKind);
        EXPECT_TRUE(Eq(a.bases[i].angle, b.bases[i].angle));
        EXPECT_TRUE(Eq(a.bases[i].size, b.bases[i].size));
        ASSERT_EQ(a.bases[i].rows.size(), b.bases[i].rows.size());
        for (size_t k = 0; k < a.bases[i].rows.size(); ++k)
            EXPECT_STREQ(a.bases[i].rows[k].text, b.bases[i].rows[k].text);
    }
    ASSERT_EQ(a.places.size(), b.places.size());
    for (size_t i = 0; i < a.places.size(); ++i) {
        EXPECT_EQ(a.places[i].base, b.places[i].base);
        EXPECT_EQ(a.places[i].visible, b.places[i].visible);
        EXPECT_TRUE(Eq(a.places[i].position, b.places[i].position));
        EXPECT_TRUE(Eq(a.places[i].rotation, b.places[i].rotation));
        EXPECT_TRUE(Eq(a.places[i].scale, b.places[i].scale));
        EXPECT_EQ(a.places[i].rows.size(), b.places[i].rows.size());
    }
    ASSERT_EQ(a.effects.size(), b.effects.size());
    for (size_t i = 0; i < a.effects.size(); ++i) {
        EXPECT_EQ(a.effects[i].enabled, b.effects[i].enabled);
        EXPECT_TRUE(Eq(a.effects[i].position, b.effects[i].position));
        EXPECT_TRUE(Eq(a.effects[i].scale, b.effects[i].scale));
        EXPECT_STREQ(a.effects[i].folder, b.effects[i].folder);
        EXPECT_STREQ(a.effects[i].file, b.effects[i].file);
    }
    ASSERT_EQ(a.events.size(), b.events.size());
    for (size_t i = 0; i < a.events.size(); ++i) {
        EXPECT_EQ(a.events[i].enabled, b.events[i].enabled);
        EXPECT_TRUE(Eq(a.events[i].position, b.events[i].position));
        EXPECT_TRUE(Eq(a.events[i].size, b.events[i].size));
        EXPECT_STREQ(a.events[i].name, b.events[i].name);
        ASSERT_EQ(a.events[i].rows.size(), b.events[i].rows.size());
        for (size_t k = 0; k < a.events[i].rows.size(); ++k)
            EXPECT_STREQ(a.events[i].rows[k].text, b.events[i].rows[k].text);
    }
}

TEST_F(Map3Test, MapBuiltInCodeSavesAndLoadsBackEqual) {
    GroundWrite("ground.zqp");
    // The folder has to exist before a model can be saved into it.
    std::filesystem::create_directories(Path("Obj"));
    GroundWrite("Obj/rock.zqp");
    int made = SampleMake();
    ASSERT_TRUE(Map3_Save(Map3_Get(made), Path("stage.Map3").c_str()));
    FuzzSeedKeep(Path("stage.Map3"), "map3");

    std::string bytes = FileRead(Path("stage.Map3"));
    // The pieces below start at byte 3, and substr throws when the start lies past the end.
    ASSERT_GE(bytes.size(), 7u);
    EXPECT_EQ(bytes.substr(0, 3), "MAP");
    // The tag has three bytes, so the version sits unaligned at offset 3.
    EXPECT_EQ(Bytes().i32(2021000).s, bytes.substr(3, 4));
    // Names are CP932 on disk.
    EXPECT_NE(bytes.find("\x8F\x6F\x8C\xFB"), std::string::npos);   // 出口
    // Nothing but the target is left beside it.
    int files = 0;
    // Counts names that begin with "stage", so a temporary file named after the target would raise
    // the count to 2.
    for (auto& e : std::filesystem::directory_iterator(data)) files += e.path().filename().string().find("stage") == 0;
    EXPECT_EQ(files, 1);

    // Saved under the full path, loaded by the bare name: the loader finds it in the data folder.
    int loaded = Map3_Load("stage.Map3");
    ASSERT_GE(loaded, 0);
    MAP3_DATA* m = Map3_Get(loaded);
    ASSERT_NE(m, nullptr);
    ExpectSameContent(*Map3_Get(made), *m);
    EXPECT_EQ(m->index, loaded);
    EXPECT_EQ(m->inUse, 1);
    EXPECT_EQ(m->collisionOn, 1);
    EXPECT_STREQ(m->name, "stage.Map3");
    // The background model and the found base model load; the missing one leaves its id and a log line.
    EXPECT_NE(Model3_Get(m->mapModel), nullptr);
    EXPECT_NE(Model3_Get(m->bases[0].model), nullptr);
    // The missing model leaves a negative id, and the load as a whole still succeeded.
    EXPECT_LT(m->bases[1].model, 0);
    bool logged = false;
    for (auto& l : testapp::LogLines()) logged |= l.find("*** Load Error ***") == 0 && l.find("gone.zqp") != std::string::npos;
    EXPECT_TRUE(logged);
    // Each place got a character object at its placement, showing its base's model.
    CHARA_OBJECT* c = Chara_Get(m->places[0].chara);
    ASSERT_NE(c, nullptr);
    // The place points at base 0, so its object must show the very model id which that base got.
    EXPECT_EQ(c->model, m->bases[0].model);
    EXPECT_TRUE(Eq(c->position, {5, 1, -5}));
    EXPECT_TRUE(Eq(c->angles, {0, 90, 0}));
    EXPECT_TRUE(Eq(c->scale, {2, 2, 2}));
    // Not in the studio: the invisible place starts hidden.
    EXPECT_EQ(Chara_Get(m->places[1].chara)->visible, 0);
    // No effect file: the instance stands without an effect.
    EXPECT_EQ(m->effects[0].effect, -1);
    // Neither the missing model nor the missing effect brought up a message box.
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(Map3Test, InvisiblePlacesStayVisibleInTheStudio) {
    int made = SampleMake();
    ASSERT_TRUE(Map3_Save(Map3_Get(made), Path("s.Map3").c_str()));
    // Set before the load, because the load decides whether the object of an invisible place is
    // shown.
    ZQ.StudioFlag = 1;
    int loaded = Map3_Load("s.Map3");
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(Chara_Get(Map3_Get(loaded)->places[1].chara)->visible, 1);
}

TEST_F(Map3Test, EffectEntriesPlayTheirOwnFilesLooping) {
    std::filesystem::create_directories(Path("Effect"));
    const char* files[3] = {"a.zqe", "b.zqe", "c.zqe"};
    for (int i = 0; i < 3; ++i) {
        EFFECT_DATA* e = Effect_DataGet(Effect_DataCreate());
        ASSERT_NE(e, nullptr);
        // The frame counts 10, 11 and 12 tell the files apart, so an entry that got its
        // neighbour's effect is noticed.
        e->frames = 10 + i;
        ASSERT_TRUE(ZQE_Save(e, Path("Effect").c_str(), files[i]));
    }
    // With the pool emptied, effect data found after the load must have come from the files.
    Effect_DataFreeAll();
    int made = Map3_Create();
    MAP3_DATA* m = Map3_Get(made);
    m->effects.resize(3);
    for (int i = 0; i < 3; ++i) {
        Map3_EffectInit(&m->effects[(size_t)i]);
        m->effects[(size_t)i].position = {(float)i, 2, 3};
        m->effects[(size_t)i].rotation = {0, 30, 0};
        std::snprintf(m->effects[(size_t)i].folder, 256, "Effect");
        std::snprintf(m->effects[(size_t)i].file, 256, "%s", files[i]);
    }
    ASSERT_TRUE(Map3_Save(m, Path("fx.Map3").c_str()));
    FuzzSeedKeep(Path("fx.Map3"), "map3");
    int loaded = Map3_Load("fx.Map3");
    ASSERT_GE(loaded, 0);
    m = Map3_Get(loaded);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const MAP3_EFFECT& entry = m->effects[(size_t)i];
        // This local hides the fixture's member of the same name, the data folder, until the end
        // of the loop body.
        EFFECT_DATA* data = Effect_DataGet(entry.effect);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->frames, 10 + i);
        EXPECT_EQ(data->loop, 1);
        EFFECT_INSTANCE* inst = Effect_InstanceGet(entry.instance);
        ASSERT_NE(inst, nullptr);
        // The instance has to play the data its own entry loaded; position and rotation below show
        // that it also stands where the entry says.
        EXPECT_EQ(inst->effect, entry.effect);
        EXPECT_EQ(inst->mode, EFFECT_MODE_WORLD);
        EXPECT_EQ(inst->position[0], (float)i);
        EXPECT_EQ(inst->rotation[1], 30);
    }
    // Entry 0 and 1, then 1 and 2, must have separate effect data.
    EXPECT_NE(m->effects[0].effect, m->effects[1].effect);
    EXPECT_NE(m->effects[1].effect, m->effects[2].effect);
    // The instances refer to effect data by id, so they are cleared before the data is freed.
    Effect_InstanceClearAll();
    Effect_DataFreeAll();
}

TEST_F(Map3Test, RefusedAndUnknownVersions) {
    // These files end after seven bytes. The old and the new one must be refused by version, and
    // nothing behind the version is there to be read.
    FileWrite(Path("old.Map3"), Bytes().raw("MAP").i32(2001999).s);
    FileWrite(Path("new.Map3"), Bytes().raw("MAP").i32(2021001).s);
    FileWrite(Path("mid.Map3"), Bytes().raw("MAP").i32(2015000).s);
    EXPECT_EQ(Map3_Load("old.Map3"), -1);
    // One box for each refusal: the count goes to 1 here and to 2 after the next load.
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("Map3形式のバージョンが古いので\n読み込むことができません。\n\nold.Map3"), std::string::npos);
    EXPECT_EQ(Map3_Load("new.Map3"), -1);
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_NE(g_boxes[1].find("Map3形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\nnew.Map3"),
              std::string::npos);
    // The refused loads leave their records, not in use; a free of them does nothing.
    int failed = Map3_Count() - 1;
    ASSERT_NE(Map3_Get(failed), nullptr);
    EXPECT_EQ(Map3_Get(failed)->inUse, 0);
    Map3_Free(failed);
    EXPECT_NE(Map3_Get(failed), nullptr);
    // A version between the known ones loads as a default map named after the path.
    int mid = Map3_Load("mid.Map3");
    ASSERT_GE(mid, 0);
    EXPECT_STREQ(Map3_Get(mid)->name, "mid.Map3");
    // The file has no bounds, so 100 is the default for the upper x.
    EXPECT_EQ(Map3_Get(mid)->bounds[3], 100);
    EXPECT_EQ(Map3_Get(mid)->inUse, 1);
    EXPECT_EQ(Map3_Load("absent.Map3"), -1);
    // A file that isn't there returns -1 without a message box, so the count stays at 2.
    EXPECT_EQ(g_boxes.size(), 2u);
}

TEST_F(Map3Test, OlderLayoutsLoad) {
    // 2002000: walls and extra slots only; bounds and circles keep their defaults.
    FileWrite(Path("v1.Map3"), Bytes().raw("MAP").i32(2002000).i32(1).i32(1).v3(1, 2, 3).f32(0).f32(4)
                                   .str("").i32(2).i32(0).i32(1).str("x.zqp").s);
    // The file holds a box count of 1, the wall as one integer, a position and two floats, an
    // empty model name, and two extra slots. Slot 0 has flag 0 and so no name; slot 1 has flag 1
    // followed by its name.
    int a = Map3_Load("v1.Map3");
    ASSERT_GE(a, 0);
    MAP3_DATA* m = Map3_Get(a);
    EXPECT_EQ(m->bounds[0], -100);
    EXPECT_EQ(m->bounds[1], 0);
    EXPECT_EQ(m->bounds[5], 100);
    EXPECT_EQ(m->circleCount, 0);
    EXPECT_EQ(m->boxCount, 1);
    EXPECT_EQ(m->boxWalls[0].size, 4);
    // Wall 1 lies past the count of 1 and keeps the default size, so the reader touched just the
    // walls the file has.
    EXPECT_EQ(m->boxWalls[1].size, 5);
    EXPECT_STREQ(m->extraFiles[1], "x.zqp");

    // 2020000: bases as two names, places without rows, events (names after them), then effects.
    Bytes v3;
    // Version, bounds, no boxes, one circle of flag, centre and radius, an empty model name and no
    // extra slots.
    v3.raw("MAP").i32(2020000).v3(-1, 0, -1).v3(1, 1, 1).i32(0).i32(1).i32(1).v3(9, 0, 9).f32(2).str("").i32(0);
    v3.i32(1).str("F").str("b.zqp");
    // One place: base 0, visible, then position, rotation and scale, with no row count behind
    // them.
    v3.i32(1).i32(0).u8(1).v3(1, 0, 1).v3(0, 0, 0).v3(1, 1, 1);
    // Two events, the first with one row and the second with none. The names are missing here
    // because this layout puts them after the last event.
    v3.i32(2).u8(1).v3(0, 0, 0).v3(1, 1, 1).i32(1).str("r0").u8(0).v3(2, 0, 2).v3(3, 3, 3).i32(0);
    v3.str("A").str("B");
    v3.i32(1).u8(1).v3(4, 5, 6).v3(0, 0, 0).v3(1, 1, 1).str("E").str("e.zqe");
    FileWrite(Path("v3.Map3"), v3.s);
    int b = Map3_Load("v3.Map3");
    ASSERT_GE(b, 0);
    m = Map3_Get(b);
    EXPECT_EQ(m->circleWalls[0].x, 9);
    ASSERT_EQ(m->bases.size(), 1u);
    EXPECT_EQ(m->bases[0].collisionKind, 0);
    // The layout has no rows for bases, so this single row is the default one.
    EXPECT_EQ(m->bases[0].rows.size(), 1u);
    ASSERT_EQ(m->events.size(), 2u);
    // The names come as a list after the events and are matched by order, the first to the first.
    EXPECT_STREQ(m->events[0].name, "A");
    EXPECT_STREQ(m->events[1].name, "B");
    EXPECT_STREQ(m->events[0].rows[0].text, "r0");
    EXPECT_TRUE(m->events[1].rows.empty());
    ASSERT_EQ(m->effects.size(), 1u);
    EXPECT_STREQ(m->effects[0].file, "e.zqe");

    // 2020100: bases without rows, places without rows, effects, then events with their names.
    Bytes v4;
    v4.raw("MAP").i32(2020100).v3(-1, 0, -1).v3(1, 1, 1).i32(0).i32(0).str("").i32(0);
    // This base carries its collision kind, angle and size, but no rows.
    v4.i32(1).str("F").str("b.zqp").i32(2).v3(0, 0, 0).v3(7, 7, 7);
    // A count of 0 for places and another for effects, which this layout puts before the events.
    v4.i32(0).i32(0);
    // Here the name stands inside the event, between its size and its row count.
    v4.i32(1).u8(1).v3(0, 0, 0).v3(1, 1, 1).str("N").i32(0);
    FileWrite(Path("v4.Map3"), v4.s);
    int c = Map3_Load("v4.Map3");
    ASSERT_GE(c, 0);
    EXPECT_EQ(Map3_Get(c)->bases[0].collisionKind, 2);
    EXPECT_EQ(Map3_Get(c)->bases[0].size.y, 7);
    EXPECT_STREQ(Map3_Get(c)->events[0].name, "N");
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(Map3Test, BrokenFilesFailWithoutTouchingLoadedMaps) {
    int made = SampleMake();
    ASSERT_TRUE(Map3_Save(Map3_Get(made), Path("good.Map3").c_str()));
    int good = Map3_Load("good.Map3");
    ASSERT_GE(good, 0);
    // The intact bytes, from which the short file in the table is cut.
    const std::string full = FileRead(Path("good.Map3"));
    // A valid beginning up to the bounds, so the next number is read as the box wall count.
    auto head = [] { return Bytes().raw("MAP").i32(2021000).v3(-1, 0, -1).v3(1, 1, 1); };
    // An empty model name and ten extra slots with flag 0. The next number after it is the base
    // count.
    auto tail = [] { return Bytes().str("").i32(10).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0); };
    struct Case {
        const char* what;
        // Where a count or length is over its limit by itself, the bytes it promises are supplied
        // too: 101 walls come with 101 * 24 bytes, and the name of 300 with its 300 letters. The
        // load then has to refuse the number, and can't pass by running out of data.
        std::string bytes;
    } cases[] = {
        {"header cut", "MAP\x88"},
        {"file cut short", full.substr(0, full.size() - 5)},
        {"101 box walls", head().i32(101).s + std::string(101 * 24, '\0')},
        {"negative circle count", head().i32(0).i32(-1).s},
        {"string longer than its field", head().i32(0).i32(0).i32(300).s + std::string(300, 'a')},
        {"eleven extra slots", head().i32(0).i32(0).str("").i32(11).s + std::string(11 * 4, '\0')},
        {"base count past the end", head().i32(0).i32(0).s + tail().i32(1000000).s},
        {"row count past the end", head().i32(0).i32(0).s + tail().i32(1).str("F").str("b").i32(0).v3(0, 0, 0).v3(5, 5, 5).i32(0x7fffffff).s},
        {"place names a missing base",
         head().i32(0).i32(0).s + tail().i32(0).i32(1).i32(3).u8(1).v3(0, 0, 0).v3(0, 0, 0).v3(1, 1, 1).i32(0).i32(0).i32(0).s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gives the same text and file name, so a box from the case before would satisfy
        // the checks.
        g_boxes.clear();
        FileWrite(Path("bad.Map3"), c.bytes);
        EXPECT_EQ(Map3_Load("bad.Map3"), -1);
        EXPECT_TRUE(BoxShown("Map3形式のファイルが壊れているので")) << (g_boxes.empty() ? "" : g_boxes[0]);
        EXPECT_TRUE(BoxShown("bad.Map3"));
        ASSERT_NE(Map3_Get(good), nullptr);
        EXPECT_EQ(Map3_Get(good)->inUse, 1);
        // A reader given the broken file keeps the map as it was.
        if (c.bytes.size() > 7 && c.bytes.substr(3, 4) == Bytes().i32(2021000).s) {
            // Goes to the reader directly with a map already in use as its target. The condition
            // before it lets in files whose version this reader handles, which leaves out the one
            // with the cut header.
            EXPECT_FALSE(Map3_Read2021000(Map3_Get(good), "bad.Map3"));
            // The source map serves as reference, since the loaded one was made from it and is the
            // record that might have been changed.
            ExpectSameContent(*Map3_Get(made), *Map3_Get(good));
        }
    }
    // The loaded map still works as loaded.
    EXPECT_STREQ(Map3_Get(good)->name, "good.Map3");
    EXPECT_NE(Chara_Get(Map3_Get(good)->places[0].chara), nullptr);
}

TEST_F(Map3Test, FreesReleaseObjectsAndReuseSlots) {
    int made = SampleMake();
    ASSERT_TRUE(Map3_Save(Map3_Get(made), Path("f.Map3").c_str()));
    int bare = Map3_Create();
    // Map3_Create alone does not mark a record as in use, and a free acts on records in use.
    Map3_Free(bare);   // never loaded: left in place
    ASSERT_NE(Map3_Get(bare), nullptr);
    int loaded = Map3_Load("f.Map3");
    ASSERT_GE(loaded, 0);
    // The id is noted now, because the map record can't be asked for it after the free.
    int chara = Map3_Get(loaded)->places[0].chara;
    EXPECT_EQ(Chara_Get(chara)->inUse, 1);
    Map3_Free(loaded);
    EXPECT_EQ(Map3_Get(loaded), nullptr);
    // The character record remains and is marked as not in use, while the map record itself is
    // gone.
    EXPECT_EQ(Chara_Get(chara)->inUse, 0);
    EXPECT_EQ(Map3_Create(), loaded);   // the freed slot is taken again
    Map3_FreeAll();
    // Freeing everything also drops the bare record, which the single free had left alone.
    EXPECT_EQ(Map3_Count(), 0);
}

TEST_F(Map3Test, MapSetPlacesTwoMapsAndFreesTheOthers) {
    std::filesystem::create_directories(Path("m1"));
    std::filesystem::create_directories(Path("m2"));
    int made = SampleMake();
    ASSERT_TRUE(Map3_Save(Map3_Get(made), Path("m1/a.Map3").c_str()));
    // Moved between the two saves, so the files differ and the positions below show which map an
    // object came from.
    Map3_Get(made)->places[0].position = {-3, 4, 8};
    ASSERT_TRUE(Map3_Save(Map3_Get(made), Path("m2/b.Map3").c_str()));
    // A map loaded beforehand, to show that loading a set clears it away.
    int before = Map3_Load("m1/a.Map3");
    ASSERT_GE(before, 0);

    int set = MapData_Create();
    MAPDATA* s = MapData_Get(set);
    s->entries.resize(2);
    for (auto& e : s->entries) MapData_EntryInit(&e);
    std::snprintf(s->entries[0].folder, 256, "m1");
    std::snprintf(s->entries[0].file, 256, "a.Map3");
    // The y of 5 is there to show that it is not applied to the objects.
    s->entries[0].position = {100, 5, 0};
    std::snprintf(s->entries[1].folder, 256, "m2");
    std::snprintf(s->entries[1].file, 256, "b.Map3");
    s->entries[1].position = {-50, 0, 20};
    s->entries[1].rotation = {0, 45, 0};
    RowSet(&s->entries[1].rows, {"name=東", "x"});
    ASSERT_TRUE(MapData_Save(s, Path("world.MapData").c_str()));
    FuzzSeedKeep(Path("world.MapData"), "mapdata");
    EXPECT_EQ(FileRead(Path("world.MapData")).substr(0, 3), "MD3");

    // Leaves the data folder, so the check at the end proves that the load went back to it and not
    // that nobody moved.
    FolderChange(Path("m1").c_str());
    int loaded = MapData_Load((data + "/world.MapData").c_str());
    ASSERT_GE(loaded, 0);
    MAPDATA* l = MapData_Get(loaded);
    EXPECT_EQ(l->inUse, 1);
    ASSERT_EQ(l->entries.size(), 2u);
    EXPECT_STREQ(l->entries[1].rows[0].text, "name=東");
    EXPECT_TRUE(Eq(l->entries[1].rotation, {0, 45, 0}));
    // Every map loaded before is gone, the set's two are loaded and in use.
    EXPECT_EQ(Map3_Count(), 2);
    MAP3_DATA* a = Map3_Get(l->entries[0].map);
    MAP3_DATA* b = Map3_Get(l->entries[1].map);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->inUse, 1);
    // Objects move by the entry's x and z, never its y; their previous x and z are where they stood.
    CHARA_OBJECT* ca = Chara_Get(a->places[0].chara);
    // x is 5 + 100 = 105 and z is -5 + 0 = -5, while y stays at 1 in spite of the entry's 5.
    EXPECT_TRUE(Eq(ca->position, {105, 1, -5}));
    EXPECT_EQ(ca->previousPosition.x, 5);
    EXPECT_EQ(ca->previousPosition.z, -5);
    // -3 - 50 = -53 and 8 + 20 = 28. The entry's 45 degrees are kept in the set but do not turn
    // this position about the origin.
    EXPECT_TRUE(Eq(Chara_Get(b->places[0].chara)->position, {-53, 4, 28}));
    // The current folder is the data folder again.
    char cur[512];
    Text_FolderCurrentGet(cur, sizeof cur);
    // Compared as paths, so a different slash between the folders does not count.
    EXPECT_EQ(std::filesystem::path(cur), std::filesystem::path(data));
    // Freeing the set leaves its maps.
    MapData_Free(loaded);
    EXPECT_EQ(MapData_Get(loaded), nullptr);
    // The pointer b may still be used here because the set's free did not touch its maps.
    EXPECT_NE(Map3_Get(b->index), nullptr);
}

TEST_F(Map3Test, MapSetRefusedVersionsAndBrokenFilesKeepLoadedMaps) {
    int made = SampleMake();
    ASSERT_TRUE(Map3_Save(Map3_Get(made), Path("keep.Map3").c_str()));
    int keep = Map3_Load("keep.Map3");
    ASSERT_GE(keep, 0);
    // One below and, in the next file, one above the supported version. Both are complete with an
    // entry count of 0, so the version is the reason for the refusal.
    FileWrite(Path("old.MapData"), Bytes().raw("MD3").i32(2020999).i32(0).s);
    FileWrite(Path("new.MapData"), Bytes().raw("MD3").i32(2021001).i32(0).s);
    // The count promises two entries, but the data ends after the first folder and file name.
    FileWrite(Path("bad.MapData"), Bytes().raw("MD3").i32(2021000).i32(2).str("m").str("a.Map3").s);
    EXPECT_EQ(MapData_Load("old.MapData"), -1);
    EXPECT_EQ(MapData_Load("new.MapData"), -1);
    EXPECT_EQ(MapData_Load("bad.MapData"), -1);
    // One box for each load, in the order of the loads, which the indexes below rely on.
    ASSERT_EQ(g_boxes.size(), 3u);
    EXPECT_NE(g_boxes[0].find("MapData形式のバージョンが古いので\n読み込むことができません。\n\nold.MapData"), std::string::npos);
    EXPECT_NE(g_boxes[1].find("MapData形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\nnew.MapData"),
              std::string::npos);
    EXPECT_NE(g_boxes[2].find("bad.MapData"), std::string::npos);
    // A successful load of a set frees the maps loaded before. A refused one has to fail before it
    // gets that far.
    EXPECT_NE(Map3_Get(keep), nullptr);
    EXPECT_EQ(Map3_Get(keep)->inUse, 1);
}

// Fuzzing finds: a map whose effect entry names the root folder, and a map set whose map names a folder
// beside it. A folder is no file to read: nothing is allocated for its "size", loaded maps stay.
TEST_F(Map3Test, FilesNamingAFolderAreNotReadAsFiles) {
    int made = SampleMake();
    ASSERT_TRUE(Map3_Save(Map3_Get(made), Path("keep.Map3").c_str()));
    int keep = Map3_Load("keep.Map3");
    ASSERT_GE(keep, 0);
    // ZQ_FIXTURES must be set in the environment, because a std::string can't be made from a null
    // pointer.
    std::string fixtures = std::getenv("ZQ_FIXTURES");
    std::filesystem::create_directories(Path("studio"));
    std::filesystem::copy_file(fixtures + "/map3/effect_names_a_folder.Map3", Path("effect.Map3"));
    std::filesystem::copy_file(fixtures + "/mapdata/map_names_a_folder.MapData", Path("set.MapData"));
    // The results are left unchecked. What counts is that both loads return and that the map
    // loaded first is still there.
    Map3_Load("effect.Map3");
    MapData_Load("set.MapData");
    EXPECT_NE(Map3_Get(keep), nullptr);
}

}  // namespace
