// Effect data and ZQE files: the pool, parts and frame tables; the ZQE round trip byte for byte, the
// older versions' key layouts, the version gate with its messages and a table of damaged files.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "lib/scene/particle.h"
#include "platform/gfxx/image_file.h"
#include "tests/lib/test_app.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// The sink is a plain function that receives nothing but the line, so the lines it collects have
// to live outside the fixture.
std::vector<std::string> g_boxes;
void BoxSink(const char* line) { g_boxes.emplace_back(line); }

// Every test starts and ends with the effect data and effect instances freed, so ids count from 0
// and a test may compare them with fixed numbers. Reports that go to the sink are gathered in
// g_boxes, where LogHas looks for them.
class EffectTest : public LibTest {
protected:
    void SetUp() override {
        LibTest::SetUp();
        g_boxes.clear();
        Win_ReportSinkSet(BoxSink);
        Effect_DataFreeAll();
        EffectInstance_FreeAll();
    }
    void TearDown() override {
        // The sink comes off first, so nothing reported during the clean-up lands in g_boxes; the
        // base class goes last because it was set up first.
        Win_ReportSinkSet(nullptr);
        Effect_DataFreeAll();
        EffectInstance_FreeAll();
        LibTest::TearDown();
    }
    std::string Data(const std::string& name) const { return folder + "/Data/" + name; }
    // The text is kept in a member so that the returned pointer outlives the call; it stays good
    // until the next DataDir call or the end of the fixture.
    const char* DataDir() {
        dataDir = folder + "/Data";
        return dataDir.c_str();
    }
    std::string dataDir;
    // An empty vector still creates the file, with length 0, which the "empty" damage case needs.
    // ASSERT_NE leaves only this helper: the failure is recorded, but the calling test runs on.
    void FileWrite(const std::string& path, const std::vector<uint8_t>& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::vector<uint8_t> FileRead(const std::string& path) {
        std::vector<uint8_t> out;
        Bin_FileRead(path.c_str(), &out);
        return out;
    }
    // A line of the log or a message box shown, holding `text`.
    bool LogHas(const std::string& text) {
        // g_boxes is emptied only in SetUp, so a match means that the text was shown at some point
        // in the test so far. Each entry is searched by itself, so a text with a line break in it
        // is found only if the message arrived as one entry.
        for (const std::string& line : g_boxes)
            if (line.find(text) != std::string::npos) return true;
        for (const std::string& line : testapp::LogLines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

// An effect with every field set to something that tells fields apart.
int RichEffectMake() {
    int id = Effect_DataCreate();
    EFFECT_DATA* e = Effect_DataGet(id);
    e->frames = 120;
    EFFECT_RESOURCE t{};
    std::strcpy(t.folder, "fx");
    std::strcpy(t.file, "火花.bmp");
    t.handle = -1;
    e->textures.push_back(t);
    EFFECT_RESOURCE m{};
    std::strcpy(m.folder, "models");
    std::strcpy(m.file, "none.zqm");
    m.handle = -1;
    e->models.push_back(m);
    for (int n = 0; n < 2; ++n) {
        int j = Effect_DataPartsCreate(e);
        EFFECT_PARTS* p = Effect_PartGet(e, j);
        std::snprintf(p->name, sizeof p->name, "パーツ%d", n);
        p->kind = n == 0 ? EFFECT_KIND_IMAGE : EFFECT_KIND_PARTICLE;
        std::strcpy(p->objectFolder, "obj");
        std::strcpy(p->objectFile, "a.zqa");
        p->keyCount = 3;
        for (int k = 0; k < 3; ++k) {
            EFFECT_KEY& key = p->keys[k];
            // Base separates parts by 100 and keys by 10, and the offsets 0 to 15 separate the
            // fields of one key. Part 1, key 2 has base 120: position 120 to 122, angle 123 to
            // 125, scale 126 to 128, spare 129 to 131, colour 132 to 135. A reader that swaps two
            // fields therefore gives a wrong number.
            float base = 100.0f * n + 10.0f * k;
            // Part 1, key 2 gets 20 * 2 + 1 = 41, the value the damaged-file test looks for at its
            // end.
            key.frame = 20 * k + n;
            key.enabled = 1;
            key.blend = k;
            for (int i = 0; i < 3; ++i) {
                key.position[i] = base + i;
                key.angle[i] = base + 3 + i;
                key.scale[i] = base + 6 + i;
                key.spare[i] = base + 9 + i;
            }
            for (int i = 0; i < 4; ++i) key.colour[i] = base + 12 + i;
            // These numbers run past the lists above, which hold one texture and one model. The
            // round trip expects them back unchanged, so saving and loading must not clamp them.
            key.texture = k;
            key.model = 5 - k;
            key.billboard = (uint8_t)(k & 1);
            key.emitInterval = (int16_t)(3 + k);
            key.emitCount = (int16_t)(2 + k);
            // The channels are filled as one run of 96 floats from the first velocity on, in steps
            // of 0.25. A member of another type among them would break both this loop and the
            // memcmp in KeysEqual.
            float* ch = &key.channels[0].velocity[0];
            for (int i = 0; i < 96; ++i) ch[i] = base + 0.25f * i;
        }
        p->offset[0] = 1.5f, p->offset[1] = -2.5f, p->offset[2] = 3.5f;
    }
    return id;
}

// Compares field by field, so a failure names the field that differs. The float arrays are
// compared as bytes, which demands the same bits and not just nearly equal values.
void KeysEqual(const EFFECT_KEY& a, const EFFECT_KEY& b) {
    EXPECT_EQ(a.frame, b.frame);
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.blend, b.blend);
    EXPECT_EQ(0, std::memcmp(a.position, b.position, sizeof a.position));
    EXPECT_EQ(0, std::memcmp(a.angle, b.angle, sizeof a.angle));
    EXPECT_EQ(0, std::memcmp(a.scale, b.scale, sizeof a.scale));
    EXPECT_EQ(0, std::memcmp(a.spare, b.spare, sizeof a.spare));
    EXPECT_EQ(0, std::memcmp(a.colour, b.colour, sizeof a.colour));
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_EQ(a.model, b.model);
    EXPECT_EQ(a.billboard, b.billboard);
    EXPECT_EQ(a.emitInterval, b.emitInterval);
    EXPECT_EQ(a.emitCount, b.emitCount);
    EXPECT_EQ(0, std::memcmp(a.channels, b.channels, sizeof a.channels));
}

// A little-endian byte builder for hand-made files.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& raw(const char* s, size_t n) {
        b.insert(b.end(), s, s + n);
        return *this;
    }
    Bytes& i32(int32_t v) {
        // The low byte goes first whatever the host's own byte order is; the cast to unsigned
        // makes the shifts well defined for negative values too.
        for (int i = 0; i < 4; ++i) b.push_back((uint8_t)((uint32_t)v >> (8 * i)));
        return *this;
    }
    Bytes& i16(int16_t v) {
        b.push_back((uint8_t)v);
        b.push_back((uint8_t)((uint16_t)v >> 8));
        return *this;
    }
    Bytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& f32(float f) {
        // Copies the bits of the float, so the file holds its exact representation and no
        // conversion to an integer takes place.
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return i32((int32_t)u);
    }
    // A string is a 4-byte length and then its bytes, with no terminator: "fx" takes 6 bytes and
    // "" takes 4. The bytes go out as they are, with no conversion to CP932, so callers keep to
    // ASCII.
    Bytes& str(const char* s) {
        i32((int32_t)std::strlen(s));
        return raw(s, std::strlen(s));
    }
};

// Header, one texture, no model list (older versions), one part of `kind` with one key written by `key`.
template <class KeyFn>
std::vector<uint8_t> OldFile(int version, KeyFn key) {
    Bytes f;
    f.raw("ZQE ", 4).i32(version).i32(30);
    f.i32(1).str("fx").str("a.bmp");
    // One part named "p" with kind 1, two empty object strings and a key count of 1; the key that
    // follows must match that count.
    f.i32(1).str("p").i32(1).str("").str("").i32(1);
    key(f);
    // The part's offset comes last. It reads back as 7, 8, 9 only if the reader took exactly as
    // many bytes for the key as `key` wrote.
    f.f32(7).f32(8).f32(9);
    return f.b;
}

}  // namespace

