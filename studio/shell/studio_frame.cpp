// The studio frame: what the shell does once per idle pass before a view is rendered.
#include "studio/shell/studio_frame.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/model/motion.h"
#include "lib/model/obj3.h"
#include "lib/draw/light.h"
#include "lib/scene/animation.h"
#include "lib/scene/effect.h"
#include "lib/scene/map3.h"
#include "lib/scene/movie.h"
#include "lib/scene/model2.h"
#include "lib/scene/obj2.h"
#include "studio/model_edit/model3_groups.h"
#include "studio/model_edit/model3_paint.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/modes.h"

namespace {
int g_titleCounter = 0;
int g_groupSelectionSeen = -1;   // the 3D group list's current line when last looked at
// Pointer position at the latest camera drag; a pan copies it to the shared anchor once the
// movement is applied.
int g_dragX = 0, g_dragY = 0;

// The strip beside the 3D group list starts at the list's first visible line, and is painted again
// when the list scrolls or its selection moves.
void GroupListFollow() {
    // Polled once per frame. LB_GETCURSEL gives -1 when nothing is selected, so the initial -1 in
    // g_groupSelectionSeen counts as no change.
    WinHandle list = Dlg_Item(Dlg_FindByResource("3D_GROUP_DLG"), kGroupListId);
    if (!list) return;
    int selection = (int)Win_MessageSend(list, LB_GETCURSEL, 0, 0);
    int top = (int)Win_MessageSend(list, LB_GETTOPINDEX, 0, 0);
    if (selection != g_groupSelectionSeen || top != GroupStripTop) GroupStripRepaint = 1;
    g_groupSelectionSeen = selection;
    GroupStripTop = top;
}

// Turns a pixel drag into world units for an axis view. Its zoom is a scale, so the distance is
// divided by it: 40 pixels at zoom 0.25 move the centre by 4. A zoom of 0 is taken as 1 to avoid
// the division.
void OrthoMove(EDIT_VIEW* v, float dx, float dy) {
    float z = v->zoom != 0 ? v->zoom : 1;
    dx = dx / z * 0.025f;
    dy = dy / z * 0.025f;
    // Each type moves the two axes it shows and leaves its depth axis alone; other types do not
    // move.
    switch (v->viewType) {
        case 1: v->centreX -= dx; v->centreY += dy; break;
        case 2: v->centreX -= dx; v->centreZ -= dy; break;
        case 3: v->centreZ += dx; v->centreY += dy; break;
        default: break;
    }
}

// Middle alone, or left and right together, pans; right alone orbits. View_CurrentSet has to run
// earlier in the frame, and the mouse deltas must not have been cleared yet.
void MouseCamera() {
    EDIT_VIEW* v = CurrentView;
    bool l = ZQ.MouseLeft != 0, m = ZQ.MouseMiddle != 0, r = ZQ.MouseRight != 0;
    if (!v) return;
    if ((m && !l && !r) || (l && r && !m)) {
        g_dragX = EditMouseX;
        g_dragY = EditMouseY;
        // Measured from the anchor, which moves up to the pointer at the end of the pan. Without
        // that step the same distance would be added again on each frame.
        float dx = (float)(g_dragX - DragLastX), dy = (float)(g_dragY - DragLastY);
        int mode = ZQ.EditMode;
        bool perspective = v->viewType == 0 || v->viewType == 4;
        if (mode >= 0 && mode < kEditModeCount && ModeScreenEditing(mode)) {
            int w, h;
            Win_ScreenSizeGet(&w, &h);
            v->centreX += EditMouseDeltaX;
            v->centreY += EditMouseDeltaY;
            // Limits for the centre come from the screen size: 1920 by 1080 gives x from -639 to
            // 638 and y from -299 to 376. The upper limit is tested last, so it wins on a screen
            // so small that the limits cross.
            float xLo = 321 - w / 2.0f, xHi = w / 2.0f - 322, yLo = 241 - h / 2.0f, yHi = h / 2.0f - 164;
            if (v->centreX < xLo) v->centreX = xLo;
            if (v->centreX > xHi) v->centreX = xHi;
            if (v->centreY < yLo) v->centreY = yLo;
            if (v->centreY > yHi) v->centreY = yHi;
        } else if (mode == 3 || mode == 25) {
            if (perspective) { v->centreX += dx; v->centreY += dy; }
            else OrthoMove(v, dx, dy);
        } else if (perspective) {
            Mat4 rot;
            Vec3 zero = {0, 0, 0}, one = {1, 1, 1}, d = {dx, dy, 0}, t;
            // Zero translation and unit scale make this a pure rotation, which turns the screen
            // drag into the orbit's axes so the pan follows what the viewer sees.
            Matrix_World(&rot, &zero, -ViewYaw, ViewPitch, 0, &one);
            Vec3_Transform(&t, &d, &rot);
            // The step grows with the camera distance: at zoom 3.2 it is 0.0416 units per pixel,
            // so a 100-pixel drag covers about 4.2.
            float f = v->zoom * 0.013f;
            v->centreX -= t.x * f;
            v->centreY += t.y * f;
            v->centreZ += t.z * f;
        } else {
            OrthoMove(v, dx, dy);
        }
        DragLastX = g_dragX;
        DragLastY = g_dragY;
    } else if (r && !l && !m) {
        g_dragX = EditMouseX;
        g_dragY = EditMouseY;
        if (v->viewType == 0 && !ZQ.Key[VK_CONTROL]) {
            // 50 pixels turn the view by 10. Holding Control suppresses the orbit.
            ViewYaw += EditMouseDeltaX * 0.2f;
            ViewPitch += EditMouseDeltaY * 0.2f;
            // Stops the eye from passing over the top or bottom of the orbit, where the picture
            // would flip.
            if (ViewPitch > 90) ViewPitch = 89.9f;
            if (ViewPitch < -90) ViewPitch = -89.9f;
        }
    }
}
// Z held with a button down zooms the current view: in the perspective view of the preview and the 3D
// model editor the view's zoom (a distance), in the other modes' perspective view the 2D screen zoom,
// and in the other view types the view's zoom (a scale), each the other way round.
void KeyZoom() {
    EDIT_VIEW* v = CurrentView;
    bool l = ZQ.MouseLeft != 0, r = ZQ.MouseRight != 0;
    if (!v || !ZQ.Key['Z'] || (!l && !r)) return;
    // Proportional to the view's zoom, so zooming feels even at any distance: at 3.2 with a
    // FrameStep of 1 it is about 0.053. The 2D screen zoom uses this same step.
    float step = v->zoom * 0.01667f * FrameStep;
    int sub = ZQ.EditSubMode;
    // Left counts as +1 and right as -1, and an unpressed button is skipped. With both held the
    // two steps cancel out.
    for (float sign : {l ? 1.0f : 0.0f, r ? -1.0f : 0.0f}) {
        if (sign == 0) continue;
        if (v->viewType == 0) {
            if (sub == 0 || sub == 13 || (sub >= 15 && sub <= 19)) v->zoom -= sign * step;
            else Screen2DZoom -= sign * step;
        } else {
            v->zoom += sign * step;
        }
    }
    Studio_RedrawAll();
    KeyView_RepaintAll();
}
}  // namespace

