// The entry points that start-up, the main loop, present and the teardown call in the other modules,
// gathered in one header (each module's own header declares them; a few are declared here).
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
#include "lib/render/hlsl.h"
#include "lib/render/passes.h"
#include "lib/render/render_frame.h"
#include "lib/render/render_target.h"
#include "lib/render/text.h"

// scene content (written: their headers)
#include "lib/scene/animation.h"
#include "lib/scene/chara.h"
#include "lib/scene/model2.h"
#include "lib/scene/movie.h"
#include "lib/scene/obj2.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "lib/scene/particle.h"
#include "lib/model/draw_data.h"
#include "lib/model/model_draw.h"
#include "lib/model/npatch.h"

// bones, motions, skinning and the displaced copy (written: their headers)
#include "lib/model/displacement.h"
#include "lib/model/motion.h"
#include "lib/model/skinning.h"

// composite objects, tile map, layouts (written: their headers)
#include "lib/model/obj3.h"
#include "lib/model/obj3_draw.h"
#include "lib/scene/layout.h"
#include "lib/scene/map2.h"

// renderer
void Projection_DeviceDefaultSet(float fovY, float aspect, float zNear, float zFar);

// models and scene content
void Model3_RenderPoll();          // main loop: mark finished background loads ready
void Model3_LoaderPump();
GfxTexture* Texture_Load(const char* path);   // lib/core/texture_file.h
// the model load's finishing steps (bones, skinning and normals)
struct Model3;
bool Model3_BonePositionsStore(Model3* model);

// teardown of the pools, in the order the teardown frees them
// (3D maps and map sets: lib/scene/map3.h, lib/scene/mapdata.h)
void Model3_ReleaseAll();

// scene content drawn by the 2D overlay pass, in its order

// per-update clocks of the scene content (animation step), in its order
// library-wide tables made by start-up
void LibTables_Make();
void LibTables_Free();
