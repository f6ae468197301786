// libFuzzer target for the ZQV reader (movies): the input as a file, loaded, a few frames played (the
// keys are interpolated on every frame), then cleared. Seeds: fuzz_seeds/zqv.
#include "fuzz/fuzz_support.h"
#include "lib/scene/movie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_Init();
    if (MovieLoad(&MovieData, Fuzz_FileWrite("in.zqv", data, size))) {
        MovieData_PlayStateSet(1);
        for (int i = 0; i < 3; ++i) Movie_FrameProcess(&MovieData);
    }
    Movie_Clear(&MovieData);
    Movie_Reset(&MovieData);
    Fuzz_FolderRestore();
    return 0;
}
