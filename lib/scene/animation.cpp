// The per-update animation step (see animation.h). The 2D, composite, movie, effect and particle clocks
// belong to their own modules, called here in the library's fixed order; the 3D model motions are run
// here. Leans on the model table and render records (model3.h) and the motion functions (motion.h).
#include "lib/scene/animation.h"

#include "lib/core/library.h"
#include "lib/core/media.h"
#include "lib/scene/model2.h"
#include "lib/scene/movie.h"
#include "lib/scene/obj2.h"
#include "lib/scene/effect_instance.h"
#include "lib/scene/particle.h"
#include "lib/model/obj3.h"
#include "lib/model/model3.h"
#include "lib/model/motion.h"

// ---- internal helpers ----
namespace {

const MODEL3_MOTION* CurrentMotion(const Model3* m) {
    if (m->motion < 0 || m->motion >= m->motionCount || m->motion >= (int)m->motions.size()) return nullptr;
    return &m->motions[(size_t)m->motion];
}

}  // namespace

// ---- public functions ----
void Animation_Model3Advance(Model3* m) {
    if (!m) return;
    Anim_ClockAdvance(&m->frame, &m->frameFraction, [m] {
        Model3_BlendAdvance(m->id);
        Model3_GroupUvScroll(m);
        if (m->frame < 0) m->frame = 0;
        if (const MODEL3_MOTION* motion = CurrentMotion(m); motion && m->frame >= motion->length) {
            if (motion->nextMotion != -1) {
                Model3_MotionSet(m, motion->nextMotion);
            } else if (motion->loop) {
                m->frame = 0;
                m->motionFlag = 1;
            } else {
                m->frame = motion->length;
            }
        }
        Model3_MotionFrameApply(m);
    });
#ifdef ZQ_GAME_BUILD
    Model3_BoneOwnFrameAdvance(m);
#endif
}

void Animation_AdvanceAll() {
    if (ZQ.SceneHold || Media_VideoPlaying()) return;
    Movie_FrameProcess();
    Obj2_AnimationStep();
    Model2_AnimationStep();
    Effect_InstanceAdvance(1.0f);
    Particle_Update(1.0f);
    Obj3_AnimationStep();
    for (int id = 0; id < Model3_Count(); ++id) {
        Model3* m = Model3_Get(id);
        if (Model3_DrawReady(m)) Animation_Model3Advance(m);
    }
}
