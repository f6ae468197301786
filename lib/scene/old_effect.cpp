// The old effect document (see old_effect.h). Documents are allocated zeroed on first use and kept for
// the life of the program. Leans on library.h (FormatVersions) and camera.h (CatmullRomInterpolate).
#include "lib/scene/old_effect.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "lib/core/camera.h"
#include "lib/core/library.h"

namespace {
EFFECT_DOC* g_docs[kEffectDocSlots] = {};

// Limits the stored count to the key array, so the functions below can index by it whatever the
// document holds.
int KeyCount(const EFFECT_DOC_PART& p) { return std::clamp(p.keyCount, 0, kEffectDocKeys); }
}  // namespace

EFFECT_DOC* EffectDoc_Get(int slot) { return slot >= 0 && slot < kEffectDocSlots ? g_docs[slot] : nullptr; }

// Resets a slot to a new document with one part and one key at frame 0. An existing document is
// reused, so pointers to it stay valid but see the new contents.
EFFECT_DOC* EffectDoc_New(int slot) {
    if (slot < 0 || slot >= kEffectDocSlots) return nullptr;
    if (!g_docs[slot]) g_docs[slot] = new (std::nothrow) EFFECT_DOC();
    EFFECT_DOC* d = g_docs[slot];
    if (!d) return nullptr;
    d->version = FormatVersions.OldEffect;
    std::memset(d->name, 0, sizeof d->name);
    std::strncpy(d->name, "新規.ZQE", sizeof d->name - 1);
    d->partCount = 1;
    d->frames = 180;
    const int first[5] = {0, 4, 1, 1, 1};
    std::memcpy(d->parts[0].settings, first, sizeof first);
    for (auto& p : d->parts) p.settings[2] = p.settings[3] = p.settings[4] = 1;
    for (int i = 0; i < d->partCount; ++i) {
        d->parts[i].keyCount = 1;
        d->parts[i].keys[0].frame = 0;
    }
    return d;
}

// Works on part 0 of document 0 only. With keys at 0, 30 and 60, frame 45 gives keys 1 and 2 and
// blend 0.5.
void EffectDoc_KeySearch(int f) {
    EFFECT_DOC* d = EffectDoc_Get(0);
    if (!d) return;
    EFFECT_DOC_PART& p = d->parts[0];
    int n = KeyCount(p);
    int k = 0;
    while (k + 1 < n && !(p.keys[k].frame <= f && f < p.keys[k + 1].frame)) ++k;
    if (k + 1 < n) {
        p.key = k, p.nextKey = k + 1;
    } else {
        // Reached when no interval holds the frame. Both indices then name the last key, so the
        // blend becomes 0, even for a frame before the first key.
        p.key = p.nextKey = std::max(n - 1, 0);
    }
    int f0 = p.keys[p.key].frame, f1 = p.keys[p.nextKey].frame;
    p.blend = f1 == f0 ? 0.0f : (float)(f - f0) / (float)(f1 - f0);
}

void EffectDoc_PartInterpolate(int slot, int part, int key, float t) {
    EFFECT_DOC* d = EffectDoc_Get(slot);
    if (!d || part < 0 || part >= kEffectDocParts) return;
    EFFECT_DOC_PART& p = d->parts[part];
    int n = std::max(KeyCount(p), 1);
    int k1 = std::clamp(key, 0, n - 1);
    // Neighbours stop at the ends instead of wrapping: with 3 keys and key 2, the four are 1, 2,
    // 2, 2.
    int k0 = std::max(k1 - 1, 0), k2 = std::min(k1 + 1, n - 1), k3 = std::min(k1 + 2, n - 1);
    auto channels = [](const EFFECT_DOC_KEY& k, float out[12]) {
        std::memcpy(out, k.a, sizeof k.a);
        std::memcpy(out + 3, k.b, sizeof k.b);
        std::memcpy(out + 6, k.c, sizeof k.c);
    };
    float v0[12], v1[12], v2[12], v3[12];
    channels(p.keys[k0], v0), channels(p.keys[k1], v1), channels(p.keys[k2], v2), channels(p.keys[k3], v3);
    for (int c = 0; c < 12; ++c) p.current[c] = CatmullRomInterpolate(v0[c], v1[c], v2[c], v3[c], t);
}
