// The effect editor (edit mode 21): the edited effect and its playback instance, parts, keys, the key
// drag, play and stop, the camera and the overlay, and the mode's hooks and file rows. The effect and
// its instance are held by handles, so another mode freeing the library's effects leaves the editor
// with nothing rather than with someone else's records. Leans on the library's effects, particles,
// camera and dialogs and on the shell's tool windows, views and file menu.
#include "studio/scene_edit/edit_effect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/draw/primitives.h"
#include "lib/draw/text.h"
#include "lib/scene/chara.h"
#include "lib/scene/obj2.h"
#include "lib/scene/particle.h"
#include "platform/text/text.h"
#include "platform/win/dialog.h"
#include "studio/resources/resources.h"
#include "studio/shell/file_menu.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/modes.h"
#include "studio/shell/views.h"

// Edits one effect and previews it through one playback instance, both held by handles that are
// resolved again on each use. Menu commands, keys and mouse drags act on the part in
// CurrentModelSlot at the instance's current frame, then rebuild the key table where the key list
// changed and refresh the views. EditEffect_Install binds an effect to a fresh instance and serves
// both a new effect and a loaded file. The instance keeps one state per part of the effect, so
// adding or deleting a part has to change both lists at the same index.
EDIT_EFFECT EditEffect = {kPoolHandleNone, kPoolHandleNone, 0, 0, 0, 60, 0, -1, {}, 0};
int EffectEditInstanceIndex = -1;

// ---- internal helpers ----
namespace {

// The mode's slot in the shell's per-mode arrays: tool windows, screen settings and edit views. It
// equals the edit mode number in StudioRes_ModeMenu.
constexpr int kSub = 21;

// Keeps the shell's indices (title, refresh) in step with the handles.
void IndicesSync() {
    // The index inside a handle says nothing once its effect is freed, so it is passed on only
    // while the handle still resolves; otherwise the shell sees -1.
    EffectEditDataIndex = EditEffect_Data() ? EditEffect.data.index : -1;
    EffectEditInstanceIndex = Effect_InstanceFind(EditEffect.instance);
}

// Limits the stored count to 0..kEffectKeyMax, so that loops over the keys stay in range whatever
// the record holds: a count of -3 reads as 0.
int KeyCount(const EFFECT_PARTS* p) { return p->keyCount < 0 ? 0 : p->keyCount > kEffectKeyMax ? kEffectKeyMax : p->keyCount; }

// The part states follow the part count; model parts get their character object.
void InstancePartsResize() {
    int index = Effect_InstanceFind(EditEffect.instance);
    EFFECT_INSTANCE* inst = Effect_InstanceGet(index);
    EFFECT_DATA* e = EditEffect_Data();
    if (!inst || !e) return;
    // The old size has to be taken before the resize, as it marks where the new states begin.
    // Existing states keep their values; a model part's character object is created afterwards by
    // EditEffect_PartAdd.
    size_t old = inst->parts.size();
    inst->parts.resize(e->parts.size());
    for (size_t j = old; j < inst->parts.size(); ++j) inst->parts[j] = EFFECT_PART_STATE{0, 0, 0, 0, -1};
}

// The key search and the selected part's current values for the instance's frame.
void CurrentValuesUpdate() {
    EFFECT_INSTANCE* inst = EditEffect_Instance();
    if (!inst) return;
    // The search sets each part's key and blend for the current frame, which the interpolation
    // below reads; without it they would belong to an earlier frame.
    Effect_InstanceKeySearch(inst);
    size_t part = (size_t)CurrentModelSlot;
    if (CurrentModelSlot >= 0 && part < inst->parts.size())
        Effect_PartInterpolate(inst->effect, CurrentModelSlot, inst->parts[part].key, inst->parts[part].blend);
}

// Puts `key` into the part's sorted keys at its frame; false when the part is full or the frame has one.
bool KeyInsert(EFFECT_PARTS* p, const EFFECT_KEY& key) {
    // Relies on KeyCount being below the maximum, because the shift writes one place past the last
    // key. The caller still has to run KeysChanged.
    int n = KeyCount(p);
    if (n >= kEffectKeyMax) return false;
    for (int k = 0; k < n; ++k)
        if (p->keys[k].frame == key.frame) return false;
    // The slot is the number of keys with a lower frame. With keys at 0, 10 and 20, a key at 15
    // gets slot 2, and the key at 20 moves to index 3.
    int slot = 0;
    for (int k = 0; k < n; ++k) slot += p->keys[k].frame < key.frame ? 1 : 0;
    // Runs from the end downwards so that each key is copied on before its place is overwritten.
    for (int k = n - 1; k >= slot; --k) p->keys[k + 1] = p->keys[k];
    p->keys[slot] = key;
    p->keyCount = n + 1;
    return true;
}

int KeyIndexAt(const EFFECT_PARTS* p, int frame) {
    for (int k = 0; k < KeyCount(p); ++k)
        if (p->keys[k].frame == frame) return k;
    return -1;
}

// Expects k to be an existing key, 0 <= k < n: the count drops by one regardless. The keys behind
// it close up, so the order by frame is kept.
void KeyRemove(EFFECT_PARTS* p, int k) {
    int n = KeyCount(p);
    for (int i = k; i + 1 < n; ++i) p->keys[i] = p->keys[i + 1];
    p->keyCount = n - 1;
}

// KeyInsert and KeyRemove touch only the part's array. Callers finish with this, so that the key
// table and the views follow the new list.
void KeysChanged() {
    Effect_KeyTableBuild(EditEffect_Data());
    EditEffect_RefreshViews();
}

}  // namespace

