// The shader path of the frame. "HLSL_3D" renders the shadow map from the light, the lit scene, the
// pseudo reflection, the depth-of-field source, bloom and the blend into off-screen targets; "HLSL_2D"
// copies the blend onto the back buffer through the post effect chosen by the program. The effect files
// are data of the data folder; a file that cannot be loaded shows one message and its passes are skipped.
// Leans on platform/gfxx/effect.h, the draw lists of render_frame and Model3_DrawMaterial.
#include "lib/render/hlsl.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/model/model3.h"
#include "lib/model/model_draw.h"
#include "lib/render/draw_list.h"
#include "lib/draw/light.h"
#include "lib/render/render_frame.h"
#include "lib/scene/chara.h"
#include "platform/gfx/fixed.h"
#include "platform/gfx/transform.h"
#include "platform/text/text.h"

namespace {

// ---- state ----
struct ShaderResources {
    bool made = false;
    int size = 0;
    GfxTexture* targets[6] = {};   // T0..T5
    GfxTexture* shadowMap = nullptr;
};
ShaderResources g_res;
float g_time2D = 0, g_time3D = 0;

struct QuadVertex { float x, y, z, rhw; uint32_t colour; float u, v; };
constexpr uint32_t kQuadFvf = GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;

const char* const kPostTechniques[7] = {"RenderSceneTechnique", "RenderMonochromeTechnique", "RenderSepiaTechnique",
                                        "RenderReverseTechnique", "RenderShadeTechnique", "RenderMosaicTechnique",
                                        "RenderYuraYuraTechnique"};

void TextureDrop(GfxTexture** t) {
    if (*t) Gfx_TextureRelease(*t);
    *t = nullptr;
}

// Creation from the source file, then from the precompiled one; both failing shows the compiler's text
// (the path when there is none) in one message box.
GfxxEffect* EffectLoad(const char* name) {
    char fx[600], fxo[600], path[600];
    std::snprintf(fx, sizeof fx, "%s/System/HLSL/%s.fx", ZQ.DataFolder, name);
    std::snprintf(fxo, sizeof fxo, "%s/System/HLSL/%s.fxo", ZQ.DataFolder, name);
    char errors[4096];
    GfxxEffect* e = nullptr;
    Text_PathResolve(fx, path, sizeof path);
    if (Gfxx_EffectCreateFromFile(Shell.device, path, &e, errors, sizeof errors) == GFX_OK) return e;
    char firstErrors[4096];
    std::memcpy(firstErrors, errors, sizeof errors);
    Text_PathResolve(fxo, path, sizeof path);
    if (Gfxx_EffectCreateFromFile(Shell.device, path, &e, errors, sizeof errors) == GFX_OK) return e;
    // The 2D effect's line went to a trace that prints nothing.
    if (std::strcmp(name, "HLSL_3D") == 0) ZQ.LogPrint("*** ERROR *** HLSL_3D.fxo");
    // The fallback's words when it has some, else the source file's, else the path last tried.
    const char* text = errors[0] ? errors : firstErrors[0] ? firstErrors : fxo;
    Win_MessageBox(nullptr, text, "ERROR", MB_OK);
    return nullptr;
}

void Quad(GfxDevice* d, float x0, float y0, float x1, float y1, const float uv[4][2]) {
    QuadVertex v[4] = {{x0, y0, 0, 1, 0xFFFFFFFFu, uv[0][0], uv[0][1]},
                       {x1, y0, 0, 1, 0xFFFFFFFFu, uv[1][0], uv[1][1]},
                       {x1, y1, 0, 1, 0xFFFFFFFFu, uv[2][0], uv[2][1]},
                       {x0, y1, 0, 1, 0xFFFFFFFFu, uv[3][0], uv[3][1]}};
    Gfx_FvfSet(d, kQuadFvf);
    Gfx_DrawPrimitiveUP(d, GFX_PT_TRIANGLEFAN, 2, v, sizeof(QuadVertex));
}

// Every pass of the current technique over the quad.
void QuadPasses(GfxDevice* d, GfxxEffect* e, float x0, float y0, float x1, float y1, const float uv[4][2]) {
    int passes = 0;
    if (Gfxx_EffectBegin(e, &passes) != GFX_OK) return;
    for (int p = 0; p < passes; ++p) {
        Gfxx_EffectBeginPass(e, p);
        Quad(d, x0, y0, x1, y1, uv);
        Gfxx_EffectEndPass(e);
    }
    Gfxx_EffectEnd(e);
}

void TargetSet(GfxDevice* d, int t) { Gfx_RenderTargetSet(d, g_res.targets[t]); }

// The lit scene and the depth-of-field source drawn in one geometry pass into T4 and T0.
const char* const kSceneAndDepthOfField = "ShadowMapDepthOfFieldTechnique";

// Whether one pass can give T0 what a pass of its own gives: not when a drawn object steps its own
// motion frame at every draw (a second pass draws it one frame on), nor for the bump drawers, whose own
// effects write the first target only.
bool OnePassFits() {
    auto fits = [](const std::vector<DRAW_ITEM>& list, int count) {
        for (int i = 0; i < count && i < (int)list.size(); ++i) {
            const DRAW_ITEM& item = list[(size_t)i];
            const CHARA_OBJECT* obj = Chara_Get(item.object);
            const Model3* m = Model3_Get(item.model);
            if ((obj && obj->ownFrameFlag == 1) || (m && (m->renderKind == 6 || m->renderKind == 7))) return false;
        }
        return true;
    };
    return fits(Renderer.Opaque, Renderer.OpaqueCount) && fits(Renderer.Transparent, Renderer.TransparentCount);
}

void DepthOfFieldParamsSet(GfxxEffect* e) {
    Gfxx_EffectFloatSet(e, "bloom_power", ZQ.PostEffect.power);
    // What the camera looks at stays sharp; the blend blurs what lies beyond it.
    Vec3 sight = {LibData.Target.x - LibData.Eye.x, LibData.Target.y - LibData.Eye.y, LibData.Target.z - LibData.Eye.z};
    Gfxx_EffectFloatSet(e, "FocusDistance", Vec3_Length(&sight));
}

Vec4 V4(float x, float y, float z, float w) { return Vec4{x, y, z, w}; }

}  // namespace

