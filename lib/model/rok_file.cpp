// ROK import. Sections are read in order (head up to "POINT", points up to "LINE0", edges up to
// "FACE0", faces up to "END00", palette from "PALC0" to "ENDP0"); numbering and every bound (lower
// bounds too) are checked as they are read, so a face can only name edges and points that exist. The
// model is changed only after the whole file was read. Leans on model3.h and platform/text (file open).
#include "lib/model/rok_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/model/model3.h"
#include "platform/text/text.h"

namespace {
// One byte goes to the terminator, so a read returns at most 63 characters and the rest of a
// longer line arrives as the next line.
constexpr int kLineSize = 64;
// Colours the file must define. Faces may also use number 0, which is not in the file, hence the
// palette array of kPaletteSize + 1.
constexpr int kPaletteSize = 13;

// Returns false so that callers can return the call itself; in Model3_ImportROK that becomes the 0
// of a failed import.
bool Fail(const char* path, const char* reason) {
    ZQ.LogPrint("ROK: cannot read \"%s\": %s", path ? path : "", reason);
    return false;
}

// A cursor over the file with one line of memory: each Next() overwrites `buffer`, so a value must
// be parsed out of it before the next read.
struct Lines {
    FILE* f;
    char buffer[kLineSize];
    bool end = false;
    // The next line without surrounding blanks; false at the end of the file.
    bool Next() {
        // At the end of the file the reader returns its own literal instead of `buffer`. Comparing
        // the pointers, not the text, keeps a real line reading "no" from ending the file.
        const char* r = ROK_ReadLine(buffer, kLineSize, f);
        if (r != buffer) {
            end = true;
            return false;
        }
        // Is() compares with strcmp after skipping leading blanks only, so a keyword with trailing
        // blanks would not match without this cut.
        size_t n = std::strlen(buffer);
        while (n > 0 && (buffer[n - 1] == ' ' || buffer[n - 1] == '\t')) buffer[--n] = 0;
        return true;
    }
    bool Is(const char* word) const {
        const char* p = buffer;
        while (*p == ' ' || *p == '\t') ++p;
        return !std::strcmp(p, word);
    }
    // Needs at least one digit; text after the number is ignored, so "12 abc" gives 12. A number
    // too large for long is limited by strtol, and the callers' range checks then refuse it.
    bool Int(long* v) {
        if (!Next()) return false;
        char* e = nullptr;
        *v = std::strtol(buffer, &e, 10);
        return e != buffer;
    }
    bool Float(float* v) {
        if (!Next()) return false;
        char* e = nullptr;
        *v = std::strtof(buffer, &e);
        // strtof also accepts "nan" and "inf" and returns infinity on overflow; none of these may
        // become a coordinate.
        return e != buffer && std::isfinite(*v);
    }
    bool Skip(int n) {
        for (int i = 0; i < n; ++i)
            if (!Next()) return false;
        return true;
    }
    // The matching line is consumed, so the next Next() gives the first line of the section's
    // content.
    bool Until(const char* word) {
        while (Next())
            if (Is(word)) return true;
        return false;
    }
};

struct Face {
    int corners;
    int colour;
    int edge[4];
};
}  // namespace

const char* ROK_ReadLine(char* buffer, int size, FILE* file) {
    if (!buffer || size < 2 || !file) return "no\n";
    int c = std::fgetc(file);
    if (c == EOF) return "no\n";
    int n = 0;
    for (;;) {
        if (c == '\r' || c == '\n') {
            int d = std::fgetc(file);
            // Looks one character past the break. The other break character belongs to the same
            // line end and is dropped; anything else is put back. So CR LF ends one line, while LF
            // LF ends one line and leaves an empty one.
            if (d != EOF && !((d == '\r' || d == '\n') && d != c)) std::ungetc(d, file);
            break;
        }
        buffer[n++] = (char)c;
        // Leaves before another character is read, so nothing of a long line is lost: with size
        // 64, a line of 100 characters comes back as 63 and then 37.
        if (n == size - 1) break;
        c = std::fgetc(file);
        // A last line without a break is still returned; the call after it reports the end.
        if (c == EOF) break;
    }
    buffer[n] = 0;
    return buffer;
}

