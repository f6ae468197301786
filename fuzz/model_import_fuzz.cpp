// libFuzzer target for one model importer, chosen by the file extension the build gives
// (ZQ_FUZZ_EXTENSION): the input as a file of that extension through the library's one model load;
// a model it gives must pass the validator. Where the build gives a header (ZQ_FUZZ_HEADER, the .x
// forms), an input that does not start like a document gets it in front, so the mutations go to one
// form's body. Seeds: fuzz_seeds/<extension>.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* name = "in." ZQ_FUZZ_EXTENSION;
#ifdef ZQ_FUZZ_HEADER
    static const char kHeader[] = ZQ_FUZZ_HEADER;
    const size_t headerSize = sizeof kHeader - 1;
    if (size < headerSize || std::memcmp(data, kHeader, 4) != 0) {
        std::vector<uint8_t> whole(kHeader, kHeader + headerSize);
        whole.insert(whole.end(), data, data + size);
        Fuzz_ModelLoad(Fuzz_FileWrite(name, whole.data(), whole.size()));
        return 0;
    }
#endif
    Fuzz_ModelLoad(Fuzz_FileWrite(name, data, size));
    return 0;
}