TEST_F(EffectTest, PoolReusesFreeRecordsAndPartsGetTheirDefaults) {
    int a = Effect_DataCreate(), b = Effect_DataCreate();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EFFECT_DATA* e = Effect_DataGet(a);
    EXPECT_EQ(e->frames, 60);
    EXPECT_EQ(e->version, 2009110);
    EXPECT_EQ(e->inUse, 1);
    int j = Effect_DataPartsCreate(e);
    EFFECT_PARTS* p = Effect_PartGet(e, j);
    EXPECT_EQ(p->keyCount, 1);
    EXPECT_EQ(p->keys[0].frame, 0);
    EXPECT_EQ(p->keys[0].enabled, 0);
    EXPECT_EQ(p->current.colour[3], 255.0f);
    EXPECT_EQ(p->handle, -1);
    Effect_DataRelease(a);
    // Record 1 is still in use, so getting 0 again shows that the released record was taken
    // instead of a third one being added. That is also why id 2 gives null below.
    EXPECT_EQ(Effect_DataCreate(), 0);   // reused and reset
    EXPECT_EQ(Effect_PartsCount(Effect_DataGet(0)), 0);
    EXPECT_EQ(Effect_DataGet(2), nullptr);
    EXPECT_EQ(Effect_DataGet(-1), nullptr);
    EXPECT_EQ(Effect_PartGet(Effect_DataGet(0), 0), nullptr);
}

