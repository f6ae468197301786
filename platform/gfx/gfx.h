// The 3D device: a Direct3D 9 shaped device over OpenGL 3.3 core (libepoxy). The program's screen is a
// framebuffer object of the back-buffer size kept top row first, so viewports, rectangles and read-back
// use the same top-left coordinates as the callers; Present copies it into a window.
// GL calls happen on the main thread only; textures keep a system-memory copy and reach GL lazily there.
#pragma once
#include <cstdint>
#include "platform/win/win.h"

typedef int GfxResult;   // 0 success, negative failure (the numbers the callers compare against)

enum : int32_t {
    GFX_OK = 0,
    GFX_ERR_WRONGTEXTUREFORMAT = (int32_t)0x88760818,
    GFX_ERR_DRIVERINTERNALERROR = (int32_t)0x88760827,
    GFX_ERR_NOTFOUND = (int32_t)0x88760866,
    GFX_ERR_DEVICELOST = (int32_t)0x88760868,
    GFX_ERR_DEVICENOTRESET = (int32_t)0x88760869,
    GFX_ERR_NOTAVAILABLE = (int32_t)0x8876086A,
    GFX_ERR_OUTOFVIDEOMEMORY = (int32_t)0x8876017C,
    GFX_ERR_INVALIDCALL = (int32_t)0x8876086C,
    GFX_E_OUTOFMEMORY = (int32_t)0x8007000E,
    GFX_E_FAIL = (int32_t)0x80004005,
};

// Surface formats (numbered as the stored settings and callers know them).
enum {
    GFX_FMT_UNKNOWN = 0, GFX_FMT_R8G8B8 = 20, GFX_FMT_A8R8G8B8 = 21, GFX_FMT_X8R8G8B8 = 22, GFX_FMT_R5G6B5 = 23,
    GFX_FMT_X1R5G5B5 = 24, GFX_FMT_A1R5G5B5 = 25, GFX_FMT_A4R4G4B4 = 26, GFX_FMT_A8 = 28, GFX_FMT_L8 = 50,
    GFX_FMT_D16 = 80, GFX_FMT_D24S8 = 75, GFX_FMT_D24X8 = 77, GFX_FMT_D32 = 71,
};

enum { GFX_DEVTYPE_HAL = 1, GFX_DEVTYPE_REF = 2 };
enum { GFX_CLEAR_TARGET = 1, GFX_CLEAR_ZBUFFER = 2, GFX_CLEAR_STENCIL = 4 };
enum : uint32_t { GFX_PRESENT_INTERVAL_DEFAULT = 0, GFX_PRESENT_INTERVAL_ONE = 1, GFX_PRESENT_INTERVAL_IMMEDIATE = 0x80000000u };
enum { GFX_MULTISAMPLE_NONE = 0, GFX_MULTISAMPLE_4 = 4 };
enum { GFX_SWAP_DISCARD = 1 };
enum { GFX_VP_SOFTWARE = 0x20, GFX_VP_HARDWARE = 0x40, GFX_VP_MIXED = 0x80, GFX_MULTITHREADED = 0x4, GFX_PUREDEVICE = 0x10 };
enum { GFX_POOL_DEFAULT = 0, GFX_POOL_MANAGED = 1, GFX_POOL_SYSTEMMEM = 2 };
enum { GFX_USAGE_RENDERTARGET = 0x1, GFX_USAGE_DEPTHSTENCIL = 0x2, GFX_USAGE_DYNAMIC = 0x200 };

struct GfxCaps {
    int deviceType;                 // GFX_DEVTYPE_*
    uint32_t vertexShaderVersion;   // major << 8 | minor
    uint32_t pixelShaderVersion;
    int maxVertexBlendMatrices;
    int maxVertexBlendMatrixIndex;
    int maxPrimitiveCount;
    int maxVertexIndex;
    bool alphaTextures;
    bool hardwareTransform;
    bool nullReference;             // the device type can do nothing (never here)
    int maxTextureWidth, maxTextureHeight;
};

struct GfxPresentParams {
    int backBufferWidth, backBufferHeight, backBufferFormat, backBufferCount;
    int multiSampleType, multiSampleQuality;
    int swapEffect;
    WinHandle deviceWindow;
    int windowed;
    int enableAutoDepthStencil, autoDepthStencilFormat;
    int flags;
    int fullScreenRefreshRate;
    uint32_t presentationInterval;
};

struct GfxViewport { int x, y, width, height; float minZ, maxZ; };

typedef struct GfxDeviceRec GfxDevice;
typedef struct GfxTextureRec GfxTexture;

// ---- the system object ("Direct3D object") ----
GfxResult Gfx_Create();
void Gfx_Release();
bool Gfx_Created();
void Gfx_AdapterDescGet(char* desc, int size);
GfxResult Gfx_CapsGet(int deviceType, GfxCaps* caps);
void Gfx_DesktopModeGet(int* width, int* height, int* format, int* refreshRate);
GfxResult Gfx_MultiSampleCheck(int deviceType, int format, bool windowed, int samples);

