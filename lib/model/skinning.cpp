// Skinning, normals and vertex merging. Leans on the pose entries of the render record (motion.cpp
// builds them), the matrix helpers (camera.h) and the draw-data module, which copies the skinned arrays
// into the buffers of its render kind.
#include "lib/model/skinning.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/draw/text.h"
#include "lib/model/draw_data.h"

namespace {

int BoneCount(const Model3* m) { return std::clamp(m->boneCount, 0, kModel3Bones); }

// (v - rest translation of b) x animated matrix of b; a bone without a pose entry leaves v as it is.
Vec3 BoneApply(const MODEL3_RENDER* r, int b, const Vec3& v) {
    if (!r || b < 0 || (size_t)b >= r->poses.size()) return v;
    const MODEL3_BONE_POSE& pose = r->poses[(size_t)b];
    Vec3 local = {v.x - pose.rest.m[3][0], v.y - pose.rest.m[3][1], v.z - pose.rest.m[3][2]};
    Vec3 out;
    Vec3_Transform(&out, &local, &pose.animated);
    return out;
}

Vec3 FaceNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    Vec3 a = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    Vec3 b = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    Vec3 n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len == 0) return {0, 0, 1};
    return {n.x / len, n.y / len, n.z / len};
}

void Grow(std::vector<Vec3>& v, size_t n) {
    if (v.size() < n) v.resize(n, Vec3{});
}

// Face normals of every polygon from `pos`, and the vertex normals (skinnedNormals) as the normalised
// sum of the face normals around each vertex. With `mirrorRule` a vertex on x = 0 of a mirrored group
// takes no x from its faces.
void NormalsBuild(Model3* m, const std::vector<Vec3>& pos, bool mirrorRule) {
    int vc = std::max(m->vertexCount, 0);
    Grow(m->skinnedNormals, (size_t)vc + 1);
    int pc = std::min(m->polygonCount, (int)m->polygons.size());
    int usable = std::min(vc, (int)pos.size());
    for (int v = 0; v < vc; ++v) m->skinnedNormals[(size_t)v] = {0, 0, 0};
    for (int p = 0; p < pc; ++p) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        if (poly.cornerCount < 3) continue;
        int corners = std::min<int>(poly.cornerCount, 4);
        int a = poly.corners[0].vertex, b = poly.corners[1].vertex, c = poly.corners[2].vertex;
        bool ok = a >= 0 && a < usable && b >= 0 && b < usable && c >= 0 && c < usable;
        poly.faceNormal = ok ? FaceNormal(pos[(size_t)a], pos[(size_t)b], pos[(size_t)c]) : Vec3{0, 0, 1};
        bool mirrored = mirrorRule && poly.group >= 0 && poly.group < (int)m->groups.size() &&
                        m->groups[(size_t)poly.group].mirror;
        for (int k = 0; k < corners; ++k) {
            int v = poly.corners[k].vertex;
            if (v < 0 || v >= vc) continue;
            Vec3& n = m->skinnedNormals[(size_t)v];
            if (!(mirrored && v < usable && pos[(size_t)v].x == 0)) n.x += poly.faceNormal.x;
            n.y += poly.faceNormal.y;
            n.z += poly.faceNormal.z;
        }
    }
    for (int v = 0; v < vc; ++v) Vec3_Normalize(&m->skinnedNormals[(size_t)v]);
}

// Exact-equality lookup of float tuples: +0 and -0 are one key, and a tuple holding NaN never matches
// (as == compares them).
template <int N>
struct FloatKey {
    uint32_t bits[N];
    bool operator==(const FloatKey& o) const { return std::memcmp(bits, o.bits, sizeof bits) == 0; }
};
template <int N>
struct FloatKeyHash {
    size_t operator()(const FloatKey<N>& k) const {
        size_t h = 1469598103934665603ull;
        for (int i = 0; i < N; ++i) h = (h ^ k.bits[i]) * 1099511628211ull;
        return h;
    }
};
template <int N>
bool KeyMake(const float* f, FloatKey<N>* key) {
    for (int i = 0; i < N; ++i) {
        if (std::isnan(f[i])) return false;
        float v = f[i] == 0 ? 0.0f : f[i];
        std::memcpy(&key->bits[i], &v, 4);
    }
    return true;
}

