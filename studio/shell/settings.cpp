// The settings file: defaults, the field-by-field reader that accepts nothing outside the tables, the
// writer, and the options dialog's commands.
#include "studio/shell/settings.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "lib/core/binary_io.h"
#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "platform/win/script_input.h"
#include "studio/resources/resources.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/tool_windows.h"

// Shell state travels between the globals and a byte stream without field tags, so the encoder and
// the parser have to agree on the order and width of the fields. Encoding reads the globals
// directly, while decoding fills a private staging record first and copies it to the globals after
// the last check has passed. Loading lays down defaults, decodes over them and then moves the main
// window; saving encodes in memory and hands the finished bytes to the file writer. The options
// dialog flips the same globals in place, so a later save picks its changes up.
char ProgramSourceFolder[256];
char ProgramSourceFile[256];

namespace {
// Both bounds are inclusive and apply to width and height as well as position. A width of 0 or -32
// therefore passes the parser, and Settings_WindowApply is what ignores a rectangle without a
// positive size.
const int kWindowMin = -32, kWindowMax = 10000;

// Adapts OptionDlgProc, which returns int, to the WinLong result of the procedure handed to
// ToolWindow_Open.
WinLong OptionDlgWndProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam) {
    return OptionDlgProc(dialog, message, wParam, lParam);
}
}

// Resets the options and the first four views of each mode. It leaves MainWindowRect, the tool
// window rectangles, the source names, LightingEnabled, EditedViewOnly, previewShadow, showNormals
// and the saved words of the views as they are.
void Settings_Defaults() {
    for (int s = 0; s < kEditModeCount; ++s) {
        EditViewCount[s] = 4;
        for (int i = 0; i < 4; ++i) {
            EDIT_VIEW& v = ZQ.EditViews[s][i];
            v.used = 1;
            // Views 0 to 3 get view types 0 to 3: type 0 is the perspective view, and 1 to 3 are
            // the axis views that OrthoMove pans.
            v.viewType = i;
            v.centreX = v.centreY = v.centreZ = 0;
            v.zoom = 0.25f;
            EditViewExtra[s][i].extra = 3;
            EditViewExtra[s][i].initialised = 1;
        }
        // View 0 draws in the main window, so it gets that handle and no position or size here.
        // Its zoom is a camera distance, unlike the scale of 0.25 that the axis views keep.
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
        // On for sub-mode 0 and for 20 to 26 inclusive, so 19 and 27 are off. Studio_Frame
        // compares the current sub-mode's byte with the library's flag on each pass, so this table
        // outlasts the V_SyncSet call below.
        Studio.vsync[s] = (s == 0 || (s >= 20 && s <= 26)) ? 1 : 0;
        Studio.cpuPossession[s] = 0;
    }
    // The 2D group window starts at the top right, its 262 pixels inside the window.
    Group2DWindow.x = WindowWidthGet() - 262;
    Group2DWindow.y = 0;
    ZQ.AntiAliasDefault = 1;
    Studio.autoSelect = 0;
    Studio.grid = 1;
    Studio.fixedLight = 0;
    Studio.limit = 65000;
    Studio.reverseWheel = 0;
    ZQ.V_SyncSet(false);
    ZQ.CPU_PossessionSet(false);
}

