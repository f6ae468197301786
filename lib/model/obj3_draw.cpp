// The composite objects' part draw (see obj3_draw.h). It shares the 40-byte software vertex and
// SoftVertexArray with the model draw; unlike it, a part never scrolls its texture coordinates, never
// applies its group's blend type or depth-write switch, and render kind 4 shows nothing.
// Leans on obj3.h, model3.h, model_draw.h, draw_data.h, displacement.h, light.h, camera.h.
#include "lib/model/obj3_draw.h"

#include <algorithm>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/model/displacement.h"
#include "lib/model/draw_data.h"
#include "lib/model/model3.h"
#include "lib/model/model_draw.h"
#include "lib/model/obj3.h"
#include "lib/draw/light.h"
#include "lib/draw/primitives.h"
#include "platform/gfx/fixed.h"
#include "platform/gfx/transform.h"

// ---- internal helpers ----
namespace {

// Stage 0 of a part group: a motion key's texture from the part model's own list, else the fixed
// texture from the object's part texture table (object -1: the model's own list).
GfxTexture* PartTexture(const Model3* m, int modelId, int n, int p, int g) {
    const MODEL3_GROUP& G = m->groups[(size_t)g];
    if (!G.textured) return nullptr;
    MODEL3_RENDER* r = Model3Render_Get(modelId);
    int count = r ? (int)r->textures.size() : 0;
    int keyed = 0;
    // A keyed index wins outright: when it falls outside the model's list the group gets no
    // texture and does not fall back to its fixed one.
    if (Model3_GroupKeyTexture(m, g, &keyed)) return keyed >= 0 && keyed < count ? r->textures[(size_t)keyed] : nullptr;
    int t = G.texture;
    // Zero means no texture for a fixed index, whereas a keyed index of 0 picks the first list
    // entry.
    if (t <= 0) return nullptr;
    if (n < 0) return t < count ? r->textures[(size_t)t] : nullptr;
    OBJ3_STORE* s = Obj3_StoreGet(n);
    // This index is checked against the object table's 256 slots, not against the length of the
    // model's own list.
    if (!s || p < 0 || p >= kObj3Parts || t >= kObj3PartTextures) return nullptr;
    return s->textures[p][t];
}

// Draws the groups of m that belong to the current pass. Geometry for kinds 0 and 8 goes through
// Model3_DrawSoftware, while kinds 1, 2, 3 and 9 submit arrays or buffers looked up by id, so id
// and m must describe matching groups.
void GroupLoop(RENDERER* rd, GfxDevice* d, Model3* m, int id, int n, int p, bool skinnedSource) {
    MODEL3_RENDER* r = Model3Render_Get(id);
    int groups = std::min(m->groupCount, (int)m->groups.size());
    for (int g = 0; g < groups; ++g) {
        const MODEL3_GROUP& G = m->groups[(size_t)g];
        // Pass 0 takes groups with a display style and pass 1 those with self-illumination, so a
        // group with both is drawn in both passes. Other pass modes draw nothing.
        bool accept = rd->PassMode == 0 ? G.displayStyle != 0 : rd->PassMode == 1 ? G.selfIllumination != 0 : false;
        if (!accept) continue;
        // Paired with AlphaTest_Reset at the end of the loop body. The pass filter skips before
        // this call and the cases only break, so each apply reaches its reset.
        AlphaTest_Apply(m, g);
        Gfx_TextureSet(d, 0, PartTexture(m, id, n, p, g));
        Gfx_RenderStateSet(d, GFX_RS_SPECULARENABLE, G.specular ? 1 : 0);
        MODEL3_GROUP_BUFFER* b = r && g < (int)r->groupBuffers.size() ? &r->groupBuffers[(size_t)g] : nullptr;
        switch (m->renderKind) {
        case 0: Model3_DrawSoftware(rd, d, m, g, {0, skinnedSource, false, false, true}); break;
        case 8: {
            // Only the geometry comes from the displacement copy; texture, alpha test and specular
            // are still those of m. The copy's group count is checked separately because g was
            // bounded by m alone.
            const Model3* copy = Model3_Get(Model3Draw_DisplacementCopy(id));
            if (copy && copy->polygonCount > 0 && g < copy->groupCount && g < (int)copy->groups.size())
                Model3_DrawSoftware(rd, d, copy, g, {0, false, false, false, true});
            break;
        }
        case 1:
            if (MODEL3_KIND1_DATA* k1 = Model3Draw_Kind1(id); k1 && g < kModel3DrawGroups) {
                // The count is in vertices, so 7 vertices give 7 / 3 = 2 triangles and the last
                // one is ignored.
                int c = k1->groups[g].count;
                if (c >= 1 && k1->groups[g].vertices) Gfx_DrawPrimitiveUP(d, GFX_PT_TRIANGLELIST, c / 3, k1->groups[g].vertices, 44);
            }
            break;
        case 2:
            if (b && b->count >= 1 && b->vertexBuffer) {
                Gfx_StreamSourceSet(d, 0, static_cast<GfxVertexBuffer*>(b->vertexBuffer), 0, 36);
                Gfx_DrawPrimitive(d, GFX_PT_TRIANGLELIST, 0, b->count / 3);
            }
            break;
        case 3:
            if (MODEL3_KIND3_DATA* k3 = Model3Draw_Kind3(id);
                k3 && g < kModel3DrawGroups && b && b->count >= 1 && b->vertexBuffer && b->indexBuffer) {
                Gfx_IndicesSet(d, static_cast<GfxIndexBuffer*>(b->indexBuffer));
                Gfx_StreamSourceSet(d, 0, static_cast<GfxVertexBuffer*>(b->vertexBuffer), 0, 36);
                // The buffers come from the render record but the counts from the kind 3 data, so
                // the two must be rebuilt together.
                Gfx_DrawIndexedPrimitive(d, GFX_PT_TRIANGLELIST, 0, 0, k3->groups[g].vertexCount, 0,
                                         k3->groups[g].triangleCount);
            }
            break;
        case 9:
            if (MODEL3_KIND9_DATA* k9 = Model3Draw_Kind9(id); k9 && g < kModel3DrawGroups) {
                const MODEL3_KIND9_GROUP& grp = k9->groups[g];
                if (grp.faceCount >= 1 && grp.indexCount >= 3 && grp.vertexCount >= 1) {
                    // The caller sets the vertex format only for kinds 1 to 3, so kind 9 sets it
                    // here.
                    Gfx_FvfSet(d, kModel3VertexFvf);
                    Gfx_DrawIndexedPrimitiveUP(d, GFX_PT_TRIANGLELIST, 0, grp.vertexCount, grp.indexCount / 3,
                                               grp.indices.data(), GFX_FMT_INDEX32, grp.vertices.data(), 36);
                }
            }
            break;
        default: break;
        }
        // Runs for every accepted group, even when the switch above drew no triangles.
        Model3_DrawPointsAndLines(rd, m, g, skinnedSource);
        AlphaTest_Reset(m, g);
    }
}

}  // namespace

