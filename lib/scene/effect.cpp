// Effect data: the pool of effect records in LibData, their parts and keys, and the frame tables the
// drawers read. Leans on the library's globals (library.h) and the particle list (a deleted part takes
// every particle with it).
#include "lib/scene/effect.h"

#include <cstring>

#include "lib/core/library.h"
#include "lib/scene/particle.h"

// ---- public functions ----
void Effect_DataReset(EFFECT_DATA* effect) {
    if (!effect) return;
    effect->textures.clear();
    effect->models.clear();
    effect->parts.clear();
    effect->version = FormatVersions.ZQE;
    effect->folder[0] = effect->file[0] = effect->path[0] = 0;
    effect->frames = 60;
    effect->loop = 0;
    effect->inUse = 0;
    effect->generation = 0;
}

// Takes the lowest free slot and grows the pool by one record only when none is free: with 0 and 2
// in use and 1 released, it returns 1. Growing can move the whole vector, so an EFFECT_DATA
// pointer fetched before this call may dangle afterwards, while indices stay good.
int Effect_DataCreate() {
    auto& pool = LibData.EffectData;
    int index = -1;
    for (size_t i = 0; i < pool.size(); ++i)
        if (!pool[i].inUse) {
            index = (int)i;
            break;
        }
    if (index < 0) {
        pool.emplace_back();
        index = (int)pool.size() - 1;
    }
    // The reset must come first, because it zeroes inUse and generation, which are set just below.
    // It also drops the parts and resources that a released record still holds.
    Effect_DataReset(&pool[(size_t)index]);
    pool[(size_t)index].inUse = 1;
    pool[(size_t)index].generation = PoolGeneration_Next();
    ZQ.DebugPrint("Effect.DataCreate() ID:%d", index);
    return index;
}

// Marks the slot as free and nothing more: the vectors keep their contents until the slot is
// reused or freed, and Effect_DataGet still returns the record.
void Effect_DataRelease(int index) {
    if (EFFECT_DATA* e = Effect_DataGet(index)) {
        e->inUse = 0;
        e->generation = 0;
    }
}

// Swapping with an empty temporary gives the memory back, whereas the clear() in Effect_DataReset
// keeps the capacity for the next user.
void Effect_DataFree(EFFECT_DATA* effect) {
    if (!effect) return;
    std::vector<EFFECT_RESOURCE>().swap(effect->textures);
    std::vector<EFFECT_RESOURCE>().swap(effect->models);
    std::vector<EFFECT_PARTS>().swap(effect->parts);
}

void Effect_DataFreeAll() {
    auto& pool = LibData.EffectData;
    for (size_t i = pool.size(); i-- > 0;) Effect_DataFree(&pool[i]);
    std::vector<EFFECT_DATA>().swap(pool);
}

void EffectData_FreeAll() { Effect_DataFreeAll(); }

// Checks the range only, so a released record is returned too; Effect_DataResolve is the lookup
// that also demands a record in use.
EFFECT_DATA* Effect_DataGet(int index) {
    if (index < 0 || (size_t)index >= LibData.EffectData.size()) return nullptr;
    return &LibData.EffectData[(size_t)index];
}

POOL_HANDLE Effect_DataHandle(int index) {
    const EFFECT_DATA* e = Effect_DataGet(index);
    return e && e->inUse && e->generation ? POOL_HANDLE{index, e->generation} : kPoolHandleNone;
}

EFFECT_DATA* Effect_DataResolve(POOL_HANDLE h) {
    EFFECT_DATA* e = PoolHandle_Check(Effect_DataGet(h.index), h);
    return e && e->inUse ? e : nullptr;
}

int Effect_DataCount() { return (int)LibData.EffectData.size(); }

// Clears field by field, since a memset over the whole part would destroy the frameTable vector
// inside it. The table is left empty, so no frame of the part counts as shown until
// Effect_KeyTableBuild runs.
void Effect_PartReset(EFFECT_PARTS* part) {
    std::memset(part->name, 0, sizeof part->name);
    part->kind = EFFECT_KIND_IMAGE;
    std::memset(part->objectFolder, 0, sizeof part->objectFolder);
    std::memset(part->objectFile, 0, sizeof part->objectFile);
    part->keyCount = 1;
    std::memset(part->keys, 0, sizeof part->keys);
    part->frameTable.clear();
    std::memset(&part->current, 0, sizeof part->current);
    for (float& c : part->current.colour) c = 255.0f;
    part->offset[0] = part->offset[1] = part->offset[2] = 0;
    part->handle = -1;
}

int Effect_DataPartsCreate(EFFECT_DATA* effect) {
    if (!effect) return -1;
    effect->parts.emplace_back();
    Effect_PartReset(&effect->parts.back());
    int n = (int)effect->parts.size() - 1;
    ZQ.DebugPrint("Effect.Data.Parts.Create() ID:%d", n);
    return n;
}

// Later parts move down by one: after deleting part 1 of 4, the old parts 2 and 3 answer to 1 and
// 2.
void Effect_PartDelete(EFFECT_DATA* effect, int n) {
    if (!effect || n < 0 || (size_t)n >= effect->parts.size()) return;
    effect->parts.erase(effect->parts.begin() + n);
    ParticleList_Clear();
}

EFFECT_PARTS* Effect_PartGet(EFFECT_DATA* effect, int n) {
    if (!effect || n < 0 || (size_t)n >= effect->parts.size()) return nullptr;
    return &effect->parts[(size_t)n];
}

int Effect_PartsCount(const EFFECT_DATA* effect) { return effect ? (int)effect->parts.size() : 0; }

void Effect_KeyTableBuild(EFFECT_DATA* effect) {
    if (!effect) return;
    // A negative count would turn into a huge size in the assign below.
    int frames = effect->frames > 0 ? effect->frames : 0;
    for (EFFECT_PARTS& part : effect->parts) {
        int f0 = part.keys[0].frame;
        part.frameTable.assign((size_t)frames, -1);
        // With 60 frames and key 0 at frame 10, entries 0 to 9 stay -1, entry 10 is 0 and entry 59
        // is 49. The upper bound matters only when key 0 has a negative frame, and is computed in
        // 64 bits so that the sum cannot overflow.
        for (int f = 0; f < frames; ++f)
            if (f0 <= f && (int64_t)f <= (int64_t)frames + f0) part.frameTable[(size_t)f] = f - f0;
    }
}

const EFFECT_KEY* Effect_KeyGet(const EFFECT_DATA* effect, int part, int key) {
    if (!effect || part < 0 || (size_t)part >= effect->parts.size()) return nullptr;
    const EFFECT_PARTS& p = effect->parts[(size_t)part];
    // The test against kEffectKeyMax protects the fixed key array when keyCount holds a larger
    // number.
    if (key < 0 || key >= kEffectKeyMax || key >= p.keyCount) return nullptr;
    return &p.keys[key];
}
