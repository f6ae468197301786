// The fixed-function device's programs (see fixed_program.h): the transform, lighting, fog, the two
// texture stages and the alpha test the way the fixed pipeline defines them, with the state's switches
// written in as constants ahead of the source.
#include "platform/gfx/fixed_program.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <string>

#include "platform/gfx/gl_program.h"

namespace {

// Indexed by GfxFixedUniform, so the order here must match that enum entry for entry: a swapped
// pair would send one value to another's uniform without any error, and a missing name would leave
// a null pointer at the end. Names a program does not declare as uniforms, such as uWorld or the
// switches in the specialised programs, get location -1, and GfxFixedProgram_Put skips them.
const char* const kNames[GFU_COUNT] = {
    "uWorld", "uView", "uProj", "uWorldView", "uViewport",
    "uGlobalAmbient", "uMatDiffuse", "uMatAmbient", "uMatSpecular", "uMatEmissive", "uMatPower",
    "uLDiffuse", "uLSpecular", "uLAmbient", "uLPos", "uLDir", "uLPosView", "uLDirView", "uLAtt", "uLSpot",
    "uFogParams", "uFogColor", "uTFactor", "uAlphaRef", "uPointSize",
    "uPretransformed", "uHasNormal", "uHasDiffuse", "uHasSpecular", "uLighting", "uNormalize",
    "uSpecularOn", "uColorVertex", "uDiffSrc", "uAmbSrc", "uSpecSrc", "uEmisSrc", "uLightCount", "uLType",
    "uFogOn", "uFogVertexMode", "uFogTableMode", "uAlphaTest", "uAlphaFunc",
    "uColorOp0", "uColorOp1", "uAlphaOp0", "uAlphaOp1", "uHasTex0", "uHasTex1", "uTexIndex0", "uTexIndex1",
};

// Lights come in view space: directions normalised, positions moved by the view once per draw, not per
// vertex. Light arrays hold the enabled lights in order.
const char* kVertex = R"(
uniform mat4 uWorldView, uProj;
uniform vec4 uViewport;
uniform vec4 uGlobalAmbient;
uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform vec4 uLDiffuse[8], uLSpecular[8], uLAmbient[8];
uniform vec3 uLPosView[8], uLDirView[8];
uniform vec4 uLAtt[8];      // range, a0, a1, a2
uniform vec4 uLSpot[8];     // falloff, cos(theta/2), cos(phi/2), unused
uniform vec3 uFogParams;    // start, end, density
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
        vec4 view = uWorldView * vec4(aPos.xyz, 1.0);
        viewPos = view.xyz;
        vec4 clip = uProj * view;
        // Clip depth 0..w becomes -w..w; rows run top first in our framebuffers, so y turns over.
        gl_Position = vec4(clip.x, -clip.y, clip.z * 2.0 - clip.w, clip.w);
        vDepth = view.z;
    }
    vec4 outDiffuse = diffuseIn;
    vec4 outSpecular = specularIn;
    if (uLighting && !uPretransformed) {
        vec3 n = uHasNormal ? mat3(uWorldView) * aNormal : vec3(0.0);
        if (uNormalize && dot(n, n) > 0.0) n = normalize(n);
        vec4 md = Source(uDiffSrc, uMatDiffuse);
        vec4 ma = Source(uAmbSrc, uMatAmbient);
        vec4 ms = Source(uSpecSrc, uMatSpecular);
        vec4 me = Source(uEmisSrc, uMatEmissive);
        vec3 amb = vec3(0.0), dif = vec3(0.0), spe = vec3(0.0);
        vec3 toEye = uSpecularOn ? normalize(-viewPos) : vec3(0.0);
        for (int i = 0; i < uLightCount; ++i) {
            vec3 l;
            float att = 1.0;
            if (uLType[i] == 3) {
                l = -uLDirView[i];
            } else {
                vec3 d = uLPosView[i] - viewPos;
                float dist = length(d);
                if (dist > uLAtt[i].x) continue;
                l = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);
                float den = uLAtt[i].y + uLAtt[i].z * dist + uLAtt[i].w * dist * dist;
                att = den > 0.0 ? 1.0 / den : 1.0;
                if (uLType[i] == 2) {
                    float rho = dot(-l, uLDirView[i]);
                    if (rho <= uLSpot[i].z) att = 0.0;
                    else if (rho < uLSpot[i].y)
                        att *= pow(clamp((rho - uLSpot[i].z) / (uLSpot[i].y - uLSpot[i].z), 0.0, 1.0), uLSpot[i].x);
                }
            }
            amb += att * uLAmbient[i].rgb;
            float nl = max(dot(n, l), 0.0);
            dif += att * nl * uLDiffuse[i].rgb;
            if (uSpecularOn && nl > 0.0) {
                vec3 h = normalize(toEye + l);
                spe += att * pow(max(dot(n, h), 0.0), uMatPower) * uLSpecular[i].rgb;
            }
        }
        outDiffuse = vec4(clamp(me.rgb + ma.rgb * (uGlobalAmbient.rgb + amb) + md.rgb * dif, 0.0, 1.0), md.a);
        outSpecular = vec4(clamp(ms.rgb * spe, 0.0, 1.0), ms.a);
    }
    vDiffuse = outDiffuse;
    vSpecular = outSpecular;
    vTex0 = uTexIndex0 == 1 ? aTex1 : aTex0;
    vTex1 = uTexIndex1 == 1 ? aTex1 : aTex0;
    float f = 1.0;
    if (uFogOn && uFogVertexMode != 0) {
        float z = abs(vDepth);
        if (uFogVertexMode == 3) f = (uFogParams.y - z) / max(uFogParams.y - uFogParams.x, 1e-6);
        else if (uFogVertexMode == 1) f = exp(-uFogParams.z * z);
        else f = exp(-(uFogParams.z * z) * (uFogParams.z * z));
    }
    vFog = clamp(f, 0.0, 1.0);
