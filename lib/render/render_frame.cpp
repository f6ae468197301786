// One frame into the back buffer: the frame's light and material, the clear, the studio's viewport
// rules per edit mode, the default states, the scene hook and the 2D overlay pass; and the blend types
// and small state setters every drawer uses. Leans on the shell's device, the fixed-function device,
// the light record and the world-matrix builder.
#include "lib/render/render_frame.h"

#include <cstring>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/core/media.h"
#include "lib/render/draw_list.h"
#include "lib/render/hlsl.h"
#include "lib/render/passes.h"
#include "lib/scene/effect_instance.h"
#include "lib/model/model3.h"
#include "lib/draw/light.h"
#include "lib/render/overlay.h"
#include "platform/gfx/fixed.h"
#include "platform/gfx/transform.h"

// ---- state ----
namespace {
// Read only in the fixed-function branch of Render_Frame: the shader path, the scene hook and the
// 2D overlay run whatever its value.
int g_draw3D = 1;

// ---- internal helpers ----
void ViewportForMode() {
    int W = Shell.windowWidth, H = Shell.windowHeight;
    GfxViewport v;
    // Read first because the default case keeps the current rectangle and changes only the depth
    // range; the other cases replace the whole record.
    Gfx_ViewportGet(Shell.device, &v);
    switch (ZQ.EditMode) {
    case 3:
        v = {(W - 1280) / 2, (H - 720) / 2, 1280, 720, 0, 1};
        break;
    case 21:
    case 25: {
        int x = (W - 1280) / 2, y = (H - 720) / 2;
        // Clamped so the rectangle never starts outside the window or exceeds it: a 1024x768
        // window gives x = -128, taken as 0 with width 1024, and y = 24 with height 720.
        v = {x > 0 ? x : 0, y > 0 ? y : 0, W < 1280 ? W : 1280, H < 720 ? H : 720, 0, 1};
        break;
    }
    case 26: {
        // A sub mode outside the table falls back to entry 0, so the lookup below stays inside
        // EditViews.
        int sub = ZQ.EditSubMode >= 0 && ZQ.EditSubMode < kEditModeCount ? ZQ.EditSubMode : 0;
        const EDIT_VIEW& first = ZQ.EditViews[sub][0];
        // Centred on the screen size, not the window size, then shifted by the view's centre: a
        // 1280x960 screen with centre (10, 0) gives (330, 240).
        v = {(int)((Shell.screenWidth - 640) / 2 + first.centreX), (int)((Shell.screenHeight - 480) / 2 + first.centreY),
             640, 480, 0, 1};
        break;
    }
    default:
        v.minZ = 0;
        v.maxZ = 1;
        break;
    }
    Gfx_ViewportSet(Shell.device, &v);
}

// The frame's material and its one point light (light 1).
void LightAndMaterialSet(GfxDevice* d) {
    Gfx_RenderStateSet(d, GFX_RS_SHADEMODE, GFX_SHADE_GOURAUD);
    Gfx_RenderStateSet(d, GFX_RS_ALPHABLENDENABLE, 1);
    GfxMaterial m{};
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {1, 1, 1, 1};
    // Black specular in the material cancels the light's white specular below, so lit surfaces get
    // no highlight.
    m.specular = {0, 0, 0, 0};
    m.emissive = {0, 0, 0, 0};
    m.power = 20;
    Gfx_MaterialSet(d, &m);
    GfxLight l{};
    l.type = GFX_LIGHT_POINT;
    l.position = LightData.position;
    l.diffuse = {LightData.diffuse[0], LightData.diffuse[1], LightData.diffuse[2], 1};
    l.specular = {1, 1, 1, 0};
    // The scene's ambient colour travels in this light's ambient term; the material's white
    // ambient passes it on unchanged.
    l.ambient = {ZQ.Ambient[0], ZQ.Ambient[1], ZQ.Ambient[2], 1};
    l.range = 65000;
    // Attenuation 1, 0, 0 makes the divisor 1 at any distance, so the light does not fade inside
    // its range.
    l.attenuation0 = 1;
    l.attenuation1 = 0;
    l.attenuation2 = 0;
    Gfx_LightSet(d, 1, &l);
    Gfx_LightEnable(d, 1, true);
}

}  // namespace

