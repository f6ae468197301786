// Composite objects (see obj3.h). A ZQO file is parsed whole into a scratch record and checked against
// the fixed tables before the object is touched, so a bad file leaves what was loaded as it was.
// Leans on model3.h, model_load.h, camera.h (Matrix_World, CatmullRomInterpolate), binary_io.h,
// paths and the image-file loader.
#include "lib/core/trace.h"
#include "lib/model/obj3.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/model/model3.h"
#include "lib/model/model_load.h"
#include "platform/gfxx/image_file.h"

// ---- state ----
// The object tables are library globals (lib_globals.cpp).

// ---- internal helpers ----
namespace {

// Loads, saves, edits and animates objects put together from several models. A load decodes the
// file, resets the part slots, fills them and then fetches each part's model and textures. For
// playback Obj3_AnimationStep moves the frame on, and Obj3_Update picks the key pair, interpolates
// the parts and chains their matrices from parent to child, which the position getters then read.
// Slot 0 is the object itself: its used flag marks the object as live and its file name is that of
// the object. The flags and model ids lie in tables beside the record, so edits must keep them in
// step.
const char* const kMsgNoName = "ファイル名が指定されていません。";
const char* const kMsgOpen = "%s を開くことができませんでした。";
const char* const kMsgOld = "ZQO形式のバージョンが古いので\n読み込むことができません。\n\n%s";
const char* const kMsgNew = "ZQO形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n%s";

// True when the record exists, even if the object is not marked in use.
bool ObjectOk(int n) { return n >= 0 && n < kObj3Objects && Obj3Table[n]; }
bool PartOk(int p) { return p >= 0 && p < kObj3Parts; }

// Cuts text that is too long and turns null into an empty string. The text must not lie in the
// field itself, because snprintf does not allow overlap; the loaders therefore work from
// std::string copies.
void Copy(char* field, size_t size, const char* text) {
    std::snprintf(field, size, "%s", text ? text : "");
}

// The scale is 1, so an untouched key leaves its part unchanged instead of shrinking it to
// nothing.
void KeyDefault(OBJ3_KEY* k) {
    k->position = {0, 0, 0};
    k->angles = {0, 0, 0};
    k->scale = {1, 1, 1};
}

// The lists are raw arrays owned by the part, so the keys of each motion go before the array that
// points to them. The null afterwards makes a second call harmless.
void KeyListsFree(OBJ3_PART* part) {
    if (!part->keyLists) return;
    for (int m = 0; m < kObj3Motions; ++m) delete[] part->keyLists[m].keys;
    delete[] part->keyLists;
    part->keyLists = nullptr;
}

// The textures are released first, because deleting the store alone would lose the handles.
void StoreFree(OBJ3_STORE* s) {
    if (!s) return;
    Obj3_TexturesRelease(s);
    delete s;
}

// The format must hold exactly one %s, which takes the path.
void Message(const char* format, const char* path) {
    char text[1024];
    std::snprintf(text, sizeof text, format, path);
    ZQ.MessageShow(text);
}

// One file's content, checked against the record's tables.
struct ZqoMotion {
    int used;
    char name[256];
    int length, keyCount;
    int keyFrames[kObj3Keys];
};
// The keys of a part lie in one flat list without separators, so they can be split up only with
// the key counts of the file's motions.
struct ZqoPart {
    int used;
    Vec3 offset;
    char name[256];
    int parent, extra;
    std::vector<OBJ3_KEY> keys;   // motion by motion, keyCount(m) each
};
// parts[0] is part 1, because slot 0 has no entry in the file; partCount does include it.
struct ZqoFile {
    int version;
    std::vector<ZqoMotion> motions;
    int partCount;
    std::vector<ZqoPart> parts;   // parts 1 .. partCount - 1
};

// Keys a part entry holds for motion m: the count read for a used motion, 1 (the reset count) for the others.
int FileKeyCount(const ZqoMotion& m) { return m.used == 1 ? m.keyCount : 1; }

// Reads three leading bytes, the version, the motions and then the parts, and writes to nothing
// but f and why. The version is stored without being judged, which is left to the caller.
bool ZqoParse(const std::vector<uint8_t>& bytes, ZqoFile* f, const char** why) {
    BinReader r;
    Bin_ReaderInit(&r, bytes.data(), bytes.size());
    Bin_Skip(&r, 3);
    f->version = Bin_I32(&r);
    int motions = Bin_Count(&r, Bin_I32(&r), kObj3Motions, 4);
    if (motions < 0) {
        *why = r.error ? r.error : "motion count out of range";
        return false;
    }
    f->motions.assign((size_t)motions, ZqoMotion{});
    for (ZqoMotion& m : f->motions) {
        m.used = Bin_I32(&r);
        // A motion that is not in use has nothing but its flag in the file, so it gets the same
        // one key and length 60 that Obj3_New gives.
        m.keyCount = 1;
        m.length = 60;
        if (m.used != 1) continue;
        if (!Bin_StringCp932(&r, m.name, sizeof m.name)) break;
        m.length = Bin_I32(&r);
        m.keyCount = Bin_Count(&r, Bin_I32(&r), kObj3Keys, 4);
        if (m.keyCount < 0) break;
        for (int k = 0; k < m.keyCount; ++k) m.keyFrames[k] = Bin_I32(&r);
    }
    if (!Bin_Ok(&r)) {
        *why = r.error;
        return false;
    }
    // A count of 4 means three part entries, since slot 0 is counted but not stored.
    f->partCount = Bin_Count(&r, Bin_I32(&r), kObj3Parts, 0);
    if (f->partCount < 0) {
        *why = "part count out of range";
        return false;
    }
    for (int p = 1; p < f->partCount && Bin_Ok(&r); ++p) {
        ZqoPart part{};
        part.used = Bin_I32(&r);
        // A part that is not in use also consists of its flag alone, but it still takes a place in
        // the list so that the numbering holds.
        if (part.used == 1) {
            part.offset.x = Bin_F32(&r);
            part.offset.y = Bin_F32(&r);
            part.offset.z = Bin_F32(&r);
            if (!Bin_StringCp932(&r, part.name, sizeof part.name)) break;
            part.parent = Bin_I32(&r);
            part.extra = Bin_I32(&r);
            // A motion with 5 keys and an unused one make 6 keys of 36 bytes (nine floats), 216 in
            // all. The size is checked against the file before the list is allocated.
            size_t total = 0;
            for (const ZqoMotion& m : f->motions) total += (size_t)FileKeyCount(m);
            if (!Bin_Need(&r, total * 36)) break;
            part.keys.resize(total);
            for (OBJ3_KEY& k : part.keys) {
                float v[9];
                Bin_F32Array(&r, v, 9);
                k.position = {v[0], v[1], v[2]};
                k.angles = {v[3], v[4], v[5]};
                k.scale = {v[6], v[7], v[8]};
            }
        }
        f->parts.push_back(std::move(part));
    }
    if (!Bin_Ok(&r)) {
        *why = r.error;
        return false;
    }
    return true;
}

// Puts a checked file into object n (its slots already reset).
void ZqoApply(int n, const ZqoFile& f) {
    OBJ3_DATA* o = Obj3Table[n];
    // Writes into the key lists without creating them, so Obj3_New must have run for the part
    // slots.
    o->version = f.version;
    o->motionCount = (int)f.motions.size();
    for (int m = 0; m < o->motionCount; ++m) {
        const ZqoMotion& src = f.motions[(size_t)m];
        OBJ3_MOTION& dst = o->motions[m];
        dst.used = src.used;
        if (src.used != 1) continue;
        Copy(dst.name, sizeof dst.name, src.name);
        dst.length = src.length;
        dst.keyCount = src.keyCount;
        for (int k = 0; k < src.keyCount; ++k) dst.keyFrames[k] = src.keyFrames[k];
    }
    o->partCount = f.partCount;
    for (int p = 1; p < f.partCount; ++p) {
        // Part p sits at p - 1 because the file list starts with part 1.
        const ZqoPart& src = f.parts[(size_t)(p - 1)];
        Obj3PartUsed[n][p] = src.used;
        if (src.used != 1) continue;
        OBJ3_PART& dst = o->parts[p];
        o->partOffsets[p] = src.offset;
        Copy(dst.fileName, sizeof dst.fileName, src.name);
        dst.parent = src.parent;
        dst.extra = src.extra;
        // Runs through the flat list in the order the parser filled it: motion by motion, with the
        // same FileKeyCount for each.
        size_t at = 0;
        for (int m = 0; m < o->motionCount; ++m)
            for (int k = 0; k < FileKeyCount(f.motions[(size_t)m]); ++k) dst.keyLists[m].keys[k] = src.keys[at++];
    }
    // Slots past the file's parts belong to no object now.
    for (int p = std::max(f.partCount, 1); p < kObj3Parts; ++p) Obj3PartUsed[n][p] = 0;
}

// Multiplies each child's matrix by its parent's, in place. Parents are taken in rising order and
// must have a lower number than their children: with 2 hanging from 1 and 1 from 0, matrix 1 is
// complete when 2 takes it up. Running it twice on the same matrices would apply the parents
// twice, so they are rebuilt before each call.
void Compose(OBJ3_DATA* o, int n, Mat4* m) {
    for (int i = 0; i < kObj3Parts - 1; ++i) {
        if (Obj3PartUsed[n][i] != 1) continue;
        for (int q = i + 1; q < kObj3Parts; ++q)
            if (Obj3PartUsed[n][q] == 1 && o->parts[q].parent == i) Matrix_Multiply(&m[q], &m[q], &m[i]);
    }
}

}  // namespace