#ifdef POINTS
    gl_PointSize = uPointSize;
#endif
}
)";

// Order matters: stages, specular add, alpha test, then fog, which leaves alpha alone. A colour
// operation of 1 in stage 0 also ends stage 1. A stage without a texture reads opaque white, so
// modulating by it changes nothing. In Arg the low four bits choose the source, then 16 inverts,
// then 32 spreads alpha: 18 gives 1 - texture. For the alpha test 0.5 becomes floor(128.0) = 128,
// so uAlphaRef must be given in 0..255. The fog factor is the share of scene colour kept: with
// start 10, end 20 and depth 15 it is 0.5. Table fog replaces the vertex factor.
const char* kFragment = R"(
uniform sampler2D uTex0, uTex1;
uniform vec4 uTFactor;
uniform float uAlphaRef;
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

// Swaps every occurrence of `key` in a copy of the source, which leaves the shared shader text
// untouched for the next build.
std::string Replace(std::string s, const char* key, const std::string& with) {
    // The search starts again from the beginning after each swap, so `with` must not contain `key`
    // and `key` must not be empty, or the loop would not end. "flat" and "" meet this for both
    // OUTQ and INQ.
    size_t pos;
    while ((pos = s.find(key)) != std::string::npos) s.replace(pos, std::strlen(key), with);
    return s;
}

// The switches of `k` as GLSL constants.
std::string Constants(const GfxFixedKey& k, bool vertex) {
    // Must hold the whole text: snprintf returns the length it wanted, not the length it wrote,
    // and that length is used below to read from `b`. The fields are bytes, at most three digits
    // each, so the present format fits well within it; enlarge the buffer if many switches are
    // added.
    char b[2048];
    // GLSL does not convert an integer to bool, so the switches have to be written as true or
    // false.
    auto B = [](int v) { return v ? "true" : "false"; };
    // The arguments must follow the placeholders one by one. Both shaders receive the same block,
    // whichever constants they read. uLType always lists eight entries because its size is fixed,
    // though the light loop stops at uLightCount. A stage's three numbers are operation, first and
    // second argument: {4, 2, 0} becomes ivec3(4, 2, 0), texture times diffuse.
    int n = std::snprintf(
        b, sizeof b,
        "const bool uPretransformed = %s, uHasNormal = %s, uHasDiffuse = %s, uHasSpecular = %s;\n"
        "const bool uLighting = %s, uNormalize = %s, uSpecularOn = %s, uColorVertex = %s;\n"
        "const int uDiffSrc = %d, uAmbSrc = %d, uSpecSrc = %d, uEmisSrc = %d, uLightCount = %d;\n"
        "const int uLType[8] = int[8](%d, %d, %d, %d, %d, %d, %d, %d);\n"
        "const bool uFogOn = %s;\nconst int uFogVertexMode = %d, uFogTableMode = %d;\n"
        "const int uTexIndex0 = %d, uTexIndex1 = %d;\nconst bool uHasTex0 = %s, uHasTex1 = %s;\n"
        "const ivec3 uColorOp0 = ivec3(%d, %d, %d), uColorOp1 = ivec3(%d, %d, %d);\n"
        "const ivec3 uAlphaOp0 = ivec3(%d, %d, %d), uAlphaOp1 = ivec3(%d, %d, %d);\n"
        "const bool uAlphaTest = %s;\nconst int uAlphaFunc = %d;\n",
        B(k.pretransformed), B(k.hasNormal), B(k.hasDiffuse), B(k.hasSpecular), B(k.lighting), B(k.normalize),
        B(k.specularOn), B(k.colorVertex), k.diffSrc, k.ambSrc, k.specSrc, k.emisSrc, k.lightCount,
        k.lightTypes[0], k.lightTypes[1], k.lightTypes[2], k.lightTypes[3], k.lightTypes[4], k.lightTypes[5],
        k.lightTypes[6], k.lightTypes[7], B(k.fogOn), k.fogVertexMode, k.fogTableMode, k.texIndex[0], k.texIndex[1],
        B(k.hasTex[0]), B(k.hasTex[1]), k.colorOp[0][0], k.colorOp[0][1], k.colorOp[0][2], k.colorOp[1][0],
        k.colorOp[1][1], k.colorOp[1][2], k.alphaOp[0][0], k.alphaOp[0][1], k.alphaOp[0][2], k.alphaOp[1][0],
        k.alphaOp[1][1], k.alphaOp[1][2], B(k.alphaTest), k.alphaFunc);
    // A negative result means formatting failed, and yields an empty block instead of a huge
    // length.
    std::string s(b, (size_t)(n > 0 ? n : 0));
    // Only the vertex source tests POINTS, to write gl_PointSize when points are drawn.
    if (vertex && k.points) s = "#define POINTS 1\n" + s;
    return s;
}

}  // namespace

