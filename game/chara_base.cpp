// Character record defaults and the operations every character class shares: state change, keyboard
// movement (plain and camera-relative), facing, the nearest foe, the melee hit and input-byte ageing.
// Leans on the world's character list, the library's character objects and matrix builders, and the
// shots module for hit sparks.
#include "game/chara_base.h"

#include <cmath>
#include <cstring>

#include "game/shot.h"
#include "game/world.h"
#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/scene/chara.h"

namespace {
// The conversion the characters have always used; kept so that steps and facings stay as they were.
constexpr float kDegreesPerRadian = 57.32f;
}  // namespace

// Zeroing the data also puts Counter() back to 0. Code that assigns state directly keeps the old
// counter, so it has to call CounterSet(0) itself before a state that counts.
void Chara::Base::SetState(int newState) {
    state = newState;
    std::memset(stateData, 0, sizeof stateData);
}

float Chara::Base::Counter() const {
    float value;
    // The bytes have no float alignment or type, so the value is copied out instead of read
    // through a cast pointer.
    std::memcpy(&value, stateData, sizeof value);
    return value;
}

void Chara::Base::CounterSet(float value) { std::memcpy(stateData, &value, sizeof value); }

void Chara::Base::Reset() {
    active = removalRequest = team = 0;
    index = type = -1;
    // Both pointers are dropped here, not freed.
    object = nullptr;
    model = nullptr;
    maxHp = hp = 1;
    previousPosition = goal = targetPosition = Vec3{0, 0, 0};
    target = -1;
    wantedRotation = currentRotation = Quat{0, 0, 0, 1};
    moveX = moveZ = 0;
    state = 0;
    std::memset(stateData, 0, sizeof stateData);
    std::memset(input, 0, sizeof input);
    attackActive = 0;
    comboCount = 0;
    motionFrame = 0;
    heldWeaponObject = -1;
    weapon = -1;
    objectShared = 0;
}

bool Chara::Base::Move(float speed) {
    if (!object) return false;
    // A byte still at 1 moves nobody until Chara_InputAge has turned it into 2.
    const bool up = input[kInputUp] == 2, right = input[kInputRight] == 2;
    const bool down = input[kInputDown] == 2, left = input[kInputLeft] == 2;
    float angle = 0;
    // Later lines override earlier ones: up with right goes from -179.9 to -90 and ends at -135.
    // Up with down has no line of its own, so down wins with 0.1.
    if (up) angle = -179.9f;
    if (right) angle = -90;
    if (down) angle = 0.1f;
    if (left) angle = 90;
    if (right && up) angle = -135;
    if (right && down) angle = -45;
    if (left && down) angle = 45;
    if (left && up) angle = 135;

    if (!World.actionMode) {
        if (!up && !right && !down && !left) return false;
        // Yaw 0 looks along -z. For right, the angle -90 has a sine near -1, so dx is about +speed
        // and dz about 0.
        float dx = -std::sin(angle / kDegreesPerRadian) * speed, dz = -std::cos(angle / kDegreesPerRadian) * speed;
        moveX = dx;
        moveZ = dz;
        object->position.x += dx;
        object->position.z += dz;
        object->angles.x = angle;
        return true;
    }

    float side = 0, forward = 0;
    if (right) side = 1;
    if (left) side = -1;
    if (up) forward = 1;
    if (down) forward = -1;
    // In this branch the pair holds bare directions of -1, 0 or 1, not the step length, and it is
    // zeroed when no direction is held.
    moveX = side;
    moveZ = forward;
    if (side == 0 && forward == 0) return false;
    const bool isPlayer = index >= 0 && index == World.playerIndex;
    Mat4 world;
    const Vec3 origin{0, 0, 0}, unit{1, 1, 1};
    if (isPlayer) Matrix_World(&world, &origin, World.cameraYaw, World.cameraPitch, 0, &unit);
    else Matrix_World(&world, &origin, 0, 0, 0, &unit);
    Vec3 step{side, 0, forward};
    Vec3_Transform(&step, &step, &world);
    // Side 1 with forward 1 becomes about 0.71 each, so a diagonal is no faster than a straight
    // step.
    Vec3_Normalize(&step);
    object->position.x += step.x * speed;
    object->position.z += step.z * speed;
    // The player's yaw changes only while the right mouse button is held; other characters turn
    // with the step.
    if (!isPlayer) object->angles.x = angle;
    else if (ZQ.MouseRight) object->angles.x = World.cameraYaw + angle;
    return true;
}

