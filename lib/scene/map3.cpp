// 3D maps: the pool of map records, the Map3 file readers (one per stored version) and writer, and the
// load that brings a map's models, placed character objects and effects to life. Leans on the model
// loads (model_load.h), character objects (chara.h), the loader queue and `LibLock` (loader.h), the
// binary reader and writer (binary_io.h) and the effect data and instances (effect*.h).
#include "lib/core/trace.h"
#include "lib/scene/map3.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "lib/core/binary_io.h"
#include "platform/text/text.h"
#include "lib/core/library.h"
#include "lib/core/loader.h"
#include "lib/model/model3.h"
#include "lib/model/model_load.h"
#include "lib/scene/chara.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"

// ---- internal helpers ----
namespace {

// What each version stores decides the branches below. 2002000 has neither bounds nor circle
// walls, and both it and 2002010 end after the extras. 2020000 adds the lists, with events before
// effects and bases of two names only. 2020100 puts effects first and gives bases their collision
// fields, and 2021000 adds rows to bases and places.
constexpr int kV2002000 = 2002000;
constexpr int kV2002010 = 2002010;
constexpr int kV2020000 = 2020000;
constexpr int kV2020100 = 2020100;
constexpr int kV2021000 = 2021000;

// Smallest stored size of one entry of each list, so a count can be checked against the bytes left.
constexpr size_t kRowMin = 4;
// Two empty strings at four bytes each, which is all a 2020000 base holds; later versions store
// more, so the floor holds for them too.
constexpr size_t kBaseMin = 4 + 4;
constexpr size_t kPlaceMin = 4 + 1 + 36;
constexpr size_t kEffectMin = 1 + 36 + 4 + 4;
constexpr size_t kEventMin = 1 + 24;

// A refused count leaves the rows as they were, while an accepted one replaces them, so a count of
// 0 removes even the blank row that the Init functions put in. Errors stay in the reader, where
// the caller looks for them.
void RowsRead(BinReader* r, std::vector<MAP3_ROW>* rows) {
    int n = Bin_Count(r, Bin_I32(r), INT32_MAX, kRowMin);
    if (n < 0) return;
    rows->assign((size_t)n, MAP3_ROW{});
    for (auto& row : *rows) {
        if (!Bin_StringCp932(r, row.text, kMap3TextMax)) return;
    }
}

void RowsWrite(BinWriter* w, const std::vector<MAP3_ROW>& rows) {
    Bin_WI32(w, (int32_t)rows.size());
    for (const auto& row : rows) Bin_WStringCp932(w, row.text, kMap3TextMax - 1);
}

// Resizes a list to a count read from the file; new entries take their defaults.
template <typename T>
void ListResize(std::vector<T>* list, int n, void (*init)(T*)) {
    // Entries that were already there are not reset: growing from 3 to 5 initialises only 3 and 4.
    // Fields that a version does not store then keep their former values, or the defaults when the
    // list started empty.
    size_t old = list->size();
    list->resize((size_t)n);
    for (size_t i = old; i < (size_t)n; ++i) {
        (*list)[i] = T{};
        init(&(*list)[i]);
    }
}

void BoxesRead(BinReader* r, MAP3_DATA* m) {
    // A box is six 4-byte fields, so 24 bytes each. The cap is needed besides the byte check
    // because boxWalls is indexed without being resized; boxes past n keep their earlier values.
    int n = Bin_Count(r, Bin_I32(r), kMap3WallMax, 24);
    if (n < 0) return;
    m->boxCount = n;
    for (int i = 0; i < n; ++i) {
        MAP3_WALL_BOX& b = m->boxWalls[i];
        b.used = Bin_I32(r);
        b.x = Bin_F32(r);
        b.y = Bin_F32(r);
        b.z = Bin_F32(r);
        b.angle = Bin_F32(r);
        b.size = Bin_F32(r);
    }
}

void CirclesRead(BinReader* r, MAP3_DATA* m) {
    int n = Bin_Count(r, Bin_I32(r), kMap3WallMax, 20);
    if (n < 0) return;
    m->circleCount = n;
    for (int i = 0; i < n; ++i) {
        MAP3_WALL_CIRCLE& c = m->circleWalls[i];
        c.used = Bin_I32(r);
        c.x = Bin_F32(r);
        c.y = Bin_F32(r);
        c.z = Bin_F32(r);
        c.size = Bin_F32(r);
    }
}

void ExtrasRead(BinReader* r, MAP3_DATA* m) {
    int k = Bin_Count(r, Bin_I32(r), kMap3ExtraMax, 4);
    for (int i = 0; i < k; ++i) {
        m->extraFlags[i] = Bin_I32(r);
        // A file name follows only a flag of 1, so an entry is 4 bytes or 4 plus its string.
        // Map3_SaveUntraced has to keep the same test, or the fields after it shift.
        if (m->extraFlags[i] == 1) Bin_StringCp932(r, m->extraFiles[i], kMap3TextMax);
    }
}

// Header and walls: everything before the lists.
void HeadRead(BinReader* r, MAP3_DATA* m, int version) {
    // The tag here is three bytes long, so the version sits at offset 3 and the rest starts at
    // offset 7. Layout choices use the version argument, not the number read next.
    Bin_Skip(r, 3);
    m->version = Bin_I32(r);
    if (version != kV2002000) Bin_F32Array(r, m->bounds, 6);
    BoxesRead(r, m);
    if (version != kV2002000) CirclesRead(r, m);
    Bin_StringCp932(r, m->mapModelFile, kMap3TextMax);
    ExtrasRead(r, m);
}

void BasesRead(BinReader* r, MAP3_DATA* m, int version) {
    int n = Bin_Count(r, Bin_I32(r), INT32_MAX, kBaseMin);
    if (n < 0) return;
    ListResize(&m->bases, n, Map3_BaseInit);
    for (auto& b : m->bases) {
        Bin_StringCp932(r, b.folder, kMap3TextMax);
        Bin_StringCp932(r, b.file, kMap3TextMax);
        // A 2020000 base ends here; kind, angle, size and rows stay as Map3_BaseInit set them for
        // a new entry.
        if (version == kV2020000) continue;
        b.collisionKind = Bin_I32(r);
        Bin_Vec3(r, &b.angle);
        Bin_Vec3(r, &b.size);
        if (version == kV2021000) RowsRead(r, &b.rows);
        if (!Bin_Ok(r)) return;
    }
    m->baseCount = (int32_t)m->bases.size();
}

void PlacesRead(BinReader* r, MAP3_DATA* m, int version) {
    int n = Bin_Count(r, Bin_I32(r), INT32_MAX, kPlaceMin);
    if (n < 0) return;
    ListResize(&m->places, n, Map3_PlaceInit);
    for (auto& p : m->places) {
        // The index is taken as read; BodyRead checks it against the bases once all lists are in.
        p.base = Bin_I32(r);
        p.visible = Bin_U8(r);
        Bin_Vec3(r, &p.position);
        Bin_Vec3(r, &p.rotation);
        Bin_Vec3(r, &p.scale);
        if (version == kV2021000) RowsRead(r, &p.rows);
        if (!Bin_Ok(r)) return;
    }
    m->placeCount = (int32_t)m->places.size();
}

void EffectsRead(BinReader* r, MAP3_DATA* m) {
    int n = Bin_Count(r, Bin_I32(r), INT32_MAX, kEffectMin);
    if (n < 0) return;
    // The effect and instance handles are not in the file: Map3_EffectInit sets them to -1 and
    // Map3_EffectStart fills them after the read.
    ListResize(&m->effects, n, Map3_EffectInit);
    for (auto& e : m->effects) {
        e.enabled = Bin_U8(r);
        Bin_Vec3(r, &e.position);
        Bin_Vec3(r, &e.rotation);
        Bin_Vec3(r, &e.scale);
        Bin_StringCp932(r, e.folder, kMap3TextMax);
        Bin_StringCp932(r, e.file, kMap3TextMax);
        if (!Bin_Ok(r)) return;
    }
}

// The 2020000 layout keeps the events' names in a section of their own after the events.
void EventsRead(BinReader* r, MAP3_DATA* m, int version) {
    int n = Bin_Count(r, Bin_I32(r), INT32_MAX, kEventMin);
    if (n < 0) return;
    ListResize(&m->events, n, Map3_EventInit);
    for (auto& e : m->events) {
        e.enabled = Bin_U8(r);
        Bin_Vec3(r, &e.position);
        Bin_Vec3(r, &e.size);
        if (version != kV2020000) Bin_StringCp932(r, e.name, kMap3TextMax);
        RowsRead(r, &e.rows);
        if (!Bin_Ok(r)) return;
    }
    if (version == kV2020000) {
        // This section has no count of its own: it holds one name for each event just read, in the
        // same order.
        for (auto& e : m->events) Bin_StringCp932(r, e.name, kMap3TextMax);
    }
    m->eventCount = (int32_t)m->events.size();
}

void BodyRead(BinReader* r, MAP3_DATA* m, int version) {
    HeadRead(r, m, version);
    if (version == kV2002000 || version == kV2002010) return;
    BasesRead(r, m, version);
    PlacesRead(r, m, version);
    // Nothing in the file marks where a list begins, so the sections must be read in the exact
    // order of their version.
    if (version == kV2020000) {
        EventsRead(r, m, version);
        EffectsRead(r, m);
    } else {
        EffectsRead(r, m);
        EventsRead(r, m, version);
    }
    if (!Bin_Ok(r)) return;
    // With 3 bases a placement may name 0, 1 or 2. One bad index refuses the whole file, and a
    // file with placements but no bases is refused as well.
    for (const auto& p : m->places) {
        if (p.base < 0 || p.base >= (int)m->bases.size()) {
            Bin_Fail(r, "a placement names a base that does not exist");
            return;
        }
    }
}

void BadFileReport(const char* path, const char* why) {
    ZQ.LogPrint("Map3: cannot read \"%s\": %s", path, why);
    char text[600];
    std::snprintf(text, sizeof text, "Map3形式のファイルが壊れているので\n読み込むことができません。\n\n%s", path);
    ZQ.MessageShow(text);
}

// Reads the file whole into a copy of the map and keeps the copy only when every field fitted.
bool FileRead(MAP3_DATA* map, const char* path, int version) {
    if (!map || !path) return false;
    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(path, &bytes)) {
        ZQ.LogPrint("%s を開くことができませんでした。", path);
        return false;
    }
    // Copying the present record, instead of starting blank, keeps what the file does not hold,
    // such as index and generation, when the copy is moved back over the map.
    std::unique_ptr<MAP3_DATA> copy(new MAP3_DATA(*map));
    BinReader r;
    Bin_ReaderInit(&r, bytes.data(), bytes.size());
    BodyRead(&r, copy.get(), version);
    if (!Bin_Ok(&r)) {
        BadFileReport(path, r.error ? r.error : "bad data");
        return false;
    }
    *map = std::move(*copy);
    return true;
}

