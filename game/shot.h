// Shots (sparks, bullets, rays, flames, fire effects, vacuum blades) and the weapon items lying in a
// stage or carried by the action-mode player: the world's shot list, each kind's motion, hits on the
// map and on the other team, drawing, and weapon spawning, pick-up and firing.
#pragma once
#include <cstdint>

#include "platform/gfxx/math.h"

namespace Chara {
struct Base;
}
struct CHARA_SHOT_ORDER;
struct CHARA_OBJECT;

enum { kShotSpark = 0, kShotRay = 1, kShotBullet = 2, kShotFire = 3, kShotFlame = 4, kShotVacuumBlade = 6 };

struct SHOT {
    int32_t index = 0;        // list index when created
    int16_t kind = 0;
    Vec3 position{0, 0, 0};
    Vec3 angles{0, 0, 0};     // the shooter's object angles at launch, yaw first
    float age = 0;
    float life = 0;           // -1 endless; removed at 0
    int32_t owner = -1;       // character list index, -1 none
    uint8_t canHit = 0;
    uint8_t moving = 1;
    Vec3 velocity{0, 0, 0};
    float launchYaw = 0;
    int32_t link = -1;        // fire-effect shot a flame carries
    int32_t object = -1;      // character object id, -1 none
    Vec3 tail{0, 0, 0};
    Vec3 head{0, 0, 0};
};

struct WEAPON_ITEM {
    uint8_t used = 0;
    CHARA_OBJECT* object = nullptr;
    int32_t objectId = -1;
    int32_t type = 0;         // 0 pistol, 1..3 machine guns
    int32_t ammoMax = 0;
    int32_t ammo = 0;
    int32_t holder = -1;      // character list index, -1 lying on the ground
};

int Shot_Add(int kind, float life);           // the new shot's index
SHOT* Shot_Get(int index);                     // null out of range
int Shot_Count();
// After every character object was released: the shots keep living but let go of their objects, whose
// ids the next objects reuse (a shot dying later must not release someone else's object).
void Shot_ObjectsForget();
void Shot_PositionSet(int index, Vec3 position);
void Shot_AnglesSet(int index, Vec3 angles);
void Shot_CanHitSet(int index, int value);
void Shot_OwnerSet(int index, int owner);
void Shot_LinkSet(int index, int link);

void Shot_UpdateAll();
void Shot_DrawAll();
int Game_EffectSpawn(int kind, float life, Vec3 position);   // shot index
int Game_WeaponSpawn(int type, Vec3 position);               // weapon index
void Game_WeaponRemove(int index);
void Game_WeaponClearAll();

// The action-mode player's weapon for one update: carrying on the hand bone, firing on the left
// button, the end of a shot's motion, and pick-up on a right-button press (`talkBlocked`: a talk line
// is shown or this press started one).
void Weapon_PlayerUpdate(Chara::Base* player, bool talkBlocked);
void Weapon_PlayerCarry(Chara::Base* player);   // the held weapon on the hand bone
void Weapon_PlayerFire(Chara::Base* player);    // the left button
void Weapon_PlayerShotEnd(Chara::Base* player); // the end of the firing motion
// A bullet of the player along the camera's yaw and pitch: the shot's index.
int Weapon_PlayerBulletFire(Chara::Base* player);
// The pick-up of the nearest lying weapon within reach; true when one was taken.
bool Weapon_PlayerPickUp(Chara::Base* player);

// A shot a character ordered (with its linked effect, when it asks for one): the shot's index.
int Shot_FromOrder(const CHARA_SHOT_ORDER& order);
// Makes the characters' shots, the armed player's firing, shot end and weapon carrying go through
// this module.
void Shot_CharaHooksInstall();
