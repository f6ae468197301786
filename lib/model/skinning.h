// Skinning on the processor (every vertex follows one bone, or two mixed by a weight), the normals that
// follow it, the normal recomputation of a model and the merge of equal vertices. Leans on the pose in
// the render record (motion.h) and the per-kind draw data, whose buffers the draw-data module refreshes
// from the arrays skinned here.
#pragma once
#include "lib/model/model3.h"

// Deforms model `id` for its current pose. False, doing nothing, without the model, its render data or
// while `animate` is 0.
bool Model3_Skin(Model3* model, int id);
// Face normals, smoothed vertex normals and (in the editing modes and for render kind 8) a rebuilt normal
// list. False only for a null model.
bool Model3_NormalCalc(Model3* model);
bool Model3_NormalModeSet(Model3* model, int mode);
// Stores equal positions, colours and uvs once and points every corner at them; normals are recomputed.
bool Model3_VertexMerge(Model3* model);

// One point skinned with `skin` by the pose of `render`: bone indices at or above `boneCount` are
// repaired to 0; `limitWeight` also limits the weight of an unmixed vertex to 0..1 (as the model's own
// vertices are). The draw data uses it for the vertices of its groups.
Vec3 Model3_SkinPoint(const MODEL3_RENDER* render, int boneCount, MODEL3_VERTEX_SKIN* skin, const Vec3& v,
                      bool limitWeight);
