// Shots and weapon items: the world's shot list and its per-kind steps (motion, hits on the stage
// map's sphere objects and walls and on the other team), drawing, effect models, and the weapons the
// action-mode player carries, fires and picks up. Leans on the world's character list, the library's
// map pool, collision tests, character objects, model pool, 2D images and 3D lines.
#include "game/shot.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "game/story.h"
#include "game/world.h"
#include "lib/core/camera.h"
#include "lib/core/image_pool.h"
#include "lib/draw/image_draw.h"
#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/draw/primitives.h"
#include "lib/scene/chara.h"
#include "lib/scene/collision.h"
#include "lib/scene/map3.h"
#include "lib/scene/movie.h"

namespace {

// Taken from a shot's life once per update. A life of 1.0 reads 0.004 after 60 updates and is
// clamped to 0 in the 61st, which removes the shot; a bullet's 0.75 lasts 46.
constexpr float kLifeStep = 0.0166f;
// Foes are tested as upright cylinders: a circle of this radius in x-z and, where the band
// applies, a height range that starts at the character's position.
constexpr float kFoeRadius = 5.0f;
constexpr float kFoeBand = 15.0f;

struct ModelFile {
    const char* folder;
    const char* file;
};
const ModelFile kWeaponModels[4] = {
    {"ピストル", "ピストル.ZQP"},
    {"マシンガン", "Machinegun.ZQP"},
    {"マシンガン_2", "Machinegun.ZQP"},
    {"マシンガン_3", "Machinegun.ZQP"},
};

// Turns a shot's yaw into one that faces back along it: 10 gives 189, and 200 gives 379, then 19.
// There is one subtraction and no lower wrap, so the result lies in 0 to 360 only for a yaw from
// -179 up to, but not including, 541.
float YawTurned(float yaw) {
    float v = yaw + 179.0f;
    if (v >= 360.0f) v -= 360.0f;
    return v;
}

// Appends to the shot list, so it can move every SHOT in memory. Callers that hold a SHOT pointer
// across it depend on the room reserved by Shot_UpdateAll.
void Spark(float x, float y, float z) {
    int i = Shot_Add(kShotSpark, 1.0f);
    Shot_PositionSet(i, Vec3{x, y, z});
}

// The first foe of the shooter whose circle the segment crosses; -1 none. `band`: the head must be
// within the victim's height band. `hit` receives the crossing in x-z.
int FoeTest(SHOT* s, bool band, float hit[2], bool* belowGround) {
    *belowGround = false;
    // A shot without an owner has no team to compare with, so it hits nobody.
    if (!s->canHit || s->owner < 0) return -1;
    Chara::Base* owner = World_CharaGet(s->owner);
    if (!owner) return -1;
    // List order decides between several foes on the segment, not their distance from the shooter.
    for (size_t i = 0; i < World.characters.size(); ++i) {
        Chara::Base* c = World.characters[i];
        // The team test also keeps the shooter from hitting itself.
        if (!c || !c->active || !c->object || c->hp <= 0 || c->team == owner->team) continue;
        // Must come before the band test, whose `continue` would skip it: a head below zero is
        // normally also under the foe's band.
        if (band && s->head.y < 0) *belowGround = true;
        const Vec3& p = c->object->position;
        // Only the head's height counts, and both ends are exclusive: for a foe at y 0, a head at
        // 13.5 can hit, while 0 and 15 miss.
        if (band && !(p.y < s->head.y && s->head.y < p.y + kFoeBand)) continue;
        float out[2];
        if (Collision_CircleSegment(s->tail.x, s->tail.z, s->head.x, s->head.z, p.x, p.z, kFoeRadius, out)) {
            hit[0] = out[0];
            hit[1] = out[1];
            return (int)i;
        }
    }
    return -1;
}

// Takes triangle k of the polygon as a fan around corner 0: k = 0 uses corners 0, 1, 2 and k = 1
// uses 0, 2, 3. On false, `tri` may be partly filled and must not be used.
bool ModelTriangle(const Model3* m, const MODEL3_POLYGON& poly, int k, float tri[3][3]) {
    const int corners[3] = {0, k + 1, k + 2};
    for (int n = 0; n < 3; ++n) {
        int v = poly.corners[corners[n]].vertex;
        if (v < 0 || v >= (int)m->positions.size()) return false;
        tri[n][0] = m->positions[(size_t)v].x;
        tri[n][1] = m->positions[(size_t)v].y;
        tri[n][2] = m->positions[(size_t)v].z;
    }
    return true;
}

// Shortens the bullet's segment to what the stage lets through, before ShotStep tests it against
// foes. Sphere objects come first; a hit on one ends the bullet and skips the walls. A wall hit
// stops the motion but leaves the foe test open.
void BulletMapStep(SHOT* s) {
    MAP3_DATA* map = Map3_Get(0);
    if (!map) return;
    for (const MAP3_PLACE& place : map->places) {
        if (!s->canHit) break;
        if (place.base < 0 || place.base >= (int)map->bases.size()) continue;
        const MAP3_BASE& base = map->bases[(size_t)place.base];
        if (base.collisionKind != 2) continue;
        float out[2];
        // The test is flat, in x-z, so height plays no part and head.y stays as it was. The radius
        // is scale times size along x: scale 2 and size 3 give 6.
        if (Collision_CircleSegment(s->tail.x, s->tail.z, s->head.x, s->head.z, place.position.x, place.position.z,
                                    place.scale.x * base.size.x, out)) {
            // Clearing this ends the loop at the first object hit in list order, skips the wall
            // loop and makes the later FoeTest return -1.
            s->canHit = 0;
            s->moving = 0;
            s->head.x = out[0];
            s->head.z = out[1];
            Spark(s->head.x, s->head.y, s->head.z);
        }
    }
    // A map with its own collision model is tested against that; otherwise the map model serves as
    // the wall.
    Model3* wall = Model3_Get(map->collisionModel);
    if (!wall) wall = Model3_Get(map->mapModel);
    if (!wall) return;
    // The nearest wall crossing from the tail stops the bullet: a bullet never passes through the
    // first wall it meets to stop at one behind it.
    int count = wall->polygonCount < (int)wall->polygons.size() ? wall->polygonCount : (int)wall->polygons.size();
    const float start[3] = {s->tail.x, s->tail.y, s->tail.z};
    const float end[3] = {s->head.x, s->head.y, s->head.z};
    bool crossed = false;
    float best = 0, at[3] = {0, 0, 0};
    for (int p = 0; p < count && s->canHit; ++p) {
        const MODEL3_POLYGON& poly = wall->polygons[(size_t)p];
        // At most two triangles per polygon are tested, from its first four corners. Polygons with
        // fewer than three corners give none.
        int corners = poly.cornerCount > 4 ? 4 : poly.cornerCount;
        for (int k = 0; k + 2 < corners; ++k) {
            float tri[3][3], out[3];
            if (!ModelTriangle(wall, poly, k, tri)) continue;
            if (!Collision_SegmentTriangle(start, end, tri, out)) continue;
            float dx = out[0] - start[0], dy = out[1] - start[1], dz = out[2] - start[2];
            // The squared distance is enough to rank crossings and saves the root.
            float d = dx * dx + dy * dy + dz * dz;
            if (!crossed || d < best) {
                crossed = true;
                best = d;
                at[0] = out[0];
                at[1] = out[1];
                at[2] = out[2];
            }
        }
    }
    if (crossed) {
        // can hit stays: a foe in front of the wall is still hit in this step
        s->moving = 0;
        // FoeTest runs next on this shortened segment, so a foe whose circle lies wholly behind
        // the wall is out of reach.
        s->head = Vec3{at[0], at[1], at[2]};
        Spark(at[0], at[1], at[2]);
    }
}

// Shared end of a bullet, flame or blade that met a foe: the shot is spent, and the victim is
// turned towards where it came from, given a push and damaged. The new yaw has to be written
// before FacingDir is asked, because the push is taken from the turned facing; `pushAway` reverses
// it.
void Hit(SHOT* s, int victim, const float at[2], float yaw, bool pushAway) {
    Chara::Base* c = World_CharaGet(victim);
    s->canHit = 0;
    s->moving = 0;
    s->head.x = at[0];
    s->head.z = at[1];
    if (c && c->object) {
        c->object->angles.x = YawTurned(yaw);
        float fx, fz;
        c->FacingDir(&fx, &fz);
        c->moveX = pushAway ? -fx : fx;
        c->moveZ = pushAway ? -fz : fz;
    }
    Spark(at[0], s->head.y, at[1]);
    World_CharaDamage(victim, 1);
}

// One update of one shot, run after its age and life have been advanced. Each kind moves first and
// then tests the new segment; kinds without a case, such as sparks, only age.
void ShotStep(int index) {
    SHOT* s = Shot_Get(index);
    float hit[2];
    bool below = false;
    switch (s->kind) {
        // A ray has no motion and no map test: the segment given at its creation is tested every
        // update until it hits once. Height is ignored, since `band` is false.
        case kShotRay: {
            int v = FoeTest(s, false, hit, &below);
            if (v >= 0) {
                s->canHit = 0;
                Chara::Base* c = World_CharaGet(v);
                c->object->angles.x = YawTurned(s->angles.x);
                c->FacingDir(&c->moveX, &c->moveZ);
                const Vec3 p = c->object->position;
                Spark(p.x + ZQ.RandomFloat(4) - 2, p.y + ZQ.RandomFloat(4) + 9, p.z + ZQ.RandomFloat(4) - 2);
                World_CharaDamage(v, 1);
            }
            break;
        }
        case kShotBullet: {
            if (s->moving) {
                // The tail takes the old head, so successive segments join without gaps. At about
                // 50 units per update, testing only the end point would let a bullet jump over a
                // foe of radius 5.
                s->tail = s->head;
                s->head.x += s->velocity.x;
                s->head.y += s->velocity.y;
                s->head.z += s->velocity.z;
            }
            BulletMapStep(s);
            int v = FoeTest(s, true, hit, &below);
            if (v >= 0) Hit(Shot_Get(index), v, hit, s->angles.x, true);
            s = Shot_Get(index);   // the spark may have grown the list
            if (below) s->canHit = s->moving = 0;
            // A bullet stopped by a wall gets the foe test of that same step and no other. It then
            // stays as a still, harmless line until its life runs out.
            if (!s->moving) s->canHit = 0;
            break;
        }
        case kShotFlame:
        case kShotVacuumBlade: {
            // How fast the head moves compared with the tail. A flame at life 0.75 has 1.5 and
            // stretches, at 0.5 both move alike, and below that the tail catches up. A blade stays
            // at 3: with a velocity of 2 its tail moves 2 and its head 6, so it grows by 4 per
            // update.
            float ahead = s->kind == kShotFlame ? 2.0f * s->life : 3.0f;
            if (s->moving) {
                s->tail.x += s->velocity.x;
                s->tail.y += s->velocity.y;
                s->tail.z += s->velocity.z;
                s->head.x += s->velocity.x * ahead;
                s->head.y += s->velocity.y * ahead;
                s->head.z += s->velocity.z * ahead;
            }
            // the carried object: the flame's linked fire effect, the blade's own model
            int carrier = s->kind == kShotFlame ? (Shot_Get(s->link) ? Shot_Get(s->link)->object : -1) : s->object;
            if (CHARA_OBJECT* o = Chara_Get(carrier)) Chara_PositionSet(o, s->head);
            bool flame = s->kind == kShotFlame;
            int v = FoeTest(s, flame, hit, &below);
            if (v >= 0) {
                float yaw = flame ? s->angles.x : s->launchYaw;
                Hit(s, v, hit, yaw, false);
                s = Shot_Get(index);
                // Unlike a spent bullet, a flame or blade that hit is removed at the end of this
                // same update, together with its object.
                s->life = 0;
            }
            s = Shot_Get(index);
            if (flame && below) s->canHit = s->moving = 0;
            break;
        }
        default:
            break;
    }
}

}  // namespace

