// The character base and classes: movement, facing, targets, the melee hit, and each class's own
// behaviour driven by scripted input bytes, scripted frames and a fixed random seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/world.h"
#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/model/motion.h"
#include "lib/scene/chara.h"

namespace {

// Frame count given to every motion the fixture makes. Tick wraps at it, so frames run from 0 to
// 59.
constexpr int kLength = 60;
// Motion 9 + i takes entry i, so ガード, entry 7, is motion 16. The tests read these names back
// through MotionName, so an entry must match the name the characters look for.
const char* const kNames[] = {"構える", "構え", "構え歩き前後", "構え歩き左右", "走る", "待機",
                              "発砲",   "ガード", "タックル", "ダメージ", "待機からダウン"};

// Emptied in SetUp and not by World_TestReset, so a world reset in the middle of a test keeps the
// orders recorded so far.
std::vector<CHARA_SHOT_ORDER> Shots;
// Stands in for the weapon hook: it keeps a copy of the order, which stays readable after the
// call, and returns its index as the shot number.
int SpyShot(const CHARA_SHOT_ORDER& o) {
    Shots.push_back(o);
    return (int)Shots.size() - 1;
}

// Gives each test an empty world, recorded shots and a fixed random seed. Make fills the character
// list and Tick drives one character by hand, so most tests need no render state.
class CharaTest : public ::testing::Test {
protected:
    void SetUp() override {
        World_TestReset();
        // The defaults go in first, because setting them after the spy would replace it.
        CharaWeaponHooks_Default();
        CharaWeaponHooks.shot = SpyShot;
        Shots.clear();
        // One test leaves the fade at 0.5 and others may stop with the right button down, so both
        // are put back here rather than trusted from the test before.
        ZQ.FadeLevel = 1;
        ZQ.MouseRight = 0;
        // The classes make random choices. A fixed seed gives each test the same sequence whatever
        // order the tests run in.
        std::srand(1234);
    }
    void TearDown() override {
        // Takes the spy out again so that it does not stay installed for tests outside this
        // fixture.
        CharaWeaponHooks_Default();
        World_TestReset();
    }

    // A character in the list with an object and a model of numbered motions 0..8 and the named ones.
    template <class T>
    T* Make(int team, Vec3 at) {
        auto* c = new T();
        c->Reset();
        c->Init();
        // Has to follow Init, which settles the class's maxHp; the Minotaur, for example, gets 5
        // here.
        c->hp = c->maxHp;
        c->team = (uint8_t)team;
        // The list size before the push_back below is the place this character will get, so
        // nothing else may join the list in between.
        c->index = (int)World.characters.size();
        c->object = Chara_Get(Chara_Create());
        c->object->position = at;
        // Equal to the starting position, so the first update sees no distance covered.
        c->previousPosition = at;
        c->model = Model3_Get(Model3_Create());
        // Nine unnamed motions plus the eleven names make 20, numbered 0 to 19.
        Model3_MotionCountSet(c->model, 9 + (int)(sizeof kNames / sizeof kNames[0]));
        for (size_t i = 0; i < c->model->motions.size(); ++i) {
            c->model->motions[i].length = kLength;
            if (i >= 9) std::snprintf(c->model->motions[i].name, 256, "%s", kNames[i - 9]);
        }
        c->active = 1;
        World.characters.push_back(c);
        return c;
    }

    // One update as the world runs it, then the model one frame on.
    static void Tick(Chara::Base* c) {
        // The target is chosen before Think, as Think acts on it. Without a foe the index is -1,
        // the lookup gives null and the character's own position serves as the target position.
        c->target = c->NearestFoe();
        Chara::Base* t = World_CharaGet(c->target);
        c->targetPosition = t ? t->object->position : c->object->position;
        c->Think();
        // Stores the frame Think left, before the advance. The next Think then sees both the old
        // and the new frame, such as 5 and 6, and can tell when a given frame is passed.
        c->motionFrame = c->model->frame;
        c->model->frame = (c->model->frame + 1) % kLength;
        // Ageing comes last, so a press written as 1 reaches one Think as 1 and is 2, held, from
        // the next update on.
        Chara_InputAge(c);
    }

