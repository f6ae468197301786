// Model textures, the shared texture-pixel table, group UV projection, UV unsharing, the model colour
// and the polygon limits. Textures live in the model's render record (model3) and come from the texture
// loader (texture_file); painting and pixel reads lock level 0 once per call.
#include "lib/model/model_texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "lib/core/shell.h"
#include "lib/core/library.h"
#include "lib/draw/text.h"
#include "lib/model/skinning.h"
#include "lib/core/texture_file.h"
#include "lib/model/model3.h"
#include "platform/gfx/fixed.h"

// ---- state ----
Model3* TexturePixelsModel = nullptr;

namespace {

// The size each block of LibData.TexturePixelTable was made with, so that a read never leaves it.
struct PixelBlock {
    // The block these sizes belong to. Readers compare it with the table's pointer, and a table
    // entry replaced elsewhere no longer matches.
    const void* data;
    int width, height;
};
// Runs parallel to LibData.TexturePixelTable, index for index; a block and its size are set and
// cleared together.
PixelBlock g_blocks[256];

// ---- internal helpers ----
void BlockFree(int t) {
    // The table holds untyped pointers, so the block is cast back to the type it was allocated
    // with before delete[]. An empty entry is fine, as deleting null does nothing.
    uint8_t* p = static_cast<uint8_t*>(LibData.TexturePixelTable[t]);
    delete[] p;
    LibData.TexturePixelTable[t] = nullptr;
    g_blocks[t] = {nullptr, 0, 0};
}

// Level 0 of a 32-bit texture as B, G, R, A bytes per texel.
struct Locked {
    GfxTexture* texture = nullptr;
    uint8_t* bits = nullptr;
    int pitch = 0, width = 0, height = 0;
    bool ok = false;
    // Each early return leaves ok false, so the caller tests that one flag instead of the separate
    // causes: no texture, no size, another texel size or a failed lock.
    explicit Locked(GfxTexture* t) : texture(t) {
        int format = 0;
        if (!t || !Gfx_TextureDescGet(t, 0, &width, &height, &format) || width <= 0 || height <= 0) return;
        // The users of this lock step four bytes per texel, so other formats are refused.
        if (Gfx_FormatBytes(format) != 4) return;
        GfxLockedRect lr;
        if (Gfx_TextureLock(t, 0, &lr, nullptr, 0) != GFX_OK) return;
        bits = (uint8_t*)lr.bits;
        // Bytes from one row to the next. It may be larger than width * 4, so rows are addressed
        // through it and not through the width.
        pitch = lr.pitch;
        ok = bits != nullptr;
    }
    ~Locked() {
        // The lock lasts as long as the object, and early returns or a continue in the caller
        // release it too.
        if (ok) Gfx_TextureUnlock(texture, 0);
    }
};

// Null when the model, its render record or the slot is absent. Slot 0 is accepted here, while
// Model3_TextureSet refuses it itself.
GfxTexture* SlotTexture(const Model3* m, int slot) {
    if (!m || slot < 0) return nullptr;
    MODEL3_RENDER* r = Model3Render_Get(m->id);
    if (!r || (size_t)slot >= r->textures.size()) return nullptr;
    return r->textures[(size_t)slot];
}

// A flat extent or a zero scale divides by 1. In a group with no width the distance from the
// centre is 0 as well, so the term becomes 0 instead of NaN.
float SafeDivisor(float d) { return d == 0.0f ? 1.0f : d; }

}  // namespace

