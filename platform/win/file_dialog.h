// The common file and folder dialogs: drawn with ImGui over the main window with a modal loop (the
// folder's list, a name field, the file types, an overwrite question when saving), or answered from the
// scripted queue (Win_ScriptAnswerPush) in tests and headless runs, where nothing queued means cancel.
// Every dialog is reported (stderr and the report sink) with its title and answer. Main thread only.
#pragma once
#include "platform/win/win.h"

enum WinFileDialogKind { WFD_OPEN, WFD_SAVE, WFD_FOLDER };

struct WinFileDialog {
    WinFileDialogKind kind;
    WinHandle owner;
    const char* title;
    // Pairs of description and pattern, each ended by a NUL, the list ended by an empty text
    // ("ZQP Files (*.zqp)\0*.zqp\0\0"); a pattern may hold several, separated by ';'. Null: every file.
    const char* filter;
    int filterIndex;               // 1 = the first pair
    const char* defaultExtension;  // added to a name typed without one; null, "" or "*": nothing added
    const char* initialFolder;     // null or "": the current folder
    const char* defaultName;       // the name field's first text
    bool multiSelect;
    bool overwritePrompt;          // save: ask before replacing a file
};

// Runs the dialog. OK: `out` receives the chosen file's full path ('/' separators) or, with multiSelect,
// the folder and then each chosen name, each ended by a NUL, with one more NUL after the last (one file
// chosen: its full path and two NULs); the folder dialog gives the folder. Returns false on cancel, on
// failure and when the answer does not fit `out` (never a write past it).
//
// Scripted answers: "Cancel" cancels; "OK" or "" takes the default name (the folder dialog: the initial
// folder); anything else is a path, relative to the initial folder unless absolute, '\' or '/'
// separated, names matched without regard to case; multiple names are separated by '|'. A save over an
// existing file asks with a message box (itself scripted: "No" cancels).
bool Win_FileDialogRun(const WinFileDialog* dialog, char* out, int outSize);

// The drawn dialog itself, whatever the display (tests drive it through Gui_TestModalHookSet).
bool Win_FileDialogInterfaceRun(const WinFileDialog* dialog, char* out, int outSize);
