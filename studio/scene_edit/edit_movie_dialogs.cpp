// The movie editor's tool dialogs: the transform-mode dialog, the key window with its timeline mouse,
// the seven object dialogs, the camera, scene, sound and message dialogs, the render dialog, and the
// list fillers they share. Each follows the tool-window protocol (a 50 ms timer, refresh flags); every
// change sets the editor's changed flag. Leans on edit_movie.h, the library's loaders (images, 2D and 3D
// models, effects, 3D maps, sounds) and the shell's tool windows.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "lib/core/image_pool.h"
#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/core/sound.h"
#include "lib/model/model3.h"
#include "lib/model/model_load.h"
#include "lib/scene/chara.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "lib/scene/map3.h"
#include "lib/scene/model2.h"
#include "platform/win/dialog.h"
#include "studio/resources/resources.h"
#include "studio/scene_edit/edit_movie.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/views.h"

// ---- state ----
TOOL_WINDOW MovieWindows[MOVIE_W_COUNT];

namespace {

MOVIE_DATA& M() { return MovieData; }

constexpr int kScrollBar = 1265;
constexpr int kNameEdit = 1358, kNameSet = 1357, kCombo = 1345;
constexpr int kSoundList = 1374;

struct DIALOG_ROW {
    const char* resource;
    WinProc proc;
};

// The picks made in the sound and message lists, kept outside the dialogs so they survive a
// refill. Sound starts at 1 because entry 0 takes no sound; message 0 is the fixed empty one.
int g_soundNumber = 1;
int g_messageNumber = 0;
char g_renderName[256] = "レンダリング";

bool Exists(int w) { return Win_WindowExists(MovieWindows[w].window); }
WinHandle Window(int w) { return MovieWindows[w].window; }

// Bounds the stored count to 0..kMovieKeys, so loops and indexes built on it stay inside the key
// array whatever the track says: -3 counts as 0.
int KeyCount(const MOVIE_TRACK* t) {
    return t->keyCount < 0 ? 0 : (t->keyCount > kMovieKeys ? kMovieKeys : t->keyCount);
}

// The key in force at the current frame, null without a selected object.
MOVIE_KEY* CurrentKey(MOVIE_TRACK** track = nullptr) {
    MOVIE_TRACK* t = EditMovie_Selected();
    // The track is handed out before the key test, so a caller can receive a track and still get a
    // null key. The reverse cannot happen: a non-null key means the track is set too.
    if (track) *track = t;
    if (!t || KeyCount(t) <= 0) return nullptr;
    // currentKey is brought up to date for the present frame first, then clamped: with 3 keys, 5
    // gives key 2 and -1 gives key 0. The result points into the track itself, so writing through
    // it edits the movie.
    Movie_KeyUpdate(&M());
    int c = t->currentKey < 0 ? 0 : (t->currentKey >= KeyCount(t) ? KeyCount(t) - 1 : t->currentKey);
    return &t->keys[c];
}

// Shows three decimals, and the store functions read the same fields back, so storing rounds the
// value: 1.23456 is shown as 1.235 and becomes 1.235 in the key.
void FloatShow(WinHandle d, int id, float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%3.3f", v);
    Dlg_ItemTextSet(d, id, text);
}

// The common end of an edit. Call it after the track or key has been written, so that the table
// rebuild, the key update and the redraw all work on the new values.
void Changed() {
    EditMovie.changed = 1;
    Movie_AnimTableBuild(&M());
    Movie_KeyUpdate(&M());
    Studio_RedrawAll();
}

// The current folder under the data folder ("" at the data folder or outside it), backslashed.
std::string FolderUnderData() {
    char cwd[1024];
    if (!getcwd(cwd, sizeof cwd)) return "";
    std::string c = cwd, d = ZQ.DataFolder;
    // getcwd gives forward slashes, so the data folder is brought to the same form before the two
    // are compared.
    for (char& ch : d) if (ch == '\\') ch = '/';
    // The character after the prefix must be a slash, or a sibling would pass as a subfolder. With
    // the data folder "/zq/data", "/zq/data/img/a" gives "img\a" while "/zq/data2" gives "".
    if (c.size() <= d.size() || c.compare(0, d.size(), d) != 0 || c[d.size()] != '/') return "";
    std::string rest = c.substr(d.size() + 1);
    for (char& ch : rest) if (ch == '/') ch = '\\';
    return rest;
}

// Cuts the text to fit and terminates it; `size` is the whole buffer. A char array passed as
// `text` becomes a std::string before anything is written, so it may be the destination itself,
// but it must not be null: callers turn a null name into "".
void Copy(char* out, size_t size, const std::string& text) { std::snprintf(out, size, "%s", text.c_str()); }

// ---- list fillers ----
void ListReset(WinHandle d, int id) { Dlg_ItemSend(d, id, LB_RESETCONTENT, 0, 0); }
// The callers reuse one buffer for row after row, so this relies on the list keeping its own copy
// of the string.
void ListAdd(WinHandle d, int id, const char* text) { Dlg_ItemSend(d, id, LB_ADDSTRING, 0, (WinLong)(intptr_t)text); }

// A 3D model is found through the track's own handle and ignores `index`; a 2D model is found
// through the slot `index`. A missing model or a number out of range gives "" and not null, so the
// result can go straight to a %s.
const char* MotionName(const MOVIE_TRACK* t, int index, int number) {
    if (t->type == MOVIE_TRACK_MODEL3) {
        Model3* m = Model3_Get(t->model);
        if (m && number >= 0 && number < m->motionCount && number < (int)m->motions.size()) return m->motions[number].name;
    } else if (t->type == MOVIE_TRACK_MODEL2 && index >= 0 && index < kModel2Slots && Model2Slots[index]) {
        MODEL2_DATA* m = Model2Slots[index];
        if (number >= 0 && number < m->motionCount && number < kModel2Motions) return m->motions[number].name;
    }
    return "";
}

void KeyListFill(int w) {
    if (!Exists(w)) return;
    WinHandle d = Window(w);
    // The list is emptied before the selection is looked at, so it ends up blank when no object is
    // selected.
    ListReset(d, kMovieKeyListId);
    MOVIE_TRACK* t = EditMovie_Selected();
    if (!t) return;
    Movie_KeyUpdate(&M());
    char text[400];
    for (int k = 0; k < KeyCount(t); ++k) {
        // Only the 3D model dialog adds the motion's name. Key 2 at frame 120 reads "002 :   120"
        // in the others, and the same followed by the name here.
        if (w == MOVIE_W_ZQP)
            std::snprintf(text, sizeof text, "%03d : %5d  %s", k, t->keys[k].frame,
                          MotionName(t, CurrentModelSlot, t->keys[k].number));
        else
            std::snprintf(text, sizeof text, "%03d : %5d", k, t->keys[k].frame);
        ListAdd(d, kMovieKeyListId, text);
    }
    Dlg_ItemSend(d, kMovieKeyListId, LB_SETCURSEL, (WinParam)t->currentKey, 0);
}

// Rows are added in motion order, so the row index is the motion number that ObjectStore writes
// back. When the track's type does not belong to dialog `w` the combo stays empty, has no
// selection to report, and ObjectStore then leaves the key's number alone.
void MotionComboFill(int w) {
    if (!Exists(w)) return;
    WinHandle d = Window(w);
    Dlg_ItemSend(d, kCombo, CB_RESETCONTENT, 0, 0);
    MOVIE_TRACK* t = EditMovie_Selected();
    if (!t) return;
    int count = 0;
    if (t->type == MOVIE_TRACK_MODEL3 && w == MOVIE_W_ZQP) {
        // The smaller of the model's stated count and the motions it holds, so the rows never go
        // past the vector.
        if (Model3* m = Model3_Get(t->model)) count = m->motionCount < (int)m->motions.size() ? m->motionCount : (int)m->motions.size();
    } else if (t->type == MOVIE_TRACK_MODEL2 && w == MOVIE_W_ZQB) {
        int slot = CurrentModelSlot;
        if (slot >= 0 && slot < kModel2Slots && Model2Slots[slot])
            count = Model2Slots[slot]->motionCount < kModel2Motions ? Model2Slots[slot]->motionCount : kModel2Motions;
    }
    char text[400];
    for (int i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "%03d %s", i, MotionName(t, CurrentModelSlot, i));
        Dlg_ItemSend(d, kCombo, CB_ADDSTRING, 0, (WinLong)(intptr_t)text);
    }
    if (MOVIE_KEY* k = CurrentKey()) Dlg_ItemSend(d, kCombo, CB_SETCURSEL, (WinParam)k->number, 0);
}

