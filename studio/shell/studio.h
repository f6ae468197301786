// The studio shell's option and state record (`Studio`) and the state the shell's modules share:
// view tables beside the library's, pointer state, orbit angles. Leans on lib/core/library.h.
#pragma once
#include <cstdint>
#include <vector>

#include "lib/core/library.h"

inline constexpr int kToolSlots = 8;

// A modeless tool window's handle and the screen rectangle it is reopened at.
struct TOOL_WINDOW {
    WinHandle window;
    int refresh;   // 1: the dialog fills its controls from the data on its next timer tick
    int x, y, width, height;
};

struct StudioShell {
    uint8_t vsync[kEditModeCount];
    uint8_t cpuPossession[kEditModeCount];
    int previewShadow;
    int showNormals;
    int autoSelect;
    int grid;
    uint8_t reverseWheel;
    int fixedLight;
    int limit;
    int fixedLightNow;
    uint8_t keyGuard;
    uint8_t pendingUndo;
    TOOL_WINDOW modeTools[kEditModeCount][kToolSlots];
};
extern StudioShell Studio;

// What the studio keeps of a view besides the library's record: the window's screen position, the
// extra word and the ten saved words that travel through the settings file.
struct VIEW_EXTRA {
    int reopen;   // 1: the window is opened again when its sub-mode is entered
    int x, y;
    int extra;
    int initialised;
    int saved[10];
    // Half the window size less the frame, set when the view is rendered (screen picking).
    int offsetX, offsetY;
};
extern VIEW_EXTRA EditViewExtra[kEditModeCount][kEditViewCount];

extern int EditViewCount[kEditModeCount];
extern int FocusViewIndex;
extern int EditedViewOnly;
extern EDIT_VIEW* CurrentView;

// Orbit angles of the perspective camera, the 2D screen zoom, the active view's centre and zoom.
extern float ViewYaw, ViewPitch;
extern float Screen2DZoom;
extern Vec3 ActiveViewCentre;
extern float ActiveViewZoom;

// The drag anchor of the mouse camera: the modes' button-down hooks set it where a drag begins (the
// shell sets it at every press first, so a click without movement moves nothing).
extern int DragLastX, DragLastY;

// Pointer state written by the mouse handlers.
extern int EditMouseX, EditMouseY;
extern int EditMovePosX, EditMovePosY;
extern float EditMouseDeltaX, EditMouseDeltaY;
extern int MainWindowRect[4];   // x, y, width, height

// Records of the dialogs the shell owns.
extern TOOL_WINDOW EditDlgWindow;
extern TOOL_WINDOW OptionDlgWindow;
extern int EditDlgRefresh;
extern int OptionDlgRefresh;
extern int StudioRedrawRequest;

// The character object and model of the preview mode (the 3D model editor's slots: model3_slots.h).
extern int PreviewCharaId;
// What the editors edit, as the shell's title and refresh read it (-1: nothing): the 2D object of the 2D
// object sub-mode, the effect-data pool entry of the effect editor, the Map3 pool entry of the 3D map editor.
extern int Edit2D_Obj2Id;
extern int EffectEditDataIndex;
extern int EditMap3Index;
extern int PreviewModelId;
extern int CurrentModelSlot;

// Marks the open views of the current sub-mode for redraw (tool_windows.cpp).
void Studio_RedrawAll();
// Sets `CurrentView` from the focused view of the current sub-mode (views.cpp).
void View_CurrentSet();
