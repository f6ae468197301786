// The settings file: defaults, the field-by-field reader that accepts nothing outside the tables, the
// writer, and the options dialog's commands.
#include "studio/shell/settings.h"

#include <cstdio>
#include <cstring>

#include "lib/core/binary_io.h"
#include "lib/core/shell.h"

char ProgramSourceFolder[256];
char ProgramSourceFile[256];

namespace {
const int kWindowMin = -32, kWindowMax = 10000;
}

void Settings_Defaults() {
    for (int s = 0; s < kEditModeCount; ++s) {
        EditViewCount[s] = 4;
        for (int i = 0; i < 4; ++i) {
            EDIT_VIEW& v = ZQ.EditViews[s][i];
            v.used = 1;
            v.viewType = i;
            v.centreX = v.centreY = v.centreZ = 0;
            v.zoom = 0.25f;
            EditViewExtra[s][i].extra = 3;
            EditViewExtra[s][i].initialised = 1;
        }
        EDIT_VIEW& v0 = ZQ.EditViews[s][0];
        v0.window = Win_MainWindow();
        v0.centreY = 8;
        v0.zoom = 3.2f;
        static const int kPos[3][2] = {{96, 256}, {192, 44}, {600, 256}};
        for (int i = 1; i < 4; ++i) {
            EditViewExtra[s][i].x = kPos[i - 1][0];
            EditViewExtra[s][i].y = kPos[i - 1][1];
            ZQ.EditViews[s][i].width = 256;
            ZQ.EditViews[s][i].height = 256;
        }
        Studio.vsync[s] = (s == 0 || (s >= 20 && s <= 26)) ? 1 : 0;
        Studio.cpuPossession[s] = 0;
    }
    ZQ.AntiAliasDefault = 1;
    Studio.autoSelect = 0;
    Studio.grid = 1;
    Studio.fixedLight = 0;
    Studio.limit = 65000;
    Studio.reverseWheel = 0;
    ZQ.V_SyncSet(false);
    ZQ.CPU_PossessionSet(false);
}

void Settings_Encode(std::vector<uint8_t>* out) {
    BinWriter w;
    Bin_WriterInit(&w, 8192);
    Bin_WI32(&w, kSettingsVersion);
    for (int i = 0; i < 4; ++i) Bin_WI32(&w, MainWindowRect[i]);
    for (int i = 0; i < 32; ++i) Bin_W8(&w, 0);
    Bin_WI32(&w, EditedViewOnly);
    Bin_W8(&w, ZQ.AntiAliasDefault ? 1 : 0);
    Bin_W8(&w, 0); Bin_W8(&w, 0); Bin_W8(&w, 0);
    Bin_WI32(&w, LightingEnabled);
    Bin_WI32(&w, Studio.previewShadow);
    Bin_WI32(&w, Studio.showNormals);
    Bin_WI32(&w, Studio.autoSelect);
    Bin_WI32(&w, Studio.grid);
    Bin_WI32(&w, Studio.fixedLight);
    Bin_WI32(&w, Studio.limit);
    for (int s = 0; s < kEditModeCount; ++s) {
        int n = EditViewCount[s];
        if (n < 0) n = 0;
        if (n > kEditViewCount) n = kEditViewCount;
        Bin_WI32(&w, n);
        for (int i = 0; i < n; ++i) {
            const EDIT_VIEW& v = ZQ.EditViews[s][i];
            const VIEW_EXTRA& e = EditViewExtra[s][i];
            Bin_WI32(&w, v.used);
            if (v.used != 1) continue;
            Bin_WI32(&w, e.x); Bin_WI32(&w, e.y); Bin_WI32(&w, v.width); Bin_WI32(&w, v.height);
            Bin_WI32(&w, v.viewType);
            Bin_WI32(&w, e.extra);
            for (int k = 0; k < 10; ++k) Bin_WI32(&w, e.saved[k]);
        }
    }
    Bin_WI32(&w, kEditModeCount);
    Bin_WI32(&w, kToolSlots);
    for (int s = 0; s < kEditModeCount; ++s)
        for (int t = 0; t < kToolSlots; ++t) {
            const TOOL_WINDOW& tw = Studio.modeTools[s][t];
            Bin_WI32(&w, tw.x); Bin_WI32(&w, tw.y); Bin_WI32(&w, tw.width); Bin_WI32(&w, tw.height);
        }
    Bin_WBytes(&w, ProgramSourceFolder, 256);
    Bin_WBytes(&w, ProgramSourceFile, 256);
    Bin_W8(&w, LibData.CpuPossession ? 1 : 0);
    Bin_W8(&w, LibData.VSync ? 1 : 0);
    Bin_WI32(&w, kEditModeCount);
    Bin_WBytes(&w, Studio.vsync, kEditModeCount);
    Bin_WBytes(&w, Studio.cpuPossession, kEditModeCount);
    Bin_W8(&w, Studio.reverseWheel);
    out->assign(w.data, w.data + w.size);
    Bin_WriterFree(&w);
}

