// The file menu's 3D model rows (every model format the library reads, ZQP saves and the exports) and
// the refresh after a change. A model is loaded into a new record and replaces the current one only when
// the load succeeded, so a bad file never costs the user the model on screen.
// Leans on the library's dialogs, model loads and writers, the model slots and the undo history.
#include "studio/shell/file_menu.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/model/lwo_file.h"
#include "lib/model/model_load.h"
#include "lib/model/model_texture.h"
#include "lib/model/mx_file.h"
#include "lib/model/x_file.h"
#include "lib/model/zqp_file.h"
#include "lib/scene/chara.h"
#include "studio/model_edit/model3_bones.h"
#include "studio/model_edit/model3_modeling.h"
#include "studio/model_edit/model3_object.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/model_edit/model3_texture.h"
#include "studio/scene_edit/edit_map3.h"
#include "studio/shell/bone_lists.h"
#include "studio/shell/timeline.h"
#include "studio/shell/modes.h"
#include "studio/shell/tool_windows.h"
#include "studio/shell/undo.h"
#include "studio/shell/views.h"

// ---- internal helpers ----
namespace {

int g_busy = 0;

struct BUSY_GUARD {
    BUSY_GUARD() { ++g_busy; }
    ~BUSY_GUARD() { --g_busy; }
};

struct LOAD_ROW { int command; const char* extension; };
const LOAD_ROW kLoadRows[] = {{40023, "ZQP"}, {40046, "DXF"}, {40032, "LWO"}, {40062, "MQO"},
                              {40044, "MX"},  {40047, "ROK"}, {40053, "X"}};

// "すべてのファイル" first, then each format with two tabs before its description.
const char kLoadAnyFilter[] =
    "すべてのファイル\0*.*\0"
    "\t\tDXF\0*.DXF\0"
    "\t\tLWO ( LightWave )\0*.LWO\0"
    "\t\tMQO ( メタセコイア )\0*.MQO\0"
    "\t\tMX　( HSP )\0*.MX\0"
    "\t\tROK ( 六角大王 )\0*.ROK\0"
    "\t\tX　 ( DirectX )\0*.X\0"
    "\t\tZQP ( ZQ Studio )\0*.ZQP\0";

// The commands of the other formats' rows that no editor answered: taken, so they reach no mode.
const int kOtherFormatCommands[] = {53, 54, 65, 66, 71, 72, 73, 74, 40025, 40026, 40033, 40034, 40065, 40066,
                                    40087, 40088, 40095, 40097, 40101, 40104, 40106};

bool (*const kEditorFileCommands[])(int) = {Model3Edit_MotionFileCommand, Model3Edit_ObjectFileCommand,
                                             Edit2D_FileCommand,           EditEffect_FileCommand,
                                             EditMap3_FileCommand,         EditMovie_FileCommand,
                                             EditLayout_FileCommand};

Model3* CurrentModel() {
    Studio_CurrentUpdate();
    return Model3_Get(Studio_CurrentModelIndex());
}

void LoadCommand(const char* extension) {
    char title[128];
    snprintf(title, sizeof title, "読み込む %s ファイルを選択して下さい", extension);
    const char* name = ZQ.FileOpenDialog(Win_MainWindow(), extension, title, "");
    FileMenu_LoadModel3Name(name);
}

void SaveZQP() {
    Model3* m = CurrentModel();
    if (!m) {
        ZQ.MessageShow(kFileMenuNothingToSave);
        return;
    }
    // A model read from any format is offered under its own name as a ZQP file.
    std::string def = m->file[0] ? std::string(FileExtensionRemove(m->file)) + ".ZQP" : std::string("新規.ZQP");
    const char* name = ZQ.FileSaveDialog(Win_MainWindow(), "ZQP", "名前を付けてファイルに保存", def.c_str());
    if (name && name[0]) ZQP_Save(m, name);
    ZQ.FrameTimeReset();
}

void Export(const char* extension, int (*exporter)(int, const char*), bool emptyDefault) {
    Model3* m = CurrentModel();
    if (!m) {
        ZQ.MessageShow(kFileMenuNothingToSave);
        return;
    }
    std::string def = emptyDefault ? std::string() : std::string(m->file);
    const char* name = ZQ.FileSaveDialog(Win_MainWindow(), extension, "名前を付けてファイルに保存", def.c_str());
    if (name && name[0]) exporter(Studio_CurrentModelIndex(), name);
    ZQ.FrameTimeReset();
}

void NewModel3() {
    int sub = ZQ.EditSubMode;
    if (sub >= 15 && sub <= 19) Model3FullArrays = 1;
    Model3* m = Model3_Get(Studio_CurrentModelIndex());
    if (m) {
        Model3_New(m);
        m->loaded = 1;
        m->rebuild = 1;
    }
    Studio_RedrawAll();
    Model3Edit_Modeling_DlgRefresh();
    ZQ.FrameTimeReset();
}

}  // namespace

