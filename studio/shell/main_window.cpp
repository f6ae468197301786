// The main window's message handler and the shell's input handlers: the key guard, the shell's own keys,
// mouse positions and the mode hooks, the menu-command table and dropped files.
#include "studio/shell/main_window.h"

#include <cstring>
#include <strings.h>

#include "lib/core/paths.h"
#include "platform/text/text.h"
#include "platform/win/menu.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"
#include "studio/shell/settings.h"
#include "studio/shell/views.h"

namespace {
// The signed casts matter while the mouse is captured: a position left of or above the client area
// arrives as a large unsigned word, and 0xFFFF has to become -1, not 65535.
void MousePositionStore(WinLong lParam) {
    EditMouseX = (int16_t)Win_LowWord((uintptr_t)lParam);
    EditMouseY = (int16_t)Win_HighWord((uintptr_t)lParam);
}

// A press is where a drag of the mouse camera starts; the mode's hook may move the anchor after.
void DragAnchorStore() {
    DragLastX = EditMouseX;
    DragLastY = EditMouseY;
}

// Returns a pointer into the name itself, so it lives only as long as the name does. Only the last
// dot counts: "a.b.mqo" gives "mqo", and a name without a dot gives "", which matches none of the
// drop lists.
const char* ExtensionOf(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : "";
}

bool ExtensionIn(const char* ext, std::initializer_list<const char*> list) {
    for (const char* e : list)
        if (strcasecmp(ext, e) == 0) return true;
    return false;
}
}  // namespace

// Once a key event is taken, further key-downs and key-ups are dropped until the message loop
// finds its queue empty and clears the guard. Auto-repeat therefore cannot run the hook more than
// once between two idle passes.
void Studio_KeyDown(int key) {
    if (Studio.keyGuard) return;
    Studio.keyGuard = 1;
    Mode_Event(&MODE_HOOKS::keyDown, key);
}

// The shell's own keys act on release. They do not use up the key: the switch falls through to the
// mode's hook below, so a letter used here also reaches the editors of modes 12, 22 and 23.
void Studio_KeyUp(int key) {
    if (Studio.keyGuard) return;
    Studio.keyGuard = 1;
    int sub = ZQ.EditSubMode;
    // The sub-mode indexes the per-sub-mode vsync and cpuPossession settings, so it is
    // range-checked once for both cases.
    bool subOk = sub >= 0 && sub < kEditModeCount;
    switch (key) {
        case VK_ESCAPE: Studio_QuitConfirm(); break;
        case 'F': View_Fit(); break;
        case 'U': Undo_Undo(CurrentModelSlot); break;
        case 'I': Undo_Redo(CurrentModelSlot); break;
        case 'O': Studio_OptionDlgOpen(); break;
        // Function key codes are consecutive, so VK_F1 + 1 is F2 and the cases below run on to F5.
        case VK_F1 + 1:
            ZQ.AntiAliasSet(ZQ.AntiAliasDefault ? false : true);
            OptionDlgRefresh = 1;
            Studio_RedrawAll();
            break;
        case VK_F1 + 2:
            if (subOk) {
                Studio.vsync[sub] = Studio.vsync[sub] ? 0 : 1;
                ZQ.V_SyncSet(Studio.vsync[sub] != 0);
            }
            break;
        case VK_F1 + 3:
            if (subOk) {
                Studio.cpuPossession[sub] = Studio.cpuPossession[sub] ? 0 : 1;
                ZQ.CPU_PossessionSet(Studio.cpuPossession[sub] != 0);
            }
            break;
        case VK_F1 + 4: Studio_RefreshAfterChange(); break;
        default: break;
    }
    // These are the modes with a keyUp hook in the table. A mode given one later must be added
    // here as well, or its hook is not called.
    int m = ZQ.EditMode;
    if (m == 12 || m == 22 || m == 23) Mode_Event(&MODE_HOOKS::keyUp, key);
}

// The position and the anchor are stored before the hook runs, because the hook reads them and may
// replace the anchor.
void Studio_LButtonDown(WinLong lParam) {
    MousePositionStore(lParam);
    DragAnchorStore();
    Mode_Event(&MODE_HOOKS::lDown, (int)lParam);
}

// With both buttons held the release ends the pan gesture and no up hook runs.
void Studio_LButtonUp(WinLong lParam) {
    MousePositionStore(lParam);
    // Only the other button's state is cleared; its own release still arrives later as a separate
    // message.
    if (ZQ.MouseRight == 1) {
        ZQ.MouseRight = 0;
        return;
    }
    Studio_RedrawAll();
    // The lUp hook must find the current view already set.
    Studio_CurrentUpdate();
    Mode_Event(&MODE_HOOKS::lUp, (int)lParam);
}

