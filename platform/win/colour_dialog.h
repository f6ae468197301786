// The colour chooser: the full colour dialog with the caller's 16 custom colours, drawn with ImGui in a
// modal loop where a display exists, or answered from the scripted queue (Win_ScriptAnswerPush) in tests
// and headless runs: "R G B" (0..255 each) picks that colour, "OK" or "" keeps the start colour,
// "Cancel" or nothing queued cancels. Every dialog is reported with its answer. Main thread only.
#pragma once
#include <cstdint>

#include "platform/win/win.h"

// Colours as the system keeps them: 0x00BBGGRR.
inline uint32_t Win_Rgb(int r, int g, int b) { return (uint32_t)(r & 255) | (uint32_t)(g & 255) << 8 | (uint32_t)(b & 255) << 16; }

struct WinColourDialog {
    WinHandle owner;
    uint32_t colour;      // in: the start colour; out: the chosen one (left alone on cancel)
    uint32_t* custom;     // the caller's 16 custom colours, kept and changed by the dialog (may be null)
};

// True when a colour was chosen.
bool Win_ColourDialogRun(WinColourDialog* dialog);
