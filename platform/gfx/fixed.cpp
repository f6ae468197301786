// Fixed-function emulation over GL 3.3: device states kept in the device's numbering, applied to GL at
// each draw through the program built for the draw's fixed-function state (fixed_program), with vertex
// data from user memory streamed through buffers that are kept from draw to draw.
#include "platform/gfx/fixed.h"
#include "platform/gfx/fixed_program.h"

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
    // Vertex and index buffers share this record, which is why locking, unlocking, sizing and
    // releasing have one function each. The flag decides which GL target the upload uses.
    bool index = false;
    int format = GFX_FMT_INDEX16;
    uint32_t fvf = 0;
    // The contents proper: locks hand out pointers into it and GL receives a copy, so the buffer
    // can be uploaded again after its context is gone.
    std::vector<uint8_t> data;
    // 0 until a draw first needs the buffer, and again after a device's release.
    GLuint name = 0;
    // True while GL's copy is missing or older than data; BufferName uploads and clears it.
    bool dirty = true;
};
struct GfxVertexDeclRec {
    std::vector<GfxVertexElement> elements;
};

namespace {

// A buffer that draws from user memory stream through: written at a moving offset without waiting for the
// draws still reading earlier parts, and given fresh storage only when it is full.
struct StreamBuffer {
    GLuint name = 0;
    // Size of the GL storage in bytes, and the first byte after the last write. Everything below
    // offset may still be in use by earlier draws.
    size_t capacity = 0, offset = 0;
};

// Sampler parameters last given to one of this module's sampler objects (nobody else changes them).
struct SamplerValues {
    // No GL parameter used here is -1, so the first SamplerApply sends all four values.
    GLint wrapS = -1, wrapT = -1, mag = -1, min = -1;
};

// One per device, made by State when the device is first named. Setters only write here and the
// next draw carries the values to GL. Texture pointers hold a reference each, while the
// declaration, vertex stream and indices are borrowed and are cleared by their own release
// functions.
struct FixedState {
    // Raw 32-bit values; fog distances, fog density and point size are the bits of a float.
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
    // Owned here and kept through a device reset; only GfxFixed_DeviceRelease deletes them.
    std::map<GfxFixedKey, GfxFixedProgram*> programs;   // one per distinct fixed-function state
    // vao also serves as the sign that the GL objects have been made.
    GLuint vao = 0, samplers[GFX_MAX_STAGES] = {};
    SamplerValues samplerValues[GFX_MAX_STAGES];
    StreamBuffer vertexStream, indexStream;
    GLuint whiteTexture = 0;
    GfxFixedProgram* overrideProgram = nullptr;   // the effect layer's, with its slots
    void (*overrideBind)(void*) = nullptr;
    void* overrideContext = nullptr;
};

// Allocated and never freed, because Gfx_BufferRelease walks this map and may be called from
// destructors at exit.
std::map<GfxDevice*, FixedState*>& g_states = *new std::map<GfxDevice*, FixedState*>();

// ---- internal helpers ----
void Defaults(FixedState* s);

// Making the state involves no GL call, so states may be set before a context is current. Callers
// rule out a null device first, or it would get an entry of its own.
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
    // Every state not named below starts at 0, which leaves blending, alpha test, stencil, fog and
    // scissor off.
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
    // The float's bits are copied; assigning 1.0f to the integer would store 1, which AsFloat
    // would read as a number close to zero.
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
        // Only stage 0 works by default; KeyMake stops at the first disabled stage, so the others
        // cost nothing.
        s->tss[i][GFX_TSS_COLOROP] = i == 0 ? GFX_TOP_MODULATE : GFX_TOP_DISABLE;
        s->tss[i][GFX_TSS_COLORARG1] = GFX_TA_TEXTURE;
        s->tss[i][GFX_TSS_COLORARG2] = GFX_TA_CURRENT;
        s->tss[i][GFX_TSS_ALPHAOP] = i == 0 ? GFX_TOP_SELECTARG1 : GFX_TOP_DISABLE;
        s->tss[i][GFX_TSS_ALPHAARG1] = GFX_TA_TEXTURE;
        s->tss[i][GFX_TSS_ALPHAARG2] = GFX_TA_CURRENT;
        // Each stage starts with the coordinate set of its own number.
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
    // These pointers hold no references and can simply be dropped. The textures do hold them and
    // are not touched here, so GfxFixed_DeviceReset releases them before it calls this.
    s->decl = nullptr;
    s->stream = nullptr;
    s->indices = nullptr;
    s->streamOffset = s->streamStride = 0;
}

