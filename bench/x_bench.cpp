// .x files against assimp in the same run: the text parse of a large generated file (about 95 MB) from
// memory, and the full import (parse, mesh build, vertex merge into a model) of a generated file of
// 64,800 triangles; prints the two speed ratios (goals: parse at least 2x assimp's speed, import at
// least 1x), from the medians of interleaved runs' processor time. Leans on assimp (libassimp-dev) for
// the baseline.
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "lib/core/binary_io.h"
#include "lib/model/model3.h"
#include "lib/model/x_file.h"
#include "platform/gfxx/xfile.h"

const char* AppTitle = "x_bench";

namespace {

std::string g_folder, g_bigFile, g_importFile;
std::vector<uint8_t> g_big;

void Append(std::string* s, const char* fmt, double a, double b, double c) {
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, fmt, a, b, c);
    s->append(buf, (size_t)n);
}

// A text .x file of one mesh: a height field of side x side quads with normals and texture coordinates,
// numbers written as exporters write them (six decimals, signs, some exponents).
std::string GridFile(int side) {
    std::string s = "xof 0303txt 0032\n\nMaterial Ground {\n 0.800000;0.700000;0.600000;1.000000;;\n 12.000000;\n"
                    " 0.000000;0.000000;0.000000;;\n 0.000000;0.000000;0.000000;;\n}\n\nMesh Field {\n";
    int n = side + 1;
    s += std::to_string(n * n) + ";\n";
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            double h = 3.0 * std::sin(x * 0.37) * std::cos(z * 0.23);
            Append(&s, " %.6f;%.6f;%.6f;", x * 1.5 - 200.0, h, z * 1.5 - 200.0);
            s += (z == n - 1 && x == n - 1) ? ";\n" : ",\n";
        }
    // The quads' corners, for the faces and again for the normals.
    auto quads = [&](const char* indent) {
        s += indent + std::to_string(side * side) + ";\n";
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x) {
                int v = z * n + x;
                s += indent + std::string("4;") + std::to_string(v) + "," + std::to_string(v + n) + "," +
                     std::to_string(v + n + 1) + "," + std::to_string(v + 1) + ";";
                s += (z == side - 1 && x == side - 1) ? ";\n" : ",\n";
            }
    };
    quads(" ");
    s += " MeshNormals {\n  " + std::to_string(n * n) + ";\n";
    for (int i = 0; i < n * n; ++i) {
        double a = i * 0.001;
        Append(&s, "  %.6f;%.6f;%.6e;", std::sin(a) * 0.1, 0.994987, std::cos(a) * 0.1);
        s += i == n * n - 1 ? ";\n" : ",\n";
    }
    quads("  ");
    s += " }\n MeshTextureCoords {\n  " + std::to_string(n * n) + ";\n";
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            Append(&s, "  %.6f;%.6f;", (double)x / side, (double)z / side, 0);
            s += (z == n - 1 && x == n - 1) ? ";\n" : ",\n";
        }
    s += " }\n MeshMaterialList {\n  1;\n  " + std::to_string(side * side) + ";\n";
    for (int f = 0; f < side * side; ++f) s += f == side * side - 1 ? "  0;;\n" : "  0,\n";
    s += "  { Ground }\n }\n}\n";
    return s;
}

bool FileWrite(const std::string& path, const std::string& bytes) {
    return Bin_FileWriteAtomic(path.c_str(), (const uint8_t*)bytes.data(), bytes.size());
}

void BM_ParseOurs(benchmark::State& state) {
    for (auto _ : state) {
        XFileScene scene;
        std::string why;
        if (!XFile_Parse(g_big.data(), g_big.size(), &scene, &why)) state.SkipWithError(why.c_str());
        benchmark::DoNotOptimize(scene.meshes.data());
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)g_big.size());
}

void BM_ParseAssimp(benchmark::State& state) {
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFileFromMemory(g_big.data(), g_big.size(), 0, "x");
        if (!scene) state.SkipWithError(importer.GetErrorString());
        benchmark::DoNotOptimize(scene);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)g_big.size());
}

void BM_ImportOurs(benchmark::State& state) {
    for (auto _ : state) {
        int id = Model3_Create();
        if (Model3_ImportX(id, g_importFile.c_str()) != 1) state.SkipWithError("import failed");
        state.PauseTiming();
        Model3_Release(id);
        Model3_FreeReleased();
        state.ResumeTiming();
    }
}

// Assimp's import with what ours does after the parse: triangles, and equal vertices merged.
void BM_ImportAssimp(benchmark::State& state) {
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene =
            importer.ReadFile(g_importFile, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices);
        if (!scene) state.SkipWithError(importer.GetErrorString());
        benchmark::DoNotOptimize(scene);
    }
}

BENCHMARK(BM_ParseOurs)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ParseAssimp)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ImportOurs)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ImportAssimp)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/x_bench_XXXXXX";
    g_folder = mkdtemp(tmpl);
    g_bigFile = g_folder + "/big.x";
    g_importFile = g_folder + "/field.x";
    std::string big = GridFile(750), field = GridFile(180);
    if (!FileWrite(g_bigFile, big) || !FileWrite(g_importFile, field)) {
        std::fprintf(stderr, "x_bench: cannot write the files\n");
        return 1;
    }
    g_big.assign(big.begin(), big.end());
    std::printf("parse file: %.1f MB; import file: %.1f MB\n", big.size() / 1e6, field.size() / 1e6);
    RatioReporter reporter(true);
    BenchRun(argc, argv, &reporter, 7);
    if (reporter.Has("BM_ParseOurs", "BM_ParseAssimp"))
        std::printf("text parse: speed / assimp's: %.2fx (goal at least 2x)\n", reporter.Ratio("BM_ParseAssimp", "BM_ParseOurs"));
    if (reporter.Has("BM_ImportOurs", "BM_ImportAssimp"))
        std::printf("full import: speed / assimp's: %.2fx (goal at least 1x)\n", reporter.Ratio("BM_ImportAssimp", "BM_ImportOurs"));
    Model3_AllRelease();
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
    benchmark::Shutdown();
    return 0;
}