// The returned index is the shot's place in the list and holds until a shot before it is removed.
// Growing the list may invalidate SHOT pointers obtained earlier. A life of exactly -1 means the
// shot never expires by itself.
int Shot_Add(int kind, float life) {
    SHOT s;
    s.index = (int)World.shots.size();
    s.kind = (int16_t)kind;
    s.life = life;
    World.shots.push_back(s);
    return s.index;
}

// Null for an index outside the list, which is why the setters below quietly ignore -1. Keep the
// pointer only until the list next grows or shrinks.
SHOT* Shot_Get(int index) {
    if (index < 0 || index >= (int)World.shots.size()) return nullptr;
    return &World.shots[(size_t)index];
}
int Shot_Count() { return (int)World.shots.size(); }

// Drops the ids without releasing them, so it belongs after the objects were released in bulk.
// Otherwise an expiring old shot would release an object that by then belongs to the next scene.
void Shot_ObjectsForget() {
    for (SHOT& s : World.shots) s.object = -1;
}
void Shot_PositionSet(int index, Vec3 position) {
    if (SHOT* s = Shot_Get(index)) s->position = position;
}
void Shot_AnglesSet(int index, Vec3 angles) {
    if (SHOT* s = Shot_Get(index)) s->angles = angles;
}
void Shot_CanHitSet(int index, int value) {
    if (SHOT* s = Shot_Get(index)) s->canHit = (uint8_t)value;
}
void Shot_OwnerSet(int index, int owner) {
    if (SHOT* s = Shot_Get(index)) s->owner = owner;
}
// `link` is another shot's index. ShotStep uses it for a flame, to move the linked effect's object
// along with the flame's head.
void Shot_LinkSet(int index, int link) {
    if (SHOT* s = Shot_Get(index)) s->link = link;
}