// The library's screen-editing table, written at start-up (modes 4, 20, 22 and 26).
bool ModeScreenEditing(int mode) { return mode >= 0 && mode < kEditModeCount && ZQ.EditModeScreenFlags[mode] == 1; }

namespace {
// Compares what follows the last dot, ignoring case; a path without a dot never matches.
bool ExtensionIs(const char* path, const char* ext) {
    const char* dot = std::strrchr(path, '.');
    return dot && strcasecmp(dot + 1, ext) == 0;
}

// " %s   %s ( Ver %4.3f )" with a version, " %s   %s" without, " %s" when there is no file.
void TitleWith(char* out, int size, const char* file, bool withVersion, int version) {
    // A null or empty name falls back to the bare title. Versions are stored in thousandths, so
    // 1250 prints as 1.250.
    if (!file || !*file) std::snprintf(out, (size_t)size, " %s", AppTitle);
    else if (withVersion) std::snprintf(out, (size_t)size, " %s   %s ( Ver %4.3f )", AppTitle, file, version / 1000.0);
    else std::snprintf(out, (size_t)size, " %s   %s", AppTitle, file);
}
}  // namespace

// The bare title is written first and stands whenever the mode has no branch or its object is not
// found. In mode 0 the version appears just for files with the zqp extension.
void Studio_TitleFormat(char* out, int size) {
    int mode = ZQ.EditMode, sub = ZQ.EditSubMode;
    std::snprintf(out, (size_t)size, " %s", AppTitle);
    if (mode == 0) {
        Model3* model = Model3_Get(PreviewModelId);
        if (model && model->polygonCount > 0 && model->path[0])
            TitleWith(out, size, model->path, ExtensionIs(model->path, "zqp"), model->version);
    } else if (mode == 4 && sub == 5) {
        if (Obj2* o = Edit2D_Obj2Id >= 0 ? Obj2_Get(Edit2D_Obj2Id) : nullptr) TitleWith(out, size, o->fileName, true, o->version);
    } else if (mode == 4 && sub >= 7 && sub <= 11) {
        if (MODEL2_DATA* m = Model2Slots[0]) TitleWith(out, size, m->fileName, true, m->version);
    } else if (mode == 12 && sub >= 15 && sub <= 19) {
        if (Model3* m = Model3_Get(Studio_CurrentModelIndex())) TitleWith(out, size, m->path, true, m->version);
    } else if (mode == 21) {
        if (EFFECT_DATA* e = EffectEditDataIndex >= 0 ? Effect_DataGet(EffectEditDataIndex) : nullptr)
            TitleWith(out, size, e->file, true, e->version);
    } else if (mode == 23) {
        if (MAP3_DATA* m = EditMap3Index >= 0 ? Map3_Get(EditMap3Index) : nullptr) TitleWith(out, size, m->name, true, m->version);
    } else if (mode == 25) {
        TitleWith(out, size, MovieData.fileName, true, MovieData.version);
    }
}