// ---- public functions ----
void Model3_DrawPartMaterial(RENDERER* rd, int n, int p, Model3* m) {
    GfxDevice* d = Shell.device;
    if (!d || !rd || !m) return;
    int id;
    // With a negative n, p is a model id instead of a part slot, and fixed textures come from that
    // model's list.
    if (n < 0) {
        id = p;
    } else {
        if (n >= kObj3Objects || p < 0 || p >= kObj3Parts) return;
        id = Obj3PartModel[n][p];
    }
    // Visibility is read from the table's model, while geometry and display settings come from the
    // m passed in, which may be a different model.
    Model3* own = Model3_Get(id);
    if (!own || !own->visible || m->polygonCount == 0) return;
    switch (m->displayMode) {
    case 0: Gfx_RenderStateSet(d, GFX_RS_FILLMODE, GFX_FILL_POINT); break;
    case 1: Gfx_RenderStateSet(d, GFX_RS_FILLMODE, GFX_FILL_WIREFRAME); break;
    case 2:
    case 3: Gfx_RenderStateSet(d, GFX_RS_FILLMODE, GFX_FILL_SOLID); break;
    default: break;
    }
    Gfx_RenderStateSet(d, GFX_RS_LIGHTING, LightingEnabled == 1 && m->lighting == 1 && !ToonTextureLoaded ? 1 : 0);
    int sub = ZQ.EditSubMode;
    // Outside the studio any animated model uses the skinned source. In the studio it also needs a
    // nonzero edit mode and a sub-mode outside 15 to 18: 14 qualifies, 16 does not.
    bool skinnedSource = m->animate != 0 && (!ZQ.StudioFlag || (ZQ.EditMode != 0 && (sub < 15 || sub > 18)));
    if (m->renderKind >= 1 && m->renderKind <= 3) Gfx_FvfSet(d, kModel3VertexFvf);
    switch (m->renderKind) {
    case 0: case 1: case 2: case 3: case 8: case 9: GroupLoop(rd, d, m, id, n, p, skinnedSource); break;
    default: break;   // kind 4 is invisible; kinds 5, 6 and 7 need the shader path
    }
    // Keeps a point or wireframe part from affecting later draws. Lighting is not put back.
    Gfx_RenderStateSet(d, GFX_RS_FILLMODE, GFX_FILL_SOLID);
    Gfx_TextureSet(d, 0, nullptr);
}

bool Obj3_PartWorldGet(int n, int p, Mat4* out) {
    OBJ3_DATA* o = Obj3_Get(n);
    OBJ3_STORE* s = Obj3_StoreGet(n);
    if (!o || !s || p < 0 || p >= kObj3Parts) return false;
    // The studio shows parts without the object's own position, angles and scale.
    if (ZQ.StudioFlag) {
        *out = s->animated[p];
        return true;
    }
    Mat4 w;
    Matrix_World(&w, &o->position, o->angles.x, o->angles.y, o->angles.z, &o->scale);
    // Operand order matters: the part's animated matrix comes first, then the object's placement.
    Matrix_Multiply(out, &s->animated[p], &w);
    return true;
}

// Each call draws one pass, chosen by Renderer.PassMode, using the animated matrices as they
// stand; the matrix update has to run earlier in the frame.
void Obj3_PartsDraw() {
    GfxDevice* d = Shell.device;
    if (!d) return;
    for (int n = 0; n < kObj3Objects; ++n) {
        if (!Obj3_InUse(n)) continue;
        int count = std::min(Obj3Table[n]->partCount, kObj3Parts);
        // Slot 0 is the object itself, so an object with a part count of 1 draws nothing.
        for (int p = 1; p < count; ++p) {
            Model3* m = Model3_Get(Obj3PartModel[n][p]);
            if (Obj3PartUsed[n][p] != 1 || !m) continue;
            Mat4 world;
            if (!Obj3_PartWorldGet(n, p, &world)) continue;
            Gfx_TransformSet(d, GFX_TS_WORLD, &world);
            // Model3_DrawPartMaterial leaves the fill mode alone for display modes outside 0 to 3,
            // so solid is the default for those.
            Gfx_RenderStateSet(d, GFX_RS_FILLMODE, GFX_FILL_SOLID);
            Light_Enable(1);
            Model3_DrawPartMaterial(&Renderer, n, p, m);
        }
    }
}