// Steps every shot first and removes the expired ones afterwards, so indices stay fixed while
// shots step.
void Shot_UpdateAll() {
    // Sparks made during the step are appended and stepped in the same pass, as list order says. A
    // shot makes at most two sparks a step and sparks make none: the room is reserved so that no
    // pointer to a shot moves while it steps.
    World.shots.reserve(World.shots.size() * 3 + 4);
    // The count is read again on each turn, which is how sparks added during the loop get their
    // step.
    for (int i = 0; i < Shot_Count(); ++i) {
        SHOT* s = Shot_Get(i);
        s->age += 1;
        if (s->life != -1.0f) {
            s->life -= kLifeStep;
            // The clamp gives the removal pass an exact 0 to compare with: 0.01 - 0.0166 would
            // otherwise be a negative life.
            if (s->life < 0) s->life = 0;
        }
        ShotStep(i);
    }
    for (size_t i = 0; i < World.shots.size();) {
        if (World.shots[i].life == 0) {
            if (World.shots[i].object >= 0) Chara_Release(World.shots[i].object);
            // `i` stays put after an erase because the next shot has slid into its place.
            World.shots.erase(World.shots.begin() + (std::ptrdiff_t)i);
        } else {
            ++i;
        }
    }
}

void Shot_DrawAll() {
    if (MovieData_PlayStateGet() != 0) return;
    for (const SHOT& s : World.shots) {
        // Life doubles as opacity: 0.5 gives 127, so sparks, rays and bullets fade as they expire.
        int a = (int)(s.life * 255);
        switch (s.kind) {
            case kShotSpark: {
                Vec3 p = ZQ.WorldTo2D(s.position.x, s.position.y, s.position.z);
                Image_DrawColor(&World.sparkImage, p.x - 32, p.y - 32, 255, 255, 255, a);
                break;
            }
            case kShotRay:
            case kShotBullet:
                // The tail end has half the head's opacity, which makes the line fade out
                // backwards.
                Line3D_Draw(s.tail.x, s.tail.y, s.tail.z, 255, 255, 255, a / 2, 0, 0, s.head.x, s.head.y, s.head.z, 255,
                            255, 255, a, 0, 0);
                if (s.kind == kShotBullet)
                    Line3D_Draw(s.tail.x + 0.1f, s.tail.y, s.tail.z, 255, 255, 255, a / 2, 0, 0, s.head.x + 0.1f,
                                s.head.y, s.head.z, 255, 255, 255, a, 0, 0);
                break;
            default:
                break;
        }
    }
}

