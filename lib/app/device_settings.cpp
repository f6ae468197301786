// The device settings a program changes while it runs: waiting for the vertical sync and anti-aliasing.
// Each resets the device, taking the render targets down before and making them again after. Leans on
// the shell (lib/core/shell) and the render targets (lib/draw/render_target).
#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/draw/render_target.h"

// ---- internal helpers ----
namespace {

void DeviceResetWithTargets() {
    RenderTex_ReleaseAll();
    DeviceReset();
    RenderTex_RestoreAll();
    RenderTex_Request(0);
}

}  // namespace

// ---- members of the library object ----
void Library::V_SyncSet(bool on) {
    if (Shell.Windowed && Shell.device) {
        Shell.params.presentationInterval = on ? GFX_PRESENT_INTERVAL_ONE : GFX_PRESENT_INTERVAL_IMMEDIATE;
        Shell.windowedSettings.presentInterval = Shell.params.presentationInterval;
        DeviceResetWithTargets();
    }
    LibData.VSync = on ? 1 : 0;
    LogPrint(on ? "垂直同期を待つ ZQ.V_SyncSet()" : "垂直同期を待たない ZQ.V_SyncSet()");
    FrameTimeReset();
}

void Library::AntiAliasSet(bool on) {
    if (Shell.Windowed) {
        AntiAliasDefault = (on && AntiAliasSupported) ? 1 : 0;
        int type = AntiAliasDefault ? GFX_MULTISAMPLE_4 : GFX_MULTISAMPLE_NONE;
        Shell.params.multiSampleType = type;
        Shell.params.multiSampleQuality = 0;
        Shell.windowedSettings.multiSampleType = type;
        Shell.windowedSettings.multiSampleQuality = 0;
        if (Shell.device) DeviceResetWithTargets();
    } else {
        AntiAliasDefault = 0;
    }
    LogPrint(AntiAliasDefault ? "アンチエイリアス ON" : "アンチエイリアス OFF");
}
