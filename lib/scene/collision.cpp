// Collision of character objects with each other and with a 3D map, and the segment tests. Leans on
// character objects (chara.h), 3D maps (map3.h) and the model table (model3.h).
#include "lib/scene/collision.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/scene/chara.h"

// ---- state ----
namespace {

// The current triangle and its plane (n . p + d = 0), kept by Collision_SegmentTriangle.
struct CURRENT_TRIANGLE {
    float v[3][3];
    float n[3];
    float d;
};
CURRENT_TRIANGLE Current;

// ---- internal helpers ----
constexpr float kProximity = 50.0f;
constexpr float kLift = 10.0f;
constexpr float kSkin = 0.1f;
constexpr float kGravity = 0.1f;
constexpr float kObstacleMargin = 5.0f;

float Radians(float degrees) {
    if (degrees == 0.0f) return 0.0f;
    return 6.283185308f / (360.0f / degrees);
}

// Length-checked normalise: shorter than 1e-7 gives the zero vector.
Vec3 Normalized(Vec3 v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len < 1e-7f) return {0, 0, 0};
    return {v.x / len, v.y / len, v.z / len};
}

float ModelRadius(const CHARA_OBJECT* c) {
    const Model3* m = Model3_Get(c->model);
    return m ? m->collisionRadius : 0.0f;
}

bool Colliding(const CHARA_OBJECT* c) { return c && c->inUse && c->collisionOn && Model3_Get(c->model); }

// Pushes (px, pz) out of a rotated rectangle of half sizes (ex, ez) centred near (bx, bz).
void BoxPush(float* px, float* pz, float bx, float bz, float angleDegrees, float ex, float ez) {
    float a = std::atan2(*px - 0.25f * bx, *pz + 0.25f * bz);
    float cx = bx + std::sin(a) / 3.0f;
    float cz = bz + std::cos(a) / 3.0f;
    float w = Radians(angleDegrees);
    float cw = std::cos(w), sw = std::sin(w);
    float dx = *px - cx, dz = *pz - cz;
    float lx = dx * std::cos(-w) + dz * std::sin(-w);
    float lz = dz * std::cos(-w) - dx * std::sin(-w);
    if (!(-ex < lx && lx < ex && -ez < lz && lz < ez)) return;
    if (std::fabs(lx) > std::fabs(lz)) lx = lx < 0 ? -ex : ex;
    else lz = lz < 0 ? -ez : ez;
    *px = cx + (lx * cw + lz * sw);
    *pz = cz + (lz * cw - lx * sw);
}

// Pushes (px, pz) half-way out of a circle of radius `reach` (the circle's radius and whatever margin).
void CirclePush(float* px, float* pz, float cx, float cz, float reach) {
    Vec3 v = {*px - cx, 0.0f, *pz - cz};
    if (v.x == 0.0f && v.z == 0.0f) v.y = 0.01f;
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(reach > len)) return;
    Vec3 n = Normalized(v);
    float s = (reach - len) * 0.5f;
    *px += n.x * s;
    *pz += n.z * s;
}

