// DirectX .x import and export: a model built here exported and read back, small text files for the
// import's rules, the shared corpus loaded (or refused cleanly), and a table of damaged inputs.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/model/model_load.h"
#include "lib/model/x_file.h"
#include "platform/gfxx/xfile.h"
#include "tests/lib/test_app.h"
#include "tests/support/fuzz_seeds.h"

namespace {
// Binary mode keeps the bytes exactly as given, which the compressed and damaged inputs depend on.
// Opening truncates, so a test may write the same path again.
void FileWrite(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), (std::streamsize)bytes.size());
}

// Looks for the part inside each single line the test app has collected, so text spread over two
// lines does not match, and a line logged earlier in the same collection counts too.
bool LogHas(const std::string& part) {
    for (auto& l : testapp::LogLines())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// A quad and a triangle over five vertices, with uvs and normals, textured with texture 1.
void ModelBuild(Model3* m) {
    // The arrays are filled by index below, so the room for five entries has to exist first; the
    // counts are set once the entries hold values.
    Model3_VertexArraysReserve(m, 5);
    const Vec3 pos[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 2, 1}};
    const MODEL3_UV uv[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.25f}};
    for (int i = 0; i < 5; ++i) {
        // Position, normal and uv of one vertex share the index i, which lets a polygon corner use
        // one number for all of them.
        m->positions[(size_t)i] = pos[i];
        m->normals[(size_t)i] = {0, 0, -1};
        m->uvs[(size_t)i] = uv[i];
    }
    m->vertexCount = m->normalCount = m->uvCount = 5;
    Model3_PolygonReserve(m, 2);
    m->polygons[0] = MODEL3_POLYGON();
    m->polygons[0].cornerCount = 4;
    for (int c = 0; c < 4; ++c) m->polygons[0].corners[c] = {c, c, 0, c, 0};
    m->polygons[1] = MODEL3_POLYGON();
    m->polygons[1].cornerCount = 3;
    // The triangle stands on the quad's edge between vertices 2 and 3, so seven corners use only
    // five vertices. That sharing is what the export splits and the import has to merge again.
    const int tri[3] = {2, 4, 3};
    for (int c = 0; c < 3; ++c) m->polygons[1].corners[c] = {tri[c], tri[c], 0, tri[c], 0};
    m->polygonCount = 2;
    // Grows the list but never shrinks it. Slot 0 stays unused here, as texture 0 is what an
    // untextured group carries, and the count of 2 covers slots 0 and 1.
    if (m->textures.size() < 2) m->textures.resize(2);
    m->textureCount = 2;
    m->textures[1].used = 1;
    // The name has no folder, so a test that wants the picture loaded must put skin.png beside the
    // exported file.
    std::snprintf(m->textures[1].file, sizeof m->textures[1].file, "skin.png");
}

// Two materials (the second textured), a quad with vertex colours (one of alpha 0) and a triangle.
const char* kTextFile = R"(xof 0303txt 0032
template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> DWORD nVertices; array Vector vertices[nVertices]; }
Material Red { 1.0;0.0;0.0;0.5;; 10.0; 0;0;0;; 0;0;0;; }
// a comment
Frame Root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }
  Mesh Body {
    5; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 0;2;0;;
    2; 4;0,1,2,3;, 3;2,4,3;;
    MeshTextureCoords { 5; 0;0;, 1;0;, 1;1;, 0;1;, 0.5;0.5;; }
    MeshVertexColors { 2; 0;0.0;1.0;0.0;1.0;;, 1;1.0;1.0;1.0;0.0;;; }
    MeshMaterialList { 2; 2; 0, 1;;
      { Red }
      Material { 0.0;0.0;1.0;1.0;; 5.0; 0;0;0;; 0;0;0;; TextureFilename { "face.png"; } }
    }
  }
}
)";