// ---- public functions ----
GfxxEffect* HlslEffect_Get(int slot) {
    if (slot < 0 || slot >= kHlslEffectSlots) return nullptr;
    HLSL_EFFECT_SLOT& s = HlslEffects[slot];
    if (s.loadRequest && Shell.device && (slot == HLSL_SLOT_2D || slot == HLSL_SLOT_3D)) {
        s.loadRequest = 0;
        if (s.effect) Gfxx_EffectRelease(s.effect);
        s.effect = EffectLoad(slot == HLSL_SLOT_2D ? "HLSL_2D" : "HLSL_3D");
    }
    return s.effect;
}

bool Shader_ResourcesMade() { return g_res.made; }

GfxTexture* Shader_TargetGet(int index) {
    if (index >= 0 && index < 6) return g_res.targets[index];
    return index == 6 ? g_res.shadowMap : nullptr;
}

void Shader_ResourcesMake() {
    GfxDevice* d = Shell.device;
    if (g_res.made || !d) return;
    ZQ.LogPrint("Shader 初期化");
    int s = ZQ.StudioFlag ? 2048 : 1024;
    ZQ.LogPrint("Shader TexSize %d×%d", s, s);
    g_res.size = s;
    // The targets share the device's one depth buffer of their size (the scene's and the shadow map's);
    // every pass that tests depth clears it as it begins.
    for (auto& t : g_res.targets) {
        TextureDrop(&t);
        Gfx_TextureCreate(d, s, s, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, &t);
    }
    // The layer has no float targets: the shadow map keeps its depth packed into four 8-bit channels.
    ZQ.LogPrint("ShadowMap D3DFMT_R32F");
    TextureDrop(&g_res.shadowMap);
    if (Gfx_TextureCreate(d, s, s, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, &g_res.shadowMap) !=
        GFX_OK) {
        g_res.shadowMap = nullptr;
        ZQ.LogPrint("ShadowMap 未対応");
    }
    g_res.made = true;
}