// Releases the models and character objects through the handles kept in the record, then the
// record itself. The pool still points at it afterwards, so both callers null that pointer while
// they hold LibLock.
void MapDelete(MAP3_DATA* m) {
    Chara_Release(m->collisionChara);
    Model3_Release(m->collisionModel);
    Model3_Release(m->mapModel);
    for (auto& b : m->bases) Model3_Release(b.model);
    for (auto& p : m->places) Chara_Release(p.chara);
    delete m;
}

}  // namespace

// ---- entry defaults ----
void Map3_WallBoxInit(MAP3_WALL_BOX* w) { *w = MAP3_WALL_BOX{0, 0, 0, 0, 0, 5.0f}; }
void Map3_WallCircleInit(MAP3_WALL_CIRCLE* w) { *w = MAP3_WALL_CIRCLE{0, 0, 0, 0, 5.0f}; }

void Map3_BaseInit(MAP3_BASE* b) {
    b->folder[0] = b->file[0] = 0;
    b->collisionKind = 0;
    b->angle = {0, 0, 0};
    b->size = {5, 5, 5};
    // One blank row is the default. It stays for files older than 2021000, which store no rows for
    // bases.
    b->rows.assign(1, MAP3_ROW{});
    b->model = -1;
}

void Map3_PlaceInit(MAP3_PLACE* p) {
    p->base = 0;
    p->visible = 1;
    p->position = {0, 0, 0};
    p->rotation = {0, 0, 0};
    p->scale = {1, 1, 1};
    p->rows.assign(1, MAP3_ROW{});
    p->chara = -1;
}

