// MX import and export. The import takes only the three section sizes from the header and reads the
// sections one after another through the bounds-checked reader; counts that the file cannot hold or a
// model cannot take, group numbers outside the groups and texture numbers outside the names refuse the
// file before the model is touched. Texture names are taken as bitmaps beside the MX file. The export
// scales texture coordinates by the size of each group's texture (256 when it is not loaded, which is
// what the import divides by). Leans on model3.h, skinning.h, model_texture.h, image_pool.h, binary_io.h.
#include "lib/model/mx_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/core/image_pool.h"
#include "lib/model/model3.h"
#include "lib/model/model_texture.h"
#include "lib/model/skinning.h"
#include "platform/text/text.h"

namespace {
// Turns a flat list of quad records into model groups, corners and textures, and writes a model
// back as the same records. The import decodes the sections into a temporary list, checks it as a
// whole, then fills the model arrays, merges vertices and loads the textures. The export runs the
// other way: it settles names and texture sizes first, gathers the quads in a second buffer while
// counting the names they need, and writes the header last of the three. Both directions share two
// conventions: points run in reversed corner order with y and z negated, and texture slot t of the
// model is name t - 1 of the file.
constexpr int kHeaderSize = 32, kObjectSize = 60, kQuadSize = 168, kNameSize = 16;

// Logs the reason and returns false, which the import hands on as its 0 result.
bool Fail(const char* path, const char* reason) {
    ZQ.LogPrint("MX: cannot read \"%s\": %s", path ? path : "", reason);
    return false;
}

// One quad record as decoded: 64 bytes of points, 64 of normals, 32 of texture coordinates, then 4
// + 2 + 2, which makes kQuadSize = 168. The fields are read one by one, so the layout in memory
// does not matter to the file.
struct Quad {
    float point[4][4];
    float normal[4][4];
    float uv[4][2];
    uint32_t colour;
    int16_t texture;
    int16_t group;
};
}  // namespace