// Makes a one-triangle mesh in memory, turns it into a scene and writes that in the binary form.
// The bytes are the source for the compressed form and for the damaged binary inputs.
std::string BinaryCube() {
    XFileMeshData mesh;
    for (int i = 0; i < 3; ++i) {
        // Value-initialised, so the fields not set below, such as the z position, are zero and the
        // bytes are the same on every run.
        XFileMeshVertex v{};
        v.position[0] = (float)i;
        // The square keeps the three points off one line: (0,0), (1,1) and (2,4) make a triangle
        // with an area.
        v.position[1] = (float)(i * i);
        v.uv[0] = 0.25f * (float)i;
        mesh.vertices.push_back(v);
        mesh.indices.push_back((uint16_t)i);
    }
    // One attribute for each triangle: the three indices above make one face, and it takes
    // material 0, the only one pushed below.
    mesh.attributes.push_back(0);
    XFileMaterial mat{};
    mat.diffuse[0] = mat.diffuse[3] = 1;
    mat.texture = "t.png";
    mesh.materials.push_back(mat);
    XFileScene scene;
    XFile_MeshToScene(mesh, &scene);
    std::vector<uint8_t> bytes;
    XFile_WriteBinary(scene, &bytes);
    return std::string(bytes.begin(), bytes.end());
}

// The MSZIP form of a binary file: header with "bzip", total size, then blocks of at most `block` bytes.
std::string Compress(const std::string& binary, size_t block) {
    // The first 16 bytes are the plain header and are never compressed. Bytes 8 to 11 name the
    // format, so only those four change.
    std::string out = binary.substr(0, 16);
    out.replace(8, 4, "bzip");
    // The total is that of the whole uncompressed file, its 16 header bytes included, not of the
    // body alone. It lands at offset 16, and the first block follows at offset 20.
    uint32_t total = (uint32_t)binary.size();
    out.append((const char*)&total, 4);
    std::string body = binary.substr(16);
    for (size_t at = 0; at < body.size(); at += block) {
        size_t n = std::min(block, body.size() - at);
        z_stream zs{};
        // The negative window size asks zlib for raw deflate data, without its own header and
        // checksum, with a window of 32768 bytes.
        deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        if (at) {
            // A later block may refer back to the text before it, so up to 32768 preceding bytes
            // are given as the dictionary. With blocks of 40, the block at 80 gets the 80 bytes
            // from offset 0; a reader that forgets its earlier output cannot unpack it.
            size_t dict = std::min<size_t>(at, 32768);
            deflateSetDictionary(&zs, (const Bytef*)body.data() + at - dict, (uInt)dict);
        }
        // Data that does not shrink comes out slightly longer than it went in. The 256 spare bytes
        // let the single deflate call below finish even then.
        std::vector<uint8_t> buf(n + 256);
        zs.next_in = (Bytef*)body.data() + at;
        zs.avail_in = (uInt)n;
        zs.next_out = buf.data();
        zs.avail_out = (uInt)buf.size();
        deflate(&zs, Z_FINISH);
        size_t packed = buf.size() - zs.avail_out;
        deflateEnd(&zs);
        // Each block starts with its unpacked size, then its packed size including the two bytes
        // of "CK": 40 bytes packed into 30 give 40 and 32. Both are 16-bit, so a block has to stay
        // below 65536 bytes.
        uint16_t sizes[2] = {(uint16_t)n, (uint16_t)(packed + 2)};
        out.append((const char*)sizes, 4);
        out += "CK";
        out.append((const char*)buf.data(), packed);
    }
    return out;
}

// Runs both stages, text or bytes to scene and scene to mesh, and is true only if both succeed.
// The mesh is not built from a scene whose parse failed.
bool Parses(const std::string& bytes, std::string* error = nullptr) {
    XFileScene scene;
    std::string why;
    XFileMeshData mesh;
    bool ok = XFile_Parse((const uint8_t*)bytes.data(), bytes.size(), &scene, &why) &&
              XFile_MeshBuild(scene, &mesh, &why);
    if (!ok) {
        // Checked here so that the loops over cut and damaged inputs also prove that a refusal
        // gives its reason, even where they ignore the result.
        EXPECT_FALSE(why.empty());
    }
    if (error) *error = why;
    return ok;
}

// Changes only the first occurrence in its own copy of the text. The expectation fails if the text
// is not found, since the case would otherwise quietly test the undamaged file.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}
}  // namespace

using XFileTest = LibTest;

