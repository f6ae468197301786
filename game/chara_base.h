// The character record the world, the shots and the camera read, with the six behaviour operations
// each character class overrides, and the operations every class shares: state change, defaults,
// keyboard-style movement, facing, target search, the melee hit and input-byte ageing.
// Leans on the world's character list, the library's character objects and motions.
#pragma once
#include <cstdint>

#include "platform/gfxx/math.h"

struct CHARA_OBJECT;
struct Model3;

namespace Chara {

struct Base {
    uint8_t active = 0;
    uint8_t removalRequest = 0;
    uint8_t team = 0;
    int32_t index = -1;
    int32_t type = -1;
    CHARA_OBJECT* object = nullptr;
    Model3* model = nullptr;
    int32_t maxHp = 1, hp = 1;
    Vec3 previousPosition{0, 0, 0};
    Vec3 goal{0, 0, 0};
    int32_t target = -1;
    Vec3 targetPosition{0, 0, 0};
    Quat wantedRotation{0, 0, 0, 1};
    Quat currentRotation{0, 0, 0, 1};
    float moveX = 0, moveZ = 0;
    int32_t state = 0;
    uint8_t stateData[36] = {};
    // Up/W, Right/D, Down/S, Left/A, X, Z, left button, right button:
    // 0 idle, 1 pressed this update, 2 held, 3 released this update.
    uint8_t input[8] = {};
    uint8_t attackActive = 0;
    int32_t comboCount = 0;
    int32_t motionFrame = 0;
    int32_t heldWeaponObject = -1;
    int32_t weapon = -1;
    // The character object and its model belong to a map's placed object ("ENEMY"): the map frees them.
    uint8_t objectShared = 0;

    virtual ~Base() = default;
    virtual void Init() {}
    virtual void OnDamage() {}
    virtual void OnDown() {}
    virtual bool IsGuarding() { return false; }
    virtual bool CanTriggerEvents() { return false; }
    virtual void Think() {}

    // New state with its data cleared.
    void SetState(int newState);
    // Back to the defaults; the class and its own fields stay.
    void Reset();
    // One step along the held direction bytes; false when none is held.
    bool Move(float speed);
    void FacingDir(float* dx, float* dz) const;
    int NearestFoe();
    Base* Target();
    void FaceTarget();
    void MeleeHit();

    // The first value of the state data: the counter most states keep.
    float Counter() const;
    void CounterSet(float value);
};

}  // namespace Chara

enum { kInputUp, kInputRight, kInputDown, kInputLeft, kInputX, kInputZ, kInputLeftButton, kInputRightButton };

// Pressed becomes held and released becomes idle; nothing for a null or inactive character.
void Chara_InputAge(Chara::Base* c);

// The classes by character type.
#include "game/chara_classes.h"
