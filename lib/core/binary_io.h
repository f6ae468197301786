// The one little-endian reader and writer that every binary content format goes through. The reader
// never reads past its buffer; a failure is sticky (every later read gives 0 and leaves its output
// alone), so a format reader checks once at the end of a section. Counts read from a file are refused
// when negative, above the record's capacity or larger than the bytes left could hold; strings longer
// than their fixed field are refused. Text fields are CP932 on disk and UTF-8 in memory (platform/text).
#pragma once
#include "platform/gfxx/math.h"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// ---- reader ----
struct BinReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
    bool failed;
    const char* error;     // the first failure, in words fit for a log line
};

void Bin_ReaderInit(BinReader* r, const uint8_t* data, size_t size);
// Marks the reader failed (the first reason is kept).
void Bin_Fail(BinReader* r, const char* error);

inline size_t Bin_Left(const BinReader* r) { return r->failed ? 0 : r->size - r->pos; }
inline bool Bin_Ok(const BinReader* r) { return !r->failed; }

inline bool Bin_Need(BinReader* r, size_t bytes) {
    if (r->failed) return false;
    if (bytes > r->size - r->pos) {
        Bin_Fail(r, "past the end of the file");
        return false;
    }
    return true;
}

inline uint8_t Bin_U8(BinReader* r) {
    if (!Bin_Need(r, 1)) return 0;
    return r->data[r->pos++];
}
inline uint16_t Bin_U16(BinReader* r) {
    if (!Bin_Need(r, 2)) return 0;
    const uint8_t* p = r->data + r->pos;
    r->pos += 2;
    return (uint16_t)(p[0] | (p[1] << 8));
}
inline int16_t Bin_I16(BinReader* r) { return (int16_t)Bin_U16(r); }
inline uint32_t Bin_U32(BinReader* r) {
    if (!Bin_Need(r, 4)) return 0;
    const uint8_t* p = r->data + r->pos;
    r->pos += 4;
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
inline int32_t Bin_I32(BinReader* r) { return (int32_t)Bin_U32(r); }
inline float Bin_F32(BinReader* r) {
    uint32_t u = Bin_U32(r);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline double Bin_F64(BinReader* r) {
    uint64_t lo = Bin_U32(r);
    uint64_t hi = Bin_U32(r);
    uint64_t u = lo | (hi << 32);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}
bool Bin_Bytes(BinReader* r, void* out, size_t n);
bool Bin_Skip(BinReader* r, size_t n);
// Unchecked little-endian loads for a section whose size was checked once with Bin_Need.
inline uint32_t Bin_LoadU32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
inline float Bin_LoadF32(const uint8_t* p) {
    uint32_t u = Bin_LoadU32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
// Reads `n` floats into `out` (little-endian, element by element).
bool Bin_F32Array(BinReader* r, float* out, size_t n);

// Checks a count taken from the file: refused (reader failed, result -1) when negative, above
// `capacity`, or when `count` records of at least `minBytesEach` bytes cannot fit in the bytes left.
int Bin_Count(BinReader* r, int64_t count, int64_t capacity, size_t minBytesEach);

// A string as stored: int32 length n, then n bytes. Refused when n is negative or does not fit in a
// field of `fieldSize` bytes with its terminator. The raw form copies the bytes as they are; the CP932
// form converts them to UTF-8 into the field (cut at a character boundary when longer).
bool Bin_StringRaw(BinReader* r, char* field, int fieldSize, int* length);
bool Bin_StringCp932(BinReader* r, char* field, int fieldSize);

// ---- writer ----
struct BinWriter {
    uint8_t* data;
    size_t size;
    size_t capacity;
    bool failed;
};

void Bin_WriterInit(BinWriter* w, size_t reserve);
void Bin_WriterFree(BinWriter* w);
void Bin_WriterGrow(BinWriter* w, size_t more);

inline uint8_t* Bin_WriteRoom(BinWriter* w, size_t n) {
    if (w->capacity - w->size < n) Bin_WriterGrow(w, n);
    if (w->failed) return nullptr;
    uint8_t* p = w->data + w->size;
    w->size += n;
    return p;
}
inline void Bin_W8(BinWriter* w, uint8_t v) {
    if (uint8_t* p = Bin_WriteRoom(w, 1)) p[0] = v;
}
inline void Bin_W16(BinWriter* w, uint16_t v) {
    if (uint8_t* p = Bin_WriteRoom(w, 2)) {
        p[0] = (uint8_t)v;
        p[1] = (uint8_t)(v >> 8);
    }
}
inline void Bin_W32(BinWriter* w, uint32_t v) {
    if (uint8_t* p = Bin_WriteRoom(w, 4)) {
        p[0] = (uint8_t)v;
        p[1] = (uint8_t)(v >> 8);
        p[2] = (uint8_t)(v >> 16);
        p[3] = (uint8_t)(v >> 24);
    }
}
inline void Bin_WI16(BinWriter* w, int16_t v) { Bin_W16(w, (uint16_t)v); }
inline void Bin_WI32(BinWriter* w, int32_t v) { Bin_W32(w, (uint32_t)v); }
inline void Bin_WF32(BinWriter* w, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Bin_W32(w, u);
}
inline void Bin_WF64(BinWriter* w, double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    Bin_W32(w, (uint32_t)u);
    Bin_W32(w, (uint32_t)(u >> 32));
}
void Bin_WBytes(BinWriter* w, const void* bytes, size_t n);
// Unchecked little-endian stores into room taken once with Bin_WriteRoom.
inline void Bin_StoreU32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}
inline void Bin_StoreF32(uint8_t* p, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Bin_StoreU32(p, u);
}
// int32 length and the bytes; the CP932 form converts UTF-8 text and keeps at most `maxBytes` bytes
// (cut at a character boundary).
void Bin_WStringRaw(BinWriter* w, const char* text, int length);
void Bin_WStringCp932(BinWriter* w, const char* utf8, int maxBytes);

// ---- files ----
// Reads a whole file (path through the path helpers). False when it cannot be opened or read.
bool Bin_FileRead(const char* path, std::vector<uint8_t>* out);
// Writes bytes to a temporary file beside `path` and renames it over `path` only when every byte was
// written; on failure the target is left as it was and the temporary file removed.
bool Bin_FileWriteAtomic(const char* path, const void* data, size_t size);

// Three floats x, y, z, as every format stores a position.
inline void Bin_Vec3(BinReader* r, Vec3* v) {
    v->x = Bin_F32(r);
    v->y = Bin_F32(r);
    v->z = Bin_F32(r);
}
inline void Bin_WVec3(BinWriter* w, const Vec3& v) {
    Bin_WF32(w, v.x);
    Bin_WF32(w, v.y);
    Bin_WF32(w, v.z);
}