TEST_F(XFileTest, ExportedModelReadsBack) {
    std::vector<uint8_t> rgba(16, 200);
    // Two by two pixels of four bytes make the 16 bytes above, at 8 bytes a row. The file must
    // exist before the load back, which checks the texture's width.
    ASSERT_TRUE(stbi_write_png((folder + "/skin.png").c_str(), 2, 2, 4, rgba.data(), 8));
    int id = Model3_Create();
    ModelBuild(Model3_Get(id));
    std::string path = folder + "/out.x";
    ASSERT_EQ(Model3_ExportX(id, path.c_str()), 1);

    FuzzSeedKeep(path, "x");
    // The file itself: one mesh of three triangles (the quad as two), nine vertices, one white material.
    XFileScene scene;
    std::string error;
    ASSERT_TRUE(XFile_Load(path.c_str(), &scene, &error)) << error;
    ASSERT_EQ(scene.meshes.size(), 1u);
    const XFileMesh& mesh = scene.meshes[0];
    // Positions are a flat list of floats: three triangles of three vertices of three numbers give
    // 27. The export shares no vertices between triangles.
    EXPECT_EQ(mesh.positions.size(), 27u);
    EXPECT_EQ(mesh.faceSizes.size(), 3u);
    ASSERT_EQ(mesh.materials.size(), 1u);
    EXPECT_EQ(mesh.materials[0].diffuse[0], 1.0f);
    EXPECT_EQ(mesh.materials[0].diffuse[3], 1.0f);
    EXPECT_EQ(mesh.materials[0].texture, "skin.png");

    // Through the model load: three triangles in one textured group, the quad's corners 0 1 2 / 0 2 3.
    int back = Model3_FileLoad(-1, path.c_str());
    ASSERT_GE(back, 0);
    Model3* m = Model3_Get(back);
    EXPECT_EQ(m->polygonCount, 3);
    EXPECT_EQ(m->groupCount, 1);
    EXPECT_EQ(m->textureCount, 2);
    EXPECT_EQ(m->groups[0].texture, 1);
    // The group is named after its texture file without the extension.
    EXPECT_STREQ(m->groups[0].name, "skin");
    EXPECT_EQ(m->groups[0].uvMapping, 10);
    EXPECT_EQ(m->textures[1].width, 2);
    EXPECT_EQ(m->vertexCount, 5);   // equal vertices merged again
    const Model3* src = Model3_Get(id);
    const int expect[3][3] = {{0, 1, 2}, {0, 2, 3}, {2, 4, 3}};
    for (int p = 0; p < 3; ++p)
        for (int c = 0; c < 3; ++c) {
            // The corners are compared by the values they point at, not by index, because merging
            // may number the vertices in another order than the source model.
            const MODEL3_CORNER& k = m->polygons[(size_t)p].corners[c];
            const Vec3& got = m->positions[(size_t)k.vertex];
            const Vec3& want = src->positions[(size_t)expect[p][c]];
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.z, want.z);
            EXPECT_EQ(m->uvs[(size_t)k.uv].u, src->uvs[(size_t)expect[p][c]].u);
            EXPECT_EQ(m->uvs[(size_t)k.uv].v, src->uvs[(size_t)expect[p][c]].v);
        }
}

TEST_F(XFileTest, ExportRefusesMoreThanA16BitMesh) {
    int id = Model3_Create();
    Model3* m = Model3_Get(id);
    ModelBuild(m);
    // Every polygon below is a copy of this one, so it is cut to a triangle to make each polygon
    // cost exactly three vertices.
    m->polygons[0].cornerCount = 3;
    // Room for one polygon more than fits, so the limit is crossed later by changing the count
    // alone.
    Model3_PolygonReserve(m, 21846);
    for (int p = 1; p < 21846; ++p) m->polygons[(size_t)p] = m->polygons[0];
    m->polygonCount = 21845;   // 65535 vertices: still fits
    std::string path = folder + "/big.x";
    EXPECT_EQ(Model3_ExportX(id, path.c_str()), 1);
    // The accepted file is removed so that the check after the refused export shows that nothing
    // was written.
    std::filesystem::remove(path);
    // 21846 triangles need 65538 vertices, three more than the last accepted count and beyond what
    // a 16-bit index can name.
    m->polygonCount = 21846;
    EXPECT_EQ(Model3_ExportX(id, path.c_str()), -1);
    EXPECT_FALSE(std::filesystem::exists(path));
    // A corner naming a vertex the model does not have is refused too, not read past the array.
    m->polygonCount = 1;
    m->polygons[0].corners[1].vertex = 99;
    EXPECT_EQ(Model3_ExportX(id, path.c_str()), -1);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(Model3_ExportX(-5, path.c_str()), -1);
}

