// Bones, motions and blending: rest matrices, key search, Catmull-Rom key interpolation, pose matrices,
// motion changes with their blend, own motions of bones and the per-frame model update. Leans on the
// model table (model3.h), the matrix helpers (camera.h), the skinning (skinning.h), the character
// objects' matrix updates and the draw-data build.
#include "lib/model/motion.h"

#include <algorithm>
#include <cstring>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/model/draw_data.h"
#include "lib/model/skinning.h"

namespace {

// Null for a number outside the list; callers then use length 0 and no loop.
const MODEL3_MOTION* MotionAt(const Model3* m, int n) {
    if (n < 0 || (size_t)n >= m->motions.size()) return nullptr;
    return &m->motions[(size_t)n];
}

// The motion a bone plays: its own one while it has one (the game's build), else the model's.
int BoneMotion(const Model3* m, const MODEL3_BONE& b) {
#ifdef ZQ_GAME_BUILD
    if (b.ownMotionFlag == 1) return b.ownMotion;
#else
    (void)b;
#endif
    return m->motion;
}

// Has to choose by the same flag as BoneMotion, or a bone would read one motion's keys at another
// motion's frame.
int BoneFrame(const Model3* m, const MODEL3_BONE& b) {
#ifdef ZQ_GAME_BUILD
    if (b.ownMotionFlag == 1) return b.ownFrame;
#else
    (void)b;
#endif
    return m->frame;
}

// The keys of bone b in motion n and their usable count (a list shorter than its count reads only what
// it holds).
const MODEL3_KEY* BoneKeys(const MODEL3_BONE& b, int n, int* count) {
    *count = 0;
    // The count is already 0 at this point. Callers go by it and do not touch the pointer then.
    if (n < 0 || (size_t)n >= b.keysPerMotion.size()) return nullptr;
    const MODEL3_KEY_LIST& list = b.keysPerMotion[(size_t)n];
    *count = std::clamp(list.keyCount, 0, (int)list.keys.size());
    return list.keys.data();
}

// Bones sit in a fixed array, so a count from a file is held to its size before any loop uses it.
int BoneCount(const Model3* m) { return std::clamp(m->boneCount, 0, kModel3Bones); }

// Key index and factor for frame F in a motion of length L, over keys whose frames `frameOf` gives.
template <class FrameOf>
void KeySearch(int n, FrameOf frameOf, int F, int L, int* keyIndex, float* keyFactor) {
    *keyIndex = 0;
    *keyFactor = 0;
    // With one key or none there is nothing to interpolate between, and frameOf is not called, so
    // a null key pointer is harmless.
    if (n < 2) return;
    // Finds the last key at or before F, which relies on the keys being in ascending frame order.
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (frameOf(i) <= F) k = i;
    int f0 = frameOf(0), fl = frameOf(n - 1);
    if (k == n - 1 || F < f0) {
        // The interval from the last key over the end of the motion to the first key.
        float span = (float)(L - fl) + (float)f0;
        // Keys at 10, 20 and 50 in a motion of length 60 give a span of 20 across the end. Frame
        // 55 is 5 into it, factor 0.25; frame 4 is 14 into it, factor 0.7. Both use the last key's
        // index.
        float offset = F < f0 ? (float)F + (float)(L - fl) : (float)(F - fl);
        *keyFactor = span != 0 ? offset / span : 0.0f;
        *keyIndex = n - 1;
        return;
    }
    // With the same keys, frame 35 lies between 20 and 50 and gives index 1, factor 0.5. Two keys
    // on one frame make d zero, and the factor stays 0.
    int d = frameOf(k + 1) - frameOf(k);
    *keyIndex = k;
    *keyFactor = d != 0 ? (float)(F - frameOf(k)) / (float)d : 0.0f;
}

// The translation is in the fourth row, as matrices here act on row vectors. A missing pose counts
// as the origin.
Vec3 RestTranslation(const MODEL3_RENDER* r, int bone) {
    if (!r || bone < 0 || (size_t)bone >= r->poses.size()) return {0, 0, 0};
    const Mat4& m = r->poses[(size_t)bone].rest;
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

// Row vector times the rotation part of the matrix, the same convention as the translation read
// above.
Vec3 Rotate(const Vec3& v, const Quat& q) {
    Mat4 r;
    Quaternion_ToMatrix(&r, &q);
    return {v.x * r.m[0][0] + v.y * r.m[1][0] + v.z * r.m[2][0], v.x * r.m[0][1] + v.y * r.m[1][1] + v.z * r.m[2][1],
            v.x * r.m[0][2] + v.y * r.m[1][2] + v.z * r.m[2][2]};
}

// The four keys that the interpolation of key k reads.
void Neighbours(int k, int n, bool loop, int out[4]) {
#ifdef ZQ_GAME_BUILD
    // In this build key 0 is its own predecessor even in a looping motion; the other build takes
    // the last key there.
    int prev = k > 0 ? k - 1 : 0;
    int next = k + 1, after = k + 2;
    // With four keys and k at 3, a loop gives 2, 3, 0, 1, and a motion without loop gives 2, 3, 3,
    // 3. The list must hold at least one key, which the caller makes sure of.
    if (loop) {
        if (prev >= n) prev = 0;
        if (k >= n) k = 0;
        if (next >= n) next = 0;
        after = next + 1 >= n ? 0 : next + 1;
    } else {
        prev = std::min(prev, n - 1);
        k = std::min(k, n - 1);
        next = std::min(next, n - 1);
        after = std::min(after, n - 1);
    }
#else
    int prev, next, after;
    if (loop) {
        prev = k == 0 ? n - 1 : k - 1;
        next = k + 1 >= n ? 0 : k + 1;
        after = next + 1 >= n ? 0 : next + 1;
    } else {
        // At the ends the outer keys repeat, so the curve has no key from the far end pulling on
        // it.
        prev = std::max(k - 1, 0);
        next = std::min(k + 1, n - 1);
        after = std::min(next + 1, n - 1);
    }
#endif
    out[0] = prev;
    out[1] = k;
    out[2] = next;
    out[3] = after;
}

}  // namespace

// ---- motion changes ----
bool Model3_MotionChange(Model3* m, int n, float seconds) {
    if (!m) return false;
    if (n < 0 || (size_t)n >= m->motions.size()) return false;
    // A model that was loaded as not animated starts to be posed once it is given a motion. This
    // happens even when the call then returns false below.
    m->animate = 1;
    MODEL3_RENDER* r = Model3Render_Get(m->id);
    bool blending = r && r->blendOn;
    // Asking for the motion already playing does not restart it. Model3_BlendAdvance stops the
    // factor at 1 but leaves blendOn set, so this also holds after the blend has run its course.
    if (n == m->motion && blending) return false;
#ifdef ZQ_GAME_BUILD
    // A change for the whole model takes back the motions that single bones were playing.
    for (int i = 0; i < BoneCount(m); ++i) m->bones[i].ownMotionFlag = 0;
#endif
    // While a blend is on, the snapshot already holds the last blended pose, which Model3_Update
    // writes back on every pass, so no new one is requested.
    if (r && !blending) r->snapshotNeeded = 1;
    m->motion = n;
    m->frame = 0;
    if (r) {
        r->blendOn = 1;
        r->blendFactor = 0;
        // The share added per Model3_BlendAdvance call, counted at 60 calls a second: 0.5 seconds
        // gives 1/30. Zero or a negative time gives the full step at once.
        r->blendStep = seconds <= 0 ? 1.0f : 1.0f / seconds / 60.0f;
    }
    return true;
}

bool Model3_MotionSet(Model3* m, int n) { return Model3_MotionChange(m, n, 0); }

namespace {
int MotionFind(const Model3* m, const char* name) {
    if (!m || !name) return -1;
    // The search does not stop at a match, so among motions of the same name the last one wins.
    // Case matters.
    int found = -1;
    for (size_t i = 0; i < m->motions.size(); ++i)
        if (std::strcmp(m->motions[i].name, name) == 0) found = (int)i;
    return found;
}
}  // namespace

bool Model3_MotionChangeByName(Model3* m, const char* name, float seconds) {
    int n = MotionFind(m, name);
    return n >= 0 && Model3_MotionChange(m, n, seconds);
}

bool Model3_MotionSetByName(Model3* m, const char* name) {
    int n = MotionFind(m, name);
    return n >= 0 && Model3_MotionSet(m, n);
}

// ---- pose ----
void Model3_MotionFrameApply(Model3* m) {
    if (!m) return;
    int count = BoneCount(m);
    for (int i = 0; i < count; ++i) {
        // Cleared before the animate test, so a model that is not animated is left on key 0 and
        // not on an old position.
        m->bones[i].keyIndex = 0;
        m->bones[i].keyFactor = 0;
    }
    if (!m->animate) return;
    for (int i = 0; i < count; ++i) {
        MODEL3_BONE& b = m->bones[i];
        int motion = BoneMotion(m, b);
        const MODEL3_MOTION* rec = MotionAt(m, motion);
        int n = 0;
        const MODEL3_KEY* keys = BoneKeys(b, motion, &n);
        // The result is stored in the bone, where Model3_SkinPrepare picks it up for the
        // interpolation. An unknown motion passes length 0.
        KeySearch(n, [keys](int k) { return keys[k].frame; }, BoneFrame(m, b), rec ? rec->length : 0, &b.keyIndex,
                  &b.keyFactor);
    }
    // Group tracks follow the model's own motion and frame, also when single bones play something
    // else.
    if (m->motion < 0 || (size_t)m->motion >= m->motions.size()) return;
    MODEL3_MOTION& rec = m->motions[(size_t)m->motion];
    for (MODEL3_GROUP_TRACK& t : rec.tracks) {
        int n = std::clamp(t.keyCount, 0, kModel3GroupTrackKeys);
        KeySearch(n, [&t](int k) { return t.keys[k].frame; }, m->frame, rec.length, &t.keyIndex, &t.keyFactor);
    }
}

void Model3_BoneKeyInterpolate(Model3* m, int bone, int key, float t) {
    if (!m || bone < 0 || bone >= kModel3Bones) return;
    MODEL3_BONE& b = m->bones[bone];
    int motion = BoneMotion(m, b);
    int n = 0;
    const MODEL3_KEY* keys = BoneKeys(b, motion, &n);
    // A bone without keys in this motion gets no rotation, unit scale and the origin as its
    // position; its rest position is not used here.
    if (n == 0) {
        b.keyPosition = {0, 0, 0};
        b.animPosition = {0, 0, 0};
        b.animRotation = {0, 0, 0, 1};
        b.animScale = {1, 1, 1};
        return;
    }
    const MODEL3_MOTION* rec = MotionAt(m, motion);
    int at[4];
    // A key index left over from a longer list is pulled into range before its neighbours are
    // chosen.
    Neighbours(std::clamp(key, 0, n - 1), n, rec && rec->loop, at);
    const MODEL3_KEY &k0 = keys[at[0]], &k1 = keys[at[1]], &k2 = keys[at[2]], &k3 = keys[at[3]];
    auto cr = [t](float a, float b1, float c, float d) { return CatmullRomInterpolate(a, b1, c, d, t); };
    b.keyPosition = {cr(k0.position.x, k1.position.x, k2.position.x, k3.position.x),
                     cr(k0.position.y, k1.position.y, k2.position.y, k3.position.y),
                     cr(k0.position.z, k1.position.z, k2.position.z, k3.position.z)};
    Quat q = {cr(k0.rotation.x, k1.rotation.x, k2.rotation.x, k3.rotation.x),
              cr(k0.rotation.y, k1.rotation.y, k2.rotation.y, k3.rotation.y),
              cr(k0.rotation.z, k1.rotation.z, k2.rotation.z, k3.rotation.z),
              cr(k0.rotation.w, k1.rotation.w, k2.rotation.w, k3.rotation.w)};
    // Interpolating the four components separately does not keep the length at 1, and the matrix
    // conversion needs a unit quaternion.
    Quaternion_Normalize(&q);
    b.animRotation = q;
    b.animScale = {cr(k0.scale.x, k1.scale.x, k2.scale.x, k3.scale.x), cr(k0.scale.y, k1.scale.y, k2.scale.y, k3.scale.y),
                   cr(k0.scale.z, k1.scale.z, k2.scale.z, k3.scale.z)};
    const MODEL3_RENDER* r = Model3Render_Get(m->id);
    Vec3 rest = RestTranslation(r, bone);
    int p = b.parent;
    // The parent's animated values must already be from this pass, so a parent counts only when
    // its index is lower, and callers go through the bones in ascending order.
    if (p >= 0 && p < bone) {
        const MODEL3_BONE& parent = m->bones[p];
        Vec3 restP = RestTranslation(r, p);
        // The distance between the two rest positions is turned with the parent. Parent resting
        // and posed at (0,1,0) without rotation, bone resting at (0,3,0) and key position
        // (0,0.5,0) give (0,3.5,0).
        Vec3 offset = Rotate({rest.x - restP.x, rest.y - restP.y, rest.z - restP.z}, parent.animRotation);
        b.animPosition = {parent.animPosition.x + offset.x + b.keyPosition.x,
                          parent.animPosition.y + offset.y + b.keyPosition.y,
                          parent.animPosition.z + offset.z + b.keyPosition.z};
    } else {
        // The root (its own parent), or a bone whose parent does not come first: placed from the origin,
        // so its position does not creep by its key position on every pose build.
        b.animPosition = {rest.x + b.keyPosition.x, rest.y + b.keyPosition.y, rest.z + b.keyPosition.z};
    }
}

bool Model3_BoneRestMatrices(Model3* m, int id) {
    MODEL3_RENDER* r = Model3Render_Get(id);
    if (!m || !r) return false;
    int count = std::min(BoneCount(m), (int)r->poses.size());
    for (int i = 0; i < count; ++i) {
        Mat4& rest = r->poses[(size_t)i].rest;
        // Bone 0 stays at the origin whatever its stored position, so its children are placed from
        // there.
        if (i == 0)
            Matrix_Identity(&rest);
        else
            Matrix_Translation(&rest, m->bones[i].position.x, m->bones[i].position.y, m->bones[i].position.z);
    }
    // Ascending order: a parent's matrix is complete before its later children read it.
    for (int j = 1; j < count; ++j) {
        int p = m->bones[j].parent;
        if (p < 0 || p >= j) continue;
        Mat4 out;
        // Bone positions are relative to the parent: (0,2,0) on bone 1 and (0,3,0) on its child
        // add up to a rest translation of (0,5,0). The matrices are built anew from the positions
        // above, so repeated calls do not add up.
        Matrix_Multiply(&out, &r->poses[(size_t)j].rest, &r->poses[(size_t)p].rest);
        r->poses[(size_t)j].rest = out;
    }
    return true;
}

bool Model3_SkinPrepare(Model3* m, int id) {
    if (!m || !m->animate) return false;
    MODEL3_RENDER* r = Model3Render_Get(id);
    if (!r) return false;
    // Sets the key index and factor that the loop below reads from each bone.
    Model3_MotionFrameApply(m);
    int count = std::min(BoneCount(m), (int)r->poses.size());
    for (int i = 0; i < count; ++i) {
        MODEL3_BONE& b = m->bones[i];
        Model3_BoneKeyInterpolate(m, i, b.keyIndex, b.keyFactor);
        MODEL3_BONE_POSE& pose = r->poses[(size_t)i];
        // Bone 0 gets identity matrices whatever its keys say. The position and rotation
        // interpolated for it still reach its children through Model3_BoneKeyInterpolate.
        if (i == 0)
            Matrix_Identity(&pose.animated);
        else
            Matrix_FromScaleRotTrans(&pose.animated, &b.animPosition, &b.animRotation, &b.animScale);
        if (i == 0) {
            Matrix_Identity(&pose.rotation);
            Quaternion_Identity(&pose.rotationQuat);
        } else {
            Quaternion_ToMatrix(&pose.rotation, &b.animRotation);
            pose.rotationQuat = b.animRotation;
        }
    }
    // Only the rotations are chained here. The animated matrix already has the parent's movement
    // in its position, so it is not multiplied again.
    for (int j = 1; j < count; ++j) {
        int p = m->bones[j].parent;
        if (p < 0 || p >= j) continue;
        MODEL3_BONE_POSE& pose = r->poses[(size_t)j];
        const MODEL3_BONE_POSE& parent = r->poses[(size_t)p];
        Mat4 out;
        Matrix_Multiply(&out, &pose.rotation, &parent.rotation);
        pose.rotation = out;
        Quaternion_Multiply(&pose.rotationQuat, &parent.rotationQuat);
        // Keeps rounding from building up along a long chain of bones.
        Quaternion_Normalize(&pose.rotationQuat);
    }
    return true;
}

Vec3 Model3_BoneRestPositionGet(int id, int bone) { return RestTranslation(Model3Render_Get(id), bone); }

Vec3 Model3_BonePositionGet(int id, int bone) {
    const MODEL3_RENDER* r = Model3Render_Get(id);
    if (!r || bone < 0 || (size_t)bone >= r->poses.size()) return {0, 0, 0};
    // During a blend this is the blended position, since Model3_Update writes the mix back into
    // the pose.
    const Mat4& a = r->poses[(size_t)bone].animated;
    return {a.m[3][0], a.m[3][1], a.m[3][2]};
}

// ---- per update ----
void Model3_BlendAdvance(int id) {
    MODEL3_RENDER* r = Model3Render_Get(id);
    if (!r || !r->blendOn) return;
    // Model3_Update uses the factor but does not move it, so a blend progresses only as this is
    // called.
    r->blendFactor += r->blendStep;
    if (r->blendFactor > 1) r->blendFactor = 1;
}

void Model3_BoneOwnFrameAdvance(Model3* m) {
    if (!m) return;
    for (int i = 0; i < BoneCount(m); ++i) {
        MODEL3_BONE& b = m->bones[i];
        // One frame per call, and a fraction already present is carried along: 0.5 becomes 1.5,
        // which advances one frame and leaves 0.5.
        b.ownFrameFraction += 1;
        while (b.ownFrameFraction >= 1) {
            b.ownFrame += 1;
            b.ownFrameFraction -= 1;
        }
        if (b.ownFrame < 0) b.ownFrame = 0;
        // With a length of 30, reaching frame 30 goes back to 0 in a looping motion and stays at
        // 30 otherwise. A bone with no valid own motion just counts on.
        if (const MODEL3_MOTION* rec = MotionAt(m, b.ownMotion))
            if (b.ownFrame >= rec->length) b.ownFrame = rec->loop ? 0 : rec->length;
    }
}

namespace {
void (*g_updateBefore)() = nullptr;
void (*g_updateAfter)() = nullptr;
}  // namespace

// Either call may be null and is then skipped. A second use replaces both.
void Model3_UpdateCallsSet(void (*before)(), void (*after)()) {
    g_updateBefore = before;
    g_updateAfter = after;
}

void Model3_Update() {
    // While the scene is held neither of the two set calls runs, and the poses stay as they were.
    if (ZQ.SceneHold || !ObjectUpdateEnabled()) return;
    if (g_updateBefore) g_updateBefore();
    int count = Model3_Count();
    for (int id = 0; id < count; ++id) {
        Model3* m = Model3_Get(id);
        if (!Model3_DrawReady(m)) continue;
        // Done for models without animation too, so it stands before the animate test.
        Model3_DrawBuild(m);
        if (!m->animate) continue;
        MODEL3_RENDER* r = Model3Render_Get(id);
        Model3_BoneRestMatrices(m, id);
        // The movie sets frames itself: a blend would smear them.
        if (ZQ.StudioFlag && ZQ.EditMode == 25) r->blendOn = 0;
        if (r->blendOn) {
            int bones = std::min(BoneCount(m), (int)r->poses.size());
            // Sized for the largest possible skeleton, so the loops below stay inside it whatever
            // the bone count.
            if (r->snapshot.size() < (size_t)kModel3Bones) r->snapshot.resize((size_t)kModel3Bones, Mat4{});
            if (r->snapshotNeeded) {
                r->snapshotNeeded = 0;
                r->blendFactor = 1;
                // Copied before Model3_SkinPrepare, which overwrites the animated matrices with
                // the new motion's pose.
                for (int b = 0; b < bones; ++b) r->snapshot[(size_t)b] = r->poses[(size_t)b].animated;
            }
            Model3_SkinPrepare(m, id);
            for (int b = 0; b < bones; ++b) {
                Mat4 out;
                // The mix becomes the next pass's starting pose, so the old share shrinks by
                // multiplication: factors 0.25 and then 0.5 leave 0.75 * 0.5 = 0.375 of it. Factor
                // 1 takes the new pose entirely.
                Matrix_Lerp(&out, &r->snapshot[(size_t)b], &r->poses[(size_t)b].animated, r->blendFactor);
                r->snapshot[(size_t)b] = out;
                r->poses[(size_t)b].animated = out;
            }
        } else {
            Model3_SkinPrepare(m, id);
        }
        // Runs last for the model, so that the vertices follow the blended matrices and not the
        // plain key pose.
        Model3_Skin(m, id);
    }
    if (g_updateAfter) g_updateAfter();
}