// SettingsParse reads the same fields in the same order. A field added, moved or resized here
// needs the same change there and a new kSettingsVersion, because the parser accepts exactly one
// version value.
void Settings_Encode(std::vector<uint8_t>* out) {
    BinWriter w;
    Bin_WriterInit(&w, 8192);
    Bin_WI32(&w, kSettingsVersion);
    for (int i = 0; i < 4; ++i) Bin_WI32(&w, MainWindowRect[i]);
    // Filler that the parser skips; dropping it would shift each later field.
    for (int i = 0; i < 32; ++i) Bin_W8(&w, 0);
    Bin_WI32(&w, EditedViewOnly);
    Bin_W8(&w, ZQ.AntiAliasDefault ? 1 : 0);
    // Three bytes after the one-byte flag, skipped on reading.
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
        // The count is clamped before it is written, so the loop stays inside the table and the
        // parser's range check accepts the result: -1 is stored as 0.
        if (n < 0) n = 0;
        if (n > kEditViewCount) n = kEditViewCount;
        Bin_WI32(&w, n);
        for (int i = 0; i < n; ++i) {
            const EDIT_VIEW& v = ZQ.EditViews[s][i];
            const VIEW_EXTRA& e = EditViewExtra[s][i];
            Bin_WI32(&w, v.used);
            // An unused view takes one word in the stream and a used one seventeen: the flag, four
            // for the rectangle, the type, the extra word and ten saved words. The parser branches
            // on the same test, so the two conditions must stay identical.
            if (v.used != 1) continue;
            Bin_WI32(&w, e.x); Bin_WI32(&w, e.y); Bin_WI32(&w, v.width); Bin_WI32(&w, v.height);
            Bin_WI32(&w, v.viewType);
            Bin_WI32(&w, e.extra);
            for (int k = 0; k < 10; ++k) Bin_WI32(&w, e.saved[k]);
        }
    }
    // The table's dimensions go ahead of its contents, which lets the parser accept a table
    // smaller than the one in memory.
    Bin_WI32(&w, kEditModeCount);
    Bin_WI32(&w, kToolSlots);
    for (int s = 0; s < kEditModeCount; ++s)
        for (int t = 0; t < kToolSlots; ++t) {
            const TOOL_WINDOW& tw = Studio.modeTools[s][t];
            Bin_WI32(&w, tw.x); Bin_WI32(&w, tw.y); Bin_WI32(&w, tw.width); Bin_WI32(&w, tw.height);
        }
    // The whole buffer is written whatever the string's length, so the fields after it do not
    // depend on the name.
    Bin_WBytes(&w, ProgramSourceFolder, 256);
    Bin_WBytes(&w, ProgramSourceFile, 256);
    // These two are the library's live flags, separate from the per-mode arrays that follow.
    Bin_W8(&w, LibData.CpuPossession ? 1 : 0);
    Bin_W8(&w, LibData.VSync ? 1 : 0);
    // One count serves both byte arrays below.
    Bin_WI32(&w, kEditModeCount);
    Bin_WBytes(&w, Studio.vsync, kEditModeCount);
    Bin_WBytes(&w, Studio.cpuPossession, kEditModeCount);
    Bin_W8(&w, Studio.reverseWheel);
    // The bytes are copied out before the writer is freed, replacing whatever the vector held.
    out->assign(w.data, w.data + w.size);
    Bin_WriterFree(&w);
}