// Reads into the live records as it goes, as the file is laid out; a count beyond a table or a short
// file marks it bad, and the caller then restores the defaults over the tables the defaults own.
int Settings_Decode(const uint8_t* data, size_t size) {
    BinReader r;
    Bin_ReaderInit(&r, data, size);
    bool bad = false;
    int version = Bin_I32(&r);
    int rect[4];
    for (int& v : rect) {
        v = Bin_I32(&r);
        if (v < kWindowMin || v > kWindowMax) bad = true;
    }
    if (!Bin_Ok(&r) || version != kSettingsVersion) return 0;
    for (int i = 0; i < 4; ++i) MainWindowRect[i] = rect[i];
    Bin_Skip(&r, 32);
    EditedViewOnly = Bin_I32(&r);
    ZQ.AntiAliasDefault = Bin_U8(&r) ? 1 : 0;
    Bin_Skip(&r, 3);
    LightingEnabled = Bin_I32(&r);
    Studio.previewShadow = Bin_I32(&r);
    Studio.showNormals = Bin_I32(&r);
    Studio.autoSelect = Bin_I32(&r);
    Studio.grid = Bin_I32(&r);
    Studio.fixedLight = Bin_I32(&r);
    Studio.limit = Bin_I32(&r);
    for (int s = 0; s < kEditModeCount && Bin_Ok(&r) && !bad; ++s) {
        int n = Bin_I32(&r);
        if (n < 0 || n > kEditViewCount) { bad = true; break; }
        EditViewCount[s] = n;
        for (int i = 0; i < n && Bin_Ok(&r); ++i) {
            EDIT_VIEW& v = ZQ.EditViews[s][i];
            VIEW_EXTRA& e = EditViewExtra[s][i];
            v.used = Bin_I32(&r);
            if (v.used != 1) continue;
            e.x = Bin_I32(&r); e.y = Bin_I32(&r); v.width = Bin_I32(&r); v.height = Bin_I32(&r);
            v.viewType = Bin_I32(&r);
            if (v.viewType < 0 || v.viewType > 4) bad = true;
            e.extra = Bin_I32(&r);
            for (int k = 0; k < 10; ++k) e.saved[k] = Bin_I32(&r);
        }
    }
    if (!bad) {
        int modes = Bin_I32(&r), slots = Bin_I32(&r);
        if (modes < 0 || modes > kEditModeCount || slots < 0 || slots > kToolSlots) bad = true;
        for (int s = 0; s < modes && !bad && Bin_Ok(&r); ++s)
            for (int t = 0; t < slots; ++t) {
                TOOL_WINDOW& tw = Studio.modeTools[s][t];
                tw.x = Bin_I32(&r); tw.y = Bin_I32(&r); tw.width = Bin_I32(&r); tw.height = Bin_I32(&r);
            }
    }
    if (!bad) {
        char folder[256], file[256];
        if (Bin_Bytes(&r, folder, 256) && Bin_Bytes(&r, file, 256)) {
            // The names are C strings: a field without its terminator is cut at its last byte.
            folder[255] = file[255] = 0;
            std::memcpy(ProgramSourceFolder, folder, 256);
            std::memcpy(ProgramSourceFile, file, 256);
        }
        uint8_t cpu = Bin_U8(&r), vsync = Bin_U8(&r);
        if (Bin_Ok(&r)) {
            ZQ.CPU_PossessionSet(cpu != 0);
            ZQ.V_SyncSet(vsync != 0);
        }
        int count = Bin_I32(&r);
        if (count < 0 || count > kEditModeCount) bad = true;
        else {
            uint8_t vs[kEditModeCount], cp[kEditModeCount];
            if (Bin_Bytes(&r, vs, (size_t)count) && Bin_Bytes(&r, cp, (size_t)count)) {
                for (int i = 0; i < count; ++i) {
                    Studio.vsync[i] = vs[i] ? 1 : 0;
                    Studio.cpuPossession[i] = cp[i] ? 1 : 0;
                }
            }
            Studio.reverseWheel = Bin_U8(&r);
        }
    }
    if (!Bin_Ok(&r)) bad = true;
    return bad ? 0 : 1;
}

