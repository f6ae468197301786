// The device over OpenGL 3.3 core: context, the screen framebuffer object, clear, present, read-back,
// lost-device emulation for tests, and textures with a system-memory copy uploaded on demand.
#include "platform/gfx/gfx.h"
#include "platform/gfx/fixed.h"
#include "platform/gfx/gl_program.h"
#include "platform/gfx/screen_copy.h"
#include "platform/gfx/transform.h"

#include <SDL.h>
#include <dlfcn.h>
#include <malloc.h>
#include <epoxy/gl.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// ---- types ----
struct GfxTextureRec {
    std::atomic<int> refs{1};
    int format = GFX_FMT_A8R8G8B8;
    int usage = 0, pool = 0;
    struct Level { int width, height; std::vector<uint8_t> bits; };
    std::vector<Level> levels;
    unsigned name = 0;
    bool dirty = true;
    unsigned rtFbo = 0;   // render targets: the framebuffer object drawing into level 0
};

struct ViewTarget { GLuint fbo = 0, tex = 0; int width = 0, height = 0; };

struct GfxDeviceRec {
    SDL_GLContext context = nullptr;
    SDL_Window* window = nullptr;
    WinHandle deviceWindow = nullptr;
    GfxPresentParams params{};
    int deviceType = GFX_DEVTYPE_HAL;
    GLuint fbo = 0, colour = 0, depth = 0;
    // With multisampling the screen is drawn into msFbo and resolved into fbo before it is read.
    GLuint msFbo = 0, msColour = 0, msDepth = 0;   // msColour: a multisampled texture
    int msSamples = 0;                             // what the driver gave msColour
    int samples = 0;             // asked of the multisampled screen (it may not exist when the driver refused)
    int width = 0, height = 0;
    GfxViewport viewport{};
    int lostTests = -1;          // -1 not lost; >0 tests left reporting lost; 0 ready for reset
    GLuint fillProgram = 0, fillVao = 0, fillVbo = 0;
    GLint fillRectLoc = -1, fillColourLoc = -1;
    std::map<WinHandle, ViewTarget> views;
    ViewTarget shown;                // what the main window last showed of the scene, rows top first
    GfxTexture* target = nullptr;    // render target in use; null: the back buffer
    // One depth-stencil buffer for all render targets of one size, as one depth surface serves every
    // target in the device API this layer stands in for (the targets' passes clear it as they begin).
    std::map<std::pair<int, int>, GLuint> targetDepths;
    GfxTexture* target1 = nullptr;   // second render target, attached to the first one's framebuffer
};

