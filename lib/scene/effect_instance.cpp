// Effect instances: creation, the per-update clock (looping, waiting for the instance's particles,
// removal), the key search and the Catmull-Rom interpolation of a part's values, and the renderer's two
// effect drawers (model parts onto character objects, image and 2D-object parts on the 2D overlay).
// Leans on the effect pool (effect.h), the particle list (an instance stays while its particles live),
// character objects, the model table, 2D objects, the image pool and the renderer's blend states.
#include "lib/scene/effect_instance.h"

#include <cmath>

#include "lib/core/camera.h"
#include "lib/core/image_pool.h"
#include "lib/draw/image_draw.h"
#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/model/model3.h"
#include "lib/draw/blend.h"
#include "lib/scene/chara.h"
#include "lib/scene/effect.h"
#include "lib/scene/obj2.h"
#include "lib/scene/particle.h"

// ---- internal helpers ----
namespace {

// Scans the whole particle list; entries that are no longer alive don't count, so they cannot hold
// a finished instance back.
bool ParticleOwnedBy(int instance) {
    const PARTICLE_LIST& list = LibData.Particles;
    for (const PARTICLE& p : list.items)
        if (p.alive && p.instance == instance) return true;
    return false;
}

// The key in force of part j of an instance, null when the instance has no state for it.
const EFFECT_KEY* KeyInForce(const EFFECT_INSTANCE* inst, const EFFECT_DATA* e, int j) {
    // The states are sized by Effect_InstancePartsInit, so a part added to the effect after that
    // has none.
    if ((size_t)j >= inst->parts.size()) return nullptr;
    return Effect_KeyGet(e, j, inst->parts[(size_t)j].key);
}

// False before key 0's frame, where the table holds -1, and past the end of the table. An instance
// that has run out but waits for its particles is in the second case, so its parts are no longer
// drawn.
bool FrameShown(const EFFECT_PARTS& part, int frame) {
    return frame >= 0 && (size_t)frame < part.frameTable.size() && part.frameTable[(size_t)frame] >= 0;
}

// The studio shows the game screen centred in its window.
void GameScreenShift(int* x, int* y) {
    // EditMode indexes ModeScreenSettings below, so a value outside the table leaves the position
    // unshifted.
    if (!ZQ.StudioFlag || ZQ.EditMode < 0 || ZQ.EditMode >= kEditModeCount) return;
    // Half the spare space goes on each side: a 1920 wide window around a 1280 wide game screen
    // moves x by 320.
    const MODE_SCREEN& s = ModeScreenSettings[ZQ.EditMode];
    *x += (int)((Shell.windowWidth - s.gameWidth) * 0.5f);
    *y += (int)((Shell.windowHeight - s.gameHeight) * 0.5f);
}

}  // namespace

// ---- public functions ----
int Effect_InstanceCreate(int mode) {
    // The result is a position in the list, which changes when an earlier instance is removed;
    // keep an Effect_InstanceHandle to find the instance later. The push can also move the list,
    // so pointers from Effect_InstanceGet must be fetched again.
    EFFECT_INSTANCE inst{};
    inst.active = 1;
    inst.mode = mode;
    inst.generation = PoolGeneration_Next();
    LibData.EffectInstances.push_back(std::move(inst));
    return (int)LibData.EffectInstances.size() - 1;
}

// The instance's effect index must be set before this call, since the part count and kinds come
// from that record. Each model part gets a character object of its own here, which
// Effect_ModelPlace then moves. Without a record only the clock is rewound.
void Effect_InstancePartsInit(int index) {
    EFFECT_INSTANCE* inst = Effect_InstanceGet(index);
    if (!inst) return;
    EFFECT_DATA* e = Effect_DataGet(inst->effect);
    if (e) {
        size_t old = inst->parts.size();
        inst->parts.resize(e->parts.size());
        // Only the states added by the resize are initialised; those already there keep their
        // values.
        for (size_t j = old; j < inst->parts.size(); ++j) inst->parts[j] = EFFECT_PART_STATE{0, 0, 0, 0, -1};
        for (size_t j = 0; j < e->parts.size(); ++j) {
            EFFECT_PARTS& part = e->parts[j];
            if (part.kind != EFFECT_KIND_MODEL) continue;
            // The model of key 0 decides the part's handle. It is stored in the effect's part, so
            // all instances of the effect share it; an index outside the model list gives -1.
            int m = part.keys[0].model;
            part.handle = m >= 0 && (size_t)m < e->models.size() ? e->models[(size_t)m].handle : -1;
            int id = Chara_Create();
            // Fetched again so that the write below does not go through a pointer taken before
            // Chara_Create.
            inst = Effect_InstanceGet(index);
            inst->parts[j].chara = id;
            if (CHARA_OBJECT* c = Chara_Get(id)) c->ownFrameFlag = 1;
        }
    }
    inst->frame = 0;
    inst->fraction = 0;
}

