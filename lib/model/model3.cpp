// The model table and the Model3 record's life: slot choice and reuse, the fill of a new model, copies,
// bone copy and delete, release and the deferred free run by the loader step, the render-kind rule and
// the render record beside each slot. Leans on LibData's tables, LibLock and the loader queue.
#include "lib/model/model3.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "lib/core/loader.h"
#include "lib/core/parallel.h"
#include "platform/gfx/fixed.h"
#include "platform/text/text.h"

// ---- state ----
int ToonTextureLoaded = 0;

// The loader thread publishes a finished load with a release store; readers here pair with it.
static bool LoadedGet(Model3* m) { return std::atomic_ref<uint8_t>(m->loaded).load(std::memory_order_acquire) != 0; }

namespace {

// Slots in use of the table. The vectors reserve room for every id before the first append, so their
// storage never moves; the loader thread reads slots through this count.
std::atomic<int> g_count{0};

// The capacity test makes this a one-time cost: clear() in Model3_AllRelease empties the vectors
// but keeps their room. LibLock is recursive, so Model3_Create can call this while it already
// holds the lock.
void TableReserve() {
    if (LibData.Model3Table.capacity() < (size_t)kModel3MaxIds) {
        std::lock_guard<std::recursive_mutex> lock(LibLock);
        LibData.Model3Table.reserve(kModel3MaxIds);
        LibData.Model3RenderTable.reserve(kModel3MaxIds);
    }
}

void QueueWait() { LibDataLoader_QueueWait(); }

// Grows and never trims, so a list kept longer than its count keeps its spare entries: size 10
// with n 4 stays 10. The fill goes to new entries only.
template <class T>
void GrowTo(std::vector<T>& v, size_t n, const T& fill = T()) {
    if (v.size() < n) v.resize(n, fill);
}

// The final 1 is autoBind, so a vertex without a binding of its own is tied to the nearest bone
// after a load. A plain zero fill would leave that flag off and pin the vertex to bone 0.
const MODEL3_VERTEX_SKIN kSkinDefault = {0, 0, 0.0f, 1};

void TextCopy(char* field, int size, const char* text) { Text_CopyUtf8(field, size, text); }

}  // namespace

// ---- defaults ----
void Model3_GroupDefault(MODEL3_GROUP* g) {
    *g = MODEL3_GROUP();  // a defaulted group has no geometry copy
    TextCopy(g->name, sizeof g->name, "グループ");
    g->texture = 0;
    g->colour = {255, 255, 255, 255};
    g->displayStyle = 4;
    g->uvMapping = 0;
    g->uvScale[0] = g->uvScale[1] = 1.0f;
    g->value304 = 4;
    g->specularColour[0] = g->specularColour[1] = g->specularColour[2] = 64;
    g->shadowMapCaster = 1;
    g->value340 = 1.0f;
    g->value348 = 1.0f;
    g->displacementHeight = 1.0f;
    g->reflection = 1.0f;
    g->alphaReference = 1;
    g->zWrite = 1;
    g->value488 = 1;
}

// The memset covers the group tracks too, so their key counts start at 0. It works because the
// record holds plain arrays and numbers; a member such as a vector or string would rule it out.
void Model3_MotionDefault(MODEL3_MOTION* m) {
    std::memset(m, 0, sizeof *m);
    TextCopy(m->name, sizeof m->name, "モーション名");
    m->length = 60;
    m->loop = 1;
    // 0 would name the first motion as the follower, so "none" has to be -1.
    m->nextMotion = -1;
}

// The neutral key: no offset, the identity quaternion with w last, and a scale of 1. A zeroed key
// would instead collapse the bone to nothing.
void Model3_KeyDefault(MODEL3_KEY* k) {
    k->frame = 0;
    k->position = {0, 0, 0};
    k->rotation = {0, 0, 0, 1};
    k->scale = {1, 1, 1};
}

// Resets one bone but leaves keysPerMotion alone; Model3_New restores the first key list itself.
// Bone 0 gets the parent bone's name and the others a two-digit number, so index 7 ends in _07.
void Model3_BoneDefault(MODEL3_BONE* b, int index) {
    if (index == 0)
        TextCopy(b->name, sizeof b->name, "親ボーン");
    else
        std::snprintf(b->name, sizeof b->name, "ボーン_%02d", index);
    b->value256 = 0;
    b->position = {0, 0, 0};
    b->rotation = {0, 0, 0, 1};
    b->scale = {1, 1, 1};
    b->parent = 0;
    // 0 means no link in firstChild and nextSibling. That works because bone 0 is the root and
    // Model3_BoneLinksBuild does not enter it as a child.
    b->firstChild = 0;
    b->nextSibling = 0;
    b->value = 0;
    b->keyPosition = {0, 0, 0};
    b->animPosition = {0, 0, 0};
    b->animRotation = {0, 0, 0, 1};
    b->animScale = {1, 1, 1};
    b->keyIndex = 0;
    b->keyFactor = 0;
    b->expanded = 0;
    b->listed = 0;
    b->ownMotionFlag = 0;
    b->ownMotion = 0;
    b->ownFrame = 0;
    b->ownFrameFraction = 0;
}

// ---- the table ----
Model3* Model3_Get(int id) {
    // The acquire load pairs with the release store in Model3_Create: once an id is below the
    // count, its table entry has been written. The result can still be null, because a freed slot
    // stays in the table.
    if (id < 0 || id >= g_count.load(std::memory_order_acquire)) return nullptr;
    return LibData.Model3Table[(size_t)id];
}

int Model3_Count() { return g_count.load(std::memory_order_acquire); }

MODEL3_RENDER* Model3Render_Get(int id) {
    if (id < 0 || id >= g_count.load(std::memory_order_acquire)) return nullptr;
    if ((size_t)id >= LibData.Model3RenderTable.size()) return nullptr;
    return LibData.Model3RenderTable[(size_t)id];
}

