// libFuzzer target for the MAP2 reader (tile maps): the input as a file, loaded, then freed.
// Seeds: fuzz_seeds/map2.
#include "fuzz/fuzz_support.h"
#include "lib/scene/map2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Map2_Load(Fuzz_FileWrite("in.map2", data, size));
    Map2_Free();
    return 0;
}
