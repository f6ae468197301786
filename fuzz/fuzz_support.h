// What every fuzz target shares: the hooks a program of the library defines, a quiet start (no log
// window, message boxes answered and dropped), and a private folder on a memory file system where the
// readers that take a path find the input bytes as a file.
#pragma once
#include <cstddef>
#include <cstdint>

// Starts the quiet library and makes the private folder, once.
void Fuzz_Init();
// The private folder (an absolute path).
const char* Fuzz_Folder();
// Makes the folder current at start the current one again: a loader that changes folders (map sets,
// movies) calls it before libFuzzer touches its corpus.
void Fuzz_FolderRestore();
// Writes `data` as `name` in the private folder; its full path, valid until the next call.
const char* Fuzz_FileWrite(const char* name, const uint8_t* data, size_t size);
// Loads `name` through the library's one model load; a model it gives must pass the validator, or the
// target aborts. The model is released again.
void Fuzz_ModelLoad(const char* name);
