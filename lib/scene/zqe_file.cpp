// The ZQE effect file: the loader (magic, version gate, the three version readers, textures and models
// loaded from the data folder) and the writer of the current version. Every count, length and key count
// is checked against the bytes left and the fixed tables; a reader parses into a scratch record and
// only a whole, well-formed file replaces the target record. Leans on binary_io (reader, writer,
// temporary-file saves), the image pool and the model loader.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/core/trace.h"
#include "lib/core/binary_io.h"
#include "lib/core/image_pool.h"
#include "lib/core/library.h"
#include "lib/model/model_load.h"
#include "lib/scene/effect.h"

// ---- internal helpers ----
namespace {

// Far beyond any effect the editor makes (about 4.8 hours at 60 frames a second); keeps a damaged frame
// count from sizing the frame tables to gigabytes.
constexpr int kFramesMax = 1 << 20;
constexpr int kListMax = 1 << 16;

// Minimum bytes on disk: a resource is two empty strings, a part its fixed fields and no keys.
constexpr size_t kResourceMinBytes = 8;
constexpr size_t kPartMinBytes = 4 + 4 + 4 + 4 + 4 + 12;

void F32s(BinReader* r, float* out, int n) { Bin_F32Array(r, out, (size_t)n); }

void KeyRead(BinReader* r, EFFECT_KEY* k, int version) {
    k->frame = Bin_I32(r);
    k->reserved = Bin_I32(r);
    k->enabled = Bin_U8(r);
    k->blend = Bin_I32(r);
    F32s(r, k->position, 3);
    F32s(r, k->spare, 3);
    F32s(r, k->angle, 3);
    F32s(r, k->scale, 3);
    F32s(r, k->colour, 4);
    k->texture = Bin_I32(r);
    if (version == 2009000) {
        k->emitInterval = Bin_I16(r);
        k->emitCount = Bin_I16(r);
        for (int c = 0; c < 3; ++c) {
            F32s(r, k->channels[c].acceleration, 3);
            F32s(r, k->channels[c].accelerationRandom, 3);
        }
        F32s(r, k->channels[EFFECT_CH_COLOUR].acceleration, 4);
        F32s(r, k->channels[EFFECT_CH_COLOUR].accelerationRandom, 4);
        return;
    }
    if (version == 2009110) {
        k->model = Bin_I32(r);
        k->billboard = Bin_U8(r);
    }
    k->emitInterval = Bin_I16(r);
    k->emitCount = Bin_I16(r);
    for (EFFECT_CHANNEL& ch : k->channels) {
        F32s(r, ch.velocity, 4);
        F32s(r, ch.velocityRandom, 4);
        F32s(r, ch.acceleration, 4);
        F32s(r, ch.accelerationRandom, 4);
        F32s(r, ch.offset, 4);
        F32s(r, ch.offsetRandom, 4);
    }
}

void ResourceRead(BinReader* r, EFFECT_RESOURCE* res) {
    std::memset(res, 0, sizeof *res);
    res->handle = -1;
    Bin_StringCp932(r, res->folder, sizeof res->folder);
    Bin_StringCp932(r, res->file, sizeof res->file);
}

// The body of a file of `version` into `out` (which holds a reset record). False with the reader's
// error when the file is short, a count or length is out of bounds, or a key count is not 1..16.
bool BodyRead(BinReader* r, EFFECT_DATA* out, int version) {
    char magic[4];
    Bin_Bytes(r, magic, 4);
    Bin_I32(r);
    int frames = Bin_I32(r);
    if (Bin_Ok(r) && (frames < 0 || frames > kFramesMax)) Bin_Fail(r, "frame count out of range");
    out->frames = frames;
    int n = Bin_Count(r, Bin_I32(r), kListMax, kResourceMinBytes);
    for (int i = 0; i < n && Bin_Ok(r); ++i) {
        out->textures.emplace_back();
        ResourceRead(r, &out->textures.back());
    }
    if (version == 2009110) {
        n = Bin_Count(r, Bin_I32(r), kListMax, kResourceMinBytes);
        for (int i = 0; i < n && Bin_Ok(r); ++i) {
            out->models.emplace_back();
            ResourceRead(r, &out->models.back());
        }
    }
    n = Bin_Count(r, Bin_I32(r), kListMax, kPartMinBytes);
    for (int i = 0; i < n && Bin_Ok(r); ++i) {
        out->parts.emplace_back();
        EFFECT_PARTS* p = &out->parts.back();
        Effect_PartReset(p);
        Bin_StringCp932(r, p->name, sizeof p->name);
        p->kind = Bin_I32(r);
        Bin_StringCp932(r, p->objectFolder, sizeof p->objectFolder);
        Bin_StringCp932(r, p->objectFile, sizeof p->objectFile);
        int keys = Bin_I32(r);
        if (Bin_Ok(r) && (keys < 1 || keys > kEffectKeyMax)) Bin_Fail(r, "key count outside 1..16");
        if (!Bin_Ok(r)) break;
        p->keyCount = keys;
        for (int k = 0; k < keys && Bin_Ok(r); ++k) KeyRead(r, &p->keys[k], version);
        F32s(r, p->offset, 3);
    }
    return Bin_Ok(r);
}

bool VersionRead(int index, const char* path, int version) {
    EFFECT_DATA* target = Effect_DataGet(index);
    if (!target || !path) return false;
    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(path, &bytes)) return false;
    BinReader r;
    Bin_ReaderInit(&r, bytes.data(), bytes.size());
    EFFECT_DATA scratch;
    Effect_DataReset(&scratch);
    if (!BodyRead(&r, &scratch, version)) {
        ZQ.LogPrint("%s: %s", path, r.error ? r.error : "bad file");
        return false;
    }
    // Only the read fields move over: name, folder, flags and version stay the loader's.
    target->frames = scratch.frames;
    target->textures = std::move(scratch.textures);
    target->models = std::move(scratch.models);
    target->parts = std::move(scratch.parts);
    return true;
}