EFFECT_INSTANCE* Effect_InstanceGet(int index) {
    if (index < 0 || (size_t)index >= LibData.EffectInstances.size()) return nullptr;
    return &LibData.EffectInstances[(size_t)index];
}

POOL_HANDLE Effect_InstanceHandle(int index) {
    const EFFECT_INSTANCE* inst = Effect_InstanceGet(index);
    return inst && inst->active && inst->generation ? POOL_HANDLE{index, inst->generation} : kPoolHandleNone;
}

// The generation identifies the instance and the index is only where to start. A handle made at
// index 5 finds its instance at 4 once instance 2 has been removed. The slot itself is tried
// first, which settles the common case without a search.
int Effect_InstanceFind(POOL_HANDLE h) {
    if (PoolHandle_IsNone(h)) return -1;
    const auto& list = LibData.EffectInstances;
    if ((size_t)h.index < list.size() && list[(size_t)h.index].generation == h.generation) return h.index;
    // Removals move later instances down: look for it below where it was.
    for (size_t i = 0; i < list.size() && i < (size_t)h.index; ++i)
        if (list[i].generation == h.generation) return (int)i;
    return -1;
}

// A failed search gives -1, which Effect_InstanceGet turns into null.
EFFECT_INSTANCE* Effect_InstanceResolve(POOL_HANDLE h) { return Effect_InstanceGet(Effect_InstanceFind(h)); }

int Effect_InstanceActiveCount() {
    int n = 0;
    for (const EFFECT_INSTANCE& inst : LibData.EffectInstances) n += inst.active ? 1 : 0;
    return n;
}

int Effect_InstanceCount() { return (int)LibData.EffectInstances.size(); }

// Leaves the entry in the list, so the other indices don't move; the zero generation stops handles
// from finding it. Effect_InstanceRemove is what takes the entry out.
void Effect_InstanceClear(EFFECT_INSTANCE* instance) {
    if (!instance) return;
    instance->active = 0;
    instance->generation = 0;
    std::vector<EFFECT_PART_STATE>().swap(instance->parts);
}

void Effect_InstanceClearAll() {
    for (EFFECT_INSTANCE& inst : LibData.EffectInstances) Effect_InstanceClear(&inst);
    std::vector<EFFECT_INSTANCE>().swap(LibData.EffectInstances);
}

// Particles name their instance by index, so they go together with the list those indices refer
// to.
void EffectInstance_FreeAll() {
    Effect_InstanceClearAll();
    ParticleList_Free();
}

// Erasing shifts every later instance down by one, so the particles' instance indices have to be
// corrected in the same call.
void Effect_InstanceRemove(int index) {
    auto& list = LibData.EffectInstances;
    if (index < 0 || (size_t)index >= list.size()) return;
    for (PARTICLE& p : LibData.Particles.items) {
        // When instance 2 is removed, a particle of instance 5 now belongs to 4, and one of
        // instance 1 is left alone.
        if (p.instance > index) --p.instance;
        // Particles of the removed instance would otherwise follow the next one: they fly on untied.
        else if (p.instance == index) p.instance = -1;
    }
    Effect_InstanceClear(&list[(size_t)index]);
    list.erase(list.begin() + index);
}

