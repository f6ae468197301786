// The studio tests' fixture: recording hooks for every mode and a clean shell state.
#include "tests/studio/studio_fixture.h"

#include "tests/support/library_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "lib/core/shell.h"
#include "lib/core/sound.h"
#include "lib/model/model3.h"
#include "lib/model/model_texture.h"
#include "lib/draw/light.h"
#include "platform/win/clock.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/shell/undo.h"
#include "studio/shell/views.h"
#include "platform/win/win.h"
#include "studio/shell/message_loop.h"
#include "studio/shell/views.h"

namespace studiotest {
// Turns a mode's hooks into recorders and brings the shell and the library to a known state around
// each test. StudioTest::SetUp empties Calls and installs the recorders; from then on each hook
// the shell runs appends one line, so a test can compare Calls with the order it expects.
// StudioLibTest adds a started library in a temporary folder, and the Model3Editor functions
// prepare and clear the 3D model editor on top of that.
std::vector<std::string> Calls;

namespace {
template <int M>
struct Rec {
    // The hooks are plain function pointers that carry no context, so the mode number comes from
    // the template argument: a key down of 65 in mode 22 adds "22:keydown:65", an enter just
    // "22:enter".
    static void Note(const char* hook, int value, bool withValue) {
        std::string s = std::to_string(M) + ":" + hook;
        if (withValue) s += ":" + std::to_string(value);
        Calls.push_back(s);
    }
    static void Enter() { Note("enter", 0, false); }
    static void Leave() { Note("leave", 0, false); }
    static void Frame() { Note("frame", 0, false); }
    static void Overlay() { Note("overlay", 0, false); }
    static void Scene() { Note("scene", 0, false); }
    static void KeyDown(int v) { Note("keydown", v, true); }
    static void KeyUp(int v) { Note("keyup", v, true); }
    static void Move(int v) { Note("move", v, true); }
    static void LDown(int v) { Note("ldown", v, true); }
    static void LUp(int v) { Note("lup", v, true); }
    static void MDown(int v) { Note("mdown", v, true); }
    static void MUp(int v) { Note("mup", v, true); }
    static void RDown(int v) { Note("rdown", v, true); }
    static void RUp(int v) { Note("rup", v, true); }
    static void Command(int v) { Note("command", v, true); }
};

// Tests the pointers already in the table, so the real hooks must be in place before it runs.
template <int M>
void Install() {
    MODE_HOOKS& h = ModeHooks[M];
    // Only the hooks the mode really has are recorded, so the table's gaps stay gaps.
    if (h.enter) h.enter = Rec<M>::Enter;
    if (h.leave) h.leave = Rec<M>::Leave;
    if (h.frame) h.frame = Rec<M>::Frame;
    if (h.overlay) h.overlay = Rec<M>::Overlay;
    if (h.scene) h.scene = Rec<M>::Scene;
    if (h.keyDown) h.keyDown = Rec<M>::KeyDown;
    if (h.keyUp) h.keyUp = Rec<M>::KeyUp;
    if (h.mouseMove) h.mouseMove = Rec<M>::Move;
    if (h.lDown) h.lDown = Rec<M>::LDown;
    if (h.lUp) h.lUp = Rec<M>::LUp;
    if (h.mDown) h.mDown = Rec<M>::MDown;
    if (h.mUp) h.mUp = Rec<M>::MUp;
    if (h.rDown) h.rDown = Rec<M>::RDown;
    if (h.rUp) h.rUp = Rec<M>::RUp;
    if (h.command) h.command = Rec<M>::Command;
}
}  // namespace

// The reset puts the real hooks back first, which lets Install see which ones each mode has. Tests
// that need the real editors call Mode_HooksReset again after SetUp.
void HooksRecord() {
    Mode_HooksReset();
    Install<0>(); Install<3>(); Install<4>(); Install<12>(); Install<20>(); Install<21>();
    Install<22>(); Install<23>(); Install<24>(); Install<25>(); Install<26>();
}
}  // namespace studiotest

void StudioTest::SetUp() {
    studiotest::Calls.clear();
    studiotest::HooksRecord();
    // Plain assignments rather than a mode switch, so no hook runs and Calls stays empty.
    ZQ.EditMode = ZQ.EditSubMode = ZQ.PrevEditMode = 0;
    ZQ.MouseLeft = ZQ.MouseMiddle = ZQ.MouseRight = 0;
    std::memset(ZQ.Key, 0, sizeof ZQ.Key);
    std::memset(ZQ.EditViews, 0, sizeof ZQ.EditViews);
    for (int& n : EditViewCount) n = 0;
    Studio.keyGuard = 0;
    Studio.autoSelect = 0;
    FocusViewIndex = 0;
    EditedViewOnly = 0;
    Playing = 0;
    EditDlgRefresh = OptionDlgRefresh = 0;
    EditMouseX = EditMouseY = EditMovePosX = EditMovePosY = 0;
    Win_ScriptAnswersClear();
}

void StudioTest::TearDown() {
    Mode_HooksReset();
    Win_ScriptAnswersClear();
}

void StudioLibTest::SetUp() {
    StudioTest::SetUp();
    Win_Reset();
    // The process id keeps test programs running at the same time out of each other's folders.
    folder = (std::filesystem::temp_directory_path() / ("zq_studio_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder + "/Data/System");
    Win_ProgramPathOverride((folder + "/Ostrel").c_str());
    Win_ScreenSizeOverride(1024, 768);
    Plat_FakeClockInstall(10.0);
    // A failed assertion returns from SetUp here, skipping the steps below; the test body is then
    // not run, but TearDown still is.
    ASSERT_TRUE(ZQ.LibInit(nullptr));
    ZQ.StudioFlag = 1;
    FadeSet(1.0f);
    View_ClassRegister();
    Studio_LoopTestReset();
}

// Undoes SetUp in reverse: the library session ends before its folder is deleted, and the shell
// state goes last.
void StudioLibTest::TearDown() {
    LibrarySessionEnd();
    std::filesystem::remove_all(folder);
    StudioTest::TearDown();
}

void Model3EditorFirstStep() {
    // Undo_Push takes no argument; the step's label is handed over in UndoLabel, so it is written
    // first.
    std::snprintf(UndoLabel, sizeof UndoLabel, "３Ｄモデル編集");
    Undo_Push();
}

void Model3EditorEnd() {
    TexturePixels_Free();
    UndoHistory_Free();
    Model3Edit_SlotsReset();
    // Only the numbers are cleared and no leave hook runs, hence the need to leave the sub-mode
    // beforehand.
    ZQ.EditMode = ZQ.EditSubMode = 0;
}

void Model3EditorFresh(int subMode) {
    // Releasing and freeing are separate steps, so both are needed before the slots are reset and
    // a new model is made.
    Model3_AllRelease();
    Model3_FreeReleased();
    Model3Edit_SlotsReset();
    UndoHistory_Init();
    Select_BuffersAlloc();
    ZQ.EditMode = 12;
    ZQ.EditSubMode = subMode;
    CurrentModelSlot = 0;
    Model3Edit_CreateModelSlot();
    Model3Edit_CurrentUpdate();
}
