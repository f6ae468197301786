// libFuzzer target for the ZQO reader (3D composite objects): the input as a file, loaded into object 0,
// one motion update, then freed. Seeds: fuzz_seeds/zqo.
#include "fuzz/fuzz_support.h"
#include "lib/model/obj3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ZQO_Load(0, Fuzz_FileWrite("in.zqo", data, size))) {
        Obj3_AnimationStep();
        Obj3_MotionUpdate(0);
    }
    Obj3_FreeAll();
    return 0;
}