// Puts the version line, the constants and the shared source together for each shader, links them,
// and looks up the slots. Needs the device's context current, and on success leaves the new
// program in use, so a caller must not count on the earlier one still being bound. Any id already
// in `p` is overwritten without being deleted.
void GfxFixedProgram_Build(GfxFixedProgram* p, const GfxFixedKey& key) {
    // Flat shading takes both colours from one vertex of the primitive instead of interpolating
    // them. The qualifier goes into both shaders because the outputs and inputs must agree;
    // texture coordinates, fog and depth are still interpolated.
    std::string q = key.flat ? "flat" : "";
    // GLSL wants #version before everything else, hence ahead of the constants and the POINTS
    // define.
    std::string head = "#version 330 core\n";
    std::string vs = head + Constants(key, true) + Replace(kVertex, "OUTQ", q);
    std::string fs = head + Constants(key, false) + Replace(kFragment, "INQ", q);
    // Listed in the order of the attribute locations given in fixed.h: position 0, normal 1,
    // colours 2 and 3, texture coordinates 4 and 5. The shader here reads no blend or tangent
    // attributes, so the list ends at six.
    const char* names[] = {"aPos", "aNormal", "aDiffuse", "aSpecular", "aTex0", "aTex1"};
    GLuint id = GlProgram_Build(key.flat ? "fixed-function (flat)" : "fixed-function", vs.c_str(), fs.c_str(), names, 6);
    // Done before the failure check, so that a refused program still leaves `p` defined: id 0 and
    // every location -1, which turns later uploads into no-ops.
    GfxFixedProgram_Locate(p, id, true);
    if (!id) return;
    // glUniform1i writes to the program in use, so it has to be bound first.
    glUseProgram(id);
    // The samplers are not among the slots, so their units are set once here and stay with the
    // program: stage 0 reads unit 0, stage 1 unit 1. If a sampler was optimised away its location
    // is -1, which GL ignores.
    glUniform1i(glGetUniformLocation(id, "uTex0"), 0);
    glUniform1i(glGetUniformLocation(id, "uTex1"), 1);
}

// Has to run before the first GfxFixedProgram_Put, since `loc` and `valid` have no initial values.
// Pass `cached` as false when other code may set the same uniforms by name, because the remembered
// values could then differ from what the program holds.
void GfxFixedProgram_Locate(GfxFixedProgram* p, unsigned id, bool cached) {
    p->id = id;
    p->cached = cached;
    // Id 0 is not a program GL can be asked about, so it gets -1 directly. For an array such as
    // uLDiffuse the plain name gives the location of its first element.
    for (int u = 0; u < GFU_COUNT; ++u) p->loc[u] = id ? glGetUniformLocation(id, kNames[u]) : -1;
    // Remembered values belong to the program previously held in `p`; kept, they could suppress
    // uploads the new one needs.
    GfxFixedProgram_Forget(p);
}

// Clears only the flags, as the stored bytes are not compared while a slot is invalid. For
// example, if 128 was sent for uAlphaRef and other code then wrote 64, sending 128 again would be
// skipped without this call and the program would keep 64.
void GfxFixedProgram_Forget(GfxFixedProgram* p) {
    for (bool& v : p->valid) v = false;
}
