// Bump mapping of model groups and the bump ground (see bump.h). The bump vertices of one group are built
// in one fixed array and sent in one call; the ground's triangles are sorted by material once, when it
// loads, so nothing is allocated per draw.
#include "lib/model/bump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/model/model3.h"
#include "lib/draw/effect_slots.h"
#include "lib/draw/light.h"
#include "lib/draw/render_state.h"
#include "platform/gfx/transform.h"
#include "platform/gfxx/image_file.h"
#include "platform/gfxx/xfile.h"
#include "platform/text/text.h"
#include "platform/win/win.h"

// ---- state, built zero by static initialisation (lib_globals.cpp) ----
float BumpGroundTime = 0;

// ---- internal helpers ----
namespace {

// The ground mesh of slot 0: its triangles grouped by material, and the textures its materials name.
struct GroundMesh {
    XFileMeshData mesh;
    // Both lists are indexed by material number. A subset holds three vertex indices per triangle,
    // and a texture entry is null when the material names none or its file did not load.
    std::vector<std::vector<uint16_t>> subsets;
    std::vector<GfxTexture*> textures;
};
// Owned here and null until a BUMP_GROUND::Init succeeds; BUMP_GROUND::Draw does nothing while it
// is null.
GroundMesh* g_ground = nullptr;
BUMP_VERTEX g_bumpVertices[kBumpVertexMax];

// An index outside the vector, such as -1, gives a zero value instead of a read out of bounds, so
// a bad corner index in a model yields a zero position, normal or coordinate.
template <class T>
T At(const std::vector<T>& v, int i) {
    return i >= 0 && (size_t)i < v.size() ? v[(size_t)i] : T{};
}

void TextureDrop(GfxTexture** t) {
    if (*t) Gfx_TextureRelease(*t);
    *t = nullptr;
}

void GroundMeshFree() {
    if (!g_ground) return;
    for (GfxTexture*& t : g_ground->textures) TextureDrop(&t);
    delete g_ground;
    g_ground = nullptr;
}

// A texture from a path of the data folder ('\' separators and any case of the names).
GfxTexture* TextureLoad(const char* path) {
    char resolved[600];
    Text_PathResolve(path, resolved, sizeof resolved);
    GfxTexture* t = nullptr;
    if (Gfxx_TextureCreateFromFileEx(Shell.device, resolved, GFXX_DEFAULT, GFXX_DEFAULT, GFXX_DEFAULT, 0,
                                     GFX_FMT_UNKNOWN, GFX_POOL_MANAGED, GFXX_FILTER_POINT, GFXX_FILTER_POINT, 0,
                                     nullptr, &t) != GFX_OK)
        return nullptr;
    return t;
}

void DeviceTransforms(GfxDevice* d, Mat4* w, Mat4* v, Mat4* p) {
    Gfx_TransformGet(d, GFX_TS_WORLD, w);
    Gfx_TransformGet(d, GFX_TS_VIEW, v);
    Gfx_TransformGet(d, GFX_TS_PROJECTION, p);
}

}  // namespace

// ---- public functions ----
Vec4 DirectionInverse(const Vec4& v, const Mat4& m, float w) {
    // Callers pass v with w 0, so the translation part of m drops out and only turning and scaling
    // count. With m scaling by 2, (0, 4, 0, 0) becomes (0, 2, 0) and then (0, 1, 0). The w
    // argument takes no part in this and is only handed through to the shader constant.
    Mat4 inv;
    Vec4 out = v;
    if (Mat4_Inverse(&inv, nullptr, &m)) Vec4_Transform(&out, &v, &inv);
    Vec3 n = {out.x, out.y, out.z};
    Vec3_Normalize(&n, &n);
    return {n.x, n.y, n.z, w};
}

