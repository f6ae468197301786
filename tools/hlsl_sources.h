// The effect files of the data folder ("System/HLSL/*.fx"), in the effect format of platform/gfxx/effect.h.
// The renderer and the model drawers set their parameters and choose their techniques by these names.
#pragma once

// Shared by the renderer's 3D effect: the device's viewport and pre-transformed flag come from the
// fixed-function layer, so screen quads and models go through the same stages.
#define ZQ_FX_SCREEN_POSITION                                                                      \
    "vec4 ScreenPosition(vec4 p) {\n"                                                              \
    "    vec2 ndc = vec2((p.x + 0.5 - uViewport.x) / uViewport.z * 2.0 - 1.0,\n"                   \
    "                    (p.y + 0.5 - uViewport.y) / uViewport.w * 2.0 - 1.0);\n"                  \
    "    return vec4(ndc, p.z * 2.0 - 1.0, 1.0);\n"                                                \
    "}\n"                                                                                          \
    "// Device clip space (depth 0..w, y up) to GL's, rows being stored top first.\n"              \
    "vec4 ClipToGl(vec4 c) { return vec4(c.x, -c.y, c.z * 2.0 - c.w, c.w); }\n"

// For fragment stages of screen quads: their pixels sample the texel centres they cover, where
// pre-transformed corners would put pixel centres on texel corners, half a pixel short.
#define ZQ_FX_TEXEL_CENTRE "vec2 TexelCentre(vec2 uv) { return uv + 0.5 * (dFdx(uv) + dFdy(uv)); }\n"

inline const char* kFxHlsl2D = R"FX(effect 1
# Post effects: the finished scene (texture stage 0) copied over the back buffer.
common <<<
uniform vec4 uViewport;
uniform sampler2D uTex0;
uniform float g_fTime;
uniform vec3 op;
>>>
vertex vsQuad <<<
in vec4 aPos;
in vec2 aTex0;
out vec2 vTex;
void main() {
    vec2 ndc = vec2((aPos.x + 0.5 - uViewport.x) / uViewport.z * 2.0 - 1.0,
                    (aPos.y + 0.5 - uViewport.y) / uViewport.w * 2.0 - 1.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
    vTex = aTex0;
}
>>>
fragment psScene <<<
in vec2 vTex;
out vec4 oColor;
void main() { oColor = vec4(texture(uTex0, vTex).rgb, 1.0); }
>>>
fragment psMonochrome <<<
in vec2 vTex;
out vec4 oColor;
void main() {
    float y = dot(texture(uTex0, vTex).rgb, vec3(0.299, 0.587, 0.114));
    oColor = vec4(vec3(y), 1.0);
}
>>>
fragment psSepia <<<
in vec2 vTex;
out vec4 oColor;
void main() {
    float y = dot(texture(uTex0, vTex).rgb, vec3(0.299, 0.587, 0.114));
    oColor = vec4(clamp(y * vec3(1.07, 0.74, 0.43) + op, 0.0, 1.0), 1.0);
}
>>>
fragment psReverse <<<
in vec2 vTex;
out vec4 oColor;
void main() { oColor = vec4(vec3(1.0) - texture(uTex0, vTex).rgb, 1.0); }
>>>
fragment psShade <<<
in vec2 vTex;
out vec4 oColor;
void main() {
    vec2 d = vTex - vec2(0.5);
    float k = clamp(1.0 - dot(d, d) * (1.6 + op.x), 0.0, 1.0);
    oColor = vec4(texture(uTex0, vTex).rgb * k, 1.0);
}
>>>
fragment psMosaic <<<
in vec2 vTex;
out vec4 oColor;
void main() {
    float cells = 80.0 / (1.0 + max(op.x, 0.0));
    vec2 uv = (floor(vTex * cells) + 0.5) / cells;
    oColor = vec4(texture(uTex0, uv).rgb, 1.0);
}
>>>
fragment psYuraYura <<<
in vec2 vTex;
out vec4 oColor;
void main() {
    vec2 uv = vTex + vec2(sin(vTex.y * 40.0 + g_fTime * 200.0) * (0.006 + op.x * 0.01), 0.0);
    oColor = vec4(texture(uTex0, uv).rgb, 1.0);
}
>>>
technique RenderSceneTechnique
pass P0 vsQuad psScene ZEnable=0 AlphaBlendEnable=0 CullMode=1
technique RenderMonochromeTechnique
pass P0 vsQuad psMonochrome ZEnable=0 AlphaBlendEnable=0 CullMode=1
technique RenderSepiaTechnique
pass P0 vsQuad psSepia ZEnable=0 AlphaBlendEnable=0 CullMode=1
technique RenderReverseTechnique
pass P0 vsQuad psReverse ZEnable=0 AlphaBlendEnable=0 CullMode=1
technique RenderShadeTechnique
pass P0 vsQuad psShade ZEnable=0 AlphaBlendEnable=0 CullMode=1
technique RenderMosaicTechnique
pass P0 vsQuad psMosaic ZEnable=0 AlphaBlendEnable=0 CullMode=1
technique RenderYuraYuraTechnique
pass P0 vsQuad psYuraYura ZEnable=0 AlphaBlendEnable=0 CullMode=1
)FX";