// ---- state ----
namespace {
bool g_created = false;
int g_failNext = -1;
int g_presents = 0;
int g_windowShows = 0;
std::atomic<int> g_liveTextures{0};
std::mutex g_deadMutex;
// Tables that outlive every other global: textures are released from destructors at exit.
struct DeadTables {
    std::vector<GLuint> names;        // GL names of textures released off the main thread
    std::vector<GLuint> fbos;
    std::set<GfxTextureRec*> textures;   // every live texture, so a device's end can forget their GL names
};
DeadTables& Dead() {
    static DeadTables* t = new DeadTables();
    return *t;
}
GfxDevice* g_device = nullptr;
void (*g_guiHook)(GfxDevice*, int, int) = nullptr;

// ---- internal helpers ----
unsigned RenderTargetFbo(GfxTexture* t);
void SecondTargetDrop(GfxDevice* d);

// The framebuffer drawing goes to: the render target set, else the back buffer.
GLuint CurrentFbo(GfxDevice* d) { return d->target ? RenderTargetFbo(d->target) : d->msFbo ? d->msFbo : d->fbo; }

// Makes the single-sampled screen hold what the multisampled one shows (nothing to do without samples).
void ScreenResolve(GfxDevice* d) {
    if (!d->msFbo) return;
    // The copy covers the whole screen whatever scissor the drawing states left on.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    ScreenCopyRect all{0, 0, d->width, d->height};
    ScreenCopy_Resolve(d->msColour, d->msSamples, all, d->fbo, d->width, d->height, all);
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFbo(d));
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

void DeadNamesFlush() {
    std::vector<GLuint> names;
    {
        std::lock_guard<std::mutex> lock(g_deadMutex);
        names.swap(Dead().names);
    }
    if (!names.empty()) glDeleteTextures((GLsizei)names.size(), names.data());
    std::vector<GLuint> fbos;
    {
        std::lock_guard<std::mutex> lock(g_deadMutex);
        fbos.swap(Dead().fbos);
    }
    if (!fbos.empty()) glDeleteFramebuffers((GLsizei)fbos.size(), fbos.data());
}

// Clears the whole colour of the bound framebuffer to 0 (a new texture's contents are undefined in GL)
// and leaves the scissor, write mask and clear colour as they were.
void BoundColourClear() {
    GLboolean mask[4];
    GLfloat clear[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

// Sizes a window's texture and its framebuffer to the window's client area (its content starts black).
void ViewTargetFit(ViewTarget* v, int cw, int ch) {
    if (v->width == cw && v->height == ch && v->fbo) return;
    if (v->fbo) { glDeleteFramebuffers(1, &v->fbo); glDeleteTextures(1, &v->tex); }
    v->width = cw > 0 ? cw : 1;
    v->height = ch > 0 ? ch : 1;
    glGenTextures(1, &v->tex);
    glBindTexture(GL_TEXTURE_2D, v->tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, v->width, v->height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Views are opaque: ImGui must not blend them with what lies behind.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    glGenFramebuffers(1, &v->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, v->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, v->tex, 0);
    // Cleared by the driver's threads rather than uploaded from a black copy made here.
    BoundColourClear();
}

// Shows the kept scene image in the main window (its framebuffer is bottom row first), the interface
// over it, and swaps.
void WindowShow(GfxDevice* d, int cw, int ch) {
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (d->shown.width != cw || d->shown.height != ch) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (d->shown.fbo)
        ScreenCopy_Texture(d->shown.tex, {0, 0, d->shown.width, d->shown.height}, 0, cw, ch,
                           {0, ch, d->shown.width, ch - d->shown.height}, false);
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFbo(d));
    if (scissor) glEnable(GL_SCISSOR_TEST);
    if (g_guiHook) g_guiHook(d, cw, ch);
    SDL_GL_SwapWindow(d->window);
    ++g_windowShows;
}

void FillProgramMake(GfxDevice* d) {
    static const char* vs =
        "#version 330 core\n"
        "uniform vec4 rect; uniform vec2 screen;\n"
        "void main() {\n"
        "  vec2 c = vec2((gl_VertexID & 1) != 0 ? rect.z : rect.x, (gl_VertexID & 2) != 0 ? rect.w : rect.y);\n"
        "  gl_Position = vec4(c.x / screen.x * 2.0 - 1.0, c.y / screen.y * 2.0 - 1.0, 0.0, 1.0);\n"
        "}\n";
    static const char* fs =
        "#version 330 core\nuniform vec4 colour; out vec4 o; void main() { o = colour; }\n";
    d->fillProgram = GlProgram_Build("fill", vs, fs);
    d->fillRectLoc = glGetUniformLocation(d->fillProgram, "rect");
    d->fillColourLoc = glGetUniformLocation(d->fillProgram, "colour");
    glGenVertexArrays(1, &d->fillVao);
}

void ScreenMultisampleFree(GfxDevice* d) {
    if (d->msFbo) glDeleteFramebuffers(1, &d->msFbo);
    if (d->msColour) glDeleteTextures(1, &d->msColour);
    if (d->msDepth) glDeleteRenderbuffers(1, &d->msDepth);
    d->msFbo = d->msColour = d->msDepth = 0;
}

void ScreenTargetFree(GfxDevice* d) {
    if (d->fbo) glDeleteFramebuffers(1, &d->fbo);
    if (d->colour) glDeleteTextures(1, &d->colour);
    if (d->depth) glDeleteRenderbuffers(1, &d->depth);
    d->fbo = d->colour = d->depth = 0;
    ScreenMultisampleFree(d);
    d->samples = 0;
}

// The multisampled screen beside the resolved one; none when the driver cannot make it.
void ScreenMultisampleMake(GfxDevice* d, int w, int h, int samples) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    if (samples <= 0 || most < samples) return;
    // A texture rather than a renderbuffer: the resolve samples it.
    glGenTextures(1, &d->msColour);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, d->msColour);
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, w, h, GL_TRUE);
    d->msSamples = samples;
    glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &d->msSamples);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glGenRenderbuffers(1, &d->msDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, d->msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &d->msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, d->msFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, d->msColour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, d->msDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) ScreenMultisampleFree(d);
}

// Every screen buffer to black, depth 1 and stencil 0.
void ScreenTargetClear(GfxDevice* d) {
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClearStencil(0);
    if (d->msFbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, d->fbo);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFbo(d));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// The screen of w x h with `samples` samples. Buffers of that shape are kept (a reset that changes only