// Returns a record that is in no table yet; the caller owns it and must set its id. The
// value-initialising new zeroes the plain fields, including those Model3_New does not touch.
Model3* Model3_Alloc() {
    Model3* m = new Model3();
    if (Model3FullArrays) {
        // The request for a full-size record is used up here, so the next call makes a small one
        // unless the flag is raised again.
        Model3FullArrays = 0;
        size_t v = (size_t)VertexMax;
        // About 25 MB of fresh memory at the maxima: filled on several threads, the page faults and the
        // zeroing overlap (the studio makes such a slot at start-up).
        const std::function<void()> fills[] = {
            [m, v] { m->positions.resize(v); },
            [m, v] { m->normals.resize(v); },
            [m, v] {
                m->colours.resize(v);
                m->uvs.resize(v);
            },
            [m, v] { m->skin.assign(v, kSkinDefault); },
            [m] { m->polygons.resize((size_t)PolygonMax); },
            [m, v] { m->skinnedPositions.resize(v); },
            [m, v] { m->skinnedNormals.resize(v); },
        };
        // No two tasks touch the same vector, which is what lets them run side by side. A new task
        // must keep to arrays that no other task resizes.
        Parallel_Run(fills, (int)(sizeof fills / sizeof fills[0]));
        for (auto& b : m->bones) {
            b.keysPerMotion.resize(1);
            b.keysPerMotion[0].keys.resize(1);
            Model3_KeyDefault(&b.keysPerMotion[0].keys[0]);
            b.keysPerMotion[0].keyCount = 1;
        }
        m->motions.resize(1);
        Model3_MotionDefault(&m->motions[0]);
    }
    // Runs after the arrays are sized because it resets counts and defaults without shrinking the
    // vertex or polygon arrays, so a full-size record keeps its room.
    Model3_New(m);
    m->inUse = 1;
    return m;
}

// Resets a record in place. The id and inUse stay as they are, the vertex arrays keep their size
// while their counts drop to 0, and motions or key lists past the first stay behind, outside the
// counts.
void Model3_New(Model3* m) {
    if (!m) return;
    bool studio = ZQ.StudioFlag != 0;
    m->version = FormatVersions.ZQP;
    TextCopy(m->folder, sizeof m->folder, ZQ.DataFolder);
    TextCopy(m->file, sizeof m->file, "新規.ZQP");
    std::snprintf(m->path, sizeof m->path, "%s/%s", m->folder, m->file);
    m->vertexCount = m->normalCount = m->colourCount = m->uvCount = 0;
    m->polygonCount = 0;
    // The studio gets all 256 groups at once, the game just one. The loop below defaults the spare
    // ones as well, so raising groupCount in the studio uncovers ready groups rather than blank
    // ones.
    m->groups.resize(studio ? kModel3MaxGroups : 1);
    for (auto& g : m->groups) Model3_GroupDefault(&g);
    m->groupCount = 1;
    m->textures.assign(studio ? kModel3MaxTextures : 1, MODEL3_TEXTURE());
    m->textureCount = 1;
    m->legacyDisplacement = 0;
    m->legacyScale = 1.0f;
    for (int i = 0; i < kModel3Bones; ++i) {
        MODEL3_BONE& b = m->bones[i];
        Model3_BoneDefault(&b, i);
        // The two empty tests serve both kinds of record: a small one gets its first list and key
        // here, a full-size one already has them from Model3_Alloc and just has the key reset.
        if (b.keysPerMotion.empty()) b.keysPerMotion.resize(1);
        MODEL3_KEY_LIST& first = b.keysPerMotion[0];
        if (first.keys.empty()) first.keys.resize(1);
        Model3_KeyDefault(&first.keys[0]);
        first.keyCount = 1;
    }
    // Two bones are live, 0 and 1, though the loop has given defaults to all 128.
    m->boneCount = 2;
    m->divisionCount = 4;
    m->colour = {255, 255, 255, 255};
    m->soundNameCount = 1;
    std::memset(m->soundNames, 0, sizeof m->soundNames);
    TextCopy(m->soundNames[0], sizeof m->soundNames[0], "なし");
    std::memset(m->soundNumbers, 0, sizeof m->soundNumbers);
    m->lighting = 1;
    m->vertexColourMode = 0;
    m->edge = 0;
    m->edgeValue = 1.0f;
    if (m->motions.empty()) m->motions.resize(1);
    Model3_MotionDefault(&m->motions[0]);
    m->motionCount = 1;
    m->motionListValues[0] = m->motionListValues[1] = m->motionListValues[2] = 1;
    m->shadowType = 0;
    const float shadow[5] = {-0.01f, 1.0f, 0.0f, 1.0f, 0.0f};
    std::memcpy(m->shadowParams, shadow, sizeof shadow);
    m->shadowModel = MODEL3_SHADOW();
    m->loaded = 0;
    m->visible = 1;
    m->releaseRequested = 0;
    m->autoNormal = 1;
    m->normalMode = 0;
    m->animate = 0;
    std::memset(m->boneCentres, 0, sizeof m->boneCentres);
    std::memset(m->boneCentreCounts, 0, sizeof m->boneCentreCounts);
    m->displayMode = 2;
    m->frame = 0;
    m->frameFraction = 0;
    m->motion = 0;
    m->motionFlag = 0;
    std::memset(m->viewFit, 0, sizeof m->viewFit);
    m->boundsMin = m->boundsMax = {0, 0, 0};
    m->collisionRadius = 3.5f;
    m->placedByEffect = 0;
    int mode = ZQ.EditMode;
    // The mode is checked against the table's range before it is used as an index, so an odd
    // EditMode counts as not editing.
    bool editing = studio && mode >= 0 && mode < kEditModeCount && ZQ.EditModeModelFlags[mode];
    // Asks for kind 3 outside editing, which Model3_RenderKindSet turns into 2 when the toon
    // texture is loaded. The call also raises the rebuild flag for the new model.
    Model3_RenderKindSet(m, editing ? 0 : 3);
}

