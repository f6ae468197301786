// Seeds for the fuzz targets: a test that has written a good file of a format keeps a copy of it in
// fuzz_seeds/<format>/ beside the test binary (or in $ZQ_FUZZ_SEEDS/<format>), where tools/run-tests.sh
// picks the seeds up.
#pragma once
#include <cstddef>
#include <string>

void FuzzSeedKeep(const std::string& path, const char* format);
void FuzzSeedWrite(const char* format, const char* name, const void* bytes, size_t size);