// the swap interval or the window costs no new storage, and the driver none of its first-use work);
// a reset clears them as new ones would be.
bool ScreenTargetMake(GfxDevice* d, int w, int h, int samples) {
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    bool ok = true;
    if (!d->fbo || d->width != w || d->height != h) {
        ScreenTargetFree(d);
        glGenTextures(1, &d->colour);
        glBindTexture(GL_TEXTURE_2D, d->colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenRenderbuffers(1, &d->depth);
        glBindRenderbuffer(GL_RENDERBUFFER, d->depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glGenFramebuffers(1, &d->fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, d->fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d->colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, d->depth);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        d->samples = -1;
    }
    if (d->samples != samples) {
        ScreenMultisampleFree(d);
        ScreenMultisampleMake(d, w, h, samples);
        d->samples = samples;
    }
    d->width = w;
    d->height = h;
    d->viewport = {0, 0, w, h, 0.0f, 1.0f};
    glViewport(0, 0, w, h);
    ScreenTargetClear(d);
    return ok;
}

void ParamsApply(GfxDevice* d, GfxPresentParams* p) {
    int w = p->backBufferWidth, h = p->backBufferHeight;
    if (w <= 0 || h <= 0) {
        WinRect rc{0, 0, 0, 0};
        Win_ClientRectGet(p->deviceWindow ? p->deviceWindow : d->deviceWindow, &rc);
        if (w <= 0) w = rc.right - rc.left;
        if (h <= 0) h = rc.bottom - rc.top;
        p->backBufferWidth = w;
        p->backBufferHeight = h;
    }
    if (p->backBufferFormat == GFX_FMT_UNKNOWN) p->backBufferFormat = GFX_FMT_X8R8G8B8;
    d->params = *p;
    SDL_GL_SetSwapInterval(p->presentationInterval == GFX_PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    ScreenTargetMake(d, w, h, p->multiSampleType);
}

// Clips a source rectangle to the back buffer and moves the destination with it proportionally.
bool ClipRects(int bw, int bh, WinRect& s, WinRect& t) {
    float sx = (float)(t.right - t.left) / (float)((s.right - s.left) ? (s.right - s.left) : 1);
    float sy = (float)(t.bottom - t.top) / (float)((s.bottom - s.top) ? (s.bottom - s.top) : 1);
    if (s.left < 0) { t.left += (int)(-s.left * sx); s.left = 0; }
    if (s.top < 0) { t.top += (int)(-s.top * sy); s.top = 0; }
    if (s.right > bw) { t.right -= (int)((s.right - bw) * sx); s.right = bw; }
    if (s.bottom > bh) { t.bottom -= (int)((s.bottom - bh) * sy); s.bottom = bh; }
    return s.right > s.left && s.bottom > s.top && t.right > t.left && t.bottom > t.top;
}

void LevelsMake(GfxTexture* t, int w, int h, int levels) {
    if (levels <= 0) {
        levels = 1;
        for (int a = w, b = h; a > 1 || b > 1; a = a > 1 ? a / 2 : 1, b = b > 1 ? b / 2 : 1) ++levels;
    }
    int bpp = Gfx_FormatBytes(t->format);
    // A render target's pixels live in GL only: its memory copy is made if it is ever locked.
    bool copy = !(t->usage & GFX_USAGE_RENDERTARGET);
    for (int i = 0; i < levels; ++i) {
        t->levels.push_back({w, h, std::vector<uint8_t>(copy ? (size_t)w * h * bpp : 0)});
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
}

void FormatToGl(int format, GLenum& internal, GLenum& fmt, GLenum& type) {
    switch (format) {
    case GFX_FMT_R5G6B5: internal = GL_RGB8; fmt = GL_RGB; type = GL_UNSIGNED_SHORT_5_6_5; break;
    case GFX_FMT_X1R5G5B5:
    case GFX_FMT_A1R5G5B5: internal = GL_RGBA8; fmt = GL_BGRA; type = GL_UNSIGNED_SHORT_1_5_5_5_REV; break;
    case GFX_FMT_A4R4G4B4: internal = GL_RGBA8; fmt = GL_BGRA; type = GL_UNSIGNED_SHORT_4_4_4_4_REV; break;
    case GFX_FMT_A8:
    case GFX_FMT_L8: internal = GL_R8; fmt = GL_RED; type = GL_UNSIGNED_BYTE; break;
    default: internal = GL_RGBA8; fmt = GL_BGRA; type = GL_UNSIGNED_INT_8_8_8_8_REV; break;
    }
}
}  // namespace

// ---- the system object ----
GfxResult Gfx_Create() {
    if (g_failNext == 0) { g_failNext = -1; return GFX_E_FAIL; }
    // The software GL driver allocates and frees large working blocks for every draw and frame (binned
    // scenes, transformed vertices). By default the C library hands such blocks back to the system at
    // each free, so every frame faults tens of megabytes of fresh zeroed pages in again; kept in the
    // heap, they are reused as they are.
    static bool heapTuned = false;
    if (!heapTuned) {
        heapTuned = true;
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_TOP_PAD, 16 << 20);
    }
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's software driver leaks a little when it unloads at exit; keeping it loaded keeps the
    // leak checker's report to our own allocations.
    static bool driverKept = false;
    if (!driverKept) {
        driverKept = true;
        for (const char* name : {"swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            if (dlopen(name, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL)) break;
    }
#endif
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        const char* d = SDL_getenv("DISPLAY");
        const char* w = SDL_getenv("WAYLAND_DISPLAY");
        if ((!d || !*d) && (!w || !*w)) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return GFX_E_FAIL;
    }
    g_created = true;
    return GFX_OK;
}

void Gfx_Release() { g_created = false; }
bool Gfx_Created() { return g_created; }

void Gfx_AdapterDescGet(char* desc, int size) {
    const char* r = nullptr;
    if (g_device && g_device->context) r = (const char*)glGetString(GL_RENDERER);
    std::snprintf(desc, (size_t)size, "%s", r ? r : "OpenGL 3.3 device");
}

GfxResult Gfx_CapsGet(int deviceType, GfxCaps* caps) {
    if (!caps) return GFX_ERR_INVALIDCALL;
    *caps = {};
    caps->deviceType = deviceType;
    // What the layer emulates on any GL 3.3 context: shader model 3, four blend matrices.
    caps->vertexShaderVersion = 0x0300;
    caps->pixelShaderVersion = 0x0300;
    caps->maxVertexBlendMatrices = 4;
    caps->maxVertexBlendMatrixIndex = 0;
    caps->maxPrimitiveCount = 0xFFFFFF;
    caps->maxVertexIndex = 0xFFFFFF;
    caps->alphaTextures = true;
    caps->hardwareTransform = deviceType == GFX_DEVTYPE_HAL;
    caps->maxTextureWidth = caps->maxTextureHeight = 8192;
    return GFX_OK;
}

void Gfx_DesktopModeGet(int* width, int* height, int* format, int* refreshRate) {
    Win_ScreenSizeGet(width, height);
    if (format) *format = GFX_FMT_X8R8G8B8;
    if (refreshRate) *refreshRate = 60;
}

GfxResult Gfx_MultiSampleCheck(int, int, bool, int samples) {
    return (samples == 0 || samples == 4) ? GFX_OK : GFX_ERR_NOTAVAILABLE;
}

// ---- device ----
GfxResult Gfx_DeviceCreate(int deviceType, WinHandle focus, int, GfxPresentParams* params, GfxDevice** out) {
    if (!out || !params) return GFX_ERR_INVALIDCALL;
    *out = nullptr;
    if (g_failNext == deviceType) { g_failNext = -1; return GFX_ERR_NOTAVAILABLE; }
    WinHandle win = params->deviceWindow ? params->deviceWindow : focus;
    SDL_Window* native = (SDL_Window*)Win_NativeWindow(win);
    if (!native) return GFX_ERR_INVALIDCALL;
    SDL_GLContext ctx = SDL_GL_CreateContext(native);
    if (!ctx) {
        std::fprintf(stderr, "gfx: no OpenGL 3.3 context: %s\n", SDL_GetError());
        return GFX_ERR_NOTAVAILABLE;
    }
    SDL_GL_MakeCurrent(native, ctx);
    if (epoxy_gl_version() < 33) {
        SDL_GL_DeleteContext(ctx);
        return GFX_ERR_NOTAVAILABLE;
    }
    GfxDevice* d = new GfxDeviceRec();
    d->context = ctx;
    d->window = native;
    d->deviceWindow = win;
    d->deviceType = deviceType;
    g_device = d;
    FillProgramMake(d);
    ParamsApply(d, params);
    *out = d;
    return GFX_OK;
}

void Gfx_DeviceRelease(GfxDevice* d) {
    if (!d) return;
    SDL_GL_MakeCurrent(d->window, d->context);
    SecondTargetDrop(d);
    if (d->target) Gfx_TextureRelease(d->target);
    d->target = nullptr;
    DeadNamesFlush();
    GfxFixed_DeviceRelease(d);
    {
        // The GL objects go with the context; textures that live on upload again into the next one.
        std::lock_guard<std::mutex> lock(g_deadMutex);
        for (GfxTextureRec* t : Dead().textures) {
            t->name = 0;
            t->rtFbo = 0;
            t->dirty = true;
        }
    }
    Gfx_TransformsReset(d);
    ScreenCopy_Release();
    for (auto& depth : d->targetDepths) glDeleteRenderbuffers(1, &depth.second);
    for (auto& v : d->views) {
        glDeleteFramebuffers(1, &v.second.fbo);
        glDeleteTextures(1, &v.second.tex);
    }
    if (d->shown.fbo) {
        glDeleteFramebuffers(1, &d->shown.fbo);
        glDeleteTextures(1, &d->shown.tex);
    }
    ScreenTargetFree(d);
    if (d->fillProgram) glDeleteProgram(d->fillProgram);
    if (d->fillVao) glDeleteVertexArrays(1, &d->fillVao);
    SDL_GL_MakeCurrent(d->window, nullptr);
    SDL_GL_DeleteContext(d->context);
    if (g_device == d) g_device = nullptr;
    delete d;
}

GfxResult Gfx_DeviceReset(GfxDevice* d, GfxPresentParams* params) {
    if (!d || !params) return GFX_ERR_INVALIDCALL;
    if (d->lostTests > 0) return GFX_ERR_DEVICELOST;
    d->lostTests = -1;
    // A reset brings every state of the device back to its defaults, drawing to the back buffer.
    SecondTargetDrop(d);
    if (d->target) Gfx_TextureRelease(d->target);
    d->target = nullptr;
    GfxFixed_DeviceReset(d);
    Gfx_TransformsReset(d);
    ParamsApply(d, params);
    return GFX_OK;
}

GfxResult Gfx_CooperativeLevelTest(GfxDevice* d) {
    if (!d) return GFX_ERR_INVALIDCALL;
    if (d->lostTests > 0) { --d->lostTests; return GFX_ERR_DEVICELOST; }
    if (d->lostTests == 0) return GFX_ERR_DEVICENOTRESET;
    return GFX_OK;
}

GfxResult Gfx_DeviceCapsGet(GfxDevice* d, GfxCaps* caps) {
    return Gfx_CapsGet(d ? d->deviceType : GFX_DEVTYPE_HAL, caps);
}

GfxResult Gfx_BeginScene(GfxDevice* d) {
    if (!d) return GFX_ERR_INVALIDCALL;
    DeadNamesFlush();
    GfxFixed_DeadFlush();
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFbo(d));
    return GFX_OK;
}

GfxResult Gfx_EndScene(GfxDevice* d) { return d ? GFX_OK : GFX_ERR_INVALIDCALL; }

GfxResult Gfx_Clear(GfxDevice* d, int flags, uint32_t argb, float z, int stencil) {
    if (!d) return GFX_ERR_INVALIDCALL;
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFbo(d));
    int tw = d->width, th = d->height;
    if (d->target) Gfx_TextureDescGet(d->target, 0, &tw, &th, nullptr);
    // Clearing covers the viewport only, as the callers expect.
    bool whole = d->viewport.x <= 0 && d->viewport.y <= 0 && d->viewport.x + d->viewport.width >= tw &&
                 d->viewport.y + d->viewport.height >= th;
    if (!whole) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(d->viewport.x, d->viewport.y, d->viewport.width, d->viewport.height);
    }
    GLbitfield bits = 0;
    if (flags & GFX_CLEAR_TARGET) {
        glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                     ((argb >> 24) & 0xFF) / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & GFX_CLEAR_ZBUFFER) { glClearDepth(z); glDepthMask(GL_TRUE); bits |= GL_DEPTH_BUFFER_BIT; }
    if (flags & GFX_CLEAR_STENCIL) { glClearStencil(stencil); glStencilMask(0xFF); bits |= GL_STENCIL_BUFFER_BIT; }
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
    return GFX_OK;
}

