// Curved-surface tessellation (see npatch.h). The Bernstein weights of every grid point of every level
// are computed once, so a source triangle costs its ten control points and one weighted sum per point.
// Leans on model3.h, skinning.h (normals after a bake), the library globals and the fixed-function device.
#include "lib/model/npatch.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/model/model3.h"
#include "lib/model/skinning.h"
#include "platform/gfx/fixed.h"

namespace {

// Splits a triangle into a fine curved grid and either draws it or stores it as polygons. Start-up
// fills two sets of tables, the weights of the grid points and the indices joining them, and both
// depend on the same row order: row 0 is the second corner, the last row runs from the first
// corner to the third. Npatch_Tessellate walks that order, and drawing and baking both go through
// it. A bake runs Npatch_Build, which binds the scratch model itself, and then Npatch_Apply, which
// refuses unless that build finished.
constexpr int kTables = kNpatchLastTable - kNpatchFirstTable + 1;
// A grid with n = level + 1 steps per edge has (n + 1)(n + 2) / 2 points: 10 x 11 / 2 = 55 at
// level 8.
constexpr int kMaxGridPoints = (kNpatchMaxLevel + 3) * (kNpatchMaxLevel + 2) / 2;

// Indexed by table level minus kNpatchFirstTable. Valid for use only while g_ready is set, since a
// failed build may leave some of them filled.
float* g_weights[kTables] = {};
uint16_t* g_indices[kTables] = {};
bool g_ready = false;

// The scratch model of the bakes. The pointer guards against the id having been freed and reused by
// another model since the last bind.
int g_scratchId = -1;
Model3* g_scratch = nullptr;
// True from the end of a successful Npatch_Build until the next bind or teardown.
bool g_bakeComplete = false;

// Grid points of a table with i points per edge, less the three corners, which are copied and not
// evaluated: i = 3 gives 6 - 3 = 3.
int WeightEntries(int i) { return i * (i + 1) / 2 - 3; }
// Three indices for each of the (i - 1)^2 small triangles: i = 3 gives 12.
int IndexCount(int i) { return 3 * (i - 1) * (i - 1); }
// Row r holds r + 1 points, so the rows before it hold 0 + 1 + ... + r: row 3 starts at point 6.
int RowStart(int r) { return r * (r + 1) / 2; }

template <class T>
T At(const std::vector<T>& v, int i) {
    return i >= 0 && (size_t)i < v.size() ? v[(size_t)i] : T{};
}

// Cuts the fraction off, then clamps: 127.9 gives 127, 300 gives 255.
int Channel(float v) {
    int c = (int)v;
    return c < 0 ? 0 : c > 255 ? 255 : c;
}
uint32_t Argb(int a, int r, int g, int b) {
    return (uint32_t)(a & 0xFF) << 24 | (uint32_t)(r & 0xFF) << 16 | (uint32_t)(g & 0xFF) << 8 | (uint32_t)(b & 0xFF);
}

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Pos(const NPATCH_CORNER& c) { return {c.x, c.y, c.z}; }
Vec3 Nrm(const NPATCH_CORNER& c) { return {c.nx, c.ny, c.nz}; }

// The edge point of Pi towards Pj: Pi + ((Pj - Pi) - w_ij Ni) / 3.
Vec3 EdgePoint(Vec3 pi, Vec3 ni, Vec3 pj) {
    // Taking the part of the edge along the normal away leaves it in the tangent plane, provided
    // the normal has unit length. From (0,0,0) with normal (0,1,0) towards (3,3,0) the edge
    // becomes (3,0,0) and the point (1,0,0).
    Vec3 e = Sub(pj, pi);
    float w = Dot(e, ni);
    return Add(pi, Scale(Sub(e, Scale(ni, w)), 0.33333334f));
}

// The order of inner must match weights 3 to 9 of a table entry, because Npatch_VertexEmit pairs
// them by position.
void ControlPoints(const NPATCH_CORNER& c1, const NPATCH_CORNER& c2, const NPATCH_CORNER& c3, Vec3 inner[7]) {
    Vec3 p1 = Pos(c1), p2 = Pos(c2), p3 = Pos(c3), n1 = Nrm(c1), n2 = Nrm(c2), n3 = Nrm(c3);
    inner[0] = EdgePoint(p1, n1, p2);  // b210
    inner[1] = EdgePoint(p2, n2, p1);  // b120
    inner[2] = EdgePoint(p2, n2, p3);  // b021
    inner[3] = EdgePoint(p3, n3, p2);  // b012
    inner[4] = EdgePoint(p3, n3, p1);  // b102
    inner[5] = EdgePoint(p1, n1, p3);  // b201
    Vec3 e = inner[0];
    for (int k = 1; k < 6; ++k) e = Add(e, inner[k]);
    // With E the mean of the six edge points and V the mean of the corners this is E + (E - V) /
    // 2: the sums are divided by 4 and by 6. On a flat triangle E equals V and the point is the
    // centre.
    inner[6] = Sub(Scale(e, 0.25f), Scale(Add(Add(p1, p2), p3), 0.16666667f));  // b111
}

// Corners are copied straight from the source, so rounding in the weights cannot move them.
MODEL3_DRAW_VERTEX CornerVertex(const NPATCH_CORNER& c, uint32_t specular) {
    return {c.x, c.y, c.z, c.nx, c.ny, c.nz,
            Argb(Channel((float)c.a), Channel((float)c.r), Channel((float)c.g), Channel((float)c.b)), specular, c.u, c.v};
}

// Null when the model was freed, is about to be, or its id now belongs to another record;
// Npatch_Bind then creates a new one.
Model3* Scratch() {
    if (g_scratchId < 0 || !g_scratch) return nullptr;
    Model3* m = Model3_Get(g_scratchId);
    return m == g_scratch && m->inUse && !m->releaseRequested ? m : nullptr;
}

}  // namespace

