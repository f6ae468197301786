// Fixed-function emulation over GL 3.3: device states kept in the device's numbering, applied to GL at
// each draw, and one GLSL program (smooth and flat variants) that does the transform, lighting, fog,
// the two texture stages and the alpha test the way the fixed pipeline defines them.
#include "platform/gfx/fixed.h"
#include "platform/gfx/gl_program.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/gfx/transform.h"

// ---- types ----
struct GfxBufferRec {
    bool index = false;
    int format = GFX_FMT_INDEX16;
    uint32_t fvf = 0;
    std::vector<uint8_t> data;
    GLuint name = 0;
    bool dirty = true;
};
struct GfxVertexDeclRec {
    std::vector<GfxVertexElement> elements;
};

namespace {

struct Program {
    GLuint id = 0;
    std::map<std::string, GLint> loc;
    GLint L(const char* n) {
        auto it = loc.find(n);
        if (it != loc.end()) return it->second;
        GLint l = glGetUniformLocation(id, n);
        loc[n] = l;
        return l;
    }
};

struct FixedState {
    uint32_t rs[GFX_RS_COUNT];
    uint32_t tss[GFX_MAX_STAGES][GFX_TSS_COUNT];
    uint32_t samp[GFX_MAX_STAGES][GFX_SAMP_COUNT];
    GfxTexture* textures[GFX_MAX_STAGES] = {};
    GfxLight lights[GFX_MAX_LIGHTS] = {};
    bool lightOn[GFX_MAX_LIGHTS] = {};
    GfxMaterial material{};
    WinRect scissor{0, 0, 0, 0};
    uint32_t fvf = 0;
    GfxVertexDeclaration* decl = nullptr;   // replaces fvf while set
    GfxVertexBuffer* stream = nullptr;
    int streamOffset = 0, streamStride = 0;
    GfxIndexBuffer* indices = nullptr;
    Program programs[2];     // 0 smooth, 1 flat
    GLuint vao = 0, vbo = 0, ibo = 0, samplers[GFX_MAX_STAGES] = {};
    GLuint whiteTexture = 0;
    GLuint overrideProgram = 0;
    void (*overrideBind)(void*) = nullptr;
    void* overrideContext = nullptr;
    Program overrideLocations;
};

std::map<GfxDevice*, FixedState*>& g_states = *new std::map<GfxDevice*, FixedState*>();

// ---- internal helpers ----
void Defaults(FixedState* s);

FixedState* State(GfxDevice* d) {
    auto it = g_states.find(d);
    if (it != g_states.end()) return it->second;
    FixedState* s = new FixedState();
    Defaults(s);
    g_states[d] = s;
    return s;
}

// The device's documented defaults for every state.
void Defaults(FixedState* s) {
    std::memset(s->rs, 0, sizeof s->rs);
    std::memset(s->tss, 0, sizeof s->tss);
    std::memset(s->samp, 0, sizeof s->samp);
    s->rs[GFX_RS_ZENABLE] = 1;
    s->rs[GFX_RS_FILLMODE] = GFX_FILL_SOLID;
    s->rs[GFX_RS_SHADEMODE] = GFX_SHADE_GOURAUD;
    s->rs[GFX_RS_ZWRITEENABLE] = 1;
    s->rs[GFX_RS_SRCBLEND] = GFX_BLEND_ONE;
    s->rs[GFX_RS_DESTBLEND] = GFX_BLEND_ZERO;
    s->rs[GFX_RS_CULLMODE] = GFX_CULL_CCW;
    s->rs[GFX_RS_ZFUNC] = GFX_CMP_LESSEQUAL;
    s->rs[GFX_RS_ALPHAFUNC] = GFX_CMP_ALWAYS;
    s->rs[GFX_RS_FOGSTART] = 0;
    float one = 1.0f;
    std::memcpy(&s->rs[GFX_RS_FOGEND], &one, 4);
    std::memcpy(&s->rs[GFX_RS_FOGDENSITY], &one, 4);
    std::memcpy(&s->rs[GFX_RS_POINTSIZE], &one, 4);
    s->rs[GFX_RS_STENCILFAIL] = s->rs[GFX_RS_STENCILZFAIL] = s->rs[GFX_RS_STENCILPASS] = GFX_STENCILOP_KEEP;
    s->rs[GFX_RS_STENCILFUNC] = GFX_CMP_ALWAYS;
    s->rs[GFX_RS_STENCILMASK] = s->rs[GFX_RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    s->rs[GFX_RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    s->rs[GFX_RS_LIGHTING] = 1;
    s->rs[GFX_RS_COLORVERTEX] = 1;
    s->rs[GFX_RS_DIFFUSEMATERIALSOURCE] = GFX_MCS_COLOR1;
    s->rs[GFX_RS_SPECULARMATERIALSOURCE] = GFX_MCS_COLOR2;
    s->rs[GFX_RS_AMBIENTMATERIALSOURCE] = GFX_MCS_MATERIAL;
    s->rs[GFX_RS_EMISSIVEMATERIALSOURCE] = GFX_MCS_MATERIAL;
    s->rs[GFX_RS_COLORWRITEENABLE] = 0xF;
    s->rs[GFX_RS_BLENDOP] = GFX_BLENDOP_ADD;
    for (int i = 0; i < GFX_MAX_STAGES; ++i) {
        s->tss[i][GFX_TSS_COLOROP] = i == 0 ? GFX_TOP_MODULATE : GFX_TOP_DISABLE;
        s->tss[i][GFX_TSS_COLORARG1] = GFX_TA_TEXTURE;
        s->tss[i][GFX_TSS_COLORARG2] = GFX_TA_CURRENT;
        s->tss[i][GFX_TSS_ALPHAOP] = i == 0 ? GFX_TOP_SELECTARG1 : GFX_TOP_DISABLE;
        s->tss[i][GFX_TSS_ALPHAARG1] = GFX_TA_TEXTURE;
        s->tss[i][GFX_TSS_ALPHAARG2] = GFX_TA_CURRENT;
        s->tss[i][GFX_TSS_TEXCOORDINDEX] = (uint32_t)i;
        s->samp[i][GFX_SAMP_ADDRESSU] = s->samp[i][GFX_SAMP_ADDRESSV] = GFX_TADDRESS_WRAP;
        s->samp[i][GFX_SAMP_MAGFILTER] = s->samp[i][GFX_SAMP_MINFILTER] = GFX_TEXF_POINT;
        s->samp[i][GFX_SAMP_MIPFILTER] = GFX_TEXF_NONE;
    }
    s->material = GfxMaterial{};
    s->material.diffuse = s->material.ambient = {1, 1, 1, 1};
    for (int i = 0; i < GFX_MAX_LIGHTS; ++i) {
        s->lights[i] = GfxLight{};
        s->lightOn[i] = false;
    }
    s->scissor = {0, 0, 0, 0};
    s->fvf = 0;
    s->decl = nullptr;
    s->stream = nullptr;
    s->indices = nullptr;
    s->streamOffset = s->streamStride = 0;
}

float AsFloat(uint32_t v) {
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

void Colour(uint32_t argb, float out[4]) {
    out[0] = ((argb >> 16) & 0xFF) / 255.0f;
    out[1] = ((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (argb & 0xFF) / 255.0f;
    out[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

const char* kVertex = R"(
uniform mat4 uWorld, uView, uProj;
uniform bool uPretransformed;
uniform vec4 uViewport;
uniform bool uHasNormal, uHasDiffuse, uHasSpecular;
uniform bool uLighting, uNormalize, uSpecularOn, uColorVertex;
uniform int uDiffSrc, uAmbSrc, uSpecSrc, uEmisSrc;
uniform vec4 uGlobalAmbient;
uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform int uLightCount;
uniform int uLType[8];
uniform vec4 uLDiffuse[8], uLSpecular[8], uLAmbient[8];
uniform vec3 uLPos[8], uLDir[8];
uniform vec4 uLAtt[8];      // range, a0, a1, a2
uniform vec4 uLSpot[8];     // falloff, cos(theta/2), cos(phi/2), unused
uniform bool uFogOn;
uniform int uFogVertexMode;
uniform vec3 uFogParams;    // start, end, density
uniform int uTexIndex0, uTexIndex1;
uniform float uPointSize;
in vec4 aPos;
in vec3 aNormal;
in vec4 aDiffuse;
in vec4 aSpecular;
in vec2 aTex0;
in vec2 aTex1;
OUTQ out vec4 vDiffuse;
OUTQ out vec4 vSpecular;
out vec2 vTex0;
out vec2 vTex1;
out float vFog;
out float vDepth;

vec4 Source(int src, vec4 mat) {
    if (!uColorVertex) return mat;
    if (src == 1 && uHasDiffuse) return aDiffuse;
    if (src == 2 && uHasSpecular) return aSpecular;
    return mat;
}

void main() {
    vec4 diffuseIn = uHasDiffuse ? aDiffuse : vec4(1.0);
    vec4 specularIn = uHasSpecular ? aSpecular : vec4(0.0);
    vec3 viewPos = vec3(0.0);
    if (uPretransformed) {
        float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;
        vec2 ndc = vec2((aPos.x + 0.5 - uViewport.x) / uViewport.z * 2.0 - 1.0,
                        (aPos.y + 0.5 - uViewport.y) / uViewport.w * 2.0 - 1.0);
        gl_Position = vec4(ndc * w, (aPos.z * 2.0 - 1.0) * w, w);
        vDepth = aPos.z;
    } else {
        vec4 world = uWorld * vec4(aPos.xyz, 1.0);
        vec4 view = uView * world;
        viewPos = view.xyz;
        vec4 clip = uProj * view;
        // Clip depth 0..w becomes -w..w; rows run top first in our framebuffers, so y turns over.
        gl_Position = vec4(clip.x, -clip.y, clip.z * 2.0 - clip.w, clip.w);
        vDepth = view.z;
    }
    vec4 outDiffuse = diffuseIn;
    vec4 outSpecular = specularIn;
    if (uLighting && !uPretransformed) {
        mat3 wv = mat3(uView * uWorld);
        vec3 n = uHasNormal ? wv * aNormal : vec3(0.0);
        if (uNormalize && dot(n, n) > 0.0) n = normalize(n);
        vec4 md = Source(uDiffSrc, uMatDiffuse);
        vec4 ma = Source(uAmbSrc, uMatAmbient);
        vec4 ms = Source(uSpecSrc, uMatSpecular);
        vec4 me = Source(uEmisSrc, uMatEmissive);
        vec3 amb = vec3(0.0), dif = vec3(0.0), spe = vec3(0.0);
        for (int i = 0; i < uLightCount; ++i) {
            vec3 l;
            float att = 1.0;
            if (uLType[i] == 3) {
                l = -normalize(mat3(uView) * uLDir[i]);
            } else {
                vec3 lp = (uView * vec4(uLPos[i], 1.0)).xyz;
                vec3 d = lp - viewPos;
                float dist = length(d);
                if (dist > uLAtt[i].x) continue;
                l = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);
                float den = uLAtt[i].y + uLAtt[i].z * dist + uLAtt[i].w * dist * dist;
                att = den > 0.0 ? 1.0 / den : 1.0;
                if (uLType[i] == 2) {
                    float rho = dot(-l, normalize(mat3(uView) * uLDir[i]));
                    if (rho <= uLSpot[i].z) att = 0.0;
                    else if (rho < uLSpot[i].y)
                        att *= pow(clamp((rho - uLSpot[i].z) / (uLSpot[i].y - uLSpot[i].z), 0.0, 1.0), uLSpot[i].x);
                }
            }
            amb += att * uLAmbient[i].rgb;
            float nl = max(dot(n, l), 0.0);
            dif += att * nl * uLDiffuse[i].rgb;
            if (uSpecularOn && nl > 0.0) {
                vec3 h = normalize(normalize(-viewPos) + l);
                spe += att * pow(max(dot(n, h), 0.0), uMatPower) * uLSpecular[i].rgb;
            }
        }
        outDiffuse = vec4(clamp(me.rgb + ma.rgb * (uGlobalAmbient.rgb + amb) + md.rgb * dif, 0.0, 1.0), md.a);
        outSpecular = vec4(clamp(ms.rgb * spe, 0.0, 1.0), ms.a);
    }
    vDiffuse = outDiffuse;
    vSpecular = outSpecular;
    vec2 tc[2] = vec2[2](aTex0, aTex1);
    vTex0 = tc[clamp(uTexIndex0, 0, 1)];
    vTex1 = tc[clamp(uTexIndex1, 0, 1)];
    float f = 1.0;
    if (uFogOn && uFogVertexMode != 0) {
        float z = abs(vDepth);
        if (uFogVertexMode == 3) f = (uFogParams.y - z) / max(uFogParams.y - uFogParams.x, 1e-6);
        else if (uFogVertexMode == 1) f = exp(-uFogParams.z * z);
        else f = exp(-(uFogParams.z * z) * (uFogParams.z * z));
    }
    vFog = clamp(f, 0.0, 1.0);
    gl_PointSize = uPointSize;
}
)";

const char* kFragment = R"(
uniform sampler2D uTex0, uTex1;
uniform bool uHasTex0, uHasTex1;
uniform ivec3 uColorOp0, uColorOp1;   // op, arg1, arg2
uniform ivec3 uAlphaOp0, uAlphaOp1;
uniform vec4 uTFactor;
uniform bool uSpecularOn;
uniform bool uAlphaTest;
uniform int uAlphaFunc;
uniform float uAlphaRef;
uniform bool uFogOn;
uniform int uFogTableMode;
uniform vec3 uFogParams;
uniform vec4 uFogColor;
INQ in vec4 vDiffuse;
INQ in vec4 vSpecular;
in vec2 vTex0;
in vec2 vTex1;
in float vFog;
in float vDepth;
out vec4 oColor;

vec4 Arg(int a, vec4 cur, vec4 tex) {
    vec4 v;
    int sel = a & 15;
    if (sel == 0) v = vDiffuse;
    else if (sel == 1) v = cur;
    else if (sel == 2) v = tex;
    else if (sel == 3) v = uTFactor;
    else if (sel == 4) v = vSpecular;
    else v = cur;
    if ((a & 16) != 0) v = 1.0 - v;
    if ((a & 32) != 0) v = vec4(v.a);
    return v;
}

vec4 Op(int op, vec4 a1, vec4 a2, vec4 cur, vec4 tex) {
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 5) return clamp(a1 * a2 * 2.0, 0.0, 1.0);
    if (op == 6) return clamp(a1 * a2 * 4.0, 0.0, 1.0);
    if (op == 7) return clamp(a1 + a2, 0.0, 1.0);
    if (op == 8) return clamp(a1 + a2 - 0.5, 0.0, 1.0);
    if (op == 9) return clamp((a1 + a2 - 0.5) * 2.0, 0.0, 1.0);
    if (op == 10) return clamp(a1 - a2, 0.0, 1.0);
    if (op == 11) return clamp(a1 + a2 - a1 * a2, 0.0, 1.0);
    if (op == 12) return mix(a2, a1, vDiffuse.a);
    if (op == 13) return mix(a2, a1, tex.a);
    if (op == 14) return mix(a2, a1, uTFactor.a);
    return cur;
}

vec4 Stage(vec4 cur, vec4 tex, ivec3 cop, ivec3 aop) {
    vec3 c = Op(cop.x, Arg(cop.y, cur, tex), Arg(cop.z, cur, tex), cur, tex).rgb;
    float a = aop.x == 1 ? cur.a : Op(aop.x, Arg(aop.y, cur, tex), Arg(aop.z, cur, tex), cur, tex).a;
    return vec4(c, a);
}

bool Pass(int f, float a, float r) {
    if (f == 1) return false;
    if (f == 2) return a < r;
    if (f == 3) return a == r;
    if (f == 4) return a <= r;
    if (f == 5) return a > r;
    if (f == 6) return a != r;
    if (f == 7) return a >= r;
    return true;
}

void main() {
    vec4 cur = vDiffuse;
    if (uColorOp0.x != 1) {
        vec4 t0 = uHasTex0 ? texture(uTex0, vTex0) : vec4(1.0);
        cur = Stage(cur, t0, uColorOp0, uAlphaOp0);
        if (uColorOp1.x != 1) {
            vec4 t1 = uHasTex1 ? texture(uTex1, vTex1) : vec4(1.0);
            cur = Stage(cur, t1, uColorOp1, uAlphaOp1);
        }
    }
    if (uSpecularOn) cur.rgb = clamp(cur.rgb + vSpecular.rgb, 0.0, 1.0);
    // The reference is compared in 0..255 steps as the device does.
    if (uAlphaTest && !Pass(uAlphaFunc, floor(cur.a * 255.0 + 0.5), uAlphaRef)) discard;
    if (uFogOn) {
        float f = vFog;
        if (uFogTableMode != 0) {
            float z = abs(vDepth);
            if (uFogTableMode == 3) f = (uFogParams.y - z) / max(uFogParams.y - uFogParams.x, 1e-6);
            else if (uFogTableMode == 1) f = exp(-uFogParams.z * z);
            else f = exp(-(uFogParams.z * z) * (uFogParams.z * z));
            f = clamp(f, 0.0, 1.0);
        }
        cur.rgb = mix(uFogColor.rgb, cur.rgb, f);
    }
    oColor = cur;
}
)";

void ProgramMake(Program& p, bool flat) {
    std::string head = "#version 330 core\n";
    std::string q = flat ? "flat" : "";
    auto sub = [&](std::string s, const char* key) {
        size_t pos;
        while ((pos = s.find(key)) != std::string::npos) s.replace(pos, std::strlen(key), q);
        return s;
    };
    std::string vs = head + sub(kVertex, "OUTQ");
    std::string fs = head + sub(kFragment, "INQ");
    const char* names[] = {"aPos", "aNormal", "aDiffuse", "aSpecular", "aTex0", "aTex1"};
    p.id = GlProgram_Build(flat ? "fixed-function (flat)" : "fixed-function", vs.c_str(), fs.c_str(), names, 6);
    glUseProgram(p.id);
    glUniform1i(p.L("uTex0"), 0);
    glUniform1i(p.L("uTex1"), 1);
}

void GlObjectsMake(FixedState* s) {
    if (s->vao) return;
    ProgramMake(s->programs[0], false);
    ProgramMake(s->programs[1], true);
    glGenVertexArrays(1, &s->vao);
    glGenBuffers(1, &s->vbo);
    glGenBuffers(1, &s->ibo);
    glGenSamplers(GFX_MAX_STAGES, s->samplers);
}

GLenum CompareGl(uint32_t f) {
    static const GLenum t[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f <= 8 ? t[f] : GL_ALWAYS;
}

GLenum BlendGl(uint32_t b) {
    switch (b) {
    case GFX_BLEND_ZERO: return GL_ZERO;
    case GFX_BLEND_ONE: return GL_ONE;
    case GFX_BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case GFX_BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case GFX_BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case GFX_BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case GFX_BLEND_DESTALPHA: return GL_DST_ALPHA;
    case GFX_BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case GFX_BLEND_DESTCOLOR: return GL_DST_COLOR;
    case GFX_BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case GFX_BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

GLenum StencilOpGl(uint32_t o) {
    static const GLenum t[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return o <= 8 ? t[o] : GL_KEEP;
}

void GlStateApply(GfxDevice* d, FixedState* s) {
    const uint32_t* rs = s->rs;
    if (rs[GFX_RS_ZENABLE]) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
    glDepthMask(rs[GFX_RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    glDepthFunc(CompareGl(rs[GFX_RS_ZFUNC]));
    // Rows are stored top first, so the device's clockwise is GL's counter-clockwise.
    if (rs[GFX_RS_CULLMODE] == GFX_CULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(rs[GFX_RS_CULLMODE] == GFX_CULL_CCW ? GL_CCW : GL_CW);
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs[GFX_RS_FILLMODE] == GFX_FILL_POINT       ? GL_POINT
                                     : rs[GFX_RS_FILLMODE] == GFX_FILL_WIREFRAME ? GL_LINE
                                                                                  : GL_FILL);
    if (rs[GFX_RS_ALPHABLENDENABLE]) glEnable(GL_BLEND); else glDisable(GL_BLEND);
    glBlendFunc(BlendGl(rs[GFX_RS_SRCBLEND]), BlendGl(rs[GFX_RS_DESTBLEND]));
    switch (rs[GFX_RS_BLENDOP]) {
    case GFX_BLENDOP_SUBTRACT: glBlendEquation(GL_FUNC_SUBTRACT); break;
    case GFX_BLENDOP_REVSUBTRACT: glBlendEquation(GL_FUNC_REVERSE_SUBTRACT); break;
    case GFX_BLENDOP_MIN: glBlendEquation(GL_MIN); break;
    case GFX_BLENDOP_MAX: glBlendEquation(GL_MAX); break;
    default: glBlendEquation(GL_FUNC_ADD); break;
    }
    if (rs[GFX_RS_STENCILENABLE]) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(CompareGl(rs[GFX_RS_STENCILFUNC]), (GLint)rs[GFX_RS_STENCILREF], rs[GFX_RS_STENCILMASK]);
        glStencilOp(StencilOpGl(rs[GFX_RS_STENCILFAIL]), StencilOpGl(rs[GFX_RS_STENCILZFAIL]),
                    StencilOpGl(rs[GFX_RS_STENCILPASS]));
        glStencilMask(rs[GFX_RS_STENCILWRITEMASK]);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    uint32_t cw = rs[GFX_RS_COLORWRITEENABLE];
    glColorMask(cw & 1 ? GL_TRUE : GL_FALSE, cw & 2 ? GL_TRUE : GL_FALSE, cw & 4 ? GL_TRUE : GL_FALSE,
                cw & 8 ? GL_TRUE : GL_FALSE);
    if (rs[GFX_RS_SCISSORTESTENABLE]) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(s->scissor.left, s->scissor.top, s->scissor.right - s->scissor.left, s->scissor.bottom - s->scissor.top);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glEnable(GL_PROGRAM_POINT_SIZE);
    GfxViewport vp;
    Gfx_ViewportGet(d, &vp);
    glViewport(vp.x, vp.y, vp.width, vp.height);
    glDepthRange(vp.minZ, vp.maxZ);
}

void SamplerApply(FixedState* s, int stage) {
    GLuint sm = s->samplers[stage];
    const uint32_t* st = s->samp[stage];
    auto wrap = [](uint32_t a) {
        switch (a) {
        case GFX_TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case GFX_TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case GFX_TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        default: return GL_REPEAT;
        }
    };
    glSamplerParameteri(sm, GL_TEXTURE_WRAP_S, wrap(st[GFX_SAMP_ADDRESSU]));
    glSamplerParameteri(sm, GL_TEXTURE_WRAP_T, wrap(st[GFX_SAMP_ADDRESSV]));
    bool magLinear = st[GFX_SAMP_MAGFILTER] >= GFX_TEXF_LINEAR;
    bool minLinear = st[GFX_SAMP_MINFILTER] >= GFX_TEXF_LINEAR;
    glSamplerParameteri(sm, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    GLenum minf;
    GfxTexture* t = s->textures[stage];
    bool mips = t && Gfx_TextureLevelCount(t) > 1;
    switch (mips ? st[GFX_SAMP_MIPFILTER] : GFX_TEXF_NONE) {
    case GFX_TEXF_POINT: minf = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
    case GFX_TEXF_LINEAR: minf = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
    default: minf = minLinear ? GL_LINEAR : GL_NEAREST; break;
    }
    glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, (GLint)minf);
}

void UniformsApply(GfxDevice* d, FixedState* s, Program& p, uint32_t fvf) {
    const uint32_t* rs = s->rs;
    Mat4 world, view, proj;
    Gfx_TransformGet(d, GFX_TS_WORLD, &world);
    Gfx_TransformGet(d, GFX_TS_VIEW, &view);
    Gfx_TransformGet(d, GFX_TS_PROJECTION, &proj);
    // Row-vector matrices uploaded as they are read as their transposes: v * M becomes M^T * v in GLSL.
    glUniformMatrix4fv(p.L("uWorld"), 1, GL_FALSE, &world.m[0][0]);
    glUniformMatrix4fv(p.L("uView"), 1, GL_FALSE, &view.m[0][0]);
    glUniformMatrix4fv(p.L("uProj"), 1, GL_FALSE, &proj.m[0][0]);
    GfxViewport vp;
    Gfx_ViewportGet(d, &vp);
    glUniform4f(p.L("uViewport"), (float)vp.x, (float)vp.y, (float)vp.width, (float)vp.height);
    glUniform1i(p.L("uPretransformed"), (fvf & GFX_FVF_POSITION_MASK) == GFX_FVF_XYZRHW ? 1 : 0);
    glUniform1i(p.L("uHasNormal"), (fvf & GFX_FVF_NORMAL) ? 1 : 0);
    glUniform1i(p.L("uHasDiffuse"), (fvf & GFX_FVF_DIFFUSE) ? 1 : 0);
    glUniform1i(p.L("uHasSpecular"), (fvf & GFX_FVF_SPECULAR) ? 1 : 0);
    glUniform1i(p.L("uLighting"), rs[GFX_RS_LIGHTING] ? 1 : 0);
    glUniform1i(p.L("uNormalize"), rs[GFX_RS_NORMALIZENORMALS] ? 1 : 0);
    glUniform1i(p.L("uSpecularOn"), rs[GFX_RS_SPECULARENABLE] ? 1 : 0);
    glUniform1i(p.L("uColorVertex"), rs[GFX_RS_COLORVERTEX] ? 1 : 0);
    glUniform1i(p.L("uDiffSrc"), (GLint)rs[GFX_RS_DIFFUSEMATERIALSOURCE]);
    glUniform1i(p.L("uAmbSrc"), (GLint)rs[GFX_RS_AMBIENTMATERIALSOURCE]);
    glUniform1i(p.L("uSpecSrc"), (GLint)rs[GFX_RS_SPECULARMATERIALSOURCE]);
    glUniform1i(p.L("uEmisSrc"), (GLint)rs[GFX_RS_EMISSIVEMATERIALSOURCE]);
    float c[4];
    Colour(rs[GFX_RS_AMBIENT], c);
    glUniform4fv(p.L("uGlobalAmbient"), 1, c);
    const GfxMaterial& m = s->material;
    glUniform4fv(p.L("uMatDiffuse"), 1, &m.diffuse.r);
    glUniform4fv(p.L("uMatAmbient"), 1, &m.ambient.r);
    glUniform4fv(p.L("uMatSpecular"), 1, &m.specular.r);
    glUniform4fv(p.L("uMatEmissive"), 1, &m.emissive.r);
    glUniform1f(p.L("uMatPower"), m.power);
    int n = 0;
    GLint types[8];
    float dif[8][4], spe[8][4], amb[8][4], pos[8][3], dir[8][3], att[8][4], spot[8][4];
    for (int i = 0; i < GFX_MAX_LIGHTS; ++i) {
        if (!s->lightOn[i]) continue;
        const GfxLight& l = s->lights[i];
        types[n] = l.type;
        std::memcpy(dif[n], &l.diffuse.r, 16);
        std::memcpy(spe[n], &l.specular.r, 16);
        std::memcpy(amb[n], &l.ambient.r, 16);
        std::memcpy(pos[n], &l.position.x, 12);
        std::memcpy(dir[n], &l.direction.x, 12);
        att[n][0] = l.range > 0 ? l.range : 1e30f;
        att[n][1] = l.attenuation0;
        att[n][2] = l.attenuation1;
        att[n][3] = l.attenuation2;
        spot[n][0] = l.falloff;
        spot[n][1] = std::cos(l.theta * 0.5f);
        spot[n][2] = std::cos(l.phi * 0.5f);
        spot[n][3] = 0;
        ++n;
    }
    glUniform1i(p.L("uLightCount"), n);
    if (n) {
        glUniform1iv(p.L("uLType"), n, types);
        glUniform4fv(p.L("uLDiffuse"), n, &dif[0][0]);
        glUniform4fv(p.L("uLSpecular"), n, &spe[0][0]);
        glUniform4fv(p.L("uLAmbient"), n, &amb[0][0]);
        glUniform3fv(p.L("uLPos"), n, &pos[0][0]);
        glUniform3fv(p.L("uLDir"), n, &dir[0][0]);
        glUniform4fv(p.L("uLAtt"), n, &att[0][0]);
        glUniform4fv(p.L("uLSpot"), n, &spot[0][0]);
    }
    bool fog = rs[GFX_RS_FOGENABLE] != 0;
    glUniform1i(p.L("uFogOn"), fog ? 1 : 0);
    glUniform1i(p.L("uFogVertexMode"), (GLint)rs[GFX_RS_FOGVERTEXMODE]);
    glUniform1i(p.L("uFogTableMode"), (GLint)rs[GFX_RS_FOGTABLEMODE]);
    glUniform3f(p.L("uFogParams"), AsFloat(rs[GFX_RS_FOGSTART]), AsFloat(rs[GFX_RS_FOGEND]), AsFloat(rs[GFX_RS_FOGDENSITY]));
    Colour(rs[GFX_RS_FOGCOLOR], c);
    glUniform4fv(p.L("uFogColor"), 1, c);
    Colour(rs[GFX_RS_TEXTUREFACTOR], c);
    glUniform4fv(p.L("uTFactor"), 1, c);
    glUniform1i(p.L("uAlphaTest"), rs[GFX_RS_ALPHATESTENABLE] ? 1 : 0);
    glUniform1i(p.L("uAlphaFunc"), (GLint)rs[GFX_RS_ALPHAFUNC]);
    glUniform1f(p.L("uAlphaRef"), (float)(rs[GFX_RS_ALPHAREF] & 0xFF));
    glUniform1f(p.L("uPointSize"), AsFloat(rs[GFX_RS_POINTSIZE]));
    const char* cop[2] = {"uColorOp0", "uColorOp1"};
    const char* aop[2] = {"uAlphaOp0", "uAlphaOp1"};
    const char* has[2] = {"uHasTex0", "uHasTex1"};
    const char* idx[2] = {"uTexIndex0", "uTexIndex1"};
    for (int i = 0; i < GFX_MAX_STAGES; ++i) {
        const uint32_t* t = s->tss[i];
        glUniform3i(p.L(cop[i]), (GLint)t[GFX_TSS_COLOROP], (GLint)t[GFX_TSS_COLORARG1], (GLint)t[GFX_TSS_COLORARG2]);
        glUniform3i(p.L(aop[i]), (GLint)t[GFX_TSS_ALPHAOP], (GLint)t[GFX_TSS_ALPHAARG1], (GLint)t[GFX_TSS_ALPHAARG2]);
        glUniform1i(p.L(idx[i]), (GLint)(t[GFX_TSS_TEXCOORDINDEX] & 0xFFFF));
        GfxTexture* tex = s->textures[i];
        unsigned name = tex ? Gfx_TextureName(tex) : 0;
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, name);
        glBindSampler((GLuint)i, s->samplers[i]);
        SamplerApply(s, i);
        glUniform1i(p.L(has[i]), name ? 1 : 0);
    }
    glActiveTexture(GL_TEXTURE0);
}

// Number of blend values after x, y, z of a position type (0 for plain and pre-transformed positions).
int BlendValues(uint32_t fvf) {
    uint32_t pos = fvf & GFX_FVF_POSITION_MASK;
    return pos >= GFX_FVF_XYZB1 ? (int)(pos - GFX_FVF_XYZB1) / 2 + 1 : 0;
}

// The format bits that the fixed program's uniforms read, for a draw through a declaration.
uint32_t DeclarationFvf(const GfxVertexDeclRec* decl) {
    uint32_t fvf = GFX_FVF_XYZ;
    for (const GfxVertexElement& e : decl->elements) {
        if (e.usage == GFX_DECLUSAGE_NORMAL) fvf |= GFX_FVF_NORMAL;
        if (e.usage == GFX_DECLUSAGE_COLOR) fvf |= e.usageIndex == 0 ? GFX_FVF_DIFFUSE : GFX_FVF_SPECULAR;
    }
    return fvf;
}

void AttributesReset() {
    for (GLuint i = 0; i < GFX_ATTRIB_COUNT; ++i) glDisableVertexAttribArray(i);
    glVertexAttrib2f(4, 0, 0);
    glVertexAttrib2f(5, 0, 0);
    glVertexAttrib4f(GFX_ATTRIB_BLEND, 1, 0, 0, 0);   // unfed: the first matrix takes the whole vertex
    glVertexAttrib4f(GFX_ATTRIB_TANGENT, 1, 0, 0, 0);
    glVertexAttrib4f(GFX_ATTRIB_BLENDINDICES, 0, 0, 0, 0);
}

// Points the attribute arrays at vertex data laid out by a declaration in the bound array buffer.
void DeclarationBind(const GfxVertexDeclRec* decl, int stride, size_t base) {
    AttributesReset();
    for (const GfxVertexElement& e : decl->elements) {
        GLint loc = -1;
        switch (e.usage) {
        case GFX_DECLUSAGE_POSITION: loc = 0; break;
        case GFX_DECLUSAGE_NORMAL: loc = 1; break;
        case GFX_DECLUSAGE_COLOR: loc = e.usageIndex == 0 ? 2 : 3; break;
        case GFX_DECLUSAGE_TEXCOORD: loc = e.usageIndex == 0 ? 4 : 5; break;
        case GFX_DECLUSAGE_BLENDWEIGHT: loc = GFX_ATTRIB_BLEND; break;
        case GFX_DECLUSAGE_TANGENT: loc = GFX_ATTRIB_TANGENT; break;
        case GFX_DECLUSAGE_BLENDINDICES: loc = GFX_ATTRIB_BLENDINDICES; break;
        default: continue;
        }
        const void* at = (const void*)(base + (size_t)e.offset);
        glEnableVertexAttribArray((GLuint)loc);
        if (e.type <= GFX_DECLTYPE_FLOAT4)
            glVertexAttribPointer((GLuint)loc, e.type - GFX_DECLTYPE_FLOAT1 + 1, GL_FLOAT, GL_FALSE, stride, at);
        else if (e.type == GFX_DECLTYPE_D3DCOLOR)
            glVertexAttribPointer((GLuint)loc, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at);
        else
            glVertexAttribPointer((GLuint)loc, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, at);
    }
}

// Points the attribute arrays at vertex data of format `fvf` in the bound array buffer.
void AttributesBind(uint32_t fvf, int stride, size_t base) {
    AttributesReset();
    size_t off = base;
    uint32_t pos = fvf & GFX_FVF_POSITION_MASK;
    if (pos == GFX_FVF_XYZRHW) {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, (const void*)off);
        off += 16;
    } else {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (const void*)off);
        off += 12;
        // Blend values: the weights go to aBlend; with byte indices the last value is aBlendIndices.
        int betas = BlendValues(fvf);
        int weights = (fvf & GFX_FVF_LASTBETA_UBYTE4) ? betas - 1 : betas;
        if (weights > 0) {
            glEnableVertexAttribArray(GFX_ATTRIB_BLEND);
            glVertexAttribPointer(GFX_ATTRIB_BLEND, std::min(weights, 4), GL_FLOAT, GL_FALSE, stride, (const void*)off);
        }
        if ((fvf & GFX_FVF_LASTBETA_UBYTE4) && betas > 0) {
            glEnableVertexAttribArray(GFX_ATTRIB_BLENDINDICES);
            glVertexAttribPointer(GFX_ATTRIB_BLENDINDICES, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                                  (const void*)(off + 4 * (size_t)weights));
        }
        off += 4 * (size_t)betas;
    }
    if (fvf & GFX_FVF_NORMAL) {
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (const void*)off);
        off += 12;
    }
    if (fvf & GFX_FVF_PSIZE) off += 4;
    if (fvf & GFX_FVF_DIFFUSE) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, (const void*)off);
        off += 4;
    }
    if (fvf & GFX_FVF_SPECULAR) {
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, (const void*)off);
        off += 4;
    }
    int texCount = (int)((fvf >> GFX_FVF_TEXCOUNT_SHIFT) & 0xF);
    for (int t = 0; t < texCount && t < 2; ++t) {
        glEnableVertexAttribArray((GLuint)(4 + t));
        glVertexAttribPointer((GLuint)(4 + t), 2, GL_FLOAT, GL_FALSE, stride, (const void*)off);
        off += 8;
    }
}

// The attributes of the current layout: the declaration when one is set, else the format.
void LayoutBind(const FixedState* s, int stride, size_t base) {
    if (s->decl)
        DeclarationBind(s->decl, stride, base);
    else
        AttributesBind(s->fvf, stride, base);
}
uint32_t LayoutFvf(const FixedState* s) { return s->decl ? DeclarationFvf(s->decl) : s->fvf; }

int VertexCount(int type, int prims) {
    switch (type) {
    case GFX_PT_POINTLIST: return prims;
    case GFX_PT_LINELIST: return prims * 2;
    case GFX_PT_LINESTRIP: return prims + 1;
    case GFX_PT_TRIANGLELIST: return prims * 3;
    case GFX_PT_TRIANGLESTRIP:
    case GFX_PT_TRIANGLEFAN: return prims + 2;
    default: return 0;
    }
}

GLenum ModeGl(int type) {
    switch (type) {
    case GFX_PT_POINTLIST: return GL_POINTS;
    case GFX_PT_LINELIST: return GL_LINES;
    case GFX_PT_LINESTRIP: return GL_LINE_STRIP;
    case GFX_PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case GFX_PT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// Everything a draw needs except the vertex data.
FixedState* DrawBegin(GfxDevice* d, uint32_t fvf) {
    FixedState* s = State(d);
    GlObjectsMake(s);
    GlStateApply(d, s);
    Program& p = s->overrideProgram ? s->overrideLocations
                                    : s->programs[s->rs[GFX_RS_SHADEMODE] == GFX_SHADE_FLAT ? 1 : 0];
    glUseProgram(p.id);
    UniformsApply(d, s, p, fvf);
    if (s->overrideProgram && s->overrideBind) s->overrideBind(s->overrideContext);
    glBindVertexArray(s->vao);
    return s;
}

void DrawEnd() {
    glBindVertexArray(0);
    glUseProgram(0);
}

GLuint BufferName(GfxBufferRec* b) {
    if (!b->name) glGenBuffers(1, &b->name);
    if (b->dirty) {
        GLenum target = b->index ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
        glBindBuffer(target, b->name);
        glBufferData(target, (GLsizeiptr)b->data.size(), b->data.data(), GL_STATIC_DRAW);
        b->dirty = false;
    }
    return b->name;
}

std::mutex g_deadMutex;
// Outlive every other global: buffers are released from destructors at exit.
std::vector<GLuint>& g_deadBuffers = *new std::vector<GLuint>();
std::set<GfxBufferRec*>& g_buffers = *new std::set<GfxBufferRec*>();   // every live buffer, so a device's end can forget their GL names
}  // namespace

void GfxFixed_ProgramOverrideSet(GfxDevice* d, unsigned program, void (*bind)(void*), void* context) {
    if (!d) return;
    FixedState* s = State(d);
    // A program name may be reused once its effect is gone, so its locations are looked up afresh.
    s->overrideLocations.id = program;
    s->overrideLocations.loc.clear();
    s->overrideProgram = program;
    s->overrideBind = bind;
    s->overrideContext = context;
}

// ---- states ----
void Gfx_RenderStateSet(GfxDevice* d, int state, uint32_t value) {
    if (!d || state < 0 || state >= GFX_RS_COUNT) return;
    State(d)->rs[state] = value;
}
uint32_t Gfx_RenderStateGet(GfxDevice* d, int state) {
    if (!d || state < 0 || state >= GFX_RS_COUNT) return 0;
    return State(d)->rs[state];
}
void Gfx_TextureStageStateSet(GfxDevice* d, int stage, int type, uint32_t value) {
    if (!d || stage < 0 || stage >= GFX_MAX_STAGES || type < 0 || type >= GFX_TSS_COUNT) return;
    State(d)->tss[stage][type] = value;
}
uint32_t Gfx_TextureStageStateGet(GfxDevice* d, int stage, int type) {
    if (!d || stage < 0 || stage >= GFX_MAX_STAGES || type < 0 || type >= GFX_TSS_COUNT) return 0;
    return State(d)->tss[stage][type];
}
void Gfx_SamplerStateSet(GfxDevice* d, int sampler, int type, uint32_t value) {
    if (!d || sampler < 0 || sampler >= GFX_MAX_STAGES || type < 0 || type >= GFX_SAMP_COUNT) return;
    State(d)->samp[sampler][type] = value;
}
uint32_t Gfx_SamplerStateGet(GfxDevice* d, int sampler, int type) {
    if (!d || sampler < 0 || sampler >= GFX_MAX_STAGES || type < 0 || type >= GFX_SAMP_COUNT) return 0;
    return State(d)->samp[sampler][type];
}
void Gfx_TextureSet(GfxDevice* d, int stage, GfxTexture* texture) {
    if (!d || stage < 0 || stage >= GFX_MAX_STAGES) return;
    FixedState* s = State(d);
    if (texture) Gfx_TextureAddRef(texture);
    if (s->textures[stage]) Gfx_TextureRelease(s->textures[stage]);
    s->textures[stage] = texture;
}
GfxTexture* Gfx_TextureGet(GfxDevice* d, int stage) {
    if (!d || stage < 0 || stage >= GFX_MAX_STAGES) return nullptr;
    return State(d)->textures[stage];
}
void Gfx_LightSet(GfxDevice* d, int index, const GfxLight* light) {
    if (!d || !light || index < 0 || index >= GFX_MAX_LIGHTS) return;
    State(d)->lights[index] = *light;
}
void Gfx_LightEnable(GfxDevice* d, int index, bool on) {
    if (!d || index < 0 || index >= GFX_MAX_LIGHTS) return;
    State(d)->lightOn[index] = on;
}
void Gfx_MaterialSet(GfxDevice* d, const GfxMaterial* material) {
    if (d && material) State(d)->material = *material;
}
void Gfx_ScissorRectSet(GfxDevice* d, const WinRect* rect) {
    if (d && rect) State(d)->scissor = *rect;
}
void Gfx_FvfSet(GfxDevice* d, uint32_t fvf) {
    if (!d) return;
    State(d)->fvf = fvf;
    State(d)->decl = nullptr;
}

int Gfx_VertexDeclarationCreate(GfxDevice*, const GfxVertexElement* elements, int count, GfxVertexDeclaration** out) {
    if (!out) return GFX_ERR_INVALIDCALL;
    *out = nullptr;
    if (!elements || count <= 0 || count > 16) return GFX_ERR_INVALIDCALL;
    for (int i = 0; i < count; ++i) {
        const GfxVertexElement& e = elements[i];
        bool usageOk = e.usage == GFX_DECLUSAGE_POSITION || e.usage == GFX_DECLUSAGE_BLENDWEIGHT ||
                       e.usage == GFX_DECLUSAGE_BLENDINDICES || e.usage == GFX_DECLUSAGE_NORMAL ||
                       e.usage == GFX_DECLUSAGE_TEXCOORD || e.usage == GFX_DECLUSAGE_TANGENT ||
                       e.usage == GFX_DECLUSAGE_COLOR;
        if (e.offset < 0 || e.type < GFX_DECLTYPE_FLOAT1 || e.type > GFX_DECLTYPE_UBYTE4 || !usageOk ||
            e.usageIndex < 0 || e.usageIndex > 1)
            return GFX_ERR_INVALIDCALL;
    }
    GfxVertexDeclRec* decl = new GfxVertexDeclRec;
    decl->elements.assign(elements, elements + count);
    *out = decl;
    return GFX_OK;
}

void Gfx_VertexDeclarationRelease(GfxVertexDeclaration* decl) {
    if (!decl) return;
    // A device never keeps drawing through a declaration that is gone.
    for (auto& [device, state] : g_states)
        if (state->decl == decl) state->decl = nullptr;
    delete decl;
}

void Gfx_VertexDeclarationSet(GfxDevice* d, GfxVertexDeclaration* decl) {
    if (d) State(d)->decl = decl;
}
GfxVertexDeclaration* Gfx_VertexDeclarationGet(GfxDevice* d) { return d ? State(d)->decl : nullptr; }
uint32_t Gfx_FvfGet(GfxDevice* d) { return d ? State(d)->fvf : 0; }

int Gfx_FvfStride(uint32_t fvf) {
    int n = (fvf & GFX_FVF_POSITION_MASK) == GFX_FVF_XYZRHW ? 16 : 12 + 4 * BlendValues(fvf);
    if (fvf & GFX_FVF_NORMAL) n += 12;
    if (fvf & GFX_FVF_PSIZE) n += 4;
    if (fvf & GFX_FVF_DIFFUSE) n += 4;
    if (fvf & GFX_FVF_SPECULAR) n += 4;
    n += 8 * (int)((fvf >> GFX_FVF_TEXCOUNT_SHIFT) & 0xF);
    return n;
}

// ---- drawing ----
int Gfx_DrawPrimitiveUP(GfxDevice* d, int type, int primitiveCount, const void* vertices, int stride) {
    int count = VertexCount(type, primitiveCount);
    if (!d || !vertices || count <= 0 || stride <= 0) return GFX_ERR_INVALIDCALL;
    FixedState* s = DrawBegin(d, LayoutFvf(State(d)));
    glBindBuffer(GL_ARRAY_BUFFER, s->vbo);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)count * stride, vertices, GL_STREAM_DRAW);
    LayoutBind(s, stride, 0);
    glDrawArrays(ModeGl(type), 0, count);
    DrawEnd();
    return GFX_OK;
}

int Gfx_DrawIndexedPrimitiveUP(GfxDevice* d, int type, int minIndex, int vertexCount, int primitiveCount,
                               const void* indices, int indexFormat, const void* vertices, int stride) {
    int count = VertexCount(type, primitiveCount);
    if (!d || !vertices || !indices || count <= 0 || stride <= 0 || vertexCount <= 0) return GFX_ERR_INVALIDCALL;
    FixedState* s = DrawBegin(d, LayoutFvf(State(d)));
    int isize = indexFormat == GFX_FMT_INDEX32 ? 4 : 2;
    glBindBuffer(GL_ARRAY_BUFFER, s->vbo);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(minIndex + vertexCount) * stride, vertices, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)count * isize, indices, GL_STREAM_DRAW);
    LayoutBind(s, stride, 0);
    glDrawElements(ModeGl(type), count, isize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    DrawEnd();
    return GFX_OK;
}

// ---- buffers ----
int Gfx_VertexBufferCreate(GfxDevice*, int bytes, int, uint32_t fvf, int, GfxVertexBuffer** out) {
    if (!out || bytes <= 0) return GFX_ERR_INVALIDCALL;
    GfxBufferRec* b = new GfxBufferRec();
    b->fvf = fvf;
    b->data.assign((size_t)bytes, 0);
    {
        std::lock_guard<std::mutex> lock(g_deadMutex);
        g_buffers.insert(b);
    }
    *out = b;
    return GFX_OK;
}

int Gfx_IndexBufferCreate(GfxDevice*, int bytes, int, int format, int, GfxIndexBuffer** out) {
    if (!out || bytes <= 0) return GFX_ERR_INVALIDCALL;
    GfxBufferRec* b = new GfxBufferRec();
    b->index = true;
    b->format = format;
    b->data.assign((size_t)bytes, 0);
    {
        std::lock_guard<std::mutex> lock(g_deadMutex);
        g_buffers.insert(b);
    }
    *out = b;
    return GFX_OK;
}

int Gfx_BufferLock(GfxVertexBuffer* b, int offset, int bytes, void** data, int) {
    if (!b || !data || offset < 0 || bytes < 0 || (size_t)offset + (size_t)bytes > b->data.size()) return GFX_ERR_INVALIDCALL;
    *data = b->data.data() + offset;
    return GFX_OK;
}

int Gfx_BufferUnlock(GfxVertexBuffer* b) {
    if (!b) return GFX_ERR_INVALIDCALL;
    b->dirty = true;
    return GFX_OK;
}

void Gfx_BufferRelease(GfxVertexBuffer* b) {
    if (!b) return;
    {
        std::lock_guard<std::mutex> lock(g_deadMutex);
        g_buffers.erase(b);
        if (b->name) g_deadBuffers.push_back(b->name);
    }
    for (auto& st : g_states) {
        if (st.second->stream == b) st.second->stream = nullptr;
        if (st.second->indices == b) st.second->indices = nullptr;
    }
    delete b;
}

int Gfx_BufferSize(GfxVertexBuffer* b) { return b ? (int)b->data.size() : 0; }

void Gfx_StreamSourceSet(GfxDevice* d, int stream, GfxVertexBuffer* b, int offset, int stride) {
    if (!d || stream != 0) return;
    FixedState* s = State(d);
    s->stream = b;
    s->streamOffset = offset;
    s->streamStride = stride;
}

void Gfx_IndicesSet(GfxDevice* d, GfxIndexBuffer* b) {
    if (d) State(d)->indices = b;
}

int Gfx_DrawPrimitive(GfxDevice* d, int type, int startVertex, int primitiveCount) {
    if (!d) return GFX_ERR_INVALIDCALL;
    FixedState* s = State(d);
    int count = VertexCount(type, primitiveCount);
    GfxBufferRec* vb = s->stream;
    if (!vb || count <= 0 || s->streamStride <= 0 || startVertex < 0 ||
        (size_t)s->streamOffset + (size_t)(startVertex + count) * s->streamStride > vb->data.size())
        return GFX_ERR_INVALIDCALL;
    DrawBegin(d, LayoutFvf(s));
    glBindBuffer(GL_ARRAY_BUFFER, BufferName(vb));
    LayoutBind(s, s->streamStride, (size_t)s->streamOffset);
    glDrawArrays(ModeGl(type), startVertex, count);
    DrawEnd();
    return GFX_OK;
}

int Gfx_DrawIndexedPrimitive(GfxDevice* d, int type, int baseVertex, int, int vertexCount, int startIndex,
                             int primitiveCount) {
    if (!d) return GFX_ERR_INVALIDCALL;
    FixedState* s = State(d);
    int count = VertexCount(type, primitiveCount);
    GfxBufferRec* vb = s->stream;
    GfxBufferRec* ib = s->indices;
    int isize = (ib && ib->format == GFX_FMT_INDEX32) ? 4 : 2;
    if (!vb || !ib || count <= 0 || vertexCount <= 0 || startIndex < 0 || s->streamStride <= 0 ||
        (size_t)(startIndex + count) * isize > ib->data.size())
        return GFX_ERR_INVALIDCALL;
    DrawBegin(d, LayoutFvf(s));
    glBindBuffer(GL_ARRAY_BUFFER, BufferName(vb));
    LayoutBind(s, s->streamStride, (size_t)s->streamOffset);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, BufferName(ib));
    glDrawElementsBaseVertex(ModeGl(type), count, isize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             (const void*)((size_t)startIndex * isize), baseVertex);
    DrawEnd();
    return GFX_OK;
}

