// ZQP files: round trip through the writer and the reader, every accepted older version from fixtures
// written by the test writer, the refused versions, the geometry copy, and a sweep of truncated and
// mutated files that must load or fail without touching the table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/model/model3.h"
#include "lib/model/zqp_file.h"
#include "platform/win/win.h"
#include "tests/lib/zqp_fixture.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// Filled through the report sink and cleared by SetUp, so a test sees its own reports only; tests
// that check several loads clear it again in between.
std::vector<std::string> g_reports;
void Report(const char* line) { g_reports.emplace_back(line); }

// The text may contain line breaks, but it must lie within one report: messages and the path after
// them are matched as one piece.
bool Reported(const std::string& text) {
    for (auto& l : g_reports)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// Models live in a table shared by the whole process. The fixture empties it around each test, so
// model counts and ids do not depend on which tests ran before.
class ZqpTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        Model3_AllRelease();
        ZQ.StudioFlag = 0;
        // An array and not a literal, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/zqp_test_XXXXXX";
        dir = mkdtemp(tmpl);
        g_reports.clear();
        Win_ReportSinkSet(Report);
    }
    void TearDown() override {
        // Taken out before the release so that the teardown adds no reports.
        Win_ReportSinkSet(nullptr);
        Model3_AllRelease();
        // A directory that cannot be removed sets the code instead of throwing.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string Path(const char* name) { return dir + "/" + name; }
};

