// Shapes, added files and free creation of the modelling sub-mode (see the header).
#include "studio/model_edit/model3_shapes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/core/library.h"
#include "lib/model/mesh_ops.h"
#include "lib/model/model_load.h"
#include "lib/model/model_texture.h"
#include "lib/model/skinning.h"
#include "platform/text/text.h"
#include "studio/model_edit/model3_model_ops.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/model_edit/model3_texture.h"
#include "studio/model_edit/model3_view_map.h"
#include "studio/shell/editor_hooks.h"

// ---- state ----

namespace {
// Gives the most normals, colours and UVs PolygonsAppend can add, as it makes one of each per
// corner; the callers use it for the room check.
int Corners(const Model3* m) {
    int n = 0;
    for (int p = 0; p < std::min(m->polygonCount, (int)m->polygons.size()); p++)
        n += std::min((int)m->polygons[(size_t)p].cornerCount, 4);
    return n;
}

// Loads a model file into a slot of its own (not shown); -1 when it does not load.
int LoadAside(const std::string& path) {
    // The caller owns the loaded model and has to release it once its data has been copied.
    int id = Model3_FileLoad(-1, path.c_str());
    if (id >= 0 && !Model3_Get(id)) return -1;
    return id;
}

// Appends the file model's polygons onto vertices from `firstVertex`, each corner with copies of its
// normal, colour and UV, selected; `group` < 0 keeps the file's group shifted by -group - 1.
void PolygonsAppend(Model3* m, const Model3* src, int firstVertex, int group) {
    for (int p = 0; p < std::min(src->polygonCount, (int)src->polygons.size()); p++) {
        MODEL3_POLYGON poly = src->polygons[(size_t)p];
        if (poly.cornerCount < 1 || poly.cornerCount > 4) continue;
        // One bad corner drops the whole polygon, before anything is added for it.
        bool ok = true;
        for (int c = 0; c < poly.cornerCount; c++) ok = ok && Model3Edit_CornerValid(src, poly.corners[c]);
        if (!ok) continue;
        for (int c = 0; c < poly.cornerCount; c++) {
            MODEL3_CORNER& corner = poly.corners[c];
            MODEL3_CORNER from = corner;
            // `firstVertex` is the target's vertex count from before the file's vertices were
            // added: with 100 there, file vertex 5 becomes 105.
            corner.vertex = from.vertex + firstVertex;
            corner.normal = Model3Edit_NormalAdd(m, src->normals[(size_t)from.normal]);
            corner.colour = Model3Edit_ColourAdd(m, src->colours[(size_t)from.colour]);
            corner.uv = Model3Edit_UvAdd(m, src->uvs[(size_t)from.uv]);
            corner.flag = 0;
        }
        // A negative `group` encodes an offset: for a model with 3 groups the caller passes -4,
        // the shift is 4 - 1 = 3, and file group 2 becomes 5.
        poly.group = group >= 0 ? group : poly.group + (-group - 1);
        poly.flag = 1;
        Model3Edit_PolygonAdd(m, poly);
    }
}

int CurrentGroupOf(const Model3* m) {
    // Falls back to group 0 when the current group is outside this model.
    return ModelEdit_CurrentGroup >= 0 && ModelEdit_CurrentGroup < m->groupCount ? ModelEdit_CurrentGroup : 0;
}
}  // namespace

bool Model3Edit_Modeling_AddPrimitive(const char* name) {
    Model3* m = Model3Edit_OpsModel();
    if (!m || !name) return false;
    // Cleared first so that only the added shape ends up selected.
    Model3Edit_SelectionClear(m);
    std::string path = std::string(ZQ.DataFolder) + "/System/プリミティブ/" + name + ".ZQP";
    int id = LoadAside(path);
    Model3* src = Model3_Get(id);
    if (!src) return false;
    int corners = Corners(src);
    // Room is checked before the model is changed, so a refusal adds nothing. Corners can
    // outnumber vertices: a cube of 8 vertices and 6 quads needs room for 24.
    if (!Model3Edit_Room(m, std::max(src->vertexCount, corners), src->polygonCount)) {
        Model3_Release(id);
        return false;
    }
    int index = 0;
    EDIT_VIEW* view = Model3Edit_FocusView(&index);
    // The shape is scaled by a quarter of the view's zoom value: at 2 the factor is 0.5, and a
    // point 1 from the shape's origin lands 0.5 from the view centre.
    float s = Model3Edit_ViewZoom(view) * 0.25f;
    Vec3 centre = view ? Vec3{view->centreX, view->centreY, view->centreZ} : Vec3{0, 0, 0};
    // Taken before the loop below raises the count, since PolygonsAppend needs the index of the
    // first new vertex.
    int first = m->vertexCount;
    for (int v = 0; v < src->vertexCount; v++) {
        const Vec3& p = src->positions[(size_t)v];
        int k = Model3Edit_VertexAdd(m, {centre.x + s * p.x, centre.y + s * p.y, centre.z + s * p.z},
                                     MODEL3_VERTEX_SKIN{1, 0, 1.0f, 1});
        Model3Edit_VertexSelect(k, 1);
    }
    PolygonsAppend(m, src, first, CurrentGroupOf(m));
    // `src` points into the released slot, so nothing may read it from here on.
    Model3_Release(id);
    Model3_BonePositionsStore(m);
    Model3_NormalCalc(m);
    ModelTool = 1;
    MarkedCornerPolygon = -1;
    char label[300];
    std::snprintf(label, sizeof label, "%s ( モデリング )", name);
    Model3Edit_Record(label);
    return true;
}

