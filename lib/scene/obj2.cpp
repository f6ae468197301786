// 2D objects (see obj2.h): the table with its deferred deletion, loading and saving through the ZQA
// reader and writer, textures, key search and interpolation, part matrices and drawing. Leans on the
// texture loader (texture_file.h), the 2D primitives (primitives.h), the maths of camera.h and the
// bounds-checked file helpers (binary_io.h).
#include "lib/core/trace.h"
#include "lib/scene/obj2.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "lib/core/binary_io.h"
#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/core/texture_file.h"
#include "lib/draw/primitives.h"
#include "lib/scene/animation.h"
#include "platform/gfx/fixed.h"
#include "platform/text/text.h"

namespace {

const char* const kZqaCannotOpen = "%s を開くことができませんでした。";
const char* const kZqaNotZqa = "%s は、ZQA形式ではありません。";
const char* const kZqaOld = "ZQA形式のバージョンが古いので\n読み込むことができません。\n\n%s";
const char* const kZqaNew = "ZQA形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n%s";
const char* const kZqaBroken = "ZQA形式のファイルが壊れているので\n読み込むことができません。\n\n%s";

// The shared pixel table of Obj2_TexturePixelsRead; never destroyed, as the library's teardown may run
// after this file's statics are gone.
std::vector<int32_t>& g_pixels = *new std::vector<int32_t>();

// A visible, unscaled, fully opaque white key at frame 0 using texture 0, with no offset and no
// turn. Scale has to be 1 here, because a zeroed key would collapse the part to nothing.
OBJ2_KEY DefaultKey() { return OBJ2_KEY{0, 1, 0, 0, 0, 1, 1, 0, 255, 255, 255, 255}; }

// The path is cut off if the finished text exceeds 1023 bytes, as snprintf bounds it and still
// terminates it. Each format passed in must contain exactly one %s.
void Message(const char* format, const char* path) {
    char text[1024];
    std::snprintf(text, sizeof text, format, path);
    ZQ.MessageShow(text);
}

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
// Colours come from the file as any int: the curve through them may overshoot what an int holds.
int IntOf(float v) {
    // The negated comparison also catches NaN, which compares false with everything; v != v then
    // turns it into 0, while real values at or below the int range become INT_MIN. Casting such
    // floats directly would be undefined behaviour.
    if (!(v > -2147483648.0f)) return v != v ? 0 : INT_MIN;
    if (v >= 2147483648.0f) return INT_MAX;
    return (int)v;
}

// Gives the part's key list for the object's current motion, or null when the motion index lies
// outside the table. The bound is the fixed table size, not the number of motions the object has,
// so an index without a motion record still finds its default list.
const OBJ2_KEYLIST* CurrentList(const Obj2* o, int part) {
    if (o->motion < 0 || o->motion >= kObj2Motions || !o->parts[part].keyTable) return nullptr;
    return &o->parts[part].keyTable[o->motion];
}

// Here the bound is the motion records actually present. A motion index without a record has
// length 0, which makes Obj2_AnimationStep hold the object at frame 0.
int CurrentFrameCount(const Obj2* o) {
    if (o->motion < 0 || o->motion >= (int)o->motions.size()) return 0;
    return o->motions[(size_t)o->motion].frameCount;
}

bool ValidId(int id) { return id >= 0 && id < (int)LibData.Obj2List.size(); }

}  // namespace

