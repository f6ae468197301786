// AutoCAD DXF import: the 3DFACE entities of a DXF text file become 4-corner polygons of a model, each
// with its own four vertices, in one grey flat-shaded group; every other entity and section is passed
// over. Leans on the model table (model3.h) and the normal recomputation (skinning.h).
#pragma once
#include <cstdio>

// Reads the next non-empty line into `line` (at least kDxfLineSize bytes) with every space, tab and
// carriage return removed and a final "\n": 1, or 0 at the end of the file. A line longer than the
// buffer is continued by the next call.
inline constexpr int kDxfLineSize = 256;
int DXF_ReadLine(FILE* file, char* line);

// 1 when the faces were read into model `id`; 0 when the file cannot be opened, holds no "3DFACE", holds
// more faces than a model can, or a face lacks one of its twelve corner coordinates.
int Model3_ImportDXF(int id, const char* path);
// The entry of the model loader's reader table.
bool Model3_ReaderDXF(int id, const char* path, int version);
