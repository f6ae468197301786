// Interchange importers (DXF, MQO, LightWave LWOB, MX, ROK) and the LWOB and MX exporters: a small file
// of each format loads through Model3_FileLoad with the expected counts, positions and groups; exported
// models come back; the shared corpus of real files loads or is refused cleanly; broken and cut files
// are refused with a log line naming the file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/model/dxf_file.h"
#include "lib/model/lwo_file.h"
#include "lib/model/model3.h"
#include "lib/model/model_load.h"
#include "lib/model/mqo_file.h"
#include "lib/model/mx_file.h"
#include "lib/model/rok_file.h"
#include "tests/lib/test_app.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// Binary mode keeps line ends and zero bytes as given. The ASSERT leaves just this helper, so
// after a failed open the calling test runs on with the failure recorded.
void BytesWrite(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
// A file that can't be opened gives an empty string, the same as an empty file, so callers check
// the size before they look inside.
std::string BytesRead(const std::string& path) {
    std::string s;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

// ---- big-endian pieces of LWOB files ----
std::string Be32(uint32_t v) { return {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v}; }
std::string Be16(uint16_t v) { return {(char)(v >> 8), (char)v}; }
// Copies the bits of the float rather than converting its value: 1.0f is 0x3F800000 and is written
// as 3F 80 00 00.
std::string BeF(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return Be32(u);
}
// The size counts the body alone, not the tag or itself. No pad byte is added, so a caller must
// pass a body of even length where the chunks after it matter.
std::string Chunk(const char* tag, const std::string& body) { return std::string(tag, 4) + Be32((uint32_t)body.size()) + body; }
// Adds the terminating zero and, if the length is then odd, one more. "A" becomes 2 bytes; "Bb"
// would be 3 with its terminator and becomes 4.
std::string Name(const std::string& s) { return s + std::string((s.size() + 1) % 2 ? 2 : 1, '\0'); }
// The size covers everything after itself, so the 4 bytes of "LWOB" are added to the chunks.
std::string Form(const std::string& chunks) { return "FORM" + Be32((uint32_t)chunks.size() + 4) + "LWOB" + chunks; }

// Four points, surfaces "A" (red), "Bb" (no SURF: grey), "C" (red again); a quad of A, a triangle of Bb,
// a triangle of C.
std::string LwobSample() {
    std::string pnts;
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5f}};
    for (auto& v : p) pnts += BeF(v[0]) + BeF(v[1]) + BeF(v[2]);
    // A record is a corner count, that many point indices from 0, and a surface number from 1. The
    // first reads: 4 corners, points 0 1 2 3, surface 1, which is "A".
    std::string pols = Be16(4) + Be16(0) + Be16(1) + Be16(2) + Be16(3) + Be16(1) +   //
                       Be16(3) + Be16(0) + Be16(1) + Be16(2) + Be16(2) +              //
                       Be16(3) + Be16(1) + Be16(2) + Be16(3) + Be16(3);
    // Pieces inside a SURF have a 16-bit size where chunks have 32 bits. The explicit length 4 is
    // needed because the text holds zero bytes.
    std::string red = std::string("COLR") + Be16(4) + std::string("\xff\x00\x00\x00", 4);
    // An unknown piece placed ahead of the colour: the reader reaches COLR only if it steps over
    // these 6 bytes by their size.
    std::string skip = std::string("XTRA") + Be16(6) + std::string(6, 'z');
    return Form(Chunk("PNTS", pnts) + Chunk("SRFS", Name("A") + Name("Bb") + Name("C")) + Chunk("POLS", pols) +
                Chunk("SURF", Name("A") + skip + red) + Chunk("SURF", Name("C") + red) + Chunk("JUNK", "ab"));
}

// The LINE must add nothing. The face tests loose spacing: a tab and a trailing space around
// 3DFACE, an empty line after the layer, a space before a value. Its corners 12 and 13 are the
// same point, the way a triangle is written as a four-corner face.
const char* kDxfSample =
    "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n5.0\n 20\n5.0\n 30\n5.0\n 11\n6.0\n 21\n6.0\n 31\n6.0\n"
    "  0\n\t3DFACE \n  8\nLayer\n\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n 1.0\n 21\n0.0\n 31\n0.0\n"
    " 12\n1.0\n 22\n1.0\n 32\n0.0\n 13\n1.0\n 23\n1.0\n 33\n0.0\n  0\nENDSEC\n  0\nEOF\n";

// Three materials but two objects, so the two counts can't be mixed up. The second material has no
// dif, only the third has a texture, and the last face has two corners with neither M nor UV.
const char* kMqoSample =
    "Metasequoia Document\nFormat Text Ver 1.0\n\nScene {\n\tpos 0 0 1500\n}\n"
    "Material 3 {\n"
    "\t\"red\" col(1.000 0.000 0.000 1.000) dif(0.800)\n"
    "\t\"plain\" col(0.500 0.500 0.500 1.000)\n"
    "\t\"skin\" col(1.000 1.000 1.000 0.500) tex(\"sub\\skin.bmp\")\n"
    "}\n"
    "Object \"a\" {\n\tmirror 1\n\tvertex 3 {\n\t\t10 20 30\n\t\t0 0 0\n\t\t10 0 0\n\t}\n"
    "\tface 1 {\n\t\t3 V(0 1 2) M(1) UV(0 0 1 0 1 1)\n\t}\n}\n"
    "Object \"b\" {\n\tvertex 4 {\n\t\t0 0 0\n\t\t10 0 0\n\t\t10 10 0\n\t\t0 10 0\n\t}\n"
    "\tface 2 {\n\t\t4 V(0 1 2 3) M(2) UV(0 0 1 0 1 1 0 1)\n\t\t2 V(0 2)\n\t}\n}\nEof\n";

