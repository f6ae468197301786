// Character record defaults and input-byte ageing; leans on the world's character list for targets.
#include "game/chara_base.h"

#include <cmath>

#include "game/world.h"
#include "lib/scene/chara.h"

void Chara::Base::Reset() {
    active = removalRequest = team = 0;
    index = type = -1;
    object = nullptr;
    model = nullptr;
    maxHp = hp = 1;
    previousPosition = goal = targetPosition = Vec3{0, 0, 0};
    target = -1;
    wantedRotation = currentRotation = Quat{0, 0, 0, 1};
    moveX = moveZ = 0;
    state = 0;
    for (auto& b : stateData) b = 0;
    for (auto& b : input) b = 0;
    attackActive = 0;
    comboCount = 0;
    motionFrame = 0;
    heldWeaponObject = -1;
    weapon = -1;
}

int Chara::Base::NearestFoe() {
    if (!object) return -1;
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

void Chara_InputAge(Chara::Base* c) {
    if (!c || !c->active) return;
    for (auto& b : c->input) {
        if (b == 1) b = 2;
        else if (b == 3) b = 0;
    }
}
