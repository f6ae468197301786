// libFuzzer target for the ZQB reader (2D bone models): the input as a file, loaded into slot 0, one
// update, then freed. Seeds: fuzz_seeds/zqb.
#include "fuzz/fuzz_support.h"
#include "lib/scene/model2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (Model2_Load(0, Fuzz_FileWrite("in.zqb", data, size))) {
        Model2_AnimationStep();
        Model2_Update();
    }
    Model2_FreeAll();
    return 0;
}
