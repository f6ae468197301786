// The old effect document: up to three parts with keyed values over 180 frames, kept in a small table of
// document pointers. Only the studio's particle prototype mode edits one (slot 0); nothing loads or saves
// it. Leans on the library globals (FormatVersions) and the Catmull-Rom spline (camera.h).
#pragma once
#include <cstdint>

inline constexpr int kEffectDocSlots = 4;
inline constexpr int kEffectDocParts = 3;
inline constexpr int kEffectDocKeys = 16;

struct EFFECT_DOC_KEY {
    int frame;
    int unused4;
    float a[3];              // channel group A
    float c[6];              // channel group C
    float unused[4];
    float b[3];              // channel group B
};

struct EFFECT_DOC_PART {
    int keyCount;
    EFFECT_DOC_KEY keys[kEffectDocKeys];
    int settings[5];
    int key, nextKey;        // the pair in force for the current frame
    float blend;
    float current[12];       // interpolated channels: A, B, C
};

struct EFFECT_DOC {
    EFFECT_DOC_PART parts[kEffectDocParts];
    int version;
    char name[256];
    int partCount;
    int frames;
};

// Allocates the slot's document when it holds none, then sets the new-document defaults; the rest of an
// existing document's content stays. Null for a slot outside the table or a failed allocation.
EFFECT_DOC* EffectDoc_New(int slot);
EFFECT_DOC* EffectDoc_Get(int slot);
// Key pair and blend of part 0 of slot 0's document for the given frame.
void EffectDoc_KeySearch(int frame);
// The twelve current values of one part by Catmull-Rom over the keys around `key`.
void EffectDoc_PartInterpolate(int slot, int part, int key, float t);
