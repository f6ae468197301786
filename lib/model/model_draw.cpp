// The model draw per material (see model_draw.h). Software draws fill the one preallocated
// SoftVertexArray and send a group in one call; a group larger than the array is sent in several.
// Leans on model3.h, draw_data.h, motion.h and skinning.h, primitives.h, the effect slots and the device.
#include "lib/model/model_draw.h"

#include <algorithm>

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/draw/blend.h"
#include "lib/draw/effect_slots.h"
#include "lib/model/bump.h"
#include "lib/model/displacement.h"
#include "lib/model/draw_data.h"
#include "lib/model/model3.h"
#include "lib/model/motion.h"
#include "lib/model/npatch.h"
#include "lib/model/skinning.h"
#include "lib/draw/light.h"
#include "lib/draw/primitives.h"
#include "platform/gfx/fixed.h"
#include "platform/gfx/transform.h"

// ---- internal helpers ----
namespace {

// Null until Model3Draw_ObjectCallSet installs a lookup. Model3_DrawMaterial tests it first, so a
// null pointer has the same effect as a lookup that finds no object.
bool (*g_objectGet)(int object, MODEL3_DRAW_OBJECT* out) = nullptr;

// Gives null for a null model or an index outside the groups, which is what lets AlphaTest_Apply
// and AlphaTest_Reset do nothing in those cases.
const MODEL3_GROUP* Group(const Model3* model, int group) {
    if (!model || group < 0 || group >= (int)model->groups.size()) return nullptr;
    return &model->groups[(size_t)group];
}

// An index outside the vector gives a value-initialised T, so a corner with a bad vertex, uv or
// colour index never reads past the data.
template <class T>
T At(const std::vector<T>& v, int i) {
    return i >= 0 && (size_t)i < v.size() ? v[(size_t)i] : T{};
}

// Clamps to 0..255 and drops the fraction, so 254.9 gives 254. NaN fails both comparisons and ends
// as 0.
uint8_t Byte(float v) { return v >= 255 ? 255 : v >= 0 ? (uint8_t)v : 0; }

// Each channel keeps its low 8 bits, so a value out of range wraps instead of saturating: 256
// becomes 0. Colours worked out in floats go through Byte first. Argb(255, 196, 0, 0) gives
// 0xFFC40000.
uint32_t Argb(int a, int r, int g, int b) {
    return (uint32_t)(a & 0xFF) << 24 | (uint32_t)(r & 0xFF) << 16 | (uint32_t)(g & 0xFF) << 8 | (uint32_t)(b & 0xFF);
}

// The end of every draw: solid fill, blend type 0, no texture.
void EndStep(GfxDevice* d) {
    // Model3_DrawMaterial sets a fill mode for display modes 0 to 3 only, so after a wireframe or
    // point model a model of another mode relies on this reset.
    Gfx_RenderStateSet(d, GFX_RS_FILLMODE, GFX_FILL_SOLID);
    Blend_TypeSet(BLEND_ALPHA);
    Blend_Apply();
    Gfx_TextureSet(d, 0, nullptr);
}

// Texture of group g from the texture list of model texModel: the current key's when the group's track
// of the current motion has keys, else the group's own (0 and indices outside the list give none).
GfxTexture* GroupTexture(const Model3* m, int texModel, int g) {
    // Indexed without a check: the caller must already have validated g against the groups.
    const MODEL3_GROUP& G = m->groups[(size_t)g];
    MODEL3_RENDER* r = Model3Render_Get(texModel);
    if (!r) return nullptr;
    int n = (int)r->textures.size();
    int keyed = 0;
    // A keyed track decides alone: a key whose index is outside the list gives no texture, without
    // falling back to the group's own. Key index 0 is a real texture here, unlike the group's own
    // 0 below.
    if (Model3_GroupKeyTexture(m, g, &keyed)) return keyed >= 0 && keyed < n ? r->textures[(size_t)keyed] : nullptr;
    int t = G.texture;
    if (t <= 0 || t >= n) return nullptr;
    return r->textures[(size_t)t];
}

// The textured flag is checked here and not in GroupTexture, so SkinningPath, which calls
// GroupTexture directly, binds the texture whatever the flag says.
GfxTexture* StageTexture(const Model3* m, int texModel, int g) {
    return m->groups[(size_t)g].textured ? GroupTexture(m, texModel, g) : nullptr;
}

// Collects triangles in an array it does not own. Triangle() hands out three slots at a time and
// Flush() sends them, so n stays a multiple of three. Nothing flushes on destruction: whoever
// fills it must call Flush() after the last triangle.
struct SoftDraw {
    GfxDevice* d;
    int displayStyle;
    MODEL3_DRAW_VERTEX* out;
    // Counted in vertices, not bytes or triangles.
    int capacity;
    int n = 0;
    bool any = false;
    int16_t level = 4;   // the model's division count, for curved surfaces