TEST_F(EffectTest, FrameTableStartsAtKeyZerosFrame) {
    EFFECT_DATA* e = Effect_DataGet(Effect_DataCreate());
    EFFECT_PARTS* p = Effect_PartGet(e, Effect_DataPartsCreate(e));
    p->keys[0].frame = 10;
    Effect_KeyTableBuild(e);
    ASSERT_EQ(p->frameTable.size(), 60u);
    for (int f = 0; f < 10; ++f) EXPECT_EQ(p->frameTable[(size_t)f], -1);
    // An entry counts frames from key 0, with -1 before it: frame 9 gives -1, frame 10 gives 0 and
    // frame 59 gives 49. The table has 60 entries because a new effect is 60 frames long.
    for (int f = 10; f < 60; ++f) EXPECT_EQ(p->frameTable[(size_t)f], f - 10);
}

TEST_F(EffectTest, DeletingAPartRemovesTheParticlesOfEveryEffect) {
    EFFECT_DATA* e = Effect_DataGet(Effect_DataCreate());
    Effect_DataPartsCreate(e);
    Effect_DataPartsCreate(e);
    std::strcpy(Effect_PartGet(e, 1)->name, "second");
    PARTICLE p;
    Particle_Reset(&p);
    // The only effect here has id 0, so none of the three particles belongs to it. The list must
    // still be empty after the deletion, which shows that it is cleared without regard to the
    // owner.
    p.effect = 7;   // another effect's particle
    LibData.Particles.items.assign(3, p);
    Effect_PartDelete(e, 0);
    EXPECT_EQ(Effect_PartsCount(e), 1);
    EXPECT_STREQ(Effect_PartGet(e, 0)->name, "second");
    EXPECT_EQ(ParticleList_Count(), 0);
}

