// libFuzzer target for the MapData reader (map sets): the input as a file, loaded (the maps it names do
// not exist), then every set and map freed. Seeds: fuzz_seeds/mapdata.
#include "fuzz/fuzz_support.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MapData_Load(Fuzz_FileWrite("in.MapData", data, size));
    MapData_FreeAll();
    Map3_FreeAll();
    Fuzz_FolderRestore();
    return 0;
}
