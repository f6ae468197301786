// Model loading by name: version read, reader dispatch by extension, the finishing steps shared by every
// format (bounds, render kind, normals, rest matrices, automatic skin binding, loaded flag), the load by
// folder and file run on the loader thread, the queued and waiting loads, and shadow models.
// A load may run on the loader thread: it only fills the slot it was given (created on the main thread),
// makes textures in system memory and leaves its messages for the main thread.
#include "lib/core/trace.h"
#include "lib/model/model_load.h"

#include <strings.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "lib/core/loader.h"
#include "lib/core/paths.h"
#include "lib/core/library.h"
#include "lib/draw/text.h"
#include "lib/model/motion.h"
#include "lib/model/skinning.h"
#include "lib/model/dxf_file.h"
#include "lib/model/lwo_file.h"
#include "lib/model/mesh_ops.h"
#include "lib/model/mqo_file.h"
#include "lib/model/mx_file.h"
#include "lib/model/rok_file.h"
#include "lib/model/x_file.h"
#include "lib/model/zqp_file.h"
#include "platform/text/text.h"

// ---- state ----
namespace {
// Swaps the arguments: the table calls readers with the path second, while ZQP_Load takes the
// version there.
bool ZqpRead(int id, const char* path, int version) { return ZQP_Load(id, version, path); }

// Table order is the order of the comparison; the interchange importers join it when they are built.
MODEL3_READER_ENTRY g_readers[] = {
    {"dxf", "DXF", Model3_ReaderDXF},
    {"lwo", "LightWave", Model3_ReaderLWO},
    {"mqo", "Metasequoia", Model3_ReaderMQO},
    {"mx", "MX", Model3_ReaderMX},
    {"rok", "ROK", Model3_ReaderROK},
    {"x", "DirectX", Model3_XRead},
    {"zqp", "ZQP", ZqpRead},
};
// Derived from the array, so adding an entry to the table needs no second edit.
constexpr int kReaderCount = (int)(sizeof g_readers / sizeof g_readers[0]);

// ---- internal helpers ----
void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The slot goes back to the table unless it held a finished model before this load: that one stays as
// it was.
void LoadFail(int id, bool wasLoaded) {
    if (!wasLoaded) Model3_Release(id);
}

// Grows each group's box over the vertices its polygons refer to, then joins the group boxes into
// the model's. A vertex that no polygon uses does not count.
void BoundsBuild(Model3* m) {
    int groups = m->groupCount < (int)m->groups.size() ? m->groupCount : (int)m->groups.size();
    for (int g = 0; g < groups; ++g) {
        // The box starts inside out, so the first vertex sets both ends. A group without polygons
        // keeps this inverted box.
        m->groups[(size_t)g].min = {99999, 99999, 99999};
        m->groups[(size_t)g].max = {-99999, -99999, -99999};
    }
    int polygons = m->polygonCount < (int)m->polygons.size() ? m->polygonCount : (int)m->polygons.size();
    for (int p = 0; p < polygons; ++p) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        // A polygon with a group number outside the range takes part in no box, neither a group's
        // nor the model's.
        if (poly.group < 0 || poly.group >= groups) continue;
        MODEL3_GROUP& gr = m->groups[(size_t)poly.group];
        int corners = poly.cornerCount < 4 ? poly.cornerCount : 4;
        for (int c = 0; c < corners; ++c) {
            int v = poly.corners[c].vertex;
            // The index comes from the file, so it is held against the vertex count and against
            // the positions actually stored before it is used.
            if (v < 0 || v >= m->vertexCount || v >= (int)m->positions.size()) continue;
            const Vec3& pos = m->positions[(size_t)v];
            gr.min.x = std::fmin(gr.min.x, pos.x);
            gr.min.y = std::fmin(gr.min.y, pos.y);
            gr.min.z = std::fmin(gr.min.z, pos.z);
            gr.max.x = std::fmax(gr.max.x, pos.x);
            gr.max.y = std::fmax(gr.max.y, pos.y);
            gr.max.z = std::fmax(gr.max.z, pos.z);
        }
    }
    m->boundsMin = {99999, 99999, 99999};
    m->boundsMax = {-99999, -99999, -99999};
    for (int g = 0; g < groups; ++g) {
        MODEL3_GROUP& gr = m->groups[(size_t)g];
        // The midpoint of the box: x from -2 to 6 gives 2. For an empty group 99999 and -99999
        // cancel out and the centre is the origin. Its inverted box leaves the model's bounds
        // unchanged, since fmin with 99999 and fmax with -99999 keep the other value.
        gr.centre = {(gr.min.x + gr.max.x) * 0.5f, (gr.min.y + gr.max.y) * 0.5f, (gr.min.z + gr.max.z) * 0.5f};
        m->boundsMin.x = std::fmin(m->boundsMin.x, gr.min.x);
        m->boundsMin.y = std::fmin(m->boundsMin.y, gr.min.y);
        m->boundsMin.z = std::fmin(m->boundsMin.z, gr.min.z);
        m->boundsMax.x = std::fmax(m->boundsMax.x, gr.max.x);
        m->boundsMax.y = std::fmax(m->boundsMax.y, gr.max.y);
        m->boundsMax.z = std::fmax(m->boundsMax.z, gr.max.z);
    }
}