template <int N, class T>
class Dedup {
public:
    // The index of an equal stored value, else `value` is appended to `list` and its new index returned.
    int Put(std::vector<T>& list, const T& value) {
        float f[N];
        std::memcpy(f, &value, sizeof f);
        FloatKey<N> key;
        bool hashable = KeyMake<N>(f, &key);
        if (hashable) {
            auto it = map_.find(key);
            if (it != map_.end()) return it->second;
        }
        list.push_back(value);
        int index = (int)list.size() - 1;
        if (hashable) map_.emplace(key, index);
        return index;
    }

private:
    std::unordered_map<FloatKey<N>, int, FloatKeyHash<N>> map_;
};

bool EditingMode() {
    int mode = ZQ.EditMode;
    return mode >= 0 && mode < kEditModeCount && ZQ.EditModeModelFlags[mode];
}

void SkinRepair(MODEL3_VERTEX_SKIN* s, int boneCount) {
    if (s->bone1 >= boneCount) s->bone1 = 0;
    if (s->bone2 >= boneCount) s->bone2 = 0;
}

}  // namespace

Vec3 Model3_SkinPoint(const MODEL3_RENDER* r, int boneCount, MODEL3_VERTEX_SKIN* s, const Vec3& v, bool limitWeight) {
    SkinRepair(s, boneCount);
    float w = s->weight;
    if (w > 0 && w < 1) {
        Vec3 p1 = BoneApply(r, s->bone1, v);
        Vec3 p2 = BoneApply(r, s->bone2, v);
        float k = 1 - w;
        return {p1.x + (p2.x - p1.x) * k, p1.y + (p2.y - p1.y) * k, p1.z + (p2.z - p1.z) * k};
    }
    if (limitWeight) s->weight = std::clamp(w, 0.0f, 1.0f);
    return BoneApply(r, s->bone1, v);
}

namespace {

// One bone as the vertex loop reads it: the rest translation and the animated matrix's rows, four floats
// each, so that one vertex costs a few four-wide operations and no call or pose lookup. Each lane does
// the products and sums of Vec3_Transform in the same order, so the results match it bit for bit (the
// fourth lane is never stored).
typedef float Float4 __attribute__((vector_size(16)));

struct BONE_XFORM {
    Float4 rest;
    Float4 rows[4];
};

inline Float4 BoneXformApply(const BONE_XFORM& b, Float4 v) {
    Float4 local = v - b.rest;
    return local[0] * b.rows[0] + local[1] * b.rows[1] + local[2] * b.rows[2] + b.rows[3];
}

inline void Store3(Vec3* out, Float4 v) { *out = {v[0], v[1], v[2]}; }

// Skins `count` vertices of the model's own arrays with the weight limit, exactly as Model3_SkinPoint
// would one by one; false (nothing done) when a bone below `bones` has no pose entry, which the per-point
// path handles.
bool SkinVertices(const MODEL3_RENDER* r, int bones, MODEL3_VERTEX_SKIN* __restrict skin, const Vec3* __restrict in,
                  Vec3* __restrict out, int count) {
    // Indices at or above the bone count are repaired to 0, so a model without bones reads bone 0's entry.
    int entries = std::max(bones, 1);
    if (entries > (int)r->poses.size()) return false;
    BONE_XFORM table[kModel3Bones];
    for (int b = 0; b < entries; ++b) {
        const MODEL3_BONE_POSE& pose = r->poses[(size_t)b];
        table[b].rest = Float4{pose.rest.m[3][0], pose.rest.m[3][1], pose.rest.m[3][2], 0.0f};
        for (int row = 0; row < 4; ++row) {
            const float* m = pose.animated.m[row];
            table[b].rows[row] = Float4{m[0], m[1], m[2], 0.0f};
        }
    }
    const unsigned limit = (unsigned)bones;
    for (int v = 0; v < count; ++v) {
        const MODEL3_VERTEX_SKIN s = skin[v];
        const Float4 p = {in[v].x, in[v].y, in[v].z, 0.0f};
        unsigned b1 = s.bone1, b2 = s.bone2;
        if (b1 >= limit) skin[v].bone1 = 0, b1 = 0;
        if (b2 >= limit) skin[v].bone2 = 0, b2 = 0;
        const float w = s.weight;
        if (w > 0 && w < 1) {
            const Float4 p1 = BoneXformApply(table[b1], p);
            const Float4 p2 = BoneXformApply(table[b2], p);
            const float k = 1 - w;
            Store3(&out[v], p1 + (p2 - p1) * k);
        } else {
            if (w < 0) skin[v].weight = 0.0f;
            else if (w > 1) skin[v].weight = 1.0f;
            Store3(&out[v], BoneXformApply(table[b1], p));
        }
    }
    return true;
}

}  // namespace