    bool curved = true;  // display style 5 drawn as curved surfaces

    void Flush() {
        int tris = n / 3;
        if (tris > 0) {
            // Applied with each batch, and not at all when the batch is empty.
            FillMode_Apply(displayStyle);
            if (displayStyle == 5 && curved) {
                // Curved surfaces go out one triangle at a time, each starting three vertices
                // after the last, instead of as one list.
                for (int t = 0; t < tris; ++t) Npatch_RenderVertices(out + 3 * t, level);
            } else {
                Gfx_FvfSet(d, kModel3DrawVertexFvf);
                Gfx_DrawPrimitiveUP(d, GFX_PT_TRIANGLELIST, tris, out, (int)sizeof(MODEL3_DRAW_VERTEX));
            }
        }
        n = 0;
    }
    // Room for one more triangle, sending what is held when the array is full.
    MODEL3_DRAW_VERTEX* Triangle() {
        // Capacity does not change during a draw, so once one call has returned a triangle, later
        // calls on the same SoftDraw cannot return null.
        if (capacity < 3) return nullptr;
        // With a capacity of 8, two triangles fit (n = 6); the third would need 9, so the two are
        // sent and it takes slot 0. A pointer from an earlier call may therefore be overwritten
        // after the next one.
        if (n + 3 > capacity) Flush();
        MODEL3_DRAW_VERTEX* t = out + n;
        n += 3;
        return t;
    }
};



// Kind 5: the group's 44-byte skinning buffer drawn through "Bone.fx" with the bone palette.
void SkinningPath(RENDERER* rd, GfxDevice* d, Model3* m, const DRAW_ITEM& item) {
    HLSL_EFFECT_SLOT& slot = HlslEffects[HLSL_SLOT_BONE];
    if (slot.loadRequest) {
        // Cleared either way: a file that does not load shows its message once.
        slot.loadRequest = 0;
        // Loads only while the slot is empty, so a repeated request keeps the effect already
        // there. If there is still none, the function returns below and the group is not drawn.
        if (!slot.effect) slot.effect = ModelEffect_Load("Bone", true);
    }
    GfxxEffect* e = slot.effect;
    if (!e) return;
    int g = item.material;
    const MODEL3_GROUP& G = m->groups[(size_t)g];
    MODEL3_RENDER* r = Model3Render_Get(item.model);
    Mat4 W, V, P, WV, WVP;
    Gfx_TransformGet(d, GFX_TS_WORLD, &W);
    Gfx_TransformGet(d, GFX_TS_VIEW, &V);
    Gfx_TransformGet(d, GFX_TS_PROJECTION, &P);
    // The palette turns normals within the model only; the light meets them there, so a placed and
    // turned object is lit as the processor's skinning lights it.
    const Vec3& lp = LightData.position;
    Vec4 light = DirectionInverse({-lp.x, -lp.y, -lp.z, 0}, W, ZQ.Ambient[0]);
    Gfxx_EffectVectorSet(e, "vLightDir", &light);
    // Vertices bound to bones past the palette fall on its last matrix (the effect clamps the index).
    Mat4 palette[kBonePaletteSize];
    int bones = std::clamp(m->boneCount, 0, kBonePaletteSize);
    // The smallest of the bone count, the palette size and the number of poses wins: 40 bones with
    // 25 poses fill 25 matrices. Without a render record there are no poses to read, so the count
    // is 0.
    bones = r ? std::min(bones, (int)r->poses.size()) : 0;
    for (int b = 0; b < bones; ++b) {
        Vec3 p = Model3_BoneRestPositionGet(item.model, b);
        Mat4 back;
        // Moves the bone's rest position to the origin before the animated matrix is applied, so
        // the bone turns about its own joint. With a rest position of (0, 10, 0), a vertex at (0,
        // 12, 0) enters the animated matrix as (0, 2, 0).
        Mat4_Translation(&back, -p.x, -p.y, -p.z);
        Mat4_Multiply(&palette[b], &back, &r->poses[(size_t)b].animated);
    }
    if (bones > 0) Gfxx_EffectMatrixArraySet(e, "matWorld", palette, bones);
    Gfx_FvfSet(d, kModel3SkinVertexFvf);
    MODEL3_GROUP_BUFFER* b = r && g < (int)r->groupBuffers.size() ? &r->groupBuffers[(size_t)g] : nullptr;
    if (b && b->vertexBuffer) Gfx_StreamSourceSet(d, 0, static_cast<GfxVertexBuffer*>(b->vertexBuffer), 0, 44);
    Gfxx_EffectTechniqueSet(e, "BoneTechnique");
    Gfxx_EffectBoolSet(e, "bLight", LightingEnabled != 0);
    // Advances on every call that gets this far, including those that return below without
    // drawing.
    BoneEffectTime += 0.01f;
    Gfxx_EffectFloatSet(e, "fTime", BoneEffectTime);
    Mat4_Multiply(&WV, &W, &V);
    Mat4_Multiply(&WVP, &WV, &P);
    Gfxx_EffectMatrixSet(e, "mViewProj", &WVP);
    // This return has to stay ahead of AlphaTest_Apply, so that the alpha test is never switched
    // on without the reset at the end.
    if (G.displayStyle == 0 || !b || b->count <= 0 || !b->vertexBuffer || !b->indexBuffer) return;
    AlphaTest_Apply(m, g);
    Gfx_TextureSet(d, 0, GroupTexture(m, item.model, g));
    Gfx_RenderStateSet(d, GFX_RS_SPECULARENABLE, G.specular ? 1 : 0);
    Gfxx_EffectFloatSet(e, "uv_offset_u", (float)G.uvScrollOffset[0]);
    Gfxx_EffectFloatSet(e, "uv_offset_v", (float)G.uvScrollOffset[1]);
    Gfx_IndicesSet(d, static_cast<GfxIndexBuffer*>(b->indexBuffer));
    // Shared by both branches below, so the polygon count grows once per effect pass: a technique
    // with two passes counts the group twice.
    auto draw = [&] {
        Gfx_DrawIndexedPrimitive(d, GFX_PT_TRIANGLELIST, 0, 0, G.geometry.vertexCount, 0, G.geometry.polygonCount);
        rd->DrawnPolygons += b->count / 3;
    };
    // Without shader mode no outer effect pass is open, so the bone effect runs its own. The draw
    // is skipped when Begin fails.
    if (!LibConfig.ShaderMode) {
        int passes = 0;
        if (Gfxx_EffectBegin(e, &passes) == GFX_OK) {
            for (int p = 0; p < passes; ++p) {
                Gfxx_EffectBeginPass(e, p);
                draw();
                Gfxx_EffectEndPass(e);
            }
            Gfxx_EffectEnd(e);
        }
    } else {
        draw();   // inside the caller's pass of the 3D effect
    }
    AlphaTest_Reset(m, g);
}

// Decides whether the group belongs to the renderer's current pass. Pass 1 looks only at
// self-illumination, so it also takes a group whose display style is 0. An unknown pass draws
// nothing. Only MaterialPath asks; kinds 5, 6 and 7 do not come through here.
bool PassAccepts(const RENDERER* rd, const Model3* m, const MODEL3_GROUP& G) {
    switch (rd->PassMode) {
    case 0: return G.displayStyle != 0;
    case 1: return G.selfIllumination != 0;
    case 2: return G.displayStyle != 0 && m->lighting == 1 && G.shadowMapCaster;
    default: return false;
    }
}

// Sets the group's states, draws its geometry by render kind, then its points and lines, and last
// undoes the alpha test. Geometry comes from item.model while the texture comes from texModel, and
// the two can differ when a character object shows another model's textures.
void MaterialPath(RENDERER* rd, GfxDevice* d, Model3* m, const DRAW_ITEM& item, int texModel, bool skinnedSource) {
    int g = item.material;
    const MODEL3_GROUP& G = m->groups[(size_t)g];
    if (!PassAccepts(rd, m, G)) return;
    AlphaTest_Apply(m, g);
    Gfx_TextureSet(d, 0, StageTexture(m, texModel, g));
    Gfx_RenderStateSet(d, GFX_RS_SPECULARENABLE, G.specular ? 1 : 0);
    MODEL3_GROUP_BUFFER* b = nullptr;
    // b stays null when the model has no render record or no buffer for this group, so each
    // buffered kind below tests it first.
    if (MODEL3_RENDER* r = Model3Render_Get(item.model); r && g < (int)r->groupBuffers.size())
        b = &r->groupBuffers[(size_t)g];
    switch (m->renderKind) {
    // The options are positional: highlight id, skinned source, uv scroll, curved surfaces, back
    // colour from front. The object number serves as the highlight id, so object 1020 is drawn
    // highlighted.
    case 0: Model3_DrawSoftware(rd, d, m, g, {item.object, skinnedSource, true, true, false}); break;
    case 8: {
        // The copy is a separate model with its own group list, so g is checked again against it.
        // Its plain positions are used, without skinning or uv scroll, but the alpha test and
        // texture set above come from m.
        const Model3* copy = Model3_Get(Model3Draw_DisplacementCopy(item.model));
        if (copy && copy->polygonCount > 0 && g < copy->groupCount && g < (int)copy->groups.size())
            Model3_DrawSoftware(rd, d, copy, g, {item.model, false, false, true, false});
        break;
    }
    case 1:
        // The per-group data is a fixed array of kModel3DrawGroups entries, so g needs this bound
        // besides the earlier check against the model's groups. Kinds 3 and 9 do the same.
        if (MODEL3_KIND1_DATA* k1 = Model3Draw_Kind1(item.model); k1 && g < kModel3DrawGroups) {
            int c = k1->groups[g].count;
            if (c >= 1 && k1->groups[g].vertices) {
                Gfx_DrawPrimitiveUP(d, GFX_PT_TRIANGLELIST, c / 3, k1->groups[g].vertices, 44);
                rd->DrawnPolygons += c / 3;
            }
        }
        break;
    case 2:
        if (b && b->count >= 1 && b->vertexBuffer) {
            Gfx_StreamSourceSet(d, 0, static_cast<GfxVertexBuffer*>(b->vertexBuffer), 0, 36);
            // The count is in vertices and only whole triangles are drawn: 7 would give 2.
            Gfx_DrawPrimitive(d, GFX_PT_TRIANGLELIST, 0, b->count / 3);
            rd->DrawnPolygons += b->count / 3;
        }
        break;
    case 3:
        if (MODEL3_KIND3_DATA* k3 = Model3Draw_Kind3(item.model);
            k3 && g < kModel3DrawGroups && b && b->count >= 1 && b->vertexBuffer && b->indexBuffer) {
            Gfx_IndicesSet(d, static_cast<GfxIndexBuffer*>(b->indexBuffer));
            Gfx_StreamSourceSet(d, 0, static_cast<GfxVertexBuffer*>(b->vertexBuffer), 0, 36);
            // The buffers come from the render record but the vertex and triangle counts from the
            // kind 3 data, so the two must describe the same geometry.
            Gfx_DrawIndexedPrimitive(d, GFX_PT_TRIANGLELIST, 0, 0, k3->groups[g].vertexCount, 0,
                                     k3->groups[g].triangleCount);
            rd->DrawnPolygons += k3->groups[g].triangleCount;
        }
        break;
    case 4:
        if (b && b->count >= 1 && b->vertexBuffer && b->indexBuffer) {
            // Set here because Model3_DrawMaterial selects this vertex format for kinds 1 to 3
            // only; kind 9 sets it for the same reason.
            Gfx_FvfSet(d, kModel3VertexFvf);
            Gfx_IndicesSet(d, static_cast<GfxIndexBuffer*>(b->indexBuffer));
            Gfx_StreamSourceSet(d, 0, static_cast<GfxVertexBuffer*>(b->vertexBuffer), 0, 36);
            Gfx_DrawIndexedPrimitive(d, GFX_PT_TRIANGLELIST, 0, 0, G.geometry.vertexCount, 0, G.geometry.polygonCount);
        }
        break;
    case 9:
        if (MODEL3_KIND9_DATA* k9 = Model3Draw_Kind9(item.model); k9 && g < kModel3DrawGroups) {
            const MODEL3_KIND9_GROUP& grp = k9->groups[g];
            if (grp.faceCount >= 1 && grp.indexCount >= 3 && grp.vertexCount >= 1) {
                Gfx_FvfSet(d, kModel3VertexFvf);
                // Draws straight from the arrays in memory with 32-bit indices, so no vertex or
                // index buffer is needed for this kind.
                Gfx_DrawIndexedPrimitiveUP(d, GFX_PT_TRIANGLELIST, 0, grp.vertexCount, grp.indexCount / 3,
                                           grp.indices.data(), GFX_FMT_INDEX32, grp.vertices.data(), 36);
                rd->DrawnPolygons += grp.faceCount;
            }
        }
        break;
    default: break;
    }
    // Runs for every kind that comes this way, even when its case drew nothing. The software path
    // skips polygons of fewer than three corners, and this call draws those of one or two, so none
    // is drawn twice.
    Model3_DrawPointsAndLines(rd, m, g, skinnedSource);
    AlphaTest_Reset(m, g);
}

}  // namespace

