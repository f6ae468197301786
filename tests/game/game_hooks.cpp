// The library hooks of the game for its tests, forwarding as the game's entry point does.
#include "game/input.h"
#include "game/scene.h"
#include "game/story.h"
#include "lib/core/library.h"

const char* AppTitle = "Vantelmoride 2021.1121";
void Library::App_Frame() { Game_Frame(); }
void Library::App_SceneDraw() { Game_SceneDraw(); }
void Library::App_OverlayDraw() { Game_OverlayDraw(); }
int App_WndMsg(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
    return Game_WndMsg(window, message, wParam, lParam);
}
