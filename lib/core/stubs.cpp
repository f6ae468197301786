// Do-nothing entry points of modules not written yet (see stubs.h).
#include "lib/core/stubs.h"

void RenderHLSL_ResourcesRelease() {}
void ShadowQuad_Refill() {}
void ToonTexture_Load() {}

void Obj2_KeyUpdateAll() {}
void Model2_UpdateAll() {}
void Obj3_UpdateAll() {}
void Obj2_DeleteMarked() {}
void MovieData_PlayStateSet(int) {}
void CurvedSurface_TablesBuild() {}
void CurvedSurface_TablesFree() {}

void MapData_FreeAll() {}
void Layout_FreeAll() {}
void EffectData_FreeAll() {}
void EffectInstance_FreeAll() {}
void Obj2_FreeAll() {}
void Model2_FreeAll() {}
void Map2_Free() {}
void Map3_FreeAll() {}

void Model2_DrawAll() {}
void Obj2_DrawAll() {}
int MovieData_PlayStateGet() { return 0; }
int MovieData_ActiveGet() { return 0; }
void MovieData_ImageTracksDraw() {}
int MovieData_TrackCount() { return 0; }
const char* MovieData_MessageTrackText(int) { return nullptr; }
void Effect_Draw2D() {}
void Particle_DrawAll() {}

void Movie_FrameProcess() {}
void Obj2_AnimationStep() {}
void Model2_AnimationStep() {}
void Effect_InstanceAdvance(float) {}
void Particle_Update(float) {}
void Obj3_AnimationStep() {}
void Effect_ModelPlace() {}
void Obj3_PartsDraw() {}