GfxResult Gfx_ViewportSet(GfxDevice* d, const GfxViewport* v) {
    if (!d || !v) return GFX_ERR_INVALIDCALL;
    d->viewport = *v;
    glViewport(v->x, v->y, v->width, v->height);
    glDepthRange(v->minZ, v->maxZ);
    return GFX_OK;
}

GfxResult Gfx_ViewportGet(GfxDevice* d, GfxViewport* v) {
    if (!d || !v) return GFX_ERR_INVALIDCALL;
    *v = d->viewport;
    return GFX_OK;
}

GfxResult Gfx_Present(GfxDevice* d, const WinRect* src, const WinRect* dst, WinHandle target) {
    if (!d) return GFX_ERR_INVALIDCALL;
    if (d->lostTests >= 0) return GFX_ERR_DEVICELOST;
    WinHandle win = target ? target : d->deviceWindow;
    WinRect client{0, 0, d->width, d->height};
    Win_ClientRectGet(win, &client);
    int cw = client.right - client.left, ch = client.bottom - client.top;
    WinRect s = src ? *src : WinRect{0, 0, d->width, d->height};
    WinRect t = dst ? *dst : WinRect{0, 0, cw, ch};
    bool toMain = (win == d->deviceWindow);
    // The main window's scene goes into its kept image first, so a pass without a scene can show it again.
    ViewTarget& v = toMain ? d->shown : d->views[win];
    ViewTargetFit(&v, cw, ch);
    GLuint drawFbo = v.fbo;
    // The copies cover their rectangles whatever scissor the drawing states left on.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    if (ClipRects(d->width, d->height, s, t)) {
        bool same = (s.right - s.left) == (t.right - t.left) && (s.bottom - s.top) == (t.bottom - t.top);
        // A multisampled screen shown where it lies, unscaled, resolves straight into the window's image
        // (GL resolves only between identical rectangles): one copy fewer each frame. The single-sampled
        // screen is then left behind, and whatever reads it resolves first.
        bool direct = d->msFbo && s.left == t.left && s.top == t.top && s.right == t.right && s.bottom == t.bottom;
        // Window textures keep the back buffer's top-first rows; showing them flips once.
        ScreenCopyRect from{s.left, s.top, s.right, s.bottom}, to{t.left, t.top, t.right, t.bottom};
        if (direct) {
            ScreenCopy_Resolve(d->msColour, d->msSamples, from, drawFbo, v.width, v.height, to);
        } else if (same) {
            // An unscaled copy is a plain memory copy in the driver, cheaper than any quad.
            ScreenResolve(d);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, d->fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
            glBlitFramebuffer(s.left, s.top, s.right, s.bottom, t.left, t.top, t.right, t.bottom, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
        } else {
            ScreenResolve(d);
            ScreenCopy_Texture(d->colour, from, drawFbo, v.width, v.height, to, true);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, CurrentFbo(d));
    }
    if (scissor) glEnable(GL_SCISSOR_TEST);
    if (toMain) WindowShow(d, cw, ch);
    ++g_presents;
    return GFX_OK;
}

