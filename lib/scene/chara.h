// Character objects: one placed Model3 each (position, rotation by angles or quaternion, scale,
// visibility, collision state, an optional attachment to a bone of another object's model), kept in
// one table of LibData with a companion record per object that holds the world matrix the renderer
// uses. Leans on the model table (model3.h) and the library's matrix builders (camera.h).
#pragma once
#include <cstdint>

#include "platform/gfxx/math.h"

// ---- types ----
struct CHARA_OBJECT {
    int32_t movieFlag;        // 1: made for a movie (others are hidden while a movie plays)
    int32_t ownFrameFlag;     // 1: the model plays its motion from ownFrame (effect model parts)
    uint8_t inUse;
    int32_t id;
    int32_t model;            // Model3 id, -1 none
    uint8_t visible;
    uint8_t screenCull;       // hide in frames where the position projects off the screen
    uint8_t hiddenThisFrame;  // set by the renderer every frame
    Vec3 position;
    Vec3 angles;              // degrees (angle mode)
    Quat quaternion;          // quaternion mode
    Vec3 scale;
    Vec3 previousPosition;
    int32_t ownFrame;
    Vec3 pushOffset;
    uint8_t hit;
    int32_t floorPolygon;
    int32_t wallPolygon;
    uint8_t slide;
    uint8_t collisionOn;
    int32_t parentObject;     // -1 none
    int32_t parentBone;

    CHARA_OBJECT() { Chara_ResetFields(); }
    virtual ~CHARA_OBJECT() = default;
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    void Chara_ResetFields();
};

struct CHARA_RENDER {
    uint8_t rotationMode;     // 0 angles, 1 quaternion
    Mat4 world;

    CHARA_RENDER();
    void Clear() { rotationMode = 0; }
};

struct MODEL3_DRAW_OBJECT;

// ---- public functions ----
int Chara_Create();
void Chara_Release(int id);
void Chara_ReleaseAll();
CHARA_OBJECT* Chara_Get(int id);       // null for id < 0 or id >= count; released objects are returned too
CHARA_RENDER* CharaRender_Get(int id);
// The fields of object `id` the model drawing reads and steps; false for an id outside the table (the
// lookup start-up installs for it).
bool Chara_DrawObjectGet(int id, MODEL3_DRAW_OBJECT* out);
int Chara_Count();
int Chara_UsedCount();
// Every field back to its default (the object's table slot is kept).
void Chara_Reset(CHARA_OBJECT* obj);

// Setters: false for a null object. The rotation setters also switch the object's rotation mode.
bool Chara_PositionSet(CHARA_OBJECT* obj, const Vec3& position);
bool Chara_RotationSet(CHARA_OBJECT* obj, const Vec3& degrees);
bool Chara_QuaternionSet(CHARA_OBJECT* obj, const Quat& rotation);   // stored as given, not normalised
bool Chara_ScaleSet(CHARA_OBJECT* obj, const Vec3& scale);
bool Chara_VisibleSet(CHARA_OBJECT* obj, uint8_t visible);

// The world matrix from position, rotation and scale; nothing for an invalid id.
void Chara_MatrixUpdate(int id);
// The world matrix of an object attached to a bone of its parent object's model.
void Chara_BoneAttach(int id);
// Matrix updates for every object, and bone attachments for every object (the model update runs the
// first before and the second after animating the models).
void Chara_MatrixUpdateAll();
void Chara_BoneAttachAll();

// Deletes every object and companion (teardown and tests).
void Chara_FreeAll();