// Points 1..4 of a square, edges 1-2 2-3 3-4 4-1 (the second reversed: 3-2), a triangle of colour 2
// from edges (2,1)=e5 (3,2)=e2, a quad of colour 0 from edges e1 e2 e3 e4.
std::string RokSample(int faceColour = 2, int secondPoint = 2) {
    // The parameters let the broken-file tests spoil one value each: colour 14 lies past the 13
    // palette entries, and a second point numbered 3 makes the numbering skip.
    std::string s = "ROK file\r\nPOINT\r\n";
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 2}};
    for (int i = 0; i < 4; ++i) {
        s += std::to_string(i == 1 ? secondPoint : i + 1) + "\r\n0\r\n0\r\n0\r\n0\r\n";
        for (float v : p[i]) s += std::to_string(v) + "\r\n";
    }
    s += "LINE0\n";
    // The fifth edge is the first one reversed. The triangle uses it, so a reader must work out
    // the direction from the corner that neighbouring edges share.
    const int e[5][2] = {{1, 2}, {3, 2}, {3, 4}, {4, 1}, {2, 1}};
    for (auto& x : e) s += std::to_string(x[0]) + "\n" + std::to_string(x[1]) + "\n0\n0\n";
    s += "FACE0\n\r";
    // Corner count, colour, one more number, then edge numbers from 1. The triangle lists edges 5,
    // 2, 1, and since edge 1 joins points 1 and 2 again, the third corner has to come from edge 2.
    s += "3\n" + std::to_string(faceColour) + "\n1\n5\n2\n1\n";
    s += "4\n0\n2\n1\n2\n3\n4\n";
    s += "END00\npalette\nPALC0\n13\nx\n";
    // Each of the 13 entries holds two colours of three numbers and a closing line. Both colours
    // of entry i are (10i, 0, 255), so averaging the pair gives the same values back.
    for (int i = 1; i <= 13; ++i) s += std::to_string(i * 10) + "\n0\n255\n" + std::to_string(i * 10) + "\n0\n255\nx\n";
    s += "ENDP0\n";
    return s;
}

// Every test gets a fresh folder, writes or exports files into it and loads them through
// Model3_FileLoad, where the extension picks the reader. A slot of -1 asks for a new model; the
// result is its id, or -1 when the file is refused. Models live in a global table, so they are
// released both before and after a test.
class ImporterTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        testapp::LibraryShutdown();
        Model3_AllRelease();
        ZQ.LogWin_Create();
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/zqimport_XXXXXX";
        dir = mkdtemp(tmpl);
        // Another test may have taken an entry of the table for its own reader.
        Model3_ImporterSet("dxf", Model3_ReaderDXF);
        Model3_ImporterSet("lwo", Model3_ReaderLWO);
        Model3_ImporterSet("mqo", Model3_ReaderMQO);
        Model3_ImporterSet("mx", Model3_ReaderMX);
        Model3_ImporterSet("rok", Model3_ReaderROK);
    }
    void TearDown() override {
        Model3_AllRelease();
        testapp::LibraryShutdown();
        testapp::FolderRemove(dir);
    }
    std::string Path(const std::string& name) { return dir + "/" + name; }
    // Looks for the full path in quotes, so a line about another file in the same folder doesn't
    // count. A test that needs one line per file must give each file its own name.
    bool LoggedAbout(const std::string& path) {
        for (auto& l : testapp::LogLines())
            if (l.find("cannot read \"" + path + "\"") != std::string::npos) return true;
        return false;
    }
    // Follows the corner's index to the position, so the check holds whether or not a reader
    // shares vertices between corners. The index is asserted to be in range before it is used, as
    // a bad one would read outside the array.
    static void ExpectAt(const Model3* m, int polygon, int corner, float x, float y, float z) {
        int v = m->polygons[(size_t)polygon].corners[corner].vertex;
        ASSERT_GE(v, 0);
        ASSERT_LT(v, m->vertexCount);
        const Vec3& p = m->positions[(size_t)v];
        EXPECT_NEAR(p.x, x, 1e-5) << "polygon " << polygon << " corner " << corner;
        EXPECT_NEAR(p.y, y, 1e-5) << "polygon " << polygon << " corner " << corner;
        EXPECT_NEAR(p.z, z, 1e-5) << "polygon " << polygon << " corner " << corner;
    }
};

TEST_F(ImporterTest, DxfFaceBecomesAQuadInOneGreyGroup) {
    // The upper-case extension must still find the reader registered as "dxf".
    BytesWrite(Path("face.DXF"), kDxfSample);
    FuzzSeedKeep(Path("face.DXF"), "dxf");
    int id = Model3_FileLoad(-1, Path("face.DXF").c_str());
    ASSERT_GE(id, 0);
    const Model3* m = Model3_Get(id);
    EXPECT_EQ(m->polygonCount, 1);
    // Four, although two of the corners are the same point: equal corners are not merged.
    EXPECT_EQ(m->vertexCount, 4);
    EXPECT_EQ(m->polygons[0].cornerCount, 4);
    // The corners come out in the order 12, 11, 10, 13, which reverses the winding of the file.
    // The values aren't scaled: 1.0 stays 1.
    ExpectAt(m, 0, 0, 1, 1, 0);
    ExpectAt(m, 0, 1, 1, 0, 0);
    ExpectAt(m, 0, 2, 0, 0, 0);
    ExpectAt(m, 0, 3, 1, 1, 0);
    EXPECT_EQ(m->groups[0].displayStyle, 3);
    EXPECT_EQ(m->groups[0].twoSided, 1);
    EXPECT_EQ(m->groups[0].colour.r, 200);
    EXPECT_EQ(std::string(m->path), Path("face.DXF"));

    // Modellers also write the corners from 13 down to 10, with other codes between them.
    BytesWrite(Path("rev.dxf"), "0\n3DFACE\n8\n0\n70\n0\n13\n1\n23\n1\n33\n0\n12\n1\n22\n1\n32\n0\n"
                                "11\n1\n21\n0\n31\n0\n10\n0\n20\n0\n30\n0\n0\nEOF\n");
    id = Model3_FileLoad(-1, Path("rev.dxf").c_str());
    ASSERT_GE(id, 0);
    m = Model3_Get(id);
    // The same positions as for the first file: the group codes decide which corner a value
    // belongs to, not the order in which they appear.
    ExpectAt(m, 0, 0, 1, 1, 0);
    ExpectAt(m, 0, 2, 0, 0, 0);
}