// ---- public functions ----
TOOL_WINDOW& EditEffect_Window(int which) { return Studio.modeTools[kSub][which]; }

// Gives null as soon as the effect is freed. Fetch the pointer again after a call that can create,
// load or free records instead of keeping it.
EFFECT_DATA* EditEffect_Data() { return Effect_DataResolve(EditEffect.data); }
EFFECT_INSTANCE* EditEffect_Instance() { return Effect_InstanceResolve(EditEffect.instance); }

// Gives null unless both the effect and the instance resolve, so a part in hand means that both
// existed at that moment.
EFFECT_PARTS* EditEffect_Part() {
    EFFECT_DATA* e = EditEffect_Data();
    return e && EditEffect_Instance() ? Effect_PartGet(e, CurrentModelSlot) : nullptr;
}

// The key that applies at the current frame, which need not sit on that frame;
// EditEffect_KeyAtFrame is the strict variant. The index is checked against the array size and not
// the key count, so callers for whom an empty part matters test KeyCount first, as
// EditEffect_KeyCopy does.
EFFECT_KEY* EditEffect_KeyInForce() {
    EFFECT_PARTS* p = EditEffect_Part();
    EFFECT_INSTANCE* inst = EditEffect_Instance();
    if (!p || !inst || (size_t)CurrentModelSlot >= inst->parts.size()) return nullptr;
    Effect_InstanceKeySearch(inst);
    int k = inst->parts[(size_t)CurrentModelSlot].key;
    return k >= 0 && k < kEffectKeyMax ? &p->keys[k] : nullptr;
}

EFFECT_KEY* EditEffect_KeyAtFrame() {
    EFFECT_PARTS* p = EditEffect_Part();
    EFFECT_INSTANCE* inst = EditEffect_Instance();
    if (!p || !inst) return nullptr;
    int k = KeyIndexAt(p, inst->frame);
    return k >= 0 ? &p->keys[k] : nullptr;
}

// Writes the current folder as a path below the data folder and returns true. With data in
// D:\data, the folder D:\data\Effect\a gives "Effect\a" and D:\data itself gives an empty string.
// On failure a message is shown and out is left untouched.
bool Edit_DataRelativeFolder(char* out, int size) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path data = fs::weakly_canonical(fs::path(ZQ.DataFolder), ec);
    fs::path here = fs::weakly_canonical(fs::current_path(ec), ec);
    if (ec) {
        ZQ.MessageShow(kEditMsgOutsideData);
        return false;
    }
    fs::path rel = here.lexically_relative(data);
    std::string r = rel.generic_string();
    // An empty result means that no relative path exists, as between two drives. The test for
    // "../" includes the slash, so a folder inside the data folder whose name merely starts with
    // two dots is still accepted.
    if (rel.empty() || r == ".." || r.rfind("../", 0) == 0) {
        ZQ.MessageShow(kEditMsgOutsideData);
        return false;
    }
    if (r == ".") r.clear();
    for (char& c : r)
        if (c == '/') c = '\\';   // stored as the files keep their folders
    Text_CopyUtf8(out, size, r.c_str());
    return true;
}

