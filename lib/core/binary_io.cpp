// The bounds-checked little-endian reader and writer of the binary content formats, and whole-file
// reads and all-or-nothing file writes. Leans on platform/text for CP932 and path resolution.
#include "lib/core/binary_io.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/text/text.h"

// ---- reader ----
void Bin_ReaderInit(BinReader* r, const uint8_t* data, size_t size) {
    r->data = data;
    // A null buffer counts as empty whatever size was passed, so the first read of a byte or more
    // fails in Bin_Need before the pointer is used.
    r->size = data ? size : 0;
    r->pos = 0;
    r->failed = false;
    r->error = nullptr;
}

void Bin_Fail(BinReader* r, const char* error) {
    // Only the pointer is stored, so the text has to outlive the reader; string literals do.
    if (!r->failed) r->error = error;
    r->failed = true;
}

bool Bin_Bytes(BinReader* r, void* out, size_t n) {
    if (!Bin_Need(r, n)) return false;
    // With n = 0 the buffer may be null, and memcpy must not be given a null pointer even for zero
    // bytes.
    if (n) std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
    return true;
}

bool Bin_Skip(BinReader* r, size_t n) {
    if (!Bin_Need(r, n)) return false;
    r->pos += n;
    return true;
}

bool Bin_F32Array(BinReader* r, float* out, size_t n) {
    // The division comes first because n * 4 could wrap: with a 32-bit size_t, n = 0x40000001
    // would ask for just 4 bytes and the loop would run far past them.
    if (n > SIZE_MAX / 4 || !Bin_Need(r, n * 4)) {
        Bin_Fail(r, "past the end of the file");
        return false;
    }
    const uint8_t* p = r->data + r->pos;
    for (size_t i = 0; i < n; ++i, p += 4) {
        // Built from single bytes, so neither the host's byte order nor the alignment of p
        // matters.
        uint32_t u = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
        std::memcpy(out + i, &u, 4);
    }
    r->pos += n * 4;
    return true;
}

int Bin_Count(BinReader* r, int64_t count, int64_t capacity, size_t minBytesEach) {
    if (r->failed) return -1;
    if (count < 0) {
        Bin_Fail(r, "negative count");
        return -1;
    }
    if (count > capacity) {
        Bin_Fail(r, "count above the record's limit");
        return -1;
    }
    // Dividing the bytes left avoids an overflowing product. With 100 bytes left and 12 per
    // record, 8 records pass and 9 are refused. A minBytesEach of 0 turns this check off.
    if (minBytesEach && (uint64_t)count > (r->size - r->pos) / minBytesEach) {
        Bin_Fail(r, "count past the end of the file");
        return -1;
    }
    return (int)count;
}

bool Bin_StringRaw(BinReader* r, char* field, int fieldSize, int* length) {
    int32_t n = Bin_I32(r);
    if (r->failed) return false;
    // One byte is kept for the terminator, so a 16-byte field takes at most 15. On refusal the
    // field is untouched, but the reader has already moved past the length.
    if (n < 0 || fieldSize <= 0 || n > fieldSize - 1) {
        Bin_Fail(r, "string longer than its field");
        return false;
    }
    if (!Bin_Need(r, (size_t)n)) return false;
    std::memcpy(field, r->data + r->pos, (size_t)n);
    field[n] = 0;
    r->pos += (size_t)n;
    if (length) *length = n;
    return true;
}

bool Bin_StringCp932(BinReader* r, char* field, int fieldSize) {
    char raw[1024];
    int n = 0;
    // The smaller of field and buffer is the limit, so a stored string over 1023 bytes is refused
    // even for a larger field.
    int rawSize = fieldSize < (int)sizeof raw ? fieldSize : (int)sizeof raw;
    if (!Bin_StringRaw(r, raw, rawSize, &n)) return false;
    bool ascii = true;
    // Plain ASCII needs no conversion, and its n + 1 bytes fit because the raw read was held to
    // fieldSize.
    for (int i = 0; i < n && ascii; ++i) ascii = (unsigned char)raw[i] < 0x80;
    if (ascii) {
        std::memcpy(field, raw, (size_t)n + 1);
        return true;
    }
    // Bad bytes become '?' and the text is kept: a name is never a reason to refuse a file.
    Text_Cp932ToUtf8(raw, n, field, fieldSize);
    return true;
}

// ---- writer ----
void Bin_WriterInit(BinWriter* w, size_t reserve) {
    w->data = nullptr;
    w->size = 0;
    w->capacity = 0;
    w->failed = false;
    if (reserve) Bin_WriterGrow(w, reserve);
}

void Bin_WriterFree(BinWriter* w) {
    std::free(w->data);
    // Clearing the fields makes a second free harmless. The failed flag stays set until
    // Bin_WriterInit.
    w->data = nullptr;
    w->size = w->capacity = 0;
}

void Bin_WriterGrow(BinWriter* w, size_t more) {
    if (w->failed) return;
    // The room is counted from size, not from capacity. With 4000 bytes used of 4096, 200 more
    // want 4200 and the capacity doubles to 8192.
    size_t want = w->size + more;
    if (want < w->size) {
        w->failed = true;
        return;
    }
    size_t cap = w->capacity ? w->capacity : 4096;
    while (cap < want) {
        // Another doubling would wrap, so the exact size is asked for instead.
        if (cap > SIZE_MAX / 2) {
            cap = want;
            break;
        }
        cap *= 2;
    }
    void* p = std::realloc(w->data, cap);
    // A failed realloc leaves the old block alive; data still owns it and Bin_WriterFree releases
    // it.
    if (!p) {
        w->failed = true;
        return;
    }
    w->data = (uint8_t*)p;
    w->capacity = cap;
}

void Bin_WBytes(BinWriter* w, const void* bytes, size_t n) {
    if (!n) return;
    // The source must not lie inside this writer's own buffer, since growing may move the block
    // before the copy.
    if (uint8_t* p = Bin_WriteRoom(w, n)) std::memcpy(p, bytes, n);
}

void Bin_WStringRaw(BinWriter* w, const char* text, int length) {
    if (length < 0) length = 0;
    Bin_WI32(w, length);
    Bin_WBytes(w, text, (size_t)length);
}

void Bin_WStringCp932(BinWriter* w, const char* utf8, int maxBytes) {
    char out[1024];
    if (maxBytes > (int)sizeof out - 1) maxBytes = (int)sizeof out - 1;
    if (maxBytes < 0) maxBytes = 0;
    const char* text = utf8 ? utf8 : "";
    int n = (int)std::strlen(text);
    // ASCII text that is too long also goes through the conversion, because that is where it gets
    // cut to maxBytes.
    bool ascii = n <= maxBytes;
    for (int i = 0; i < n && ascii; ++i) ascii = (unsigned char)text[i] < 0x80;
    if (ascii) {
        Bin_WStringRaw(w, text, n);
        return;
    }
    Text_Utf8ToCp932(text, n, out, maxBytes + 1);
    Bin_WStringRaw(w, out, (int)std::strlen(out));
}

// ---- files ----
bool Bin_FileRead(const char* path, std::vector<uint8_t>* out) { return Text_FileReadAll(path, out); }

bool Bin_FileWriteAtomic(const char* path, const void* data, size_t size) {
    return Text_FileWriteAtomic(path, data, size);
}