// ---- public functions ----
void Model3_TextureLoad(int id, int slot, const char* path) {
    MODEL3_RENDER* r = Model3Render_Get(id);
    if (!r || slot < 0 || (size_t)slot >= r->textures.size()) return;
    // The slot was checked against textures alone, so the info array is grown to the same length
    // before it is indexed.
    if (r->textureInfos.size() < r->textures.size()) r->textureInfos.resize(r->textures.size(), GfxxImageInfo{});
    GfxxImageInfo info{};
    TextureLoad(&r->textures[(size_t)slot], path, &info);
    r->textureInfos[(size_t)slot] = info;
    Model3* m = Model3_Get(id);
    // Without a texture the record keeps its old size. Model3_TexturePixelsRead later sizes its
    // blocks from these two fields.
    if (r->textures[(size_t)slot] && m && (size_t)slot < m->textures.size()) {
        m->textures[(size_t)slot].width = info.width;
        m->textures[(size_t)slot].height = info.height;
    }
}

bool Model3_TextureSet(Model3* m, int slot) {
    if (!m) return false;
    // Slot 0 or a slot past the count sets a null texture, so nothing stays bound from the
    // previous draw. That still returns true; false means there was no model.
    GfxTexture* t = (slot > 0 && slot < m->textureCount) ? SlotTexture(m, slot) : nullptr;
    Gfx_TextureSet(Shell.device, 0, t);
    return true;
}

void Model3_TexturePaint(Model3* m, int slot, int n, float u, float v, int red, int green, int blue) {
    GfxTexture* t = SlotTexture(m, slot);
    // Infinite or NaN coordinates are turned away here, since converting them to int further down
    // would be undefined.
    if (!t || !std::isfinite(u) || !std::isfinite(v) || n <= 0) return;
    // Keeps the fraction, so painting repeats with the texture: 1.25 becomes 0.25 and -0.25
    // becomes 0.75.
    u -= std::floor(u);
    v -= std::floor(v);
    // A tiny negative value such as -1e-9 rounds to exactly 1 after the subtraction, which would
    // point one texel past the edge.
    if (u >= 1.0f) u = 0.0f;
    if (v >= 1.0f) v = 0.0f;
    Locked lk(t);
    if (!lk.ok) return;
    // Centres the square: width 256, u 0.5 and size 4 give 126, so columns 126 to 129 are painted.
    // What falls over an edge is clipped and does not reappear on the other side.
    int x0 = (int)((float)lk.width * u) - n / 2;
    int y0 = (int)((float)lk.height * v) - n / 2;
    for (int r = 0; r < n; ++r) {
        int y = y0 + r;
        if (y < 0 || y >= lk.height) continue;
        for (int c = 0; c < n; ++c) {
            int x = x0 + c;
            if (x < 0 || x >= lk.width) continue;
            uint8_t* p = lk.bits + (size_t)y * lk.pitch + (size_t)x * 4;
            // Texels are stored blue first. The casts keep the low eight bits, so callers pass 0
            // to 255.
            p[0] = (uint8_t)blue;
            p[1] = (uint8_t)green;
            p[2] = (uint8_t)red;
            p[3] = 255;
        }
    }
}

void Model3_TexturePixelsRead(int id) {
    Model3* m = Model3_Get(id);
    TexturePixelsModel = m;
    if (!m) return;
    for (int t = 0; t < 256; ++t) {
        // Freed before any of the skips below, so a slot that is passed over ends up empty and not
        // with the previous model's pixels.
        BlockFree(t);
        if ((size_t)t >= m->textures.size() || m->textures[(size_t)t].used != 1) continue;
        GfxTexture* tex = SlotTexture(m, t);
        if (!tex) continue;
        // The size recorded at load time, which can differ from the size of the texture itself.
        // The block uses the recorded one and the texels are mapped onto it.
        int rw = m->textures[(size_t)t].width, rh = m->textures[(size_t)t].height;
        // At most 2^26 pixels, which is 256 MiB at four bytes each. The product is taken in 64
        // bits so that it cannot overflow.
        if (rw <= 0 || rh <= 0 || (int64_t)rw * rh > (int64_t)1 << 26) continue;
        Locked lk(tex);
        if (!lk.ok) continue;
        // Zeroed, because a texture smaller than the recorded size does not reach every pixel of
        // the block.
        uint8_t* block = new uint8_t[(size_t)rw * rh * 4]();
        // Block pixels per texel. Recorded width 100 on a texture 128 wide gives 0.78125, so texel
        // 127 lands on pixel 99. Where several texels share a pixel, the last one written stays.
        float sx = (float)rw / (float)lk.width, sy = (float)rh / (float)lk.height;
        for (int y = 0; y < lk.height; ++y) {
            int by = std::min((int)(sy * (float)y), rh - 1);
            const uint8_t* row = lk.bits + (size_t)y * lk.pitch;
            for (int x = 0; x < lk.width; ++x) {
                int bx = std::min((int)(sx * (float)x), rw - 1);
                const uint8_t* s = row + (size_t)x * 4;
                // Red and blue change places on the way: texel bytes 10 20 30 FF (hex) become
                // 0xFF102030.
                uint32_t pixel = (uint32_t)s[3] << 24 | (uint32_t)s[0] << 16 | (uint32_t)s[1] << 8 | s[2];
                std::memcpy(block + ((size_t)by * rw + bx) * 4, &pixel, 4);
            }
        }
        LibData.TexturePixelTable[t] = block;
        g_blocks[t] = {block, rw, rh};
    }
}