// ---- object dialogs ----
void ObjectShow(int w, WinHandle d) {
    MOVIE_TRACK* t = nullptr;
    MOVIE_KEY* k = CurrentKey(&t);
    // The lists are filled before the null test so that they are cleared when nothing is selected;
    // the text fields below simply keep what they last showed.
    KeyListFill(w);
    MotionComboFill(w);
    if (!t || !k) return;
    Dlg_ItemTextSet(d, kNameEdit, t->name);
    Dlg_ItemTextSet(d, w == MOVIE_W_IMG ? 171 : 1229, t->file);
    if (w == MOVIE_W_IMG) Dlg_ItemTextSet(d, 173, t->folder);
    if (w == MOVIE_W_ZQP || w == MOVIE_W_ZQE2 || w == MOVIE_W_ZQE3) Dlg_ItemTextSet(d, 69, t->folder);
    if (w == MOVIE_W_ZQA || w == MOVIE_W_ZQB) Dlg_ItemTextSet(d, 1231, t->secondFile);
    // The two boxes stand for the option values 20 and 30, and any other value leaves both clear.
    // Loading a 3D model copies its shadowType into option, so the boxes then show the model's own
    // setting.
    Dlg_ItemCheckSet(d, 1389, t->option == 20);
    Dlg_ItemCheckSet(d, 1390, t->option == 30);
    FloatShow(d, 1353, k->position[0]);
    FloatShow(d, 1354, k->position[1]);
    bool three = w == MOVIE_W_ZQO || w == MOVIE_W_ZQP || w == MOVIE_W_ZQE2 || w == MOVIE_W_ZQE3;
    if (three) FloatShow(d, 1355, k->position[2]);
    if (w == MOVIE_W_ZQP) {
        FloatShow(d, 1356, k->rotation[0]);
        FloatShow(d, 1247, k->rotation[1]);
    }
    if (w == MOVIE_W_IMG || w == MOVIE_W_ZQB || w == MOVIE_W_ZQP) FloatShow(d, 1248, k->rotation[2]);
    FloatShow(d, 1249, k->scale[0]);
    FloatShow(d, 1250, k->scale[1]);
    // Control 1251 has two uses: the third scale field in these dialogs and the first of the four
    // colour fields, 1251 to 1254, in the image dialog. The test on `three` keeps them apart, here
    // and in ObjectStore.
    if (three) FloatShow(d, 1251, k->scale[2]);
    if (w == MOVIE_W_IMG)
        for (int i = 0; i < 4; ++i) Dlg_ItemIntSet(d, 1251 + i, (int)k->colour[i], true);
}

// Writes the fields into the selected track and the key in force at the current frame, the same
// key ObjectShow displays. The control ids must match those of ObjectShow, or a value would come
// back into a different member.
void ObjectStore(int w, WinHandle d) {
    MOVIE_TRACK* t = nullptr;
    MOVIE_KEY* k = CurrentKey(&t);
    if (!t || !k) return;
    Dlg_ItemTextGet(d, kNameEdit, t->name, sizeof t->name);
    int sel = (int)Dlg_ItemSend(d, kCombo, CB_GETCURSEL, 0, 0);
    // -1 means no row is chosen, as with an empty combo, and the key keeps its number.
    if (sel >= 0) k->number = sel;
    // These two dialogs give back only the name and the combo's number. The position and scale
    // that ObjectShow puts in them are not read.
    if (w == MOVIE_W_ZQA || w == MOVIE_W_ZQB) {
        Changed();
        return;
    }
    if (w == MOVIE_W_ZQP || w == MOVIE_W_ZQE2 || w == MOVIE_W_ZQE3) Dlg_ItemTextGet(d, 69, t->folder, sizeof t->folder);
    Dlg_ItemFloatGet(d, 1353, &k->position[0]);
    Dlg_ItemFloatGet(d, 1354, &k->position[1]);
    // The 2D object and 2D model dialogs have already returned, so "not the image" leaves the same
    // four dialogs as the longer test in ObjectShow.
    bool three = w != MOVIE_W_IMG;
    if (three) Dlg_ItemFloatGet(d, 1355, &k->position[2]);
    if (w == MOVIE_W_ZQP) {
        Dlg_ItemFloatGet(d, 1356, &k->rotation[0]);
        Dlg_ItemFloatGet(d, 1247, &k->rotation[1]);
    }
    if (w == MOVIE_W_IMG || w == MOVIE_W_ZQP) Dlg_ItemFloatGet(d, 1248, &k->rotation[2]);
    Dlg_ItemFloatGet(d, 1249, &k->scale[0]);
    Dlg_ItemFloatGet(d, 1250, &k->scale[1]);
    if (three) Dlg_ItemFloatGet(d, 1251, &k->scale[2]);
    if (w == MOVIE_W_IMG) {
        // The colour changes only when all four fields hold numbers.
        int c[4];
        bool all = true;
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            c[i] = Dlg_ItemIntGet(d, 1251 + i, &ok, true);
            all = all && ok;
        }
        // Each value is held within 0..255: 300 is stored as 255 and -5 as 0. The refresh that
        // follows a store shows the held value in the field.
        if (all)
            for (int i = 0; i < 4; ++i) k->colour[i] = (float)(c[i] < 0 ? 0 : (c[i] > 255 ? 255 : c[i]));
    }
    Changed();
}

