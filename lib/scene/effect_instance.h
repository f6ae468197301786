// Effect instances: playing copies of effects (which effect, where, at which frame, the key pair in
// force per part), their per-update clock, key search and interpolation, and the two drawers the
// renderer calls: the model parts placed on their character objects and the 2D image parts. Leans on
// nothing but the standard library.
#pragma once
#include <cstdint>
#include <vector>

#include "lib/core/pool_handle.h"

// ---- types ----
struct EFFECT_PART_STATE {
    int32_t key;
    int32_t nextKey;
    float blend;
    int32_t emitCounter;
    int32_t chara;     // character object showing a model part, -1 when the part has none
};

enum { EFFECT_MODE_SCREEN = 0, EFFECT_MODE_WORLD = 1 };

struct EFFECT_INSTANCE {
    uint8_t active;
    int32_t reserved;
    int32_t effect;
    int32_t frame;
    float fraction;
    int32_t mode;
    float position[3];
    float rotation[3];
    std::vector<EFFECT_PART_STATE> parts;
    uint32_t generation;   // of the handle that names this instance; 0 once cleared
};

// ---- public functions ----
int Effect_InstanceCreate(int mode);
void Effect_InstancePartsInit(int index);
EFFECT_INSTANCE* Effect_InstanceGet(int index);
// Handles of instances: removing an instance renumbers the later ones, so a handle is found again by its
// generation; -1 (or null) once the instance was cleared or removed.
POOL_HANDLE Effect_InstanceHandle(int index);
int Effect_InstanceFind(POOL_HANDLE handle);
EFFECT_INSTANCE* Effect_InstanceResolve(POOL_HANDLE handle);
// Instances that are active (the pool keeps cleared ones until it is emptied).
int Effect_InstanceActiveCount();
int Effect_InstanceCount();
void Effect_InstanceClear(EFFECT_INSTANCE* instance);
void Effect_InstanceClearAll();
void Effect_InstanceRemove(int index);
void Effect_InstanceAdvance(float step);
void Effect_InstanceKeySearch(EFFECT_INSTANCE* instance);
void Effect_PartInterpolate(int effect, int part, int key, float blend);

// Renderer: model and billboard parts onto their character objects (before the 3D passes), and the
// image and 2D-object parts of every playing instance (2D overlay pass).
void Effect_ModelPlace();
void Effect_Draw2D();

// Teardown: every instance and every particle.
void EffectInstance_FreeAll();
