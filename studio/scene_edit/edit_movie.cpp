// The movie editor's core (edit mode 25): the mode hooks, adding, copying and deleting objects, the key
// operations at the current frame, the key window's timeline mouse, mouse editing in the views, play
// and stop, the BMP and AVI renders, the scene and overlay drawing, and the file menu's ZQV rows.
// Leans on the library's movie, capture, character objects and 2D model slots, the shell's views and
// tool windows; the dialogs are edit_movie_dialogs.cpp.
#include "studio/scene_edit/edit_movie.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lib/core/capture.h"
#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/core/shell.h"
#include "lib/core/trace.h"
#include "lib/draw/primitives.h"
#include "lib/draw/text.h"
#include "lib/render/render_frame.h"
#include "lib/scene/chara.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "lib/scene/map3.h"
#include "lib/scene/model2.h"
#include "platform/win/dialog.h"
#include "studio/resources/resources.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/file_menu.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/modes.h"
#include "studio/shell/views.h"

// ---- state ----
EDIT_MOVIE EditMovie;

namespace {

constexpr int kPlayButton = 1264, kLoopCheck = 1266, kStartEdit = 1261, kEndEdit = 1262;

MOVIE_DATA& M() { return MovieData; }

int KeyCount(const MOVIE_TRACK* t) {
    return t->keyCount < 0 ? 0 : (t->keyCount > kMovieKeys ? kMovieKeys : t->keyCount);
}

// The key of the track at `frame`, -1 when none.
int KeyAt(const MOVIE_TRACK* t, int frame) {
    for (int k = 0; k < KeyCount(t); ++k)
        if (t->keys[k].frame == frame) return k;
    return -1;
}

void KeysReset(MOVIE_TRACK* t) {
    std::memset(t->keys, 0, sizeof t->keys);
    t->keyCount = 1;
    MOVIE_KEY& k = t->keys[0];
    k.used = 1;
    k.scale[0] = k.scale[1] = k.scale[2] = 1;
    for (float& c : k.colour) c = 255;
}

void Changed() { EditMovie.changed = 1; }

// After the keys or the length changed: the per-frame tables and the keys in force follow.
void KeysChanged() {
    Changed();
    Movie_AnimTableBuild(&M());
    Movie_KeyUpdate(&M());
}

void Refresh(int window) {
    if (window >= 0 && window < MOVIE_W_COUNT) MovieWindows[window].refresh = 1;
}

// The track of `kind` newly appended and selected, with one key at frame 0.
MOVIE_TRACK* TrackAppend(int kind) {
    int index = Movie_TrackAdd(&M());
    MOVIE_TRACK* t = Movie_TrackGet(&M(), index);
    if (!t) return nullptr;
    CurrentModelSlot = index;
    t->type = kind;
    KeysReset(t);
    return t;
}

void Added() {
    KeysChanged();
    EditMovie_RefreshViews();
    Studio_RedrawAll();
}

// Interpolated values of the track at the current frame.
void TrackValues(MOVIE_TRACK* t) {
    Movie_KeyUpdate(&M());
    Movie_TrackInterpolate(&M(), t, t->currentKey, t->blend);
}

// A 2D bone model track drives the 2D model slot numbered like the track: the slot is loaded again from
// the track's file (or made empty) so the track and its slot agree after tracks move.
void Model2SlotBind(int index) {
    MOVIE_TRACK* t = Movie_TrackGet(&M(), index);
    if (!t || t->type != MOVIE_TRACK_MODEL2 || index >= kModel2Slots) return;
    if (t->file[0]) {
        char path[1100];
        if (t->folder[0]) std::snprintf(path, sizeof path, "%s\\%s\\%s", ZQ.DataFolder, t->folder, t->file);
        else std::snprintf(path, sizeof path, "%s\\%s", ZQ.DataFolder, t->file);
        if (Model2_Load(index, path) == 1) return;
    }
    Model2_New(index);
    Model2Active[index] = 1;
}

// The 2D model slots past slot 0 (the 2D model editor's) belong to the movie's ZQB tracks: a slot that
// no such track drives (all of them, `all`) is freed, so nothing of an old movie is drawn on.
void Model2SlotsTidy(bool all) {
    for (int i = 1; i < kModel2Slots; ++i) {
        MOVIE_TRACK* t = Movie_TrackGet(&M(), i);
        if (all || !t || t->type != MOVIE_TRACK_MODEL2) Model2_Free(i);
    }
}

void StageShow(uint8_t visible) {
    if (MAP3_DATA* map = Map3_Get(M().stageMap)) {
        if (CHARA_OBJECT* c = Chara_Get(map->collisionChara)) c->visible = visible;
        for (const MAP3_PLACE& p : map->places)
            if (CHARA_OBJECT* c = Chara_Get(p.chara)) c->visible = visible;
    }
}

bool FocusOnViewOrKeyWindow(bool mainToo) {
    WinHandle focus = Win_FocusGet();
    if (!focus) return false;
    if (mainToo && focus == Win_MainWindow()) return true;
    if (focus == MovieWindows[MOVIE_W_KEY].window) return true;
    int sub = ZQ.EditSubMode;
    if (sub < 0 || sub >= kEditModeCount) return false;
    for (int i = 1; i < kEditViewCount; ++i)
        if (ZQ.EditViews[sub][i].used == 1 && ZQ.EditViews[sub][i].window == focus) return true;
    return false;
}

void MusicPlay() {
    if (M().musicFlag != 1 || !M().musicFile[0]) return;
    // A file chosen in the scene dialog keeps its folder under the data folder; a loaded movie's music
    // lies in the movie's own folder.
    std::string path = M().musicFolder[0]
                           ? std::string(ZQ.DataFolder) + "\\" + M().musicFolder + "\\" + M().musicFile
                           : std::string(M().baseFolder) + "\\" + M().musicFile;
    ZQ.Media.Play(path.c_str(), true);
}

void PlayButtonCaption(const char* text) {
    WinHandle w = MovieWindows[MOVIE_W_KEY].window;
    if (Win_WindowExists(w)) Dlg_ItemTextSet(w, kPlayButton, text);
}

// Starts playing whatever the focus; false when the play fields are not numbers.
bool PlayStart() {
    int start = 0, end = 0;
    if (!EditMovie_PlayFieldsRead(&start, &end)) return false;
    PlayButtonCaption("停止(A)");
    WinHandle key = MovieWindows[MOVIE_W_KEY].window;
    if (ZQ.RenderKind != 11) M().loopSwitch = Win_WindowExists(key) ? Dlg_ItemCheckGet(key, kLoopCheck) : 0;
    // The frame to come back to is the one before the first start (an AVI render keeps its own).
    if (M().playState == 0 && !EditMovie.savedValid) {
        EditMovie.savedFrame = M().frame;
        EditMovie.savedValid = 1;
    }
    M().loopStart = start;
    M().endFrame = end;
    M().frame = start;
    Movie_KeyUpdate(&M());
    MusicPlay();
    Playing = 1;
    M().playState = 1;
    Trace_Line("movie play frames %d to %d%s", start, end, ZQ.RenderKind == 11 ? " into an AVI" : "");
    Refresh(MOVIE_W_KEY);
    ZQ.FrameTimeReset();
    int sub = ZQ.EditSubMode;
    if (sub >= 0 && sub < kEditModeCount && Win_WindowExists(ZQ.EditViews[sub][4].window))
        Win_FocusSet(ZQ.EditViews[sub][4].window);
    return true;
}

void Toggle() {
    if (M().playState == 1) EditMovie_Stop();
    else PlayStart();
}

// ---- mouse editing in the views ----
void ViewEditLeft(MOVIE_TRACK* t, MOVIE_KEY& k, int view, float dx, float dy) {
    int tool = EditMovie.tool;
    float* p = k.position;
    float* a = k.rotation;
    float* s = k.scale;
    switch (t->type) {
    case MOVIE_TRACK_IMAGE:
        if (tool == MOVIE_TOOL_MOVE) p[0] += dx, p[1] += dy;
        else if (tool == MOVIE_TOOL_ROTATE) a[2] += dx * 0.2f;
        else s[0] += dx * 0.0075f, s[1] -= dy * 0.0075f;
        break;
    case MOVIE_TRACK_OBJ2:
    case MOVIE_TRACK_MODEL2:
        if (tool == MOVIE_TOOL_MOVE) p[0] += dx, p[1] += dy;
        break;
    case MOVIE_TRACK_MODEL3:
        if (tool == MOVIE_TOOL_MOVE) {
            if (view == 1) p[0] += dx * 0.05f, p[1] -= dy * 0.05f;
            else if (view == 2) p[0] += dx * 0.05f, p[2] -= dy * 0.05f;
            else if (view == 3) p[1] -= dy * 0.05f, p[2] += dx * 0.05f;
        } else if (tool == MOVIE_TOOL_ROTATE) {
            if (view == 0) a[0] -= dx * 0.3f, a[1] -= dy * 0.3f;
            else if (view == 1) a[2] += dx * 0.3f, a[2] -= dy * 0.3f;
            else if (view == 2) a[0] += dx * 0.3f, a[0] -= dy * 0.3f;
            else if (view == 3) a[1] += dx * 0.3f, a[1] -= dy * 0.3f;
        } else {
            if (view == 0) {
                float f = 1 + (dx - dy) * 0.0025f;
                s[0] *= f, s[1] *= f, s[2] *= f;
            } else if (view == 1) s[0] += dx * 0.005f, s[1] -= dy * 0.005f;
            else if (view == 2) s[0] += dx * 0.005f, s[2] -= dy * 0.005f;
            else if (view == 3) s[1] -= dy * 0.005f, s[2] += dx * 0.005f;
        }
        break;
    case MOVIE_TRACK_CAMERA:
        if (view == 0 || view == 2) p[0] += dx * 0.1f, p[2] -= dy * 0.1f;
        else if (view == 1) p[0] += dx * 0.1f, p[1] -= dy * 0.1f;
        else if (view == 3) p[1] -= dy * 0.1f, p[2] += dx * 0.1f;
        break;
    case MOVIE_TRACK_EFFECT_KEY:
        if (tool == MOVIE_TOOL_MOVE && view == 0) p[0] += dx, p[1] += dy;
        break;
    case MOVIE_TRACK_EFFECT:
        if (tool != MOVIE_TOOL_MOVE) break;
        if (view == 1) p[0] += dx, p[1] -= dy;
        else if (view == 2) p[0] += dx, p[2] -= dy;
        else if (view == 3) p[1] -= dx, p[2] -= dy;
        break;
    default: break;
    }
}

void ViewEditRight(MOVIE_KEY& k, int view, float dx, float dy) {
    float* g = k.target;
    if (view == 0 || view == 2) g[0] += dx * 0.1f, g[2] -= dy * 0.1f;
    else if (view == 1) g[0] += dx * 0.1f, g[1] -= dy * 0.1f;
    else if (view == 3) g[1] -= dy * 0.1f, g[2] += dx * 0.1f;
}

void Anchor() {
    EditMovie.pressX = EditMovie.lastX = EditMouseX;
    EditMovie.pressY = EditMovie.lastY = EditMouseY;
}

// The views rendered with the camera line and markers: all but the main view and the perspective window.
bool EditorView() { return RenderViewIndex != 0 && RenderViewIndex != 4; }

void CameraMarker(float x, float y, float z) {
    const float h = 1.5f;
    auto line = [](float x1, float y1, float z1, float x2, float y2, float z2) {
        Line3D_Draw(x1, y1, z1, 255, 0, 0, 255, 0, 0, x2, y2, z2, 255, 0, 0, 255, 0, 0);
    };
    line(x - h, y - h, z, x + h, y - h, z);
    line(x + h, y - h, z, x + h, y + h, z);
    line(x + h, y + h, z, x - h, y + h, z);
    line(x - h, y + h, z, x - h, y - h, z);
    line(x - h, y, z - h, x + h, y, z - h);
    line(x + h, y, z - h, x + h, y, z + h);
    line(x + h, y, z + h, x - h, y, z + h);
    line(x - h, y, z + h, x - h, y, z - h);
}

// The loader looks for the stage map beside the movie; one chosen elsewhere under the data folder is
// found where the movie says it lies.
void StageFromDataFolder() {
    if (M().stageFlag != 1 || !M().stageFile[0] || Map3_Get(M().stageMap)) return;
    // The map's own models lie beside it: it is loaded from its folder, as the scene dialog loads it.
    std::string folder = std::string(ZQ.DataFolder) + "/" + M().stageFolder;
    for (char& c : folder) if (c == '\\') c = '/';
    if (!FileExists((folder + "/" + M().stageFile).c_str()) || !FolderChange(folder.c_str())) return;
    M().stageMap = Map3_Load(M().stageFile);
    FolderChange(M().baseFolder);
    EditMovie_StageMark();
}

void ZqvSave() {
    const char* base = std::strrchr(M().fileName, '/');
    const char* back = std::strrchr(M().fileName, '\\');
    if (!base || (back && back > base)) base = back;
    const char* def = base ? base + 1 : M().fileName;
    const char* name = ZQ.FileSaveDialog(Win_MainWindow(), "ZQV", "名前を付けてファイルに保存", def);
    if (name && name[0]) Movie_Save(&M(), name);
    ZQ.FrameTimeReset();
}

}  // namespace