TEST_F(ImporterTest, MqoMaterialsObjectsFacesAndTextureCoordinates) {
    BytesWrite(Path("doc.mqo"), kMqoSample);
    FuzzSeedKeep(Path("doc.mqo"), "mqo");
    int id = Model3_FileLoad(-1, Path("doc.mqo").c_str());
    ASSERT_GE(id, 0);
    const Model3* m = Model3_Get(id);
    // The vertices of both objects, 3 + 4, lie one after the other in a single array. The mirror
    // setting adds none.
    EXPECT_EQ(m->vertexCount, 7);
    ASSERT_EQ(m->polygonCount, 3);
    // Positions are read at a tenth of their size with z negated: 10 20 30 becomes 1 2 -3.
    EXPECT_NEAR(m->positions[0].x, 1, 1e-5);
    EXPECT_NEAR(m->positions[0].y, 2, 1e-5);
    EXPECT_NEAR(m->positions[0].z, -3, 1e-5);
    // The triangle: group 1, vertices 0 1 2, its own three texture-coordinate entries.
    const MODEL3_POLYGON& t = m->polygons[0];
    EXPECT_EQ(t.cornerCount, 3);
    EXPECT_EQ(t.group, 1);
    const float uv[3][2] = {{0, 0}, {1, 0}, {1, 1}};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(t.corners[c].vertex, c);
        EXPECT_EQ(m->uvs[(size_t)t.corners[c].uv].u, uv[c][0]);
        EXPECT_EQ(m->uvs[(size_t)t.corners[c].uv].v, uv[c][1]);
        EXPECT_EQ(t.corners[c].colour, 0);
    }
    // The second object's faces count from its own first vertex; a 2-corner face is a line in group 0.
    EXPECT_EQ(m->polygons[1].group, 2);
    // The first object has 3 vertices, so index 0 of the second becomes 3. By the same rule V(0 2)
    // of the line ends at 2 + 3 = 5.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m->polygons[1].corners[c].vertex, 3 + c);
    EXPECT_EQ(m->polygons[2].cornerCount, 2);
    EXPECT_EQ(m->polygons[2].group, 0);
    EXPECT_EQ(m->polygons[2].corners[1].vertex, 5);
    // Entry 0 stands by itself, then each corner adds one: 3, 4 and 2. The line takes its two
    // entries even though the file gives it no UV.
    EXPECT_EQ(m->uvCount, 1 + 3 + 4 + 2);
    // Two objects, but the faces name material 2: the groups cover it.
    EXPECT_EQ(m->groupCount, 3);
    // Group names and colours come from the materials, while the mirror flag of the first object
    // lands on the group with that object's index.
    EXPECT_STREQ(m->groups[0].name, "red");
    EXPECT_EQ(m->groups[0].colour.g, 0);
    EXPECT_EQ(m->groups[0].mirror, 1);
    EXPECT_EQ(m->groups[1].uvMapping, 10);
    // 0.500 x 255 = 127.5; the value is kept as a fraction and not rounded.
    EXPECT_NEAR(m->groups[2].colour.a, 127.5f, 0.01f);
    // The third material's texture sits in entry 3 and is counted even though materials 1 and 2 have none.
    EXPECT_EQ(m->groups[2].texture, 3);
    EXPECT_EQ(m->groups[2].textured, 1);
    // One entry per material after entry 0, so 1 + 3.
    EXPECT_EQ(m->textureCount, 4);
    // The folder part "sub\" is dropped and the bare file name kept.
    EXPECT_STREQ(m->textures[3].file, "skin.bmp");
    EXPECT_EQ(m->textures[3].used, 1);
    EXPECT_EQ(m->textures[1].used, 0);
}