// WVProj and LightVProj multiply a position World has already moved, so neither may contain World.
// The shadow test works in fractions of kShadowFar: a caster at 300 and ground at 305 differ by
// 0.005, so Margin must stay below that for the shadow to show. DepthPack clamps below 1 because
// fract(1.0) is 0, which would make the farthest point the nearest; its pass disables blending
// because alpha holds depth digits. With FocusDistance 100, blur is 0 at 100, 0.5 at 200 and 1 at
// 300. Bloom copies start every 256 texels, so a target wider than 2048 would make the first
// (width / 8) overrun the second.
inline const char* kFxHlsl3D = R"FX(effect 1
# The shader path's scene: shadow map from the light, the lit scene with its shadows, the pseudo
# reflection, the depth-of-field source, bloom polygons and their blur, and the final blend.
common <<<
uniform vec4 uViewport;
uniform bool uPretransformed;
uniform mat4 World, WVProj, LightVProj;
uniform vec4 Ambient, vLightDir, LightColor, Diffuse;
uniform bool LightFlag, ShadowMapFlag, BloomFlag, ModelLightFlag, TexFlag;
uniform float Margin, Reflectivity, bloom_power, g_fTime, uv_offset_u, uv_offset_v;
// Distance from the eye that depth of field keeps sharp (the camera's target).
uniform float FocusDistance;
uniform sampler2D ShadowTex, Tex1, Tex2, Tex3, g_txScene;
// The shadow map keeps the light's view distance over its far plane: linear, so a caster and the ground
// a few units below it stay apart however far they are from the light.
const float kShadowFar = 1000.0;