void Map3_EffectInit(MAP3_EFFECT* e) {
    e->enabled = 1;
    e->position = {0, 0, 0};
    e->rotation = {0, 0, 0};
    e->scale = {1, 1, 1};
    e->folder[0] = e->file[0] = 0;
    e->effect = -1;
    e->instance = -1;
    e->effectGeneration = e->instanceGeneration = 0;
}

void Map3_EventInit(MAP3_EVENT* e) {
    e->enabled = 1;
    e->position = {0, 0, 0};
    e->size = {10, 10, 10};
    e->name[0] = 0;
    e->rows.assign(1, MAP3_ROW{});
}

void Map3_BaseRowClear(MAP3_ROW* row) { std::memset(row->text, 0, sizeof row->text); }
void Map3_PlaceRowClear(MAP3_ROW* row) { std::memset(row->text, 0, sizeof row->text); }
void Map3_EventRowClear(MAP3_ROW* row) { std::memset(row->text, 0, sizeof row->text); }

// Handles are overwritten, not released, so calling this on a map that owns models or character
// objects would lose them. index and inUse go to -1 and 0, and Map3_Create writes the real index
// afterwards.
void Map3_Reset(MAP3_DATA* m) {
    m->version = FormatVersions.Map3;
    const float bounds[6] = {-100, 0, -100, 100, 100, 100};
    std::memcpy(m->bounds, bounds, sizeof bounds);
    for (auto& w : m->boxWalls) Map3_WallBoxInit(&w);
    for (auto& w : m->circleWalls) Map3_WallCircleInit(&w);
    m->boxCount = m->circleCount = 0;
    m->mapModelFile[0] = 0;
    std::memset(m->extraFlags, 0, sizeof m->extraFlags);
    std::memset(m->extraFiles, 0, sizeof m->extraFiles);
    m->bases.clear();
    m->baseCount = 0;
    m->places.clear();
    m->placeCount = 0;
    m->events.clear();
    m->eventCount = 0;
    m->index = -1;
    m->inUse = 0;
    m->collisionOn = 0;
#ifdef ZQ_GAME_BUILD
    m->boundsOn = 1;
    m->offset = {0, 0, 0};
#endif
    Text_CopyUtf8(m->name, kMap3TextMax, "新規.Map3");
    m->collisionCharaPtr = nullptr;
    m->collisionChara = -1;
    m->collisionModelPtr = nullptr;
    m->collisionModel = -1;
    m->mapModel = -1;
    m->hitPolygon = -1;
}