void Sub(const float a[3], const float b[3], float out[3]) {
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

void Cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The triangle tests on a given triangle; the public ones run them on the current triangle.
bool PointInTriangle(const CURRENT_TRIANGLE& t, const float p[3]) {
    for (int i = 0; i < 3; ++i) {
        const float* a = t.v[i];
        const float* b = t.v[(i + 1) % 3];
        float e[3], q[3], c[3];
        Sub(b, a, e);
        Sub(p, a, q);
        Cross(e, q, c);
        if (c[0] * t.n[0] < -1e-4f || c[1] * t.n[1] < -1e-4f || c[2] * t.n[2] < -1e-4f) return false;
    }
    return true;
}

bool SegmentPlane(const CURRENT_TRIANGLE& t, const float s[3], const float e[3], float out[3]) {
    float dir[3];
    Sub(e, s, dir);
    float den = Dot(t.n, dir);
    float num = Dot(t.n, s) + t.d;
    float k = std::fabs(den) < 1e-4f ? -num : -(num / den);
    if (k < 0.0f || k > 1.0f) return false;
    for (int i = 0; i < 3; ++i) out[i] = s[i] + k * dir[i];
    return PointInTriangle(t, out);
}

// The triangle and its plane as the segment test keeps them; false for a degenerate triangle, which
// gets no plane at all rather than a division by zero: nothing can hit it.
bool TrianglePlane(const float tri[3][3], CURRENT_TRIANGLE* t) {
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) t->v[i][k] = tri[i][k];
    float a[3], b[3], n[3];
    Sub(tri[1], tri[0], a);
    Sub(tri[2], tri[1], b);
    Cross(a, b, n);
    float len = std::sqrt(Dot(n, n));
    if (len > 0.0f) {
        for (float& c : n) c /= len;
    }
    t->n[0] = n[0];
    t->n[1] = n[1];
    t->n[2] = n[2];
    t->d = -Dot(n, tri[0]);
    return len != 0.0f;
}

// ---- background polygon index ----
// A uniform grid over the background model by the first corner of each polygon (the only point the step's
// proximity test looks at), so that a character visits the polygons around it rather than the whole map,
// and the planes of the polygons' triangles made once rather than at every test. Both are rebuilt
// whenever what they were made from differs: every step compares each polygon's key (its validity and
// its corners as the step reads them) with the one stored, which costs one pass over the polygons per
// step instead of one per character, and keeps the results those of the plain scan even when a model is
// reloaded or edited in place.
struct POLY_KEY {
    int32_t vertex;   // first corner's vertex, -1 for a polygon the step skips
    int32_t corners;
    float p[4][3];    // the corners with the map's offset; zero past `corners`
};

struct GRID_ENTRY {
    int polygon;
    float x, z;       // its key's
};

struct POLY_GRID {
    const Model3* model = nullptr;
    int modelId = -1;
    std::vector<POLY_KEY> keys;
    double originX = 0, originZ = 0, cell = 1;
    int columns = 0, rows = 0;
    std::vector<int> cellStart;       // columns * rows + 1 offsets into `entries`
    std::vector<GRID_ENTRY> entries;  // by cell, in polygon order within a cell
    std::vector<CURRENT_TRIANGLE> triangles;   // two a polygon: (0, 1, 2) and (0, 2, 3)
    std::vector<uint8_t> planes;               // whether each has a plane
    std::vector<int> near;            // the polygons near one character
};

constexpr int kGridSideMax = 512;
constexpr double kGridCellMin = kProximity / 4;
// Wider than any rounding of the step's single-precision proximity test, so no polygon it accepts is missed.
constexpr double kGridMargin = 0.01;
constexpr size_t kGridsKept = 16;
bool IndexOn = true;

// Grids by map; a map's entry is checked against its model every step, so a reused map slot only costs
// one rebuild.
std::unordered_map<const MAP3_DATA*, POLY_GRID>& Grids() {
    static std::unordered_map<const MAP3_DATA*, POLY_GRID> grids;
    return grids;
}

// The key the step's scan would see for polygon `ip`.
POLY_KEY PolyKey(const Model3* ground, int ip, int nv, int nn, const Vec3& off) {
    POLY_KEY key;
    std::memset(&key, 0, sizeof key);
    key.vertex = -1;
    const MODEL3_POLYGON& poly = ground->polygons[(size_t)ip];
    int corners = poly.cornerCount;
    if (corners < 3 || corners > 4) return key;
    if (!(poly.corners[0].normal >= 0 && poly.corners[0].normal < nn)) return key;
    for (int k = 0; k < corners; ++k)
        if (!(poly.corners[k].vertex >= 0 && poly.corners[k].vertex < nv)) return key;
    key.vertex = poly.corners[0].vertex;
    key.corners = corners;
    for (int k = 0; k < corners; ++k) {
        const Vec3& v = ground->positions[(size_t)poly.corners[k].vertex];
        key.p[k][0] = v.x + off.x;
        key.p[k][1] = v.y + off.y;
        key.p[k][2] = v.z + off.z;
    }
    return key;
}