// The shot is made and its index returned even when no model belongs to the kind or when the model
// or object can't be had; it then simply has no object. An object made here belongs to the shot
// and is released when Shot_UpdateAll removes it.
int Game_EffectSpawn(int kind, float life, Vec3 position) {
    int index = Shot_Add(kind, life);
    Shot_PositionSet(index, position);
    const char* sub = kind == kShotFire ? "炎_3D" : kind == kShotVacuumBlade ? "真空刃" : nullptr;
    if (!sub) return index;
    char folder[768];
    std::snprintf(folder, sizeof folder, "%s/Vantelmoride/Effect/%s", ZQ.DataFolder, sub);
    int model = Model3_LoadAsync(folder, kind == kShotFire ? "Fire.ZQP" : "VacuumBlade.ZQP");
    if (model < 0) return index;
    int id = Chara_Create();
    if (CHARA_OBJECT* o = Chara_Get(id)) {
        o->model = model;
        Chara_VisibleSet(o, 1);
        Chara_PositionSet(o, position);
        // The shot is looked up by index here instead of through a pointer kept from Shot_Add.
        Shot_Get(index)->object = id;
    }
    return index;
}

// Reuses the first free slot before growing the list. Characters store weapon indices, so slots
// are marked free and never erased one by one.
int Game_WeaponSpawn(int type, Vec3 position) {
    if (type < 0 || type > 3) type = 0;   // the model table has four entries
    int index = -1;
    for (size_t i = 0; i < World.weapons.size(); ++i)
        if (!World.weapons[i].used) {
            index = (int)i;
            break;
        }
    if (index < 0) {
        index = (int)World.weapons.size();
        World.weapons.push_back(WEAPON_ITEM{});
    }
    WEAPON_ITEM& w = World.weapons[(size_t)index];
    // Resets the whole slot, so nothing of a former weapon, such as its holder or ammunition,
    // carries over.
    w = WEAPON_ITEM{};
    w.used = 1;
    w.type = type;
    char folder[768];
    std::snprintf(folder, sizeof folder, "%s/Vantelmoride/Weapon/%s", ZQ.DataFolder, kWeaponModels[type].folder);
    int model = Model3_LoadAsync(folder, kWeaponModels[type].file);
    World_ModelPrepare(model, type == 1 || type == 3 ? 1.5f : 0.0f);   // 1.5: the blob size
    w.objectId = Chara_Create();
    w.object = Chara_Get(w.objectId);
    if (w.object) {
        w.object->model = model;
        Chara_VisibleSet(w.object, 1);
        Chara_PositionSet(w.object, position);
        Chara_RotationSet(w.object, Vec3{w.object->angles.x, ZQ.RandomFloat(1) * 360.0f, -90.0f});
        w.object->collisionOn = 0;
    }
    w.ammoMax = 999;
    w.ammo = 999;
    // -1 marks the weapon as lying free; Weapon_PlayerPickUp skips the others.
    w.holder = -1;
    return index;
}