TEST_F(XFileTest, ImportGroupsColoursAndFrames) {
    std::vector<uint8_t> rgba(16, 90);
    ASSERT_TRUE(stbi_write_png((folder + "/face.png").c_str(), 2, 2, 4, rgba.data(), 8));
    std::string path = folder + "/small.x";
    FileWrite(path, kTextFile);
    int id = Model3_FileLoad(-1, path.c_str());
    FuzzSeedKeep(path, "x");
    ASSERT_GE(id, 0);
    Model3* m = Model3_Get(id);
    EXPECT_STREQ(m->path, path.c_str());
    // One group for each of the two materials in the list.
    ASSERT_EQ(m->groupCount, 2);
    EXPECT_EQ(m->polygonCount, 3);
    // The untextured material keeps texture 0 and its default name; its colour is the diffuse x 255.
    MODEL3_GROUP plain;
    Model3_GroupDefault(&plain);
    EXPECT_EQ(m->groups[0].texture, 0);
    EXPECT_STREQ(m->groups[0].name, plain.name);
    EXPECT_EQ(m->groups[0].colour.r, 255);
    EXPECT_EQ(m->groups[0].colour.g, 0);
    // The alpha 0.5 gives 127.5, which is rounded up to 128 and not cut to 127.
    EXPECT_EQ(m->groups[0].colour.a, 128);
    EXPECT_EQ(m->groups[1].texture, 1);
    EXPECT_STREQ(m->groups[1].name, "face");
    EXPECT_EQ(m->groups[1].colour.b, 255);
    // The quad's two triangles are in group 0, the triangle in group 1; the frame moved x by 10.
    EXPECT_EQ(m->polygons[0].group, 0);
    EXPECT_EQ(m->polygons[1].group, 0);
    EXPECT_EQ(m->polygons[2].group, 1);
    // The mesh spans x from 0 to 1, and the last row of the frame's matrix adds 10, which gives 10
    // to 11.
    EXPECT_EQ(m->boundsMin.x, 10);
    EXPECT_EQ(m->boundsMax.x, 11);
    // Vertex 0 is green; vertex 1's colour has alpha 0 and comes out white; every alpha is 255.
    const MODEL3_CORNER& c0 = m->polygons[0].corners[0];
    const MODEL3_CORNER& c1 = m->polygons[0].corners[1];
    EXPECT_EQ(m->positions[(size_t)c0.vertex].x, 10);
    // The file lists colours for vertices 0 and 1 only. They are read through the corner's colour
    // index, which need not equal its vertex index.
    EXPECT_EQ(m->colours[(size_t)c0.colour].r, 0);
    EXPECT_EQ(m->colours[(size_t)c0.colour].g, 255);
    EXPECT_EQ(m->colours[(size_t)c1.colour].r, 255);
    EXPECT_EQ(m->colours[(size_t)c1.colour].b, 255);
    EXPECT_EQ(m->colours[(size_t)c1.colour].a, 255);
    // Every bone got one motion of 16 keys.
    EXPECT_EQ(m->bones[0].keysPerMotion[0].keyCount, 16);
    EXPECT_EQ(m->bones[127].keysPerMotion[0].keyCount, 16);
}