// Moves each instance's clock on by step frames and decides whether it runs on, loops, waits or
// goes. The index advances only for an instance that stays, and the count is read afresh on each
// turn because a removal shortens the list.
void Effect_InstanceAdvance(float step) {
    for (int i = 0; i < Effect_InstanceCount();) {
        EFFECT_INSTANCE* inst = Effect_InstanceGet(i);
        const EFFECT_DATA* e = Effect_DataGet(inst->effect);
        // An instance whose effect index names no record is kept, with its clock standing still.
        if (!e) {
            ++i;
            continue;
        }
        inst->fraction += step;
        // Whole frames are taken out and the rest is carried over: a step of 0.5 gives one frame
        // every second call, and 2.5 from zero gives two frames with 0.5 left.
        while (inst->fraction >= 1.0f) {
            inst->fraction -= 1.0f;
            inst->frame += 1;
        }
        if (inst->frame < e->frames) {
            ++i;
        } else if (e->loop) {
            // Subtracting the length instead of going back to 0 keeps the overshoot: frame 61 of a
            // 60 frame effect becomes frame 1.
            inst->frame -= e->frames;
            ++i;
        } else if (ParticleOwnedBy(i)) {
            // The clock goes on counting while the instance waits, so its frame can lie well past
            // the end of the effect.
            ++i;
        } else {
            // No increment here: the next instance has moved into slot i and would be skipped.
            Effect_InstanceRemove(i);
        }
    }
}

// Finds, for each part, the pair of keys around the current frame and how far the frame lies
// between them. With keys at 0 and 30, frame 10 gives key 0, next key 1 and a blend of about 0.33.
// The drawers call it before they read the part states.
void Effect_InstanceKeySearch(EFFECT_INSTANCE* inst) {
    if (!inst) return;
    const EFFECT_DATA* e = Effect_DataGet(inst->effect);
    if (!e) return;
    size_t count = e->parts.size() < inst->parts.size() ? e->parts.size() : inst->parts.size();
    for (size_t j = 0; j < count; ++j) {
        const EFFECT_PARTS& part = e->parts[j];
        EFFECT_PART_STATE& s = inst->parts[j];
        // Keeps the count within 1 to kEffectKeyMax, so that n - 1 is a valid index into the key
        // array whatever keyCount holds.
        int n = part.keyCount < 1 ? 1 : part.keyCount > kEffectKeyMax ? kEffectKeyMax : part.keyCount;
        int f = inst->frame;
        // The last key is the fallback, and holds its values for every frame from its own on. A
        // frame before key 0 lands here too, but its entry in the frame table is -1, so FrameShown
        // keeps the part from being drawn.
        s.key = s.nextKey = n - 1;
        // The first pair whose span contains the frame wins, with the start included and the end
        // excluded. The keys are expected in rising frame order; two on the same frame form an
        // empty span that never matches.
        for (int k = 0; k + 1 < n; ++k)
            if (part.keys[k].frame <= f && f < part.keys[k + 1].frame) {
                s.key = k;
                s.nextKey = k + 1;
                break;
            }
        int f0 = part.keys[s.key].frame, f1 = part.keys[s.nextKey].frame;
        // Both frames are equal when the last key is held, and the division would be by zero.
        s.blend = f1 == f0 ? 0.0f : (float)(f - f0) / (float)(f1 - f0);
    }
}

// The result goes into the part's current values, which are shared by every instance of the
// effect. The drawers therefore call this for one instance and use the values before they move on
// to the next.
void Effect_PartInterpolate(int effect, int part, int key, float t) {
    EFFECT_PARTS* p = Effect_PartGet(Effect_DataGet(effect), part);
    if (!p) return;
    int n = p->keyCount < 1 ? 1 : p->keyCount > kEffectKeyMax ? kEffectKeyMax : p->keyCount;
    if (key < 0) key = 0;
    if (key > n - 1) key = n - 1;
    const EFFECT_KEY* k[4];
    // The curve needs a point on each side of the pair, and at the ends the outermost key is
    // repeated. With three keys, key 0 uses keys 0, 0, 1, 2 and key 2 uses 1, 2, 2, 2.
    int k2 = key + 1 < n - 1 ? key + 1 : n - 1;
    k[0] = &p->keys[key - 1 > 0 ? key - 1 : 0];
    k[1] = &p->keys[key];
    k[2] = &p->keys[k2];
    k[3] = &p->keys[k2 + 1 < n - 1 ? k2 + 1 : n - 1];
    auto cr = [&](auto value) {
        return CatmullRomInterpolate(value(k[0]), value(k[1]), value(k[2]), value(k[3]), t);
    };
    for (int i = 0; i < 3; ++i) {
        // The offset is added to all four points, which moves the whole curve without changing its
        // shape.
        p->current.position[i] = cr([&](const EFFECT_KEY* q) { return q->position[i] + p->offset[i]; });
        p->current.angle[i] = cr([&](const EFFECT_KEY* q) { return q->angle[i]; });
        p->current.scale[i] = cr([&](const EFFECT_KEY* q) { return q->scale[i]; });
    }
    for (int i = 0; i < 4; ++i) p->current.colour[i] = cr([&](const EFFECT_KEY* q) { return q->colour[i]; });
}