// ---- tables ----

bool Npatch_TableInit() {
    if (g_ready) return false;
    for (int t = 0; t < kTables; ++t) {
        int i = kNpatchFirstTable + t;
        // Arrays from an attempt that ran out of memory are kept and filled again, so calling this
        // once more carries on instead of leaking.
        if (!g_weights[t]) g_weights[t] = new (std::nothrow) float[(size_t)WeightEntries(i) * kNpatchWeightFloats];
        if (!g_indices[t]) g_indices[t] = new (std::nothrow) uint16_t[(size_t)IndexCount(i)];
        if (!g_weights[t] || !g_indices[t]) return false;
        int n = i - 1;
        float s = 1.0f / (float)n;
        float* e = g_weights[t];
        // Row 0 is the second corner alone and has no entry, hence the start at 1.
        for (int r = 1; r <= n; ++r) {
            for (int k = 0; k <= r; ++k) {
                if (r == n && (k == 0 || k == r)) continue;  // the first and third corners
                // The weights of the second, third and first corner. With n = 2, row 1, k = 1 they
                // are 0.5, 0.5 and 0, the middle of the edge between the second and third corners.
                float u = 1.0f - (float)r * s, v = (float)k * s, w = 1.0f - u - v;
                // Corner weights first, then the six edge points and the centre in the order of
                // inner. At that edge middle they are 0.125, 0.125, 0.375 and 0.375 and add up to
                // 1.
                const float entry[kNpatchWeightFloats] = {w * w * w,         u * u * u,         v * v * v,
                                                          3 * w * w * u,     3 * w * u * u,     3 * u * u * v,
                                                          3 * u * v * v,     3 * w * v * v,     3 * w * w * v,
                                                          6 * w * u * v,     u,                 v};
                std::memcpy(e, entry, sizeof entry);
                e += kNpatchWeightFloats;
            }
        }
        uint16_t* x = g_indices[t];
        for (int r = 1; r <= n; ++r) {
            // Joins row r - 1 (from a) to row r (from b) with 2r - 1 triangles: pairs of one
            // standing and one hanging triangle, then a last standing one. For r = 2, a = 1 and b
            // = 3 give 3 1 4, 4 1 2 and 4 2 5. The winding follows first, second, third corner
            // throughout.
            int a = RowStart(r - 1), b = RowStart(r);
            for (int k = 0; k + 2 <= r; ++k) {
                *x++ = (uint16_t)(b + k), *x++ = (uint16_t)(a + k), *x++ = (uint16_t)(b + k + 1);
                *x++ = (uint16_t)(b + k + 1), *x++ = (uint16_t)(a + k), *x++ = (uint16_t)(a + k + 1);
            }
            *x++ = (uint16_t)(b + r - 1), *x++ = (uint16_t)(a + r - 1), *x++ = (uint16_t)(b + r);
        }
    }
    // Set last, so the getters hand out no table of a half-finished build.
    g_ready = true;
    return true;
}

