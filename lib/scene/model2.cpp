// 2D bone models (see model2.h): the 32 slots, allocation with defaults, loading and saving through the
// ZQB reader and writer, chip textures, key search and interpolation, bone matrices and skinning by two
// bones a vertex, drawing and the group UV fit. Leans on the texture loader (texture_file.h), the 2D
// primitives (primitives.h), the maths of camera.h and the bounds-checked file helpers (binary_io.h).
#include "lib/core/trace.h"
#include "lib/scene/model2.h"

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

// Owns the models: a null entry is an empty slot, and Model2_Free and a successful Model2_Load
// delete what was there. The same slot number also indexes Model2Active, g_rest, g_anim and
// g_chips, so they have to be kept in step.
MODEL2_DATA* Model2Slots[kModel2Slots];
// Update and draw skip a slot whose flag is 0. Model2_Load sets it, while Model2_New leaves it at
// 0 because it goes through Model2_Free.
int32_t Model2Active[kModel2Slots];
// Model2_New moves this to the slot it fills; Model2_Load does not touch it.
int Model2_CurrentSlot = 0;

namespace {

const char* const kZqbNoName = "ファイル名が指定されていません。";
const char* const kZqbCannotOpen = "%s を開くことができませんでした。";
const char* const kZqbNotZqb = "%s は、ZQB形式ではありません。";
const char* const kZqbOld = "ZQB形式のバージョンが古いので\n読み込むことができません。\n\n%s";
const char* const kZqbNew = "ZQB形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n%s";
const char* const kZqbBroken = "ZQB形式のファイルが壊れているので\n読み込むことができません。\n\n%s";

// Per slot: rest and animated bone matrices, and the chip textures.
Mat4 g_rest[kModel2Slots][kModel2Bones];
// Rewritten in place by Model2_Update, so a pointer from Model2_BoneMatrix shows the pose of the
// latest update, not the one at the time of the call.
Mat4 g_anim[kModel2Slots][kModel2Bones];
// Textures live beside the model and not inside it: Model2_Destroy does not release them, so
// whoever replaces a slot's model must also call ChipsRelease.
GfxTexture* g_chips[kModel2Slots][kModel2Textures];

// The format must hold exactly one %s, which takes the path. A long path is cut at 1023 bytes
// instead of overrunning the buffer.
void Message(const char* format, const char* path) {
    char text[1024];
    std::snprintf(text, sizeof text, format, path);
    ZQ.MessageShow(text);
}

bool ValidSlot(int slot) { return slot >= 0 && slot < kModel2Slots; }

// A motion number outside the table gives length 0, which makes Model2_AnimationStep hold the
// frame at 0.
int MotionLength(const MODEL2_DATA* m) {
    return m->motion >= 0 && m->motion < kModel2Motions ? m->motions[m->motion].length : 0;
}

// Null stands for "no such motion or bone"; Count turns it into 0 keys, and Model2_KeyInterpolate
// then writes the neutral pose.
const MODEL2_KEYLIST* CurrentList(const MODEL2_DATA* m, int bone) {
    if (m->motion < 0 || m->motion >= kModel2Motions || bone < 0 || bone >= kModel2Bones) return nullptr;
    return &m->bones[bone].keyTable[m->motion];
}

// Trusts neither number alone: a count of 20 with 16 stored keys gives 16, and a negative count
// gives 0, so loops up to the result stay inside the vector.
int Count(const MODEL2_KEYLIST* l) {
    if (!l) return 0;
    int K = l->count < 0 ? 0 : l->count;
    return K > (int)l->keys.size() ? (int)l->keys.size() : K;
}

// The loop variable is a reference to the table entry, so the null is stored in g_chips itself and
// a second call releases nothing twice.
void ChipsRelease(int slot) {
    for (GfxTexture*& t : g_chips[slot])
        if (t) {
            Gfx_TextureRelease(t);
            t = nullptr;
        }
}

// Local matrices of every bone below the count, then each bone times its parent's finished product.
void BoneMatricesBuild(const MODEL2_DATA* m, Mat4* out, bool rest) {
    int B = m->boneCount < 0 ? 0 : m->boneCount > kModel2Bones ? kModel2Bones : m->boneCount;
    // All 128 matrices are reset, not just those below the count. Bone 0 is never given a local
    // matrix below, and a vertex may name a bone past the count; both then act as the identity.
    for (int j = 0; j < kModel2Bones; ++j) Mat4_Identity(&out[j]);
    for (int j = 1; j < B; ++j) {
        const MODEL2_BONE& b = m->bones[j];
        if (rest) {
            Vec3 pos{b.restX, b.restY, 0}, scale{b.restScaleX, b.restScaleY, 1};
            Matrix_World(&out[j], &pos, 0, 0, b.restAngle, &scale);
        } else {
            // The key offset is added to the rest position, while scale and angle come from the
            // key alone. With offset 0, angle 0 and scale 1 the bone stands at its rest position.
            Vec3 pos{b.restX + b.x, b.restY + b.y, 0}, scale{b.scaleX, b.scaleY, 1};
            Matrix_World(&out[j], &pos, 0, 0, -b.angle, &scale);
        }
    }
    // Works because k rises and a parent has a lower number than its child: by the time k is used
    // as a parent, its own parent has already been multiplied in. For a chain 0, 1, 2, pass 0
    // finishes bone 1 and pass 1 multiplies bone 2 by that finished matrix. A bone whose parent
    // number is not below its own stays unparented.
    for (int k = 0; k < kModel2Bones - 1; ++k)
        for (int j = k + 1; j < B; ++j)
            if (m->bones[j].parent == k) Matrix_Multiply(&out[j], &out[j], &out[k]);
}

}  // namespace

