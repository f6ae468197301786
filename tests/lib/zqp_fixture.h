// Test-only ZQP writer for every accepted version, written from the file layout tables version by
// version (not through the library's writer), so that a reader drifting from the layout fails its test.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Model3;

namespace zqpfix {

// The bytes of `model` in the layout of `version` (2004002, 2005000, 2006000, 2008000, 2009000, 2020000).
// Text is written as it is held (tests use ASCII and CP932-free names, or pass CP932 bytes).
std::vector<uint8_t> Write(const Model3& model, int version);
void FileWrite(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> FileRead(const std::string& path);

// A small model with two groups, two textures, three bones, two motions with group-track and bone keys,
// skin weights and a mirrored group, built in code in a slot made with Model3_Create.
int SampleModelMake();

}  // namespace zqpfix