// Whether PolyKey(ground, ip, ...) would give `key`, without making the key.
bool PolyKeySame(const Model3* ground, int ip, int nv, int nn, const Vec3& off, const POLY_KEY& key) {
    const MODEL3_POLYGON& poly = ground->polygons[(size_t)ip];
    int corners = poly.cornerCount;
    bool valid = corners >= 3 && corners <= 4 && poly.corners[0].normal >= 0 && poly.corners[0].normal < nn;
    for (int k = 0; k < corners && valid; ++k) valid = poly.corners[k].vertex >= 0 && poly.corners[k].vertex < nv;
    if (!valid) return key.vertex < 0;
    if (key.vertex != poly.corners[0].vertex || key.corners != corners) return false;
    for (int k = 0; k < corners; ++k) {
        const Vec3& v = ground->positions[(size_t)poly.corners[k].vertex];
        const float p[3] = {v.x + off.x, v.y + off.y, v.z + off.z};
        if (std::memcmp(p, key.p[k], sizeof p) != 0) return false;
    }
    return true;
}

bool Indexed(const POLY_KEY& k) { return k.vertex >= 0 && std::isfinite(k.p[0][0]) && std::isfinite(k.p[0][2]); }

// The cell column (or row) of a coordinate; monotonic, so a range of coordinates maps onto a range of cells.
int CellOf(double v, double origin, double cell, int n) {
    double f = std::floor((v - origin) / cell);
    return (int)std::clamp(f, 0.0, (double)(n - 1));
}

void GridBuild(POLY_GRID* g) {
    double minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    bool any = false;
    for (const POLY_KEY& k : g->keys) {
        if (!Indexed(k)) continue;
        double x = k.p[0][0], z = k.p[0][2];
        if (!any) minX = maxX = x, minZ = maxZ = z, any = true;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
    }
    // Cells a quarter of the proximity, larger for a very wide model so a side keeps to kGridSideMax.
    g->cell = std::max(kGridCellMin, std::max(maxX - minX, maxZ - minZ) / (kGridSideMax - 1));
    g->originX = minX, g->originZ = minZ;
    g->columns = any ? std::min((int)((maxX - minX) / g->cell) + 1, kGridSideMax) : 0;
    g->rows = any ? std::min((int)((maxZ - minZ) / g->cell) + 1, kGridSideMax) : 0;
    size_t cells = (size_t)g->columns * (size_t)g->rows;
    g->cellStart.assign(cells + 1, 0);
    auto cellOf = [&](const POLY_KEY& k) {
        return (size_t)CellOf(k.p[0][2], g->originZ, g->cell, g->rows) * (size_t)g->columns +
               (size_t)CellOf(k.p[0][0], g->originX, g->cell, g->columns);
    };
    for (const POLY_KEY& k : g->keys)
        if (Indexed(k)) ++g->cellStart[cellOf(k) + 1];
    for (size_t c = 0; c < cells; ++c) g->cellStart[c + 1] += g->cellStart[c];
    g->entries.resize((size_t)g->cellStart[cells]);
    std::vector<int> fill(g->cellStart.begin(), g->cellStart.end() - 1);
    for (size_t ip = 0; ip < g->keys.size(); ++ip) {
        const POLY_KEY& k = g->keys[ip];
        if (Indexed(k)) g->entries[(size_t)fill[cellOf(k)]++] = {(int)ip, k.p[0][0], k.p[0][2]};
    }
    g->triangles.assign(g->keys.size() * 2, CURRENT_TRIANGLE{});
    g->planes.assign(g->keys.size() * 2, 0);
    for (size_t ip = 0; ip < g->keys.size(); ++ip) {
        const POLY_KEY& k = g->keys[ip];
        for (int t = 0; t + 2 < k.corners && k.vertex >= 0; ++t) {
            const float tri[3][3] = {{k.p[0][0], k.p[0][1], k.p[0][2]},
                                     {k.p[t + 1][0], k.p[t + 1][1], k.p[t + 1][2]},
                                     {k.p[t + 2][0], k.p[t + 2][1], k.p[t + 2][2]}};
            g->planes[ip * 2 + (size_t)t] = TrianglePlane(tri, &g->triangles[ip * 2 + (size_t)t]);
        }
    }
}