// ---- record ----
Obj2::Obj2() {
    version = kZqaVersion;
    folder[0] = 0;
    std::snprintf(fileName, sizeof fileName, "%s", "新規.ZQA");
    path[0] = 0;
    textureCount = 0;
    std::memset(textureNames, 0, sizeof textureNames);
    std::memset(pivotX, 0, sizeof pivotX);
    std::memset(pivotY, 0, sizeof pivotY);
    // Part 0 is the root, which Obj2_Draw skips, so a new object has one drawable part. The zeroed
    // parent array hangs every part directly under the root.
    partCount = 2;
    std::memset(parent, 0, sizeof parent);
    std::memset(firstChild, 0, sizeof firstChild);
    std::memset(nextSibling, 0, sizeof nextSibling);
    std::memset(partNames, 0, sizeof partNames);
    std::memset(accumulatedAngle, 0, sizeof accumulatedAngle);
    for (OBJ2_PART_STATE& p : parts) {
        p = OBJ2_PART_STATE{};
        p.scaleX = p.scaleY = 1;
        p.red = p.green = p.blue = p.alpha = 255;
        // Each part owns a heap table with one list per motion. With 33 parts, 100 motions and
        // room for 8 keys, a new object holds 3300 lists and 26400 keys, over a megabyte, so
        // creating one is not cheap.
        p.keyTable = new OBJ2_KEYLIST[kObj2Motions];
        for (int m = 0; m < kObj2Motions; ++m) {
            OBJ2_KEYLIST& l = p.keyTable[m];
            // Every list starts with one valid key, including those of motions that do not exist
            // yet. Switching to such a motion therefore shows the default pose and takes the
            // single-key path in the search and the interpolation.
            l.count = 1;
            l.capacity = kObj2KeyRoom;
            l.keys.assign(kObj2KeyRoom, OBJ2_KEY{});
            l.keys[0] = DefaultKey();
        }
    }
    OBJ2_MOTION m{};
    std::snprintf(m.name, sizeof m.name, "%s", "モーション名");
    m.frameCount = 60;
    m.loop = 1;
    m.nextMotion = -1;
    motions.assign(1, m);
    id = 0;
    inUse = 1;
    visible = 1;
    frame = 0;
    fraction = 0;
    motion = 0;
    x = y = 0;
    unusedSetting = 0;
}

// The key tables are raw owning pointers. Code that moves one between objects must swap it, as the
// loader does, so that each table is deleted exactly once.
Obj2::~Obj2() {
    for (OBJ2_PART_STATE& p : parts) delete[] p.keyTable;
}

// Grows only, and leaves count alone: the added keys are zeroed room, not keys in use. Size and
// capacity must change together, since the search limits itself by capacity. Growing may move the
// storage, so pointers into keys taken earlier become invalid.
void Obj2_KeyListReserve(OBJ2_KEYLIST* list, int count) {
    if (!list || count <= list->capacity) return;
    list->keys.resize((size_t)count, OBJ2_KEY{});
    list->capacity = count;
}

// ---- the table ----
namespace {

// Frees the texture records and releases the textures a render record holds. Slots that were never
// loaded are null, which is why Obj2_Create must zero the record.
void RenderFree(OBJ2_RENDER* r) {
    if (!r) return;
    for (int i = 0; i < kObj2Textures; ++i) {
        delete r->entries[i];
        if (r->textures[i]) Gfx_TextureRelease(r->textures[i]);
    }
    delete r;
}

}  // namespace

int Obj2_Create() {
    Obj2* o = new Obj2();
    OBJ2_RENDER* r = new OBJ2_RENDER();
    std::memset(r, 0, sizeof *r);
    for (int i = 0; i < kObj2Parts; ++i) {
        // Identity matrices make the record usable before the first Obj2_PartMatrices call, where
        // zeroed ones would map every point to the origin.
        Mat4_Identity(&r->final[i]);
        Mat4_Identity(&r->local[i]);
    }
    // The id is the index the object is about to take. Both vectors must grow together, because an
    // object and its render record are matched by index alone.
    o->id = (int)LibData.Obj2List.size();
    LibData.Obj2List.push_back(o);
    LibData.Obj2Render.push_back(r);
    return o->id;
}

Obj2* Obj2_Get(int id) { return ValidId(id) ? LibData.Obj2List[(size_t)id] : nullptr; }
OBJ2_RENDER* Obj2_RenderGet(int id) { return ValidId(id) ? LibData.Obj2Render[(size_t)id] : nullptr; }
int Obj2_Count() { return (int)LibData.Obj2List.size(); }

// Only sets the mark. The object, its id and pointers to it stay valid until Obj2_DeleteMarked
// runs, so releasing during a walk over the table does not shift anything.
void Obj2_Release(int id) {
    if (OBJ2_RENDER* r = Obj2_RenderGet(id)) r->deleteMark = 1;
}

void Obj2_ReleaseFirst8() {
    for (int i = 0; i < 8; ++i) Obj2_Release(i);
}

