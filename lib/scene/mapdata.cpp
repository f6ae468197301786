// Map sets: the pool of set records, the MapData file reader and writer, and the load that brings the
// set's 3D maps in and shifts their objects into place. Leans on 3D maps (map3.h), character objects
// (chara.h), the folder helpers (paths.h), the loader queue and `LibLock` (loader.h) and the binary
// reader and writer (binary_io.h).
#include "lib/core/trace.h"
#include "lib/scene/mapdata.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "lib/core/binary_io.h"
#include "platform/text/text.h"
#include "lib/core/library.h"
#include "lib/core/loader.h"
#include "lib/core/paths.h"
#include "lib/scene/chara.h"

// ---- internal helpers ----
namespace {

constexpr int kMapDataVersion = 2021000;
// The fewest bytes an entry can take in the file: 4 for each of the two strings, 36 for three
// vectors of three floats and 4 for the row count, 48 in all. BodyRead hands it to Bin_Count along
// with the entry count, so it must change whenever the entry layout does.
constexpr size_t kEntryMin = 4 + 4 + 36 + 4;

// Fills the set in file order and may stop halfway through an entry. It returns nothing, so the
// caller must test Bin_Ok afterwards and hand in a set it can afford to throw away.
void BodyRead(BinReader* r, MAPDATA* set) {
    Bin_Skip(r, 3);
    set->version = Bin_I32(r);
    int n = Bin_Count(r, Bin_I32(r), INT32_MAX, kEntryMin);
    if (n < 0) return;
    size_t old = set->entries.size();
    set->entries.resize((size_t)n);
    // A bare resize would leave map at 0 in the new entries, which is a valid map index; the init
    // makes it -1. Entries that were already there keep their map, since the file holds no such
    // field.
    for (size_t i = old; i < (size_t)n; ++i) MapData_EntryInit(&set->entries[i]);
    for (auto& e : set->entries) {
        Bin_StringCp932(r, e.folder, kMap3TextMax);
        Bin_StringCp932(r, e.file, kMap3TextMax);
        Bin_Vec3(r, &e.position);
        Bin_Vec3(r, &e.rotation);
        Bin_Vec3(r, &e.scale);
        int rows = Bin_Count(r, Bin_I32(r), INT32_MAX, 4);
        if (rows < 0) return;
        // Replaces the single default row from MapData_EntryInit, so a file that gives 0 rows
        // leaves the entry with none.
        e.rows.assign((size_t)rows, MAP3_ROW{});
        for (auto& row : e.rows) {
            if (!Bin_StringCp932(r, row.text, kMap3TextMax)) return;
        }
    }
}

// Moves on the ground plane only; by.y is ignored. The old x and z are stored before the move: an
// object at x 5 shifted by 100 ends with previousPosition.x 5 and position.x 105.
void Shift(int chara, const Vec3& by) {
    CHARA_OBJECT* c = Chara_Get(chara);
    if (!c) return;
    c->previousPosition.x = c->position.x;
    c->previousPosition.z = c->position.z;
    c->position.x += by.x;
    c->position.z += by.z;
}

void SetDelete(MAPDATA* set) {
#ifdef ZQ_GAME_BUILD
    // Only a set whose load succeeded, or that was just created, has inUse set here, so deleting a
    // failed load's record frees no maps.
    if (set->inUse) {
        for (auto& e : set->entries) {
            e.rows.clear();
            Map3_Free(e.map);
        }
    }
#endif
    delete set;
}

}  // namespace

// ---- public functions ----
void MapData_EntryInit(MAPDATA_ENTRY* e) {
    e->folder[0] = e->file[0] = 0;
    e->position = {0, 0, 0};
    e->rotation = {0, 0, 0};
    e->scale = {1, 1, 1};
    e->rows.assign(1, MAP3_ROW{});
    e->map = -1;
}

void MapData_Reset(MAPDATA* set) {
    set->version = FormatVersions.MapData;
    set->entries.clear();
    set->index = -1;
    set->inUse = 0;
    Text_CopyUtf8(set->name, kMap3TextMax, "新規.MapData");
}