// Takes the smaller of screen and window on each axis and ignores a window size of 0. A 1920 x
// 1080 screen with a 1280 x 0 window gives 1280 x 1080.
void Edit_ScreenSizeGet(int* width, int* height) {
    Win_ScreenSizeGet(width, height);
    if (WindowWidthGet() > 0 && WindowWidthGet() < *width) *width = WindowWidthGet();
    if (WindowHeightGet() > 0 && WindowHeightGet() < *height) *height = WindowHeightGet();
}

// Expects a loaded or newly created effect with its frame count already set, because the play
// range is taken from it. Earlier instances are not freed here; the callers do that first.
void EditEffect_Install(int index) {
    EditEffect.data = Effect_DataHandle(index);
    int i = Effect_InstanceCreate(EFFECT_MODE_SCREEN);
    EditEffect.instance = Effect_InstanceHandle(i);
    // Has to come before Effect_InstancePartsInit, which receives only the instance index and so
    // can learn the effect only from the instance.
    if (EFFECT_INSTANCE* inst = Effect_InstanceGet(i)) inst->effect = index;
    Effect_InstancePartsInit(i);
    if (EFFECT_INSTANCE* inst = Effect_InstanceGet(i)) inst->position[0] = inst->position[1] = inst->position[2] = 0;
    EFFECT_DATA* e = EditEffect_Data();
    Effect_KeyTableBuild(e);
    EditEffect.playStart = 0;
    EditEffect.playEnd = e ? e->frames : 1;
    // No frame is -1, so the next EditEffect_Update sees a change and brings the scroll position
    // in line.
    EditEffect.lastFrame = -1;
    CurrentModelSlot = 0;
    IndicesSync();
}

// Frees all effects and instances in the library, not just the editor's own. Both handles are
// stale from there until EditEffect_Install sets them.
void EditEffect_New() {
    Effect_DataFreeAll();
    EffectInstance_FreeAll();
    int index = Effect_DataCreate();
    if (EFFECT_DATA* e = Effect_DataGet(index)) {
        Text_CopyUtf8(e->file, sizeof e->file, "新規.ZQE");
        e->frames = 60;
    }
    EditEffect_Install(index);
    FolderChange(ZQ.DataFolder);
    EditEffect.imageRow = EditEffect.modelRow = 0;
    DragMode = 0;
    ViewYaw = ViewPitch = 0;
    ZQ.CameraEyeSet(2, 3.9f, -15);
    ZQ.CameraTargetSet(0, 0, 0);
    // The key strip's names end and its rows begin where the key frame dialog's timeline clicks expect.
    KeyStripNameWidth = 150;
    KeyStripTop = 84;
    KeyStripScrollX = KeyStripScrollY = 0;
    EditEffect_RefreshViews();
}