// The open dialog of an object's file button, started in the object's folder under `base`; the chosen
// bare name, or "" when cancelled. The chosen file's folder is current afterwards.
std::string FileChoose(MOVIE_TRACK* t, const char* base, const char* extension, const char* title) {
    std::string start = std::string(base);
    if (t->folder[0]) start += std::string("/") + t->folder;
    // Track folders are stored with backslashes, while the path handed on uses forward ones: base
    // "/zq/data" and folder "img\a" start the dialog in "/zq/data/img/a".
    for (char& ch : start) if (ch == '\\') ch = '/';
    ZQ.FileDialogFolderSet(start.c_str());
    const char* name = ZQ.FileOpenDialog(Win_MainWindow(), extension, title, t->file);
    return name ? std::string(name) : std::string();
}

// One row for each dialog whose file button loads something. FileButton finds the row by its
// window and returns before asking for a file when there is none, as for MOVIE_W_ZQO.
struct FILE_ROW { int window; const char* extension; const char* title; };
const FILE_ROW kFileRows[] = {
    {MOVIE_W_IMG, "*", "読み込む2Dイメージファイルを選択して下さい"},
    {MOVIE_W_ZQA, "ZQA", "読み込むZQAファイルを選択して下さい"},
    {MOVIE_W_ZQB, "ZQB", "読み込むZQBファイルを選択して下さい"},
    {MOVIE_W_ZQP, "ZQP", "読み込むZQPファイルを選択して下さい"},
    {MOVIE_W_ZQE2, "ZQE", "読み込むZQEファイルを選択して下さい"},
    {MOVIE_W_ZQE3, "ZQE", "読み込むZQEファイルを選択して下さい"},
};

// Loads what the track of dialog `w` shows from the file `name` of the current folder.
void ResourceLoad(int w, MOVIE_TRACK* t, int index, const std::string& name) {
    // The loaders get a bare name, so the folder the file dialog left current must still be in
    // force here. FileButton goes back to the data folder only after this call.
    switch (w) {
    case MOVIE_W_IMG: Image_Load(&t->handle, name.c_str()); break;
    case MOVIE_W_ZQB:
        // The track drives the 2D model slot of its number: past the 32 slots it has none.
        if (index < kModel2Slots) Model2_Load(index, name.c_str());
        break;
    case MOVIE_W_ZQP: {
        // The new model is loaded before the old one is released. If the loader answers with the
        // handle the track already had, the release is skipped, since it would let go of the model
        // just assigned.
        int old = t->model;
        t->model = Model3_LoadFromCurrentFolder(name.c_str());
        if (old >= 0 && old != t->model) Model3_Release(old);
        if (Model3* m = Model3_Get(t->model)) {
            m->animate = 1;
            t->option = m->shadowType;
        }
        // The track's character object keeps its own copy of the model handle. Without this it
        // would go on naming the model released above.
        if (CHARA_OBJECT* c = Chara_Get(t->chara)) {
            c->model = t->model;
            c->visible = 1;
        }
        FolderChange(M().baseFolder);
        break;
    }
    case MOVIE_W_ZQE2:
    case MOVIE_W_ZQE3: {
        char cwd[1024];
        t->handle = ZQE_Load(getcwd(cwd, sizeof cwd) ? cwd : ".", name.c_str());
        // The instance is created whether or not the effect file loaded. A screen effect starts at
        // (640, 360) and a world effect at the origin.
        int id = Effect_InstanceCreate(w == MOVIE_W_ZQE2 ? EFFECT_MODE_SCREEN : EFFECT_MODE_WORLD);
        t->effectInstance = id;
        if (EFFECT_INSTANCE* e = Effect_InstanceGet(id)) {
            e->position[0] = w == MOVIE_W_ZQE2 ? 640.0f : 0.0f;
            e->position[1] = w == MOVIE_W_ZQE2 ? 360.0f : 0.0f;
            e->position[2] = 0;
            e->frame = 0;
            // The effect is bound only when the handle leads to loaded data, and the parts are set
            // up after the binding because they belong to the instance's effect. Otherwise the
            // instance stays without one.
            if (Effect_DataGet(t->handle)) {
                e->effect = t->handle;
                Effect_InstancePartsInit(id);
            }
        }
        // A world effect takes the file's name on each load, replacing one typed by the user. The
        // other kinds get the file name from FileButton, and only when their name is empty.
        if (w == MOVIE_W_ZQE3) Copy(t->name, sizeof t->name, name);
        break;
    }
    default: break;   // a 2D object keeps its file name only
    }
}

void FileButton(int w) {
    MOVIE_TRACK* t = EditMovie_Selected();
    const FILE_ROW* row = nullptr;
    for (const FILE_ROW& r : kFileRows)
        if (r.window == w) row = &r;
    if (!t || !row) return;
    // 3D models are looked for under the movie's folder, the rest under the data folder.
    std::string name = FileChoose(t, w == MOVIE_W_ZQP ? M().baseFolder : ZQ.DataFolder, row->extension, row->title);
    if (!name.empty()) {
        // The folder is read from the current directory, so this has to come before ResourceLoad,
        // which changes directory after loading a 3D model.
        Copy(t->folder, sizeof t->folder, FolderUnderData());
        Copy(t->file, sizeof t->file, name);
        ResourceLoad(w, t, CurrentModelSlot, name);
        if (!t->name[0]) Copy(t->name, sizeof t->name, name);
        EditMovie.changed = 1;
        Movie_AnimTableBuild(&M());
    }
    // Reached after a cancel too, because the file dialog was already given another folder to
    // start in.
    FolderChange(ZQ.DataFolder);
    ZQ.FrameTimeReset();
    EditMovie_RefreshViews();
    Studio_RedrawAll();
}