// Numbers are read in place in every notation exporters write, each to the value strtod gives its text,
// and a word that is no whole number is not one.
TEST_F(XFileTest, TextNumbersInEveryNotation) {
    // Mixes plain forms with edges: 1e-45 is below the normal float range, 1e39 is beyond float,
    // -1e400 is beyond double, and 9007199254740993 is one past 2^53 and has no exact double. Six
    // of the words, such as "1e" and "1.2.3", are not numbers as a whole.
    const char* words[] = {"1", "-2", "+3", "4.", ".5", "-.25", "+.75", "1e3", "1E+3", "-1.5e-3", "2.5E-02",
                           "0.000001", "123456789", "1.17549435e-38", "3.4028235e38", "1e-45", "-0", "0x10",
                           "1e39", "-1e400", "0.1234567890123456789012345678901234567890", "+1e-2", "007", "1.5f",
                           "00.5", "-0.000", "10.0500", "0.0000000000000000000001", "0.00000000000000000000001",
                           "123456789012345", "1234567890123456", "9007199254740993", "2.5e22", "2.5e23", "1e", "-",
                           "1.2.3", ".", "-.e5", "7E-0"};
    std::string body;
    std::vector<float> expect;
    for (const char* w : words) {
        char* end = nullptr;
        double d = std::strtod(w, &end);
        // strtod stops at the first character it cannot use: "1.5f" leaves the f behind and so
        // gives no expected value, while "0x10" is read to its end and counts as 16.
        if (*end != 0) continue;   // not a number: skipped by the reader as a bare word
        expect.push_back((float)d);
    }
    // The words that are not numbers go into the file as well. If the reader took one as a value,
    // or lost a neighbour with it, all later positions would shift and fail.
    for (const char* w : words) body += std::string(w) + ";";
    while (expect.size() % 3) expect.push_back(0.0f), body += "0;";
    // The numbers are passed off as vertex positions, so their count must divide by three: 34
    // numbers and two added zeros make 12 vertices. The single face only completes the mesh.
    std::string file = "xof 0303txt 0032\nMesh N {\n" + std::to_string(expect.size() / 3) + ";\n" + body +
                       ";\n1;3;0,1,2;;\n}\n";
    XFileScene scene;
    std::string why;
    ASSERT_TRUE(XFile_Parse((const uint8_t*)file.data(), file.size(), &scene, &why)) << why;
    ASSERT_EQ(scene.meshes.size(), 1u);
    ASSERT_EQ(scene.meshes[0].positions.size(), expect.size());
    // Compares the bits and not the values, so -0 must keep its sign, which == would not notice.
    for (size_t i = 0; i < expect.size(); ++i)
        EXPECT_EQ(std::memcmp(&scene.meshes[0].positions[i], &expect[i], sizeof(float)), 0)
            << i << ": " << scene.meshes[0].positions[i] << " for " << expect[i];
}

// Material colours far out of range or not numbers are limited before they become bytes.
TEST_F(XFileTest, MaterialColoursOutOfRangeAreLimited) {
    std::string path = folder + "/wild.x";
    // The four values meet different limits: too large gives 255, not a number gives 0, too small
    // gives 0. Blue at 0 and alpha at 255 also show that -nan took its own place instead of being
    // skipped.
    FileWrite(path, Replace(kTextFile, "Material Red { 1.0;0.0;0.0;0.5;;", "Material Red { 1e30;-nan;-1e30;1e300;;"));
    int id = Model3_FileLoad(-1, path.c_str());
    ASSERT_GE(id, 0);
    const MODEL3_RGBA& c = Model3_Get(id)->groups[0].colour;
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(c.a, 255);
}

TEST_F(XFileTest, ImportCutsAtThePolygonMaximum) {
    std::string path = folder + "/small.x";
    FileWrite(path, kTextFile);
    int saved = PolygonMax;
    PolygonMax = 2;
    int id = Model3_FileLoad(-1, path.c_str());
    // Restored before any assertion, because a failing ASSERT leaves the test at once and would
    // keep the lowered limit for the tests after it.
    PolygonMax = saved;
    ASSERT_GE(id, 0);
    // The file has three triangles after the quad is split. The load succeeds with the first two
    // and logs the full count beside the limit.
    EXPECT_EQ(Model3_Get(id)->polygonCount, 2);
    EXPECT_TRUE(LogHas(path + " : ポリゴン数 3 ( 最大2を超えています )"));
}

TEST_F(XFileTest, CompressedFormMatchesBinary) {
    std::string bin = BinaryCube();
    FuzzSeedWrite("x", "cube_bin.x", bin.data(), bin.size());
    for (size_t block : {size_t(32768), size_t(40)}) {   // one block, and blocks that refer back
        std::string zipped = Compress(bin, block);
        FuzzSeedWrite("x", ("zipped" + std::to_string(block) + ".x").c_str(), zipped.data(), zipped.size());
        // Fresh scenes for each block size, so that nothing from the previous pass can make the
        // comparison succeed.
        XFileScene a, b;
        std::string why;
        ASSERT_TRUE(XFile_Parse((const uint8_t*)bin.data(), bin.size(), &a, &why)) << why;
        ASSERT_TRUE(XFile_Parse((const uint8_t*)zipped.data(), zipped.size(), &b, &why)) << why;
        ASSERT_EQ(b.meshes.size(), 1u);
        // Exact equality is right here, as both forms unpack to the same bytes and no number is
        // converted on the way.
        EXPECT_EQ(a.meshes[0].positions, b.meshes[0].positions);
        EXPECT_EQ(a.meshes[0].uvs, b.meshes[0].uvs);
        EXPECT_EQ(b.meshes[0].materials[0].texture, "t.png");
    }
}

