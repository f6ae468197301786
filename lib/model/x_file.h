// DirectX .x import and export of models: a .x mesh with its materials and texture names becomes a
// Model3 (one group per material, one triangle per face); a model's polygons are written as one
// triangulated, single-material mesh in the binary .x form. Leans on the .x reader and writer of
// platform/gfxx (xfile.h), the model table and the model textures.
#pragma once

// The device kit's E_FAIL, which the import gives when the file cannot be loaded.
inline constexpr int kXImportLoadFailed = (int)0x80004005u;

// 1 on success; kXImportLoadFailed when the file cannot be read or is damaged (the model untouched);
// -1 when the model does not exist.
int Model3_ImportX(int id, const char* path);
// 1 when written; -1 when the model does not exist, a corner names a vertex it does not have, or the
// triangles need more than 65535 vertices (nothing written); 0 when the file could not be written.
int Model3_ExportX(int id, const char* path);
// The model load's reader for the extension "x".
bool Model3_XRead(int id, const char* path, int version);