// Appends a part with a first key at frame 0, selects it and returns its index, or -1 when there
// is no effect or instance to add to. The instance's state list is extended before a model part
// stores its character object there.
int EditEffect_PartAdd(int kind) {
    EFFECT_DATA* e = EditEffect_Data();
    if (!e || !EditEffect_Instance()) return -1;
    int n = Effect_DataPartsCreate(e);
    EFFECT_PARTS* p = Effect_PartGet(e, n);
    EFFECT_KEY& k = p->keys[0];
    k.frame = 0;
    k.enabled = 1;
    if (kind == EFFECT_KIND_IMAGE) {
        Text_CopyUtf8(p->name, sizeof p->name, "イメージ");
        k.scale[0] = k.scale[1] = 1;
        for (float& c : k.colour) c = 255;
    } else if (kind == EFFECT_KIND_PARTICLE || kind == EFFECT_KIND_MODEL) {
        bool model = kind == EFFECT_KIND_MODEL;
        Text_CopyUtf8(p->name, sizeof p->name, model ? "3Dモデル" : "パーティクル");
        if (!model) k.blend = 1;
        k.scale[0] = k.scale[1] = 1;
        if (model) k.scale[2] = 1;
        k.colour[0] = k.colour[1] = k.colour[2] = 255;
        k.colour[3] = model ? 255 : 128;
        // Starting values for an emitter, given to model parts as well. The particle variant also
        // gets a negative alpha acceleration, while a model starts at full alpha and has none.
        k.emitInterval = 3;
        k.emitCount = 1;
        k.channels[EFFECT_CH_POSITION].velocityRandom[0] = 5.0f;
        k.channels[EFFECT_CH_POSITION].acceleration[1] = -1.0f;
        if (!model) k.channels[EFFECT_CH_COLOUR].acceleration[3] = -0.5f;
        // Without a model in the list the part shows none (model id 0 would be some other editor's model).
        if (model) p->handle = e->models.empty() ? -1 : e->models[0].handle;
    } else if (kind == EFFECT_KIND_OBJ2) {
        Text_CopyUtf8(p->name, sizeof p->name, "爆発");
        Text_CopyUtf8(p->objectFolder, sizeof p->objectFolder, "Effect\\爆発");
        Text_CopyUtf8(p->objectFile, sizeof p->objectFile, "爆発.ZQA");
        k.blend = 1;
        char folder[600];
        std::snprintf(folder, sizeof folder, "%s\\%s", ZQ.DataFolder, p->objectFolder);
        std::string file = p->objectFile;
        int object = Obj2_Load(folder, file.c_str());
        // Effect and part are fetched again after the load rather than carried across it. The key
        // reference k is not, so key values have to be set before the load.
        e = EditEffect_Data();
        p = Effect_PartGet(e, n);
        p->handle = object;
        if (Obj2* o = Obj2_Get(object)) o->visible = 0;
    } else {
        return -1;
    }
    p->kind = kind;
    p->offset[0] = p->offset[1] = 0;
    CurrentModelSlot = n;
    InstancePartsResize();
    if (kind == EFFECT_KIND_MODEL) {
        EFFECT_INSTANCE* inst = EditEffect_Instance();
        int chara = Chara_Create();
        // The instance is fetched again after Chara_Create, and the slot is checked before the
        // object is stored in it.
        inst = EditEffect_Instance();
        if (inst && (size_t)n < inst->parts.size()) inst->parts[(size_t)n].chara = chara;
        if (CHARA_OBJECT* c = Chara_Get(chara)) c->ownFrameFlag = 1;
        if (inst) inst->frame = 0;
    }
    Effect_KeyTableBuild(e);
    if (kind == EFFECT_KIND_MODEL) EditEffect_ModelListFill();
    EditEffect_KeyDlgEnable();
    EditEffect_RefreshViews();
    return n;
}

// Does nothing when only one part is left, so an effect never loses its last part through this
// command.
void EditEffect_PartDelete() {
    EFFECT_DATA* e = EditEffect_Data();
    EFFECT_INSTANCE* inst = EditEffect_Instance();
    if (!e || !inst || inst->parts.size() < 2 || !Effect_PartGet(e, CurrentModelSlot)) return;
    size_t n = (size_t)CurrentModelSlot;
    // The part's object goes, not the effect's model it showed (other parts may show it too).
    if (CHARA_OBJECT* c = Chara_Get(inst->parts[n].chara)) {
        c->model = -1;
        Chara_Release(inst->parts[n].chara);
    }
    // The part and its state go at the same index, or every later state would belong to the wrong
    // part.
    Effect_PartDelete(e, CurrentModelSlot);
    inst->parts.erase(inst->parts.begin() + (long)n);
    // The selection moves to the part before: deleting part 2 selects part 1. Deleting part 0
    // leaves 0 selected, which is then the former part 1.
    if (CurrentModelSlot > 0) --CurrentModelSlot;
    EditEffect_RefreshViews();
}