// ---- records ----
void Model2_KeyListReserve(MODEL2_KEYLIST* list, int count) {
    // Only grows, and leaves `count` alone. The new keys are all zero, scale included, so the
    // caller has to fill them before raising the count. Growing can move the storage, so pointers
    // into `keys` do not survive the call.
    if (!list || count <= (int)list->keys.size()) return;
    list->keys.resize((size_t)count, MODEL2_KEY{});
    list->capacity = count;
}

void Model2_ArraysReserve(MODEL2_DATA* m, int vertices, int colours, int uvs, int polygons) {
    if (!m) return;
    if (vertices > (int)m->vertices.size()) {
        m->vertices.resize((size_t)vertices, MODEL2_XY{});
        // Weight 1 on bone 0 is the starting binding. Bone 0 keeps the identity matrix, so a new
        // vertex is drawn where it was placed until it is bound to another bone. The three vertex
        // arrays grow together because one index addresses them all.
        m->weights.resize((size_t)vertices, MODEL2_WEIGHT{0, 0, 1.0f, 1});
        m->skinned.resize((size_t)vertices, MODEL2_XY{});
    }
    if (colours > (int)m->colours.size()) m->colours.resize((size_t)colours, MODEL2_COLOUR{255, 255, 255, 255});
    if (uvs > (int)m->uvs.size()) m->uvs.resize((size_t)uvs, MODEL2_XY{});
    if (polygons > (int)m->polygons.size()) m->polygons.resize((size_t)polygons, MODEL2_POLYGON{});
}

// The caller owns the result and ends it with Model2_Destroy or by putting it in a slot. The
// parentheses after `new` zero the whole record, so only the fields with another default are set
// below.
MODEL2_DATA* Model2_Alloc() {
    MODEL2_DATA* m = new MODEL2_DATA();
    m->version = 2020000;
    std::snprintf(m->fileName, sizeof m->fileName, "%s", "新規.ZQB");
    m->textureCount = 1;
    m->groupCount = 1;
    for (int g = 0; g < kModel2Groups; ++g) {
        MODEL2_GROUP& gr = m->groups[g];
        std::snprintf(gr.name, sizeof gr.name, "グループ %d", g);
        gr.red = gr.green = gr.blue = 200;
        gr.alpha = 255;
        gr.display = 4;
        gr.uvScaleU = gr.uvScaleV = 1;
    }
    // Colours run from 0 to 255 and drawing divides by 255, so this value leaves the group colour
    // unchanged: 255 / 255 * 200 is 200.
    for (float& c : m->colour) c = 255;
    m->motionCount = 1;
    m->motions[0].used = 1;
    std::snprintf(m->motions[0].name, sizeof m->motions[0].name, "%s", "モーション名");
    for (MODEL2_MOTION& mo : m->motions) mo.length = 60;
    m->lightFlag = 1;
    m->setting2 = 1.0f;
    m->boneCount = 2;
    for (int b = 0; b < kModel2Bones; ++b) {
        MODEL2_BONE& bone = m->bones[b];
        if (b == 0) std::snprintf(bone.name, sizeof bone.name, "%s", "親ボーン");
        else std::snprintf(bone.name, sizeof bone.name, "ボーン_%02d", b);
        bone.restScaleX = bone.restScaleY = 1;
        bone.scaleX = bone.scaleY = 1;
        // Gives the key list of every bone in every motion one key in use and room for 16, so a
        // motion can be selected before anything was keyed in it.
        for (MODEL2_KEYLIST& l : bone.keyTable) {
            l.count = 1;
            l.capacity = kModel2KeyRoom;
            l.keys.assign(kModel2KeyRoom, MODEL2_KEY{});
            l.keys[0] = MODEL2_KEY{0, 0, 0, 1, 1, 1};
        }
    }
    m->viewMode = 2;
    m->scaleX = m->scaleY = 1;
    std::snprintf(m->noneText, sizeof m->noneText, "%s", "なし");
    if (Model3FullArrays) {
        // Editors add vertices by index: give them the whole addressable range up front.
        int v = VertexMax > 65535 ? 65535 : VertexMax;
        // Corners store their vertex, colour and uv numbers in 16 bits, so entries past that range
        // could not be referred to; polygons are not indexed that way and take their own limit.
        Model2_ArraysReserve(m, v, v, v, PolygonMax);
        // The request counts for one allocation. Model2_Load remembers the flag and puts it back
        // if the file cannot be read, as the model that used it up is then thrown away.
        Model3FullArrays = 0;
    }
    return m;
}