int Model3_Create() {
    // The loader thread creates models too (unsharing texture coordinates during a load): choosing a
    // free id and filling it is one step under the lock.
    std::lock_guard<std::recursive_mutex> whole(LibLock);
    TableReserve();
    int n = Model3_Count();
    for (int id = 0; id < n; ++id) {
        Model3* old = LibData.Model3Table[(size_t)id];
        // The lowest free slot wins: with slots used, empty, used, the new id is 1 and the count
        // stays 3. A slot whose release is still pending is passed over until Model3_FreeReleased
        // has emptied it.
        if (old && (old->inUse || old->releaseRequested)) continue;
        Model3* m = Model3_Alloc();
        m->id = id;
        {
            std::lock_guard<std::recursive_mutex> lock(LibLock);
            LibData.Model3Table[(size_t)id] = m;
            if (old) delete old;  // a record left not in use and not released: nothing refers to it
            // Freeing a model leaves its render record in the table, so a reused slot normally
            // finds one here. A new one is made only if the entry is null.
            MODEL3_RENDER*& r = LibData.Model3RenderTable[(size_t)id];
            if (!r) {
                r = new MODEL3_RENDER();
                r->model = id;
            }
            // Release has to come before Reset: Reset clears the group buffer list without
            // releasing the vertex and index buffers, so their handles would be lost.
            Model3Render_Release(r);
            Model3Render_Reset(r);
        }
        // Resize finds the model through the table, so it must follow the assignment above. It
        // also sets ready, which Release and Reset have just cleared.
        Model3Render_Resize(LibData.Model3RenderTable[(size_t)id]);
        return id;
    }
    // The renderer's per-model tables end at 1024 entries.
    if (n >= kModel3MaxIds) {
        ZQ.LogPrint("Model3_Create: no free model id (%d in use)", n);
        return -1;
    }
    Model3* m = Model3_Alloc();
    m->id = n;
    MODEL3_RENDER* r = new MODEL3_RENDER();
    r->model = n;
    Model3Render_Reset(r);
    {
        std::lock_guard<std::recursive_mutex> lock(LibLock);
        LibData.Model3Table.push_back(m);
        LibData.Model3RenderTable.push_back(r);
        // The count goes up last, after both entries are in place, so a reader that sees n + 1
        // finds the model and its render record at index n.
        g_count.store(n + 1, std::memory_order_release);
    }
    // Has to wait for the new count: Model3_Get refuses an id at or above it, and Resize would
    // return with ready still 0.
    Model3Render_Resize(r);
    return n;
}

// Only marks the record. Model3_Get goes on returning it until Model3_FreeReleased deletes it, and
// a bad id or an empty slot is ignored.
void Model3_Release(int id) {
    if (Model3* m = Model3_Get(id)) m->releaseRequested = 1;
}

// Deletes the record but does not touch the table, so whoever passes a pointer taken from a slot
// must null that slot afterwards, as both callers here do.
void Model3_Destroy(Model3* m) {
    if (!m) return;
    QueueWait();
    std::lock_guard<std::recursive_mutex> lock(LibLock);
    delete m;
}

void Model3_AllRelease() {
    QueueWait();
    std::lock_guard<std::recursive_mutex> lock(LibLock);
    // Taken by reference, so setting m to null below clears the table entry and not a copy of it.
    for (Model3*& m : LibData.Model3Table) {
        if (m) {
            m->loaded = 0;
            Model3_Destroy(m);
            m = nullptr;
        }
    }
    for (MODEL3_RENDER*& r : LibData.Model3RenderTable) {
        if (r) {
            // The render record holds raw handles, which its vectors do not free. Destruct must
            // release the buffers and textures before the delete.
            Model3Render_Destruct(r);
            delete r;
            r = nullptr;
        }
    }
    // The count drops to 0 before the vectors are emptied, so lookups refuse ids before their
    // entries are gone. Ids start again from 0 afterwards.
    g_count.store(0, std::memory_order_release);
    LibData.Model3Table.clear();
    LibData.Model3RenderTable.clear();
}

void Model3_ReleaseAll() { Model3_AllRelease(); }

void Model3_FreeReleased() {
    std::lock_guard<std::recursive_mutex> lock(LibLock);
    // One queued load holds back all frees for this pass. The release marks stay set, so a later
    // pass picks the same records up.
    if (LibDataLoader_QueueCount() > 0) return;
    int n = Model3_Count();
    for (int id = 0; id < n; ++id) {
        Model3* m = LibData.Model3Table[(size_t)id];
        if (!m || !m->inUse || !m->releaseRequested) continue;
        // Gives back the buffers and textures but keeps the render record itself, which
        // Model3_Create reuses together with the slot.
        if (MODEL3_RENDER* r = LibData.Model3RenderTable[(size_t)id]) Model3Render_Release(r);
        Model3_Destroy(m);
        // The null is what makes the slot free for Model3_Create. The table does not shrink, so
        // the ids of other models keep their meaning.
        LibData.Model3Table[(size_t)id] = nullptr;
    }
}

void Model3_LoaderPump() { LibDataLoader_FreeDeleted(); }

void Model3_RenderPoll() {
    int n = Model3_Count();
    for (int id = 0; id < n; ++id) {
        MODEL3_RENDER* r = Model3Render_Get(id);
        // Turns a finished load into a drawable model: Model3_DrawReady stays false until loadSeen
        // is set here. A record whose tables are not yet sized is skipped and tried again on the
        // next poll.
        if (r && r->ready && !r->loadSeen && Model3_Loaded(id)) r->loadSeen = 1;
    }
}

bool Model3_Loaded(int id) {
    Model3* m = Model3_Get(id);
    return m && m->inUse && LoadedGet(m);
}

int Model3_LoadAsync(const char* folder, const char* file) {
    // The id comes back before the file is read. Until Model3_Loaded returns true, the slot holds
    // the defaults of a new model or a load in progress.
    int id = Model3_Create();
    if (id < 0) return -1;
    if (!LibDataLoader_Push(id, folder, file)) {
        // Nothing will ever load into it: give the slot back.
        Model3_Release(id);
        return -1;
    }
    return id;
}