// ---- public functions ----
OBJ3_DATA* Obj3_Get(int n) { return n >= 0 && n < kObj3Objects ? Obj3Table[n] : nullptr; }
OBJ3_STORE* Obj3_StoreGet(int n) { return n >= 0 && n < kObj3Objects ? Obj3StoreTable[n] : nullptr; }
// Slot 0's flag stands for the whole object.
bool Obj3_InUse(int n) { return ObjectOk(n) && Obj3PartUsed[n][0] == 1; }

// Resets one slot and creates the record on first use. It reaches beyond the slot: the key counts
// of the object's motions go back to 1, and the texture store is replaced for the whole object.
// Slot 0 resets the object's own fields as well.
void Obj3_New(int n, int p) {
    if (n < 0 || n >= kObj3Objects || !PartOk(p)) return;
    if (!Obj3Table[n]) Obj3Table[n] = new OBJ3_DATA{};
    OBJ3_DATA* o = Obj3Table[n];
    OBJ3_PART& part = o->parts[p];
    Obj3PartModel[n][p] = -1;
    KeyListsFree(&part);
    part.keyLists = new OBJ3_KEY_LIST[kObj3Motions];
    for (int m = 0; m < kObj3Motions; ++m) {
        o->motions[m].keyCount = 1;
        // Each motion gets room for kObj3Keys keys at once, so a load or a copy can write up to
        // that limit without growing the list.
        part.keyLists[m].keys = new OBJ3_KEY[kObj3Keys];
        for (int k = 0; k < kObj3Keys; ++k) KeyDefault(&part.keyLists[m].keys[k]);
        part.keyLists[m].capacity = kObj3Keys;
    }
    o->partOffsets[p] = {0, 0, 0};
    if (p > 0) Copy(part.fileName, sizeof part.fileName, "新規.ZQP");
    if (p == 0) {
        o->version = FormatVersions.ZQO;
        Copy(part.fileName, sizeof part.fileName, "新規.ZQO");
        o->position = {0, 0, 0};
        o->angles = {0, 0, 0};
        o->scale = {1, 1, 1};
        for (OBJ3_MOTION& m : o->motions) {
            m.used = 0;
            m.name[0] = 0;
            m.length = 60;
        }
        // A new object starts with one motion in use, so there is something to play and to save.
        o->motionCount = 1;
        o->motions[0].used = 1;
        Copy(o->motions[0].name, sizeof o->motions[0].name, "モーション名");
        o->soundCount = 1;
        Copy(o->soundNames[0], sizeof o->soundNames[0], "なし");
    }
    // The old store's textures go with it.
    StoreFree(Obj3StoreTable[n]);
    Obj3StoreTable[n] = new OBJ3_STORE{};
}