bool Model3_Skin(Model3* m, int id) {
    if (!m || !m->animate) return false;
    MODEL3_RENDER* r = Model3Render_Get(id);
    if (!r) return false;
    int bones = BoneCount(m);
    int kind = m->renderKind;
    if (kind == 0 || kind == 1 || kind == 2 || kind == 6 || kind == 9) {
        int vc = std::clamp(m->vertexCount, 0, (int)std::min(m->positions.size(), m->skin.size()));
        Grow(m->skinnedPositions, (size_t)std::max(m->vertexCount, 0) + 1);
        if (!SkinVertices(r, bones, m->skin.data(), m->positions.data(), m->skinnedPositions.data(), vc))
            for (int v = 0; v < vc; ++v)
                m->skinnedPositions[(size_t)v] =
                    Model3_SkinPoint(r, bones, &m->skin[(size_t)v], m->positions[(size_t)v], true);
        if (m->autoNormal == 1) {
            if (m->normalMode == 0) {
                NormalsBuild(m, m->skinnedPositions, false);
            } else if (m->normalMode == 1) {
                Mat4 rot[kModel3Bones];
                int poses = std::min(bones, (int)r->poses.size());
                for (int b = 0; b < poses; ++b) {
                    rot[b] = r->poses[(size_t)b].animated;
                    rot[b].m[3][0] = rot[b].m[3][1] = rot[b].m[3][2] = 0;
                }
                Grow(m->skinnedNormals, (size_t)std::max(m->vertexCount, 0) + 1);
                int nc = std::min(vc, (int)m->normals.size());
                for (int v = 0; v < nc; ++v) {
                    int b = m->skin[(size_t)v].bone1;
                    const Vec3& n = m->normals[(size_t)v];
                    if (b < poses) {
                        const Mat4& t = rot[b];
                        m->skinnedNormals[(size_t)v] = {n.x * t.m[0][0] + n.y * t.m[1][0] + n.z * t.m[2][0],
                                                        n.x * t.m[0][1] + n.y * t.m[1][1] + n.z * t.m[2][1],
                                                        n.x * t.m[0][2] + n.y * t.m[1][2] + n.z * t.m[2][2]};
                    } else {
                        m->skinnedNormals[(size_t)v] = n;
                    }
                }
            }
        }
    }
    if (kind == 4) {
        int groups = std::min(m->groupCount, (int)m->groups.size());
        for (int g = 0; g < groups; ++g) {
            MODEL3_GEOMETRY& geo = m->groups[(size_t)g].geometry;
            int vc = std::clamp(geo.vertexCount, 0, (int)std::min(geo.positions.size(), geo.skin.size()));
            if (vc == 0) continue;
            Grow(geo.skinnedPositions, (size_t)vc);
            for (int v = 0; v < vc; ++v) {
                MODEL3_VERTEX_SKIN& s = geo.skin[(size_t)v];
                if (s.bone1 >= bones) ZQ.LogPrint("*b0 %d  BoneNum %d", s.bone1, bones);
                if (s.weight > 0 && s.weight < 1 && s.bone2 >= bones) ZQ.LogPrint("*b1 %d  BoneNum %d", s.bone2, bones);
                geo.skinnedPositions[(size_t)v] = Model3_SkinPoint(r, bones, &s, geo.positions[(size_t)v], false);
            }
        }
    }
    // The buffers of kinds 1, 2, 3, 4 and 9 take the arrays skinned above.
    Model3Draw_SkinRefresh(m, id);
    MODEL3_SHADOW& sh = m->shadowModel;
    if (sh.used) {
        int svc = std::clamp(sh.vertexCount, 0, (int)sh.vertices.size());
        if (sh.skinnedPositions.size() < (size_t)svc) sh.skinnedPositions.resize((size_t)svc, Vec3{});
        int vc = std::clamp(m->vertexCount, 0, (int)m->skin.size());
        for (int v = 0; v < svc; ++v) {
            const MODEL3_SHADOW_VERTEX& sv = sh.vertices[(size_t)v];
            // A copy: the shadow model reads the main model's binding and never writes it.
            MODEL3_VERTEX_SKIN s = sv.nearest >= 0 && sv.nearest < vc ? m->skin[(size_t)sv.nearest]
                                                                       : MODEL3_VERTEX_SKIN{0, 0, 1.0f, 0};
            sh.skinnedPositions[(size_t)v] = Model3_SkinPoint(r, bones, &s, sv.position, false);
        }
    }
    return true;
}

