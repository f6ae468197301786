// Bone lists and hierarchy links: the first-child and next-sibling links derived from the parent numbers
// of the four hierarchies the editors show (2D model bones, 3D model bones, 2D object parts, composite
// object items), the bone list box, bone tree and parent combo of the bone list window, the 2D model
// editor's bone list procedure and the 2D automatic binding. Leans on the content records, tool_windows.h
// and the timeline rows.
#pragma once
#include "platform/win/controls.h"
#include "studio/shell/tool_windows.h"

// ---- types and limits ----
inline constexpr int kBoneListMax = 128;      // ZQB and ZQP bones
inline constexpr int kBoneTextSize = 256;
inline constexpr int kBoneParentComboId = 1439;

// ---- state ----
// The controls of BONE_LIST_DLG (made by the editor that opens it; null while closed).
extern WinHandle BoneListBox;
extern WinHandle BoneTreeView;
extern WinHandle BoneParentCombo;
// One tree item and one text per bone number; the tree shows the texts from here.
extern HTREEITEM BoneTreeItems[kBoneListMax];
extern char BoneTreeTexts[kBoneListMax][kBoneTextSize];
// The bone list window's record (both model editors open BONE_LIST_DLG through it).
extern TOOL_WINDOW BoneListWindow;

// ---- public functions ----
// Rebuilds the child and sibling links of the edited record of that kind from its parent numbers.
// A parent that is not a smaller bone number (itself, later, past the count, negative) links the node
// under the root instead, so a damaged file never sends the builders out of the table.
void LinkBuild_Bone2D();
void LinkBuild_Bone3D();
void LinkBuild_Obj2D();
void LinkBuild_Obj3D();
// The link build over plain arrays (count nodes, node 0 the root); parents are read through the same
// check. firstChild and nextSibling get count entries each.
void LinkBuild_Arrays(int count, const int* parent, int* firstChild, int* nextSibling);
// The parent a builder may use for node i: parent[i] when 0 <= parent[i] < i, else 0.
int BoneParent_Checked(int i, int parent, int count);

// Bone list box of the 2D model (selection and parent combo included); the parent combo alone.
void BoneList_FillZQB();
void BoneParent_ComboFill();
// The bone tree from the 2D (ZQB) or 3D (ZQP) model; one bone inserted.
void BoneTree_BuildZQB();
void BoneTree_BuildZQP();
void BoneTree_InsertZQB(int bone);
void BoneTree_InsertZQP(int bone);
// The bone whose stored tree text equals `text`, -1 when none.
int BoneTree_BoneOfText(const char* text);
// BONE_LIST_DLG in the 2D model editor.
WinLong BoneListDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
// Binds every bindable vertex of the edited 2D model to its nearest bone (at least two bones needed).
void BoneList_AutoBindZQB();