void Studio_MButtonDown(WinLong lParam) {
    MousePositionStore(lParam);
    DragAnchorStore();
    Mode_Event(&MODE_HOOKS::mDown, (int)lParam);
}

void Studio_MButtonUp(WinLong lParam) {
    Studio_RedrawAll();
    Mode_Event(&MODE_HOOKS::mUp, (int)lParam);
}

void Studio_RButtonDown(WinLong lParam) {
    MousePositionStore(lParam);
    DragAnchorStore();
    Mode_Event(&MODE_HOOKS::rDown, (int)lParam);
}

void Studio_RButtonUp(WinLong lParam) {
    MousePositionStore(lParam);
    if (ZQ.MouseLeft == 1) {
        ZQ.MouseLeft = 0;
        return;
    }
    Studio_RedrawAll();
    Mode_Event(&MODE_HOOKS::rUp, (int)lParam);
}

// Called for plain hovering as well as for drags. Views are asked to redraw up front only when a
// button is held, so moving the mouse alone costs no rendering unless auto-select is on.
void Studio_MouseMove(WinLong lParam) {
    bool held = ZQ.MouseLeft || ZQ.MouseMiddle || ZQ.MouseRight;
    if (held) Studio_RedrawAll();
    MousePositionStore(lParam);
    // The delta is measured from the previous move, not from the press: with a last x of 100 and a
    // new x of 112 it is 12, and 112 becomes the next reference. It has to be computed before
    // EditMovePosX and EditMovePosY are overwritten.
    EditMouseDeltaX = (float)(EditMouseX - EditMovePosX);
    EditMouseDeltaY = (float)(EditMouseY - EditMovePosY);
    EditMovePosX = EditMouseX;
    EditMovePosY = EditMouseY;
    Mode_Event(&MODE_HOOKS::mouseMove, (int)lParam);
    // Picks under the cursor without a click. A drag or a held Z suspends it, so the selection
    // does not change under the user's hand.
    if (Studio.autoSelect && !held && !ZQ.Key['Z']) {
        View_ClickPick();
        int sub = ZQ.EditSubMode;
        if (sub >= 0 && sub < kEditModeCount) ZQ.EditViews[sub][0].redraw = 1;
        Studio_RedrawAll();
    }
}

void Studio_QuitConfirm() {
    int answer = Win_MessageBox(Win_MainWindow(), "終了しても、よろしいですか？", AppTitle, MB_YESNO | MB_ICONQUESTION);
    // The close is posted, not sent, so the handler that asked the question returns before the
    // window starts to close.
    if (answer == IDYES && Win_MainWindow()) Win_MessagePost(Win_MainWindow(), WM_CLOSE, 0, 0);
    ZQ.FrameTimeReset();
}

void Studio_Command(int command) {
    if (command == 40007) Studio_QuitConfirm();
    else if (command == 40067) Studio_OptionDlgOpen();
    else if (command == 40076)
        View_Add(1, ZQ.RandomInt(640), ZQ.RandomInt(480), 200 + ZQ.RandomInt(250), 200 + ZQ.RandomInt(150));
    else FileMenu_CommandRun(command);
    // The mode's command hook runs after the shell's handling and for the commands handled above
    // too, so a hook must expect numbers that have already been acted on.
    Mode_Event(&MODE_HOOKS::command, command);
}