// ---- public functions: objects ----
void EditMovie_StageMark() {
    if (MAP3_DATA* map = Map3_Get(M().stageMap)) {
        map->inUse = 1;
        if (CHARA_OBJECT* c = Chara_Get(map->collisionChara)) c->movieFlag = 1;
        for (const MAP3_PLACE& p : map->places)
            if (CHARA_OBJECT* c = Chara_Get(p.chara)) c->movieFlag = 1;
    }
}


MOVIE_TRACK* EditMovie_Selected() { return Movie_TrackGet(&M(), CurrentModelSlot); }

void EditMovie_New() {
    Model2SlotsTidy(true);
    Movie_New(&M());
    M().active = 1;
    M().playState = 0;   // the library's clear leaves it "ended"; a new movie is being edited
    for (int kind : {MOVIE_TRACK_SCENE, MOVIE_TRACK_CAMERA}) {
        MOVIE_TRACK* t = Movie_TrackGet(&M(), Movie_TrackAdd(&M()));
        if (!t) continue;
        t->type = kind;
        t->moveCurve = t->turnCurve = t->reserved = 1;
        std::memset(t->keys, 0, sizeof t->keys);
        t->keyCount = 1;
        t->keys[0].used = 1;
        if (kind == MOVIE_TRACK_CAMERA) {
            const float eye[3] = {0, 15, -50}, target[3] = {0, 10, -5};
            std::memcpy(t->keys[0].position, eye, sizeof eye);
            std::memcpy(t->keys[0].target, target, sizeof target);
        } else {
            for (float& c : t->keys[0].colour) c = 255;
        }
        t->folder[0] = t->file[0] = t->secondFile[0] = 0;
    }
    EditMovie.timelineX = 230;
    EditMovie.timelineTop = 84;
    CurrentModelSlot = 0;
    EditMovie.tool = MOVIE_TOOL_MOVE;
    int sub = ZQ.EditSubMode;
    if (sub >= 0 && sub < kEditModeCount)
        for (int i = 0; i < EditViewCount[sub] && i < kEditViewCount; ++i)
            if (ZQ.EditViews[sub][i].used == 1) ZQ.EditViews[sub][i].zoom = 0.1f;
    Movie_AnimTableBuild(&M());
    Movie_KeyUpdate(&M());
    if (EditMovie.scrollBar) Win_MessageSend(EditMovie.scrollBar, SBM_SETRANGE, 0, M().frameCount);
    EditMovie_MessageListFill();
    EditMovie_RefreshViews();
    Studio_RedrawAll();
}