// Works after a partial build and when called twice, since freed pointers are nulled.
bool Npatch_TableFree() {
    for (int t = 0; t < kTables; ++t) {
        delete[] g_weights[t];
        delete[] g_indices[t];
        g_weights[t] = nullptr;
        g_indices[t] = nullptr;
    }
    g_ready = false;
    // The teardown frees the model table next: the scratch model goes with it.
    g_scratchId = -1;
    g_scratch = nullptr;
    g_bakeComplete = false;
    return true;
}

bool Npatch_TablesReady() { return g_ready; }

// The count is set to 0 before the checks, so a refused call leaves no stale number with the
// caller.
const float* Npatch_WeightTable(int i, int* entries) {
    if (entries) *entries = 0;
    if (!g_ready || i < kNpatchFirstTable || i > kNpatchLastTable) return nullptr;
    if (entries) *entries = WeightEntries(i);
    return g_weights[i - kNpatchFirstTable];
}

const uint16_t* Npatch_IndexTable(int i, int* count) {
    if (count) *count = 0;
    if (!g_ready || i < kNpatchFirstTable || i > kNpatchLastTable) return nullptr;
    if (count) *count = IndexCount(i);
    return g_indices[i - kNpatchFirstTable];
}

void CurvedSurface_TablesBuild() {
    // A false result also means "already built"; g_ready tells that case from a failed allocation.
    if (!Npatch_TableInit() && !g_ready) ZQ.LogPrint("Npatch: the curved-surface tables could not be built");
}
void CurvedSurface_TablesFree() { Npatch_TableFree(); }

// ---- evaluation and drawing ----

int Npatch_LevelClamp(int level) { return std::clamp(level, kNpatchMinLevel, kNpatchMaxLevel); }

// The position is curved, while normal, texture coordinate and colour are blended linearly from
// the corners. The blended normal is not brought back to unit length, and specular is left to the
// caller.
void Npatch_VertexEmit(MODEL3_DRAW_VERTEX* out, const NPATCH_CORNER* p1, const NPATCH_CORNER* p2,
                       const NPATCH_CORNER* p3, const float colour1[4], const float colour2[4],
                       const float colour3[4], const Vec3 inner[7], const float* w) {
    const Vec3 points[10] = {Pos(*p1), Pos(*p2), Pos(*p3), inner[0], inner[1],
                             inner[2], inner[3], inner[4], inner[5], inner[6]};
    Vec3 q{0, 0, 0};
    for (int k = 0; k < 10; ++k) q = Add(q, Scale(points[k], w[k]));
    float u = w[10], v = w[11];
    // Starts from the first corner; u leads to the second and v to the third, so u = v = 0.5 gives
    // the mean of those two.
    auto lerp = [u, v](float a, float b, float c) { return a + (b - a) * u + (c - a) * v; };
    out->x = q.x, out->y = q.y, out->z = q.z;
    out->nx = lerp(p1->nx, p2->nx, p3->nx);
    out->ny = lerp(p1->ny, p2->ny, p3->ny);
    out->nz = lerp(p1->nz, p2->nz, p3->nz);
    out->u = lerp(p1->u, p2->u, p3->u);
    out->v = lerp(p1->v, p2->v, p3->v);
    int ch[4];
    for (int k = 0; k < 4; ++k) ch[k] = Channel(lerp(colour1[k], colour2[k], colour3[k]));
    out->diffuse = Argb(ch[3], ch[0], ch[1], ch[2]);
}