bool Model3Edit_Modeling_AddFile(const char* path) {
    Model3* m = Model3Edit_OpsModel();
    if (!m || !path || !*path) return false;
    Model3Edit_SelectionClear(m);
    std::string full = path;
    // A bare file name is looked up in the current folder; a path with either kind of slash is
    // used as given.
    if (full.find('/') == std::string::npos && full.find('\\') == std::string::npos) {
        char folder[512];
        Text_FolderCurrentGet(folder, sizeof folder);
        full = std::string(folder) + "/" + full;
    }
    int id = LoadAside(full);
    Model3* src = Model3_Get(id);
    if (!src) {
        ModelingDlgRefresh = 1;
        return false;
    }
    // The counts before the append are the offsets for all of the file's vertex, group and texture
    // indices, so they are saved before anything grows.
    int V = m->vertexCount, G = m->groupCount, T = m->textureCount;
    int srcGroups = std::min(src->groupCount, (int)src->groups.size());
    int srcTextures = std::min((int)src->textureCount, (int)src->textures.size());
    // Both limits and the room are checked before the first append, so a refused file leaves the
    // model's arrays as they were.
    if (G + srcGroups > kModel3MaxGroups || T + srcTextures > kModel3MaxTextures) {
        ZQ.MessageShow("グループまたはテクスチャの数が上限を超えるため、追加できません。");
        Model3_Release(id);
        return false;
    }
    if (!Model3Edit_Room(m, std::max(src->vertexCount, Corners(src)), src->polygonCount)) {
        Model3_Release(id);
        return false;
    }
    for (int v = 0; v < src->vertexCount; v++) {
        // The file's bones are not taken: a binding to a bone this model lacks goes to the root.
        MODEL3_VERTEX_SKIN skin = v < (int)src->skin.size() ? src->skin[(size_t)v] : MODEL3_VERTEX_SKIN{0, 0, 1.0f, 1};
        // Taking at least 1 keeps bone 0 valid in a model without bones. With 3 bones, a vertex
        // bound to bone 3 is bound fully to bone 0 instead.
        if (skin.bone1 >= std::max(m->boneCount, 1) || skin.bone2 >= std::max(m->boneCount, 1)) skin = {0, 0, 1.0f, 1};
        int k = Model3Edit_VertexAdd(m, src->positions[(size_t)v], skin);
        Model3Edit_VertexSelect(k, 1);
    }
    PolygonsAppend(m, src, V, -G - 1);
    if ((int)m->groups.size() < G + srcGroups) m->groups.resize((size_t)(G + srcGroups));
    for (int g = 0; g < srcGroups; g++) {
        MODEL3_GROUP& dst = m->groups[(size_t)(G + g)];
        dst = src->groups[(size_t)g];
        // Texture indices move behind the existing ones: with 4 textures in the model, file
        // texture 1 becomes 5. Bump and displacement indices of 0 or below are left unshifted.
        dst.texture += T;
        if (dst.bumpTexture > 0) dst.bumpTexture = (int16_t)(dst.bumpTexture + T);
        if (dst.displacementTexture > 0) dst.displacementTexture = (int16_t)(dst.displacementTexture + T);
    }
    m->groupCount = G + srcGroups;
    if ((int)m->textures.size() < T + srcTextures) m->textures.resize((size_t)(T + srcTextures));
    for (int t = 0; t < srcTextures; t++) m->textures[(size_t)(T + t)] = src->textures[(size_t)t];
    m->textureCount = (int16_t)(T + srcTextures);
    Model3_Release(id);
    // The images are loaded only now, when the entries are in place and the count covers the new
    // slots.
    for (int t = 0; t < srcTextures; t++)
        if (m->textures[(size_t)(T + t)].used == 1) Model3_TextureLoad(m->id, T + t, m->textures[(size_t)(T + t)].path);
    // Makes the last group and the last texture current, which are the added ones when the file
    // brought any.
    if (m->groupCount > 0) ModelEdit_CurrentGroup = m->groupCount - 1;
    if (m->textureCount > 0) ModelEdit_CurrentTexture = m->textureCount - 1;
    Model3_TexturePixelsRead(m->id);
    Model3_NormalCalc(m);
    ModelTool = 1;
    MarkedCornerPolygon = -1;
    Model3Edit_Texture_ListsRefresh();
    ModelingDlgRefresh = 1;
    return true;
}