// Removes marked objects from both tables and closes the gaps. Ids held elsewhere are not adjusted
// here. With ids 0 to 4 and 1 and 2 marked, the old 3 ends as 1 and the old 4 as 2.
void Obj2_DeleteMarked() {
    auto& objs = LibData.Obj2List;
    auto& renders = LibData.Obj2Render;
    size_t i = 0;
    while (i < objs.size()) {
        if (!renders[i] || !renders[i]->deleteMark) {
            ++i;
            continue;
        }
        delete objs[i];
        objs.erase(objs.begin() + (long)i);
        // Everything behind the gap has moved down one place, so its stored id must follow to stay
        // equal to its index. The loop does not advance i after a removal, as the next object now
        // sits at the same index.
        for (size_t j = i; j < objs.size(); ++j)
            if (objs[j]) objs[j]->id -= 1;
        RenderFree(renders[i]);
        renders.erase(renders.begin() + (long)i);
    }
}

// Frees everything at once, ignoring delete marks. The shared pixel table is emptied and shrunk
// too, since its vector is never destroyed and would otherwise keep its memory.
void Obj2_FreeAll() {
    for (Obj2* o : LibData.Obj2List) delete o;
    for (OBJ2_RENDER* r : LibData.Obj2Render) RenderFree(r);
    LibData.Obj2List.clear();
    LibData.Obj2Render.clear();
    g_pixels.clear();
    g_pixels.shrink_to_fit();
}

// ---- setters ----
bool Obj2_PositionSet(Obj2* o, float x, float y) {
    if (!o) return false;
    o->x = x;
    o->y = y;
    return true;
}
bool Obj2_PositionSetInt(Obj2* o, int x, int y) { return Obj2_PositionSet(o, (float)x, (float)y); }
bool Obj2_VisibleSet(Obj2* o, int visible) {
    if (!o) return false;
    o->visible = visible != 0;
    return true;
}
// Stores the frame unchecked and leaves the parts' values as they are until the next
// Obj2_KeyUpdate. A frame out of range is brought back to 0 when Obj2_AnimationStep next gains a
// frame.
bool Obj2_FrameSet(Obj2* o, int frame) {
    if (!o) return false;
    o->frame = frame;
    return true;
}
bool Obj2_SettingSet(Obj2* o, int value) {
    if (!o) return false;
    o->unusedSetting = value;
    return true;
}

// ---- textures ----
namespace {

// Loads texture n of the object from `file`; `name` is what the object records as the texture's name.
void TextureLoadNamed(int id, int n, const char* file, const char* name) {
    Obj2* o = Obj2_Get(id);
    OBJ2_RENDER* r = Obj2_RenderGet(id);
    if (!o || !r || n < 0 || n >= kObj2Textures || !Shell.device) return;
    // The texture record is created once per slot and then reused, so a reload changes its
    // contents and not its address.
    if (!r->entries[n]) {
        r->entries[n] = new OBJ2_TEXTURE();
        std::memset(r->entries[n], 0, sizeof(OBJ2_TEXTURE));
    }
    // The object keeps the name that a save writes out, while the render record keeps the path
    // that was actually opened. The two differ when an object is loaded from a folder.
    Text_CopyUtf8(o->textureNames[n], sizeof o->textureNames[n], name ? name : "");
    Text_CopyUtf8(r->entries[n]->name, sizeof r->entries[n]->name, file ? file : "");
    GfxxImageInfo info{};
    int w = 0, h = 0;
    if (file && *file && TextureLoad(&r->textures[n], file, &info) && r->textures[n] &&
        Gfx_TextureDescGet(r->textures[n], 0, &w, &h, nullptr)) {
        r->entries[n]->width = w;
        r->entries[n]->height = h;
    } else {
        // On failure the slot ends with no texture but still has a record, sized 32 by 32. Size
        // queries and pivots then work with plausible numbers, and Obj2_Draw skips parts that use
        // the slot because the texture is null.
        if (r->textures[n]) {
            Gfx_TextureRelease(r->textures[n]);
            r->textures[n] = nullptr;
        }
        r->entries[n]->width = 32;
        r->entries[n]->height = 32;
    }
}

}  // namespace

