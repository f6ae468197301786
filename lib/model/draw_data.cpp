// Draw data per render kind (see draw_data.h). Every builder reads the model's arrays through bounds-
// checked accessors, so a corner index outside its array gives a zero value rather than a stray read.
// Leans on model3.h, the renderer's per-model tables and the device's buffers.
#include "lib/model/draw_data.h"

#include <algorithm>
#include <cstring>

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/model/displacement.h"
#include "lib/model/skinning.h"
#include "lib/draw/render_state.h"
#include "platform/gfx/fixed.h"

// ---- state ----
namespace {

// Each entry is the index of a table in Renderer.ModelTables, which holds one pointer per model
// id. kTableDisplacement must stay equal to kDisplacementTable in displacement.h, because
// Model3Draw_FreeAll tests that table before it calls the displacement free.
enum { kTableKind3 = 0, kTableDisplacement = 1, kTableKind1 = 2, kTableKind9 = 3 };
constexpr int kUsageWriteOnly = 8;

// ---- internal helpers ----
Model3* ModelFor(int id) {
    // The id is checked here because the builders go on to use it unchecked as an index into the
    // renderer's per-model tables, which are read for ids 0 to kRendererModelIds - 1.
    if (id < 0 || id >= kRendererModelIds) return nullptr;
    return Model3_Get(id);
}

template <class T>
T At(const std::vector<T>& v, int i) {
    return i >= 0 && (size_t)i < v.size() ? v[(size_t)i] : T{};
}

// The upper limit matters because the data of kinds 1, 3 and 9 has a fixed array of
// kModel3DrawGroups groups, indexed without a further check. A model with 300 groups gets draw
// data for groups 0 to 255.
int GroupCount(const Model3* m) {
    int n = std::min(m->groupCount, (int)m->groups.size());
    return std::clamp(n, 0, kModel3DrawGroups);
}

// The stored count can disagree with the vector, so the smaller one wins and a negative count
// becomes 0. Loops that run up to this value can index m->polygons directly.
int PolygonCount(const Model3* m) { return std::clamp(m->polygonCount, 0, (int)m->polygons.size()); }

MODEL3_RGBA SourceColour(const Model3* m, const MODEL3_GROUP& g, const MODEL3_CORNER& c) {
    // In vertex colour mode 1 a colour index outside the list gives a zero colour with zero alpha,
    // not the group's colour. BuildFromGeometry differs here: it falls back to the group's colour.
    return m->vertexColourMode == 1 ? At(m->colours, c.colour) : g.colour;
}

// Scales a 0..255 source by a 0..255 model value and drops the fraction: model 128 with source 200
// gives 100.39, stored as 100. Both limits are tested before the cast because converting a float
// outside the byte range is undefined.
uint8_t Channel(float model, float source) {
    float v = model / 255.0f * source;
    if (!(v >= 0)) return 0;     // also NaN
    if (v > 255) return 255;
    return (uint8_t)v;
}

// For a value already in 0..1. Passing 255 as the model value makes that factor 1, so what remains
// is v * 255 with the same limits and truncation as Channel.
uint8_t UnitChannel(float v) { return Channel(255.0f, v * 255.0f); }

// A corner's normal: from the model's normal list, or, for a model without one (an imported .x keeps its
// normals with the vertices), the smoothed vertex normal the normal calculation leaves, so that such a
// model is lit rather than drawn in the ambient light alone.
Vec3 CornerNormal(const Model3* m, const MODEL3_CORNER& c) {
    return m->normalCount > 0 ? At(m->normals, c.normal) : At(m->skinnedNormals, c.vertex);
}

// The model indexes position, normal, uv and colour separately for each corner, while a drawn
// vertex has one index for everything, so this gathers the four into one record. The position is
// the unskinned one; Model3Draw_SkinRefresh writes the skinned one later.
MODEL3_VERTEX36 CornerVertex(const Model3* m, const MODEL3_GROUP& g, const MODEL3_CORNER& c) {
    Vec3 p = At(m->positions, c.vertex), n = CornerNormal(m, c);
    MODEL3_UV uv = At(m->uvs, c.uv);
    return {p.x, p.y, p.z, n.x, n.y, n.z, Model3Draw_Colour(m->colour, SourceColour(m, g, c)), uv.u, uv.v};
}

// Builders of kinds 1 and 2 size their arrays from this count, so its test on group and corner
// count has to match the one in their loops. If it counted fewer triangles, kind 1 would write
// past the end of its array.
int Triangles(const Model3* m, int group) {
    int t = 0;
    for (int i = 0; i < PolygonCount(m); ++i) {
        const MODEL3_POLYGON& p = m->polygons[(size_t)i];
        // A polygon is split as a fan: 3 corners give 1 triangle and 4 give 2. A larger corner
        // count is treated as 4, so it also gives 2.
        if (p.group == group && p.cornerCount >= 3) t += std::min<int>(p.cornerCount, 4) - 2;
    }
    return t;
}

// MODEL3_DRAW_FACE has room for four indices, so further corners are dropped. Callers reject
// polygons with fewer than 3 corners themselves.
int Corners(const MODEL3_POLYGON& p) { return std::min<int>(p.cornerCount, 4); }

MODEL3_GROUP_BUFFER* Buffers(int id, int group) {
    MODEL3_RENDER* r = Model3Render_Get(id);
    // Null means that the model has no render record or that the record has no entry for this
    // group; callers then skip the group. The pointer goes into the record's vector, so it must
    // not be kept across a resize of that vector.
    if (!r || group < 0 || group >= (int)r->groupBuffers.size()) return nullptr;
    return &r->groupBuffers[(size_t)group];
}

// Releases the group's buffers and clears its entry (count 0). The render record owns the buffers:
// freeing the record releases them too.
void GroupRelease(int, int, MODEL3_GROUP_BUFFER* b) {
    // A null entry is accepted because Model3Draw_GroupBuffersRelease passes one for each group
    // the record lacks. Clearing the entry afterwards makes a second release of the same group
    // harmless.
    if (!b) return;
    if (b->vertexBuffer) Gfx_BufferRelease(static_cast<GfxVertexBuffer*>(b->vertexBuffer));
    if (b->indexBuffer) Gfx_BufferRelease(static_cast<GfxIndexBuffer*>(b->indexBuffer));
    *b = MODEL3_GROUP_BUFFER{nullptr, nullptr, 0};
}

// Overwrites the entry without releasing what it held, so GroupRelease has to come first. The
// count is a number of vertices when there is no index buffer (kind 2) and a number of indices
// otherwise (kinds 3, 4 and 5).
void GroupSet(int, int, MODEL3_GROUP_BUFFER* b, GfxVertexBuffer* vb, GfxIndexBuffer* ib, int count) {
    *b = MODEL3_GROUP_BUFFER{vb, ib, count};
}

// A write-only managed buffer filled from `data`; null when the device refuses it.
GfxVertexBuffer* VertexBufferMake(const void* data, int bytes) {
    GfxVertexBuffer* vb = nullptr;
    if (Gfx_VertexBufferCreate(Shell.device, bytes, kUsageWriteOnly, kModel3VertexFvf, GFX_POOL_MANAGED, &vb) != GFX_OK)
        return nullptr;
    void* dst = nullptr;
    // A buffer that cannot be locked would hold no valid vertices, so it is released and the
    // caller sees the same null as for a failed creation.
    if (Gfx_BufferLock(vb, 0, bytes, &dst, 0) != GFX_OK) {
        Gfx_BufferRelease(vb);
        return nullptr;
    }
    std::memcpy(dst, data, (size_t)bytes);
    Gfx_BufferUnlock(vb);
    return vb;
}

// An index buffer of 16-bit indices, or of 32-bit ones when `wide`; null when refused.
GfxIndexBuffer* IndexBufferMake(const std::vector<uint32_t>& indices, bool wide) {
    int size = wide ? 4 : 2;
    int bytes = (int)indices.size() * size;
    GfxIndexBuffer* ib = nullptr;
    // An empty index list gives null without asking the device, so a group with vertices but no
    // triangles ends up with no buffers at all.
    if (bytes <= 0 || Gfx_IndexBufferCreate(Shell.device, bytes, kUsageWriteOnly, wide ? GFX_FMT_INDEX32 : GFX_FMT_INDEX16,
                                            GFX_POOL_MANAGED, &ib) != GFX_OK)
        return nullptr;
    void* dst = nullptr;
    if (Gfx_BufferLock(ib, 0, bytes, &dst, 0) != GFX_OK) {
        Gfx_BufferRelease(ib);
        return nullptr;
    }
    if (wide) {
        std::memcpy(dst, indices.data(), (size_t)bytes);
    } else {
        auto* out = static_cast<uint16_t*>(dst);
        // Each index is cut to its low 16 bits, so `wide` must be set by the caller whenever an
        // index can exceed 65535.
        for (size_t i = 0; i < indices.size(); ++i) out[i] = (uint16_t)indices[i];
    }
    Gfx_BufferUnlock(ib);
    return ib;
}

// Fan triangles of merged faces.
void FanIndices(const std::vector<MODEL3_DRAW_FACE>& faces, int count, std::vector<uint32_t>* out) {
    // Appends to `out` without clearing it. Each triangle shares corner 0: a face with indices 5,
    // 6, 7, 8 gives 5, 6, 7 and then 5, 7, 8. A face with n corners adds 3 * (n - 2) indices.
    for (int f = 0; f < count; ++f) {
        const MODEL3_DRAW_FACE& face = faces[(size_t)f];
        for (int k = 0; k + 2 < face.corners; ++k) {
            out->push_back((uint32_t)face.index[0]);
            out->push_back((uint32_t)face.index[k + 1]);
            out->push_back((uint32_t)face.index[k + 2]);
        }
    }
}

// Kinds 4 and 5: buffers from each group's geometry copy.
bool BuildFromGeometry(int id, bool skinning) {
    Model3* m = ModelFor(id);
    if (!m) return false;
    for (int g = 0; g < GroupCount(m); ++g) {
        MODEL3_GROUP_BUFFER* b = Buffers(id, g);
        if (!b) continue;
        const MODEL3_GROUP& G = m->groups[(size_t)g];
        const MODEL3_GEOMETRY& geo = G.geometry;
        // The stored vertex count is limited to the positions present, so positions can be read
        // directly. Normals, uvs and skin entries may be shorter lists and go through At, which
        // supplies zeros.
        int nv = std::clamp(geo.vertexCount, 0, (int)geo.positions.size());
        if (nv <= 0) continue;
        GroupRelease(id, g, b);
        auto colourOf = [&](int i) {
            MODEL3_RGBA s = m->vertexColourMode == 1 && (size_t)i < geo.colours.size() ? geo.colours[(size_t)i] : G.colour;
            return Model3Draw_Colour(m->colour, s);
        };
        GfxVertexBuffer* vb = nullptr;
        if (skinning) {
            std::vector<MODEL3_SKIN_VERTEX> v((size_t)nv);
            for (int i = 0; i < nv; ++i) {
                Vec3 p = geo.positions[(size_t)i], n = At(geo.normals, i);
                MODEL3_UV uv = At(geo.uvs, i);
                MODEL3_VERTEX_SKIN s = At(geo.skin, i);
                v[(size_t)i] = {p.x, p.y, p.z, s.weight, {s.bone1, 0, 0, 0}, n.x, n.y, n.z, colourOf(i), uv.u, uv.v};
            }
            vb = VertexBufferMake(v.data(), (int)(v.size() * sizeof v[0]));
        } else {
            std::vector<MODEL3_VERTEX36> v((size_t)nv);
            for (int i = 0; i < nv; ++i) {
                Vec3 p = geo.positions[(size_t)i], n = At(geo.normals, i);
                MODEL3_UV uv = At(geo.uvs, i);
                v[(size_t)i] = {p.x, p.y, p.z, n.x, n.y, n.z, colourOf(i), uv.u, uv.v};
            }
            vb = VertexBufferMake(v.data(), (int)(v.size() * sizeof v[0]));
        }
        if (!vb) continue;
        int np = std::clamp(geo.polygonCount, 0, (int)geo.polygons.size());
        std::vector<uint32_t> idx;
        idx.reserve((size_t)np * 3);
        for (int p = 0; p < np; ++p)
            for (int k = 0; k < 3; ++k) {
                int v = geo.polygons[(size_t)p].corners[k].vertex;
                // A corner that points outside the vertices is moved to the nearest valid one, so
                // the index buffer cannot address past the vertex buffer. With 100 vertices, -1
                // becomes 0 and 250 becomes 99.
                idx.push_back((uint32_t)std::clamp(v, 0, nv - 1));
            }
        GfxIndexBuffer* ib = IndexBufferMake(idx, idx.size() > 65535);
        // A group gets both buffers or neither. Its entry was cleared by GroupRelease above, so
        // after a failure here it simply stays empty while the other groups are still built.
        if (!ib) {
            Gfx_BufferRelease(vb);
            continue;
        }
        GroupSet(id, g, b, vb, ib, (int)idx.size());
    }
    return true;
}

// Finds a vertex of exactly this position and uv among the first `count`, else -1.
int FindVertex(const std::vector<Vec3>& pos, const std::vector<MODEL3_UV>& uv, int count, const Vec3& p,
               const MODEL3_UV& t) {
    // A linear search, so merging a group costs time with the square of its vertex count. The
    // comparison is exact and ignores normal and colour: corners that agree in position and uv
    // share one vertex, which keeps the normal and colour of the corner met first. A NaN
    // coordinate matches nothing and makes a new vertex each time.
    for (int i = 0; i < count; ++i) {
        const Vec3& q = pos[(size_t)i];
        if (q.x == p.x && q.y == p.y && q.z == p.z && uv[(size_t)i].u == t.u && uv[(size_t)i].v == t.v) return i;
    }
    return -1;
}

}  // namespace