int Npatch_Tessellate(const NPATCH_CORNER& p1, const NPATCH_CORNER& p2, const NPATCH_CORNER& p3, int level,
                      MODEL3_DRAW_VERTEX* out, int capacity) {
    // The level gives n = L + 1 steps per edge and the table with i = L + 2 points per edge: level
    // 1 uses table 3 and gives 12 vertices, level 8 uses table 10 and gives 243.
    int L = Npatch_LevelClamp(level), i = L + 2, n = L + 1;
    int entries = 0, indexCount = 0;
    const float* weights = Npatch_WeightTable(i, &entries);
    const uint16_t* indices = Npatch_IndexTable(i, &indexCount);
    if (!weights || !indices || !out || capacity < indexCount) return 0;

    Vec3 inner[7];
    ControlPoints(p1, p2, p3, inner);
    const float c1[4] = {(float)p1.r, (float)p1.g, (float)p1.b, (float)p1.a};
    const float c2[4] = {(float)p2.r, (float)p2.g, (float)p2.b, (float)p2.a};
    const float c3[4] = {(float)p3.r, (float)p3.g, (float)p3.b, (float)p3.a};
    // The first corner's specular colour is used for the whole patch.
    uint32_t specular = Argb(0, p1.sr, p1.sg, p1.sb);

    MODEL3_DRAW_VERTEX grid[kMaxGridPoints];
    // g counts grid points and e table entries. They drift apart at the corners, which have no
    // entry, so e moves on only after an evaluated point.
    int g = 0, e = 0;
    grid[g++] = CornerVertex(p2, specular);
    for (int r = 1; r <= n; ++r) {
        for (int k = 0; k <= r; ++k) {
            if (r == n && k == 0) {
                grid[g++] = CornerVertex(p1, specular);
            } else if (r == n && k == r) {
                grid[g++] = CornerVertex(p3, specular);
            } else {
                Npatch_VertexEmit(&grid[g], &p1, &p2, &p3, c1, c2, c3, inner, weights + (size_t)e * kNpatchWeightFloats);
                grid[g++].specular = specular;
                ++e;
            }
        }
    }
    // Unfolds the indexed grid into a plain triangle list, as both the draw call and the bake read
    // three vertices per triangle.
    for (int k = 0; k < indexCount; ++k) out[k] = grid[indices[k]];
    return indexCount;
}

void Npatch_Render(const NPATCH_CORNER& p1, const NPATCH_CORNER& p2, const NPATCH_CORNER& p3, int16_t level) {
    GfxDevice* d = Shell.device;
    if (!d) return;
    MODEL3_DRAW_VERTEX vertices[kNpatchMaxVertices];
    int n = Npatch_Tessellate(p1, p2, p3, level, vertices, kNpatchMaxVertices);
    if (n < 3) return;
    // The vertex format must be set before the draw, and it has to describe MODEL3_DRAW_VERTEX as
    // laid out.
    Gfx_FvfSet(d, kModel3DrawVertexFvf);
    Gfx_DrawPrimitiveUP(d, GFX_PT_TRIANGLELIST, n / 3, vertices, (int)sizeof(MODEL3_DRAW_VERTEX));
}

// Unpacks the ARGB colours into channels; the top byte of specular is dropped, as a corner has no
// field for it.
void Npatch_RenderVertices(const MODEL3_DRAW_VERTEX* t, int16_t level) {
    if (!t) return;
    NPATCH_CORNER c[3];
    for (int k = 0; k < 3; ++k) {
        const MODEL3_DRAW_VERTEX& v = t[k];
        c[k] = {v.x, v.y, v.z, v.nx, v.ny, v.nz,
                (int)(v.diffuse >> 16 & 0xFF), (int)(v.diffuse >> 8 & 0xFF), (int)(v.diffuse & 0xFF), (int)(v.diffuse >> 24),
                (int)(v.specular >> 16 & 0xFF), (int)(v.specular >> 8 & 0xFF), (int)(v.specular & 0xFF), v.u, v.v};
    }
    Npatch_Render(c[0], c[1], c[2], level);
}

// ---- baking ----

int Npatch_ScratchModel() { return Scratch() ? g_scratchId : -1; }

bool Npatch_Bind() {
    // Cleared first: whatever was baked before is about to be wiped, so it must not be applied any
    // more.
    g_bakeComplete = false;
    if (Model3* s = Scratch()) {
        // Keep the id and its full-size arrays: the record becomes a new model again.
        Model3_New(s);
        Model3_VertexArraysReserve(s, VertexMax);
        if (s->polygons.size() < (size_t)PolygonMax) s->polygons.resize((size_t)PolygonMax);
        return true;
    }
    // The flag is raised just for this one creation and lowered again, so that other models are
    // not created with full arrays.
    Model3FullArrays = 1;
    int id = Model3_Create();
    Model3FullArrays = 0;
    g_scratchId = id;
    g_scratch = Model3_Get(id);
    return g_scratch != nullptr;
}