TEST_F(EffectTest, SaveAndLoadRoundTripEveryFieldByteForByte) {
    // The texture has to exist on disk for the load to give it a handle of 0 or more; the model
    // file is deliberately absent, so its handle stays at -1.
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    std::filesystem::create_directories(Data("fx"));
    ASSERT_TRUE(Gfxx_BmpSave(Data("fx/火花.bmp").c_str(), px.data(), 4, 4));
    int id = RichEffectMake();
    EFFECT_DATA* src = Effect_DataGet(id);
    // A wrong version is put in so that the check after the save proves that ZQE_Save stamps the
    // current one into the record.
    src->version = 1;
    ASSERT_TRUE(ZQE_Save(src, DataDir(), "a.zqe"));
    FuzzSeedKeep(Data("a.zqe"), "zqe");
    EXPECT_EQ(src->version, 2009110);
    EXPECT_STREQ(src->file, "a.zqe");
    std::vector<uint8_t> bytes = FileRead(Data("a.zqe"));
    // Header 4 lists and strings, then per part: name, kind, two strings, count, 3 keys of 474, offset.
    // (CP932 lengths: "火花.bmp" 8 bytes, "パーツ0" 7 bytes.)
    size_t header = 4 + 4 + 4 + 4 + (4 + 2 + 4 + 8) + 4 + (4 + 6 + 4 + 8) + 4;
    // The header comes to 64 bytes and each part to 1469, of which 3 * 474 = 1422 are keys, so the
    // file has 64 + 2 * 1469 = 3002 bytes.
    size_t part = (4 + 7) + 4 + (4 + 3) + (4 + 5) + 4 + 3 * 474 + 12;
    EXPECT_EQ(bytes.size(), header + 2 * part);
    // The size check above does not stop the test, so this one keeps the memcmp from reading past
    // a short buffer.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(0, std::memcmp(bytes.data(), "ZQE \x16\xa8\x1e\x00", 8));   // 2009110

    int back = ZQE_Load(DataDir(), "a.zqe");
    ASSERT_GE(back, 0);
    EFFECT_DATA* a = Effect_DataGet(id);
    EFFECT_DATA* b = Effect_DataGet(back);
    EXPECT_EQ(b->frames, 120);
    ASSERT_EQ(b->textures.size(), 1u);
    EXPECT_STREQ(b->textures[0].file, "火花.bmp");
    EXPECT_GE(b->textures[0].handle, 0);
    ASSERT_EQ(b->models.size(), 1u);
    EXPECT_EQ(b->models[0].handle, -1);   // no such model: kept at -1
    ASSERT_EQ(b->parts.size(), 2u);
    for (size_t j = 0; j < 2; ++j) {
        const EFFECT_PARTS& pa = a->parts[j];
        const EFFECT_PARTS& pb = b->parts[j];
        EXPECT_STREQ(pa.name, pb.name);
        EXPECT_EQ(pa.kind, pb.kind);
        EXPECT_STREQ(pb.objectFile, "a.zqa");
        EXPECT_EQ(pb.keyCount, 3);
        for (int k = 0; k < 3; ++k) KeysEqual(pa.keys[k], pb.keys[k]);
        EXPECT_EQ(0, std::memcmp(pa.offset, pb.offset, sizeof pa.offset));
        // One entry per frame: loading builds the frame table itself, with no separate call to
        // Effect_KeyTableBuild.
        EXPECT_EQ(pb.frameTable.size(), 120u);
    }
    // Saving the loaded record gives the same bytes.
    ASSERT_TRUE(ZQE_Save(b, DataDir(), "b.zqe"));
    // The texture handle was -1 in the source and is valid in the loaded record, so equal bytes
    // also show that handles do not get into the file.
    EXPECT_EQ(FileRead(Data("b.zqe")), bytes);
    // A save that cannot be written reports it and leaves no file.
    EXPECT_FALSE(ZQE_Save(b, Data("no/such/folder").c_str(), "c.zqe"));
}