namespace {
// Everything the file holds, read before any of it is used: a file that is refused changes nothing.
struct SETTINGS_FILE {
    int rect[4];
    int editedViewOnly;
    uint8_t antiAlias;
    int lighting, previewShadow, showNormals, autoSelect, grid, fixedLight, limit;
    // Tells how many entries of the matching row in `views` were read; the rest of the row stays
    // zero.
    int viewCount[kEditModeCount];
    struct View { int used, x, y, width, height, viewType, extra, saved[10]; } views[kEditModeCount][kEditViewCount];
    // Dimensions as stored in the file, which may be smaller than the table in memory.
    int toolModes, toolSlots;
    // The last index runs x, y, width, height.
    int tools[kEditModeCount][kToolSlots][4];
    char folder[256], file[256];
    uint8_t cpu, vsync;
    int byteCount;
    uint8_t vsyncs[kEditModeCount], cpus[kEditModeCount];
    uint8_t reverseWheel;
};

// A value out of range returns false at once, while a short file is caught by the Bin_Ok tests in
// the loops and at the end. On false the record may be partly filled and must be discarded.
bool SettingsParse(const uint8_t* data, size_t size, SETTINGS_FILE* f) {
    BinReader r;
    Bin_ReaderInit(&r, data, size);
    // Exact match: older and newer versions are both refused.
    if (Bin_I32(&r) != kSettingsVersion) return false;
    for (int& v : f->rect) {
        v = Bin_I32(&r);
        if (v < kWindowMin || v > kWindowMax) return false;
    }
    Bin_Skip(&r, 32);
    f->editedViewOnly = Bin_I32(&r);
    f->antiAlias = Bin_U8(&r) ? 1 : 0;
    Bin_Skip(&r, 3);
    f->lighting = Bin_I32(&r);
    f->previewShadow = Bin_I32(&r);
    f->showNormals = Bin_I32(&r);
    f->autoSelect = Bin_I32(&r);
    f->grid = Bin_I32(&r);
    f->fixedLight = Bin_I32(&r);
    f->limit = Bin_I32(&r);
    for (int s = 0; s < kEditModeCount && Bin_Ok(&r); ++s) {
        int n = Bin_I32(&r);
        // Checked before the count bounds the loop, since it decides how far `views[s]` is
        // written.
        if (n < 0 || n > kEditViewCount) return false;
        f->viewCount[s] = n;
        for (int i = 0; i < n && Bin_Ok(&r); ++i) {
            SETTINGS_FILE::View& v = f->views[s][i];
            v.used = Bin_I32(&r);
            if (v.used != 1) continue;
            v.x = Bin_I32(&r); v.y = Bin_I32(&r); v.width = Bin_I32(&r); v.height = Bin_I32(&r);
            v.viewType = Bin_I32(&r);
            // Type 4 is accepted too; the mouse camera treats it as a perspective view when
            // panning.
            if (v.viewType < 0 || v.viewType > 4) return false;
            v.extra = Bin_I32(&r);
            for (int& k : v.saved) k = Bin_I32(&r);
        }
    }
    f->toolModes = Bin_I32(&r);
    f->toolSlots = Bin_I32(&r);
    // Must precede the loops that index `tools` with these numbers. With kToolSlots at 8, a file
    // with 8 slots or fewer passes and one with 9 is refused.
    if (f->toolModes < 0 || f->toolModes > kEditModeCount || f->toolSlots < 0 || f->toolSlots > kToolSlots) return false;
    for (int s = 0; s < f->toolModes && Bin_Ok(&r); ++s)
        for (int t = 0; t < f->toolSlots; ++t)
            for (int& k : f->tools[s][t]) k = Bin_I32(&r);
    if (!Bin_Bytes(&r, f->folder, 256) || !Bin_Bytes(&r, f->file, 256)) return false;
    // The names are C strings: a field without its terminator is cut at its last byte.
    f->folder[255] = f->file[255] = 0;
    f->cpu = Bin_U8(&r);
    f->vsync = Bin_U8(&r);
    f->byteCount = Bin_I32(&r);
    if (f->byteCount < 0 || f->byteCount > kEditModeCount) return false;
    if (!Bin_Bytes(&r, f->vsyncs, (size_t)f->byteCount) || !Bin_Bytes(&r, f->cpus, (size_t)f->byteCount)) return false;
    f->reverseWheel = Bin_U8(&r);
    // Catches a file that ended in any of the fields read without a check of their own.
    return Bin_Ok(&r);
}

// Has no failure path and indexes the tables with the record's counts, so it may be given only a
// record that SettingsParse accepted.
void SettingsCommit(const SETTINGS_FILE& f) {
    for (int i = 0; i < 4; ++i) MainWindowRect[i] = f.rect[i];
    EditedViewOnly = f.editedViewOnly;
    ZQ.AntiAliasDefault = f.antiAlias;
    LightingEnabled = f.lighting;
    Studio.previewShadow = f.previewShadow;
    Studio.showNormals = f.showNormals;
    Studio.autoSelect = f.autoSelect;
    Studio.grid = f.grid;
    Studio.fixedLight = f.fixedLight;
    Studio.limit = f.limit;
    for (int s = 0; s < kEditModeCount; ++s) {
        EditViewCount[s] = f.viewCount[s];
        // Views past the file's count keep what they had, which after Settings_Load is the
        // defaults.
        for (int i = 0; i < f.viewCount[s]; ++i) {
            const SETTINGS_FILE::View& fv = f.views[s][i];
            EDIT_VIEW& v = ZQ.EditViews[s][i];
            VIEW_EXTRA& e = EditViewExtra[s][i];
            v.used = fv.used;
            // For an unused view just the flag changes; its position, size and type stay, as the
            // file holds none.
            if (fv.used != 1) continue;
            e.x = fv.x; e.y = fv.y; v.width = fv.width; v.height = fv.height;
            v.viewType = fv.viewType;
            e.extra = fv.extra;
            std::memcpy(e.saved, fv.saved, sizeof e.saved);
        }
    }
    // Slots outside the file's dimensions keep their present rectangles.
    for (int s = 0; s < f.toolModes; ++s)
        for (int t = 0; t < f.toolSlots; ++t) {
            TOOL_WINDOW& tw = Studio.modeTools[s][t];
            tw.x = f.tools[s][t][0]; tw.y = f.tools[s][t][1]; tw.width = f.tools[s][t][2]; tw.height = f.tools[s][t][3];
        }
    std::memcpy(ProgramSourceFolder, f.folder, 256);
    std::memcpy(ProgramSourceFile, f.file, 256);
    ZQ.CPU_PossessionSet(f.cpu != 0);
    ZQ.V_SyncSet(f.vsync != 0);
    // Modes beyond the stored count keep their earlier flags, and any nonzero byte becomes 1.
    for (int i = 0; i < f.byteCount; ++i) {
        Studio.vsync[i] = f.vsyncs[i] ? 1 : 0;
        Studio.cpuPossession[i] = f.cpus[i] ? 1 : 0;
    }
    Studio.reverseWheel = f.reverseWheel;
}
}  // namespace