// Safe to repeat: a free or out-of-range slot is left alone, so the object is released once.
void Game_WeaponRemove(int index) {
    if (index < 0 || index >= (int)World.weapons.size()) return;
    WEAPON_ITEM& w = World.weapons[(size_t)index];
    if (!w.used) return;
    if (w.objectId >= 0) Chara_Release(w.objectId);
    w.used = 0;
}

void Game_WeaponClearAll() {
    // The objects have to go before the list does, since clearing it loses their ids.
    for (int i = 0; i < (int)World.weapons.size(); ++i) Game_WeaponRemove(i);
    World.weapons.clear();
}

// The flight direction comes from the camera's pitch and yaw, while the stored angles come from
// the body; Hit later uses those angles to turn the victim. No shot is added after the pointer is
// fetched, so it stays valid to the end.
int Weapon_PlayerBulletFire(Chara::Base* player) {
    int index = Shot_Add(kShotBullet, 0.75f);
    SHOT* s = Shot_Get(index);
    s->owner = player->index;
    s->canHit = 1;
    if (player->object) s->angles = player->object->angles;
    Mat4 rx, ry, m;
    Matrix_RotationX(&rx, -World.cameraPitch);
    Matrix_RotationY(&ry, World.cameraYaw + 180.0f);
    Matrix_Multiply(&m, &rx, &ry);
    Vec3 forward{0, 0, -1}, side{-2, 0, 0}, v, off;
    Vec3_Transform(&v, &forward, &m);
    Vec3_Transform(&off, &side, &m);
    // Vec3_Transform adds the (zero) translation row: these are directions
    s->velocity = Vec3{v.x * 50 + ZQ.RandomFloat(1) - 0.5f, v.y * 50 + ZQ.RandomFloat(1) - 0.5f,
                       v.z * 50 + ZQ.RandomFloat(1) - 0.5f};
    Vec3 p = player->object ? player->object->position : Vec3{0, 0, 0};
    // Head and tail start at one point, 13.5 above the character's position and 2 units to the
    // side. The first step in ShotStep gives the segment its length.
    s->head = s->tail = Vec3{p.x + off.x, p.y + 13.5f + off.y, p.z + off.z};
    return index;
}