// ---- public functions ----
MODEL3_KIND1_DATA* Model3Draw_Kind1(int id) {
    // Null stands for a bad id as well as for a model without this data, so the free function that
    // starts from this lookup does nothing in both cases.
    if (id < 0 || id >= kRendererModelIds) return nullptr;
    return static_cast<MODEL3_KIND1_DATA*>(Renderer.ModelTables[kTableKind1][id]);
}

MODEL3_KIND3_DATA* Model3Draw_Kind3(int id) {
    if (id < 0 || id >= kRendererModelIds) return nullptr;
    return static_cast<MODEL3_KIND3_DATA*>(Renderer.ModelTables[kTableKind3][id]);
}

MODEL3_KIND9_DATA* Model3Draw_Kind9(int id) {
    if (id < 0 || id >= kRendererModelIds) return nullptr;
    return static_cast<MODEL3_KIND9_DATA*>(Renderer.ModelTables[kTableKind9][id]);
}

uint32_t Model3Draw_Colour(const MODEL3_RGBA& c, const MODEL3_RGBA& s) {
    // Packs alpha, red, green and blue from the high byte down: a white opaque model with source
    // 200, 200, 200, 255 gives 0xFFC8C8C8. The casts come before the shifts because a byte is
    // promoted to signed int, where 255 << 24 would not fit.
    return (uint32_t)Channel(c.a, s.a) << 24 | (uint32_t)Channel(c.r, s.r) << 16 | (uint32_t)Channel(c.g, s.g) << 8 |
           Channel(c.b, s.b);
}

