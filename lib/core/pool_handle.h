// Handles of pool records that other modules keep across frames: the record's index and the generation
// it was created with. A freed, reused or renumbered record no longer matches its generation, so a
// holder finds out on use instead of reaching a freed record or someone else's. Generations come from
// one counter that only grows, so no two records ever share one. Leans on nothing.
#pragma once
#include <cstdint>

struct POOL_HANDLE {
    int32_t index;
    uint32_t generation;   // 0: no record
};

inline constexpr POOL_HANDLE kPoolHandleNone = {-1, 0};

// A new generation, never 0.
uint32_t PoolGeneration_Next();
inline bool PoolHandle_IsNone(const POOL_HANDLE& h) { return h.generation == 0 || h.index < 0; }
// The record when it still carries the handle's generation (records name theirs `generation`).
template <class T>
T* PoolHandle_Check(T* record, const POOL_HANDLE& h) {
    return record && !PoolHandle_IsNone(h) && record->generation == h.generation ? record : nullptr;
}