// ---- copies and list sizes ----
void Model3_GroupSettingsCopy(const MODEL3_GROUP* s, MODEL3_GROUP* d) {
    // Copies every field of the group except its geometry, so the destination keeps its own vertex
    // and polygon lists. A field added to MODEL3_GROUP has to be added here too, or copies will
    // silently miss it.
    if (!s || !d || s == d) return;
    std::memcpy(d->name, s->name, sizeof d->name);
    d->texture = s->texture;
    d->colour = s->colour;
    d->displayStyle = s->displayStyle;
    d->uvMapping = s->uvMapping;
    d->uvOffset[0] = s->uvOffset[0];
    d->uvOffset[1] = s->uvOffset[1];
    d->uvScale[0] = s->uvScale[0];
    d->uvScale[1] = s->uvScale[1];
    d->twoSided = s->twoSided;
    d->value304 = s->value304;
    d->mirror = s->mirror;
    d->specular = s->specular;
    for (int i = 0; i < 3; ++i) d->specularColour[i] = s->specularColour[i];
    d->textured = s->textured;
    d->drawMode = s->drawMode;
    d->shadowMapCaster = s->shadowMapCaster;
    d->value334 = s->value334;
    d->selfIllumination = s->selfIllumination;
    d->value340 = s->value340;
    d->value344 = s->value344;
    d->value348 = s->value348;
    d->bumpMap = s->bumpMap;
    d->bumpTexture = s->bumpTexture;
    d->displacementMap = s->displacementMap;
    d->displacementTexture = s->displacementTexture;
    d->displacementHeight = s->displacementHeight;
    d->environmentMap = s->environmentMap;
    d->value366 = s->value366;
    d->value368 = s->value368;
    d->reflection = s->reflection;
    d->alphaTest = s->alphaTest;
    d->alphaReference = s->alphaReference;
    d->zWrite = s->zWrite;
    d->centre = s->centre;
    d->min = s->min;
    d->max = s->max;
    d->uvAnimation = s->uvAnimation;
    d->uvSpeed[0] = s->uvSpeed[0];
    d->uvSpeed[1] = s->uvSpeed[1];
    d->uvScrollOffset[0] = s->uvScrollOffset[0];
    d->uvScrollOffset[1] = s->uvScrollOffset[1];
    d->value488 = s->value488;
}

bool Model3_GroupCopy(int sourceId, int sourceGroup, int destinationId, int destinationGroup) {
    if (sourceId < 0 || destinationId < 0 || sourceId >= kModel3MaxIds || destinationId >= kModel3MaxIds) return false;
    Model3* s = Model3_Get(sourceId);
    Model3* d = Model3_Get(destinationId);
    if (!s || !d) return false;
    // The limit is the list's size, not groupCount, so spare groups can be read and written. The
    // destination's groupCount does not change.
    if (sourceGroup < 0 || destinationGroup < 0 || (size_t)sourceGroup >= s->groups.size() ||
        (size_t)destinationGroup >= d->groups.size())
        return false;
    // Texture numbers are copied as plain indices, so in the destination they point into that
    // model's own texture list.
    Model3_GroupSettingsCopy(&s->groups[(size_t)sourceGroup], &d->groups[(size_t)destinationGroup]);
    return true;
}

// Lowering the count keeps the entries; raising it resizes the list to exactly n and defaults only
// entries that did not exist. With three motions set to 1 and then to 2, the list is cut to two
// and the second still holds its old motion.
void Model3_MotionCountSet(Model3* m, int n) {
    if (!m) return;
    if (n < 0) n = 0;
    if (m->motionCount < n) {
        size_t old = m->motions.size();
        m->motions.resize((size_t)n);
        for (size_t i = old; i < m->motions.size(); ++i) Model3_MotionDefault(&m->motions[i]);
    }
    m->motionCount = n;
}

// Key lists are indexed by motion number. Added ones have no keys and a count of 0, and existing
// ones are left as they are.
void Model3_BoneMotionReserve(MODEL3_BONE* b, int n) {
    if (b && n > 0 && b->keysPerMotion.size() < (size_t)n) b->keysPerMotion.resize((size_t)n, MODEL3_KEY_LIST{{}, 0});
}

// A negative n counts as 0. Keys already stored past the old count are uncovered unchanged: with 5
// keys stored and a count of 2, setting 4 brings back the third and fourth as they were.
void Model3_KeyCountSet(MODEL3_KEY_LIST* e, int n) {
    if (!e) return;
    if (n < 0) n = 0;
    if (e->keys.size() < (size_t)n) {
        size_t old = e->keys.size();
        e->keys.resize((size_t)n);
        for (size_t i = old; i < e->keys.size(); ++i) Model3_KeyDefault(&e->keys[i]);
    }
    e->keyCount = n;
}

// Sizes the list to n without a spare entry and leaves polygonCount to the caller.
void Model3_PolygonReserve(Model3* m, int n) {
    if (m && n > 0) GrowTo(m->polygons, (size_t)n);
}

void Model3_VertexArraysReserve(Model3* m, int n) {
    if (!m || n < 0) return;
    // The extra entry means that even n = 0 leaves one element to read, which is why
    // Model3_Validate lets a corner use index 0 of an empty normal, colour or uv list.
    size_t want = (size_t)n + 1;
    GrowTo(m->positions, want);
    GrowTo(m->normals, want);
    GrowTo(m->colours, want);
    GrowTo(m->uvs, want);
    GrowTo(m->skin, want, kSkinDefault);
    GrowTo(m->skinnedPositions, want);
    GrowTo(m->skinnedNormals, want);
}

