// libFuzzer target for the ZQM reader (bones and motions of a model): any bytes are refused or give a
// record whose indices all hold. Seeds: fuzz_seeds/zqm.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "lib/model/model3.h"
#include "lib/model/zqm_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_Init();
    Model3* m = new Model3();
    Model3_New(m);
    m->inUse = 1;
    char reason[256];
    if (ZQM_Parse(m, data, size, reason, sizeof reason) && !Model3_Validate(m, reason, sizeof reason)) std::abort();
    delete m;
    return 0;
}