// The steps every format ends with.
void LoadFinish(Model3* m, int id) {
    // Comes before the bone step further down, which writes no more rest matrices than the render
    // record has poses for.
    Model3Render_Resize(Model3Render_Get(id));
    BoundsBuild(m);
    // In the studio every model counts as animated. Without this flag Model3_Update builds the
    // draw data but skips the pose and skinning, and Model3_SkinPrepare returns false.
    if (ZQ.StudioFlag) m->animate = 1;
    int groups = m->groupCount < (int)m->groups.size() ? m->groupCount : (int)m->groups.size();
    // One group with a feature is enough to switch the whole model, so the flags are collected
    // over the groups first and acted on once.
    bool mirror = false, uvAnimation = false, bump = false, displacement = false;
    for (int g = 0; g < groups; ++g) {
        const MODEL3_GROUP& gr = m->groups[(size_t)g];
        mirror = mirror || gr.mirror;
        uvAnimation = uvAnimation || gr.uvAnimation;
        // A map counts only with a texture slot above 0. Slot 0 stands for no texture, as it does
        // in Model3_TextureSet.
        bump = bump || (gr.bumpMap && gr.bumpTexture > 0);
        displacement = displacement || (gr.displacementMap && gr.displacementTexture > 0);
    }
    if (mirror) {
        Model3_RenderKindSet(m, 0);
        Model3_NormalCalc(m);
    }
    if (uvAnimation) m->animate = 1;
    // The calls run in rising precedence: a model with a mirror group, a bump map and a
    // displacement map is given kind 0, then 6, then 8.
    if (bump) Model3_RenderKindSet(m, 6);
    if (displacement) Model3_RenderKindSet(m, 8);
    // For versions up to this one the two group fields get fixed values, whatever the reader left
    // in them.
    if (m->version <= kZqpVersion2009)
        for (int g = 0; g < groups; ++g) {
            m->groups[(size_t)g].shadowMapCaster = 1;
            m->groups[(size_t)g].value334 = 0;
        }
    // Model3_Update rebuilds these matrices for animated models on every pass, but a model that is
    // not animated depends on this call.
    Model3_BoneRestMatrices(m, id);
    Model3_BonePositionsStore(m);
    // Published last: the main thread draws and updates the model from the moment it sees this.
    std::atomic_ref<uint8_t>(m->loaded).store(1, std::memory_order_release);
}

// The acquire load pairs with the release store at the end of LoadFinish: a thread that reads 1
// here also sees everything the loading thread wrote to the record before it. False for an empty
// slot.
bool LoadedNow(int id) {
    Model3* m = Model3_Get(id);
    return m && m->inUse && std::atomic_ref<uint8_t>(m->loaded).load(std::memory_order_acquire);
}
}  // namespace

// ---- the reader table ----
const MODEL3_READER_ENTRY* Model3_ReaderTable(int* count) {
    if (count) *count = kReaderCount;
    // This is the live table, not a copy, so a later Model3_ImporterSet shows through the returned
    // pointer.
    return g_readers;
}

