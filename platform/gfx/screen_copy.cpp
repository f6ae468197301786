// Screen copies as quads of our own program (see screen_copy.h). Leans on gl_program for the programs
// and gl_state for putting back what a copy changes.
#include "platform/gfx/screen_copy.h"

#include <SDL.h>

#include <string>

#include "platform/gfx/gl_program.h"
#include "platform/gfx/gl_state.h"

namespace {

// The destination rectangle's corners by gl_VertexID (a strip of four); the source coordinates are
// interpolated without perspective so a pixel centre lands on the source point a blit would take.
const char* kVertex = R"(#version 330 core
uniform vec4 uDst;
uniform vec2 uDstSize;
uniform vec4 uSrc;
uniform vec2 uSrcScale;   // 1 / the source's size for the copies; 1 for the resolve (texel units)
out vec2 vSrc;
void main() {
    bool right = (gl_VertexID & 1) != 0, top = (gl_VertexID & 2) != 0;
    vec2 d = vec2(right ? uDst.z : uDst.x, top ? uDst.w : uDst.y);
    vSrc = vec2(right ? uSrc.z : uSrc.x, top ? uSrc.w : uSrc.y) * uSrcScale;
    gl_Position = vec4(d / uDstSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One plain texture read: the software driver draws a quad of such a program on its fast path for
// copies. The sampler's filter makes it the nearest texel or the filtered one.
const char* kCopy = R"(#version 330 core
uniform sampler2D uTex;
in vec2 vSrc;
out vec4 oColour;
void main() { oColour = texture(uTex, vSrc); }
)";

// The sum of the samples times one over their count, in sample order, as the driver's resolve does. The
// count is a constant of the program (SAMPLES, put before the source), so the loop unrolls.
const char* kResolve = R"(
uniform sampler2DMS uTex;
in vec2 vSrc;
out vec4 oColour;
void main() {
    ivec2 p = ivec2(floor(vSrc));
    vec4 sum = vec4(0.0);
    for (int i = 0; i < SAMPLES; ++i) sum += texelFetch(uTex, p, i);
    oColour = sum * (1.0 / float(SAMPLES));
}
)";

enum { kCopyProgram, kResolveProgram, kPrograms };

struct Program {
    GLuint id = 0;
    int samples = 0;   // the resolve's: the count it was built for
    GLint dst = -1, dstSize = -1, src = -1, srcScale = -1, tex = -1;
};

struct Objects {
    SDL_GLContext context = nullptr;
    Program programs[kPrograms];
    GLuint vao = 0, nearest = 0, linear = 0;   // samplers: no mipmaps, clamped
};
Objects g_o;

GLuint SamplerMake(GLenum filter) {
    GLuint s = 0;
    glGenSamplers(1, &s);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, (GLint)filter);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, (GLint)filter);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return s;
}

// The objects of the context in use (made again after the device's context changed); each program is
// built on its first use only (the resolve again for another sample count).
const Program* ProgramGet(int which, int samples) {
    SDL_GLContext now = SDL_GL_GetCurrentContext();
    if (g_o.context != now) {
        g_o = Objects();
        g_o.context = now;
        glGenVertexArrays(1, &g_o.vao);
        g_o.nearest = SamplerMake(GL_NEAREST);
        g_o.linear = SamplerMake(GL_LINEAR);
    }
    Program& p = g_o.programs[which];
    if (which == kResolveProgram && p.id && p.samples != samples) {
        glDeleteProgram(p.id);
        p = Program();
    }
    if (!p.id) {
        static const char* const fragments[kPrograms] = {kCopy, kResolve};
        static const char* const names[kPrograms] = {"screen copy", "screen resolve"};
        std::string fragment = fragments[which];
        if (which == kResolveProgram)
            fragment = "#version 330 core\n#define SAMPLES " + std::to_string(samples) + "\n" + fragment;
        p.id = GlProgram_Build(names[which], kVertex, fragment.c_str());
        if (!p.id) return nullptr;
        p.samples = samples;
        p.dst = glGetUniformLocation(p.id, "uDst");
        p.dstSize = glGetUniformLocation(p.id, "uDstSize");
        p.src = glGetUniformLocation(p.id, "uSrc");
        p.srcScale = glGetUniformLocation(p.id, "uSrcScale");
        p.tex = glGetUniformLocation(p.id, "uTex");
    }
    return &p;
}

void Copy(int which, GLenum target, GLuint texture, int samples, bool linear, ScreenCopyRect src, GLuint drawFbo,
          int dstWidth, int dstHeight, ScreenCopyRect dst) {
    if (dstWidth <= 0 || dstHeight <= 0) return;
    const Program* p = ProgramGet(which, samples);
    if (!p) return;
    GlStateSaved saved;
    saved.Save();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
    glViewport(0, 0, dstWidth, dstHeight);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glUseProgram(p->id);
    glBindTexture(target, texture);
    // The copies read normalised coordinates, the resolve whole texels.
    float sx = 1, sy = 1;
    if (target == GL_TEXTURE_2D) {
        GLint w = 1, h = 1;
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &h);
        sx = 1.0f / (float)(w > 0 ? w : 1);
        sy = 1.0f / (float)(h > 0 ? h : 1);
    }
    glUniform4f(p->dst, (float)dst.x0, (float)dst.y0, (float)dst.x1, (float)dst.y1);
    glUniform2f(p->dstSize, (float)dstWidth, (float)dstHeight);
    glUniform4f(p->src, (float)src.x0, (float)src.y0, (float)src.x1, (float)src.y1);
    glUniform2f(p->srcScale, sx, sy);
    glUniform1i(p->tex, 0);
    // Window images sample with alpha forced to one; a copy moves the stored alpha, as a blit does.
    GLint swizzleA = GL_ALPHA;
    if (target == GL_TEXTURE_2D) {
        glGetTexParameteriv(target, GL_TEXTURE_SWIZZLE_A, &swizzleA);
        if (swizzleA != GL_ALPHA) glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_ALPHA);
    }
    glBindSampler(0, linear ? g_o.linear : g_o.nearest);
    glBindVertexArray(g_o.vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (swizzleA != GL_ALPHA) glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, swizzleA);
    if (target != GL_TEXTURE_2D) glBindTexture(target, 0);
    saved.Restore();
}

}  // namespace

// ---- public functions ----
void ScreenCopy_Texture(GLuint texture, ScreenCopyRect src, GLuint drawFbo, int dstWidth, int dstHeight,
                        ScreenCopyRect dst, bool linear) {
    Copy(kCopyProgram, GL_TEXTURE_2D, texture, 1, linear, src, drawFbo, dstWidth, dstHeight, dst);
}

void ScreenCopy_Resolve(GLuint texture, int samples, ScreenCopyRect src, GLuint drawFbo, int dstWidth,
                        int dstHeight, ScreenCopyRect dst) {
    if (samples < 1) return;
    Copy(kResolveProgram, GL_TEXTURE_2D_MULTISAMPLE, texture, samples, false, src, drawFbo, dstWidth, dstHeight, dst);
}

void ScreenCopy_Forget() { g_o = Objects(); }

void ScreenCopy_Release() {
    if (g_o.context && g_o.context == SDL_GL_GetCurrentContext()) {
        for (Program& p : g_o.programs)
            if (p.id) glDeleteProgram(p.id);
        if (g_o.vao) glDeleteVertexArrays(1, &g_o.vao);
        if (g_o.nearest) glDeleteSamplers(1, &g_o.nearest);
        if (g_o.linear) glDeleteSamplers(1, &g_o.linear);
    }
    ScreenCopy_Forget();
}
