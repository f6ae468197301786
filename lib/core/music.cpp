// The music manager and its one segment. The segment is a media player feeding platform/audio's
// music stream; it moves on by the program's clock in the media pump.
#include "lib/core/music.h"

#include <cstring>

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "platform/audio/audio.h"
#include "platform/media/player.h"
#include "platform/text/text.h"
#include "platform/win/clock.h"

// ---- types ----
namespace {
struct MUSIC_MANAGER {
    int channels;                // performance channels
    WinHandle window;
};

// ---- state (plain data: the teardown may run after this file's objects are gone) ----
MUSIC_MANAGER* g_manager = nullptr;
MediaPlayer g_segment = nullptr;
bool g_event = false;            // the notification event; nothing waits on it
bool g_repeat = false;
char g_name[260] = {};

double ClockNow() { return (double)Plat_CounterGet() / (double)Plat_CounterFrequency(); }

void SegmentDelete() {
    MediaPlayer_Close(g_segment);
    g_segment = nullptr;
}
}  // namespace

// ---- public functions ----
void Music_Init() {
    Music_Shutdown();
    g_event = true;
    g_manager = new MUSIC_MANAGER{128, Shell.mainWindow};
}

void Music_Shutdown() {
    SegmentDelete();
    delete g_manager;
    g_manager = nullptr;
    g_event = false;
    g_name[0] = 0;
    g_repeat = false;
}

bool Music_ManagerExists() { return g_manager != nullptr; }

bool Music_Load(const char* path) {
    SegmentDelete();
    if (!g_manager || !path) return true;
    bool midi = std::strstr(path, ".mid") || std::strstr(path, ".rmi");
    g_segment = MediaPlayer_Open(path, midi ? MEDIA_OPEN_MIDI : MEDIA_OPEN_AUTO, AUDIO_STREAM_MUSIC, nullptr, 0);
    return g_segment == nullptr;
}

void Music_Play(const char* name, bool loop) {
    if (!name || std::strcmp(name, g_name) == 0) return;
    Text_CopyUtf8(g_name, sizeof g_name, name);
    Music_Load(name);
    if (!g_segment) return;
    g_repeat = loop;
    MediaPlayer_Play(g_segment, ClockNow());
}

bool Music_Stop() {
    if (!g_name[0]) return false;
    g_name[0] = 0;
    MediaPlayer_Stop(g_segment, ClockNow());
    return true;
}

bool Music_Playing() { return MediaPlayer_Playing(g_segment); }

void Music_Update() {
    if (!g_segment) return;
    double now = ClockNow();
    if (MediaPlayer_Advance(g_segment, now) && g_repeat) MediaPlayer_Play(g_segment, now);
}