bool Model3Draw_BuildMode1(int id) {
    Model3* m = ModelFor(id);
    if (!m) return false;
    // The previous data goes first, because the table entry is the owner and is overwritten at the
    // end.
    Model3Draw_FreeMode1(id);
    // The parentheses zero all group entries. Groups skipped below therefore keep a null array and
    // count 0, which the free and the skinning refresh both accept.
    auto* data = new MODEL3_KIND1_DATA();
    for (int g = 0; g < GroupCount(m); ++g) {
        int tri = Triangles(m, g);
        if (tri <= 0) continue;
        const MODEL3_GROUP& G = m->groups[(size_t)g];
        auto* out = new MODEL3_KIND1_VERTEX[(size_t)tri * 3]();
        int n = 0;
        for (int i = 0; i < PolygonCount(m); ++i) {
            const MODEL3_POLYGON& p = m->polygons[(size_t)i];
            if (p.group != g || p.cornerCount < 3) continue;
            // Four corners are written out as 0, 1, 2 and then 0, 2, 3, with no vertex shared
            // between triangles.
            for (int k = 0; k + 2 < Corners(p); ++k)
                for (int c : {0, k + 1, k + 2}) {
                    MODEL3_KIND1_VERTEX& v = out[n++];
                    v.v = CornerVertex(m, G, p.corners[c]);
                    // Polygon and corner lead back to the model's own indices.
                    // Model3Draw_SkinRefresh uses them to find the skinned position, normal and uv
                    // for this vertex.
                    v.polygon = i;
                    v.corner = (uint8_t)c;
                }
        }
        data->groups[g] = {out, n};
    }
    Renderer.ModelTables[kTableKind1][id] = data;
    return true;
}

