// Shots and weapon items: placeholders that keep the world's lists consistent until the shot
// module is written.
#include "game/shot.h"

#include <cstddef>

#include "game/world.h"

void Shot_UpdateAll() {}
void Shot_DrawAll() {}
int Game_EffectSpawn(int, float, Vec3) { return -1; }
int Game_WeaponSpawn(int, Vec3) { return -1; }
void Game_WeaponRemove(int index) {
    if (index < 0 || index >= (int)World.weapons.size()) return;
    World.weapons[static_cast<std::size_t>(index)].used = 0;
}
void Game_WeaponClearAll() { World.weapons.clear(); }