// Slot 0 counts as a part, so an object without parts has partCount 1.
void Obj3_NewObject(int n) {
    if (n < 0 || n >= kObj3Objects) return;
    for (int p = 0; p < kObj3Parts; ++p) Obj3_New(n, p);
    Obj3Table[n]->partCount = 1;
    Obj3PartUsed[n][0] = 1;
}

// Everything that can refuse the file comes before the first Obj3_New, which wipes the slots. Part
// files are fetched after that, and one that fails does not fail the object.
static bool ZQO_LoadUntraced(int n, const char* path) {
    if (n < 0 || n >= kObj3Objects) return false;
    if (!path || !path[0]) {
        ZQ.MessageShow(kMsgNoName);
        return false;
    }
    // The caller may pass the slot-0 name itself, which the reset below rewrites.
    std::string name = path;
    path = name.c_str();
    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(path, &bytes)) {
        ZQ.LogPrint(kMsgOpen, path);
        return false;
    }
    BinReader r;
    Bin_ReaderInit(&r, bytes.data(), bytes.size());
    Bin_Skip(&r, 3);
    int version = Bin_I32(&r);
    // The version is checked ahead of the full parse, so a file from another version gets its own
    // message and not the one for a damaged file. A file too short to hold a version falls through
    // to the parser.
    if (Bin_Ok(&r) && version < kZqoVersion) {
        Message(kMsgOld, path);
        return false;
    }
    if (Bin_Ok(&r) && version > kZqoVersion) {
        Message(kMsgNew, path);
        return false;
    }
    ZqoFile f{};
    const char* why = nullptr;
    if (!ZqoParse(bytes, &f, &why)) {
        ZQ.LogPrint("ZQO: cannot read \"%s\": %s", path, why ? why : "bad file");
        char text[1024];
        std::snprintf(text, sizeof text, "ZQOファイルが壊れているので\n読み込むことができません。\n\n%s", path);
        ZQ.MessageShow(text);
        return false;
    }
    for (int p = 0; p < kObj3Parts; ++p) Obj3_New(n, p);
    ZqoApply(n, f);
    // The models are loaded after the file data is in place, as the file names come from it.
    for (int p = 1; p < Obj3Table[n]->partCount; ++p)
        if (Obj3PartUsed[n][p] == 1) {
            std::string file = Obj3Table[n]->parts[p].fileName;
            Obj3_PartLoad(n, p, file.c_str());
        }
    // Obj3_New put the default name into slot 0, so the real one is written after the reset.
    Copy(Obj3Table[n]->parts[0].fileName, sizeof Obj3Table[n]->parts[0].fileName, name.c_str());
    Obj3PartUsed[n][0] = 1;
    return true;
}