// ---- the pool ----
int Map3_Create() {
    auto& list = LibData.Map3List;
    int index = -1;
    // Slots emptied by Map3_Free are taken first: with maps 0, 1 and 2 and map 1 freed, the next
    // map is 1 and the other indices do not move.
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) {
            index = (int)i;
            break;
        }
    }
    MAP3_DATA* m = new MAP3_DATA();
    Map3_Reset(m);
    if (index < 0) {
        list.push_back(m);
        index = (int)list.size() - 1;
    } else {
        list[(size_t)index] = m;
    }
    m->index = index;
    // A fresh generation for each record lets Map3_Resolve turn down a handle made for an earlier
    // map in the same slot.
    m->generation = PoolGeneration_Next();
    return index;
}

MAP3_DATA* Map3_Get(int index) {
    if (index < 0 || index >= (int)LibData.Map3List.size()) return nullptr;
    return LibData.Map3List[(size_t)index];
}

// Counts slots, freed ones included, so a loop up to this number must expect null from Map3_Get.
int Map3_Count() { return (int)LibData.Map3List.size(); }

POOL_HANDLE Map3_Handle(int index) {
    const MAP3_DATA* m = Map3_Get(index);
    return m ? POOL_HANDLE{index, m->generation} : kPoolHandleNone;
}

MAP3_DATA* Map3_Resolve(POOL_HANDLE h) { return PoolHandle_Check(Map3_Get(h.index), h); }

EFFECT_DATA* Map3_EffectData(const MAP3_EFFECT* e) {
    return e ? Effect_DataResolve(POOL_HANDLE{e->effect, e->effectGeneration}) : nullptr;
}

