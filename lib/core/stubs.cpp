// Do-nothing entry points of modules not written yet (see stubs.h).
#include "lib/core/stubs.h"

void Music_Init() {}
void Music_Shutdown() {}
void Sound_Init() {}
void Sound_End() {}
bool Media_VideoPlaying() { return false; }
void Media_WindowMove(int, int, int, int) {}
bool Media_Looping() { return false; }
void Media_Restart() {}
void Media_Stop() {}

int AVI_CaptureRateGet() { return 30; }
bool AVI_CaptureOpen() { return false; }
void Capture_SettingsDefault() {}
void AVI_FrameCapture() {}

void Font_Create(float) {}
void RenderTex_ReleaseAll() {}
void RenderTex_RestoreAll() {}
void RenderTex_Request(int) {}
void Font_DeviceRelease() {}
void RenderHLSL_ResourcesRelease() {}
void ShadowQuad_Refill() {}
void ToonTexture_Load() {}
void Projection_DeviceDefaultSet(float, float, float, float) {}

void Animation_AdvanceAll() {}
void Model3_RenderPoll() {}
void Model3_LoaderPump() {}
void Obj2_KeyUpdateAll() {}
void Model2_UpdateAll() {}
void Obj3_UpdateAll() {}
void Model3_Update() {}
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
void Model3_ReleaseAll() {}
void Chara_FreeAll() {}
void Map2_Free() {}
void Map3_FreeAll() {}
void Image_FreeAll() {}
