// The screen copies drawn by our own program give what the driver's framebuffer blit gives for the same
// rectangles (a multisampled edge resolved, a flipped copy, a scaled filtered copy), byte for byte, and
// leave the GL states the device's draws rely on as they were.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gl_program.h"
#include "platform/gfx/screen_copy.h"
#include "tests/platform/device_fixture.h"

namespace {

// The pixel test draws one picture into source targets, has ScreenCopy write it to one destination
// and glBlitFramebuffer to another of the same size, then compares the bytes Read returns. The
// driver's result is the reference, so no expected pixels are stored here. The state test compares
// no pixels: it sets up unusual GL states, makes one copy and queries them again. Both need the
// device opened by the fixture, so targets are made and freed inside the test bodies. The helpers
// leave their framebuffer bound, and each therefore binds the one it needs first.
constexpr int W = 61, H = 37;   // odd sides: a flip or a scale that is off by one shows

// Holds plain GL names with no destructor: whoever makes a target passes it to TargetFree, and a
// copied struct still names the same GL objects.
struct Target {
    GLuint fbo = 0, tex = 0;
    GLenum kind = GL_TEXTURE_2D;
};

// A sample count of 0 gives an ordinary texture, any other count a multisampled one. The new
// framebuffer stays bound for both reading and drawing.
Target TargetMake(int w, int h, int samples) {
    Target t;
    t.kind = samples ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    glGenTextures(1, &t.tex);
    glBindTexture(t.kind, t.tex);
    if (samples) {
        glTexImage2DMultisample(t.kind, samples, GL_RGBA8, w, h, GL_TRUE);
    } else {
        glTexImage2D(t.kind, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps; with level 0 alone the texture would be
        // incomplete and could not be sampled properly. Multisampled textures accept no filter
        // setting, so this stays in the else branch.
        glTexParameteri(t.kind, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    glBindTexture(t.kind, 0);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, t.kind, t.tex, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    // The storage starts undefined. Clearing it to zero makes pixels that no copy touches compare
    // equal, and gives the picture a background of alpha 0. A clear obeys the scissor and colour
    // mask, so targets are made before a test changes those.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    return t;
}

void TargetFree(Target& t) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.tex);
}

// Returns tightly packed RGBA rows, bottom row first. It works on single-sampled targets only, as
// glReadPixels refuses a multisampled framebuffer; such a target has to be resolved first.
std::vector<uint8_t> Read(const Target& t, int w, int h) {
    std::vector<uint8_t> px((size_t)w * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
    // Keeps rows unpadded whatever was set before: a row of 61 pixels is 244 bytes, which an
    // alignment of 8 would stretch to 248, past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Slanted triangles of several colours and alphas, so the edges hold pixels partly covered.
void Picture(const Target& t) {
    // The corners come from gl_VertexID, so no vertex buffer is needed. Vertices 0 to 2 give tri 0
    // and 3 to 5 give tri 1; an integer output cannot be interpolated, hence flat.
    static const char* vs = "#version 330 core\n"
                            "const vec2 p[6] = vec2[6](vec2(-0.9,-0.8), vec2(0.7,-0.3), vec2(-0.2,0.9),"
                            "                           vec2(0.1,-0.95), vec2(0.95,0.8), vec2(-0.6,0.3));\n"
                            "flat out int tri;\n"
                            "void main() { gl_Position = vec4(p[gl_VertexID], 0.0, 1.0); tri = gl_VertexID / 3; }\n";
    // Alpha 0.6 is stored as 153 (0.6 * 255) and 1.0 as 255, the two values the resolve check
    // looks for.
    static const char* fs = "#version 330 core\nflat in int tri; out vec4 o;\n"
                            "void main() { o = tri == 0 ? vec4(0.9, 0.2, 0.4, 1.0) : vec4(0.1, 0.8, 0.3, 0.6); }\n";
    GLuint prog = GlProgram_Build("test picture", vs, fs);
    ASSERT_NE(prog, 0u);
    GLuint vao = 0;
    // A core profile draws only with a vertex array bound, even when the shader reads no
    // attributes.
    glGenVertexArrays(1, &vao);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, W, H);
    glUseProgram(prog);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    glUseProgram(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(prog);
}

// Rectangles are passed as corner pairs, so a destination with y0 above y1 flips the image.
void Blit(const Target& from, const Target& to, ScreenCopyRect s, ScreenCopyRect d, GLenum filter) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.fbo);
    glBlitFramebuffer(s.x0, s.y0, s.x1, s.y1, d.x0, d.y0, d.x1, d.y1, GL_COLOR_BUFFER_BIT, filter);
}

class ScreenCopyTest : public ::testing::Test {
protected:
    WinHandle win = nullptr;
    GfxDevice* dev = nullptr;
    void SetUp() override { devicetest::Open("copy", 64, 48, &win, &dev); }
    // TearDown also runs when SetUp failed, so dev may still be null here.
    void TearDown() override {
        if (dev) Gfx_DeviceRelease(dev);
        Win_Reset();
    }
};

TEST_F(ScreenCopyTest, ResolveFlipAndScaledCopiesMatchTheDriversBlit) {
    Target ms = TargetMake(W, H, 4), single = TargetMake(W, H, 0);
    Picture(ms);
    Picture(single);
    ScreenCopyRect all{0, 0, W, H};

    Target ours = TargetMake(W, H, 0), theirs = TargetMake(W, H, 0);
    ScreenCopy_Resolve(ms.tex, 4, all, ours.fbo, W, H, all);
    // A blit from a multisampled framebuffer may not scale, so source and destination have the
    // same size.
    Blit(ms, theirs, all, all, GL_NEAREST);
    std::vector<uint8_t> resolved = Read(ours, W, H);
    EXPECT_EQ(resolved, Read(theirs, W, H));
    // The edges were really averaged: some alpha lies between the triangles' (255, 153) and the clear one (0).
    bool between = false;
    // Walks the alpha bytes only. A pixel with two of four samples inside the opaque triangle
    // averages 255, 255, 0, 0 to about 128. Without such pixels the comparison above would prove
    // nothing about resolving.
    for (size_t i = 3; i < resolved.size(); i += 4) between |= resolved[i] != 0 && resolved[i] != 153 && resolved[i] != 255;
    EXPECT_TRUE(between);

    struct Case { const char* what; ScreenCopyRect s, d; bool linear; };
    // The moved part keeps its 35 by 26 size and shifts by +6, -2. The enlargement takes 23 by 17
    // to 61 by 37, and the last case shrinks 61 by 37 to 37 by 26.
    const Case cases[] = {
        {"flipped", all, {0, H, W, 0}, false},
        {"part moved", {5, 4, 40, 30}, {11, 2, 46, 28}, false},
        {"scaled up, filtered", {7, 5, 30, 22}, {0, 0, W, H}, true},
        {"scaled down and flipped, nearest", all, {3, 30, 40, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh, cleared targets for each case, so a pixel written outside the destination
        // rectangle shows as a difference too.
        Target a = TargetMake(W, H, 0), b = TargetMake(W, H, 0);
        ScreenCopy_Texture(single.tex, c.s, a.fbo, W, H, c.d, c.linear);
        Blit(single, b, c.s, c.d, c.linear ? GL_LINEAR : GL_NEAREST);
        EXPECT_EQ(Read(a, W, H), Read(b, W, H));
        TargetFree(a);
        TargetFree(b);
    }
    for (Target* t : {&ms, &single, &ours, &theirs}) TargetFree(*t);
}

TEST_F(ScreenCopyTest, ACopyLeavesTheDrawingStatesAsTheyWere) {
    Target from = TargetMake(W, H, 0), to = TargetMake(W, H, 0);
    GLuint sampler = 0, tex = 0;
    glGenSamplers(1, &sampler);
    glGenTextures(1, &tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindSampler(0, sampler);
    // The texture and sampler sit on unit 0 while unit 3 is left active, so a change to either the
    // active unit or unit 0's bindings is noticed.
    glActiveTexture(GL_TEXTURE3);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    // A copy drawn under this 3 by 4 scissor and the mask below would lose most of its pixels, so
    // one that draws has to override them and put them back.
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 3, 4);
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    glViewport(2, 3, 20, 10);
    glBindFramebuffer(GL_FRAMEBUFFER, to.fbo);

    ScreenCopy_Texture(from.tex, {0, 0, W, H}, to.fbo, W, H, {0, H, W, 0}, true);

    GLint i = 0, v[4] = {};
    glGetIntegerv(GL_ACTIVE_TEXTURE, &i);
    EXPECT_EQ(i, GL_TEXTURE3);
    // The texture and sampler queries answer for the active unit, so unit 0 is selected only after
    // the active unit itself was checked.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &i);
    EXPECT_EQ((GLuint)i, tex);
    glGetIntegerv(GL_SAMPLER_BINDING, &i);
    EXPECT_EQ((GLuint)i, sampler);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetIntegerv(GL_BLEND_SRC_RGB, &i);
    EXPECT_EQ(i, GL_ONE);
    glGetIntegerv(GL_SCISSOR_BOX, v);
    EXPECT_EQ(v[2], 3);
    glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(v[3], 10);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[1]);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &i);
    EXPECT_EQ((GLuint)i, to.fbo);
    glGetIntegerv(GL_CURRENT_PROGRAM, &i);
    EXPECT_EQ(i, 0);

    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindSampler(0, 0);
    glDeleteSamplers(1, &sampler);
    glDeleteTextures(1, &tex);
    TargetFree(from);
    TargetFree(to);
}

}  // namespace