TEST_F(EffectTest, OlderVersionsMapTheirKeyLayouts) {
    // 2009000: accelerations of position, angle, scale as float[3] pairs, then colour's float[4] pair.
    FileWrite(Data("v0.zqe"), OldFile(2009000, [](Bytes& f) {
        // Frame 4 comes first; these four values take 13 bytes.
        f.i32(4).i32(0).u8(1).i32(1);
        for (int i = 0; i < 16; ++i) f.f32((float)i);   // position, spare, angle, scale, colour
        f.i32(2).i16(3).i16(4);
        // These are 26 floats, 100 to 125: position 100 to 105, angle 106 to 111, scale 112 to
        // 117, colour 118 to 125. Within each, the acceleration precedes its random part, so
        // colour's random part starts at 122 and ends at 125. The whole key is 13 + 64 + 8 + 104 =
        // 189 bytes.
        for (int i = 0; i < 3 * 6 + 8; ++i) f.f32(100.0f + i);
    }));
    int id = ZQE_Load(DataDir(), "v0.zqe");
    ASSERT_GE(id, 0);
    const EFFECT_DATA* e = Effect_DataGet(id);
    EXPECT_EQ(e->frames, 30);
    EXPECT_EQ(e->models.size(), 0u);
    ASSERT_EQ(e->parts.size(), 1u);
    const EFFECT_KEY& k = e->parts[0].keys[0];
    EXPECT_EQ(k.frame, 4);
    EXPECT_EQ(k.position[2], 2.0f);
    EXPECT_EQ(k.spare[0], 3.0f);
    EXPECT_EQ(k.angle[0], 6.0f);
    EXPECT_EQ(k.colour[3], 15.0f);
    EXPECT_EQ(k.texture, 2);
    EXPECT_EQ(k.emitInterval, 3);
    EXPECT_EQ(k.emitCount, 4);
    EXPECT_EQ(k.channels[EFFECT_CH_POSITION].acceleration[2], 102.0f);
    EXPECT_EQ(k.channels[EFFECT_CH_POSITION].accelerationRandom[0], 103.0f);
    EXPECT_EQ(k.channels[EFFECT_CH_SCALE].accelerationRandom[2], 117.0f);
    EXPECT_EQ(k.channels[EFFECT_CH_COLOUR].acceleration[3], 121.0f);
    EXPECT_EQ(k.channels[EFFECT_CH_COLOUR].accelerationRandom[3], 125.0f);
    // This layout stores no velocity, so the field must come out as 0 and not as a leftover or a
    // shifted acceleration.
    EXPECT_EQ(k.channels[EFFECT_CH_POSITION].velocity[0], 0.0f);
    EXPECT_EQ(e->parts[0].offset[2], 9.0f);

    // 2009100: the current key without model and billboard.
    FileWrite(Data("v1.zqe"), OldFile(2009100, [](Bytes& f) {
        // This key is 13 + 64 + 8 + 384 = 469 bytes. The current one adds a 4-byte model and a
        // 1-byte billboard, which makes 474.
        f.i32(0).i32(0).u8(1).i32(0);
        for (int i = 0; i < 16; ++i) f.f32((float)i);
        f.i32(1).i16(5).i16(6);
        for (int i = 0; i < 96; ++i) f.f32((float)i);
    }));
    id = ZQE_Load(DataDir(), "v1.zqe");
    ASSERT_GE(id, 0);
    const EFFECT_KEY& k1 = Effect_DataGet(id)->parts[0].keys[0];
    EXPECT_EQ(k1.model, 0);
    EXPECT_EQ(k1.emitInterval, 5);
    // The last of the 96 floats must land in the last component of colour, so a slip anywhere in
    // the channel order shows here.
    EXPECT_EQ(k1.channels[EFFECT_CH_COLOUR].offsetRandom[3], 95.0f);
    EXPECT_EQ(Effect_DataGet(id)->parts[0].offset[0], 7.0f);
}