// 2D objects start at the middle of the 1280 x 720 canvas.
static void AddCentred(int kind) {
    MOVIE_TRACK* t = TrackAppend(kind);
    if (!t) return;
    t->keys[0].position[0] = 640;
    t->keys[0].position[1] = 360;
    Added();
}

void EditMovie_AddImage() { AddCentred(MOVIE_TRACK_IMAGE); }   // no file yet: the dialog's button loads one

void EditMovie_AddZQA() {
    if (TrackAppend(MOVIE_TRACK_OBJ2)) Added();
}

void EditMovie_AddZQB() {
    // The track drives the 2D model slot numbered like it: past the slots there is none to give.
    if (Movie_TrackCount(&M()) >= kModel2Slots) {
        ZQ.LogPrint("Movie: no 2D model slot for object %d (slots 0 to %d)", Movie_TrackCount(&M()), kModel2Slots - 1);
        return;
    }
    MOVIE_TRACK* t = TrackAppend(MOVIE_TRACK_MODEL2);
    if (!t) return;
    Model2SlotBind(CurrentModelSlot);
    Added();
}

void EditMovie_AddZQP() {
    if (TrackAppend(MOVIE_TRACK_MODEL3)) Added();
}

void EditMovie_AddMessage() {
    if (TrackAppend(MOVIE_TRACK_MESSAGE)) Added();
}