void Copy(char* field, size_t size, const char* text) { std::snprintf(field, size, "%s", text ? text : ""); }

void PathJoin(EFFECT_DATA* e, const char* folder, const char* file) {
    Copy(e->folder, sizeof e->folder, folder);
    Copy(e->file, sizeof e->file, file);
    std::snprintf(e->path, sizeof e->path, "%s\\%s", e->folder, e->file);
}

void KeyWrite(BinWriter* w, const EFFECT_KEY& k) {
    Bin_WI32(w, k.frame);
    Bin_WI32(w, 0);
    Bin_W8(w, k.enabled);
    Bin_WI32(w, k.blend);
    for (float v : k.position) Bin_WF32(w, v);
    for (float v : k.spare) Bin_WF32(w, v);
    for (float v : k.angle) Bin_WF32(w, v);
    for (float v : k.scale) Bin_WF32(w, v);
    for (float v : k.colour) Bin_WF32(w, v);
    Bin_WI32(w, k.texture);
    Bin_WI32(w, k.model);
    Bin_W8(w, k.billboard);
    Bin_WI16(w, k.emitInterval);
    Bin_WI16(w, k.emitCount);
    for (const EFFECT_CHANNEL& ch : k.channels)
        for (const float* v : {ch.velocity, ch.velocityRandom, ch.acceleration, ch.accelerationRandom, ch.offset,
                               ch.offsetRandom})
            for (int i = 0; i < 4; ++i) Bin_WF32(w, v[i]);
}

}  // namespace

// ---- public functions ----
bool ZQE_Read2009000(int index, const char* path) { return VersionRead(index, path, 2009000); }
bool ZQE_Read2009100(int index, const char* path) { return VersionRead(index, path, 2009100); }
bool ZQE_Read2009110(int index, const char* path) { return VersionRead(index, path, 2009110); }