void Model3Edit_Modeling_FreeCornerTrack() {
    int index = 0;
    EDIT_VIEW* v = Model3Edit_FocusView(&index);
    // FreeCornerCount is also the index of the live corner, so once four are placed there is none
    // left to move.
    if (!Model3Edit_ViewFlat(v) || FreeCornerCount >= 4 || FreeCornerCount < 0) return;
    float s = Model3Edit_ViewZoom(v);
    float cx = (float)EditViewExtra[ZQ.EditSubMode][index].offsetX, cy = (float)EditViewExtra[ZQ.EditSubMode][index].offsetY;
    // 40 pixels make one unit at zoom 1: a mouse 120 pixels right of the centre at zoom 2 gives
    // 120 / 40 / 2 = 1.5. The vertical value is negated because screen y grows downwards.
    float u = ((float)EditMouseX - cx) / 40.0f / s, w = -((float)EditMouseY - cy) / 40.0f / s;
    float p[3] = {u, w, 0};
    // The two screen axes go to x and y by default, to x and z for view type 2, and to z and y for
    // type 3; the axis along the view stays 0.
    if (v->viewType == 2) p[0] = u, p[1] = 0, p[2] = w;
    if (v->viewType == 3) p[0] = 0, p[1] = w, p[2] = u;
    // A point exactly on the origin is not stored; the corner keeps its previous position.
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) return;
    std::memcpy(FreeCorners[FreeCornerCount], p, sizeof p);
}

void Model3Edit_Modeling_FreeCreateStep() {
    Model3* m = Model3Edit_OpsModel();
    if (!m || ZQ.EditSubMode != 15 || ModelTool != 6) return;
    // The live corner counts as well: two placed corners plus the live one make a triangle, and
    // four is the maximum.
    int count = std::min(FreeCornerCount + 1, 4);
    // Reset before the checks below, so a refused face also starts over with no placed corners.
    FreeCornerCount = 0;
    if (!Model3Edit_Room(m, count, 1)) return;
    int white = Model3Edit_ColourFind(m, MODEL3_RGBA{255, 255, 255, 255});
    if (white < 0) return;
    int index = 0;
    EDIT_VIEW* v = Model3Edit_FocusView(&index);
    Vec3 c = v ? Vec3{v->centreX, v->centreY, v->centreZ} : Vec3{0, 0, 0};
    MODEL3_POLYGON poly{};
    poly.cornerCount = (uint8_t)count;
    poly.group = CurrentGroupOf(m);
    // Face mode 1 selects the new face; mode 0 selects its vertices in the loop instead.
    poly.flag = ModelFaceMode == 1 ? 1 : 0;
    for (int j = 0; j < count; j++) {
        MODEL3_CORNER& corner = poly.corners[j];
        corner.vertex = Model3Edit_VertexAdd(m, {c.x + FreeCorners[j][0], c.y + FreeCorners[j][1], FreeCorners[j][2] - c.z},
                                             MODEL3_VERTEX_SKIN{0, 0, 0.0f, 1});
        corner.normal = Model3Edit_NormalAdd(m, {0, 0, -1});
        corner.colour = white;
        corner.uv = Model3Edit_UvAdd(m, {0, 0});
        if (ModelFaceMode == 0) Model3Edit_VertexSelect(corner.vertex, 1);
    }
    Model3Edit_PolygonAdd(m, poly);
    Model3_NormalCalc(m);
    if (m->animate == 0) m->rebuild = 1;
    char label[64];
    std::snprintf(label, sizeof label, "自由作成:%d ( モデリング )", count);
    Model3Edit_Record(label);
}
