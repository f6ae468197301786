// Vant's entry point and the library hooks of the game; the game itself is in the vant_game modules.
#include "game/input.h"
#include "game/scene.h"
#include "game/story.h"
#include "game/world.h"
#include "lib/core/library.h"
#include "lib/core/trace.h"
#include "platform/win/script_input.h"

const char* AppTitle = "Vantelmoride 2021.1121";

namespace {
int g_tracedScene = -1;

// Scene states change in many places of the game; the trace learns of them once per update.
void SceneTrace() {
    if (World.sceneState == g_tracedScene) return;
    g_tracedScene = World.sceneState;
    Trace_Line("scene %d characters %d", World.sceneState, (int)World.characters.size());
}
}  // namespace

void Library::App_Frame() {
    Game_Frame();
    SceneTrace();
}
void Library::App_SceneDraw() { Game_SceneDraw(); }
void Library::App_OverlayDraw() { Game_OverlayDraw(); }
int App_WndMsg(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
    return Game_WndMsg(window, message, wParam, lParam);
}

int main(int, char**) {
    if (!ScriptInput_Start()) return 2;
    ZQ.LogWin_Create();
    if (!ZQ.LibInit(nullptr)) {
        ZQ.MessageShow("初期化に失敗しました。");
        return -1;
    }
    ZQ.ScreenScaling = 1;
    LightingEnabled = 0;
    ZQ.V_SyncSet(true);
    TickRateSet(60);
    // A scripted run steps once per pass whatever the clock says.
    VariableStepSet(!ScriptInput_Active());
    StepSet(1.0f);
    TimingFlagSet(true);
    World.sceneState = kSceneStart;
    ZQ.MainLoop();
    Trace_Finish("scene %d characters %d", World.sceneState, (int)World.characters.size());
    return ScriptInput_ExitCode(0);
}