void Model2_Destroy(MODEL2_DATA* m) { delete m; }

MODEL2_DATA* Model2_Get(int slot) { return ValidSlot(slot) ? Model2Slots[slot] : nullptr; }

// The new model starts inactive, so it is neither posed nor drawn until its flag in Model2Active
// is set. Freeing first also drops the textures of the former model.
void Model2_New(int slot) {
    if (!ValidSlot(slot)) return;
    Model2_CurrentSlot = slot;
    Model2_Free(slot);
    Model2Slots[slot] = Model2_Alloc();
    Model2Slots[slot]->slot = slot;
}

// Works on an empty slot too, since deleting null does nothing. The matrices are left as they were
// last built.
void Model2_Free(int slot) {
    if (!ValidSlot(slot)) return;
    Model2_Destroy(Model2Slots[slot]);
    Model2Slots[slot] = nullptr;
    Model2Active[slot] = 0;
    ChipsRelease(slot);
}

void Model2_FreeAll() {
    for (int s = 0; s < kModel2Slots; ++s) Model2_Free(s);
}

// ---- textures ----
void Model2_TextureLoad(int slot, int n, const char* path) {
    if (!ValidSlot(slot) || n < 0 || n >= kModel2Textures || !path) return;
    // The old texture goes before the new one is tried, so after a failed load the entry is empty,
    // while the width and height in the model keep their former values.
    if (g_chips[slot][n]) {
        Gfx_TextureRelease(g_chips[slot][n]);
        g_chips[slot][n] = nullptr;
    }
    GfxxImageInfo info{};
    if (!TextureLoad(&g_chips[slot][n], path, &info) || !g_chips[slot][n]) return;
    if (MODEL2_DATA* m = Model2Slots[slot]) {
        m->textures[n].width = info.width;
        m->textures[n].height = info.height;
    }
}

// The pointer is borrowed: the slot still owns the texture and releases it on the next load into
// the same entry or when the slot is freed.
GfxTexture* Model2_TextureGet(int slot, int n) {
    return ValidSlot(slot) && n >= 0 && n < kModel2Textures ? g_chips[slot][n] : nullptr;
}

// ---- setters ----
bool Model2_PositionSet(MODEL2_DATA* m, float x, float y) {
    if (!m) return false;
    m->x = x;
    m->y = y;
    return true;
}
bool Model2_ScaleSet(MODEL2_DATA* m, float x, float y) {
    if (!m) return false;
    m->scaleX = x;
    m->scaleY = y;
    return true;
}
bool Model2_AngleSet(MODEL2_DATA* m, float angle) {
    if (!m) return false;
    m->angle = angle;
    return true;
}
bool Model2_AngleAdd(MODEL2_DATA* m, float angle) {
    if (!m) return false;
    m->angle += angle;
    return true;
}