// One pass runs in a fixed order: the current object and view, input and playback, the mode's own
// hook, the library updates, then camera and light. Later steps read what earlier ones set, so
// moving a call can delay its effect by a frame.
void Studio_Frame() {
    Studio_CurrentUpdate();
    View_CurrentSet();
    Paint3D_Step();
    int sub = ZQ.EditSubMode;
    if (sub >= 0 && sub < kEditModeCount) {
        // Both sides are reduced to true or false before the comparison, so the library's setter
        // is called only on a real change, such as after a switch of sub-mode.
        if ((Studio.vsync[sub] != 0) != (LibData.VSync != 0)) ZQ.V_SyncSet(Studio.vsync[sub] != 0);
        if ((Studio.cpuPossession[sub] != 0) != (LibData.CpuPossession != 0))
            ZQ.CPU_PossessionSet(Studio.cpuPossession[sub] != 0);
    }
    if (ZQ.EditMode == 4 && (sub == 5 || sub == 11)) TimelineRows_KeysZQAZQB();
    if (ZQ.EditMode == 12 && (sub == 13 || sub == 19)) TimelineRows_KeysZQOZQP();
    if (StudioRedrawRequest == 1) {
        // Cleared before the redraw, so a request raised while it runs is kept for the next frame.
        StudioRedrawRequest = 0;
        Studio_RedrawAll();
    }
    GroupListFollow();
    // The preview model casts a planar shadow on the ground when the option asks for one.
    if (ZQ.EditMode == 0)
        if (Model3* preview = Model3_Get(PreviewModelId)) preview->shadowType = Studio.previewShadow == 3 ? 3 : 0;
    MouseCamera();
    if (Playing == 1) {
        Studio_RedrawAll();
        // With playback on, RenderKind picks the single stepper to run; other kinds still get the
        // redraw above.
        switch (ZQ.RenderKind) {
            case 2: Playback_StepZQA(); break;
            case 3: Playback_StepZQB(); break;
            case 4: Playback_StepZQO(); break;
            case 5: Playback_StepZQP(); break;
            case 7: Playback_StepEffect(); break;
            default: break;
        }
    }
    if (ZQ.EditMode == 23 || ZQ.EditMode == 24) Animation_AdvanceAll();
    if (ZQ.EditMode == 25) {
        // Runs before the state test, so a movie that reaches state 2 in this step is stopped in
        // the same frame.
        Movie_FrameProcess();
        if (MovieData.playState == 2) EditMovie_Stop();
    }
    // The title is rebuilt on every 61st pass rather than on each one, so a changed file name can
    // take that long to show.
    if (++g_titleCounter > 60) {
        g_titleCounter = 0;
        char title[600];
        Studio_TitleFormat(title, (int)sizeof(title));
        if (Win_MainWindow()) Win_WindowTitleSet(Win_MainWindow(), title);
    }
    Mode_Frame();
    // Comes before the camera is placed, so a zoom change is visible in this frame.
    KeyZoom();
    Obj2_AllKeyUpdate();
    Model2_Update();
    Model3_Update();
    Obj3_Update();
    int m = ZQ.EditMode;
    // In these cases the shell leaves the camera as it finds it, including mode 0 when it was
    // entered from mode 25.
    bool ownCamera = m == 21 || m == 25 || m == 26 || (m == 0 && ZQ.PrevEditMode == 25);
    if (!ownCamera && sub >= 0 && sub < kEditModeCount) {
        const EDIT_VIEW& v0 = ZQ.EditViews[sub][0];
        Mat4 rot;
        // The eye starts 15 times the zoom behind the centre and is turned by the orbit angles. At
        // zoom 3.2 with both angles 0 it sits 48 units back along z. View 0 supplies the values
        // whichever view has the focus.
        Vec3 zero = {0, 0, 0}, one = {1, 1, 1}, back = {0, 0, -15 * v0.zoom}, eye;
        Matrix_World(&rot, &zero, ViewYaw, ViewPitch, 0, &one);
        Vec3_Transform(&eye, &back, &rot);
        ZQ.CameraEyeSet(v0.centreX + eye.x, v0.centreY + eye.y, v0.centreZ + eye.z);
        ZQ.CameraTargetSet(v0.centreX, v0.centreY, v0.centreZ);
    }
    if (!(m == 21 || m == 25 || m == 26)) {
        // The light follows the eye, so the camera must be set first. The fixed position replaces
        // it afterwards when that option is on, and swapping the two would lose the fixed light.
        Light_PositionSet2(ZQ.CameraEyeGet());
        if (Studio.fixedLightNow == 1) Light_PositionSet(-125, 125, -500);
    }
    Light_DiffuseSet(1, 1, 1);
    Light_AmbientSet(0.25f, 0.25f, 0.25f);
    LibData.ShadowColor[0] = LibData.ShadowColor[1] = LibData.ShadowColor[2] = 0;
    LibData.ShadowColor[3] = 0.12f;
    ToolDlg_RefreshAll();
    // Cleared last, after the camera code has used them; otherwise a still pointer would keep
    // turning the view while the button is held.
    EditMouseDeltaX = EditMouseDeltaY = 0;
}

void Studio_FrameCallback() { Studio_Frame(); }

// Entry point on the library's side: each call runs one full Studio_Frame pass.
void Library::App_Frame() { Studio_FrameCallback(); }
