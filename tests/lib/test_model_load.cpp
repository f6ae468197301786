// Model loading by name: a ZQP written by the library's writer loads directly and on the loader thread
// (with its texture made there), the finishing steps (bounds, render kind, shadow flags), importer
// extensions without an importer, vanished and unreadable files, refused versions, bad records and
// loads into a slot that already holds a model.
#include <stb/stb_image_write.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "lib/core/loader.h"
#include "lib/model/model3.h"
#include "lib/model/model_load.h"
#include "lib/model/zqp_file.h"
#include "tests/lib/test_app.h"

namespace {

std::vector<std::string> g_boxes;
void Sink(const char* line) {
    std::string s = line;
    if (s.rfind("MessageBox [", 0) == 0) g_boxes.push_back(s);
}

void BytesWrite(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string Le32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back((char)(v >> (8 * i)));
    return s;
}

// A quad in group 0 spanning (-1..1, 0..2, 0), a triangle in group 1 at z 3..5; group 2 has no polygons;
// texture slot 1 names "tex.png".
void ModelFill(Model3* m) {
    Model3_VertexArraysReserve(m, 7);
    const Vec3 p[7] = {{-1, 0, 0}, {1, 0, 0}, {1, 2, 0}, {-1, 2, 0}, {0, 0, 3}, {0, 1, 5}, {0.5f, 1, 4}};
    for (int i = 0; i < 7; ++i) m->positions[(size_t)i] = p[i];
    m->vertexCount = 7;
    Model3_PolygonReserve(m, 2);
    m->polygonCount = 2;
    MODEL3_POLYGON& q = m->polygons[0];
    q = MODEL3_POLYGON();
    q.cornerCount = 4;
    for (int c = 0; c < 4; ++c) q.corners[c].vertex = c;
    q.group = 0;
    MODEL3_POLYGON& t = m->polygons[1];
    t = MODEL3_POLYGON();
    t.cornerCount = 3;
    for (int c = 0; c < 3; ++c) t.corners[c].vertex = 4 + c;
    t.group = 1;
    if (m->groups.size() < 3) m->groups.resize(3);
    for (int g = 0; g < 3; ++g) Model3_GroupDefault(&m->groups[(size_t)g]);
    m->groupCount = 3;
    m->groups[0].shadowMapCaster = 0;
    if (m->textures.size() < 2) m->textures.resize(2);
    m->textureCount = 2;
    m->textures[1].used = 1;
    std::snprintf(m->textures[1].file, sizeof m->textures[1].file, "tex.png");
}

class ModelLoadTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        testapp::LibraryShutdown();
        Model3_AllRelease();
        ZQ.LogWin_Create();
        char tmpl[] = "/tmp/zqmodel_XXXXXX";
        dir = mkdtemp(tmpl);
        g_boxes.clear();
        Win_ReportSinkSet(Sink);
    }
    void TearDown() override {
        LibDataLoader_Resume();
        Win_ReportSinkSet(nullptr);
        Model3_ImporterSet("mx", nullptr);
        Model3_AllRelease();
        testapp::LibraryShutdown();
        testapp::FolderRemove(dir);
    }
    std::string Path(const std::string& name) { return dir + "/" + name; }
    bool Logged(const std::string& line) {
        for (auto& l : testapp::LogLines())
            if (l == line) return true;
        return false;
    }
    // Writes the test model as `name` with its 3 x 3 texture beside it.
    void ZqpWrite(const std::string& name) {
        std::vector<uint8_t> rgba(36, 200);
        ASSERT_TRUE(stbi_write_png(Path("tex.png").c_str(), 3, 3, 4, rgba.data(), 12));
        int id = Model3_Create();
        ModelFill(Model3_Get(id));
        ASSERT_TRUE(ZQP_Save(Model3_Get(id), Path(name).c_str()));
        Model3_Release(id);
        Model3_LoaderPump();
    }
    void ExpectTestModel(int id) {
        Model3* m = Model3_Get(id);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(Model3_Loaded(id));
        EXPECT_EQ(m->vertexCount, 7);
        EXPECT_EQ(m->polygonCount, 2);
        EXPECT_EQ(m->groupCount, 3);
        EXPECT_EQ(m->textureCount, 2);
        EXPECT_EQ(m->groups[0].min.x, -1);
        EXPECT_EQ(m->groups[0].max.y, 2);
        EXPECT_EQ(m->groups[0].centre.y, 1);
        EXPECT_EQ(m->groups[2].min.x, 99999);
        EXPECT_EQ(m->groups[2].max.x, -99999);
        EXPECT_EQ(m->groups[2].centre.x, 0);
        EXPECT_EQ(m->boundsMin.x, -1);
        EXPECT_EQ(m->boundsMin.z, 0);
        EXPECT_EQ(m->boundsMax.z, 5);
        EXPECT_EQ(m->boundsMax.y, 2);
        // A 2020000 file keeps its stored shadow flag.
        EXPECT_EQ(m->groups[0].shadowMapCaster, 0);
        MODEL3_RENDER* r = Model3Render_Get(id);
        ASSERT_NE(r, nullptr);
        ASSERT_GE(r->textures.size(), 2u);
        EXPECT_NE(r->textures[1], nullptr);
        EXPECT_EQ(m->textures[1].width, 3);
    }
};

