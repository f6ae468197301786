// Mouse look and the window-message hook that turns mouse buttons and keys into the player's input
// bytes, with the debug keys. Leans on the world's character list and the platform's window layer.
#pragma once
#include "platform/win/win.h"

// The capture rule and this update's mouse-look delta (first step of the game's update).
void Input_MouseLook();
int Game_WndMsg(WinHandle window, unsigned message, WinParam wParam, WinLong lParam);
// Whether the main window is the active one; tests may fix the answer (-1 restores the real one).
void Input_ActiveOverride(int active);