uint32_t TexturePixelGet(int table, int index) {
    if (table < 0 || table >= 256) return 0;
    const void* p = LibData.TexturePixelTable[table];
    const PixelBlock& b = g_blocks[table];
    // The index is y * width + x. A real pixel can also be 0, so a caller that must tell it from
    // an absent block asks TexturePixelSizeGet.
    if (!p || p != b.data || index < 0 || (int64_t)index >= (int64_t)b.width * b.height) return 0;
    uint32_t pixel;
    std::memcpy(&pixel, static_cast<const uint8_t*>(p) + (size_t)index * 4, 4);
    return pixel;
}

uint32_t TexturePixelGet2(int table, int index) { return TexturePixelGet(table, index); }

void TexturePixelSizeGet(int table, int* width, int* height) {
    *width = *height = 0;
    if (table < 0 || table >= 256) return;
    if (!LibData.TexturePixelTable[table] || LibData.TexturePixelTable[table] != g_blocks[table].data) return;
    *width = g_blocks[table].width;
    *height = g_blocks[table].height;
}

void TexturePixels_Free() {
    for (int t = 0; t < 256; ++t) BlockFree(t);
    TexturePixelsModel = nullptr;
}

void Model3_GroupUvProject(int id, int g) {
    Model3* m = Model3_Get(id);
    if (!m || g < 0 || g >= m->groupCount || (size_t)g >= m->groups.size()) return;
    const MODEL3_GROUP& gr = m->groups[(size_t)g];
    int mapping = gr.uvMapping;
    // Picks the two axes seen by the projection: 1 looks along y, 2 along x, and the rest along z.
    // Mappings 3 and 4 fall into the last case, so for them b is the height y.
    auto plane = [mapping](const Vec3& p, float* a, float* b) {
        if (mapping == 1) *a = p.x, *b = p.z;
        else if (mapping == 2) *a = p.z, *b = p.y;
        else *a = p.x, *b = p.y;
    };
    auto corner_ok = [m](const MODEL3_CORNER& k) {
        return k.vertex >= 0 && k.vertex < m->vertexCount && k.uv >= 0 && (size_t)k.uv < m->uvs.size();
    };
    float amin = 99999, amax = -99999, bmin = 99999, bmax = -99999;
    // Mapping 5 uses fixed corner values and needs no box.
    bool bounded = mapping <= 4;
    if (bounded) {
        for (int p = 0; p < m->polygonCount; ++p) {
            const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
            if (poly.group != g) continue;
            for (int c = 0; c < poly.cornerCount && c < 4; ++c) {
                if (!corner_ok(poly.corners[c])) continue;
                float a, b;
                plane(m->positions[(size_t)poly.corners[c].vertex], &a, &b);
                amin = std::min(amin, a), amax = std::max(amax, a);
                bmin = std::min(bmin, b), bmax = std::max(bmax, b);
            }
        }
    }
    float width = amax - amin, height = bmax - bmin;
    float ca = (amin + amax) * 0.5f, cb = (bmin + bmax) * 0.5f;
    const float twoPi = 6.28318f;
    auto around = [twoPi](const Vec3& p) {
        float angle = std::atan2(p.z, p.x);
        if (angle < 0) angle += twoPi;
        // Turns the angle about the y axis into 0 to 1, shifted by a quarter turn: +x gives 0.75,
        // +z gives 0 and -x gives 0.25. The seam is therefore on the +z side.
        float u = angle / twoPi - 0.25f;
        if (u < 0) u += 1.0f;
        return u;
    };
    for (int p = 0; p < m->polygonCount; ++p) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        // Uvs are written for flagged polygons only, though the box above was measured over the
        // whole group, so the flagged ones keep their place in it.
        if (poly.group != g || !poly.flag) continue;
        for (int c = 0; c < poly.cornerCount && c < 4; ++c) {
            const MODEL3_CORNER& k = poly.corners[c];
            if (!corner_ok(k)) continue;
            const Vec3& pos = m->positions[(size_t)k.vertex];
            MODEL3_UV& uv = m->uvs[(size_t)k.uv];
            switch (mapping) {
                case 0:
                case 1:
                case 2: {
                    float a, b;
                    plane(pos, &a, &b);
                    // With a from 0 to 10 (centre 5), scale 2 and no offset, the ends become 5.25
                    // and 5.75: half the texture, centred on 5.5.
                    uv.u = (a - ca) / SafeDivisor(width) / SafeDivisor(gr.uvScale[0]) + ca + 0.5f - gr.uvOffset[0];
                    // The sign is turned because v runs downwards while b runs upwards, so the
                    // offset is added here and subtracted for u.
                    uv.v = -(b - cb) / SafeDivisor(height) / SafeDivisor(gr.uvScale[1]) + cb + 0.5f + gr.uvOffset[1];
                    break;
                }
                case 3:
                    // Close to the axis the angle has no useful value. Away from it v runs from
                    // 0.25 at the top of the box to 0.75 at the bottom.
                    if (std::fabs(pos.x) + std::fabs(pos.z) >= 0.1f) {
                        uv.u = around(pos);
                        uv.v = (bmax - pos.y) / SafeDivisor(height) * 0.5f + 0.25f;
                    } else {
                        // Provisional: the seam pass gives corners on the axis the u of their
                        // neighbours.
                        uv.u = 0.25f;
                        uv.v = pos.y <= 0 ? 1.0f : 0.0f;
                    }
                    break;
                case 4:
                    uv.u = around(pos);
                    uv.v = (bmax - pos.y) / SafeDivisor(height);
                    break;
                case 5: {
                    static const float corner_uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                    uv.u = corner_uv[c][0];
                    uv.v = corner_uv[c][1];
                    break;
                }
                default: break;
            }
        }
    }
    // The flat mappings and the fixed corners do not wrap round, so they have no seam.
    if (mapping != 3 && mapping != 4) return;
    // Seam pass: corners on the axis take the u of their off-axis neighbours, and a face that straddles
    // the seam is moved to one side of it.
    for (int p = 0; p < m->polygonCount; ++p) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        if (poly.group != g || poly.cornerCount <= 2) continue;
        bool valid = true;
        for (int c = 0; c < poly.cornerCount && c < 4; ++c) valid = valid && corner_ok(poly.corners[c]);
        if (!valid) continue;
        // The pass works on four corners, so a triangle is closed with its first corner and stays
        // a quad in the model. Corner 3 then shares the uv entry of corner 0.
        if (poly.cornerCount == 3) {
            poly.corners[3] = poly.corners[0];
            poly.cornerCount = 4;
        }
        int off[2] = {0, 0}, on[2] = {0, 0}, offN = 0, onN = 0;
        for (int c = 0; c < 4; ++c) {
            const Vec3& pos = m->positions[(size_t)poly.corners[c].vertex];
            if (std::fabs(pos.x) + std::fabs(pos.z) >= 0.1f) {
                if (offN < 2) off[offN++] = c;
            } else if (onN < 2) {
                on[onN++] = c;
            }
        }
        // A reference into the model's uv array, so corners that share an entry change together.
        auto u_of = [&](int c) -> float& { return m->uvs[(size_t)poly.corners[c].uv].u; };
        int offLow = u_of(off[1]) < u_of(off[0]) ? off[1] : off[0];
        int offHigh = offLow == off[0] ? off[1] : off[0];
        int onLow = u_of(on[1]) < u_of(on[0]) ? on[1] : on[0];
        int onHigh = onLow == on[0] ? on[1] : on[0];
        // The lower u goes to the lower axis corner and the higher to the higher, so the two sides
        // of the face do not cross.
        if (onN > 0) {
            u_of(onLow) = u_of(offLow);
            u_of(onHigh) = u_of(offHigh);
        }
        bool high = false;
        // Corners at 0.9 and 0.05 would run back across most of the texture. Raising 0.05 to 1.05
        // leaves a step of 0.15. A shared entry is raised once, since it is no longer below 0.25
        // at the second visit.
        for (int c = 0; c < 4; ++c) high = high || u_of(c) > 0.75f;
        if (high)
            for (int c = 0; c < 4; ++c)
                if (u_of(c) < 0.25f) u_of(c) += 1.0f;
    }
}