bool Model3_NormalCalc(Model3* m) {
    if (!m) return false;
    NormalsBuild(m, m->positions, true);
    if (!(EditingMode() || m->renderKind == 8)) return true;
    std::vector<Vec3> list;
    Dedup<3, Vec3> seen;
    int pc = std::min(m->polygonCount, (int)m->polygons.size());
    int vc = std::max(m->vertexCount, 0);
    for (int p = 0; p < pc; ++p) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        if (poly.cornerCount < 3) continue;
        for (int k = 0; k < std::min<int>(poly.cornerCount, 4); ++k) {
            int v = poly.corners[k].vertex;
            Vec3 n = v >= 0 && v < vc ? m->skinnedNormals[(size_t)v] : Vec3{0, 0, 0};
            poly.corners[k].normal = seen.Put(list, n);
        }
    }
    Grow(m->normals, list.size() + 1);
    std::copy(list.begin(), list.end(), m->normals.begin());
    m->normalCount = (int)list.size();
    return true;
}

bool Model3_NormalModeSet(Model3* m, int mode) {
    if (!m) return false;
    m->normalMode = mode;
    return true;
}

bool Model3_VertexMerge(Model3* m) {
    if (!m) return false;
    int pc = std::clamp(m->polygonCount, 0, (int)m->polygons.size());
    std::vector<Vec3> positions;
    std::vector<MODEL3_VERTEX_SKIN> skin;
    std::vector<MODEL3_RGBA> colours;
    std::vector<MODEL3_UV> uvs;
    Dedup<3, Vec3> seenPosition;
    Dedup<4, MODEL3_RGBA> seenColour;
    Dedup<2, MODEL3_UV> seenUv;
    int vc = std::clamp(m->vertexCount, 0, (int)std::min(m->positions.size(), m->skin.size()));
    int cc = std::clamp(m->colourCount, 0, (int)m->colours.size());
    int uc = std::clamp(m->uvCount, 0, (int)m->uvs.size());
    // The polygons are rewritten in place: each corner reads its old entries before it is repointed, and
    // the old arrays are only overwritten once every polygon has been seen.
    for (int p = 0; p < pc; ++p) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        for (int k = 0; k < std::min<int>(poly.cornerCount, 4); ++k) {
            MODEL3_CORNER& c = poly.corners[k];
            Vec3 pos = c.vertex >= 0 && c.vertex < vc ? m->positions[(size_t)c.vertex] : Vec3{0, 0, 0};
            size_t before = positions.size();
            int vi = seenPosition.Put(positions, pos);
            if (positions.size() > before)
                skin.push_back(c.vertex >= 0 && c.vertex < vc ? m->skin[(size_t)c.vertex] : MODEL3_VERTEX_SKIN{0, 0, 0.0f, 1});
            MODEL3_RGBA col = c.colour >= 0 && c.colour < cc ? m->colours[(size_t)c.colour] : MODEL3_RGBA{0, 0, 0, 0};
            MODEL3_UV uv = c.uv >= 0 && c.uv < uc ? m->uvs[(size_t)c.uv] : MODEL3_UV{0, 0};
            c.vertex = vi;
            c.colour = seenColour.Put(colours, col);
            c.uv = seenUv.Put(uvs, uv);
        }
    }
    Model3_VertexArraysReserve(m, (int)std::max({positions.size(), colours.size(), uvs.size()}));
    std::copy(positions.begin(), positions.end(), m->positions.begin());
    std::copy(skin.begin(), skin.end(), m->skin.begin());
    std::copy(colours.begin(), colours.end(), m->colours.begin());
    std::copy(uvs.begin(), uvs.end(), m->uvs.begin());
    m->vertexCount = (int)positions.size();
    m->colourCount = (int)colours.size();
    m->uvCount = (int)uvs.size();
    Model3_NormalCalc(m);
    return true;
}