// ---- keys ----
void Model2_KeyFind(int slot) {
    // Chooses for each bone the last key at or before the frame and how far the frame lies towards
    // the next one, and leaves both in the bone for Model2_KeyInterpolate. Keys must be in rising
    // frame order, and the motion is treated as a loop.
    MODEL2_DATA* m = Model2_Get(slot);
    if (!m) return;
    int F = m->frame, length = MotionLength(m);
    int B = m->boneCount < 0 ? 0 : m->boneCount > kModel2Bones ? kModel2Bones : m->boneCount;
    for (int j = 0; j < B; ++j) {
        MODEL2_BONE& b = m->bones[j];
        const MODEL2_KEYLIST* l = CurrentList(m, j);
        int K = Count(l);
        if (K <= 1) {
            b.keyIndex = 0;
            b.fraction = 0;
            continue;
        }
        const MODEL2_KEY* k = l->keys.data();
        int c = 0;
        // Runs to the end instead of stopping at the first hit, so when several keys share a frame
        // the last of them counts.
        for (int i = 0; i < K; ++i)
            if (k[i].frame <= F) c = i;
        // The stretch from the last key round to the first. With length 60 and keys at 10 and 40,
        // D is 20 and span is 30: frame 55 gives 15 / 30 = 0.5, and frame 5, already in the next
        // round, gives (20 + 5) / 30 = 0.83.
        if (c == K - 1 || F < k[0].frame) {
            float L = (float)k[K - 1].frame, D = (float)length - L, span = D + (float)k[0].frame;
            b.keyIndex = K - 1;
            // Happens when the last key sits on the motion's length and the first on 0, which
            // leaves no frames between them.
            if (span == 0) b.fraction = 0;
            else if (F >= k[0].frame) b.fraction = ((float)F - L) / span;
            else b.fraction = (D + (float)F) / span;
        } else {
            b.keyIndex = c;
            // Keys at 10 and 40 with frame 25 give 15 / 30 = 0.5.
            int d = k[c + 1].frame - k[c].frame;
            b.fraction = d == 0 ? 0.0f : (float)(F - k[c].frame) / (float)d;
        }
    }
}

// Writes the pose of one bone into its x, y, angle and scale fields, which BoneMatricesBuild
// reads. It touches no matrix, so a pose set through this call shows only after the matrices are
// built again.
void Model2_KeyInterpolate(int slot, int bone, int c, float t) {
    MODEL2_DATA* m = Model2_Get(slot);
    if (!m || bone < 0 || bone >= kModel2Bones) return;
    MODEL2_BONE& b = m->bones[bone];
    const MODEL2_KEYLIST* l = CurrentList(m, bone);
    int K = Count(l);
    if (K == 0) {
        b.x = b.y = b.angle = 0;
        b.scaleX = b.scaleY = 1;
        return;
    }
    const MODEL2_KEY* k = l->keys.data();
    // An index outside the list falls back to the first key, not to the nearest end.
    if (c < 0 || c >= K) c = 0;
    if (K == 1) {
        b.x = k[0].x, b.y = k[0].y, b.angle = k[0].angle, b.scaleX = k[0].scaleX, b.scaleY = k[0].scaleY;
        return;
    }
    // The curve needs four keys, taken round the loop so that the end flows into the start: with 3
    // keys and c = 2 they are 1, 2, 0, 1.
    int prev = c == 0 ? K - 1 : c - 1;
    int next = c + 1 == K ? 0 : c + 1;
    int after = next + 1 == K ? 0 : next + 1;
    const MODEL2_KEY &p0 = k[prev], &p1 = k[c], &p2 = k[next], &p3 = k[after];
    b.x = CatmullRomInterpolate(p0.x, p1.x, p2.x, p3.x, t);
    b.y = CatmullRomInterpolate(p0.y, p1.y, p2.y, p3.y, t);
    // Angles run through the same curve as positions, so two keys are joined through the values
    // between them and not by the shorter turn.
    b.angle = CatmullRomInterpolate(p0.angle, p1.angle, p2.angle, p3.angle, t);
    b.scaleX = CatmullRomInterpolate(p0.scaleX, p1.scaleX, p2.scaleX, p3.scaleX, t);
    b.scaleY = CatmullRomInterpolate(p0.scaleY, p1.scaleY, p2.scaleY, p3.scaleY, t);
}

void Model2_KeyInterpolateAt(int slot, int bone, int c, float t) { Model2_KeyInterpolate(slot, bone, c, t); }