void EditMovie_AddSound() {
    if (TrackAppend(MOVIE_TRACK_SOUND)) Added();
}

void EditMovie_ObjectCopy() {
    MOVIE_TRACK* s = EditMovie_Selected();
    if (!s || s->type == MOVIE_TRACK_SCENE || s->type == MOVIE_TRACK_CAMERA) return;
    if (s->type == MOVIE_TRACK_MODEL2 && Movie_TrackCount(&M()) >= kModel2Slots) return;   // no slot for the copy
    int to = Movie_TrackAdd(&M());
    Movie_TrackCopy(&M(), CurrentModelSlot, to);
    CurrentModelSlot = to;
    Model2SlotBind(to);
    Added();
}

void EditMovie_ObjectDelete() {
    MOVIE_TRACK* s = EditMovie_Selected();
    if (!s || s->type == MOVIE_TRACK_SCENE || s->type == MOVIE_TRACK_CAMERA) return;
    int index = CurrentModelSlot, before = Movie_TrackCount(&M());
    // Later tracks move down one index: a 2D bone model track must find its model in its new slot, and a
    // slot no track drives any more is freed.
    bool wasModel2[kModel2Slots] = {};
    for (int i = index; i < before && i < kModel2Slots; ++i)
        wasModel2[i] = Movie_TrackGet(&M(), i)->type == MOVIE_TRACK_MODEL2;
    Movie_TrackDelete(&M(), index);
    for (int i = index; i < before && i < kModel2Slots; ++i) {
        MOVIE_TRACK* t = Movie_TrackGet(&M(), i);
        if (t && t->type == MOVIE_TRACK_MODEL2) Model2SlotBind(i);
        else if (wasModel2[i]) Model2_Free(i);
    }
    int n = Movie_TrackCount(&M());
    if (CurrentModelSlot >= n) CurrentModelSlot = n - 1;
    if (CurrentModelSlot < 0) CurrentModelSlot = 0;
    Added();
}

// ---- public functions: keys ----
bool EditMovie_KeyCreate() {
    MOVIE_TRACK* t = EditMovie_Selected();
    int F = M().frame;
    if (M().playState != 0 || !t || KeyAt(t, F) >= 0) return false;
    int n = KeyCount(t);
    if (n <= 0 || n >= kMovieKeys) return false;   // a track holds 16 keys
    TrackValues(t);
    for (int k = n - 1; k >= 1; --k)
        if (t->keys[k].frame > F) t->keys[k + 1] = t->keys[k];
    int place = 0;
    for (int k = 0; k < n; ++k)
        if (t->keys[k].frame < F) ++place;
    MOVIE_KEY& key = t->keys[place];
    const float* v = t->values;
    key.frame = F;
    key.used = 1;
    std::memcpy(key.position, v + MOVIE_V_X, sizeof key.position);
    std::memcpy(key.target, v + MOVIE_V_TX, sizeof key.target);
    std::memcpy(key.rotation, v + MOVIE_V_RX, sizeof key.rotation);
    std::memcpy(key.four, v + MOVIE_V_FOUR, sizeof key.four);
    std::memcpy(key.scale, v + MOVIE_V_SX, sizeof key.scale);
    std::memcpy(key.colour, v + MOVIE_V_R, sizeof key.colour);
    t->keyCount = n + 1;
    KeysChanged();
    return true;
}

bool EditMovie_KeyDelete() {
    MOVIE_TRACK* t = EditMovie_Selected();
    int F = M().frame;
    if (!t || F == 0) return false;
    int k = KeyAt(t, F);
    if (k <= 0) return false;
    int n = KeyCount(t);
    for (int j = k; j + 1 < n; ++j) t->keys[j] = t->keys[j + 1];
    t->keyCount = n - 1;
    KeysChanged();
    return true;
}

bool EditMovie_KeyCopy() {
    MOVIE_TRACK* t = EditMovie_Selected();
    if (!t || KeyCount(t) <= 0) return false;
    Movie_KeyUpdate(&M());
    int c = t->currentKey < 0 ? 0 : (t->currentKey >= KeyCount(t) ? KeyCount(t) - 1 : t->currentKey);
    EditMovie.clipboard = t->keys[c];
    EditMovie.clipboardFull = 1;
    return true;
}

bool EditMovie_KeyCut() {
    if (!EditMovie_KeyCopy()) return false;
    return EditMovie_KeyDelete();
}