GfxxEffect* ModelEffect_Load(const char* name, bool compiledToo) {
    char path[600], resolved[600], errors[4096] = "";
    GfxxEffect* e = nullptr;
    std::snprintf(path, sizeof path, "%s/System/HLSL/%s.fx", ZQ.DataFolder, name);
    Text_PathResolve(path, resolved, sizeof resolved);
    if (Gfxx_EffectCreateFromFile(Shell.device, resolved, &e, errors, sizeof errors) == GFX_OK) return e;
    if (compiledToo) {
        std::snprintf(path, sizeof path, "%s/System/HLSL/%s.fxo", ZQ.DataFolder, name);
        Text_PathResolve(path, resolved, sizeof resolved);
        if (Gfxx_EffectCreateFromFile(Shell.device, resolved, &e, errors, sizeof errors) == GFX_OK) return e;
    }
    // Path was overwritten by the second attempt, so with compiledToo the fallback text names the
    // .fxo file, not the .fx one.
    Win_MessageBox(nullptr, errors[0] ? errors : path, "ERROR", MB_OK);
    return nullptr;
}

void BUMP_MAP::Init() {
    HLSL_EFFECT_SLOT& slot = HlslEffects[HLSL_SLOT_BUMPMAP];
    if (slot.effect) Gfxx_EffectRelease(slot.effect);
    // A failed load leaves the slot's effect null, which makes Draw return early.
    slot.effect = ModelEffect_Load("BumpMap", true);
    // The offsets must follow BUMP_VERTEX: three groups of three 4-byte floats start at 0, 12 and
    // 24, and the two texture coordinates at 36 end at byte 44. Change both together.
    static const GfxVertexElement kElements[] = {
        {0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0},
        {12, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0},
        {24, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_TANGENT, 0},
        {36, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0},
    };
    Gfx_VertexDeclarationRelease(declaration);
    declaration = nullptr;
    // Returning here leaves the load request set, so the next kind-6 draw runs Init again.
    if (Gfx_VertexDeclarationCreate(Shell.device, kElements, 4, &declaration) != GFX_OK) return;
    technique = "BumpMapDraw";
    wvp = "mWVP";
    lightDir = "vLightDir";
    eyePos = "vEyePos";
    decalTex = "DecaleTex";
    normalMap = "NormalMap";
    // Reached even when the effect itself failed to load, so its message box appears once per
    // request and not on every draw.
    slot.loadRequest = 0;
}