// ---- bones and skinning ----
const Mat4* Model2_BoneMatrixRest(int slot, int bone) {
    return ValidSlot(slot) && bone >= 0 && bone < kModel2Bones ? &g_rest[slot][bone] : nullptr;
}
const Mat4* Model2_BoneMatrix(int slot, int bone) {
    return ValidSlot(slot) && bone >= 0 && bone < kModel2Bones ? &g_anim[slot][bone] : nullptr;
}

// Passing the origin gives the rest position of the joint. A slot or bone out of range returns the
// point unchanged.
Vec3 Model2_BonePosRest(int slot, int bone, Vec3 point) {
    Vec3 out = point;
    if (const Mat4* m = Model2_BoneMatrixRest(slot, bone)) Vec3_Transform(&out, &point, m);
    return out;
}

Vec3 Model2_BonePos(int slot, int bone, Vec3 point) {
    Vec3 out = point;
    if (const Mat4* m = Model2_BoneMatrix(slot, bone)) Vec3_Transform(&out, &point, m);
    return out;
}

// Three passes in a fixed order: animated matrices, rest matrices, then skinning, which needs
// both. The frame is not advanced here; Model2_AnimationStep or a movie does that. While updates
// are disabled the last skinned vertices stay in use.
void Model2_Update() {
    if (!ObjectUpdateEnabled()) return;
    for (int s = 0; s < kModel2Slots; ++s) {
        MODEL2_DATA* m = Model2Slots[s];
        if (!m || !Model2Active[s] || m->boneCount < 1) continue;
        Model2_KeyFind(s);
        int B = m->boneCount > kModel2Bones ? kModel2Bones : m->boneCount;
        for (int j = 0; j < B; ++j) Model2_KeyInterpolate(s, j, m->bones[j].keyIndex, m->bones[j].fraction);
        BoneMatricesBuild(m, g_anim[s], false);
    }
    // Rebuilt on every update, so an edit of a bone's rest fields takes effect without a separate
    // call.
    for (int s = 0; s < kModel2Slots; ++s) {
        MODEL2_DATA* m = Model2Slots[s];
        if (m && Model2Active[s] && m->boneCount >= 1) BoneMatricesBuild(m, g_rest[s], true);
    }
    for (int s = 0; s < kModel2Slots; ++s) {
        MODEL2_DATA* m = Model2Slots[s];
        if (!m || !Model2Active[s]) continue;
        int V = m->vertexCount;
        if (V > (int)m->vertices.size()) V = (int)m->vertices.size();
        if (V > (int)m->weights.size()) V = (int)m->weights.size();
        if ((int)m->skinned.size() < V) m->skinned.resize((size_t)V);
        for (int v = 0; v < V; ++v) {
            const MODEL2_WEIGHT& w = m->weights[(size_t)v];
            // The stored bone number is a 16-bit value and can exceed the 128 matrices; such a
            // number is read as bone 0.
            int a = w.bone1 < kModel2Bones ? w.bone1 : 0;
            int b = w.bone2 < kModel2Bones ? w.bone2 : 0;
            const MODEL2_XY& p = m->vertices[(size_t)v];
            Vec3 origin{0, 0, 0}, ra, rb, p1, p2;
            // Sending the origin through the rest matrix gives the joint, and the vertex is then
            // measured from it. A vertex at x = 110 on a bone resting at 100 has an offset of 10;
            // if the key moves the bone by 5, it lands on 115.
            Vec3_Transform(&ra, &origin, &g_rest[s][a]);
            if (w.weight > 0 && w.weight < 1) {
                Vec3_Transform(&rb, &origin, &g_rest[s][b]);
                Vec3 da{p.x - ra.x, p.y - ra.y, 0}, db{p.x - rb.x, p.y - rb.y, 0};
                Vec3_Transform(&p1, &da, &g_anim[s][a]);
                Vec3_Transform(&p2, &db, &g_anim[s][b]);
                // The weight is the first bone's share, so the step towards the second is the
                // remainder: weight 0.75 with results 100 and 120 gives 105.
                float t = 1.0f - w.weight;
                m->skinned[(size_t)v] = {p1.x + (p2.x - p1.x) * t, p1.y + (p2.y - p1.y) * t};
            } else {
                // With a bone count below 1 the build above is skipped for the slot and the entry
                // may hold an earlier pose, so the identity is written here as well.
                if (a >= m->boneCount) Mat4_Identity(&g_anim[s][a]);
                Vec3 da{p.x - ra.x, p.y - ra.y, 0};
                Vec3_Transform(&p1, &da, &g_anim[s][a]);
                m->skinned[(size_t)v] = {p1.x, p1.y};
            }
        }
    }
}

