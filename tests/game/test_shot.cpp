// Shots and weapons: life and removal, bullets against the other team, walls and sphere objects,
// flames carrying their linked effect, the player's bullet direction and weapon pick-up.
#include <gtest/gtest.h>

#include "game/chara_classes.h"
#include "game/shot.h"
#include "game/world.h"
#include "lib/core/library.h"
#include "shot_fixture.h"

namespace {

// Each test builds a small world by hand: characters from shotfix::CharaPut, shots from Shot_Add,
// and where needed a map or weapons. It then steps the shots with Shot_UpdateAll, or calls the
// Weapon_ functions directly, and reads the results back from World. Pools are emptied before and
// after each test, so the literal indices used below count from 0. Shots are named by their place
// in the list, which shifts down when an earlier shot is removed, so an index is good only until
// the next removal.
class ShotTest : public ::testing::Test {
protected:
    void SetUp() override { shotfix::PoolsClear(); }
    void TearDown() override { shotfix::PoolsClear(); }

    // A bullet of `owner` from `from` flying by `velocity` each step.
    int Bullet(int owner, Vec3 from, Vec3 velocity) {
        int i = Shot_Add(kShotBullet, 0.75f);
        Shot_OwnerSet(i, owner);
        Shot_CanHitSet(i, 1);
        SHOT* s = Shot_Get(i);
        // Tail and head start at the same point, so the first step covers the whole stretch from
        // `from` to `from` + `velocity`. The tests choose a velocity long enough to cross the
        // target in that one step.
        s->tail = s->head = from;
        s->velocity = velocity;
        return i;
    }
    // Each hit on a wall, an object or a character leaves one spark in the same list, so this
    // count tells how many hits a step made.
    int Sparks() {
        int n = 0;
        for (const SHOT& s : World.shots) n += s.kind == kShotSpark;
        return n;
    }
};

TEST_F(ShotTest, SparkLives61StepsAndRemovalShiftsLaterShots) {
    Shot_Add(kShotSpark, 1.0f);
    // A life of -1 has no end: it is still -1 after 61 steps, while the age goes on counting.
    int endless = Shot_Add(kShotFire, -1);
    EXPECT_EQ(endless, 1);
    // A life of 1.0 is still above 0 after 60 steps; the 61st step removes the spark.
    for (int i = 0; i < 60; ++i) Shot_UpdateAll();
    ASSERT_EQ(Shot_Count(), 2);
    EXPECT_GT(Shot_Get(0)->life, 0);
    Shot_UpdateAll();
    ASSERT_EQ(Shot_Count(), 1);
    EXPECT_EQ(Shot_Get(0)->kind, kShotFire);   // moved down one place
    EXPECT_EQ(Shot_Get(0)->life, -1);
    EXPECT_EQ(Shot_Get(0)->age, 61);
    EXPECT_EQ(Shot_Get(5), nullptr);
    Shot_PositionSet(5, Vec3{1, 2, 3});         // out of range: nothing
    Shot_OwnerSet(-1, 2);
}

// The friendly at z -10 stands in the line of fire before the foe at z -20, so the bullet must
// pass through it without losing its hit.
TEST_F(ShotTest, BulletHitsOnlyTheOtherTeamInsideTheHeightBand) {
    int shooter = shotfix::CharaPut(1, {0, 0, 0});
    int friendly = shotfix::CharaPut(1, {0, 0, -10});
    int high = shotfix::CharaPut(0, {0, 20, -15});   // head y 10 is below its band
    int foe = shotfix::CharaPut(0, {0, 0, -20});
    int b = Bullet(shooter, {0, 10, 0}, {0, 0, -30});
    Shot_Get(b)->angles.x = 90;
    Shot_UpdateAll();
    // Fetched after the step, since the hit has added a spark to the list that holds the bullet.
    SHOT* s = Shot_Get(b);
    EXPECT_EQ(World_CharaGet(friendly)->hp, 3);
    EXPECT_EQ(World_CharaGet(high)->hp, 3);
    EXPECT_EQ(World_CharaGet(foe)->hp, 2);
    EXPECT_EQ(s->canHit, 0);
    EXPECT_EQ(s->moving, 0);
    // Without a hit the head would be at z -30; it is drawn back to -20 + 5 = -15.
    EXPECT_NEAR(s->head.z, -15, 1e-3);               // the circle's edge, radius 5
    // The foe is turned towards where the shot came from: the shot's yaw is 90, and 269 is one
    // degree short of 90 + 180.
    EXPECT_EQ(World_CharaGet(foe)->object->angles.x, 269);
    // pushed away from the shooter: minus the facing direction
    float fx, fz;
    World_CharaGet(foe)->FacingDir(&fx, &fz);
    EXPECT_FLOAT_EQ(World_CharaGet(foe)->moveX, -fx);
    EXPECT_FLOAT_EQ(World_CharaGet(foe)->moveZ, -fz);
    EXPECT_EQ(Sparks(), 1);
    // a bullet that stopped never hits again
    Shot_UpdateAll();
    EXPECT_EQ(World_CharaGet(foe)->hp, 2);
}

TEST_F(ShotTest, ShotWithoutOwnerOrBelowGroundHitsNobody) {
    int shooter = shotfix::CharaPut(1, {0, 0, 0});
    // The foe is sunk to y -20 so that the low bullet at y -5 flies 15 above its base, not beneath
    // it.
    int foe = shotfix::CharaPut(0, {0, -20, -20});
    int orphan = Bullet(-1, {0, 10, 0}, {0, 0, -30});
    int low = Bullet(shooter, {0, -5, 0}, {0, 0, -30});
    Shot_UpdateAll();
    EXPECT_EQ(World_CharaGet(foe)->hp, 3);
    // Without an owner there is no team to compare, so the bullet flies on; the low one is stopped
    // by the ground.
    EXPECT_EQ(Shot_Get(orphan)->moving, 1);
    EXPECT_EQ(Shot_Get(low)->moving, 0);
    EXPECT_EQ(Shot_Get(low)->canHit, 0);
}

TEST_F(ShotTest, BulletStoppedByAWallStillHitsTheFoeInFront) {
    MAP3_DATA* map = Map3_Get(Map3_Create());
    ASSERT_EQ(map->index, 0);
    map->inUse = 1;
    map->mapModel = shotfix::WallModel(-40);
    map->collisionModel = shotfix::WallModel(-25);   // the collision model wins over the map model
    int shooter = shotfix::CharaPut(1, {0, 0, 0});
    int foe = shotfix::CharaPut(0, {0, 0, -18});
    // The step would reach z -60. The wall at -25 shortens it, and the foe at -18 is still on the
    // remaining stretch, so the head ends at -18 + 5 = -13 and both hits leave a spark.
    int b = Bullet(shooter, {0, 10, 0}, {0, 0, -60});
    Shot_UpdateAll();
    EXPECT_EQ(World_CharaGet(foe)->hp, 2);
    EXPECT_EQ(Sparks(), 2);                          // wall and foe
    SHOT* s = Shot_Get(b);
    EXPECT_NEAR(s->head.z, -13, 1e-3);
    EXPECT_EQ(s->canHit, 0);

    // behind the wall nobody is hit; the nearer of two walls stops the bullet
    World_CharaGet(foe)->object->position.z = -35;
    map->mapModel = shotfix::WallModel(-30);
    // With no collision model (-1) the map model is the one that stops bullets.
    map->collisionModel = -1;
    int c = Bullet(shooter, {0, 10, 0}, {0, 0, -60});
    Model3* wall = Model3_Get(map->mapModel);
    Model3_VertexArraysReserve(wall, 8);
    Model3_PolygonReserve(wall, 2);
    // A second quad, vertices 4 to 7, repeats the first one's x and y at z -28. The nearer wall
    // thus comes later in the polygon list, and stopping at the first polygon hit would wrongly
    // give -30.
    for (int v = 0; v < 4; ++v) wall->positions[(size_t)v + 4] = {wall->positions[(size_t)v].x, wall->positions[(size_t)v].y, -28};
    wall->vertexCount = 8;
    wall->polygonCount = 2;
    wall->polygons[1] = MODEL3_POLYGON{};
    wall->polygons[1].cornerCount = 4;
    // The first number of a corner picks the position, here 4 to 7; the others stay at entry 0.
    for (int k = 0; k < 4; ++k) wall->polygons[1].corners[k] = {k + 4, 0, 0, 0, 0};
    Shot_UpdateAll();
    EXPECT_EQ(World_CharaGet(foe)->hp, 2);
    EXPECT_NEAR(Shot_Get(c)->head.z, -28, 1e-3);
    EXPECT_EQ(Shot_Get(c)->moving, 0);
}

TEST_F(ShotTest, BulletStopsAtTheEdgeOfASphereObject) {
    MAP3_DATA* map = Map3_Get(Map3_Create());
    map->inUse = 1;
    MAP3_BASE base;
    Map3_BaseInit(&base);
    base.collisionKind = 2;
    base.size = {2, 2, 2};
    map->bases.push_back(base);
    MAP3_PLACE place;
    Map3_PlaceInit(&place);
    place.base = 0;
    place.position = {0, 0, -20};
    // Only x is scaled, which shows which axis counts: 1.5 * 2 = 3 puts the edge at -20 + 3 = -17,
    // while the y or z scale would give -18. The full radius applies although the bullet flies 7
    // above the object's position.
    place.scale = {1.5f, 1, 1};
    map->places.push_back(place);
    int shooter = shotfix::CharaPut(1, {0, 0, 0});
    int b = Bullet(shooter, {0, 7, 0}, {0, 0, -40});
    Shot_UpdateAll();
    SHOT* s = Shot_Get(b);
    EXPECT_NEAR(s->head.z, -17, 1e-3);   // radius = x scale * entry radius
    EXPECT_EQ(s->head.y, 7);
    EXPECT_EQ(s->canHit, 0);
    EXPECT_EQ(s->moving, 0);
    EXPECT_EQ(Sparks(), 1);
}

TEST_F(ShotTest, FlameCarriesItsLinkedEffectAndDiesOnAHit) {
    int shooter = shotfix::CharaPut(1, {0, 0, 0});
    // Far to the side at first, so the flame meets nobody during the 61 steps.
    int foe = shotfix::CharaPut(0, {1000, 0, 0});
    int carried = Chara_Create();
    Shot_Add(kShotSpark, 1.0f);                 // dies first: the link then names the next shot
    int fire = Shot_Add(kShotFire, 3.0f);
    int other = Shot_Add(kShotFire, 3.0f);
    Shot_Get(fire)->object = -1;
    Shot_Get(other)->object = carried;
    int flame = Shot_Add(kShotFlame, 3.0f);
    Shot_OwnerSet(flame, shooter);
    Shot_CanHitSet(flame, 1);
    // The link is a plain index, 1, and is not adjusted when the spark at 0 goes. After that
    // `other` has moved from 2 to 1 and the flame from 3 to 2, so the link leads to `carried`.
    Shot_LinkSet(flame, fire);
    Shot_Get(flame)->tail = Shot_Get(flame)->head = {0, 5, 0};
    Shot_Get(flame)->velocity = {0, 0, -1};
    for (int i = 0; i < 61; ++i) Shot_UpdateAll();
    ASSERT_EQ(Shot_Count(), 3);
    SHOT* f = Shot_Get(2);
    ASSERT_EQ(f->kind, kShotFlame);
    Shot_UpdateAll();   // the link (1) now names the shot that owns `carried`
    EXPECT_FLOAT_EQ(Chara_Get(carried)->position.z, Shot_Get(2)->head.z);
    // walk the flame into the foe: it dies at once
    World_CharaGet(foe)->object->position = {0, 0, Shot_Get(2)->head.z - 6};
    Shot_UpdateAll();
    EXPECT_EQ(World_CharaGet(foe)->hp, 2);
    EXPECT_EQ(Shot_Count(), 3);                  // the flame went, a spark came
    EXPECT_EQ(Shot_Get(2)->kind, kShotSpark);
}

TEST_F(ShotTest, PlayerBulletFollowsTheCameraFromTheGunHand) {
    int player = shotfix::CharaPut(1, {10, 0, 20});
    World.cameraYaw = 180;
    World.cameraPitch = 0;
    int b = Weapon_PlayerBulletFire(World_CharaGet(player));
    SHOT* s = Shot_Get(b);
    EXPECT_EQ(s->kind, kShotBullet);
    EXPECT_EQ(s->owner, player);
    EXPECT_EQ(s->canHit, 1);
    EXPECT_NEAR(s->velocity.x, 0, 0.5f);
    EXPECT_NEAR(s->velocity.z, -50, 0.5f);
    // The bullet starts 2 to the side of the player and 13.5 up: x is 10 - 2 = 8 here. With the
    // camera at 90 the same offset turns with it and falls on z, 20 - 2 = 18.
    EXPECT_NEAR(s->head.x, 8, 1e-4);
    EXPECT_NEAR(s->head.y, 13.5f, 1e-4);
    EXPECT_NEAR(s->head.z, 20, 1e-4);
    World.cameraYaw = 90;   // the camera looks along +x: so does the bullet, from the same side
    SHOT* t = Shot_Get(Weapon_PlayerBulletFire(World_CharaGet(player)));
    EXPECT_NEAR(t->velocity.x, 50, 0.5f);
    EXPECT_NEAR(t->velocity.z, 0, 0.5f);
    EXPECT_NEAR(t->head.z, 18, 1e-4);
}

TEST_F(ShotTest, WeaponPickUpRefillsTheSameTypeAndSwapsAnother) {
    int player = shotfix::CharaPut(1, {0, 0, 0});
    Chara::Base* p = World_CharaGet(player);
    int held = Game_WeaponSpawn(0, {0, 1, 0});
    // Holding is recorded on both sides, the item's holder and the character's weapon, and a swap
    // must change both.
    World.weapons[(size_t)held].holder = player;
    p->weapon = held;
    int same = Game_WeaponSpawn(0, {3, 1, 3});
    int far = Game_WeaponSpawn(1, {50, 1, 0});
    ASSERT_EQ(World.weapons.size(), 3u);
    EXPECT_EQ(World.weapons[(size_t)same].ammo, 999);
    EXPECT_EQ(World.weapons[(size_t)same].object->angles.z, -90);   // lying on its side

    EXPECT_TRUE(Weapon_PlayerPickUp(p));
    EXPECT_EQ(World.weapons[(size_t)held].ammo, 999);                // limited to the maximum
    // The emptied item stays in the list, unused and hidden, so the indices of the others hold;
    // its place is what the spawn at the end gets back.
    EXPECT_EQ(World.weapons[(size_t)same].used, 0);
    EXPECT_EQ(World.weapons[(size_t)same].object->visible, 0);
    EXPECT_FALSE(Weapon_PlayerPickUp(p));                             // the other is out of reach

    // About 2.8 from the item at x 50, which is of another type, so it is swapped for the held one
    // instead of adding ammo.
    p->object->position = {48, 0, 2};
    EXPECT_TRUE(Weapon_PlayerPickUp(p));
    EXPECT_EQ(p->weapon, far);
    EXPECT_EQ(p->heldWeaponObject, World.weapons[(size_t)far].objectId);
    EXPECT_EQ(World.weapons[(size_t)far].holder, player);
    EXPECT_EQ(World.weapons[(size_t)held].holder, -1);               // dropped beside the player
    EXPECT_NEAR(World.weapons[(size_t)held].object->position.x, 48, 1.5f);
    EXPECT_EQ(World.weapons[(size_t)held].object->parentObject, -1);

    // a spawn reuses the first free item; the clear-up empties the list
    EXPECT_EQ(Game_WeaponSpawn(2, {0, 1, 0}), same);
    Game_WeaponClearAll();
    EXPECT_TRUE(World.weapons.empty());
}

TEST_F(ShotTest, FiringSpendsAmmoOncePerShotAndCarriesOnTheHandBone) {
    int player = shotfix::CharaPut(1, {0, 0, 0});
    Chara::Base* p = World_CharaGet(player);
    int w = Game_WeaponSpawn(1, {0, 1, 0});
    World.weapons[(size_t)w].holder = player;
    World.weapons[(size_t)w].ammo = 1;
    p->weapon = w;
    ZQ.MouseLeft = 1;
    Weapon_PlayerUpdate(p, false);
    EXPECT_EQ(World.weapons[(size_t)w].object->parentObject, p->object->id);
    EXPECT_EQ(World.weapons[(size_t)w].object->parentBone, 16);
    EXPECT_EQ(World.weapons[(size_t)w].ammo, 0);
    EXPECT_EQ(p->attackActive, 1);
    EXPECT_EQ(Shot_Count(), 1);
    Weapon_PlayerUpdate(p, false);   // still in progress: no second bullet
    // Cleared by hand to end the attack, so that only the empty weapon can hold back the next
    // bullet.
    p->attackActive = 0;
    Weapon_PlayerUpdate(p, false);   // empty
    ZQ.MouseLeft = 0;
    EXPECT_EQ(Shot_Count(), 1);
}

TEST_F(ShotTest, CharacterOrdersBecomeShotsWithTheirLinkedEffect) {
    // The hooks are global: they must be installed before the order is given, and the defaults are
    // put back at the end for later tests.
    Shot_CharaHooksInstall();
    CHARA_SHOT_ORDER o;
    o.kind = kShotFlame;
    o.life = 3.0f;
    o.owner = 4;
    o.canHit = 1;
    o.angles = {30, 0, 0};
    o.velocity = {0, 0, -1};
    o.head = {1, 2, 3};
    o.linkedEffect = kShotFire;
    o.linkedLife = 3.0f;
    int i = CharaWeaponHooks.shot(o);
    // One order makes two shots, the flame and its fire. The index returned is the flame's, and
    // the fire is reached through its link.
    ASSERT_EQ(Shot_Count(), 2);
    SHOT* s = Shot_Get(i);
    EXPECT_EQ(s->kind, kShotFlame);
    EXPECT_EQ(s->owner, 4);
    EXPECT_EQ(s->canHit, 1);
    EXPECT_EQ(s->launchYaw, 30);
    EXPECT_EQ(s->head.z, 3);
    ASSERT_NE(Shot_Get(s->link), nullptr);
    EXPECT_EQ(Shot_Get(s->link)->kind, kShotFire);
    // The linked effect starts at the order's head position, y 2.
    EXPECT_EQ(Shot_Get(s->link)->position.y, 2);
    CharaWeaponHooks_Default();
}

}  // namespace