bool Npatch_Build() {
    Model3* m = Model3_Get(0);
    if (!m) return false;
    int L = Npatch_LevelClamp(m->divisionCount), perTri = (L + 1) * (L + 1);
    if (!Npatch_TablesReady() || !Npatch_Bind()) return false;
    Model3* s = Scratch();
    // The scratch model must not be model 0 itself, or the bake would overwrite the surface it is
    // reading.
    if (!s || s == m) return false;

    int polygons = std::clamp(m->polygonCount, 0, (int)m->polygons.size());
    long long triangles = 0;
    for (int i = 0; i < polygons; ++i) {
        int corners = std::min<int>(m->polygons[(size_t)i].cornerCount, 4);
        // A triangle counts once and a quad twice; polygons with fewer than three corners add
        // nothing. This has to agree with the fan below.
        if (corners >= 3) triangles += corners - 2;
    }
    // Everything or nothing: a partial bake applied over model 0 would lose part of its surface.
    long long vertices = triangles * 3 * perTri, faces = triangles * perTri;
    long long vertexRoom = std::min<long long>({(long long)VertexMax, (long long)s->positions.size() - 1,
                                                (long long)s->normals.size() - 1});
    long long polygonRoom = std::min<long long>((long long)PolygonMax, (long long)s->polygons.size());
    if (vertices > vertexRoom || faces > polygonRoom) {
        ZQ.LogPrint("Npatch: the curved surface needs %lld vertices and %lld polygons, more than %lld and %lld",
                    vertices, faces, vertexRoom, polygonRoom);
        return false;
    }

    // Model 0's materials, textures, bones and motions stay; only its surface is replaced.
    Model3_CopyTo(m, s, false);
    // The copy brought model 0's surface along; zero counts let the loop below write from the
    // start of the arrays.
    s->vertexCount = s->normalCount = s->colourCount = s->uvCount = 0;
    s->polygonCount = 0;

    MODEL3_DRAW_VERTEX out[kNpatchMaxVertices];
    for (int i = 0; i < polygons; ++i) {
        const MODEL3_POLYGON& p = m->polygons[(size_t)i];
        int corners = std::min<int>(p.cornerCount, 4);
        auto corner = [&](const MODEL3_CORNER& c) {
            Vec3 q = At(m->positions, c.vertex), n = At(m->normals, c.normal);
            MODEL3_UV uv = At(m->uvs, c.uv);
            return NPATCH_CORNER{q.x, q.y, q.z, n.x, n.y, n.z, 255, 255, 255, 255, 255, 255, 255, uv.u, uv.v};
        };
        // Fans out from corner 0: a quad gives 0 1 2 and 0 2 3.
        for (int c = 0; c + 2 < corners; ++c) {
            int count = Npatch_Tessellate(corner(p.corners[0]), corner(p.corners[c + 1]), corner(p.corners[c + 2]), L,
                                          out, kNpatchMaxVertices);
            for (int t = 0; t + 2 < count; t += 3) {
                MODEL3_POLYGON q{};
                q.cornerCount = 3;
                q.group = p.group;
                for (int k = 0; k < 3; ++k) {
                    const MODEL3_DRAW_VERTEX& v = out[t + k];
                    // Vertex and normal numbers are taken before the counters move on, so they
                    // name the entries written in the next two lines.
                    q.corners[k].vertex = s->vertexCount;
                    q.corners[k].normal = s->normalCount;
                    s->positions[(size_t)s->vertexCount++] = {v.x, v.y, v.z};
                    s->normals[(size_t)s->normalCount++] = {v.nx, v.ny, v.nz};
                }
                s->polygons[(size_t)s->polygonCount++] = q;
            }
        }
    }
    g_bakeComplete = true;
    return true;
}

// Can be repeated after one build, since the scratch model is only read. The patch normals are
// replaced by ones computed from the new surface.
bool Npatch_Apply() {
    Model3* m = Model3_Get(0);
    Model3* s = Scratch();
    if (!g_bakeComplete || !m || !s || m == s) return false;
    Model3_CopyTo(s, m, false);
    Model3_NormalCalc(m);
    return true;
}