// The shared procedure of the seven object dialogs. ToolWindow_Message tells when the fields are
// due to be shown; after that only commands matter. 1 means the command was handled, 0 that it was
// not.
WinLong ObjectDlgProc(int w, WinHandle d, unsigned message, WinParam wParam) {
    if (ToolWindow_Message(&MovieWindows[w], d, message)) ObjectShow(w, d);
    if (message != WM_COMMAND) return 0;
    int id = Win_LowWord(wParam), code = Win_HighWord(wParam);
    if (id == kNameSet) {
        ObjectStore(w, d);
        MovieWindows[w].refresh = 1;
    } else if (id == 170 || id == 1228 || id == 168) {
        FileButton(w);
    } else if (id == kMovieKeyListId && code == LBN_SELCHANGE) {
        // A key picked in the list takes the movie to its frame.
        MOVIE_TRACK* t = EditMovie_Selected();
        int k = (int)Dlg_ItemSend(d, kMovieKeyListId, LB_GETCURSEL, 0, 0);
        // A pick is ignored while the movie plays, so the list cannot pull the frame away from the
        // running playback.
        if (t && k >= 0 && k < KeyCount(t) && M().playState == 0) {
            EditMovie_FrameSet(t->keys[k].frame);
            EditMovie_RefreshViews();
        }
    } else {
        return 0;
    }
    return 1;
}

// A dialog procedure is not told which MOVIE_W_* it serves, so each dialog gets a thin procedure
// with the number built in. The last parameter is dropped because ObjectDlgProc has no use for it.
#define OBJECT_PROC(name, w) \
    WinLong name(WinHandle d, unsigned m, WinParam wp, WinLong) { return ObjectDlgProc(w, d, m, wp); }
OBJECT_PROC(MovieImgDlgProc, MOVIE_W_IMG)
OBJECT_PROC(MovieZQADlgProc, MOVIE_W_ZQA)
OBJECT_PROC(MovieZQBDlgProc, MOVIE_W_ZQB)
OBJECT_PROC(MovieZQODlgProc, MOVIE_W_ZQO)
OBJECT_PROC(MovieZQPDlgProc, MOVIE_W_ZQP)
OBJECT_PROC(MovieZQE2DlgProc, MOVIE_W_ZQE2)
OBJECT_PROC(MovieZQE3DlgProc, MOVIE_W_ZQE3)

// ---- MOVIE_DLG ----
WinLong MovieDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong) {
    if (ToolWindow_Message(&MovieWindows[MOVIE_W_MAIN], d, message)) {
        Dlg_ItemCheckSet(d, 1174, EditMovie.tool == MOVIE_TOOL_MOVE);
        Dlg_ItemCheckSet(d, 1176, EditMovie.tool == MOVIE_TOOL_ROTATE);
        Dlg_ItemCheckSet(d, 1178, EditMovie.tool == MOVIE_TOOL_SCALE);
        if (MOVIE_TRACK* t = EditMovie_Selected()) {
            Dlg_ItemTextSet(d, 1198, t->moveCurve == 1 ? "移動 : 曲線" : "移動 : 直線");
            Dlg_ItemTextSet(d, 1199, t->turnCurve == 1 ? "回転 : 曲線" : "回転 : 直線");
        }
    }
    if (message != WM_COMMAND) return 0;
    MOVIE_TRACK* t = EditMovie_Selected();
    switch (Win_LowWord(wParam)) {
    case 1174: EditMovie_ToolMove(); break;
    case 1176: EditMovie_ToolRotate(); break;
    case 1178: EditMovie_ToolScale(); break;
    // The comma puts the toggle and Changed() under the same if, so with nothing selected neither
    // runs. A value other than 1 counts as straight and turns into 1.
    case 1198: if (t) t->moveCurve = t->moveCurve == 1 ? 0 : 1, Changed(); break;
    case 1199: if (t) t->turnCurve = t->turnCurve == 1 ? 0 : 1, Changed(); break;
    default: return 0;
    }
    MovieWindows[MOVIE_W_MAIN].refresh = 1;
    return 1;
}

// ---- MOVIE_KEY_DLG ----
void ScrollBarAnswer(WinParam wParam) {
    int code = Win_LowWord(wParam), f = M().frame;
    switch (code) {
    case SB_LINEUP: f -= 1; break;
    case SB_LINEDOWN: f += 1; break;
    case SB_PAGEUP: f -= 60; break;
    case SB_PAGEDOWN: f += 60; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: f = (int16_t)Win_HighWord(wParam); break;
    // Other codes, such as the end of a scroll, leave the frame as it is and skip the redraw.
    default: return;
    }
    // EditMovie_FrameSet holds the frame within the movie, so the bar is given M().frame and not
    // f. A line up at frame 0 asks for -1, the frame stays 0 and the bar is set to 0.
    EditMovie_FrameSet(f);
    if (EditMovie.scrollBar) Win_MessageSend(EditMovie.scrollBar, SBM_SETPOS, (WinParam)M().frame, 1);
    EditMovie_RefreshViews();
    Studio_RedrawAll();
}