void Model3Draw_FreeMode1(int id) {
    MODEL3_KIND1_DATA* data = Model3Draw_Kind1(id);
    if (!data) return;
    // Kind 1 groups hold raw arrays, so they must be deleted before the struct; kinds 3 and 9 hold
    // vectors that clean up after themselves. Deleting the null array of an empty group has no
    // effect.
    for (auto& g : data->groups) delete[] g.vertices;
    delete data;
    Renderer.ModelTables[kTableKind1][id] = nullptr;
}

bool Model3Draw_BuildMode2(int id) {
    Model3* m = ModelFor(id);
    if (!m) return false;
    for (int g = 0; g < GroupCount(m); ++g) {
        MODEL3_GROUP_BUFFER* b = Buffers(id, g);
        if (!b) continue;
        int tri = Triangles(m, g);
        // The count is cleared before the triangle test so that a group which has lost its
        // triangles is passed over by the refresh, even though its old buffer is still in the
        // entry.
        b->count = 0;
        if (tri <= 0) continue;
        GroupRelease(id, g, b);
        const MODEL3_GROUP& G = m->groups[(size_t)g];
        std::vector<MODEL3_VERTEX36> v;
        v.reserve((size_t)tri * 3);
        for (int i = 0; i < PolygonCount(m); ++i) {
            const MODEL3_POLYGON& p = m->polygons[(size_t)i];
            if (p.group != g || p.cornerCount < 3) continue;
            for (int k = 0; k + 2 < Corners(p); ++k)
                for (int c : {0, k + 1, k + 2}) v.push_back(CornerVertex(m, G, p.corners[c]));
        }
        // If the device refuses the buffer, the entry stays cleared and the build still counts as
        // successful; that group just has nothing to draw.
        if (GfxVertexBuffer* vb = VertexBufferMake(v.data(), (int)(v.size() * sizeof v[0])))
            GroupSet(id, g, b, vb, nullptr, (int)v.size());
    }
    return true;
}