// Depth 0..1 spread over the four 8-bit channels of the shadow map.
vec4 DepthPack(float z) {
    vec4 v = fract(clamp(z, 0.0, 0.999999) * vec4(1.0, 255.0, 65025.0, 16581375.0));
    return v - v.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
float DepthUnpack(vec4 v) { return dot(v, vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }

// A model's colour before lighting: its texture or its group's colour.
vec4 SceneBase(vec2 uv) { return TexFlag ? texture(Tex1, uv) : Diffuse; }
// The lit scene's colour of a point: the base lit by the light, darkened where the shadow map hides it.
vec4 SceneLit(vec4 base, vec3 normal, vec4 light) {
    vec3 c = base.rgb;
    if (LightFlag && ModelLightFlag) {
        vec3 n = normalize(normal);
        float l = clamp(dot(n, -normalize(vLightDir.xyz)), 0.0, 1.0);
        c *= clamp(Ambient.rgb + vec3(l), 0.0, 1.0);
    }
    if (ShadowMapFlag && light.w > 0.0) {
        vec2 p = light.xy / light.w;
        vec2 uv = vec2(0.5 + 0.5 * p.x, 0.5 - 0.5 * p.y);
        // Packed depths do not filter: the texel itself is compared.
        ivec2 size = textureSize(ShadowTex, 0);
        ivec2 texel = ivec2(floor(uv * vec2(size)));
        if (all(greaterThanEqual(texel, ivec2(0))) && all(lessThan(texel, size)) &&
            light.w / kShadowFar - Margin > DepthUnpack(texelFetch(ShadowTex, texel, 0)))
            c = mix(c, c * LightColor.rgb, LightColor.a);
    }
    return vec4(c, base.a);
}
// The depth-of-field source of a point `distance` from the eye: alpha carries how far out of focus it is,
// sharp up to the focus, wholly blurred at three times it.
vec4 DepthOfFieldSource(vec4 base, float distance) {
    float focus = max(FocusDistance, 1.0);
    return vec4(base.rgb, clamp((distance - focus) / (2.0 * focus), 0.0, 1.0));
}
>>>
vertex vsModel <<<
in vec4 aPos;
in vec3 aNormal;
in vec4 aDiffuse;
in vec2 aTex0;
out vec3 vNormal;
out vec2 vTex;
out vec4 vLight;
out vec4 vScreen;
)FX" ZQ_FX_SCREEN_POSITION R"FX(
void main() {
    vec4 world = World * vec4(aPos.xyz, 1.0);
    vec4 clip = WVProj * world;
    gl_Position = ClipToGl(clip);
    vScreen = clip;
    vLight = LightVProj * world;
    vNormal = mat3(World) * aNormal;
    vTex = aTex0 + vec2(uv_offset_u, uv_offset_v);
}
>>>
vertex vsShadow <<<
in vec4 aPos;
in vec3 aNormal;
in vec4 aDiffuse;
in vec2 aTex0;
out vec4 vLight;
)FX" ZQ_FX_SCREEN_POSITION R"FX(
void main() {
    vLight = LightVProj * (World * vec4(aPos.xyz, 1.0));
    gl_Position = ClipToGl(vLight);
}
>>>
vertex vsQuad <<<
in vec4 aPos;
in vec2 aTex0;
out vec2 vTex;
)FX" ZQ_FX_SCREEN_POSITION R"FX(
void main() {
    gl_Position = ScreenPosition(aPos);
    vTex = aTex0;
}
>>>
fragment psShadowZ <<<
in vec4 vLight;
out vec4 oColor;
void main() { oColor = DepthPack(vLight.w / kShadowFar); }
>>>
fragment psScene <<<
in vec3 vNormal;
in vec2 vTex;
in vec4 vLight;
in vec4 vScreen;
out vec4 oColor;
void main() { oColor = SceneLit(SceneBase(vTex), vNormal, vLight); }
>>>
fragment psReflection <<<
in vec3 vNormal;
in vec2 vTex;
in vec4 vLight;
in vec4 vScreen;
out vec4 oColor;
void main() {
    vec2 s = vec2(0.5 + 0.5 * vScreen.x / vScreen.w, 0.5 - 0.5 * vScreen.y / vScreen.w);
    vec2 uv = clamp(s + normalize(vNormal).xy * vec2(0.05, -0.05), 0.0, 1.0);
    vec4 base = TexFlag ? texture(Tex1, vTex) : Diffuse;
    oColor = vec4(mix(base.rgb, texture(Tex2, uv).rgb, clamp(Reflectivity, 0.0, 1.0)), base.a);
}
>>>
fragment psDepthOfField <<<
in vec3 vNormal;
in vec2 vTex;
in vec4 vLight;
in vec4 vScreen;
out vec4 oColor;
void main() { oColor = DepthOfFieldSource(SceneBase(vTex), vScreen.w); }
>>>
# The lit scene and the depth-of-field source in one geometry pass, the second into the second target.
fragment psSceneDepthOfField <<<
in vec3 vNormal;
in vec2 vTex;
in vec4 vLight;
in vec4 vScreen;
out vec4 oColor;
layout(location = 1) out vec4 oDepthOfField;
void main() {
    vec4 base = SceneBase(vTex);
    oColor = SceneLit(base, vNormal, vLight);
    oDepthOfField = DepthOfFieldSource(base, vScreen.w);
}
>>>
fragment psBloomPoly <<<
in vec3 vNormal;
in vec2 vTex;
in vec4 vLight;
in vec4 vScreen;
out vec4 oColor;
void main() {
    vec4 base = TexFlag ? texture(Tex1, vTex) : Diffuse;
    oColor = vec4(base.rgb * base.a, 1.0);
}
>>>
# Each shrunken copy averages a window a little wider than the source pixels one of its pixels covers,
# centred on that pixel, so the glow spreads alike to every side.
fragment psBloomTex <<<
in vec2 vTex;
out vec4 oColor;
)FX" ZQ_FX_TEXEL_CENTRE R"FX(void main() {
    vec2 uv = TexelCentre(vTex);
    vec2 step = vec2(abs(dFdx(vTex).x), abs(dFdy(vTex).y)) / 3.0;
    vec3 c = vec3(0.0);
    for (int y = -4; y <= 4; ++y)
        for (int x = -4; x <= 4; ++x) c += texture(Tex1, uv + vec2(x, y) * step).rgb;
    oColor = vec4(c / 81.0, 1.0);
}
>>>
fragment psBlend <<<
in vec2 vTex;
out vec4 oColor;
)FX" ZQ_FX_TEXEL_CENTRE R"FX(// The four shrunken copies lie side by side along the top of the bloom target; reads stay inside each.
vec3 Bloom(vec2 uv) {
    float s = float(textureSize(Tex3, 0).x);
    vec3 c = vec3(0.0);
    float div[4] = float[4](8.0, 16.0, 32.0, 48.0);
    for (int k = 0; k < 4; ++k) {
        float w = s / div[k];
        vec2 p = clamp(uv * w, vec2(0.5), vec2(floor(w) - 0.5)) + vec2(256.0 * float(k), 0.0);
        c += texture(Tex3, p / s).rgb;
    }
    return c * 0.25;
}
// Out-of-focus points (alpha of the depth-of-field source) take the average of a disc around them; a
// point in focus lends nothing to its neighbours, so a sharp object keeps a sharp outline.
vec3 Defocus(vec2 uv, float amount) {
    // Two rings of six, the inner one turned half a step, so the disc has no outline of its own.
    const vec2 disc[12] = vec2[12](vec2(1.0, 0.0), vec2(0.5, 0.866), vec2(-0.5, 0.866), vec2(-1.0, 0.0),
                                   vec2(-0.5, -0.866), vec2(0.5, -0.866), vec2(0.433, 0.25), vec2(0.0, 0.5),
                                   vec2(-0.433, 0.25), vec2(-0.433, -0.25), vec2(0.0, -0.5), vec2(0.433, -0.25));
    ivec2 size = textureSize(Tex2, 0);
    vec2 at = uv * vec2(size);
    vec3 c = texelFetch(Tex2, ivec2(at), 0).rgb;
    float total = 1.0;
    // Whole texels, so no neighbour's colour and focus are mixed on the way.
    float r = amount * 4.0;
    for (int i = 0; i < 12; ++i) {
        ivec2 t = clamp(ivec2(at + disc[i] * r), ivec2(0), size - 1);
        float w = texelFetch(Tex1, t, 0).a;
        c += texelFetch(Tex2, t, 0).rgb * w;
        total += w;
    }
    return c / total;
}
void main() {
    vec2 uv = TexelCentre(vTex);
    float amount = texture(Tex1, uv).a;
    vec3 c = amount > 0.0 ? Defocus(uv, amount) : texture(Tex2, uv).rgb;
    if (BloomFlag) c += Bloom(uv) * bloom_power;
    oColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
>>>
fragment psCopy <<<
in vec2 vTex;
out vec4 oColor;
)FX" ZQ_FX_TEXEL_CENTRE R"FX(void main() { oColor = texture(Tex1, TexelCentre(vTex)); }
>>>
technique ShadowMapTexZ_Technique
pass P0 vsShadow psShadowZ AlphaBlendEnable=0 CullMode=1
technique ShadowMapTechnique
pass P0 vsModel psScene
technique ReflectionModokiTechnique
pass P0 vsModel psReflection
technique DepthOfFieldTexTechnique
pass P0 vsModel psDepthOfField AlphaBlendEnable=0
technique ShadowMapDepthOfFieldTechnique
pass P0 vsModel psSceneDepthOfField
technique BloomPolyTechnique
pass P0 vsModel psBloomPoly AlphaBlendEnable=1 SrcBlend=2 DestBlend=2
technique BloomTexTechnique
pass P0 vsQuad psBloomTex ZEnable=0 AlphaBlendEnable=0 CullMode=1
technique BlendTechnique
pass P0 vsQuad psBlend ZEnable=0 AlphaBlendEnable=0 CullMode=1
technique CopyTechnique
pass P0 vsQuad psCopy ZEnable=0 AlphaBlendEnable=0 CullMode=1
)FX";

// Positions blend both matrices, but the normal follows the first alone. A weight of 0.25 takes a
// quarter from matWorld[b1] and the rest from matWorld[b2]. Indices arrive as floats, so 0.5 is
// added before truncation to keep 2.999 at bone 3, and the clamp keeps reads inside the array:
// index 40 uses matrix 31. The tiny vector added to the normal prevents normalising a zero length.
// vLightDir.xyz is used without normalising, so its length scales the light; its w is a base
// brightness added afterwards. A dot of 0.5 with w = 0.3 gives 0.8, and min() caps the sum at 1.
inline const char* kFxBone = R"FX(effect 1
# Skinning on the card: aBlend.x is the share of the first matrix index, the rest goes to the second
# (the vertex buffers carry bone1 and 0); a weight outside (0, 1) gives the first matrix the whole vertex,
# as the skinning on the processor does. 32 bones.
common <<<
uniform mat4 matWorld[32];
uniform mat4 mViewProj;
uniform vec4 vLightDir;
uniform bool bLight;
uniform float fTime, uv_offset_u, uv_offset_v;
uniform sampler2D uTex0;
uniform bool uHasTex0;
>>>
vertex vsBone <<<
in vec4 aPos;
in vec3 aNormal;
in vec4 aDiffuse;
in vec2 aTex0;
in vec4 aBlend;
in vec4 aBlendIndices;
out vec4 vColour;
out vec2 vTex;
void main() {
    int b1 = clamp(int(aBlendIndices.x + 0.5), 0, 31);
    int b2 = clamp(int(aBlendIndices.y + 0.5), 0, 31);
    float w = aBlend.x > 0.0 && aBlend.x < 1.0 ? aBlend.x : 1.0;
    vec4 q = vec4(aPos.xyz, 1.0);
    vec4 p = mix(matWorld[b2] * q, matWorld[b1] * q, w);
    vec3 n = normalize(mat3(matWorld[b1]) * aNormal + vec3(1e-6));
    vec4 c = mViewProj * p;
    gl_Position = vec4(c.x, -c.y, c.z * 2.0 - c.w, c.w);
    float l = bLight ? clamp(dot(n, -vLightDir.xyz), 0.0, 1.0) + vLightDir.w : 1.0;
    vColour = vec4(aDiffuse.rgb * min(l, 1.0), aDiffuse.a);
    vTex = aTex0 + vec2(uv_offset_u, uv_offset_v);
}
>>>
fragment psBone <<<
in vec4 vColour;
in vec2 vTex;
out vec4 oColor;
void main() { oColor = uHasTex0 ? texture(uTex0, vTex) * vColour : vColour; }
>>>
technique BoneTechnique
pass P0 vsBone psBone
)FX";

// Lighting happens in tangent space: the tangent loses its part along the normal, the cross
// product supplies the third axis, and the light is projected onto all three. No world matrix is
// applied to the normal, so the caller must bring the light into model space first. Its sign is
// opposite to the bone effect, which negates vLightDir. The projected light is normalised per
// pixel, since interpolation changes its length. A map texel of (0.5, 0.5, 1) decodes to (0, 0,
// 1), which leaves the plain surface normal's lighting. Brightness runs from 0.3 facing away to 1
// facing the light, with 0.65 at a dot of 0.5.
inline const char* kFxBumpMap = R"FX(effect 1
# Normal mapping with a per-face tangent (aTangent); the decal is the group's texture on stage 0.
common <<<
uniform mat4 mWVP;
uniform vec4 vLightDir, vEyePos;
uniform sampler2D uTex0, DecaleTex, NormalMap;
uniform bool uHasTex0;
>>>
vertex vsBump <<<
in vec4 aPos;
in vec3 aNormal;
in vec2 aTex0;
in vec4 aTangent;
out vec3 vLight;
out vec2 vTex;
void main() {
    vec4 c = mWVP * vec4(aPos.xyz, 1.0);
    gl_Position = vec4(c.x, -c.y, c.z * 2.0 - c.w, c.w);
    vec3 n = normalize(aNormal + vec3(1e-6));
    vec3 t = normalize(aTangent.xyz - n * dot(n, aTangent.xyz) + vec3(1e-6));
    vec3 b = cross(n, t);
    // vLightDir points from the model towards the light, in the model's own space.
    vec3 l = vLightDir.xyz;
    vLight = vec3(dot(l, t), dot(l, b), dot(l, n));
    vTex = aTex0;
}
>>>
fragment psBump <<<
in vec3 vLight;
in vec2 vTex;
out vec4 oColor;
void main() {
    vec3 n = normalize(texture(NormalMap, vTex).xyz * 2.0 - 1.0 + vec3(1e-6));
    float l = clamp(dot(n, normalize(vLight + vec3(1e-6))), 0.0, 1.0);
    vec4 decal = uHasTex0 ? texture(uTex0, vTex) : vec4(1.0);
    oColor = vec4(decal.rgb * (0.3 + 0.7 * l), decal.a);
}
>>>
technique BumpMapDraw
pass P0 vsBump psBump
)FX";

