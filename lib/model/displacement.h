// Displacement copy: render kind 8 draws a subdivided, vertex-merged copy of the model whose vertices are
// pushed along their face normal by the brightness of a displacement texture. Leans on the model table
// (model3.h), subdivision (mesh_ops.h), vertex merging and normals (skinning.h), the model's textures in
// its render record and the renderer's per-model table of displacement copies.
#pragma once

inline constexpr int kDisplacementTable = 1;   // index of DisplacementSource among the renderer's model tables

// Builds the displaced copy of model `id`; false (after a log line) when the displacement texture slot of
// group 0 holds no texture. The copy made before the texture test stays until the next free.
bool Model3Draw_BuildDisplacement(int id);
// Releases the copy of model `id` and clears its entry.
void Model3Draw_FreeDisplacement(int id);
// The model id of the copy of `id`, or -1.
int Model3Draw_DisplacementCopy(int id);