bool EditMovie_KeyPaste() {
    MOVIE_TRACK* t = EditMovie_Selected();
    // Nothing copied yet, or the movie is playing (no key is made then): nothing to paste over.
    if (!t || !EditMovie.clipboardFull || M().playState != 0) return false;
    int F = M().frame;
    EditMovie_KeyCreate();
    int k = KeyAt(t, F);
    if (k < 0) return false;   // the track is full: the key in force lies at another frame
    t->keys[k] = EditMovie.clipboard;
    t->keys[k].frame = F;
    KeysChanged();
    return true;
}

int EditMovie_PrevKeyFrame(int f) {
    MOVIE_TRACK* t = EditMovie_Selected();
    int best = 0;
    if (!t) return 0;
    for (int k = 0; k < KeyCount(t); ++k)
        if (t->keys[k].frame < f && t->keys[k].frame > best) best = t->keys[k].frame;
    return best;
}

int EditMovie_NextKeyFrame(int f) {
    MOVIE_TRACK* t = EditMovie_Selected();
    if (!t) return f;
    int best = -1;
    for (int k = 0; k < KeyCount(t); ++k)
        if (t->keys[k].frame > f && (best < 0 || t->keys[k].frame < best)) best = t->keys[k].frame;
    return best < 0 ? f : best;
}

void EditMovie_FrameSet(int frame) {
    if (frame < 0) frame = 0;
    if (frame > M().frameCount) frame = M().frameCount;
    M().frame = frame;
    Movie_KeyUpdate(&M());
}

// ---- public functions: the key window's timeline ----
void EditMovie_TimelineClick(int x, int y) {
    int frame = 0;
    if (x > EditMovie.timelineX) {
        frame = (x - EditMovie.scrollX - EditMovie.timelineX) * EditMovie.zoom / 10;
        if (frame < 0) frame = 0;
        if (frame > M().frameCount) frame = M().frameCount;
    }
    M().frame = frame;
    int row = (y - EditMovie.scrollY - EditMovie.timelineTop - 5) / 25;
    if (row >= 0 && row < Movie_TrackCount(&M()) && Movie_TrackGet(&M(), row)) CurrentModelSlot = row;
    Movie_KeyUpdate(&M());
    EditMovie_RefreshViews();
}

void EditMovie_KeyDrag(int dx) {
    MOVIE_TRACK* t = EditMovie_Selected();
    int F = M().frame;
    // Key 0 stays at frame 0: moving it would leave the track without a key there and make a second one.
    if (!t || F == 0 || KeyAt(t, F) < 0 || dx == 0 || M().playState != 0) return;
    int steps = EditMovie.zoom * dx / 12;
    if (steps == 0) steps = dx > 0 ? 1 : -1;
    int target = F + steps;
    if (target < 0) target = 0;
    if (target > M().frameCount) target = M().frameCount;
    if (target == F || KeyAt(t, target) >= 0) return;
    MOVIE_KEY keep = EditMovie.clipboard;
    int keepFull = EditMovie.clipboardFull;
    if (!EditMovie_KeyCut()) return;
    M().frame = target;
    EditMovie_KeyPaste();
    // The drag is no copy: the user's clipboard stays as it was.
    EditMovie.clipboard = keep;
    EditMovie.clipboardFull = keepFull;
}

void EditMovie_TimelineScroll(int dx, int dy) {
    EditMovie.scrollX += dx;
    EditMovie.scrollY += dy;
    if (EditMovie.scrollX > 0) EditMovie.scrollX = 0;
    if (EditMovie.scrollY > 0) EditMovie.scrollY = 0;
}

void EditMovie_FrameCountSet(int count) {
    // The per-frame tables of the library hold 18000 entries: a longer movie is cut there.
    if (count < 1) count = 1;
    if (count > kMovieFrames) count = kMovieFrames;
    if (count == M().frameCount) return;
    M().frameCount = count;
    if (EditMovie.scrollBar) Win_MessageSend(EditMovie.scrollBar, SBM_SETRANGE, 0, count);
    M().endFrame = count;
    if (M().loopStart > count - 1) M().loopStart = count - 1;
    if (M().loopStart < 0) M().loopStart = 0;
    if (M().frame > count) M().frame = count;
    if (EditMovie.scrollBar) Win_MessageSend(EditMovie.scrollBar, SBM_SETPOS, (WinParam)M().frame, 1);
    KeysChanged();
}

// ---- public functions: play and stop ----
bool EditMovie_PlayFieldsRead(int* start, int* end) {
    int count = M().frameCount;
    int s = M().loopStart, e = M().endFrame;
    WinHandle key = MovieWindows[MOVIE_W_KEY].window;
    if (Win_WindowExists(key)) {
        bool okS = false, okE = false;
        s = Dlg_ItemIntGet(key, kStartEdit, &okS, true);
        e = Dlg_ItemIntGet(key, kEndEdit, &okE, true);
        if (!okS || !okE) return false;
    }
    s = s < 0 ? 0 : s;
    if (s > count - 1) s = count - 1;
    e = e < 1 ? 1 : e;
    if (e > count) e = count;
    if (start) *start = s;
    if (end) *end = e;
    return true;
}

bool EditMovie_Play() { return PlayStart(); }