// These compare exactly, without a tolerance, since a stored float must come back unchanged. By
// the rules of ==, 0 equals -0 and a NaN equals nothing, not even itself.
bool Same(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(const Quat& a, const Quat& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
bool Same(const MODEL3_RGBA& a, const MODEL3_RGBA& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool Same(const MODEL3_UV& a, const MODEL3_UV& b) { return a.u == b.u && a.v == b.v; }

// The caller passes the count because the vectors may be longer than the polygons in use. Corners
// are compared only up to cornerCount, so slots beyond it may differ.
void ExpectPolygonsSame(const std::vector<MODEL3_POLYGON>& a, const std::vector<MODEL3_POLYGON>& b, int count) {
    for (int p = 0; p < count; ++p) {
        SCOPED_TRACE("polygon " + std::to_string(p));
        EXPECT_EQ(a[p].cornerCount, b[p].cornerCount);
        EXPECT_EQ(a[p].group, b[p].group);
        for (int c = 0; c < a[p].cornerCount; ++c) {
            EXPECT_EQ(a[p].corners[c].vertex, b[p].corners[c].vertex);
            EXPECT_EQ(a[p].corners[c].normal, b[p].corners[c].normal);
            EXPECT_EQ(a[p].corners[c].colour, b[p].corners[c].colour);
            EXPECT_EQ(a[p].corners[c].uv, b[p].corners[c].uv);
        }
    }
}

// Both counts are asserted first, as the loops index b by a's counts. Of the skin only bone1 and
// weight are compared.
void ExpectGeometrySame(const MODEL3_GEOMETRY& a, const MODEL3_GEOMETRY& b) {
    ASSERT_EQ(a.vertexCount, b.vertexCount);
    ASSERT_EQ(a.polygonCount, b.polygonCount);
    for (int i = 0; i < a.vertexCount; ++i) {
        EXPECT_TRUE(Same(a.positions[i], b.positions[i]));
        EXPECT_TRUE(Same(a.normals[i], b.normals[i]));
        EXPECT_TRUE(Same(a.colours[i], b.colours[i]));
        EXPECT_TRUE(Same(a.uvs[i], b.uvs[i]));
        EXPECT_EQ(a.skin[i].bone1, b.skin[i].bone1);
        EXPECT_EQ(a.skin[i].weight, b.skin[i].weight);
    }
    ExpectPolygonsSame(a.polygons, b.polygons, a.polygonCount);
}

// The fields every version carries.
void ExpectBaseSame(const Model3& s, const Model3& l, bool skin12) {
    // The four arrays are checked by their own counts, because polygon corners index positions,
    // normals, colours and uvs separately. A wrong count stops the helper before any array is
    // indexed past its end.
    ASSERT_EQ(l.vertexCount, s.vertexCount);
    ASSERT_EQ(l.normalCount, s.normalCount);
    ASSERT_EQ(l.colourCount, s.colourCount);
    ASSERT_EQ(l.uvCount, s.uvCount);
    for (int i = 0; i < s.vertexCount; ++i) {
        EXPECT_TRUE(Same(s.positions[i], l.positions[i]));
        EXPECT_EQ(s.skin[i].bone1, l.skin[i].bone1);
        EXPECT_EQ(s.skin[i].bone2, l.skin[i].bone2);
        EXPECT_EQ(s.skin[i].weight, l.skin[i].weight);
        // Holds for every version: whether autoBind is set at all survives. Its exact value is
        // compared only when skin12 is false, which the version test uses for files after 2006000.
        EXPECT_EQ(s.skin[i].autoBind != 0, l.skin[i].autoBind != 0);
        if (!skin12) {
            EXPECT_EQ(s.skin[i].autoBind, l.skin[i].autoBind);
        }
    }
    for (int i = 0; i < s.normalCount; ++i) EXPECT_TRUE(Same(s.normals[i], l.normals[i]));
    for (int i = 0; i < s.colourCount; ++i) EXPECT_TRUE(Same(s.colours[i], l.colours[i]));
    for (int i = 0; i < s.uvCount; ++i) EXPECT_TRUE(Same(s.uvs[i], l.uvs[i]));
    ASSERT_EQ(l.polygonCount, s.polygonCount);
    ExpectPolygonsSame(s.polygons, l.polygons, s.polygonCount);
    ASSERT_EQ(l.textureCount, s.textureCount);
    for (int t = 0; t < s.textureCount; ++t) {
        // Texture names and the used flag are compared for the slots in use; the path is not
        // compared here.
        EXPECT_EQ(l.textures[t].used, s.textures[t].used);
        EXPECT_STREQ(l.textures[t].file, s.textures[t].file);
    }
    ASSERT_EQ(l.groupCount, s.groupCount);
    for (int g = 0; g < s.groupCount; ++g) {
        const MODEL3_GROUP &a = s.groups[g], &b = l.groups[g];
        EXPECT_STREQ(a.name, b.name);
        EXPECT_EQ(a.texture, b.texture);
        EXPECT_TRUE(Same(a.colour, b.colour));
        EXPECT_EQ(a.displayStyle, b.displayStyle);
        EXPECT_EQ(a.uvMapping, b.uvMapping);
        EXPECT_EQ(a.uvOffset[0], b.uvOffset[0]);
        EXPECT_EQ(a.uvOffset[1], b.uvOffset[1]);
        EXPECT_EQ(a.uvScale[0], b.uvScale[0]);
        EXPECT_EQ(a.uvScale[1], b.uvScale[1]);
        EXPECT_EQ(a.twoSided, b.twoSided);
        EXPECT_EQ(a.value304, b.value304);
        EXPECT_EQ(a.mirror, b.mirror);
        EXPECT_EQ(a.specular, b.specular);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(a.specularColour[c], b.specularColour[c]);
    }
    EXPECT_EQ(l.lighting, s.lighting);
    EXPECT_EQ(l.vertexColourMode, s.vertexColourMode);
    EXPECT_EQ(l.edge, s.edge);
    EXPECT_EQ(l.edgeValue, s.edgeValue);
    EXPECT_EQ(l.boneCount, s.boneCount);
}

// Holds the group fields that files carry from 2008000 on. Alpha test, z write and uv animation
// are left to the callers, since the version test checks them with version limits of their own.
void ExpectMaterialSame(const MODEL3_GROUP& a, const MODEL3_GROUP& b) {
    EXPECT_EQ(a.textured, b.textured);
    EXPECT_EQ(a.drawMode, b.drawMode);
    EXPECT_EQ(a.shadowMapCaster, b.shadowMapCaster);
    EXPECT_EQ(a.value334, b.value334);
    EXPECT_EQ(a.selfIllumination, b.selfIllumination);
    EXPECT_EQ(a.value340, b.value340);
    EXPECT_EQ(a.value344, b.value344);
    EXPECT_EQ(a.value348, b.value348);
    EXPECT_EQ(a.bumpMap, b.bumpMap);
    EXPECT_EQ(a.bumpTexture, b.bumpTexture);
    EXPECT_EQ(a.displacementMap, b.displacementMap);
    EXPECT_EQ(a.displacementTexture, b.displacementTexture);
    EXPECT_EQ(a.displacementHeight, b.displacementHeight);
    EXPECT_EQ(a.environmentMap, b.environmentMap);
    EXPECT_EQ(a.value366, b.value366);
    EXPECT_EQ(a.value368, b.value368);
    EXPECT_EQ(a.reflection, b.reflection);
}

// The motions argument limits how many key lists are looked at per bone. Key counts are asserted
// before the keys are read, so a short list in the loaded model ends the helper.
void ExpectBonesSame(const Model3& s, const Model3& l, int motions) {
    for (int b = 0; b < s.boneCount; ++b) {
        SCOPED_TRACE("bone " + std::to_string(b));
        const MODEL3_BONE &x = s.bones[b], &y = l.bones[b];
        EXPECT_STREQ(x.name, y.name);
        EXPECT_EQ(x.parent, y.parent);
        EXPECT_TRUE(Same(x.position, y.position));
        EXPECT_TRUE(Same(x.rotation, y.rotation));
        EXPECT_TRUE(Same(x.scale, y.scale));
        for (int m = 0; m < motions; ++m) {
            ASSERT_EQ(y.keysPerMotion[m].keyCount, x.keysPerMotion[m].keyCount);
            for (int k = 0; k < x.keysPerMotion[m].keyCount; ++k) {
                const MODEL3_KEY &p = x.keysPerMotion[m].keys[k], &q = y.keysPerMotion[m].keys[k];
                EXPECT_EQ(p.frame, q.frame);
                EXPECT_TRUE(Same(p.position, q.position));
                EXPECT_TRUE(Same(p.rotation, q.rotation));
                EXPECT_TRUE(Same(p.scale, q.scale));
            }
        }
    }
}

// A motion has one track for each group, so the caller passes the group count. The key count is
// asserted before the keys are indexed.
void ExpectTracksSame(const MODEL3_MOTION& a, const MODEL3_MOTION& b, int groups) {
    for (int g = 0; g < groups; ++g) {
        ASSERT_EQ(a.tracks[g].keyCount, b.tracks[g].keyCount);
        for (int k = 0; k < a.tracks[g].keyCount; ++k) {
            const MODEL3_GROUP_KEY &p = a.tracks[g].keys[k], &q = b.tracks[g].keys[k];
            EXPECT_EQ(p.frame, q.frame);
            EXPECT_EQ(p.value, q.value);
            EXPECT_EQ(p.texture, q.texture);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(p.values[i], q.values[i]);
        }
    }
}

// Reads four bytes, lowest first. Each byte is widened to uint32_t before the shift, so a high
// byte of 0x80 or more does not shift into the sign bit of an int. The caller must make sure that
// at + 4 lies within the data.
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
    return (int32_t)((uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24);
}

}  // namespace

// Checks the writer twice, against fixed offsets and against an independent writer, and then the
// reader field by field. Saving the loaded model again closes the circle.
TEST_F(ZqpTest, RoundTripKeepsEveryStoredFieldAndTheHeaderLayout) {
    int src = zqpfix::SampleModelMake();
    Model3* s = Model3_Get(src);
    ASSERT_TRUE(ZQP_Save(s, Path("a.zqp").c_str()));
    auto bytes = zqpfix::FileRead(Path("a.zqp"));
    ASSERT_GT(bytes.size(), 23u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "ZQP");
    EXPECT_EQ(I32At(bytes, 3), 2020000);
    // Four counts follow the version at 7, 11, 15 and 19. That makes 3 + 4 + 4 * 4 = 23 bytes
    // before the first float.
    EXPECT_EQ(I32At(bytes, 7), 6);
    EXPECT_EQ(I32At(bytes, 11), 2);
    EXPECT_EQ(I32At(bytes, 15), 2);
    EXPECT_EQ(I32At(bytes, 19), 6);
    float x;
    // Offset 23 is not aligned for a float, so the bytes are copied instead of read through a cast
    // pointer.
    std::memcpy(&x, &bytes[23], 4);
    EXPECT_EQ(x, -1.0f);
    EXPECT_EQ(s->version, 2020000);
    // The layout as the test writer has it from the tables, byte for byte.
    EXPECT_EQ(zqpfix::Write(*s, 2020000), bytes);

    int dst = Model3_Create();
    ASSERT_TRUE(ZQP_Load(dst, 2020000, Path("a.zqp").c_str()));
    Model3* l = Model3_Get(dst);
    // The false asks for the exact autoBind value, which this version stores.
    ExpectBaseSame(*s, *l, false);
    EXPECT_EQ(l->legacyScale, 1.5f);
    EXPECT_EQ(l->divisionCount, 6);
    for (int g = 0; g < 2; ++g) {
        SCOPED_TRACE("group " + std::to_string(g));
        ExpectMaterialSame(s->groups[g], l->groups[g]);
        EXPECT_EQ(l->groups[g].alphaTest, s->groups[g].alphaTest);
        EXPECT_EQ(l->groups[g].alphaReference, s->groups[g].alphaReference);
        EXPECT_EQ(l->groups[g].zWrite, s->groups[g].zWrite);
        EXPECT_EQ(l->groups[g].uvAnimation, s->groups[g].uvAnimation);
        EXPECT_EQ(l->groups[g].uvSpeed[0], s->groups[g].uvSpeed[0]);
        EXPECT_EQ(l->groups[g].uvSpeed[1], s->groups[g].uvSpeed[1]);
        // The group's derived geometry is part of this version's file, so it is compared as well
        // as the model's own arrays.
        ExpectGeometrySame(s->groups[g].geometry, l->groups[g].geometry);
    }
    EXPECT_STREQ(l->groups[0].name, "本体");
    ASSERT_EQ(l->motionCount, 2);
    for (int m = 0; m < 2; ++m) {
        EXPECT_STREQ(l->motions[m].name, s->motions[m].name);
        EXPECT_EQ(l->motions[m].length, s->motions[m].length);
        EXPECT_EQ(l->motions[m].loop, s->motions[m].loop);
        EXPECT_EQ(l->motions[m].nextMotion, s->motions[m].nextMotion);
        ExpectTracksSame(s->motions[m], l->motions[m], 2);
    }
    ExpectBonesSame(*s, *l, 2);
    EXPECT_EQ(l->displayMode, 2);
    EXPECT_EQ(l->autoNormal, 1);
    EXPECT_STREQ(l->textures[1].path, "\\木目.bmp");

    // Saved again, the loaded model gives the same bytes.
    ASSERT_TRUE(ZQP_Save(l, Path("b.zqp").c_str()));
    EXPECT_EQ(zqpfix::FileRead(Path("b.zqp")), bytes);
}

// One source model is written in each layout and read back. A field that the layout has must equal
// the source, and a field that it lacks must hold the default of a new model or group. The
// conditions on v below are thus a table of which version brought which field.
TEST_F(ZqpTest, EveryOlderVersionReadsWhatItsLayoutCarries) {
    int src = zqpfix::SampleModelMake();
    Model3* s = Model3_Get(src);
    // Files from 2009000 on contain the group geometry, and the test writer takes it from the
    // model, so it must be built first.
    Model3_GroupGeometryBuild(s);
    s->legacyDisplacement = 2;  // picks render kind 8 in 2006000 and 2008000 files
    MODEL3_GROUP defaults;
    // Reference for group fields that a layout does not carry.
    Model3_GroupDefault(&defaults);
    for (int v : {2004002, 2005000, 2006000, 2008000, 2009000, 2020000}) {
        SCOPED_TRACE("version " + std::to_string(v));
        std::string path = Path("v.zqp");
        zqpfix::FileWrite(path, zqpfix::Write(*s, v));
        int id = Model3_Create();
        ASSERT_TRUE(ZQP_Load(id, v, path.c_str()));
        Model3* l = Model3_Get(id);
        EXPECT_EQ(l->version, v);
        // Up to 2006000 the file tells only whether autoBind is set, so the exact value is not
        // compared.
        ExpectBaseSame(*s, *l, v <= 2006000);
        // Scale, displacement and division count are read from 2006000 on; earlier files leave
        // 1.0, 0 and 4.
        EXPECT_EQ(l->legacyScale, v >= 2006000 ? 1.5f : 1.0f);
        EXPECT_EQ(l->legacyDisplacement, v >= 2006000 ? 2 : 0);
        EXPECT_EQ(l->divisionCount, v >= 2006000 ? 6 : 4);
        // Only these two versions turn the displacement value into a render kind. The others give
        // 3, although files from 2009000 on carry the value too.
        EXPECT_EQ(l->renderKind, v == 2006000 || v == 2008000 ? 8 : 3);
        for (int g = 0; g < 2; ++g) {
            SCOPED_TRACE("group " + std::to_string(g));
            const MODEL3_GROUP& lg = l->groups[g];
            if (v >= 2008000) {
                ExpectMaterialSame(s->groups[g], lg);
            } else {
                EXPECT_EQ(lg.textured, 1);  // older files are drawn textured
                EXPECT_EQ(lg.reflection, defaults.reflection);
                EXPECT_EQ(lg.shadowMapCaster, defaults.shadowMapCaster);
            }
            // Alpha settings come with 2008000, z write and uv animation one version later, hence
            // the different limits.
            EXPECT_EQ(lg.alphaTest, v >= 2008000 ? s->groups[g].alphaTest : defaults.alphaTest);
            EXPECT_EQ(lg.alphaReference, v >= 2008000 ? s->groups[g].alphaReference : defaults.alphaReference);
            EXPECT_EQ(lg.zWrite, v >= 2009000 ? s->groups[g].zWrite : defaults.zWrite);
            EXPECT_EQ(lg.uvAnimation, v >= 2009000 ? s->groups[g].uvAnimation : defaults.uvAnimation);
            EXPECT_EQ(lg.uvSpeed[0], v >= 2009000 ? s->groups[g].uvSpeed[0] : 0.0f);
            if (v >= 2009000) ExpectGeometrySame(s->groups[g].geometry, lg.geometry);
            else EXPECT_EQ(lg.geometry.vertexCount, 0);
        }
        // This layout has neither motion nor bone names, so one motion and the bones get default
        // names. The key count is read but the keys stay at their defaults, so the comparisons
        // after the continue cannot hold for it.
        if (v == 2004002) {
            EXPECT_EQ(l->motionCount, 1);
            EXPECT_STREQ(l->motions[0].name, "モーション名");
            EXPECT_STREQ(l->bones[1].name, "ボーン_01");
            EXPECT_EQ(l->bones[1].keysPerMotion[0].keyCount, 2);
            EXPECT_EQ(l->bones[1].keysPerMotion[0].keys[1].frame, 0);  // keys keep their defaults
            EXPECT_EQ(l->bones[1].keysPerMotion[0].keys[1].rotation.w, 1.0f);
            continue;
        }
        ASSERT_EQ(l->motionCount, 2);
        for (int m = 0; m < 2; ++m) {
            EXPECT_STREQ(l->motions[m].name, s->motions[m].name);
            EXPECT_EQ(l->motions[m].length, s->motions[m].length);
            // Loop and next motion are stored from 2008000, the group tracks from 2006000; before
            // that a motion loops, has no successor and its tracks are empty.
            EXPECT_EQ(l->motions[m].loop, v >= 2008000 ? s->motions[m].loop : 1);
            EXPECT_EQ(l->motions[m].nextMotion, v >= 2008000 ? s->motions[m].nextMotion : -1);
            if (v >= 2006000) ExpectTracksSame(s->motions[m], l->motions[m], 2);
            else EXPECT_EQ(l->motions[m].tracks[0].keyCount, 0);
        }
        // From 2005000 on, bones come back complete with names and the keys of both motions.
        ExpectBonesSame(*s, *l, 2);
    }
}

// The version argument decides which reader runs. The files here are all written in the 2020000
// layout, so the refusals and the empty result come from the argument and not from the content.
TEST_F(ZqpTest, VersionsOutsideTheRangeAreRefusedWithTheirMessages) {
    struct Case {
        int version;
        const char* message;
    } cases[] = {
        {2004001, "ZQP 2004 以上に対応しています。\n\n"},
        {2021000, "ZQP形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n"},
    };
    int src = zqpfix::SampleModelMake();
    for (const Case& c : cases) {
        g_reports.clear();
        std::string path = Path("refused.zqp");
        zqpfix::FileWrite(path, zqpfix::Write(*Model3_Get(src), 2020000));
        int id = Model3_Create();
        EXPECT_FALSE(ZQP_Load(id, c.version, path.c_str()));
        // Message and path are looked for as one string, so the path must follow the two line
        // breaks directly.
        EXPECT_TRUE(Reported(std::string(c.message) + path)) << c.version;
        EXPECT_EQ(Model3_Get(id)->vertexCount, 0);
    }
    // A version between the listed ones reads nothing: the model keeps its defaults.
    g_reports.clear();
    int id = Model3_Create();
    std::string path = Path("between.zqp");
    zqpfix::FileWrite(path, zqpfix::Write(*Model3_Get(src), 2020000));
    // 2007000 lies inside the range but matches no layout. The load counts as successful, reports
    // nothing and leaves a new model: no vertices and two bones.
    EXPECT_TRUE(ZQP_Load(id, 2007000, path.c_str()));
    EXPECT_EQ(Model3_Get(id)->vertexCount, 0);
    EXPECT_EQ(Model3_Get(id)->boneCount, 2);
    EXPECT_TRUE(g_reports.empty());
    // A missing file fails the load.
    EXPECT_FALSE(ZQP_Load(id, 2020000, Path("missing.zqp").c_str()));
}

// The first half checks the mirrored copy, the second compares the merging of equal corners with a
// plain linear search.
TEST_F(ZqpTest, AMirroredGroupSavesBothHalvesAndCornersMergeAsASearchWould) {
    int id = Model3_Create();
    Model3* m = Model3_Get(id);
    // Four triangles sharing no corner, in a mirrored group.
    m->vertexCount = m->uvCount = 12;
    m->normalCount = m->colourCount = 1;
    Model3_VertexArraysReserve(m, 12);
    Model3_PolygonReserve(m, 4);
    m->polygonCount = 4;
    for (int i = 0; i < 12; ++i) {
        // Every position and uv is different and no x is 0, so no two corners merge and no vertex
        // falls on its own mirror image.
        m->positions[i] = {(float)i + 1, (float)(i % 3), 0};
        m->uvs[i] = {(float)i, 0};
    }
    for (int p = 0; p < 4; ++p) {
        m->polygons[p] = MODEL3_POLYGON{};
        m->polygons[p].cornerCount = 3;
        // Vertex and uv get an index of their own for each corner, while normal and colour share
        // entry 0.
        for (int c = 0; c < 3; ++c) m->polygons[p].corners[c] = {p * 3 + c, 0, 0, p * 3 + c, 0};
    }
    m->groups[0].mirror = 1;
    Model3_GroupGeometryBuild(m);
    const MODEL3_GEOMETRY& geo = m->groups[0].geometry;
    // 12 separate corners and 4 triangles, each doubled by the mirror.
    EXPECT_EQ(geo.vertexCount, 24);
    EXPECT_EQ(geo.polygonCount, 8);
    // Mirrored vertices follow the originals, so vertex 12 is vertex 0 with x negated.
    EXPECT_EQ(geo.positions[12].x, -geo.positions[0].x);
    // The mirrored triangle runs backwards to keep its facing: corner 0 of polygon 4 is corner 2
    // of polygon 0 moved by 12, that is 2 + 12 = 14.
    EXPECT_EQ(geo.polygons[4].corners[0].vertex, geo.polygons[0].corners[2].vertex + 12);

    // Equal corners (also 0 against -0) share an entry in first-seen order; NaN never merges.
    m->groups[0].mirror = 0;
    // The x values run 0, 1, 2, 3 three times. With the changes below, the twelve corners should
    // get the entries 0 1 2 3, 0 1 2 3, 4 5 2 3, which makes 6 vertices: -0 joins entry 0 and each
    // NaN gets an entry of its own.
    for (int i = 0; i < 12; ++i) m->positions[i] = {(float)(i % 4), 0, 0};
    m->positions[4].x = -0.0f;
    m->positions[8].x = std::nanf("");
    m->positions[9].x = std::nanf("");
    // With equal uvs and a shared normal and colour, only the position decides whether corners
    // merge.
    for (int i = 0; i < 12; ++i) m->uvs[i] = {0, 0};
    Model3_GroupGeometryBuild(m);
    // Linear search from the first entry, as the layout was first defined.
    std::vector<int> expect;
    std::vector<Vec3> seen;
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 3; ++c) {
            Vec3 v = m->positions[p * 3 + c];
            int found = -1;
            // The float == gives the wanted rules by itself: -0 matches 0, and a NaN matches
            // nothing, so it is always added as new.
            for (size_t k = 0; k < seen.size() && found < 0; ++k)
                if (seen[k].x == v.x && seen[k].y == v.y && seen[k].z == v.z) found = (int)k;
            if (found < 0) found = (int)seen.size(), seen.push_back(v);
            expect.push_back(found);
        }
    // Asserted before the indices, because a wrong entry count would make the comparison below
    // hard to read.
    ASSERT_EQ(m->groups[0].geometry.vertexCount, (int)seen.size());
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m->groups[0].geometry.polygons[p].corners[c].vertex, expect[p * 3 + c]);
}

