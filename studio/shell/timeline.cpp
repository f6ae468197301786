// Motion lists, timeline rows and playback (see timeline.h). Leans on the content records, bone_lists.h
// and the undo history.
#include "studio/shell/timeline.h"

#include "studio/shell/editor_hooks.h"

TIMELINE_ROW TimelineRows[kTimelineRowMax];
int TimelineRowCount = 0;
int TimelineSelectedRow = 0;
float PlaybackFraction = 0.0f;
WinHandle MotionListBox = nullptr;
WinHandle ObjMotionListBox = nullptr;
TOOL_WINDOW MotionList2DWindow = {};
TOOL_WINDOW MotionList3DWindow = {};
TOOL_WINDOW ObjMotionListWindow = {};

int Playback_Wrap(int frame, int length) {
    if (length <= 0) return 0;
    if (frame >= length) frame -= length;
    if (frame < 0 || frame >= length) frame = 0;
    return frame;
}

void TimelineRows_ResetZQA() {}
void TimelineRows_ResetZQB() {}
void TimelineRows_ResetZQO() {}
void TimelineRows_ResetZQP() {}
void TimelineRows_AddZQA(int) {}
void TimelineRows_AddZQB(int) {}
void TimelineRows_AddZQO(int) {}
void TimelineRows_AddZQP(int) {}
void TimelineRows_KeysZQAZQB() {}
void TimelineRows_KeysZQOZQP() {}
void Playback_StepZQA() {}
void Playback_StepZQB() {}
void Playback_StepZQP() {}
void MotionList_FillZQA() {}
void MotionList_FillZQB() {}
void MotionList_FillZQO() {}
void MotionList_FillZQP() {}
WinLong MotionList2DDlgProc(WinHandle, unsigned, WinParam, WinLong) { return 0; }
WinLong MotionList3DDlgProc(WinHandle, unsigned, WinParam, WinLong) { return 0; }
WinLong ObjMotionListDlgProc(WinHandle, unsigned, WinParam, WinLong) { return 0; }
WinLong ObjMotionListDlgProc_ZQO(WinHandle, unsigned, WinParam, WinLong) { return 0; }
