// Character objects: the table of placed models in LibData, their setters and world matrices.
// Leans on the model table and its render records (model3.h) and the library's matrix builders.
#include "lib/scene/chara.h"

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/model/model_draw.h"

// ---- internal helpers ----
namespace {

// An object and its companion share one index, since both tables grow together in Chara_Create.
// Null for an id outside the table, such as the -1 of a reset object.
CHARA_RENDER* RenderAt(int id) {
    if (id < 0 || id >= (int)LibData.CharaRender.size()) return nullptr;
    return LibData.CharaRender[(size_t)id];
}

}  // namespace

// ---- records ----
void CHARA_OBJECT::Chara_ResetFields() {
    movieFlag = 0;
    ownFrameFlag = 0;
    // Clearing inUse and id means an object reset while in use counts as free: Chara_Create may
    // hand out its slot again, and the rotation setters no longer find its companion.
    inUse = 0;
    id = -1;
    model = -1;
    visible = 1;
    screenCull = 0;
    hiddenThisFrame = 0;
    position = {0, 0, 0};
    angles = {0, 0, 0};
    quaternion = {0, 0, 0, 1};
    scale = {1, 1, 1};
    previousPosition = {0, 0, 0};
    ownFrame = 0;
    pushOffset = {0, 0, 0};
    hit = 0;
    floorPolygon = -1;
    wallPolygon = -1;
    slide = 0;
    collisionOn = 0;
    parentObject = -1;
    parentBone = -1;
}

CHARA_RENDER::CHARA_RENDER() : rotationMode(0) { Mat4_Identity(&world); }

// ---- public functions ----
int Chara_Create() {
    // Takes the lowest free slot before growing the tables: with ids 0 to 2 and 1 released, the
    // next call returns 1 and the one after it 3.
    int n = (int)LibData.CharaList.size();
    int id = -1;
    for (int i = 0; i < n; ++i) {
        if (!LibData.CharaList[(size_t)i]->inUse) {
            id = i;
            Chara_Reset(LibData.CharaList[(size_t)i]);
            // Only the rotation mode is cleared; the world matrix of the slot's last holder stays
            // until Chara_MatrixUpdate runs.
            LibData.CharaRender[(size_t)i]->Clear();
            break;
        }
    }
    if (id < 0) {
        // Both tables must grow in the same step to keep the shared index. The records are
        // allocated singly, so pointers to existing objects survive the growth.
        LibData.CharaList.push_back(new CHARA_OBJECT());
        LibData.CharaRender.push_back(new CHARA_RENDER());
        id = (int)LibData.CharaList.size() - 1;
    }
    CHARA_OBJECT* c = LibData.CharaList[(size_t)id];
    c->inUse = 1;
    c->visible = 1;
    // Written after the reset, which sets it to -1; the rotation setters need it to reach the
    // companion.
    c->id = id;
    // A new object owns no model: its release must never take a model placed by someone else.
    c->model = -1;
    return id;
}

void Chara_Release(int id) {
    CHARA_OBJECT* c = Chara_Get(id);
    if (!c) return;
    Model3_Release(c->model);
    // The record stays in the table with its old fields until Chara_Create reuses it, so code that
    // walks the table must test inUse.
    c->inUse = 0;
}

void Chara_ReleaseAll() {
    for (int i = 0; i < Chara_Count(); ++i) Chara_Release(i);
}

CHARA_OBJECT* Chara_Get(int id) {
    if (id < 0 || id >= (int)LibData.CharaList.size()) return nullptr;
    return LibData.CharaList[(size_t)id];
}

CHARA_RENDER* CharaRender_Get(int id) { return RenderAt(id); }

// Hands out pointers into the object itself, so the model drawing steps ownFrame in place; they
// hold until Chara_FreeAll.
bool Chara_DrawObjectGet(int id, MODEL3_DRAW_OBJECT* out) {
    CHARA_OBJECT* obj = Chara_Get(id);
    if (!obj) return false;
    *out = {&obj->ownFrameFlag, &obj->ownFrame, obj->model};
    return true;
}

int Chara_Count() { return (int)LibData.CharaList.size(); }

// Unlike Chara_Count, which gives the table size with released slots included, this counts only
// objects in use.
int Chara_UsedCount() {
    int n = 0;
    for (CHARA_OBJECT* c : LibData.CharaList) n += c->inUse ? 1 : 0;
    return n;
}

void Chara_Reset(CHARA_OBJECT* obj) {
    if (obj) obj->Chara_ResetFields();
}

