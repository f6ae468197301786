// Program mode: the source editor dialog, the choice of the source file, compile and run, and the mode's
// hooks. The source file keeps its own encoding (CP932) on disk; the edit box shows it as UTF-8.
// Leans on the compiler and run-time, the shell's tool windows and views, and the library's dialogs.
#include "studio/scene_edit/edit_program.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/model/model3.h"
#include "lib/draw/text.h"
#include "lib/scene/animation.h"
#include "lib/scene/movie.h"
#include "platform/text/text.h"
#include "platform/win/dialog.h"
#include "studio/resources/resources.h"
#include "studio/scene_edit/script_compiler.h"
#include "studio/scene_edit/script_runtime.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"
#include "studio/shell/tool_windows.h"

// ---- state ----
namespace {

TOOL_WINDOW& SourceWindow() { return Studio.modeTools[26][0]; }

const char kMsgCannotRead[] = "ファイルを読み込むことが、できませんでした。";
const char kMsgChooseSource[] = "実行するソースファイル(*.TXT)を、選択して下さい。";

// The source folder made current; false (and nothing changes) when it does not exist.
bool SourceFolderEnter() { return ProgramSourceFolder[0] == 0 || FolderChange(ProgramSourceFolder); }

// The edit box fills the dialog below its two buttons.
void SourceEditLayout(WinHandle dialog) {
    WinRect r;
    WinHandle edit = Dlg_Item(dialog, kProgramSourceEdit);
    if (!edit || !Win_ClientRectGet(dialog, &r)) return;
    Win_WindowMove(edit, 0, 23, r.right - 8 > 0 ? r.right - 8 : 0, r.bottom - 56 > 0 ? r.bottom - 56 : 0, true);
}

}  // namespace

// ---- public functions ----
WinHandle EditProgram_SourceDialog() {
    return Win_WindowExists(SourceWindow().window) ? SourceWindow().window : nullptr;
}

std::string EditProgram_SourceText() {
    WinHandle dialog = EditProgram_SourceDialog();
    if (!dialog) return std::string();
    std::vector<char> text(1 << 20);
    int n = Dlg_ItemTextGet(dialog, kProgramSourceEdit, text.data(), (int)text.size());
    return std::string(text.data(), n > 0 ? (size_t)n : 0);
}

void EditProgram_SourceTextSet(const std::string& text) {
    if (WinHandle dialog = EditProgram_SourceDialog()) Dlg_ItemTextSet(dialog, kProgramSourceEdit, text.c_str());
}

void EditProgram_SourceLoad() {
    EditProgram_SourceTextSet("");
    SourceFolderEnter();
    if (!ProgramSourceFile[0]) return;
    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(ProgramSourceFile, &bytes)) {
        ZQ.MessageShow(kMsgCannotRead);
        return;
    }
    std::string utf8(bytes.size() * 3 + 1, '\0');
    Text_Cp932ToUtf8((const char*)bytes.data(), (int)bytes.size(), utf8.data(), (int)utf8.size());
    utf8.resize(strlen(utf8.c_str()));
    EditProgram_SourceTextSet(utf8);
}

bool EditProgram_Compile(const char* file) {
    SourceFolderEnter();
    // The edit box's text goes back to the file in the file's own encoding; a file that cannot be written
    // is left alone and the compile reads what it holds.
    if (EditProgram_SourceDialog()) {
        std::string utf8 = EditProgram_SourceText();
        std::string cp932(utf8.size() + 1, '\0');
        Text_Utf8ToCp932(utf8.data(), (int)utf8.size(), cp932.data(), (int)cp932.size());
        cp932.resize(strlen(cp932.c_str()));
        Bin_FileWriteAtomic(file, cp932.data(), cp932.size());
    }
    SCRIPT_PROGRAM* p = ScriptProgram ? ScriptProgram : Script_Create();
    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(file, &bytes)) {
        char none[1];
        Program_CompileSource(p, none, 0, nullptr, 0);
        ZQ.MessageShow(kMsgCannotRead);
        return false;
    }
    char error[256];
    if (!Program_CompileSource(p, (const char*)bytes.data(), bytes.size(), error, sizeof error)) {
        ZQ.MessageShow(error);
        return false;
    }
    return true;
}

void EditProgram_Run() {
    SourceFolderEnter();
    if (!ProgramSourceFile[0]) {
        ZQ.MessageShow(kMsgChooseSource);
        return;
    }
    if (!ScriptProgram) Script_Create();
    bool compiled = EditProgram_Compile(ProgramSourceFile);
    // A source that does not compile does not run: its table was left empty.
    ScriptProgram->running = compiled ? 1 : 0;
    Script_VarClear();
    ZQ.CameraEyeSet(0, 0, -50);
    ZQ.CameraTargetSet(0, 0, 0);
    if (compiled) Program_SaveZQSFile(ScriptProgram, "Program.ZQS");
    FolderChange(ZQ.DataFolder);
    Win_FocusSet(Win_MainWindow());
}