// Looks for the nearest free weapon in x-z and returns false if none is in reach. A weapon of the
// type already held only adds its ammunition; any other type is taken in exchange for the held
// one.
bool Weapon_PlayerPickUp(Chara::Base* player) {
    if (!player || !player->object) return false;
    const Vec3 p = player->object->position;
    int nearest = -1;
    float best = 0;
    for (size_t i = 0; i < World.weapons.size(); ++i) {
        const WEAPON_ITEM& w = World.weapons[i];
        if (!w.used || w.holder != -1 || !w.object) continue;
        float dx = w.object->position.x - p.x, dz = w.object->position.z - p.z;
        float d = std::sqrt(dx * dx + dz * dz);
        if (nearest < 0 || d < best) {
            nearest = (int)i;
            best = d;
        }
    }
    // The reach is exclusive: a weapon at exactly 7 units is too far.
    if (nearest < 0 || best >= 7.0f) return false;
    WEAPON_ITEM& lying = World.weapons[(size_t)nearest];
    bool holding = player->weapon >= 0 && player->weapon < (int)World.weapons.size();
    if (holding && World.weapons[(size_t)player->weapon].type == lying.type) {
        WEAPON_ITEM& held = World.weapons[(size_t)player->weapon];
        lying.used = 0;
        Chara_VisibleSet(lying.object, 0);
        held.ammo += lying.ammo;
        // Anything above the maximum is lost: 990 held plus 50 lying gives 1040, cut to 999.
        if (held.ammo > held.ammoMax) held.ammo = held.ammoMax;
    } else {
        if (holding) {
            WEAPON_ITEM& held = World.weapons[(size_t)player->weapon];
            held.holder = -1;
            if (held.object) {
                // Detached from the hand first, so that the position set next is a place on the
                // ground near the player and no longer follows the bone.
                held.object->parentObject = -1;
                held.object->parentBone = 0;
                Chara_PositionSet(held.object,
                                  Vec3{p.x + ZQ.RandomFloat(3) - 1.5f, p.y, p.z + ZQ.RandomFloat(3) - 1.5f});
            }
        }
        // The weapon's holder and the character's two fields describe one bond and must change
        // together. The parent link to the hand is left to Weapon_PlayerCarry.
        lying.holder = player->index;
        player->weapon = nearest;
        player->heldWeaponObject = lying.objectId;
    }
    Game_SePlay(6, 0);
    return true;
}

namespace {
// Null means unarmed: no player, or a weapon index such as -1 that lies outside the list.
WEAPON_ITEM* HeldWeapon(Chara::Base* player) {
    if (!player || player->weapon < 0 || player->weapon >= (int)World.weapons.size()) return nullptr;
    return &World.weapons[(size_t)player->weapon];
}
}  // namespace

void Weapon_PlayerCarry(Chara::Base* player) {
    WEAPON_ITEM* held = HeldWeapon(player);
    if (!held || !held->object || !player->object) return;
    held->object->parentObject = player->object->id;
    held->object->parentBone = 16;
}