// Copies content, not identity: the destination keeps its id, inUse, loaded, visible,
// releaseRequested and rebuild values. Its lighting, edge, sound, shadowType and shadowParams
// settings also stay.
void Model3_CopyTo(const Model3* s, Model3* d, bool reallocate) {
    if (!s || !d || s == d) return;
    d->version = s->version;
    std::memcpy(d->folder, s->folder, sizeof d->folder);
    std::memcpy(d->file, s->file, sizeof d->file);
    std::memcpy(d->path, s->path, sizeof d->path);
    d->vertexCount = s->vertexCount;
    d->normalCount = s->normalCount;
    d->colourCount = s->colourCount;
    d->uvCount = s->uvCount;
    // Copies one vertex array and leaves at least count + 1 entries. With a count of 3 and a
    // destination of 2, the array grows to 4, three entries are copied and the last holds the
    // fill. A negative count is handled as 0.
    auto place = [reallocate](auto& dst, const auto& src, int count, auto fill) {
        size_t want = (size_t)(count < 0 ? 0 : count) + 1;
        // Sets the array to exactly count + 1 entries, so a larger destination gives up its spare
        // length. Without reallocate, entries past the count keep their old values.
        if (reallocate) dst.assign(want, fill);
        else if (dst.size() < want) dst.resize(want, fill);  // a smaller destination grows
        // Limits the copy to what the source really holds, so a count larger than its array does
        // not read past the end.
        size_t n = std::min((size_t)(count < 0 ? 0 : count), src.size());
        std::copy(src.begin(), src.begin() + (std::ptrdiff_t)n, dst.begin());
    };
    place(d->positions, s->positions, s->vertexCount, Vec3{});
    place(d->normals, s->normals, s->normalCount, Vec3{});
    place(d->colours, s->colours, s->colourCount, MODEL3_RGBA{});
    place(d->uvs, s->uvs, s->uvCount, MODEL3_UV{});
    place(d->skin, s->skin, s->vertexCount, kSkinDefault);
    // The skinned arrays have no count of their own and follow vertexCount. A source that has not
    // been skinned may hold fewer entries, and then only those are copied.
    place(d->skinnedPositions, s->skinnedPositions, s->vertexCount, Vec3{});
    place(d->skinnedNormals, s->skinnedNormals, s->vertexCount, Vec3{});

    d->polygonCount = s->polygonCount;
    // Polygons grow when needed whether or not reallocate is set, and the list is not cut down.
    GrowTo(d->polygons, (size_t)std::max(s->polygonCount, 0));
    for (int i = 0; i < s->polygonCount && (size_t)i < s->polygons.size(); ++i) d->polygons[(size_t)i] = s->polygons[(size_t)i];

    d->textureCount = s->textureCount;
    GrowTo(d->textures, (size_t)std::max<int>(s->textureCount, 0));
    for (int i = 0; i < s->textureCount && (size_t)i < s->textures.size(); ++i) d->textures[(size_t)i] = s->textures[(size_t)i];
    d->legacyDisplacement = s->legacyDisplacement;
    d->legacyScale = s->legacyScale;
    d->groupCount = s->groupCount;
    if (d->groups.size() < (size_t)std::max(s->groupCount, 0)) {
        size_t old = d->groups.size();
        d->groups.resize((size_t)s->groupCount);
        // Added groups get the defaults first because the settings copy leaves geometry alone and
        // stops at the source's real list size. A merely zeroed group would have display style 0,
        // which is hidden.
        for (size_t i = old; i < d->groups.size(); ++i) Model3_GroupDefault(&d->groups[i]);
    }
    for (int i = 0; i < s->groupCount && (size_t)i < s->groups.size(); ++i)
        Model3_GroupSettingsCopy(&s->groups[(size_t)i], &d->groups[(size_t)i]);

    d->colour = s->colour;
    std::memcpy(d->motionListValues, s->motionListValues, sizeof d->motionListValues);
    // Must come before the loop below, which writes up to motionCount entries into the
    // destination's list.
    Model3_MotionCountSet(d, s->motionCount);
    for (int i = 0; i < s->motionCount && (size_t)i < s->motions.size(); ++i) d->motions[(size_t)i] = s->motions[(size_t)i];
    d->boneCount = s->boneCount;
    // Takes the rest pose, the parent and the keys. Child links and animation fields stay as the
    // destination had them, so the links need Model3_BoneLinksBuild if the parents changed.
    for (int i = 0; i < s->boneCount && i < kModel3Bones; ++i) {
        const MODEL3_BONE& a = s->bones[i];
        MODEL3_BONE& b = d->bones[i];
        std::memcpy(b.name, a.name, sizeof b.name);
        b.value256 = a.value256;
        b.position = a.position;
        b.rotation = a.rotation;
        b.scale = a.scale;
        b.parent = a.parent;
        // Replaces the whole set of key lists, so lists the destination had for further motions
        // are gone. Model3_BoneCopy differs here and keeps them.
        b.keysPerMotion = a.keysPerMotion;
    }

    // The shadow model's arrays go with its counts, so the copy never holds counts without entries.
    d->shadowModel = s->shadowModel;
    d->autoNormal = s->autoNormal;
    d->normalMode = s->normalMode;
    // Takes the kind the source already settled on. Model3_RenderKindSet is not run, so the
    // destination's rebuild flag keeps its value.
    d->renderKind = s->renderKind;
    d->animate = s->animate;
    std::memcpy(d->boneCentres, s->boneCentres, sizeof d->boneCentres);
    std::memcpy(d->boneCentreCounts, s->boneCentreCounts, sizeof d->boneCentreCounts);
    d->displayMode = s->displayMode;
    d->frame = s->frame;
    d->frameFraction = s->frameFraction;
    d->motion = s->motion;
    d->motionFlag = s->motionFlag;
    std::memcpy(d->viewFit, s->viewFit, sizeof d->viewFit);
    d->boundsMin = s->boundsMin;
    d->boundsMax = s->boundsMax;
    d->collisionRadius = s->collisionRadius;
    d->placedByEffect = s->placedByEffect;
}

bool Model3_Copy(int source, int destination, bool reallocate) {
    if (source < 0 || destination < 0 || source >= kModel3MaxIds || destination >= kModel3MaxIds) return false;
    Model3* s = Model3_Get(source);
    Model3* d = Model3_Get(destination);
    if (!s || !d) return false;
    // Works on the model record alone; the destination's render record is not resized here and
    // still has the table sizes of its earlier counts.
    Model3_CopyTo(s, d, reallocate);
    return true;
}

