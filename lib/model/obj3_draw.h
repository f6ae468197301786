// The composite objects' part draw: one part model of a composite object with all of its groups, its
// fixed textures taken from the object's own part texture table, and the fixed-function composite pass
// that places every used part. Leans on obj3.h, the model table and draw data, the renderer's record.
#pragma once
#include "lib/draw/render_state.h"

struct Model3;

// Draws part p of composite object n (its model `model`); the caller has set the world transform.
// Object -1 draws the model whose id is given as `p` with its own texture list.
void Model3_DrawPartMaterial(RENDERER* renderer, int n, int p, Model3* model);
// The part's world matrix: in the studio the animated part matrix alone, in the game that matrix
// times the object's own placement.
bool Obj3_PartWorldGet(int n, int p, Mat4* out);
// Every used part (1 ..) of every composite object in use, with solid fill and lighting on.
void Obj3_PartsDraw();
