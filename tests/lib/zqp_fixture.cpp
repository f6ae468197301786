// Test-only ZQP writer, one branch per layout difference of the version table, and the sample model.
#include "tests/lib/zqp_fixture.h"

#include <cstdio>
#include <cstring>

#include "lib/model/model3.h"
#include "platform/text/text.h"

namespace zqpfix {
namespace {

// Turns a model held in memory into the bytes of a ZQP file, moves bytes to and from disk, and
// builds a filled model to do it with. Out is the sink: its methods append little-endian values to
// one vector, so the order of the calls is the file layout. Write goes through the model once and
// compares the version where the layouts part; Polygon and Skin7 serve both the model's own arrays
// and the geometry inside groups. The counts decide how many elements are read, so each array must
// be at least as long as its count.
struct Out {
    std::vector<uint8_t> b;
    void u8(unsigned v) { b.push_back((uint8_t)v); }
    void u16(unsigned v) { u8(v & 0xFF), u8((v >> 8) & 0xFF); }
    void i16(int v) { u16((unsigned)(uint16_t)(int16_t)v); }
    // The 64-bit parameter takes signed numbers and uint32_t bit patterns alike, and the cast
    // keeps the low 32 bits: -1 and 0xFFFFFFFF both go out as FF FF FF FF.
    void i32(int64_t v) {
        uint32_t u = (uint32_t)v;
        for (int i = 0; i < 4; ++i) u8((u >> (8 * i)) & 0xFF);
    }
    void f32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        i32(u);
    }
    // Writes the byte count, then the text without a terminator. The length is taken after the
    // conversion because it changes there: the two kanji of 本体 are six bytes in UTF-8 but four in
    // CP932, so the count is 4.
    void str(const char* utf8) {
        char cp[512];
        Text_Utf8ToCp932(utf8, (int)std::strlen(utf8), cp, sizeof cp);
        int n = (int)std::strlen(cp);
        i32(n);
        for (int i = 0; i < n; ++i) u8((uint8_t)cp[i]);
    }
    void vec3(const Vec3& v) { f32(v.x), f32(v.y), f32(v.z); }
};

// Up to 2005000 a polygon opens with a 32-bit zero and has 16-bit corner indices; later the zero
// is gone and the indices are 32-bit. Four corners take 4 + 1 + 4 * 8 + 4 = 41 bytes in the old
// form and 1 + 4 * 16 + 4 = 69 in the new.
void Polygon(Out& o, const MODEL3_POLYGON& p, int v) {
    if (v <= 2005000) o.i32(0);
    o.u8(p.cornerCount);
    for (int c = 0; c < p.cornerCount; ++c) {
        const MODEL3_CORNER& k = p.corners[c];
        if (v <= 2005000) o.u16(k.vertex), o.u16(k.normal), o.u16(k.colour), o.u16(k.uv);
        else o.i32(k.vertex), o.i32(k.normal), o.i32(k.colour), o.i32(k.uv);
    }
    o.i32(p.group);
}

void Skin7(Out& o, const MODEL3_VERTEX_SKIN& s) { o.u8(s.bone1), o.u8(s.bone2), o.f32(s.weight), o.u8(s.autoBind); }

}  // namespace

