// The studio's start-up, its own message loop and the idle pass with its view scheduling.
// Leans on every shell module.
#pragma once
#include "studio/shell/studio.h"

// Start-up after the library is running; the command line is the raw quoted path or null.
void Studio_Startup(const char* commandLine);
// Runs until WM_QUIT; returns its exit code.
int Studio_MessageLoop();
void Studio_IdlePass();
// Picks the view of the current sub-mode to render this pass (ageing, focus substitution); -1 for none.
int Studio_ViewSchedule();
// The path of a quoted command line, or false when it is empty or too long.
bool Studio_CommandLinePath(const char* commandLine, char* path, int size);
// Clears the loop's own state (tests).
void Studio_LoopTestReset();
