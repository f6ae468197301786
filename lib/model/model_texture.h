// Model textures and texture coordinates: loading a slot's texture, setting it for drawing, painting into
// it, the shared table of texture pixel copies the studio's image views read, the group UV projection,
// UV unsharing, the model colour setter and the polygon and vertex limits.
#pragma once
#include <cstdint>

struct Model3;

// The record whose pixels the shared table holds.
extern Model3* TexturePixelsModel;

void Model3_TextureLoad(int id, int slot, const char* path);
bool Model3_TextureSet(Model3* model, int slot);
void Model3_TexturePaint(Model3* model, int slot, int size, float u, float v, int red, int green, int blue);
void Model3_TexturePixelsRead(int id);
// Pixel `index` of block `table` (alpha << 24 | blue << 16 | green << 8 | red); 0 when the block is absent
// or the index lies outside it.
uint32_t TexturePixelGet(int table, int index);
uint32_t TexturePixelGet2(int table, int index);
// Width and height of block `table` as it was filled (0 when absent).
void TexturePixelSizeGet(int table, int* width, int* height);
// Frees every block of the table.
void TexturePixels_Free();

void Model3_GroupUvProject(int id, int group);
bool Model3_UvUnshare(Model3* model);
bool Model3_ColorSet(Model3* model, int red, int green, int blue, int alpha);
void Model3_PolygonMaxSet(int n);