int MapData_Create() {
    auto& list = LibData.MapDataList;
    int index = -1;
    // The first freed slot is reused before the list grows: with slots 0 and 2 taken and 1 free
    // the new set gets 1, with all three taken it gets 3.
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) {
            index = (int)i;
            break;
        }
    }
    MAPDATA* set = new MAPDATA();
    MapData_Reset(set);
    if (index < 0) {
        list.push_back(set);
        index = (int)list.size() - 1;
    } else {
        list[(size_t)index] = set;
    }
    set->index = index;
    // A fresh generation for each set makes handles to an earlier set in the same slot fail in
    // MapData_Resolve.
    set->generation = PoolGeneration_Next();
#ifdef ZQ_GAME_BUILD
    set->inUse = 1;
#endif
    return index;
}

MAPDATA* MapData_Get(int index) {
    if (index < 0 || index >= (int)LibData.MapDataList.size()) return nullptr;
    return LibData.MapDataList[(size_t)index];
}

POOL_HANDLE MapData_Handle(int index) {
    const MAPDATA* set = MapData_Get(index);
    return set ? POOL_HANDLE{index, set->generation} : kPoolHandleNone;
}

MAPDATA* MapData_Resolve(POOL_HANDLE h) { return PoolHandle_Check(MapData_Get(h.index), h); }

int MapData_Count() { return (int)LibData.MapDataList.size(); }

void MapData_Free(int index) {
    MAPDATA* set = MapData_Get(index);
    if (!set || !set->inUse) return;
    SetDelete(set);
    // The slot is emptied, not erased, so the indexes of the other sets stay valid.
    LibData.MapDataList[(size_t)index] = nullptr;
}

#ifdef ZQ_GAME_BUILD
void MapData_FreeWithMaps(int index) { MapData_Free(index); }
#endif

void MapData_FreeAll() {
    // The wait comes before the lock, so a queued job that needs LibLock can still finish.
    LibDataLoader_QueueWait();
    std::lock_guard<std::recursive_mutex> lock(LibLock);
    // A set whose load failed owns nothing but its record; it goes as well.
    for (MAPDATA*& set : LibData.MapDataList) {
        if (set) SetDelete(set);
        set = nullptr;
    }
#ifdef ZQ_GAME_BUILD
    LibData.MapDataList.clear();
#endif
}

bool MapData_Read2021000(MAPDATA* set, const char* path) {
    if (!set || !path) return false;
    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(path, &bytes)) {
        ZQ.LogPrint("%s を開くことができませんでした。", path);
        return false;
    }
    // Parsing goes into a copy that replaces the set only once the whole file has been read.
    // Starting from *set rather than a blank record carries over index, inUse, name and
    // generation, which the file does not hold.
    std::unique_ptr<MAPDATA> copy(new MAPDATA(*set));
    BinReader r;
    Bin_ReaderInit(&r, bytes.data(), bytes.size());
    BodyRead(&r, copy.get());
    if (!Bin_Ok(&r)) {
        ZQ.LogPrint("MapData: cannot read \"%s\": %s", path, r.error ? r.error : "bad data");
        char text[600];
        std::snprintf(text, sizeof text, "MapData形式のファイルが壊れているので\n読み込むことができません。\n\n%s",
                      path);
        ZQ.MessageShow(text);
        return false;
    }
    *set = std::move(*copy);
    return true;
}

static bool MapData_SaveUntraced(MAPDATA* set, const char* path) {
    if (!set || !path) return false;
    set->version = FormatVersions.MapData;
    BinWriter w;
    Bin_WriterInit(&w, 1024);
    Bin_WBytes(&w, "MD3", 3);
    Bin_WI32(&w, set->version);
    Bin_WI32(&w, (int32_t)set->entries.size());
    for (const auto& e : set->entries) {
        // The limit of 255 leaves room for the terminator in the 256 byte buffers that BodyRead
        // fills.
        Bin_WStringCp932(&w, e.folder, kMap3TextMax - 1);
        Bin_WStringCp932(&w, e.file, kMap3TextMax - 1);
        Bin_WVec3(&w, e.position);
        Bin_WVec3(&w, e.rotation);
        Bin_WVec3(&w, e.scale);
        Bin_WI32(&w, (int32_t)e.rows.size());
        for (const auto& row : e.rows) Bin_WStringCp932(&w, row.text, kMap3TextMax - 1);
    }
    // A buffer that failed to build is never written to disk. The result is taken before
    // Bin_WriterFree because the write still needs w.data.
    bool ok = !w.failed && Bin_FileWriteAtomic(path, w.data, w.size);
    Bin_WriterFree(&w);
    if (!ok) ZQ.LogPrint("MapData: cannot write \"%s\"", path);
    return ok;
}

