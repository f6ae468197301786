// The shell's global records, built before the entry point runs.
#include "studio/shell/studio.h"

#include "studio/shell/main_window.h"

StudioShell Studio = {};
VIEW_EXTRA EditViewExtra[kEditModeCount][kEditViewCount];
int EditViewCount[kEditModeCount];
int FocusViewIndex = 0;
int EditedViewOnly = 0;
EDIT_VIEW* CurrentView = nullptr;
float ViewYaw = -20, ViewPitch = 20;
float Screen2DZoom = 3.2f;
Vec3 ActiveViewCentre = {0, 0, 0};
float ActiveViewZoom = 1;
int EditMouseX, EditMouseY;
int EditMovePosX, EditMovePosY;
float EditMouseDeltaX, EditMouseDeltaY;
int MainWindowRect[4];
TOOL_WINDOW EditDlgWindow;
TOOL_WINDOW OptionDlgWindow;
int EditDlgRefresh;
int OptionDlgRefresh;
int StudioRedrawRequest;
int PreviewCharaId = -1;
int Edit2D_Obj2Id = -1;
int EffectEditDataIndex = -1;
int EditMap3Index = -1;
int DragLastX = 0, DragLastY = 0;
int PreviewModelId = -1;
int CurrentModelSlot = 0;

const char* AppTitle = "ZQ Studio 2021.1011";

// The library's window procedure offers every main-window message here first; its result is ignored.
int App_WndMsg(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
    Studio_WndMsg(window, message, wParam, lParam);
    return 0;
}
