// The main window's messages and the shell's input handlers shared with the view windows: keys,
// mouse buttons, menu commands, dropped files, the quit question. Leans on modes.h and settings.h.
#pragma once
#include "studio/shell/studio.h"

void Studio_WndMsg(WinHandle window, unsigned message, WinParam wParam, WinLong lParam);
void Studio_KeyDown(int key);
void Studio_KeyUp(int key);
void Studio_LButtonDown(WinLong lParam);
void Studio_LButtonUp(WinLong lParam);
void Studio_MButtonDown(WinLong lParam);
void Studio_MButtonUp(WinLong lParam);
void Studio_RButtonDown(WinLong lParam);
void Studio_RButtonUp(WinLong lParam);
void Studio_MouseMove(WinLong lParam);
void Studio_QuitConfirm();
void Studio_Command(int command);
void Studio_FilesDrop(WinParam drop);
// Procedure of every view window: the same handlers as the main window, with the library's key and
// button states set here.
WinLong WinDlgProc(WinHandle window, unsigned message, WinParam wParam, WinLong lParam);