void GfxFixed_DeadFlush() {
    std::lock_guard<std::mutex> lock(g_deadMutex);
    if (!g_deadBuffers.empty()) glDeleteBuffers((GLsizei)g_deadBuffers.size(), g_deadBuffers.data());
    g_deadBuffers.clear();
}

void GfxFixed_DeviceReset(GfxDevice* d) {
    auto it = g_states.find(d);
    if (it == g_states.end()) return;
    FixedState* s = it->second;
    for (GfxTexture*& t : s->textures) {
        if (t) Gfx_TextureRelease(t);
        t = nullptr;
    }
    Defaults(s);
}

void GfxFixed_DeviceRelease(GfxDevice* d) {
    GfxFixed_DeadFlush();
    {
        // The GL buffers go with the context; buffers that live on upload again into the next one.
        std::lock_guard<std::mutex> lock(g_deadMutex);
        for (GfxBufferRec* b : g_buffers) {
            b->name = 0;
            b->dirty = true;
        }
    }
    auto it = g_states.find(d);
    if (it == g_states.end()) return;
    FixedState* s = it->second;
    for (auto& p : s->programs)
        if (p.id) glDeleteProgram(p.id);
    if (s->vao) {
        glDeleteVertexArrays(1, &s->vao);
        glDeleteBuffers(1, &s->vbo);
        glDeleteBuffers(1, &s->ibo);
        glDeleteSamplers(GFX_MAX_STAGES, s->samplers);
    }
    for (GfxTexture*& t : s->textures) {
        if (t) Gfx_TextureRelease(t);
        t = nullptr;
    }
    delete s;
    g_states.erase(it);
}
