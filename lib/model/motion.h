// Bones, motions and blending: the rest matrices from the bone hierarchy, the key search and Catmull-Rom
// key interpolation of the current frame, the per-bone pose matrices that the skinning consumes, motion
// changes with a timed blend from the last shown pose, own motions of single bones (the game's build),
// and the per-frame model update that ties them together. Leans on the model table and its render
// records (model3.h), the matrix and quaternion helpers (lib/core/camera.h) and the skinning (skinning.h).
#pragma once
#include "lib/model/model3.h"

// ---- motion changes ----
// Motion n from frame 0, blended from the current pose over `seconds` (0 or less: unblended). False for
// an index outside the motion list, or for the current motion again while a blend is on.
bool Model3_MotionChange(Model3* model, int n, float seconds);
bool Model3_MotionSet(Model3* model, int n);
// The motion named `name` (byte for byte; the last of equal names). False when no motion has the name.
bool Model3_MotionChangeByName(Model3* model, const char* name, float seconds);
bool Model3_MotionSetByName(Model3* model, const char* name);

// ---- pose ----
// Key index and factor of every bone and every group track for the current frame.
void Model3_MotionFrameApply(Model3* model);
// Key position, rotation and scale of one bone at key `key` + `t`, and its animated position; the
// parent must have been interpolated first and the rest matrices built.
void Model3_BoneKeyInterpolate(Model3* model, int bone, int key, float t);
bool Model3_BoneRestMatrices(Model3* model, int id);
// The whole pose of the current frame into the render record of `id`; false while `animate` is 0.
bool Model3_SkinPrepare(Model3* model, int id);
// Translations of the rest and animated matrices; (0,0,0) for an id or bone without a pose entry.
Vec3 Model3_BoneRestPositionGet(int id, int bone);
Vec3 Model3_BonePositionGet(int id, int bone);

// ---- per update ----
// The blend factor's step for one whole frame advanced (the animation step calls it per frame).
void Model3_BlendAdvance(int id);
// One update of every bone's own frame (the game's build plays them; the animation step calls it).
void Model3_BoneOwnFrameAdvance(Model3* model);
// The per-frame update: character matrices, draw-data builds, poses, blends and skinning of every ready
// model, then bone attachments.
void Model3_Update();
// The characters (a layer above) move their matrices before the models' update and attach to the bones
// after it: start-up installs both.
void Model3_UpdateCallsSet(void (*before)(), void (*after)());