void Studio_FilesDrop(WinParam drop) {
    // An index of -1 asks for the number of dropped files instead of a name.
    int count = Win_DragQueryFile(drop, -1, nullptr, 0);
    for (int i = 0; i < count; ++i) {
        char path[260] = {};
        // A path that does not fit is skipped rather than cut into another file's name.
        int length = Win_DragQueryFile(drop, i, path, (int)sizeof(path));
        if (length <= 0 || length >= 256) continue;
        const char* slash = std::strrchr(path, '/');
        const char* backslash = std::strrchr(path, '\\');
        // Either kind of separator may come last. Both pointers lie in the same buffer, so the
        // later one is the greater: in "C:/a\b.x" the backslash wins and the name is "b.x".
        if (backslash && (!slash || backslash > slash)) slash = backslash;
        const char* name = path;
        if (slash) {
            // The loaders get a bare name, so the working folder has to be changed first. A file
            // in the root, such as "/m.x", leaves an empty folder string, which is replaced by
            // "/".
            std::string folder(path, (size_t)(slash - path));
            Text_FolderChange(folder.empty() ? "/" : folder.c_str());
            name = slash + 1;
        }
        const char* ext = ExtensionOf(name);
        // What a drop may load depends on the mode: models in 0 and 12, maps in 23, movies' zqv
        // files in 25. Anything else is passed over without a message, though the folder has
        // already been changed.
        int m = ZQ.EditMode;
        if ((m == 0 || m == 12) && ExtensionIn(ext, {"dxf", "lwo", "mqo", "mx", "rok", "x", "zqp"}))
            FileMenu_LoadModel3Name(name);
        else if (m == 23 && ExtensionIn(ext, {"zqc", "map3"}))
            FileMenu_LoadMap3Name(name);
        else if (m == 25 && ExtensionIn(ext, {"zqv"}))
            FileMenu_LoadZQVName(name);
    }
    // Releases the drop handle, so it must come after the last query in the loop.
    Win_DragFinish(drop);
    ZQ.FrameTimeReset();
}

void Studio_WndMsg(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
    WinRect r;
    // Windows parks a minimised window far off the screen, near -32000. The test on the left edge
    // keeps the last normal rectangle instead of recording that position.
    if (window && Win_WindowRectGet(window, &r) && r.left > -3200) {
        MainWindowRect[0] = r.left;
        MainWindowRect[1] = r.top;
        // The last two entries are width and height, not the right and bottom edges: left 100 and
        // right 740 store 640.
        MainWindowRect[2] = r.right - r.left;
        MainWindowRect[3] = r.bottom - r.top;
    }
    // Done before any handler, since the handlers and hooks work on the current view.
    View_CurrentSet();
    switch (message) {
        case WM_DESTROY: Settings_Save(); break;
        case WM_MOVE:
        case WM_SIZE:
        case WM_ACTIVATE: Studio_RedrawAll(); break;
        case WM_KEYDOWN: Studio_KeyDown((int)wParam); break;
        case WM_KEYUP: Studio_KeyUp((int)wParam); break;
        case WM_MOUSEMOVE: Studio_MouseMove(lParam); break;
        case WM_LBUTTONDOWN: Studio_LButtonDown(lParam); break;
        case WM_LBUTTONUP: Studio_LButtonUp(lParam); break;
        case WM_MBUTTONDOWN: Studio_MButtonDown(lParam); break;
        case WM_MBUTTONUP: Studio_MButtonUp(lParam); break;
        case WM_RBUTTONDOWN: Studio_RButtonDown(lParam); break;
        case WM_RBUTTONUP: Studio_RButtonUp(lParam); break;
        case WM_LBUTTONDBLCLK:
            if (ZQ.EditSubMode == 19) {
                Model3Edit_Motion_KeyCreate();
                Model3Edit_Motion_ListsRefresh();
            }
            break;
        case WM_COMMAND: Studio_Command((int)wParam); break;
        case WM_DROPFILES: Studio_FilesDrop(wParam); break;
        default: break;
    }
}

