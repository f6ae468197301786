// The per-update animation step: one fixed step (1/60 s) of every clock of the library, the movie, 2D
// objects, 2D bone models, effect instances, particles, composite objects and 3D model motions, in that
// order. Only clocks move and keys are selected here; matrices and skinning are built later by their
// owners. Leans on the model table (model3.h) and the motion functions of the model animation module.
#pragma once

struct Model3;

// One update step of every animation; nothing while SceneHold is set or a video plays.
void Animation_AdvanceAll();

// The clock rule every animated kind shares: fraction += 1, then per whole frame gained frame += 1,
// fraction -= 1 and `step` (the kind's key search and end-of-motion rule).
template <class Step>
void Anim_ClockAdvance(int* frame, float* fraction, Step step) {
    *fraction += 1.0f;
    while (*fraction >= 1.0f) {
        *frame += 1;
        *fraction -= 1.0f;
        step();
    }
}

// The 3D part of the step for one model (frame advance, blend, uv scroll, end of motion, key search).
void Animation_Model3Advance(Model3* model);