bool Model3_BoneCopy(Model3* m, int a, int b) {
    if (!m || a < 0 || b < 0 || a >= kModel3Bones || b >= kModel3Bones) return false;
    // A bone copied onto itself counts as done, which also keeps the key copy below from running
    // with the same list as source and target.
    if (a == b) return true;
    const MODEL3_BONE& s = m->bones[a];
    MODEL3_BONE& d = m->bones[b];
    std::memcpy(d.name, s.name, sizeof d.name);
    d.value256 = s.value256;
    d.position = s.position;
    d.rotation = s.rotation;
    d.scale = s.scale;
    d.parent = s.parent;
    // The target needs a list for each of the source's motions before the loop indexes them. Any
    // lists it has beyond those stay.
    Model3_BoneMotionReserve(&d, (int)s.keysPerMotion.size());
    for (size_t i = 0; i < s.keysPerMotion.size(); ++i) {
        const MODEL3_KEY_LIST& from = s.keysPerMotion[i];
        MODEL3_KEY_LIST& to = d.keysPerMotion[i];
        int n = std::min<int>(from.keyCount, (int)from.keys.size());
        Model3_KeyCountSet(&to, n);
        to.keyCount = from.keyCount < 0 ? 0 : n;
        std::copy(from.keys.begin(), from.keys.begin() + n, to.keys.begin());
    }
    return true;
}

bool Model3_BoneDelete(Model3* m, int n) {
    if (!m || n < 0 || n >= m->boneCount || n >= kModel3Bones) return false;
    // Closes the gap by moving each later bone down one place, lowest first, so a bone is read
    // before the next one overwrites it. The links firstChild and nextSibling are not renumbered;
    // Model3_BoneLinksBuild derives them afresh from the parents.
    for (int i = n + 1; i < m->boneCount && i < kModel3Bones; ++i) {
        Model3_BoneCopy(m, i, i - 1);
        MODEL3_BONE& moved = m->bones[i - 1];
        // Deleting bone 2 of 5: bone 3, whose parent was 2, becomes bone 2 under the root, and
        // bone 4, whose parent was 3, becomes bone 3 with parent 2.
        if (moved.parent == n)
            moved.parent = 0;
        else if (moved.parent > n)
            moved.parent -= 1;
        int vc = std::min<int>(m->vertexCount, (int)m->skin.size());
        for (int v = 0; v < vc; ++v) {
            MODEL3_VERTEX_SKIN& s = m->skin[(size_t)v];
            // Renumbering in rising order moves a binding once: 3 becomes 2 in one pass, then 4
            // becomes 3 in the next. In falling order a binding to 4 would become 3 and then be
            // moved again.
            if (s.bone1 == i) s.bone1 = (uint8_t)(i - 1);
            if (s.bone2 == i) s.bone2 = (uint8_t)(i - 1);
        }
    }
    // A model keeps at least one bone: deleting bone 0 when it is the last one returns true and
    // changes nothing.
    if (m->boneCount > 1) m->boneCount -= 1;
    return true;
}

// ---- flags and render kind ----
bool Model3_LightSet(Model3* m, int flag) {
    if (!m) return false;
    m->lighting = flag;
    return true;
}

bool Model3_NormalAutoSet(Model3* m, int flag) {
    if (!m) return false;
    // The cast keeps the low 8 bits, so a flag of 256 would be stored as 0.
    m->autoNormal = (uint8_t)flag;
    return true;
}

int Model3_DisplayModeSet(int id, int mode) {
    Model3* m = Model3_Get(id);
    if (!m) return 0;
    m->displayMode = mode;
    return 1;
}

bool Model3_RenderKindSet(Model3* m, int kind) {
    if (!m) return false;
    // The rule is applied when the kind is set. If the toon texture is loaded later, models
    // already at 3 stay there until this is called again.
    if (kind == 3 && ToonTextureLoaded) kind = 2;
    m->renderKind = kind;
    // Raised even when the kind is the same as before, so a repeated call also asks for a rebuild.
    m->rebuild = 1;
    return true;
}

bool Model3_DrawReady(Model3* m) {
    if (!m || !m->inUse || !LoadedGet(m)) return false;
    MODEL3_RENDER* r = Model3Render_Get(m->id);
    // ready says the render tables are sized, and loadSeen says Model3_RenderPoll has noticed the
    // finished load. A loaded model is therefore not drawn before the next poll.
    return r && r->ready && r->loadSeen;
}

void Model3_GroupUvScroll(Model3* m) {
    if (!m) return;
    for (int g = 0; g < m->groupCount && (size_t)g < m->groups.size(); ++g) {
        MODEL3_GROUP& gr = m->groups[(size_t)g];
        if (gr.uvAnimation != 1) continue;
        // Takes one step per call, with no regard to elapsed time: a speed of 5 adds 0.005, so 200
        // calls shift the texture by one full unit. The sum is kept in double to hold down
        // rounding over many small steps, and it is not wrapped.
        gr.uvScrollOffset[0] += (double)gr.uvSpeed[0] * 0.001;
        gr.uvScrollOffset[1] += (double)gr.uvSpeed[1] * 0.001;
    }
}

// ---- bone links and own motions ----
void Model3_BoneLinksBuild(Model3* m) {
    if (!m) return;
    int count = std::min(std::max(m->boneCount, 0), kModel3Bones);
    // Old links must go first, because the loop below appends to whatever chain it finds and would
    // otherwise mix in the previous children.
    for (int i = 0; i < count; ++i) m->bones[i].firstChild = m->bones[i].nextSibling = 0;
    // Starts at 1 because the root's default parent is 0, which would make it its own child.
    // Rising order gives siblings in index order: bones 1, 2 and 3 under 0 give firstChild 1, then
    // 1 links to 2 and 2 to 3.
    for (int i = 1; i < count; ++i) {
        int p = m->bones[i].parent;
        // A bone with a parent out of range is left out of the chains, so a walk from the root
        // does not reach it.
        if (p < 0 || p >= kModel3Bones) continue;
        MODEL3_BONE& parent = m->bones[p];
        if (parent.firstChild == 0) {
            parent.firstChild = i;
            continue;
        }
        if (parent.firstChild == i) continue;
        int last = parent.firstChild;
        // Each bone joins one chain once, so a chain is at most `count` long.
        for (int guard = 0; guard < kModel3Bones && m->bones[last].nextSibling > 0 &&
                            m->bones[last].nextSibling < kModel3Bones;
             ++guard)
            last = m->bones[last].nextSibling;
        if (last != i) m->bones[last].nextSibling = i;
    }
}

