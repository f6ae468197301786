// Entry points that start-up, the main loop, present and the teardown call in modules written later.
// Until a module exists its entry points live in stubs.cpp and do nothing; writing the module moves
// them out of there.
#pragma once
#include "lib/core/library.h"
#include "lib/core/shell.h"

// sound, media, music and capture (written: their headers)
#include "lib/core/capture.h"
#include "lib/core/media.h"
#include "lib/core/music.h"
#include "lib/core/sound.h"

// renderer
void Render_Frame();
void Screen_BrightnessSet(float level);
void Font_Create(float size);
void Font_DeviceRelease();
void RenderHLSL_ResourcesRelease();
void Draw3D_Set(int on);
void ShadowQuad_Refill();
void ToonTexture_Load();
void Projection_DeviceDefaultSet(float fovY, float aspect, float zNear, float zFar);

// models and scene content
void Animation_AdvanceAll();
void Model3_RenderPoll();          // main loop: mark finished background loads ready
void Model3_LoaderPump();
void Obj2_KeyUpdateAll();
void Model2_UpdateAll();
void Obj3_UpdateAll();
void Model3_Update();
void Obj2_DeleteMarked();
void MovieData_PlayStateSet(int state);
void CurvedSurface_TablesBuild();
void CurvedSurface_TablesFree();
GfxTexture* Texture_Load(const char* path);   // lib/core/texture_file.h
// the model load's finishing steps (bones, skinning and normals)
struct Model3;
bool Model3_BoneRestMatrices(Model3* model, int id);
bool Model3_BonePositionsStore(Model3* model);
void Model3_NormalCalc(Model3* model);
bool Model3_MotionChange(Model3* model, int motion, float seconds);

// teardown of the pools, in the order the teardown frees them
void MapData_FreeAll();
void Layout_FreeAll();
void EffectData_FreeAll();
void EffectInstance_FreeAll();
void Obj2_FreeAll();
void Model2_FreeAll();
void Model3_ReleaseAll();
void Chara_FreeAll();
void Map2_Free();
void Map3_FreeAll();
void Image_FreeAll();

// library-wide tables made by start-up
void LibTables_Make();
void LibTables_Free();

