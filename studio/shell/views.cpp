// The views: view windows drawn with their present texture, adding, closing and reopening them, the
// current view, the movie mode's camera per view type, the wheel, the ray test and selection buffers,
// and the underlay-image dialog.
#include "studio/shell/views.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "lib/core/image_pool.h"
#include "lib/core/parallel.h"
#include "lib/core/shell.h"
#include "lib/scene/movie.h"
#include "platform/text/text.h"
#include "platform/win/menu.h"
#include "studio/model_edit/model3_motion.h"
#include "studio/model_edit/model3_object.h"
#include "studio/scene_edit/edit_effect.h"
#include "studio/resources/resources.h"
#include "studio/shell/main_window.h"
#include "studio/shell/modes.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/tool_windows.h"

// ---- state ----
int* VertexSelection = nullptr;
int* VertexMarks = nullptr;
float* VertexScreen = nullptr;
float* PolygonCentres = nullptr;
float* PolygonScreenAux = nullptr;
uint8_t* VertexBytes = nullptr;
int PickedVertex = -1, PickedPolygon = -1, ModelEdit_CurrentVertex = -1;
uint8_t RectSelectFlags[2];
char SketchFiles[3][256];
int SketchImages[3] = {-1, -1, -1};
uint8_t SketchShow = 1;
TOOL_WINDOW SketchDlgWindow;

namespace {
const char* const kViewClass = "WIN_DLG";
const char* const kTypeTitles[5] = {"", "Front", "Top", "Side", "Pers"};
int g_vertexCapacity = 0;

// The buffers live for the whole run, as the editors keep pointers into them.
std::vector<int> g_vertexSelection, g_vertexMarks;
std::vector<float> g_vertexScreen, g_polygonCentres, g_polygonAux;
std::vector<uint8_t> g_vertexBytes;

GfxDevice* DeviceInUse() { return Shell.device; }

bool SubModeOk(int sub) { return sub >= 0 && sub < kEditModeCount; }

// Creates the window of view `index` of the sub-mode at its saved rectangle, titled by its type.
void ViewWindowCreate(int sub, int index) {
    View_ClassRegister();
    EDIT_VIEW& v = ZQ.EditViews[sub][index];
    VIEW_EXTRA& e = EditViewExtra[sub][index];
    int type = v.viewType >= 1 && v.viewType <= 4 ? v.viewType : 1;
    int w = v.width > 0 ? v.width : 256, h = v.height > 0 ? v.height : 256;
    WinHandle win = Win_WindowCreate(kViewClass, kTypeTitles[type], e.x, e.y, w, h, Win_MainWindow(), false);
    if (!win) return;
    v.window = win;
    e.initialised = 1;
    // The view's menu: its menu bar, and a popup on a right click on its frame.
    Menu_WindowSet(win, Menu_Load(StudioRes_Menu("MENU_WIN")));
    Win_MessageSend(win, WM_INITDIALOG, 0, 0);
    Win_WindowShow(win, true);
}

bool Is2DType(int type) { return type >= 1 && type <= 3; }

void WheelZoom(float factor) {
    if (!CurrentView) return;
    CurrentView->zoom *= factor;
    Studio_RedrawAll();
}

// The zoom step of one wheel notch; `back` is the wheel turned towards the user.
void Wheel(bool back) {
    Studio_CurrentUpdate();
    if (!CurrentView) return;
    bool reverse = Studio.reverseWheel != 0;
    int mode = ZQ.EditMode, sub = ZQ.EditSubMode;
    bool flat = Is2DType(CurrentView->viewType);
    switch (mode) {
    case 0:
    case 23:
    case 24:
        WheelZoom(back ? (reverse ? 0.8f : 1.2f) : (reverse ? 1.2f : 0.8f));
        break;
    case 4:
        // The modelling sub-modes of the 2D editor zoom the same way whatever the reverse option says.
        if (sub >= 7 && sub <= 10) WheelZoom((flat == back) ? 1.2f : 0.8f);
        else if (sub == 5 || sub == 11) Edit2D_WheelStep(back);
        break;
    case 12:
        if (sub >= 15 && sub <= 18) {
            bool in = flat ? !back : back;   // towards the user: 2D views shrink, perspective grows
            if (reverse) in = !in;
            WheelZoom(in ? 1.2f : 0.8f);
        }
        if (sub == 19) back ? Model3Edit_Motion_GotoNextKey() : Model3Edit_Motion_GotoPrevKey();
        if (sub == 13) Model3Edit_Object_WheelStep(back);
        break;
    case 21:
        if (EFFECT_INSTANCE* inst = EditEffect_Instance())
            EditEffect_FrameSet(back ? EditEffect_NextKeyFrame(inst->frame) : EditEffect_PrevKeyFrame(inst->frame));
        break;
    case 25:
        EditMovie_Wheel(back);
        break;
    default:
        break;   // the key steps of the keyframe editors come with those editors
    }
}
}  // namespace