bool Model3Draw_BuildMode3(int id) {
    Model3* m = ModelFor(id);
    if (!m) return false;
    Model3Draw_FreeMode3(id);
    auto* data = new MODEL3_KIND3_DATA();
    for (int g = 0; g < GroupCount(m); ++g) {
        MODEL3_KIND3_GROUP& out = data->groups[g];
        const MODEL3_GROUP& G = m->groups[(size_t)g];
        int groupPolygons = 0;
        // Counts every polygon of the group, including those with fewer than 3 corners that are
        // skipped below. It is therefore an upper bound, good enough for reserving space and for
        // choosing the index width.
        for (int i = 0; i < PolygonCount(m); ++i) groupPolygons += m->polygons[(size_t)i].group == g;
        out.positions.reserve((size_t)groupPolygons * 6 + 1);
        out.polygons.reserve((size_t)groupPolygons + 1);
        out.vertexCount = out.polygonCount = out.triangleCount = 0;
        for (int i = 0; i < PolygonCount(m); ++i) {
            const MODEL3_POLYGON& p = m->polygons[(size_t)i];
            if (p.group != g || p.cornerCount < 3) continue;
            MODEL3_DRAW_FACE face{(uint8_t)Corners(p), {0, 0, 0, 0}};
            for (int c = 0; c < Corners(p); ++c) {
                const MODEL3_CORNER& k = p.corners[c];
                Vec3 pos = At(m->positions, k.vertex);
                MODEL3_UV uv = At(m->uvs, k.uv);
                int found = FindVertex(out.positions, out.uvs, out.vertexCount, pos, uv);
                if (found < 0) {
                    found = out.vertexCount++;
                    out.positions.push_back(pos);
                    out.normals.push_back(CornerNormal(m, k));
                    MODEL3_RGBA s = SourceColour(m, G, k);
                    // The colour is limited and truncated to a byte first and then stored as 0..1,
                    // with the model colour already applied. The vertex buffer step must not apply
                    // the model colour again.
                    out.colours.push_back({Channel(m->colour.r, s.r) / 255.0f, Channel(m->colour.g, s.g) / 255.0f,
                                           Channel(m->colour.b, s.b) / 255.0f, Channel(m->colour.a, s.a) / 255.0f});
                    out.uvs.push_back(uv);
                    // The skin entry comes from the model vertex of the first corner merged here.
                    // The refresh needs it because kind 3 skins its merged vertices itself.
                    out.skin.push_back(At(m->skin, k.vertex));
                }
                face.index[c] = found;
            }
            out.polygons.push_back(face);
            out.polygonCount++;
            out.triangleCount += face.corners - 2;
        }
        // This and the arrays resized below have one spare entry past the last vertex. Loops must
        // run to vertexCount, not to size().
        out.skinnedPositions.assign((size_t)out.vertexCount + 1, Vec3{0, 0, 0});
        for (auto* v : {&out.positions, &out.normals}) v->resize((size_t)out.vertexCount + 1), v->shrink_to_fit();
        out.colours.resize((size_t)out.vertexCount + 1);
        out.uvs.resize((size_t)out.vertexCount + 1);
        out.skin.resize((size_t)out.vertexCount + 1);
        out.polygons.shrink_to_fit();

        MODEL3_GROUP_BUFFER* b = Buffers(id, g);
        if (!b) continue;
        // The release comes before the test for an empty group, so a group that no longer has
        // vertices does not keep buffers from an earlier build.
        GroupRelease(id, g, b);
        if (out.vertexCount <= 0) continue;
        std::vector<MODEL3_VERTEX36> v((size_t)out.vertexCount);
        for (int i = 0; i < out.vertexCount; ++i) {
            const Vec3 &p = out.positions[(size_t)i], &n = out.normals[(size_t)i];
            const MODEL3_RGBA& c = out.colours[(size_t)i];
            uint32_t diffuse = (uint32_t)UnitChannel(c.a) << 24 | (uint32_t)UnitChannel(c.r) << 16 |
                               (uint32_t)UnitChannel(c.g) << 8 | UnitChannel(c.b);
            v[(size_t)i] = {p.x, p.y, p.z, n.x, n.y, n.z, diffuse, out.uvs[(size_t)i].u, out.uvs[(size_t)i].v};
        }
        GfxVertexBuffer* vb = VertexBufferMake(v.data(), (int)(v.size() * sizeof v[0]));
        if (!vb) continue;
        std::vector<uint32_t> idx;
        FanIndices(out.polygons, out.polygonCount, &idx);
        // 16-bit indices cannot reach past vertex 65535 whatever the polygon count says.
        bool wide = groupPolygons > 10000 || out.vertexCount > 65536;
        GfxIndexBuffer* ib = IndexBufferMake(idx, wide);
        if (!ib) {
            Gfx_BufferRelease(vb);
            continue;
        }
        GroupSet(id, g, b, vb, ib, (int)idx.size());
    }
    // The arrays are kept in the table even for groups whose buffers the device refused, since the
    // refresh reads positions and skin entries from them.
    Renderer.ModelTables[kTableKind3][id] = data;
    return true;
}