void BUMP_MAP::Draw(int id) {
    GfxxEffect* e = HlslEffects[HLSL_SLOT_BUMPMAP].effect;
    GfxDevice* d = Shell.device;
    Model3* m = Model3_Get(id);
    if (!e || !d || !declaration) return;
    Mat4 W, V, P, WV, WVP;
    DeviceTransforms(d, &W, &V, &P);
    if (Gfxx_EffectTechniqueSet(e, technique) != GFX_OK || Gfxx_EffectBegin(e, nullptr) != GFX_OK) return;
    Gfxx_EffectBeginPass(e, 0);
    // Vectors are rows here, so the products run in the order world, view, projection.
    Mat4_Multiply(&WV, &W, &V);
    Mat4_Multiply(&WVP, &WV, &P);
    Gfxx_EffectMatrixSet(e, wvp, &WVP);
    const Vec3& lp = LightData.position;
    // The light's position is used as a direction, with w 0, and taken into model space because
    // the normals sent below are the model's own, not yet turned by W.
    Vec4 light = DirectionInverse({lp.x, lp.y, lp.z, 0}, W, 0.8f);
    Gfxx_EffectVectorSet(e, lightDir, &light);
    Vec4 eye = {LibData.Eye.x, LibData.Eye.y, LibData.Eye.z, 0};
    Gfxx_EffectVectorSet(e, eyePos, &eye);
    Gfx_VertexDeclarationSet(d, declaration);
    if (m) {
        int sub = ZQ.EditSubMode;
        // Outside the studio the animate flag alone decides. In the studio the skinned arrays are
        // also refused in edit mode 0 and in sub modes 15 to 18, where the unskinned positions are
        // drawn.
        bool skinned = m->animate != 0 && (!ZQ.StudioFlag || (ZQ.EditMode != 0 && (sub < 15 || sub > 18)));
        MODEL3_RENDER* r = Model3Render_Get(id);
        // Without a render record the count is 0, so the range tests below fail before r is ever
        // dereferenced.
        int textures = r ? (int)r->textures.size() : 0;
        Mat4 turn;
        // A quarter turn about the y axis makes the tangent from the face normal: a normal along z
        // gives a tangent along x. All corners of a face share it.
        Mat4_RotationY(&turn, -1.5707963267948966f);
        // The loops trust neither the stored counts nor the vector sizes alone; the smaller one
        // bounds them.
        int groups = std::min(m->groupCount, (int)m->groups.size());
        int polygons = std::clamp(m->polygonCount, 0, (int)m->polygons.size());
        for (int g = 0; g < groups; ++g) {
            const MODEL3_GROUP& G = m->groups[(size_t)g];
            if (G.displayStyle == 0) continue;
            int t = G.texture, b = G.bumpTexture;
            Gfx_TextureSet(d, 0, t >= 0 && t < textures ? r->textures[(size_t)t] : nullptr);
            // Index 0 means no bump map here, whereas 0 is a valid colour texture in the line
            // above.
            Gfxx_EffectTextureSet(e, normalMap, b > 0 && b < textures ? r->textures[(size_t)b] : nullptr);
            int n = 0;
            // The array takes 3333 whole triangles, 9999 vertices; at n = 9999 the test 10002 <=
            // 10000 fails and the rest of the group is left out.
            for (int i = 0; i < polygons && n + 3 <= kBumpVertexMax; ++i) {
                const MODEL3_POLYGON& p = m->polygons[(size_t)i];
                if (p.group != g || p.cornerCount < 3) continue;
                int corners = std::min<int>(p.cornerCount, 4);
                Vec3 tangent;
                Vec3_TransformCoord(&tangent, &p.faceNormal, &turn);
                auto vertex = [&](const MODEL3_CORNER& c) {
                    Vec3 q = skinned ? At(m->skinnedPositions, c.vertex) : At(m->positions, c.vertex);
                    // Display style 3 uses the face normal on every corner. Otherwise skinned
                    // normals are looked up by vertex index but unskinned ones by the corner's own
                    // normal index, and a model without normals falls back to the face normal.
                    Vec3 nn = G.displayStyle == 3 ? p.faceNormal
                              : skinned           ? At(m->skinnedNormals, c.vertex)
                              : m->normalCount != 0 ? At(m->normals, c.normal)
                                                    : p.faceNormal;
                    MODEL3_UV uv = At(m->uvs, c.uv);
                    return BUMP_VERTEX{q.x, q.y, q.z, nn.x, nn.y, nn.z, tangent.x, tangent.y, tangent.z, uv.u, uv.v};
                };
                // A fan around corner 0: a quad gives 0-1-2 and 0-2-3, a triangle only the first.
                // The room is tested again because a quad's second triangle may no longer fit.
                for (int k = 0; k + 2 < corners && n + 3 <= kBumpVertexMax; ++k) {
                    g_bumpVertices[n++] = vertex(p.corners[0]);
                    g_bumpVertices[n++] = vertex(p.corners[k + 1]);
                    g_bumpVertices[n++] = vertex(p.corners[k + 2]);
                }
            }
            if (n == 0) continue;
            FillMode_Apply(G.displayStyle);
            // Style 5 still gets its fill mode applied but sends no triangles.
            if (G.displayStyle != 5)
                Gfx_DrawPrimitiveUP(d, GFX_PT_TRIANGLELIST, n / 3, g_bumpVertices, (int)sizeof(BUMP_VERTEX));
        }
    }
    // Back to the flexible format the caller set: later fixed-function draws never see this layout.
    Gfx_VertexDeclarationSet(d, nullptr);
    // Every path after the successful Begin must come through here, so leave the group loop with
    // continue, not return.
    Gfxx_EffectEndPass(e);
    Gfxx_EffectEnd(e);
}