// ---- view windows ----
void View_ClassRegister() { Dlg_ViewClassRegister(kViewClass, WinDlgProc, DeviceInUse); }

void View_CurrentSet() {
    int sub = ZQ.EditSubMode;
    if (!SubModeOk(sub)) {
        CurrentView = nullptr;
        return;
    }
    if (!ZQ.MouseLeft && !ZQ.MouseMiddle && !ZQ.MouseRight) {
        WinHandle active = Win_FocusGet();
        FocusViewIndex = 0;
        for (int i = 0; i < kEditViewCount && active; ++i)
            if (ZQ.EditViews[sub][i].used == 1 && ZQ.EditViews[sub][i].window == active) {
                FocusViewIndex = i;
                break;
            }
    }
    int i = FocusViewIndex >= 0 && FocusViewIndex < kEditViewCount ? FocusViewIndex : 0;
    CurrentView = &ZQ.EditViews[sub][i];
}

void View_Add(int reopen, int x, int y, int width, int height) {
    int sub = ZQ.EditSubMode;
    if (!SubModeOk(sub)) return;
    for (int i = 1; i < kEditViewCount; ++i) {
        EDIT_VIEW& v = ZQ.EditViews[sub][i];
        if (v.used != 0) continue;
        if (EditViewCount[sub] < i + 1) EditViewCount[sub] = i + 1;
        VIEW_EXTRA& e = EditViewExtra[sub][i];
        v.used = 1;
        e.reopen = reopen;
        e.x = x;
        e.y = y;
        v.width = width;
        v.height = height;
        v.viewType = 1;
        if (v.zoom == 0) v.zoom = 0.25f;   // a zoom of 0 would divide the 2D mappings by nothing
        if (!Win_WindowExists(v.window)) ViewWindowCreate(sub, i);
        if (Win_WindowExists(v.window)) {
            Win_WindowMove(v.window, x, y, width, height, true);
            Win_WindowShow(v.window, true);
            Win_WindowTitleSet(v.window, "Front");
        }
        Studio_RedrawAll();
        return;
    }
}

void View_WindowDestroy(WinHandle window) {
    Menu_Destroy(Menu_WindowGet(window));
    Win_WindowDestroy(window);
}

void View_CloseExtra() {
    int sub = ZQ.EditSubMode;
    if (!SubModeOk(sub)) return;
    int n = EditViewCount[sub] < kEditViewCount ? EditViewCount[sub] : kEditViewCount;
    for (int i = 1; i < n; ++i) {
        EDIT_VIEW& v = ZQ.EditViews[sub][i];
        if (Win_WindowExists(v.window)) View_WindowDestroy(v.window);
        v.window = nullptr;
    }
    if (Win_MainWindow()) Win_FocusSet(Win_MainWindow());
}

