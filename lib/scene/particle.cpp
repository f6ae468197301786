// Particles: emission from the particle parts of playing effect instances, the per-update step with
// the accelerations of the key in force, removal after 90 steps, and drawing in screen or projected
// world positions. Leans on the effect pool and instances, the library's random numbers and
// projection, the image pool and the renderer's blend states.
#include "lib/scene/particle.h"

#include <cmath>

#include "lib/core/image_pool.h"
#include "lib/draw/image_draw.h"
#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/draw/blend.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"

// ---- internal helpers ----
namespace {

// A spread s gives a value in [-s, s) in steps of 0.001; no spread gives 0.
float Rnd(float s) {
    // Written as a negation so that NaN also gives 0 and cannot spread into positions or colours.
    if (!(s > 0)) return 0;
    // For s = 0.5 this draws from a span of 1.0 and shifts it down by 0.5.
    return -s + ZQ.RandomFloat(2 * s);
}

// These index the particle's groups and must keep the key's channel order, because Particle_Step
// pairs group g with channel g.
enum { G_POS = 0, G_ANGLE = 1, G_SCALE = 2, G_COLOUR = 3 };

// The key in force for the particle's part in its owner instance, null when any of them is gone.
const EFFECT_KEY* OwnerKey(const PARTICLE* p, EFFECT_INSTANCE** instOut, EFFECT_DATA** effectOut) {
    // Particles hold ids and look their owner up on each use, so an instance or effect may go
    // while its particles remain in the list.
    EFFECT_INSTANCE* inst = Effect_InstanceGet(p->instance);
    EFFECT_DATA* e = Effect_DataGet(p->effect);
    // The instance and the effect keep separate part lists, so the index must fit both.
    if (!inst || !e || p->part < 0 || (size_t)p->part >= e->parts.size() || (size_t)p->part >= inst->parts.size())
        return nullptr;
    if (instOut) *instOut = inst;
    if (effectOut) *effectOut = e;
    // The key comes from the instance's present state: all particles of a part follow the key in
    // force now, not the one they were emitted under.
    return Effect_KeyGet(e, p->part, inst->parts[(size_t)p->part].key);
}

// NaN fails both comparisons and comes back unchanged, so a caller has to test for it first, as
// Particle_Draw does.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// ---- public functions ----
int Effect_Trunc(float v) {
    if (!(v == v)) return 0;
    // The limit lies below 2147483647, so the cast is always in range: 3.0e9 gives 2000000000,
    // while -7.9 gives -7.
    if (v >= 2.0e9f) return 2000000000;
    if (v <= -2.0e9f) return -2000000000;
    return (int)v;
}

void ParticleList_Init() {
    LibData.Particles.items.clear();
    LibData.Particles.live = 0;
}

void ParticleList_Free() {
    // Swapping with an empty temporary gives the memory back; clear() alone would keep the
    // capacity.
    std::vector<PARTICLE>().swap(LibData.Particles.items);
    LibData.Particles.live = 0;
}

void Particle_Reset(PARTICLE* p) {
    *p = PARTICLE{};
    // With part -1 OwnerKey returns null, so a reset particle neither moves nor draws until it
    // gets an owner.
    p->instance = p->effect = p->part = -1;
    for (int i = 0; i < 4; ++i) {
        p->groups[G_SCALE].value[i] = 1.0f;
        p->groups[G_COLOUR].value[i] = 255.0f;
    }
}

void ParticleList_Emit(int i, int e, int j) {
    EFFECT_INSTANCE* inst = Effect_InstanceGet(i);
    EFFECT_DATA* effect = Effect_DataGet(e);
    if (!inst || !effect || j < 0 || (size_t)j >= inst->parts.size() || (size_t)j >= effect->parts.size()) return;
    const EFFECT_PART_STATE& state = inst->parts[(size_t)j];
    const EFFECT_KEY* K = Effect_KeyGet(effect, j, state.key);
    if (!K) return;
    // The interpolated values land in the effect data, which instances of the same effect share,
    // so they must be computed for this instance right before they are read.
    Effect_PartInterpolate(e, j, state.key, state.blend);
    const EFFECT_PART_CURRENT& cur = effect->parts[(size_t)j].current;

    PARTICLE p;
    Particle_Reset(&p);
    p.alive = 1;
    p.life = kParticleLife;
    p.instance = i;
    p.effect = e;
    p.part = j;

    const EFFECT_CHANNEL& cp = K->channels[EFFECT_CH_POSITION];
    PARTICLE_VALUE& pos = p.groups[G_POS];
    for (int c = 0; c < 3; ++c) {
        pos.value[c] = cur.position[c] + inst->position[c];
        pos.velocity[c] = cp.velocity[c];
    }
    // Only the first two axes get random spread and offset. The acceleration spread is rolled
    // once, into the starting velocity; later steps add the key's fixed acceleration. Velocity 2
    // with velocityRandom 0.5 and no acceleration spread starts in [1.5, 2.5).
    for (int c = 0; c < 2; ++c) {
        pos.velocity[c] += Rnd(cp.velocityRandom[c]) + Rnd(cp.accelerationRandom[c]);
        pos.value[c] += cp.offset[c] + Rnd(cp.offsetRandom[c]);
    }

    const EFFECT_CHANNEL& ca = K->channels[EFFECT_CH_ANGLE];
    PARTICLE_VALUE& ang = p.groups[G_ANGLE];
    // Only the third angle is filled because it is the only one Particle_Draw passes on.
    ang.value[2] = cur.angle[2] + inst->rotation[2];
    ang.velocity[2] = ca.velocity[2] + Rnd(ca.velocityRandom[2]) + Rnd(ca.accelerationRandom[2]);
    ang.value[2] += ca.offset[2] + Rnd(ca.offsetRandom[2]);

    const EFFECT_CHANNEL& cs = K->channels[EFFECT_CH_SCALE];
    PARTICLE_VALUE& sc = p.groups[G_SCALE];
    for (int c = 0; c < 3; ++c) sc.value[c] = cur.scale[c];
    for (int c = 0; c < 2; ++c) {
        sc.velocity[c] = cs.velocity[c] + Rnd(cs.velocityRandom[c]) + Rnd(cs.accelerationRandom[c]);
        sc.value[c] += cs.offset[c] + Rnd(cs.offsetRandom[c]);
    }

    const EFFECT_CHANNEL& cc = K->channels[EFFECT_CH_COLOUR];
    PARTICLE_VALUE& col = p.groups[G_COLOUR];
    // Values may start outside 0..255 here; Particle_Draw brings them back into range.
    for (int c = 0; c < 4; ++c) {
        col.value[c] = cur.colour[c];
        col.velocity[c] = cc.velocity[c] + Rnd(cc.velocityRandom[c]) + Rnd(cc.accelerationRandom[c]);
        col.value[c] += cc.offset[c] + Rnd(cc.offsetRandom[c]);
    }
    // The push may move the whole list, so pointers from ParticleList_Get do not outlive it.
    // `live` is not raised: the particle is first stepped in the next update and drawn after that.
    LibData.Particles.items.push_back(p);
}

void Particle_ChannelStep(PARTICLE_VALUE* g, const float acceleration[4]) {
    for (int c = 0; c < 4; ++c) {
        // Velocity changes before the value, so acceleration already counts in the same step:
        // value 10, velocity 2, acceleration 1 gives velocity 3 and value 13.
        g->velocity[c] += acceleration[c];
        g->value[c] += g->velocity[c];
    }
}

void Particle_Step(PARTICLE* p) {
    // Life runs down before the owner lookup, so a particle whose owner is gone stops moving but
    // still expires.
    p->life -= 1;
    const EFFECT_KEY* K = OwnerKey(p, nullptr, nullptr);
    if (!K) return;
    for (int g = 0; g < 4; ++g) Particle_ChannelStep(&p->groups[g], K->channels[g].acceleration);
}

void ParticleList_Update() {
    PARTICLE_LIST& list = LibData.Particles;
    // Taking the full size here brings in the particles emitted during the previous update.
    list.live = (int)list.items.size();
    for (int n = 0; n < list.live; ++n) Particle_Step(&list.items[(size_t)n]);

    for (int i = 0; i < Effect_InstanceCount(); ++i) {
        EFFECT_INSTANCE* inst = Effect_InstanceGet(i);
        EFFECT_DATA* e = Effect_DataGet(inst->effect);
        // Once the instance's frame reaches the effect's end nothing more is emitted, but
        // particles already out go on.
        if (!e || e->parts.empty() || inst->frame >= e->frames) continue;
        for (size_t j = 0; j < e->parts.size() && j < inst->parts.size(); ++j) {
            if (e->parts[j].kind != EFFECT_KIND_PARTICLE) continue;
            EFFECT_PART_STATE& s = inst->parts[j];
            const EFFECT_KEY* K = Effect_KeyGet(e, (int)j, s.key);
            // A disabled key leaves the counter where it stood, so it resumes from there.
            if (!K || !K->enabled) continue;
            s.emitCounter += 1;
            // With an interval of 3 the counter skips at 1 and 2 and emits at 3; intervals of 1 or
            // less emit on each update.
            if (s.emitCounter < K->emitInterval) continue;
            s.emitCounter = 0;
            int count = K->emitCount;
            for (int c = 0; c < count; ++c) ParticleList_Emit(i, inst->effect, (int)j);
        }
    }

    // The index stays put after a removal because the next particle slides into that place.
    // Particles emitted above lie past `live` and still have their full life.
    for (int n = 0; n < list.live;) {
        if (list.items[(size_t)n].life < 1) ParticleList_Remove(n);
        else ++n;
    }
}

// The argument is ignored: one call is one step, whatever time has passed.
void Particle_Update(float) { ParticleList_Update(); }

void ParticleList_Remove(int n) {
    PARTICLE_LIST& list = LibData.Particles;
    if (n < 0 || (size_t)n >= list.items.size()) return;
    // Erasing keeps the order of the rest, and with it the drawing order.
    list.items.erase(list.items.begin() + n);
    if (list.live > 0) list.live -= 1;
}

void Particle_Remove(int n) { ParticleList_Remove(n); }

void ParticleList_Clear() {
    LibData.Particles.items.clear();
    LibData.Particles.live = 0;
}

void Particle_Clear() { ParticleList_Clear(); }

// Counts new particles too, so it can exceed the number drawn.
int ParticleList_Count() { return (int)LibData.Particles.items.size(); }

PARTICLE* ParticleList_Get(int n) {
    if (n < 0 || (size_t)n >= LibData.Particles.items.size()) return nullptr;
    return &LibData.Particles.items[(size_t)n];
}

void Particle_DrawAll() {
    PARTICLE_LIST& list = LibData.Particles;
    for (int n = 0; n < list.live && (size_t)n < list.items.size(); ++n) Particle_Draw(&list.items[(size_t)n]);
}

void Particle_Draw(PARTICLE* p) {
    EFFECT_INSTANCE* inst = nullptr;
    EFFECT_DATA* e = nullptr;
    const EFFECT_KEY* K = OwnerKey(p, &inst, &e);
    if (!K) return;
    if (K->texture < 0 || (size_t)K->texture >= e->textures.size()) return;
    int handle = e->textures[(size_t)K->texture].handle;
    if (handle < 0) return;
    PARTICLE_VALUE& sc = p->groups[G_SCALE];
    PARTICLE_VALUE& col = p->groups[G_COLOUR];
    // The limits are written back into the particle, so the next step starts from them: a colour
    // that fell to -5 goes on from 0. The negated test also turns a NaN scale into 0.
    for (int c = 0; c < 3; ++c)
        if (!(sc.value[c] >= 0)) sc.value[c] = 0;
    for (int c = 0; c < 4; ++c) col.value[c] = (col.value[c] == col.value[c]) ? Clamp(col.value[c], 0, 255) : 0;
    int x = Effect_Trunc(p->groups[G_POS].value[0]);
    int y = Effect_Trunc(p->groups[G_POS].value[1]);
    if (ZQ.EditMode == 21) {
        const MODE_SCREEN& s = ModeScreenSettings[ZQ.EditMode];
        // The subtracted term is negative when the window is wider than the game: widths 1280 and
        // 640 give -320, which moves x right by 320.
        x += (int)(kBaseWidth * 0.5) - (int)((Shell.windowWidth - s.gameWidth) * -0.5);
        y += (int)(kBaseHeight * 0.5) - (int)((Shell.windowHeight - s.gameHeight) * -0.5);
    }
    if (inst->mode == EFFECT_MODE_WORLD) {
        Vec3 screen = ZQ.WorldTo2D(inst->position[0], inst->position[1], inst->position[2]);
        if (screen.z < 0) return;
        x += Effect_Trunc(screen.x);
        y += Effect_Trunc(screen.y);
    }
    // Every early return lies above this line, so the blend state changes only on the path that
    // sets it back to 0 below.
    Blend_TypeSet(K->blend);
    Blend_Apply();
    Image_DrawRotate(&handle, (float)x, (float)y, p->groups[G_ANGLE].value[2], sc.value[0], sc.value[1],
                     (int)col.value[0], (int)col.value[1], (int)col.value[2], (int)col.value[3]);
    Blend_TypeSet(0);
    Blend_Apply();
}