// Adds a trace line to a load that worked; the counts come from the finished object.
bool ZQO_Load(int n, const char* path) {
    bool ok = ZQO_LoadUntraced(n, path);
    if (OBJ3_DATA* o = ok ? Obj3_Get(n) : nullptr)
        Trace_Line("load composite object \"%s\" parts %d motions %d", path, o->partCount, o->motionCount);
    return ok;
}

// Puts the file's data over an object without resetting its slots first, and loads no part models.
// It takes the file whatever its version number; the object is created only when none exists.
void ZQO_Read2010(int n, const char* path) {
    if (n < 0 || n >= kObj3Objects || !path) return;
    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(path, &bytes)) return;
    ZqoFile f{};
    const char* why = nullptr;
    if (!ZqoParse(bytes, &f, &why)) {
        ZQ.LogPrint("ZQO: cannot read \"%s\": %s", path, why ? why : "bad file");
        return;
    }
    if (!Obj3Table[n]) Obj3_NewObject(n);
    ZqoApply(n, f);
}

// Writes the layout that ZqoParse reads, field by field. The object's own version is set to the
// current one first and stays so even if the write fails.
static bool ZQO_SaveUntraced(int n, const char* path) {
    OBJ3_DATA* o = Obj3_Get(n);
    if (!o || !path || !path[0]) return false;
    o->version = FormatVersions.ZQO;
    BinWriter w;
    Bin_WriterInit(&w, 4096);
    Bin_WBytes(&w, "ZQO", 3);
    Bin_WI32(&w, o->version);
    int motions = std::clamp(o->motionCount, 0, kObj3Motions);
    Bin_WI32(&w, motions);
    // A motion not in use carries exactly the one key the reader expects of it.
    auto keysOf = [&](int m) { return o->motions[m].used == 1 ? std::clamp(o->motions[m].keyCount, 0, kObj3Keys) : 1; };
    for (int m = 0; m < motions; ++m) {
        const OBJ3_MOTION& mo = o->motions[m];
        Bin_WI32(&w, mo.used);
        if (mo.used != 1) continue;
        Bin_WStringCp932(&w, mo.name, 255);
        Bin_WI32(&w, mo.length);
        Bin_WI32(&w, keysOf(m));
        for (int k = 0; k < keysOf(m); ++k) Bin_WI32(&w, mo.keyFrames[k]);
    }
    int parts = std::clamp(o->partCount, 0, kObj3Parts);
    Bin_WI32(&w, parts);
    // Starts at part 1, while the count written above includes slot 0, as the reader expects.
    for (int p = 1; p < parts; ++p) {
        const OBJ3_PART& part = o->parts[p];
        int used = Obj3PartUsed[n][p];
        Bin_WI32(&w, used);
        if (used != 1) continue;
        Bin_WF32(&w, o->partOffsets[p].x);
        Bin_WF32(&w, o->partOffsets[p].y);
        Bin_WF32(&w, o->partOffsets[p].z);
        Bin_WStringCp932(&w, part.fileName, 255);
        Bin_WI32(&w, part.parent);
        Bin_WI32(&w, part.extra);
        for (int m = 0; m < motions; ++m)
            for (int k = 0; k < keysOf(m); ++k) {
                OBJ3_KEY key;
                // A part without key lists still has to supply its full number of keys, or the
                // reader would lose its place; default keys fill in.
                KeyDefault(&key);
                if (part.keyLists) key = part.keyLists[m].keys[k];
                const float v[9] = {key.position.x, key.position.y, key.position.z, key.angles.x, key.angles.y,
                                    key.angles.z, key.scale.x, key.scale.y, key.scale.z};
                for (float x : v) Bin_WF32(&w, x);
            }
    }
    // The file is built in memory and written in one go, so a failed buffer leaves the file on
    // disk alone.
    bool ok = !w.failed && Bin_FileWriteAtomic(path, w.data, w.size);
    Bin_WriterFree(&w);
    if (!ok) ZQ.LogPrint("ZQO: cannot write \"%s\"", path);
    return ok;
}