namespace {
void OwnMotionMark(Model3* m, int bone, int motion, bool* seen) {
    // The seen array is shared by the whole recursion, so a bone is marked once and the depth
    // cannot pass the number of bones, even when the links form a ring.
    if (bone < 0 || bone >= kModel3Bones || seen[bone]) return;
    seen[bone] = true;
    MODEL3_BONE& b = m->bones[bone];
    b.ownMotionFlag = 1;
    b.ownMotion = motion;
    // The motion starts from frame 0 for the bone and for the bones below it, so the subtree stays
    // in step.
    b.ownFrame = 0;
    // Children: the first child and its siblings, each with its own subtree; links that loop back stop.
    for (int c = b.firstChild; c > 0 && c < kModel3Bones && !seen[c]; c = m->bones[c].nextSibling)
        OwnMotionMark(m, c, motion, seen);
}
}  // namespace

// Relies on the links from Model3_BoneLinksBuild: without them the walk finds no children and only
// the named bone changes. The motion number is stored without a range check.
void Model3_BoneOwnMotionSet(Model3* m, int bone, int motion) {
    if (!m || bone < 0 || bone >= kModel3Bones) return;
    bool seen[kModel3Bones] = {};
    OwnMotionMark(m, bone, motion, seen);
}

// ---- render record ----
void Model3Render_Reset(MODEL3_RENDER* r) {
    if (!r) return;
    r->ready = 0;
    r->loadSeen = 0;
    r->poses.clear();
    r->groupBuffers.clear();
    for (GfxTexture*& t : r->textures)
        if (t) Gfx_TextureRelease(t), t = nullptr;
    r->textures.clear();
    r->textureInfos.clear();
    r->blendOn = 0;
    r->blendFactor = 0;
    r->blendStep = 0;
    r->snapshotNeeded = 0;
    r->snapshot.clear();
}

void Model3Render_Resize(MODEL3_RENDER* r) {
    if (!r) return;
    // Sizes come from the model in the table, so a record whose model is not there yet is left as
    // it is, with ready unchanged.
    Model3* m = Model3_Get(r->model);
    if (!m) return;
    bool studio = ZQ.StudioFlag != 0;
    // The studio takes the maxima, so adding bones, groups or textures while editing stays within
    // these tables. Elsewhere the counts decide: a new model gets 2 poses, 1 group buffer and 1
    // texture slot.
    size_t poses = studio ? kModel3Bones : (size_t)std::clamp(m->boneCount, 0, kModel3Bones);
    size_t groups = studio ? kModel3MaxGroups : (size_t)std::max(m->groupCount, 0);
    size_t textures = studio ? kModel3MaxTextures : (size_t)std::max<int>(m->textureCount, 0);
    r->poses.resize(poses, MODEL3_BONE_POSE{});
    r->groupBuffers.resize(groups, MODEL3_GROUP_BUFFER{nullptr, nullptr, 0});
    // Textures past the new size are released before the resize, since shrinking the vector would
    // just drop the pointers. With 5 slots going to 2, slots 2 to 4 are released and the first two
    // keep theirs.
    for (size_t i = textures; i < r->textures.size(); ++i)
        if (r->textures[i]) Gfx_TextureRelease(r->textures[i]), r->textures[i] = nullptr;
    r->textures.resize(textures, nullptr);
    r->textureInfos.resize(textures, GfxxImageInfo{});
    r->ready = 1;
}

// Gives back the graphics objects but keeps the table sizes. The handles are nulled, so a second
// call finds nothing to release, and ready stays 0 until Model3Render_Resize sets it.
void Model3Render_Release(MODEL3_RENDER* r) {
    if (!r) return;
    r->ready = 0;
    r->loadSeen = 0;
    for (auto& b : r->groupBuffers) {
        if (b.vertexBuffer) Gfx_BufferRelease(static_cast<GfxVertexBuffer*>(b.vertexBuffer));
        if (b.indexBuffer) Gfx_BufferRelease(static_cast<GfxIndexBuffer*>(b.indexBuffer));
        b = MODEL3_GROUP_BUFFER{nullptr, nullptr, 0};
    }
    for (GfxTexture*& t : r->textures)
        if (t) Gfx_TextureRelease(t), t = nullptr;
}

// Empties the record after releasing what it holds, but does not delete it; that is left to the
// owner, as in Model3_AllRelease.
void Model3Render_Destruct(MODEL3_RENDER* r) {
    if (!r) return;
    Model3Render_Release(r);
    r->poses = {};
    r->groupBuffers = {};
    r->textures = {};
    r->textureInfos = {};
    r->snapshot = {};
}