TEST_F(EffectTest, VersionGateAndMagic) {
    auto header = [](const char* magic, int version) {
        Bytes f;
        // After the 30 frames come two zero counts, textures and parts, as in the older layout
        // without a model list. The only case with version 2009110 has the wrong magic and is
        // refused before its counts matter.
        f.raw(magic, 4).i32(version).i32(30).i32(0).i32(0);
        return f.b;
    };
    const std::string old = "ZQE形式のバージョンが古いので\n読み込むことができません。";
    const std::string young = "ZQE形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。";
    struct Case {
        const char* magic;
        int version;
        bool loads;
        std::string message;
    } cases[] = {
        {"ZQE ", 2008999, false, old},
        {"ZQE ", 2009111, false, young},
        {"ZQEx", 2009100, true, ""},           // the fourth magic byte is not compared
        {"ZQE ", 2009050, true, ""},           // no reader for it: an empty effect
        {"ZQA ", 2009110, false, "は、ZQE形式ではありません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        FileWrite(Data("g.zqe"), header(c.magic, c.version));
        // Nothing is released in this loop, so each load, refused or not, must raise the count by
        // exactly one.
        int count = Effect_DataCount();
        int id = ZQE_Load(DataDir(), "g.zqe");
        EXPECT_EQ(id >= 0, c.loads);
        EXPECT_EQ(Effect_DataCount(), count + 1);   // the record is taken either way
        if (!c.message.empty()) EXPECT_TRUE(LogHas(c.message));
        if (c.loads) {
            // With no reader for 2009050 the 30 in the file is never taken over, and the record
            // keeps the 60 it was created with.
            EXPECT_EQ(Effect_DataGet(id)->frames, c.version == 2009050 ? 60 : 30);
            EXPECT_EQ(Effect_PartsCount(Effect_DataGet(id)), 0);
        }
    }
    EXPECT_EQ(ZQE_Load(DataDir(), "missing.zqe"), -1);
    EXPECT_TRUE(LogHas("missing.zqe を開くことができませんでした。"));
}

TEST_F(EffectTest, DamagedFilesFailWithoutTouchingLoadedEffects) {
    int good = RichEffectMake();
    ASSERT_TRUE(ZQE_Save(Effect_DataGet(good), DataDir(), "good.zqe"));
    std::vector<uint8_t> valid = FileRead(Data("good.zqe"));
    int loaded = ZQE_Load(DataDir(), "good.zqe");
    ASSERT_GE(loaded, 0);
    // Offsets into the valid file: frames at 8, texture count at 12; the first part's key count.
    size_t keyCountAt = 4 + 4 + 4 + 4 + (4 + 2 + 4 + 8) + 4 + (4 + 6 + 4 + 8) + 4 + (4 + 7) + 4 + (4 + 3) + (4 + 5);
    // Overwrites four bytes of a copy in little-endian order. The length stays 3002 bytes, so only
    // the patched number is wrong.
    auto patched = [&](size_t at, int32_t v) {
        std::vector<uint8_t> b = valid;
        for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)((uint32_t)v >> (8 * i));
        return b;
    };
    // Offset 16 holds the length of the first texture's folder. 300 bytes would still lie inside
    // the file, so that case needs the check against the field's size, while 0x7ffffff0 added to
    // the read position of 20 exceeds a signed 32-bit integer. The key count is at 95, so the cut
    // 100 bytes later falls 96 bytes into the first key.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"short header", {'Z', 'Q', 'E', ' ', 1}},
        {"cut in a key", std::vector<uint8_t>(valid.begin(), valid.begin() + (long)keyCountAt + 100)},
        {"cut before the offset", std::vector<uint8_t>(valid.begin(), valid.end() - 2)},
        {"negative frames", patched(8, -1)},
        {"huge frames", patched(8, 0x7fffffff)},
        {"negative texture count", patched(12, -5)},
        {"texture count past the end", patched(12, 1000000)},
        {"string longer than its field", patched(16, 300)},
        {"string past the end", patched(16, 0x7ffffff0)},
        {"key count 0", patched(keyCountAt, 0)},
        {"key count 17", patched(keyCountAt, 17)},
        {"key count negative", patched(keyCountAt, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileWrite(Data("bad.zqe"), c.bytes);
        int id = ZQE_Load(DataDir(), "bad.zqe");
        EXPECT_EQ(id, -1);
        // A failed load keeps the record it took, and here that is the newest one. It must be back
        // at the defaults, 60 frames and no parts, with nothing left of what was read before the
        // failure.
        EFFECT_DATA* failed = Effect_DataGet(Effect_DataCount() - 1);
        EXPECT_EQ(failed->parts.size(), 0u);
        EXPECT_EQ(failed->frames, 60);
        EXPECT_TRUE(LogHas("bad.zqe"));
    }
    // The effect loaded before is whole.
    EFFECT_DATA* e = Effect_DataGet(loaded);
    ASSERT_EQ(e->parts.size(), 2u);
    EXPECT_EQ(e->frames, 120);
    EXPECT_EQ(e->parts[1].keys[2].frame, 41);
    // A reader asked for a file that cannot be opened leaves its record alone.
    EXPECT_FALSE(ZQE_Read2009110(loaded, Data("missing.zqe").c_str()));
    // Both parts are still there, so the reader must open the file before it clears anything in
    // the record.
    EXPECT_EQ(Effect_DataGet(loaded)->parts.size(), 2u);
}