// Does nothing when the frame already has a key, which EditEffect_KeyPaste relies on. A full part
// shows a message and stays as it is.
void EditEffect_KeyCreate() {
    EFFECT_PARTS* p = EditEffect_Part();
    EFFECT_INSTANCE* inst = EditEffect_Instance();
    if (!p || !inst || KeyIndexAt(p, inst->frame) >= 0) return;
    if (KeyCount(p) >= kEffectKeyMax) {
        ZQ.MessageShow(kEffectMsgKeysFull);
        return;
    }
    // Has to run before p->current is read below; otherwise the new key would take the values of
    // the last frame interpolated.
    CurrentValuesUpdate();
    const EFFECT_KEY* force = EditEffect_KeyInForce();
    // A copy, because force points into the array that KeyInsert shifts. Settings that are not
    // overwritten below, such as the blend and emitter values, come from the key in force.
    EFFECT_KEY key = force ? *force : EFFECT_KEY{};
    key.frame = inst->frame;
    key.reserved = 0;
    // These values include the part's offset, which is taken off again before the insert: a
    // current x of 70 with an offset of 20 is stored as 50.
    const EFFECT_PART_CURRENT& cur = p->current;
    std::memcpy(key.position, cur.position, sizeof key.position);
    std::memcpy(key.spare, cur.spare, sizeof key.spare);
    std::memcpy(key.angle, cur.angle, sizeof key.angle);
    std::memcpy(key.scale, cur.scale, sizeof key.scale);
    std::memcpy(key.colour, cur.colour, sizeof key.colour);
    // The interpolated position carries the part's offset, which the key must not.
    for (int i = 0; i < 3; ++i) key.position[i] -= p->offset[i];
    KeyInsert(p, key);
    KeysChanged();
}

// Deletes only a key exactly at the current frame; between keys nothing happens.
void EditEffect_KeyDelete() {
    EFFECT_PARTS* p = EditEffect_Part();
    EFFECT_INSTANCE* inst = EditEffect_Instance();
    if (!p || !inst) return;
    int k = KeyIndexAt(p, inst->frame);
    if (k < 0) return;
    KeyRemove(p, k);
    KeysChanged();
}

void EditEffect_KeyCopy() {
    EFFECT_PARTS* p = EditEffect_Part();
    // A part without keys has none in force: the clipboard keeps what it held.
    if (!p || KeyCount(p) == 0) return;
    if (const EFFECT_KEY* k = EditEffect_KeyInForce()) {
        EditEffect.clipboard = *k;
        EditEffect.clipboardFull = 1;
    }
}

// Copies the key in force but deletes only one at the current frame, so between keys just the
// clipboard changes.
void EditEffect_KeyCut() {
    EFFECT_PARTS* p = EditEffect_Part();
    if (!p || KeyCount(p) == 0) return;
    EditEffect_KeyCopy();
    EditEffect_KeyDelete();
}

// Creates a key when the frame has none and overwrites it when there is one. The target is the
// part selected now, which may differ from the one copied from.
void EditEffect_KeyPaste() {
    EFFECT_INSTANCE* inst = EditEffect_Instance();
    if (!EditEffect.clipboardFull || !inst) return;
    EditEffect_KeyCreate();
    // Only a key at this very frame takes the clipboard (a full part made none: no other key is hit).
    EFFECT_KEY* k = EditEffect_KeyAtFrame();
    if (!k) return;
    *k = EditEffect.clipboard;
    // The clipboard carries the frame it was copied at; keeping that would break the order by
    // frame.
    k->frame = inst->frame;
    KeysChanged();
}

// Moves the key at the current frame, and the playhead with it. Returns false, with nothing
// changed, when there is no key here or the target frame is taken.
bool EditEffect_KeyMove(int by) {
    EFFECT_PARTS* p = EditEffect_Part();
    EFFECT_INSTANCE* inst = EditEffect_Instance();
    EFFECT_DATA* e = EditEffect_Data();
    if (!p || !inst || !e || by == 0) return false;
    int k = KeyIndexAt(p, inst->frame);
    if (k < 0) return false;
    // A drag past either end stops at the first or last frame.
    int last = e->frames > 0 ? e->frames - 1 : 0;
    // With 60 frames the last is 59, so moving by 5 from frame 58 ends at 59.
    int to = std::clamp(inst->frame + by, 0, last);
    if (KeyIndexAt(p, to) >= 0) return false;   // another key, or the key itself at an end
    // The move is a cut and a paste, so the clipboard ends up holding the moved key.
    EditEffect.clipboard = p->keys[k];
    EditEffect.clipboardFull = 1;
    // Deleting and pasting both work at inst->frame, so the frame may change only between the two.
    // The deletion also frees a slot, which lets a full part take the key again.
    EditEffect_KeyDelete();
    inst->frame = to;
    EditEffect_KeyPaste();
    return true;
}