// The window hears a press on one of its controls too (they are drawn inside it): such a press is the
// control's. Anywhere else, the header's free space included, it is the timeline's.
bool OnControl(WinHandle d, int x, int y) {
    auto inside = [&](int id) {
        WinRect r{};
        return Dlg_ItemRectGet(d, id, &r) && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    const DLG_RESOURCE* r = StudioRes_Dialog("MOVIE_KEY_DLG");
    // Without the resource the loop is skipped. Controls with id -1 have no id of their own to
    // look up, so a press on one counts as the timeline's.
    for (int i = 0; r && i < r->count; ++i) {
        const DLG_CONTROL& c = r->controls[i];
        if (c.id != -1 && c.kind != DLGC_CANVAS && inside(c.id)) return true;   // the canvas is the timeline
    }
    // The scroll bar is tested by its own id, so it counts as a control even when the resource
    // lookup gives nothing.
    return inside(kScrollBar);
}

bool g_leftOnTimeline = false;   // the left button went down on the timeline, not on a control

void KeyWindowMouse(WinHandle d, unsigned message, WinParam wParam, WinLong lParam) {
    // The casts keep the sign. While the mouse is captured it can be left of or above the window,
    // and 0xFFFB must then read as -5 and not 65531.
    int x = (int16_t)Win_LowWord((uintptr_t)lParam), y = (int16_t)Win_HighWord((uintptr_t)lParam);
    // The difference is taken before the last position is overwritten, and presses update that
    // position as well, so the first move of a drag is measured from the point of the press.
    int dx = x - EditMovie.keyLastX, dy = y - EditMovie.keyLastY;
    EditMovie.keyLastX = x;
    EditMovie.keyLastY = y;
    // Moves skip the control test because a drag begun on the timeline may pass over a control.
    // For the left button g_leftOnTimeline remembers where the press began, so holding it on a
    // button and moving does not scrub the movie.
    bool timeline = message == WM_MOUSEMOVE || !OnControl(d, x, y);
    unsigned keys = (unsigned)wParam;
    switch (message) {
    case WM_LBUTTONDOWN:
        g_leftOnTimeline = timeline;
        if (!timeline) return;
        Win_CaptureSet(d);
        EditMovie_TimelineClick(x, y);
        break;
    case WM_LBUTTONDBLCLK:
        // The key is created at the current frame. The first click of the pair has already gone
        // through EditMovie_TimelineClick, so the double click has no use for x and y.
        if (timeline && EditMovie_KeyCreate()) EditMovie_RefreshViews();
        break;
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (timeline) Win_CaptureSet(d);
        break;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
        Win_CaptureSet(nullptr);
        if (message == WM_LBUTTONUP) {
            g_leftOnTimeline = false;
            // The press itself refreshes no dialog, so the one matching the selected object is
            // brought up on release.
            EditMovie_ShowKindDlg();
        }
        break;
    case WM_MOUSEMOVE:
        // The key state is compared whole, so a drag counts only with exactly one button and no
        // Shift or Ctrl: left with Shift is 1 + 4 = 5 and matches nothing. A plain move returns
        // before the redraw.
        if (keys == MK_LBUTTON && g_leftOnTimeline) EditMovie_TimelineClick(x, y);
        else if (keys == MK_MBUTTON) EditMovie_KeyDrag(dx);
        else if (keys == MK_RBUTTON) EditMovie_TimelineScroll(dx, dy);
        else return;
        Movie_KeyUpdate(&M());
        EditMovie_RefreshViews();
        Studio_RedrawAll();
        break;
    default: break;
    }
}

WinLong MovieKeyDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong lParam) {
    if (ToolWindow_Message(&MovieWindows[MOVIE_W_KEY], d, message)) {
        Dlg_ItemIntSet(d, 1261, M().loopStart, true);
        Dlg_ItemIntSet(d, 1262, M().endFrame, true);
        Dlg_ItemIntSet(d, 1260, M().frameCount, true);
        Dlg_ItemCheckSet(d, 1267, M().chainSwitch == 1);
        MOVIE_KEY* k = CurrentKey();
        Dlg_ItemCheckSet(d, 1268, k && k->used == 1);
    }
    // The range runs from the mouse move through the double click of the middle button, which
    // takes in the left, right and middle buttons but not the wheel.
    if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) {
        KeyWindowMouse(d, message, wParam, lParam);
        return 0;
    }
    if (message == WM_HSCROLL) {
        ScrollBarAnswer(wParam);
        return 1;
    }
    if (message == WM_GETMINMAXINFO) {
        // Never smaller than its controls need, never larger than the screen.
        if (WinMinMaxInfo* info = (WinMinMaxInfo*)(intptr_t)lParam) {
            info->minTrackSize = {646, 192};
            int w = 0, h = 0;
            Win_ScreenSizeGet(&w, &h);
            // The upper limit is set only when the screen size is known; a size of 0 would
            // otherwise leave no room for the window.
            if (w > 0 && h > 0) info->maxTrackSize = {w, h};
        }
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    TOOL_WINDOW& rec = MovieWindows[MOVIE_W_KEY];
    int f = M().frame;
    switch (Win_LowWord(wParam)) {
    case 1060: EditMovie_KeyCreate(); break;
    case 1211: EditMovie_KeyDelete(); Studio_RedrawAll(); break;
    case 1224: EditMovie_KeyCopy(); break;
    case 1225: EditMovie_KeyCut(); Studio_RedrawAll(); break;
    case 1226: EditMovie_KeyPaste(); Studio_RedrawAll(); break;
    case 1212: EditMovie_FrameSet(0); break;
    case 1213: EditMovie_FrameSet(EditMovie_PrevKeyFrame(f)); break;
    case 1214: EditMovie_FrameSet(f - 1); break;
    case 1216: EditMovie_FrameSet(f + 1); break;   // kept within the frame count
    case 1217: EditMovie_FrameSet(EditMovie_NextKeyFrame(f)); break;
    case 1218: return 1;
    // A larger zoom puts more frames into 10 pixels, so 1215 shows more of the movie and 1219
    // less. Doubling stops at 64 and halving at 1, where 1 / 2 would give 0.
    case 1215: EditMovie.zoom = EditMovie.zoom * 2 > kMovieZoomMax ? kMovieZoomMax : EditMovie.zoom * 2; break;
    case 1219: EditMovie.zoom = EditMovie.zoom / 2 < kMovieZoomMin ? kMovieZoomMin : EditMovie.zoom / 2; break;
    case 1207: {
        bool ok = false;
        int count = Dlg_ItemIntGet(d, 1260, &ok, true);
        // A field that does not hold a number leaves the frame count alone; the refresh below then
        // puts the present count back in it.
        if (ok) EditMovie_FrameCountSet(count);
        break;
    }
    case 1264:
        if (M().playState == 1) EditMovie_Stop();
        else EditMovie_Play();
        break;
    case 1266: break;   // read when playing starts
    case 1267: M().chainSwitch = M().chainSwitch == 1 ? 0 : 1; break;
    case 1268:
        if (MOVIE_KEY* k = CurrentKey()) {
            k->used = k->used == 1 ? 0 : 1;
            EditMovie.changed = 1;
        }
        break;
    default: return 0;
    }
    rec.refresh = 1;
    EditMovie_RefreshViews();
    return 1;
}