bool Settings_PathGet(char* path, int size) {
    int n = std::snprintf(path, (size_t)size, "%s/ZQ_Studio.dat", ZQ.ProgramFolder);
    return n > 0 && n < size;
}

int Settings_Load() {
    Settings_Defaults();
    int ok = 0;
    char path[260];
    std::vector<uint8_t> bytes;
    if (!Settings_PathGet(path, (int)sizeof(path))) {
        ZQ.LogPrint("設定ファイルのパスが長すぎます。");
    } else if (Bin_FileRead(path, &bytes)) {
        ok = Settings_Decode(bytes.data(), bytes.size());
        if (!ok) ZQ.LogPrint("設定ファイルが壊れています。初期設定を使います : %s", path);
    }
    if (!ok) Settings_Defaults();
    Settings_WindowApply();
    Studio.fixedLightNow = Studio.fixedLight;
    return ok;
}

int Settings_Save() {
    char path[260];
    if (!Settings_PathGet(path, (int)sizeof(path))) return 0;
    std::vector<uint8_t> bytes;
    Settings_Encode(&bytes);
    return Bin_FileWriteAtomic(path, bytes.data(), bytes.size()) ? 1 : 0;
}

void Settings_WindowApply() {
    WinHandle main = Win_MainWindow();
    if (!main || MainWindowRect[2] <= 0 || MainWindowRect[3] <= 0) return;
    Win_WindowMove(main, MainWindowRect[0], MainWindowRect[1], MainWindowRect[2], MainWindowRect[3], true);
    DeviceReset();
}

void Studio_OptionDlgOpen() {
    // The options are changed through the dialog's commands; its window comes with the tool windows.
    OptionDlgRefresh = 1;
}

int OptionDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    WinRect rect;
    if (dialog && Win_WindowRectGet(dialog, &rect)) {
        OptionDlgWindow.x = rect.left;
        OptionDlgWindow.y = rect.top;
    }
    if (message == WM_INITDIALOG) {
        OptionDlgRefresh = 1;
        return 1;
    }
    if (message == WM_COMMAND) {
        int sub = ZQ.EditSubMode;
        bool subOk = sub >= 0 && sub < kEditModeCount;
        switch (Win_LowWord(wParam)) {
            case 1343: ZQ.AntiAliasSet(ZQ.AntiAliasDefault ? false : true); break;
            case 1345: LightingEnabled = 1 - LightingEnabled; break;
            case 1346: EditedViewOnly = 1 - EditedViewOnly; break;
            case 1347: {
                uint8_t on = LibConfig.ShaderMode != 1 ? 1 : 0;
                LibConfig.ShaderMode = on;
                LibConfig.Bloom = on;
                break;
            }
            case 1349: Studio.grid = 1 - Studio.grid; break;
            case 1351:
                if (subOk) {
                    Studio.vsync[sub] = LibData.VSync ? 0 : 1;
                    ZQ.V_SyncSet(Studio.vsync[sub] != 0);
                }
                break;
            case 1352:
                if (subOk) {
                    Studio.cpuPossession[sub] = LibData.CpuPossession ? 0 : 1;
                    ZQ.CPU_PossessionSet(Studio.cpuPossession[sub] != 0);
                }
                break;
            case 1353: Studio.reverseWheel = Studio.reverseWheel ? 0 : 1; break;
            case 1344:
                if (dialog) Win_WindowDestroy(dialog);
                OptionDlgWindow.window = nullptr;
                return 1;
            default: break;
        }
        OptionDlgRefresh = 1;
        return 1;
    }
    if (OptionDlgRefresh) {
        OptionDlgRefresh = 0;
        Studio_RedrawAll();
    }
    return 0;
}
