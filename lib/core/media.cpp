// Media playback: the library's media state over the media window of platform/media (open, play,
// stop, video over the client area, loop restart), and the per-frame pump of media and music.
#include "lib/core/media.h"

#include <cstring>

#include "lib/core/library.h"
#include "lib/core/music.h"
#include "lib/core/shell.h"
#include "platform/media/media_window.h"
#include "platform/text/text.h"

// ---- internal helpers ----
namespace {
// The characters after the last '.', empty when there is none or the only one is the first character.
const char* ExtensionOf(const char* name) {
    const char* dot = std::strrchr(name, '.');
    if (!dot || dot == name) return "";
    return dot + 1;
}

// Shown as video: compared exactly, so "X.AVI" covers the client area and "x.avi" does not.
bool VideoExtension(const char* path) {
    const char* e = ExtensionOf(path);
    return std::strcmp(e, "ASX") == 0 || std::strcmp(e, "AVI") == 0 || std::strcmp(e, "MPG") == 0 ||
           std::strcmp(e, "WMV") == 0;
}

// A media window destroyed with its parent (the main window closing) leaves nothing playing.
void DeadWindowForget(MEDIA_STATE& m) {
    if (!m.window || Win_WindowExists(m.window)) return;
    m.window = nullptr;
    m.playing = m.video = 0;
    m.name[0] = 0;
}
}  // namespace

// ---- the media state ----
bool MEDIA_STATE::Play(const char* path, bool loopFlag) {
    if (!path) return false;
    DeadWindowForget(*this);
    if (std::strcmp(path, name) == 0) return true;
    ZQ.LogPrint("Media.Play() %s", path);
    // The new medium is opened before the current one is closed: a file that cannot be played leaves
    // what plays now as it is.
    WinHandle w = MediaWnd_Create(Shell.mainWindow);
    if (w) MediaWnd_Stop(w);
    if (!w || !MediaWnd_Open(w, path) || MediaWnd_DeviceId(w) == 0) {
        ZQ.LogPrint("Media.Play() *** Error ***");
        if (w) MediaWnd_Close(w);
        return false;
    }
    if (window) Stop();
    window = w;
    Text_CopyUtf8(name, sizeof name, path);
    MediaWnd_Play(w);
    if (VideoExtension(path)) {
        Win_WindowMove(w, 0, 0, Shell.windowWidth, Shell.windowHeight, false);
        Win_WindowShow(w, true);
        video = 1;
    }
    playing = 1;
    loop = loopFlag ? 1 : 0;
    ZQ.FrameTimeReset();
    return true;
}

void MEDIA_STATE::Stop() {
    ZQ.LogPrint("Media.Stop()");
    if (window) {
        MediaWnd_Stop(window);
        MediaWnd_Close(window);
        window = nullptr;
    }
    playing = 0;
    video = 0;
    name[0] = 0;
    ZQ.FrameTimeReset();
}

bool MediaPlayingGet() { return ZQ.Media.playing != 0; }

// ---- calls of the present path, the window procedure and the window size ----
bool Media_VideoPlaying() { return ZQ.Media.video != 0; }

void Media_WindowMove(int x, int y, int width, int height) {
    if (ZQ.Media.window) Win_WindowMove(ZQ.Media.window, x, y, width, height, false);
}

bool Media_Looping() { return ZQ.Media.loop != 0; }

void Media_Restart() {
    if (ZQ.Media.window) MediaWnd_Play(ZQ.Media.window);
}

void Media_Stop() { ZQ.Media.Stop(); }

void Media_Update() {
    DeadWindowForget(ZQ.Media);
    MediaWnd_PumpAll();
    Music_Update();
}
