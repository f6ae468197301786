// The particle prototype mode (see edit_particle.h): the sparks' life, the burst clock, the overlay and
// the parameter dialog. Leans on the library's image pool, blend types, text queue and random numbers.
#include "studio/scene_edit/edit_particle.h"

#include "lib/core/image_pool.h"
#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/draw/image_draw.h"
#include "lib/draw/blend.h"
#include "lib/draw/text.h"
#include "studio/resources/resources.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"
#include "studio/shell/tool_windows.h"

// ---- state ----
EXPLOSION_SPARK ExplosionSparks[kExplosionSparks];
// Starting at 100 shortens the wait for the first burst: with a period of 180 it comes on the 81st
// update, when the count reaches 181.
EDIT_PARTICLE EditParticle = {100, {}};
int ParticlePeriod = 180, ParticleBurst = 300;

namespace {
constexpr int kPeriodTrack = 116, kBurstTrack = 113, kPeriodEdit = 119, kBurstEdit = 122;

// The range 0 to maximum travels packed in one long, and the thumb starts in the middle, so a
// maximum of 180 puts it at 90.
void TrackInit(WinHandle dialog, int id, int maximum) {
    Dlg_ItemSend(dialog, id, TBM_SETRANGE, 1, Win_MakeLong(0, maximum));
    Dlg_ItemSend(dialog, id, TBM_SETPOS, 1, maximum / 2);
}
}  // namespace

// ---- public functions ----
int Spark_FindFree() {
    for (int i = 0; i < kExplosionSparks; ++i)
        if (!ExplosionSparks[i].active) return i;
    // Delayed sparks count as taken too, since they are active from the moment they are spawned.
    return -1;
}

// Picks a point inside a circle by drawing from the whole 320 x 240 area until one falls within
// the radius. Radius 0 accepts only the exact centre (160, 120), so the loop runs until that pair
// is drawn.
void Spark_Spawn(EXPLOSION_SPARK* s, int radius, int delay) {
    s->active = 1;
    s->unused = 0;
    s->delay = delay;
    // The fade takes 4 an update, so a spark lasts 64 of them: 3 is left after 63, and the next
    // one frees the slot.
    s->alpha = 255;
    int d, c;
    do {
        d = ZQ.RandomInt(320);
        c = ZQ.RandomInt(240);
    } while ((d - 160) * (d - 160) + (c - 120) * (c - 120) > radius * radius);
    // A 64-pixel image centred on the point around the frame's centre (320, 240).
    s->x = (float)(d - 160 + 320 - 32);
    s->y = (float)(c - 120 + 240 - 32);
}

void Spark_Update(EXPLOSION_SPARK* s) {
    if (!s->active) return;
    // The update that brings the delay to 0 returns before the fade, so a delayed spark is first
    // drawn at 255. One spawned with delay 0 fades in the same update and first shows at 251.
    if (s->delay > 0) {
        s->delay -= 1;
        return;
    }
    s->alpha -= 4;
    if (s->alpha <= 0) s->active = 0;
}

void Spark_Draw(const EXPLOSION_SPARK* s) {
    if (!s->active || s->delay != 0) return;
    // The blend type is shared drawing state, so alpha blending is put back after each spark;
    // otherwise whatever is drawn next would be added too.
    Blend_TypeSet(BLEND_ADD);
    Image_DrawColor(&ImageHandles[0], s->x, s->y, 128, 128, 128, (int)s->alpha);
    Blend_TypeSet(BLEND_ALPHA);
}