// Holds the quads and names in local lists until they are checked, because the groups, textures
// and arrays are resized and overwritten in place afterwards and could not be restored.
int Model3_ImportMX(int id, const char* path) {
    Model3* m = Model3_Get(id);
    if (!m || !path) return 0;
    std::vector<uint8_t> data;
    if (!Bin_FileRead(path, &data)) return Fail(path, "the file cannot be opened");
    std::snprintf(m->path, sizeof m->path, "%s", path);
    BinReader r;
    Bin_ReaderInit(&r, data.data(), data.size());
    // In the header each size is followed by a 4-byte field that is skipped, so the sizes sit at
    // bytes 8, 16 and 24 and the reader stands at byte 32 after the last skip.
    Bin_Skip(&r, 8);
    int32_t objectSize = Bin_I32(&r);
    Bin_Skip(&r, 4);
    int32_t quadSize = Bin_I32(&r);
    Bin_Skip(&r, 4);
    int32_t nameSize = Bin_I32(&r);
    Bin_Skip(&r, 4);
    if (!Bin_Ok(&r)) return Fail(path, "the header is cut short");
    if (objectSize < 0 || quadSize < 0 || nameSize < 0) return Fail(path, "a section size is negative");
    // A quad takes one polygon and four vertices of its own until the merge, so the tighter of the
    // two limits counts.
    int quadMax = std::min(PolygonMax, VertexMax / 4);
    // The division drops a partial record: a size of 130 skips 2 x 60 = 120 bytes.
    if (!Bin_Skip(&r, (size_t)(objectSize / kObjectSize) * kObjectSize)) return Fail(path, "the object section is cut short");
    int quads = Bin_Count(&r, quadSize / kQuadSize, quadMax, kQuadSize);
    if (quads < 0) return Fail(path, "the quad section is cut short or holds more quads than a model can");
    std::vector<Quad> list((size_t)quads);
    for (Quad& q : list) {
        Bin_F32Array(&r, &q.point[0][0], 16);
        Bin_F32Array(&r, &q.normal[0][0], 16);
        Bin_F32Array(&r, &q.uv[0][0], 8);
        q.colour = Bin_U32(&r);
        q.texture = Bin_I16(&r);
        q.group = Bin_I16(&r);
    }
    int names = Bin_Count(&r, nameSize / kNameSize, kModel3MaxTextures - 1, kNameSize);
    if (names < 0) return Fail(path, "the name section is cut short or holds more than 255 names");
    std::vector<std::string> nameList((size_t)names);
    for (std::string& n : nameList) {
        // One byte longer than the field, so a name that fills all 16 bytes still ends in a zero
        // for strlen.
        char raw[kNameSize + 1] = {};
        Bin_Bytes(&r, raw, kNameSize);
        char utf8[64];
        if (Text_Cp932ToUtf8(raw, (int)std::strlen(raw), utf8, (int)sizeof utf8)) n = utf8;
        else n = raw;
    }
    if (!Bin_Ok(&r)) return Fail(path, "the file is cut short");
    // A model gets at least one group. Three names and a highest group number of 4 give max(3, 5)
    // = 5 groups.
    int groups = std::max(names, 1);
    for (const Quad& q : list) {
        if (q.group < 0 || q.group >= kModel3MaxGroups) return Fail(path, "a quad names a group out of range");
        if (q.texture < -1 || q.texture >= names) return Fail(path, "a quad names a texture that the file does not have");
        for (int k = 0; k < 4; ++k)
            for (int e = 0; e < 4; ++e)
                if (!std::isfinite(q.point[k][e]) || !std::isfinite(q.normal[k][e])) return Fail(path, "a quad holds a point that is not a number");
        groups = std::max(groups, q.group + 1);
    }

    // ---- into the model ----
    if (m->groups.size() < (size_t)groups) {
        // The list grows but does not shrink. Defaults go to the added groups; those already there
        // keep their other settings.
        size_t old = m->groups.size();
        m->groups.resize((size_t)groups);
        for (size_t g = old; g < m->groups.size(); ++g) Model3_GroupDefault(&m->groups[g]);
    }
    m->groupCount = groups;
    // Slot 0 stands for "no texture", so the names fill slots 1 to names.
    if (m->textures.size() < (size_t)names + 1) m->textures.resize((size_t)names + 1, MODEL3_TEXTURE());
    std::string folder = path;
    size_t cut = folder.find_last_of("/\\");
    folder = cut == std::string::npos ? std::string(".") : folder.substr(0, cut);
    for (int i = 0; i < names; ++i) {
        MODEL3_TEXTURE& t = m->textures[(size_t)i + 1];
        t = MODEL3_TEXTURE();
        // An empty name keeps its slot, unused, so that the numbers of the later textures do not
        // shift.
        if (nameList[(size_t)i].empty()) continue;
        t.used = 1;
        std::snprintf(t.folder, sizeof t.folder, "%s", folder.c_str());
        std::snprintf(t.file, sizeof t.file, "%s.bmp", nameList[(size_t)i].c_str());
    }
    // Clears what an earlier model left in the groups, since a group without quads is not assigned
    // a texture below.
    for (int g = 0; g < groups; ++g) m->groups[(size_t)g].texture = 0;

    Model3_VertexArraysReserve(m, quads * 4);
    Model3_PolygonReserve(m, quads);
    for (int p = 0; p < quads; ++p) {
        const Quad& q = list[(size_t)p];
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        poly = MODEL3_POLYGON();
        poly.cornerCount = 4;
        poly.group = q.group;
        // The texture belongs to the group, not to the quad: when quads of one group disagree, the
        // last one decides. The file's -1 becomes slot 0.
        m->groups[(size_t)q.group].texture = q.texture + 1;
        // The colour is packed as 0xRRGGBB: 0xFF8000 gives 255, 128, 0. Alpha is set to 255.
        MODEL3_RGBA colour = {(float)((q.colour >> 16) & 255), (float)((q.colour >> 8) & 255), (float)(q.colour & 255), 255};
        for (int c = 0; c < 4; ++c) {
            int v = p * 4 + c;
            // Points and normals are taken from the back, corner 0 from record entry 3. Negating
            // both y and z is a half turn about x and keeps the winding, so it is this reversal
            // that turns the face round. The texture coordinates below are stored in corner order
            // already.
            const float* pt = q.point[3 - c];
            const float* nm = q.normal[3 - c];
            m->positions[(size_t)v] = {pt[0], -pt[1], -pt[2]};
            m->normals[(size_t)v] = {nm[0], -nm[1], -nm[2]};
            m->colours[(size_t)v] = colour;
            m->uvs[(size_t)v] = {q.uv[c][0] / 256.0f, q.uv[c][1] / 256.0f};
            // The four arrays run in step here, so one index serves position, normal, colour and
            // texture coordinate: quad 2, corner 1 is entry 9.
            poly.corners[c] = MODEL3_CORNER{v, v, v, v, 0};
        }
    }
    m->vertexCount = m->normalCount = m->colourCount = m->uvCount = quads * 4;
    m->polygonCount = quads;
    Model3_NormalAutoSet(m, 1);
    // Up to here neighbouring quads share no vertices. The merge needs the counts set above.
    Model3_VertexMerge(m);
    // Counts slot 0 too: three names give 4.
    m->textureCount = (int16_t)(names + 1);
    Model3Render_Resize(Model3Render_Get(id));
    for (int g = 0; g < groups; ++g) {
        m->groups[(size_t)g].textured = 1;
        m->groups[(size_t)g].uvMapping = 10;
    }
    for (int t = 1; t <= names; ++t) {
        MODEL3_TEXTURE& tex = m->textures[(size_t)t];
        if (tex.used != 1) continue;
        std::snprintf(tex.path, sizeof tex.path, "%s\\%s", tex.folder, tex.file);
        Model3_TextureLoad(id, t, tex.path);
    }
    m->rebuild = 1;
    ZQ.FrameTimeReset();
    return 1;
}