void Shader_Release() {
    for (auto& slot : HlslEffects) {
        if (slot.effect) Gfxx_EffectRelease(slot.effect);
        slot.effect = nullptr;
        slot.loadRequest = 1;
    }
    for (auto& t : g_res.targets) TextureDrop(&t);
    TextureDrop(&g_res.shadowMap);
    g_res.made = false;
}

void RenderHLSL_ResourcesRelease() { Shader_Release(); }

void RenderHLSL_Frame() {
    if (!g_res.shadowMap) {
        LibConfig.ShaderMode = 0;
        ZQ.LogPrint("ShadowMap 未対応のため、シェーダーモードを使用できません。");
        return;
    }
    RenderState_Default();
    RenderHLSL_Scene();
    RenderHLSL_2D();
}

void RenderHLSL_Scene() {
    GfxDevice* d = Shell.device;
    GfxxEffect* e = HlslEffect_Get(HLSL_SLOT_3D);
    if (!d || !e || !g_res.made) return;
    for (GfxTexture* t : g_res.targets)
        if (!t) return;
    GfxTexture* oldTarget = Gfx_RenderTargetGet(d);
    if (oldTarget) Gfx_TextureAddRef(oldTarget);
    GfxViewport oldViewport;
    Gfx_ViewportGet(d, &oldViewport);
    const float S = (float)g_res.size;
    uint32_t clear = 0xFF000000u | ((uint32_t)(ZQ.ClearColor[0] & 0xFF) << 16) |
                     ((uint32_t)(ZQ.ClearColor[1] & 0xFF) << 8) | (uint32_t)(ZQ.ClearColor[2] & 0xFF);

    Mat4 world, view, proj, wvp;
    Mat4_Identity(&world);
    Gfxx_EffectMatrixSet(e, "World", &world);
    Mat4_LookAtLH(&view, &LibData.Eye, &LibData.Target, &LibData.Up);
    Gfx_TransformGet(d, GFX_TS_PROJECTION, &proj);
    Mat4_Multiply(&wvp, &world, &view);
    Mat4_Multiply(&wvp, &wvp, &proj);
    Gfxx_EffectMatrixSet(e, "WVProj", &wvp);
    Vec4 ambient = V4(ZQ.Ambient[0], ZQ.Ambient[1], ZQ.Ambient[2], 0);
    Gfxx_EffectVectorSet(e, "Ambient", &ambient);
    Vec3 dir = {LibData.ShadowLightPos.x - LightData.position.x, LibData.ShadowLightPos.y - LightData.position.y,
                LibData.ShadowLightPos.z - LightData.position.z};
    Vec3_Normalize(&dir, &dir);
    Vec4 lightDir = V4(dir.x, dir.y, dir.z, 0.3f);
    Gfxx_EffectVectorSet(e, "vLightDir", &lightDir);
    Gfxx_EffectBoolSet(e, "LightFlag", LightingEnabled != 0);
    Gfxx_EffectBoolSet(e, "ShadowMapFlag", LibData.ShadowMapOn != 0);

    Gfxx_EffectTechniqueSet(e, "ShadowMapTexZ_Technique");
    Gfxx_EffectTextureSet(e, "ShadowTex", g_res.shadowMap);
    Vec4 shadowColour = V4(LibData.ShadowColor[0], LibData.ShadowColor[1], LibData.ShadowColor[2], LibData.ShadowColor[3]);
    Gfxx_EffectVectorSet(e, "LightColor", &shadowColour);
    Gfxx_EffectFloatSet(e, "Margin", 0.001f);
    Vec3 lightEye = {LightData.position.x - 200 * dir.x, LightData.position.y - 200 * dir.y,
                     LightData.position.z - 200 * dir.z};
    Vec3 up = {0, 1, 0};
    Mat4 lightView, lightProj, lightVProj;
    Mat4_LookAtLH(&lightView, &lightEye, &LibData.ShadowLightPos, &up);
    Mat4_PerspectiveLH(&lightProj, 1, 1, 1, 1000);
    Mat4_Multiply(&lightVProj, &lightView, &lightProj);
    Gfxx_EffectMatrixSet(e, "LightVProj", &lightVProj);

    // Shadow map: the shader samples it, so it is not bound while drawn into. With shadows off nothing
    // reads it, so the scene is not drawn into it (the effect's clock still moves as for a drawn pass).
    if (LibData.ShadowMapOn) {
        Gfxx_EffectTextureSet(e, "ShadowTex", nullptr);
        Gfx_RenderTargetSet(d, g_res.shadowMap);
        Gfx_Clear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0);
        Renderer.PassMode = 2;
        RenderHLSL_3D(e);
        Renderer.PassMode = 0;
    } else if (Draw3D_Get()) {
        g_time3D += 0.01f;
    }
    Gfxx_EffectTextureSet(e, "ShadowTex", g_res.shadowMap);

    // The lit scene; with an effect that can, the depth-of-field source in the same pass (the geometry
    // is the frame's largest cost). Its target is cleared as its own pass clears it.
    bool onePass = Gfxx_EffectTechniqueHas(e, kSceneAndDepthOfField) && OnePassFits();
    if (onePass) {
        TargetSet(d, 0);
        Gfx_Clear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        DepthOfFieldParamsSet(e);
    }
    TargetSet(d, 4);
    Gfx_Clear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, clear, 1.0f, 0);
    if (onePass && Gfx_RenderTargetIndexSet(d, 1, g_res.targets[0]) != GFX_OK) onePass = false;
    if (onePass) {
        Gfxx_EffectTechniqueSet(e, kSceneAndDepthOfField);
        int polygons = Renderer.DrawnPolygons;
        RenderHLSL_3D(e);
        // The counts and the effect's clock go on as for the two passes.
        Renderer.DrawnPolygons += Renderer.DrawnPolygons - polygons;
        if (Draw3D_Get()) g_time3D += 0.01f;
        TargetSet(d, 4);
    } else {
        Gfxx_EffectTechniqueSet(e, "ShadowMapTechnique");
        RenderHLSL_3D(e);
    }

    // Pseudo reflection of environment-mapped groups. They read the scene they are drawn into; GL
    // cannot sample a target while drawing into it, so they read a copy in T1 when the effect can make one.
    std::vector<DRAW_ITEM> mirrors;
    int count = Chara_Count();
    for (int i = 0; i < count; ++i) {
        CHARA_OBJECT* obj = Chara_Get(i);
        if (!obj || !Render_ObjectDrawable(obj)) continue;
        Model3* m = Model3_Get(obj->model);
        if (!m || !CharaRender_Get(i)) continue;
        for (int g = 0; g < m->groupCount && g < (int)m->groups.size(); ++g)
            if (m->groups[(size_t)g].environmentMap) mirrors.push_back({i, obj->model, g, {0, 0, 0}, 0});
    }
    GfxTexture* sceneCopy = g_res.targets[4];
    if (!mirrors.empty() && Gfxx_EffectTechniqueHas(e, "CopyTechnique")) {
        TargetSet(d, 1);
        Gfxx_EffectTechniqueSet(e, "CopyTechnique");
        Gfxx_EffectTextureSet(e, "Tex1", g_res.targets[4]);
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        QuadPasses(d, e, 0, 0, S, S, uv);
        Gfxx_EffectTextureSet(e, "Tex1", nullptr);
        sceneCopy = g_res.targets[1];
        TargetSet(d, 4);
    }
    Gfxx_EffectTechniqueSet(e, "ReflectionModokiTechnique");
    Gfxx_EffectTextureSet(e, "Tex2", sceneCopy);
    Vec4 white = V4(1, 1, 1, 1);
    Gfxx_EffectVectorSet(e, "Diffuse", &white);
    for (const DRAW_ITEM& item : mirrors) {
        const MODEL3_GROUP& G = Model3_Get(item.model)->groups[(size_t)item.material];
        Gfxx_EffectFloatSet(e, "Reflectivity", G.reflection);
        RenderHLSL_Material(e, item);
    }
    Gfxx_EffectTextureSet(e, "Tex2", nullptr);

    // The program's own scene drawing lands in the scene target.
    Gfx_TransformSet(d, GFX_TS_WORLD, &world);
    Gfxx_EffectMatrixSet(e, "World", &world);
    Gfxx_EffectTextureSet(e, "g_txScene", LibData.NullTexture);
    World_TransformSet(0, 0, 0, 0, 0, 0, 1, 1, 1);
    Gfx_TextureSet(d, 0, nullptr);
    ZQ.App_SceneDraw();

    // Depth-of-field source, when the scene pass did not draw it (the blend reads the power either way).
    DepthOfFieldParamsSet(e);
    if (!onePass) {
        TargetSet(d, 0);
        Gfx_Clear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        Gfxx_EffectTechniqueSet(e, "DepthOfFieldTexTechnique");
        RenderHLSL_3D(e);
    }
    Gfxx_EffectTextureSet(e, "Tex1", g_res.targets[0]);

    const float full[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    bool bloom = LibConfig.Bloom != 0;
    Gfxx_EffectBoolSet(e, "BloomFlag", bloom);
    if (bloom) {
        TargetSet(d, 2);
        Gfxx_EffectTextureSet(e, "Tex2", g_res.targets[0]);
        // The bloom polygons hide one another only: the depth the scene left is cleared first.
        Gfx_Clear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        Gfxx_EffectTechniqueSet(e, "BloomPolyTechnique");
        Renderer.PassMode = 1;
        RenderHLSL_3D(e);
        Renderer.PassMode = 0;
        TargetSet(d, 3);
        Gfx_Clear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        const float divisors[4] = {8, 16, 32, 48};
        for (int k = 0; k < 4; ++k) {
            Gfx_TextureSet(d, 0, g_res.targets[2]);
            Gfxx_EffectTechniqueSet(e, "BloomTexTechnique");
            Gfxx_EffectTextureSet(e, "Tex1", g_res.targets[2]);
            Gfxx_EffectTextureSet(e, "Tex2", g_res.targets[0]);
            float x0 = 256.0f * k;
            QuadPasses(d, e, x0, 0, x0 + S / divisors[k], S / divisors[k], full);
        }
        Gfx_TextureSet(d, 0, nullptr);
    }

    // Blend into T5.
    TargetSet(d, 5);
    Gfx_Clear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    Gfxx_EffectTechniqueSet(e, "BlendTechnique");
    Gfxx_EffectTextureSet(e, "Tex1", g_res.targets[0]);
    Gfxx_EffectTextureSet(e, "Tex2", g_res.targets[4]);
    if (bloom) Gfxx_EffectTextureSet(e, "Tex3", g_res.targets[3]);
    const float blendUv[4][2] = {{0.01f, 0.01f}, {1.0f, 0.01f}, {1.0f, 1.0f}, {0.01f, 1.0f}};
    QuadPasses(d, e, 0, 0, S, S, blendUv);
    // Nothing keeps the targets bound as inputs once the frame is done with them.
    Gfxx_EffectTextureSet(e, "Tex1", nullptr);
    Gfxx_EffectTextureSet(e, "Tex2", nullptr);

    Gfx_RenderTargetSet(d, oldTarget);
    if (oldTarget) Gfx_TextureRelease(oldTarget);
    Gfx_ViewportSet(d, &oldViewport);
}