// ---- camera, scene, sound, message ----
WinLong MovieCamDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong) {
    if (ToolWindow_Message(&MovieWindows[MOVIE_W_CAM], d, message))
        if (MOVIE_KEY* k = CurrentKey())
            for (int i = 0; i < 3; ++i) {
                // Controls 1346 to 1348 hold the position and 1349 to 1351 the target, in the
                // order of the array elements.
                FloatShow(d, 1346 + i, k->position[i]);
                FloatShow(d, 1349 + i, k->target[i]);
            }
    if (message != WM_COMMAND || Win_LowWord(wParam) != 1059) return 0;
    MOVIE_TRACK* t = nullptr;
    MOVIE_KEY* k = CurrentKey(&t);
    // The command still counts as handled when the selected object is not a camera, but its key is
    // not touched. Testing k is enough before reading t, as a key comes only with its track.
    if (!k || t->type != MOVIE_TRACK_CAMERA) return 1;
    for (int i = 0; i < 3; ++i) {
        Dlg_ItemFloatGet(d, 1346 + i, &k->position[i]);
        Dlg_ItemFloatGet(d, 1349 + i, &k->target[i]);
    }
    Changed();
    MovieWindows[MOVIE_W_CAM].refresh = 1;
    return 1;
}

void StageLoad(const std::string& name) {
    // The old map is freed and its handle set to -1 before anything else, so the early return for
    // an empty name leaves no handle that a later load would free again. Cancelling the dialog
    // passes "" and so drops the map, whereas button 1103 only clears the flag.
    if (M().stageMap >= 0) Map3_Free(M().stageMap);
    M().stageMap = -1;
    Copy(M().stageFile, sizeof M().stageFile, name);
    if (name.empty()) {
        M().stageFlag = 0;
        return;
    }
    // Taken while the chosen file's folder is still current; the dialog procedure returns to the
    // data folder after this function.
    Copy(M().stageFolder, sizeof M().stageFolder, FolderUnderData());
    M().stageFlag = 1;
    M().stageMap = Map3_Load(name.c_str());
    // The marking works on the map in use, so it has to follow the assignment of stageMap.
    EditMovie_StageMark();
}

WinLong MovieSceneDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong) {
    if (ToolWindow_Message(&MovieWindows[MOVIE_W_SCENE], d, message)) {
        char text[400];
        // The flag picks the format. The "none" text has no %s, and printf formatting ignores the
        // spare argument.
        std::snprintf(text, sizeof text, M().stageFlag == 1 ? "3Dマップ : %s" : "3Dマップ : なし", M().stageFile);
        Dlg_ItemTextSet(d, 1092, text);
        std::snprintf(text, sizeof text, M().musicFlag == 1 ? "BGM : %s" : "BGM : なし", M().musicFile);
        Dlg_ItemTextSet(d, 1093, text);
        std::snprintf(text, sizeof text, M().nextFlag == 1 ? "次のZQV : %s" : "次のZQV : なし", M().nextMovie);
        Dlg_ItemTextSet(d, 1094, text);
    }
    if (message != WM_COMMAND) return 0;
    const char* name = nullptr;
    switch (Win_LowWord(wParam)) {
    case 1096:
        name = ZQ.FileOpenDialog(Win_MainWindow(), "mid", "読み込むmidファイルを選択して下さい", M().musicFile);
        // A cancelled dialog empties the file name and so clears the flag too. Button 1097 clears
        // only the flag: the name stays and is offered again the next time the dialog opens.
        Copy(M().musicFile, sizeof M().musicFile, name ? name : "");
        Copy(M().musicFolder, sizeof M().musicFolder, name && name[0] ? FolderUnderData() : std::string());
        M().musicFlag = M().musicFile[0] ? 1 : 0;
        break;
    case 1097: M().musicFlag = 0; break;
    case 1098:
        name = ZQ.FileOpenDialog(Win_MainWindow(), "ZQV", "次のZQVファイルを選択して下さい", M().nextMovie);
        Copy(M().nextMovie, sizeof M().nextMovie, name ? name : "");
        M().nextFlag = M().nextMovie[0] ? 1 : 0;
        break;
    case 1099: M().nextFlag = 0; break;
    case 1101:
        name = ZQ.FileOpenDialog(Win_MainWindow(), "Map3", "読み込むMap3ファイルを選択して下さい", M().stageFile);
        StageLoad(name ? name : "");
        break;
    case 1103: M().stageFlag = 0; break;
    default: return 0;
    }
    FolderChange(ZQ.DataFolder);
    ZQ.FrameTimeReset();
    EditMovie.changed = 1;
    MovieWindows[MOVIE_W_SCENE].refresh = 1;
    Studio_RedrawAll();
    return 1;
}

WinLong MovieWaveDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong) {
    if (ToolWindow_Message(&MovieWindows[MOVIE_W_WAVE], d, message)) EditMovie_SoundListFill();
    if (message != WM_COMMAND) return 0;
    int id = Win_LowWord(wParam), code = Win_HighWord(wParam);
    if (id == kSoundList && code == LBN_SELCHANGE) {
        int n = (int)Dlg_ItemSend(d, kSoundList, LB_GETCURSEL, 0, 0);
        // The movie holds 16 sounds: a number past them would index past its tables.
        if (n >= 0 && n < kMovieSounds) g_soundNumber = n;
        return 1;
    }
    int n = g_soundNumber;
    if (id == 1359) {
        if (MOVIE_KEY* k = CurrentKey()) k->number = n;
        EditMovie.changed = 1;
    } else if (id == 1368 || id == 1369) {
        // Entry 0 takes no sound.
        if (n < 1 || n >= kMovieSounds) return 1;
        bool chosen = false;
        if (id == 1368) {
            char folder[256] = {};
            if (ZQ.FolderSelectDialog(folder) && folder[0]) {
                FolderChange(folder);
                // The folder goes into soundNames and the bare file name into soundFiles, from two
                // separate buttons; the list joins them as "folder / file".
                Copy(M().soundNames[n], sizeof M().soundNames[n], FolderUnderData());
                chosen = true;
            }
        } else {
            const char* name = ZQ.FileOpenDialog(Win_MainWindow(), "WAV", "読み込むwavファイルを選択して下さい", M().soundFiles[n]);
            Copy(M().soundFiles[n], sizeof M().soundFiles[n], name ? name : "");
            if (M().soundFiles[n][0]) {
                // New places are filled with -1, meaning no sound. Choosing entry 4 with an empty
                // table makes five places, and since entry 4 holds -1 there is nothing to free
                // before the load.
                if ((int)M().soundHandles.size() < n + 1) M().soundHandles.resize((size_t)n + 1, -1);
                if (M().soundHandles[n] >= 0) Wave_Free(M().soundHandles[n]);
                M().soundHandles[n] = Wave_Load(M().soundFiles[n]);
                chosen = true;
            }
        }
        // The count must cover the highest entry used: choosing entry 5 with a count of 2 makes it
        // 6. Entries 2 to 4 are then inside the count and appear as blank rows.
        if (chosen && M().soundCount < n + 1) M().soundCount = n + 1;
        FolderChange(ZQ.DataFolder);
        ZQ.FrameTimeReset();
        EditMovie.changed = 1;
    } else {
        return 0;
    }
    EditMovie_SoundListFill();
    return 1;
}