// The grid of `map` over `ground`, rebuilt when any polygon's key changed since the last step.
POLY_GRID& GridFor(const MAP3_DATA* map, const Model3* ground, int groundId, const Vec3& off) {
    auto& grids = Grids();
    if (grids.size() >= kGridsKept && !grids.count(map)) grids.clear();
    POLY_GRID& g = grids[map];
    const int polys = std::min(ground->polygonCount, (int)ground->polygons.size());
    const int nv = (int)ground->positions.size();
    const int nn = (int)ground->normals.size();
    bool same = g.model == ground && g.modelId == groundId && (int)g.keys.size() == polys;
    for (int ip = 0; ip < polys && same; ++ip) same = PolyKeySame(ground, ip, nv, nn, off, g.keys[(size_t)ip]);
    if (!same) {
        g.model = ground;
        g.modelId = groundId;
        g.keys.resize((size_t)polys);
        for (int ip = 0; ip < polys; ++ip) g.keys[(size_t)ip] = PolyKey(ground, ip, nv, nn, off);
        GridBuild(&g);
    }
    return g;
}

// The polygons whose first corner passes the step's proximity test for a character at (x, z), in polygon
// order.
const std::vector<int>& GridNear(POLY_GRID& g, float x, float z) {
    g.near.clear();
    if (g.columns == 0 || !std::isfinite(x) || !std::isfinite(z)) return g.near;
    const double reach = (double)kProximity + kGridMargin;
    int x0 = CellOf((double)x - reach, g.originX, g.cell, g.columns);
    int x1 = CellOf((double)x + reach, g.originX, g.cell, g.columns);
    int z0 = CellOf((double)z - reach, g.originZ, g.cell, g.rows);
    int z1 = CellOf((double)z + reach, g.originZ, g.cell, g.rows);
    for (int cz = z0; cz <= z1; ++cz) {
        size_t row = (size_t)cz * (size_t)g.columns;
        const GRID_ENTRY* e = g.entries.data() + g.cellStart[row + (size_t)x0];
        const GRID_ENTRY* end = g.entries.data() + g.cellStart[row + (size_t)x1 + 1];
        for (; e != end; ++e)
            if (std::fabs(e->x - x) < kProximity && std::fabs(e->z - z) < kProximity) g.near.push_back(e->polygon);
    }
    std::sort(g.near.begin(), g.near.end());
    return g.near;
}

}  // namespace

// ---- public functions ----
bool Collision_PointInCurrentTriangle(const float p[3]) { return PointInTriangle(Current, p); }

bool Collision_SegmentPlane(const float s[3], const float e[3], float out[3]) { return SegmentPlane(Current, s, e, out); }

bool Collision_SegmentTriangle(const float s[3], const float e[3], const float tri[3][3], float out[3]) {
    if (!TrianglePlane(tri, &Current)) return false;
    return SegmentPlane(Current, s, e, out);
}