// ---- state ----
float BoneEffectTime = 0;

// ---- public functions ----
void Model3Draw_ObjectCallSet(bool (*objectGet)(int object, MODEL3_DRAW_OBJECT* out)) { g_objectGet = objectGet; }

// Also switches the test off for a group that does not ask for it, so a state left by an earlier
// draw cannot carry over. The reference keeps its low 8 bits.
void AlphaTest_Apply(const Model3* model, int group) {
    const MODEL3_GROUP* g = Group(model, group);
    if (!g || !Shell.device) return;
    if (g->alphaTest) {
        Gfx_RenderStateSet(Shell.device, GFX_RS_ALPHATESTENABLE, 1);
        Gfx_RenderStateSet(Shell.device, GFX_RS_ALPHAREF, (uint32_t)(g->alphaReference & 0xFF));
    } else {
        Gfx_RenderStateSet(Shell.device, GFX_RS_ALPHATESTENABLE, 0);
    }
}

// Touches the device only if the group itself asked for the test; otherwise Apply has already left
// it off.
void AlphaTest_Reset(const Model3* model, int group) {
    const MODEL3_GROUP* g = Group(model, group);
    if (g && g->alphaTest && Shell.device) Gfx_RenderStateSet(Shell.device, GFX_RS_ALPHATESTENABLE, 0);
}

