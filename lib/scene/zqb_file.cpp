// The ZQB reader (versions 2004000 and 2004020, one layout) and writer (2004000) of 2D bone models. Every
// count is checked against the record's fixed tables (256 textures and groups, 100 motions, 128 bones,
// 4 corners a polygon, the polygon maximum) and the bytes left; bone numbers in weights and parents must
// name one of the 128 bones, a parent one before its child. Leans on binary_io.h.
#include <cstring>

#include "lib/core/binary_io.h"
#include "lib/core/library.h"
#include "lib/scene/model2.h"

namespace {

bool Fail(BinReader* r, const char* why) {
    // The first error is kept, since a later one is often only its consequence. The false result
    // lets callers report and leave in one statement.
    if (Bin_Ok(r)) Bin_Fail(r, why);
    return false;
}

bool Read(BinReader* r, MODEL2_DATA* m) {
    Bin_Skip(r, 3);
    m->version = Bin_I32(r);
    int V = Bin_U16(r), C = Bin_U16(r), U = Bin_U16(r);
    if (!Bin_Ok(r)) return false;
    // A vertex needs 8 bytes for its position and 12 for the weight stored further on (two 16-bit
    // bones, a float and an integer). Checking before the reserve ties the allocation to the
    // file's real size.
    if (Bin_Count(r, V, 65535, 8 + 12) < 0 || Bin_Count(r, C, 65535, 16) < 0 || Bin_Count(r, U, 65535, 8) < 0)
        return false;
    // Polygons are passed as 0 because their count comes only after the weights.
    Model2_ArraysReserve(m, V, C, U, 0);
    m->vertexCount = (uint16_t)V;
    m->colourCount = (uint16_t)C;
    m->uvCount = (uint16_t)U;
    // Braced initialisers are evaluated left to right, so x is read before y; arguments of an
    // ordinary function call would have no such order.
    for (int v = 0; v < V; ++v) m->vertices[(size_t)v] = {Bin_F32(r), Bin_F32(r)};
    for (int c = 0; c < C; ++c) m->colours[(size_t)c] = {Bin_F32(r), Bin_F32(r), Bin_F32(r), Bin_F32(r)};
    for (int u = 0; u < U; ++u) m->uvs[(size_t)u] = {Bin_F32(r), Bin_F32(r)};
    // Weights form their own run after all positions, colours and UVs, one for each vertex.
    for (int v = 0; v < V; ++v) {
        MODEL2_WEIGHT& w = m->weights[(size_t)v];
        w.bone1 = Bin_U16(r);
        w.bone2 = Bin_U16(r);
        w.weight = Bin_F32(r);
        w.autoBind = Bin_I32(r);
        // Both bones must be in range whatever the weight says. The values are read unsigned, so
        // only the upper limit needs a test.
        if (Bin_Ok(r) && (w.bone1 >= kModel2Bones || w.bone2 >= kModel2Bones)) return Fail(r, "weight bone out of range");
    }
    // The smallest polygon is 9 bytes: type 4, corner count 1, group 4.
    int P = Bin_Count(r, Bin_U16(r), PolygonMax, 9);
    if (P < 0) return false;
    // The zeros here rely on the reserve leaving the vertex, colour, UV and weight arrays alone,
    // as they are already filled.
    Model2_ArraysReserve(m, 0, 0, 0, P);
    m->polygonCount = P;
    for (int p = 0; p < P; ++p) {
        MODEL2_POLYGON& poly = m->polygons[(size_t)p];
        // Clears what an earlier model left, so the unused fourth corner of a triangle holds no
        // old indexes.
        poly = MODEL2_POLYGON{};
        poly.type = Bin_I32(r);
        int n = Bin_U8(r);
        // Must come before the corner loop, which writes into a table of 4.
        if (Bin_Ok(r) && n > 4) return Fail(r, "polygon with more than 4 corners");
        poly.cornerCount = (uint8_t)n;
        for (int c = 0; c < n; ++c) {
            poly.corners[c].vertex = Bin_U16(r);
            poly.corners[c].colour = Bin_U16(r);
            poly.corners[c].uv = Bin_U16(r);
            // A corner takes 20 bytes, three 16-bit indexes and 14 that are passed over, so a
            // triangle is 9 + 60 = 69 bytes.
            Bin_Skip(r, 14);
        }
        poly.group = Bin_I32(r);
    }
    int T = Bin_Count(r, Bin_U16(r), kModel2Textures, 4);
    if (T < 0) return false;
    m->textureCount = T;
    // The whole table is reset, not just the first T entries, so no texture of an earlier model
    // stays behind them.
    for (int t = 0; t < kModel2Textures; ++t) m->textures[t] = MODEL2_TEXTURE{};
    for (int t = 0; t < T; ++t) {
        m->textures[t].used = Bin_I32(r);
        // The name is there only when the flag is 1, which is why the count check allows just 4
        // bytes a texture.
        if (m->textures[t].used == 1 && !Bin_StringCp932(r, m->textures[t].name, 256)) return false;
    }
    // The sum follows the fields below: name length, texture, four colour floats, display, UV
    // kind, four UV floats, reserved. That is 49 bytes for a group with an empty name.
    int G = Bin_Count(r, Bin_I32(r), kModel2Groups, 4 + 4 + 16 + 4 + 1 + 16 + 4);
    if (G < 0) return false;
    m->groupCount = G;
    for (int g = 0; g < G; ++g) {
        MODEL2_GROUP& gr = m->groups[g];
        if (!Bin_StringCp932(r, gr.name, 256)) return false;
        gr.texture = Bin_I32(r);
        gr.red = Bin_F32(r);
        gr.green = Bin_F32(r);
        gr.blue = Bin_F32(r);
        gr.alpha = Bin_F32(r);
        gr.display = Bin_I32(r);
        gr.uvKind = Bin_U8(r);
        gr.uvOffsetU = Bin_F32(r);
        gr.uvOffsetV = Bin_F32(r);
        gr.uvScaleU = Bin_F32(r);
        gr.uvScaleV = Bin_F32(r);
        gr.reserved = Bin_I32(r);
    }
    m->lightFlag = Bin_I32(r);
    m->vertexColourFlag = Bin_I32(r);
    m->setting1 = Bin_I32(r);
    m->setting2 = Bin_F32(r);
    int M = Bin_Count(r, Bin_I32(r), kModel2Motions, 4);
    if (M < 0) return false;
    m->motionCount = M;
    // Drops the motions of an earlier model past the new count.
    for (int i = 0; i < kModel2Motions; ++i) m->motions[i].used = 0;
    for (int i = 0; i < M; ++i) {
        MODEL2_MOTION& mo = m->motions[i];
        mo.used = Bin_I32(r);
        // An unused motion is the flag alone; its name and length in the record keep their earlier
        // values.
        if (mo.used != 1) continue;
        if (!Bin_StringCp932(r, mo.name, 256)) return false;
        mo.length = Bin_I32(r);
    }
    // The least a bone takes before its key lists: name length, parent and five rest floats, 28
    // bytes.
    int B = Bin_Count(r, Bin_I32(r), kModel2Bones, 4 + 4 + 20);
    if (B < 0) return false;
    m->boneCount = B;
    for (int j = 0; j < B; ++j) {
        MODEL2_BONE& b = m->bones[j];
        if (!Bin_StringCp932(r, b.name, 256)) return false;
        b.parent = Bin_I32(r);
        // Bone 0 is the root and its parent is not tested. Bone 5 may name 0 to 4, so parent
        // chains cannot loop and one pass in index order meets each parent before its children.
        if (Bin_Ok(r) && j > 0 && (b.parent < 0 || b.parent >= j)) return Fail(r, "bone parent not before the bone");
        b.restX = Bin_F32(r);
        b.restY = Bin_F32(r);
        b.restAngle = Bin_F32(r);
        b.restScaleX = Bin_F32(r);
        b.restScaleY = Bin_F32(r);
        // There is a list for each motion slot, unused ones too; skipping those would put every
        // later read out of step.
        for (int i = 0; i < M; ++i) {
            MODEL2_KEYLIST& l = b.keyTable[i];
            // A key is a frame number and five floats, 24 bytes.
            int K = Bin_Count(r, Bin_I32(r), 1 << 24, 24);
            if (K < 0) return false;
            Model2_KeyListReserve(&l, K);
            for (int k = 0; k < K; ++k)
                l.keys[(size_t)k] = {Bin_I32(r), Bin_F32(r), Bin_F32(r), Bin_F32(r), Bin_F32(r), Bin_F32(r)};
            l.count = K;
        }
    }
    return Bin_Ok(r);
}

}  // namespace

