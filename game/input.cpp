// Mouse capture and look, key and button input bytes, and the debug keys. Leans on the world, the
// platform's cursor and message functions, and the library's switches.
#include "game/input.h"

#include "game/scene.h"
#include "game/shot.h"
#include "game/world.h"
#include "lib/core/capture.h"
#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/model/model3.h"
#include "lib/scene/mapdata.h"
#include "lib/scene/movie.h"
#include "platform/win/mouse_look.h"

namespace {

int g_activeOverride = -1;
bool g_antiAlias = true;

bool MainWindowActive() {
    if (g_activeOverride >= 0) return g_activeOverride != 0;
    WinHandle main = Win_MainWindow();
    return main && ActiveGet() && Win_FocusGet() == main;
}

// The byte of a key or button: 1 when it was idle, on release 3.
void InputPress(uint8_t* b) {
    if (*b == 0) *b = 1;
}

int KeySlot(int key) {
    switch (key) {
        case VK_UP: case 'W': return kInputUp;
        case VK_RIGHT: case 'D': return kInputRight;
        case VK_DOWN: case 'S': return kInputDown;
        case VK_LEFT: case 'A': return kInputLeft;
        case 'X': return kInputX;
        case 'Z': return kInputZ;
        default: return -1;
    }
}

void GameFolderEnter() {
    FolderChange(ZQ.DataFolder);
    FolderChange("Vantelmoride");
}

void RenderKindAll(int kind) {
    for (int id = 0; id < 1024; ++id) Model3_RenderKindSet(Model3_Get(id), kind);
}

void DebugKey(int key) {
    switch (key) {
        case VK_PRIOR:
            for (int i = 0; i < 10; ++i) World_CharaAdd(ZQ.RandomInt(9), 0);
            break;
        case VK_NEXT:
            for (int i = 0; i < 50; ++i)
                if (!World.characters.empty()) World_CharaRemove(ZQ.RandomInt((int)World.characters.size()));
            break;
        case '1':
            LibConfig.ShaderMode = LibConfig.ShaderMode ? 0 : 1;
            break;
        case '2':
            LibConfig.ShaderMode = 1;
            ZQ.PostEffect.type = ZQ.PostEffect.type + 1 > 6 ? 0 : ZQ.PostEffect.type + 1;
            break;
        case 'B':
            LibConfig.ShaderMode = 1;
            LibConfig.Bloom = LibConfig.Bloom ? 0 : 1;
            // The bloom pass draws only the groups that carry the flag: the player's all glow.
            if (Chara::Base* player = World_CharaGet(World.playerIndex); player && player->model)
                for (MODEL3_GROUP& g : player->model->groups) g.selfIllumination = 1;
            break;
        case 'E':
            Game_EffectSpawn(3, -1, Vec3{ZQ.RandomFloat(30) - 15, 0, ZQ.RandomFloat(10) - 5});
            break;
        case 'L':
            LightingEnabled = LightingEnabled ? 0 : 1;
            break;
        case 'M':
            FolderChange(ZQ.DataFolder);
            MapData_Load("2021_1011.MapData");
            GameFolderEnter();
            break;
        case 'R':
            if (ZQ.RenderKind == 11) AVI_RecordEnd();
            else AVI_RecordStart("Vant.AVI", 1);
            break;
        case 'V':
            FolderChange(ZQ.DataFolder);
            FolderChange("Vantelmoride/Map/100_自宅");
            MovieLoad(&MovieData, "飛行機発進.ZQV");
            GameFolderEnter();
            break;
        case VK_F1: ZQ.FullScreenToggle(); break;
        case VK_F1 + 1:
            g_antiAlias = !g_antiAlias;
            ZQ.AntiAliasSet(g_antiAlias);
            break;
        case VK_F1 + 2: ZQ.V_SyncSet(!V_SyncGet()); break;
        case VK_F1 + 3: ZQ.CPU_PossessionSet(!ZQ.CPU_PossessionGet()); break;
        case VK_F1 + 5: RenderKindAll(1); break;
        case VK_F1 + 6: RenderKindAll(2); break;
        case VK_F1 + 7: RenderKindAll(3); break;
        case VK_F1 + 8: RenderKindAll(4); break;
        case VK_F1 + 10: RenderKindAll(5); break;
        default: break;
    }
}

}  // namespace

void Input_ActiveOverride(int active) { g_activeOverride = active; }

// The look is the pointer's relative motion while the game has the mouse: with the pointer held in the
// window there is no edge at which turning stops (the recentred cursor's offset, without the jump).
void Input_MouseLook() {
    bool active = MainWindowActive();
    if (!active) World.mouseCaptured = 0;
    Win_MouseLookSet(active && World.mouseCaptured);
    int dx = 0, dy = 0;
    Win_MouseLookTake(&dx, &dy);
    if (active && World.mouseCaptured && World.noTalkLine) {
        World.lookX = (float)dx * 0.5f;
        World.lookY = (float)dy * 0.5f;
    }
    // The cursor shape, not the system's show counter: one call per update would otherwise pile up.
    Win_CursorVisibleSet(!World.mouseCaptured);
}

int Game_WndMsg(WinHandle, unsigned message, WinParam wParam, WinLong) {
    Chara::Base* player = World_CharaGet(World.playerIndex);
    int key = (int)wParam;
    switch (message) {
        case WM_LBUTTONDOWN:
            World.mouseCaptured = 1;
            if (player) InputPress(&player->input[kInputLeftButton]);
            break;
        case WM_LBUTTONUP:
            if (player) player->input[kInputLeftButton] = 3;
            break;
        case WM_RBUTTONDOWN:
            if (player) InputPress(&player->input[kInputRightButton]);
            break;
        case WM_RBUTTONUP:
            if (player) player->input[kInputRightButton] = 3;
            break;
        case WM_KEYDOWN: {
            int slot = KeySlot(key);
            if (slot >= 0 && player) InputPress(&player->input[slot]);
            break;
        }
        case WM_KEYUP: {
            int slot = KeySlot(key);
            if (slot >= 0) {
                if (player) player->input[slot] = 3;
                break;
            }
            if (key == VK_ESCAPE) {
                if (WindowedGet() && World.mouseCaptured) World.mouseCaptured = 0;
                else if (Win_MainWindow()) Win_MessagePost(Win_MainWindow(), WM_CLOSE, 0, 0);
                break;
            }
            DebugKey(key);
            break;
        }
        default:
            break;
    }
    return 0;
}
