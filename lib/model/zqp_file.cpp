// ZQP model files: one parser for the six accepted layouts (each version differs from the next newer one
// by a few fields), the load dispatch with its refusal messages and post-load fixes, the writer of
// version 2020000 and the group geometry copies that a save builds first. A file is read whole into
// memory, parsed into a copy of the record, checked, and only then moved into the record; counts and
// lengths are checked before anything is allocated. Leans on binary_io, the model table (model3) and
// the model textures (model_texture).
#include "lib/core/trace.h"
#include "lib/model/zqp_file.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/core/loader.h"
#include "lib/core/library.h"
#include "lib/draw/text.h"
#include "lib/model/motion.h"
#include "lib/model/model3.h"
#include "lib/model/model_texture.h"
#include "platform/text/text.h"

// ---- state ----
const char* const kZqpMessageOld = "ZQP 2004 以上に対応しています。\n\n%s";
// Like its neighbours, this text goes through MessageFormatShow, which supplies the path as the
// single %s argument.
const char* const kZqpMessageNew =
    "ZQP形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n%s";
const char* const kZqpMessageBad = "ZQP形式のファイルが壊れているので\n読み込むことができません。\n\n%s";

namespace {

// ---- internal helpers ----
// What a layout version carries, each rule against the next newer version.
struct Layout {
    // Which optional fields exist follows from this number alone. For kZqpVersion2006, for
    // example, the counts are 32-bit, skin entries take 12 bytes and the polygon count is 16-bit;
    // group tracks are present, but group materials and geometry copies are not.
    int v;
    bool counts16() const { return v <= kZqpVersion2005; }        // four counts and corner indices 16-bit
    bool polygonLead() const { return v <= kZqpVersion2005; }     // an ignored int32 before each polygon
    bool skin12() const { return v <= kZqpVersion2006; }          // 12-byte skin entries
    bool polygonCount16() const { return v <= kZqpVersion2008; }
    bool legacy() const { return v >= kZqpVersion2006; }          // legacyDisplacement, legacyScale
    bool division() const { return v >= kZqpVersion2006; }
    bool groupMaterial() const { return v >= kZqpVersion2008; }   // group step 3
    // False for 2008 and 2009 although those layouts carry some of the same fields: ParseBody
    // reads them there from sections after the bones.
    bool groupTail() const { return v >= kZqpVersion2020; }       // group steps 4 and 6, motion loop fields
    bool geometry() const { return v >= kZqpVersion2009; }
    bool motions() const { return v >= kZqpVersion2005; }
    bool motionTracks() const { return v >= kZqpVersion2006; }
};

const MODEL3_VERTEX_SKIN kSkinZero = {0, 0, 0.0f, 0};

// Declared early because Model3_GroupGeometryBuild calls it ahead of its definition.
void GeometryBuild(Model3* m);

// Only grows, so an array can be longer than the data in it. The count fields, not the vector
// sizes, tell how many entries are valid.
template <class T>
void GrowTo(std::vector<T>& v, size_t n) {
    if (v.size() < n) v.resize(n);
}

// Arrays are read after one check of their whole size, element by element from the bytes.
bool ReadVec3Array(BinReader* r, Vec3* out, int n) {
    // An empty array takes no bytes, so the result just passes on whether the reader is still
    // good.
    if (n <= 0) return Bin_Ok(r);
    if (!Bin_Need(r, (size_t)n * 12)) return false;
    const uint8_t* p = r->data + r->pos;
    for (int i = 0; i < n; ++i, p += 12) out[i] = {Bin_LoadF32(p), Bin_LoadF32(p + 4), Bin_LoadF32(p + 8)};
    r->pos += (size_t)n * 12;
    return true;
}

bool ReadColourArray(BinReader* r, MODEL3_RGBA* out, int n) {
    if (n <= 0) return Bin_Ok(r);
    if (!Bin_Need(r, (size_t)n * 16)) return false;
    const uint8_t* p = r->data + r->pos;
    for (int i = 0; i < n; ++i, p += 16) out[i] = {Bin_LoadF32(p), Bin_LoadF32(p + 4), Bin_LoadF32(p + 8), Bin_LoadF32(p + 12)};
    r->pos += (size_t)n * 16;
    return true;
}

bool ReadUvArray(BinReader* r, MODEL3_UV* out, int n) {
    if (n <= 0) return Bin_Ok(r);
    if (!Bin_Need(r, (size_t)n * 8)) return false;
    const uint8_t* p = r->data + r->pos;
    for (int i = 0; i < n; ++i, p += 8) out[i] = {Bin_LoadF32(p), Bin_LoadF32(p + 4)};
    r->pos += (size_t)n * 8;
    return true;
}

// An entry is packed into 7 bytes: two bone numbers, a float at offset 2 and the autoBind byte at
// offset 6. The float is generally unaligned, so it is loaded from bytes. WriteSkinArray must keep
// the same offsets.
bool ReadSkin7Array(BinReader* r, MODEL3_VERTEX_SKIN* out, int n) {
    if (n <= 0) return Bin_Ok(r);
    if (!Bin_Need(r, (size_t)n * 7)) return false;
    const uint8_t* p = r->data + r->pos;
    for (int i = 0; i < n; ++i, p += 7) out[i] = {p[0], p[1], Bin_LoadF32(p + 2), p[6]};
    r->pos += (size_t)n * 7;
    return true;
}

void ReadVec3(BinReader* r, Vec3* out) {
    out->x = Bin_F32(r);
    out->y = Bin_F32(r);
    out->z = Bin_F32(r);
}

// The wide form takes 2 + 2 + 4 + 4 = 12 bytes. Only the low byte of a bone number is kept, so a
// stored 0x0105 becomes bone 5, and a nonzero autoBind becomes 1.
void ReadSkin12(BinReader* r, MODEL3_VERTEX_SKIN* s) {
    s->bone1 = (uint8_t)(Bin_U16(r) & 0xFF);
    s->bone2 = (uint8_t)(Bin_U16(r) & 0xFF);
    s->weight = Bin_F32(r);
    s->autoBind = Bin_I32(r) != 0 ? 1 : 0;
}

// The face normal, the flag bytes and the corners past the count are not stored: they keep what the
// entry held.
void ReadPolygon(BinReader* r, MODEL3_POLYGON* p, bool lead, bool index16) {
    if (lead) Bin_I32(r);
    uint8_t n = Bin_U8(r);
    // Tested before a corner is stored, because the count read from the file is the bound of the
    // loops that write `corners`.
    if (n > 4) {
        Bin_Fail(r, "polygon with more than 4 corners");
        return;
    }
    p->cornerCount = n;
    if (!index16) {
        // One check covers the corners and the group number after them, 3 * 16 + 4 = 52 bytes for
        // a triangle, so the loads below need no checks of their own. Indices are taken as they
        // stand; their ranges are left to Model3_Validate.
        if (!Bin_Need(r, (size_t)n * 16 + 4)) return;
        const uint8_t* q = r->data + r->pos;
        for (int c = 0; c < n; ++c, q += 16) {
            MODEL3_CORNER& k = p->corners[c];
            k.vertex = (int32_t)Bin_LoadU32(q);
            k.normal = (int32_t)Bin_LoadU32(q + 4);
            k.colour = (int32_t)Bin_LoadU32(q + 8);
            k.uv = (int32_t)Bin_LoadU32(q + 12);
        }
        // The loop has moved `q` just past the last corner, which is where the group number lies.
        p->group = (int32_t)Bin_LoadU32(q);
        r->pos += (size_t)n * 16 + 4;
        return;
    }
    for (int c = 0; c < n; ++c) {
        MODEL3_CORNER& k = p->corners[c];
        k.vertex = Bin_U16(r);
        k.normal = Bin_U16(r);
        k.colour = Bin_U16(r);
        k.uv = Bin_U16(r);
    }
    p->group = Bin_I32(r);
}

// A key takes 4 + 12 + 16 + 12 = 44 bytes. ParseBody and SaveSizeBound use that number, so a field
// added here must change it in both.
void ReadKey(BinReader* r, MODEL3_KEY* k) {
    k->frame = Bin_I32(r);
    ReadVec3(r, &k->position);
    k->rotation.x = Bin_F32(r);
    k->rotation.y = Bin_F32(r);
    k->rotation.z = Bin_F32(r);
    k->rotation.w = Bin_F32(r);
    ReadVec3(r, &k->scale);
}

void ReadGeometry(BinReader* r, MODEL3_GEOMETRY* geo) {
    // The 55 bytes are one vertex over the five arrays: 12 + 12 + 16 + 8 + 7. The limit fits what
    // GeometryBuild can make of a four-corner polygon: two triangles with six corners, doubled to
    // 12 by mirroring.
    int k = Bin_Count(r, Bin_I32(r), (int64_t)PolygonMax * 12, 55);
    if (k < 0) return;
    // One entry more than the count, so that even an empty geometry has an element in each array.
    size_t want = (size_t)k + 1;
    GrowTo(geo->positions, want);
    GrowTo(geo->normals, want);
    GrowTo(geo->colours, want);
    GrowTo(geo->uvs, want);
    GrowTo(geo->skin, want);
    GrowTo(geo->skinnedPositions, want);
    GrowTo(geo->skinnedNormals, want);
    ReadVec3Array(r, geo->positions.data(), k);
    ReadVec3Array(r, geo->normals.data(), k);
    ReadColourArray(r, geo->colours.data(), k);
    ReadUvArray(r, geo->uvs.data(), k);
    ReadSkin7Array(r, geo->skin.data(), k);
    // The smallest polygon is 5 bytes, a corner count of 0 and the group number. The limit of four
    // per model polygon comes from two triangles, doubled by mirroring.
    int q = Bin_Count(r, Bin_I32(r), (int64_t)PolygonMax * 4, 5);
    if (q < 0) return;
    GrowTo(geo->polygons, (size_t)q);
    for (int i = 0; i < q && Bin_Ok(r); ++i) ReadPolygon(r, &geo->polygons[(size_t)i], false, false);
    // The counts are stored last, after both have passed their checks and the arrays have been
    // sized for them.
    geo->vertexCount = k;
    geo->polygonCount = q;
}

// The order of the reads is the file format. WriteGroup writes the same order for the newest
// layout, so a field changed in one must be changed in the other.
void ReadGroup(BinReader* r, MODEL3_GROUP* g, const Layout& L) {
    Bin_StringCp932(r, g->name, sizeof g->name);
    g->texture = Bin_I32(r);
    g->colour.r = Bin_F32(r), g->colour.g = Bin_F32(r), g->colour.b = Bin_F32(r), g->colour.a = Bin_F32(r);
    g->displayStyle = Bin_I32(r);
    g->uvMapping = Bin_U8(r);
    g->uvOffset[0] = Bin_F32(r), g->uvOffset[1] = Bin_F32(r);
    g->uvScale[0] = Bin_F32(r), g->uvScale[1] = Bin_F32(r);
    g->twoSided = Bin_I32(r);
    g->value304 = Bin_I32(r);
    g->mirror = Bin_I32(r);
    g->specular = Bin_I32(r);
    for (int& c : g->specularColour) c = Bin_I32(r);
    // Layouts before 2008 end a group here. The remaining fields keep what the entry held, and
    // ZQP_Load later sets `textured` to 1 for such files.
    if (!L.groupMaterial()) return;
    g->textured = Bin_U8(r);
    g->drawMode = Bin_I16(r);
    g->shadowMapCaster = Bin_U8(r);
    g->value334 = Bin_I16(r);
    g->selfIllumination = Bin_U8(r);
    g->value340 = Bin_F32(r);
    g->value344 = Bin_U8(r);
    g->value348 = Bin_F32(r);
    g->bumpMap = Bin_U8(r);
    g->bumpTexture = Bin_I16(r);
    g->displacementMap = Bin_U8(r);
    g->displacementTexture = Bin_I16(r);
    g->displacementHeight = Bin_F32(r);
    g->environmentMap = Bin_U8(r);
    g->value366 = Bin_I16(r);
    g->value368 = Bin_U8(r);
    g->reflection = Bin_F32(r);
    if (L.groupTail()) {
        g->alphaTest = Bin_U8(r);
        g->alphaReference = Bin_I16(r);
        g->zWrite = Bin_U8(r);
    }
    if (L.geometry()) ReadGeometry(r, &g->geometry);
    if (L.groupTail()) {
        g->uvAnimation = Bin_U8(r);
        // The two speeds are in the file only when the flag is exactly 1. Any other value means
        // that no bytes follow, and WriteGroup makes the same test.
        if (g->uvAnimation == 1) g->uvSpeed[0] = Bin_F32(r), g->uvSpeed[1] = Bin_F32(r);
    }
}

// Resizes a list that outside the studio follows the file's count, keeping one entry at least; in the
// studio the 256 entries stay.
void GroupsSize(Model3* m, int count) {
    size_t want = (size_t)std::max(count, 1);
    if (ZQ.StudioFlag) want = std::max(want, (size_t)kModel3MaxGroups);
    size_t old = m->groups.size();
    m->groups.resize(want);
    // Only entries added by the resize get defaults. Groups that were already there keep their
    // values in the fields an older layout does not carry.
    for (size_t i = old; i < want; ++i) Model3_GroupDefault(&m->groups[i]);
}

// At least one entry is kept for a count of 0. In the studio the list has at least
// kModel3MaxTextures entries, so textureCount and not the size says how many came from the file.
void TexturesSize(Model3* m, int count) {
    size_t want = (size_t)std::max(count, 1);
    if (ZQ.StudioFlag) want = std::max(want, (size_t)kModel3MaxTextures);
    m->textures.resize(want, MODEL3_TEXTURE());
}

// Reads the sections in file order and writes into `m` as it goes, so `m` is partly changed when
// this returns false. ReadVersion therefore passes a scratch copy. `kindSet` becomes true only
// when the render kind was changed here, which tells Apply to carry it over.
bool ParseBody(Model3* m, BinReader* r, const Layout& L, bool* kindSet) {
    uint8_t magic[3];
    Bin_Bytes(r, magic, 3);  // read, never compared
    // The number in the file is stored but not used to choose fields; that depends on `L` alone.
    m->version = Bin_I32(r);
    int64_t vmax = VertexMax;
    int skinBytes = L.skin12() ? 12 : 7;
    int V, N, C, U;
    if (L.counts16()) {
        V = Bin_U16(r), N = Bin_U16(r), C = Bin_U16(r), U = Bin_U16(r);
    } else {
        V = Bin_I32(r), N = Bin_I32(r), C = Bin_I32(r), U = Bin_I32(r);
    }
    // A vertex needs its position and its skin entry, 12 + 12 = 24 bytes or 12 + 7 = 19, so the
    // count is tested against both together.
    V = Bin_Count(r, V, vmax, (size_t)(12 + skinBytes));
    N = Bin_Count(r, N, vmax, 12);
    C = Bin_Count(r, C, vmax, 16);
    U = Bin_Count(r, U, vmax, 8);
    if (!Bin_Ok(r)) return false;
    GrowTo(m->positions, (size_t)V + 1);
    GrowTo(m->skin, (size_t)V + 1);
    GrowTo(m->skinnedPositions, (size_t)V + 1);
    GrowTo(m->skinnedNormals, (size_t)V + 1);
    GrowTo(m->normals, (size_t)N + 1);
    GrowTo(m->colours, (size_t)C + 1);
    GrowTo(m->uvs, (size_t)U + 1);
    // The counts above were tested one at a time; this tests their sum. With 2400 bytes left, 100
    // vertices of 24 bytes and 200 normals of 12 bytes each fit alone, but together they need
    // 4800.
    if (!Bin_Need(r, (size_t)V * 12 + (size_t)N * 12 + (size_t)C * 16 + (size_t)U * 8 + (size_t)V * skinBytes)) return false;
    ReadVec3Array(r, m->positions.data(), V);
    ReadVec3Array(r, m->normals.data(), N);
    ReadColourArray(r, m->colours.data(), C);
    ReadUvArray(r, m->uvs.data(), U);
    if (L.skin12())
        for (int i = 0; i < V; ++i) ReadSkin12(r, &m->skin[(size_t)i]);
    else
        ReadSkin7Array(r, m->skin.data(), V);
    m->vertexCount = V, m->normalCount = N, m->colourCount = C, m->uvCount = U;

    int P = L.polygonCount16() ? Bin_U16(r) : Bin_I32(r);
    // The smallest record is a corner count of 0 and the group number, 5 bytes, or 9 with the
    // leading int32.
    P = Bin_Count(r, P, PolygonMax, L.polygonLead() ? 9 : 5);
    if (P < 0) return false;
    Model3_PolygonReserve(m, P);
    for (int i = 0; i < P && Bin_Ok(r); ++i) ReadPolygon(r, &m->polygons[(size_t)i], L.polygonLead(), L.counts16());
    m->polygonCount = P;

    int T = Bin_Count(r, Bin_I16(r), kModel3MaxTextures, 4);
    if (T < 0) return false;
    TexturesSize(m, T);
    for (int t = 0; t < T && Bin_Ok(r); ++t) {
        MODEL3_TEXTURE& tex = m->textures[(size_t)t];
        tex.used = Bin_I32(r);
        // A name follows only when `used` is exactly 1, which is why the smallest texture record
        // is the 4 bytes of the flag.
        if (tex.used == 1) Bin_StringCp932(r, tex.file, sizeof tex.file);
    }
    m->textureCount = (int16_t)T;
    if (L.legacy()) {
        m->legacyDisplacement = Bin_I16(r);
        m->legacyScale = Bin_F32(r);
        // Reached by the 2006 and 2008 layouts only, since legacy() leaves out the older ones. A
        // positive displacement selects render kind 8.
        if (L.v <= kZqpVersion2008 && m->legacyDisplacement > 0) {
            Model3_RenderKindSet(m, 8);
            *kindSet = true;
        }
    }

    // The minimum is the 73 bytes that every layout stores for a group with an empty name: 4 + 4 +
    // 16 + 4 + 1 + 16 + 28.
    int G = Bin_Count(r, Bin_I32(r), kModel3MaxGroups, 4 + 4 + 16 + 4 + 1 + 16 + 4 * 7);
    if (G < 0) return false;
    GroupsSize(m, G);
    for (int g = 0; g < G && Bin_Ok(r); ++g) ReadGroup(r, &m->groups[(size_t)g], L);
    m->groupCount = G;

    m->lighting = Bin_I32(r);
    m->vertexColourMode = Bin_I32(r);
    m->edge = Bin_I32(r);
    m->edgeValue = Bin_F32(r);
    if (L.division()) m->divisionCount = Bin_I16(r);
    if (!Bin_Ok(r)) return false;

    // The 2004 layout has no motion section, so the model's present motion count stands.
    int M = m->motionCount;
    if (L.motions()) {
        // An empty-named motion takes 12 bytes, plus an empty track count per group, plus 3 bytes
        // for the loop fields. With 5 groups in the 2020 layout that makes 12 + 20 + 3 = 35.
        size_t minMotion = 4 + 4 + 4 + (L.motionTracks() ? 4 * (size_t)G : 0) + (L.groupTail() ? 3 : 0);
        M = Bin_Count(r, Bin_I32(r), kZqpMaxMotions, minMotion);
        if (M < 0) return false;
        Model3_MotionCountSet(m, M);
        for (int i = 0; i < M && Bin_Ok(r); ++i) {
            MODEL3_MOTION& mo = m->motions[(size_t)i];
            Bin_I32(r);  // always 1
            if (L.motionTracks()) {
                for (int g = 0; g < G && Bin_Ok(r); ++g) {
                    MODEL3_GROUP_TRACK& tr = mo.tracks[g];
                    // The upper limit is the room of the fixed `keys` array in a track. Once the
                    // count has passed with 24 bytes a key, the inner loop can run without further
                    // tests.
                    int k = Bin_Count(r, Bin_I32(r), kModel3GroupTrackKeys, 24);
                    if (k < 0) return false;
                    for (int j = 0; j < k; ++j) {
                        MODEL3_GROUP_KEY& key = tr.keys[j];
                        key.frame = Bin_I32(r);
                        key.value = Bin_I16(r);
                        key.texture = Bin_I16(r);
                        for (uint32_t& w : key.values) w = Bin_U32(r);
                    }
                    tr.keyCount = k;
                }
            }
            Bin_StringCp932(r, mo.name, sizeof mo.name);
            mo.length = Bin_I32(r);
            if (L.groupTail()) {
                mo.loop = Bin_U8(r);
                mo.nextMotion = Bin_I16(r);
            }
        }
    }
    if (!Bin_Ok(r)) return false;

    if (!L.motions()) {
        // 2004002: per bone only the key count of motion 0; the keys keep their defaults.
        int B = Bin_Count(r, Bin_I32(r), kModel3Bones, 4);
        if (B < 0) return false;
        for (int b = 0; b < B && Bin_Ok(r); ++b) {
            // No key bytes follow in this layout, so the file's length cannot bound the count (the
            // minimum is 0). kZqpMaxKeysWithoutData is what keeps a damaged count from a huge
            // allocation.
            int k = Bin_Count(r, Bin_I32(r), kZqpMaxKeysWithoutData, 0);
            if (k < 0) return false;
            Model3_BoneMotionReserve(&m->bones[b], 1);
            Model3_KeyCountSet(&m->bones[b].keysPerMotion[0], k);
        }
        m->boneCount = B;
    } else {
        // A bone takes a name length, a parent and 40 bytes of position, rotation and scale, plus
        // a key count per motion. With 10 motions that is 48 + 40 = 88 bytes at least.
        int B = Bin_Count(r, Bin_I32(r), kModel3Bones, 4 + 4 + 40 + 4 * (size_t)M);
        if (B < 0) return false;
        for (int b = 0; b < B && Bin_Ok(r); ++b) {
            MODEL3_BONE& bone = m->bones[b];
            Bin_StringCp932(r, bone.name, sizeof bone.name);
            bone.parent = Bin_I32(r);
            ReadVec3(r, &bone.position);
            bone.rotation.x = Bin_F32(r);
            bone.rotation.y = Bin_F32(r);
            bone.rotation.z = Bin_F32(r);
            bone.rotation.w = Bin_F32(r);
            ReadVec3(r, &bone.scale);
            Model3_BoneMotionReserve(&bone, M);
            for (int mo = 0; mo < M && Bin_Ok(r); ++mo) {
                MODEL3_KEY_LIST& list = bone.keysPerMotion[(size_t)mo];
                // The key count has no fixed limit; the bytes left in the file bound it. A count
                // of 1000 needs 44000 more bytes, so the list is not allocated for keys the file
                // cannot hold.
                int k = Bin_Count(r, Bin_I32(r), INT_MAX, 44);
                if (k < 0) return false;
                Model3_KeyCountSet(&list, k);
                for (int j = 0; j < k; ++j) ReadKey(r, &list.keys[(size_t)j]);
            }
        }
        m->boneCount = B;
    }
    if (!Bin_Ok(r)) return false;

    // Sections after the bones in 2009000 (a, b, c, d) and 2008000 (a, b).
    if (L.v == kZqpVersion2009 || L.v == kZqpVersion2008) {
        // These loops run on counts checked earlier and do not test the reader. A file that ends
        // inside them is caught by the Bin_Ok at the end.
        for (int g = 0; g < G; ++g) {
            m->groups[(size_t)g].alphaTest = Bin_U8(r);
            m->groups[(size_t)g].alphaReference = Bin_I16(r);
        }
        for (int i = 0; i < M; ++i) {
            m->motions[(size_t)i].loop = Bin_U8(r);
            m->motions[(size_t)i].nextMotion = Bin_I16(r);
        }
        // Only 2009 stores the uv animation and zWrite here. For 2008 both keep what the group
        // already held.
        if (L.v == kZqpVersion2009) {
            for (int g = 0; g < G; ++g) {
                MODEL3_GROUP& gr = m->groups[(size_t)g];
                gr.uvAnimation = Bin_U8(r);
                if (gr.uvAnimation == 1) gr.uvSpeed[0] = Bin_F32(r), gr.uvSpeed[1] = Bin_F32(r);
            }
            for (int g = 0; g < G; ++g) m->groups[(size_t)g].zWrite = Bin_U8(r);
        }
    }
    // Every bone keeps a key list per motion, whatever the file gave it.
    for (MODEL3_BONE& b : m->bones) Model3_BoneMotionReserve(&b, m->motionCount);
    return Bin_Ok(r);
}

// Puts the fields a reader sets from the scratch record into the live one; the rest of the live record
// (flags the main thread may have set meanwhile, run-time state) stays.
void Apply(Model3* live, Model3* s, bool kindSet) {
    // Held over the whole exchange, so that other code taking LibLock does not meet new counts
    // beside old arrays.
    std::lock_guard<std::recursive_mutex> lock(LibLock);
    live->version = s->version;
    live->vertexCount = s->vertexCount;
    live->normalCount = s->normalCount;
    live->colourCount = s->colourCount;
    live->uvCount = s->uvCount;
    // The arrays are moved, not copied, which leaves the scratch record without them. ReadVersion
    // deletes it right afterwards.
    live->positions = std::move(s->positions);
    live->normals = std::move(s->normals);
    live->colours = std::move(s->colours);
    live->uvs = std::move(s->uvs);
    live->skin = std::move(s->skin);
    live->skinnedPositions = std::move(s->skinnedPositions);
    live->skinnedNormals = std::move(s->skinnedNormals);
    live->polygons = std::move(s->polygons);
    live->polygonCount = s->polygonCount;
    live->textures = std::move(s->textures);
    live->textureCount = s->textureCount;
    live->legacyDisplacement = s->legacyDisplacement;
    live->legacyScale = s->legacyScale;
    live->groups = std::move(s->groups);
    live->groupCount = s->groupCount;
    live->lighting = s->lighting;
    live->vertexColourMode = s->vertexColourMode;
    live->edge = s->edge;
    live->edgeValue = s->edgeValue;
    live->divisionCount = s->divisionCount;
    live->motions = std::move(s->motions);
    live->motionCount = s->motionCount;
    // Runs over the whole bone table and not just boneCount, because ParseBody gives each bone its
    // key lists. A field that ParseBody learns to read must also be added to this function, or it
    // is lost with the scratch record.
    for (int b = 0; b < kModel3Bones; ++b) {
        MODEL3_BONE& d = live->bones[b];
        MODEL3_BONE& f = s->bones[b];
        std::memcpy(d.name, f.name, sizeof d.name);
        d.parent = f.parent;
        d.position = f.position;
        d.rotation = f.rotation;
        d.scale = f.scale;
        d.keysPerMotion = std::move(f.keysPerMotion);
    }
    live->boneCount = s->boneCount;
    // Without this test a file that does not set the render kind would overwrite a kind changed on
    // the live model during the parse.
    if (kindSet) {
        live->renderKind = s->renderKind;
        live->rebuild = s->rebuild;
    }
}

// Keeps a file that cannot be opened apart from one that is damaged: ZQP_Load shows a message for
// the second only.
enum { kReadOk = 0, kReadCannotOpen = 1, kReadBad = 2 };

// Reads a whole file into `buffer` (grown, never shrunk here); `size` gets the file's length.
bool FileReadInto(const char* path, std::vector<uint8_t>* buffer, size_t* size) {
    if (!path || !*path) return false;
    FILE* f = Text_FileOpen(path, "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long length = ok ? std::ftell(f) : -1;
    ok = ok && length >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        // The extra byte gives the buffer storage even for an empty file. Because the buffer can
        // be longer than the file, callers must use `size` and not the buffer's own size.
        if (buffer->size() < (size_t)length + 1) buffer->resize((size_t)length + 1);
        ok = length == 0 || std::fread(buffer->data(), 1, (size_t)length, f) == (size_t)length;
    }
    std::fclose(f);
    *size = ok ? (size_t)length : 0;
    return ok;
}

// Goes from file to buffer, to scratch record, to validation, and reaches the live model only in
// Apply. A failure at an earlier stage is logged and leaves the model as it was.
int ReadVersion(Model3* model, const char* path, int layoutVersion) {
    if (!model) return kReadBad;
    // Each thread keeps its read buffer between loads: a fresh buffer of a large file costs more in
    // page faults than the parse itself.
    thread_local std::vector<uint8_t> buffer;
    size_t size = 0;
    if (!FileReadInto(path, &buffer, &size)) {
        ZQ.LogPrint("ZQP: cannot open \"%s\"", path ? path : "");
        return kReadCannotOpen;
    }
    const uint8_t* bytes = buffer.data();
    // The scratch starts as a full copy of the live model, so that fields this layout does not
    // carry keep their present values.
    Model3* scratch = new Model3(*model);
    char reason[256];
    bool kindSet = false;
    BinReader r;
    Bin_ReaderInit(&r, bytes, size);
    bool ok = ParseBody(scratch, &r, Layout{layoutVersion}, &kindSet);
    // A buffer above 64 MiB is given back instead of being kept by the thread. This has to wait
    // until ParseBody is done, because the reader works directly on these bytes.
    if (buffer.size() > ((size_t)64 << 20)) buffer = std::vector<uint8_t>();
    // `reason` is filled either here or by Model3_Validate, which runs only after a good parse, so
    // the log line below has a text in both cases.
    if (!ok) std::snprintf(reason, sizeof reason, "%s", r.error ? r.error : "bad contents");
    if (ok) ok = Model3_Validate(scratch, reason, sizeof reason);
    if (ok) Apply(model, scratch, kindSet);
    else ZQ.LogPrint("ZQP: cannot read \"%s\": %s", path ? path : "", reason);
    delete scratch;
    return ok ? kReadOk : kReadBad;
}

int MessageFormatShow(const char* format, const char* path) {
    char text[1024];
    std::snprintf(text, sizeof text, format, path ? path : "");
    return LibDataLoader_MessageShow(text);
}

// ---- writer ----
void WriteVec3(BinWriter* w, const Vec3& v) {
    Bin_WF32(w, v.x);
    Bin_WF32(w, v.y);
    Bin_WF32(w, v.z);
}

// Arrays take their room once and are stored element by element.
void WriteVec3Array(BinWriter* w, const Vec3* v, int n) {
    if (n <= 0) return;
    uint8_t* p = Bin_WriteRoom(w, (size_t)n * 12);
    if (!p) return;
    for (int i = 0; i < n; ++i, p += 12) Bin_StoreF32(p, v[i].x), Bin_StoreF32(p + 4, v[i].y), Bin_StoreF32(p + 8, v[i].z);
}

void WriteColourArray(BinWriter* w, const MODEL3_RGBA* c, int n) {
    if (n <= 0) return;
    uint8_t* p = Bin_WriteRoom(w, (size_t)n * 16);
    if (!p) return;
    for (int i = 0; i < n; ++i, p += 16)
        Bin_StoreF32(p, c[i].r), Bin_StoreF32(p + 4, c[i].g), Bin_StoreF32(p + 8, c[i].b), Bin_StoreF32(p + 12, c[i].a);
}

void WriteUvArray(BinWriter* w, const MODEL3_UV* t, int n) {
    if (n <= 0) return;
    uint8_t* p = Bin_WriteRoom(w, (size_t)n * 8);
    if (!p) return;
    for (int i = 0; i < n; ++i, p += 8) Bin_StoreF32(p, t[i].u), Bin_StoreF32(p + 4, t[i].v);
}

void WriteSkinArray(BinWriter* w, const MODEL3_VERTEX_SKIN* s, int n) {
    if (n <= 0) return;
    uint8_t* p = Bin_WriteRoom(w, (size_t)n * 7);
    if (!p) return;
    for (int i = 0; i < n; ++i, p += 7) p[0] = s[i].bone1, p[1] = s[i].bone2, Bin_StoreF32(p + 2, s[i].weight), p[6] = s[i].autoBind;
}

// Takes 1 + 16 * corners + 4 bytes: 53 for a triangle, 69 for a quad. Corners past the count are
// not written, as ReadPolygon does not expect them.
void WritePolygon(BinWriter* w, const MODEL3_POLYGON& p) {
    int n = std::min<int>(p.cornerCount, 4);
    uint8_t* q = Bin_WriteRoom(w, 1 + (size_t)n * 16 + 4);
    if (!q) return;
    *q++ = (uint8_t)n;
    for (int c = 0; c < n; ++c, q += 16) {
        Bin_StoreU32(q, (uint32_t)p.corners[c].vertex);
        Bin_StoreU32(q + 4, (uint32_t)p.corners[c].normal);
        Bin_StoreU32(q + 8, (uint32_t)p.corners[c].colour);
        Bin_StoreU32(q + 12, (uint32_t)p.corners[c].uv);
    }
    Bin_StoreU32(q, (uint32_t)p.group);
}

// Writes each field of the 2020 layout without conditions, apart from the uv speeds. The geometry
// arrays are indexed by the group's own counts, so GeometryBuild or GeometryWritable has to come
// first.
void WriteGroup(BinWriter* w, const MODEL3_GROUP& g) {
    Bin_WStringCp932(w, g.name, 255);
    Bin_WI32(w, g.texture);
    Bin_WF32(w, g.colour.r), Bin_WF32(w, g.colour.g), Bin_WF32(w, g.colour.b), Bin_WF32(w, g.colour.a);
    Bin_WI32(w, g.displayStyle);
    Bin_W8(w, g.uvMapping);
    Bin_WF32(w, g.uvOffset[0]), Bin_WF32(w, g.uvOffset[1]);
    Bin_WF32(w, g.uvScale[0]), Bin_WF32(w, g.uvScale[1]);
    Bin_WI32(w, g.twoSided);
    Bin_WI32(w, g.value304);
    Bin_WI32(w, g.mirror);
    Bin_WI32(w, g.specular);
    for (int c : g.specularColour) Bin_WI32(w, c);
    Bin_W8(w, g.textured);
    Bin_WI16(w, g.drawMode);
    Bin_W8(w, g.shadowMapCaster);
    Bin_WI16(w, g.value334);
    Bin_W8(w, g.selfIllumination);
    Bin_WF32(w, g.value340);
    Bin_W8(w, g.value344);
    Bin_WF32(w, g.value348);
    Bin_W8(w, g.bumpMap);
    Bin_WI16(w, g.bumpTexture);
    Bin_W8(w, g.displacementMap);
    Bin_WI16(w, g.displacementTexture);
    Bin_WF32(w, g.displacementHeight);
    Bin_W8(w, g.environmentMap);
    Bin_WI16(w, g.value366);
    Bin_W8(w, g.value368);
    Bin_WF32(w, g.reflection);
    Bin_W8(w, g.alphaTest);
    Bin_WI16(w, g.alphaReference);
    Bin_W8(w, g.zWrite);
    const MODEL3_GEOMETRY& geo = g.geometry;
    int k = geo.vertexCount;
    Bin_WI32(w, k);
    WriteVec3Array(w, geo.positions.data(), k);
    WriteVec3Array(w, geo.normals.data(), k);
    WriteColourArray(w, geo.colours.data(), k);
    WriteUvArray(w, geo.uvs.data(), k);
    WriteSkinArray(w, geo.skin.data(), k);
    Bin_WI32(w, geo.polygonCount);
    for (int i = 0; i < geo.polygonCount; ++i) WritePolygon(w, geo.polygons[(size_t)i]);
    Bin_W8(w, g.uvAnimation);
    if (g.uvAnimation == 1) Bin_WF32(w, g.uvSpeed[0]), Bin_WF32(w, g.uvSpeed[1]);
}

// The file up to the polygons (the part most edits change), then the rest.
void WriteModelHead(BinWriter* w, const Model3* m) {
    Bin_WBytes(w, "ZQP", 3);
    // SaveBuild has set this to the writer's version beforehand. The field layout below does not
    // depend on it.
    Bin_WI32(w, m->version);
    Bin_WI32(w, m->vertexCount);
    Bin_WI32(w, m->normalCount);
    Bin_WI32(w, m->colourCount);
    Bin_WI32(w, m->uvCount);
    WriteVec3Array(w, m->positions.data(), m->vertexCount);
    WriteVec3Array(w, m->normals.data(), m->normalCount);
    WriteColourArray(w, m->colours.data(), m->colourCount);
    WriteUvArray(w, m->uvs.data(), m->uvCount);
    WriteSkinArray(w, m->skin.data(), m->vertexCount);
    Bin_WI32(w, m->polygonCount);
    for (int i = 0; i < m->polygonCount; ++i) WritePolygon(w, m->polygons[(size_t)i]);
}

// The group and motion counts written here also fix how many track and key counts the reader
// expects later, so neither may change during the write.
void WriteModelRest(BinWriter* w, const Model3* m) {
    Bin_WI16(w, m->textureCount);
    for (int t = 0; t < m->textureCount; ++t) {
        const MODEL3_TEXTURE& tex = m->textures[(size_t)t];
        Bin_WI32(w, tex.used);
        if (tex.used == 1) Bin_WStringCp932(w, tex.file, 255);
    }
    Bin_WI16(w, m->legacyDisplacement);
    Bin_WF32(w, m->legacyScale);
    int G = m->groupCount;
    Bin_WI32(w, G);
    for (int g = 0; g < G; ++g) WriteGroup(w, m->groups[(size_t)g]);
    Bin_WI32(w, m->lighting);
    Bin_WI32(w, m->vertexColourMode);
    Bin_WI32(w, m->edge);
    Bin_WF32(w, m->edgeValue);
    Bin_WI16(w, m->divisionCount);
    int M = m->motionCount;
    Bin_WI32(w, M);
    for (int i = 0; i < M; ++i) {
        const MODEL3_MOTION& mo = m->motions[(size_t)i];
        Bin_WI32(w, 1);
        for (int g = 0; g < G; ++g) {
            const MODEL3_GROUP_TRACK& tr = mo.tracks[g];
            // The clamped number is both written and used as the loop bound, so the count in the
            // file matches the keys after it.
            int k = std::clamp(tr.keyCount, 0, kModel3GroupTrackKeys);
            Bin_WI32(w, k);
            for (int j = 0; j < k; ++j) {
                const MODEL3_GROUP_KEY& key = tr.keys[j];
                Bin_WI32(w, key.frame);
                Bin_WI16(w, key.value);
                Bin_WI16(w, key.texture);
                for (uint32_t v : key.values) Bin_W32(w, v);
            }
        }
        Bin_WStringCp932(w, mo.name, 255);
        Bin_WI32(w, mo.length);
        Bin_W8(w, mo.loop);
        Bin_WI16(w, mo.nextMotion);
    }
    Bin_WI32(w, m->boneCount);
    for (int b = 0; b < m->boneCount; ++b) {
        const MODEL3_BONE& bone = m->bones[b];
        Bin_WStringCp932(w, bone.name, 255);
        Bin_WI32(w, bone.parent);
        WriteVec3(w, bone.position);
        Bin_WF32(w, bone.rotation.x), Bin_WF32(w, bone.rotation.y), Bin_WF32(w, bone.rotation.z),
            Bin_WF32(w, bone.rotation.w);
        WriteVec3(w, bone.scale);
        for (int mo = 0; mo < M; ++mo) {
            // The reader expects a key count for each motion of each bone. A bone with fewer lists
            // gets zeros, since leaving them out would shift everything that follows.
            if ((size_t)mo >= bone.keysPerMotion.size()) {
                Bin_WI32(w, 0);
                continue;
            }
            const MODEL3_KEY_LIST& list = bone.keysPerMotion[(size_t)mo];
            int k = std::clamp<int>(list.keyCount, 0, (int)list.keys.size());
            Bin_WI32(w, k);
            for (int j = 0; j < k; ++j) {
                const MODEL3_KEY& key = list.keys[(size_t)j];
                Bin_WI32(w, key.frame);
                WriteVec3(w, key.position);
                Bin_WF32(w, key.rotation.x), Bin_WF32(w, key.rotation.y), Bin_WF32(w, key.rotation.z),
                    Bin_WF32(w, key.rotation.w);
                WriteVec3(w, key.scale);
            }
        }
    }
}

void WriteModel(BinWriter* w, const Model3* m) {
    WriteModelHead(w, m);
    WriteModelRest(w, m);
}

// ---- geometry copy ----
// Corners are merged when position, normal, colour and uv are equal as floats, as a search from the
// first entry would find them; the hash works on the values with -0 taken as 0, and a NaN (never equal)
// is never merged.
struct CornerValue {
    // Three floats each for position and normal, four for colour, two for uv, and a last one that
    // CornerOf sets to 0.
    float f[13];
};

// 0.0 and -0.0 compare equal but differ in their sign bit. Both give key 0, since corners that
// CornerEqual accepts must hash alike to land in the same probe run.
inline uint32_t FloatKey(float f) {
    if (f == 0.0f) return 0;
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Float bit patterns keep their variety in the high bits (whole numbers have empty low mantissas), so
// every word is mixed through a full multiply and the result through a finaliser before it is masked.
uint64_t CornerHash(const CornerValue& c) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (float f : c.f) {
        h = (h ^ FloatKey(f)) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// Compares as floats, not as bytes, so -0 equals 0 and a NaN makes the corners differ, even from
// themselves.
bool CornerEqual(const CornerValue& a, const CornerValue& b) {
    for (int i = 0; i < 13; ++i)
        if (!(a.f[i] == b.f[i])) return false;
    return true;
}

// The four indices are used without a range test. GeometryBuild's callers run Model3_Validate
// first, and a new caller must do the same.
CornerValue CornerOf(const Model3* m, const MODEL3_CORNER& k) {
    const Vec3& p = m->positions[(size_t)k.vertex];
    const Vec3& n = m->normals[(size_t)k.normal];
    const MODEL3_RGBA& c = m->colours[(size_t)k.colour];
    const MODEL3_UV& t = m->uvs[(size_t)k.uv];
    return CornerValue{{p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a, t.u, t.v, 0}};
}

}  // namespace

// ---- public functions ----
bool ZQP_Parse(Model3* model, const uint8_t* data, size_t size, int layoutVersion, char* reason, int reasonSize) {
    if (!model) return false;
    BinReader r;
    Bin_ReaderInit(&r, data, size);
    bool kindSet = false;
    // Parses straight into the caller's model, with no scratch copy. When this returns false the
    // model may be partly changed, so a caller that needs the old contents should pass a copy.
    if (!ParseBody(model, &r, Layout{layoutVersion}, &kindSet)) {
        if (reason && reasonSize > 0) std::snprintf(reason, (size_t)reasonSize, "%s", r.error ? r.error : "bad contents");
        return false;
    }
    return Model3_Validate(model, reason, reasonSize);
}

// These readers use the layout in their name whatever version number the file holds. They log
// failures, show no message and do none of the follow-up work of ZQP_Load, such as loading
// textures.
bool ZQP_Read2004(Model3* model, const char* path) { return ReadVersion(model, path, kZqpVersion2004) == kReadOk; }
bool ZQP_Read2005(Model3* model, const char* path) { return ReadVersion(model, path, kZqpVersion2005) == kReadOk; }
bool ZQP_Read2006(Model3* model, const char* path) { return ReadVersion(model, path, kZqpVersion2006) == kReadOk; }
bool ZQP_Read2008(Model3* model, const char* path) { return ReadVersion(model, path, kZqpVersion2008) == kReadOk; }
bool ZQP_Read2009(Model3* model, const char* path) { return ReadVersion(model, path, kZqpVersion2009) == kReadOk; }
bool ZQP_Read2020(Model3* model, const char* path) { return ReadVersion(model, path, kZqpVersion2020) == kReadOk; }

// Chooses the layout from the caller's `version` and not from the file. After a good read it fits
// the render record to the new texture count, loads the textures and starts motion 0.
bool ZQP_Load(int id, int version, const char* path) {
    Model3* m = Model3_Get(id);
    if (!m) return false;
    if (version <= 2004001) {
        MessageFormatShow(kZqpMessageOld, path);
        return false;
    }
    if (version > kZqpVersion2020) {
        MessageFormatShow(kZqpMessageNew, path);
        return false;
    }
    int status = kReadOk;
    switch (version) {
        case kZqpVersion2004:
        case kZqpVersion2005:
        case kZqpVersion2006:
        case kZqpVersion2008:
        case kZqpVersion2009:
        case kZqpVersion2020: status = ReadVersion(m, path, version); break;
        default: break;  // a version between the listed ones reads nothing
    }
    // No message is shown in this case; ReadVersion has already logged that the file could not be
    // opened.
    if (status == kReadCannotOpen) return false;
    if (status == kReadBad) {
        MessageFormatShow(kZqpMessageBad, path);
        return false;
    }
    m->displayMode = 2;
    int mode = ZQ.EditMode;
    // The mode is tested against both ends of the flag table before it is used as an index.
    if (mode >= 0 && mode < kEditModeCount && ZQ.EditModeModelFlags[mode] == 1) Model3_UvUnshare(m);
    if (MODEL3_RENDER* r = Model3Render_Get(id)) {
        size_t n = (size_t)std::max<int>(m->textureCount, 0);
        // Textures past the new count are released before the resize drops their pointers. With 4
        // loaded and 2 in the new file, entries 2 and 3 are released.
        for (size_t i = n; i < r->textures.size(); ++i)
            if (r->textures[i]) Gfx_TextureRelease(r->textures[i]), r->textures[i] = nullptr;
        r->textures.resize(n, nullptr);
        r->textureInfos.resize(n, GfxxImageInfo{});
    }
    for (int t = 0; t < m->textureCount; ++t) {
        MODEL3_TEXTURE& tex = m->textures[(size_t)t];
        if (tex.used != 1) continue;
        std::snprintf(tex.path, sizeof tex.path, "%s\\%s", tex.folder, tex.file);
        char file[1024];
        std::snprintf(file, sizeof file, "%s/%s", m->folder, tex.file);
        Model3_TextureLoad(id, t, file);
    }
    // Files before 2008 do not store this flag, so their groups would otherwise keep whatever the
    // record held before the load.
    if (m->version < kZqpVersion2008)
        for (int g = 0; g < m->groupCount; ++g) m->groups[(size_t)g].textured = 1;
    m->autoNormal = 1;
    // Sound names after the first go to the sound loader, which takes none; the names stay.
#ifdef ZQ_GAME_BUILD
    Model3_BoneLinksBuild(m);
#endif
    Model3_MotionChange(m, 0, 0);
    return true;
}

// The validation is needed because GeometryBuild follows vertex, normal, colour and uv indices
// without tests of its own. An inconsistent record is logged and its geometry copies are left
// alone.
void Model3_GroupGeometryBuild(Model3* m) {
    if (!m) return;
    char reason[256];
    if (!Model3_Validate(m, reason, sizeof reason)) {
        ZQ.LogPrint("ZQP: no group geometry for \"%s\": %s", m->file, reason);
        return;
    }
    GeometryBuild(m);
}

namespace {

// Rebuilds each group's geometry in three steps: split its polygons into triangles, merge equal
// corners into one entry, then write the entries out as parallel arrays and append the mirrored
// half if wanted. The model's shared arrays are only read. The record must have passed
// Model3_Validate.
void GeometryBuild(Model3* m) {
    // Working lists kept between saves: the hash slots (entry per slot, -1 empty), the model corner each
    // group entry came from, and the entry of every triangle corner.
    thread_local std::vector<int> table;
    thread_local std::vector<MODEL3_CORNER> sources;
    thread_local std::vector<int> corners;
    for (int g = 0; g < m->groupCount && (size_t)g < m->groups.size(); ++g) {
        MODEL3_GROUP& gr = m->groups[(size_t)g];
        MODEL3_GEOMETRY& geo = gr.geometry;
        bool mirror = gr.mirror != 0;
        size_t triangles = 0;
        for (int p = 0; p < m->polygonCount; ++p) {
            const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
            // A polygon with n corners gives n - 2 triangles, so a quad counts as 2. Points and
            // lines are left out here and in the second pass alike.
            if (poly.group == g && poly.cornerCount >= 3) triangles += (size_t)poly.cornerCount - 2;
        }
        // The table size is a power of two so that `slots - 1` works as a mask, and at least twice
        // the number of corners so that a probe always meets an empty slot. 10 triangles have 30
        // corners, need 60 slots and get 64.
        size_t slots = 16;
        while (slots < triangles * 3 * 2) slots <<= 1;
        table.assign(slots, -1);
        sources.clear();
        sources.reserve(triangles * 3);
        corners.clear();
        corners.reserve(triangles * 3);
        // Returns the entry number for a corner, adding one when no equal corner is known. Entries
        // are numbered in order of first use, so the same model gives the same arrays each time;
        // the byte comparison in SaveBuild relies on that.
        auto find_or_add = [&](const MODEL3_CORNER& k) {
            CornerValue cv = CornerOf(m, k);
            bool hashable = true;
            // A corner with a NaN could not be found again, so it skips the table and gets a new
            // entry each time.
            for (float f : cv.f) hashable = hashable && !std::isnan(f);
            size_t at = 0;
            if (hashable) {
                at = (size_t)CornerHash(cv) & (slots - 1);
                // Steps to the next slot on a collision and wraps at the end. The table holds only
                // entry numbers, so the values are fetched again through `sources` for the
                // comparison.
                while (table[at] >= 0) {
                    if (CornerEqual(CornerOf(m, sources[(size_t)table[at]]), cv)) return table[at];
                    at = (at + 1) & (slots - 1);
                }
            }
            int e = (int)sources.size();
            sources.push_back(k);
            if (hashable) table[at] = e;
            return e;
        };
        for (int p = 0; p < m->polygonCount; ++p) {
            const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
            if (poly.group != g || poly.cornerCount < 3) continue;
            // Splits the polygon as a fan around corner 0: a quad gives (0, 1, 2) and (0, 2, 3),
            // which keeps the winding.
            for (int t = 0; t + 2 < poly.cornerCount; ++t) {
                corners.push_back(find_or_add(poly.corners[0]));
                corners.push_back(find_or_add(poly.corners[t + 1]));
                corners.push_back(find_or_add(poly.corners[t + 2]));
            }
        }
        int K = (int)sources.size();
        int Q = (int)(corners.size() / 3);
        // Room for the mirrored half is reserved now, so the loops below can write by index. The
        // extra entry keeps the arrays from being empty, as ReadGeometry does.
        size_t vcap = (size_t)K * (mirror ? 2 : 1) + 1;
        size_t pcap = (size_t)Q * (mirror ? 2 : 1);
        geo.positions.assign(vcap, Vec3{});
        geo.normals.assign(vcap, Vec3{});
        geo.colours.assign(vcap, MODEL3_RGBA{});
        geo.uvs.assign(vcap, MODEL3_UV{});
        geo.skin.assign(vcap, kSkinZero);
        geo.skinnedPositions.assign(vcap, Vec3{});
        geo.skinnedNormals.assign(vcap, Vec3{});
        geo.polygons.assign(pcap, MODEL3_POLYGON{});
        for (int e = 0; e < K; ++e) {
            const MODEL3_CORNER& k = sources[(size_t)e];
            geo.positions[(size_t)e] = m->positions[(size_t)k.vertex];
            geo.normals[(size_t)e] = m->normals[(size_t)k.normal];
            geo.colours[(size_t)e] = m->colours[(size_t)k.colour];
            geo.uvs[(size_t)e] = m->uvs[(size_t)k.uv];
            // The binding is not part of the merge test. Vertices that agree in the compared
            // values share one entry, with the binding of the corner that came first.
            geo.skin[(size_t)e] = m->skin[(size_t)k.vertex];
        }
        for (int q = 0; q < Q; ++q) {
            MODEL3_POLYGON& out = geo.polygons[(size_t)q];
            out.cornerCount = 3;
            out.group = g;
            // Only the vertex index is filled in: in a group copy the arrays run in parallel, so
            // one number finds position, normal, colour, uv and skin.
            for (int i = 0; i < 3; ++i) out.corners[i].vertex = corners[(size_t)q * 3 + (size_t)i];
        }
        // Reflects the group in x. Entry i gets its twin at i + K with the x of position and
        // normal negated and a zero skin entry in place of the original's binding.
        if (mirror) {
            for (int i = 0; i < K; ++i) {
                size_t a = (size_t)i, b = (size_t)(i + K);
                geo.positions[b] = {-geo.positions[a].x, geo.positions[a].y, geo.positions[a].z};
                geo.normals[b] = {-geo.normals[a].x, geo.normals[a].y, geo.normals[a].z};
                geo.colours[b] = geo.colours[a];
                geo.uvs[b] = geo.uvs[a];
                geo.skin[b] = kSkinZero;
            }
            int q0 = Q;
            // The loop ends at the old count because Q grows inside it. It also stops at
            // PolygonMax, so a very large group may get only part of its mirrored triangles.
            for (int q = 0; q < q0 && Q < PolygonMax; ++q) {
                const MODEL3_POLYGON& src = geo.polygons[(size_t)q];
                MODEL3_POLYGON& out = geo.polygons[(size_t)Q++];
                out.cornerCount = 3;
                out.group = g;
                // A reflection reverses the winding, so the corners are taken backwards. With K =
                // 4, triangle (0, 1, 2) becomes (6, 5, 4).
                for (int i = 0; i < 3; ++i) out.corners[i].vertex = src.corners[2 - i].vertex + K;
            }
            // Doubled only after both loops, which need the original K as the offset to the twins.
            K *= 2;
        }
        geo.vertexCount = K;
        geo.polygonCount = Q;
    }
    // Large working lists are not kept past a save of a model of the full size.
    if (table.capacity() > ((size_t)8 << 20)) table = std::vector<int>();
}

}  // namespace

namespace {

// The exact length of the file WriteModel makes of `m` (strings at their stored lengths are at most
// 255 bytes each; this bound takes 255 for each).
size_t SaveSizeBound(const Model3* m) {
    // Starts with the magic, the version and four counts, then 19 bytes a vertex for position and
    // skin. Each polygon is taken as a quad: 1 + 64 + 4 = 69 bytes.
    size_t n = 3 + 4 + 16 + (size_t)m->vertexCount * (12 + 7) + (size_t)m->normalCount * 12 +
               (size_t)m->colourCount * 16 + (size_t)m->uvCount * 8 + 4 + (size_t)m->polygonCount * (1 + 64 + 4);
    n += 2 + (size_t)std::max<int>(m->textureCount, 0) * (4 + 4 + 255) + 2 + 4 + 4;
    for (int g = 0; g < m->groupCount; ++g) {
        const MODEL3_GEOMETRY& geo = m->groups[(size_t)g].geometry;
        // The 200 takes in the group's fixed-size fields, its two geometry counts and the uv
        // speeds. A field added to WriteGroup must still fit in it.
        n += 4 + 255 + 200 + (size_t)geo.vertexCount * 55 + (size_t)geo.polygonCount * (1 + 64 + 4);
    }
    n += 4 * 4 + 2 + 4;
    n += (size_t)std::max(m->motionCount, 0) * (4 + (size_t)m->groupCount * (4 + 16 * 24) + 4 + 255 + 4 + 3);
    n += 4;
    for (int b = 0; b < m->boneCount; ++b) {
        n += 4 + 255 + 4 + 40;
        for (int mo = 0; mo < m->motionCount; ++mo) {
            n += 4;
            if ((size_t)mo < m->bones[b].keysPerMotion.size())
                n += (size_t)std::max(m->bones[b].keysPerMotion[(size_t)mo].keyCount, 0) * 44;
        }
    }
    return n + 64;
}

// Whether every group's geometry copy holds the entries its counts name, so that it can be written as
// it stands.
bool GeometryWritable(const Model3* m) {
    for (int g = 0; g < m->groupCount; ++g) {
        const MODEL3_GEOMETRY& geo = m->groups[(size_t)g].geometry;
        // Takes the shortest of the five arrays that WriteGroup reads with this count. The skinned
        // arrays are not tested because they are not written.
        size_t k = std::min({geo.positions.size(), geo.normals.size(), geo.colours.size(), geo.uvs.size(), geo.skin.size()});
        if (geo.vertexCount < 0 || (size_t)geo.vertexCount > k || geo.polygonCount < 0 ||
            (size_t)geo.polygonCount > geo.polygons.size())
            return false;
    }
    return true;
}

// Room in `w` for the whole file of `m`, so that the writes below never grow it.
void RoomFor(const Model3* m, BinWriter* w) {
    // Grows only when the free room is too small, so a buffer kept from an earlier save is
    // normally used again as it is.
    size_t bound = SaveSizeBound(m);
    if (w->capacity - w->size < bound) Bin_WriterGrow(w, bound);
}

// Builds the file's bytes in `w` (its storage kept by the caller). False for an inconsistent record.
// `previous`, when given, is the image of an earlier save whose geometry copies were built: a model
// written with the copies it holds that gives exactly those bytes has not changed since (the image holds
// everything the build reads, and the copies the build made), so the build is skipped.
bool SaveBuild(Model3* m, BinWriter* w, const BinWriter* previous) {
    char reason[256];
    // The writer walks the record by its counts: a record whose indices leave their arrays is not saved.
    if (!Model3_Validate(m, reason, sizeof reason)) {
        ZQ.LogPrint("ZQP: cannot save \"%s\": %s", m->file, reason);
        return false;
    }
    // Set before the comparison below, because the version is part of the head. A model loaded
    // from an older file is thus saved under the writer's number.
    m->version = FormatVersions.ZQP;
    if (previous && previous->size && !previous->failed && GeometryWritable(m)) {
        // The head first, so that an edited model stops at once.
        RoomFor(m, w);
        WriteModelHead(w, m);
        // The size test comes before the comparison so that memcmp does not read past the end of
        // the earlier image.
        if (!w->failed && w->size <= previous->size && std::memcmp(w->data, previous->data, w->size) == 0) {
            WriteModelRest(w, m);
            // Sizes must be equal here, not just fit: a shorter result could match the start of
            // the earlier image and still be a different model.
            if (!w->failed && w->size == previous->size && std::memcmp(w->data, previous->data, w->size) == 0)
                return true;
        }
        // Goes back to an empty buffer but keeps its storage, so that the full write below starts
        // at the first byte.
        w->size = 0;
        w->failed = false;
    }
    GeometryBuild(m);
    RoomFor(m, w);
    WriteModel(w, m);
    return !w->failed;
}

}  // namespace

bool ZQP_SaveMemory(Model3* m, uint8_t** data, size_t* size) {
    *data = nullptr;
    *size = 0;
    if (!m) return false;
    // This writer's storage is handed to the caller on success and is therefore freed here only on
    // failure. `data` and `size` are null and 0 when the result is false.
    BinWriter w;
    Bin_WriterInit(&w, 0);
    // No earlier image is given, so the group geometry is always rebuilt on this path.
    if (!SaveBuild(m, &w, nullptr)) {
        Bin_WriterFree(&w);
        return false;
    }
    *data = w.data;
    *size = w.size;
    return true;
}

bool ZQP_Save(Model3* m, const char* path) {
    if (!m) return false;
    // Two byte buffers are kept between saves of the same thread: the image of the last save, which
    // lets an unchanged model skip its geometry build, and the one the next save writes into (a fresh
    // one costs its page faults).
    thread_local BinWriter kept = {nullptr, 0, 0, false};
    thread_local BinWriter last = {nullptr, 0, 0, false};
    // Borrows the storage of `kept` with its size set to 0. From here on only `w` holds the
    // current pointer, since growing may move the storage.
    BinWriter w = {kept.data, 0, kept.capacity, false};
    bool ok = SaveBuild(m, &w, &last);
    if (ok) ok = Bin_FileWriteAtomic(path, w.data, w.size);
    if (!ok) ZQ.LogPrint("ZQP: cannot write \"%s\"", path ? path : "");
    else Trace_Line("save model \"%s\" vertices %d polygons %d groups %d bones %d motions %d", path, m->vertexCount,
                    m->polygonCount, m->groupCount, m->boneCount, m->motionCount);
    // The two buffers change places: the old image becomes the next work buffer, and the bytes
    // just written become the image to compare with. `kept` must take over from `last` before
    // `last` is overwritten, or that storage would be lost.
    kept = {last.data, 0, last.capacity, false};
    // After a failure the size is stored as 0, which SaveBuild takes as no earlier image, so the
    // next save does a full build.
    last = {w.data, ok ? w.size : 0, w.capacity, false};
    constexpr size_t kKeptMax = (size_t)64 << 20;
    // The limit of 64 MiB applies to each buffer by itself, so a thread may hold up to twice that
    // between saves.
    if (kept.capacity > kKeptMax) Bin_WriterFree(&kept);
    if (last.capacity > kKeptMax) Bin_WriterFree(&last);
    return ok;
}