// Searches from the back, relying on the order by frame. With keys at 0, 10 and 20, frame 15 gives
// 10 and frame 0 gives 0, its own value, as nothing lies before it.
int EditEffect_PrevKeyFrame(int f) {
    EFFECT_PARTS* p = EditEffect_Part();
    if (!p) return f;
    for (int k = KeyCount(p) - 1; k >= 0; --k)
        if (p->keys[k].frame < f) return p->keys[k].frame;
    return f;
}

int EditEffect_NextKeyFrame(int f) {
    EFFECT_PARTS* p = EditEffect_Part();
    if (!p) return f;
    for (int k = 0; k < KeyCount(p); ++k)
        if (p->keys[k].frame > f) return p->keys[k].frame;
    return f;
}

void EditEffect_FrameSet(int frame) {
    EFFECT_INSTANCE* inst = EditEffect_Instance();
    EFFECT_DATA* e = EditEffect_Data();
    if (!inst || !e) return;
    int last = e->frames > 0 ? e->frames - 1 : 0;
    inst->frame = frame < 0 ? 0 : frame > last ? last : frame;
    inst->fraction = 0;
    EditEffect_RefreshViews();
}

// A count outside 1..kEffectEditFrameMax shows a message and changes nothing. A new count resets
// the play end to the whole effect and pulls start and current frame inside: going from 60 to 30
// with start 40 and frame 45 gives start 29, end 30 and frame 29.
bool EditEffect_FrameCountSet(int count) {
    EFFECT_DATA* e = EditEffect_Data();
    if (!e) return false;
    if (count < 1 || count > kEffectEditFrameMax) {
        ZQ.MessageShow(kEffectMsgFrameCount);
        return false;
    }
    if (count != e->frames) {
        e->frames = count;
        EditEffect.playEnd = count;
        if (EditEffect.playStart > count - 1) EditEffect.playStart = count - 1;
        Effect_KeyTableBuild(e);
        if (EFFECT_INSTANCE* inst = EditEffect_Instance())
            if (inst->frame > count - 1) inst->frame = count - 1;
        EditEffect.lastFrame = -1;
        EditEffect_ScrollSync();
    }
    // Set even for an unchanged count.
    EditEffect_Window(EFFECT_DLG_KEYS).refresh = 1;
    return true;
}

void EditEffect_PlayToggle() {
    WinHandle dialog = EditEffect_Window(EFFECT_DLG_KEYS).window;
    EFFECT_INSTANCE* inst = EditEffect_Instance();
    EFFECT_DATA* e = EditEffect_Data();
    // Stopping comes before the checks for effect and instance, so playback can be ended after
    // they are gone. The playhead returns to the frame where play began.
    if (Playing) {
        if (dialog) Dlg_ItemTextSet(dialog, 1396, "再生(A)");
        Playing = 0;
        if (inst) inst->frame = EditEffect.savedFrame;
        Studio_RedrawAll();
        ZQ.FrameTimeReset();
        return;
    }
    if (!inst || !e) return;
    // Without the dialog the flags stay true and the stored range is used.
    bool okStart = true, okEnd = true;
    int start = EditEffect.playStart, end = EditEffect.playEnd;
    if (dialog) {
        start = Dlg_ItemIntGet(dialog, 1394, &okStart, true);
        end = Dlg_ItemIntGet(dialog, 1395, &okEnd, true);
    }
    // The fields are checked before anything changes: a field that is no number leaves the button as it is.
    if (!okStart || !okEnd) return;
    // With 60 frames, entries of -5 and 100 become 0 and 60.
    EditEffect.playStart = start < 0 ? 0 : start;
    EditEffect.playEnd = end < 1 ? 1 : end > e->frames ? e->frames : end;
    if (dialog) Dlg_ItemTextSet(dialog, 1396, "停止(A)");
    EditEffect.savedFrame = inst->frame;
    Playing = 1;
    ZQ.RenderKind = 7;
    EditEffect_Window(EFFECT_DLG_KEYS).refresh = 1;
    ZQ.FrameTimeReset();
}