// ---- device ----
GfxResult Gfx_DeviceCreate(int deviceType, WinHandle focus, int behaviour, GfxPresentParams* params, GfxDevice** out);
void Gfx_DeviceRelease(GfxDevice* device);
GfxResult Gfx_DeviceReset(GfxDevice* device, GfxPresentParams* params);
GfxResult Gfx_CooperativeLevelTest(GfxDevice* device);
GfxResult Gfx_DeviceCapsGet(GfxDevice* device, GfxCaps* caps);
GfxResult Gfx_BeginScene(GfxDevice* device);
GfxResult Gfx_EndScene(GfxDevice* device);
GfxResult Gfx_Clear(GfxDevice* device, int flags, uint32_t argb, float z, int stencil);
GfxResult Gfx_ViewportSet(GfxDevice* device, const GfxViewport* viewport);
GfxResult Gfx_ViewportGet(GfxDevice* device, GfxViewport* viewport);
// Copies `src` of the back buffer (null: all) to `dst` of the target window (null: all of it).
// The target is the device window when null; another window of the layer receives it as its texture.
// The main window keeps the image it was given, so what lies outside `dst` shows what it showed before.
GfxResult Gfx_Present(GfxDevice* device, const WinRect* src, const WinRect* dst, WinHandle target);
// Shows the main window's kept image again with the interface over it, for a pass that rendered no
// scene into the main window.
GfxResult Gfx_PresentAgain(GfxDevice* device);
// How many times the main window was shown (a present into it, or shown again).
int Gfx_WindowShowCount();
// Puts a picture (level 0 of GL framebuffer `framebuffer`, width x height, rows top first; 0: black) over
// `dst` of the main window's kept image and shows the window, the interface over it. For the media
// window, which paints without the device; false when no device shows the main window.
bool Gfx_WindowPictureShow(unsigned framebuffer, int width, int height, const WinRect* dst);
void Gfx_BackBufferDescGet(GfxDevice* device, int* width, int* height, int* format);
// Reads pixels of the back buffer as B, G, R, A bytes, rows top first. False when out of range.
bool Gfx_BackBufferRead(GfxDevice* device, int x, int y, int width, int height, uint8_t* bgra);
// The texture a layer window last received through Present (0 when none): a GL texture name.
unsigned Gfx_WindowTextureGet(GfxDevice* device, WinHandle window, int* width, int* height);

// Draws the user interface over the main window: called by Present after the back buffer has been copied
// into the main window and before the swap, with the window's client size. Null removes it.
void Gfx_GuiDrawHookSet(void (*hook)(GfxDevice* device, int width, int height));

// A filled rectangle in back-buffer pixels, alpha-blended (the fade and simple overlays).
void Gfx_FillRect2D(GfxDevice* device, float x0, float y0, float x1, float y1, uint32_t argb);

// ---- textures ----
struct GfxLockedRect { void* bits; int pitch; };
GfxResult Gfx_TextureCreate(GfxDevice* device, int width, int height, int levels, int usage, int format, int pool,
                            GfxTexture** out);
void Gfx_TextureAddRef(GfxTexture* texture);
void Gfx_TextureRelease(GfxTexture* texture);
GfxResult Gfx_TextureLock(GfxTexture* texture, int level, GfxLockedRect* locked, const WinRect* rect, int flags);
GfxResult Gfx_TextureUnlock(GfxTexture* texture, int level);
bool Gfx_TextureDescGet(GfxTexture* texture, int level, int* width, int* height, int* format);
int Gfx_TextureLevelCount(GfxTexture* texture);
// Makes sure the texture lives in GL (main thread) and returns its name.
unsigned Gfx_TextureName(GfxTexture* texture);
int Gfx_FormatBytes(int format);

// ---- render targets ----
// Drawing (clear, draws, the fill) goes to the texture (made with GFX_USAGE_RENDERTARGET) until it is set
// back to null, the back buffer. The viewport becomes the whole target. Targets of one size share one depth
// buffer (the device's), so a pass that tests depth clears it first.
GfxResult Gfx_RenderTargetSet(GfxDevice* device, GfxTexture* target);
GfxTexture* Gfx_RenderTargetGet(GfxDevice* device);
// Render target `index` 0 or 1. Index 0 is Gfx_RenderTargetSet, and leaves one target. Index 1 adds a
// second target drawn into at once with the first (a fragment stage's output at location 1): it needs a
// first target of its size, never blends, and takes no depth (the first target's depth buffer serves);
// null removes it. Clears reach both targets.
GfxResult Gfx_RenderTargetIndexSet(GfxDevice* device, int index, GfxTexture* target);
GfxTexture* Gfx_RenderTargetIndexGet(GfxDevice* device, int index);
// Level 0 of a texture as B, G, R, A bytes, rows top first (render targets read from GL).
bool Gfx_TextureRead(GfxDevice* device, GfxTexture* texture, uint8_t* bgra);

// ---- tests ----
// The next `lostTests` cooperative-level tests report the device lost, then it can be reset.
void Gfx_DeviceLostForce(GfxDevice* device, int lostTests);
// Makes the next system-object or device creation of the given kind fail (GFX_DEVTYPE_HAL or _REF; 0 the object).
void Gfx_FailNextCreate(int what);
// Counts for checks in tests.
int Gfx_PresentCount();
int Gfx_LiveTextureCount();