void Model2_UpdateAll() { Model2_Update(); }

// Steps each slot that holds a model, active or not. A frame that reaches the length returns to 0:
// with length 60, frame 60 becomes 0. The keys found here are only provisional, since
// Model2_Update searches again.
void Model2_AnimationStep() {
    for (int s = 0; s < kModel2Slots; ++s) {
        MODEL2_DATA* m = Model2Slots[s];
        if (!m) continue;
        Anim_ClockAdvance(&m->frame, &m->fraction, [m, s] {
            Model2_KeyFind(s);
            if (m->frame < 0) m->frame = 0;
            if (m->frame >= MotionLength(m)) m->frame = 0;
        });
    }
}

// ---- drawing ----
void Model2_DrawAll() {
    GfxDevice* d = Shell.device;
    for (int s = 0; s < kModel2Slots; ++s) {
        MODEL2_DATA* m = Model2Slots[s];
        if (!m || !Model2Active[s]) continue;
        // In these modes the unposed vertices are drawn, so edits line up with the stored
        // coordinates whatever frame the motion is on.
        bool restPose = ZQ.EditSubMode >= 7 && ZQ.EditSubMode <= 10;
        const std::vector<MODEL2_XY>& pos = restPose ? m->vertices : m->skinned;
        int V = m->vertexCount;
        // The skinned array is filled by the update and may be shorter than the vertex count
        // before the first one. Polygons that reach past the shortest array are left out below.
        if (V > (int)pos.size()) V = (int)pos.size();
        if (V > (int)m->weights.size()) V = (int)m->weights.size();
        if (d) {
            Gfx_RenderStateSet(d, GFX_RS_FILLMODE, GFX_FILL_SOLID);
            Gfx_RenderStateSet(d, GFX_RS_ALPHABLENDENABLE, 1);
        }
        int P = m->polygonCount < 0 ? 0 : m->polygonCount;
        if (P > (int)m->polygons.size()) P = (int)m->polygons.size();
        int G = m->groupCount < 0 ? 0 : m->groupCount > kModel2Groups ? kModel2Groups : m->groupCount;
        for (int g = 0; g < G; ++g) {
            const MODEL2_GROUP& gr = m->groups[g];
            if (!gr.display) continue;
            // Null is bound for a number out of range, otherwise the texture of the previous group
            // would remain in use.
            if (d) Gfx_TextureSet(d, 0, gr.texture >= 0 && gr.texture < kModel2Textures ? g_chips[s][gr.texture] : nullptr);
            // The whole polygon list is gone through once per group, so triangles are submitted in
            // group order first and in list order within a group.
            for (int pi = 0; pi < P; ++pi) {
                const MODEL2_POLYGON& poly = m->polygons[(size_t)pi];
                int n = poly.cornerCount > 4 ? 4 : poly.cornerCount;
                if (poly.type != 1 || poly.group != g || n <= 2) continue;
                bool ok = true;
                // Tested before any corner is read: one vertex out of range drops the whole
                // polygon, while a bad uv or colour number further down merely falls back to a
                // default.
                for (int c = 0; c < n; ++c) ok = ok && poly.corners[c].vertex < V;
                if (!ok) continue;
                float x[4], y[4], u[4], v[4];
                int r[4], gg[4], b[4], a[4];
                for (int c = 0; c < n; ++c) {
                    const MODEL2_CORNER& k = poly.corners[c];
                    x[c] = pos[k.vertex].x + m->x;
                    y[c] = pos[k.vertex].y + m->y;
                    bool uvOk = k.uv < m->uvCount && k.uv < m->uvs.size();
                    u[c] = uvOk ? m->uvs[k.uv].x : 0;
                    v[c] = uvOk ? m->uvs[k.uv].y : 0;
                    // The weight view wins over vertex colours, and those win over the group
                    // colour. In the last two the model colour works as a factor: 128 / 255 * 200
                    // gives 100 after truncation.
                    if (m->viewMode == 3) {
                        bool selected = m->weights[k.vertex].bone1 == ModelEdit_SelectedBone;
                        r[c] = selected ? 255 : 200, gg[c] = selected ? 0 : 200, b[c] = selected ? 0 : 200, a[c] = 255;
                    } else if (m->vertexColourFlag) {
                        bool colourOk = k.colour < m->colourCount && k.colour < m->colours.size();
                        MODEL2_COLOUR vc = colourOk ? m->colours[k.colour] : MODEL2_COLOUR{255, 255, 255, 255};
                        r[c] = (int)(m->colour[0] / 255 * vc.r), gg[c] = (int)(m->colour[1] / 255 * vc.g);
                        b[c] = (int)(m->colour[2] / 255 * vc.b), a[c] = (int)(m->colour[3] / 255 * vc.a);
                    } else {
                        r[c] = (int)(m->colour[0] / 255 * gr.red), gg[c] = (int)(m->colour[1] / 255 * gr.green);
                        b[c] = (int)(m->colour[2] / 255 * gr.blue), a[c] = (int)(m->colour[3] / 255 * gr.alpha);
                    }
                }
                // A fan from corner 0: four corners give the triangles 0, 1, 2 and 0, 2, 3.
                for (int i = 0; i + 2 < n; ++i) {
                    int c1 = i + 1, c2 = i + 2;
                    Triangle2D_Draw(x[0], y[0], r[0], gg[0], b[0], a[0], u[0], v[0], x[c1], y[c1], r[c1], gg[c1], b[c1],
                                    a[c1], u[c1], v[c1], x[c2], y[c2], r[c2], gg[c2], b[c2], a[c2], u[c2], v[c2]);
                }
            }
        }
        if (d) Gfx_TextureSet(d, 0, nullptr);
    }
}