// The map's normal is used without a tangent frame: the .xzy swizzle puts its blue channel on y,
// so the map's outward direction becomes up, which suits a surface lying flat. A texel of (0.5,
// 0.5, 1) decodes to (0, 1, 0); half an upward vertex normal makes (0, 1.5, 0), which normalises
// back to straight up. That half share also softens the map's bumps. Normals stay in model space,
// so vLightDir must be given in that space, pointing from the light to the ground and of unit
// length, as it is negated but not normalised. Brightness runs from 0.35 unlit to 1 fully lit.
inline const char* kFxBumpGround = R"FX(effect 1
# The bump ground: a colour texture and a normal map lit by a light that circles with time.
common <<<
uniform mat4 g_mWorldViewProjection, g_mWorld, g_mWorldInv;
uniform vec4 vLightDir, vLightInv, vEyePos;
uniform float g_fTime;
uniform sampler2D g_txScene, g_tex_nor;
>>>
vertex vsGround <<<
in vec4 aPos;
in vec3 aNormal;
in vec2 aTex0;
out vec2 vTex;
out vec3 vNormal;
void main() {
    vec4 c = g_mWorldViewProjection * vec4(aPos.xyz, 1.0);
    gl_Position = vec4(c.x, -c.y, c.z * 2.0 - c.w, c.w);
    vTex = aTex0;
    vNormal = aNormal;
}
>>>
fragment psGround <<<
in vec2 vTex;
in vec3 vNormal;
out vec4 oColor;
void main() {
    vec3 n = normalize(texture(g_tex_nor, vTex).xzy * 2.0 - 1.0 + vNormal * 0.5 + vec3(1e-6));
    float l = clamp(dot(n, -vLightDir.xyz), 0.0, 1.0);
    vec4 c = texture(g_txScene, vTex);
    oColor = vec4(c.rgb * (0.35 + 0.65 * l), c.a);
}
>>>
technique RenderScene
pass P0 vsGround psGround
)FX";
