// Vant's entry point and the library hooks of the game.
#include "lib/core/library.h"

const char* AppTitle = "Vantelmoride 2021.1121";

namespace {
int g_sceneState = 0;
}

// One update step of the game.
void Game_Frame() {}
void Game_SceneDraw() {}
void Game_OverlayDraw() {}
int Game_WndMsg(WinHandle, unsigned, WinParam, WinLong) { return 0; }

void Library::App_Frame() { Game_Frame(); }
void Library::App_SceneDraw() { Game_SceneDraw(); }
void Library::App_OverlayDraw() { Game_OverlayDraw(); }
int App_WndMsg(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
    return Game_WndMsg(window, message, wParam, lParam);
}

int main(int, char**) {
    ZQ.LogWin_Create();
    if (!ZQ.LibInit(nullptr)) {
        ZQ.MessageShow("初期化に失敗しました。");
        return -1;
    }
    ZQ.ScreenScaling = 1;
    LightingEnabled = 0;
    ZQ.V_SyncSet(true);
    TickRateSet(60);
    VariableStepSet(true);
    StepSet(1.0f);
    TimingFlagSet(true);
    g_sceneState = 0;
    ZQ.MainLoop();
    return 0;
}