void View_Reopen() {
    int sub = ZQ.EditSubMode;
    if (!SubModeOk(sub)) return;
    int n = EditViewCount[sub] < kEditViewCount ? EditViewCount[sub] : kEditViewCount;
    for (int i = 1; i < n; ++i) {
        EDIT_VIEW& v = ZQ.EditViews[sub][i];
        if (v.used != 1 || Win_WindowExists(v.window) || EditViewExtra[sub][i].reopen != 1) continue;
        v.window = nullptr;
        ViewWindowCreate(sub, i);
        if (Win_WindowExists(v.window))
            Win_WindowMove(v.window, EditViewExtra[sub][i].x, EditViewExtra[sub][i].y, v.width > 0 ? v.width : 256,
                           v.height > 0 ? v.height : 256, true);
    }
    if (Win_MainWindow()) Win_FocusSet(Win_MainWindow());
}

void View_CameraSet(int viewIndex) {
    int sub = ZQ.EditSubMode;
    if (!SubModeOk(sub) || viewIndex < 0 || viewIndex >= kEditViewCount) return;
    const EDIT_VIEW& v = ZQ.EditViews[sub][viewIndex];
    float z = v.zoom != 0 ? v.zoom : 1.0f;
    float cx = v.centreX, cy = v.centreY, cz = v.centreZ;
    switch (v.viewType) {
    case 1:
        ZQ.CameraEyeSet(cx, cy + 10, -16 / z - cz);
        ZQ.CameraTargetSet(cx, cy + 10, -cz);
        break;
    case 2:
        ZQ.CameraEyeSet(cx, cy + 21 / z, -0.01f - cz);
        ZQ.CameraTargetSet(cx, cy + 10, -cz);
        break;
    case 3:
        ZQ.CameraEyeSet(cx + 16 / z, cy + 10, -cz);
        ZQ.CameraTargetSet(cx, cy + 10, -cz);
        break;
    default:
        // The perspective views look through the movie's camera track at its current frame (the movie
        // step places the camera too, but by the view it rendered last).
        for (MOVIE_TRACK* t : MovieData.tracks) {
            if (t->type != MOVIE_TRACK_CAMERA) continue;
            Movie_TrackInterpolate(&MovieData, t, t->currentKey, t->blend);
            ZQ.CameraEyeSet(t->values[MOVIE_V_X], t->values[MOVIE_V_X + 1], t->values[MOVIE_V_X + 2]);
            ZQ.CameraTargetSet(t->values[MOVIE_V_TX], t->values[MOVIE_V_TX + 1], t->values[MOVIE_V_TX + 2]);
            break;
        }
        break;
    }
}

// Fitting, picking and projection work on the 3D model editor's model; they come with that editor.

void View_WheelBack() { Wheel(true); }
void View_WheelForward() { Wheel(false); }

