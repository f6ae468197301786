// Media playback: background music and full-screen video through the media window, one medium at a
// time. A video (by its upper-case extension) covers the client area and suspends rendering; looping
// media restart when the window reports that they stopped. Leans on platform/media.
#pragma once
#include <cstdint>

#include "platform/win/win.h"

// The media state, the library object's member `Media` (ZQ.Media.Play, ZQ.Media.Stop).
struct MEDIA_STATE {
    WinHandle window = nullptr;  // the media window, none when nothing plays
    char name[256] = {};         // current media name, empty when none
    uint8_t playing = 0;
    uint8_t loop = 0;
    uint8_t video = 0;           // shown as video over the client area; rendering is suspended

    bool Play(const char* path, bool loop);
    void Stop();
};

bool MediaPlayingGet();

// The present path, the window procedure and the window size call these.
bool Media_VideoPlaying();
void Media_WindowMove(int x, int y, int width, int height);
bool Media_Looping();
void Media_Restart();              // the play command again, after the window reported its end
void Media_Stop();
// Once per frame, before anything is rendered: the media window and the music move on by the clock,
// a video paints itself, and an end is reported to the main window.
void Media_Update();
