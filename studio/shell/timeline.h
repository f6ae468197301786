// Motion lists, timeline rows and playback: the flattened, indented rows of a part or bone tree that the
// key strips draw with the current motion's keys, the motion list dialogs of the 2D and 3D models and
// objects, and the playback step the studio frame calls while a motion or effect plays. Leans on the
// content records, bone_lists.h (links), tool_windows.h and the undo history.
#pragma once
#include <cstdint>

#include "studio/shell/tool_windows.h"

// ---- types and limits ----
inline constexpr int kTimelineRowMax = 256;
inline constexpr int kTimelineKeyMax = 256;
inline constexpr int kMotionListMax = 100;   // list selections at or past this are not motions

struct TIMELINE_ROW {
    char name[256];
    int spare;
    int index;         // bone, part or item number
    int parent;
    int firstChild;    // 0 = none
    int nextSibling;   // 0 = none
    int depth;         // root 0
    int keyCount;      // keys copied for the current motion (at most 256)
    int reserved[256];
    int keyFrame[256];
};

// ---- state ----
extern TIMELINE_ROW TimelineRows[kTimelineRowMax];
extern int TimelineRowCount;
extern int TimelineSelectedRow;
// The playback's fraction of a frame carried between steps.
extern float PlaybackFraction;
// The list boxes the motion and object sub-modes make in the motion list dialogs (null while closed).
extern WinHandle MotionListBox;
extern WinHandle ObjMotionListBox;
// The motion list dialogs' records: 2D_MOTION_LIST_DLG, 3D_MOTION_LIST_DLG, OBJ_MOTION_LIST_DLG.
extern TOOL_WINDOW MotionList2DWindow;
extern TOOL_WINDOW MotionList3DWindow;
extern TOOL_WINDOW ObjMotionListWindow;
// The children-shown flags of the 2D kinds, whose records keep none (1 at start: every node shows its
// children); the 3D kinds keep theirs in the records.
extern uint8_t TimelineExpandedZQA[128];
extern uint8_t TimelineExpandedZQB[128];

// ---- public functions ----
// Rebuild the rows for the edited record of that kind (links first).
void TimelineRows_ResetZQA();
void TimelineRows_ResetZQB();
void TimelineRows_ResetZQO();
void TimelineRows_ResetZQP();
// Append node n, its expanded descendants and its following siblings (the resets' walk).
void TimelineRows_AddZQA(int node);
void TimelineRows_AddZQB(int node);
void TimelineRows_AddZQO(int node);
void TimelineRows_AddZQP(int node);
// Copy the current motion's key frames into the rows (every studio frame).
void TimelineRows_KeysZQAZQB();
void TimelineRows_KeysZQOZQP();
// Advance the current animation by one studio frame.
void Playback_StepZQA();
void Playback_StepZQB();
void Playback_StepZQO();
void Playback_StepZQP();
void Playback_StepEffect();
// The wrap of a playing frame: frame - length once, 0 when the length is 0 or less or the frame is still
// outside 0..length-1 after it.
int Playback_Wrap(int frame, int length);
// Fill the motion list box of that kind.
void MotionList_FillZQA();
void MotionList_FillZQB();
void MotionList_FillZQO();
void MotionList_FillZQP();
// Procedures of the motion list dialogs.
WinLong MotionList2DDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
WinLong MotionList3DDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
WinLong ObjMotionListDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
WinLong ObjMotionListDlgProc_ZQO(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
