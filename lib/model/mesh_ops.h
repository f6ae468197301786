// Mesh operations on a Model3 in place: polygon deletion, the four-way subdivision of quads, the binding
// of automatically bound vertices to their nearest bone, and the accessors of the per-bone pose entries
// that the studio's bone tools read and write; the triangulation of an importer's many-cornered polygon.
#pragma once
#include <vector>

#include "platform/gfxx/math.h"

struct Model3;

bool Model3_PolygonDelete(Model3* model, int n);
// Splits the planar polygon whose `n` corners are positions[corners[0..n-1]] into n - 2 triangles by ear
// clipping, so a concave outline keeps its area; every triangle keeps the polygon's winding. Appends
// corner numbers (0..n-1), three per triangle, to `triangles`.
void Mesh_PolygonTriangulate(const Vec3* positions, const int* corners, int n, std::vector<int>* triangles);
bool Model3_Subdivide(Model3* model, bool recalcNormals);
bool Model3_BonePositionsStore(Model3* model);
// The rest position of every bone in model space (the accumulated offsets from the root; bone 0 sits at
// the origin), as the rest matrices hold them.
void Model3_BoneRestPositions(const Model3* model, Vec3 out[128]);

// Pose entries of the render record of `id`; an id or bone without an entry reads zeros and writes nothing.
void Model3_BoneMatrixGet(Mat4* out, int id, int bone);
void Model3_BoneMatrixSet(int id, int bone, const float matrix[16]);
void Model3_BoneRotationGet(Mat4* out, int id, int bone);
void Model3_BoneVectorGet(Quat* out, int id, int bone);