bool Model3_UvUnshare(Model3* m) {
    if (!m) return false;
    // Only the uvs are read back from the copy, so a copy of them stands in for a whole scratch model.
    std::vector<MODEL3_UV> copy(m->uvs.begin(), m->uvs.begin() + std::min<size_t>((size_t)std::max(m->uvCount, 0) + 1, m->uvs.size()));
    size_t corners = 0;
    for (int p = 0; p < m->polygonCount; ++p) corners += std::min<int>(m->polygons[(size_t)p].cornerCount, 4);
    // At least VertexMax entries, and more when the corners need it, so the writes below stay
    // inside the array.
    m->uvs.assign(std::max((size_t)VertexMax, corners + 1), MODEL3_UV{});
    int count = 0;
    for (int p = 0; p < m->polygonCount; ++p) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        for (int c = 0; c < poly.cornerCount && c < 4; ++c) {
            int from = poly.corners[c].uv;
            // Read from the copy, because the entry may already have been overwritten by an
            // earlier corner. Two triangles sharing uvs 0 to 3 end up with six entries, 0 to 5. An
            // index out of range gets a default uv.
            m->uvs[(size_t)count] = (from >= 0 && (size_t)from < copy.size()) ? copy[(size_t)from] : MODEL3_UV{};
            poly.corners[c].uv = count++;
        }
    }
    m->uvCount = count;
    Model3_NormalCalc(m);
    return true;
}

bool Model3_ColorSet(Model3* m, int red, int green, int blue, int alpha) {
    if (!m) return false;
    // Kept as floats from 0 to 255, not scaled to 0 to 1; values outside are clamped, so 300
    // becomes 255.
    m->colour = {(float)std::clamp(red, 0, 255), (float)std::clamp(green, 0, 255), (float)std::clamp(blue, 0, 255),
                 (float)std::clamp(alpha, 0, 255)};
    return true;
}

void Model3_PolygonMaxSet(int n) {
    // Four vertices are allowed per polygon: 5000 is raised to 10000 and gives 40000 vertices,
    // while the upper limit gives 260000. Model3_UvUnshare takes the vertex limit as the smallest
    // size of its array.
    PolygonMax = std::clamp(n, 10000, 65000);
    VertexMax = 4 * PolygonMax;
}