GfxResult Gfx_PresentAgain(GfxDevice* d) {
    if (!d) return GFX_ERR_INVALIDCALL;
    if (d->lostTests >= 0) return GFX_ERR_DEVICELOST;
    WinRect client{0, 0, d->width, d->height};
    Win_ClientRectGet(d->deviceWindow, &client);
    WindowShow(d, client.right - client.left, client.bottom - client.top);
    return GFX_OK;
}

int Gfx_WindowShowCount() { return g_windowShows; }

bool Gfx_WindowPictureShow(unsigned framebuffer, int width, int height, const WinRect* dst) {
    GfxDevice* d = g_device;
    if (!d || !dst || !Win_WindowExists(d->deviceWindow)) return false;
    WinRect client{0, 0, d->width, d->height};
    Win_ClientRectGet(d->deviceWindow, &client);
    int cw = client.right - client.left, ch = client.bottom - client.top;
    ViewTargetFit(&d->shown, cw, ch);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d->shown.fbo);
    if (framebuffer && width > 0 && height > 0) {
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBlitFramebuffer(0, 0, width, height, dst->left, dst->top, dst->right, dst->bottom, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(dst->left, dst->top, dst->right - dst->left, dst->bottom - dst->top);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (scissor) glEnable(GL_SCISSOR_TEST);
    else glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFbo(d));
    WindowShow(d, cw, ch);
    return true;
}