// In vertices, 0 while the array does not exist. Six per polygon is one quad as two triangles; a
// mirrored, two-sided quad makes six triangles, 18 vertices, so a draw can outgrow the array and
// is then sent in several batches.
int SoftVertexCapacity() { return SoftVertexArray ? 6 * PolygonMax : 0; }

// Steps the object's own motion if it has one, checks the item, sets the group's device states,
// then picks the draw by render kind. The order matters: the motion step may change the render
// kind that the later tests read.
void Model3_DrawMaterial(RENDERER* rd, const DRAW_ITEM& item) {
    GfxDevice* d = Shell.device;
    Model3* m = Model3_Get(item.model);
    if (!m || !d || !rd) return;
    MODEL3_DRAW_OBJECT o;
    // o is filled only when the lookup succeeds, so every later use of it must be guarded by obj.
    bool obj = g_objectGet && g_objectGet(item.object, &o);
    if (obj && *o.ownFrameFlag == 1) {
        // With the studio flag set and playback stopped the frame is held, but the skinning below
        // still runs for the model's present frame.
        if (!(ZQ.StudioFlag && Playing == 0)) {
            // The current frame is taken before the step. In a motion of length 30, frame 29 is
            // shown, the counter reaches 30 and wraps to 0. A motion index out of range counts as
            // length 0, which puts the counter back to 0 each time.
            m->frame = *o.ownFrame;
            *o.ownFrame += 1;
            int length = m->motion >= 0 && m->motion < (int)m->motions.size() ? m->motions[(size_t)m->motion].length : 0;
            if (*o.ownFrame >= length) *o.ownFrame = 0;
        }
        // These three build on each other and need the frame set above: matrices first, then
        // preparation, then the skinning itself.
        Model3_BoneRestMatrices(m, item.model);
        Model3_SkinPrepare(m, item.model);
        Model3_Skin(m, item.model);
        // Selects the software path, which can read the skinned positions and normals. This is
        // written to the model itself, so it outlasts this draw.
        m->renderKind = 0;
    }
    // Comes after the motion step, so a hidden model's own frame still moves on. Returning here
    // needs no EndStep, as no draw state has been set yet.
    if (!m->visible || m->polygonCount == 0) return;
    int g = item.material;
    // The one check of g for the whole draw: the paths below index m->groups without testing
    // again.
    if (g < 0 || g >= m->groupCount || g >= (int)m->groups.size()) return;
    const MODEL3_GROUP& G = m->groups[(size_t)g];

    switch (m->displayMode) {
    case 0: Gfx_RenderStateSet(d, GFX_RS_FILLMODE, GFX_FILL_POINT); break;
    case 1: Gfx_RenderStateSet(d, GFX_RS_FILLMODE, GFX_FILL_WIREFRAME); break;
    case 2:
    case 3: Gfx_RenderStateSet(d, GFX_RS_FILLMODE, GFX_FILL_SOLID); break;
    default: break;
    }
    Blend_TypeSet(G.drawMode);
    Blend_Apply();
    Gfx_RenderStateSet(d, GFX_RS_ZWRITEENABLE, G.zWrite ? 1 : 0);
    // A loaded toon texture turns fixed-function lighting off even when both the global and the
    // model's switch are on.
    Gfx_RenderStateSet(d, GFX_RS_LIGHTING, LightingEnabled == 1 && m->lighting == 1 && !ToonTextureLoaded ? 1 : 0);
    int sub = ZQ.EditSubMode;
    // Outside the studio, an animated model uses its skinned positions. In the studio it does so
    // only in a non-zero edit mode with a sub-mode outside 15 to 18; sub-mode 16, for example,
    // shows the unskinned positions.
    bool skinnedSource =
        m->animate != 0 && (!ZQ.StudioFlag || (ZQ.EditMode != 0 && (sub < 15 || sub > 18)));
    if (m->renderKind >= 1 && m->renderKind <= 3) Gfx_FvfSet(d, kModel3VertexFvf);

    int texModel = obj ? o.model : item.model;
    switch (m->renderKind) {
    case 0: case 1: case 2: case 3: case 4: case 8: case 9:
        MaterialPath(rd, d, m, item, texModel, skinnedSource);
        break;
    case 5: SkinningPath(rd, d, m, item); break;
    case 6: BumpMap_KindDraw(obj ? o.model : item.model); break;
    case 7: BumpGround_KindDraw(); break;
    default: break;
    }
    // Reached for unknown render kinds too, since the states above have been set by then.
    EndStep(d);
}

