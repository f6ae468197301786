// Displacement copy: the subdivided, merged and displaced copy of a model that render kind 8 draws.
// Leans on the model table, subdivision (mesh_ops), vertex merging and normals (skinning), the model's
// textures in its render record and the renderer's table of displacement copies (render_frame.h).
#include "lib/model/displacement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "lib/model/mesh_ops.h"
#include "lib/model/model3.h"
#include "lib/model/skinning.h"
#include "lib/draw/render_state.h"
#include "platform/gfx/gfx.h"

namespace {

int*& Entry(int id) { return reinterpret_cast<int*&>(Renderer.ModelTables[kDisplacementTable][id]); }

bool IdOk(int id) { return id >= 0 && id < kRendererModelIds; }

// Brings a texture coordinate into 0..1 as repeated whole steps would (1.25 -> 0.25, -0.5 -> 0.5, 1 and
// 0 stay), without looping on huge values.
float Wrap(float u) {
    if (!std::isfinite(u)) return 0;
    if (u < 0) return u + std::ceil(-u);
    if (u > 1) return u - std::ceil(u - 1);
    return u;
}

// One more level of subdivision must stay within the record's limits: every quad becomes four quads
// with 16 new vertex entries.
bool SubdivideFits(const Model3* c) {
    int quads = 0;
    for (int p = 0; p < c->polygonCount; ++p) quads += c->polygons[(size_t)p].cornerCount == 4;
    long polygons = (long)c->polygonCount + 3L * quads;
    long top = std::max({c->vertexCount, c->normalCount, c->colourCount, c->uvCount});
    return polygons <= PolygonMax && top + 16L * quads <= VertexMax;
}

}  // namespace

void Model3Draw_FreeDisplacement(int id) {
    if (!IdOk(id)) return;
    int*& entry = Entry(id);
    if (!entry) return;
    Model3_Release(*entry);
    delete entry;
    entry = nullptr;
}

int Model3Draw_DisplacementCopy(int id) {
    if (!IdOk(id) || !Entry(id)) return -1;
    return *Entry(id);
}

bool Model3Draw_BuildDisplacement(int id) {
    Model3* m = Model3_Get(id);
    if (!m || !IdOk(id)) return false;
    Model3Draw_FreeDisplacement(id);
    Model3FullArrays = 1;
    int cid = Model3_Create();
    Model3FullArrays = 0;
    Model3* c = Model3_Get(cid);
    if (!c) return false;
    Entry(id) = new int(cid);
    Model3_CopyTo(m, c, false);
    for (int level = 0; level < m->divisionCount; ++level) {
        if (!SubdivideFits(c)) {
            ZQ.LogPrint("Displacement: model %d subdivided %d times only (polygon or vertex limit)", id, level);
            break;
        }
        Model3_Subdivide(c, false);
    }
    c->id = cid;
    Model3_VertexMerge(c);

    int slot = m->groups.empty() ? 0 : m->groups[0].displacementTexture;
    MODEL3_RENDER* r = Model3Render_Get(id);
    GfxTexture* tex = r && slot >= 0 && (size_t)slot < r->textures.size() ? r->textures[(size_t)slot] : nullptr;
    if (!tex) {
        ZQ.LogPrint("Displacement用Tex == NULL");
        return false;
    }
    int w = slot < (int)m->textures.size() ? m->textures[(size_t)slot].width : 0;
    int h = slot < (int)m->textures.size() ? m->textures[(size_t)slot].height : 0;
    // The stored size may disagree with the texture made from the file: never read past the real one.
    int realW = 0, realH = 0, format = 0;
    Gfx_TextureDescGet(tex, 0, &realW, &realH, &format);
    int sampleW = std::min(w, realW), sampleH = std::min(h, realH);
    GfxLockedRect lr = {nullptr, 0};
    bool locked = Gfx_TextureLock(tex, 0, &lr, nullptr, 0) == GFX_OK && lr.bits;
    if (locked && Gfx_FormatBytes(format) != 4) {
        ZQ.LogPrint("Displacement: texture slot %d of model %d is not 4 bytes per texel", slot, id);
        sampleW = sampleH = 0;
    }
    const uint8_t* bits = locked ? (const uint8_t*)lr.bits : nullptr;
    float scale = (m->groups.empty() ? 1.0f : m->groups[0].displacementHeight) * 0.001f;
    std::vector<uint8_t> visited((size_t)std::max(c->vertexCount, 0), 0);
    for (int p = 0; p < c->polygonCount; ++p) {
        MODEL3_POLYGON& poly = c->polygons[(size_t)p];
        for (int k = 0; k < std::min<int>(poly.cornerCount, 4); ++k) {
            const MODEL3_CORNER& corner = poly.corners[k];
            int v = corner.vertex;
            if (v < 0 || v >= c->vertexCount || visited[(size_t)v]) continue;
            visited[(size_t)v] = 1;
            if (corner.uv < 0 || corner.uv >= c->uvCount) continue;
            MODEL3_UV& uv = c->uvs[(size_t)corner.uv];
            uv.u = Wrap(uv.u);
            uv.v = Wrap(uv.v);
            if (!bits || sampleW <= 0 || sampleH <= 0) continue;
            int row = std::min((int)std::floor((float)h * uv.v), h - 1);
            int n = (int)((float)w * uv.u);
            int column = n == 0 ? 0 : n - 1;
            row = std::clamp(row, 0, sampleH - 1);
            column = std::clamp(column, 0, sampleW - 1);
            float b = bits[(size_t)row * (size_t)lr.pitch + (size_t)column * 4];
            Vec3& pos = c->positions[(size_t)v];
            pos.x += poly.faceNormal.x * b * scale;
            pos.y += poly.faceNormal.y * b * scale;
            pos.z += poly.faceNormal.z * b * scale;
        }
    }
    if (locked) Gfx_TextureUnlock(tex, 0);
    Model3_NormalCalc(c);
    if (!c->groups.empty()) c->groups[0].displayStyle = 4;
    return true;
}