WinLong ParameterDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam) {
    bool fill = ToolWindow_Message(&EditParticle.parameterWindow, dialog, message);
    if (message == WM_INITDIALOG) {
        Dlg_ItemTextSet(dialog, 100, "フレーム数");
        // Creating the dialog puts both values back to 180 and 300, whatever they were before.
        ParticlePeriod = 180;
        TrackInit(dialog, kPeriodTrack, 180);
        Dlg_ItemTextSet(dialog, 101, "爆発数");
        ParticleBurst = 300;
        TrackInit(dialog, kBurstTrack, 300);
        return 1;
    }
    // The trackbars report their moves as scroll messages with their own handle.
    if (message == WM_HSCROLL || message == WM_NOTIFY) {
        // WM_HSCROLL carries the control's handle in lParam itself, while WM_NOTIFY carries a
        // pointer to a header that holds it. A null handle ends as id -1 and the message is left
        // unhandled.
        WinHandle from = message == WM_HSCROLL ? (WinHandle)(intptr_t)lParam
                                               : (lParam ? ((const NMHDR*)(intptr_t)lParam)->hwndFrom : nullptr);
        int id = from && Ctl_IsControl(from) ? Ctl_Id(from) : -1;
        if (id == kPeriodTrack) ParticlePeriod = (int)Dlg_ItemSend(dialog, kPeriodTrack, TBM_GETPOS, 0, 0);
        else if (id == kBurstTrack) ParticleBurst = (int)Dlg_ItemSend(dialog, kBurstTrack, TBM_GETPOS, 0, 0);
        else return 0;
        EditParticle.parameterWindow.refresh = 1;
        return 1;
    }
    if (fill) {
        Dlg_ItemIntSet(dialog, kPeriodEdit, ParticlePeriod, true);
        Dlg_ItemIntSet(dialog, kBurstEdit, ParticleBurst, true);
    }
    (void)wParam;
    return 0;
}

// ---- mode hooks ----
void EditParticle_Enter() {
    Mode_MenuSet(StudioRes_Menu("MENU_PARTICLE"));
    ZQ.RenderKind = 7;
    ModeScreenSettings[20].gameWidth = 640;
    ModeScreenSettings[20].gameHeight = 480;
    CurrentModelSlot = 0;
    ZQ.EditViews[20][0].centreX = -160;
    ZQ.EditViews[20][0].centreY = -120;
    // The image name has no folder, so the data folder must be current before the load.
    FolderChange(ZQ.DataFolder);
    Image_Load(&ImageHandles[0], "爆発.png");
    EditParticle.frame = 100;
    int sw, sh;
    ToolWindow_ScreenSizeGet(&sw, &sh);
    ToolWindow_OpenPlaced(&EditParticle.parameterWindow, "107", ParameterDlgProc, 0, sh - 330, 740, 311);
    Studio_RedrawAll();
}

void EditParticle_Leave() {
    Playing = 0;
    ToolWindow_Close(&EditParticle.parameterWindow);
}

void EditParticle_Update() {
    ZQ.BackColorSet(0, 0, 0);
    // The clock counts updates, not time, which is why the overlay asks for vertical sync.
    EditParticle.frame += 1;
    // The count runs from 0 to the period inclusive, so a period of 180 gives 181 updates between
    // bursts, and 0 gives a burst on every update.
    if (EditParticle.frame > ParticlePeriod) {
        EditParticle.frame = 0;
        // Emptying the table first cuts off sparks still fading, and leaves all 300 slots for the
        // new burst.
        for (EXPLOSION_SPARK& s : ExplosionSparks) s.active = 0;
        for (int i = 0; i < ParticleBurst; ++i) {
            int free = Spark_FindFree();
            if (free < 0) continue;
            // The burst grows outwards and is staggered: spark 60 gets radius 60 and delay 2,
            // spark 299 gets radius 72 and delay 11.
            Spark_Spawn(&ExplosionSparks[free], i < 72 ? i : 72, (int)(i * 0.04));
        }
    }
    for (EXPLOSION_SPARK& s : ExplosionSparks) Spark_Update(&s);
    Studio_RedrawAll();
}

void EditParticle_DrawOverlay() {
    Text_Print(8, 8, "%s", "パーティクル編集モードは、現在開発中です。");
    if (!V_SyncGet()) Text_Print(10, -32, "%s", "オプション -> 垂直同期 -> ONにされないと、時の流れ(タイミング)が合いません。");
    for (const EXPLOSION_SPARK& s : ExplosionSparks) Spark_Draw(&s);
}

void EditParticle_Render() {}
void EditParticle_MouseMove(int) {}

// The shell stores the drag anchors at every press; the prototype has nothing of its own to do.
void EditParticle_LButtonDown(int) {}
void EditParticle_LButtonUp(int) {}
void EditParticle_MButtonDown(int) {}
void EditParticle_RButtonDown(int) {}
void EditParticle_RButtonUp(int) {}
