// Shots, sparks and weapon items. Not written yet: the entry points do nothing.
#pragma once
#include <cstdint>

#include "platform/gfxx/math.h"

struct SHOT {
    uint8_t used = 0;
    int32_t kind = 0;
    float life = 0;
    Vec3 position{0, 0, 0};
};

struct WEAPON_ITEM {
    uint8_t used = 0;
    int32_t type = 0;
    Vec3 position{0, 0, 0};
};

void Shot_UpdateAll();
void Shot_DrawAll();
int Game_EffectSpawn(int kind, float life, Vec3 position);   // shot index, -1 none
int Game_WeaponSpawn(int type, Vec3 position);               // weapon index, -1 none
void Game_WeaponRemove(int index);
void Game_WeaponClearAll();