void Model3Draw_FreeMode3(int id) {
    MODEL3_KIND3_DATA* data = Model3Draw_Kind3(id);
    if (!data) return;
    delete data;
    Renderer.ModelTables[kTableKind3][id] = nullptr;
}

bool Model3Draw_BuildMode4(int id) { return BuildFromGeometry(id, false); }
bool Model3Draw_BuildMode5(int id) { return BuildFromGeometry(id, true); }
// Kinds 4 and 5 have no table of their own. Their buffers sit in the render record, where a
// rebuild of the group or Model3Draw_GroupBuffersRelease releases them.
void Model3Draw_FreeMode4(int) {}
void Model3Draw_FreeMode5(int) {}

bool Model3Draw_BuildMode9(int id) {
    Model3* m = ModelFor(id);
    if (!m) return false;
    Model3Draw_FreeMode9(id);
    auto* data = new MODEL3_KIND9_DATA();
    std::vector<Vec3> pos;
    std::vector<MODEL3_UV> uvs;
    for (int g = 0; g < GroupCount(m); ++g) {
        MODEL3_KIND9_GROUP& out = data->groups[g];
        const MODEL3_GROUP& G = m->groups[(size_t)g];
        // The vertex count before merging, so an upper bound: a lone quad gives 6, while merging
        // leaves at most 4. Reserving it means the vertex vector does not reallocate while it is
        // filled.
        out.vertexCapacity = 3 * Triangles(m, g);
        out.vertices.reserve((size_t)out.vertexCapacity);
        out.faceCount = out.vertexCount = out.indexCount = 0;
        // These two lists are scratch space for FindVertex and run parallel to out.vertices. They
        // are emptied for each group because the indices found in them count within one group.
        pos.clear();
        uvs.clear();
        for (int i = 0; i < PolygonCount(m); ++i) {
            const MODEL3_POLYGON& p = m->polygons[(size_t)i];
            if (p.group != g || p.cornerCount < 3) continue;
            MODEL3_DRAW_FACE face{(uint8_t)Corners(p), {0, 0, 0, 0}};
            for (int c = 0; c < Corners(p); ++c) {
                const MODEL3_CORNER& k = p.corners[c];
                Vec3 q = At(m->positions, k.vertex);
                MODEL3_UV uv = At(m->uvs, k.uv);
                int found = FindVertex(pos, uvs, out.vertexCount, q, uv);
                if (found < 0) {
                    found = out.vertexCount++;
                    pos.push_back(q);
                    uvs.push_back(uv);
                    MODEL3_VERTEX36 v = CornerVertex(m, G, k);
                    out.vertices.push_back(v);
                    // Remembers the model vertex of the first corner merged into this one; without
                    // it the refresh could not tell which skinned position belongs here.
                    out.sources.push_back(k.vertex);
                }
                face.index[c] = found;
            }
            out.faces.push_back(face);
            out.faceCount++;
        }
        std::vector<uint32_t> idx;
        FanIndices(out.faces, out.faceCount, &idx);
        out.indices.assign(idx.begin(), idx.end());
        out.indexCount = (int)idx.size();
    }
    Renderer.ModelTables[kTableKind9][id] = data;
    return true;
}

void Model3Draw_FreeMode9(int id) {
    MODEL3_KIND9_DATA* data = Model3Draw_Kind9(id);
    if (!data) return;
    delete data;
    Renderer.ModelTables[kTableKind9][id] = nullptr;
}

void Model3Draw_GroupBuffersRelease(int id) {
    MODEL3_RENDER* r = Model3Render_Get(id);
    for (int g = 0; g < kModel3DrawGroups; ++g)
        GroupRelease(id, g, r && g < (int)r->groupBuffers.size() ? &r->groupBuffers[(size_t)g] : nullptr);
}

void Model3Draw_FreeAll() {
    for (int id = 0; id < kRendererModelIds; ++id) {
        Model3Draw_FreeMode1(id);
        Model3Draw_FreeMode3(id);
        Model3Draw_FreeMode9(id);
        // The displacement copy belongs to another module, so its free is called just for ids that
        // have an entry. Kinds 4 and 5 need no call of their own, as the group buffer release
        // below covers them.
        if (Renderer.ModelTables[kTableDisplacement][id]) Model3Draw_FreeDisplacement(id);
        Model3Draw_GroupBuffersRelease(id);
    }
}

