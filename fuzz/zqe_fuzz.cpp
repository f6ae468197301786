// libFuzzer target for the ZQE reader (effects): the input as a file, loaded, its key table built, then
// freed. Seeds: fuzz_seeds/zqe.
#include "fuzz/fuzz_support.h"
#include "lib/scene/effect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_FileWrite("in.zqe", data, size);
    int index = ZQE_Load(Fuzz_Folder(), "in.zqe");
    if (EFFECT_DATA* e = index >= 0 ? Effect_DataGet(index) : nullptr) Effect_KeyTableBuild(e);
    Effect_DataFreeAll();
    return 0;
}
