// The generation counter of the pool handles. Leans on pool_handle.h only.
#include "lib/core/pool_handle.h"

namespace {
uint32_t g_generation = 0;
}

uint32_t PoolGeneration_Next() {
    if (++g_generation == 0) ++g_generation;
    return g_generation;
}