// A file is taken whole or not at all: a refused rectangle, a count beyond a table or a short file
// leave every setting as it was, so a bad file is neither applied nor written back.
int Settings_Decode(const uint8_t* data, size_t size) {
    auto f = std::make_unique<SETTINGS_FILE>();
    // Zeroing covers what the parser may pass over, such as the fields of unused views.
    std::memset(f.get(), 0, sizeof *f);
    if (!SettingsParse(data, size, f.get())) return 0;
    SettingsCommit(*f);
    return 1;
}

// snprintf returns the length the full path needs, so a result equal to `size` already means the
// terminator did not fit. The suffix is 14 characters, so a 260-byte buffer takes a folder of up
// to 245. On false the buffer may hold a cut path.
bool Settings_PathGet(char* path, int size) {
    int n = std::snprintf(path, (size_t)size, "%s/ZQ_Studio.dat", ZQ.ProgramFolder);
    return n > 0 && n < size;
}

// A result of 0 is normal on a first run: a file that cannot be read is passed over without a log
// line, and only a refused one is reported as damaged.
int Settings_Load() {
    Settings_Defaults();
    // The start-up window's rectangle stands until a good file replaces it.
    WinRect r;
    if (Win_MainWindow() && Win_WindowRectGet(Win_MainWindow(), &r)) {
        MainWindowRect[0] = r.left;
        MainWindowRect[1] = r.top;
        MainWindowRect[2] = r.right - r.left;
        MainWindowRect[3] = r.bottom - r.top;
    }
    int ok = 0;
    char path[260];
    std::vector<uint8_t> bytes;
    if (ScriptInput_Active()) {
        // A scripted run starts from the defaults: two runs of one script see the same layout, and runs
        // side by side never read each other's windows.
    } else if (!Settings_PathGet(path, (int)sizeof(path))) {
        ZQ.LogPrint("設定ファイルのパスが長すぎます。");
    } else if (Bin_FileRead(path, &bytes)) {
        ok = Settings_Decode(bytes.data(), bytes.size());
        if (!ok) ZQ.LogPrint("設定ファイルが壊れています。初期設定を使います : %s", path);
    }
    if (!ok) Settings_Defaults();
    Settings_WindowApply();
    // Studio_Frame chooses the light by the `Now` copy, so it has to be seeded from the stored
    // option.
    Studio.fixedLightNow = Studio.fixedLight;
    return ok;
}

