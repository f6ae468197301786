// The interface renderer: ImGui vertices and indices streamed into one buffer pair, drawn with
// glDrawElementsBaseVertex (so 16-bit indices serve lists of any length), alpha-blended into the main
// window's framebuffer. The font atlas is an 8-bit alpha texture swizzled to white.
#include "platform/gfx/gui_render.h"
#include "platform/gfx/gl_state.h"
#include "platform/gfx/gl_program.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <cstdio>
#include <cstring>
#include <vector>

// ---- state ----
namespace {
// Keeps one set of GL objects and draws the interface with it. GuiRender_Prepare must succeed
// first: it builds the program, buffers and font texture, or keeps those that still match the
// device and context. GuiRender_Draw then streams each list through the shared buffers. Uploaded
// images are tied to a preparation by its generation number, so a new preparation makes the old
// ones invalid.
struct Renderer {
    GLuint program = 0, vao = 0, vbo = 0, ebo = 0, font = 0;
    GLint projLoc = -1, texLoc = -1;
    const void* device = nullptr;
    void* context = nullptr;
    char label[32] = {};
};
Renderer g_r;
// Stands outside Renderer so that forgetting the objects does not reset it. The first preparation
// makes it 1, so an image record still holding 0 does not match.
unsigned g_generation = 0;

const char* kVertexShader =
    "#version 330 core\n"
    "layout(location = 0) in vec2 pos;\n"
    "layout(location = 1) in vec2 uv;\n"
    "layout(location = 2) in vec4 colour;\n"
    "uniform mat4 proj;\n"
    "out vec2 fUv;\n"
    "out vec4 fColour;\n"
    "void main() { fUv = uv; fColour = colour; gl_Position = proj * vec4(pos, 0.0, 1.0); }\n";
const char* kFragmentShader =
    "#version 330 core\n"
    "in vec2 fUv;\n"
    "in vec4 fColour;\n"
    "uniform sampler2D tex;\n"
    "out vec4 o;\n"
    "void main() { o = fColour * texture(tex, fUv); }\n";

// ---- internal helpers ----
bool HasDebugLabels() {
    // libepoxy reports the version as ten times the major plus the minor, so 43 is GL 4.3, where
    // object labels became core.
    return epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug");
}

// True when our names still belong to the context in use. A released device takes its context and
// our names with it, and a new context hands out the same small numbers again, so the program carries
// a label of this generation that a stranger's program cannot have.
bool ObjectsCurrent(const void* device) {
    if (!g_r.program) return false;
    if (g_r.device != device || g_r.context != SDL_GL_GetCurrentContext()) return false;
    if (!glIsProgram(g_r.program)) return false;
    if (HasDebugLabels()) {
        char text[32] = {};
        GLsizei n = 0;
        glGetObjectLabel(GL_PROGRAM, g_r.program, sizeof text, &n, text);
        if (std::strcmp(text, g_r.label) != 0) return false;
    }
    return true;
}

// The atlas builds its pixels on request and keeps ownership of them, so nothing is freed here.
// The new texture stays bound; GuiRender_Prepare puts the old one back.
void FontUpload() {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas->GetTexDataAsAlpha8(&pixels, &w, &h);
    glGenTextures(1, &g_r.font);
    glBindTexture(GL_TEXTURE_2D, g_r.font);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Coverage is alpha; the glyphs themselves are white so the vertex colour tints them.
    GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    // Rows are packed at one byte per pixel. With GL's default alignment of 4, a 510 pixel wide
    // row would be read as 512 bytes and the glyphs would skew.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    // Text draw commands carry this id, which GuiRender_Draw reads back through GetTexID.
    atlas->SetTexID((ImTextureID)(intptr_t)g_r.font);
}

}  // namespace

// ---- public functions ----
bool GuiRender_Prepare(const void* device) {
    if (ObjectsCurrent(device)) return true;
    // Old names are dropped, not deleted: in a new context the same numbers may belong to someone
    // else's objects.
    GuiRender_Forget();
    GLint oldProgram = 0, oldVao = 0, oldBuffer = 0, oldTexture = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &oldBuffer);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);

    g_r.program = GlProgram_Build("interface", kVertexShader, kFragmentShader);
    if (!g_r.program) {
        // With the state cleared, ObjectsCurrent stays false and the next call tries to build
        // again.
        g_r = Renderer();
        return false;
    }
    g_r.projLoc = glGetUniformLocation(g_r.program, "proj");
    g_r.texLoc = glGetUniformLocation(g_r.program, "tex");
    std::snprintf(g_r.label, sizeof g_r.label, "zq.gui.%u", ++g_generation);
    if (HasDebugLabels()) glObjectLabel(GL_PROGRAM, g_r.program, -1, g_r.label);

    glGenVertexArrays(1, &g_r.vao);
    glGenBuffers(1, &g_r.vbo);
    glGenBuffers(1, &g_r.ebo);
    glBindVertexArray(g_r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g_r.vbo);
    // Bound while the vertex array is bound, so the array records it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_r.ebo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, pos));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, uv));
    // Normalised, so colour bytes 0 to 255 reach the shader as 0.0 to 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, col));
    FontUpload();

    glUseProgram((GLuint)oldProgram);
    glBindVertexArray((GLuint)oldVao);
    glBindBuffer(GL_ARRAY_BUFFER, (GLuint)oldBuffer);
    glBindTexture(GL_TEXTURE_2D, (GLuint)oldTexture);
    g_r.device = device;
    g_r.context = SDL_GL_GetCurrentContext();
    return true;
}

