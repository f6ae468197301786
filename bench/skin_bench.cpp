// Skinning on the processor: Model3_Skin of a 100,000-vertex model whose every vertex mixes two of 32
// bones, against a plain scalar loop over the same vertices, bones and weights in the same run; prints
// the speed ratio (goal: at least 0.9x the plain loop), from the medians of interleaved runs' processor
// time.
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_common.h"
#include "lib/core/camera.h"
#include "lib/model/model3.h"
#include "lib/model/skinning.h"

const char* AppTitle = "skin_bench";

namespace {

constexpr int kVertices = 100000;
constexpr int kBones = 32;
int g_model = -1;
std::vector<Vec3> g_out;

void ModelMake() {
    g_model = Model3_Create();
    Model3* m = Model3_Get(g_model);
    Model3_VertexArraysReserve(m, kVertices);
    m->vertexCount = kVertices;
    for (int i = 0; i < kVertices; ++i) {
        m->positions[(size_t)i] = {(float)(i % 101) * 0.37f, (float)(i % 53) * 0.91f, (float)(i % 29) * 1.3f};
        m->skin[(size_t)i] = {(uint8_t)(i % kBones), (uint8_t)((i * 7 + 3) % kBones), 0.2f + 0.6f * (float)(i % 97) / 97.0f, 0};
    }
    Model3_RenderKindSet(m, 0);
    m->animate = 1;
    m->autoNormal = 0;   // positions only, as the plain loop does
    m->boneCount = kBones;
    MODEL3_RENDER* r = Model3Render_Get(g_model);
    Model3Render_Resize(r);
    for (int b = 0; b < kBones; ++b) {
        MODEL3_BONE_POSE& p = r->poses[(size_t)b];
        Matrix_Translation(&p.rest, (float)b, (float)(b % 5), -(float)b * 0.5f);
        Mat4 rot, move;
        Matrix_RotationY(&rot, 5.0f * (float)b);
        Matrix_Translation(&move, 1.0f, 2.0f * (float)(b % 3), 0.5f);
        Matrix_Multiply(&p.animated, &rot, &move);
    }
    g_out.resize(kVertices);
}

void BM_ModelSkin(benchmark::State& state) {
    Model3* m = Model3_Get(g_model);
    for (auto _ : state) {
        Model3_Skin(m, g_model);
        benchmark::DoNotOptimize(m->skinnedPositions.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// The plain kernel: the same arithmetic written straight over the arrays.
void BM_PlainKernel(benchmark::State& state) {
    const Model3* m = Model3_Get(g_model);
    const MODEL3_RENDER* r = Model3Render_Get(g_model);
    const MODEL3_BONE_POSE* poses = r->poses.data();
    const Vec3* in = m->positions.data();
    const MODEL3_VERTEX_SKIN* skin = m->skin.data();
    Vec3* out = g_out.data();
    for (auto _ : state) {
        for (int i = 0; i < kVertices; ++i) {
            const MODEL3_BONE_POSE& a = poses[skin[i].bone1];
            const MODEL3_BONE_POSE& b = poses[skin[i].bone2];
            float ax = in[i].x - a.rest.m[3][0], ay = in[i].y - a.rest.m[3][1], az = in[i].z - a.rest.m[3][2];
            float bx = in[i].x - b.rest.m[3][0], by = in[i].y - b.rest.m[3][1], bz = in[i].z - b.rest.m[3][2];
            const auto& A = a.animated.m;
            const auto& B = b.animated.m;
            float w = skin[i].weight;
            for (int c = 0; c < 3; ++c) {
                float p1 = ax * A[0][c] + ay * A[1][c] + az * A[2][c] + A[3][c];
                float p2 = bx * B[0][c] + by * B[1][c] + bz * B[2][c] + B[3][c];
                (&out[i].x)[c] = p1 * w + p2 * (1 - w);
            }
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

BENCHMARK(BM_ModelSkin)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_PlainKernel)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    ModelMake();
    RatioReporter reporter(true);
    BenchRun(argc, argv, &reporter, 7);
    if (reporter.Has("BM_ModelSkin", "BM_PlainKernel")) {
        double ours = kVertices / reporter.times["BM_ModelSkin"];   // vertices per microsecond
        std::printf("Model3_Skin: %.1f M vertices/s; speed / plain loop: %.2fx (goal at least 0.9x)\n", ours,
                    reporter.Ratio("BM_PlainKernel", "BM_ModelSkin"));
    }
    Model3_AllRelease();
    benchmark::Shutdown();
    return 0;
}