// Replaces the reader of an existing entry, and a null reader makes loads of that extension fail
// with a log line. The table is written without a lock, so call this while no load is reading it.
bool Model3_ImporterSet(const char* extension, MODEL3_READER read) {
    for (MODEL3_READER_ENTRY& e : g_readers)
        if (extension && !strcasecmp(e.extension, extension)) {
            e.read = read;
            return true;
        }
    return false;
}

// ---- loads ----
int Model3_FileLoad(int id, const char* path) {
    // Remembers that the slot was made here: such a slot cannot have held a model before, and it
    // must be given back on failure.
    bool created = false;
    if (id == -1) {
        id = Model3_Create();
        if (id < 0) return -1;
        created = true;
    }
    Model3* before = Model3_Get(id);
    // Taken before the reader runs, because LoadFail needs to know what the slot held at the
    // start.
    bool wasLoaded = !created && before && before->inUse && LoadedNow(id);
    // With no name, a slot passed in by the caller is left alone; the failures further down
    // release it unless it held a loaded model.
    if (!path || !path[0]) {
        LibDataLoader_MessageShow("ファイル名が指定されていません。");
        if (created) Model3_Release(id);
        return -1;
    }
    // Opened just for the first seven bytes and closed again; the reader gets the path and not
    // this stream.
    FILE* f = Text_FileOpen(path, "rb");
    if (!f) {
        ZQ.LogPrint("%s を開くことができませんでした。", path);
        LoadFail(id, wasLoaded);
        return -1;
    }
    uint8_t head[7] = {0};
    size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // Bytes 3 to 6 as a little-endian number: D7 07 00 00 gives 0x7D7, which is 2007. The bytes
    // are widened to unsigned first, so that shifting the top one cannot overflow a signed int. A
    // file shorter than seven bytes gives version 0.
    int version = got == sizeof head ? (int)((uint32_t)head[3] | (uint32_t)head[4] << 8 | (uint32_t)head[5] << 16 |
                                             (uint32_t)head[6] << 24)
                                     : 0;

    const char* ext = FileExtensionGet(path);
    for (const MODEL3_READER_ENTRY& e : g_readers) {
        // Whole extensions are compared, so "x" does not match "mx". They are distinct in the
        // table, so at most one reader runs even though the loop goes on after a success.
        if (strcasecmp(e.extension, ext)) continue;
        if (!e.read) {
            ZQ.LogPrint("Model3_FileLoad: cannot read \"%s\": %s files cannot be imported in this build", path,
                        e.format);
            LoadFail(id, wasLoaded);
            return -1;
        }
        if (!e.read(id, path, version)) {
            ZQ.LogPrint("Model3_FileLoad: \"%s\" was not loaded", path);
            LoadFail(id, wasLoaded);
            return -1;
        }
    }

    Model3* m = Model3_Get(id);
    if (!m) return -1;
    char reason[256];
    // Checked before LoadFinish, which indexes by the record's counts and then publishes the
    // model.
    if (!Model3_Validate(m, reason, sizeof reason)) {
        ZQ.LogPrint("Model3_FileLoad: cannot use \"%s\": %s", path, reason);
        LoadFail(id, wasLoaded);
        return -1;
    }
    LoadFinish(m, id);
    Trace_Line("load model \"%s\" vertices %d polygons %d groups %d bones %d motions %d", path, m->vertexCount,
               m->polygonCount, m->groupCount, m->boneCount, m->motionCount);
    return id;
}

int Model3_FileLoadFolder(int id, const char* folder, const char* file) {
    // A slot made here reaches Model3_FileLoad as an ordinary id, so there it is the loaded flag,
    // and not the created mark, that decides whether a failure releases it.
    if (id == -1) id = Model3_Create();
    if (id < 0) return -1;
    char path[512];
    // "chara" and "a.zqp" give "chara\a.zqp". A result longer than 511 bytes is cut, and the cut
    // name is the one opened.
    std::snprintf(path, sizeof path, "%s\\%s", folder ? folder : "", file ? file : "");
    if (Model3* m = Model3_Get(id)) {
        Text_CopyUtf8(m->folder, sizeof m->folder, folder ? folder : "");
        Text_CopyUtf8(m->file, sizeof m->file, file ? file : "");
        Text_CopyUtf8(m->path, sizeof m->path, path);
    }
    return Model3_FileLoad(id, path);
}

