// Bone lists and hierarchy links (see bone_lists.h). Leans on the content records and the dialog layer.
#include "studio/shell/bone_lists.h"

WinHandle BoneListBox = nullptr;
WinHandle BoneTreeView = nullptr;
WinHandle BoneParentCombo = nullptr;
HTREEITEM BoneTreeItems[kBoneListMax];
char BoneTreeTexts[kBoneListMax][kBoneTextSize];
TOOL_WINDOW BoneListWindow = {};

int BoneParent_Checked(int i, int parent, int count) {
    if (i <= 0 || i >= count || parent < 0 || parent >= i) return 0;
    return parent;
}

void LinkBuild_Arrays(int count, const int* parent, int* firstChild, int* nextSibling) {
    for (int i = 0; i < count; ++i) firstChild[i] = nextSibling[i] = 0;
    for (int i = 1; i < count; ++i) {
        int p = BoneParent_Checked(i, parent[i], count);
        if (firstChild[p] == 0) { firstChild[p] = i; continue; }
        int c = firstChild[p];
        while (nextSibling[c] != 0) c = nextSibling[c];
        nextSibling[c] = i;
    }
}

void LinkBuild_Bone2D() {}
void LinkBuild_Bone3D() {}
void LinkBuild_Obj2D() {}
void LinkBuild_Obj3D() {}
void BoneList_FillZQB() {}
void BoneParent_ComboFill() {}
void BoneTree_BuildZQB() {}
void BoneTree_BuildZQP() {}
void BoneTree_InsertZQB(int) {}
void BoneTree_InsertZQP(int) {}
int BoneTree_BoneOfText(const char*) { return -1; }
WinLong BoneListDlgProc(WinHandle, unsigned, WinParam, WinLong) { return 0; }
void BoneList_AutoBindZQB() {}
