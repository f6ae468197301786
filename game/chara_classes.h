// The character classes: the two player classes, the people, and the opponents and companions, each
// with its own versions of the six behaviour operations; and the seam through which they ask the
// shots and weapons module for bullets, rays, flames, blades and the armed player's weapon handling.
#pragma once
#include <cstdint>

#include "game/chara_base.h"
#include "platform/gfxx/math.h"

namespace Chara {

struct Hero : Base {
    void OnDamage() override;
    void OnDown() override;
    bool IsGuarding() override;
    bool CanTriggerEvents() override;
    void Think() override;
};

struct Heroine : Base {
    int32_t eyesOpenTexture = 2;
    int32_t eyesClosedTexture = 5;
    int32_t blinkCountdown = 0;
    void OnDamage() override;
    void OnDown() override;
    bool CanTriggerEvents() override;
    void Think() override;
};

// The flight fields of the Butler and the Lizard.
struct Flyer {
    uint8_t rising = 0;
    uint8_t hovering = 0;
    int32_t hoverTimer = 0;
    float hoverPhase = 0;
};

struct Butler : Base, Flyer {
    void Init() override;
    void OnDamage() override;
    void OnDown() override;
    void Think() override;
};

struct Soldier : Base {
    void Init() override;
    void OnDamage() override;
    void OnDown() override;
    void Think() override;
};

struct Mantis : Base {
    void OnDamage() override;
    void OnDown() override;
    void Think() override;
};

struct Lizard : Base, Flyer {
    void Init() override;
    void OnDamage() override;
    void OnDown() override;
    void Think() override;
};

struct Minotaur : Base {
    void Init() override;
    void OnDamage() override;
    void OnDown() override;
    void Think() override;
};

struct Boss : Base {
    void OnDamage() override;
    void OnDown() override;
    void Think() override;
};

struct Npc : Base {
    void OnDamage() override;
    void OnDown() override;
    void Think() override;
};

}  // namespace Chara

// A shot a character asks for: everything the shots module needs to make it.
struct CHARA_SHOT_ORDER {
    int32_t kind = 0;
    float life = 0;
    int32_t owner = -1;         // list index, -1 none
    uint8_t canHit = 0;
    Vec3 position{0, 0, 0};
    Vec3 angles{0, 0, 0};
    Vec3 velocity{0, 0, 0};
    Vec3 tail{0, 0, 0}, head{0, 0, 0};
    int32_t linkedEffect = -1;  // kind of an effect to link at the head (-1 none) and its life
    float linkedLife = 0;
};

// What the characters need from the shots and weapons module. The defaults make shots through
// Game_EffectSpawn and leave the weapon handling out; that module (or a test) installs its own.
struct CHARA_WEAPON_HOOKS {
    int (*shot)(const CHARA_SHOT_ORDER& order);      // shot index, -1 none
    void (*fire)(Chara::Base* c);                     // the armed player's firing on its left button
    void (*shotEnd)(Chara::Base* c);                  // the end of a shot in progress
    void (*pickUpOrTalk)(Chara::Base* c);             // the right-button pick-up or talk
    void (*carry)(Chara::Base* c);                    // the held weapon to the hand bone
    void (*npcFire)(Chara::Base* c);                  // a computer-driven armed player's shot
};
extern CHARA_WEAPON_HOOKS CharaWeaponHooks;
void CharaWeaponHooks_Default();