// ---- public functions ----
bool FileMenu_Busy() { return g_busy > 0; }

void FileMenu_LoadModel3Name(const char* name) {
    if (!name || !name[0] || g_busy) return;
    BUSY_GUARD busy;
    // A path (the command line's) makes its folder current, as the open dialog does for a chosen file.
    std::string file = name;
    size_t cut = file.find_last_of("/\\");
    if (cut != std::string::npos) {
        std::string folder = cut == 0 ? std::string("/") : file.substr(0, cut);
        FolderChange(folder.c_str());
        file = file.substr(cut + 1);
    }
    if (!FileExists(file.c_str())) {
        // The loader only logs a file it cannot open; the user who asked for it is told.
        char text[600];
        snprintf(text, sizeof text, "%.500s を開くことができませんでした。", name);
        ZQ.MessageShow(text);
        ZQ.FrameTimeReset();
        return;
    }
    int sub = ZQ.EditSubMode;
    if (sub == 0 || (sub >= 15 && sub <= 19)) Model3FullArrays = 1;
    int previous = Studio_CurrentModelIndex();
    int id = Model3_LoadFromCurrentFolder(file.c_str());
    if (id < 0 || !Model3_Get(id)) {
        // The loader showed why; the model on screen stays, and no step is recorded.
        ZQ.FrameTimeReset();
        return;
    }
    if (previous != id && Model3_Get(previous)) Model3_Release(previous);
    FileMenu_Model3Install(id);
}

void FileMenu_Model3Install(int id) {
    if (ZQ.EditMode == 12 && CurrentModelSlot >= 0 && CurrentModelSlot < (int)Model3Editor.slotModelIds.size())
        Model3Editor.slotModelIds[(size_t)CurrentModelSlot] = id;
    if (ZQ.EditSubMode == 0) PreviewModelId = id;
    if (CHARA_OBJECT* c = Chara_Get(Studio_CurrentObjectIndex())) c->model = id;
    Studio_CurrentUpdate();
    Model3* m = Model3_Get(id);
    if (ZQ.EditMode == 12 && m) {
        Select_All(0);
        for (int p = 0; p < m->polygonCount && p < (int)m->polygons.size(); p++) m->polygons[(size_t)p].flag = 0;
        for (int b = 0; b < m->boneCount && b < kModel3Bones; b++) m->bones[b].expanded = 1;
        snprintf(UndoLabel, sizeof UndoLabel, "%.240s 読み込み", m->file);
        Undo_Push();
        Model3_TexturePixelsRead(id);
    }
    Studio_RefreshAfterChange();
    ZQ.FrameTimeReset();
}

bool FileMenu_CommandRun(int command) {
    if (g_busy) return true;   // refused while a load waits: the command is not run a second time inside it
    for (const LOAD_ROW& row : kLoadRows)
        if (row.command == command) {
            LoadCommand(row.extension);
            return true;
        }
    switch (command) {
    case 40092: {
        const char* name = ZQ.FileOpenDialogFilter(Win_MainWindow(), kLoadAnyFilter, "読み込むファイルを選択して下さい", "");
        FileMenu_LoadModel3Name(name);
        return true;
    }
    case 40024: SaveZQP(); return true;
    case 40054: Export("X", Model3_ExportX, true); return true;
    case 40048: Export("LWO", Model3_ExportLWO, false); return true;
    case 40045: Export("MX", Model3_ExportMX, false); return true;
    case 40055: NewModel3(); return true;
    default: break;
    }
    for (bool (*run)(int) : kEditorFileCommands)
        if (run(command)) return true;
    for (int c : kOtherFormatCommands)
        if (c == command) return true;
    return false;
}

void Studio_RefreshAfterChange() {
    Studio_RedrawAll();
    if (ZQ.EditMode == 4) {
        Edit2D_RefreshAfterChange();
        BoneList_FillZQB();
        if (ZQ.EditSubMode == 5) TimelineRows_ResetZQA();
        else TimelineRows_ResetZQB();
    }
    if (ZQ.EditMode == 12) {
        // Every sub-mode's lists, not only the current one's: a window left open shows the new record.
        Model3Edit_Object_ListsRefresh();
        Model3Edit_Modeling_DlgRefresh();
        Model3Edit_Texture_ListsRefresh();
        Model3Edit_Motion_ListsRefresh();
        Model3Edit_FillBoneList();
        BoneTree_BuildZQP();
        MotionList_FillZQP();
        if (ZQ.EditSubMode == 13) TimelineRows_ResetZQO();
        else TimelineRows_ResetZQP();
        Undo_FillList();
    }
    if (ZQ.EditMode == 23) EditMap3_RefreshViews();
}