bool MapData_Save(MAPDATA* set, const char* path) {
    bool ok = MapData_SaveUntraced(set, path);
    if (ok) Trace_Line("save map set \"%s\" entries %d", path, (int)set->entries.size());
    return ok;
}

static int MapData_LoadUntraced(const char* path) {
    int index = MapData_Create();
    MAPDATA* set = MapData_Get(index);
#ifdef ZQ_GAME_BUILD
    // Until the load has succeeded the record owns nothing that a free could take.
    set->inUse = 0;
#endif
    if (!path) path = "";
    std::vector<uint8_t> head;
    if (!Bin_FileRead(path, &head)) {
        ZQ.LogPrint("%s を開くことができませんでした。", path);
        return -1;
    }
    char text[600];
    // The header is 7 bytes: the 3 byte mark, which is skipped unchecked, and the 4 byte version.
    if (head.size() < 7) {
        ZQ.LogPrint("MapData: cannot read \"%s\": shorter than its header", path);
        std::snprintf(text, sizeof text, "MapData形式のファイルが壊れているので\n読み込むことができません。\n\n%s", path);
        ZQ.MessageShow(text);
        return -1;
    }
    BinReader r;
    Bin_ReaderInit(&r, head.data(), head.size());
    Bin_Skip(&r, 3);
    set->version = Bin_I32(&r);
    head.clear();
    // Together with the next test this lets exactly 2021000 through: 2020999 is refused as too
    // old, 2021001 as too new.
    if (set->version <= 2020999) {
        std::snprintf(text, sizeof text, "MapData形式のバージョンが古いので\n読み込むことができません。\n\n%s", path);
        ZQ.MessageShow(text);
        return -1;
    }
    if (set->version >= 2021001) {
        std::snprintf(text, sizeof text,
                      "MapData形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n%s",
                      path);
        ZQ.MessageShow(text);
        return -1;
    }
    // Must run before Map3_FreeAll, so that a damaged file leaves the loaded maps alone, and
    // before the first FolderChange, because path is relative to the current folder.
    if (!MapData_Read2021000(set, path)) return -1;

    Text_CopyUtf8(set->name, kMap3TextMax, path);
    Map3_FreeAll();
    for (auto& e : set->entries) {
        // Each entry's folder is relative to the data folder. Without this return, the second
        // entry's folder would be looked for inside the first one's.
        FolderChange(ZQ.DataFolder);
        if (e.folder[0]) FolderChange(e.folder);
        e.map = Map3_Load(e.file);
        MAP3_DATA* m = Map3_Get(e.map);
        // A map that fails to load is skipped and the set still loads with the rest; callers must
        // expect entries without a map.
        if (!m || e.map < 0) continue;
        m->inUse = 1;
        Shift(m->collisionChara, e.position);
        for (const auto& p : m->places) Shift(p.chara, e.position);
#ifdef ZQ_GAME_BUILD
        // Keeps the entry's full position, y included, although Shift applied only x and z.
        m->offset = e.position;
#endif
    }
    FolderChange(ZQ.DataFolder);
    // Set last, once the entries hold the indexes of their maps; from here on MapData_Free accepts
    // the set.
    set->inUse = 1;
    ZQ.FrameTimeReset();
    return index;
}

int MapData_Load(const char* path) {
    int index = MapData_LoadUntraced(path);
    if (MAPDATA* s = index >= 0 ? MapData_Get(index) : nullptr)
        Trace_Line("load map set \"%s\" index %d entries %d", path, index, (int)s->entries.size());
    return index;
}