// ---- group UVs ----
void Model2_GroupUVSet(int slot, int group) {
    // Kind 5 puts a unit square on each polygon; 0, 3 and 4 share one planar fit over the whole
    // group; other kinds leave the uvs alone. Uv entries are shared by number, so where two
    // corners name the same one the later write stays.
    MODEL2_DATA* m = Model2_Get(slot);
    if (!m || group < 0 || group >= kModel2Groups) return;
    const MODEL2_GROUP& gr = m->groups[group];
    int P = m->polygonCount < 0 ? 0 : m->polygonCount;
    if (P > (int)m->polygons.size()) P = (int)m->polygons.size();
    int V = m->vertexCount < (int)m->vertices.size() ? m->vertexCount : (int)m->vertices.size();
    int U = m->uvCount < (int)m->uvs.size() ? m->uvCount : (int)m->uvs.size();
    auto faceOf = [&](const MODEL2_POLYGON& p) { return p.type == 1 && p.group == group; };
    if (gr.uvKind == 5) {
        const float unit[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int pi = 0; pi < P; ++pi) {
            const MODEL2_POLYGON& p = m->polygons[(size_t)pi];
            if (!faceOf(p)) continue;
            for (int c = 0; c < p.cornerCount && c < 4; ++c)
                if (p.corners[c].uv < U) m->uvs[p.corners[c].uv] = {unit[c][0], unit[c][1]};
        }
        return;
    }
    if (gr.uvKind != 0 && gr.uvKind != 3 && gr.uvKind != 4) return;
    // The first vertex sets all four bounds through `any`. Starting from the zeros would pull a
    // group spanning 100 to 300 out to 0.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (int pi = 0; pi < P; ++pi) {
        const MODEL2_POLYGON& p = m->polygons[(size_t)pi];
        if (!faceOf(p)) continue;
        for (int c = 0; c < p.cornerCount && c < 4; ++c) {
            if (p.corners[c].vertex >= V) continue;
            const MODEL2_XY& q = m->vertices[p.corners[c].vertex];
            if (!any || q.x < x0) x0 = q.x;
            if (!any || q.y < y0) y0 = q.y;
            if (!any || q.x > x1) x1 = q.x;
            if (!any || q.y > y1) y1 = q.y;
            any = true;
        }
    }
    if (!any) return;
    float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // A group with no width or height divides by 1 instead of 0, and its vertices all land on the
    // middle of that axis.
    float W = x1 - x0 != 0 ? x1 - x0 : 1, H = y1 - y0 != 0 ? y1 - y0 : 1;
    float su = gr.uvScaleU != 0 ? gr.uvScaleU : 1, sv = gr.uvScaleV != 0 ? gr.uvScaleV : 1;
    // The fit is taken around the centre in texture units (0.5); the centre is not added again in pixels.
    for (int pi = 0; pi < P; ++pi) {
        const MODEL2_POLYGON& p = m->polygons[(size_t)pi];
        if (!faceOf(p)) continue;
        for (int c = 0; c < p.cornerCount && c < 4; ++c) {
            const MODEL2_CORNER& k = p.corners[c];
            if (k.vertex >= V || k.uv >= U) continue;
            const MODEL2_XY& q = m->vertices[k.vertex];
            // With x from 100 to 300, scale 1 and no offset, x = 100 gives u = 0 and x = 300 gives
            // 1; scale 2 narrows that to 0.25 and 0.75.
            m->uvs[k.uv] = {(q.x - cx) / W / su + 0.5f - gr.uvOffsetU, (q.y - cy) / H / sv + 0.5f + gr.uvOffsetV};
        }
    }
}