void Obj2_TextureLoad(int id, int n, const char* path) { TextureLoadNamed(id, n, path, path); }

// Puts the pivot at the middle of the texture, rounded down: a 65 by 32 texture gets 32, 16. The
// texture must have been loaded into the slot first, as the size comes from its record.
void Obj2_TexturePivotReset(int id, int n) {
    Obj2* o = Obj2_Get(id);
    OBJ2_RENDER* r = Obj2_RenderGet(id);
    if (!o || n < 0 || n >= kObj2Textures || !r->entries[n]) return;
    o->pivotX[n] = (int)((float)r->entries[n]->width * 0.5f);
    o->pivotY[n] = (int)((float)r->entries[n]->height * 0.5f);
}

// Returns 0 for a bad id or a slot never loaded, but 32 for a slot whose file could not be loaded.
int Obj2_TextureWidthGet(int id, int n) {
    OBJ2_RENDER* r = Obj2_RenderGet(id);
    return r && n >= 0 && n < kObj2Textures && r->entries[n] ? r->entries[n]->width : 0;
}

int Obj2_TextureHeightGet(int id, int n) {
    OBJ2_RENDER* r = Obj2_RenderGet(id);
    return r && n >= 0 && n < kObj2Textures && r->entries[n] ? r->entries[n]->height : 0;
}

// The two maxima are taken separately and may come from different textures: 64 by 16 and 16 by 128
// give 64 by 128. Without any loaded slot both are 0.
void Obj2_TextureMaxSizeGet(int id, int* width, int* height) {
    int w = 0, h = 0;
    if (OBJ2_RENDER* r = Obj2_RenderGet(id))
        for (OBJ2_TEXTURE* e : r->entries)
            if (e) {
                if (e->width > w) w = e->width;
                if (e->height > h) h = e->height;
            }
    if (width) *width = w;
    if (height) *height = h;
}

// Copies a texture into the one shared pixel table, replacing what an earlier call left there. An
// early return keeps the old contents, so Obj2_TexturePixelGet may still answer for the previous
// texture.
void Obj2_TexturePixelsRead(int id, int n) {
    OBJ2_RENDER* r = Obj2_RenderGet(id);
    if (!r || n < 0 || n >= kObj2Textures || !r->entries[n] || !r->textures[n]) return;
    int width = r->entries[n]->width, height = r->entries[n]->height;
    int C = 0, R = 0, format = 0;
    if (width <= 0 || height <= 0 || !Gfx_TextureDescGet(r->textures[n], 0, &C, &R, &format) || C <= 0 || R <= 0)
        return;
    GfxLockedRect locked{};
    if (Gfx_TextureLock(r->textures[n], 0, &locked, nullptr, 0) != 0 || !locked.bits) return;
    g_pixels.assign((size_t)width * (size_t)height, 0);
    for (int row = 0; row < R; ++row) {
        const uint8_t* line = (const uint8_t*)locked.bits + (size_t)row * (size_t)locked.pitch;
        // Maps a surface row to a row of the table, in case the two heights differ: with height
        // 100 and 128 surface rows, row 64 lands in table row 50. Rows are stepped by the pitch,
        // which may be larger than the pixels of a row need.
        size_t base = (size_t)width * (size_t)(int)((float)height / (float)R * (float)row);
        for (int col = 0; col < C; ++col) {
            const uint8_t* p = line + (size_t)col * 4;
            size_t index = base + (size_t)(int)((float)width / (float)C * (float)col);
            if (index < g_pixels.size())
                g_pixels[index] = (int32_t)((uint32_t)p[3] << 24 | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2]);
        }
    }
    Gfx_TextureUnlock(r->textures[n], 0);
}

// The index is row times texture width plus column. An index outside the table reads as 0, the
// same value as a fully transparent black pixel.
int32_t Obj2_TexturePixelGet(int index) {
    if (index < 0 || (size_t)index >= g_pixels.size()) return 0;
    return g_pixels[(size_t)index];
}

