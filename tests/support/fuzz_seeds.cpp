// Copies of the files the tests write, kept as fuzz seeds. A seed that cannot be kept is no failure of
// the test that wrote it.
#include "tests/support/fuzz_seeds.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
std::filesystem::path SeedFolder(const char* format) {
    const char* env = std::getenv("ZQ_FUZZ_SEEDS");
    const char* bin = std::getenv("ZQ_BIN");
    std::filesystem::path base = env ? env : (bin ? std::filesystem::path(bin) / "fuzz_seeds" : "fuzz_seeds");
    std::error_code ec;
    std::filesystem::create_directories(base / format, ec);
    return base / format;
}
}  // namespace

void FuzzSeedKeep(const std::string& path, const char* format) {
    std::error_code ec;
    std::filesystem::path from(path);
    std::filesystem::copy_file(from, SeedFolder(format) / from.filename(),
                               std::filesystem::copy_options::overwrite_existing, ec);
}

void FuzzSeedWrite(const char* format, const char* name, const void* bytes, size_t size) {
    std::ofstream f(SeedFolder(format) / name, std::ios::binary);
    f.write((const char*)bytes, (std::streamsize)size);
}