bool ZQB_Read(MODEL2_DATA* m, const uint8_t* data, size_t size, const char** reason) {
    BinReader r;
    Bin_ReaderInit(&r, data, size);
    // The model is filled in place, so a false result can leave it partly replaced.
    bool ok = Read(&r, m) && Bin_Ok(&r);
    // Gives a failed read a reason when none was recorded.
    if (!ok && Bin_Ok(&r)) Bin_Fail(&r, "bad value");
    if (reason) *reason = r.error;
    return ok;
}

bool ZQB_Write(const MODEL2_DATA* m, std::vector<uint8_t>* out) {
    int V = m->vertexCount, C = m->colourCount, U = m->uvCount;
    // Counts that do not fit their arrays or tables are refused before anything is written. The
    // vertex count must fit the weights as well, as both are written by it, and the polygon count
    // must fit the 16 bits it gets in the file.
    if (V > (int)m->vertices.size() || V > (int)m->weights.size() || C > (int)m->colours.size() ||
        U > (int)m->uvs.size() || m->polygonCount < 0 || m->polygonCount > 65535 ||
        m->polygonCount > (int)m->polygons.size() || m->textureCount < 0 || m->textureCount > kModel2Textures ||
        m->groupCount < 0 || m->groupCount > kModel2Groups || m->motionCount < 0 ||
        m->motionCount > kModel2Motions || m->boneCount < 0 || m->boneCount > kModel2Bones)
        return false;
    BinWriter w;
    Bin_WriterInit(&w, 65536);
    Bin_WBytes(&w, "ZQB", 3);
    // The writer's own version goes out, whatever version the model was read from.
    Bin_WI32(&w, kZqbVersion);
    Bin_W16(&w, (uint16_t)V);
    Bin_W16(&w, (uint16_t)C);
    Bin_W16(&w, (uint16_t)U);
    // The comma operator runs left to right, so x is written before y, as the reader expects.
    for (int v = 0; v < V; ++v) Bin_WF32(&w, m->vertices[(size_t)v].x), Bin_WF32(&w, m->vertices[(size_t)v].y);
    for (int c = 0; c < C; ++c) {
        const MODEL2_COLOUR& k = m->colours[(size_t)c];
        Bin_WF32(&w, k.r), Bin_WF32(&w, k.g), Bin_WF32(&w, k.b), Bin_WF32(&w, k.a);
    }
    for (int u = 0; u < U; ++u) Bin_WF32(&w, m->uvs[(size_t)u].x), Bin_WF32(&w, m->uvs[(size_t)u].y);
    // A second pass over the vertices, because the layout puts weights after the UVs.
    for (int v = 0; v < V; ++v) {
        const MODEL2_WEIGHT& k = m->weights[(size_t)v];
        Bin_W16(&w, k.bone1), Bin_W16(&w, k.bone2), Bin_WF32(&w, k.weight), Bin_WI32(&w, k.autoBind);
    }
    Bin_W16(&w, (uint16_t)m->polygonCount);
    // Fills the 14 bytes of each corner that the reader skips.
    static const uint8_t kZeros[14] = {};
    for (int p = 0; p < m->polygonCount; ++p) {
        const MODEL2_POLYGON& poly = m->polygons[(size_t)p];
        // The reader refuses more than 4 corners, and the byte written must equal the number of
        // corners that follow.
        int n = poly.cornerCount > 4 ? 4 : poly.cornerCount;
        Bin_WI32(&w, poly.type);
        Bin_W8(&w, (uint8_t)n);
        for (int c = 0; c < n; ++c) {
            Bin_W16(&w, poly.corners[c].vertex), Bin_W16(&w, poly.corners[c].colour), Bin_W16(&w, poly.corners[c].uv);
            Bin_WBytes(&w, kZeros, sizeof kZeros);
        }
        Bin_WI32(&w, poly.group);
    }
    Bin_W16(&w, (uint16_t)m->textureCount);
    for (int t = 0; t < m->textureCount; ++t) {
        Bin_WI32(&w, m->textures[t].used);
        // The condition must match the reader's: a name after any other flag value would be read
        // as the next texture.
        if (m->textures[t].used == 1) Bin_WStringCp932(&w, m->textures[t].name, 255);
    }
    // Group, motion and bone counts take 32 bits, while the polygon and texture counts take 16.
    Bin_WI32(&w, m->groupCount);
    for (int g = 0; g < m->groupCount; ++g) {
        const MODEL2_GROUP& gr = m->groups[g];
        Bin_WStringCp932(&w, gr.name, 255);
        Bin_WI32(&w, gr.texture);
        Bin_WF32(&w, gr.red), Bin_WF32(&w, gr.green), Bin_WF32(&w, gr.blue), Bin_WF32(&w, gr.alpha);
        Bin_WI32(&w, gr.display);
        Bin_W8(&w, gr.uvKind);
        Bin_WF32(&w, gr.uvOffsetU), Bin_WF32(&w, gr.uvOffsetV), Bin_WF32(&w, gr.uvScaleU), Bin_WF32(&w, gr.uvScaleV);
        Bin_WI32(&w, gr.reserved);
    }
    Bin_WI32(&w, m->lightFlag);
    Bin_WI32(&w, m->vertexColourFlag);
    Bin_WI32(&w, m->setting1);
    Bin_WF32(&w, m->setting2);
    Bin_WI32(&w, m->motionCount);
    for (int i = 0; i < m->motionCount; ++i) {
        const MODEL2_MOTION& mo = m->motions[i];
        Bin_WI32(&w, mo.used);
        // The slot is still written as a flag, so later motions keep their numbers.
        if (mo.used != 1) continue;
        Bin_WStringCp932(&w, mo.name, 255);
        Bin_WI32(&w, mo.length);
    }
    Bin_WI32(&w, m->boneCount);
    for (int j = 0; j < m->boneCount; ++j) {
        const MODEL2_BONE& b = m->bones[j];
        Bin_WStringCp932(&w, b.name, 255);
        Bin_WI32(&w, b.parent);
        Bin_WF32(&w, b.restX), Bin_WF32(&w, b.restY), Bin_WF32(&w, b.restAngle);
        Bin_WF32(&w, b.restScaleX), Bin_WF32(&w, b.restScaleY);
        // Runs over all motion slots, including the unused ones skipped above, since the reader
        // expects a list for each.
        for (int i = 0; i < m->motionCount; ++i) {
            const MODEL2_KEYLIST& l = b.keyTable[i];
            // The number written must equal the keys that follow: a count of 12 over 10 stored
            // keys goes out as 10.
            int K = l.count < 0 ? 0 : l.count > (int)l.keys.size() ? (int)l.keys.size() : l.count;
            Bin_WI32(&w, K);
            for (int k = 0; k < K; ++k) {
                const MODEL2_KEY& key = l.keys[(size_t)k];
                Bin_WI32(&w, key.frame);
                Bin_WF32(&w, key.x), Bin_WF32(&w, key.y), Bin_WF32(&w, key.angle);
                Bin_WF32(&w, key.scaleX), Bin_WF32(&w, key.scaleY);
            }
        }
    }
    bool ok = !w.failed;
    // Copied before the writer's buffer is freed; if writing failed, `out` keeps its earlier
    // content.
    if (ok) out->assign(w.data, w.data + w.size);
    Bin_WriterFree(&w);
    return ok;
}