bool Collision_CircleSegment(float x0, float y0, float x1, float y1, float cx, float cy, float radius, float out[2]) {
    float dx = x1 - x0, dy = y1 - y0;
    float fx = cx - x0, fy = cy - y0;
    float a = dx * dx + dy * dy;
    if (a == 0.0f) return false;   // a point is no segment
    float b = -2.0f * (fx * dx + fy * dy);
    float c = fx * fx + fy * fy - radius * radius;
    float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f) return false;
    float ax, ay;
    if (disc == 0.0f) {
        float t = -b / (2.0f * a);
        if (t < 0.0f || t > 1.0f) return false;
        ax = x0 + t * dx;
        ay = y0 + t * dy;
    } else {
        float root = std::sqrt(disc);
        float r1 = (root - b) / (2.0f * a);
        float r2 = (-b - root) / (2.0f * a);
        bool v1 = r1 >= 0.0f && r1 <= 1.0f;
        bool v2 = r2 >= 0.0f && r2 <= 1.0f;
        if (!v1 && !v2) return false;
        float p1x = x0 + r1 * dx, p1y = y0 + r1 * dy;
        float p2x = x0 + r2 * dx, p2y = y0 + r2 * dy;
        if (v1 && v2) {
            bool second = std::fabs(p1x) + std::fabs(p1y) > std::fabs(p2x) + std::fabs(p2y);
            ax = second ? p2x : p1x;
            ay = second ? p2y : p1y;
        } else if (v1) {
            ax = p1x;
            ay = p1y;
        } else {
            ax = p2x;
            ay = p2y;
        }
    }
    out[0] = ax;
    out[1] = ay;
    return true;
}