// Groups' points (one corner) and lines (two corners), with their mirrored copies.
void Model3_DrawPointsAndLines(RENDERER* rd, const Model3* m, int g, bool skinnedSource) {
    const MODEL3_GROUP& G = m->groups[(size_t)g];
    auto position = [&](int v) { return skinnedSource ? At(m->skinnedPositions, v) : At(m->positions, v); };
    // The model colour scales the corner or group colour as a fraction of 255: 128 and 200 give
    // 128 / 255 * 200 = 100.4, cut to 100.
    auto colour = [&](const MODEL3_CORNER& c, int ch) {
        MODEL3_RGBA s = m->vertexColourMode == 1 ? At(m->colours, c.colour) : G.colour;
        const float mc[4] = {m->colour.r, m->colour.g, m->colour.b, m->colour.a};
        const float sc[4] = {s.r, s.g, s.b, s.a};
        return (int)Byte(mc[ch] / 255 * sc[ch]);
    };
    // The stored count may exceed the vector's size or be negative; clamping keeps the loop inside
    // the data. Model3_DrawSoftware does the same.
    int polygons = std::clamp(m->polygonCount, 0, (int)m->polygons.size());
    for (int i = 0; i < polygons; ++i) {
        const MODEL3_POLYGON& p = m->polygons[(size_t)i];
        if (p.group != g || (p.cornerCount != 1 && p.cornerCount != 2)) continue;
        int copies = G.mirror == 1 ? 2 : 1;
        for (int k = 0; k < copies; ++k) {
            // The mirrored copy is a reflection in x = 0; y, z, colours and uvs stay the same.
            float sx = k ? -1.0f : 1.0f;
            const MODEL3_CORNER &a = p.corners[0], &b = p.corners[1];
            Vec3 pa = position(a.vertex);
            MODEL3_UV ua = At(m->uvs, a.uv);
            if (p.cornerCount == 1) {
                Point3D_Draw(sx * pa.x, pa.y, pa.z, colour(a, 0), colour(a, 1), colour(a, 2), colour(a, 3), ua.u, ua.v);
            } else {
                Vec3 pb = position(b.vertex);
                MODEL3_UV ub = At(m->uvs, b.uv);
                Line3D_Draw(sx * pa.x, pa.y, pa.z, colour(a, 0), colour(a, 1), colour(a, 2), colour(a, 3), ua.u, ua.v,
                            sx * pb.x, pb.y, pb.z, colour(b, 0), colour(b, 1), colour(b, 2), colour(b, 3), ub.u, ub.v);
            }
            rd->DrawnPolygons += 1;
        }
    }
}

