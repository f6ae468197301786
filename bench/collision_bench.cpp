// The collision step of 100 walking characters on a 20,000-triangle map, with the background polygons
// found through the step's grid and, in the same run, by the visit of every polygon that the grid
// replaces; prints how many times faster the grid's step is (goal: at least 10x), from the medians of
// interleaved runs' processor time.
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_common.h"
#include "lib/model/model3.h"
#include "lib/scene/chara.h"
#include "lib/scene/collision.h"
#include "lib/scene/map3.h"

const char* AppTitle = "collision_bench";

namespace {

constexpr int kSide = 100;          // quads a side: 2 x 100 x 100 triangles
constexpr float kQuad = 10.0f;      // a map 1000 units wide
constexpr int kCharacters = 100;
MAP3_DATA* g_map = nullptr;
std::vector<CHARA_OBJECT*> g_walkers;

float Height(float x, float z) { return 3.0f * std::sin(x * 0.013f) + 2.0f * std::cos(z * 0.021f); }

void MapMake() {
    int id = Model3_Create();
    Model3* m = Model3_Get(id);
    int vertices = (kSide + 1) * (kSide + 1);
    Model3_VertexArraysReserve(m, vertices);
    Model3_PolygonReserve(m, kSide * kSide);
    m->vertexCount = vertices;
    for (int z = 0; z <= kSide; ++z)
        for (int x = 0; x <= kSide; ++x) {
            float wx = (float)x * kQuad - 500.0f, wz = (float)z * kQuad - 500.0f;
            m->positions[(size_t)(z * (kSide + 1) + x)] = {wx, Height(wx, wz), wz};
        }
    m->normalCount = 1;
    m->normals[0] = {0, 1, 0};
    m->polygonCount = kSide * kSide;
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x) {
            MODEL3_POLYGON& p = m->polygons[(size_t)(z * kSide + x)];
            p = MODEL3_POLYGON{};
            p.cornerCount = 4;
            int v = z * (kSide + 1) + x;
            const int corners[4] = {v, v + kSide + 1, v + kSide + 2, v + 1};
            for (int k = 0; k < 4; ++k) p.corners[k] = {corners[k], 0, 0, 0, 0};
        }
    g_map = Map3_Get(Map3_Create());
    g_map->inUse = 1;
    g_map->collisionOn = 1;
    g_map->bounds[1] = -100;
    g_map->mapModel = id;
    int body = Model3_Create();
    for (int i = 0; i < kCharacters; ++i) {
        CHARA_OBJECT* c = Chara_Get(Chara_Create());
        c->model = body;
        c->collisionOn = 1;
        g_walkers.push_back(c);
    }
}

// Every character back at its start, a little above the ground and walking.
void WalkersPlace() {
    for (int i = 0; i < kCharacters; ++i) {
        float x = (float)(i % 10) * 90.0f - 420.0f, z = (float)(i / 10) * 90.0f - 410.0f;
        Chara_PositionSet(g_walkers[(size_t)i], {x, Height(x, z) + 0.5f, z});
        g_walkers[(size_t)i]->pushOffset = {0.3f, 0, 0.2f};
    }
}

void Steps(benchmark::State& state, bool grid) {
    Collision_IndexUse(grid);
    for (auto _ : state) {
        state.PauseTiming();
        WalkersPlace();
        state.ResumeTiming();
        for (int step = 0; step < 10; ++step) Chara_MapCollision(g_map);
    }
    state.SetItemsProcessed(state.iterations() * 10);
    Collision_IndexUse(true);
}

void BM_StepGrid(benchmark::State& state) { Steps(state, true); }
void BM_StepEveryPolygon(benchmark::State& state) { Steps(state, false); }

BENCHMARK(BM_StepGrid)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_StepEveryPolygon)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    MapMake();
    RatioReporter reporter(true);
    BenchRun(argc, argv, &reporter, 7);
    if (reporter.Has("BM_StepGrid", "BM_StepEveryPolygon"))
        std::printf("one step: %.3f ms with the grid, %.3f ms visiting every polygon: %.1fx faster (goal at least 10x)\n",
                    reporter.times["BM_StepGrid"] / 10000.0, reporter.times["BM_StepEveryPolygon"] / 10000.0,
                    reporter.Ratio("BM_StepEveryPolygon", "BM_StepGrid"));
    Map3_FreeAll();
    Model3_AllRelease();
    benchmark::Shutdown();
    return 0;
}