TEST_F(XFileTest, BrokenInputsAreRefused) {
    const std::string text = kTextFile;
    const std::string bin = BinaryCube();
    // Small blocks spread block headers through the file, so cuts and damaged bytes also fall on
    // sizes, marks and back references.
    const std::string zipped = Compress(bin, 40);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string badTotal = zipped;
    // Bytes 16 to 19 hold the total size, lowest byte first, so this claims 0x7fffffff bytes,
    // nearly 2 GB.
    badTotal[16] = (char)0xff, badTotal[17] = (char)0xff, badTotal[18] = (char)0xff, badTotal[19] = (char)0x7f;
    std::string badMark = zipped;
    // Offset 24 is the C of the first block's "CK": 16 header bytes, 4 of total and 4 of block
    // sizes come before it.
    badMark[24] = 'X';
    std::string badDeflate = zipped;
    // Offset 26 is the first byte of deflate data. All bits set there announce block type 3, which
    // deflate does not define, so unpacking fails at once.
    for (size_t i = 26; i < 40 && i < badDeflate.size(); ++i) badDeflate[i] = (char)0xff;
    std::string badToken = bin;
    // The first token starts right after the 16-byte header.
    badToken[16] = (char)0x63;
    std::string hugeList = bin;
    // The first list (the vertex count) made a list of a billion values.
    size_t list = bin.find(std::string("\x06\x00", 2));
    // Without this stop, a failed search would make the index below meaningless.
    ASSERT_NE(list, std::string::npos);
    // The two token bytes are followed by a four-byte count, lowest byte first. Offset 5 is its
    // top byte, and 0x40 there adds 1073741824 to the count.
    hugeList[list + 5] = (char)0x40;
    // Each row built with Replace alters one spot of the text file, so a row that is accepted
    // points at the one rule that was not applied. The face rows, for example, name vertex 9 where
    // only 0 to 4 exist.
    const Case cases[] = {
        {"empty", ""},
        {"header only", "xof 0303txt 0032\n"},
        {"not a .x file", "hello world, this is not a model"},
        {"unknown format", Replace(text, "txt ", "abc ")},
        {"unknown float size", Replace(text, "0032", "0016")},
        {"vertex count past the data", Replace(text, "5; 0;0;0;,", "500; 0;0;0;,")},
        {"face count past the data", Replace(text, "2; 4;0,1,2,3;", "90; 4;0,1,2,3;")},
        {"face names a missing vertex", Replace(text, "3;2,4,3;;", "3;2,9,3;;")},
        {"face of two corners", Replace(text, "3;2,4,3;;", "2;2,4;;")},
        {"negative count", Replace(text, "2; 4;0,1,2,3;", "-2; 4;0,1,2,3;")},
        {"uvs for fewer vertices", Replace(text, "MeshTextureCoords { 5;", "MeshTextureCoords { 4;")},
        {"colour of a missing vertex", Replace(text, "1;1.0;1.0;1.0;0.0", "7;1.0;1.0;1.0;0.0")},
        {"face material past the materials", Replace(text, "2; 2; 0, 1;;", "2; 2; 0, 2;;")},
        {"fewer materials than counted", Replace(text, "2; 2; 0, 1;;", "3; 2; 0, 1;;")},
        {"unknown material reference", Replace(text, "{ Red }", "{ Blue }")},
        {"unclosed string", Replace(text, "\"face.png\"", "\"face.png")},
        {"missing closing brace", text.substr(0, text.rfind('}'))},
        {"unknown binary token", badToken},
        {"list longer than the file", hugeList},
        {"compressed size too large", badTotal},
        {"compressed block without CK", badMark},
        {"compressed data damaged", badDeflate},
    };
    for (const Case& c : cases) EXPECT_FALSE(Parses(c.bytes)) << c.what;

    // Every truncation of each form is refused or read without harm (the sanitizer build watches).
    for (const std::string* whole : {&text, &bin, &zipped})
        for (size_t n = 0; n < whole->size(); ++n) {
            std::string error;
            // The result is not checked, since a cut may be harmless: the text without its final
            // line end is still complete.
            Parses(whole->substr(0, n), &error);
        }
    // Single damaged bytes anywhere (fixed seed): refused or read, never past a buffer.
    uint32_t seed = 12345;
    // A linear congruential generator that wraps at 32 bits, so each run damages the same places.
    // The lowest 8 bits are dropped because they repeat after short cycles.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
    for (const std::string* whole : {&text, &bin, &zipped})
        for (int i = 0; i < 600; ++i) {
            std::string damaged = *whole;
            // The first 16 bytes are spared, so the damage reaches the code behind the header
            // check. The new byte may be harmless or even equal to the old one, hence no expected
            // result.
            damaged[16 + next() % (damaged.size() - 16)] = (char)next();
            Parses(damaged);
        }
    // Unlike the text form, both other forms must be refused at each of these lengths, even when
    // only the last byte is gone.
    for (size_t n = 17; n < bin.size(); ++n) EXPECT_FALSE(Parses(bin.substr(0, n))) << "binary cut at " << n;
    for (size_t n = 16; n < zipped.size(); ++n) EXPECT_FALSE(Parses(zipped.substr(0, n))) << "compressed cut at " << n;

    // Through the model load: a failed load naming the file, the slot released.
    std::string path = folder + "/broken.x";
    FileWrite(path, Replace(text, "3;2,4,3;;", "3;2,9,3;;"));
    // The same file goes through both entries: the import itself answers with its own code, while
    // the general load turns any such failure into -1.
    EXPECT_EQ(Model3_ImportX(Model3_Create(), path.c_str()), kXImportLoadFailed);
    EXPECT_EQ(Model3_FileLoad(-1, path.c_str()), -1);
    EXPECT_TRUE(LogHas("\"" + path + "\""));
}