void RenderHLSL_3D(GfxxEffect* e) {
    if (!e) {
        ZQ.LogPrint("*** Error *** RenderHLSL_3D() fx == NULL");
        return;
    }
    GfxDevice* d = Shell.device;
    if (!d || !Draw3D_Get()) return;
    g_time3D += 0.01f;
    Gfxx_EffectFloatSet(e, "g_fTime", g_time3D);
    for (int i = 0; i < Renderer.OpaqueCount && i < (int)Renderer.Opaque.size(); ++i)
        RenderHLSL_Material(e, Renderer.Opaque[(size_t)i]);
    for (int i = 0; i < Renderer.TransparentCount && i < (int)Renderer.Transparent.size(); ++i)
        RenderHLSL_Material(e, Renderer.Transparent[(size_t)i]);
    Gfx_RenderStateSet(d, GFX_RS_ZWRITEENABLE, 1);
}

void RenderHLSL_Material(GfxxEffect* e, const DRAW_ITEM& item) {
    GfxDevice* d = Shell.device;
    Model3* m = Model3_Get(item.model);
    CHARA_RENDER* cr = CharaRender_Get(item.object);
    if (!e || !d || !m || item.material < 0 || item.material >= (int)m->groups.size()) return;
    Mat4 world;
    if (cr) world = cr->world;
    else Mat4_Identity(&world);
    Gfxx_EffectMatrixSet(e, "World", &world);
    Gfx_TransformSet(d, GFX_TS_WORLD, &world);
    Gfxx_EffectBoolSet(e, "ModelLightFlag", m->lighting != 0);
    const MODEL3_GROUP& G = m->groups[(size_t)item.material];
    MODEL3_RENDER* r = Model3Render_Get(item.model);
    if (G.textured && G.texture != 0) {
        Gfxx_EffectBoolSet(e, "TexFlag", true);
        // The model drawer binds the same texture to its stage; the effect reads it as "Tex1".
        if (r && G.texture > 0 && G.texture < (int)r->textures.size())
            Gfxx_EffectTextureSet(e, "Tex1", r->textures[(size_t)G.texture]);
    } else {
        Gfxx_EffectBoolSet(e, "TexFlag", false);
        Vec4 c = V4(G.colour.r / 255.0f, G.colour.g / 255.0f, G.colour.b / 255.0f, G.colour.a / 255.0f);
        Gfxx_EffectVectorSet(e, "Diffuse", &c);
    }
    Gfxx_EffectTextureSet(e, "g_txScene", LibData.NullTexture);
    Gfxx_EffectFloatSet(e, "uv_offset_u", G.uvOffset[0]);
    Gfxx_EffectFloatSet(e, "uv_offset_v", G.uvOffset[1]);
    int passes = 0;
    if (Gfxx_EffectBegin(e, &passes) != GFX_OK) return;
    for (int p = 0; p < passes; ++p) {
        Gfxx_EffectBeginPass(e, p);
        Model3_DrawMaterial(&Renderer, item);
        Gfxx_EffectEndPass(e);
    }
    Gfxx_EffectEnd(e);
}

void RenderHLSL_2D() {
    GfxDevice* d = Shell.device;
    GfxxEffect* e = HlslEffect_Get(HLSL_SLOT_2D);
    if (!d || !e || !g_res.targets[5]) return;
    int type = ZQ.PostEffect.type;
    if (type >= 0 && type <= 6) Gfxx_EffectTechniqueSet(e, kPostTechniques[type]);
    g_time2D += 0.001f;
    Gfxx_EffectFloatSet(e, "g_fTime", g_time2D);
    Gfxx_EffectFloatArraySet(e, "op", ZQ.PostEffect.op, 3);
    float W = (float)Shell.windowWidth, H = (float)Shell.windowHeight;
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    int passes = 0;
    if (Gfxx_EffectBegin(e, &passes) != GFX_OK) return;
    for (int p = 0; p < passes; ++p) {
        Gfxx_EffectBeginPass(e, p);
        Gfx_TextureSet(d, 0, g_res.targets[5]);
        Quad(d, 0, 0, W, H, uv);
        Gfxx_EffectEndPass(e);
    }
    Gfxx_EffectEnd(e);
    Gfx_TextureSet(d, 0, nullptr);
}

void Shader_TestReset() {
    Shader_Release();
    g_time2D = g_time3D = 0;
}
