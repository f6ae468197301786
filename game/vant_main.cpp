// Vant's entry point and the library hooks of the game; the game itself is in the vant_game modules.
#include "game/input.h"
#include "game/scene.h"
#include "game/story.h"
#include "game/world.h"
#include "lib/core/library.h"

const char* AppTitle = "Vantelmoride 2021.1121";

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
    World.sceneState = kSceneStart;
    ZQ.MainLoop();
    return 0;
}