// Returns 0 when the path is too long or the write fails. A scripted run returns 1 without
// touching the disk.
int Settings_Save() {
    // A scripted run leaves the user's settings file as it found it.
    if (ScriptInput_Active()) return 1;
    char path[260];
    if (!Settings_PathGet(path, (int)sizeof(path))) return 0;
    std::vector<uint8_t> bytes;
    Settings_Encode(&bytes);
    return Bin_FileWriteAtomic(path, bytes.data(), bytes.size()) ? 1 : 0;
}

void Settings_WindowApply() {
    WinHandle main = Win_MainWindow();
    if (!main || MainWindowRect[2] <= 0 || MainWindowRect[3] <= 0) return;
    // A window already where the settings put it keeps its device as it is.
    WinRect r;
    // WinRect holds edges while MainWindowRect holds a size: left 300 and right 1324 match a
    // stored x of 300 and width of 1024.
    if (Win_WindowRectGet(main, &r) && r.left == MainWindowRect[0] && r.top == MainWindowRect[1] &&
        r.right - r.left == MainWindowRect[2] && r.bottom - r.top == MainWindowRect[3])
        return;
    Win_WindowMove(main, MainWindowRect[0], MainWindowRect[1], MainWindowRect[2], MainWindowRect[3], true);
    DeviceReset();
}

void Studio_OptionDlgOpen() {
    ToolWindow_Open(&OptionDlgWindow, StudioRes_Dialog("OPTION_DLG"), OptionDlgWndProc, true);
}

int OptionDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    // The pending request lives in OptionDlgRefresh, so it is copied into the window record before
    // the shared handler runs and copied back afterwards with whatever the handler left there.
    OptionDlgWindow.refresh = OptionDlgRefresh;
    bool fill = ToolWindow_Message(&OptionDlgWindow, dialog, message);
    OptionDlgRefresh = OptionDlgWindow.refresh;
    if (message == WM_INITDIALOG) return 1;
    int sub = ZQ.EditSubMode;
    // Guards the per-mode arrays. With no valid sub-mode the two per-mode commands do nothing and
    // their boxes show unchecked.
    bool subOk = sub >= 0 && sub < kEditModeCount;
    if (message == WM_COMMAND) {
        switch (Win_LowWord(wParam)) {
            case 1343: ZQ.AntiAliasSet(ZQ.AntiAliasDefault ? false : true); break;
            case 1345: LightingEnabled = 1 - LightingEnabled; break;
            case 1346: EditedViewOnly = 1 - EditedViewOnly; break;
            case 1347: {
                // Any mode other than 1 switches to 1, and 1 switches to 0; bloom follows the same
                // value.
                uint8_t on = LibConfig.ShaderMode != 1 ? 1 : 0;
                LibConfig.ShaderMode = on;
                LibConfig.Bloom = on;
                break;
            }
            case 1349: Studio.grid = 1 - Studio.grid; break;
            case 1351:
                if (subOk) {
                    // The new value is the opposite of the library's live flag and goes into the
                    // sub-mode's byte as well. Setting the library alone would be undone by
                    // Studio_Frame on its next pass.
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
                ToolWindow_Close(&OptionDlgWindow);
                // Leaves before the refresh request below, as the window has just been closed.
                return 1;
            default: break;
        }
        // Reached for unhandled command ids too, so the check boxes are brought back in line with
        // the data after each of them.
        OptionDlgRefresh = 1;
        return 1;
    }
    if (fill) {
        Studio_RedrawAll();
        Dlg_ItemCheckSet(dialog, 1347, LibConfig.ShaderMode == 1);
        Dlg_ItemCheckSet(dialog, 1346, EditedViewOnly);
        Dlg_ItemCheckSet(dialog, 1343, ZQ.AntiAliasDefault);
        Dlg_ItemCheckSet(dialog, 1349, Studio.grid);
        Dlg_ItemCheckSet(dialog, 1345, LightingEnabled);
        Dlg_ItemCheckSet(dialog, 1353, Studio.reverseWheel);
        Dlg_ItemCheckSet(dialog, 1351, subOk && Studio.vsync[sub]);
        Dlg_ItemCheckSet(dialog, 1352, subOk && Studio.cpuPossession[sub]);
    }
    return 0;
}