WinLong MovieMesDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong) {
    if (ToolWindow_Message(&MovieWindows[MOVIE_W_MES], d, message)) {
        Dlg_ItemTextSet(d, 1204, g_messageNumber > 0 ? M().messages[g_messageNumber] : "");
        EditMovie_MessageListFill();
    }
    if (message != WM_COMMAND) return 0;
    int id = Win_LowWord(wParam), code = Win_HighWord(wParam);
    if (id == kMovieKeyListId && code == LBN_SELCHANGE) {
        int n = (int)Dlg_ItemSend(d, kMovieKeyListId, LB_GETCURSEL, 0, 0);
        if (n >= 0 && n < kMovieMessages) g_messageNumber = n;
        Dlg_ItemTextSet(d, 1204, g_messageNumber > 0 ? M().messages[g_messageNumber] : "");
        return 1;
    }
    if (id != 1205) return 0;
    int n = g_messageNumber;
    // Message 0 cannot be edited, but it is still given to the key below, which is how a key is
    // set to show the empty message.
    if (n > 0) {
        if (M().messageCount < n + 1) M().messageCount = n + 1;
        char text[256] = {};
        Dlg_ItemTextGet(d, 1204, text, 255);
        // At most 254 bytes of the field are kept, and the copy cuts them again if the message's
        // own buffer is smaller.
        text[254] = 0;
        Copy(M().messages[n], sizeof M().messages[n], text);
        EditMovie_MessageListFill();
    }
    if (MOVIE_KEY* k = CurrentKey()) k->number = n;
    EditMovie.changed = 1;
    MovieWindows[MOVIE_W_MES].refresh = 1;
    Studio_RedrawAll();
    return 1;
}

// Indexed by MOVIE_W_*, so the rows must stay in the order of that enum. A swapped pair would
// still compile and would open one dialog with the other's procedure.
const DIALOG_ROW kRows[MOVIE_W_COUNT] = {
    {"MOVIE_DLG", MovieDlgProc},         {"MOVIE_KEY_DLG", MovieKeyDlgProc},   {"MOVIE_IMG_DLG", MovieImgDlgProc},
    {"MOVIE_ZQA_DLG", MovieZQADlgProc},  {"MOVIE_ZQB_DLG", MovieZQBDlgProc},   {"MOVIE_ZQO_DLG", MovieZQODlgProc},
    {"MOVIE_ZQP_DLG", MovieZQPDlgProc},  {"MOVIE_ZQE2_DLG", MovieZQE2DlgProc}, {"MOVIE_ZQE3_DLG", MovieZQE3DlgProc},
    {"MOVIE_CAM_DLG", MovieCamDlgProc},  {"MOVIE_SCENE_DLG", MovieSceneDlgProc}, {"MOVIE_WAVE_DLG", MovieWaveDlgProc},
    {"MOVIE_MES_DLG", MovieMesDlgProc},  {"MOVIE_RENDER_DLG", MovieRenderDlgProc},
};

void DialogOpen(int w, int x, int y, int width, int height, bool show) {
    // An open dialog is left as it is, so opening the set again creates only the missing ones and
    // does not move the rest.
    if (Exists(w)) return;
    WinHandle h = Dlg_CreateModeless(StudioRes_Dialog(kRows[w].resource), Win_MainWindow(), kRows[w].proc, x, y);
    MovieWindows[w].window = h;
    if (!h) return;
    // Creation is given a position but no size, so the move sets the wanted size. The window is
    // shown or hidden only after that.
    Win_WindowMove(h, x, y, width, height, true);
    Win_WindowShow(h, show);
}

}  // namespace

// ---- public functions ----
WinLong MovieRenderDlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong) {
    if (ToolWindow_Message(&MovieWindows[MOVIE_W_RENDER], d, message)) {
        Dlg_ItemTextSet(d, 1089, g_renderName);
        Dlg_ItemIntSet(d, 1086, ZQ.CaptureFirstFrame, true);
        Dlg_ItemIntSet(d, 1087, ZQ.CaptureLastFrame, true);
        // The interval is 0 after a reset of the editor state; the field then offers 1.
        Dlg_ItemIntSet(d, 1084, EditMovie.aviInterval > 0 ? EditMovie.aviInterval : 1, true);
    }
    if (message != WM_COMMAND) return 0;
    int id = Win_LowWord(wParam);
    if (id == 1033) {
        ToolWindow_Close(&MovieWindows[MOVIE_W_RENDER]);
        return 1;
    }
    if (id != 1090 && id != 1091) return 0;
    // The name is stored before either render starts, because a refresh writes g_renderName back
    // into the field and would otherwise undo what was typed.
    Dlg_ItemTextGet(d, 1089, g_renderName, sizeof g_renderName);
    if (id == 1090) {
        EditMovie_RenderBmp(g_renderName);
        return 1;
    }
    bool ok = false;
    int interval = Dlg_ItemIntGet(d, 1084, &ok, true);
    if (ok) EditMovie_RenderAvi(g_renderName, interval);
    else ZQ.LogPrint("Movie: the frame interval is not a number");
    return 1;
}

int EditMovie_KindWindow(int kind) {
    switch (kind) {
    case MOVIE_TRACK_IMAGE: return MOVIE_W_IMG;
    case MOVIE_TRACK_OBJ2: return MOVIE_W_ZQA;
    case MOVIE_TRACK_MODEL2: return MOVIE_W_ZQB;
    case MOVIE_TRACK_COMPOSITE: return MOVIE_W_ZQO;
    case MOVIE_TRACK_MODEL3: return MOVIE_W_ZQP;
    case MOVIE_TRACK_CAMERA: return MOVIE_W_CAM;
    case MOVIE_TRACK_SCENE: return MOVIE_W_SCENE;
    case MOVIE_TRACK_SOUND: return MOVIE_W_WAVE;
    case MOVIE_TRACK_MESSAGE: return MOVIE_W_MES;
    case MOVIE_TRACK_EFFECT_KEY: return MOVIE_W_ZQE2;
    case MOVIE_TRACK_EFFECT: return MOVIE_W_ZQE3;
    // -1 matches no window, so EditMovie_ShowKindDlg hides the whole range of object dialogs.
    default: return -1;
    }
}