void Gfx_BackBufferDescGet(GfxDevice* d, int* width, int* height, int* format) {
    if (width) *width = d ? d->width : 0;
    if (height) *height = d ? d->height : 0;
    if (format) *format = d ? d->params.backBufferFormat : GFX_FMT_UNKNOWN;
}

bool Gfx_BackBufferRead(GfxDevice* d, int x, int y, int width, int height, uint8_t* bgra) {
    if (!d || !bgra || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > d->width || y + height > d->height)
        return false;
    ScreenResolve(d);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFbo(d));
    return true;
}

unsigned Gfx_WindowTextureGet(GfxDevice* d, WinHandle window, int* width, int* height) {
    if (!d) return 0;
    auto it = d->views.find(window);
    if (it == d->views.end()) return 0;
    if (width) *width = it->second.width;
    if (height) *height = it->second.height;
    return it->second.tex;
}

void Gfx_GuiDrawHookSet(void (*hook)(GfxDevice*, int, int)) { g_guiHook = hook; }

void Gfx_FillRect2D(GfxDevice* d, float x0, float y0, float x1, float y1, uint32_t argb) {
    if (!d) return;
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFbo(d));
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glViewport(0, 0, d->width, d->height);
    glUseProgram(d->fillProgram);
    glUniform4f(d->fillRectLoc, x0, y0, x1, y1);
    glUniform2f(glGetUniformLocation(d->fillProgram, "screen"), (float)d->width, (float)d->height);
    glUniform4f(d->fillColourLoc, ((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                ((argb >> 24) & 0xFF) / 255.0f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(d->fillVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glUseProgram(0);
    glViewport(vp[0], vp[1], vp[2], vp[3]);
}

// ---- textures ----
int Gfx_FormatBytes(int format) {
    switch (format) {
    case GFX_FMT_R5G6B5: case GFX_FMT_X1R5G5B5: case GFX_FMT_A1R5G5B5: case GFX_FMT_A4R4G4B4: case GFX_FMT_D16: return 2;
    case GFX_FMT_A8: case GFX_FMT_L8: return 1;
    case GFX_FMT_R8G8B8: return 3;
    default: return 4;
    }
}

GfxResult Gfx_TextureCreate(GfxDevice*, int width, int height, int levels, int usage, int format, int pool,
                            GfxTexture** out) {
    if (!out || width <= 0 || height <= 0 || width > 8192 || height > 8192) return GFX_ERR_INVALIDCALL;
    if (format == GFX_FMT_R8G8B8) return GFX_ERR_WRONGTEXTUREFORMAT;
    GfxTexture* t = new GfxTextureRec();
    t->format = format == GFX_FMT_UNKNOWN ? GFX_FMT_A8R8G8B8 : format;
    t->usage = usage;
    t->pool = pool;
    LevelsMake(t, width, height, levels);
    ++g_liveTextures;
    {
        std::lock_guard<std::mutex> lock(g_deadMutex);
        Dead().textures.insert(t);
    }
    *out = t;
    return GFX_OK;
}

void Gfx_TextureAddRef(GfxTexture* t) { if (t) ++t->refs; }

void Gfx_TextureRelease(GfxTexture* t) {
    if (!t) return;
    if (--t->refs > 0) return;
    {
        std::lock_guard<std::mutex> lock(g_deadMutex);
        Dead().textures.erase(t);
        if (t->name) Dead().names.push_back(t->name);
        if (t->rtFbo) Dead().fbos.push_back(t->rtFbo);
    }
    --g_liveTextures;
    delete t;
}

GfxResult Gfx_TextureLock(GfxTexture* t, int level, GfxLockedRect* locked, const WinRect* rect, int) {
    if (!t || !locked || level < 0 || level >= (int)t->levels.size()) return GFX_ERR_INVALIDCALL;
    auto& l = t->levels[(size_t)level];
    int bpp = Gfx_FormatBytes(t->format);
    if (l.bits.empty()) l.bits.assign((size_t)l.width * l.height * bpp, 0);
    size_t offset = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > l.width || rect->bottom > l.height) return GFX_ERR_INVALIDCALL;
        offset = ((size_t)rect->top * l.width + rect->left) * bpp;
    }
    locked->bits = l.bits.data() + offset;
    locked->pitch = l.width * bpp;
    return GFX_OK;
}

GfxResult Gfx_TextureUnlock(GfxTexture* t, int level) {
    if (!t || level < 0 || level >= (int)t->levels.size()) return GFX_ERR_INVALIDCALL;
    t->dirty = true;
    return GFX_OK;
}

bool Gfx_TextureDescGet(GfxTexture* t, int level, int* width, int* height, int* format) {
    if (!t || level < 0 || level >= (int)t->levels.size()) return false;
    if (width) *width = t->levels[(size_t)level].width;
    if (height) *height = t->levels[(size_t)level].height;
    if (format) *format = t->format;
    return true;
}

int Gfx_TextureLevelCount(GfxTexture* t) { return t ? (int)t->levels.size() : 0; }

unsigned Gfx_TextureName(GfxTexture* t) {
    if (!t || !g_device) return 0;
    if (!t->name) glGenTextures(1, &t->name);
    if (t->dirty) {
        GLenum internal, fmt, type;
        FormatToGl(t->format, internal, fmt, type);
        glBindTexture(GL_TEXTURE_2D, t->name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (size_t i = 0; i < t->levels.size(); ++i)
            glTexImage2D(GL_TEXTURE_2D, (GLint)i, (GLint)internal, t->levels[i].width, t->levels[i].height, 0, fmt, type,
                         t->levels[i].bits.empty() ? nullptr : t->levels[i].bits.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, (GLint)t->levels.size() - 1);
        if (t->format == GFX_FMT_X8R8G8B8 || t->format == GFX_FMT_R5G6B5 || t->format == GFX_FMT_X1R5G5B5)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        if (t->format == GFX_FMT_L8) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_RED);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        }
        if (t->format == GFX_FMT_A8) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ZERO);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ZERO);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ZERO);
        }
        t->dirty = false;
    }
    return t->name;
}

