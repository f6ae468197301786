// LightWave LWOB import and export. The import walks the FORM's chunks with a bounds-checked big-endian
// cursor, gathers points, surfaces and polygons beside the model and fills the model only when all
// three were read and every polygon's points and surface exist. Polygons of more than 4 corners are
// split into triangles by ear clipping (a model polygon holds 4); detail polygons (negative surface numbers)
// are read as ordinary polygons. The export writes one surface per distinct polygon colour.
// Leans on model3.h, skinning.h and binary_io.h.
#include "lib/model/lwo_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/model/mesh_ops.h"
#include "lib/model/model3.h"
#include "lib/model/skinning.h"

namespace {
// Each surface becomes one model group, so the group limit also bounds how many surface names an
// import accepts.
constexpr int kSurfaceMax = kModel3MaxGroups;
constexpr size_t kNameMax = 127;

// Returns false so a caller can report and leave in one statement; in the importer, which returns
// int, that becomes 0.
bool Fail(const char* path, const char* reason) {
    ZQ.LogPrint("LWO: cannot read \"%s\": %s", path ? path : "", reason);
    return false;
}

// Big-endian cursor over [pos, end).
struct Cursor {
    // A failed read clears `ok` for good: later reads return 0 and do not move, so several can be
    // made before checking once. `pos` must never pass `end`, because the remaining length is an
    // unsigned subtraction.
    const uint8_t* d;
    size_t pos, end;
    bool ok = true;
    // Compares `n` with the bytes left instead of testing pos + n, which could wrap for a huge
    // size taken from the file.
    bool Need(size_t n) {
        if (!ok || n > end - pos) ok = false;
        return ok;
    }
    // The casts come before the shifts because a first byte of 0x80 or more would not fit a signed
    // int. Bytes 00 00 01 02 give 258.
    uint32_t U32() {
        if (!Need(4)) return 0;
        const uint8_t* p = d + pos;
        pos += 4;
        return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
    }
    uint16_t U16() {
        if (!Need(2)) return 0;
        const uint8_t* p = d + pos;
        pos += 2;
        return (uint16_t)(p[0] << 8 | p[1]);
    }
    // Copies the bit pattern rather than converting the number; a failed read yields 0.0.
    float F32() {
        uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    // Adds a terminator so the four characters can be compared with strcmp. On failure `out` is
    // left unwritten.
    bool Tag(char out[5]) {
        if (!Need(4)) return false;
        std::memcpy(out, d + pos, 4);
        out[4] = 0;
        pos += 4;
        return true;
    }
    // A zero-terminated name padded to even length (name and terminator).
    std::string Name() {
        // Padding is counted from here, not from the start of the file: "ab" takes 3 bytes with
        // its terminator and skips one more, "abc" takes 4 and skips none.
        size_t start = pos;
        while (pos < end && d[pos]) ++pos;
        if (pos >= end) {
            ok = false;
            return std::string();
        }
        std::string s((const char*)d + start, pos - start);
        ++pos;
        if ((pos - start) % 2 && pos < end) ++pos;
        // Cut only after the cursor has passed the full name, so the next read stays aligned. List
        // names and SURF names are both cut here, so long ones still match each other.
        if (s.size() > kNameMax) s.resize(kNameMax);
        return s;
    }
};

// Colour components run from 0 to 255; a surface without a COLR entry stays mid grey.
struct Surface {
    std::string name;
    float colour[3] = {128, 128, 128};
    bool coloured = false;
};

// `vertex` holds indices into the point list; only the first `corners` entries count.
struct Face {
    int corners;
    int vertex[4];
    int surface;   // 0-based
};

// Highest byte first, whatever the machine's own order: 258 is written as 00 00 01 02.
void Be32(std::vector<uint8_t>& o, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back((uint8_t)(v >> s));
}
void Be16(std::vector<uint8_t>& o, uint16_t v) {
    o.push_back((uint8_t)(v >> 8));
    o.push_back((uint8_t)v);
}
void BeF(std::vector<uint8_t>& o, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Be32(o, u);
}
// Copies exactly four characters without a terminator, so `t` must have at least four.
void Tag(std::vector<uint8_t>& o, const char* t) { o.insert(o.end(), t, t + 4); }
void NameWrite(std::vector<uint8_t>& o, const std::string& s) {
    o.insert(o.end(), s.begin(), s.end());
    o.push_back(0);
    if ((s.size() + 1) % 2) o.push_back(0);
}
// Must agree with what NameWrite emits, since chunk sizes are written before the names. A 2-letter
// name gives 4, a 3-letter name also 4, a 4-letter name 6.
size_t NameSize(const std::string& s) { return (s.size() + 2) & ~(size_t)1; }
}  // namespace

// Chunks are parsed into local lists first; the model's groups, vertices and polygons are touched
// only after the last check that can fail.
int Model3_ImportLWO(int id, const char* path) {
    Model3* m = Model3_Get(id);
    if (!m || !path) return 0;
    std::vector<uint8_t> data;
    if (!Bin_FileRead(path, &data)) return Fail(path, "the file cannot be opened");
    std::snprintf(m->path, sizeof m->path, "%s", path);
    // The 12 bytes are the FORM tag, its size and the object type; testing the length first keeps
    // the comparisons inside the buffer.
    if (data.size() < 12 || data[0] != 'F' || std::memcmp(data.data(), "FORM", 4))
        return Fail(path, "not an IFF FORM file");
    if (std::memcmp(data.data() + 8, "LWOB", 4)) {
        if (!std::memcmp(data.data() + 8, "LWO2", 4) || !std::memcmp(data.data() + 8, "LWLO", 4))
            return Fail(path, "a newer LightWave object (LWO2); only LWOB objects can be imported");
        return Fail(path, "not a LightWave LWOB object");
    }
    // Starts at offset 4 to read the FORM size, which includes the 4-byte type tag. Signed 64-bit
    // arithmetic makes a size below 4 negative, so the chunk loop does not run instead of wrapping
    // to a huge count.
    Cursor c{data.data(), 4, data.size()};
    int64_t remaining = (int64_t)c.U32() - 4;
    c.pos = 12;

    std::vector<Vec3> points;
    std::vector<Surface> surfaces;
    std::vector<uint16_t> words;
    bool havePoints = false, haveSurfaces = false, havePolygons = false;
    // Surface the next SURF chunk applies to when its name matches none in the list: the one after
    // the surface described last.
    int current = 0;
    while (remaining > 0 && c.pos < c.end) {
        char tag[5];
        if (!c.Tag(tag)) break;
        uint32_t size = c.U32();
        if (!c.ok || size > c.end - c.pos) return Fail(path, "a chunk runs past the end of the file");
        // A cursor of its own confines each chunk's reads to that chunk.
        Cursor body{c.d, c.pos, c.pos + size};
        if (!std::strcmp(tag, "PNTS")) {
            // Three 4-byte floats per point; leftover bytes are ignored.
            size_t n = size / 12;
            if (n > (size_t)VertexMax) return Fail(path, "more points than a model can hold");
            points.resize(n);
            for (Vec3& p : points) {
                p.x = body.F32();
                p.y = body.F32();
                p.z = body.F32();
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                    return Fail(path, "a point is not a number");
            }
            havePoints = true;
        } else if (!std::strcmp(tag, "SRFS")) {
            // A repeated name list replaces the earlier one rather than adding to it.
            surfaces.clear();
            while (body.pos < body.end) {
                std::string name = body.Name();
                if (!body.ok) return Fail(path, "a surface name is not terminated");
                if (surfaces.size() >= (size_t)kSurfaceMax) return Fail(path, "more than 256 surfaces");
                surfaces.push_back(Surface{name});
            }
            haveSurfaces = true;
        } else if (!std::strcmp(tag, "POLS")) {
            // Kept as raw words because checking them needs the points and surfaces, which may
            // come later in the file.
            words.resize(size / 2);
            for (uint16_t& w : words) w = body.U16();
            havePolygons = true;
        } else if (!std::strcmp(tag, "SURF")) {
            std::string name = body.Name();
            if (!body.ok) return Fail(path, "a surface name is not terminated");
            for (size_t s = 0; s < surfaces.size(); ++s)
                if (surfaces[s].name == name) {
                    current = (int)s;
                    break;
                }
            // An entry header is a 4-byte tag and a 2-byte size, so with 6 bytes left neither read
            // below can fail.
            while (body.end - body.pos >= 6) {
                char sub[5];
                body.Tag(sub);
                uint16_t subSize = body.U16();
                if (subSize > body.end - body.pos) return Fail(path, "a surface entry runs past its chunk");
                // `current` can lie past the last surface after the increment below, hence the
                // range test.
                if (!std::strcmp(sub, "COLR") && subSize >= 3 && current < (int)surfaces.size()) {
                    Surface& s = surfaces[(size_t)current];
                    for (int k = 0; k < 3; ++k) s.colour[k] = body.d[body.pos + (size_t)k];
                    s.coloured = true;
                }
                // Moves by the declared size whether or not the entry was used, so unknown entries
                // are skipped.
                body.pos += subSize;
                if (subSize % 2 && body.pos < body.end) ++body.pos;
            }
            ++current;
        }
        // Advances the outer cursor by the chunk size, not by what `body` consumed, so unknown or
        // partly read chunks are stepped over.
        c.pos += size;
        if (size % 2 && c.pos < c.end) ++c.pos;   // IFF chunks are padded to even length
        remaining -= (int64_t)size + 8;
    }
    if (!havePoints || !haveSurfaces || !havePolygons)
        return Fail(path, "the object lacks its points, surface names or polygons");

    // Polygons: corner count, point indices, surface number (negative: a detail polygon count follows).
    std::vector<Face> faces;
    // The words 3, 0, 1, 2, 1 describe a triangle on points 0, 1 and 2 with surface 1, stored as
    // index 0.
    for (size_t w = 0; w < words.size();) {
        int n = words[w++];
        if (n == 0) return Fail(path, "a polygon has no corners");
        // Room is needed for n point indices and the surface number after them.
        if (words.size() - w < (size_t)n + 1) return Fail(path, "the polygon list is cut short");
        const uint16_t* idx = &words[w];
        for (int k = 0; k < n; ++k)
            if (idx[k] >= points.size()) return Fail(path, "a polygon names a point that does not exist");
        w += (size_t)n;
        // The cast brings out the sign: 0xFFFF becomes -1, meaning surface 1 with a detail count
        // following.
        int s = (int16_t)words[w++];
        if (s < 0) {
            s = -s;
            if (w >= words.size()) return Fail(path, "the polygon list is cut short");
            ++w;   // the detail polygons' count; they follow as ordinary polygons
        }
        if (s < 1 || s > (int)surfaces.size()) return Fail(path, "a polygon names a surface that does not exist");
        if (n <= 4) {
            Face f{n, {}, s - 1};
            for (int k = 0; k < n; ++k) f.vertex[k] = idx[k];
            faces.push_back(f);
        } else {
            // Split by ear clipping: a concave outline keeps its area and every piece its winding.
            std::vector<int> outline(idx, idx + n), pieces;
            // `pieces` receives corner numbers from 0 to n - 1, not point indices, so they are
            // mapped back through `idx`. A pentagon yields 9 numbers, three triangles.
            Mesh_PolygonTriangulate(points.data(), outline.data(), n, &pieces);
            for (size_t k = 0; k + 2 < pieces.size(); k += 3)
                faces.push_back(Face{3, {idx[pieces[k]], idx[pieces[k + 1]], idx[pieces[k + 2]], 0}, s - 1});
        }
        // Faces are held to the vertex limit too, because each one takes an entry in the
        // per-vertex colour array. Testing inside the loop stops the list from growing far past
        // the limit.
        if (faces.size() > (size_t)PolygonMax || faces.size() > (size_t)VertexMax)
            return Fail(path, "more polygons than a model can hold");
    }

    // ---- into the model ----
    int groups = surfaces.empty() ? 1 : (int)surfaces.size();
    // The group list only grows; new groups get defaults, while existing ones keep their settings
    // apart from the colour set below.
    if (m->groups.size() < (size_t)groups) {
        size_t old = m->groups.size();
        m->groups.resize((size_t)groups);
        for (size_t g = old; g < m->groups.size(); ++g) Model3_GroupDefault(&m->groups[g]);
    }
    for (size_t s = 0; s < surfaces.size(); ++s) {
        const float* col = surfaces[s].colour;
        m->groups[s].colour = {col[0], col[1], col[2], 255};
    }
    m->groupCount = groups;
    // One reservation serves positions, one per point, and colours, one per face, so it takes the
    // larger: 8 points and 12 faces reserve 12.
    Model3_VertexArraysReserve(m, (int)std::max(points.size(), faces.size()));
    Model3_PolygonReserve(m, (int)faces.size());
    // Model units are ten times the file's; the export multiplies by 0.1 to undo this.
    for (size_t v = 0; v < points.size(); ++v)
        m->positions[v] = {points[v].x * 10, points[v].y * 10, points[v].z * 10};
    m->vertexCount = (int)points.size();
    m->colour = {255, 255, 255, 255};
    for (size_t p = 0; p < faces.size(); ++p) {
        const Face& f = faces[p];
        const float* col = surfaces[(size_t)f.surface].colour;
        m->colours[p] = {col[0], col[1], col[2], 255};
        MODEL3_POLYGON& poly = m->polygons[p];
        poly = MODEL3_POLYGON();
        poly.cornerCount = (uint8_t)f.corners;
        for (int k = 0; k < f.corners; ++k) {
            poly.corners[k].vertex = f.vertex[k];
            // All corners of a face share the single colour entry numbered like the face.
            poly.corners[k].colour = (int)p;
        }
        // Surfaces of one colour share a group: the last one of that colour.
        for (int g = 0; g < (int)surfaces.size(); ++g) {
            // There is no break, so a later match wins: if surfaces 0 and 2 are the same red,
            // faces of both go to group 2. A face's own surface matches at the latest, so a group
            // is always found.
            const float* gc = surfaces[(size_t)g].colour;
            if (gc[0] == col[0] && gc[1] == col[1] && gc[2] == col[2]) poly.group = g;
        }
    }
    m->colourCount = (int)faces.size();
    m->polygonCount = (int)faces.size();
    // Needs the final positions, polygons and counts, so it comes after all of them.
    Model3_NormalCalc(m);
    m->rebuild = 1;
    return 1;
}

// Builds the whole file in memory and writes it in one go. Surfaces come from polygon colours, not
// from the model's groups.
int Model3_ExportLWO(int id, const char* path) {
    Model3* m = Model3_Get(id);
    if (!m || !path) return 0;
    // Corner indices are stored in 16 bits, so 65535 is the highest vertex that can be named.
    if (m->vertexCount > 65536) {
        ZQ.LogPrint("LWO: cannot save \"%s\": more than 65536 vertices", path);
        return 0;
    }
    struct Rgb { uint8_t r, g, b; };
    std::vector<Rgb> palette;
    std::vector<uint16_t> surfaceOf((size_t)m->polygonCount);
    // Clamps before truncating, as a value outside 0 to 255 would not fit the byte: 300 gives 255,
    // -5 gives 0, 12.9 gives 12.
    auto byte = [](float v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : (int)v); };
    for (int p = 0; p < m->polygonCount; ++p) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        // The first corner's colour stands for the whole polygon; without corners or a valid
        // colour index it is saved grey.
        int ci = poly.cornerCount > 0 ? poly.corners[0].colour : -1;
        Rgb c{128, 128, 128};
        if (ci >= 0 && ci < (int)m->colours.size()) {
            const MODEL3_RGBA& k = m->colours[(size_t)ci];
            c = {byte(k.r), byte(k.g), byte(k.b)};
        }
        size_t s = 0;
        while (s < palette.size() && !(palette[s].r == c.r && palette[s].g == c.g && palette[s].b == c.b)) ++s;
        if (s == palette.size()) {
            // Surface numbers are signed 16-bit and start at 1, so 32767 is the highest; anything
            // above would read back as negative, the mark of a detail polygon.
            if (palette.size() >= 32767) {
                ZQ.LogPrint("LWO: cannot save \"%s\": too many polygon colours", path);
                return 0;
            }
            palette.push_back(c);
        }
        surfaceOf[(size_t)p] = (uint16_t)(s + 1);
    }
    std::vector<std::string> names;
    for (size_t k = 0; k < palette.size(); ++k) names.push_back("ZQ" + std::to_string(k));

    std::vector<uint8_t> o;
    Tag(o, "FORM");
    Be32(o, 0);   // patched below
    Tag(o, "LWOB");
    size_t srfs = 0;
    for (auto& n : names) srfs += NameSize(n);
    Tag(o, "SRFS");
    Be32(o, (uint32_t)srfs);
    for (auto& n : names) NameWrite(o, n);
    Tag(o, "PNTS");
    Be32(o, (uint32_t)m->vertexCount * 12);
    for (int v = 0; v < m->vertexCount; ++v) {
        const Vec3& p = m->positions[(size_t)v];
        BeF(o, p.x * 0.1f);
        BeF(o, p.y * 0.1f);
        BeF(o, p.z * 0.1f);
    }
    size_t pols = 0;
    // Two bytes each for the corner count, the corners and the surface: a quad takes 2 * (4 + 2) =
    // 12. The limit of 4 must match the one in the writing loop below.
    for (int p = 0; p < m->polygonCount; ++p) pols += 2 * ((size_t)std::min<int>(m->polygons[(size_t)p].cornerCount, 4) + 2);
    Tag(o, "POLS");
    Be32(o, (uint32_t)pols);
    for (int p = 0; p < m->polygonCount; ++p) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        int n = std::min<int>(poly.cornerCount, 4);
        Be16(o, (uint16_t)n);
        for (int k = 0; k < n; ++k) Be16(o, (uint16_t)poly.corners[k].vertex);
        Be16(o, surfaceOf[(size_t)p]);
    }
    for (size_t k = 0; k < palette.size(); ++k) {
        Tag(o, "SURF");
        // The 60 bytes are the entries after the name, each with a 6-byte header: COLR 10, FLAG 8,
        // SMAN 10, DIFF 8 and three of 8 from the loop. Adding or resizing an entry means changing
        // this sum.
        Be32(o, (uint32_t)(NameSize(names[k]) + 60));
        NameWrite(o, names[k]);
        Tag(o, "COLR");
        Be16(o, 4);
        o.push_back(palette[k].r);
        o.push_back(palette[k].g);
        o.push_back(palette[k].b);
        o.push_back(0);
        Tag(o, "FLAG");
        Be16(o, 2);
        Be16(o, 0x0104);
        Tag(o, "SMAN");
        Be16(o, 4);
        BeF(o, 0.7766715f);
        const char* zeroes[3] = {"TRAN", "SPEC", "GLOS"};
        Tag(o, "DIFF");
        Be16(o, 2);
        Be16(o, 256);
        for (const char* t : zeroes) {
            Tag(o, t);
            Be16(o, 2);
            Be16(o, 0);
        }
    }
    // The FORM size leaves out its own tag and size field, 8 bytes, and is known only once
    // everything has been appended.
    uint32_t form = (uint32_t)(o.size() - 8);
    for (int i = 0; i < 4; ++i) o[4 + (size_t)i] = (uint8_t)(form >> (24 - 8 * i));
    if (!Bin_FileWriteAtomic(path, o.data(), o.size())) {
        ZQ.LogPrint("LWO: cannot save \"%s\"", path);
        return 0;
    }
    return 1;
}

// The reader table's version argument is ignored.
bool Model3_ReaderLWO(int id, const char* path, int) { return Model3_ImportLWO(id, path) == 1; }
