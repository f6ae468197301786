// libFuzzer target for the studio's settings file: any bytes are refused or accepted, and accepted
// settings encode to bytes that decode again. Seeds: fuzz_seeds/settings.
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "studio/shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_Init();
    Settings_Defaults();
    if (Settings_Decode(data, size)) {
        std::vector<uint8_t> again;
        Settings_Encode(&again);
        if (!Settings_Decode(again.data(), again.size())) std::abort();
    }
    return 0;
}
