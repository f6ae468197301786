// Polygon deletion, quad subdivision, automatic skin binding to the nearest bone centre and the bone pose
// accessors. Leans on the Model3 record and its render record (model3) and the normal recomputation.
#include "lib/model/mesh_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "lib/model/skinning.h"
#include "lib/model/model3.h"

namespace {

MODEL3_BONE_POSE* PoseGet(int id, int bone) {
    MODEL3_RENDER* r = Model3Render_Get(id);
    if (!r || bone < 0 || (size_t)bone >= r->poses.size()) return nullptr;
    return &r->poses[(size_t)bone];
}

// One entry of a per-vertex scratch table: the nearest bone and its distance.
struct BindEntry {
    uint8_t bone;
    uint8_t unused;
    float distance;
};

}  // namespace

bool Model3_PolygonDelete(Model3* m, int n) {
    if (!m || n < 0 || n >= m->polygonCount) return false;
    std::copy(m->polygons.begin() + n + 1, m->polygons.begin() + m->polygonCount, m->polygons.begin() + n);
    m->polygonCount -= 1;
    return true;
}

bool Model3_Subdivide(Model3* m, bool recalcNormals) {
    if (!m) return false;
    Model3_PolygonReserve(m, 5 * m->polygonCount);
    int remaining = m->polygonCount;  // the quads appended here are not split again
    int i = 0;
    while (remaining-- > 0 && i < m->polygonCount) {
        MODEL3_POLYGON quad = m->polygons[(size_t)i];
        bool usable = quad.cornerCount == 4;
        for (int k = 0; k < 4 && usable; ++k) {
            const MODEL3_CORNER& c = quad.corners[k];
            usable = c.vertex >= 0 && (size_t)c.vertex < m->positions.size() && c.normal >= 0 &&
                     (size_t)c.normal < m->normals.size() && c.colour >= 0 && (size_t)c.colour < m->colours.size() &&
                     c.uv >= 0 && (size_t)c.uv < m->uvs.size();
        }
        if (!usable) {
            ++i;
            continue;
        }
        // Every new corner gets entries of its own in the four arrays: 16 per quad.
        int top = std::max({m->vertexCount, m->normalCount, m->colourCount, m->uvCount});
        Model3_VertexArraysReserve(m, top + 16);
        Model3_PolygonReserve(m, m->polygonCount + 4);
        Vec3 p[4];
        MODEL3_UV t[4];
        for (int k = 0; k < 4; ++k) {
            p[k] = m->positions[(size_t)quad.corners[k].vertex];
            t[k] = m->uvs[(size_t)quad.corners[k].uv];
        }
        Vec3 centre = {(p[0].x + p[1].x + p[2].x + p[3].x) / 4, (p[0].y + p[1].y + p[2].y + p[3].y) / 4,
                       (p[0].z + p[1].z + p[2].z + p[3].z) / 4};
        MODEL3_UV centreUv = {(t[0].u + t[1].u + t[2].u + t[3].u) / 4, (t[0].v + t[1].v + t[2].v + t[3].v) / 4};
        auto mid = [](const Vec3& a, const Vec3& b) { return Vec3{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; };
        auto midUv = [](const MODEL3_UV& a, const MODEL3_UV& b) { return MODEL3_UV{(a.u + b.u) / 2, (a.v + b.v) / 2}; };
        for (int k = 0; k < 4; ++k) {
            int next = (k + 1) % 4, prev = (k + 3) % 4;
            Vec3 pos[4] = {p[k], mid(p[k], p[next]), centre, mid(p[prev], p[k])};
            MODEL3_UV uv[4] = {t[k], midUv(t[k], t[next]), centreUv, midUv(t[prev], t[k])};
            Vec3 normal = m->normals[(size_t)quad.corners[k].normal];
            MODEL3_RGBA colour = m->colours[(size_t)quad.corners[k].colour];
            MODEL3_POLYGON out = quad;
            for (int c = 0; c < 4; ++c) {
                MODEL3_CORNER& corner = out.corners[c];
                corner.vertex = m->vertexCount;
                m->positions[(size_t)m->vertexCount++] = pos[c];
                corner.normal = m->normalCount;
                m->normals[(size_t)m->normalCount++] = normal;
                corner.colour = m->colourCount;
                m->colours[(size_t)m->colourCount++] = colour;
                corner.uv = m->uvCount;
                m->uvs[(size_t)m->uvCount++] = uv[c];
            }
            m->polygons[(size_t)m->polygonCount++] = out;
        }
        Model3_PolygonDelete(m, i);
        if (recalcNormals) Model3_NormalCalc(m);
    }
    return true;
}

void Model3_BoneRestPositions(const Model3* m, Vec3 out[128]) {
    int count = std::clamp(m->boneCount, 0, kModel3Bones);
    for (int i = 0; i < kModel3Bones; ++i) out[i] = i == 0 ? Vec3{0, 0, 0} : m->bones[i].position;
    // A parent adds its accumulated offset to every later child; a parent that is not earlier than its
    // child is never composed.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (m->bones[j].parent == i) out[j] = {out[j].x + out[i].x, out[j].y + out[i].y, out[j].z + out[i].z};
}

bool Model3_BonePositionsStore(Model3* m) {
    if (!m) return false;
    int count = std::clamp(m->boneCount, 0, kModel3Bones);
    Vec3 rest[kModel3Bones];
    Model3_BoneRestPositions(m, rest);
    for (int i = 0; i < count; ++i) {
        m->boneCentres[i] = rest[i];
        m->boneCentreCounts[i] = 1;
    }
    for (int i = 0; i < count; ++i) {
        int p = m->bones[i].parent;
        if (p <= 0 || p >= count) continue;
        Vec3& c = m->boneCentres[p];
        c = {c.x + rest[i].x, c.y + rest[i].y, c.z + rest[i].z};
        m->boneCentreCounts[p] += 1;
    }
    for (int i = 0; i < count; ++i) {
        float n = (float)m->boneCentreCounts[i];
        Vec3& c = m->boneCentres[i];
        c = {c.x / n, c.y / n, c.z / n};
    }
    // The scratch is per call: the loader thread and the main thread both bind.
    int vc = std::min<int>(m->vertexCount, (int)std::min(m->positions.size(), m->skin.size()));
    if (vc <= 0) return true;
    std::vector<BindEntry> scratch((size_t)vc, BindEntry{1, 0, 99999.9f});
    for (int v = 0; v < vc; ++v) {
        if (m->skin[(size_t)v].autoBind != 1) continue;
        const Vec3& p = m->positions[(size_t)v];
        BindEntry& e = scratch[(size_t)v];
        for (int b = 1; b < count; ++b) {
            const Vec3& c = m->boneCentres[b];
            float d = std::fabs(p.x - c.x) + std::fabs(p.y - c.y) + std::fabs(p.z - c.z);
            if (d < e.distance) {
                e.distance = d;
                e.bone = (uint8_t)b;
            }
        }
    }
    for (int v = 0; v < vc; ++v) {
        MODEL3_VERTEX_SKIN& s = m->skin[(size_t)v];
        if (s.autoBind != 1) continue;
        s.bone1 = scratch[(size_t)v].bone;
        s.bone2 = 0;
        s.weight = 1.0f;
    }
    return true;
}

void Model3_BoneMatrixGet(Mat4* out, int id, int bone) {
    MODEL3_BONE_POSE* p = PoseGet(id, bone);
    if (p) *out = p->animated;
    else std::memset(out, 0, sizeof *out);
}

void Model3_BoneMatrixSet(int id, int bone, const float matrix[16]) {
    MODEL3_BONE_POSE* p = PoseGet(id, bone);
    if (p) std::memcpy(p->animated.m, matrix, sizeof p->animated.m);
}

void Model3_BoneRotationGet(Mat4* out, int id, int bone) {
    MODEL3_BONE_POSE* p = PoseGet(id, bone);
    if (p) *out = p->rotation;
    else std::memset(out, 0, sizeof *out);
}

void Model3_BoneVectorGet(Quat* out, int id, int bone) {
    MODEL3_BONE_POSE* p = PoseGet(id, bone);
    if (p) *out = p->rotationQuat;
    else *out = Quat{0, 0, 0, 0};
}

// ---- triangulation of importers' polygons ----
namespace {
struct Point2 {
    double u, v;
};

double Cross(const Point2& a, const Point2& b, const Point2& c) {
    return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

// Inside or on the edges of the counter-clockwise triangle abc.
bool InTriangle(const Point2& p, const Point2& a, const Point2& b, const Point2& c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}
}  // namespace

void Mesh_PolygonTriangulate(const Vec3* positions, const int* corners, int n, std::vector<int>* triangles) {
    if (n < 3) return;
    // The plane's normal (Newell): the polygon is flattened along its largest axis and mirrored where
    // needed so that its outline runs counter-clockwise in the flat coordinates.
    double nx = 0, ny = 0, nz = 0;
    for (int i = 0; i < n; ++i) {
        const Vec3& a = positions[corners[i]];
        const Vec3& b = positions[corners[(i + 1) % n]];
        nx += ((double)a.y - b.y) * ((double)a.z + b.z);
        ny += ((double)a.z - b.z) * ((double)a.x + b.x);
        nz += ((double)a.x - b.x) * ((double)a.y + b.y);
    }
    double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
    std::vector<Point2> flat((size_t)n);
    for (int i = 0; i < n; ++i) {
        const Vec3& p = positions[corners[i]];
        if (az >= ax && az >= ay) flat[(size_t)i] = {p.x, nz >= 0 ? p.y : -(double)p.y};
        else if (ax >= ay) flat[(size_t)i] = {p.y, nx >= 0 ? p.z : -(double)p.z};
        else flat[(size_t)i] = {p.z, ny >= 0 ? p.x : -(double)p.x};
    }
    std::vector<int> left((size_t)n);
    for (int i = 0; i < n; ++i) left[(size_t)i] = i;
    // The walk goes on from the last ear, so a usual outline is cut in about n * n steps.
    size_t i = 0, tried = 0;
    while (left.size() > 3) {
        size_t m = left.size();
        i %= m;
        const Point2& a = flat[(size_t)left[(i + m - 1) % m]];
        const Point2& b = flat[(size_t)left[i]];
        const Point2& c = flat[(size_t)left[(i + 1) % m]];
        bool ear = Cross(a, b, c) > 0;   // a reflex or flat corner is no ear
        for (size_t j = 0; j < m && ear; ++j) {
            if (j == i || j == (i + m - 1) % m || j == (i + 1) % m) continue;
            const Point2& p = flat[(size_t)left[j]];
            bool corner = (p.u == a.u && p.v == a.v) || (p.u == b.u && p.v == b.v) || (p.u == c.u && p.v == c.v);
            if (!corner && InTriangle(p, a, b, c)) ear = false;
        }
        // A degenerate outline (self-touching, all in a line) has no clean ear: after a whole round
        // without one, this corner is cut anyway so the split still ends with n - 2 triangles.
        if (!ear && ++tried < m) {
            ++i;
            continue;
        }
        tried = 0;
        triangles->push_back(left[(i + m - 1) % m]);
        triangles->push_back(left[i]);
        triangles->push_back(left[(i + 1) % m]);
        left.erase(left.begin() + (ptrdiff_t)i);
        if (i > 0) --i;
    }
    triangles->insert(triangles->end(), left.begin(), left.end());
}
