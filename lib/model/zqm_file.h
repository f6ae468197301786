// ZQM motion lists (the names and lengths of a model's motions, three list values and the sound names,
// without keys) and the motion data copy that takes skeleton, motions and skin weights from another
// model file. Leans on the model table (model3.h), the bounds-checked reader and writer (binary_io.h)
// and the model loads (model_load.h).
#pragma once
#include <cstddef>
#include <cstdint>

struct Model3;

inline constexpr int kZqmVersion = 2002040;
inline constexpr int kZqmMaxMotions = 1000;

extern const char* const kZqmMessageNoName;
extern const char* const kZqmMessageCannotOpen;   // log line
extern const char* const kZqmMessageNotZqm;
extern const char* const kZqmMessageOld;
extern const char* const kZqmMessageNew;
extern const char* const kZqmMessageBad;

// Writes model `id`; 1 after writing, 0 (no file, no message) when it cannot be written. The target is
// replaced only by a whole file.
int ZQM_Save(int id, const char* path);
// Checks the file (name, magic, version) and reads it into model `id`: 1, or 0 with the message.
int ZQM_Load(int id, const char* path);
// The reader proper: 0 when the file cannot be opened or its contents break the format's limits (the
// model then keeps everything it held).
int ZQM_Read(int id, const char* path);
// The same from bytes: the model changes only when the whole file is sound.
bool ZQM_Parse(Model3* model, const uint8_t* data, size_t size, char* reason, int reasonSize);

// Loads the model file `path` and copies its skeleton, motions and skin weights into model `id`.
void Model3_WeightTransfer(int id, const char* path);
