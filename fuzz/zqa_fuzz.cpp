// libFuzzer target for the ZQA reader (2D objects): the input as a file, loaded, its keys stepped once,
// written and loaded again, then freed. Seeds: fuzz_seeds/zqa.
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "lib/scene/obj2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_FileWrite("in.zqa", data, size);
    int id = Obj2_Load(Fuzz_Folder(), "in.zqa");
    if (Obj2* o = id >= 0 ? Obj2_Get(id) : nullptr) {
        Obj2_AnimationStep();
        Obj2_KeyUpdate(o);
        // What the reader accepted, the writer writes in a form the reader takes again.
        std::vector<uint8_t> saved;
        if (!ZQA_Write(o, &saved)) std::abort();
        Fuzz_FileWrite("again.zqa", saved.data(), saved.size());
        if (Obj2_Load(Fuzz_Folder(), "again.zqa") < 0) std::abort();
    }
    Obj2_FreeAll();
    return 0;
}