std::vector<uint8_t> Write(const Model3& m, int v) {
    Out o;
    o.u8('Z'), o.u8('Q'), o.u8('P');
    o.i32(v);
    // The 16-bit form keeps only the low half of each count, so a model written for 2005000 or
    // below must not have more than 65535 of anything counted here.
    if (v <= 2005000) o.u16(m.vertexCount), o.u16(m.normalCount), o.u16(m.colourCount), o.u16(m.uvCount);
    else o.i32(m.vertexCount), o.i32(m.normalCount), o.i32(m.colourCount), o.i32(m.uvCount);
    for (int i = 0; i < m.vertexCount; ++i) o.vec3(m.positions[i]);
    for (int i = 0; i < m.normalCount; ++i) o.vec3(m.normals[i]);
    for (int i = 0; i < m.colourCount; ++i) o.f32(m.colours[i].r), o.f32(m.colours[i].g), o.f32(m.colours[i].b), o.f32(m.colours[i].a);
    for (int i = 0; i < m.uvCount; ++i) o.f32(m.uvs[i].u), o.f32(m.uvs[i].v);
    // Skin records have no count of their own and rely on the vertex count. The older record is 2
    // + 2 + 4 + 4 = 12 bytes, the packed one 1 + 1 + 4 + 1 = 7.
    for (int i = 0; i < m.vertexCount; ++i) {
        const MODEL3_VERTEX_SKIN& s = m.skin[i];
        if (v <= 2006000) o.i16(s.bone1), o.i16(s.bone2), o.f32(s.weight), o.i32(s.autoBind);
        else Skin7(o, s);
    }
    // This count widens later than the four above: 2006000 and 2008000 have 32-bit vertex counts
    // but still a 16-bit polygon count.
    if (v <= 2008000) o.u16(m.polygonCount);
    else o.i32(m.polygonCount);
    for (int i = 0; i < m.polygonCount; ++i) Polygon(o, m.polygons[i], v);
    o.i16(m.textureCount);
    for (int t = 0; t < m.textureCount; ++t) {
        o.i32(m.textures[t].used);
        if (m.textures[t].used == 1) o.str(m.textures[t].file);
    }
    if (v >= 2006000) o.i16(m.legacyDisplacement), o.f32(m.legacyScale);
    int G = m.groupCount;
    o.i32(G);
    for (int g = 0; g < G; ++g) {
        const MODEL3_GROUP& gr = m.groups[g];
        o.str(gr.name);
        o.i32(gr.texture);
        o.f32(gr.colour.r), o.f32(gr.colour.g), o.f32(gr.colour.b), o.f32(gr.colour.a);
        o.i32(gr.displayStyle);
        o.u8(gr.uvMapping);
        o.f32(gr.uvOffset[0]), o.f32(gr.uvOffset[1]), o.f32(gr.uvScale[0]), o.f32(gr.uvScale[1]);
        o.i32(gr.twoSided), o.i32(gr.value304), o.i32(gr.mirror), o.i32(gr.specular);
        for (int c : gr.specularColour) o.i32(c);
        if (v >= 2008000) {
            o.u8(gr.textured), o.i16(gr.drawMode), o.u8(gr.shadowMapCaster), o.i16(gr.value334);
            o.u8(gr.selfIllumination), o.f32(gr.value340), o.u8(gr.value344), o.f32(gr.value348);
            o.u8(gr.bumpMap), o.i16(gr.bumpTexture), o.u8(gr.displacementMap), o.i16(gr.displacementTexture);
            o.f32(gr.displacementHeight), o.u8(gr.environmentMap), o.i16(gr.value366), o.u8(gr.value368);
            o.f32(gr.reflection);
        }
        // These values sit inside the group in 2020000 alone. The earlier versions that have them
        // put them after the bones, so a test such as v >= 2008000 here would write them twice.
        if (v == 2020000) o.u8(gr.alphaTest), o.i16(gr.alphaReference), o.u8(gr.zWrite);
        if (v >= 2009000) {
            // One vertex count serves all five arrays of a group, unlike the model's own arrays,
            // where normals, colours and UVs are counted separately.
            const MODEL3_GEOMETRY& geo = gr.geometry;
            int k = geo.vertexCount;
            o.i32(k);
            for (int i = 0; i < k; ++i) o.vec3(geo.positions[i]);
            for (int i = 0; i < k; ++i) o.vec3(geo.normals[i]);
            for (int i = 0; i < k; ++i) o.f32(geo.colours[i].r), o.f32(geo.colours[i].g), o.f32(geo.colours[i].b), o.f32(geo.colours[i].a);
            for (int i = 0; i < k; ++i) o.f32(geo.uvs[i].u), o.f32(geo.uvs[i].v);
            for (int i = 0; i < k; ++i) Skin7(o, geo.skin[i]);
            o.i32(geo.polygonCount);
            for (int i = 0; i < geo.polygonCount; ++i) Polygon(o, geo.polygons[i], v);
        }
        if (v == 2020000) {
            o.u8(gr.uvAnimation);
            if (gr.uvAnimation == 1) o.f32(gr.uvSpeed[0]), o.f32(gr.uvSpeed[1]);
        }
    }
    o.i32(m.lighting), o.i32(m.vertexColourMode), o.i32(m.edge), o.f32(m.edgeValue);
    if (v >= 2006000) o.i16(m.divisionCount);
    int M = m.motionCount;
    // 2004002 has no motion records. Its branch writes one key count per bone from the first key
    // list, so even a model without motions needs that list on every bone.
    if (v >= 2005000) {
        o.i32(M);
        for (int i = 0; i < M; ++i) {
            const MODEL3_MOTION& mo = m.motions[i];
            o.i32(1);
            if (v >= 2006000) {
                // The tracks carry no count: there is one per group, in group order, so a motion
                // needs at least G of them.
                for (int g = 0; g < G; ++g) {
                    const MODEL3_GROUP_TRACK& tr = mo.tracks[g];
                    o.i32(tr.keyCount);
                    for (int k = 0; k < tr.keyCount; ++k) {
                        o.i32(tr.keys[k].frame), o.i16(tr.keys[k].value), o.i16(tr.keys[k].texture);
                        for (uint32_t w : tr.keys[k].values) o.i32(w);
                    }
                }
            }
            o.str(mo.name);
            o.i32(mo.length);
            if (v == 2020000) o.u8(mo.loop), o.i16(mo.nextMotion);
        }
        o.i32(m.boneCount);
        for (int b = 0; b < m.boneCount; ++b) {
            const MODEL3_BONE& bone = m.bones[b];
            o.str(bone.name);
            o.i32(bone.parent);
            o.vec3(bone.position);
            o.f32(bone.rotation.x), o.f32(bone.rotation.y), o.f32(bone.rotation.z), o.f32(bone.rotation.w);
            o.vec3(bone.scale);
            // A bone has one key list per motion, in motion order. A bone that does not move still
            // needs its M lists, and an empty one is written as a bare zero count.
            for (int i = 0; i < M; ++i) {
                const MODEL3_KEY_LIST& list = bone.keysPerMotion[i];
                o.i32(list.keyCount);
                for (int k = 0; k < list.keyCount; ++k) {
                    const MODEL3_KEY& key = list.keys[k];
                    o.i32(key.frame);
                    o.vec3(key.position);
                    o.f32(key.rotation.x), o.f32(key.rotation.y), o.f32(key.rotation.z), o.f32(key.rotation.w);
                    o.vec3(key.scale);
                }
            }
        }
    } else {
        o.i32(m.boneCount);
        for (int b = 0; b < m.boneCount; ++b) o.i32(m.bones[b].keysPerMotion[0].keyCount);
    }
    // Values with no place in the group and motion records of these two versions follow the bones,
    // first by group, then by motion. Alpha test on with reference 128 gives 01 80 00.
    if (v == 2008000 || v == 2009000) {
        for (int g = 0; g < G; ++g) o.u8(m.groups[g].alphaTest), o.i16(m.groups[g].alphaReference);
        for (int i = 0; i < M; ++i) o.u8(m.motions[i].loop), o.i16(m.motions[i].nextMotion);
        if (v == 2009000) {
            // A record here is one byte, or nine when the flag is 1 and the speeds follow, so the
            // zWrite bytes behind them have no fixed offset.
            for (int g = 0; g < G; ++g) {
                o.u8(m.groups[g].uvAnimation);
                if (m.groups[g].uvAnimation == 1) o.f32(m.groups[g].uvSpeed[0]), o.f32(m.groups[g].uvSpeed[1]);
            }
            for (int g = 0; g < G; ++g) o.u8(m.groups[g].zWrite);
        }
    }
    return o.b;
}

