// Collision: one step that pushes character objects apart, out of a 3D map's box and circle walls and
// placed obstacles, onto or off its background model and into its movement range; and the segment tests
// the game uses for shots and the camera. Leans on character objects (chara.h), 3D maps (map3.h) and
// the model table (model3.h). Main thread only: the current triangle is library-wide state.
#pragma once
#include "lib/scene/map3.h"

// One collision step of every character object with collision on against `map` (nothing for null or
// a map whose collisionOn is 0).
void Chara_MapCollision(MAP3_DATA* map);

// Stores the triangle and its plane as the current triangle, then Collision_SegmentPlane.
bool Collision_SegmentTriangle(const float start[3], const float end[3], const float triangle[3][3], float out[3]);
// The segment against the current plane, then the point against the current triangle.
bool Collision_SegmentPlane(const float start[3], const float end[3], float out[3]);
bool Collision_PointInCurrentTriangle(const float point[3]);
// The 2D segment (x0, y0)-(x1, y1) against the circle at (cx, cy); the hit point in out[2].
bool Collision_CircleSegment(float x0, float y0, float x1, float y1, float cx, float cy, float radius, float out[2]);

// Whether the step finds background polygons through its grid (the default) or by visiting every
// polygon; both give the same results. For comparisons in tests and benchmarks.
void Collision_IndexUse(bool on);