bool ZQO_Save(int n, const char* path) {
    bool ok = ZQO_SaveUntraced(n, path);
    if (OBJ3_DATA* o = ok ? Obj3_Get(n) : nullptr)
        Trace_Line("save composite object \"%s\" parts %d motions %d", path, o->partCount, o->motionCount);
    return ok;
}

// Loads one part's model into slot p of an object that must exist already. Relative names depend
// on the current folder.
bool Obj3_PartLoad(int n, int p, const char* path) {
    if (!ObjectOk(n) || p < 1 || p >= kObj3Parts || !path) return false;
    OBJ3_DATA* o = Obj3Table[n];
    // Kept so that a failed load can put the count back.
    int count = o->partCount;
    if (o->partCount < p + 1) o->partCount = p + 1;
    std::string file = path;
    int id = Model3_LoadFromCurrentFolder(file.c_str());
    Obj3PartModel[n][p] = id;
    Model3* m = Model3_Get(id);
    if (!m) {
        // A part that did not load does not join the object: slots past the count stay outside it.
        o->partCount = count;
        return false;
    }
    Copy(o->parts[p].fileName, sizeof o->parts[p].fileName, file.c_str());
    int textures = std::min<int>((int)m->textures.size(), kObj3PartTextures);
    for (int t = 0; t < textures; ++t)
        if (m->textures[(size_t)t].used == 1) {
            // A copy of the name, because the call may write to this same texture entry.
            std::string name = m->textures[(size_t)t].file;
            Obj3_PartTextureLoad(n, p, t, name.c_str());
        }
    m->rebuild = 1;
    Obj3PartUsed[n][p] = 1;
    ZQ.FrameTimeReset();
    return true;
}

// The texture that was in the slot is gone whatever happens next: without a device, with an empty
// name or after a failed load the slot stays empty.
void Obj3_PartTextureLoad(int n, int p, int t, const char* file) {
    OBJ3_STORE* s = Obj3_StoreGet(n);
    if (!s || !PartOk(p) || t < 0 || t >= kObj3PartTextures || !file) return;
    GfxTexture*& slot = s->textures[p][t];
    if (slot) Gfx_TextureRelease(slot);
    slot = nullptr;
    if (!Shell.device || !file[0]) return;
    GfxxImageInfo info{};
    GfxTexture* tex = nullptr;
    if (Gfxx_TextureCreateFromFileEx(Shell.device, file, 0, 0, 0, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED,
                                     GFXX_FILTER_POINT, GFXX_FILTER_POINT, 0xFF000000u, &info, &tex) != GFX_OK)
        return;
    slot = tex;
    // The size found goes back into the part's model, so Obj3PartModel must already hold the new
    // id; Obj3_PartLoad sets it before it gets here.
    if (Model3* m = Model3_Get(Obj3PartModel[n][p]); m && t < (int)m->textures.size()) {
        m->textures[(size_t)t].width = info.width;
        m->textures[(size_t)t].height = info.height;
    }
}

// The model is loaded afresh from the file of part a and not shared. Offset and keys are copied
// even when that load fails; the result reports the load alone.
bool Obj3_PartCopy(int n, int a, int b) {
    if (!ObjectOk(n) || a < 1 || a >= kObj3Parts || b < 1 || b >= kObj3Parts) return false;
    OBJ3_DATA* o = Obj3Table[n];
    std::string file = o->parts[a].fileName;
    bool ok = Obj3_PartLoad(n, b, file.c_str());
    o->partOffsets[b] = o->partOffsets[a];
    // With a equal to b the ranges would be the same, which std::copy does not allow.
    if (a != b && o->parts[a].keyLists && o->parts[b].keyLists)
        for (int m = 0; m < kObj3Motions; ++m)
            std::copy(o->parts[a].keyLists[m].keys, o->parts[a].keyLists[m].keys + kObj3Keys,
                      o->parts[b].keyLists[m].keys);
    o->partCount = std::max({o->partCount, a, b});
    return ok;
}

