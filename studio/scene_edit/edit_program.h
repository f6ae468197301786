// Program mode: the source editor dialog, choosing the source file, compiling and running the script
// inside the studio's main window, and the mode's hooks. Leans on the compiler and the run-time
// (script_compiler.h, script_runtime.h), the shell's tool windows and the library's dialogs.
#pragma once
#include <string>

#include "platform/win/win.h"

// Persisted by the settings file: the source file's name (no folder) and its folder.
extern char ProgramSourceFile[256];
extern char ProgramSourceFolder[256];

inline constexpr int kProgramSourceEdit = 1012;
inline constexpr int kProgramRunButton = 56;
inline constexpr int kProgramStopButton = 57;
inline constexpr int kProgramMenuSource = 52;

// The source dialog while it is open (null otherwise).
WinHandle EditProgram_SourceDialog();
WinLong SourceEditDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
// Fills the edit box from the source file.
void EditProgram_SourceLoad();
// Writes the edit box's text back to the source file, then compiles the file: false when it cannot be read
// or does not compile (the message is shown).
bool EditProgram_Compile(const char* file);
void EditProgram_Run();
void EditProgram_Stop();
// The text of the source edit box (UTF-8) and its replacement.
std::string EditProgram_SourceText();
void EditProgram_SourceTextSet(const std::string& text);