// Carries each instance's interpolated values over to the character objects of its parts. The key
// search runs first, because the key in force and the blend read below come from it. Only
// billboard and model parts are placed.
void Effect_ModelPlace() {
    for (int i = 0; i < Effect_InstanceCount(); ++i) {
        EFFECT_INSTANCE* inst = Effect_InstanceGet(i);
        Effect_InstanceKeySearch(inst);
        EFFECT_DATA* e = Effect_DataGet(inst->effect);
        if (!e) continue;
        for (size_t j = 0; j < e->parts.size() && j < inst->parts.size(); ++j) {
            EFFECT_PARTS& part = e->parts[j];
            if (part.kind == EFFECT_KIND_PARTICLE) continue;
            Model3* m = Model3_Get(part.handle);
            // Hidden first and shown again only on reaching the model branch below, so a part
            // whose key is disabled or whose frame is not shown leaves its model hidden.
            if (part.kind == EFFECT_KIND_MODEL && m) m->visible = 0;
            const EFFECT_PART_STATE& s = inst->parts[j];
            const EFFECT_KEY* key = KeyInForce(inst, e, (int)j);
            if (!key || !key->enabled || !FrameShown(part, inst->frame)) continue;
            Effect_PartInterpolate(inst->effect, (int)j, s.key, s.blend);
            // Parts without an object of their own have nothing to place (never someone else's object).
            CHARA_OBJECT* c = s.chara >= 0 ? Chara_Get(s.chara) : nullptr;
            if (!m || !c) continue;
            const EFFECT_PART_CURRENT& cur = part.current;
            // The model comes from the key in force, not from key 0, so a part can change models
            // as it plays. An index outside the list leaves the object's present model in place.
            int modelIndex = key->model;
            bool haveModel = modelIndex >= 0 && (size_t)modelIndex < e->models.size();
            if (part.kind == EFFECT_KIND_BILLBOARD) {
                Vec3 pos = {cur.position[0], cur.position[1], cur.position[2]};
                // In the studio a billboard stays at the part's own position; elsewhere the
                // instance's position is added. Model parts below add it in both cases.
                if (!ZQ.StudioFlag) {
                    pos.x += inst->position[0];
                    pos.y += inst->position[1];
                    pos.z += inst->position[2];
                }
                Chara_PositionSet(c, pos);
                Chara_RotationSet(c, {cur.angle[0], cur.angle[1], cur.angle[2]});
                Chara_ScaleSet(c, {cur.scale[0], cur.scale[1], cur.scale[2]});
                if (haveModel) {
                    c->model = e->models[(size_t)modelIndex].handle;
                    m->placedByEffect = 1;
                }
            } else if (part.kind == EFFECT_KIND_MODEL) {
                m->visible = 1;
                Chara_PositionSet(c, {inst->position[0] + cur.position[0], inst->position[1] + cur.position[1],
                                      inst->position[2] + cur.position[2]});
                Chara_RotationSet(c, {inst->rotation[0] + cur.angle[0], inst->rotation[1] + cur.angle[1],
                                      inst->rotation[2] + cur.angle[2]});
                Chara_ScaleSet(c, {cur.scale[0], cur.scale[1], cur.scale[2]});
                Chara_MatrixUpdate(s.chara);
                if (haveModel) {
                    c->model = e->models[(size_t)modelIndex].handle;
                    // A model part takes the flag from its key, whereas a billboard part sets it
                    // to 1 regardless.
                    m->placedByEffect = key->billboard;
                }
            }
        }
    }
}

