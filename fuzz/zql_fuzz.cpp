// libFuzzer target for the ZQL reader (layouts): the input as a file, loaded into layout 0, then
// cleared. Seeds: fuzz_seeds/zql.
#include "fuzz/fuzz_support.h"
#include "lib/scene/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Layout_Load(0, Fuzz_FileWrite("in.zql", data, size));
    Layout_ClearAll();
    return 0;
}