bool Obj3_PartDelete(int n, int p) {
    if (!ObjectOk(n) || p < 1 || p >= kObj3Parts) return false;
    OBJ3_DATA* o = Obj3Table[n];
    OBJ3_STORE* s = Obj3StoreTable[n];
    int count = std::clamp(o->partCount, 1, kObj3Parts);
    // Past the last part there is nothing to remove, but the count still drops by one, down to no
    // less than 1.
    if (p >= count) {
        if (o->partCount > 1) o->partCount -= 1;
        return true;
    }
    // The later parts move down as they are (model, keys, textures, parent): reloading their files would
    // depend on the current folder and leave the old models in the table.
    int removedParent = o->parts[p].parent;
    if (Model3_Get(Obj3PartModel[n][p])) Model3_Release(Obj3PartModel[n][p]);
    if (s)
        for (GfxTexture*& t : s->textures[p]) {
            if (t) Gfx_TextureRelease(t);
            t = nullptr;
        }
    for (int q = p; q + 1 < count; ++q) {
        // Swapped, not copied: a part owns its key lists, and a copy would leave two slots freeing
        // the same memory. Step by step the removed part travels to the last slot. The flags and
        // ids have no owner and are simply copied.
        std::swap(o->parts[q], o->parts[q + 1]);
        o->partOffsets[q] = o->partOffsets[q + 1];
        Obj3PartUsed[n][q] = Obj3PartUsed[n][q + 1];
        Obj3PartModel[n][q] = Obj3PartModel[n][q + 1];
        // The emptied texture slots of p move to the end in the same way, and no texture is held
        // twice.
        if (s)
            for (int t = 0; t < kObj3PartTextures; ++t) std::swap(s->textures[q][t], s->textures[q + 1][t]);
    }
    // The vacated last slot: an empty part outside the object, its key lists (the removed part's) reset.
    int last = count - 1;
    OBJ3_PART& vacated = o->parts[last];
    if (vacated.keyLists)
        for (int m = 0; m < kObj3Motions; ++m)
            for (int k = 0; k < kObj3Keys; ++k) KeyDefault(&vacated.keyLists[m].keys[k]);
    Copy(vacated.fileName, sizeof vacated.fileName, "新規.ZQP");
    vacated.parent = vacated.extra = 0;
    o->partOffsets[last] = {0, 0, 0};
    Obj3PartUsed[n][last] = 0;
    Obj3PartModel[n][last] = -1;
    // Parents follow their parts' new numbers; the removed part's children hang from its own parent.
    auto renumber = [&](int parent) { return parent > p ? parent - 1 : parent; };
    // Removing part 2 turns parent 3 into 2 and leaves parent 1 as it is; a child of part 2 gets
    // the parent that part 2 had. A part that was its own parent passes 0 on.
    int grandparent = removedParent == p ? 0 : renumber(removedParent);
    // The parts have moved by now, so their slot numbers are new while the parent numbers are
    // still the old ones.
    for (int q = 1; q < last; ++q) {
        int& parent = o->parts[q].parent;
        parent = parent == p ? grandparent : renumber(parent);
    }
    o->partCount = count - 1;
    return true;
}

// Clears the flag alone; model, keys and textures stay in the slot.
void Obj3_PartClear(int n, int p) {
    if (n >= 0 && n < kObj3Objects && PartOk(p)) Obj3PartUsed[n][p] = 0;
}

// The frame carries over into the new motion, less one length if it lies past the end: frame 70 in
// a motion of 60 goes on at 10.
bool Obj3_MotionSet(OBJ3_DATA* o, int m) {
    if (!o || m < 0 || m >= o->motionCount || m >= kObj3Motions) return false;
    o->motion = m;
    if (o->frame >= o->motions[m].length) o->frame -= o->motions[m].length;
    return true;
}