void EditProgram_Stop() {
    if (ScriptProgram) {
        ScriptProgram->running = 0;
        // Only what the program loaded: the studio's own models stay.
        Script_ModelsRelease();
    }
    Studio_RedrawAll();
    if (WinHandle dialog = EditProgram_SourceDialog()) Win_FocusSet(dialog);
}

WinLong SourceEditDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    ToolWindow_Message(&SourceWindow(), dialog, message);
    if (message == WM_SIZE) SourceEditLayout(dialog);
    if (message == WM_COMMAND) {
        int id = Win_LowWord(wParam);
        if (id == kProgramRunButton) {
            EditProgram_Run();
            return 1;
        }
        if (id == kProgramStopButton) {
            EditProgram_Stop();
            return 1;
        }
        return 0;
    }
    return 0;
}

// ---- mode hooks ----
void EditProgram_Enter() {
    Script_Create();
    Script_FuncAlloc(0);
    ZQ.RenderKind = 9;
    ModeScreenSettings[26].gameWidth = 640;
    ModeScreenSettings[26].gameHeight = 480;
    ZQ.CameraEyeSet(0, 0, -15);
    ZQ.CameraTargetSet(0, 0, 0);
    EDIT_VIEW& v = ZQ.EditViews[26][0];
    v.zoom = 2.5f;
    v.centreX = -160;
    v.centreY = -60;
    Movie_Clear(&MovieData);
    if (!EditProgram_SourceDialog()) {
        // Along the right edge of the screen, or of the main window where that is smaller (a window that
        // is not maximised would otherwise hide the dialog past its edge).
        int sw = 0, sh = 0;
        Win_ScreenSizeGet(&sw, &sh);
        if (WindowWidthGet() > 0 && WindowWidthGet() < sw) sw = WindowWidthGet();
        if (WindowHeightGet() > 0 && WindowHeightGet() < sh) sh = WindowHeightGet();
        WinHandle dialog = ToolWindow_Open(&SourceWindow(), StudioRes_Dialog("53"), SourceEditDlgProc, false);
        if (dialog) Win_WindowMove(dialog, sw - 400, 47, 400, sh - 66, true);
    }
    EditProgram_SourceLoad();
    ZQ.LogWin_Create();
    ZQ.LogPrint("プログラム編集モード");
}

void EditProgram_Leave() {
    Movie_Clear(&MovieData);
    ToolWindow_Close(&SourceWindow());
    Model3FullArrays = 1;
}

void EditProgram_Update() {
    ZQ.ClearColor[0] = ZQ.ClearColor[1] = ZQ.ClearColor[2] = 0;
    SCRIPT_PROGRAM* p = ScriptProgram;
    if (p && p->running) {
        Script_Run();
        Animation_AdvanceAll();
        Studio_RedrawAll();
    } else {
        Text_Print(5, 5, "%s", "プログラム停止中");
        Text_Print(5, 35, "フォルダ : %s", ProgramSourceFolder);
        Text_Print(5, 60, "ファイル : %s", ProgramSourceFile);
    }
    if (p && p->error[0] && !p->errorShown) {
        p->errorShown = 1;
        ZQ.MessageShow(p->error);
    }
    ZQ.EditViews[26][0].used = 1;
    ZQ.EditViews[26][0].redraw = 1;
}

void EditProgram_DrawOverlay() { Script_DrawQueued(); }
void EditProgram_Render() {}
void EditProgram_KeyDown(int) {}

void EditProgram_KeyUp(int key) {
    if (key == VK_F1 + 4) EditProgram_Run();
    else if (key == VK_F1 + 5) EditProgram_Stop();
}

void EditProgram_Command(int command) {
    if (command != kProgramMenuSource) return;
    EditProgram_Stop();
    SourceFolderEnter();
    const char* name = ZQ.FileOpenDialog(Win_MainWindow(), "TXT", "実行する TXT ファイルを選択して下さい", ProgramSourceFile);
    if (name && name[0]) {
        char folder[1024];
        Text_FolderCurrentGet(folder, sizeof folder);
        Text_CopyUtf8(ProgramSourceFolder, sizeof ProgramSourceFolder, folder);
        Text_CopyUtf8(ProgramSourceFile, sizeof ProgramSourceFile, name);
        EditProgram_SourceLoad();
    }
    ZQ.FrameTimeReset();
}
