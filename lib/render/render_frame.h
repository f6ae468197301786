// The frame renderer: the frame itself (`Render_Frame`) over the renderer's record and its draw lists
// (lib/draw/render_state), and the state setters of the frame's passes.
#pragma once
#include "lib/draw/blend.h"
#include "lib/draw/render_state.h"
#include "platform/gfxx/math.h"

// ---- public functions ----
void Render_Frame();
// Empties both lists; counts and capacities 0.
void Render_ListReset();

// The device world transform from the world-matrix builder (angles in degrees).
void World_TransformSet(float x, float y, float z, float angleA, float angleB, float angleC, float scaleX, float scaleY,
                        float scaleZ);
// Default states before the 3D passes: linear wrapped sampling, texture x diffuse, depth test, normalised
// normals, alpha blending, alpha test off (greater-or-equal 1), Gouraud, solid.
void RenderState_Default();

// While 0 the 3D passes draw nothing (a device reset sets 1).
void Draw3D_Set(int on);
int Draw3D_Get();
// Models and polygons put into the lists in the last frame.
int DrawModelCount_Get();
int DrawPolyCount_Get();

// Everything of this module back to its state after static initialisation (tests).
void Render_TestReset();
