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

// renderer (written: their headers)
#include "lib/core/image_pool.h"
#include "lib/render/light.h"
#include "lib/render/overlay.h"
#include "lib/render/primitives.h"
#include "lib/render/draw_list.h"
#include "lib/render/passes.h"
#include "lib/render/render_frame.h"
#include "lib/render/render_target.h"
#include "lib/render/text.h"

// scene content (written: their headers)
#include "lib/scene/animation.h"
#include "lib/scene/chara.h"
#include "lib/model/draw_data.h"
#include "lib/model/model_draw.h"

// bones, motions, skinning and the displaced copy (written: their headers)
#include "lib/model/displacement.h"
#include "lib/model/motion.h"
#include "lib/model/skinning.h"

// renderer
void RenderHLSL_ResourcesRelease();
void ShadowQuad_Refill();
void ToonTexture_Load();
void Projection_DeviceDefaultSet(float fovY, float aspect, float zNear, float zFar);

// models and scene content
void Model3_RenderPoll();          // main loop: mark finished background loads ready
void Model3_LoaderPump();
void Obj2_KeyUpdateAll();
void Model2_UpdateAll();
void Obj3_UpdateAll();
void Obj2_DeleteMarked();
void MovieData_PlayStateSet(int state);
void CurvedSurface_TablesBuild();
void CurvedSurface_TablesFree();
GfxTexture* Texture_Load(const char* path);   // lib/core/texture_file.h
// the model load's finishing steps (bones, skinning and normals)
struct Model3;
bool Model3_BonePositionsStore(Model3* model);

// teardown of the pools, in the order the teardown frees them
void MapData_FreeAll();
void Layout_FreeAll();
void EffectData_FreeAll();
void EffectInstance_FreeAll();
void Obj2_FreeAll();
void Model2_FreeAll();
void Model3_ReleaseAll();
void Map2_Free();
void Map3_FreeAll();

// scene content drawn by the 2D overlay pass, in its order
void Model2_DrawAll();
void Obj2_DrawAll();
int MovieData_PlayStateGet();                  // 0 at start, 1 playing, 2 stopped
int MovieData_ActiveGet();                     // 1 once a movie is loaded
void MovieData_ImageTracksDraw();              // the image tracks of the movie, in track order
int MovieData_TrackCount();
const char* MovieData_MessageTrackText(int track);   // the line a message track shows now, else null
void Effect_Draw2D();
void Particle_DrawAll();

// per-update clocks of the scene content (animation step), in its order
void Movie_FrameProcess();
void Obj2_AnimationStep();          // every 2D object's clock with its key search and wrap
void Model2_AnimationStep();        // every 2D bone model slot's clock
void Effect_InstanceAdvance(float frames);
void Particle_Update(float frames);
void Obj3_AnimationStep();          // every composite object's motion clock
// effect instances placed by the frame renderer, and the composite objects' parts
void Effect_ModelPlace();           // places the model parts of playing effects on their character objects
void Obj3_PartsDraw();              // every loaded composite object's parts 1.. (not part 0)

// library-wide tables made by start-up
void LibTables_Make();
void LibTables_Free();