// Draws the image and 2D-object parts of each instance, in list order and then part order, so
// later ones land on top. The part's values are interpolated just before use because all instances
// of an effect share them.
void Effect_Draw2D() {
    for (int i = 0; i < Effect_InstanceCount(); ++i) {
        EFFECT_INSTANCE* inst = Effect_InstanceGet(i);
        Effect_InstanceKeySearch(inst);
        EFFECT_DATA* e = Effect_DataGet(inst->effect);
        if (!e) continue;
        for (size_t j = 0; j < e->parts.size() && j < inst->parts.size(); ++j) {
            EFFECT_PARTS& part = e->parts[j];
            if (part.kind != EFFECT_KIND_IMAGE && part.kind != EFFECT_KIND_OBJ2) continue;
            const EFFECT_PART_STATE& s = inst->parts[j];
            const EFFECT_KEY* key = KeyInForce(inst, e, (int)j);
            if (!key || !key->enabled) continue;
            // The object is shown only by its effect, never by the 2D objects' own pass.
            Obj2* obj = part.kind == EFFECT_KIND_OBJ2 ? Obj2_Get(part.handle) : nullptr;
            if (obj) obj->visible = 0;
            if (!FrameShown(part, inst->frame)) continue;
            Effect_PartInterpolate(inst->effect, (int)j, s.key, s.blend);
            const EFFECT_PART_CURRENT& cur = part.current;
            if (part.kind == EFFECT_KIND_OBJ2) {
                if (!obj) continue;
                // The object runs on frames counted from the part's key 0: with that key at 10,
                // instance frame 25 gives object frame 15. The FrameShown test above has already
                // ruled out an index beyond the table and an entry of -1.
                obj->frame = part.frameTable[(size_t)inst->frame];
                Obj2_KeySearch(part.handle);
                int x, y;
                // In world mode the instance's position is projected to the screen and only the
                // part's fixed offset is added; the interpolated position is not used. Otherwise
                // the interpolated position, which already includes that offset, is added to the
                // instance's position as screen coordinates, and the studio shift applies.
                if (inst->mode == EFFECT_MODE_WORLD) {
                    Vec3 screen = ZQ.WorldTo2D(inst->position[0], inst->position[1], inst->position[2]);
                    x = Effect_Trunc(part.offset[0] + screen.x) - 32;
                    y = Effect_Trunc(part.offset[1] + screen.y) - 32;
                } else {
                    x = Effect_Trunc(cur.position[0] + inst->position[0]);
                    y = Effect_Trunc(cur.position[1] + inst->position[1]);
                    GameScreenShift(&x, &y);
                }
                Obj2_PositionSetInt(obj, x, y);
                Obj2_KeyUpdate(obj);
                // Visible only for the length of the draw call, then hidden again below.
                obj->visible = 1;
                Blend_TypeSet(key->blend);
                Blend_Apply();
                Obj2_Draw(obj);
                // Back to type 0, so that the key's blend does not carry over to whatever is drawn
                // next.
                Blend_TypeSet(0);
                Blend_Apply();
                obj->visible = 0;
                continue;
            }
            // Two separate reasons to skip: the key names no texture of this effect, or the
            // texture has no image loaded yet and its handle is still -1.
            if (key->texture < 0 || (size_t)key->texture >= e->textures.size()) continue;
            int handle = e->textures[(size_t)key->texture].handle;
            if (handle < 0) continue;
            int x = Effect_Trunc(cur.position[0] + inst->position[0]);
            int y = Effect_Trunc(cur.position[1] + inst->position[1]);
            GameScreenShift(&x, &y);
            // This one studio mode moves the origin by a further half of the base size, on top of
            // the centring done by GameScreenShift.
            if (ZQ.StudioFlag && ZQ.EditMode == 21) {
                x += (int)(kBaseWidth * 0.5f);
                y += (int)(kBaseHeight * 0.5f);
            }
            Blend_TypeSet(key->blend);
            Blend_Apply();
            // On the 2D overlay only the third angle and the first two scales have an effect.
            // Colours are interpolated as floats and cut to whole numbers here.
            Image_DrawRotate(&handle, (float)x, (float)y, cur.angle[2], cur.scale[0], cur.scale[1],
                             Effect_Trunc(cur.colour[0]), Effect_Trunc(cur.colour[1]), Effect_Trunc(cur.colour[2]),
                             Effect_Trunc(cur.colour[3]));
            Blend_TypeSet(0);
            Blend_Apply();
        }
    }
}