// ---- tests ----
void Gfx_DeviceLostForce(GfxDevice* d, int lostTests) { if (d) d->lostTests = lostTests < 0 ? 0 : lostTests; }
void Gfx_FailNextCreate(int what) { g_failNext = what; }
int Gfx_PresentCount() { return g_presents; }
int Gfx_LiveTextureCount() { return g_liveTextures; }

// ---- render targets ----
namespace {
unsigned RenderTargetFbo(GfxTexture* t) {
    if (t->rtFbo || !g_device) return t->rtFbo;
    unsigned tex = Gfx_TextureName(t);
    int w = t->levels[0].width, h = t->levels[0].height;
    GLuint& depth = g_device->targetDepths[{w, h}];
    if (!depth) {
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    }
    glGenFramebuffers(1, &t->rtFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t->rtFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (t->levels[0].bits.empty()) {
        // A new target starts cleared, as its memory copy used to make it.
        BoundColourClear();
    }
    return t->rtFbo;
}

// Takes the second target off the first one's framebuffer, which draws into one target again.
void SecondTargetDrop(GfxDevice* d) {
    if (!d->target1) return;
    if (d->target && d->target->rtFbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, d->target->rtFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_FRAMEBUFFER, CurrentFbo(d));
    }
    Gfx_TextureRelease(d->target1);
    d->target1 = nullptr;
}
}  // namespace