// ---- checks ----
bool Model3_Validate(const Model3* m, char* reason, int reasonSize) {
    // Writes the message and returns false, so a check can fail in one statement. The numbers are
    // passed as long to match %ld, and a format that uses fewer simply ignores the rest. A null
    // reason gives the bare result.
    auto fail = [&](const char* fmt, long a, long b) {
        if (reason && reasonSize > 0) std::snprintf(reason, (size_t)reasonSize, fmt, a, b);
        return false;
    };
    if (!m) return fail("no record", 0, 0);
    // Negative counts are refused before the casts to size_t below, where -1 would become a huge
    // number. The counts are settled first because the later loops use them as limits.
    if (m->vertexCount < 0 || m->normalCount < 0 || m->colourCount < 0 || m->uvCount < 0 || m->polygonCount < 0)
        return fail("negative count", 0, 0);
    if ((size_t)m->vertexCount > m->positions.size() || (size_t)m->vertexCount > m->skin.size() ||
        (size_t)m->normalCount > m->normals.size() || (size_t)m->colourCount > m->colours.size() ||
        (size_t)m->uvCount > m->uvs.size())
        return fail("vertex arrays shorter than their counts", 0, 0);
    if ((size_t)m->polygonCount > m->polygons.size()) return fail("polygon list shorter than its count", 0, 0);
    // The fixed limit applies as well as the list size, because a motion has one track per group
    // and 256 of them.
    if (m->groupCount < 0 || (size_t)m->groupCount > m->groups.size() || m->groupCount > kModel3MaxGroups)
        return fail("group count %ld out of range", m->groupCount, 0);
    if (m->textureCount < 0 || (size_t)m->textureCount > m->textures.size() || m->textureCount > kModel3MaxTextures)
        return fail("texture count %ld out of range", m->textureCount, 0);
    if (m->boneCount < 0 || m->boneCount > kModel3Bones) return fail("bone count %ld out of range", m->boneCount, 0);
    if (m->motionCount < 0 || (size_t)m->motionCount > m->motions.size())
        return fail("motion count %ld out of range", m->motionCount, 0);
    // An index of 0 into an empty array reads the spare entry every array keeps.
    auto index_ok = [](int index, int count) { return index >= 0 && (index < count || index == 0); };
    for (int p = 0; p < m->polygonCount; ++p) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        // Checked before the corner loop, because a larger count would read past the four corners
        // a polygon stores.
        if (poly.cornerCount > 4) return fail("polygon %ld has %ld corners", p, poly.cornerCount);
        if (poly.group < 0 || poly.group >= std::max(m->groupCount, 1))
            return fail("polygon %ld names group %ld", p, poly.group);
        for (int c = 0; c < poly.cornerCount; ++c) {
            const MODEL3_CORNER& k = poly.corners[c];
            // Stricter than the other three indices: vertex 0 is refused when the model has no
            // vertices.
            if (k.vertex < 0 || k.vertex >= m->vertexCount) return fail("polygon %ld names vertex %ld", p, k.vertex);
            if (!index_ok(k.normal, m->normalCount)) return fail("polygon %ld names normal %ld", p, k.normal);
            if (!index_ok(k.colour, m->colourCount)) return fail("polygon %ld names colour %ld", p, k.colour);
            if (!index_ok(k.uv, m->uvCount)) return fail("polygon %ld names uv %ld", p, k.uv);
        }
    }
    for (int v = 0; v < m->vertexCount; ++v) {
        const MODEL3_VERTEX_SKIN& s = m->skin[(size_t)v];
        // Bindings are held to the fixed 128 bones, not to boneCount, so a vertex may name a bone
        // that is not live and still pass.
        if (s.bone1 >= kModel3Bones || s.bone2 >= kModel3Bones) return fail("vertex %ld names bone %ld", v, std::max(s.bone1, s.bone2));
    }
    // Texture 0 is accepted even when the model has no textures, which matches the value a default
    // group starts with.
    int textureLimit = std::max<int>(m->textureCount, 1);
    for (int g = 0; g < m->groupCount; ++g) {
        const MODEL3_GROUP& gr = m->groups[(size_t)g];
        if (gr.texture < 0 || gr.texture >= textureLimit) return fail("group %ld names texture %ld", g, gr.texture);
        // Bump and displacement numbers are held to the fixed limit of 256, so unlike the main
        // texture they may lie past textureCount.
        if (gr.bumpTexture < 0 || gr.bumpTexture >= kModel3MaxTextures) return fail("group %ld names bump texture %ld", g, gr.bumpTexture);
        if (gr.displacementTexture < 0 || gr.displacementTexture >= kModel3MaxTextures)
            return fail("group %ld names displacement texture %ld", g, gr.displacementTexture);
        const MODEL3_GEOMETRY& geo = gr.geometry;
        if (geo.vertexCount < 0 || geo.polygonCount < 0) return fail("group %ld geometry count negative", g, 0);
        // One vertexCount covers these five arrays, unlike the main model with its separate
        // counts. A group without a geometry copy has 0 here and passes.
        if (geo.vertexCount > 0 &&
            ((size_t)geo.vertexCount > geo.positions.size() || (size_t)geo.vertexCount > geo.normals.size() ||
             (size_t)geo.vertexCount > geo.colours.size() || (size_t)geo.vertexCount > geo.uvs.size() ||
             (size_t)geo.vertexCount > geo.skin.size()))
            return fail("group %ld geometry arrays shorter than their count", g, 0);
        if ((size_t)geo.polygonCount > geo.polygons.size()) return fail("group %ld geometry polygons short", g, 0);
        for (int p = 0; p < geo.polygonCount; ++p) {
            const MODEL3_POLYGON& poly = geo.polygons[(size_t)p];
            if (poly.cornerCount > 4) return fail("group %ld geometry polygon %ld corners", g, p);
            for (int c = 0; c < poly.cornerCount; ++c)
                if (poly.corners[c].vertex < 0 || poly.corners[c].vertex >= geo.vertexCount)
                    return fail("group %ld geometry polygon %ld names a missing vertex", g, p);
        }
        for (int v = 0; v < geo.vertexCount; ++v)
            if (geo.skin[(size_t)v].bone1 >= kModel3Bones || geo.skin[(size_t)v].bone2 >= kModel3Bones)
                return fail("group %ld geometry vertex %ld names a missing bone", g, v);
    }
    for (int b = 0; b < m->boneCount; ++b) {
        int p = m->bones[b].parent;
        // The root passes with parent 0, itself. This is a range check alone, so parents that form
        // a ring are not reported.
        if (p < 0 || p >= std::max(m->boneCount, 1)) return fail("bone %ld names parent %ld", b, p);
    }
    for (int i = 0; i < m->motionCount; ++i)
        for (int g = 0; g < kModel3MaxGroups; ++g) {
            // Looks at all 256 tracks of a live motion, whatever groupCount says, because a bad
            // count in a spare track would run past its 16 keys once that group came into use.
            int k = m->motions[(size_t)i].tracks[g].keyCount;
            if (k < 0 || k > kModel3GroupTrackKeys) return fail("motion %ld has a group track of %ld keys", i, k);
        }
    // Covers every stored key list of the live bones, including lists for motions past
    // motionCount.
    for (int b = 0; b < m->boneCount; ++b)
        for (const MODEL3_KEY_LIST& list : m->bones[b].keysPerMotion)
            if (list.keyCount < 0 || (size_t)list.keyCount > list.keys.size())
                return fail("bone %ld key list longer than its keys", b, list.keyCount);
    return true;
}