// Covers three ways a save can fail: no folder for the file, a target that cannot be replaced, and
// a model that must not be written.
TEST_F(ZqpTest, ASaveThatCannotBeWrittenLeavesTheTargetAsItWas) {
    int id = zqpfix::SampleModelMake();
    EXPECT_FALSE(ZQP_Save(Model3_Get(id), Path("no_such_folder/a.zqp").c_str()));
    // A target that cannot be replaced (a folder) stays, and no temporary file is left behind.
    std::filesystem::create_directories(Path("taken.zqp"));
    EXPECT_FALSE(ZQP_Save(Model3_Get(id), Path("taken.zqp").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(Path("taken.zqp")));
    int files = 0;
    // The folder named taken.zqp is not a regular file, so any count above 0 means a leftover in
    // the directory.
    for (auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 0);
    // An inconsistent record is not written at all.
    Model3_Get(id)->polygons[0].corners[0].vertex = 99;
    EXPECT_FALSE(ZQP_Save(Model3_Get(id), Path("bad.zqp").c_str()));
    EXPECT_FALSE(std::filesystem::exists(Path("bad.zqp")));
}

// Three stages share one snapshot of the source model: every cut of a small file, one hand-made
// file, and 3000 random changes. After each file the source must still save to the same bytes and
// the table must have the same size.
TEST_F(ZqpTest, BadFilesFailTheLoadAndLeaveEveryModelAsItWas) {
    int src = zqpfix::SampleModelMake();
    Model3* s = Model3_Get(src);
    Model3_GroupGeometryBuild(s);
    uint8_t* before = nullptr;
    size_t beforeSize = 0;
    ASSERT_TRUE(ZQP_SaveMemory(s, &before, &beforeSize));
    std::vector<uint8_t> snapshot(before, before + beforeSize);
    // The buffer from ZQP_SaveMemory belongs to the caller and is released with free, so it is
    // copied into a vector first.
    std::free(before);
    int other = Model3_Create();
    Model3* o = Model3_Get(other);
    Model3_GroupGeometryBuild(o);
    int work = Model3_Create();
    // Taken after all three models exist. A failed read that left a slot behind would raise the
    // count.
    int count = Model3_Count();
    // Saves the source again and compares with the snapshot, so a change in any saved field is
    // noticed without listing the fields.
    auto unchanged = [&] {
        uint8_t* now = nullptr;
        size_t size = 0;
        if (!ZQP_SaveMemory(s, &now, &size)) return false;
        bool same = std::vector<uint8_t>(now, now + size) == snapshot;
        std::free(now);
        return same && Model3_Count() == count;
    };
    std::string path = Path("bad.zqp");

    // Every truncation of a small file of each version fails and changes nothing.
    for (int v : {2004002, 2005000, 2006000, 2008000, 2009000, 2020000}) {
        // Uses the nearly empty model, as the loop writes and reads one file for each byte of its
        // length.
        auto full = zqpfix::Write(*Model3_Get(other), v);
        for (size_t n = 0; n < full.size(); ++n) {
            zqpfix::FileWrite(path, std::vector<uint8_t>(full.begin(), full.begin() + (long)n));
            bool read = false;
            // The readers are called directly with the snapshot model as their target. A reader
            // that filled the model while parsing, before it knew the file was whole, would change
            // the snapshot.
            switch (v) {
                case 2004002: read = ZQP_Read2004(s, path.c_str()); break;
                case 2005000: read = ZQP_Read2005(s, path.c_str()); break;
                case 2006000: read = ZQP_Read2006(s, path.c_str()); break;
                case 2008000: read = ZQP_Read2008(s, path.c_str()); break;
                case 2009000: read = ZQP_Read2009(s, path.c_str()); break;
                default: read = ZQP_Read2020(s, path.c_str()); break;
            }
            ASSERT_FALSE(read) << "version " << v << " cut at " << n;
            ASSERT_TRUE(unchanged()) << "version " << v << " cut at " << n;
        }
    }

    // The message of a bad file names it; the record stays.
    g_reports.clear();
    // The first count is the largest positive int and the file ends right after it, so the reader
    // must refuse the count instead of reserving room for it.
    zqpfix::FileWrite(path, {'Z', 'Q', 'P', 0x20, 0xD2, 0x1E, 0x00, 0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_FALSE(ZQP_Load(src, 2020000, path.c_str()));
    EXPECT_TRUE(Reported("ZQP形式のファイルが壊れているので\n読み込むことができません。\n\n" + path));
    EXPECT_TRUE(unchanged());

    // Single-byte and count-field mutations, fixed seed: each loads a valid model or fails cleanly.
    auto good = zqpfix::Write(*s, 2020000);
    // The offsets of the four counts, as pinned in the round trip test.
    std::vector<size_t> countFields = {7, 11, 15, 19};
    // The sequence of mt19937 is fixed by the standard, and the plain remainder avoids
    // distributions that differ between libraries, so a failing round can be repeated anywhere.
    std::mt19937 rng(20201011);
    int loaded = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bad = good;
        // Rounds take turns: a count set to an extreme value, one random byte, or a random byte
        // followed by 0xFF.
        if (round % 3 == 0) {
            size_t at = countFields[rng() % countFields.size()];
            int32_t values[] = {-1, 0, 1, 7, 65535, 260001, INT32_MAX, INT32_MIN};
            int32_t v = values[rng() % 8];
            std::memcpy(&bad[at], &v, 4);
        } else {
            // Starts at 7 so that magic and version stay intact and the change reaches the data.
            size_t at = 7 + rng() % (bad.size() - 7);
            bad[at] = (uint8_t)(rng() % 256);
            // The remainder wraps from the last byte to offset 0. In that case the magic is
            // damaged and the file has to be refused.
            if (round % 3 == 2) bad[(at + 1) % bad.size()] = 0xFF;
        }
        zqpfix::FileWrite(path, bad);
        Model3* target = Model3_Get(work);
        // Reset in every round, so the defaults checked after a refusal cannot be hidden by what
        // an earlier round loaded.
        Model3_New(target);
        bool ok = ZQP_Read2020(target, path.c_str());
        char reason[256];
        if (ok) {
            ++loaded;
            // An accepted file may hold odd values, but the model made from it must be consistent
            // and must be able to be saved again.
            ASSERT_TRUE(Model3_Validate(target, reason, sizeof reason)) << reason;
            uint8_t* again = nullptr;
            size_t size = 0;
            ASSERT_TRUE(ZQP_SaveMemory(target, &again, &size));
            std::free(again);
        } else {
            ++refused;
            // No vertices and two bones are the state of a new model, so a refused file has left
            // nothing in its target.
            EXPECT_EQ(target->vertexCount, 0);
            EXPECT_EQ(target->boneCount, 2);
        }
        ASSERT_TRUE(unchanged()) << "round " << round;
    }
    // If either count stayed at 0, the rounds would have tested only one of the two outcomes.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(ZqpTest, FuzzSeedsAreWritten) {
    // The fuzz target's seed corpus: one file of each version.
    int src = zqpfix::SampleModelMake();
    // Needed before the loop because the versions from 2009000 on write the group geometry.
    Model3_GroupGeometryBuild(Model3_Get(src));
    for (int v : {2004002, 2005000, 2006000, 2008000, 2009000, 2020000}) {
        auto bytes = zqpfix::Write(*Model3_Get(src), v);
        EXPECT_GT(bytes.size(), 60u);
        FuzzSeedWrite("zqp", ("seed_" + std::to_string(v) + ".zqp").c_str(), bytes.data(), bytes.size());
    }
}

// A save skips the geometry build only while the model gives the bytes of the last save: after any change
// (a vertex, a group's mirror flag, a geometry copy changed by something else, another model) the file
// is what a save with a fresh build writes.
TEST_F(ZqpTest, ASaveAfterAChangeWritesTheRebuiltGeometry) {
    // Two triangles that share no corner, so the built geometry has 6 vertices.
    auto modelMake = [] {
        Model3* m = Model3_Get(Model3_Create());
        m->vertexCount = m->uvCount = 6;
        m->normalCount = m->colourCount = 1;
        Model3_VertexArraysReserve(m, 6);
        Model3_PolygonReserve(m, 2);
        m->polygonCount = 2;
        for (int i = 0; i < 6; ++i) m->positions[i] = {(float)i + 1, (float)(i % 2), 0};
        for (int p = 0; p < 2; ++p) {
            m->polygons[p] = MODEL3_POLYGON{};
            m->polygons[p].cornerCount = 3;
            for (int c = 0; c < 3; ++c) m->polygons[p].corners[c] = {p * 3 + c, 0, 0, p * 3 + c, 0};
        }
        return m;
    };
    // Uses EXPECT because an ASSERT can only stand in a function that returns void.
    auto fileOf = [&](const char* name) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(Bin_FileRead(Path(name).c_str(), &bytes));
        return bytes;
    };
    // The bytes of a save that builds: a copy of the record saved from memory (which always builds).
    auto built = [](Model3* m) {
        // Building on a copy leaves the geometry of m as the change left it, so the save under
        // test still has to notice the change itself. The copies stay in the table until the
        // teardown.
        Model3* copy = Model3_Get(Model3_Create());
        Model3_CopyTo(m, copy, true);
        uint8_t* data = nullptr;
        size_t size = 0;
        EXPECT_TRUE(ZQP_SaveMemory(copy, &data, &size));
        std::vector<uint8_t> bytes(data, data + size);
        std::free(data);
        return bytes;
    };
    Model3* m = modelMake();
    ASSERT_TRUE(ZQP_Save(m, Path("a.zqp").c_str()));
    ASSERT_TRUE(ZQP_Save(m, Path("b.zqp").c_str()));
    EXPECT_EQ(fileOf("b.zqp"), fileOf("a.zqp"));
    // Shows that the save stores the built geometry in the model, where the later changes can
    // reach it.
    EXPECT_EQ(m->groups[0].geometry.vertexCount, 6);

    struct Change {
        const char* what;
        // Applied one after the other to the same model without a reset: once mirrored, the group
        // stays mirrored for the last three. Those three touch only the derived geometry, which a
        // save must build anew instead of writing it as it stands.
        std::function<void(Model3*)> apply;
    } changes[] = {
        {"a vertex moved", [](Model3* m) { m->positions[2].y = 7; }},
        {"two corners made equal", [](Model3* m) { m->positions[3] = m->positions[0]; }},
        {"the group mirrored", [](Model3* m) { m->groups[0].mirror = 1; }},
        {"the geometry copy moved", [](Model3* m) { m->groups[0].geometry.positions[0].x = 99; }},
        {"the geometry copy's skin changed", [](Model3* m) { m->groups[0].geometry.skin[0].bone1 = 9; }},
        {"the geometry copy emptied", [](Model3* m) { m->groups[0].geometry = MODEL3_GEOMETRY{}; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply(m);
        // Worked out before the save, since saving rebuilds the geometry of m and would wipe out
        // the change.
        std::vector<uint8_t> expect = built(m);
        ASSERT_TRUE(ZQP_Save(m, Path("c.zqp").c_str()));
        EXPECT_EQ(fileOf("c.zqp"), expect);
        ASSERT_TRUE(ZQP_Save(m, Path("d.zqp").c_str()));   // unchanged since: the same bytes again
        EXPECT_EQ(fileOf("d.zqp"), expect);
    }
    // Another model after this one, and this one again.
    Model3* other = modelMake();
    // Makes the two models differ, so geometry or bytes kept from the save of m would show in the
    // file of the other.
    other->positions[0].x = 40;
    // Both expectations are ready before either save, so the two saves follow each other with no
    // build in between.
    std::vector<uint8_t> expectOther = built(other), expectFirst = built(m);
    ASSERT_TRUE(ZQP_Save(other, Path("e.zqp").c_str()));
    EXPECT_EQ(fileOf("e.zqp"), expectOther);
    // m has not changed since its last save, but the other model was saved in between, so the
    // memory of the last save no longer belongs to m.
    ASSERT_TRUE(ZQP_Save(m, Path("f.zqp").c_str()));
    EXPECT_EQ(fileOf("f.zqp"), expectFirst);
}