void Weapon_PlayerFire(Chara::Base* player) {
    WEAPON_ITEM* held = HeldWeapon(player);
    // Tests the button's held state, not the press, so holding it fires again each time
    // Weapon_PlayerShotEnd clears attackActive.
    if (!ZQ.MouseLeft || !held) return;
    if (!player->attackActive && held->ammo > 0) {
        // Blocks further shots until the firing motion on bone 2 has played out.
        player->attackActive = 1;
        if (player->model) Model3_BoneOwnMotionSet(player->model, 2, 7);
        held->ammo -= 1;
        Weapon_PlayerBulletFire(player);
        Game_GunSePlay(held->type);
    } else if (player->input[kInputLeftButton] == 1) {
        // Reached on a fresh press that can't fire, with no ammunition or with a shot still in
        // progress. Without the test for 1 the sound would restart on every update while the
        // button is held.
        Game_SePlay(5, 0);
    }
}

void Weapon_PlayerShotEnd(Chara::Base* player) {
    // The bone count is checked because bone 2 is read directly below.
    if (!player || !player->attackActive || !player->model || player->model->boneCount <= 2) return;
    const MODEL3_BONE& bone = player->model->bones[2];
    int motion = bone.ownMotion;
    if (motion < 0 || motion >= (int)player->model->motions.size()) return;
    // The shot is over on the last frame: a motion of length 20 ends at frame 19.
    if (bone.ownFrame != player->model->motions[(size_t)motion].length - 1) return;
    Model3_BoneOwnMotionSet(player->model, 2, 1);
    player->attackActive = 0;
}

// Firing comes before the end-of-shot check, so a shot that ends in this update is followed by the
// next one in a later update at the earliest. Picking up comes last, so a new weapon reaches the
// hand on the next call.
void Weapon_PlayerUpdate(Chara::Base* player, bool talkBlocked) {
    if (!player || !player->object) return;
    Weapon_PlayerCarry(player);
    Weapon_PlayerFire(player);
    Weapon_PlayerShotEnd(player);
    if (player->input[kInputRightButton] == 1 && !talkBlocked) Weapon_PlayerPickUp(player);
}

int Shot_FromOrder(const CHARA_SHOT_ORDER& order) {
    int index = Game_EffectSpawn(order.kind, order.life, order.position);
    // Valid only until the linked effect is spawned below, which may move the list; from there on
    // the shot is reached by index.
    SHOT* s = Shot_Get(index);
    s->owner = order.owner;
    s->canHit = order.canHit;
    s->angles = order.angles;
    // Kept apart from the angles: when a blade hits, ShotStep turns the victim by this yaw.
    s->launchYaw = order.angles.x;
    s->velocity = order.velocity;
    s->tail = order.tail;
    s->head = order.head;
    if (order.linkedEffect >= 0) {
        int link = Game_EffectSpawn(order.linkedEffect, order.linkedLife, order.head);
        Shot_LinkSet(index, link);
    }
    return index;
}

namespace {
// A right-button press talks to a "MSG" object in reach; only a press that started no talk picks up.
void PickUpOrTalk(Chara::Base* player) {
    if (!player || player->input[kInputRightButton] != 1) return;
    // Talking is tried first, so that one press never both opens a talk and swaps the weapon.
    bool talked = TalkBox_Start(player);
    if (!talked && World.noTalkLine) Weapon_PlayerPickUp(player);
}

// A computer-driven armed heroine fires as the player does, from the weapon it holds.
void NpcFire(Chara::Base* c) {
    WEAPON_ITEM* held = c && c->weapon >= 0 && c->weapon < (int)World.weapons.size()
                            ? &World.weapons[(size_t)c->weapon]
                            : nullptr;
    // An empty weapon does nothing here, not even the sound the player's press gives. attackActive
    // is neither read nor set, so the pace of fire is up to the caller.
    if (!held || held->ammo < 1) return;
    held->ammo -= 1;
    Weapon_PlayerBulletFire(c);
    Game_GunSePlay(held->type);
}
}  // namespace

// Replaces all six hooks. A later CharaWeaponHooks_Default would take the weapon handling out
// again, so this has to run after it.
void Shot_CharaHooksInstall() {
    CharaWeaponHooks.pickUpOrTalk = PickUpOrTalk;
    CharaWeaponHooks.npcFire = NpcFire;
    CharaWeaponHooks.shot = Shot_FromOrder;
    CharaWeaponHooks.fire = Weapon_PlayerFire;
    CharaWeaponHooks.shotEnd = Weapon_PlayerShotEnd;
    CharaWeaponHooks.carry = Weapon_PlayerCarry;
}
