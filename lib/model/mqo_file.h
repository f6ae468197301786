// Metasequoia MQO import (the text form): materials become groups with colour and texture, every
// object's vertices are added (scaled by 0.1, z negated) and faces of 2, 3 or 4 corners become polygons
// with their texture coordinates. Leans on the model table (model3.h), normals (skinning.h) and the
// texture loader (model_texture.h).
#pragma once
#include <cstddef>

// Skips spaces and tabs and copies one token into `out` (at most outSize - 1 bytes): a text in double
// quotes (without them) or a word, which takes everything up to the matching ")" once it holds a "(".
// The position after the token, or null when the token ends the line.
const char* MQO_Token(const char* text, char* out, size_t outSize);

// 1 when the file was read into model `id`; 0 when it cannot be opened or is malformed.
int Model3_ImportMQO(int id, const char* path);
bool Model3_ReaderMQO(int id, const char* path, int version);