// A texture name that does not fit stops the export before a byte is written, so an existing file
// stays as it was.
int Model3_ExportMX(int id, const char* path) {
    Model3* m = Model3_Get(id);
    if (!m || !path) return 0;
    int textures = std::clamp<int>(m->textureCount, 0, (int)m->textures.size());
    // Indexed by texture slot. The 256 stays wherever no size can be found, and at least one entry
    // exists even for a model without textures.
    std::vector<float> width((size_t)std::max(textures, 1), 256.0f), height(width);
    std::vector<std::string> textureNames((size_t)std::max(textures, 1));
    for (int t = 1; t < textures; ++t) {
        const MODEL3_TEXTURE& tex = m->textures[(size_t)t];
        if (tex.used != 1) continue;
        std::string file = tex.file;
        // Cuts a dot and a three-letter extension, "wood.bmp" to "wood"; the import adds ".bmp"
        // again.
        if (file.size() >= 4) file.resize(file.size() - 4);
        char cp932[64];
        if (!Text_Utf8ToCp932(file.c_str(), (int)file.size(), cp932, (int)sizeof cp932) || std::strlen(cp932) > 15) {
            ZQ.LogPrint("MX: cannot save \"%s\": the texture name \"%s\" is longer than 15 characters", path, tex.file);
            return 0;
        }
        textureNames[(size_t)t] = cp932;
        float w = (float)tex.width, h = (float)tex.height;
        if (w <= 0 || h <= 0) {
            // Not loaded into the model: the image pool tells the size.
            char file2[1024];
            std::snprintf(file2, sizeof file2, "%s\\%s", tex.folder, tex.file);
            int handle = -1;
            Image_Load(&handle, file2);
            if (handle >= 0) {
                Image_SizeGet(&handle, &w, &h);
                Image_Release(&handle);
            }
        }
        if (w > 0 && h > 0) {
            width[(size_t)t] = w;
            height[(size_t)t] = h;
        }
    }
    int nameCount = 0;
    BinWriter w;
    Bin_WriterInit(&w, kHeaderSize + kObjectSize + (size_t)m->polygonCount * kQuadSize + 4096);
    // The quads go to a buffer of their own because the header holds the size of the name section,
    // which is known only after the last quad.
    BinWriter q;
    Bin_WriterInit(&q, (size_t)m->polygonCount * kQuadSize + 16);
    auto byte = [](float v) { return (uint32_t)(v < 0 ? 0 : v > 255 ? 255 : (int)v); };
    for (int p = 0; p < m->polygonCount; ++p) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        int n = std::clamp<int>(poly.cornerCount, 1, 4);
        // An out-of-range group number is pulled into the model's range, as the import refuses
        // negative ones.
        int group = std::clamp(poly.group, 0, std::max(m->groupCount - 1, 0));
        int gt = group < (int)m->groups.size() ? m->groups[(size_t)group].texture : 0;
        bool textured = gt > 0 && gt < textures && m->textures[(size_t)gt].used == 1;
        float tw = textured ? width[(size_t)gt] : 256.0f, th = textured ? height[(size_t)gt] : 256.0f;
        int src[4];
        for (int c = 0; c < 4; ++c) src[c] = c < n ? c : 0;   // a triangle repeats its first corner
        // An index outside the array yields a zero value instead of reading past it.
        auto at = [](const auto& vec, int index) {
            using T = std::decay_t<decltype(vec[0])>;
            return index >= 0 && (size_t)index < vec.size() ? vec[(size_t)index] : T{};
        };
        float pts[4][4], nms[4][4], uvs[4][2];
        for (int c = 0; c < 4; ++c) {
            const MODEL3_CORNER& k = poly.corners[src[c]];
            // The position array may be longer than the vertices in use, so the index is held
            // against the count as well.
            Vec3 pos = k.vertex < m->vertexCount ? at(m->positions, k.vertex) : Vec3{};
            Vec3 nm = at(m->normals, k.normal);
            MODEL3_UV uv = at(m->uvs, k.uv);
            // Undoes the import's reversal: corner 0 goes to entry 3.
            float* pp = pts[3 - c];
            pp[0] = pos.x, pp[1] = -pos.y, pp[2] = -pos.z, pp[3] = 1;
            float* nn = nms[c];
            nn[0] = nm.x, nn[1] = nm.y, nn[2] = nm.z, nn[3] = 0;
            uvs[c][0] = uv.u * tw;
            uvs[c][1] = uv.v * th;
        }
        // A record has one colour, so the last corner's is used: corner 3 of a quad, corner 0 of a
        // triangle.
        MODEL3_RGBA col = at(m->colours, poly.corners[src[3]].colour);
        for (auto& a : pts) for (float f : a) Bin_WF32(&q, f);
        for (auto& a : nms) for (float f : a) Bin_WF32(&q, f);
        for (auto& a : uvs) for (float f : a) Bin_WF32(&q, f);
        Bin_W32(&q, byte(col.r) << 16 | byte(col.g) << 8 | byte(col.b));
        Bin_WI16(&q, (int16_t)(textured ? gt - 1 : -1));
        Bin_WI16(&q, (int16_t)group);
        // The name section must reach both the highest group and the highest texture: group 4 with
        // texture slot 2 asks for 5 records.
        nameCount = std::max(nameCount, group + 1);
        if (textured) nameCount = std::max(nameCount, gt);   // the name of texture t sits in record t - 1
    }
    int32_t quadBytes = kQuadSize * m->polygonCount;
    Bin_W32(&w, 'M' | 'X' << 8 | 'F' << 16);
    Bin_WI32(&w, 256);
    // From here on come three pairs of section size and section offset. With 10 quads the names
    // start at 32 + 60 + 1680 = 1772.
    Bin_WI32(&w, kObjectSize);
    Bin_WI32(&w, kHeaderSize);
    Bin_WI32(&w, quadBytes);
    Bin_WI32(&w, kHeaderSize + kObjectSize);
    Bin_WI32(&w, kNameSize * nameCount);
    Bin_WI32(&w, kHeaderSize + kObjectSize + quadBytes);
    // One object record of 60 bytes: 32 zero bytes, four floats, two 16-bit and two 32-bit
    // numbers. The import skips it.
    for (int i = 0; i < 8; ++i) Bin_W32(&w, 0);
    Bin_WF32(&w, 1), Bin_WF32(&w, 1), Bin_WF32(&w, 1), Bin_WF32(&w, 0);
    Bin_WI16(&w, 1);
    Bin_WI16(&w, (int16_t)m->polygonCount);
    Bin_WI32(&w, 0);
    Bin_WI32(&w, 0);
    Bin_WBytes(&w, q.data, q.size);
    for (int i = 0; i < nameCount; ++i) {
        char rec[kNameSize] = {};
        // At most 15 bytes are copied, so the zeroed record keeps its terminator. Records without
        // a texture stay blank.
        if (i + 1 < (int)textureNames.size()) std::memcpy(rec, textureNames[(size_t)i + 1].c_str(), textureNames[(size_t)i + 1].size());
        Bin_WBytes(&w, rec, kNameSize);
    }
    // The file is written only when neither buffer failed to grow; both are freed on success and
    // failure alike.
    bool ok = !w.failed && !q.failed && Bin_FileWriteAtomic(path, w.data, w.size);
    Bin_WriterFree(&w);
    Bin_WriterFree(&q);
    if (!ok) ZQ.LogPrint("MX: cannot save \"%s\"", path);
    return ok ? 1 : 0;
}

// Fits the import to the common reader signature; the version argument plays no part.
bool Model3_ReaderMX(int id, const char* path, int) { return Model3_ImportMX(id, path) == 1; }