// New objects stay in locals until the end, so each early return has to free exactly what was made
// so far and the members keep their former values.
void BUMP_GROUND::Init() {
    char path[600];
    std::snprintf(path, sizeof path, "%s\\%s", ZQ.DataFolder, "BumpGround\\BumpGround.jpg");
    GfxTexture* c = TextureLoad(path);
    if (!c) {
        ZQ.LogPrint("*** Load Error *** %s", "BumpGround\\BumpGround.jpg");
        return;
    }
    std::snprintf(path, sizeof path, "%s\\%s", ZQ.DataFolder, "BumpGround\\BumpGroundNormal.tga");
    GfxTexture* nm = TextureLoad(path);
    // A failed load keeps nothing: every retry would otherwise leave the textures of the last one behind.
    if (!nm) {
        ZQ.LogPrint("*** Init Error *** BUMP_GROUND()");
        Gfx_TextureRelease(c);
        return;
    }
    std::snprintf(path, sizeof path, "%s\\%s", ZQ.DataFolder, "BumpGround\\BumpGround.x");
    GroundMesh* g = new GroundMesh;
    XFileScene scene;
    std::string error;
    if (!XFile_Load(path, &scene, &error) || !XFile_MeshBuild(scene, &g->mesh, &error)) {
        ZQ.LogPrint("*** Init Error *** BUMP_GROUND()");
        delete g;
        Gfx_TextureRelease(c);
        Gfx_TextureRelease(nm);
        return;
    }
    size_t materials = g->mesh.materials.size();
    g->subsets.resize(materials);
    g->textures.assign(materials, nullptr);
    // Attribute t is the material of triangle t, whose corners are indices 3t to 3t + 2: triangle
    // 2 reads 6, 7 and 8. The second test stops before a triangle with missing indices.
    for (size_t t = 0; t < g->mesh.attributes.size() && 3 * t + 2 < g->mesh.indices.size(); ++t) {
        uint32_t a = g->mesh.attributes[t];
        // A material number beyond the list would index past subsets, so that triangle is dropped.
        if (a >= materials) continue;
        for (int k = 0; k < 3; ++k) g->subsets[a].push_back(g->mesh.indices[3 * t + (size_t)k]);
    }
    for (size_t i = 0; i < materials; ++i) {
        const std::string& name = g->mesh.materials[i].texture;
        if (name.empty()) continue;
        std::snprintf(path, sizeof path, "%s\\%s", ZQ.DataFolder, name.c_str());
        g->textures[i] = TextureLoad(path);
        // A material's file is looked for in the data folder first, then in the folder above it.
        // Missing from both, it is only logged and the ground still counts as initialised.
        if (!g->textures[i]) {
            std::snprintf(path, sizeof path, "%s\\..\\%s", ZQ.DataFolder, name.c_str());
            g->textures[i] = TextureLoad(path);
        }
        if (!g->textures[i]) ZQ.LogPrint("*** Init Error *** BUMP_GROUND()");
    }
    // The former ground is released only now that the new mesh and both main textures exist.
    // Releasing must come before the assignments, which would otherwise overwrite the only
    // pointers to the old objects.
    GroundMeshFree();
    TextureDrop(&colour);
    TextureDrop(&normalMap);
    g_ground = g;
    colour = c;
    normalMap = nm;
    initialised = 1;
}

