// libFuzzer target for the Map3 reader (3D maps): the input as a file, loaded into a new map, then the
// pool emptied. Seeds: fuzz_seeds/map3.
#include "fuzz/fuzz_support.h"
#include "lib/scene/map3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Map3_Load(Fuzz_FileWrite("in.Map3", data, size));
    Map3_FreeAll();
    return 0;
}
