// The behaviour of every kind of actor: the two player classes, the people, and the opponents and
// companions; the walks, damage slides and the down blink they share. Leans on the character base,
// the world's character list and damage, the library's motions and character objects, and the shots
// and weapons module through CharaWeaponHooks.
#include "game/chara_classes.h"

#include <cmath>
#include <cstring>

#include "game/shot.h"
#include "game/world.h"
#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/model/motion.h"
#include "lib/scene/chara.h"

namespace {

// Stands in until another shot hook is set: it uses the order's kind, life and position, and
// ignores its owner, velocity and canHit. The index returned is that of the first effect; the
// linked one's is dropped.
int DefaultShot(const CHARA_SHOT_ORDER& order) {
    int index = Game_EffectSpawn(order.kind, order.life, order.position);
    if (order.linkedEffect >= 0) Game_EffectSpawn(order.linkedEffect, order.linkedLife, order.head);
    return index;
}
// Fills the unused hooks, so the Think methods can call them without testing for null.
void NoWeapon(Chara::Base*) {}

using Chara::Base;

// The first test keeps a character with no index, -1, from matching a playerIndex of -1.
bool IsPlayer(const Base* c) { return c->index >= 0 && c->index == World.playerIndex; }

// Gives 0 for a missing model or a motion number outside the list, which the callers read as
// having no usable motion.
int MotionLength(const Model3* m) {
    if (!m || m->motion < 0 || (size_t)m->motion >= m->motions.size()) return 0;
    return m->motions[(size_t)m->motion].length;
}

// The test is for the exact last frame: a motion of 30 frames has ended at frame 29. With length 0
// it stays false, so a state waiting on it does not end.
bool MotionEnded(const Model3* m) { return m && MotionLength(m) > 0 && m->frame == MotionLength(m) - 1; }

int Frame(const Base* c) { return c->model ? c->model->frame : 0; }

// motionFrame holds an earlier frame number, so a lower current frame means the motion started
// over, as when 29 is followed by 0.
bool FrameWrapped(const Base* c) { return c->model && c->model->frame < c->motionFrame; }

// The motion by name, unless it is already the one playing: asking again every update would restart it.
void MotionKeep(Model3* m, const char* name, float seconds) {
    if (!m) return;
    // The number is checked against the list before the name is read; a number out of range falls
    // through to the change.
    if (m->motion >= 0 && (size_t)m->motion < m->motions.size() &&
        std::strcmp(m->motions[(size_t)m->motion].name, name) == 0)
        return;
    Model3_MotionChangeByName(m, name, seconds);
}

// The same for a motion by number.
void MotionKeep(Model3* m, int n, float seconds) {
    if (m && m->motion != n) Model3_MotionChange(m, n, seconds);
}

// Tests for the same value 2 as Base::Move, so a walk started on this test finds a direction to
// step in.
bool DirectionHeld(const Base* c) {
    return c->input[kInputUp] == 2 || c->input[kInputRight] == 2 || c->input[kInputDown] == 2 ||
           c->input[kInputLeft] == 2;
}

// Height is ignored. Offsets of 3 and 4 count as 7 here but as 5 in DistanceXZ, so limits written
// for one do not carry over to the other.
float Manhattan(const Vec3& a, const Vec3& b) { return std::fabs(a.x - b.x) + std::fabs(a.z - b.z); }
float DistanceXZ(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Steps toward zero without crossing it: 0.03 with a step of 0.05 gives 0, not -0.02.
float Approach(float v, float step) { return v > 0 ? std::fmax(0.0f, v - step) : std::fmin(0.0f, v + step); }

// Moves first and decays afterwards, so the first update uses the full push. With moveX 1.2,
// factor 0.2 and decay 0.05 it moves 0.24, then 0.23, and stops after 24 updates. The axes decay
// separately, so a slanting push bends toward its longer axis.
void Slide(Base* c, float factor, float decay) {
    c->object->position.x += c->moveX * factor;
    c->object->position.z += c->moveZ * factor;
    c->moveX = Approach(c->moveX, decay);
    c->moveZ = Approach(c->moveZ, decay);
}

// Leaves moveX and moveZ as they are, so the caller decides by frame or counter when the push
// stops.
void Push(Base* c, float factor) {
    c->object->position.x += c->moveX * factor;
    c->object->position.z += c->moveZ * factor;
}

// Takes off one turn at most: 400 becomes 40, while negative yaws pass unchanged.
float WrapYaw(float yaw) { return yaw >= 360 ? yaw - 360 : yaw; }

// The offset is centred on the target: with a spread of 50, a draw of 10 gives -15. The target
// number is not looked at, so without a target the stored targetPosition is still the centre.
// Height stays 0 because the walks compare x and z.
void GoalNear(Base* c, int spread) {
    float dx = (float)(ZQ.RandomInt(spread) - spread / 2);
    float dz = (float)(ZQ.RandomInt(spread) - spread / 2);
    c->goal = Vec3{c->targetPosition.x + dx, 0, c->targetPosition.z + dz};
}

void InputFromGoal(Base* c) {
    // All eight bytes are cleared, buttons included, so a walking character carries no press over
    // from before.
    std::memset(c->input, 0, sizeof c->input);
    const Vec3& p = c->object->position;
    // The margin of 1.8 on either side keeps the walker from stepping back and forth across its
    // goal. From x 10, a goal at 11.5 sets neither direction and one at 12 sets right. Within the
    // margin on both axes Move returns false.
    if (p.z + 1.8f < c->goal.z) c->input[kInputUp] = 2;
    if (p.x + 1.8f < c->goal.x) c->input[kInputRight] = 2;
    if (c->goal.z < p.z - 1.8f) c->input[kInputDown] = 2;
    if (c->goal.x < p.x - 1.8f) c->input[kInputLeft] = 2;
}

// Follow the player: false when no step was made or the walk gave up (the caller goes idle).
bool WalkFollow(Base* c, float speed) {
    InputFromGoal(c);
    bool moved = c->Move(speed);
    const Vec3& p = c->object->position;
    const Vec3& q = c->previousPosition;
    bool ended = false;
    // An update in which any one coordinate equals its previous value is counted; the 61st ends
    // the walk. The count has to start at 0, which is why the callers clear it on entering the
    // walk.
    if (p.x == q.x || p.y == q.y || p.z == q.z) {
        c->CounterSet(c->Counter() + 1);
        if (c->Counter() > 60) {
            c->CounterSet(0);
            ended = true;
        }
    }
    if (moved && !ended) return true;
    Base* player = World_CharaGet(World.playerIndex);
    // Once the walk has stopped and the player is more than 28 away, the goal moves to a random
    // spot around the player, up to about 25 off on each axis. The result is still false.
    if (player && player->object && Manhattan(player->object->position, p) > 28) {
        float dx = (float)(ZQ.RandomInt(50) - 25);
        float dz = (float)(ZQ.RandomInt(50) - 25);
        c->goal = Vec3{player->object->position.x + dx, 0, player->object->position.z + dz};
    }
    return false;
}

// Walk toward the goal, keeping away from the target (approach = false) or closing in on it: false when
// the walk has ended (the caller goes idle).
bool WalkGoal(Base* c, bool approach) {
    InputFromGoal(c);
    c->Move(0.9f);
    c->CounterSet(c->Counter() + 1);
    const Vec3& p = c->object->position;
    const Vec3& q = c->previousPosition;
    // The step must bring the goal nearer by more than 0.45, half a full step. From 20 to 19.1 the
    // walk goes on, since 19.55 is above 19.1; a blocked walker stays at 20 and ends. This needs
    // previousPosition to hold the place before the step.
    if (Manhattan(c->goal, q) - 0.45f <= Manhattan(c->goal, p)) return false;
    // A hair of slack: a full step computed through sin and cos can come out a rounding short of 0.9.
    if (!approach && DistanceXZ(p, q) < 0.9f - 1e-4f) return false;
    // Gives up on the 181st update, so an unreachable goal cannot hold the character in this
    // state. The caller enters through SetState, which starts the count at 0.
    if (c->Counter() > 180) return false;
    // Closing in goes on while the goal lies at least 28 from the target. Goal offsets of 20 and
    // -15 add up to 35 and continue; 10 and -12 add up to 22 and end the walk.
    if (approach) return Manhattan(c->goal, c->targetPosition) >= 28;
    if (Manhattan(c->goal, c->targetPosition) < 50) {
        const Vec3& t = c->targetPosition;
        float rx = (float)(50 + ZQ.RandomInt(50));
        float rz = (float)(50 + ZQ.RandomInt(50));
        // The new goal lies on the walker's own side of the target, so the way there does not lead
        // past it. With the walker at x 0, the target at 10 and a draw of 20, rx is 70 and the
        // goal becomes -60.
        c->goal.x = p.x <= t.x ? t.x - rx : t.x + rx;
        c->goal.z = p.z <= t.z ? t.z - rz : t.z + rz;
    }
    return true;
}

// A motion that stops on its last frame instead of starting over: it never wraps.
bool MotionHeldAtEnd(const Model3* m) {
    if (!m || m->motion < 0 || (size_t)m->motion >= m->motions.size()) return false;
    const MODEL3_MOTION& mo = m->motions[(size_t)m->motion];
    // A motion with a successor or a loop is left out, because its frame number falls again and
    // FrameWrapped catches it.
    return !mo.loop && mo.nextMotion == -1 && mo.length > 0 && m->frame >= mo.length - 1;
}

// Light damage: a short push back, then the class's idle state (true: the motion wrapped, or it does
// not loop and has reached its end).
bool LightSlide(Base* c) {
    if (!c->model) return false;
    int f = c->model->frame;
    // Push does not decay, so the frame limit is what stops it: a move of 1.2 gives 0.6 per update
    // through frame 14.
    if (f >= c->motionFrame && f < 15) Push(c, 0.5f);
    // The second test is needed for motions that hold their last frame; the frame comparison alone
    // would leave the character in its damage state.
    if (f < c->motionFrame || MotionHeldAtEnd(c->model)) {
        // Puts a wrapped motion back on its last frame, so the caller's change to idle does not
        // start from frame 0 of the damage motion.
        c->model->frame = MotionLength(c->model) > 0 ? MotionLength(c->model) - 1 : 0;
        return true;
    }
    return false;
}

// Heavy damage: a decaying push; true when the motion wrapped (state 0 is set).
bool HeavySlide(Base* c) {
    // The slide comes before the test, so the update that ends the state still moves the
    // character. The caller picks the motion that follows.
    Slide(c, 0.2f, 0.05f);
    if (!FrameWrapped(c)) return false;
    c->SetState(0);
    return true;
}

// Runs once per update and uses the state counter, which OnDown has cleared through SetState.
// First the motion plays to its last frame but one, then the counter drives the blinking, and
// finally removal is requested. The character is not deleted here.
void DownSequence(Base* c, float factor, float decay, bool dropWeapon) {
    Model3* m = c->model;
    int length = MotionLength(m);
    // A model without a usable down motion still blinks out, or the character would never leave.
    if (!m || length < 2 || m->frame >= length - 2) {
        // Holding the frame at length - 2 keeps the motion from reaching its end and starting over
        // while the counter runs.
        if (m && length >= 2) m->frame = length - 2;
        c->CounterSet(c->Counter() + 1);
    }
    float n = c->Counter();
    // The flag is 1 at counts 11 to 19, 31 to 39 and 51 to 59, which gives three blinks before the
    // limit of 65 below.
    bool visible = (n > 10 && n < 20) || (n > 30 && n < 40) || (n > 50 && n < 60);
    Chara_VisibleSet(c->object, visible ? 1 : 0);
    // Reached at count 66. The removalRequest test keeps a second weapon from being dropped if
    // Think runs again before the character is taken away.
    if (n > 65 && !c->removalRequest) {
        if (dropWeapon) Game_WeaponSpawn(ZQ.RandomInt(3), c->object->position);
        c->removalRequest = 1;
    }
    Slide(c, factor, decay);
}

// Scatters the spark around the body, well above the feet: a draw of 3 gives +1 sideways and +12
// in height.
void Spark(const Vec3& at) {
    float x = ZQ.RandomFloat(4) - 2;
    float y = ZQ.RandomFloat(4) + 9;
    float z = ZQ.RandomFloat(4) - 2;
    Game_EffectSpawn(0, 1.0f, Vec3{at.x + x, at.y + y, at.z + z});
}

// Turns the victim away from the attacker, pushes it, sparks and damages it.
void StrikeVictim(Base* victim, float attackerYaw, float pushSign) {
    // The victim's yaw becomes nearly the reverse of the attacker's, and the push is taken from
    // that new facing. For an attacker at yaw 0, looking along -z, the victim faces about +z;
    // pushSign -1 then drives it along the attacker's facing and 1 drives it the opposite way.
    victim->object->angles.x = WrapYaw(attackerYaw + 179);
    float dx, dz;
    victim->FacingDir(&dx, &dz);
    victim->moveX = dx * pushSign;
    victim->moveZ = dz * pushSign;
    Spark(victim->object->position);
    // Takes the victim's own index, so victims must be registered with the world.
    World_CharaDamage(victim->index, 1);
}

Vec3 RotateY(const Vec3& v, float degrees) {
    Mat4 m;
    Matrix_RotationY(&m, degrees);
    Vec3 out;
    Vec3_Transform(&out, &v, &m);
    // A direction: the rotation has no translation, so the result is the turned vector.
    return out;
}

Vec3 Plus(const Vec3& a, const Vec3& b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Times(const Vec3& a, float s) { return Vec3{a.x * s, a.y * s, a.z * s}; }

// The bullet of a soldier: quick, a little scattered, drawn from the muzzle two units left.
void SoldierBullet(Base* c) {
    CHARA_SHOT_ORDER o;
    o.kind = 2;
    o.life = 0.75f;
    o.owner = c->index;
    o.canHit = 1;
    const Vec3& p = c->object->position;
    o.position = Vec3{p.x, p.y + 13.5f, p.z};
    // The scatter turns the soldier's body, not just the bullet: a draw of 7 adds 2 degrees.
    // Angles, velocity and muzzle are worked out afterwards and so agree with the new yaw.
    c->object->angles.x += ZQ.RandomFloat(10) - 5;
    o.angles = c->object->angles;
    float yaw = c->object->angles.x;
    // The velocity has length 50, and the half unit of scatter on each axis below bends it by
    // little more than a degree.
    Vec3 v = Times(RotateY(Vec3{0, 0, -1}, yaw), 50);
    v.x += ZQ.RandomFloat(1) - 0.5f;
    v.y += ZQ.RandomFloat(1) - 0.5f;
    v.z += ZQ.RandomFloat(1) - 0.5f;
    o.velocity = v;
    // The muzzle offset is turned with the yaw, so it stays on the same side of the body. Head and
    // tail start at one point, while position stays on the body's centre line.
    o.tail = o.head = Plus(o.position, RotateY(Vec3{-2, 0, 0}, yaw));
    CharaWeaponHooks.shot(o);
    Game_SePlay(2, 0);
}

void ButlerBullet(Base* c) {
    CHARA_SHOT_ORDER o;
    o.kind = 2;
    o.life = 2.0f;
    o.owner = c->index;
    o.canHit = 1;
    const Vec3& p = c->object->position;
    o.position = Vec3{p.x, p.y + 10, p.z};
    c->object->angles.x += ZQ.RandomFloat(10) - 5;
    o.angles = c->object->angles;
    Vec3 v = RotateY(Vec3{0, 0, -20}, c->object->angles.x);
    // The scatter is added before the scaling: 20 forward with up to 2 sideways becomes a velocity
    // of about 4 with up to 0.4. Height gets no scatter, so the bullet leaves level.
    v.x += ZQ.RandomFloat(4) - 2;
    v.z += ZQ.RandomFloat(4) - 2;
    o.velocity = Times(v, 0.2f);
    o.tail = o.position;
    // The head lies one velocity ahead of the tail, which gives the shot its length and direction
    // from the start.
    o.head = Plus(o.tail, o.velocity);
    CharaWeaponHooks.shot(o);
    Game_SePlay(2, 0);
}

// f and c are the same character, passed once for its flight fields and once for its base. With
// both flags 0 it is not flying and nothing happens; rising leads to hovering, and a timed hover
// ends by clearing both flags. The height is not brought down here.
void Fly(Chara::Flyer* f, Base* c, float riseStep, float ceiling, float amplitude, bool timed) {
    CHARA_OBJECT* o = c->object;
    if (f->rising) {
        o->position.y += riseStep;
        o->pushOffset.y = 0;
        // The hover block below is not an else, so the update that passes the ceiling already
        // hovers. From height 0 with a step of 0.3 and a ceiling of 5, that is the 17th update, at
        // 5.1.
        if (o->position.y > ceiling) {
            f->rising = 0;
            f->hovering = 1;
            f->hoverTimer = ZQ.RandomInt(500) + 120;
        }
    }
    if (f->hovering) {
        // One swing takes about 79 updates. The phase is not reset when a new hover begins, so the
        // swing goes on from where the last one stopped.
        f->hoverPhase += 0.08f;
        o->position.y = std::sin(f->hoverPhase) * amplitude + ceiling;
        o->pushOffset.y = 0;
        // The timer is set for untimed flyers as well but counts down only for timed ones. A draw
        // of 0 gives 120, which falls below zero on the 121st update.
        if (timed && --f->hoverTimer < 0) f->rising = f->hovering = 0;
    }
}

// The end of a heavy damage slide asks for motion 8 of the class's own model.
void HeavySlideMotion(Base* c) { Model3_MotionChange(c->model, 8, 0.5f); }

}  // namespace

// Filled from the start, so a character can think before a weapons module has set its own hooks.
// The entries are matched by position and must follow the order of the struct's fields.
CHARA_WEAPON_HOOKS CharaWeaponHooks = {DefaultShot, NoWeapon, NoWeapon, NoWeapon, NoWeapon, NoWeapon};

void CharaWeaponHooks_Default() {
    // Repeats the initial table above; the two lists have to be changed together.
    CharaWeaponHooks = CHARA_WEAPON_HOOKS{DefaultShot, NoWeapon, NoWeapon, NoWeapon, NoWeapon, NoWeapon};
}

// ---- Hero: the pet, chapters up to 5 ----

void Chara::Hero::OnDamage() {
    // Clears the state data first, then sets the motion. moveX and moveZ are left alone, because
    // the slide in state 5 uses them as its push.
    SetState(5);
    Model3_MotionSet(model, 4);
}
void Chara::Hero::OnDown() {
    SetState(6);
    Model3_MotionSet(model, 5);
}
bool Chara::Hero::IsGuarding() { return state == 8; }
// Events are triggered while walking, not while standing, fighting or guarding.
bool Chara::Hero::CanTriggerEvents() { return state == 1; }

// States: 0 idle, 1 walking, 2 to 4 the chained blows, 5 light damage, 6 down, 8 guarding. Button
// presses are handled before the switch, so a blow or guard begun in this update is already run by
// its own case.
void Chara::Hero::Think() {
    if (!object) return;
    if (ZQ.FadeLevel < 1) {
        state = 0;
        // This runs on each update of a fade; MotionKeep leaves an idle motion that is already
        // playing alone.
        MotionKeep(model, 0, 0.25f);
        return;
    }
    if (input[kInputRightButton] == 1 && World.noTalkLine && (state == 0 || state == 1)) {
        state = 8;
        Model3_MotionChangeByName(model, "ガード", 0.3f);
        motionFrame = Frame(this);
    }
    if (input[kInputLeftButton] == 1 && World.noTalkLine) {
        // Presses are counted during a blow too, which is how the chain is queued: a second press
        // before state 2 ends leads to state 3, and a third before state 3 ends leads to state 4.
        // Idle sets the count back to 0.
        ++comboCount;
        if (state == 0 || state == 1 || state == 8) {
            SetState(2);
            attackActive = 1;
            // Facing comes first, because the direction stored by the next line is read from the
            // new yaw. That unit vector drives both the push during the blow and the reach of
            // MeleeHit.
            FaceTarget();
            FacingDir(&moveX, &moveZ);
            Model3_MotionChange(model, 2, 0.1f);
            motionFrame = 0;
        }
    }
    // Read after the presses, since they may have changed the motion.
    const int f = Frame(this);
    switch (state) {
        case 0:
            comboCount = 0;
            if (IsPlayer(this)) {
                if (DirectionHeld(this)) {
                    state = 1;
                    Model3_MotionChange(model, 1, 0.5f);
                }
            } else {
                // With even draws, about 2 updates in 100 start a walk. The others draw again, and
                // with a target about 2 in 100 of those start a blow.
                int r = ZQ.RandomInt(1000);
                if (r >= 20) {
                    if (target >= 0 && ZQ.RandomInt(1000) < 20) {
                        state = 2;
                        attackActive = 1;
                        Model3_MotionChange(model, 2, 2.0f);
                    }
                } else {
                    // The state is assigned directly below, so the counter WalkFollow uses has to
                    // be cleared by hand.
                    CounterSet(0);
                    GoalNear(this, 50);
                    state = 1;
                    Model3_MotionChange(model, 1, 0.5f);
                }
            }
            break;
        case 1:
            // The player steps by the real input bytes; WalkFollow overwrites them from the goal,
            // so it must not run for the player.
            if (IsPlayer(this) ? !Move(1.0f) : !WalkFollow(this, 1.0f)) {
                state = 0;
                Model3_MotionChange(model, 0, 0.25f);
            }
            break;
        case 2:
            if (MotionEnded(model)) {
                if (comboCount < 2) {
                    state = 0;
                    Model3_MotionChange(model, 0, 1.0f);
                } else {
                    state = 3;
                    // MeleeHit clears the flag when it lands, so each blow in the chain has to set
                    // it again.
                    attackActive = 1;
                    Model3_MotionChange(model, 6, 0.5f);
                    motionFrame = 0;
                }
            } else {
                // The blow can land from frame 27 on. MeleeHit may be called on several frames,
                // but the first hit disarms it.
                if (f > 26) MeleeHit();
                if (f < 25) {
                    // Frames 0 to 11 follow the direction keys, and Move also rewrites moveX and
                    // moveZ, so a key held then steers the push that follows. Frames 12 to 24 push
                    // with a factor falling from 1.42 to 1.24.
                    if (f > 11) Push(this, std::fmax(0.0f, 1.6f - f * 0.015f));
                    else Move(1.2f);
                }
            }
            break;
        case 3:
            // The second blow lands from frame 46 on; its push covers frames 11 to 39, with the
            // factor falling from about 1.34 to 0.92.
            if (f > 45) MeleeHit();
            if (MotionEnded(model)) {
                if (comboCount < 3) {
                    state = 0;
                    Model3_MotionChange(model, 0, 2.0f);
                } else {
                    state = 4;
                    attackActive = 1;
                    Model3_MotionChange(model, 7, 0.5f);
                    motionFrame = 0;
                }
            } else if (f > 10 && f < 40) {
                Push(this, std::fmax(0.0f, 1.5f - f * 0.015f));
            }
            break;
        case 4:
            // The last blow lands from frame 41 on and pushes over frames 16 to 49. It returns to
            // idle whatever the press count, which ends the chain.
            if (f > 40) MeleeHit();
            if (MotionEnded(model)) {
                state = 0;
                Model3_MotionChange(model, 0, 1.0f);
                motionFrame = 0;
            } else if (f > 15 && f < 50) {
                Push(this, std::fmax(0.0f, 2.0f - f * 0.015f));
            }
            break;
        case 5:
            if (LightSlide(this)) {
                state = 0;
                Model3_MotionChange(model, 0, 2.0f);
            }
            break;
        case 6: DownSequence(this, 1.0f, 0.02f, false); break;
        case 8:
            // A released button reads 3 first and ends the guard once it has aged to 0. A
            // direction still held leads straight into walking, without an idle step between.
            if (input[kInputRightButton] == 0 && World.noTalkLine) {
                if (!DirectionHeld(this)) {
                    state = 0;
                    Model3_MotionChange(model, 0, 1.0f);
                    motionFrame = Frame(this);
                } else {
                    state = 1;
                    Model3_MotionChange(model, 1, 2.0f);
                }
            }
            break;
        default: break;
    }
}

// ---- Heroine: the armed player of action mode ----

void Chara::Heroine::OnDamage() {
    SetState(4);
    Model3_MotionSetByName(model, "ダメージ");
}
void Chara::Heroine::OnDown() {
    SetState(5);
    Model3_MotionSetByName(model, "待機からダウン");
}
// Both walking, 1, and running, 2, count here.
bool Chara::Heroine::CanTriggerEvents() { return state == 1 || state == 2; }

// States: 0 ready, 1 walking, 2 running, 3 a shot by a character the player does not control, 4
// light damage, 5 down. The weapon hooks are called from here, so their order within an update is
// fixed by this method.
void Chara::Heroine::Think() {
    if (!object) return;
    if (model) {
        // The closed eyes show while the countdown runs from 7 to 0, eight updates; below zero a
        // new wait of at least 30 is drawn.
        if (--blinkCountdown < 0) blinkCountdown = ZQ.RandomInt(300) + 30;
        // The group is replaced only if both the stored count and the list itself reach that far.
        if (model->groupCount > 2 && model->groups.size() > 2)
            model->groups[2].texture = blinkCountdown < 8 ? eyesClosedTexture : eyesOpenTexture;
    }
    if (ZQ.FadeLevel < 1) {
        state = 0;
        MotionKeep(model, "構える", 0.25f);
        return;
    }
    // Comes before the switch, so a held weapon is carried along in the damage and down states
    // too.
    if (weapon >= 0) CharaWeaponHooks.carry(this);
    const bool player = IsPlayer(this);
    switch (state) {
        case 0:
            comboCount = 0;
            if (player) {
                if (World.noTalkLine && DirectionHeld(this)) {
                    // Returns without a motion or a step: the next update makes the step and picks
                    // the walking motion. The weapon hooks below are skipped for this one update.
                    state = 1;
                    return;
                }
            } else {
                if (ZQ.RandomInt(1000) < 20) {
                    CounterSet(0);
                    GoalNear(this, 50);
                    state = 1;
                    return;
                }
                if (target >= 0 && ZQ.RandomInt(1000) < 20) {
                    state = 3;
                    attackActive = 1;
                    Model3_MotionChange(model, 2, 2.0f);
                    return;
                }
            }
            // Reached when no walk or attack has begun. Picking up and talking is offered in this
            // state alone, while firing and ending a shot also happen on the move.
            CharaWeaponHooks.fire(this);
            CharaWeaponHooks.shotEnd(this);
            CharaWeaponHooks.pickUpOrTalk(this);
            break;
        case 1:
        case 2: {
            bool moved;
            if (player) {
                // Walking moves 0.4 and running 1.0 per update. Holding the right mouse button
                // turns a walk into a run, and letting it go turns the run back into a walk.
                moved = Move(state == 1 ? 0.4f : 1.0f);
                if (moved && state == 1) {
                    if (ZQ.MouseRight) {
                        state = 2;
                        Model3_MotionChangeByName(model, "走る", 0.25f);
                    } else if (input[kInputUp] != 2 && input[kInputDown] != 2) {
                        MotionKeep(model, "構え歩き左右", 0.25f);
                    } else {
                        MotionKeep(model, "構え歩き前後", 0.25f);
                    }
                } else if (moved && !ZQ.MouseRight) {
                    state = 1;
                    Model3_MotionChangeByName(model, "構え歩き前後", 0.25f);
                }
                CharaWeaponHooks.fire(this);
            } else {
                // WalkFollow fills the input bytes from the goal, so the motion choice above,
                // which reads the player's keys, is not shared.
                moved = WalkFollow(this, state == 1 ? 0.5f : 1.0f);
            }
            CharaWeaponHooks.shotEnd(this);
            if (!moved) {
                state = 0;
                Model3_MotionChangeByName(model, "構える", 0.15f);
            }
            break;
        }
        case 3:
            // attackActive serves as a one-time trigger: npcFire is called once, and the state
            // then waits for the motion to end.
            if (attackActive && weapon >= 0) {
                attackActive = 0;
                CharaWeaponHooks.npcFire(this);
            }
            if (MotionEnded(model)) {
                state = 0;
                Model3_MotionChangeByName(model, "構える", 0.15f);
            }
            break;
        case 4:
            if (LightSlide(this)) {
                state = 0;
                Model3_MotionChangeByName(model, "構える", 0.5f);
            }
            break;
        case 5: DownSequence(this, 1.0f, 0.02f, false); break;
        default: break;
    }
}

// ---- Npc: the people ----

void Chara::Npc::OnDamage() {
    SetState(3);
    Model3_MotionSet(model, 4);
}
void Chara::Npc::OnDown() {
    SetState(4);
    Model3_MotionSet(model, 5);
}

// States: 0 idle, 3 light damage, 4 down. The player's own character reacts to the direction keys,
// while the others draw at random for what to do.
void Chara::Npc::Think() {
    if (!object) return;
    switch (state) {
        case 0:
            comboCount = 0;
            if (IsPlayer(this)) {
                if (DirectionHeld(this)) {
                    state = 1;
                    Model3_MotionChange(model, 1, 0.5f);
                }
                break;
            }
            // The walk is drawn first, at about 2 in 100 updates. An attack is drawn when that
            // fails, and it needs a target.
            if (ZQ.RandomInt(1000) >= 20) {
                if (target >= 0 && ZQ.RandomInt(1000) < 20) {
                    state = 2;
                    attackActive = 1;
                    Model3_MotionChange(model, 2, 2.0f);
                }
            } else {
                CounterSet(0);
                GoalNear(this, 50);
                state = 1;
                Model3_MotionChange(model, 1, 0.5f);
            }
            break;
        case 3:
            // LightSlide does the push and reports the end; the return to idle is made here,
            // because the idle motion differs by class.
            if (LightSlide(this)) {
                state = 0;
                Model3_MotionChange(model, 0, 2.0f);
            }
            break;
        case 4: DownSequence(this, 1.0f, 0.02f, false); break;
        default: break;   // 1 and 2 keep their motion and place
    }
}

// ---- Soldier ----

void Chara::Soldier::Init() { state = 2; }
void Chara::Soldier::OnDamage() {
    SetState(4);
    Model3_MotionSet(model, 4);
}
void Chara::Soldier::OnDown() {
    SetState(5);
    Model3_MotionSet(model, 5);
}

// States: 2 waiting, 0 alert, 1 walking away, 3 shooting, 4 heavy damage. The down sequence is
// chosen by hp before the switch, so state 5 has no case; it relies on OnDown having cleared the
// counter.
void Chara::Soldier::Think() {
    if (!object) return;
    if (hp <= 0) {
        DownSequence(this, 0.5f, 0.03f, World.actionMode != 0);
        return;
    }
    switch (state) {
        case 2: {
            Base* t = Target();
            // Wakes for a living target within 100 units on the ground. The soldier itself is
            // ruled out as its own target.
            if (t && t != this && t->hp > 0 && t->object && DistanceXZ(t->object->position, object->position) < 100)
                state = 0;
            break;
        }
        case 0:
            if (target < 0) break;
            if (model && model->motion == 0) Model3_MotionChange(model, 1, 0.5f);
            // With even draws, about 2 updates in 100 shoot. Of the rest about 98 in 100 just turn
            // to the target, and the remainder start a walk.
            if (ZQ.RandomInt(1000) < 20) {
                state = 3;
                attackActive = 1;
                Model3_MotionSet(model, 2);
                SoldierBullet(this);
            } else if (ZQ.RandomInt(1000) >= 20) {
                FaceTarget();
            } else {
                // SetState rather than an assignment, because WalkGoal counts its 180 updates in
                // the state data.
                SetState(1);
                Model3_MotionChangeByName(model, "走る", 0.5f);
                GoalNear(this, 100);
            }
            break;
        case 1:
            if (!WalkGoal(this, false)) {
                SetState(0);
                Model3_MotionSet(model, 0);
            }
            break;
        case 3:
            if (MotionEnded(model)) {
                state = 0;
                Model3_MotionChange(model, 0, 1.0f);
                // After the motion ends there is a chance of 3 in 1000 to shoot again at once,
                // without passing through the alert state.
                if (ZQ.RandomInt(1000) < 3) {
                    state = 3;
                    attackActive = 1;
                    Model3_MotionChange(model, 2, 0.5f);
                    SoldierBullet(this);
                }
            }
            break;
        case 4:
            // HeavySlide has already set state 0 when it returns true, so only the motion is left
            // to change.
            if (HeavySlide(this)) HeavySlideMotion(this);
            break;
        default: break;
    }
}

// ---- Butler: the flying companion robot ----

void Chara::Butler::Init() {
    state = 2;
    // Takes off at once, while still in the waiting state.
    rising = 1;
    hovering = 0;
    hoverTimer = 0;
    hoverPhase = 0;
}
void Chara::Butler::OnDamage() {
    SetState(4);
    Model3_MotionSetByName(model, "ダメージ");
}
void Chara::Butler::OnDown() {
    SetState(5);
    Model3_MotionSetByName(model, "待機からダウン");
    // With both flags cleared, Fly stops setting the height, though Think goes on calling it
    // during the down sequence.
    rising = hovering = 0;
}

void Chara::Butler::Think() {
    if (!object) return;
    // Unlike the soldier's, this branch does not return, so Fly at the end runs whether the robot
    // is up or down.
    if (hp < 1) {
        DownSequence(this, 0.5f, 0.03f, true);
    } else {
        switch (state) {
            case 2: {
                Base* t = Target();
                if (t && t != this && t->hp > 0 && t->object &&
                    DistanceXZ(t->object->position, object->position) < 50) {
                    // Wakes at half the soldier's distance, 50 units, and takes up its stance here
                    // instead of in the alert state.
                    state = 0;
                    Model3_MotionChangeByName(model, "構え", 1.0f);
                }
                break;
            }
            case 0:
                if (target < 0) break;
                if (model && model->motion == 0) Model3_MotionChangeByName(model, "構え", 0.5f);
                if (ZQ.RandomInt(1000) < 20) {
                    state = 3;
                    attackActive = 1;
                    Model3_MotionSetByName(model, "発砲");
                    ButlerBullet(this);
                } else if (ZQ.RandomInt(1000) >= 20) {
                    FaceTarget();
                } else {
                    SetState(1);
                    GoalNear(this, 100);
                }
                break;
            case 1:
                if (!WalkGoal(this, false)) {
                    SetState(0);
                    Model3_MotionChangeByName(model, "待機", 1.0f);
                }
                break;
            case 3:
                if (MotionEnded(model)) {
                    state = 0;
                    Model3_MotionChangeByName(model, "待機", 1.0f);
                }
                break;
            case 4:
                if (HeavySlide(this)) Model3_MotionChangeByName(model, "待機", 2.0f);
                break;
            default: break;
        }
    }
    // The hover is untimed, so once up the robot stays up until OnDown clears the flags. Its
    // height swings between 3.5 and 6.5.
    Fly(this, this, 0.3f, 5, 1.5f, false);
}

// ---- Boss ----

void Chara::Boss::OnDamage() {
    SetState(3);
    Model3_MotionSet(model, 4);
}
void Chara::Boss::OnDown() {
    SetState(4);
    Model3_MotionSet(model, 5);
}

// States: 0 alert, 1 closing in, 2 attacking, 3 heavy damage. The down sequence is chosen by hp,
// and the attack is a single strike on all who stand near.
void Chara::Boss::Think() {
    if (!object) return;
    if (hp < 1) {
        DownSequence(this, 0.5f, 0.03f, false);
        return;
    }
    switch (state) {
        case 0:
            if (target < 0) break;
            if (model && model->motion == 0) Model3_MotionSet(model, 1);
            // A rare attack, 3 in 1000 updates with even draws. The ray is spawned now, while the
            // strike itself comes from state 2 once its motion is under way.
            if (ZQ.RandomInt(1000) < 3) {
                state = 2;
                attackActive = 1;
                Model3_MotionSet(model, 2);
                // The ray is for show: no owner and no hit, its ends at the muzzle.
                CHARA_SHOT_ORDER o;
                o.kind = 1;
                o.life = 1.0f;
                const Vec3& p = object->position;
                o.position = o.tail = o.head = Vec3{p.x, p.y + 13.5f, p.z};
                o.angles = object->angles;
                CharaWeaponHooks.shot(o);
            } else if (ZQ.RandomInt(1000) > 19) {
                FaceTarget();
            } else {
                SetState(1);
                Model3_MotionSet(model, 7);
                GoalNear(this, 50);
            }
            break;
        case 1:
            if (!WalkGoal(this, true)) {
                SetState(0);
                Model3_MotionSet(model, 0);
            }
            break;
        case 2:
            if (FrameWrapped(this)) {
                state = 0;
                Model3_MotionSet(model, 0);
            }
            // Not part of the test above, so it also sees the frame of a motion just replaced. The
            // flag is cleared before the loop, so one attack strikes one round of victims.
            if (attackActive && Frame(this) > 5) {
                attackActive = 0;
                for (Base* c : World.characters) {
                    if (!c || c == this || !c->active || c->hp <= 0 || !c->object) continue;
                    // Team is not compared, so team mates within 30 units are struck too. Push
                    // sign 1 drives victims against the direction the boss faces.
                    if (DistanceXZ(c->object->position, object->position) < 30) StrikeVictim(c, object->angles.x, 1);
                }
            }
            break;
        case 3:
            if (HeavySlide(this)) HeavySlideMotion(this);
            break;
        default: break;
    }
}

// ---- Mantis ----

void Chara::Mantis::OnDamage() {
    SetState(3);
    Model3_MotionSet(model, 4);
}
void Chara::Mantis::OnDown() {
    SetState(4);
    Model3_MotionSet(model, 5);
}

void Chara::Mantis::Think() {
    if (!object) return;
    if (hp <= 0) {
        DownSequence(this, 0.5f, 0.03f, false);
        return;
    }
    switch (state) {
        case 0:
            if (target < 0) break;
            if (model && model->motion == 0) Model3_MotionSet(model, 1);
            // Attacks far more often than the others, in about one update in five while alert.
            if (ZQ.RandomInt(1000) < 200) {
                state = 2;
                attackActive = 1;
                Model3_MotionSet(model, 2);
            } else if (ZQ.RandomInt(1000) > 19) {
                FaceTarget();
            } else {
                SetState(1);
                Model3_MotionSet(model, 7);
                GoalNear(this, 50);
            }
            break;
        case 1:
            if (!WalkGoal(this, true)) {
                SetState(0);
                Model3_MotionSet(model, 0);
            }
            break;
        case 2: {
            if (FrameWrapped(this)) {
                state = 0;
                Model3_MotionSet(model, 0);
            }
            int f = Frame(this);
            // The shot leaves in the middle of the motion, at the first update that finds the
            // frame between 21 and 39. Clearing the flag limits it to one shot per attack.
            if (f >= 21 && f <= 39 && attackActive) {
                attackActive = 0;
                CHARA_SHOT_ORDER o;
                o.kind = 6;
                o.life = 5.0f;
                o.owner = index;
                o.canHit = 1;
                const Vec3& p = object->position;
                o.position = o.tail = Vec3{p.x, p.y + 10, p.z};
                // Only the yaw is passed on, so the shot stays upright whatever the body's other
                // angles are.
                o.angles = Vec3{object->angles.x, 0, 0};
                Vec3 v = RotateY(Vec3{0, 0, -20}, object->angles.x);
                v.x += ZQ.RandomFloat(2) - 1;
                v.z += ZQ.RandomFloat(2) - 1;
                // 20 forward becomes a slow 0.4, and scatter of up to 1 becomes 0.02, so the shot
                // drifts little from its line.
                o.velocity = Times(v, 0.02f);
                o.head = Plus(o.tail, o.velocity);
                CharaWeaponHooks.shot(o);
            }
            break;
        }
        case 3:
            if (HeavySlide(this)) HeavySlideMotion(this);
            break;
        default: break;
    }
}

// ---- Lizard: flies up now and then and breathes fire ----

void Chara::Lizard::Init() {
    rising = hovering = 0;
    hoverTimer = 0;
    hoverPhase = 0;
}
void Chara::Lizard::OnDamage() {
    SetState(3);
    Model3_MotionSet(model, 4);
}
void Chara::Lizard::OnDown() {
    SetState(4);
    Model3_MotionSet(model, 5);
    rising = hovering = 0;
}

// The switch runs states 0 idle, 1 closing in, 2 breathing fire and 3 heavy damage, while rising
// and hovering run beside them in Fly. The lizard can therefore walk or attack in the air.
void Chara::Lizard::Think() {
    if (!object) return;
    if (hp < 1) {
        DownSequence(this, 0.5f, 0.03f, false);
        return;
    }
    switch (state) {
        case 0:
            if (target >= 0 && ZQ.RandomInt(1000) < 20) {
                state = 2;
                attackActive = 1;
                Model3_MotionSet(model, 2);
            } else if (ZQ.RandomInt(1000) < 20) {
                SetState(1);
                // In the air it keeps its present motion instead of taking the walking one.
                if (!hovering) Model3_MotionSet(model, 7);
                GoalNear(this, 50);
            } else {
                // Does nothing without a target, so this branch needs no test of its own.
                FaceTarget();
            }
            break;
        case 1:
            if (!WalkGoal(this, true)) {
                SetState(0);
                Model3_MotionSet(model, 0);
            }
            break;
        case 2: {
            if (FrameWrapped(this)) {
                state = 0;
                Model3_MotionSet(model, 0);
            }
            int f = Frame(this);
            // attackActive is not cleared, so one attack can send several flames. If the frame
            // advances by one per update, the 19 frames at 15 in 100 give about three on average.
            if (f >= 21 && f <= 39 && attackActive && ZQ.RandomInt(100) < 15) {
                CHARA_SHOT_ORDER o;
                o.kind = 4;
                o.life = 3.0f;
                o.owner = index;
                o.canHit = 1;
                const Vec3& p = object->position;
                o.position = o.tail = Vec3{p.x, p.y + 5, p.z};
                // Each flame turns the body by up to 5 degrees, and the turns add up, so the
                // stream wanders as it goes.
                object->angles.x += ZQ.RandomFloat(10) - 5;
                o.angles = object->angles;
                Vec3 v = RotateY(Vec3{0, 0, -20}, object->angles.x);
                v.x += ZQ.RandomFloat(4) - 2;
                // From the air the flame is aimed downward: -15 with 20 forward becomes -0.075 and
                // 0.1 after the scaling, a drop of three for four forward.
                if (hovering) v.y -= 15;
                v.z += ZQ.RandomFloat(4) - 2;
                o.velocity = Times(v, 0.005f);
                o.head = Plus(o.tail, o.velocity);
                // Asks for a second effect along with the flame; DefaultShot places it at the
                // head.
                o.linkedEffect = 3;
                o.linkedLife = 3.0f;
                CharaWeaponHooks.shot(o);
            }
            break;
        }
        case 3:
            if (HeavySlide(this)) HeavySlideMotion(this);
            break;
        default: break;
    }
    // A grounded lizard that is idle or walking takes off in about 1 update in 100. Attacking and
    // damage states do not start a flight.
    if ((state == 0 || state == 1) && !rising && !hovering && ZQ.RandomInt(1000) < 10) rising = 1;
    // From height 0 the climb of 0.5 per update passes 20 on the 41st. The timed hover swings
    // between 17 and 23 and then clears its flags, which allows a new take-off.
    Fly(this, this, 0.5f, 20, 3, true);
}

// ---- Minotaur: charges ----

void Chara::Minotaur::Init() { maxHp = 5; }
void Chara::Minotaur::OnDamage() {
    SetState(3);
    Model3_MotionSetByName(model, "ダメージ");
}
void Chara::Minotaur::OnDown() {
    SetState(4);
    Model3_MotionSet(model, 5);
}

// States: 0 idle, 1 closing in, 2 charging, 3 heavy damage. The charge keeps to one direction and
// ends by its counter, not by its motion or by a hit.
void Chara::Minotaur::Think() {
    if (!object) return;
    if (hp < 1) {
        DownSequence(this, 0.5f, 0.03f, false);
        return;
    }
    switch (state) {
        case 0:
            if (target >= 0 && ZQ.RandomInt(1000) < 20) {
                state = 2;
                attackActive = 1;
                Model3_MotionChangeByName(model, "タックル", 0.1f);
                // The direction is fixed at the start, so a target that steps aside is not
                // followed.
                FacingDir(&moveX, &moveZ);
            } else if (ZQ.RandomInt(1000) > 19) {
                FaceTarget();
            } else {
                SetState(1);
                Model3_MotionSet(model, 7);
                GoalNear(this, 50);
            }
            break;
        case 1:
            if (!WalkGoal(this, true)) {
                SetState(0);
                Model3_MotionSet(model, 0);
            }
            break;
        case 2:
            Push(this, 2.5f);
            CounterSet(Counter() + 1);
            // The push comes before the count, so the charge lasts 121 updates of 2.5 units, about
            // 300 in all.
            if (Counter() > 120) {
                SetState(0);
                Model3_MotionSet(model, 0);
            }
            // Team mates are in its way too; the fallen are not struck again.
            for (Base* c : World.characters) {
                if (!c || !c->object || c->object == object || c->state == 3 || c->state == 4) continue;
                if (!c->active || c->hp <= 0) continue;
                // Sign -1 drives the victim along the charge. The minotaur does not stop, so one
                // charge can strike several.
                if (Manhattan(c->object->position, object->position) < 10) StrikeVictim(c, object->angles.x, -1);
            }
            break;
        case 3:
            // Slides until the motion wraps. HeavySlide is not used, because the last frame has to
            // be restored before the change to idle.
            if (model && model->frame >= motionFrame) Slide(this, 0.2f, 0.05f);
            if (FrameWrapped(this)) {
                // FrameWrapped is false without a model, so the pointer can be used here.
                model->frame = MotionLength(model) > 0 ? MotionLength(model) - 1 : 0;
                state = 0;
                Model3_MotionChangeByName(model, "待機", 0.5f);
            }
            break;
        default: break;
    }
}
