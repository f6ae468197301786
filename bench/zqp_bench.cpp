// ZQP load and save of a full-size model (260,000 vertices, 65,000 quads in one group) against one plain
// read and one plain write of the same bytes, in the same run; prints the ratios (goals: load within 3x,
// save of an unchanged model within 2.5x), from the medians of interleaved runs' wall-clock time. A save
// after a change pays the geometry build as well.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "lib/core/binary_io.h"
#include "lib/model/model3.h"
#include "lib/model/zqp_file.h"

const char* AppTitle = "zqp_bench";

namespace {

std::string g_folder;
std::string g_file;
std::vector<uint8_t> g_bytes;
int g_model = -1;
int g_edited = -1;   // a copy that the save-after-an-edit benchmark changes, so g_model stays as saved

void ModelMake() {
    g_model = Model3_Create();
    Model3* m = Model3_Get(g_model);
    int quads = 65000, v = quads * 4;
    m->vertexCount = m->normalCount = m->colourCount = m->uvCount = v;
    Model3_VertexArraysReserve(m, v);
    Model3_PolygonReserve(m, quads);
    for (int i = 0; i < v; ++i) {
        float f = (float)i;
        m->positions[i] = {f * 0.01f, (float)(i % 977), (float)(i % 13)};
        m->normals[i] = {0, 1, 0};
        m->colours[i] = {255, 255, 255, 255};
        m->uvs[i] = {(float)(i % 4) * 0.25f, (float)(i / 4 % 100) * 0.01f};
        m->skin[i] = {(uint8_t)(i % 2), 0, 1.0f, 1};
    }
    m->polygonCount = quads;
    for (int p = 0; p < quads; ++p) {
        MODEL3_POLYGON& poly = m->polygons[p];
        poly = MODEL3_POLYGON{};
        poly.cornerCount = 4;
        for (int c = 0; c < 4; ++c) poly.corners[c] = {p * 4 + c, p * 4 + c, p * 4 + c, p * 4 + c, 0};
    }
}

void BM_ZqpLoad(benchmark::State& state) {
    for (auto _ : state) {
        int id = Model3_Create();
        if (!ZQP_Load(id, 2020000, g_file.c_str())) state.SkipWithError("load failed");
        state.PauseTiming();
        Model3_Release(id);
        Model3_FreeReleased();
        state.ResumeTiming();
    }
}

// The library's plain whole-file read into a new buffer, as any load of the file must start.
void BM_PlainReadNewBuffer(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<uint8_t> out;
        if (!Bin_FileRead(g_file.c_str(), &out)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(out.data());
    }
}

// Reading into a buffer that stays from one read to the next (no new memory at all).
void BM_PlainRead(benchmark::State& state) {
    std::vector<uint8_t> out;
    for (auto _ : state) {
        FILE* f = std::fopen(g_file.c_str(), "rb");
        out.resize(g_bytes.size());
        size_t n = std::fread(out.data(), 1, out.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(n);
    }
}

void BM_ZqpSave(benchmark::State& state) {
    std::string path = g_folder + "/save.zqp";
    for (auto _ : state)
        if (!ZQP_Save(Model3_Get(g_model), path.c_str())) state.SkipWithError("save failed");
}

// A save after an edit: the geometry build runs again.
void BM_ZqpSaveChanged(benchmark::State& state) {
    std::string path = g_folder + "/changed.zqp";
    Model3* m = Model3_Get(g_edited);
    for (auto _ : state) {
        m->positions[0].y += 1.0f;
        if (!ZQP_Save(m, path.c_str())) state.SkipWithError("save failed");
    }
}

void BM_PlainWrite(benchmark::State& state) {
    std::string path = g_folder + "/plain.bin";
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(g_bytes.data(), 1, g_bytes.size(), f);
        std::fclose(f);
    }
}

BENCHMARK(BM_ZqpLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainReadNewBuffer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ZqpSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ZqpSaveChanged)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/zqp_bench_XXXXXX";
    g_folder = mkdtemp(tmpl);
    g_file = g_folder + "/model.zqp";
    ModelMake();
    if (!ZQP_Save(Model3_Get(g_model), g_file.c_str()) || !Bin_FileRead(g_file.c_str(), &g_bytes)) {
        std::fprintf(stderr, "zqp_bench: cannot write the model\n");
        return 1;
    }
    std::printf("model: %d vertices, %d polygons, %zu bytes\n", Model3_Get(g_model)->vertexCount,
                Model3_Get(g_model)->polygonCount, g_bytes.size());
    g_edited = Model3_Create();
    Model3_CopyTo(Model3_Get(g_model), Model3_Get(g_edited), true);
    RatioReporter reporter;
    BenchRun(argc, argv, &reporter, 5);
    auto& t = reporter.times;
    if (t.count("BM_ZqpLoad") && t.count("BM_PlainReadNewBuffer"))
        std::printf("load / plain read into a new buffer:  %.2fx (goal within 3x)\n",
                    t["BM_ZqpLoad"] / t["BM_PlainReadNewBuffer"]);
    if (t.count("BM_ZqpLoad") && t.count("BM_PlainRead"))
        std::printf("load / plain read into a kept buffer: %.2fx\n", t["BM_ZqpLoad"] / t["BM_PlainRead"]);
    if (t.count("BM_ZqpSave") && t.count("BM_PlainWrite"))
        std::printf("save / plain write: %.2fx (goal within 2.5x)\n", t["BM_ZqpSave"] / t["BM_PlainWrite"]);
    if (t.count("BM_ZqpSaveChanged") && t.count("BM_PlainWrite"))
        std::printf("save after an edit / plain write: %.2fx\n", t["BM_ZqpSaveChanged"] / t["BM_PlainWrite"]);
    Model3_AllRelease();
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
    benchmark::Shutdown();
    return 0;
}