// Finds the key at or before the current frame and how far the frame has gone towards the next
// one, from 0 to 1 for frames within the motion. The key frames must rise.
void Obj3_MotionUpdate(int n) {
    if (!Obj3_InUse(n)) return;
    OBJ3_DATA* o = Obj3Table[n];
    if (o->partCount == 0) return;
    if (o->motion < 0 || o->motion >= kObj3Motions) o->motion = 0;
    const OBJ3_MOTION& mo = o->motions[o->motion];
    int K = std::clamp(mo.keyCount, 0, kObj3Keys);
    int F = o->frame;
    const int* f = mo.keyFrames;
    // With one key or none there is nothing to blend, and the span below would have no second key.
    if (K <= 1) {
        o->keyIndex = 0;
        o->keyBlend = 0;
        return;
    }
    for (int i = 0; i < K; ++i)
        if (f[i] <= F) o->keyIndex = i;
    // A key index left over from a longer motion is taken as the last key.
    if (o->keyIndex < 0 || o->keyIndex >= K) o->keyIndex = K - 1;
    int i = o->keyIndex;
    if (i == K - 1 || F < f[0]) {
        // The stretch from the last key round the end to the first. With keys at 10 and 40 and
        // length 60 it is 60 - 40 + 10 = 30 frames; frame 5 lies 60 - 40 + 5 = 25 into it, a blend
        // of 0.83 from the last key.
        float span = (float)(mo.length - f[K - 1] + f[0]);
        float along = F < f[0] ? (float)(mo.length - f[K - 1] + F) : (float)(F - f[K - 1]);
        o->keyBlend = span != 0 ? along / span : 0;
        o->keyIndex = K - 1;
    } else {
        float span = (float)(f[i + 1] - f[i]);
        // Two keys on the same frame would divide by zero, so the blend is 0 then.
        o->keyBlend = span != 0 ? (float)(F - f[i]) / span : 0;
    }
}

// Sets the part's position, angles and scale from four keys round the loop; t runs from key k to
// the one after it.
void Obj3_PartKey(int n, int p, int k, float t) {
    if (!ObjectOk(n) || !PartOk(p)) return;
    OBJ3_DATA* o = Obj3Table[n];
    OBJ3_PART& part = o->parts[p];
    if (o->motion < 0 || o->motion >= kObj3Motions || !part.keyLists) return;
    const OBJ3_KEY* keys = part.keyLists[o->motion].keys;
    if (!keys) return;
    int K = std::clamp(o->motions[o->motion].keyCount, 0, kObj3Keys);
    if (K == 0) {
        part.position = {0, 0, 0};
        part.angles = {0, 0, 0};
        part.scale = {1, 1, 1};
        return;
    }
    k = std::clamp(k, 0, K - 1);
    // The neighbours wrap, so the curve closes over the end of the motion: with 4 keys and k = 3
    // they are 2, 3, 0 and 1. With a single key all four are the same.
    int k0 = k - 1 < 0 ? K - 1 : k - 1;
    int k2 = k + 1 >= K ? 0 : k + 1;
    int k3 = k2 + 1 >= K ? 0 : k2 + 1;
    // Numbers the nine values of a key 0 to 8: c / 3 picks the vector and c % 3 its component, so
    // 4 is angles.y. It relies on x, y and z lying next to each other in Vec3.
    auto value = [&](const OBJ3_KEY& key, int c) {
        const Vec3* v[3] = {&key.position, &key.angles, &key.scale};
        const float* f = &v[c / 3]->x;
        return f[c % 3];
    };
    float out[9];
    for (int c = 0; c < 9; ++c)
        out[c] = CatmullRomInterpolate(value(keys[k0], c), value(keys[k], c), value(keys[k2], c), value(keys[k3], c), t);
    part.position = {out[0], out[1], out[2]};
    part.angles = {out[3], out[4], out[5]};
    part.scale = {out[6], out[7], out[8]};
}

// Builds two sets of matrices: offsets holds the parts as assembled, animated holds them in the
// current key pose. Slot 0 gets no movement in either, so the object's own position, angles and
// scale are not contained in them.
void Obj3_Update() {
    const Vec3 zero{0, 0, 0}, one{1, 1, 1};
    for (int n = 0; n < kObj3Objects; ++n) {
        if (!Obj3_InUse(n) || !Obj3StoreTable[n]) continue;
        OBJ3_DATA* o = Obj3Table[n];
        OBJ3_STORE* s = Obj3StoreTable[n];
        int count = std::clamp(o->partCount, 0, kObj3Parts);
        for (int p = 0; p < count; ++p) Matrix_World(&s->offsets[p], p == 0 ? &zero : &o->partOffsets[p], 0, 0, 0, &one);
        Compose(o, n, s->offsets);
        // Must come before Obj3_PartKey, which takes the key index and the blend that it sets.
        Obj3_MotionUpdate(n);
        for (int p = 0; p < count; ++p) {
            Obj3_PartKey(n, p, o->keyIndex, o->keyBlend);
            const OBJ3_PART& part = o->parts[p];
            if (p == 0)
                Matrix_World(&s->animated[p], &zero, 0, 0, 0, &one);
            else
                Matrix_World(&s->animated[p], &part.position, part.angles.x, part.angles.y, part.angles.z, &part.scale);
        }
        Compose(o, n, s->animated);
    }
}