// The software path on model m, group g (kinds 0 and 8, and the composite parts' draw).
void Model3_DrawSoftware(RENDERER* rd, GfxDevice* d, const Model3* m, int g, const MODEL3_SOFT_DRAW& o) {
    const MODEL3_GROUP& H = m->groups[(size_t)g];
    // All software draws write into the same SoftVertexArray, so each must flush its triangles
    // before another begins.
    SoftDraw sd{d, H.displayStyle, reinterpret_cast<MODEL3_DRAW_VERTEX*>(SoftVertexArray), SoftVertexCapacity()};
    if (!sd.out) return;
    sd.level = m->divisionCount;
    sd.curved = o.curvedSurfaces;
    bool skinnedSource = o.skinnedSource;
    bool weightView = m->displayMode == 3;
    int selected = ModelEdit_SelectedBone;
    uint32_t specular = Argb(255, H.specularColour[0], H.specularColour[1], H.specularColour[2]);
    bool highlight = o.highlightId == 1020;
    auto position = [&](int v) { return skinnedSource ? At(m->skinnedPositions, v) : At(m->positions, v); };
    // Skinned normals are stored per vertex, the others through the corner's own normal index. A
    // model without normals falls back to the polygon's face normal.
    auto normalOf = [&](const MODEL3_POLYGON& p, const MODEL3_CORNER& c) {
        if (skinnedSource) return At(m->skinnedNormals, c.vertex);
        return m->normalCount != 0 ? At(m->normals, c.normal) : p.faceNormal;
    };
    auto colourOf = [&](const MODEL3_RGBA& s) {
        return Argb(Byte(m->colour.a / 255 * s.a), Byte(m->colour.r / 255 * s.r), Byte(m->colour.g / 255 * s.g),
                    Byte(m->colour.b / 255 * s.b));
    };
    // Weight view replaces the normal colours: dark red for a model with fewer than two bones,
    // grey with bone 0 selected or for vertices not bound to the selected bone. Bound vertices
    // blend red and blue by weight: 0.75 gives red 147 and blue 49.
    auto frontDiffuse = [&](const MODEL3_CORNER& c) -> uint32_t {
        if (weightView) {
            if (m->boneCount < 2) return 0xFFC40000u;
            if (selected == 0) return 0xFFC4C4C4u;
            MODEL3_VERTEX_SKIN s = At(m->skin, c.vertex);
            if (s.bone1 == selected || s.bone2 == selected)
                return Argb(255, (int)(s.weight * 196), 0, (int)((1 - s.weight) * 196));
            return 0xFFC4C4C4u;
        }
        return colourOf(m->vertexColourMode == 1 ? At(m->colours, c.colour) : H.colour);
    };
    int polygons = std::clamp(m->polygonCount, 0, (int)m->polygons.size());
    for (int i = 0; i < polygons; ++i) {
        const MODEL3_POLYGON& p = m->polygons[(size_t)i];
        if (p.group != g || p.cornerCount < 3) continue;
        // At most four corners are drawn, whatever the stored count.
        int corners = std::min<int>(p.cornerCount, 4);
        auto front = [&](const MODEL3_CORNER& c) {
            MODEL3_DRAW_VERTEX v{};
            Vec3 q = position(c.vertex);
            // Display style 3 gives every corner the face normal, so the polygon is shaded flat.
            Vec3 n = H.displayStyle == 3 ? p.faceNormal : normalOf(p, c);
            MODEL3_UV uv = At(m->uvs, c.uv);
            if (o.scrollUv && H.uvAnimation == 1) uv.u += (float)H.uvScrollOffset[0], uv.v += (float)H.uvScrollOffset[1];
            v = {q.x, q.y, q.z, n.x, n.y, n.z, frontDiffuse(c), specular, uv.u, uv.v};
            if (highlight) {
                // Pushes the vertex out along its normal, so the highlight is drawn slightly
                // larger than the model.
                v.x += n.x * 0.1f, v.y += n.y * 0.1f, v.z += n.z * 0.1f;
                v.diffuse = 0x00FF00FFu;
            }
            return v;
        };
        // A fan from corner 0: a quad becomes 0, 1, 2 and 0, 2, 3.
        for (int t = 0; t + 2 < corners; ++t) {
            MODEL3_DRAW_VERTEX* tri = sd.Triangle();
            if (!tri) return;
            tri[0] = front(p.corners[0]);
            tri[1] = front(p.corners[t + 1]);
            tri[2] = front(p.corners[t + 2]);
            rd->DrawnPolygons += 1;
            if (H.mirror == 1) {
                // Copied by value before the next Triangle() call, which may flush and hand the
                // same slots out again.
                MODEL3_DRAW_VERTEX a = tri[0], b = tri[1], c = tri[2];
                MODEL3_DRAW_VERTEX* mt = sd.Triangle();
                // Negating x turns the winding round, so the corners are written in reverse to
                // keep the copy facing outwards.
                mt[0] = c, mt[1] = b, mt[2] = a;
                for (int k = 0; k < 3; ++k) mt[k].x = -mt[k].x, mt[k].nx = -mt[k].nx;
                rd->DrawnPolygons += 1;
            }
        }
        if (H.twoSided == 1) {
            auto back = [&](const MODEL3_CORNER& c) {
                Vec3 q = position(c.vertex), n = normalOf(p, c);
                uint32_t diffuse;
                if (weightView)
                    diffuse = At(m->skin, c.vertex).bone1 == selected ? 0xFFFF0000u : 0xFFFFFFFFu;
                else
                    diffuse = o.backFromFront ? frontDiffuse(c) : colourOf(At(m->colours, c.colour));
                MODEL3_UV uv = At(m->uvs, c.uv);
                return MODEL3_DRAW_VERTEX{q.x, q.y, q.z, -n.x, -n.y, -n.z, diffuse, 0, uv.u, uv.v};
            };
            // Walks the corners backwards so the winding faces the other way: a quad gives 3, 2, 1
            // and 3, 1, 0. The negated normals match that side.
            for (int t = 0; t + 2 < corners; ++t) {
                MODEL3_DRAW_VERTEX* tri = sd.Triangle();
                tri[0] = back(p.corners[corners - 1]);
                tri[1] = back(p.corners[corners - 2 - t]);
                tri[2] = back(p.corners[corners - 3 - t]);
                rd->DrawnPolygons += 1;
            }
        }
    }
    // Sends the last, partly filled batch; without it the final triangles would be lost.
    sd.Flush();
}

// On false, *texture is left untouched, so the caller must look at the result before using it.
bool Model3_GroupKeyTexture(const Model3* m, int g, int* texture) {
    if (m->motion < 0 || m->motion >= (int)m->motions.size() || g < 0 || g >= kModel3MaxGroups) return false;
    const MODEL3_GROUP_TRACK& track = m->motions[(size_t)m->motion].tracks[g];
    if (track.keyCount == 0) return false;
    // Clamped to the size of the key array, not to keyCount, so it guards the memory read only.
    int k = std::clamp(track.keyIndex, 0, kModel3GroupTrackKeys - 1);
    *texture = track.keys[k].texture;
    return true;
}