// ---- keys ----
void Obj2_KeySearch(int id) {
    Obj2* o = Obj2_Get(id);
    if (!o || !o->inUse || o->partCount <= 0) return;
    int F = o->frame;
    int length = CurrentFrameCount(o);
    int parts = o->partCount > kObj2Parts ? kObj2Parts : o->partCount;
    for (int p = 0; p < parts; ++p) {
        OBJ2_PART_STATE& s = o->parts[p];
        const OBJ2_KEYLIST* l = CurrentList(o, p);
        int K = l ? l->count : 0;
        if (K > (l ? l->capacity : 0)) K = l->capacity;
        // With one key there is no interval to measure, and with none there is no key to read.
        if (K <= 1) {
            s.keyIndex = 0;
            s.fraction = 0;
            continue;
        }
        const OBJ2_KEY* k = l->keys.data();
        int c = 0;
        // The whole list is scanned, so when several keys share a frame the last of them wins.
        for (int i = 0; i < K; ++i)
            if (k[i].frame <= F) c = i;
        // Past the last key or before the first, the frame lies in the interval that wraps round
        // the end of the motion. With keys at 10 and 40 and length 60, the span is 20 + 10 = 30;
        // frame 50 gives 10/30 and frame 5 gives 25/30, both from the last key.
        if (c == K - 1 || F < k[0].frame) {
            float L = (float)k[K - 1].frame;
            float D = (float)length - L;
            float span = D + (float)k[0].frame;
            s.keyIndex = K - 1;
            // The span is 0 when the last key sits at the motion's length and the first at frame
            // 0, which would divide by zero.
            if (span == 0) s.fraction = 0;
            else if (F >= k[0].frame) s.fraction = ((float)F - L) / span;
            else s.fraction = (D + (float)F) / span;
        } else {
            s.keyIndex = c;
            int d = k[c + 1].frame - k[c].frame;
            s.fraction = d == 0 ? 0.0f : (float)(F - k[c].frame) / (float)d;
        }
    }
}

// Writes the part's values for a position t between key c and the next. The curve needs two keys
// on either side of the interval, and these are taken cyclically so that a motion closes smoothly.
void Obj2_KeyInterpolate(int id, int part, int c, float t) {
    Obj2* o = Obj2_Get(id);
    if (!o || part < 0 || part >= kObj2Parts) return;
    OBJ2_PART_STATE& s = o->parts[part];
    const OBJ2_KEYLIST* l = CurrentList(o, part);
    int K = l ? l->count : 0;
    if (l && K > l->capacity) K = l->capacity;
    // A part without keys, for example under an invalid motion index, is hidden and given neutral
    // values, so the matrices can still be built from it.
    if (K <= 0) {
        s.shown = 0;
        s.x = s.y = s.angle = 0;
        s.scaleX = s.scaleY = 1;
        s.texture = 0;
        s.red = s.green = s.blue = s.alpha = 255;
        return;
    }
    // An index kept from a longer list or another motion may be out of range here; it falls back
    // to the first key.
    if (c < 0 || c >= K) c = 0;
    const OBJ2_KEY* k = l->keys.data();
    if (K == 1) {
        const OBJ2_KEY& a = k[0];
        s.shown = a.shown, s.x = a.x, s.y = a.y, s.angle = a.angle, s.scaleX = a.scaleX, s.scaleY = a.scaleY;
        s.texture = a.texture, s.red = a.red, s.green = a.green, s.blue = a.blue, s.alpha = a.alpha;
        return;
    }
    // Neighbours wrap at both ends. With 3 keys and c = 2, the four are 1, 2, 0, 1; with 2 keys
    // and c = 0, they are 1, 0, 1, 0.
    int prev = c == 0 ? K - 1 : c - 1;
    int next = c + 1 == K ? 0 : c + 1;
    int after = next + 1 == K ? 0 : next + 1;
    const OBJ2_KEY &a = k[prev], &b = k[c], &n = k[next], &m = k[after];
    s.x = CatmullRomInterpolate(a.x, b.x, n.x, m.x, t);
    s.y = CatmullRomInterpolate(a.y, b.y, n.y, m.y, t);
    s.angle = CatmullRomInterpolate(a.angle, b.angle, n.angle, m.angle, t);
    s.scaleX = CatmullRomInterpolate(a.scaleX, b.scaleX, n.scaleX, m.scaleX, t);
    s.scaleY = CatmullRomInterpolate(a.scaleY, b.scaleY, n.scaleY, m.scaleY, t);
    s.red = IntOf(CatmullRomInterpolate((float)a.red, (float)b.red, (float)n.red, (float)m.red, t));
    s.green = IntOf(CatmullRomInterpolate((float)a.green, (float)b.green, (float)n.green, (float)m.green, t));
    s.blue = IntOf(CatmullRomInterpolate((float)a.blue, (float)b.blue, (float)n.blue, (float)m.blue, t));
    // The curve can swing beyond its keys, so alpha is limited at once. Red, green and blue keep
    // their overshoot here and are clamped in Obj2_Draw.
    s.alpha = Clamp255(IntOf(CatmullRomInterpolate((float)a.alpha, (float)b.alpha, (float)n.alpha, (float)m.alpha, t)));
    // Visibility and texture are switches, so they hold the current key's value until the next key
    // is reached.
    s.shown = b.shown;
    s.texture = b.texture;
}