// ---- load and save ----
static int Model2_LoadUntraced(int slot, const char* path) {
    if (!path || !*path) {
        ZQ.MessageShow(kZqbNoName);
        return 0;
    }
    if (!ValidSlot(slot)) return 0;
    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(path, &bytes)) {
        ZQ.LogPrint(kZqbCannotOpen, path);
        return 0;
    }
    if (bytes.size() < 3 || std::memcmp(bytes.data(), "ZQB", 3) != 0) {
        Message(kZqbNotZqb, path);
        return 0;
    }
    // The version follows the three letters directly and takes four bytes, hence seven as the
    // least size.
    if (bytes.size() < 7) {
        Message(kZqbBroken, path);
        return 0;
    }
    int version = (int)Bin_LoadU32(bytes.data() + 3);
    if (version < kZqbVersion) {
        Message(kZqbOld, path);
        return 0;
    }
    if (version > kZqbVersionMax) {
        Message(kZqbNew, path);
        return 0;
    }
    if (version == kZqbVersion || version == kZqbVersionMax) {
        // Model2_Alloc clears this flag, so its value is kept for the failure path below.
        int full = Model3FullArrays;
        MODEL2_DATA* m = Model2_Alloc();
        const char* reason = nullptr;
        if (!ZQB_Read(m, bytes.data(), bytes.size(), &reason)) {
            ZQ.LogPrint("ZQB: cannot read \"%s\": %s", path, reason ? reason : "");
            Model2_Destroy(m);
            Model3FullArrays = full;
            Message(kZqbBroken, path);
            return 0;
        }
        // The slot is changed only after the file was read in full, so a broken file leaves the
        // old model and its textures in place.
        Model2_Destroy(Model2Slots[slot]);
        ChipsRelease(slot);
        Model2Slots[slot] = m;
        m->slot = slot;
    } else if (!Model2Slots[slot]) {
        return 0;
    }
    MODEL2_DATA* m = Model2Slots[slot];
    Model2Active[slot] = 1;
    Text_CopyUtf8(m->fileName, sizeof m->fileName, path);
    m->viewMode = 2;
    // A texture that cannot be loaded does not fail the model: its entry stays null and the group
    // is drawn untextured.
    for (int i = 0; i < kModel2Textures; ++i)
        if (m->textures[i].used == 1) Model2_TextureLoad(slot, i, m->textures[i].name);
    ZQ.FrameTimeReset();
    return 1;
}

int Model2_Load(int slot, const char* path) {
    int ok = Model2_LoadUntraced(slot, path);
    if (MODEL2_DATA* m = ok ? Model2_Get(slot) : nullptr)
        Trace_Line("load 2D bone model \"%s\" slot %d vertices %d", path, slot, (int)m->vertexCount);
    return ok;
}

static int Model2_SaveUntraced(int slot, const char* path) {
    MODEL2_DATA* m = Model2_Get(slot);
    if (!m || !path || !*path) return 0;
    // Stamps the model in memory too, so one loaded with the higher version carries this number
    // after a save, even if the writing fails.
    m->version = kZqbVersion;
    std::vector<uint8_t> bytes;
    // The bytes are complete before the file is opened, so a model that cannot be converted leaves
    // the existing file alone.
    if (!ZQB_Write(m, &bytes)) return 0;
    return Bin_FileWriteAtomic(path, bytes.data(), bytes.size()) ? 1 : 0;
}

int Model2_Save(int slot, const char* path) {
    int ok = Model2_SaveUntraced(slot, path);
    if (MODEL2_DATA* m = ok ? Model2_Get(slot) : nullptr)
        Trace_Line("save 2D bone model \"%s\" slot %d vertices %d", path, slot, (int)m->vertexCount);
    return ok;
}