// ---- mode hooks ----
void EditEffect_Enter() {
    Mode_MenuSet(StudioRes_Menu("MENU_EFFECT"));
    ZQ.RenderKind = 7;
    ModeScreenSettings[kSub].gameWidth = 1280;
    ModeScreenSettings[kSub].gameHeight = 720;
    ZQ.EditViews[kSub][0].centreX = -160;
    ZQ.EditViews[kSub][0].centreY = -120;
    EditEffect_New();
    CurrentModelSlot = 0;
    Studio_CurrentUpdate();
    EditEffect_DialogsOpen();
    EditEffect_RefreshViews();
    EditEffect_KeyDlgEnable();
}

// Frees the instances but not the effect data, which stays until EditEffect_New clears it on the
// next entry. Resetting the handle makes EditEffect_Instance give null from here on.
void EditEffect_Leave() {
    Playing = 0;
    EditEffect_DialogsClose();
    EffectInstance_FreeAll();
    EditEffect.instance = kPoolHandleNone;
    EffectEditInstanceIndex = -1;
}

void EditEffect_Update() {
    Studio_RedrawAll();
    Studio_CurrentUpdate();
    IndicesSync();
    EFFECT_INSTANCE* inst = EditEffect_Instance();
    if (!inst) return;
    ZQ.ClearColor[0] = ZQ.ClearColor[1] = ZQ.ClearColor[2] = 64;
    Particle_Update(1.0f);
    inst = EditEffect_Instance();
    if (inst && inst->frame != EditEffect.lastFrame) EditEffect_ScrollSync();
    Mat4 rot;
    // The eye starts 15 units times the zoom behind the origin and is turned by yaw and pitch: at
    // zoom 2 without rotation it is (0, 0, -30). This replaces the eye position set in
    // EditEffect_New on each update.
    Vec3 zero = {0, 0, 0}, one = {1, 1, 1}, back = {0, 0, -15 * ZQ.EditViews[kSub][0].zoom}, eye;
    Matrix_World(&rot, &zero, ViewYaw, ViewPitch, 0, &one);
    Vec3_Transform(&eye, &back, &rot);
    ZQ.CameraEyeSet(eye.x, eye.y, eye.z);
    ZQ.CameraTargetSet(0, 0, 0);
}

void EditEffect_DrawOverlay() {
    if (!V_SyncGet())
        Text_Print(8, 8, "%s", "オプション -> 垂直同期 -> ONにされないと、時の流れ(タイミング)が合いません。");
    const MODE_SCREEN& s = ModeScreenSettings[kSub];
    // Centres the game screen in the window. A 1600 x 900 window with a 1280 x 720 screen gives bx
    // 160 and by 90, so the horizontal line lies at y 413.
    float bx = (WindowWidthGet() - s.gameWidth) / 2.0f, by = (WindowHeightGet() - s.gameHeight) / 2.0f;
    Line2D_Draw(bx, by + 323, bx + 1279, by + 323, 0, 0, 0, 96);
    Line2D_Draw(bx + 639, by - 36, bx + 639, by + 683, 0, 0, 0, 96);
}

void EditEffect_Render() {
    View_GroundGridDraw(CurrentView);
    Gizmo_AxisDraw();
}

void EditEffect_KeyUp(int key) {
    switch (key) {
        // Returns directly, since EditEffect_PlayToggle does its own refreshing; the other keys
        // only choose what a drag changes: position, angle or scale.
        case 'A': EditEffect_PlayToggle(); return;
        case 'T': DragMode = 0; break;
        case 'R': DragMode = 1; break;
        case 'G': DragMode = 2; break;
        default: return;
    }
    EditEffect_RefreshViews();
}