GfxResult Gfx_RenderTargetSet(GfxDevice* d, GfxTexture* target) {
    if (!d) return GFX_ERR_INVALIDCALL;
    if (target && !(target->usage & GFX_USAGE_RENDERTARGET)) return GFX_ERR_INVALIDCALL;
    SecondTargetDrop(d);
    if (target) Gfx_TextureAddRef(target);
    if (d->target) Gfx_TextureRelease(d->target);
    d->target = target;
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFbo(d));
    // Setting a target makes the viewport the whole of it.
    int w = d->width, h = d->height;
    if (target) Gfx_TextureDescGet(target, 0, &w, &h, nullptr);
    GfxViewport v = {0, 0, w, h, 0.0f, 1.0f};
    Gfx_ViewportSet(d, &v);
    return GFX_OK;
}

GfxTexture* Gfx_RenderTargetGet(GfxDevice* d) { return d ? d->target : nullptr; }

GfxResult Gfx_RenderTargetIndexSet(GfxDevice* d, int index, GfxTexture* target) {
    if (!d || index < 0 || index > 1) return GFX_ERR_INVALIDCALL;
    if (index == 0) return Gfx_RenderTargetSet(d, target);
    if (target == d->target1) return GFX_OK;
    if (target) {
        int w = 0, h = 0, w0 = 0, h0 = 0;
        if (!(target->usage & GFX_USAGE_RENDERTARGET) || !d->target || target == d->target ||
            !Gfx_TextureDescGet(target, 0, &w, &h, nullptr) || !Gfx_TextureDescGet(d->target, 0, &w0, &h0, nullptr) ||
            w != w0 || h != h0)
            return GFX_ERR_INVALIDCALL;
    }
    SecondTargetDrop(d);
    if (!target) return GFX_OK;
    RenderTargetFbo(target);   // a new target starts cleared, as when it is drawn into alone
    glBindFramebuffer(GL_FRAMEBUFFER, RenderTargetFbo(d->target));
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, Gfx_TextureName(target), 0);
    const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, buffers);
    Gfx_TextureAddRef(target);
    d->target1 = target;
    return GFX_OK;
}

GfxTexture* Gfx_RenderTargetIndexGet(GfxDevice* d, int index) {
    if (!d) return nullptr;
    return index == 0 ? d->target : index == 1 ? d->target1 : nullptr;
}

bool Gfx_TextureRead(GfxDevice* d, GfxTexture* t, uint8_t* bgra) {
    if (!d || !t || !bgra) return false;
    int w = t->levels[0].width, h = t->levels[0].height;
    if (!(t->usage & GFX_USAGE_RENDERTARGET)) {
        if (t->format != GFX_FMT_A8R8G8B8 && t->format != GFX_FMT_X8R8G8B8) return false;
        std::memcpy(bgra, t->levels[0].bits.data(), (size_t)w * h * 4);
        return true;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, RenderTargetFbo(t));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFbo(d));
    return true;
}
