// The ZQA reader (versions 2003000, 2004000 and 2004050) and writer (2004050) of 2D objects. Every count
// of the file is checked against the object's fixed tables (32 textures, 33 parts, 100 motions) and
// against the bytes left before anything is stored; key lists grow to the keys a file holds. Leans on
// the bounds-checked reader and writer (binary_io.h) and the CP932 conversion (platform/text).
#include <cstdio>
#include <cstring>

#include "lib/core/binary_io.h"
#include "lib/scene/obj2.h"
#include "platform/text/text.h"

namespace {

// A name as stored; its byte length on disk (the pivot runs depend on it), -1 when refused.
int NameRead(BinReader* r, char* field) {
    // Looks at the length without moving the position, since the string read below consumes those
    // same four bytes. The length cannot be taken from the field afterwards: a two-byte CP932 kana
    // becomes three bytes in UTF-8.
    if (!Bin_Need(r, 4)) return -1;
    int n = (int)Bin_LoadU32(r->data + r->pos);
    if (!Bin_StringCp932(r, field, 256)) return -1;
    return n;
}

OBJ2_KEY KeyRead(BinReader* r) {
    // One statement per field keeps the reads in file order, which must match KeyWrite.
    OBJ2_KEY k;
    k.frame = Bin_I32(r);
    k.shown = Bin_I32(r);
    k.x = Bin_F32(r);
    k.y = Bin_F32(r);
    k.angle = Bin_F32(r);
    k.scaleX = Bin_F32(r);
    k.scaleY = Bin_F32(r);
    k.texture = Bin_I32(r);
    k.red = Bin_I32(r);
    k.green = Bin_I32(r);
    k.blue = Bin_I32(r);
    k.alpha = Bin_I32(r);
    return k;
}

void KeyWrite(BinWriter* w, const OBJ2_KEY& k) {
    Bin_WI32(w, k.frame);
    Bin_WI32(w, k.shown);
    Bin_WF32(w, k.x);
    Bin_WF32(w, k.y);
    Bin_WF32(w, k.angle);
    Bin_WF32(w, k.scaleX);
    Bin_WF32(w, k.scaleY);
    Bin_WI32(w, k.texture);
    Bin_WI32(w, k.red);
    Bin_WI32(w, k.green);
    Bin_WI32(w, k.blue);
    Bin_WI32(w, k.alpha);
}

bool KeyListRead(BinReader* r, OBJ2_KEYLIST* list) {
    // A key is twelve 4-byte fields, hence 48. Checking before the reserve keeps a damaged count
    // from allocating: 10 keys need 480 bytes left.
    int K = Bin_Count(r, Bin_I32(r), 1 << 24, 48);
    if (K < 0) return false;
    Obj2_KeyListReserve(list, K);
    for (int k = 0; k < K; ++k) list->keys[(size_t)k] = KeyRead(r);
    list->count = K;
    return Bin_Ok(r);
}

bool Read2003000(BinReader* r, Obj2* o) {
    int T = Bin_I32(r);
    // The count includes an empty first entry, so 33 is accepted for 32 textures and 1 means none.
    if (Bin_Ok(r) && (T < 1 || T > kObj2Textures + 1)) Bin_Fail(r, "texture count out of range");
    if (!Bin_Ok(r)) return false;
    Bin_I32(r);   // the first entry: a length and no bytes
    for (int i = 1; i < T; ++i)
        if (!Bin_StringCp932(r, o->textureNames[i - 1], 256)) return false;
    o->textureCount = T - 1;
    // The motion list is not sized here, so the object must arrive with at least one motion.
    o->motions[0].frameCount = Bin_I32(r);
    int K = Bin_Count(r, Bin_I32(r), 1 << 24, 8);
    if (K < 0) return false;
    // This layout has a single key list, which goes to part 1 under motion 0; part 0 is the root.
    OBJ2_KEYLIST* list = &o->parts[1].keyTable[0];
    Obj2_KeyListReserve(list, K);
    for (int k = 0; k < K; ++k) {
        // Only frame and texture are stored, 8 bytes a key; the rest is shown, unscaled, white and
        // opaque.
        OBJ2_KEY key{0, 1, 0, 0, 0, 1, 1, 0, 255, 255, 255, 255};
        key.frame = Bin_I32(r);
        int texture = Bin_I32(r);
        // Stored numbers count the empty first entry: 3 becomes 2 and 1 becomes 0, while 0 and
        // negatives stay as they are.
        key.texture = texture > 0 ? texture - 1 : texture;
        list->keys[(size_t)k] = key;
    }
    list->count = K;
    std::snprintf(o->motions[0].name, sizeof o->motions[0].name, "%s", "モーション名");
    o->partCount = 2;
    o->parent[1] = 0;
    return Bin_Ok(r);
}

bool Read2004(BinReader* r, Obj2* o, bool partNames) {
    int T = Bin_Count(r, Bin_I32(r), kObj2Textures, 4);
    if (T < 0) return false;
    for (int i = 0; i < T; ++i) {
        int n = NameRead(r, o->textureNames[i]);
        if (n < 0) return false;
        // Each axis holds as many 4-byte values as the name has bytes, and only the first belongs
        // to this texture. A 5-byte name has 20 bytes per axis: one value kept, 16 bytes skipped.
        // An empty name has no runs, and the pivots keep their earlier values.
        for (int axis = 0; axis < 2 && n > 0; ++axis) {
            if (Bin_Count(r, n, 1 << 24, 4) < 0) return false;
            (axis == 0 ? o->pivotX : o->pivotY)[i] = Bin_I32(r);
            Bin_Skip(r, (size_t)(n - 1) * 4);
        }
    }
    o->textureCount = T;
    int M = Bin_Count(r, Bin_I32(r), kObj2Motions, 4);
    if (M < 0) return false;
    // Loop and next motion are not in the file, so all motions keep these; an unused slot keeps
    // the 60 frames as well.
    OBJ2_MOTION blank{};
    blank.frameCount = 60;
    blank.loop = 1;
    blank.nextMotion = -1;
    o->motions.assign((size_t)M, blank);
    for (int m = 0; m < M; ++m) {
        // An unused slot is the flag alone, but it keeps its place so that motion numbers still
        // match the key tables.
        if (Bin_I32(r) != 1) continue;
        if (!Bin_StringCp932(r, o->motions[(size_t)m].name, 256)) return false;
        o->motions[(size_t)m].frameCount = Bin_I32(r);
    }
    // Part 0, the root, is never stored: only the parts after it need room in the file.
    int P = Bin_I32(r);
    // Bin_Ok comes first so that an earlier read error keeps its own reason.
    if (Bin_Ok(r) && P < 1) Bin_Fail(r, "no parts");
    // Widened before subtracting, because the lowest 32-bit value minus 1 would overflow.
    if (Bin_Count(r, (int64_t)P - 1, kObj2Parts - 1, 4) < 0) return false;
    o->partCount = P;
    for (int p = 1; p < P; ++p) {
        if (Bin_I32(r) != 1) continue;
        if (partNames && !Bin_StringCp932(r, o->partNames[p], 256)) return false;
        int parent = Bin_I32(r);
        if (Bin_Ok(r) && (parent < 0 || parent >= P)) Bin_Fail(r, "parent part out of range");
        o->parent[p] = parent;
        // A present part has one list for each motion slot, unused slots included.
        for (int m = 0; m < M; ++m)
            if (!KeyListRead(r, &o->parts[p].keyTable[m])) return false;
    }
    return Bin_Ok(r);
}

}  // namespace

