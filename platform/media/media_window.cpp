// The media window: window records of platform/win with a player each, the open/play/stop/close
// commands, the per-frame pump and the painting of pictures over the main window. Painting copies the
// picture through a texture of its own into the main window's framebuffer (OpenGL via libepoxy) and
// gives back every binding it touched, so the device's state is as it was.
#include "platform/media/media_window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <map>

#include "platform/audio/audio.h"
#include "platform/gfx/gfx.h"
#include "platform/win/clock.h"

// ---- types ----
namespace {

struct Painter {
    GLuint texture = 0, framebuffer = 0;
    int width = 0, height = 0;
    int serial = -1;             // picture the texture holds
};

struct MediaWnd {
    WinHandle parent = nullptr;  // told of the end
    MediaPlayer player = nullptr;
    int deviceId = 0;
    int paints = 0;
    Painter painter;
};

// ---- state ----
// Made on first use and never destroyed (windows may be closed from static destructors).
std::map<WinHandle, MediaWnd>& Windows() {
    static auto* windows = new std::map<WinHandle, MediaWnd>();
    return *windows;
}
int g_nextDeviceId = 1;
const char* const kClassName = "MCIWndClass";

// ---- internal helpers ----
double ClockNow() { return (double)Plat_CounterGet() / (double)Plat_CounterFrequency(); }

MediaWnd* Find(WinHandle window) {
    auto it = Windows().find(window);
    return it == Windows().end() ? nullptr : &it->second;
}

void PainterFree(Painter& p) {
    if (!SDL_GL_GetCurrentContext()) return;   // the context went with the window
    if (p.framebuffer) glDeleteFramebuffers(1, &p.framebuffer);
    if (p.texture) glDeleteTextures(1, &p.texture);
    p = Painter();
}

void Forget(WinHandle window) {
    auto it = Windows().find(window);
    if (it == Windows().end()) return;
    MediaPlayer_Close(it->second.player);
    PainterFree(it->second.painter);
    Windows().erase(it);
}

// Windows that died without their destroy message (a reset of the window layer) are forgotten here.
void Sweep() {
    for (auto it = Windows().begin(); it != Windows().end();) {
        if (Win_WindowExists(it->first)) {
            ++it;
            continue;
        }
        MediaPlayer_Close(it->second.player);
        it->second.painter = Painter();   // its names went with the old context
        it = Windows().erase(it);
    }
}

WinLong MediaWndProc(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
    if (message == WM_DESTROY) Forget(window);
    return Win_DefaultProc(window, message, wParam, lParam);
}

// Paints the picture (black without one) over `r` of the main window's client area.
void Paint(MediaWnd& w, const WinRect& r) {
    SDL_Window* native = static_cast<SDL_Window*>(Win_NativeWindow(Win_MainWindow()));
    if (!native || !SDL_GL_GetCurrentContext()) return;
    int pw = 0, ph = 0, serial = 0;
    const uint8_t* picture = MediaPlayer_Picture(w.player, &pw, &ph, &serial);

    GLint read = 0, draw = 0, texture = 0, align = 0, rowLength = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);

    int winW = 0, winH = 0;
    SDL_GL_GetDrawableSize(native, &winW, &winH);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    Painter& p = w.painter;
    if (picture && pw > 0 && ph > 0) {
        if (p.width != pw || p.height != ph || !p.texture) {
            PainterFree(p);
            glGenTextures(1, &p.texture);
            glBindTexture(GL_TEXTURE_2D, p.texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pw, ph, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glGenFramebuffers(1, &p.framebuffer);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, p.framebuffer);
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p.texture, 0);
            p.width = pw;
            p.height = ph;
            p.serial = -1;
        }
        if (p.serial != serial) {
            glBindTexture(GL_TEXTURE_2D, p.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pw, ph, GL_BGRA, GL_UNSIGNED_BYTE, picture);
            p.serial = serial;
        }
        // The picture goes into what the main window keeps showing, under the interface.
        if (!Gfx_WindowPictureShow(p.framebuffer, pw, ph, &r)) {
            glDisable(GL_SCISSOR_TEST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, p.framebuffer);
            // The picture's first row is its top; the window's framebuffer starts at the bottom.
            glBlitFramebuffer(0, 0, pw, ph, r.left, winH - r.top, r.right, winH - r.bottom, GL_COLOR_BUFFER_BIT,
                              GL_LINEAR);
            SDL_GL_SwapWindow(native);
        }
    } else {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (!Gfx_WindowPictureShow(0, 0, 0, &r)) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(r.left, winH - r.bottom, r.right - r.left, r.bottom - r.top);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapWindow(native);
        }
    }
    ++w.paints;

    glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)draw);
    glBindTexture(GL_TEXTURE_2D, (GLuint)texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, align);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    else glDisable(GL_SCISSOR_TEST);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
}
}  // namespace

// ---- public functions ----
WinHandle MediaWnd_Create(WinHandle parent) {
    static bool registered = false;
    if (!registered) registered = Win_ClassRegister(kClassName, MediaWndProc);
    Sweep();
    WinHandle w = Win_WindowCreate(kClassName, "", 0, 0, 0, 0, parent, false);
    if (!w) return nullptr;
    Win_WindowShow(w, false);
    MediaWnd& rec = Windows()[w];
    rec = MediaWnd();
    rec.parent = parent;
    return w;
}

bool MediaWnd_Open(WinHandle window, const char* path) {
    MediaWnd* w = Find(window);
    if (!w || !path) return false;
    char error[256];
    MediaPlayer player = MediaPlayer_Open(path, MEDIA_OPEN_AUTO, AUDIO_STREAM_MEDIA, error, sizeof error);
    if (!player) return false;
    MediaPlayer_Close(w->player);
    w->player = player;
    w->deviceId = g_nextDeviceId++;
    return true;
}

int MediaWnd_DeviceId(WinHandle window) {
    MediaWnd* w = Find(window);
    return w && w->player ? w->deviceId : 0;
}

void MediaWnd_Play(WinHandle window) {
    if (MediaWnd* w = Find(window)) MediaPlayer_Play(w->player, ClockNow());
}

void MediaWnd_Stop(WinHandle window) {
    if (MediaWnd* w = Find(window)) MediaPlayer_Stop(w->player, ClockNow());
}

void MediaWnd_Close(WinHandle window) {
    if (!Find(window)) return;
    Win_WindowDestroy(window);
    Forget(window);   // in case the window was already gone from the layer
}

void MediaWnd_PumpAll() {
    Sweep();
    double now = ClockNow();
    for (auto& [window, w] : Windows()) {
        if (!w.player) continue;
        if (MediaPlayer_Advance(w.player, now) && Win_WindowExists(w.parent))
            Win_MessagePost(w.parent, WM_MEDIA_NOTIFYMODE, (WinParam)window, MEDIA_MODE_STOP);
        WinRect r;
        if (Win_WindowVisible(window) && Win_WindowRectGet(window, &r) && r.right > r.left && r.bottom > r.top)
            Paint(w, r);
    }
}

MediaPlayer MediaWnd_Player(WinHandle window) {
    MediaWnd* w = Find(window);
    return w ? w->player : nullptr;
}

int MediaWnd_PaintCount(WinHandle window) {
    MediaWnd* w = Find(window);
    return w ? w->paints : 0;
}
