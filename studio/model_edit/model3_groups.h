// The group window "グループ" of the modelling, texture and weight sub-modes and the group operations:
// the list, the current group's settings, copies with or without faces, deletes, reordering, the mirror
// copy and the per-group switches, each recorded as an undo step. Leans on the modelling operations
// (selection, clipboard, appends) and the model's group records.
#pragma once
#include "platform/win/win.h"

inline constexpr int kGroupListId = 1373;   // the window's list of the groups

// Asks the group window to fill its controls again on the next frame.
void Model3Edit_GroupDlgMarkRefresh();
void Edit3D_FillGroupList();
void Edit3D_FillTextureCombos();
WinLong Group3DDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
// Operations (return false when refused).
bool Edit3D_CopyGroup(int from, int to);
bool Edit3D_DeleteGroup(int n);
bool Edit3D_ExchangeGroups(int a, int b);
bool Edit3D_CopyGroupWithFaces();
bool Edit3D_CopyGroupRecord();
bool Edit3D_DeleteCurrentGroup(bool withFaces);
bool Edit3D_MirrorCopy();
void Edit3D_ApplyGroup();