void EditMovie_DialogsOpen() {
    // The main window fills the screen where the studio runs maximised; inside a smaller one the
    // dialogs keep to its edges.
    int sw = 0, sh = 0;
    Win_ScreenSizeGet(&sw, &sh);
    WinRect main{};
    if (Win_ClientRectGet(Win_MainWindow(), &main) && main.right > 0 && main.bottom > 0) {
        if (main.right < sw) sw = main.right;
        if (main.bottom < sh) sh = main.bottom;
    }
    DialogOpen(MOVIE_W_MAIN, 0, 315, 100, 276, true);
    // The dialogs from MOVIE_W_IMG to MOVIE_W_MES share one place at the right edge, x = 902 in a
    // width of 1280, and are created hidden. EditMovie_ShowKindDlg later shows the one that fits
    // the selection, so both loops depend on these values staying together in the enum.
    for (int w = MOVIE_W_IMG; w <= MOVIE_W_MES; ++w) DialogOpen(w, sw - 378, 46, 378, 535, false);
    DialogOpen(MOVIE_W_KEY, 0, sh - 342, 1024, 323, true);
    if (Exists(MOVIE_W_KEY)) {
        Dlg_ItemCheckSet(Window(MOVIE_W_KEY), 1266, 1);
        EditMovie.scrollBar = Dlg_Item(Window(MOVIE_W_KEY), kScrollBar);
        // The bar's range is 0 to the frame count, the same limits EditMovie_FrameSet keeps.
        if (EditMovie.scrollBar) Win_MessageSend(EditMovie.scrollBar, SBM_SETRANGE, 0, M().frameCount);
    }
}

void EditMovie_DialogsClose() {
    for (int w = 0; w < MOVIE_W_COUNT; ++w)
        if (w != MOVIE_W_RENDER) ToolWindow_Close(&MovieWindows[w]);
    // The bar goes with the key window; ScrollBarAnswer tests this handle before sending to it.
    EditMovie.scrollBar = nullptr;
}

void EditMovie_RenderDlgOpen() {
    if (Exists(MOVIE_W_RENDER)) return;
    ToolWindow_Open(&MovieWindows[MOVIE_W_RENDER], StudioRes_Dialog("MOVIE_RENDER_DLG"), MovieRenderDlgProc, true);
}

void EditMovie_ShowKindDlg() {
    MOVIE_TRACK* t = EditMovie_Selected();
    int shown = t ? EditMovie_KindWindow(t->type) : -1;
    for (int w = MOVIE_W_IMG; w <= MOVIE_W_MES; ++w)
        if (Exists(w)) Win_WindowShow(Window(w), w == shown);
}

void EditMovie_ListsFill() {
    // Stops at the last object dialog on purpose: the message dialog uses the same list id for its
    // messages, and KeyListFill would replace them with keys.
    for (int w = MOVIE_W_IMG; w <= MOVIE_W_ZQE3; ++w) {
        KeyListFill(w);
        MotionComboFill(w);
    }
    EditMovie_SoundListFill();
}

void EditMovie_RefreshViews() {
    // The fields are only flagged and follow when each dialog next handles its refresh, while the
    // lists are filled at once. The render dialog is left out, since a refresh would overwrite a
    // name or interval still being typed.
    for (int w : {MOVIE_W_MAIN, MOVIE_W_KEY, MOVIE_W_IMG, MOVIE_W_ZQA, MOVIE_W_ZQB, MOVIE_W_ZQO, MOVIE_W_ZQP,
                  MOVIE_W_ZQE2, MOVIE_W_ZQE3, MOVIE_W_CAM, MOVIE_W_SCENE, MOVIE_W_WAVE, MOVIE_W_MES})
        MovieWindows[w].refresh = 1;
    EditMovie_ListsFill();
    EditMovie_ShowKindDlg();
}

void EditMovie_MessageListFill() {
    if (!Exists(MOVIE_W_MES)) return;
    WinHandle d = Window(MOVIE_W_MES);
    ListReset(d, kMovieKeyListId);
    char text[400];
    // All entries are listed, empty ones included, so that the row index is the message number the
    // dialog reads back.
    for (int i = 0; i < kMovieMessages; ++i) {
        if (i == 0) std::snprintf(text, sizeof text, "%03d : 空メッセージ用( 編集できません )", i);
        else std::snprintf(text, sizeof text, "%03d : %s", i, M().messages[i]);
        ListAdd(d, kMovieKeyListId, text);
    }
    Dlg_ItemSend(d, kMovieKeyListId, LB_SETCURSEL, (WinParam)g_messageNumber, 0);
}

void EditMovie_SoundListFill() {
    if (!Exists(MOVIE_W_WAVE)) return;
    WinHandle d = Window(MOVIE_W_WAVE);
    ListReset(d, kSoundList);
    char text[700];
    for (int i = 0; i < kMovieSounds; ++i) {
        // Entries at or past soundCount are shown blank even if their tables hold text.
        bool used = i < M().soundCount && (M().soundFiles[i][0] || M().soundNames[i][0]);
        if (i == 0) std::snprintf(text, sizeof text, "%03d : ここに効果音は読み込めません", i);
        else if (used && M().soundNames[i][0]) std::snprintf(text, sizeof text, "%03d : %s / %s", i, M().soundNames[i], M().soundFiles[i]);
        else if (used) std::snprintf(text, sizeof text, "%03d : %s", i, M().soundFiles[i]);
        else std::snprintf(text, sizeof text, "%03d :", i);
        ListAdd(d, kSoundList, text);
    }
    int n = g_soundNumber;
    // When a sound object is selected, its key's number is highlighted in place of the last pick,
    // provided it is in range. g_soundNumber itself does not change.
    if (MOVIE_KEY* k = CurrentKey())
        if (EditMovie_Selected()->type == MOVIE_TRACK_SOUND && k->number >= 0 && k->number < kMovieSounds) n = k->number;
    Dlg_ItemSend(d, kSoundList, LB_SETCURSEL, (WinParam)n, 0);
}

void EditMovie_TestReset() {
    for (TOOL_WINDOW& w : MovieWindows) {
        // The window is destroyed before its record is cleared, because the record holds the only
        // handle used here to reach it.
        if (Win_WindowExists(w.window)) Win_WindowDestroy(w.window);
        w = TOOL_WINDOW{};
    }
    EditMovie = EDIT_MOVIE{};
    g_soundNumber = 1;
    g_messageNumber = 0;
    std::snprintf(g_renderName, sizeof g_renderName, "%s", "レンダリング");
}