bool Ray_TriangleHit(const Vec3& o, const Vec3& d, const Vec3& p0, const Vec3& p1, const Vec3& p2, float* t, float* u,
                     float* v) {
    Vec3 e1{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, e2{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    Vec3 p{d.y * e2.z - d.z * e2.y, d.z * e2.x - d.x * e2.z, d.x * e2.y - d.y * e2.x};
    float det = e1.x * p.x + e1.y * p.y + e1.z * p.z;
    if (det > -0.001f && det < 0.001f) return false;
    Vec3 s{o.x - p0.x, o.y - p0.y, o.z - p0.z};
    float uu = s.x * p.x + s.y * p.y + s.z * p.z;
    Vec3 q{s.y * e1.z - s.z * e1.y, s.z * e1.x - s.x * e1.z, s.x * e1.y - s.y * e1.x};
    float vv = d.x * q.x + d.y * q.y + d.z * q.z;
    if (det > 0) {
        if (uu < 0 || uu > det || vv < 0 || uu + vv > det) return false;
    } else {
        if (uu > 0 || uu < det || vv > 0 || uu + vv < det) return false;
    }
    float tt = e2.x * q.x + e2.y * q.y + e2.z * q.z;
    if (t) *t = tt / det;
    if (u) *u = uu / det;
    if (v) *v = vv / det;
    return true;
}

// ---- selection ----
void Select_BuffersAlloc() {
    if (g_vertexCapacity > 0) return;
    int vmax = VertexMax > 0 ? VertexMax : 4 * 65000, pmax = PolygonMax > 0 ? PolygonMax : 65000;
    // Fresh memory filled on several threads (made once, at start-up).
    const std::function<void()> fills[] = {
        [vmax] {
            g_vertexSelection.assign((size_t)vmax, 0);
            g_vertexMarks.assign((size_t)vmax, 0);
            g_vertexBytes.assign((size_t)vmax, 0);
        },
        [vmax] { g_vertexScreen.assign((size_t)vmax * 3, 0.0f); },
        [pmax] {
            g_polygonCentres.assign((size_t)pmax * 2, 0.0f);
            g_polygonAux.assign((size_t)pmax * 2, 0.0f);
        },
    };
    Parallel_Run(fills, (int)(sizeof fills / sizeof fills[0]));
    VertexSelection = g_vertexSelection.data();
    VertexMarks = g_vertexMarks.data();
    VertexScreen = g_vertexScreen.data();
    PolygonCentres = g_polygonCentres.data();
    PolygonScreenAux = g_polygonAux.data();
    VertexBytes = g_vertexBytes.data();
    g_vertexCapacity = vmax;
}

int Select_VertexCapacity() { return g_vertexCapacity; }

void Select_All(uint8_t flag) {
    for (int i = 0; i < g_vertexCapacity; ++i) VertexMarks[i] = VertexSelection[i] = flag;
    // The polygons' own flags belong to the model the 3D editor edits; it clears them with this call.
}

void Select_RectMode() {
    RectSelectFlags[0] = RectSelectFlags[1] = 0;
    if (ZQ.Key['Z']) return;
    bool ctrl = ZQ.Key[VK_CONTROL] != 0;
    bool left = ZQ.MouseLeft != 0, right = ZQ.MouseRight != 0;
    bool perspective = CurrentView && !Is2DType(CurrentView->viewType);
    if (left && !right) {
        if (ctrl) RectSelectFlags[1] = 1;
        else RectSelectFlags[0] = 1;
    } else if (right && !left && (!perspective || ctrl)) {
        RectSelectFlags[1] = 1;
    }
}

// ---- underlay images ----
// The layer draws a window's children inside it, so the dialog is a window of the main window rather
// than of the view that asked for it; it stays one dialog for all views.
void View_SketchDlgOpen(WinHandle) { ToolWindow_Open(&SketchDlgWindow, StudioRes_Dialog("SKETCH_DLG"), SketchDlgProc, true); }

WinLong SketchDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    if (ToolWindow_Message(&SketchDlgWindow, dialog, message)) {
        Dlg_ItemCheckSet(dialog, 1391, SketchShow);
        for (int i = 0; i < 3; ++i) Dlg_ItemTextSet(dialog, 1012 + i, SketchFiles[i]);
        return 0;
    }
    switch (message) {
    case WM_INITDIALOG: return 1;
    case WM_MOVE:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_EXITMENULOOP: Studio_RedrawAll(); return 0;
    case WM_COMMAND: {
        int id = Win_LowWord(wParam);
        int slot = id == 1390 ? 0 : id == 1393 ? 1 : id == 1394 ? 2 : -1;
        if (slot >= 0) {
            const char* name = ZQ.FileOpenDialog(dialog, "*", "下絵用のファイルを、選択して下さい。", SketchFiles[slot]);
            if (name && name[0]) {
                Text_CopyUtf8(SketchFiles[slot], (int)sizeof SketchFiles[slot], name);
                Image_Load(&SketchImages[slot], name);
                SketchShow = 1;
            }
            ZQ.FrameTimeReset();
        } else if (id == 1391) {
            SketchShow = SketchShow ? 0 : 1;
            Studio_RedrawAll();
        } else if (id == 1392) {
            ToolWindow_Close(&SketchDlgWindow);
            return 1;
        }
        SketchDlgWindow.refresh = 1;
        return 1;
    }
    default: return 0;
    }
}