void Chara::Base::FacingDir(float* dx, float* dz) const {
    float yaw = object ? object->angles.x : 0;
    if (dx) *dx = -std::sin(yaw / kDegreesPerRadian);
    if (dz) *dz = -std::cos(yaw / kDegreesPerRadian);
}

int Chara::Base::NearestFoe() {
    if (!object) return -1;
    // The result is a place in World.characters, or -1 when no living foe is found. The strict
    // comparison below keeps the earlier of two equally near foes.
    int best = -1;
    float bestDistance = 9999.9f;
    for (size_t i = 0; i < World.characters.size(); ++i) {
        Chara::Base* c = World.characters[i];
        if (!c || c == this || !c->active || c->hp <= 0 || c->team == team || !c->object) continue;
        float dx = c->object->position.x - object->position.x, dz = c->object->position.z - object->position.z;
        float d = std::sqrt(dx * dx + dz * dz);
        if (d < bestDistance) {
            bestDistance = d;
            best = (int)i;
        }
    }
    return best;
}

Chara::Base* Chara::Base::Target() { return target < 0 ? nullptr : World_CharaGet(target); }

void Chara::Base::FaceTarget() {
    if (target < 0 || !object) return;
    float a = std::atan2(targetPosition.z - object->position.z, targetPosition.x - object->position.x);
    // The angle now runs from 0 to about 6.28 and is cut into eight sectors 0.785 wide. A target
    // straight along +x gives 0 and yaw -90, which FacingDir turns back into +x. On a shared edge
    // the later line wins.
    if (a < 0) a += 6.28f;
    float yaw = object->angles.x;
    if (a <= 0.3925f || a >= 5.8875f) yaw = -90;
    if (a >= 0.3925f && a <= 1.1775f) yaw = -135;
    if (a >= 1.1775f && a <= 1.9625f) yaw = -179.9f;
    if (a >= 1.9625f && a <= 2.7475f) yaw = 135;
    if (a >= 2.7475f && a <= 3.5325f) yaw = 90;
    if (a >= 3.5325f && a <= 4.3175f) yaw = 45;
    if (a >= 4.3175f && a <= 5.1025f) yaw = 0;
    if (a >= 5.1025f && a <= 5.8875f) yaw = -45;
    object->angles.x = yaw;
}

void Chara::Base::MeleeHit() {
    if (!attackActive || !object) return;
    for (Chara::Base* c : World.characters) {
        if (!c || c == this || !c->active || c->hp <= 0 || c->team == team || !c->object) continue;
        const Vec3& own = object->position;
        const Vec3& its = c->object->position;
        // The reach is measured from a point three moves ahead. With a move of (0, -1) from the
        // origin that point is (0, -3): a foe at z -16 is 13 away and is hit, one at z -17 is 14
        // away and is not.
        if (!(std::fabs(own.z + moveZ * 3 - its.z) + std::fabs(own.x + moveX * 3 - its.x) < 14 &&
              std::fabs(own.y - its.y) < 3))
            continue;
        attackActive = 0;
        Game_SePlay(1, 0);
        float yaw = object->angles.x + 180;
        if (yaw >= 360) yaw -= 360;
        c->object->angles.x = yaw;
        float sx = ZQ.RandomFloat(4) - 2;
        float sy = ZQ.RandomFloat(4) + 9;
        float sz = ZQ.RandomFloat(4) - 2;
        Game_EffectSpawn(0, 1.0f, Vec3{its.x + sx, its.y + sy, its.z + sz});
        c->hp -= 1;
        if (c->hp < 1) c->OnDown();
        else c->OnDamage();
        c->moveX = moveX * 1.2f;
        c->moveZ = moveZ * 1.2f;
        if (c->model) c->model->frame = 0;
        // Frame and motionFrame restart together; an old, higher motionFrame would make the new
        // motion look wrapped at once.
        c->motionFrame = 0;
        return;
    }
}

void Chara_InputAge(Chara::Base* c) {
    if (!c || !c->active) return;
    // Code that tests for a fresh press, value 1, has to run before this.
    for (auto& b : c->input) {
        if (b == 1) b = 2;
        else if (b == 3) b = 0;
    }
}