TEST_F(ImporterTest, MqoChunksTheReaderDoesNotUseArePassedOverWhole) {
    // Newer documents put a vertexattr chunk, with chunks of its own, between the vertices and the faces.
    BytesWrite(Path("attr.mqo"), "Metasequoia Document\nFormat Text Ver 1.1\n\nObject \"o\" {\n"
                                 "\tvertex 4 {\n\t\t0 0 0\n\t\t10 0 0\n\t\t10 10 0\n\t\t0 10 0\n\t}\n"
                                 "\tvertexattr {\n\t\tuid {\n\t\t\t1\n\t\t\t2\n\t\t\t3\n\t\t\t4\n\t\t}\n\t}\n"
                                 "\tface 2 {\n\t\t3 V(0 1 2)\n\t\t3 V(0 2 3)\n\t}\n}\nEof\n");
    // The skipped chunk has another inside it. A reader that stopped at the first closing brace
    // would take the outer one as the end of the object and lose both faces.
    int id = Model3_FileLoad(-1, Path("attr.mqo").c_str());
    ASSERT_GE(id, 0);
    EXPECT_EQ(Model3_Get(id)->vertexCount, 4);
    EXPECT_EQ(Model3_Get(id)->polygonCount, 2);
    // Passing over a chunk is not silent: the log has to name it.
    bool said = false;
    for (auto& l : testapp::LogLines()) said = said || l.find("\"vertexattr\" is not read") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST_F(ImporterTest, MqoTokens) {
    char out[64];
    // The quotes mark the ends of the token and are not part of it, so a name may contain spaces.
    // The return value is where the next call continues.
    const char* p = MQO_Token("  \"a b\" col(1 2 3) x", out, sizeof out);
    EXPECT_STREQ(out, "a b");
    p = MQO_Token(p, out, sizeof out);
    // Spaces inside brackets don't end a token, which keeps a whole argument list together.
    EXPECT_STREQ(out, "col(1 2 3)");
    // Null means that the line is used up, not that nothing was read: the last token is still in
    // the buffer. A loop over tokens must handle the buffer before it tests the pointer.
    EXPECT_EQ(MQO_Token(p, out, sizeof out), nullptr);
    EXPECT_STREQ(out, "x");
    // A token longer than the buffer is cut, never written past it.
    char small[4];
    MQO_Token("abcdefgh", small, sizeof small);
    EXPECT_STREQ(small, "abc");
}

TEST_F(ImporterTest, LwobSurfacesColoursAndGroups) {
    BytesWrite(Path("s.lwo"), LwobSample());
    FuzzSeedKeep(Path("s.lwo"), "lwo");
    int id = Model3_FileLoad(-1, Path("s.lwo").c_str());
    ASSERT_GE(id, 0);
    const Model3* m = Model3_Get(id);
    EXPECT_EQ(m->vertexCount, 4);
    EXPECT_EQ(m->polygonCount, 3);
    EXPECT_EQ(m->groupCount, 3);
    // The file has 0 1 0.5 here: positions are read at ten times their size, with axes and signs
    // unchanged.
    ExpectAt(m, 0, 3, 0, 10, 5);
    EXPECT_EQ(m->polygons[0].cornerCount, 4);
    EXPECT_EQ(m->polygons[1].cornerCount, 3);
    // A and C are both red: their polygons go to the later group; Bb has no SURF and is grey.
    EXPECT_EQ(m->polygons[0].group, 2);
    EXPECT_EQ(m->polygons[2].group, 2);
    EXPECT_EQ(m->polygons[1].group, 1);
    EXPECT_EQ(m->groups[1].colour.r, 128);
    // The first group keeps its colour and its place although its polygon moved to the last one,
    // so the count stays at 3 and later groups aren't renumbered.
    EXPECT_EQ(m->groups[0].colour.r, 255);
    EXPECT_EQ(m->groups[0].colour.g, 0);
    EXPECT_EQ(m->colourCount, 3);
    EXPECT_EQ(m->colours[(size_t)m->polygons[1].corners[2].colour].b, 128);
    EXPECT_EQ(m->colours[(size_t)m->polygons[2].corners[0].colour].r, 255);
}

// A quad and a triangle of two colours, exported and imported again.
void ExportModelFill(Model3* m) {
    // The elements below are written by index, so the arrays have to be big enough first. The
    // counts are then set by hand to match what was filled in.
    Model3_VertexArraysReserve(m, 8);
    const Vec3 p[5] = {{-10, 0, 0}, {10, 0, 0}, {10, 20, 0}, {-10, 20, 0}, {0, 5, 30}};
    for (int i = 0; i < 5; ++i) m->positions[(size_t)i] = p[i];
    m->vertexCount = 5;
    m->colours[0] = {255, 0, 0, 255};
    m->colours[1] = {0, 255, 0, 255};
    m->colourCount = 2;
    m->uvs[0] = {0, 0};
    m->uvs[1] = {0.5f, 0.25f};
    m->uvCount = 2;
    Model3_PolygonReserve(m, 2);
    m->polygons[0] = MODEL3_POLYGON();
    m->polygons[0].cornerCount = 4;
    // The first value of a corner is its vertex, the third its colour and the fourth its texture
    // coordinate. The quad is all colour 0 and alternates between coordinates 0 and 1.
    for (int c = 0; c < 4; ++c) m->polygons[0].corners[c] = MODEL3_CORNER{c, 0, 0, c % 2, 0};
    m->polygons[1] = MODEL3_POLYGON();
    m->polygons[1].cornerCount = 3;
    // Vertices 2, 3 and 4: the triangle shares an edge with the quad, and uses colour 1 and group
    // 1.
    for (int c = 0; c < 3; ++c) m->polygons[1].corners[c] = MODEL3_CORNER{2 + c, 0, 1, 1, 0};
    m->polygons[1].group = 1;
    m->polygonCount = 2;
    // A new model may already have more groups than two. They are all set to defaults, and
    // groupCount says how many are in use.
    if (m->groups.size() < 2) m->groups.resize(2);
    for (auto& g : m->groups) Model3_GroupDefault(&g);
    m->groupCount = 2;
}

TEST_F(ImporterTest, LwobConcavePolygonKeepsItsOutlineAreaAndWinding) {
    // A comb in the z = 0 plane: a bar along the top and 12 teeth hanging from it, 50 corners, concave at
    // the foot of every gap between two teeth.
    std::vector<std::pair<float, float>> outline = {{0, 5}, {24, 5}};
    // Goes from the right tooth to the left, four corners each: 2 + 12 x 4 = 50. For t = 11 the
    // tooth spans x 23..24 and the gap beside it x 22..23 at y = 4.
    for (int t = 11; t >= 0; --t) {
        outline.push_back({t * 2.0f + 2, 0});
        outline.push_back({t * 2.0f + 1, 0});
        outline.push_back({t * 2.0f + 1, 4});
        outline.push_back({t * 2.0f, 4});
    }
    const int n = (int)outline.size();
    double area = 0;   // signed, counter-clockwise positive
    for (int i = 0; i < n; ++i) {
        auto a = outline[(size_t)i], b = outline[(size_t)((i + 1) % n)];
        // Twice the signed area, summed edge by edge; the modulo closes the outline from the last
        // point to the first. The bar gives 24 x 1 and the teeth 12 x 4, so the size is 72, and
        // negative because this outline runs clockwise.
        area += (double)a.first * b.second - (double)b.first * a.second;
    }
    area /= 2;
    std::string pnts, pols = Be16((uint16_t)n);
    for (int i = 0; i < n; ++i) {
        pnts += BeF(outline[(size_t)i].first) + BeF(outline[(size_t)i].second) + BeF(0);
        pols += Be16((uint16_t)i);
    }
    pols += Be16(1);
    BytesWrite(Path("comb.lwo"), Form(Chunk("PNTS", pnts) + Chunk("SRFS", Name("A")) + Chunk("POLS", pols)));
    int id = Model3_FileLoad(-1, Path("comb.lwo").c_str());
    ASSERT_GE(id, 0);
    const Model3* m = Model3_Get(id);
    // Cutting a simple polygon of n corners into triangles without adding points gives n - 2, here
    // 48.
    ASSERT_EQ(m->polygonCount, n - 2);
    double sum = 0;
    for (int p = 0; p < m->polygonCount; ++p) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        ASSERT_EQ(poly.cornerCount, 3);
        const Vec3& a = m->positions[(size_t)poly.corners[0].vertex];
        const Vec3& b = m->positions[(size_t)poly.corners[1].vertex];
        const Vec3& c = m->positions[(size_t)poly.corners[2].vertex];
        double piece = ((double)(b.x - a.x) * (c.y - a.y) - (double)(b.y - a.y) * (c.x - a.x)) / 2;
        // The product is positive only if the triangle turns the same way as the outline, so a
        // flat one fails too. A plain fan from one corner would still give the right sum, as its
        // reversed triangles subtract; this check is what catches it.
        EXPECT_GT(piece * area, 0) << "triangle " << p << " is wound against its polygon";
        sum += piece;
    }
    // Positions are read at ten times their size: areas at a hundred times.
    EXPECT_NEAR(sum, area * 100, 1e-3 * std::fabs(area * 100));
}