void EditMovie_Stop() {
    Trace_Line("movie stop at frame %d%s", M().frame, M().playState == 2 ? " (the end)" : "");
    PlayButtonCaption("再生(A)");
    Playing = 0;
    if (AVI_WriterGet()) AVI_RecordEnd();
    ZQ.RenderKind = 8;
    ZQ.CaptureFrameStep = 1;
    M().playState = 0;
    if (M().musicFlag == 1) ZQ.Media.Stop();
    if (EditMovie.savedValid) {
        M().frame = EditMovie.savedFrame;
        Trace_Line("movie frame %d again", M().frame);
    }
    EditMovie.savedValid = 0;
    Movie_KeyUpdate(&M());
    Refresh(MOVIE_W_MAIN);
    Refresh(MOVIE_W_KEY);
    Studio_RedrawAll();
    ZQ.FrameTimeReset();
}

void EditMovie_PlayToggle() {
    if (!FocusOnViewOrKeyWindow(true)) return;
    Toggle();
}

void EditMovie_ToolMove() { EditMovie.tool = MOVIE_TOOL_MOVE; Refresh(MOVIE_W_MAIN); }
void EditMovie_ToolRotate() { EditMovie.tool = MOVIE_TOOL_ROTATE; Refresh(MOVIE_W_MAIN); }
void EditMovie_ToolScale() { EditMovie.tool = MOVIE_TOOL_SCALE; Refresh(MOVIE_W_MAIN); }

void EditMovie_Wheel(bool back) {
    if (M().playState != 0) return;   // the movie step moves the frame while it plays
    int f = back ? EditMovie_NextKeyFrame(M().frame) : EditMovie_PrevKeyFrame(M().frame);
    EditMovie_FrameSet(f);
    Movie_FrameProcess(&M());
    EditMovie_RefreshViews();
    Studio_RedrawAll();
}

// ---- public functions: renders ----
bool EditMovie_RenderBmp(const char* name) {
    // A capture not drawn yet would become the kind to go back to: the next one waits for it.
    if (ZQ.RenderKind == 10 || ZQ.RenderKind == 11 || !name) return false;
    std::snprintf(ZQ.CaptureName, sizeof ZQ.CaptureName, "%.250s.BMP", name);
    ZQ.SavedRenderKind = ZQ.RenderKind;
    RenderViewIndex = 0;
    ZQ.RenderKind = 10;
    Studio_RedrawAll();
    return true;
}

bool EditMovie_RenderAvi(const char* name, int interval) {
    if (!name || !name[0] || ZQ.RenderKind == 10 || ZQ.RenderKind == 11 || AVI_CaptureOpen()) return false;
    // 60 / interval frames a second: a whole rate of at least 1.
    if (interval < 1 || interval > kMovieIntervalMax) {
        ZQ.LogPrint("Movie: the frame interval %d is not between 1 and %d", interval, kMovieIntervalMax);
        return false;
    }
    // The play range is checked before the capture starts: a capture whose play could not start would
    // take every frame from then on.
    if (!EditMovie_PlayFieldsRead(nullptr, nullptr)) return false;
    std::string file = std::string(name) + ".AVI";
    if (file.size() >= 256) return false;
    EditMovie.aviInterval = interval;
    ZQ.CaptureFrameStep = interval;
    int savedLoop = M().loopSwitch;
    if (M().playState == 0) {
        EditMovie.savedFrame = M().frame;
        EditMovie.savedValid = 1;
    }
    M().frame = 0;
    M().loopSwitch = 0;
    if (!AVI_RecordStart(file.c_str(), 60 / interval)) {
        M().loopSwitch = savedLoop;
        EditMovie_Stop();
        return false;
    }
    M().loopSwitch = 0;
    bool ok = PlayStart();
    if (!ok) EditMovie_Stop();
    Refresh(MOVIE_W_MAIN);
    Refresh(MOVIE_W_KEY);
    return ok;
}

// ---- hooks ----
void EditMovie_Enter() {
    Mode_MenuSet(StudioRes_Menu("MENU_MOVIE"));
    ZQ.RenderKind = 8;
    CurrentModelSlot = 0;
    EditMovie.zoom = 8;
    EditMovie.otherScale = TimelineScale;
    EditMovie.scrollX = EditMovie.scrollY = 0;
    ZQ.ScreenScaling = 0;
    // The movie's 2D kinds are placed on a 1280 x 720 canvas centred in the window.
    ModeScreenSettings[25].gameWidth = 1280;
    ModeScreenSettings[25].gameHeight = 720;
    int sub = ZQ.EditSubMode;
    EditMovie_DialogsOpen();
    EditMovie_New();
    M().frame = 0;
    if (sub >= 0 && sub < kEditModeCount) {
        for (int i = 0; i < kEditViewCount; ++i)
            ZQ.EditViews[sub][i].centreX = ZQ.EditViews[sub][i].centreY = ZQ.EditViews[sub][i].centreZ = 0;
        ZQ.EditViews[sub][0].centreX = -160;
        ZQ.EditViews[sub][0].centreY = -132;
    }
    EditMovie.lastFrame = -1;
    EditMovie_RefreshViews();
    Studio_RedrawAll();
}

void EditMovie_Leave() {
    // An AVI render still running is finished here, so its file is whole; the music stops with it.
    if (M().playState != 0 || AVI_WriterGet()) EditMovie_Stop();
    Playing = 0;
    for (MOVIE_TRACK* t : M().tracks)
        if (CHARA_OBJECT* c = Chara_Get(t->chara)) c->visible = 0;
    // The other modes show nothing of the movie: its stage, its 2D models and its messages go too (the
    // movie is made new when the mode is entered again).
    StageShow(0);
    Model2SlotsTidy(true);
    M().active = 0;
    EditMovie_DialogsClose();
    if (EditMovie.otherScale > 0) TimelineScale = EditMovie.otherScale;   // the other strips' scale again
    if (Win_MainWindow()) Win_FocusSet(Win_MainWindow());
    Model3FullArrays = 1;
}