// Clearing the program also makes GuiRender_ImageValid false for every image until the next
// preparation.
void GuiRender_Forget() { g_r = Renderer(); }

void GuiRender_Draw(const ImDrawData* data, int width, int height) {
    if (!data || !g_r.program || width <= 0 || height <= 0) return;
    GlStateSaved saved;
    saved.Save();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that coverage accumulates: 0.5 drawn over 0.5 gives 0.5 + 0.5 *
    // 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    // Otherwise an index equal to the restart value would break a triangle list apart.
    glDisable(GL_PRIMITIVE_RESTART);
    glEnable(GL_SCISSOR_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    // Interface pixels are top-left based; the window's framebuffer is bottom row first.
    float l = data->DisplayPos.x, r = l + data->DisplaySize.x;
    float t = data->DisplayPos.y, b = t + data->DisplaySize.y;
    // Stored by columns, so the last line is the translation. For a display at 0,0 of 800 x 600, x
    // runs from -1 at 0 to 1 at 800, and y from 1 at 0 down to -1 at 600, which turns the picture
    // upright.
    const float proj[16] = {
        2.0f / (r - l), 0, 0, 0,
        0, 2.0f / (t - b), 0, 0,
        0, 0, -1, 0,
        (r + l) / (l - r), (t + b) / (b - t), 0, 1,
    };
    glUseProgram(g_r.program);
    glUniformMatrix4fv(g_r.projLoc, 1, GL_FALSE, proj);
    glUniform1i(g_r.texLoc, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindVertexArray(g_r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g_r.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_r.ebo);
    const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;

    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        // Each list replaces the whole contents of both buffers; GL keeps the old data alive for
        // draws already issued.
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)list->VtxBuffer.Size * (GLsizeiptr)sizeof(ImDrawVert),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)list->IdxBuffer.Size * (GLsizeiptr)sizeof(ImDrawIdx),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            if (cmd.UserCallback) {
                // ImDrawCallback_ResetRenderState is a marker value rather than a function, so it
                // must not be called.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            float x0 = cmd.ClipRect.x - l, y0 = cmd.ClipRect.y - t;
            float x1 = cmd.ClipRect.z - l, y1 = cmd.ClipRect.w - t;
            // An empty clip shows nothing, and a negative size would be a GL error in glScissor.
            if (x1 <= x0 || y1 <= y0) continue;
            // Scissor boxes count from the bottom: in a window 600 high, a clip from y 100 to 150
            // starts at 600 - 150 = 450 and is 50 high.
            glScissor((GLint)x0, (GLint)((float)height - y1), (GLsizei)(x1 - x0), (GLsizei)(y1 - y0));
            glBindTexture(GL_TEXTURE_2D, (GLuint)(intptr_t)cmd.GetTexID());
            // IdxOffset counts indices and is turned into bytes; VtxOffset is added to each index
            // by GL.
            glDrawElementsBaseVertex(GL_TRIANGLES, (GLsizei)cmd.ElemCount, indexType,
                                     (void*)(intptr_t)(cmd.IdxOffset * sizeof(ImDrawIdx)), (GLint)cmd.VtxOffset);
        }
    }
    saved.Restore();
}

bool GuiRender_WindowRead(int x, int y, int width, int height, int windowHeight, uint8_t* bgra) {
    if (!bgra || x < 0 || y < 0 || width <= 0 || height <= 0 || y + height > windowHeight) return false;
    GLint oldRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &oldRead);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> rows((size_t)width * height * 4);
    // The lower edge is GL's starting row: window height 600, y 10 and height 20 start at 570.
    // Rows arrive bottom first, so the loop below reverses them.
    glReadPixels(x, windowHeight - y - height, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)oldRead);
    const size_t stride = (size_t)width * 4;
    for (int r = 0; r < height; ++r)
        std::memcpy(bgra + (size_t)r * stride, rows.data() + (size_t)(height - 1 - r) * stride, stride);
    return true;
}

// ---- images shown by the interface ----
// An image belongs to the objects of one preparation: after the context changed it is made again.
bool GuiRender_ImageValid(unsigned texture, unsigned generation) {
    return texture && g_r.program && generation == g_generation;
}

unsigned GuiRender_ImageUpload(unsigned texture, unsigned* generation, int width, int height, const uint8_t* rgba) {
    if (!g_r.program || width <= 0 || height <= 0 || !rgba) return 0;
    GLint oldTexture = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
    // A stale or zero name, or a null generation, leads to a new texture; the stale name is left
    // alone.
    GLuint t = GuiRender_ImageValid(texture, generation ? *generation : 0) ? (GLuint)texture : 0;
    if (!t) {
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, t);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Storage is specified anew each time, so a reused texture may change size.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, (GLuint)oldTexture);
    if (generation) *generation = g_generation;
    return t;
}

void GuiRender_ImageDelete(unsigned texture, unsigned generation) {
    // A stale name is ignored, since it could now denote another object.
    if (!GuiRender_ImageValid(texture, generation)) return;
    GLuint t = texture;
    glDeleteTextures(1, &t);
}