TEST_F(ImporterTest, LwobExportRoundTrip) {
    int src = Model3_Create();
    ExportModelFill(Model3_Get(src));
    ASSERT_EQ(Model3_ExportLWO(src, Path("out.lwo").c_str()), 1);
    std::string bytes = BytesRead(Path("out.lwo"));
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 4), "FORM");
    // The FORM size leaves out its own 8 bytes of tag and size.
    EXPECT_EQ(Be32((uint32_t)bytes.size() - 8), bytes.substr(4, 4));
    // "ZQ0" and its terminator are even: no pad byte; the SRFS body is 4 + 4 bytes.
    EXPECT_EQ(bytes.substr(12, 8), "SRFS" + Be32(8));
    EXPECT_NE(bytes.find(std::string("FLAG") + Be16(2) + Be16(0x0104)), std::string::npos);

    int id = Model3_FileLoad(-1, Path("out.lwo").c_str());
    ASSERT_GE(id, 0);
    const Model3* m = Model3_Get(id);
    EXPECT_EQ(m->vertexCount, 5);
    EXPECT_EQ(m->polygonCount, 2);
    EXPECT_EQ(m->groupCount, 2);
    // Equal to the source positions. As the import multiplies by ten, the export must have divided
    // by ten.
    ExpectAt(m, 0, 2, 10, 20, 0);
    ExpectAt(m, 1, 2, 0, 5, 30);
    EXPECT_EQ(m->polygons[1].group, 1);
    EXPECT_EQ(m->colours[(size_t)m->polygons[1].corners[0].colour].g, 255);
}

TEST_F(ImporterTest, LwobOddNamesArePaddedBothWays) {
    std::string pols = Be16(3) + Be16(0) + Be16(1) + Be16(2) + Be16(2);
    // 36 zero bytes are three points of three 4-byte floats, all at the origin; only names and
    // colours matter here.
    std::string pnts = std::string(36, '\0');
    // Both names have an even length, so each needs a second zero after its terminator. The
    // surface list also comes before the points here. Colour 3 reaches group 1 only if both names
    // are read and matched with their padding.
    std::string file = Form(Chunk("SRFS", Name("ab") + Name("xyz1")) + Chunk("PNTS", pnts) + Chunk("POLS", pols) +
                            Chunk("SURF", Name("xyz1") + "COLR" + Be16(4) + std::string("\x01\x02\x03\x00", 4)));
    BytesWrite(Path("pad.lwo"), file);
    int id = Model3_FileLoad(-1, Path("pad.lwo").c_str());
    ASSERT_GE(id, 0);
    EXPECT_EQ(Model3_Get(id)->groups[1].colour.b, 3);
    EXPECT_EQ(Model3_Get(id)->groupCount, 2);
}

TEST_F(ImporterTest, MxExportRoundTripTurnsTrianglesIntoQuads) {
    int src = Model3_Create();
    ExportModelFill(Model3_Get(src));
    ASSERT_EQ(Model3_ExportMX(src, Path("out.mx").c_str()), 1);
    FuzzSeedKeep(Path("out.mx"), "mx");
    std::string bytes = BytesRead(Path("out.mx"));
    // A 32-byte header, one block of 60, two quads of 168 and two name records of 16: 460 bytes in
    // all.
    ASSERT_EQ(bytes.size(), 32u + 60 + 2 * 168 + 2 * 16);
    EXPECT_EQ(bytes.substr(0, 4), std::string("MXF\0", 4));

    int id = Model3_FileLoad(-1, Path("out.mx").c_str());
    ASSERT_GE(id, 0);
    const Model3* m = Model3_Get(id);
    ASSERT_EQ(m->polygonCount, 2);
    EXPECT_EQ(m->groupCount, 2);
    // Entry 0 plus one for each of the two name records, even though neither group has a texture.
    EXPECT_EQ(m->textureCount, 3);
    for (int p = 0; p < 2; ++p) EXPECT_EQ(m->polygons[p].cornerCount, 4);
    ExpectAt(m, 0, 0, -10, 0, 0);
    ExpectAt(m, 0, 2, 10, 20, 0);
    ExpectAt(m, 1, 2, 0, 5, 30);
    // The fourth corner of the triangle repeats the first.
    EXPECT_EQ(m->polygons[1].corners[3].vertex, m->polygons[1].corners[0].vertex);
    EXPECT_EQ(m->polygons[1].group, 1);
    EXPECT_EQ(m->colours[(size_t)m->polygons[1].corners[0].colour].g, 255);
    // Untextured groups: coordinates x 256 on export, / 256 on import.
    EXPECT_NEAR(m->uvs[(size_t)m->polygons[0].corners[1].uv].u, 0.5f, 1e-6);
    EXPECT_EQ(m->groups[0].uvMapping, 10);
    EXPECT_EQ(m->groups[0].texture, 0);
}

