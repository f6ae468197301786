// Particles: the one list of live particles of every playing effect (emission from particle parts,
// the per-update step and removal of the dead, the 2D drawing). The list itself, `LibData.Particles`
// (a PARTICLE_LIST), is declared with the library record.
#pragma once
#include <cstdint>
#include <vector>

inline constexpr int kParticleLife = 90;

// ---- types ----
struct PARTICLE_VALUE {
    float value[4];
    float velocity[4];
};

struct PARTICLE {
    uint8_t alive;
    int32_t life;
    int32_t instance;
    int32_t effect;
    int32_t part;
    PARTICLE_VALUE groups[4];   // position, angle, scale, colour (the channel order of the keys)
};

// ---- public functions ----
void ParticleList_Init();
void ParticleList_Free();
void ParticleList_Update();
void Particle_Update(float frames);
void ParticleList_Emit(int instance, int effect, int part);
void ParticleList_Remove(int n);
void Particle_Remove(int n);
void ParticleList_Clear();
void Particle_Clear();
int ParticleList_Count();
PARTICLE* ParticleList_Get(int n);
void Particle_DrawAll();
void Particle_Reset(PARTICLE* p);
void Particle_Step(PARTICLE* p);
void Particle_ChannelStep(PARTICLE_VALUE* group, const float acceleration[4]);
void Particle_Draw(PARTICLE* p);

// A float position or colour as the drawers take it: truncated, and held inside the int range
// (NaN gives 0) so a value flown far away never overflows the conversion.
int Effect_Trunc(float v);
