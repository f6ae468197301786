// MX import and export: a model file of fixed-size little-endian records (32-byte header, 60-byte
// object records, 168-byte quad records, 16-byte texture names); every quad is one 4-corner polygon
// with its own corners. Leans on the model table (model3.h), skinning.h (vertex merge), the texture
// loader (model_texture.h), the image pool (texture sizes on export) and binary_io.h.
#pragma once

// 1 when read into model `id`; 0 when the file cannot be opened or its sections do not fit the file.
int Model3_ImportMX(int id, const char* path);
// 1 when written; 0 when the file cannot be written or a texture name does not fit its 15 characters.
int Model3_ExportMX(int id, const char* path);
bool Model3_ReaderMX(int id, const char* path, int version);