int Map3_EffectInstance(const MAP3_EFFECT* e) {
    return e ? Effect_InstanceFind(POOL_HANDLE{e->instance, e->instanceGeneration}) : -1;
}

bool Map3_EffectStart(MAP3_EFFECT* e) {
    char folder[600];
    std::snprintf(folder, sizeof folder, "%s\\%s", ZQ.DataFolder, e->folder);
    e->effect = ZQE_Load(folder, e->file);
    EFFECT_DATA* data = Effect_DataGet(e->effect);
    e->effectGeneration = Effect_DataHandle(e->effect).generation;
    // Looping is set on the effect data, not on the instance, so it applies to whatever else plays
    // the same data.
    if (data) data->loop = 1;
    e->instance = Effect_InstanceCreate(EFFECT_MODE_WORLD);
    e->instanceGeneration = Effect_InstanceHandle(e->instance).generation;
    if (EFFECT_INSTANCE* inst = Effect_InstanceGet(e->instance)) {
        // The effect has to be set before Effect_InstancePartsInit, which is given nothing but the
        // instance's index.
        inst->effect = e->effect;
        inst->position[0] = e->position.x;
        inst->position[1] = e->position.y;
        inst->position[2] = e->position.z;
        inst->rotation[0] = e->rotation.x;
        inst->rotation[1] = e->rotation.y;
        inst->rotation[2] = e->rotation.z;
    }
    Effect_InstancePartsInit(e->instance);
    // False tells only that the effect data is missing; an instance may have been made all the
    // same, and Map3_EffectStop removes it.
    return data != nullptr;
}

void Map3_EffectStop(MAP3_EFFECT* e) {
    if (!e) return;
    // Both parts are looked up by generation first, as the stored numbers may by now belong to
    // another effect or instance. Resetting them at the end makes a second stop find nothing.
    int instance = Map3_EffectInstance(e);
    if (instance >= 0) Effect_InstanceRemove(instance);
    if (Map3_EffectData(e)) Effect_DataRelease(e->effect);
    e->effect = e->instance = -1;
    e->effectGeneration = e->instanceGeneration = 0;
}

void Map3_Free(int index) {
    MAP3_DATA* m = Map3_Get(index);
    if (!m || !m->inUse) return;
    // The wait comes before the lock: queued work that needs LibLock could not finish if this
    // thread already held it.
    LibDataLoader_QueueWait();
    std::lock_guard<std::recursive_mutex> lock(LibLock);
    MapDelete(m);
    LibData.Map3List[(size_t)index] = nullptr;
}

void Map3_FreeAll() {
    LibDataLoader_QueueWait();
    std::lock_guard<std::recursive_mutex> lock(LibLock);
    for (MAP3_DATA*& m : LibData.Map3List) {
        // A map whose load failed owns nothing but its record; it goes as well.
        if (m && m->inUse) MapDelete(m);
        else delete m;
        m = nullptr;
    }
    LibData.Map3List.clear();
}

// ---- files ----
bool Map3_Read2002000(MAP3_DATA* map, const char* path) { return FileRead(map, path, kV2002000); }
// The five readers differ only in the layout they force on the file, so the caller must choose by
// the stored version, as Map3_LoadUntraced does.
bool Map3_Read2002010(MAP3_DATA* map, const char* path) { return FileRead(map, path, kV2002010); }
bool Map3_Read2020000(MAP3_DATA* map, const char* path) { return FileRead(map, path, kV2020000); }
bool Map3_Read2020100(MAP3_DATA* map, const char* path) { return FileRead(map, path, kV2020100); }
bool Map3_Read2021000(MAP3_DATA* map, const char* path) { return FileRead(map, path, kV2021000); }

