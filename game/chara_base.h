// The character record the world, the shots and the camera read, with the six behaviour operations
// each character class overrides. The classes themselves and the shared movement helpers are not
// written yet: the base answers every operation with "nothing".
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

    virtual ~Base() = default;
    virtual void Init() {}
    virtual void OnDamage() {}
    virtual void OnDown() {}
    virtual bool IsGuarding() { return false; }
    virtual bool CanTriggerEvents() { return false; }
    virtual void Think() {}

    // Back to the defaults; the class stays.
    void Reset();
    int NearestFoe();
};

// The classes by character type; until they are written each behaves as the base.
struct Hero : Base {};
struct Heroine : Base { int32_t extra[3] = {2, 5, 0}; };
struct Butler : Base { int32_t extra[3] = {}; };
struct Soldier : Base {};
struct Mantis : Base {};
struct Lizard : Base { int32_t extra[3] = {}; };
struct Minotaur : Base {};
struct Boss : Base {};
struct Npc : Base {};

}  // namespace Chara

enum { kInputUp, kInputRight, kInputDown, kInputLeft, kInputX, kInputZ, kInputLeftButton, kInputRightButton };

// Pressed becomes held and released becomes idle; nothing for a null or inactive character.
void Chara_InputAge(Chara::Base* c);