void Model3_DrawBuild(Model3* m) {
    int id = m ? m->id : -1;
    // The comparison with ModelFor makes sure that this pointer is the model registered under its
    // id, since all builders look the model up again by id.
    if (!m || ModelFor(id) != m || !m->loaded || !Model3Render_Get(id)) return;
    // A model without vertices returns with its rebuild flag still set, so the build takes place
    // on a later call, once it has some.
    if (m->vertexCount <= 0 || !m->rebuild) return;
    // Cleared before the build, so a build that fails is not tried again on each call; something
    // has to set the flag again.
    m->rebuild = 0;
    Model3Draw_FreeMode3(id);
    Model3Draw_FreeMode4(id);
    Model3Draw_FreeMode5(id);
    Model3Draw_FreeDisplacement(id);
    // Written into the model itself, so the later refresh also sees kind 3 and not the kind asked
    // for.
    if (!ZQ.StudioFlag && m->version < 2009000 && (m->renderKind == 4 || m->renderKind == 5)) m->renderKind = 3;
    bool ok = true;
    // The results of kinds 2 to 5 are not used: those builders return false only when the model is
    // missing, which the checks above have ruled out.
    switch (m->renderKind) {
    case 1: ok = Model3Draw_BuildMode1(id); break;
    case 2: Model3Draw_BuildMode2(id); break;
    case 3: Model3Draw_BuildMode3(id); break;
    case 4: Model3Draw_BuildMode4(id); break;
    case 5: Model3Draw_BuildMode5(id); break;
    case 8: ok = Model3Draw_BuildDisplacement(id); break;
    case 9: ok = Model3Draw_BuildMode9(id); break;
    default: break;
    }
    if (!ok) m->renderKind = 0;
}