// Reads the bits as a float, so 0x3F800000 gives 1.0.
float AsFloat(uint32_t v) {
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// Packed alpha, red, green, blue to floats in the order GL takes: 0x80FF0000 becomes 1, 0, 0 and
// about 0.502.
void Colour(uint32_t argb, float out[4]) {
    out[0] = ((argb >> 16) & 0xFF) / 255.0f;
    out[1] = ((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (argb & 0xFF) / 255.0f;
    out[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

void GlObjectsMake(FixedState* s) {
    // Put off until the first draw because generating names needs a current context. Later draws
    // return at once.
    if (s->vao) return;
    glGenVertexArrays(1, &s->vao);
    glGenSamplers(GFX_MAX_STAGES, s->samplers);
}

GLenum CompareGl(uint32_t f) {
    // Indexed by the device's comparison number, 1 to 8. Zero and anything above 8 compare as
    // always, so an unset or bad value lets pixels through.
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
    // A factor outside the list acts as one, the same as the source factor's default.
    default: return GL_ONE;
    }
}

GLenum StencilOpGl(uint32_t o) {
    // Indexed by the device's operation number, 1 to 8; entry 0 and larger numbers keep the stored
    // stencil value.
    static const GLenum t[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return o <= 8 ? t[o] : GL_KEEP;
}

// Sends the whole set at each draw without comparing, so it does not matter what other GL code
// left behind. A state that is added here must likewise be set in both its on and off cases.
void GlStateApply(GfxDevice* d, FixedState* s) {
    const uint32_t* rs = s->rs;
    if (rs[GFX_RS_ZENABLE]) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
    // GL writes no depth while the depth test is disabled, so with ZENABLE off this mask has no
    // effect.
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
    // A second render target never blends: it takes sources drawn whole, such as the depth of field's.
    if (rs[GFX_RS_ALPHABLENDENABLE]) {
        glEnablei(GL_BLEND, 0);
        glDisablei(GL_BLEND, 1);
    } else {
        // Without an index this turns blending off for all render targets, the second included.
        glDisable(GL_BLEND);
    }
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
        // The reference value and the read mask take part in the comparison only; which bits may
        // be changed is set apart by glStencilMask.
        glStencilFunc(CompareGl(rs[GFX_RS_STENCILFUNC]), (GLint)rs[GFX_RS_STENCILREF], rs[GFX_RS_STENCILMASK]);
        glStencilOp(StencilOpGl(rs[GFX_RS_STENCILFAIL]), StencilOpGl(rs[GFX_RS_STENCILZFAIL]),
                    StencilOpGl(rs[GFX_RS_STENCILPASS]));
        glStencilMask(rs[GFX_RS_STENCILWRITEMASK]);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    uint32_t cw = rs[GFX_RS_COLORWRITEENABLE];
    // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: a value of 7 writes colour and
    // leaves the target's alpha alone.
    glColorMask(cw & 1 ? GL_TRUE : GL_FALSE, cw & 2 ? GL_TRUE : GL_FALSE, cw & 4 ? GL_TRUE : GL_FALSE,
                cw & 8 ? GL_TRUE : GL_FALSE);
    if (rs[GFX_RS_SCISSORTESTENABLE]) {
        glEnable(GL_SCISSOR_TEST);
        // The rectangle holds edges while GL wants a size: left 10, top 20, right 110, bottom 70
        // become 10, 20, 100, 50. With rows stored top first, top serves as GL's y unchanged.
        glScissor(s->scissor.left, s->scissor.top, s->scissor.right - s->scissor.left, s->scissor.bottom - s->scissor.top);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // Makes GL take the point size from the vertex program instead of its own fixed setting.
    glEnable(GL_PROGRAM_POINT_SIZE);
    GfxViewport vp;
    Gfx_ViewportGet(d, &vp);
    glViewport(vp.x, vp.y, vp.width, vp.height);
    glDepthRange(vp.minZ, vp.maxZ);
}

void SamplerApply(FixedState* s, int stage) {
    // A bound sampler object takes the place of the texture's own parameters, so one texture can
    // be filtered differently on two stages.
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
    // Filters numbered above linear count as linear, for both magnifying and minifying.
    bool magLinear = st[GFX_SAMP_MAGFILTER] >= GFX_TEXF_LINEAR;
    bool minLinear = st[GFX_SAMP_MINFILTER] >= GFX_TEXF_LINEAR;
    GLenum minf;
    GfxTexture* t = s->textures[stage];
    // A mipmap filter is chosen only when the texture has further levels; GL treats a texture that
    // lacks the levels its filter needs as incomplete, and it does not sample properly.
    bool mips = t && Gfx_TextureLevelCount(t) > 1;
    switch (mips ? st[GFX_SAMP_MIPFILTER] : GFX_TEXF_NONE) {
    case GFX_TEXF_POINT: minf = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
    case GFX_TEXF_LINEAR: minf = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
    default: minf = minLinear ? GL_LINEAR : GL_NEAREST; break;
    }
    // A changed sampler makes the driver look for another shader variant: change only what differs.
    SamplerValues& was = s->samplerValues[stage];
    // Compares with the remembered value and calls GL only on a difference. The memory holds
    // because this is the only place that changes these samplers; setting one elsewhere would
    // leave the two out of step.
    auto set = [sm](GLint* last, GLenum what, GLint value) {
        if (*last == value) return;
        *last = value;
        glSamplerParameteri(sm, what, value);
    };
    set(&was.wrapS, GL_TEXTURE_WRAP_S, (GLint)wrap(st[GFX_SAMP_ADDRESSU]));
    set(&was.wrapT, GL_TEXTURE_WRAP_T, (GLint)wrap(st[GFX_SAMP_ADDRESSV]));
    set(&was.mag, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    set(&was.min, GL_TEXTURE_MIN_FILTER, (GLint)minf);
}

// The switches of the current state that select the program: everything the state does not use stays 0.
GfxFixedKey KeyMake(const FixedState* s, uint32_t fvf, int type) {
    const uint32_t* rs = s->rs;
    GfxFixedKey k;
    // Zeroed first so that switches skipped below keep one fixed value. States that differ only in
    // something unused, such as material sources with lighting off, then share a program.
    std::memset(&k, 0, sizeof k);
    k.flat = rs[GFX_RS_SHADEMODE] == GFX_SHADE_FLAT;
    k.pretransformed = (fvf & GFX_FVF_POSITION_MASK) == GFX_FVF_XYZRHW;
    // Triangles filled as points are rasterised as points too, so they need the same program as a
    // point list.
    k.points = type == GFX_PT_POINTLIST || rs[GFX_RS_FILLMODE] == GFX_FILL_POINT;
    k.hasDiffuse = (fvf & GFX_FVF_DIFFUSE) != 0;
    k.hasSpecular = (fvf & GFX_FVF_SPECULAR) != 0;
    k.specularOn = rs[GFX_RS_SPECULARENABLE] != 0;
    // Pre-transformed vertices are already on screen and are never lit, whatever the render state
    // says.
    k.lighting = rs[GFX_RS_LIGHTING] && !k.pretransformed;
    if (k.lighting) {
        k.hasNormal = (fvf & GFX_FVF_NORMAL) != 0;
        k.normalize = rs[GFX_RS_NORMALIZENORMALS] != 0;
        k.colorVertex = rs[GFX_RS_COLORVERTEX] != 0;
        // Sources 0 to 2 are kept; a larger number, or vertex colours being off, falls back to 0.
        auto src = [&](int state) { return (uint8_t)(k.colorVertex && rs[state] <= 2 ? rs[state] : 0); };
        k.diffSrc = src(GFX_RS_DIFFUSEMATERIALSOURCE);
        k.ambSrc = src(GFX_RS_AMBIENTMATERIALSOURCE);
        k.specSrc = src(GFX_RS_SPECULARMATERIALSOURCE);
        k.emisSrc = src(GFX_RS_EMISSIVEMATERIALSOURCE);
        for (int i = 0; i < GFX_MAX_LIGHTS; ++i) {
            if (!s->lightOn[i]) continue;
            int t = s->lights[i].type;
            // Enabled lights are packed without gaps, in index order: with lights 0 and 3 on,
            // light 3 takes slot 1. UniformsApply packs the same way, and the two must agree, or a
            // light's type would be paired with another's values. Types other than directional and
            // spot become 1.
            k.lightTypes[k.lightCount++] = (uint8_t)(t == GFX_LIGHT_DIRECTIONAL || t == GFX_LIGHT_SPOT ? t : 1);
        }
    }
    // Modes 0, 1 and 3 pass through and everything else becomes 2, so odd values do not make extra
    // programs.
    auto fogMode = [](uint32_t m) { return (uint8_t)(m == 0 || m == 1 || m == 3 ? m : 2); };
    k.fogOn = rs[GFX_RS_FOGENABLE] != 0;
    if (k.fogOn) {
        k.fogVertexMode = fogMode(rs[GFX_RS_FOGVERTEXMODE]);
        k.fogTableMode = fogMode(rs[GFX_RS_FOGTABLEMODE]);
    }
    auto op = [](uint32_t o) { return (uint8_t)(o <= 14 ? o : 0); };
    for (int i = 0; i < GFX_MAX_STAGES; ++i) {
        const uint32_t* t = s->tss[i];
        k.colorOp[i][0] = op(t[GFX_TSS_COLOROP]);
        if (k.colorOp[i][0] == GFX_TOP_DISABLE) break;   // this stage and the ones after it do nothing
        k.colorOp[i][1] = (uint8_t)(t[GFX_TSS_COLORARG1] & 63);
        k.colorOp[i][2] = (uint8_t)(t[GFX_TSS_COLORARG2] & 63);
        k.alphaOp[i][0] = op(t[GFX_TSS_ALPHAOP]);
        // A disabled alpha operation leaves its arguments at 0, so leftover values there do not
        // select another program.
        if (k.alphaOp[i][0] != GFX_TOP_DISABLE) {
            k.alphaOp[i][1] = (uint8_t)(t[GFX_TSS_ALPHAARG1] & 63);
            k.alphaOp[i][2] = (uint8_t)(t[GFX_TSS_ALPHAARG2] & 63);
        }
        // Only two coordinate sets reach the programs, so every set number from 1 upwards means
        // the second.
        k.texIndex[i] = (t[GFX_TSS_TEXCOORDINDEX] & 0xFFFF) >= 1 ? 1 : 0;
        // A texture without a GL name counts as absent, matching the 0 that UniformsApply then
        // binds.
        k.hasTex[i] = s->textures[i] && Gfx_TextureName(s->textures[i]) != 0;
    }
    k.alphaTest = rs[GFX_RS_ALPHATESTENABLE] != 0;
    // Functions outside 1 to 8 become 8, the number that CompareGl also maps to always.
    if (k.alphaTest) k.alphaFunc = (uint8_t)(rs[GFX_RS_ALPHAFUNC] >= 1 && rs[GFX_RS_ALPHAFUNC] <= 8 ? rs[GFX_RS_ALPHAFUNC] : 8);
    return k;
}

// Each distinct key is built once per device, so a new combination of states pays for its build at
// the first draw that uses it. The map keeps the program and callers only borrow it.
GfxFixedProgram* ProgramFor(FixedState* s, const GfxFixedKey& key) {
    auto it = s->programs.find(key);
    if (it != s->programs.end()) return it->second;
    GfxFixedProgram* p = new GfxFixedProgram();
    GfxFixedProgram_Build(p, key);
    s->programs[key] = p;
    return p;
}

// A point moved by row-vector matrix m (w = 1), and a direction (no translation), normalised.
void PointMove(const Mat4& m, const Vec3& v, float out[3]) {
    // The vector is a row, so the translation sits in the fourth row: with m[3] = (5, 0, 0) the
    // point (1, 2, 3) moves to (6, 2, 3).
    for (int c = 0; c < 3; ++c) out[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + m.m[3][c];
}
void DirectionMove(const Mat4& m, const Vec3& v, float out[3]) {
    for (int c = 0; c < 3; ++c) out[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c];
    float len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    // A zero vector has no direction and stays zero instead of being divided by its length.
    for (int c = 0; c < 3; ++c) out[c] = len > 0 ? out[c] / len : 0.0f;
}

// Sends the state's values that changed since program p last received them (the switches are constants
// in this module's programs; an effect's program reads those it declares).
void UniformsApply(GfxDevice* d, FixedState* s, GfxFixedProgram* p, uint32_t fvf) {
    const uint32_t* rs = s->rs;
    // These helpers pair a value's bytes and size with the GL call that sends it. The program must
    // be the current one, as DrawBegin arranges, because glUniform calls act on that.
    auto m4 = [p](int u, const Mat4& m) {
        // Row-vector matrices uploaded as they are read as their transposes: v * M becomes M^T * v in GLSL.
        GfxFixedProgram_Put(p, u, &m.m[0][0], 64, [&](GLint l) { glUniformMatrix4fv(l, 1, GL_FALSE, &m.m[0][0]); });
    };
    // n counts array elements, so three lights' colours are 48 bytes. The data must lie without
    // gaps, four floats to an element.
    auto v4 = [p](int u, const float* v, int n = 1) {
        GfxFixedProgram_Put(p, u, v, 16 * (size_t)n, [&](GLint l) { glUniform4fv(l, n, v); });
    };
    auto v3 = [p](int u, const float* v, int n = 1) {
        GfxFixedProgram_Put(p, u, v, 12 * (size_t)n, [&](GLint l) { glUniform3fv(l, n, v); });
    };
    auto f1 = [p](int u, float v) { GfxFixedProgram_Put(p, u, &v, 4, [&](GLint l) { glUniform1f(l, v); }); };
    auto i1 = [p](int u, GLint v) { GfxFixedProgram_Put(p, u, &v, 4, [&](GLint l) { glUniform1i(l, v); }); };
    auto i3 = [p](int u, const GLint* v) { GfxFixedProgram_Put(p, u, v, 12, [&](GLint l) { glUniform3iv(l, 1, v); }); };

    Mat4 world, view, proj, worldView;
    Gfx_TransformGet(d, GFX_TS_WORLD, &world);
    Gfx_TransformGet(d, GFX_TS_VIEW, &view);
    Gfx_TransformGet(d, GFX_TS_PROJECTION, &proj);
    m4(GFU_WORLD, world);
    m4(GFU_VIEW, view);
    m4(GFU_PROJ, proj);
    // A negative location means that the program does not declare the combined matrix, so the
    // multiplication is saved.
    if (p->loc[GFU_WORLDVIEW] >= 0) {
        // World comes first, then view, since vectors are rows multiplied from the left.
        Mat4_Multiply(&worldView, &world, &view);
        m4(GFU_WORLDVIEW, worldView);
    }
    GfxViewport vp;
    Gfx_ViewportGet(d, &vp);
    float viewport[4] = {(float)vp.x, (float)vp.y, (float)vp.width, (float)vp.height};
    v4(GFU_VIEWPORT, viewport);
    float c[4];
    Colour(rs[GFX_RS_AMBIENT], c);
    v4(GFU_GLOBALAMBIENT, c);
    const GfxMaterial& m = s->material;
    // Each colour is read as four floats starting at r, so its members must stay next to one
    // another.
    v4(GFU_MATDIFFUSE, &m.diffuse.r);
    v4(GFU_MATAMBIENT, &m.ambient.r);
    v4(GFU_MATSPECULAR, &m.specular.r);
    v4(GFU_MATEMISSIVE, &m.emissive.r);
    f1(GFU_MATPOWER, m.power);
    int n = 0;
    GLint types[8];
    float dif[8][4], spe[8][4], amb[8][4], pos[8][3], dir[8][3], posView[8][3], dirView[8][3], att[8][4], spot[8][4];
    for (int i = 0; i < GFX_MAX_LIGHTS; ++i) {
        // Slots are filled in the same order as KeyMake's lightTypes; n, not i, is the slot
        // number.
        if (!s->lightOn[i]) continue;
        const GfxLight& l = s->lights[i];
        types[n] = l.type;
        std::memcpy(dif[n], &l.diffuse.r, 16);
        std::memcpy(spe[n], &l.specular.r, 16);
        std::memcpy(amb[n], &l.ambient.r, 16);
        std::memcpy(pos[n], &l.position.x, 12);
        std::memcpy(dir[n], &l.direction.x, 12);
        // Lights are given in world space, so the view matrix alone takes them to view space; the
        // world matrix belongs to the object. Both forms are sent.
        PointMove(view, l.position, posView[n]);
        DirectionMove(view, l.direction, dirView[n]);
        // A range of zero or less is taken as no limit, written as a distance no vertex reaches.
        att[n][0] = l.range > 0 ? l.range : 1e30f;
        att[n][1] = l.attenuation0;
        att[n][2] = l.attenuation1;
        att[n][3] = l.attenuation2;
        spot[n][0] = l.falloff;
        // The cone angles are full angles, and the cosine of half is what an angle from the axis
        // is compared with: a theta of 60 degrees, 1.047 radians, gives cos(30 degrees) = 0.866.
        spot[n][1] = std::cos(l.theta * 0.5f);
        spot[n][2] = std::cos(l.phi * 0.5f);
        spot[n][3] = 0;
        ++n;
    }
    i1(GFU_LIGHTCOUNT, n);
    // With no light on, the arrays hold nothing set, so only the count of 0 is sent.
    if (n) {
        GfxFixedProgram_Put(p, GFU_LTYPE, types, 4 * (size_t)n, [&](GLint l) { glUniform1iv(l, n, types); });
        v4(GFU_LDIFFUSE, &dif[0][0], n);
        v4(GFU_LSPECULAR, &spe[0][0], n);
        v4(GFU_LAMBIENT, &amb[0][0], n);
        v3(GFU_LPOS, &pos[0][0], n);
        v3(GFU_LDIR, &dir[0][0], n);
        v3(GFU_LPOSVIEW, &posView[0][0], n);
        v3(GFU_LDIRVIEW, &dirView[0][0], n);
        v4(GFU_LATT, &att[0][0], n);
        v4(GFU_LSPOT, &spot[0][0], n);
    }
    // These flags come from the draw's layout, not from s->fvf, so that a draw through a
    // declaration describes the vertices it really has.
    i1(GFU_PRETRANSFORMED, (fvf & GFX_FVF_POSITION_MASK) == GFX_FVF_XYZRHW ? 1 : 0);
    i1(GFU_HASNORMAL, (fvf & GFX_FVF_NORMAL) ? 1 : 0);
    i1(GFU_HASDIFFUSE, (fvf & GFX_FVF_DIFFUSE) ? 1 : 0);
    i1(GFU_HASSPECULAR, (fvf & GFX_FVF_SPECULAR) ? 1 : 0);
    i1(GFU_LIGHTING, rs[GFX_RS_LIGHTING] ? 1 : 0);
    i1(GFU_NORMALIZE, rs[GFX_RS_NORMALIZENORMALS] ? 1 : 0);
    i1(GFU_SPECULARON, rs[GFX_RS_SPECULARENABLE] ? 1 : 0);
    i1(GFU_COLORVERTEX, rs[GFX_RS_COLORVERTEX] ? 1 : 0);
    i1(GFU_DIFFSRC, (GLint)rs[GFX_RS_DIFFUSEMATERIALSOURCE]);
    i1(GFU_AMBSRC, (GLint)rs[GFX_RS_AMBIENTMATERIALSOURCE]);
    i1(GFU_SPECSRC, (GLint)rs[GFX_RS_SPECULARMATERIALSOURCE]);
    i1(GFU_EMISSRC, (GLint)rs[GFX_RS_EMISSIVEMATERIALSOURCE]);
    i1(GFU_FOGON, rs[GFX_RS_FOGENABLE] ? 1 : 0);
    i1(GFU_FOGVERTEXMODE, (GLint)rs[GFX_RS_FOGVERTEXMODE]);
    i1(GFU_FOGTABLEMODE, (GLint)rs[GFX_RS_FOGTABLEMODE]);
    float fog[3] = {AsFloat(rs[GFX_RS_FOGSTART]), AsFloat(rs[GFX_RS_FOGEND]), AsFloat(rs[GFX_RS_FOGDENSITY])};
    v3(GFU_FOGPARAMS, fog);
    Colour(rs[GFX_RS_FOGCOLOR], c);
    v4(GFU_FOGCOLOR, c);
    Colour(rs[GFX_RS_TEXTUREFACTOR], c);
    v4(GFU_TFACTOR, c);
    i1(GFU_ALPHATEST, rs[GFX_RS_ALPHATESTENABLE] ? 1 : 0);
    i1(GFU_ALPHAFUNC, (GLint)rs[GFX_RS_ALPHAFUNC]);
    // The low byte goes out unscaled: 0x80 is sent as 128.0, not 0.5, so the program has to
    // compare on a 0 to 255 scale.
    f1(GFU_ALPHAREF, (float)(rs[GFX_RS_ALPHAREF] & 0xFF));
    f1(GFU_POINTSIZE, AsFloat(rs[GFX_RS_POINTSIZE]));
    // All stages are bound, used or not, so a texture from an earlier draw does not linger on a
    // unit. The per-stage uniforms are addressed by adding i, which requires their slot numbers to
    // be consecutive.
    for (int i = 0; i < GFX_MAX_STAGES; ++i) {
        const uint32_t* t = s->tss[i];
        GLint cop[3] = {(GLint)t[GFX_TSS_COLOROP], (GLint)t[GFX_TSS_COLORARG1], (GLint)t[GFX_TSS_COLORARG2]};
        GLint aop[3] = {(GLint)t[GFX_TSS_ALPHAOP], (GLint)t[GFX_TSS_ALPHAARG1], (GLint)t[GFX_TSS_ALPHAARG2]};
        i3(GFU_COLOROP0 + i, cop);
        i3(GFU_ALPHAOP0 + i, aop);
        i1(GFU_TEXINDEX0 + i, (GLint)(t[GFX_TSS_TEXCOORDINDEX] & 0xFFFF));
        GfxTexture* tex = s->textures[i];
        // No texture, or one without a GL name, binds 0 and clears the stage's flag.
        unsigned name = tex ? Gfx_TextureName(tex) : 0;
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, name);
        glBindSampler((GLuint)i, s->samplers[i]);
        SamplerApply(s, i);
        i1(GFU_HASTEX0 + i, name ? 1 : 0);
    }
    // Leaves unit 0 active, so that a later bind which names no unit lands there and not on the
    // last stage.
    glActiveTexture(GL_TEXTURE0);
}

// Number of blend values after x, y, z of a position type (0 for plain and pre-transformed positions).
int BlendValues(uint32_t fvf) {
    uint32_t pos = fvf & GFX_FVF_POSITION_MASK;
    // Position types with blend values are two apart: GFX_FVF_XYZB1 gives 1, the type two above it
    // 2, and the one eight above it 5.
    return pos >= GFX_FVF_XYZB1 ? (int)(pos - GFX_FVF_XYZB1) / 2 + 1 : 0;
}

// The format bits that the fixed program's uniforms read, for a draw through a declaration.
uint32_t DeclarationFvf(const GfxVertexDeclRec* decl) {
    // Starts from a plain position, so a declaration never counts as pre-transformed. Texture
    // coordinates and blend weights are left out because no uniform depends on them.
    uint32_t fvf = GFX_FVF_XYZ;
    for (const GfxVertexElement& e : decl->elements) {
        if (e.usage == GFX_DECLUSAGE_NORMAL) fvf |= GFX_FVF_NORMAL;
        if (e.usage == GFX_DECLUSAGE_COLOR) fvf |= e.usageIndex == 0 ? GFX_FVF_DIFFUSE : GFX_FVF_SPECULAR;
    }
    return fvf;
}

void AttributesReset() {
    // One vertex array object serves all layouts, so arrays enabled by the last draw must be
    // switched off, or they would still read at its offsets and stride.
    for (GLuint i = 0; i < GFX_ATTRIB_COUNT; ++i) glDisableVertexAttribArray(i);
    // A disabled array supplies this constant to every vertex: missing texture coordinates read as
    // 0, 0.
    glVertexAttrib2f(4, 0, 0);
    glVertexAttrib2f(5, 0, 0);
    glVertexAttrib4f(GFX_ATTRIB_BLEND, 1, 0, 0, 0);   // unfed: the first matrix takes the whole vertex
    glVertexAttrib4f(GFX_ATTRIB_TANGENT, 1, 0, 0, 0);
    glVertexAttrib4f(GFX_ATTRIB_BLENDINDICES, 0, 0, 0, 0);
}

// Points the attribute arrays at vertex data laid out by a declaration in the bound array buffer.
void DeclarationBind(const GfxVertexDeclRec* decl, int stride, size_t base) {
    // Clears first, so attributes that the declaration does not mention take their constants.
    AttributesReset();
    for (const GfxVertexElement& e : decl->elements) {
        GLint loc = -1;
        switch (e.usage) {
        case GFX_DECLUSAGE_POSITION: loc = 0; break;
        case GFX_DECLUSAGE_NORMAL: loc = 1; break;
        // Colour 0 is diffuse and any other specular, the same split that DeclarationFvf makes for
        // the flags.
        case GFX_DECLUSAGE_COLOR: loc = e.usageIndex == 0 ? 2 : 3; break;
        case GFX_DECLUSAGE_TEXCOORD: loc = e.usageIndex == 0 ? 4 : 5; break;
        case GFX_DECLUSAGE_BLENDWEIGHT: loc = GFX_ATTRIB_BLEND; break;
        case GFX_DECLUSAGE_TANGENT: loc = GFX_ATTRIB_TANGENT; break;
        case GFX_DECLUSAGE_BLENDINDICES: loc = GFX_ATTRIB_BLENDINDICES; break;
        default: continue;
        }
        // With an array buffer bound, GL takes this pointer as a byte offset into it: where the
        // vertices start plus the element's place within one.
        const void* at = (const void*)(base + (size_t)e.offset);
        glEnableVertexAttribArray((GLuint)loc);
        // The float types are numbered in a row, so the difference gives the component count:
        // FLOAT1 gives 1, FLOAT3 gives 3. Packed colours lie in memory as blue, green, red, alpha,
        // which GL_BGRA puts in order while scaling to 0..1. Remaining types are four bytes passed
        // as whole numbers, not scaled.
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
    // The format fixes the order of the fields, so off moves past each one present: position,
    // blend values, normal, point size, diffuse, specular, texture coordinates. Gfx_FvfStride adds
    // up the same sizes, and a change to one must be made in both.
    size_t off = base;
    uint32_t pos = fvf & GFX_FVF_POSITION_MASK;
    if (pos == GFX_FVF_XYZRHW) {
        glEnableVertexAttribArray(0);
        // Pre-transformed positions carry a fourth float, hence 16 bytes and not 12.
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, (const void*)off);
        off += 16;
    } else {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (const void*)off);
        off += 12;
        // Blend values: the weights go to aBlend; with byte indices the last value is aBlendIndices.
        int betas = BlendValues(fvf);
        // With four blend values and byte indices, three are weights at off and the fourth, at off
        // + 12, holds the four index bytes.
        int weights = (fvf & GFX_FVF_LASTBETA_UBYTE4) ? betas - 1 : betas;
        if (weights > 0) {
            glEnableVertexAttribArray(GFX_ATTRIB_BLEND);
            // An attribute has at most four components, so a fifth weight is not passed on.
            glVertexAttribPointer(GFX_ATTRIB_BLEND, std::min(weights, 4), GL_FLOAT, GL_FALSE, stride, (const void*)off);
        }
        if ((fvf & GFX_FVF_LASTBETA_UBYTE4) && betas > 0) {
            glEnableVertexAttribArray(GFX_ATTRIB_BLENDINDICES);
            glVertexAttribPointer(GFX_ATTRIB_BLENDINDICES, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                                  (const void*)(off + 4 * (size_t)weights));
        }
        // Moves past all the blend values, including any that were not bound, so that the normal
        // is found in the right place.
        off += 4 * (size_t)betas;
    }
    if (fvf & GFX_FVF_NORMAL) {
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (const void*)off);
        off += 12;
    }
    // A point size in the vertex is only stepped over; no attribute takes it, and the size comes
    // from the render state.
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
    // Only the first two sets have attributes. Further ones can be ignored without moving off,
    // since nothing follows them.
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
// The format must describe the same layout that LayoutBind binds, so both let a declaration win
// over the format.
uint32_t LayoutFvf(const FixedState* s) { return s->decl ? DeclarationFvf(s->decl) : s->fvf; }

// Ten triangles need 30 vertices as a list but 12 as a strip or fan. An unknown type gives 0,
// which the draw functions refuse before they touch GL.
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
    // Unknown types have been refused through VertexCount by now, so this is reached for triangle
    // lists only.
    default: return GL_TRIANGLES;
    }
}

// Everything a draw needs except the vertex data.
FixedState* DrawBegin(GfxDevice* d, uint32_t fvf, int type) {
    // The order below matters. The program has to be current before uniforms are sent, and the
    // vertex array object is bound last so that the caller's attribute pointers and index buffer
    // are recorded in it.
    FixedState* s = State(d);
    GlObjectsMake(s);
    GlStateApply(d, s);
    // An override skips the key altogether, so fixed-function switches reach its program only as
    // uniforms.
    GfxFixedProgram* p = s->overrideProgram ? s->overrideProgram : ProgramFor(s, KeyMake(s, fvf, type));
    glUseProgram(p->id);
    UniformsApply(d, s, p, fvf);
    // Runs after the shared uniforms and textures are in place, so whatever the effect sets itself
    // wins for this draw.
    if (s->overrideProgram && s->overrideBind) s->overrideBind(s->overrideContext);
    glBindVertexArray(s->vao);
    return s;
}

// Primitives sent since the driver was last told to start on them. A software rasteriser begins a batch
// only when it is flushed, and a scene of hundreds of thousands of triangles binned at once costs more
// to prepare than the same triangles handed over in a few batches, which it draws while the next ones
// are prepared. The order of the drawing stays the same, so the pixels do too.
constexpr int kFlushPrimitives = 32768;
int g_unflushed = 0;

void DrawEnd(int primitives) {
    // Index buffer bindings are stored in the bound vertex array object; unbinding it keeps later
    // GL code from altering it.
    glBindVertexArray(0);
    glUseProgram(0);
    g_unflushed += primitives;
    // Counts across draws and devices: three draws of 12000 give 12000, 24000 and then 36000, so
    // the third one flushes and counting starts again at 0.
    if (g_unflushed >= kFlushPrimitives) {
        glFlush();
        g_unflushed = 0;
    }
}

// Copies `bytes` into the stream buffer (bound to `target` on return) and gives their offset. Earlier
// parts may still be read by draws in flight, so the copy never waits for them; a full buffer is given
// fresh storage (the driver keeps the old one until its draws are done).
size_t StreamWrite(StreamBuffer* b, GLenum target, const void* data, size_t bytes) {
    if (!b->name) glGenBuffers(1, &b->name);
    glBindBuffer(target, b->name);
    // Rounds up to a multiple of 64, so every write starts aligned for the data types used: 100
    // becomes 128, while 128 stays.
    size_t at = (b->offset + 63) & ~(size_t)63;
    if (bytes > b->capacity) {
        // Starts at 4 MiB and doubles until the data fits, so 5 MiB gets 8. Doubling keeps
        // reallocations rare as draws grow.
        size_t capacity = 4u << 20;
        while (capacity < bytes) capacity *= 2;
        b->capacity = capacity;
        glBufferData(target, (GLsizeiptr)capacity, nullptr, GL_STREAM_DRAW);
        at = 0;
    } else if (at + bytes > b->capacity) {
        glBufferData(target, (GLsizeiptr)b->capacity, nullptr, GL_STREAM_DRAW);
        at = 0;
    }
    // Unsynchronised mapping skips GL's protection of data in use. It is valid because the range
    // lies beyond all earlier writes to this storage; writing below offset would change vertices
    // that pending draws have yet to read.
    void* out = glMapBufferRange(target, (GLintptr)at, (GLsizeiptr)bytes,
                                 GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (out) {
        std::memcpy(out, data, bytes);
        glUnmapBuffer(target);
    } else {
        // Mapping can fail; this slower path gives the same contents at the same offset.
        glBufferSubData(target, (GLintptr)at, (GLsizeiptr)bytes, data);
    }
    b->offset = at + bytes;
    return at;
}

// Brings GL's copy up to date and returns its name. The buffer is left bound only if it was
// uploaded, so callers bind the result themselves. An index buffer's upload also changes the bound
// vertex array object, which during a draw is this module's own.
GLuint BufferName(GfxBufferRec* b) {
    if (!b->name) glGenBuffers(1, &b->name);
    if (b->dirty) {
        GLenum target = b->index ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
        glBindBuffer(target, b->name);
        // The entire buffer is uploaded, however small the locked part was.
        glBufferData(target, (GLsizeiptr)b->data.size(), b->data.data(), GL_STATIC_DRAW);
        b->dirty = false;
    }
    return b->name;
}

// Guards both the list of dead names and the set of live buffers below.
std::mutex g_deadMutex;
// Outlive every other global: buffers are released from destructors at exit.
std::vector<GLuint>& g_deadBuffers = *new std::vector<GLuint>();
std::set<GfxBufferRec*>& g_buffers = *new std::set<GfxBufferRec*>();   // every live buffer, so a device's end can forget their GL names
}  // namespace

void GfxFixed_ProgramOverrideSet(GfxDevice* d, GfxFixedProgram* program, void (*bind)(void*), void* context) {
    if (!d) return;
    FixedState* s = State(d);
    // A program without a GL name counts as none, so draws fall back to the fixed-function
    // programs. The pointer is borrowed, so the caller clears the override before the program goes
    // away.
    s->overrideProgram = program && program->id ? program : nullptr;
    s->overrideBind = bind;
    s->overrideContext = context;
}

// ---- states ----
void Gfx_RenderStateSet(GfxDevice* d, int state, uint32_t value) {
    if (!d || state < 0 || state >= GFX_RS_COUNT) return;
    // Nothing reaches GL until the next draw, so setting a state many times between draws costs
    // only this store. The setters here ignore a null device or an index out of range, and the
    // getters answer 0 or null.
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
    // The new reference is taken before the old one is given up; with the same texture set twice,
    // the reverse order could destroy it in between.
    if (texture) Gfx_TextureAddRef(texture);
    if (s->textures[stage]) Gfx_TextureRelease(s->textures[stage]);
    s->textures[stage] = texture;
}
GfxTexture* Gfx_TextureGet(GfxDevice* d, int stage) {
    if (!d || stage < 0 || stage >= GFX_MAX_STAGES) return nullptr;
    // No reference is added, so the pointer holds only as long as the stage or somebody else keeps
    // the texture.
    return State(d)->textures[stage];
}
void Gfx_LightSet(GfxDevice* d, int index, const GfxLight* light) {
    if (!d || !light || index < 0 || index >= GFX_MAX_LIGHTS) return;
    // Values are copied, and an unlit light may be set in advance; it counts only once
    // Gfx_LightEnable turns it on.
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
    // The latest layout wins: choosing a format ends the declaration. The other way round the
    // format is kept, so Gfx_FvfGet still returns it while a declaration is in use.
    State(d)->decl = nullptr;
}

int Gfx_VertexDeclarationCreate(GfxDevice*, const GfxVertexElement* elements, int count, GfxVertexDeclaration** out) {
    if (!out) return GFX_ERR_INVALIDCALL;
    *out = nullptr;
    // Between 1 and 16 elements are accepted, and the result was set to null above, so a refused
    // call leaves no stale pointer with the caller.
    if (!elements || count <= 0 || count > 16) return GFX_ERR_INVALIDCALL;
    for (int i = 0; i < count; ++i) {
        const GfxVertexElement& e = elements[i];
        // Only what DeclarationBind can feed is let through. Checking here once means that a draw
        // never meets a usage or type without an attribute for it.
        bool usageOk = e.usage == GFX_DECLUSAGE_POSITION || e.usage == GFX_DECLUSAGE_BLENDWEIGHT ||
                       e.usage == GFX_DECLUSAGE_BLENDINDICES || e.usage == GFX_DECLUSAGE_NORMAL ||
                       e.usage == GFX_DECLUSAGE_TEXCOORD || e.usage == GFX_DECLUSAGE_TANGENT ||
                       e.usage == GFX_DECLUSAGE_COLOR;
        if (e.offset < 0 || e.type < GFX_DECLTYPE_FLOAT1 || e.type > GFX_DECLTYPE_UBYTE4 || !usageOk ||
            e.usageIndex < 0 || e.usageIndex > 1)
            return GFX_ERR_INVALIDCALL;
    }
    GfxVertexDeclRec* decl = new GfxVertexDeclRec;
    // Copied, so the caller's array may go once this returns.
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
    // Borrowed, not counted; Gfx_VertexDeclarationRelease takes it out of every device that still
    // has it.
    if (d) State(d)->decl = decl;
}
GfxVertexDeclaration* Gfx_VertexDeclarationGet(GfxDevice* d) { return d ? State(d)->decl : nullptr; }
uint32_t Gfx_FvfGet(GfxDevice* d) { return d ? State(d)->fvf : 0; }

int Gfx_FvfStride(uint32_t fvf) {
    // Adds up the field sizes that AttributesBind steps over: plain position, normal, diffuse and
    // one texture set make 12 + 12 + 4 + 8 = 36 bytes.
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
    FixedState* s = DrawBegin(d, LayoutFvf(State(d)), type);
    // The vertices are copied into the stream, so the caller may reuse its memory on return. This
    // also leaves that buffer bound, which the layout call after it relies on.
    size_t at = StreamWrite(&s->vertexStream, GL_ARRAY_BUFFER, vertices, (size_t)count * (size_t)stride);
    // The write offset becomes the base of the attributes, so the draw itself starts at vertex 0.
    LayoutBind(s, stride, at);
    glDrawArrays(ModeGl(type), 0, count);
    DrawEnd(primitiveCount);
    return GFX_OK;
}

int Gfx_DrawIndexedPrimitiveUP(GfxDevice* d, int type, int minIndex, int vertexCount, int primitiveCount,
                               const void* indices, int indexFormat, const void* vertices, int stride) {
    int count = VertexCount(type, primitiveCount);
    if (!d || !vertices || !indices || count <= 0 || stride <= 0 || vertexCount <= 0) return GFX_ERR_INVALIDCALL;
    FixedState* s = DrawBegin(d, LayoutFvf(State(d)), type);
    int isize = indexFormat == GFX_FMT_INDEX32 ? 4 : 2;
    // Copies from vertex 0, not from minIndex, so that the indices work unchanged: minIndex 10, 20
    // vertices and a stride of 32 copy 960 bytes.
    size_t vat = StreamWrite(&s->vertexStream, GL_ARRAY_BUFFER, vertices, (size_t)(minIndex + vertexCount) * (size_t)stride);
    // Goes to a different GL target, so the vertex stream stays bound for LayoutBind. It has to
    // come after DrawBegin, because the vertex array object records the index binding.
    size_t iat = StreamWrite(&s->indexStream, GL_ELEMENT_ARRAY_BUFFER, indices, (size_t)count * (size_t)isize);
    LayoutBind(s, stride, vat);
    glDrawElements(ModeGl(type), count, isize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, (const void*)iat);
    DrawEnd(primitiveCount);
    return GFX_OK;
}

// ---- buffers ----
int Gfx_VertexBufferCreate(GfxDevice*, int bytes, int, uint32_t fvf, int, GfxVertexBuffer** out) {
    if (!out || bytes <= 0) return GFX_ERR_INVALIDCALL;
    GfxBufferRec* b = new GfxBufferRec();
    b->fvf = fvf;
    // Contents start as zeros, and no GL call is made: the name and the upload wait for the first
    // draw, so a buffer can be created without a context.
    b->data.assign((size_t)bytes, 0);
    {
        std::lock_guard<std::mutex> lock(g_deadMutex);
        // Registered so that GfxFixed_DeviceRelease can find it and make it upload again.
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
    // The sum is taken as size_t, so two large ints cannot overflow. In a buffer of 100 bytes,
    // offset 60 with 40 bytes fits and 41 is refused.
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
        // The GL name is queued, not deleted, since no context may be current here;
        // GfxFixed_DeadFlush deletes it later.
        if (b->name) g_deadBuffers.push_back(b->name);
    }
    // Devices hold bare pointers to buffers, so each one that still has this buffer must forget it
    // before the memory goes.
    for (auto& st : g_states) {
        if (st.second->stream == b) st.second->stream = nullptr;
        if (st.second->indices == b) st.second->indices = nullptr;
    }
    delete b;
}

int Gfx_BufferSize(GfxVertexBuffer* b) { return b ? (int)b->data.size() : 0; }

void Gfx_StreamSourceSet(GfxDevice* d, int stream, GfxVertexBuffer* b, int offset, int stride) {
    // There is a single vertex stream; calls for any other number are ignored.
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
    // The whole range must lie in the buffer: start 4, 6 vertices and a stride of 32 need 320
    // bytes after the stream offset. Checking before DrawBegin means that a refused draw changes
    // no GL state.
    if (!vb || count <= 0 || s->streamStride <= 0 || startVertex < 0 ||
        (size_t)s->streamOffset + (size_t)(startVertex + count) * s->streamStride > vb->data.size())
        return GFX_ERR_INVALIDCALL;
    DrawBegin(d, LayoutFvf(s), type);
    // Bound again by name, because BufferName binds only when it uploads.
    glBindBuffer(GL_ARRAY_BUFFER, BufferName(vb));
    // Only the stream offset goes into the base; startVertex is left to glDrawArrays, and adding
    // it here as well would count it twice.
    LayoutBind(s, s->streamStride, (size_t)s->streamOffset);
    glDrawArrays(ModeGl(type), startVertex, count);
    DrawEnd(primitiveCount);
    return GFX_OK;
}

int Gfx_DrawIndexedPrimitive(GfxDevice* d, int type, int baseVertex, int, int vertexCount, int startIndex,
                             int primitiveCount) {
    if (!d) return GFX_ERR_INVALIDCALL;
    FixedState* s = State(d);
    int count = VertexCount(type, primitiveCount);
    GfxBufferRec* vb = s->stream;
    GfxBufferRec* ib = s->indices;
    // Any format but the 32-bit one is read as 16-bit indices.
    int isize = (ib && ib->format == GFX_FMT_INDEX32) ? 4 : 2;
    if (!vb || !ib || count <= 0 || vertexCount <= 0 || startIndex < 0 || s->streamStride <= 0 ||
        (size_t)(startIndex + count) * isize > ib->data.size())
        return GFX_ERR_INVALIDCALL;
    DrawBegin(d, LayoutFvf(s), type);
    glBindBuffer(GL_ARRAY_BUFFER, BufferName(vb));
    LayoutBind(s, s->streamStride, (size_t)s->streamOffset);
    // Done while the vertex array object from DrawBegin is bound, since that is where the draw
    // looks for its indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, BufferName(ib));
    // GL adds baseVertex to every index it reads. The start is a byte offset: startIndex 6 with
    // 16-bit indices begins at byte 12.
    glDrawElementsBaseVertex(ModeGl(type), count, isize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             (const void*)((size_t)startIndex * isize), baseVertex);
    DrawEnd(primitiveCount);
    return GFX_OK;
}

// Deletes the names queued by Gfx_BufferRelease, so it must run with the context that made them
// current.
void GfxFixed_DeadFlush() {
    std::lock_guard<std::mutex> lock(g_deadMutex);
    if (!g_deadBuffers.empty()) glDeleteBuffers((GLsizei)g_deadBuffers.size(), g_deadBuffers.data());
    g_deadBuffers.clear();
}

void GfxFixed_DeviceReset(GfxDevice* d) {
    auto it = g_states.find(d);
    if (it == g_states.end()) return;
    FixedState* s = it->second;
    // Gives back the stages' references before Defaults, which knows nothing of them. Programs,
    // samplers and stream buffers stay, so nothing has to be rebuilt after a reset.
    for (GfxTexture*& t : s->textures) {
        if (t) Gfx_TextureRelease(t);
        t = nullptr;
    }
    Defaults(s);
}

void GfxFixed_DeviceRelease(GfxDevice* d) {
    // Comes first, while the context still exists and the queued names still mean something in it.
    GfxFixed_DeadFlush();
    {
        // The GL buffers go with the context; buffers that live on upload again into the next one.
        std::lock_guard<std::mutex> lock(g_deadMutex);
        for (GfxBufferRec* b : g_buffers) {
            // Forgotten without a delete call. Were the old number kept, BufferName would bind it
            // in the next context, where it could be no buffer or somebody else's.
            b->name = 0;
            b->dirty = true;
        }
    }
    auto it = g_states.find(d);
    if (it == g_states.end()) return;
    FixedState* s = it->second;
    for (auto& [key, p] : s->programs) {
        if (p->id) glDeleteProgram(p->id);
        delete p;
    }
    s->programs.clear();
    // The streams and samplers are made only after the vertex array object, so without one there
    // is nothing of them to delete.
    if (s->vao) {
        glDeleteVertexArrays(1, &s->vao);
        if (s->vertexStream.name) glDeleteBuffers(1, &s->vertexStream.name);
        if (s->indexStream.name) glDeleteBuffers(1, &s->indexStream.name);
        glDeleteSamplers(GFX_MAX_STAGES, s->samplers);
    }
    for (GfxTexture*& t : s->textures) {
        if (t) Gfx_TextureRelease(t);
        t = nullptr;
    }
    delete s;
    // If the device is named again, State starts over with defaults.
    g_states.erase(it);
}