static bool Map3_SaveUntraced(MAP3_DATA* m, const char* path) {
    if (!m || !path) return false;
    // Whatever version the map was loaded from, it is written in the layout that BodyRead uses for
    // 2021000, so saving a 2002000 map adds bounds, circles and the lists.
    m->version = FormatVersions.Map3;
    BinWriter w;
    Bin_WriterInit(&w, 4096);
    Bin_WBytes(&w, "MAP", 3);
    Bin_WI32(&w, m->version);
    for (float b : m->bounds) Bin_WF32(&w, b);
    // A count outside the wall array is cut to 0 or kMap3WallMax, so the number written matches
    // the entries that follow and can be read back.
    int boxes = m->boxCount < 0 ? 0 : m->boxCount > kMap3WallMax ? kMap3WallMax : m->boxCount;
    Bin_WI32(&w, boxes);
    for (int i = 0; i < boxes; ++i) {
        const MAP3_WALL_BOX& b = m->boxWalls[i];
        Bin_WI32(&w, b.used);
        Bin_WF32(&w, b.x);
        Bin_WF32(&w, b.y);
        Bin_WF32(&w, b.z);
        Bin_WF32(&w, b.angle);
        Bin_WF32(&w, b.size);
    }
    int circles = m->circleCount < 0 ? 0 : m->circleCount > kMap3WallMax ? kMap3WallMax : m->circleCount;
    Bin_WI32(&w, circles);
    for (int i = 0; i < circles; ++i) {
        const MAP3_WALL_CIRCLE& c = m->circleWalls[i];
        Bin_WI32(&w, c.used);
        Bin_WF32(&w, c.x);
        Bin_WF32(&w, c.y);
        Bin_WF32(&w, c.z);
        Bin_WF32(&w, c.size);
    }
    Bin_WStringCp932(&w, m->mapModelFile, kMap3TextMax - 1);
    Bin_WI32(&w, kMap3ExtraMax);
    for (int i = 0; i < kMap3ExtraMax; ++i) {
        Bin_WI32(&w, m->extraFlags[i]);
        if (m->extraFlags[i] == 1) Bin_WStringCp932(&w, m->extraFiles[i], kMap3TextMax - 1);
    }
    // The sizes of the lists are written, not baseCount and its like, so the number and the
    // entries cannot disagree.
    Bin_WI32(&w, (int32_t)m->bases.size());
    for (const auto& b : m->bases) {
        Bin_WStringCp932(&w, b.folder, kMap3TextMax - 1);
        Bin_WStringCp932(&w, b.file, kMap3TextMax - 1);
        Bin_WI32(&w, b.collisionKind);
        Bin_WVec3(&w, b.angle);
        Bin_WVec3(&w, b.size);
        RowsWrite(&w, b.rows);
    }
    Bin_WI32(&w, (int32_t)m->places.size());
    for (const auto& p : m->places) {
        Bin_WI32(&w, p.base);
        Bin_W8(&w, p.visible);
        Bin_WVec3(&w, p.position);
        Bin_WVec3(&w, p.rotation);
        Bin_WVec3(&w, p.scale);
        RowsWrite(&w, p.rows);
    }
    Bin_WI32(&w, (int32_t)m->effects.size());
    for (const auto& e : m->effects) {
        Bin_W8(&w, e.enabled);
        Bin_WVec3(&w, e.position);
        Bin_WVec3(&w, e.rotation);
        Bin_WVec3(&w, e.scale);
        Bin_WStringCp932(&w, e.folder, kMap3TextMax - 1);
        Bin_WStringCp932(&w, e.file, kMap3TextMax - 1);
    }
    Bin_WI32(&w, (int32_t)m->events.size());
    for (const auto& e : m->events) {
        Bin_W8(&w, e.enabled);
        Bin_WVec3(&w, e.position);
        Bin_WVec3(&w, e.size);
        Bin_WStringCp932(&w, e.name, kMap3TextMax - 1);
        RowsWrite(&w, e.rows);
    }
    bool ok = !w.failed && Bin_FileWriteAtomic(path, w.data, w.size);
    Bin_WriterFree(&w);
    if (!ok) ZQ.LogPrint("Map3: cannot write \"%s\"", path);
    return ok;
}

bool Map3_Save(MAP3_DATA* m, const char* path) {
    bool ok = Map3_SaveUntraced(m, path);
    if (ok) Trace_Line("save 3D map \"%s\" boxes %d circles %d bases %d", path, m->boxCount, m->circleCount, m->baseCount);
    return ok;
}