// Must run after the model's skinned positions and normals are up to date. It changes the existing
// vertices in place and leaves their diffuse colour as built, so a colour change needs a rebuild.
void Model3Draw_SkinRefresh(Model3* m, int id) {
    if (!m || ModelFor(id) != m) return;
    MODEL3_RENDER* r = Model3Render_Get(id);
    if (!r) return;
    auto skinned = [m](int v) { return At(m->skinnedPositions, v); };
    auto vnormal = [m](int v) { return At(m->skinnedNormals, v); };
    // The offset is added to the model's original uv, not to the value now in the vertex, so
    // repeated refreshes do not add up. With uv 0.25 and offset 0.5 the result is 0.75 each time.
    auto scrolled = [m](const MODEL3_GROUP& G, int uv) {
        MODEL3_UV t = At(m->uvs, uv);
        return MODEL3_UV{(float)G.uvScrollOffset[0] + t.u, (float)G.uvScrollOffset[1] + t.v};
    };
    switch (m->renderKind) {
    case 1: {
        MODEL3_KIND1_DATA* data = Model3Draw_Kind1(id);
        if (!data) return;
        for (int g = 0; g < GroupCount(m); ++g) {
            const MODEL3_GROUP& G = m->groups[(size_t)g];
            for (int i = 0; i < data->groups[g].count; ++i) {
                MODEL3_KIND1_VERTEX& v = data->groups[g].vertices[i];
                // The model's polygons may have changed since the build, so the stored indices are
                // checked before use. A vertex that fails the check keeps its last values.
                if (v.polygon < 0 || v.polygon >= PolygonCount(m) || v.corner > 3) continue;
                const MODEL3_CORNER& c = m->polygons[(size_t)v.polygon].corners[v.corner];
                Vec3 p = skinned(c.vertex), n = vnormal(c.vertex);
                v.v.x = p.x, v.v.y = p.y, v.v.z = p.z, v.v.nx = n.x, v.v.ny = n.y, v.v.nz = n.z;
                if (G.uvAnimation == 1) {
                    MODEL3_UV t = scrolled(G, c.uv);
                    v.v.u = t.u, v.v.v = t.v;
                }
            }
        }
        return;
    }
    case 2:
        for (int g = 0; g < GroupCount(m); ++g) {
            MODEL3_GROUP_BUFFER* b = Buffers(id, g);
            if (!b || !b->vertexBuffer || b->count < 1) continue;
            auto* vb = static_cast<GfxVertexBuffer*>(b->vertexBuffer);
            void* data = nullptr;
            // For kind 2 the count is in vertices, so the locked range is count times the 36-byte
            // vertex size.
            if (Gfx_BufferLock(vb, 0, b->count * 36, &data, 0) != GFX_OK) continue;
            auto* out = static_cast<MODEL3_VERTEX36*>(data);
            const MODEL3_GROUP& G = m->groups[(size_t)g];
            int n = 0;
            // The buffer does not record where its vertices came from, so this walk must visit
            // polygons and corners in exactly the order of Model3Draw_BuildMode2. The limit on n
            // guards against polygons added since the build.
            for (int i = 0; i < PolygonCount(m) && n < b->count; ++i) {
                const MODEL3_POLYGON& p = m->polygons[(size_t)i];
                if (p.group != g || p.cornerCount < 3) continue;
                for (int k = 0; k + 2 < Corners(p); ++k)
                    for (int ci : {0, k + 1, k + 2}) {
                        if (n >= b->count) break;
                        const MODEL3_CORNER& c = p.corners[ci];
                        MODEL3_VERTEX36& v = out[n++];
                        Vec3 q = skinned(c.vertex);
                        v.x = q.x, v.y = q.y, v.z = q.z;
                        if (m->autoNormal == 1) {
                            Vec3 nn = vnormal(c.vertex);
                            v.nx = nn.x, v.ny = nn.y, v.nz = nn.z;
                        }
                        if (G.uvAnimation == 1) {
                            MODEL3_UV t = scrolled(G, c.uv);
                            v.u = t.u, v.v = t.v;
                        }
                    }
            }
            Gfx_BufferUnlock(vb);
        }
        return;
    case 3: {
        MODEL3_KIND3_DATA* data = Model3Draw_Kind3(id);
        if (!data) return;
        int bones = std::clamp(m->boneCount, 0, kModel3Bones);
        for (int g = 0; g < GroupCount(m); ++g) {
            MODEL3_KIND3_GROUP& k3 = data->groups[g];
            const MODEL3_GROUP& G = m->groups[(size_t)g];
            // Kind 3 skins from its own unskinned positions on each refresh, so errors do not
            // build up. The result is stored even for groups without a vertex buffer.
            for (int i = 0; i < k3.vertexCount; ++i)
                k3.skinnedPositions[(size_t)i] =
                    Model3_SkinPoint(r, bones, &k3.skin[(size_t)i], k3.positions[(size_t)i], false);
            MODEL3_GROUP_BUFFER* b = Buffers(id, g);
            if (!b || !b->vertexBuffer || k3.vertexCount < 1) continue;
            auto* vb = static_cast<GfxVertexBuffer*>(b->vertexBuffer);
            void* out = nullptr;
            // The size comes from the merged vertex count, because the entry's count is in indices
            // for this kind and would give the wrong length.
            if (Gfx_BufferLock(vb, 0, k3.vertexCount * 36, &out, 0) != GFX_OK) continue;
            auto* v = static_cast<MODEL3_VERTEX36*>(out);
            for (int i = 0; i < k3.vertexCount; ++i) {
                const Vec3& p = k3.skinnedPositions[(size_t)i];
                v[i].x = p.x, v[i].y = p.y, v[i].z = p.z;
                if (G.uvAnimation == 1) {
                    v[i].u = (float)G.uvScrollOffset[0] + k3.uvs[(size_t)i].u;
                    v[i].v = (float)G.uvScrollOffset[1] + k3.uvs[(size_t)i].v;
                }
            }
            Gfx_BufferUnlock(vb);
        }
        return;
    }
    case 4:
        for (int g = 0; g < GroupCount(m); ++g) {
            const MODEL3_GROUP& G = m->groups[(size_t)g];
            const MODEL3_GEOMETRY& geo = G.geometry;
            MODEL3_GROUP_BUFFER* b = Buffers(id, g);
            int nv = std::min({geo.vertexCount, (int)geo.positions.size(), (int)geo.skinnedPositions.size()});
            if (!b || !b->vertexBuffer || nv < 1) continue;
            auto* vb = static_cast<GfxVertexBuffer*>(b->vertexBuffer);
            // The geometry may have grown since the build, so the vertex count is also limited by
            // the buffer: one of 3600 bytes takes at most 100 vertices.
            nv = std::min(nv, Gfx_BufferSize(vb) / 36);
            void* out = nullptr;
            if (Gfx_BufferLock(vb, 0, nv * 36, &out, 0) != GFX_OK) continue;
            auto* v = static_cast<MODEL3_VERTEX36*>(out);
            for (int i = 0; i < nv; ++i) {
                const Vec3& p = geo.skinnedPositions[(size_t)i];
                v[i].x = p.x, v[i].y = p.y, v[i].z = p.z;
                if (G.uvAnimation == 1) {
                    MODEL3_UV t = At(geo.uvs, i);
                    v[i].u = (float)G.uvScrollOffset[0] + t.u;
                    v[i].v = (float)G.uvScrollOffset[1] + t.v;
                }
            }
            Gfx_BufferUnlock(vb);
        }
        return;
    case 9: {
        // Merged vertices follow the model vertex they were made from.
        MODEL3_KIND9_DATA* data = Model3Draw_Kind9(id);
        if (!data) return;
        for (int g = 0; g < GroupCount(m); ++g) {
            MODEL3_KIND9_GROUP& k9 = data->groups[g];
            for (int i = 0; i < k9.vertexCount; ++i) {
                int src = k9.sources[(size_t)i];
                Vec3 p = skinned(src);
                MODEL3_VERTEX36& v = k9.vertices[(size_t)i];
                v.x = p.x, v.y = p.y, v.z = p.z;
                // Unless normals are recalculated automatically, the vertex keeps the normal it
                // was built with. Kind 2 has the same rule, while kind 1 takes the skinned normal
                // at each refresh.
                if (m->autoNormal == 1) {
                    Vec3 n = vnormal(src);
                    v.nx = n.x, v.ny = n.y, v.nz = n.z;
                }
            }
        }
        return;
    }
    // Kind 5 ends here: its vertices carry a bone index and a weight, and they stay as they were
    // built.
    default:
        return;
    }
}
