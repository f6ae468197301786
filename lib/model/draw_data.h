// Draw data per render kind: what each kind's builder makes from a Model3 (vertex arrays in memory for
// kind 1, vertex buffers for kind 2, indexed buffers per group for kinds 3, 4 and 5, indexed arrays for
// kind 9), how it is freed, and the draw-data build that runs when a model's render kind changed.
// Leans on the model table and render records (model3.h), the renderer's per-model tables
// (render_frame.h) and the device's vertex and index buffers (platform/gfx/fixed.h).
#pragma once
#include <cstdint>
#include <vector>

#include "lib/model/model3.h"
#include "platform/gfxx/math.h"

// ---- types ----
inline constexpr uint32_t kModel3VertexFvf = 0x152;   // position, normal, diffuse, one uv pair
inline constexpr int kModel3DrawGroups = 256;

// Position, normal, diffuse (ARGB), u, v: 36 bytes.
struct MODEL3_VERTEX36 {
    float x, y, z, nx, ny, nz;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(MODEL3_VERTEX36) == 36);

// Kind 1: the 36-byte vertex, the polygon and corner it came from; 44 bytes.
struct MODEL3_KIND1_VERTEX {
    MODEL3_VERTEX36 v;
    int32_t polygon;
    uint8_t corner;
    uint8_t pad[3];
};
static_assert(sizeof(MODEL3_KIND1_VERTEX) == 44);

// Kind 5: position, weight of bone1, bone indices (bone1, 0, 0, 0), normal, diffuse, u, v; 44 bytes.
struct MODEL3_SKIN_VERTEX {
    float x, y, z, weight;
    uint8_t bones[4];
    float nx, ny, nz;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(MODEL3_SKIN_VERTEX) == 44);

struct MODEL3_KIND1_GROUP {
    MODEL3_KIND1_VERTEX* vertices;
    int count;
};
struct MODEL3_KIND1_DATA {
    MODEL3_KIND1_GROUP groups[kModel3DrawGroups];
};

// A polygon of a merged group: corner count and indices into the group's own vertices.
struct MODEL3_DRAW_FACE {
    uint8_t corners;
    int32_t index[4];
};

struct MODEL3_KIND3_GROUP {
    std::vector<Vec3> positions, normals;
    std::vector<MODEL3_RGBA> colours;    // 0..1, already times the model colour / 255
    std::vector<MODEL3_UV> uvs;
    std::vector<MODEL3_VERTEX_SKIN> skin;
    int vertexCount;
    std::vector<MODEL3_DRAW_FACE> polygons;
    int polygonCount;
    int triangleCount;
    std::vector<Vec3> skinnedPositions;
};
struct MODEL3_KIND3_DATA {
    MODEL3_KIND3_GROUP groups[kModel3DrawGroups];
};

struct MODEL3_KIND9_GROUP {
    std::vector<MODEL3_DRAW_FACE> faces;
    int faceCount;
    std::vector<MODEL3_VERTEX36> vertices;
    std::vector<int32_t> sources;        // the model vertex each came from (the skinning refresh)
    int vertexCount;
    int vertexCapacity;
    std::vector<int32_t> indices;
    int indexCount;
};
struct MODEL3_KIND9_DATA {
    MODEL3_KIND9_GROUP groups[kModel3DrawGroups];
};

// The renderer's per-model tables, by model id (null when the model has no data of that kind).
MODEL3_KIND1_DATA* Model3Draw_Kind1(int id);
MODEL3_KIND3_DATA* Model3Draw_Kind3(int id);
MODEL3_KIND9_DATA* Model3Draw_Kind9(int id);

// ---- public functions ----
// The diffuse word of the colour rule: each channel model colour / 255 x source, truncated to a byte.
uint32_t Model3Draw_Colour(const MODEL3_RGBA& model, const MODEL3_RGBA& source);

// Builders (true on success; kinds 1 to 5 and 9 always succeed) and frees. A bad id does nothing and
// returns false.
bool Model3Draw_BuildMode1(int id);
bool Model3Draw_BuildMode2(int id);
bool Model3Draw_BuildMode3(int id);
bool Model3Draw_BuildMode4(int id);
bool Model3Draw_BuildMode5(int id);
bool Model3Draw_BuildMode9(int id);
void Model3Draw_FreeMode1(int id);
void Model3Draw_FreeMode3(int id);
void Model3Draw_FreeMode4(int id);
void Model3Draw_FreeMode5(int id);
void Model3Draw_FreeMode9(int id);

// Releases the vertex and index buffers of every group of model `id` (counts 0).
void Model3Draw_GroupBuffersRelease(int id);
// Frees every model's draw data of every kind and its group buffers (teardown and tests).
void Model3Draw_FreeAll();

// Rebuilds a loaded model's draw data when its render kind changed (rebuild set): frees kinds 3, 4, 5
// and 8, then runs the builder of the current kind; a failed build of kind 1, 8 or 9 sets kind 0.
void Model3_DrawBuild(Model3* model);
// After the skinning: kinds 1, 2, 3, 4 and 9 take the skinned positions (and normals, uv scrolls).
void Model3Draw_SkinRefresh(Model3* model, int id);