// Search must come before interpolation, which reads the keyIndex and fraction the search stored.
// The object is addressed by id, so it has to be the one in the table.
void Obj2_KeyUpdate(Obj2* o) {
    if (!o) return;
    Obj2_KeySearch(o->id);
    int parts = o->partCount > kObj2Parts ? kObj2Parts : o->partCount;
    for (int p = 0; p < parts; ++p) Obj2_KeyInterpolate(o->id, p, o->parts[p].keyIndex, o->parts[p].fraction);
}

void Obj2_AllKeyUpdate() {
    for (Obj2* o : LibData.Obj2List)
        if (o && o->inUse) Obj2_KeyUpdate(o);
}

void Obj2_KeyUpdateAll() { Obj2_AllKeyUpdate(); }

// Advances the clocks only; the parts' values follow at the next key update. The callback also
// wraps the frame to 0 once it reaches the motion's length, so a 60-frame motion rests on frames 0
// to 59.
void Obj2_AnimationStep() {
    for (int id = 0; id < Obj2_Count(); ++id) {
        Obj2* o = Obj2_Get(id);
        if (!o || !o->inUse) continue;
        Anim_ClockAdvance(&o->frame, &o->fraction, [o, id] {
            Obj2_KeySearch(id);
            if (o->frame < 0) o->frame = 0;
            if (o->frame >= CurrentFrameCount(o)) o->frame = 0;
        });
    }
}

// ---- matrices and drawing ----
void Obj2_PartMatrices(int id) {
    Obj2* o = Obj2_Get(id);
    OBJ2_RENDER* r = Obj2_RenderGet(id);
    if (!o) return;
    int parts = o->partCount < 0 ? 0 : o->partCount > kObj2Parts ? kObj2Parts : o->partCount;
    // A parent index outside the table counts as the root, so the lookups below cannot leave the
    // arrays.
    auto parentOf = [o](int i) {
        int p = o->parent[i];
        return p >= 0 && p < kObj2Parts ? p : 0;
    };
    // The root's own angle only: accumulating it into itself at every build would make it grow without end.
    for (int i = 0; i < parts; ++i)
        o->accumulatedAngle[i] = (i == 0 ? 0.0f : o->accumulatedAngle[parentOf(i)]) + o->parts[i].angle;
    // Until texture slot 0 has a record, every part gets an identity matrix. The root always does,
    // so its own keys move nothing.
    bool textured = r->entries[0] != nullptr;
    for (int i = 0; i < parts; ++i) {
        const OBJ2_PART_STATE& s = o->parts[i];
        if (i > 0 && textured) {
            Vec3 pos{s.x, s.y, 0}, scale{s.scaleX, s.scaleY, 0};
            Matrix_World(&r->local[i], &pos, 0, 0, -s.angle, &scale);
        } else {
            Vec3 pos{0, 0, 0}, scale{1, 1, 1};
            Matrix_World(&r->local[i], &pos, 0, 0, 0, &scale);
        }
    }
    // Child first up to the ancestor below the root; the walk is bounded so a cycle of parents ends.
    for (int i = 0; i < parts; ++i) {
        Mat4 m = r->local[i];
        int j = parentOf(i);
        // For part 3 under 2 under 1, this gives local 3 times local 2 times local 1 and stops at
        // the root, whose identity matrix adds nothing.
        for (int depth = 0; j != 0 && depth < kObj2Parts; ++depth) {
            Matrix_Multiply(&m, &m, &r->local[j]);
            j = parentOf(j);
        }
        r->final[i] = m;
    }
}

