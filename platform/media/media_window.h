// The media window: a child window that plays one medium, in the shape of the system's MCI window.
// It is made hidden and empty; the open, play and stop commands drive its player; once per frame the
// pump brings every media window to the clock, paints the picture of a visible one over its rectangle
// of the main window, and tells the parent when a medium reached its end (WM_MEDIA_NOTIFYMODE with
// MEDIA_MODE_STOP, posted). Sound goes to platform/audio's media stream. Main thread only.
#pragma once
#include "platform/media/player.h"
#include "platform/win/win.h"

WinHandle MediaWnd_Create(WinHandle parent);
// The open command: false when the file holds nothing playable (the window then has no device).
bool MediaWnd_Open(WinHandle window, const char* path);
int MediaWnd_DeviceId(WinHandle window);      // 0 when no medium is open
void MediaWnd_Play(WinHandle window);         // from the position; from the beginning after the end
void MediaWnd_Stop(WinHandle window);
// The close message: the medium is closed and the window destroyed.
void MediaWnd_Close(WinHandle window);

// Once per frame.
void MediaWnd_PumpAll();

// For tests: the player of a window (null when none) and how often the window was painted.
MediaPlayer MediaWnd_Player(WinHandle window);
int MediaWnd_PaintCount(WinHandle window);
