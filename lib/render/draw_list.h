// The renderer's draw lists: every material of every drawable character object sorted into an opaque
// and a transparent list (the latter far to near), the per-frame culling of character objects, and the
// frame's 3D steps before the passes. Leans on the renderer's record (render_frame.h), the character
// objects (chara.h), the model table and its render records (model3.h) and the camera.
#pragma once

struct CHARA_OBJECT;

// In the table, in use, visible, with a model id of 0 or more and not hidden this frame.
bool Render_ObjectDrawable(const CHARA_OBJECT* obj);
// Hidden-this-frame of every object: the movie rule and the screen cull.
void Render_CharaCull();
// Rebuilds both lists from the drawable objects and sorts the transparent one far to near.
void Render_ListBuild();
// Appends the materials of `model` placed by object `object` to the lists.
void Render_ListAdd(int object, int model);