// Works only with the left button alone held and a key exactly at the current frame. It changes
// values but never the key's frame, so the order of keys is unaffected.
void EditEffect_MouseMove(int) {
    if (!ZQ.MouseLeft || ZQ.MouseMiddle || ZQ.MouseRight) return;
    EFFECT_KEY* k = EditEffect_KeyAtFrame();
    EFFECT_PARTS* p = EditEffect_Part();
    if (!k || !p) return;
    float dx = EditMouseDeltaX, dy = EditMouseDeltaY;
    if (DragMode == 0 && p->kind >= EFFECT_KIND_BILLBOARD) {
        Mat4 rot;
        Vec3 zero = {0, 0, 0}, one = {1, 1, 1}, move = {dx, dy, 0}, o;
        Matrix_World(&rot, &zero, -ViewYaw, ViewPitch, 0, &one);
        Vec3_Transform(&o, &move, &rot);
        // Scales pixels to world units by zoom: at zoom 2 a pixel is 0.026, so 100 pixels to the
        // right in an unrotated view move x by 2.6. Y is subtracted because mouse y grows
        // downwards.
        float s = (CurrentView ? CurrentView->zoom : 1.0f) * 0.013f;
        k->position[0] += o.x * s;
        k->position[1] -= o.y * s;
        k->position[2] -= o.z * s;
    } else if (DragMode == 0) {
        // Parts below the billboard kind live in screen pixels, so the drag is added one to one
        // and y is not flipped.
        k->position[0] += dx;
        k->position[1] += dy;
    } else if (DragMode == 1) {
        // Both directions turn the same axis: a drag of 10 right and 4 down adds 5 - 2 = 3 to the
        // angle.
        k->angle[2] += 0.5f * dx;
        k->angle[2] -= 0.5f * dy;
    } else if (DragMode == 2) {
        k->scale[0] += 0.005f * dx;
        k->scale[1] -= 0.005f * dy;
    }
    EditEffect_RefreshViews();
}

// Drags are read from the button state in EditEffect_MouseMove, so the press and release hooks
// have nothing to do.
void EditEffect_LButtonDown(int) {}
void EditEffect_LButtonUp(int) {}
void EditEffect_MButtonDown(int) {}
void EditEffect_RButtonDown(int) {}
void EditEffect_RButtonUp(int) {}

void EditEffect_Command(int command) {
    switch (command) {
        case 56: EditEffect_PartAdd(EFFECT_KIND_IMAGE); break;
        case 57: EditEffect_PartAdd(EFFECT_KIND_PARTICLE); break;
        case 58: EditEffect_PartAdd(EFFECT_KIND_MODEL); break;
        case 59: EditEffect_PartAdd(EFFECT_KIND_OBJ2); break;
        case 40085: EditEffect_PartDelete(); break;
        case 40086: EditEffect_New(); break;
        default: break;
    }
}

// ---- file rows ----
bool EditEffect_FileCommand(int command) {
    if (command == 40087) {
        const char* name = ZQ.FileOpenDialog(Win_MainWindow(), "ZQE", "読み込む ZQE ファイルを選択して下さい", "");
        if (name && name[0]) {
            std::string file = name;
            char folder[1024];
            Text_FolderCurrentGet(folder, sizeof folder);
            // The effect on screen goes only once the new one has loaded.
            int index = ZQE_Load(folder, file.c_str());
            // A failed load skips the whole block, leaving the effect, its instance and the
            // selection as they were.
            if (Effect_DataGet(index)) {
                POOL_HANDLE loaded = Effect_DataHandle(index);
                // The loaded effect is the one record spared. The old instances go next, before
                // EditEffect_Install creates the new one.
                for (int i = 0; i < Effect_DataCount(); ++i)
                    if (i != index) Effect_DataRelease(i);
                EffectInstance_FreeAll();
                CurrentModelSlot = 0;
                EditEffect_Install(loaded.index);
                EditEffect.imageRow = EditEffect.modelRow = 0;
                EditEffect_ImageListFill();
                EditEffect_ModelListFill();
                EditEffect_Window(EFFECT_DLG_KEYS).refresh = 1;
            }
        }
        Studio_RefreshAfterChange();
        EditEffect_RefreshViews();
        ZQ.FrameTimeReset();
        return true;
    }
    if (command == 40088) {
        EFFECT_DATA* e = EditEffect_Data();
        if (!e) {
            ZQ.MessageShow(kFileMenuNothingToSave);
            return true;
        }
        const char* name = ZQ.FileSaveDialog(Win_MainWindow(), "ZQE", "名前を付けてファイルに保存", e->file);
        if (name && name[0]) {
            char folder[1024];
            Text_FolderCurrentGet(folder, sizeof folder);
            std::string file = name;
            // The effect is resolved again here, after the dialog, instead of using the pointer
            // taken before it opened.
            ZQE_Save(EditEffect_Data(), folder, file.c_str());
        }
        ZQ.FrameTimeReset();
        return true;
    }
    return false;
}
