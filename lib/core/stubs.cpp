// Do-nothing entry points of modules not written yet (see stubs.h).
#include "lib/core/stubs.h"

void Font_Create(float) {}
void RenderTex_ReleaseAll() {}
void RenderTex_RestoreAll() {}
void RenderTex_Request(int) {}
void Font_DeviceRelease() {}
void RenderHLSL_ResourcesRelease() {}
void ShadowQuad_Refill() {}
void ToonTexture_Load() {}

void Animation_AdvanceAll() {}
void Obj2_KeyUpdateAll() {}
void Model2_UpdateAll() {}
void Obj3_UpdateAll() {}
void Obj2_DeleteMarked() {}
void MovieData_PlayStateSet(int) {}
void CurvedSurface_TablesBuild() {}
void CurvedSurface_TablesFree() {}
bool Model3_BoneRestMatrices(Model3*, int) { return true; }
void Model3_NormalCalc(Model3*) {}
bool Model3_MotionChange(Model3*, int, float) { return true; }

void MapData_FreeAll() {}
void Layout_FreeAll() {}
void EffectData_FreeAll() {}
void EffectInstance_FreeAll() {}
void Obj2_FreeAll() {}
void Model2_FreeAll() {}
void Chara_FreeAll() {}
void Map2_Free() {}
void Map3_FreeAll() {}
void Image_FreeAll() {}
