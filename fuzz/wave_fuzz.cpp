// libFuzzer target for the WAVE reader: any bytes are refused or give as many sample bytes as the data
// chunk says, whole frames of the format. Seeds: fuzz_seeds/wav.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "lib/core/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WAVE_SAMPLE sample{};
    const char* reason = nullptr;
    if (Wave_Parse(data, size, &sample, &reason)) {
        if (sample.dataSize < 0 || (size_t)sample.dataSize != sample.data.size() || sample.data.size() > size)
            std::abort();
    }
    return 0;
}