bool ZQA_Read(Obj2* o, int version, const uint8_t* data, size_t size, const char** reason) {
    BinReader r;
    // The object is filled in place, so after a failure it can hold part of the new file.
    Bin_ReaderInit(&r, data, size);
    Bin_Skip(&r, 3);
    o->version = Bin_I32(&r);
    // The caller's version picks the layout; the one read from the file is only recorded. Only
    // 2004050 has part names.
    bool ok = version == 2003000 ? Read2003000(&r, o) : Read2004(&r, o, version == 2004050);
    // Makes sure a failed read has a reason to report.
    if (!ok && Bin_Ok(&r)) Bin_Fail(&r, "bad value");
    if (reason) *reason = r.error;
    return ok && Bin_Ok(&r);
}

bool ZQA_Write(const Obj2* o, std::vector<uint8_t>* out) {
    BinWriter w;
    Bin_WriterInit(&w, 4096);
    Bin_WBytes(&w, "ZQA", 3);
    Bin_WI32(&w, kZqaVersion);
    int T = o->textureCount < 0 ? 0 : o->textureCount > kObj2Textures ? kObj2Textures : o->textureCount;
    Bin_WI32(&w, T);
    for (int i = 0; i < T; ++i) {
        char name[512];
        Text_Utf8ToCp932(o->textureNames[i], (int)std::strlen(o->textureNames[i]), name, 256);
        // The length is measured after conversion because the reader sizes the pivot runs by CP932
        // bytes, not UTF-8 bytes.
        int n = (int)std::strlen(name);
        Bin_WStringRaw(&w, name, n);
        // After the texture's own pivot come the pivots of the following slots, as many as the name's bytes.
        for (int j = 0; j < n; ++j) Bin_WI32(&w, i + j < kObj2Textures ? o->pivotX[i + j] : 0);
        // Slots past the table are written as 0: texture 30 with a 4-byte name writes pivots 30
        // and 31, then two zeros.
        for (int j = 0; j < n; ++j) Bin_WI32(&w, i + j < kObj2Textures ? o->pivotY[i + j] : 0);
    }
    int M = (int)o->motions.size() > kObj2Motions ? kObj2Motions : (int)o->motions.size();
    Bin_WI32(&w, M);
    for (int m = 0; m < M; ++m) {
        Bin_WI32(&w, 1);
        Bin_WStringCp932(&w, o->motions[(size_t)m].name, 255);
        Bin_WI32(&w, o->motions[(size_t)m].frameCount);
    }
    // At least the root is counted, since the reader refuses a part count below 1.
    int P = o->partCount < 1 ? 1 : o->partCount > kObj2Parts ? kObj2Parts : o->partCount;
    Bin_WI32(&w, P);
    for (int p = 1; p < P; ++p) {
        Bin_WI32(&w, 1);
        Bin_WStringCp932(&w, o->partNames[p], 255);
        Bin_WI32(&w, o->parent[p]);
        for (int m = 0; m < M; ++m) {
            const OBJ2_KEYLIST& l = o->parts[p].keyTable[m];
            // The count is held to the list's capacity so that the number written equals the keys
            // that follow.
            int K = l.count < 0 ? 0 : l.count > l.capacity ? l.capacity : l.count;
            Bin_WI32(&w, K);
            for (int k = 0; k < K; ++k) KeyWrite(&w, l.keys[(size_t)k]);
        }
    }
    bool ok = !w.failed;
    // The bytes are copied before the writer frees its buffer; on failure `out` is left as it was.
    if (ok) out->assign(w.data, w.data + w.size);
    Bin_WriterFree(&w);
    return ok;
}