void Obj2_Draw(Obj2* o) {
    if (!o || !o->visible) return;
    int id = o->id;
    OBJ2_RENDER* r = Obj2_RenderGet(id);
    // The matrices and textures are found by id, so an object that is not the table's entry for
    // its id is refused rather than drawn with another's data.
    if (!r || Obj2_Get(id) != o) return;
    Obj2_PartMatrices(id);
    if (o->partCount < 2) return;
    int parts = o->partCount > kObj2Parts ? kObj2Parts : o->partCount;
    for (int i = 1; i < parts; ++i) {
        const OBJ2_PART_STATE& s = o->parts[i];
        int t = s.texture;
        if (!s.shown || t < 0 || t >= kObj2Textures || !r->entries[t] || !r->textures[t]) continue;
        float w = (float)r->entries[t]->width, h = (float)r->entries[t]->height;
        float px = (float)o->pivotX[t], py = (float)o->pivotY[t];
        // The corners are laid out with the pivot at the origin, so turning and scaling happen
        // around it. A 64 by 32 texture with pivot 32, 16 spans -32, -16 to 32, 16.
        const Vec3 local[4] = {{-px, -py, 0}, {w - px, -py, 0}, {w - px, h - py, 0}, {-px, h - py, 0}};
        Vec3 c[4];
        for (int k = 0; k < 4; ++k) {
            Vec3_Transform(&c[k], &local[k], &r->final[i]);
            // The object's position is added after the matrix, so it shifts the whole puppet and
            // is not turned or scaled by any part.
            c[k].x += o->x;
            c[k].y += o->y;
            r->corners[i][k][0] = (int)c[k].x;
            r->corners[i][k][1] = (int)c[k].y;
        }
        int cr = Clamp255(s.red), cg = Clamp255(s.green), cb = Clamp255(s.blue), ca = Clamp255(s.alpha);
        if (Shell.device) Gfx_TextureSet(Shell.device, 0, r->textures[t]);
        // The texture coordinates stop 1% short of each edge, which trims a thin border from the
        // image.
        Quad2D_Draw(c[0].x, c[0].y, cr, cg, cb, ca, 0.01f, 0.01f, c[1].x, c[1].y, cr, cg, cb, ca, 0.99f, 0.01f,
                    c[2].x, c[2].y, cr, cg, cb, ca, 0.99f, 0.99f, c[3].x, c[3].y, cr, cg, cb, ca, 0.01f, 0.99f);
        Vec3 origin{0, 0, 0}, pivot;
        Vec3_Transform(&pivot, &origin, &r->final[i]);
        r->pivots[i][0] = (int)pivot.x;
        r->pivots[i][1] = (int)pivot.y;
    }
    // Unbinds the last part's texture so that it does not carry over into whatever is drawn next.
    if (Shell.device) Gfx_TextureSet(Shell.device, 0, nullptr);
}

void Obj2_DrawAll() {
    for (int id = 0; id < Obj2_Count(); ++id) Obj2_Draw(Obj2_Get(id));
}