static int ZQE_LoadUntraced(const char* folder, const char* file) {
    int index = Effect_DataCreate();
    EFFECT_DATA* e = Effect_DataGet(index);
    PathJoin(e, folder, file);
    ZQ.DebugPrint("ZQE_Load id:%d %s", index, e->path);
    char path[512];
    Copy(path, sizeof path, e->path);
    char text[1024];

    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(path, &bytes)) {
        ZQ.LogPrint("%s を開くことができませんでした。", path);
        return -1;
    }
    BinReader r;
    Bin_ReaderInit(&r, bytes.data(), bytes.size());
    char magic[4] = {0, 0, 0, 0};
    Bin_Bytes(&r, magic, 4);
    int version = Bin_I32(&r);
    // The fourth byte of the magic is not compared: files with any byte there are in use.
    if (!Bin_Ok(&r) || std::memcmp(magic, "ZQE", 3) != 0) {
        std::snprintf(text, sizeof text, "%s は、ZQE形式ではありません。", path);
        ZQ.MessageShow(text);
        return -1;
    }
    if (version <= 2008999) {
        std::snprintf(text, sizeof text, "ZQE形式のバージョンが古いので\n読み込むことができません。\n\n%s", path);
        ZQ.MessageShow(text);
        return -1;
    }
    if (version > kEffectVersion) {
        std::snprintf(text, sizeof text,
                      "ZQE形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n%s",
                      path);
        ZQ.MessageShow(text);
        return -1;
    }
    bool known = version == 2009000 || version == 2009100 || version == 2009110;
    if (known && !VersionRead(index, path, version)) {
        // A damaged body: the record stays in use and empty, as after any failed load.
        std::snprintf(text, sizeof text, "%s は、壊れているので読み込むことができません。", path);
        ZQ.MessageShow(text);
        return -1;
    }
    e = Effect_DataGet(index);
    for (EFFECT_RESOURCE& t : e->textures) {
        char p[1024];
        std::snprintf(p, sizeof p, "%s\\%s\\%s", ZQ.DataFolder, t.folder, t.file);
        t.handle = Image_LoadPath(p);
    }
    for (EFFECT_RESOURCE& m : e->models) {
        char f[600];
        std::snprintf(f, sizeof f, "%s\\%s", ZQ.DataFolder, m.folder);
        m.handle = Model3_Load(f, m.file);
    }
    Effect_KeyTableBuild(e);
    ZQ.FrameTimeReset();
    return index;
}

int ZQE_Load(const char* folder, const char* file) {
    int index = ZQE_LoadUntraced(folder, file);
    if (index >= 0) Trace_Line("load effect \"%s\\%s\" index %d", folder ? folder : "", file ? file : "", index);
    return index;
}

static bool ZQE_SaveUntraced(EFFECT_DATA* e, const char* folder, const char* file) {
    if (!e) return false;
    PathJoin(e, folder, file);
    e->version = kEffectVersion;
    BinWriter w;
    Bin_WriterInit(&w, 4096);
    Bin_WBytes(&w, "ZQE ", 4);
    Bin_WI32(&w, kEffectVersion);
    Bin_WI32(&w, e->frames);
    for (const auto* list : {&e->textures, &e->models}) {
        Bin_WI32(&w, (int32_t)list->size());
        for (const EFFECT_RESOURCE& res : *list) {
            Bin_WStringCp932(&w, res.folder, 255);
            Bin_WStringCp932(&w, res.file, 255);
        }
    }
    Bin_WI32(&w, (int32_t)e->parts.size());
    for (const EFFECT_PARTS& p : e->parts) {
        Bin_WStringCp932(&w, p.name, 255);
        Bin_WI32(&w, p.kind);
        Bin_WStringCp932(&w, p.objectFolder, 255);
        Bin_WStringCp932(&w, p.objectFile, 255);
        int keys = p.keyCount < 1 ? 1 : p.keyCount > kEffectKeyMax ? kEffectKeyMax : p.keyCount;
        Bin_WI32(&w, keys);
        for (int k = 0; k < keys; ++k) KeyWrite(&w, p.keys[k]);
        for (float v : p.offset) Bin_WF32(&w, v);
    }
    bool ok = !w.failed && Bin_FileWriteAtomic(e->path, w.data, w.size);
    Bin_WriterFree(&w);
    return ok;
}

bool ZQE_Save(EFFECT_DATA* e, const char* folder, const char* file) {
    bool ok = ZQE_SaveUntraced(e, folder, file);
    if (ok) Trace_Line("save effect \"%s\\%s\" parts %d", folder ? folder : "", file ? file : "", (int)e->parts.size());
    return ok;
}