TEST_F(ModelLoadTest, ZqpLoadsDirectlyAndOnTheLoaderThread) {
    ZqpWrite("box.ZQP");
    int direct = Model3_FileLoadFolder(-1, dir.c_str(), "box.ZQP");
    ASSERT_GE(direct, 0);
    ExpectTestModel(direct);
    EXPECT_EQ(std::string(Model3_Get(direct)->path), dir + "\\box.ZQP");

    int queued = Model3_Load(dir.c_str(), "box.ZQP");
    ASSERT_GE(queued, 0);
    EXPECT_NE(queued, direct);
    ExpectTestModel(queued);
    // The texture was made on the loader thread in system memory; its size is the raised one.
    int w = 0, h = 0;
    ASSERT_TRUE(Gfx_TextureDescGet(Model3Render_Get(queued)->textures[1], 0, &w, &h, nullptr));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(ModelLoadTest, ImporterExtensionsWithoutAnImporterFailWithAClearLine) {
    // Every extension has its reader in this build: take one out for the test.
    int count = 0;
    const MODEL3_READER_ENTRY* table = Model3_ReaderTable(&count);
    MODEL3_READER xReader = nullptr;
    for (int i = 0; i < count; ++i)
        if (std::string(table[i].extension) == "x") xReader = table[i].read;
    ASSERT_TRUE(Model3_ImporterSet("x", nullptr));
    BytesWrite(Path("a.x"), "xof 0302txt 0032\n");
    int id = Model3_FileLoad(-1, Path("a.x").c_str());
    Model3_ImporterSet("x", xReader);
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(Logged("Model3_FileLoad: cannot read \"" + Path("a.x") +
                       "\": DirectX files cannot be imported in this build"));
    // The slot made for it is released and freed at the next loader step.
    ASSERT_NE(Model3_Get(0), nullptr);
    EXPECT_EQ(Model3_Get(0)->releaseRequested, 1);
    Model3_LoaderPump();
    EXPECT_EQ(Model3_Get(0), nullptr);
    // The same through the loader thread and a waiting load.
    EXPECT_EQ(Model3_Load(dir.c_str(), "a.x"), -1);
}

TEST_F(ModelLoadTest, AVanishedOrMissingFileFailsAndFreesTheSlot) {
    BytesWrite(Path("gone.zqp"), "ZQP" + Le32(2020000));
    LibDataLoader_Suspend();
    int id = Model3_LoadAsync(dir.c_str(), "gone.zqp");
    ASSERT_GE(id, 0);
    std::filesystem::remove(Path("gone.zqp"));
    LibDataLoader_Resume();
    EXPECT_FALSE(Model3_LoadWait(id));
    EXPECT_TRUE(Logged(dir + "\\gone.zqp を開くことができませんでした。"));
    Model3_LoaderPump();
    EXPECT_EQ(Model3_Get(id), nullptr);
    EXPECT_EQ(Model3_Load(dir.c_str(), "gone.zqp"), -1);
    EXPECT_EQ(Model3_FileLoad(-1, Path("gone.zqp").c_str()), -1);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(ModelLoadTest, EmptyNamesAndRefusedVersionsFailWithTheirMessages) {
    EXPECT_EQ(Model3_FileLoad(-1, ""), -1);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "MessageBox [ZQ Test 1.0] ファイル名が指定されていません。 -> OK (default)");
    // A version newer than the reader knows: its message, shown by the main thread, and a failed load.
    BytesWrite(Path("new.zqp"), "ZQP" + Le32(2021000) + std::string(64, '\0'));
    EXPECT_EQ(Model3_Load(dir.c_str(), "new.zqp"), -1);
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_NE(g_boxes[1].find("ZQP形式のバージョンが新しいので"), std::string::npos);
    EXPECT_NE(g_boxes[1].find(dir + "\\new.zqp"), std::string::npos);
    Model3_LoaderPump();
    for (int id = 0; id < Model3_Count(); ++id) EXPECT_EQ(Model3_Get(id), nullptr);
}

// ---- a stand-in importer for the finishing steps ----
int g_importMode = 0;
bool FakeImport(int id, const char*, int) {
    Model3* m = Model3_Get(id);
    if (!m || g_importMode == 2) return false;
    ModelFill(m);
    m->version = 2009000;
    m->groups[0].mirror = 1;
    m->groups[1].displacementMap = 1;
    m->groups[1].displacementTexture = 1;
    m->groups[2].bumpMap = 1;
    m->groups[2].bumpTexture = 1;
    if (g_importMode == 1) m->polygons[1].corners[2].vertex = 7;   // past the vertices
    return true;
}

TEST_F(ModelLoadTest, FinishingStepsBadRecordsAndLoadsIntoAFilledSlot) {
    ASSERT_TRUE(Model3_ImporterSet("MX", FakeImport));
    BytesWrite(Path("m.mx"), std::string(32, '\0'));
    g_importMode = 0;
    int id = Model3_FileLoad(-1, Path("m.mx").c_str());
    ASSERT_GE(id, 0);
    Model3* m = Model3_Get(id);
    EXPECT_EQ(m->renderKind, 8);                       // displacement wins over bump and mirror
    for (int g = 0; g < 3; ++g) EXPECT_EQ(m->groups[(size_t)g].shadowMapCaster, 1);   // version 2009000
    EXPECT_EQ(m->boundsMax.z, 5);
    EXPECT_EQ(m->animate, 0);

    // A record with an index past its array is refused after the reader, naming the file.
    g_importMode = 1;
    EXPECT_EQ(Model3_FileLoad(-1, Path("m.mx").c_str()), -1);
    bool named = false;
    for (auto& l : testapp::LogLines()) named = named || l.rfind("Model3_FileLoad: cannot use \"" + Path("m.mx"), 0) == 0;
    EXPECT_TRUE(named);

    // A failed load into a slot that holds a finished model leaves that model as it was.
    g_importMode = 2;
    EXPECT_EQ(Model3_FileLoad(id, Path("m.mx").c_str()), -1);
    EXPECT_EQ(Model3_FileLoad(id, Path("missing.mx").c_str()), -1);
    Model3_LoaderPump();
    ASSERT_EQ(Model3_Get(id), m);
    EXPECT_TRUE(Model3_Loaded(id));
    EXPECT_EQ(m->releaseRequested, 0);

    // An extension without an entry runs no reader: a new, empty, loaded model.
    BytesWrite(Path("e.zqp2"), "ZQP" + Le32(2020000));
    int empty = Model3_FileLoad(-1, Path("e.zqp2").c_str());
    ASSERT_GE(empty, 0);
    EXPECT_TRUE(Model3_Loaded(empty));
    EXPECT_EQ(Model3_Get(empty)->vertexCount, 0);
}

TEST_F(ModelLoadTest, ShadowModelKeepsTheNearestMainVertex) {
    ZqpWrite("box.zqp");
    int id = Model3_FileLoadFolder(-1, dir.c_str(), "box.zqp");
    ASSERT_GE(id, 0);
    Model3* m = Model3_Get(id);
    m->positions[0] = {-1.2f, 0.1f, 0};   // the shadow's vertex 0 (-1, 0, 0) is nearest to main vertex 0
    m->positions[1] = {5, 5, 5};
    ASSERT_TRUE(Model3_ShadowLoad(m, Path("box.zqp").c_str()));
    EXPECT_EQ(m->shadowModel.used, 1);
    EXPECT_EQ(m->shadowModel.vertexCount, 7);
    EXPECT_EQ(m->shadowModel.polygonCount, 2);
    EXPECT_EQ(m->shadowModel.vertices[0].nearest, 0);
    EXPECT_EQ(m->shadowModel.vertices[1].nearest, 2);   // (1, 0, 0): main vertex 2 (1, 2, 0) is nearest now
    EXPECT_FALSE(Model3_ShadowLoad(m, Path("missing.zqp").c_str()));
}

}  // namespace