static int Map3_LoadUntraced(const char* path) {
    // The record exists before anything is checked, so the failures below return -1 with a map
    // still in the pool whose inUse is 0. Map3_Free passes over such a record, and Map3_FreeAll
    // deletes it.
    int index = Map3_Create();
    MAP3_DATA* m = Map3_Get(index);
    if (!path) path = "";
    std::vector<uint8_t> head;
    if (!Bin_FileRead(path, &head)) {
        ZQ.LogPrint("%s を開くことができませんでした。", path);
        return -1;
    }
    if (head.size() < 7) {
        BadFileReport(path, "shorter than its header");
        return -1;
    }
    BinReader r;
    Bin_ReaderInit(&r, head.data(), head.size());
    Bin_Skip(&r, 3);
    int version = Bin_I32(&r);
    head.clear();
    m->version = version;

    char text[600];
    bool ok = true;
    if (version <= 2001999) {
        std::snprintf(text, sizeof text, "Map3形式のバージョンが古いので\n読み込むことができません。\n\n%s", path);
        ZQ.MessageShow(text);
        return -1;
    }
    if (version >= 2021001) {
        std::snprintf(text, sizeof text,
                      "Map3形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n%s",
                      path);
        ZQ.MessageShow(text);
        return -1;
    }
    switch (version) {
    case kV2002000: ok = Map3_Read2002000(m, path); break;
    case kV2002010: ok = Map3_Read2002010(m, path); break;
    case kV2020000: ok = Map3_Read2020000(m, path); break;
    case kV2020100: ok = Map3_Read2020100(m, path); break;
    case kV2021000: ok = Map3_Read2021000(m, path); break;
    default: break;   // a version between the known ones loads as a default map
    }
    if (!ok) return -1;

    Text_CopyUtf8(m->name, kMap3TextMax, path);
    if (m->mapModelFile[0]) m->mapModel = Model3_LoadFromCurrentFolder(m->mapModelFile);
    // Only slot 0 of the extras is used by the load, as the collision model; the other slots are
    // just kept and saved.
    if (m->extraFlags[0] == 1) {
        m->collisionModel = Model3_LoadFromCurrentFolder(m->extraFiles[0]);
        Model3* cm = Model3_Get(m->collisionModel);
        m->collisionModelPtr = cm;
        if (cm) {
            Model3_RenderKindSet(cm, 3);
            m->collisionChara = Chara_Create();
            CHARA_OBJECT* c = Chara_Get(m->collisionChara);
            m->collisionCharaPtr = c;
            if (c) {
                c->collisionOn = 0;
                c->model = m->collisionModel;
            }
        }
    }
    char folder[600];
    for (auto& b : m->bases) {
        std::snprintf(folder, sizeof folder, "%s\\%s", ZQ.DataFolder, b.folder);
        // Each base loads its model once, and the placements share its handle. A failed load keeps
        // its entry, since removing it would shift the base numbers the placements use.
        b.model = Model3_Load(folder, b.file);
        if (b.model < 0) ZQ.LogPrint("*** Load Error *** %s/%s", folder, b.file);
    }
    // Needs the model handles of the bases, so it comes after their loop. A placement that gets no
    // character object is skipped, and the rest still load.
    for (auto& p : m->places) {
        p.chara = Chara_Create();
        CHARA_OBJECT* c = Chara_Get(p.chara);
        if (!c) continue;
        if (p.base >= 0 && p.base < (int)m->bases.size()) c->model = m->bases[(size_t)p.base].model;
        if (!ZQ.StudioFlag && !p.visible) Chara_VisibleSet(c, 0);
        Chara_PositionSet(c, p.position);
        Chara_RotationSet(c, p.rotation);
        Chara_ScaleSet(c, p.scale);
    }
    // The instance starts even when its effect cannot load, as the game's stages expect an entry per effect.
    for (auto& e : m->effects) Map3_EffectStart(&e);
    // Set near the end because Map3_Free acts only on a map with inUse set: by now the models,
    // character objects and effects have all been gone through.
    m->inUse = 1;
    m->collisionOn = 1;
    ZQ.FrameTimeReset();
    return index;
}

int Map3_Load(const char* path) {
    int index = Map3_LoadUntraced(path);
    if (MAP3_DATA* m = index >= 0 ? Map3_Get(index) : nullptr)
        Trace_Line("load 3D map \"%s\" index %d boxes %d circles %d bases %d", path, index, m->boxCount, m->circleCount,
                   m->baseCount);
    return index;
}