void Chara_MapCollision(MAP3_DATA* map) {
    if (!map || !map->collisionOn) return;
#ifdef ZQ_GAME_BUILD
    const Vec3 off = map->offset;
    const bool clampXZ = map->boundsOn != 0;
#else
    const Vec3 off = {0, 0, 0};
    const bool clampXZ = true;
#endif
    const Model3* ground = Model3_Get(map->mapModel);
    POLY_GRID* grid = IndexOn && ground && ground->polygonCount > 0 ? &GridFor(map, ground, map->mapModel, off) : nullptr;
    const int count = Chara_Count();
    for (int ia = 0; ia < count; ++ia) {
        CHARA_OBJECT* a = Chara_Get(ia);
        if (!Colliding(a)) continue;
        const float r = ModelRadius(a);
        float px = a->position.x, py = a->position.y, pz = a->position.z;

        // characters
        for (int ib = 0; ib < count; ++ib) {
            if (ib == ia) continue;
            CHARA_OBJECT* b = Chara_Get(ib);
            if (!Colliding(b)) continue;
            Vec3 v = {a->position.x - b->position.x, 0.0f, a->position.z - b->position.z};
            float d = std::sqrt(v.x * v.x + v.z * v.z);
            float reach = r + ModelRadius(b);
            if (reach > d) {
                Vec3 n = Normalized(v);
                float s = (reach - d) * 0.1f;
                a->pushOffset.x += n.x * s;
                a->pushOffset.z += n.z * s;
                b->hit = 1;
                b->pushOffset.x -= n.x * s;
                b->pushOffset.z -= n.z * s;
            }
        }

        // box and circle walls
        for (const MAP3_WALL_BOX& w : map->boxWalls) {
            if (w.used == 1) BoxPush(&px, &pz, w.x, w.z, w.angle, w.size + r, w.size + r);
        }
        for (const MAP3_WALL_CIRCLE& w : map->circleWalls) {
            if (w.used == 1) CirclePush(&px, &pz, w.x, w.z, w.size + r);
        }

        // placed obstacles
        for (const MAP3_PLACE& p : map->places) {
            if (p.base < 0 || p.base >= (int)map->bases.size()) continue;
            const MAP3_BASE& base = map->bases[(size_t)p.base];
            if (base.collisionKind == 1) {
                BoxPush(&px, &pz, p.position.x, p.position.z, p.rotation.x + base.angle.x,
                        base.size.x * p.scale.x + kObstacleMargin, base.size.z * p.scale.z + kObstacleMargin);
            } else if (base.collisionKind == 2) {
                CirclePush(&px, &pz, p.position.x, p.position.z, p.scale.x * base.size.x + kObstacleMargin);
            }
        }

        // background model: the first polygon hit below or beside the character
        a->floorPolygon = -1;
        a->wallPolygon = -1;
        bool found = false;
        if (ground && ground->polygonCount > 0) {
            const int polys = std::min(ground->polygonCount, (int)ground->polygons.size());
            const int nv = (int)ground->positions.size();
            const int nn = (int)ground->normals.size();
            const float start[3] = {px, py + kLift, pz};
            const float end[3] = {px + a->pushOffset.x, py + a->pushOffset.y - kSkin, pz + a->pushOffset.z};
            const std::vector<int>* near = grid ? &GridNear(*grid, a->position.x, a->position.z) : nullptr;
            const CURRENT_TRIANGLE* tested = nullptr;   // the last triangle tested, current afterwards
            const int candidates = near ? (int)near->size() : polys;
            for (int ic = 0; ic < candidates && !found; ++ic) {
                const int ip = near ? (*near)[(size_t)ic] : ic;
                const MODEL3_POLYGON& poly = ground->polygons[(size_t)ip];
                int corners = poly.cornerCount;
                // The grid hands out only polygons that pass these tests (their keys are this step's).
                if (!near) {
                    if (corners < 3 || corners > 4) continue;
                    bool valid = poly.corners[0].normal >= 0 && poly.corners[0].normal < nn;
                    for (int k = 0; k < corners && valid; ++k)
                        valid = poly.corners[k].vertex >= 0 && poly.corners[k].vertex < nv;
                    if (!valid) continue;
                    const Vec3& first = ground->positions[(size_t)poly.corners[0].vertex];
                    if (!(std::fabs(first.x + off.x - a->position.x) < kProximity &&
                          std::fabs(first.z + off.z - a->position.z) < kProximity))
                        continue;
                }
                const Vec3& n = ground->normals[(size_t)poly.corners[0].normal];
                for (int k = 0; k + 2 < corners && !found; ++k) {
                    float hit[3];
                    if (grid) {
                        // The cached triangle is the one the lines below would build (the key says so).
                        size_t t = (size_t)ip * 2 + (size_t)k;
                        tested = &grid->triangles[t];
                        if (!grid->planes[t] || !SegmentPlane(*tested, start, end, hit)) continue;
                    } else {
                        const int idx[3] = {0, k + 1, k + 2};
                        float tri[3][3];
                        for (int t = 0; t < 3; ++t) {
                            const Vec3& v = ground->positions[(size_t)poly.corners[idx[t]].vertex];
                            tri[t][0] = v.x + off.x;
                            tri[t][1] = v.y + off.y;
                            tri[t][2] = v.z + off.z;
                        }
                        if (!Collision_SegmentTriangle(start, end, tri, hit)) continue;
                    }
                    found = true;
                    map->hitPolygon = ip;
                    if (n.x * n.x + n.z * n.z > n.y * n.y) {
                        a->wallPolygon = ip;
                        px = hit[0] + n.x * kSkin;
                        pz = hit[2] + n.z * kSkin;
                    } else {
                        a->floorPolygon = ip;
                        py = hit[1] + n.y * kSkin;
                        if (a->slide) {
                            px = hit[0] + n.x * kSkin;
                            pz = hit[2] + n.z * kSkin;
                        }
                    }
                }
            }
            if (tested) Current = *tested;
        }

        // A hit ends the fall and the drift, whichever polygon it was (polygon 0 included).
        a->pushOffset.y -= kGravity;
        if (found) {
            a->pushOffset.x = 0.0f;
            a->pushOffset.z = 0.0f;
            a->pushOffset.y = 0.0f;
        }

        // movement range
        const float minY = map->bounds[1] + off.y;
        float y = py + a->pushOffset.y;
        if (y <= minY) {
            y = minY;
            a->pushOffset.y = 0.0f;
        }
        float x = px + a->pushOffset.x;
        float z = pz + a->pushOffset.z;
        if (clampXZ) {
            x = std::min(std::max(x, map->bounds[0] + off.x + r), map->bounds[3] + off.x - r);
            z = std::min(std::max(z, map->bounds[2] + off.z + r), map->bounds[5] + off.z - r);
        }
        a->position = {x, y, z};
    }
}

void Collision_IndexUse(bool on) {
    IndexOn = on;
    if (!on) Grids().clear();
}
