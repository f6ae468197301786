// ZQP, the library's own 3D model file: the readers of every accepted version (2004002, 2005000,
// 2006000, 2008000, 2009000, 2020000), the load dispatch with its messages and post-load fixes, the
// writer of the current version and the group geometry copies a save builds first.
#pragma once
#include <cstddef>
#include <cstdint>

struct Model3;

inline constexpr int kZqpVersion2004 = 2004002;
inline constexpr int kZqpVersion2005 = 2005000;
inline constexpr int kZqpVersion2006 = 2006000;
inline constexpr int kZqpVersion2008 = 2008000;
inline constexpr int kZqpVersion2009 = 2009000;
inline constexpr int kZqpVersion2020 = 2020000;

// Limits a file must respect beside the record's own (VertexMax, PolygonMax, 128 bones, 256 groups and
// texture slots, 16 keys per group track, 255-byte strings).
inline constexpr int kZqpMaxMotions = 1000;
inline constexpr int kZqpMaxKeysWithoutData = 4096;   // 2004002 files give only a key count

// The messages of refused versions (the path follows the blank line).
extern const char* const kZqpMessageOld;
extern const char* const kZqpMessageNew;
extern const char* const kZqpMessageBad;

// Reads the file into the record of `id` (the version was read by the caller). False for no record, a
// refused version, a file that cannot be opened or one whose contents are out of bounds; the record
// is then left as it was.
bool ZQP_Load(int id, int version, const char* path);

// One reader per accepted version: reads the whole file with that version's layout into a copy of the
// record, checks every count and index, and only then puts the file's fields into the record.
bool ZQP_Read2004(Model3* model, const char* path);
bool ZQP_Read2005(Model3* model, const char* path);
bool ZQP_Read2006(Model3* model, const char* path);
bool ZQP_Read2008(Model3* model, const char* path);
bool ZQP_Read2009(Model3* model, const char* path);
bool ZQP_Read2020(Model3* model, const char* path);

// Parses bytes of the given layout version straight into `model` (a scratch record) and validates it.
// On failure `reason` says why (nothing is shown). The fuzz target and the readers use it.
bool ZQP_Parse(Model3* model, const uint8_t* data, size_t size, int layoutVersion, char* reason, int reasonSize);

// Writes version 2020000 (after building the group geometry copies); the file is replaced only when
// the whole file was written. False when the record is inconsistent or the file cannot be written.
bool ZQP_Save(Model3* model, const char* path);
// The same bytes into a buffer (malloc'ed, freed by the caller with free()).
bool ZQP_SaveMemory(Model3* model, uint8_t** data, size_t* size);

void Model3_GroupGeometryBuild(Model3* model);