void EditMovie_Update() {
    ZQ.BackColorSet(128, 128, 128);
    // The key strip painter draws the movie's timeline with the key window's geometry.
    KeyStripNameWidth = EditMovie.timelineX;
    KeyStripTop = EditMovie.timelineTop;
    KeyStripScrollX = EditMovie.scrollX;
    KeyStripScrollY = EditMovie.scrollY;
    TimelineScale = EditMovie.zoom;
    if (M().frame != EditMovie.lastFrame) {
        if (EditMovie.scrollBar) Win_MessageSend(EditMovie.scrollBar, SBM_SETPOS, (WinParam)M().frame, 1);
        EditMovie.lastFrame = M().frame;
    }
    Draw3D_Set(1);
    Studio_RedrawAll();
    if (M().playState == 1) {
        int sub = ZQ.EditSubMode;
        if (sub >= 0 && sub < kEditModeCount) {
            for (int i = 0; i < kEditViewCount; ++i)
                if (ZQ.EditViews[sub][i].window) ZQ.EditViews[sub][i].redraw = 0;
            ZQ.EditViews[sub][0].redraw = 1;
        }
    }
}

void EditMovie_Render() {
    if (ZQ.RenderKind == 8 && M().playState == 0) View_GroundGridDraw(CurrentView);
    bool marks = EditorView();
    if (marks) {
        for (MOVIE_TRACK* t : M().tracks) {
            if (t->type != MOVIE_TRACK_CAMERA) continue;
            Movie_TrackInterpolate(&M(), t, t->currentKey, t->blend);
            const float* v = t->values;
            Line3D_Draw(v[MOVIE_V_X], v[MOVIE_V_X + 1], v[MOVIE_V_X + 2], 255, 255, 0, 255, 0, 0, v[MOVIE_V_TX],
                        v[MOVIE_V_TX + 1], v[MOVIE_V_TX + 2], 255, 255, 0, 255, 0, 0);
        }
        if (MOVIE_TRACK* s = EditMovie_Selected()) {
            int saved = s->currentKey;
            float savedBlend = s->blend;
            for (int i = 0; i + 1 < KeyCount(s); ++i)
                for (int step = 0; step < 10; ++step) {
                    Movie_TrackInterpolate(&M(), s, i, step * 0.1f);
                    const float* p = s->values + MOVIE_V_X;
                    Line3D_Draw(p[0], p[1], p[2], 255, 255, 255, 255, 0, 0, p[0] + 0.1f, p[1] + 0.1f, p[2], 255, 255, 255,
                                255, 0, 0);
                }
            s->currentKey = saved;
            s->blend = savedBlend;
        }
    }
    Movie_KeyUpdate(&M());
    for (int i = 0; i < Movie_TrackCount(&M()); ++i) {
        MOVIE_TRACK* t = Movie_TrackGet(&M(), i);
        if (t->type == MOVIE_TRACK_MODEL2 && i < kModel2Slots) {
            Movie_TrackInterpolate(&M(), t, t->currentKey, t->blend);
            if (MODEL2_DATA* m = Model2Slots[i]) {
                const float* v = t->values;
                Model2_PositionSet(m, v[MOVIE_V_X], v[MOVIE_V_X + 1]);
                Model2_AngleSet(m, v[MOVIE_V_RX + 2]);
                Model2_ScaleSet(m, v[MOVIE_V_SX], v[MOVIE_V_SX + 1]);
            }
        } else if (t->type == MOVIE_TRACK_MODEL3) {
            Movie_TrackInterpolate(&M(), t, t->currentKey, t->blend);
            if (CHARA_OBJECT* c = Chara_Get(t->chara)) {
                const float* v = t->values;
                Chara_PositionSet(c, Vec3{v[MOVIE_V_X], v[MOVIE_V_X + 1], v[MOVIE_V_X + 2]});
                Chara_RotationSet(c, Vec3{v[MOVIE_V_RX], v[MOVIE_V_RX + 1], v[MOVIE_V_RX + 2]});
                Chara_ScaleSet(c, Vec3{v[MOVIE_V_SX], v[MOVIE_V_SX + 1], v[MOVIE_V_SX + 2]});
            }
        }
    }
    if (marks)
        for (MOVIE_TRACK* t : M().tracks)
            if (t->type == MOVIE_TRACK_CAMERA) CameraMarker(t->values[MOVIE_V_X], t->values[MOVIE_V_X + 1], t->values[MOVIE_V_X + 2]);
}

void EditMovie_DrawOverlay() {
    if (M().playState == 0) {
        float ox = (float)((Shell.windowWidth - 1280) / 2), oy = (float)((Shell.windowHeight - 720) / 2);
        for (MOVIE_TRACK* t : M().tracks) {
            if (t->type != MOVIE_TRACK_EFFECT_KEY) continue;
            Movie_TrackInterpolate(&M(), t, t->currentKey, t->blend);
            float x = t->values[MOVIE_V_X] + ox, y = t->values[MOVIE_V_X + 1] + oy;
            Line2D_Draw(x - 8, y, x + 8, y, 255, 255, 255, 255);
            Line2D_Draw(x, y - 8, x, y + 8, 255, 255, 255, 255);
        }
    }
    if (!LibData.VSync) Text_Print(10, -32, "%s", "オプション -> 垂直同期 -> ONにされないと、時の流れ(タイミング)が合いません。");
}

