// Curved-surface tessellation: every triangle of a display-style-5 group becomes a cubic Bezier triangle
// patch (ten control points from the corner positions and normals, position cubic, normal linear) drawn
// as a grid of (L + 1)^2 smaller triangles, L being the model's division count clamped to 1..8. The
// grid weights of every level are built once at start-up. The same evaluation bakes model 0 into a
// scratch model for the studio's modelling command. Leans on model3.h, skinning.h (normals) and the
// fixed-function device.
#pragma once
#include <cstdint>

#include "lib/model/model_draw.h"
#include "platform/gfxx/math.h"

// One source corner as the draw hands it over: colours as integers 0..255.
struct NPATCH_CORNER {
    float x, y, z;
    float nx, ny, nz;
    int r, g, b, a;          // diffuse
    int sr, sg, sb;          // specular
    float u, v;
};

inline constexpr int kNpatchFirstTable = 3;       // points per edge of the smallest table
inline constexpr int kNpatchLastTable = 14;
inline constexpr int kNpatchMinLevel = 1;
inline constexpr int kNpatchMaxLevel = 8;
inline constexpr int kNpatchWeightFloats = 12;    // ten Bernstein weights, then u and v
// Vertices one source triangle gives at the finest level: 3 x 81.
inline constexpr int kNpatchMaxVertices = 3 * (kNpatchMaxLevel + 1) * (kNpatchMaxLevel + 1);

// ---- tables ----
bool Npatch_TableInit();   // false when already built or an allocation failed
bool Npatch_TableFree();
bool Npatch_TablesReady();
// The weight table of table level i (3..14): entries of 12 floats, every grid point but the corners.
const float* Npatch_WeightTable(int i, int* entries);
// The index table of table level i: 3 (i - 1)^2 indices into the grid points in row order.
const uint16_t* Npatch_IndexTable(int i, int* count);

// Start-up and teardown call the tables by these names.
void CurvedSurface_TablesBuild();
void CurvedSurface_TablesFree();

// ---- evaluation and drawing ----
int Npatch_LevelClamp(int level);
// Evaluates one grid point: inner = b210, b120, b021, b012, b102, b201, b111.
void Npatch_VertexEmit(MODEL3_DRAW_VERTEX* out, const NPATCH_CORNER* p1, const NPATCH_CORNER* p2,
                       const NPATCH_CORNER* p3, const float colour1[4], const float colour2[4],
                       const float colour3[4], const Vec3 inner[7], const float* entry);
// Writes the (L + 1)^2 small triangles of one source triangle (corners first, second, third) into out;
// the number of vertices written, 0 when the tables are not built or out has too little room.
int Npatch_Tessellate(const NPATCH_CORNER& p1, const NPATCH_CORNER& p2, const NPATCH_CORNER& p3, int level,
                      MODEL3_DRAW_VERTEX* out, int capacity);
// Tessellates and draws one triangle with the states and texture the caller set.
void Npatch_Render(const NPATCH_CORNER& p1, const NPATCH_CORNER& p2, const NPATCH_CORNER& p3, int16_t level);
// The same for a triangle of three software-path vertices.
void Npatch_RenderVertices(const MODEL3_DRAW_VERTEX* triangle, int16_t level);

// ---- baking (studio) ----
bool Npatch_Bind();        // a fresh scratch model with full-size arrays
bool Npatch_Build();       // bakes model 0 into the scratch model; false (nothing baked) past the limits
bool Npatch_Apply();       // copies the last complete bake over model 0 and recomputes its normals
int Npatch_ScratchModel(); // the scratch model's id, -1 before the first bind