void FileWrite(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A file that cannot be opened and an empty file both give an empty vector.
std::vector<uint8_t> FileRead(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

// Gives the new model's id, or -1 if its slot cannot be fetched; the slot stays taken on return.
// Each array is grown before it is filled, since the assignments index straight into it.
int SampleModelMake() {
    int id = Model3_Create();
    Model3* m = Model3_Get(id);
    if (!m) return -1;
    const Vec3 pos[6] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 2, 1}, {2, 0, -1}};
    m->vertexCount = 6, m->normalCount = 2, m->colourCount = 2, m->uvCount = 6;
    Model3_VertexArraysReserve(m, 6);
    for (int i = 0; i < 6; ++i) {
        m->positions[i] = pos[i];
        m->uvs[i] = {0.1f * (float)i, 1.0f - 0.1f * (float)i};
        // The bone numbers stay below the three bones made further down. Vertex 5 gets bones 2 and
        // 0, weight 0.25 and the only autoBind flag that is set.
        m->skin[i] = {(uint8_t)(i % 3), (uint8_t)((i + 1) % 3), 0.25f * (float)(i % 4), (uint8_t)(i == 5)};
    }
    m->normals[0] = {0, 0, -1}, m->normals[1] = {0, 1, 0};
    m->colours[0] = {255, 128, 64, 255}, m->colours[1] = {10, 20, 30, 40};
    Model3_PolygonReserve(m, 3);
    m->polygonCount = 3;
    auto corner = [](int v, int n, int c, int u) { return MODEL3_CORNER{v, n, c, u, 0}; };
    m->polygons[0] = {4, {corner(0, 0, 0, 0), corner(1, 0, 0, 1), corner(2, 0, 1, 2), corner(3, 0, 1, 3)}, 0, {}, 0};
    m->polygons[1] = {3, {corner(3, 1, 0, 3), corner(4, 1, 1, 4), corner(5, 1, 1, 5), {}}, 1, {}, 0};
    m->polygons[2] = {3, {corner(0, 0, 0, 0), corner(2, 1, 1, 2), corner(4, 1, 0, 4), {}}, 0, {}, 0};

    m->textures.resize(std::max<size_t>(m->textures.size(), 2));
    m->textureCount = 2;
    m->textures[0] = MODEL3_TEXTURE{};
    m->textures[1] = MODEL3_TEXTURE{};
    m->textures[1].used = 1;
    std::snprintf(m->textures[1].file, sizeof m->textures[1].file, "%s", "木目.bmp");
    m->legacyDisplacement = 0;
    m->legacyScale = 1.5f;

    // Only groups added here get the defaults. The growing must come before g0 and g1 are bound,
    // because a resize may move the elements and leave older references dangling.
    if (m->groups.size() < 2) {
        size_t old = m->groups.size();
        m->groups.resize(2);
        for (size_t g = old; g < 2; ++g) Model3_GroupDefault(&m->groups[g]);
    }
    m->groupCount = 2;
    MODEL3_GROUP& g0 = m->groups[0];
    std::snprintf(g0.name, sizeof g0.name, "%s", "本体");
    g0.texture = 1, g0.colour = {200, 100, 50, 255}, g0.displayStyle = 3, g0.uvMapping = 1;
    g0.uvOffset[0] = 0.25f, g0.uvOffset[1] = -0.5f, g0.uvScale[0] = 2, g0.uvScale[1] = 0.5f;
    g0.twoSided = 1, g0.value304 = 7, g0.specular = 1, g0.specularColour[0] = 1, g0.specularColour[1] = 2;
    g0.specularColour[2] = 3, g0.textured = 1, g0.drawMode = 2, g0.shadowMapCaster = 0, g0.value334 = -3;
    g0.selfIllumination = 1, g0.value340 = 0.5f, g0.value344 = 9, g0.value348 = 2.5f, g0.bumpMap = 1;
    g0.bumpTexture = 0, g0.displacementTexture = 0, g0.displacementHeight = 3, g0.environmentMap = 1;
    g0.value366 = 11, g0.value368 = 12, g0.reflection = 0.75f;
    MODEL3_GROUP& g1 = m->groups[1];
    std::snprintf(g1.name, sizeof g1.name, "%s", "鏡面");
    g1.mirror = 1, g1.alphaTest = 1, g1.alphaReference = 128, g1.zWrite = 0, g1.uvAnimation = 1;
    g1.uvSpeed[0] = 2.5f, g1.uvSpeed[1] = -1.5f;

    m->lighting = 0, m->vertexColourMode = 1, m->edge = 1, m->edgeValue = 2.5f, m->divisionCount = 6;

    Model3_MotionCountSet(m, 2);
    MODEL3_MOTION& a = m->motions[0];
    std::snprintf(a.name, sizeof a.name, "%s", "歩く");
    a.length = 30, a.loop = 1, a.nextMotion = -1;
    a.tracks[0].keyCount = 2;
    a.tracks[0].keys[0] = {0, 5, 1, {1, 2, 3, 4}};
    a.tracks[0].keys[1] = {15, -5, 0, {0x3F800000u, 0, 0xFFFFFFFFu, 7}};
    a.tracks[1].keyCount = 1;
    a.tracks[1].keys[0] = {3, 1, 1, {9, 9, 9, 9}};
    MODEL3_MOTION& b = m->motions[1];
    std::snprintf(b.name, sizeof b.name, "%s", "走る");
    b.length = 20, b.loop = 0, b.nextMotion = 0;
    b.tracks[1].keyCount = 3;
    for (int k = 0; k < 3; ++k) b.tracks[1].keys[k] = {k * 5, (int16_t)k, 0, {(uint32_t)k, 0, 0, 0}};

    m->boneCount = 3;
    const char* names[3] = {"親ボーン", "腕", "手"};
    // Two key lists per bone match the two motions set above; Write reads both from every bone.
    for (int i = 0; i < 3; ++i) {
        MODEL3_BONE& bone = m->bones[i];
        std::snprintf(bone.name, sizeof bone.name, "%s", names[i]);
        Model3_BoneMotionReserve(&bone, 2);
    }
    m->bones[1].position = {1, 2, 3}, m->bones[1].rotation = {0, 0, 0.7071f, 0.7071f};
    m->bones[2].parent = 1, m->bones[2].position = {0, 1, 0}, m->bones[2].scale = {2, 2, 2};
    Model3_KeyCountSet(&m->bones[1].keysPerMotion[0], 2);
    m->bones[1].keysPerMotion[0].keys[1] = {10, {1, 0, 0}, {0, 0.5f, 0, 0.866f}, {1, 1, 1}};
    Model3_KeyCountSet(&m->bones[2].keysPerMotion[1], 3);
    // The keys lie at frames 0, 7 and 14, with y going 0, 1, 2 and the z scale 1, 2, 3.
    for (int k = 0; k < 3; ++k) m->bones[2].keysPerMotion[1].keys[k] = {k * 7, {0, (float)k, 0}, {0, 0, 0, 1}, {1, 1, 1 + (float)k}};
    Model3_KeyCountSet(&m->bones[0].keysPerMotion[1], 0);
    return id;
}

}  // namespace zqpfix
