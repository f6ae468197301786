// Edit modes: the hook set of every mode, entering and leaving modes, the mode selector dialog and
// the library hooks that route drawing to the current mode. Leans on studio.h.
#pragma once
#include "platform/win/menu.h"
#include "studio/shell/studio.h"

typedef void (*ModeHookFn)();
typedef void (*ModeEventFn)(int value);

// One mode's hooks; a null entry means the event is not passed to that mode.
struct MODE_HOOKS {
    ModeHookFn enter, leave, frame, overlay, scene;
    ModeEventFn keyDown, keyUp, mouseMove;
    ModeEventFn lDown, lUp, mDown, mUp, rDown, rUp;
    ModeEventFn command;
};
// Indexed by `EditMode`; modes without an editor have every entry null.
extern MODE_HOOKS ModeHooks[kEditModeCount];
// Puts the table back to the editors' hooks (tests replace entries).
void Mode_HooksReset();

// The mode's menu on the main window (null removes it); the one in force is destroyed when the mode is left.
extern WinMenu ModeMenu;
void Mode_MenuSet(const MENU_RESOURCE* resource);

void Mode_Enter();
void Mode_Leave();
void Mode_Switch(int mode);
void Mode_EditZQA();
void Mode_EditZQP();
void Mode_EditLayout();
void Mode_EditMovie();
void Mode_Preview();
void Mode_OverlayDraw();
void Mode_SceneDraw();
void Mode_Frame();

// Calls the mode's hook when it has one.
void Mode_Event(ModeEventFn MODE_HOOKS::*which, int value);

int EditDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
// Creates the mode selector at (0, 47) as a modeless window of the main window, unless it exists.
void EditDlg_Open();

void Studio_CurrentUpdate();
int Studio_CurrentObjectIndex();
int Studio_CurrentModelIndex();