// Follows the dialog procedure convention: a nonzero result means the message was handled, 0
// leaves it to the default handling.
WinLong WinDlgProc(WinHandle window, unsigned message, WinParam wParam, WinLong lParam) {
    int sub = ZQ.EditSubMode;
    if (sub < 0 || sub >= kEditModeCount || !window) return 0;
    // A view's own timer is no sign of the user's attention: it must not take the focus from the view a
    // drag is going on in.
    if (message == WM_TIMER) return 0;
    int index = -1;
    for (int i = 0; i < kEditViewCount; ++i)
        if (ZQ.EditViews[sub][i].used == 1 && ZQ.EditViews[sub][i].window == window) {
            index = i;
            break;
        }
    // A window that is not found among the views gives the focus to view 0.
    FocusViewIndex = index < 0 ? 0 : index;
    CurrentView = &ZQ.EditViews[sub][FocusViewIndex];
    // View 0 is the main window, whose messages go through Studio_WndMsg; nothing more is done for
    // it here.
    if (index <= 0) return 0;
    EDIT_VIEW& v = ZQ.EditViews[sub][index];
    VIEW_EXTRA& e = EditViewExtra[sub][index];
    // Each flat view shows two axes, so only those two are copied; the third coordinate keeps the
    // value an earlier view gave it.
    switch (v.viewType) {
        case 1: ActiveViewCentre.x = v.centreX; ActiveViewCentre.y = v.centreY; break;
        case 2: ActiveViewCentre.x = v.centreX; ActiveViewCentre.z = v.centreZ; break;
        case 3: ActiveViewCentre.z = v.centreZ; ActiveViewCentre.y = v.centreY; break;
        default: break;
    }
    ActiveViewZoom = v.zoom;
    WinRect r;
    if (Win_WindowRectGet(window, &r)) {
        e.x = r.left;
        e.y = r.top;
        v.width = r.right - r.left;
        v.height = r.bottom - r.top;
    }
    if (Win_ClientRectGet(window, &r)) {
        v.clientWidth = r.right - r.left;
        v.clientHeight = r.bottom - r.top;
    }
    // The state is written before the handler runs because the handlers test which buttons are
    // held. The capture lets a drag that leaves the window still deliver its moves and its release
    // here.
    auto button = [&](int* state, bool down, void (*handler)(WinLong)) {
        *state = down ? 1 : 0;
        if (down) Win_CaptureSet(window);
        else Win_CaptureRelease();
        handler(lParam);
        return (WinLong)1;
    };
    switch (message) {
        case WM_INITDIALOG:
            Win_TimerSet(window, kToolTimerId, kToolTimerMs);
            e.initialised = 1;
            return 1;
        case WM_MOVE:
        case WM_SIZE:
        case WM_ACTIVATE:
        case WM_EXITMENULOOP: Studio_RedrawAll(); return 1;
        // Clearing both window and used takes the view out of the scheduler and of the window
        // search above. Mode_Leave differs: it closes the windows but keeps the views for
        // reopening.
        case WM_CLOSE:
            View_WindowDestroy(window);
            v.window = nullptr;
            v.used = 0;
            return 1;
        case WM_GETMINMAXINFO: {
            WinMinMaxInfo* info = (WinMinMaxInfo*)(intptr_t)lParam;
            if (info) {
                // The upper limit is the screen size; if that cannot be read, the limit already in
                // the structure stays.
                info->minTrackSize = {100, 100};
                int w = 0, h = 0;
                Win_ScreenSizeGet(&w, &h);
                if (w > 0 && h > 0) info->maxTrackSize = {w, h};
            }
            return 1;
        }
        case WM_KEYDOWN:
            // The key table is updated before the guard is consulted, so held keys stay correct
            // even when Studio_KeyDown drops the event. Codes of 256 and above would fall outside
            // the table.
            if (wParam < 256) ZQ.Key[wParam] = 1;
            Studio_KeyDown((int)wParam);
            return 1;
        case WM_KEYUP:
            if (wParam < 256) ZQ.Key[wParam] = 0;
            Studio_KeyUp((int)wParam);
            return 1;
        case WM_MOUSEMOVE: Studio_MouseMove(lParam); return 1;
        case WM_LBUTTONDOWN: return button(&ZQ.MouseLeft, true, Studio_LButtonDown);
        case WM_LBUTTONUP: return button(&ZQ.MouseLeft, false, Studio_LButtonUp);
        case WM_MBUTTONDOWN: return button(&ZQ.MouseMiddle, true, Studio_MButtonDown);
        case WM_MBUTTONUP: return button(&ZQ.MouseMiddle, false, Studio_MButtonUp);
        case WM_RBUTTONDOWN: return button(&ZQ.MouseRight, true, Studio_RButtonDown);
        case WM_RBUTTONUP: return button(&ZQ.MouseRight, false, Studio_RButtonUp);
        case WM_CONTEXTMENU:
            // A right click on the window's frame shows its menu as a popup.
            if (WinMenu menu = Menu_WindowGet(window))
                Menu_PopupTrack(menu, window, Win_LowWord((uintptr_t)lParam), Win_HighWord((uintptr_t)lParam));
            return 1;
        case WM_COMMAND: {
            static const char* const kNames[] = {"Front", "Top", "Side"};
            int command = Win_LowWord(wParam);
            if (command >= 40077 && command <= 40079) {
                // 40077 gives view type 1 (Front), 40078 gives 2 (Top) and 40079 gives 3 (Side);
                // the title array counts from 0, hence the minus one.
                v.viewType = command - 40076;
                Win_WindowTitleSet(window, kNames[v.viewType - 1]);
                v.redraw = 1;
            } else if (command == 40081) {
                View_SketchDlgOpen(window);
            } else if (command == 40100) {
                View_Fit();
            }
            return 1;
        }
        default:
            // The flag set by WM_INITDIALOG lasts until the first message that no case above
            // handles.
            if (e.initialised == 1) e.initialised = 0;
            return 0;
    }
}