// ---- public functions ----
void Render_ListReset() {
    Renderer.Opaque.clear();
    Renderer.Transparent.clear();
    Renderer.OpaqueCount = Renderer.OpaqueCapacity = 0;
    Renderer.TransparentCount = Renderer.TransparentCapacity = 0;
}

void Draw3D_Set(int on) { g_draw3D = on; }
int Draw3D_Get() { return g_draw3D; }
int DrawModelCount_Get() { return Renderer.DrawnModels; }
int DrawPolyCount_Get() { return Renderer.DrawnPolygons; }

void World_TransformSet(float x, float y, float z, float angleA, float angleB, float angleC, float scaleX, float scaleY,
                        float scaleZ) {
    if (!Shell.device) return;
    Vec3 position = {x, y, z}, scale = {scaleX, scaleY, scaleZ};
    Mat4 m;
    Matrix_World(&m, &position, angleA, angleB, angleC, &scale);
    Gfx_TransformSet(Shell.device, GFX_TS_WORLD, &m);
}

void RenderState_Default() {
    GfxDevice* d = Shell.device;
    if (!d) return;
    Gfx_SamplerStateSet(d, 0, GFX_SAMP_MINFILTER, GFX_TEXF_LINEAR);
    Gfx_SamplerStateSet(d, 0, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR);
    Gfx_SamplerStateSet(d, 0, GFX_SAMP_MIPFILTER, GFX_TEXF_LINEAR);
    Gfx_SamplerStateSet(d, 0, GFX_SAMP_ADDRESSU, GFX_TADDRESS_WRAP);
    Gfx_SamplerStateSet(d, 0, GFX_SAMP_ADDRESSV, GFX_TADDRESS_WRAP);
    Gfx_TextureStageStateSet(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    Gfx_TextureStageStateSet(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    Gfx_TextureStageStateSet(d, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    // Alpha is multiplied like colour: texture alpha 0.5 with diffuse alpha 0.5 blends at 0.25.
    Gfx_TextureStageStateSet(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    Gfx_TextureStageStateSet(d, 0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
    Gfx_TextureStageStateSet(d, 0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
    Gfx_RenderStateSet(d, GFX_RS_DITHERENABLE, 1);
    Gfx_RenderStateSet(d, GFX_RS_ZENABLE, 1);
    // Without this a scaled world matrix would also scale the normals and change the brightness of
    // lit models.
    Gfx_RenderStateSet(d, GFX_RS_NORMALIZENORMALS, 1);
    Gfx_RenderStateSet(d, GFX_RS_ALPHABLENDENABLE, 1);
    Gfx_RenderStateSet(d, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    Gfx_RenderStateSet(d, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    Gfx_RenderStateSet(d, GFX_RS_ALPHATESTENABLE, 0);
    // Function and reference are set although the test is off, so a drawer that only switches the
    // test on drops just the pixels with alpha 0.
    Gfx_RenderStateSet(d, GFX_RS_ALPHAFUNC, GFX_CMP_GREATEREQUAL);
    Gfx_RenderStateSet(d, GFX_RS_ALPHAREF, 1);
    Gfx_RenderStateSet(d, GFX_RS_SHADEMODE, GFX_SHADE_GOURAUD);
    Gfx_RenderStateSet(d, GFX_RS_FILLMODE, GFX_FILL_SOLID);
}

void Render_Frame() {
    GfxDevice* d = Shell.device;
    if (!d) return;
    if (LibConfig.ShaderMode) Shader_ResourcesMake();
    // Leaves before the counters are zeroed, so while a video plays they keep the values of the
    // last drawn frame.
    if (Media_VideoPlaying()) return;
    // Zeroed before Render_ListBuild because the counts are of what goes into the lists; the
    // passes further down then draw from those lists.
    Renderer.DrawnModels = 0;
    Renderer.DrawnPolygons = 0;
    Effect_ModelPlace();
    Render_CharaCull();
    Render_ListBuild();
    LightAndMaterialSet(d);
    // Packed as alpha, red, green, blue with alpha 255: (16, 32, 48) gives 0xFF102030. The mask
    // keeps the low byte, so 256 becomes 0 rather than 255.
    uint32_t clear = 0xFF000000u | ((uint32_t)(ZQ.ClearColor[0] & 0xFF) << 16) |
                     ((uint32_t)(ZQ.ClearColor[1] & 0xFF) << 8) | (uint32_t)(ZQ.ClearColor[2] & 0xFF);
    // Comes before ViewportForMode, so it runs under the viewport left from before, not the edit
    // mode's. The shader path does its own clearing after the scene has begun.
    if (!LibConfig.ShaderMode)
        Gfx_Clear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | (LibConfig.StencilShadows ? GFX_CLEAR_STENCIL : 0), clear,
                  1.0f, 0);
    ViewportForMode();
    // A scene that did not begin must not be ended, so this leaves at once and the overlay is
    // skipped too.
    if (Gfx_BeginScene(d) != GFX_OK) return;
    if (LibConfig.ShaderMode) {
        // The shader path draws the program's scene itself, into its scene target.
        if (ZQ.SceneHold) Gfx_Clear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, clear, 1.0f, 0);
        else RenderHLSL_Frame();
        int m = ZQ.EditMode;
        if (m == 21 || m == 25 || m == 26) {
            // Back to the whole window, so the overlay is not confined to the edit mode's
            // rectangle.
            GfxViewport v = {0, 0, Shell.windowWidth, Shell.windowHeight, 0, 1};
            Gfx_ViewportSet(d, &v);
        }
    } else {
        // Set before the hold test, so a held frame also reaches the overlay with these states.
        RenderState_Default();
        if (!ZQ.SceneHold) {
            if (g_draw3D && !LibConfig.ShaderMode) {
                Gfx_RenderStateSet(d, GFX_RS_ALPHABLENDENABLE, 1);
                Render_CompositePass();
                Render_ModelPass();
                Shadow_BlobPass();
                Shadow_PlanarPass();
            }
            // The passes may leave a model's matrix and texture on the device; both are reset so
            // the scene hook starts from the world origin with no texture.
            Mat4 identity;
            Mat4_Identity(&identity);
            Gfx_TransformSet(d, GFX_TS_WORLD, &identity);
            World_TransformSet(0, 0, 0, 0, 0, 0, 1, 1, 1);
            Gfx_TextureSet(d, 0, nullptr);
            // Runs even when the 3D passes are switched off, and still inside the edit mode's
            // viewport, which is widened only afterwards.
            ZQ.App_SceneDraw();
            int m = ZQ.EditMode;
            if (m == 3 || m == 21 || m == 25 || m == 26) {
                GfxViewport v = {0, 0, Shell.windowWidth, Shell.windowHeight, 0, 1};
                Gfx_ViewportSet(d, &v);
            }
        }
    }
    // Drawn last so it lies over the scene, in both paths and on held frames, and before the scene
    // is ended.
    Render_Overlay2D();
    Gfx_EndScene(d);
}

void Render_TestReset() {
    g_draw3D = 1;
    Blend_TestReset();
    Renderer.PassMode = 0;
    // Reset here because Render_ListReset clears only the lists with their counts and capacities,
    // not these two frame counters.
    Renderer.DrawnModels = Renderer.DrawnPolygons = 0;
    Render_ListReset();
}