TEST_F(ImporterTest, MxEmptyNameCountsAsAGroupWithoutTexture) {
    int src = Model3_Create();
    Model3* s = Model3_Get(src);
    ExportModelFill(s);
    // Entry 0 means no texture, so the first real one is entry 1 and the count has to be 2.
    if (s->textures.size() < 2) s->textures.resize(2);
    s->textureCount = 2;
    s->textures[1].used = 1;
    std::snprintf(s->textures[1].file, sizeof s->textures[1].file, "wood.bmp");
    s->groups[1].texture = 1;
    ASSERT_EQ(Model3_ExportMX(src, Path("tex.mx").c_str()), 1);
    int id = Model3_FileLoad(-1, Path("tex.mx").c_str());
    ASSERT_GE(id, 0);
    const Model3* m = Model3_Get(id);
    // The empty record still counts: two records give two groups, and 1 + 2 texture entries.
    EXPECT_EQ(m->groupCount, 2);
    EXPECT_EQ(m->textureCount, 3);
    EXPECT_EQ(m->textures[1].used, 1);
    EXPECT_STREQ(m->textures[1].file, "wood.bmp");
    EXPECT_EQ(m->textures[2].used, 0);   // the second name record is empty
    EXPECT_EQ(m->groups[1].texture, 1);
}

TEST_F(ImporterTest, RokFacesResolveTheirCornersFromEdges) {
    BytesWrite(Path("a.rok"), RokSample());
    FuzzSeedKeep(Path("a.rok"), "rok");
    int id = Model3_FileLoad(-1, Path("a.rok").c_str());
    ASSERT_GE(id, 0);
    const Model3* m = Model3_Get(id);
    EXPECT_EQ(m->polygonCount, 2);
    // Each face takes four vertices and four colours, the triangle as well, so two faces make 8
    // and not 7. The second face therefore begins at index 4, where its colour is checked below.
    EXPECT_EQ(m->vertexCount, 8);
    EXPECT_EQ(m->colourCount, 8);
    // Triangle from edges (2,1) and (3,2): corners 1, 2, 3.
    ExpectAt(m, 0, 0, 0, 0, 0);
    ExpectAt(m, 0, 1, 10, 0, 0);
    // The file has 1 1 0 for this point: positions are scaled by ten and y is negated. Point 4
    // shows that z keeps its sign, 2 becoming 20.
    ExpectAt(m, 0, 2, 10, -10, 0);
    // Quad from (1,2) (3,2) (3,4): corners 1, 2, 3, 4.
    EXPECT_EQ(m->polygons[1].cornerCount, 4);
    ExpectAt(m, 1, 3, 0, -10, 20);
    // Colour 2 = (20 + 20) / 510 x 255, 0, 255; colour 0 is grey.
    EXPECT_NEAR(m->colours[0].r, 20, 1e-3);
    EXPECT_NEAR(m->colours[0].b, 255, 1e-3);
    EXPECT_NEAR(m->colours[4].r, 128, 1e-3);
    EXPECT_EQ(m->groups[0].displayStyle, 3);
    EXPECT_EQ(m->groups[0].twoSided, 1);
}

TEST_F(ImporterTest, RokReadLineTakesEveryLineEnd) {
    // Covers CR, LF, CR LF and LF CR, each as one line end, and a last line with none. Reading a
    // pair as two ends would put an empty line into the result.
    BytesWrite(Path("l.txt"), "a\rb\nc\r\nd\n\re");
    FILE* f = std::fopen(Path("l.txt").c_str(), "rb");
    char buf[4];
    std::string got;
    for (;;) {
        const char* r = ROK_ReadLine(buf, sizeof buf, f);
        // A line comes back as the buffer itself, while the end of the file gives a pointer to
        // other text. The two are told apart by address, not by content.
        if (r != buf) {
            EXPECT_STREQ(r, "no\n");
            break;
        }
        got += std::string(buf) + "|";
    }
    std::fclose(f);
    EXPECT_EQ(got, "a|b|c|d|e|");
}