void Obj3_UpdateAll() { Obj3_Update(); }

// Moves each live object on by one frame per call and goes back to frame 0 at the end of the
// motion. The matrices follow with the next Obj3_Update.
void Obj3_AnimationStep() {
    for (int n = 0; n < kObj3Objects; ++n) {
        if (!Obj3_InUse(n)) continue;
        OBJ3_DATA* o = Obj3Table[n];
        o->frameFraction += 1;
        // Takes whole frames out of the running sum and leaves a remainder below 1 for the next
        // call.
        while (o->frameFraction >= 1) {
            o->frame += 1;
            o->frameFraction -= 1;
            Obj3_MotionUpdate(n);
        }
        // A motion number out of range counts as length 0, which holds the frame at 0.
        int length = o->motion >= 0 && o->motion < kObj3Motions ? o->motions[o->motion].length : 0;
        if (o->frame < 0 || o->frame >= length) o->frame = 0;
    }
}

// The fourth row of the matrix is its translation. The value is as fresh as the last Obj3_Update
// and does not include the object's own position.
Vec3 Obj3_PartPositionGet(int n, int p) {
    OBJ3_STORE* s = Obj3_StoreGet(n);
    if (!s || !PartOk(p)) return {0, 0, 0};
    return {s->animated[p].m[3][0], s->animated[p].m[3][1], s->animated[p].m[3][2]};
}

// The same from the unanimated matrices: where the part sits by its offsets and those of its
// parents.
Vec3 Obj3_PartPositionGet2(int n, int p) {
    OBJ3_STORE* s = Obj3_StoreGet(n);
    if (!s || !PartOk(p)) return {0, 0, 0};
    return {s->offsets[p].m[3][0], s->offsets[p].m[3][1], s->offsets[p].m[3][2]};
}

// This and the setters after it return false for a null object and otherwise just store the
// values; the matrices of Obj3_Update do not depend on them.
bool Obj3_PositionSet(OBJ3_DATA* o, float x, float y, float z) {
    if (!o) return false;
    o->position = {x, y, z};
    return true;
}
bool Obj3_PositionSetVec(OBJ3_DATA* o, Vec3 v) { return Obj3_PositionSet(o, v.x, v.y, v.z); }
bool Obj3_AngleSet(OBJ3_DATA* o, float x, float y, float z) {
    if (!o) return false;
    o->angles = {x, y, z};
    return true;
}
bool Obj3_AngleSetVec(OBJ3_DATA* o, Vec3 v) { return Obj3_AngleSet(o, v.x, v.y, v.z); }
// Adds to the stored angles without wrapping them, so they keep growing over repeated turns.
bool Obj3_AngleAdd(OBJ3_DATA* o, float x, float y, float z) {
    if (!o) return false;
    o->angles.x += x, o->angles.y += y, o->angles.z += z;
    return true;
}
bool Obj3_AngleAdd2(OBJ3_DATA* o, float x, float y, float z) { return Obj3_AngleAdd(o, x, y, z); }
bool Obj3_ScaleSet(OBJ3_DATA* o, float x, float y, float z) {
    if (!o) return false;
    o->scale = {x, y, z};
    return true;
}
bool Obj3_ScaleSetVec(OBJ3_DATA* o, Vec3 v) { return Obj3_ScaleSet(o, v.x, v.y, v.z); }
bool Obj3_Nop() { return true; }

// Empties the slots but keeps the store, and can be called again because released handles are
// nulled.
void Obj3_TexturesRelease(OBJ3_STORE* store) {
    if (!store) return;
    for (auto& part : store->textures)
        for (GfxTexture*& t : part) {
            if (t) Gfx_TextureRelease(t);
            t = nullptr;
        }
}

// Frees the key lists before the record, which holds the only pointers to them. The tables end up
// null, so a later Obj3_New can start over. The part models are not released here, only their ids
// are cleared.
void Obj3_FreeAll() {
    for (int n = 0; n < kObj3Objects; ++n) {
        if (OBJ3_DATA* o = Obj3Table[n]) {
            for (OBJ3_PART& part : o->parts) KeyListsFree(&part);
            delete o;
        }
        Obj3Table[n] = nullptr;
        StoreFree(Obj3StoreTable[n]);
        Obj3StoreTable[n] = nullptr;
        for (int p = 0; p < kObj3Parts; ++p) {
            Obj3PartUsed[n][p] = 0;
            Obj3PartModel[n][p] = 0;
        }
    }
}