    static const char* MotionName(Chara::Base* c) { return c->model->motions[(size_t)c->model->motion].name; }
};

// Records what the world had set when it asked the character to think.
struct Probe : Chara::Base {
    // -2 is neither a list index nor the -1 that means no target, so a value Think has not written
    // stands out.
    int seenTarget = -2;
    Vec3 seenTargetPosition{0, 0, 0};
    int seenMotionFrame = -2;
    int thoughts = 0;
    void Think() override {
        ++thoughts;
        seenTarget = target;
        seenTargetPosition = targetPosition;
        seenMotionFrame = motionFrame;
        // Frame 17 and yaw 90 are marks for the test: they show what the world does with the frame
        // and the angle after Think returns.
        model->frame = 17;
        object->angles.x = 90;
    }
};

// Checks the order inside World_CharaUpdate: target first, then Think, then the turn and the copy
// of the frame.
TEST_F(CharaTest, WorldUpdateTargetsThenThinksThenTurnsAndSnapshots) {
    auto* p = Make<Probe>(1, {0, 0, 0});
    auto* foe = Make<Chara::Base>(0, {5, 0, 7});
    World_CharaUpdate(p);   // the model is not ready yet: nothing
    EXPECT_EQ(p->thoughts, 0);
    p->model->loaded = 1;
    MODEL3_RENDER* r = Model3Render_Get(p->model->id);
    ASSERT_NE(r, nullptr);
    r->ready = r->loadSeen = 1;
    World_CharaUpdate(p);
    EXPECT_EQ(p->thoughts, 1);
    EXPECT_EQ(p->seenTarget, foe->index);
    EXPECT_FLOAT_EQ(p->seenTargetPosition.z, 7);
    EXPECT_EQ(p->seenMotionFrame, 0);
    // Think saw 0 and the field now holds 17, so the copy was taken after Think.
    EXPECT_EQ(p->motionFrame, 17);
    // One update covers part of the turn: the rotation has left zero but is still short of the
    // wanted yaw.
    EXPECT_GT(std::fabs(p->currentRotation.y), 0.1f);   // turning toward the new yaw
    EXPECT_LT(std::fabs(p->currentRotation.y), std::fabs(p->wantedRotation.y));
    foe->hp = 0;
    World_CharaUpdate(p);
    EXPECT_EQ(p->seenTarget, -1);
    EXPECT_FLOAT_EQ(p->seenTargetPosition.z, 0);   // its own place
}

TEST_F(CharaTest, MoveByHeldKeysPlainAndCameraRelative) {
    auto* c = Make<Chara::Base>(1, {0, 0, 0});
    World.playerIndex = c->index;
    EXPECT_FALSE(c->Move(2));
    c->input[kInputUp] = 1;   // pressed this update is not yet held
    EXPECT_FALSE(c->Move(2));
    c->input[kInputUp] = 2;
    c->input[kInputLeft] = 2;
    ASSERT_TRUE(c->Move(2));
    EXPECT_FLOAT_EQ(c->object->angles.x, 135);
    // The divisor 57.32 has to match the one in the movement code. The exact 57.2958 would shift
    // the result by about 0.001, far beyond the 1e-5 allowed. The step ends near x -1.416, z
    // 1.413.
    EXPECT_NEAR(c->object->position.x, -std::sin(135 / 57.32f) * 2, 1e-5);
    EXPECT_NEAR(c->object->position.z, -std::cos(135 / 57.32f) * 2, 1e-5);

    // Action mode: looking 60 degrees up halves the forward step; the yaw follows only while running.
    World.actionMode = 1;
    World.cameraPitch = 60;
    c->object->position = {0, 0, 0};
    c->object->angles.x = 7;
    // Drops the left key from the first part, so the forward step is measured alone.
    std::memset(c->input, 0, sizeof c->input);
    c->input[kInputUp] = 2;
    ASSERT_TRUE(c->Move(2));
    // The step of 2 is scaled by the cosine of 60 degrees, 0.5, which leaves a distance of 1.
    EXPECT_NEAR(std::hypot(c->object->position.x, c->object->position.z), 1.0, 1e-4);
    EXPECT_FLOAT_EQ(c->object->angles.x, 7);
    ZQ.MouseRight = 1;
    World.cameraYaw = 30;
    c->Move(2);
    EXPECT_FLOAT_EQ(c->object->angles.x, 30 - 179.9f);
}

TEST_F(CharaTest, FaceTargetInEightStepsLaterRangeWinsAtBounds) {
    auto* c = Make<Chara::Base>(1, {0, 0, 0});
    c->target = 0;
    // Each row pairs an angle in radians, from x towards z, with the yaw expected for it. The
    // first and last rows share -90 because that sector lies across angle zero.
    const struct {
        float a, yaw;
    } cases[] = {{0.0f, -90}, {0.3925f, -135}, {1.5f, -179.9f}, {2.0f, 135}, {3.14f, 90}, {4.0f, 45}, {4.7f, 0}, {5.5f, -45},
                 {6.0f, -90}};
    for (const auto& k : cases) {
        // Nudge the point until the angle comes out exactly as listed, to test the bounds themselves.
        float t = k.a;
        // The cap matters for angles past pi, where atan2 returns a negative value, about -2.28
        // for 4.0, and no match can come. The point then stays within 64 of the smallest float
        // steps of the listed angle.
        for (int i = 0; i < 64; ++i) {
            c->targetPosition = {std::cos(t) * 10, 0, std::sin(t) * 10};
            float got = std::atan2(c->targetPosition.z, c->targetPosition.x);
            if (got == k.a) break;
            t = std::nextafter(t, got < k.a ? 10.0f : -10.0f);
        }
        c->FaceTarget();
        EXPECT_FLOAT_EQ(c->object->angles.x, k.yaw) << k.a;
    }
    // The target position still holds the last point, so an unchanged yaw shows that the target
    // index decides.
    c->target = -1;
    c->object->angles.x = 3;
    c->FaceTarget();
    EXPECT_FLOAT_EQ(c->object->angles.x, 3);
}

TEST_F(CharaTest, NearestFoeSkipsInactiveFallenAndTeamMates) {
    auto* me = Make<Chara::Base>(1, {0, 0, 0});
    Make<Chara::Base>(1, {1, 0, 0});                    // team mate
    Make<Chara::Base>(0, {2, 0, 0})->hp = 0;            // fallen
    Make<Chara::Base>(0, {3, 0, 0})->active = 0;        // not in the stage
    Make<Chara::Base>(0, {20, 0, 0});
    Make<Chara::Base>(0, {0, 0, 20});                   // as near: the first wins
    // The index counts the list from 0, the searching character: mate 1, fallen 2, inactive 3,
    // then the two foes at distance 20 as 4 and 5.
    EXPECT_EQ(me->NearestFoe(), 4);
    World.characters[4]->hp = 0;
    World.characters[5]->hp = 0;
    EXPECT_EQ(me->NearestFoe(), -1);
    me->target = -1;
    EXPECT_EQ(me->Target(), nullptr);
}

TEST_F(CharaTest, MeleeHitStrikesOneFoeIgnoringItsGuard) {
    auto* hero = Make<Chara::Hero>(1, {0, 0, 0});
    auto* a = Make<Chara::Hero>(0, {0, 0, -3});
    auto* b = Make<Chara::Hero>(0, {1, 0, -3});
    // Raised to 3 so that one blow staggers a foe instead of downing it.
    a->hp = b->hp = 3;
    a->state = 8;   // guarding
    hero->object->angles.x = 350;
    hero->moveX = 0;
    hero->moveZ = -1;
    a->model->frame = 33;
    hero->MeleeHit();   // not attacking: nothing
    EXPECT_EQ(a->hp, 3);
    hero->attackActive = 1;
    hero->MeleeHit();
    // Striking the first foe uses up the attack, which is why the second, about 3.2 away, keeps
    // its 3 points.
    EXPECT_EQ(hero->attackActive, 0);
    EXPECT_EQ(a->hp, 2);
    EXPECT_EQ(b->hp, 3);
    EXPECT_EQ(a->state, 5);
    // The victim is turned to face the blow: 350 - 180 = 170. Its push is the hero's move
    // direction times 1.2.
    EXPECT_FLOAT_EQ(a->object->angles.x, 170);
    EXPECT_FLOAT_EQ(a->moveZ, -1.2f);
    EXPECT_EQ(a->model->frame, 0);
    // A foe too far above is missed.
    hero->attackActive = 1;
    a->object->position.y = b->object->position.y = 5;
    hero->MeleeHit();
    // A miss leaves the attack active, so it can still land on a later update.
    EXPECT_EQ(hero->attackActive, 1);
}

TEST_F(CharaTest, SetStateClearsItsDataAndInputAges) {
    auto* c = Make<Chara::Base>(0, {0, 0, 0});
    c->CounterSet(12);
    c->stateData[35] = 9;
    c->SetState(4);
    EXPECT_EQ(c->state, 4);
    EXPECT_EQ(c->Counter(), 0);
    EXPECT_EQ(c->stateData[35], 0);
    // Ageing maps 1 (pressed) to 2 (held) and 3 to 0, while 0 and 2 stay as they are.
    const uint8_t before[8] = {0, 1, 2, 3, 1, 3, 2, 0}, after[8] = {0, 2, 2, 0, 2, 0, 2, 0};
    std::memcpy(c->input, before, 8);
    Chara_InputAge(c);
    EXPECT_EQ(std::memcmp(c->input, after, 8), 0);
    // An inactive character keeps its input bytes unchanged, and a null pointer is accepted.
    c->active = 0;
    std::memcpy(c->input, before, 8);
    Chara_InputAge(c);
    Chara_InputAge(nullptr);
    EXPECT_EQ(std::memcmp(c->input, before, 8), 0);
}

// Runs the combo with one press and with three. The blows are states 2, 3 and 4, and a blow
// without a further press falls back to 0.
TEST_F(CharaTest, HeroComboRunsThroughThreeBlowsOnlyWithThreePresses) {
    for (int presses : {1, 3}) {
        World_TestReset();
        auto* hero = Make<Chara::Hero>(1, {0, 0, 0});
        World.playerIndex = hero->index;
        std::vector<int> states;
        // The first five updates run whatever the state, so the presses at updates 0, 2 and 4 are
        // all delivered. After that a return to state 0 ends the run, with 400 as the limit.
        for (int update = 0; update < 400 && (update < 5 || hero->state != 0); ++update) {
            if (update < presses * 2 && update % 2 == 0) hero->input[kInputLeftButton] = 1;
            Tick(hero);
            // Notes a state when it differs from the last one noted, so a blow lasting many
            // updates appears once.
            if (states.empty() || states.back() != hero->state) states.push_back(hero->state);
        }
        std::vector<int> expected = presses == 1 ? std::vector<int>{2, 0} : std::vector<int>{2, 3, 4, 0};
        EXPECT_EQ(states, expected) << presses;
    }
}

TEST_F(CharaTest, HeroGuardsOnTheRightButtonAndIdlesWhileFadedOut) {
    auto* hero = Make<Chara::Hero>(1, {0, 0, 0});
    World.playerIndex = hero->index;
    // Above the hero's maxHp of 1, so the later hit staggers him (state 5) instead of downing him
    // (state 6).
    hero->hp = 5;
    hero->input[kInputRightButton] = 1;
    Tick(hero);
    EXPECT_EQ(hero->state, 8);
    EXPECT_STREQ(MotionName(hero), "ガード");
    World_CharaDamage(hero->index, 1);
    EXPECT_EQ(hero->hp, 5);
    EXPECT_FALSE(hero->CanTriggerEvents());
    Tick(hero);   // still held
    EXPECT_EQ(hero->state, 8);
    hero->input[kInputRightButton] = 0;
    Tick(hero);
    EXPECT_EQ(hero->state, 0);
    World_CharaDamage(hero->index, 1);
    EXPECT_EQ(hero->hp, 4);
    EXPECT_EQ(hero->state, 5);
    ZQ.FadeLevel = 0.5f;
    Tick(hero);
    EXPECT_EQ(hero->state, 0);
    EXPECT_EQ(hero->model->motion, 0);
    Tick(hero);
    EXPECT_EQ(hero->model->frame, 2);   // the idle motion plays on through the fade
}

TEST_F(CharaTest, DownBlinksThenAsksForRemoval) {
    auto* s = Make<Chara::Soldier>(0, {0, 0, 0});
    s->moveX = 1;
    World_CharaDamage(s->index, 1);
    ASSERT_EQ(s->state, 5);
    // Two frames before the end is where the fall is held. Think is called directly, without Tick,
    // so any change of frame would come from the character itself.
    s->model->frame = kLength - 2;
    std::vector<int> shown;
    // 66 is the first count above 65, so the last pass is the one that sees the removal request.
    for (int n = 1; n <= 66; ++n) {
        s->Think();
        EXPECT_EQ(s->model->frame, kLength - 2);
        EXPECT_EQ(s->Counter(), n);
        if (s->object->visible) shown.push_back(n);
        EXPECT_EQ(s->removalRequest, n > 65 ? 1 : 0) << n;
    }
    std::vector<int> expected;
    for (int n = 1; n <= 66; ++n)
        if ((n > 10 && n < 20) || (n > 30 && n < 40) || (n > 50 && n < 60)) expected.push_back(n);
    EXPECT_EQ(shown, expected);
    EXPECT_GT(s->object->position.x, 0);
    EXPECT_EQ(s->moveX, 0);   // the slide has died out
}

TEST_F(CharaTest, SoldierWaitsForAFoeWithin100ThenFights) {
    auto* s = Make<Chara::Soldier>(0, {0, 0, 0});
    auto* foe = Make<Chara::Base>(1, {0, 0, 101});
    EXPECT_EQ(s->state, 2);
    for (int i = 0; i < 50; ++i) Tick(s);
    EXPECT_EQ(s->state, 2);
    foe->object->position.z = 99;
    Tick(s);
    EXPECT_EQ(s->state, 0);
    // The wait before a shot is random, so the loop runs until the first order arrives, 2000
    // updates at most.
    for (int i = 0; i < 2000 && Shots.empty(); ++i) {
        Tick(s);
        // State 1 is the walk; leaving it at once keeps the distance to the foe nearly constant.
        if (s->state == 1) s->SetState(0);   // keep it in place
    }
    ASSERT_FALSE(Shots.empty());
    const CHARA_SHOT_ORDER& o = Shots[0];
    EXPECT_EQ(o.kind, 2);
    EXPECT_FLOAT_EQ(o.life, 0.75f);
    EXPECT_EQ(o.owner, s->index);
    EXPECT_EQ(o.canHit, 1);
    EXPECT_FLOAT_EQ(o.position.y, 13.5f);
    EXPECT_NEAR(std::hypot(o.velocity.x, o.velocity.z), 50, 1.5);
    EXPECT_NEAR(std::hypot(o.head.x, o.head.z), 2, 1e-4);
}

TEST_F(CharaTest, SoldierWalkingNearItsTargetPicksAGoalBeyondIt) {
    auto* s = Make<Chara::Soldier>(0, {0, 0, 0});
    Make<Chara::Base>(1, {10, 0, 10});
    for (int trial = 0; trial < 20; ++trial) {
        // Both positions are put back, since the walk judges its progress by comparing them.
        s->object->position = s->previousPosition = {0, 0, 0};
        s->SetState(1);
        s->goal = {5, 0, 5};   // within 50 of the target, closing in
        Tick(s);
        ASSERT_EQ(s->state, 1);
        // On each axis the new goal lies 50 to 99 below the target's 10, so between -89 and -40,
        // on the far side from where the old goal led.
        EXPECT_GE(s->goal.x, 10 - 99.0f);
        EXPECT_LE(s->goal.x, 10 - 50.0f);
        EXPECT_GE(s->goal.z, 10 - 99.0f);
        EXPECT_LE(s->goal.z, 10 - 50.0f);
    }
    // Not closing in ends the walk.
    s->object->position = s->previousPosition = {0, 0, 0};
    s->SetState(1);
    s->goal = {0.5f, 0, 0.5f};
    Tick(s);
    EXPECT_EQ(s->state, 0);
}

TEST_F(CharaTest, MinotaurTackleHitsTeamMatesButNotTheStaggered) {
    auto* m = Make<Chara::Minotaur>(0, {0, 0, 0});
    EXPECT_EQ(m->hp, 5);
    auto* mate = Make<Chara::Soldier>(0, {3, 0, 0});
    auto* reeling = Make<Chara::Mantis>(1, {-3, 0, 0});
    mate->state = 0;
    // State 3 is the Mantis's own damage state, so it stands for a character already reeling and
    // keeps its 1 point.
    reeling->state = 3;
    m->state = 2;
    m->attackActive = 1;
    // No movement, so the tackle stays between the two characters, each 3 away.
    m->moveX = m->moveZ = 0;
    m->object->angles.x = 200;
    Tick(m);
    EXPECT_EQ(mate->hp, 0);
    EXPECT_EQ(mate->state, 5);
    EXPECT_FLOAT_EQ(mate->object->angles.x, 19);
    EXPECT_EQ(reeling->hp, 1);
    // The tackle runs out after 120 updates.
    for (int i = 0; i < 125 && m->state == 2; ++i) Tick(m);
    EXPECT_EQ(m->state, 0);
}

// Distances 10 and 20 are inside the swing and 40 is outside. The soldier shares the boss's team
// and is struck too.
TEST_F(CharaTest, BossSwingStrikesEveryoneNearOnce) {
    auto* boss = Make<Chara::Boss>(0, {0, 0, 0});
    auto* near1 = Make<Chara::Hero>(1, {10, 0, 0});
    auto* near2 = Make<Chara::Soldier>(0, {0, 0, 20});
    auto* far = Make<Chara::Hero>(1, {40, 0, 0});
    near1->hp = near2->hp = far->hp = 3;
    near2->state = 0;
    boss->state = 2;
    boss->attackActive = 1;
    // The pair 5 and 6 is what Tick would leave just as the motion moves on to frame 6. The second
    // Tick below shows that the swing does not strike again.
    boss->model->frame = 6;
    boss->motionFrame = 5;
    Tick(boss);
    Tick(boss);
    EXPECT_EQ(near1->hp, 2);
    EXPECT_EQ(near2->hp, 2);
    EXPECT_EQ(far->hp, 3);
}

TEST_F(CharaTest, LizardBreathesLinkedFlamesAndFliesUp) {
    auto* z = Make<Chara::Lizard>(0, {0, 0, 0});
    Make<Chara::Base>(1, {0, 0, -30});
    z->state = 2;
    z->attackActive = 1;
    // From here 19 updates carry the motion through frames 21 to 39.
    z->model->frame = 21;
    for (int i = 0; i < 19; ++i) Tick(z);
    ASSERT_FALSE(Shots.empty());
    for (const auto& o : Shots) {
        EXPECT_EQ(o.kind, 4);
        EXPECT_EQ(o.linkedEffect, 3);
        EXPECT_FLOAT_EQ(o.position.y, 5);
        // Head and tail lie one velocity step apart, so the flame's length follows its speed.
        EXPECT_NEAR(o.head.x - o.tail.x, o.velocity.x, 1e-6);
    }
    z->hovering = 0;
    z->rising = 1;
    z->SetState(0);
    float top = 0;
    for (int i = 0; i < 60; ++i) {
        Tick(z);
        // The highest point is kept because the height can drop again before the loop ends.
        top = std::fmax(top, z->object->position.y);
    }
    EXPECT_EQ(z->hovering, 1);
    EXPECT_GT(top, 17);
    EXPECT_LE(top, 23.01f);
}

TEST_F(CharaTest, ButlerRisesToHoverAndShootsSlowBullets) {
    auto* b = Make<Chara::Butler>(1, {0, 0, 0});
    Make<Chara::Base>(0, {0, 0, -40});
    EXPECT_EQ(b->state, 2);
    EXPECT_EQ(b->rising, 1);
    for (int i = 0; i < 30; ++i) Tick(b);
    EXPECT_EQ(b->hovering, 1);
    // The hover height is 5 with a sway of up to about 1.5 either way.
    EXPECT_NEAR(b->object->position.y, 5, 1.51);
    EXPECT_NE(b->state, 2);   // woke: the foe is within 50
    for (int i = 0; i < 3000 && Shots.empty(); ++i) {
        Tick(b);
        if (b->state == 1) b->SetState(0);
    }
    ASSERT_FALSE(Shots.empty());
    EXPECT_FLOAT_EQ(Shots[0].life, 2.0f);
    EXPECT_NEAR(std::hypot(Shots[0].velocity.x, Shots[0].velocity.z), 4, 0.6);
    EXPECT_STREQ(MotionName(b), "発砲");
}

TEST_F(CharaTest, HeroineBlinksAndWalksWithHerStanceMotions) {
    auto* h = Make<Chara::Heroine>(1, {0, 0, 0});
    World.playerIndex = h->index;
    // The blink sets the texture of group 2, so the model needs at least three groups before the
    // first update.
    h->model->groups.resize(3);
    h->model->groupCount = 3;
    int closed = 0;
    for (int i = 0; i < 400; ++i) {
        Tick(h);
        if (h->model->groups[2].texture == 5) ++closed;
        else EXPECT_EQ(h->model->groups[2].texture, 2);
    }
    EXPECT_GT(closed, 0);
    // Eyes closed for less than half of the 400 updates: a blink, not a lasting change.
    EXPECT_LT(closed, 200);
    // Written as held (2), because a fresh press of 1 does not move a character yet.
    h->input[kInputRight] = 2;
    Tick(h);
    EXPECT_EQ(h->state, 1);
    EXPECT_TRUE(h->CanTriggerEvents());
    Tick(h);
    EXPECT_STREQ(MotionName(h), "構え歩き左右");
    int frame = h->model->frame;
    Tick(h);
    EXPECT_EQ(h->model->frame, frame + 1);   // the walk motion is not restarted every update
    ZQ.MouseRight = 1;
    Tick(h);
    EXPECT_EQ(h->state, 2);
    EXPECT_STREQ(MotionName(h), "走る");
    h->input[kInputRight] = 0;
    ZQ.MouseRight = 0;
    Tick(h);
    EXPECT_EQ(h->state, 0);
    EXPECT_STREQ(MotionName(h), "構える");
}

// Each row gives the class choice for the switch, the state after Init, the damage state, the down
// state and maxHp.
TEST_F(CharaTest, EachClassEntersItsOwnDamageAndDownStates) {
    const struct {
        int type, startState, damageState, downState, maxHp;
    } table[] = {{0, 0, 5, 6, 1}, {1, 0, 4, 5, 1}, {2, 2, 4, 5, 1}, {3, 2, 4, 5, 1}, {4, 0, 3, 4, 1},
                 {5, 0, 3, 4, 1}, {6, 0, 3, 4, 5}, {7, 0, 3, 4, 1}, {8, 0, 3, 4, 1}};
    for (const auto& k : table) {
        World_TestReset();
        Chara::Base* c = nullptr;
        switch (k.type) {
            case 0: c = Make<Chara::Hero>(0, {0, 0, 0}); break;
            case 1: c = Make<Chara::Heroine>(0, {0, 0, 0}); break;
            case 2: c = Make<Chara::Butler>(0, {0, 0, 0}); break;
            case 3: c = Make<Chara::Soldier>(0, {0, 0, 0}); break;
            case 4: c = Make<Chara::Mantis>(0, {0, 0, 0}); break;
            case 5: c = Make<Chara::Lizard>(0, {0, 0, 0}); break;
            case 6: c = Make<Chara::Minotaur>(0, {0, 0, 0}); break;
            case 7: c = Make<Chara::Boss>(0, {0, 0, 0}); break;
            default: c = Make<Chara::Npc>(0, {0, 0, 0}); break;
        }
        EXPECT_EQ(c->state, k.startState) << k.type;
        EXPECT_EQ(c->maxHp, k.maxHp) << k.type;
        // With 2 points the first hit leaves 1 and gives the damage state; the second leaves 0 and
        // gives the down state.
        c->hp = 2;
        // A non-zero count, so that 0 after the hit proves the new state started with cleared
        // data.
        c->CounterSet(5);
        World_CharaDamage(c->index, 1);
        EXPECT_EQ(c->state, k.damageState) << k.type;
        EXPECT_EQ(c->Counter(), 0) << k.type;
        World_CharaDamage(c->index, 1);
        EXPECT_EQ(c->state, k.downState) << k.type;
        EXPECT_FALSE(c->IsGuarding());
    }
}

TEST_F(CharaTest, MantisThrowsOneVacuumBladePerSwing) {
    auto* m = Make<Chara::Mantis>(0, {0, 0, 0});
    Make<Chara::Base>(1, {0, 0, -30});
    m->state = 2;
    m->attackActive = 1;
    m->model->frame = 15;
    for (int i = 0; i < 30; ++i) Tick(m);
    // Thirty updates take the motion from frame 15 to 44, and one order in all that time shows the
    // attack ended with its throw.
    ASSERT_EQ(Shots.size(), 1u);
    EXPECT_EQ(Shots[0].kind, 6);
    EXPECT_EQ(Shots[0].owner, m->index);
    EXPECT_FLOAT_EQ(Shots[0].position.y, 10);
    EXPECT_NEAR(std::hypot(Shots[0].velocity.x, Shots[0].velocity.z), 0.4, 0.05);
    EXPECT_EQ(m->attackActive, 0);
}

TEST_F(CharaTest, ACompanionFollowsItsGoalAndGivesUpAfterSixtyStalls) {
    auto* player = Make<Chara::Base>(1, {100, 0, 0});
    World.playerIndex = player->index;
    auto* hero = Make<Chara::Hero>(1, {0, 0, 0});
    hero->state = 1;
    hero->goal = {500, 0, 0};
    Tick(hero);
    EXPECT_FLOAT_EQ(hero->object->position.x, 1);   // a step right
    EXPECT_FLOAT_EQ(hero->object->angles.x, -90);
    // Counts the Tick above as the first update, so the 61 below includes it.
    int updates = 1;
    while (hero->state == 1 && updates < 100) {
        Tick(hero);   // y never changes, so every update counts as a stall
        ++updates;
    }
    EXPECT_EQ(updates, 61);
    EXPECT_EQ(hero->state, 0);
    EXPECT_NEAR(hero->goal.x, 100, 25);   // the player is far: a new goal near it
}

}  // namespace