// Every broken file is refused with a log line naming it; nothing crashes or hangs.
TEST_F(ImporterTest, BrokenFilesAreRefusedClearly) {
    std::string pnts12 = std::string(36, '\0');
    // Three points and one surface surround the polygons passed in, so point 3 and surface 2 are
    // the first numbers out of range.
    auto lwoWith = [&](const std::string& pols) {
        return Form(Chunk("PNTS", pnts12) + Chunk("SRFS", Name("A")) + Chunk("POLS", pols));
    };
    auto mx = [](int32_t objects, int32_t quads, int32_t names) {
        std::string s("MXF\0", 4);
        // Seven little-endian numbers after the 4-byte mark make up the 32-byte header. Block
        // sizes are in bytes, so one quad is 168, and -168 or 168 x 100000 are sizes the file
        // can't hold.
        for (int32_t v : {256, objects, 32, quads, 92, names, 92})
            for (int i = 0; i < 4; ++i) s.push_back((char)(v >> (8 * i)));
        return s;
    };
    std::string dxf = kDxfSample;
    std::string mqoHead = "Metasequoia Document\nFormat Text Ver 1.0\n";
    // The extension picks the reader and the rest of the name tells the damage. In no20.dxf the 8
    // characters removed are one whole code and value pair; searching for the value 0.0 finds the
    // face and not the LINE, whose value is 5.0.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.dxf", ""},
        {"no20.dxf", std::string(dxf).replace(dxf.find(" 20\n0.0"), 8, "")},
        {"badcode.dxf", std::string(dxf).replace(dxf.find(" 20\n0.0"), 4, "2x\n")},
        {"nan.dxf", std::string(dxf).replace(dxf.find("11\n 1.0"), 7, "11\nabc")},
        {"cut.dxf", dxf.substr(0, dxf.find(" 13\n"))},
        {"lwo2.lwo", "FORM" + Be32(4) + "LWO2"},
        {"short.lwo", "FORM"},
        {"nopols.lwo", Form(Chunk("PNTS", pnts12) + Chunk("SRFS", Name("A")))},
        {"hugechunk.lwo", Form(Chunk("PNTS", pnts12)).substr(0, 16) + Be32(0x7fffffff) + "x"},
        {"badpoint.lwo", lwoWith(Be16(3) + Be16(0) + Be16(1) + Be16(3) + Be16(1))},
        {"badsurface.lwo", lwoWith(Be16(3) + Be16(0) + Be16(1) + Be16(2) + Be16(2))},
        {"cutpols.lwo", lwoWith(Be16(4) + Be16(0) + Be16(1))},
        {"nocorners.lwo", lwoWith(Be16(0) + Be16(1))},
        {"unterminated.lwo", Form(Chunk("SRFS", "ABCD"))},
        {"shorthead.mx", std::string("MXF\0", 4)},
        {"negative.mx", mx(60, -168, 0)},
        {"hugequads.mx", mx(0, 168 * 100000, 0)},
        {"badgroup.mx", mx(0, 168, 0) + std::string(166, '\0') + std::string("\xff\x7f", 2)},
        {"badtexture.mx", mx(0, 168, 0) + std::string(164, '\0') + std::string("\x05\x00\x00\x00", 4)},
        {"nanpoint.mx", mx(0, 168, 0) + std::string("\x00\x00\xc0\x7f", 4) + std::string(164, '\0')},
        {"noeof.mqo", mqoHead + "Object \"o\" {\n\tvertex 1 {\n\t\t0 0 0\n"},
        {"hugevertex.mqo", mqoHead + "Object \"o\" {\n\tvertex 99999 {\n\t\t0 0 0\n}\n}\nEof\n"},
        {"badindex.mqo", mqoHead + "Object \"o\" {\n\tvertex 1 {\n0 0 0\n}\n\tface 1 {\n3 V(0 1 2)\n}\n}\nEof\n"},
        {"negindex.mqo", mqoHead + "Object \"o\" {\n\tvertex 3 {\n0 0 0\n0 0 0\n0 0 0\n}\n\tface 1 {\n3 V(0 -1 2)\n}\n}\nEof\n"},
        {"fewindices.mqo", mqoHead + "Object \"o\" {\n\tvertex 3 {\n0 0 0\n0 0 0\n0 0 0\n}\n\tface 1 {\n4 V(0 1 2)\n}\n}\nEof\n"},
        {"badmaterial.mqo", mqoHead + "Object \"o\" {\n\tvertex 3 {\n0 0 0\n0 0 0\n0 0 0\n}\n\tface 1 {\n3 V(0 1 2) M(999)\n}\n}\nEof\n"},
        {"badvertex.mqo", mqoHead + "Object \"o\" {\n\tvertex 1 {\n0 zero 0\n}\n}\nEof\n"},
        {"manymaterials.mqo", mqoHead + "Material 100000 {\n}\nEof\n"},
        // A face count at the 64-bit limit, and an index past every integer.
        {"hugefaces.mqo", mqoHead + "Object \"o\" {\n\tvertex 3 {\n0 0 0\n0 0 0\n0 0 0\n}\n"
                                    "\tface 9223372036854775807 {\n3 V(0 1 2)\n}\n}\nEof\n"},
        {"floatindex.mqo", mqoHead + "Object \"o\" {\n\tvertex 3 {\n0 0 0\n0 0 0\n0 0 0\n}\n\tface 1 {\n3 V(0 1 1e30)\n}\n}\nEof\n"},
        {"colour14.rok", RokSample(14)},
        {"skip.rok", RokSample(2, 3)},
        {"nopoint.rok", "hello\n"},
        {"cut.rok", RokSample().substr(0, RokSample().find("FACE0"))},
        {"nopalette.rok", RokSample().substr(0, RokSample().find("PALC0"))},
        {"shortpalette.rok", RokSample().substr(0, RokSample().find("130\n")) + "ENDP0\n"},
        {"badedge.rok", std::string(RokSample()).replace(RokSample().find("3\n2\n1\n5\n2"), 10, "3\n2\n1\n9\n2")},
    };
    // A refusal has two parts, the -1 and a log line with the path. The names in the table all
    // differ, so a line about one case can't pass for another.
    for (const Case& c : cases) {
        BytesWrite(Path(c.name), c.bytes);
        EXPECT_EQ(Model3_FileLoad(-1, Path(c.name).c_str()), -1) << c.name;
        EXPECT_TRUE(LoggedAbout(Path(c.name))) << c.name;
    }
    // A broken file loaded into a slot that holds a model leaves that model as it was.
    BytesWrite(Path("good.dxf"), kDxfSample);
    int id = Model3_FileLoad(-1, Path("good.dxf").c_str());
    ASSERT_GE(id, 0);
    // The files are still in the folder from the loop above, one for each format. The counts of 1
    // and 4 are those of good.dxf, so a failed read must not leave a half-filled model in the
    // slot.
    for (const char* name : {"badpoint.lwo", "badgroup.mx", "badindex.mqo", "colour14.rok", "no20.dxf"}) {
        EXPECT_EQ(Model3_FileLoad(id, Path(name).c_str()), -1) << name;
        ASSERT_NE(Model3_Get(id), nullptr);
        EXPECT_TRUE(Model3_Loaded(id)) << name;
        EXPECT_EQ(Model3_Get(id)->polygonCount, 1) << name;
        EXPECT_EQ(Model3_Get(id)->vertexCount, 4) << name;
    }
}

