// The particle prototype mode: a fixed 2D explosion replayed every period, a burst of sparks around the
// centre of a 640 x 480 frame that fade out, with the period and the burst size set by two trackbars of
// the parameter dialog. Leans on the library's image pool, blend types and the shell's tool windows.
#pragma once
#include "studio/shell/studio.h"

struct EXPLOSION_SPARK {
    int active;
    int unused;     // set to 0 on activation
    int delay;      // frames before the spark shows
    float x, y;     // the image's top-left corner on the screen
    float alpha;
};
inline constexpr int kExplosionSparks = 300;
extern EXPLOSION_SPARK ExplosionSparks[kExplosionSparks];

struct EDIT_PARTICLE {
    int frame;
    TOOL_WINDOW parameterWindow;
};
extern EDIT_PARTICLE EditParticle;
// Frames between bursts and sparks a burst, kept for the whole run.
extern int ParticlePeriod, ParticleBurst;

int Spark_FindFree();
void Spark_Spawn(EXPLOSION_SPARK* spark, int radius, int delay);
void Spark_Update(EXPLOSION_SPARK* spark);
void Spark_Draw(const EXPLOSION_SPARK* spark);
WinLong ParameterDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