void BUMP_GROUND::Draw() {
    GfxxEffect* e = HlslEffects[HLSL_SLOT_BUMPGROUND].effect;
    GfxDevice* d = Shell.device;
    if (!e || !d || !g_ground) return;
    Mat4 W, V, P, WV, WVP;
    DeviceTransforms(d, &W, &V, &P);
    // Time advances by a fixed 0.01 per draw, not by the clock, so the light's speed follows the
    // number of kind-7 draws.
    BumpGroundTime += 0.01f;
    Gfxx_EffectFloatSet(e, "g_fTime", BumpGroundTime);
    if (Gfxx_EffectTechniqueSet(e, "RenderScene") != GFX_OK) return;
    Mat4_Multiply(&WV, &W, &V);
    Mat4_Multiply(&WVP, &WV, &P);
    Gfxx_EffectMatrixSet(e, "g_mWorldViewProjection", &WVP);
    Mat4 turn, move, M;
    Mat4_RotationY(&turn, 0);
    Mat4_Translation(&move, 0, 19, -55);
    // This fixed placement feeds the light and eye sums below. The world-view-projection matrix
    // above uses the device's own world transform instead.
    Mat4_Multiply(&M, &turn, &move);
    Gfxx_EffectMatrixSet(e, "g_mWorld", &M);
    Gfxx_EffectMatrixSet(e, "g_mWorldInv", &M);   // the rotation is 0 both ways: the same matrix
    int passes = 0;
    if (Gfxx_EffectBegin(e, &passes) != GFX_OK) return;
    Gfx_FvfSet(d, GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
    for (int p = 0; p < passes; ++p) {
        Gfxx_EffectBeginPass(e, p);
        // Each draw adds 0.05 radians, so the light needs about 126 draws for a full circle.
        float a = 5 * BumpGroundTime;
        // The circle has radius 50 in the x-y plane at z -10. On the first draw after a reset a is
        // 0.05, giving about (2.5, -49.9, -10).
        Vec4 L = {50 * std::sin(a), -50 * std::cos(a), -10, 0};
        Vec4 dir = DirectionInverse(L, M, -0.3f);
        Gfxx_EffectVectorSet(e, "vLightDir", &dir);
        Vec4 inv;
        // L has w 0, so the translation in M has no effect; while the turn is 0, this vector and
        // dir come out the same.
        Vec4_Transform(&inv, &L, &M);
        Vec3 n = {inv.x, inv.y, inv.z};
        Vec3_Normalize(&n, &n);
        inv = {n.x, n.y, n.z, -0.3f};
        Gfxx_EffectVectorSet(e, "vLightInv", &inv);
        Mat4 MV, MVinv;
        Mat4_Multiply(&MV, &M, &V);
        Vec4 origin = {0, 0, 0, 1}, eye = origin;
        // The view-space origin is the camera, and the inverse of M x V carries it into the
        // ground's space. A singular matrix leaves it at the origin. Its z is then replaced by a
        // fixed -10 either way.
        if (Mat4_Inverse(&MVinv, nullptr, &MV)) Vec4_Transform(&eye, &origin, &MVinv);
        eye.z = -10;
        Gfxx_EffectVectorSet(e, "vEyePos", &eye);
        const XFileMeshData& mesh = g_ground->mesh;
        for (size_t i = 0; i < g_ground->subsets.size(); ++i) {
            Gfxx_EffectTextureSet(e, "g_txScene", colour);
            Gfxx_EffectTextureSet(e, "g_tex_nor", normalMap);
            const std::vector<uint16_t>& idx = g_ground->subsets[i];
            // A material that no triangle uses has an empty list and is skipped.
            if (idx.size() < 3) continue;
            // Subset indices still refer to the whole mesh, so every call passes the full vertex
            // array with only its own index list.
            Gfx_DrawIndexedPrimitiveUP(d, GFX_PT_TRIANGLELIST, 0, (int)mesh.vertices.size(), (int)idx.size() / 3,
                                       idx.data(), GFX_FMT_INDEX16, mesh.vertices.data(),
                                       (int)sizeof(XFileMeshVertex));
        }
        Gfxx_EffectEndPass(e);
    }
    Gfxx_EffectEnd(e);
}

void BumpMap_KindDraw(int id) {
    if (HlslEffects[HLSL_SLOT_BUMPMAP].loadRequest)
        BumpMap.Init();
    else
        BumpMap.Draw(id);
}

void BumpGround_KindDraw() {
    HLSL_EFFECT_SLOT& slot = HlslEffects[HLSL_SLOT_BUMPGROUND];
    if (slot.loadRequest) {
        // Cleared either way; the bump ground has no compiled form to fall back to.
        slot.loadRequest = 0;
        // An effect already in the slot is kept. As the request is cleared first, a failed load is
        // not tried again until someone raises it anew.
        if (!slot.effect) slot.effect = ModelEffect_Load("BumpGround", false);
    }
    // This does not depend on the effect: the ground loads even without one, and a failed Init is
    // repeated on each kind-7 draw.
    if (!BumpGround.initialised)
        BumpGround.Init();
    else
        BumpGround.Draw();
}

void Bump_Release() {
    Gfx_VertexDeclarationRelease(BumpMap.declaration);
    // Zeroing comes after the release because it wipes the only pointer to the declaration. The
    // effects stay in their HlslEffects slots and are not released here.
    BumpMap = BUMP_MAP{};
    GroundMeshFree();
    TextureDrop(&BumpGround.colour);
    TextureDrop(&BumpGround.normalMap);
    // This also puts initialised back to 0, so the next kind-7 draw loads the ground afresh.
    BumpGround = BUMP_GROUND{};
    BumpGroundTime = 0;
}