int Model3_ImportROK(int id, const char* path) {
    Model3* m = Model3_Get(id);
    if (!m || !path) return 0;
    FILE* f = Text_FileOpen(path, "rb");
    if (!f) return Fail(path, "the file cannot be opened");
    std::snprintf(m->path, sizeof m->path, "%s", path);
    Lines in{f, {}};
    std::vector<Vec3> points;
    std::vector<std::pair<int, int>> edges;
    std::vector<Face> faces;
    // Entry 0 is a fixed mid grey and the file's colours go to 1..13, so a face's colour number
    // indexes the array directly.
    float palette[kPaletteSize + 1][3] = {{128 / 255.0f, 128 / 255.0f, 128 / 255.0f}};
    // Each face takes four vertex slots, even a triangle, so a quarter of the vertex limit bounds
    // the faces as well as the polygon limit.
    const int faceMax = std::min(PolygonMax, VertexMax / 4);
    // The exit for errors while the file is open. After the fclose below, Fail is called directly,
    // or the file would be closed twice.
    auto fail = [&](const char* reason) {
        std::fclose(f);
        return Fail(path, reason);
    };

    if (!in.Until("POINT")) return fail("no POINT section");
    for (;;) {
        if (!in.Next()) return fail("the file ends inside the POINT section");
        if (in.Is("LINE0")) break;
        char* e = nullptr;
        long number = std::strtol(in.buffer, &e, 10);
        // Requiring consecutive numbers makes a point's place in the list its identity: point 5 is
        // points[4], and edges need no lookup.
        if (e == in.buffer || number != (long)points.size() + 1) return fail("the points are not numbered 1, 2, 3 ...");
        if ((long)points.size() >= VertexMax) return fail("more points than a model can hold");
        Vec3 p;
        // The number is followed by four lines that are passed over, then x, y and z on a line
        // each.
        if (!in.Skip(4) || !in.Float(&p.x) || !in.Float(&p.y) || !in.Float(&p.z)) return fail("a point entry is incomplete");
        points.push_back(p);
    }
    if (points.empty()) return fail("the POINT section is empty");
    for (;;) {
        if (!in.Next()) return fail("the file ends inside the LINE0 section");
        if (in.Is("FACE0")) break;
        char* e = nullptr;
        long a = std::strtol(in.buffer, &e, 10), b = 0;
        if (e == in.buffer || !in.Int(&b) || !in.Skip(2)) return fail("an edge entry is incomplete");
        // File numbers start at 1 and are stored less 1. Checking here lets the model-filling part
        // index `points` without further tests.
        if (a < 1 || b < 1 || a > (long)points.size() || b > (long)points.size()) return fail("an edge names a point that does not exist");
        if (edges.size() >= (size_t)VertexMax) return fail("more edges than a model can hold");
        edges.push_back({(int)a - 1, (int)b - 1});
    }
    if (edges.empty()) return fail("the LINE0 section is empty");
    for (;;) {
        if (!in.Next()) return fail("the file ends inside the FACE0 section");
        if (in.Is("END00")) break;
        char* e = nullptr;
        long corners = std::strtol(in.buffer, &e, 10), colour = 0, number = 0;
        // A face entry is its corner count, its colour, its own number and then one edge number
        // per corner, each on its own line.
        if (e == in.buffer || (corners != 3 && corners != 4)) return fail("a face has neither 3 nor 4 corners");
        if (!in.Int(&colour) || colour < 0 || colour > kPaletteSize) return fail("a face's colour number is out of range");
        if (!in.Int(&number) || number != (long)faces.size() + 1) return fail("the faces are not numbered 1, 2, 3 ...");
        if ((long)faces.size() >= faceMax) return fail("more faces than a model can hold");
        Face face{(int)corners, (int)colour, {}};
        for (int k = 0; k < corners; ++k) {
            long edge = 0;
            if (!in.Int(&edge) || edge < 1 || edge > (long)edges.size()) return fail("a face names an edge that does not exist");
            face.edge[k] = (int)edge - 1;
        }
        faces.push_back(face);
    }
    if (faces.empty()) return fail("the FACE0 section is empty");
    if (!in.Until("PALC0")) return fail("no PALC0 section");
    long count = 0;
    if (!in.Int(&count) || count != kPaletteSize || !in.Skip(1)) return fail("the palette does not hold 13 colours");
    int entries = 0;
    for (;;) {
        if (!in.Next()) return fail("the file ends inside the palette");
        if (in.Is("ENDP0")) break;
        if (entries >= kPaletteSize) return fail("the palette holds more than 13 colours");
        long v[6];
        char* e = nullptr;
        v[0] = std::strtol(in.buffer, &e, 10);
        bool ok = e != in.buffer;
        for (int k = 1; k < 6 && ok; ++k) ok = in.Int(&v[k]);
        if (!ok || !in.Skip(1)) return fail("a palette entry is incomplete");
        for (long x : v)
            if (x < 0 || x > 255) return fail("a palette value is outside 0..255");
        ++entries;
        // Averages the entry's two colour triples and scales to 0..1: 100 and 200 give 300 / 510 =
        // 0.588. `entries` has already been raised, which leaves the grey at index 0 alone.
        for (int k = 0; k < 3; ++k) palette[entries][k] = (float)(v[k] + v[k + 3]) / 510.0f;
    }
    std::fclose(f);
    if (entries != kPaletteSize) return Fail(path, "the palette does not hold 13 colours");

    // ---- into the model ----
    int n = (int)faces.size();
    Model3_VertexArraysReserve(m, n * 4);
    Model3_PolygonReserve(m, n);
    for (int j = 0; j < n; ++j) {
        const Face& fc = faces[(size_t)j];
        const auto& e1 = edges[(size_t)fc.edge[0]];
        const auto& e2 = edges[(size_t)fc.edge[1]];
        int corner[4];
        // Turns edges into a ring of corners, whichever way each edge is stored. The point of the
        // first edge that the second shares becomes corner 1 and the other corner 0. Edges 1-2,
        // 3-2, 3-4, 4-1 give corners 1, 2, 3, 4; the fourth edge is not needed.
        bool firstShared = e1.first == e2.first || e1.first == e2.second;
        corner[0] = firstShared ? e1.second : e1.first;
        corner[1] = firstShared ? e1.first : e1.second;
        corner[2] = e2.first == corner[1] ? e2.second : e2.first;
        // A triangle's fourth corner needs a valid index too, since the loop below reads a point
        // for all four slots before it tests the corner count.
        corner[3] = corner[0];
        if (fc.corners == 4) {
            const auto& e3 = edges[(size_t)fc.edge[2]];
            corner[3] = e3.first == corner[2] ? e3.second : e3.first;
        }
        MODEL3_POLYGON& poly = m->polygons[(size_t)j];
        poly = MODEL3_POLYGON();
        poly.cornerCount = (uint8_t)fc.corners;
        poly.group = 0;
        const float* pc = palette[fc.colour];
        for (int k = 0; k < 4; ++k) {
            // Face j owns slots 4j to 4j + 3, so face 2 has 8..11; no slot is shared between
            // faces.
            int slot = 4 * j + k;
            const Vec3& p = points[(size_t)corner[k]];
            // Scales by ten and flips y: (1, 2, 3) becomes (10, -20, 30). A triangle's spare slot
            // is zeroed but still counted in vertexCount.
            m->positions[(size_t)slot] = k < fc.corners ? Vec3{p.x * 10, -p.y * 10, p.z * 10} : Vec3{};
            m->colours[(size_t)slot] = {pc[0] * 255, pc[1] * 255, pc[2] * 255, 255};
            if (k < fc.corners) poly.corners[k] = MODEL3_CORNER{slot, 0, slot, 0, 0};
        }
    }
    m->vertexCount = m->colourCount = 4 * n;
    m->polygonCount = n;
    // The format has no texture coordinates; all corners use uv index 0, which this single entry
    // backs.
    m->uvs[0] = {0, 0};
    m->uvCount = 1;
    if (m->groupCount < 1) m->groupCount = 1;
    for (int g = 0; g < m->groupCount && g < (int)m->groups.size(); ++g) m->groups[(size_t)g].twoSided = 1;
    m->groups[0].displayStyle = 3;
    m->rebuild = 1;
    ZQ.FrameTimeReset();
    return 1;
}

bool Model3_ReaderROK(int id, const char* path, int) { return Model3_ImportROK(id, path) == 1; }