void EditMovie_KeyDown(int) {}

void EditMovie_KeyUp(int key) {
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
        if (ZQ.MouseLeft || ZQ.MouseRight || !FocusOnViewOrKeyWindow(false)) return;
        EditMovie_FrameSet(key == VK_LEFT ? EditMovie_PrevKeyFrame(M().frame) : EditMovie_NextKeyFrame(M().frame));
        EditMovie_RefreshViews();
        Studio_RedrawAll();
        break;
    case 'A': EditMovie_PlayToggle(); break;
    case 'T': EditMovie_ToolMove(); break;
    case 'R': EditMovie_ToolRotate(); break;
    case 'G': EditMovie_ToolScale(); break;
    default: break;
    }
}

void EditMovie_MouseMove(int) {
    float dx = (float)(EditMouseX - EditMovie.lastX), dy = (float)(EditMouseY - EditMovie.lastY);
    EditMovie.lastX = EditMouseX;
    EditMovie.lastY = EditMouseY;
    bool left = ZQ.MouseLeft && !ZQ.MouseMiddle && !ZQ.MouseRight;
    bool right = ZQ.MouseRight && !ZQ.MouseLeft && !ZQ.MouseMiddle;
    if ((!left && !right) || (dx == 0 && dy == 0) || M().playState != 0) return;
    MOVIE_TRACK* t = EditMovie_Selected();
    if (!t) return;
    int k = KeyAt(t, M().frame);
    if (k < 0) return;
    int view = CurrentView ? CurrentView->viewType : 0;
    if (left) ViewEditLeft(t, t->keys[k], view, dx, dy);
    else if (t->type == MOVIE_TRACK_CAMERA) ViewEditRight(t->keys[k], view, dx, dy);
    else return;
    Refresh(EditMovie_KindWindow(t->type));
    Changed();
    Movie_KeyUpdate(&M());
    EditMovie_RefreshViews();
    Studio_RedrawAll();
}

void EditMovie_LButtonDown(int) {
    Anchor();
    if (EditMovie_KeyCreate()) EditMovie_RefreshViews();
}
void EditMovie_LButtonUp(int) {}
void EditMovie_MButtonDown(int) { Anchor(); }
void EditMovie_MButtonUp(int) {}
void EditMovie_RButtonDown(int) {
    Anchor();
    if (EditMovie_KeyCreate()) EditMovie_RefreshViews();
}
void EditMovie_RButtonUp(int) {}

void EditMovie_Command(int command) {
    switch (command) {
    case 40105: EditMovie_AddImage(); break;
    case 40103: EditMovie_AddZQA(); break;
    case 40096: EditMovie_AddZQB(); break;
    case 40098: EditMovie_AddZQP(); break;
    // 61 and 62 (effect objects) are inactive items: effect tracks come only from a loaded ZQV.
    case 40073: EditMovie_AddMessage(); break;
    case 40074: EditMovie_AddSound(); break;
    case 68: EditMovie_ObjectCopy(); break;
    case 69: EditMovie_ObjectDelete(); break;
    case 40043:
        if (M().playState != 0) EditMovie_Stop();
        EditMovie_New();
        break;
    case 40056: EditMovie_RenderDlgOpen(); break;
    default: break;
    }
}

// ---- the file menu's ZQV rows ----
void FileMenu_LoadZQVName(const char* name) {
    if (!name || !name[0]) {
        ZQ.FrameTimeReset();
        return;
    }
    if (M().playState != 0) EditMovie_Stop();
    // A path (a dropped file's) makes its folder current, as the open dialog does for a chosen file: the
    // movie keeps that folder as its base.
    std::string file = name;
    size_t cut = file.find_last_of("/\\");
    if (cut != std::string::npos) {
        FolderChange(cut == 0 ? "/" : file.substr(0, cut).c_str());
        file = file.substr(cut + 1);
    }
    // The loader reads the whole file before it replaces anything: a file it refuses leaves the movie
    // being edited as it was.
    if (MovieLoad(&M(), file.c_str()) == 1) {
        CurrentModelSlot = 0;
        Studio_CurrentUpdate();
        M().active = 1;
        M().playState = 0;
        Model2SlotsTidy(false);
        StageFromDataFolder();
        M().frame = 0;
        Movie_AnimTableBuild(&M());
        EditMovie_RefreshViews();
        M().frame = 0;
        if (EditMovie.scrollBar) {
            Win_MessageSend(EditMovie.scrollBar, SBM_SETRANGE, 0, M().frameCount);
            Win_MessageSend(EditMovie.scrollBar, SBM_SETPOS, 0, 1);
        }
        Refresh(MOVIE_W_MAIN);
        Refresh(MOVIE_W_KEY);
        EditMovie_MessageListFill();
    }
    Studio_RedrawAll();
    ZQ.FrameTimeReset();
}

bool EditMovie_FileCommand(int command) {
    if (command == 40033) {
        if (ZQ.EditMode != 25) return true;
        const char* name = ZQ.FileOpenDialog(Win_MainWindow(), "ZQV", "読み込むムービーファイル( ZQV )を選択して下さい", "");
        FileMenu_LoadZQVName(name);
        return true;
    }
    if (command == 40034) {
        if (ZQ.EditMode == 25) ZqvSave();
        return true;
    }
    return false;
}