bool Chara_PositionSet(CHARA_OBJECT* obj, const Vec3& position) {
    if (!obj) return false;
    obj->position = position;
    return true;
}

bool Chara_RotationSet(CHARA_OBJECT* obj, const Vec3& degrees) {
    if (!obj) return false;
    obj->angles = degrees;
    // The last rotation setter called decides which form Chara_MatrixUpdate reads; the other form
    // keeps its value but has no effect.
    if (CHARA_RENDER* r = RenderAt(obj->id)) r->rotationMode = 0;
    return true;
}

bool Chara_QuaternionSet(CHARA_OBJECT* obj, const Quat& rotation) {
    if (!obj) return false;
    obj->quaternion = rotation;
    if (CHARA_RENDER* r = RenderAt(obj->id)) r->rotationMode = 1;
    return true;
}

bool Chara_ScaleSet(CHARA_OBJECT* obj, const Vec3& scale) {
    if (!obj) return false;
    obj->scale = scale;
    return true;
}

bool Chara_VisibleSet(CHARA_OBJECT* obj, uint8_t visible) {
    if (!obj) return false;
    obj->visible = visible;
    return true;
}

void Chara_MatrixUpdate(int id) {
    CHARA_OBJECT* c = Chara_Get(id);
    CHARA_RENDER* r = RenderAt(id);
    if (!c || !r) return;
    if (r->rotationMode == 1) {
        // Normalised in a copy, so the object keeps the quaternion as given: (0, 0, 0, 2) is used
        // as (0, 0, 0, 1).
        Quat q = c->quaternion;
        Quaternion_Normalize(&q);
        Matrix_FromScaleRotTrans(&r->world, &c->position, &q, &c->scale);
    } else {
        Matrix_World(&r->world, &c->position, c->angles.x, c->angles.y, c->angles.z, &c->scale);
    }
}

// Replaces the matrix made by Chara_MatrixUpdate, so the object's own position, rotation and scale
// drop out while it is attached. The parent's world matrix must be up to date first.
void Chara_BoneAttach(int id) {
    CHARA_OBJECT* c = Chara_Get(id);
    CHARA_RENDER* r = RenderAt(id);
    if (!c || !r || c->parentObject == -1) return;
#ifdef ZQ_GAME_BUILD
    if (!c->inUse) return;
#endif
    // A parent id outside the table names nothing to hang from: the object keeps its own matrix.
    CHARA_OBJECT* parent = Chara_Get(c->parentObject);
    CHARA_RENDER* parentRender = RenderAt(c->parentObject);
    if (!parent || !parentRender) return;
    // The order matters: the two fixed quarter turns, then the bone's animated matrix, then the
    // parent's world matrix.
    Mat4 r1, r2, world;
    Matrix_RotationY(&r1, 90.0f);
    Matrix_RotationX(&r2, -90.0f);
    Matrix_Identity(&world);
    Matrix_Multiply(&world, &world, &r1);
    Matrix_Multiply(&world, &world, &r2);
    MODEL3_RENDER* pose = Model3Render_Get(parent->model);
    // With no pose or a bone index outside it, such as -1, the bone step is left out and the
    // object follows the parent's world matrix alone, still with the quarter turns.
    if (pose && c->parentBone >= 0 && c->parentBone < (int)pose->poses.size())
        Matrix_Multiply(&world, &world, &pose->poses[(size_t)c->parentBone].animated);
    Matrix_Multiply(&world, &world, &parentRender->world);
    r->world = world;
}

void Chara_MatrixUpdateAll() {
    for (int i = 0; i < Chara_Count(); ++i) Chara_MatrixUpdate(i);
}

void Chara_BoneAttachAll() {
    // Works in id order: a parent that is itself attached needs the lower id for its child to see
    // the attached matrix in the same pass.
    for (int i = 0; i < Chara_Count(); ++i) Chara_BoneAttach(i);
}

// Deletes only the records; models are released by Chara_ReleaseAll, which needs the records still
// in place. Pointers from Chara_Get are invalid afterwards, and ids start from 0 again.
void Chara_FreeAll() {
    for (CHARA_OBJECT* c : LibData.CharaList) delete c;
    for (CHARA_RENDER* r : LibData.CharaRender) delete r;
    LibData.CharaList.clear();
    LibData.CharaRender.clear();
    LibData.CharaList.shrink_to_fit();
    LibData.CharaRender.shrink_to_fit();
}
