// libFuzzer target for the ZQP reader: any bytes, read with the layout their version field names (or one
// picked from the size), must either be refused or give a record whose indices all hold and that writes
// and reads back the same. Seeds: the files the tests leave in bin/fuzz_seeds/zqp.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "lib/model/model3.h"
#include "lib/model/zqp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int kLayouts[6] = {2004002, 2005000, 2006000, 2008000, 2009000, 2020000};
    int layout = kLayouts[size % 6];
    if (size >= 7) {
        int32_t v = (int32_t)((uint32_t)data[3] | (uint32_t)data[4] << 8 | (uint32_t)data[5] << 16 |
                              (uint32_t)data[6] << 24);
        for (int l : kLayouts)
            if (v == l) layout = l;
    }
    Model3* m = new Model3();
    Model3_New(m);
    m->inUse = 1;
    char reason[256];
    if (ZQP_Parse(m, data, size, layout, reason, sizeof reason)) {
        if (!Model3_Validate(m, reason, sizeof reason)) std::abort();
        uint8_t* saved = nullptr;
        size_t savedSize = 0;
        if (!ZQP_SaveMemory(m, &saved, &savedSize)) std::abort();
        Model3* again = new Model3();
        Model3_New(again);
        if (!ZQP_Parse(again, saved, savedSize, 2020000, reason, sizeof reason)) std::abort();
        if (again->vertexCount != m->vertexCount || again->polygonCount != m->polygonCount ||
            again->boneCount != m->boneCount || again->motionCount != m->motionCount)
            std::abort();
        std::free(saved);
        delete again;
    }
    delete m;
    return 0;
}