// Every prefix of a good file, and damaged copies of it, load or are refused; never a crash, a hang or
// an invalid record.
TEST_F(ImporterTest, CutAndDamagedFilesNeverCrash) {
    int src = Model3_Create();
    ExportModelFill(Model3_Get(src));
    ASSERT_EQ(Model3_ExportMX(src, Path("full.mx").c_str()), 1);
    ASSERT_EQ(Model3_ExportLWO(src, Path("full.lwo").c_str()), 1);
    // The contents are held in memory from here on, because the loops below release all models,
    // the source included.
    const std::pair<std::string, std::string> files[] = {
        {"mx", BytesRead(Path("full.mx"))}, {"lwo", BytesRead(Path("full.lwo"))}, {"dxf", kDxfSample},
        {"mqo", kMqoSample},                {"rok", RokSample()},
    };
    for (const auto& [ext, bytes] : files) {
        // The damage loop takes a remainder by this size, which would be a division by zero for an
        // empty file.
        ASSERT_FALSE(bytes.empty());
        // Each length up to 16 is tried, then the steps grow with the length: at 160 bytes the
        // step is 11. This keeps the number of loads small for long files.
        for (size_t n = 0; n < bytes.size(); n += 1 + n / 16) {
            std::string name = "cut." + ext;
            BytesWrite(Path(name), bytes.substr(0, n));
            int id = Model3_FileLoad(-1, Path(name).c_str());
            // A cut file may load if what was lost isn't needed, so success is allowed but the
            // model must then be valid.
            if (id >= 0) {
                char reason[128];
                EXPECT_TRUE(Model3_Validate(Model3_Get(id), reason, sizeof reason)) << ext << " " << n;
            } else {
                EXPECT_TRUE(LoggedAbout(Path(name))) << ext << " " << n;
            }
            Model3_AllRelease();
        }
        // Damaged bytes (a fixed sequence): counts, sizes, indices and digits turned into anything.
        uint32_t seed = 12345;
        // A linear congruential generator; unsigned overflow simply wraps. The low 8 bits are
        // dropped because they repeat after few steps. The seed starts again for each format, so a
        // round number in a failure message leads to the same bytes on every run.
        auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
        for (int round = 0; round < 300; ++round) {
            std::string damaged = bytes;
            // One to four bytes are changed, depending on the round.
            for (int k = 0; k < 1 + round % 4; ++k) {
                size_t at = next() % damaged.size();
                const char pick[] = {'\0', '\xff', '\x7f', '-', '9', '}', '\n', ' ', '(', '"'};
                // Odd rounds use characters that matter to the readers, such as braces, quotes,
                // signs and line ends, or extreme byte values. Even rounds put in any byte.
                damaged[at] = (round & 1) ? pick[next() % sizeof pick] : (char)next();
            }
            std::string name = "bad." + ext;
            BytesWrite(Path(name), damaged);
            int id = Model3_FileLoad(-1, Path(name).c_str());
            if (id >= 0) {
                char reason[128];
                EXPECT_TRUE(Model3_Validate(Model3_Get(id), reason, sizeof reason)) << ext << " round " << round;
            }
            // Released in each round so that up to 300 loads per format don't pile up in the model
            // table.
            Model3_AllRelease();
        }
    }
}

// Real files made by other programs, when the shared corpus is present.
TEST_F(ImporterTest, CorpusFilesLoadOrAreRefusedCleanly) {
    const char* shared = std::getenv("ZQ_SHARED");
    std::filesystem::path root = std::filesystem::path(shared ? shared : "/work/shared") / "corpus";
    // The corpus is optional: without it the test is skipped and does not fail.
    if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "no corpus at " << root;
    int loaded = 0;
    for (const char* folder : {"dxf", "lwo", "mqo"}) {
        // A corpus may lack a format; the check after the loops still demands that at least one
        // file was loaded.
        if (!std::filesystem::is_directory(root / folder)) continue;
        for (const auto& e : std::filesystem::directory_iterator(root / folder)) {
            std::string path = e.path().string();
            std::string ext = e.path().extension().string();
            if (ext != ".dxf" && ext != ".lwo" && ext != ".mqo") continue;
            int id = Model3_FileLoad(-1, path.c_str());
            // Told by the path, not by the contents: a corpus file of this kind needs LWO2
            // somewhere in its path. It must be refused, with a log line that gives both the path
            // and LWO2.
            bool lwo2 = path.find("LWO2") != std::string::npos;
            if (lwo2) {
                std::printf("corpus %s: refused\n", path.c_str());
                EXPECT_EQ(id, -1) << path;
                bool named = false;
                for (auto& l : testapp::LogLines()) named = named || (l.find(path) != std::string::npos && l.find("LWO2") != std::string::npos);
                EXPECT_TRUE(named) << path;
                continue;
            }
            EXPECT_GE(id, 0) << path;
            // The failure is already recorded; going on would look up a model that doesn't exist.
            if (id < 0) continue;
            ++loaded;
            const Model3* m = Model3_Get(id);
            std::printf("corpus %s: %d vertices, %d polygons, %d groups\n", path.c_str(), m->vertexCount,
                        m->polygonCount, m->groupCount);
            char reason[128];
            EXPECT_TRUE(Model3_Validate(m, reason, sizeof reason)) << path << ": " << reason;
            // An mqo document may hold no faces at all, so an empty model is accepted for that
            // format alone.
            if (ext != ".mqo") {
                EXPECT_GT(m->polygonCount, 0) << path;
            }
            Model3_AllRelease();
        }
    }
    // Without this, folders with no matching files would let the test pass with nothing tried.
    EXPECT_GT(loaded, 0);
}

}  // namespace