bool Model3_LoadWait(int id) {
    if (id == -1) return false;
    if (LibDataLoader_OnThread()) {
        // The loader cannot wait for a request behind its own.
        if (LibDataLoader_Queued(id) && !LoadedNow(id))
            ZQ.LogPrint("Model3_LoadWait: model %d cannot be waited for on the loader thread", id);
        return LoadedNow(id);
    }
    bool quit = false;
    int quitCode = 0;
    bool ok = false;
    for (;;) {
        LibDataLoader_MessagesShow();
        WinMsg msg;
        // Once WM_QUIT has been taken no more messages are fetched, but the wait for the load goes
        // on.
        if (!quit && Win_MessagePeek(&msg, true)) {
            if (msg.message == WM_QUIT) {
                // Kept for the program's own loop once the wait is over.
                quit = true;
                quitCode = (int)msg.wParam;
            } else {
                // After a dispatched message the loop starts over, so the queue is looked at once
                // no message is pending.
                Win_MessageTranslate(&msg);
                Win_MessageDispatch(&msg);
                SleepMs(1);
                continue;
            }
        }
        // The request leaves the queue only after its load has ended, so this order sees every outcome.
        if (!LibDataLoader_Queued(id)) {
            ok = LoadedNow(id);
            break;
        }
        // Tested after the queue check, so a load that ended just before the thread stopped still
        // counts as a success.
        if (LibDataLoader_StateGet() != LOADER_RUNNING) {
            // Nothing will serve the queue: take the request back and give the slot up.
            LibDataLoader_Withdraw(id);
            Model3_Release(id);
            ZQ.LogPrint("Model3_LoadWait: the loader thread is not running; model %d was not loaded", id);
            break;
        }
        SleepMs(1);
    }
    // Shows what the loader left between the last turn's call and the end of the load.
    LibDataLoader_MessagesShow();
    // Posted again with its exit code, because the wait took the message out of the queue and the
    // program's own loop would otherwise not see it.
    if (quit) Win_QuitPost(quitCode);
    return ok;
}

int Model3_Load(const char* folder, const char* file) {
    int id = Model3_LoadAsync(folder, file);
    if (id < 0) return -1;
    return Model3_LoadWait(id) ? id : -1;
}

int Model3_LoadFromCurrentFolder(const char* file) {
    char folder[256];
    Text_FolderCurrentGet(folder, sizeof folder);
    return Model3_Load(folder, file);
}

// ---- shadow models ----
bool Model3_ShadowLoad(Model3* model, const char* path) {
    if (!model) return false;
    // The file goes through a normal load into a temporary slot. A failure returns before the main
    // model's shadow data is touched.
    int tmp = Model3_FileLoad(-1, path);
    Model3* s = Model3_Get(tmp);
    if (tmp < 0 || !s) return false;
    MODEL3_SHADOW& sh = model->shadowModel;
    sh.vertexCount = s->vertexCount;
    sh.vertices.assign((size_t)s->vertexCount, MODEL3_SHADOW_VERTEX{});
    for (int i = 0; i < s->vertexCount; ++i) {
        const Vec3& p = s->positions[(size_t)i];
        int nearest = 0;
        // Each shadow vertex is compared with every main vertex, so 200 against 5000 makes a
        // million tests. Without main vertices the index stays 0.
        float best = 1e30f;
        for (int j = 0; j < model->vertexCount && j < (int)model->positions.size(); ++j) {
            const Vec3& q = model->positions[(size_t)j];
            // Squared distances order the same way as distances and need no root. Main vertices
            // (3,0,0) and (0,2,0) seen from the origin give 9 and 4, so the second is taken; on a
            // tie the lower index stays.
            float d = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
            if (d < best) {
                best = d;
                nearest = j;
            }
        }
        sh.vertices[(size_t)i] = {p, nearest};
    }
    sh.polygonCount = s->polygonCount;
    // Only the counted polygons are copied, since the source array may be longer than its count.
    sh.polygons.assign(s->polygons.begin(), s->polygons.begin() + s->polygonCount);
    sh.skinnedPositions.assign((size_t)s->vertexCount, Vec3{0, 0, 0});
    sh.normals.assign((size_t)s->polygonCount, Vec3{0, 0, 0});
    sh.used = 1;
    // Comes after the copying, because s points into this slot.
    Model3_Release(tmp);
    return true;
}
