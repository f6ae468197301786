// What the modelling sub-mode adds to the current model from outside: the shape models of the data
// folder's "System\プリミティブ", whole ZQP files with their groups and textures, and the faces placed
// corner by corner with free creation. Leans on the modelling operations' appends and room check, the
// model loader and the model's textures.
#pragma once

// Adds the shape "%s.ZQP" of the shape folder around the focused view's centre; records "%s ( モデリング )".
// False when the shape does not load or does not fit.
bool Model3Edit_Modeling_AddPrimitive(const char* name);
// Appends a ZQP file's vertices, polygons, groups and textures (no undo step: the caller records it).
// False when it does not load or would pass a maximum.
bool Model3Edit_Modeling_AddFile(const char* path);
// The face of the placed corners and the live one (free creation).
void Model3Edit_Modeling_FreeCreateStep();
// Keeps the live corner under the mouse in a Front, Top or Side view (the frame's step).
void Model3Edit_Modeling_FreeCornerTrack();