TEST_F(XFileTest, CorpusFilesLoadOrAreRefused) {
    const char* shared = std::getenv("ZQ_SHARED");
    std::string dir = shared ? std::string(shared) + "/corpus/x" : "";
    // Skips instead of failing, so the suite can run where ZQ_SHARED is unset or has no such
    // folder.
    if (dir.empty() || !std::filesystem::is_directory(dir)) GTEST_SKIP() << "no .x corpus";
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".x") continue;
        ++files;
        std::string path = e.path().string();
        std::string name = e.path().filename().string();
        int id = Model3_FileLoad(-1, path.c_str());
        // The file name decides the expected outcome: one containing "malformed" has to be refused
        // with a log line naming it, any other has to load with polygons.
        if (name.find("malformed") != std::string::npos) {
            EXPECT_EQ(id, -1) << name;
            EXPECT_TRUE(LogHas(name)) << name;
            continue;
        }
        ASSERT_GE(id, 0) << name;
        EXPECT_GT(Model3_Get(id)->polygonCount, 0) << name;
        // Each model is released before the next file is loaded, so the size of the corpus does
        // not decide how many are held at once.
        Model3_Release(id);
        Model3_LoaderPump();
    }
    // A folder without any .x file would otherwise pass with nothing tested.
    EXPECT_GT(files, 0);

    // The skinned character keeps its frames, weights and animation keys in the neutral scene.
    XFileScene scene;
    std::string error;
    if (std::filesystem::exists(dir + "/tiny.x")) {
        ASSERT_TRUE(XFile_Load((dir + "/tiny.x").c_str(), &scene, &error)) << error;
        ASSERT_FALSE(scene.meshes.empty());
        EXPECT_FALSE(scene.meshes[0].skins.empty());
        EXPECT_GT(scene.frames.size(), 10u);
        ASSERT_FALSE(scene.animationSets.empty());
        EXPECT_FALSE(scene.animationSets[0].animations.empty());
    }
    // The compressed cube is the binary cube.
    XFileScene bin, zip;
    // The comparison runs only if both files load; where one is absent from the corpus, this part
    // is passed over.
    if (XFile_Load((dir + "/test_cube_binary.x").c_str(), &bin, &error) &&
        XFile_Load((dir + "/test_cube_compressed.x").c_str(), &zip, &error)) {
        ASSERT_EQ(bin.meshes.size(), zip.meshes.size());
        EXPECT_EQ(bin.meshes[0].positions, zip.meshes[0].positions);
    }
}
