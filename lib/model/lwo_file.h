// LightWave LWOB import and export: points, surfaces and polygons of an IFF "FORM"/"LWOB" file (big-
// endian) to and from a model, one group per surface and one colour per polygon. Leans on the model
// table (model3.h), normals (skinning.h) and binary_io.h (file read and the atomic save).
#pragma once

// 1 when the points, surface names and polygons were read into model `id`; 0 when the file cannot be
// opened, is not an LWOB object, lacks one of those chunks or is malformed.
int Model3_ImportLWO(int id, const char* path);
// 1 when written; 0 when the file cannot be written or the model has more vertices than 16-bit indices
// can address.
int Model3_ExportLWO(int id, const char* path);
bool Model3_ReaderLWO(int id, const char* path, int version);
