// The effect editor (edit mode 21): the edited effect and its playback instance held by handles, the
// parts, the keys of the selected part at the instance's frame, play and stop, and the tool dialogs of
// edit_effect_dialogs.cpp. Leans on the library's effect data and instances and the shell's tool windows.
#pragma once
#include "lib/core/pool_handle.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "studio/shell/studio.h"

// The highest frame count an effect may be given (ten minutes at 60 frames a second): every part keeps
// a table with an entry per frame.
inline constexpr int kEffectEditFrameMax = 36000;
inline constexpr const char* kEffectMsgKeysFull = "キーは 16 個までです。";
inline constexpr const char* kEffectMsgFrameCount = "フレーム数は 1 ～ 36000 の数で指定して下さい。";
inline constexpr const char* kEditMsgOutsideData = "データフォルダの中のファイルを選択して下さい。";

struct EDIT_EFFECT {
    POOL_HANDLE data;        // the edited effect
    POOL_HANDLE instance;    // its playback instance
    int imageRow, modelRow;  // remembered rows of the two lists
    int playStart, playEnd;
    int savedFrame;          // the frame play started at
    int lastFrame;           // the frame the scroll bar was last moved to
    EFFECT_KEY clipboard;
    int clipboardFull;
};
extern EDIT_EFFECT EditEffect;
extern int EffectEditInstanceIndex;
// Tool windows: image list, 3D model list, key frame, key info 2D, key info 3D, particle 2D.
enum { EFFECT_DLG_IMAGES, EFFECT_DLG_MODELS, EFFECT_DLG_KEYS, EFFECT_DLG_INFO2D, EFFECT_DLG_INFO3D, EFFECT_DLG_PARTICLE };
TOOL_WINDOW& EditEffect_Window(int which);

// The edited effect, its instance and the selected part (CurrentModelSlot): null when gone.
EFFECT_DATA* EditEffect_Data();
EFFECT_INSTANCE* EditEffect_Instance();
EFFECT_PARTS* EditEffect_Part();
// The key of the selected part in force at the instance's frame (null without a part or a key).
EFFECT_KEY* EditEffect_KeyInForce();
// The key whose frame is the instance's frame, null when none.
EFFECT_KEY* EditEffect_KeyAtFrame();

void EditEffect_New();
// Makes the effect data `index` the edited one with a new screen instance playing it (a ZQE load).
void EditEffect_Install(int index);
int EditEffect_PartAdd(int kind);
void EditEffect_PartDelete();
void EditEffect_KeyCreate();
void EditEffect_KeyDelete();
void EditEffect_KeyCopy();
void EditEffect_KeyCut();
void EditEffect_KeyPaste();
// Moves the key at the current frame `by` frames (not onto another key, not off the effect).
bool EditEffect_KeyMove(int by);
int EditEffect_PrevKeyFrame(int frame);
int EditEffect_NextKeyFrame(int frame);
void EditEffect_FrameSet(int frame);
// The frame count from the key dialog's field; false (and a message) for a count out of range.
bool EditEffect_FrameCountSet(int count);
void EditEffect_PlayToggle();
void EditEffect_RefreshViews();
void EditEffect_KeyDlgEnable();
void EditEffect_ImageListFill();
void EditEffect_ModelListFill();
void EditEffect_DialogsOpen();
void EditEffect_DialogsClose();
// The key frame dialog's scroll bar follows the instance's frame.
void EditEffect_ScrollSync();

// The current folder relative to the data folder, into `out`; false (with the message that says so)
// when it lies outside it.
bool Edit_DataRelativeFolder(char* out, int size);
// The screen, or the main window where that is smaller: tool windows are placed inside it.
void Edit_ScreenSizeGet(int* width, int* height);