// ---- load and save ----
static int Obj2_LoadUntraced(const char* folder, const char* file) {
    int id = Obj2_Create();
    Obj2* o = Obj2_Get(id);
    Text_CopyUtf8(o->folder, sizeof o->folder, folder ? folder : "");
    Text_CopyUtf8(o->fileName, sizeof o->fileName, file ? file : "");
    std::snprintf(o->path, sizeof o->path, "%s\\%s", o->folder, o->fileName);
    // A bare name (no folder) is opened relative to the current folder rather than from the root.
    const char* openPath = o->folder[0] ? o->path : o->fileName;
    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(openPath, &bytes)) {
        ZQ.LogPrint(kZqaCannotOpen, o->path);
        return -1;
    }
    if (bytes.size() < 3 || std::memcmp(bytes.data(), "ZQA", 3) != 0) {
        Message(kZqaNotZqa, o->path);
        return -1;
    }
    if (bytes.size() < 7) {
        Message(kZqaBroken, o->path);
        return -1;
    }
    // The version follows directly after the three letters, at offset 3 to 6, which is why at
    // least 7 bytes are required above.
    int version = (int)Bin_LoadU32(bytes.data() + 3);
    if (version < 2003000) {
        Message(kZqaOld, o->path);
        return -1;
    }
    if (version > kZqaVersion) {
        Message(kZqaNew, o->path);
        return -1;
    }
    if (version == 2003000 || version == 2004000 || version == 2004050) {
        // Read into a fresh record first: a broken file leaves the created object at its defaults.
        Obj2* read = new Obj2();
        const char* reason = nullptr;
        if (!ZQA_Read(read, version, bytes.data(), bytes.size(), &reason)) {
            ZQ.LogPrint("ZQA: cannot read \"%s\": %s", o->path, reason ? reason : "");
            delete read;
            Message(kZqaBroken, o->path);
            return -1;
        }
        // Swap the read contents into the table's record, keeping its identity fields.
        o->version = read->version;
        o->textureCount = read->textureCount;
        std::memcpy(o->textureNames, read->textureNames, sizeof o->textureNames);
        std::memcpy(o->pivotX, read->pivotX, sizeof o->pivotX);
        std::memcpy(o->pivotY, read->pivotY, sizeof o->pivotY);
        o->partCount = read->partCount;
        std::memcpy(o->parent, read->parent, sizeof o->parent);
        std::memcpy(o->partNames, read->partNames, sizeof o->partNames);
        // Swapping hands the file's keys to the table's object and its default keys to the
        // temporary one, whose destructor frees them. Copying the pointers would leave both
        // objects owning the same tables.
        for (int p = 0; p < kObj2Parts; ++p) std::swap(o->parts[p].keyTable, read->parts[p].keyTable);
        o->motions.swap(read->motions);
        delete read;
    }
    for (int i = 0; i < o->textureCount && i < kObj2Textures; ++i) {
        char joined[768];
        if (o->folder[0]) std::snprintf(joined, sizeof joined, "%s\\%s", o->folder, o->textureNames[i]);
        else std::snprintf(joined, sizeof joined, "%s", o->textureNames[i]);
        char name[256];
        std::snprintf(name, sizeof name, "%s", o->textureNames[i]);
        // The object keeps the name as the file has it (relative), so a save writes it back unchanged.
        TextureLoadNamed(id, i, joined, name);
    }
    // For these versions the pivots are set to the texture centres. This has to follow the texture
    // loading, since the sizes are only known then.
    if (version <= 2004000)
        for (int i = 0; i < o->textureCount && i < kObj2Textures; ++i) Obj2_TexturePivotReset(id, i);
    ZQ.FrameTimeReset();
    return id;
}

int Obj2_Load(const char* folder, const char* file) {
    int id = Obj2_LoadUntraced(folder, file);
    if (Obj2* o = id >= 0 ? Obj2_Get(id) : nullptr)
        Trace_Line("load 2D object \"%s\\%s\" id %d parts %d textures %d", folder ? folder : "", file ? file : "", id,
                   o->partCount, o->textureCount);
    return id;
}

// Stamps the current version on the object itself before writing, so an object read from an older
// file counts as current from then on. Returns 1 on success, 0 on failure.
static int Obj2_SaveUntraced(Obj2* o, const char* path) {
    if (!o || !path || !*path) return 0;
    o->version = kZqaVersion;
    std::vector<uint8_t> bytes;
    if (!ZQA_Write(o, &bytes)) return 0;
    return Bin_FileWriteAtomic(path, bytes.data(), bytes.size()) ? 1 : 0;
}

int Obj2_Save(Obj2* o, const char* path) {
    int ok = Obj2_SaveUntraced(o, path);
    if (ok) Trace_Line("save 2D object \"%s\" parts %d textures %d", path, o->partCount, o->textureCount);
    return ok;
}
