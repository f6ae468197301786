// The 3D object sub-mode's state and operations on composite object 0: the current item, the drag and
// rotation-ring state, the key clipboard, the tool windows with the item tree, list and parent combo,
// and the key, item and parent operations the windows, keys and views start. Leans on lib/model/obj3.h.
#pragma once
#include "lib/model/obj3.h"
#include "studio/shell/studio.h"

inline constexpr int kObjItemList = 1;       // ObjectItemListBox's child id
inline constexpr int kObjTree = 2;           // ObjectTreeView's child id
inline constexpr int kObjParentCombo = 1475;
inline constexpr const char* kObjMsgParentReplace = "親オブジェクトは、入れ替えできません。";
inline constexpr const char* kObjMsgParentDelete = "親オブジェクトは、消去できません。";
inline constexpr const char* kObjMsgItemOne = "オブジェクトNo.1 の親Noは変更できません";
inline constexpr const char* kObjMsgSelf = "自分自身は、親に設定できません。";
inline constexpr const char* kObjMsgLoop = "無限ループの可能性があります。";
inline constexpr const char* kObjMsgKeysFull = "これ以上 追加できません。";

extern int ModelEdit_CurrentItem;
extern int ObjectRotateRing;
extern OBJ3_KEY ObjectKeyClipboard[kObj3Parts];
extern TOOL_WINDOW Obj3DDlgWindow, ObjKeyDlgWindow, ObjListDlgWindow;
extern WinHandle ObjectTreeView, ObjectItemListBox, ObjectParentCombo;
extern char ObjectTreeTexts[kObj3Parts][256];

// The key of the current motion at frame f, -1 when none.
int Model3Edit_Object_KeyAt(int frame);
void Model3Edit_Object_KeyCreate();
void Model3Edit_Object_KeyDelete();
void Model3Edit_Object_KeyCopy();
void Model3Edit_Object_KeyCut();
void Model3Edit_Object_KeyPaste();
void Model3Edit_Object_Play();
void Model3Edit_Object_Stop();
void Model3Edit_Object_PlayToggle();
// The frame under x of the keyframe window's strip (wrapped into the motion).
void Model3Edit_Object_FrameFromStrip(int x);
// Items: a ZQP file added as the new last item, or put in place of the current one; the current one deleted.
void Model3Edit_Object_ItemAdd(const char* file);
void Model3Edit_Object_ItemReplace(const char* file);
void Model3Edit_Object_ItemDelete();
// Gives the current item the parent chosen in the combo box, refusing item 1, itself and loops.
void Model3Edit_Object_ParentSet();
void Model3Edit_Object_ListsRefresh();
void Model3Edit_Object_ItemListFill();
void Model3Edit_Object_ParentComboFill();
void Model3Edit_Object_TreeFill();
int Model3Edit_Object_PrevKeyFrame(int frame);
int Model3Edit_Object_NextKeyFrame(int frame);
// The wheel: the object's frame to the next key of the current item's row (towards the user) or the
// previous one, the object updated and its lists refreshed.
void Model3Edit_Object_WheelStep(bool back);
// The file menu's by-name ZQO load (also the refresh after a cancelled choice).
void FileMenu_LoadZQOName(const char* name);
WinLong Obj3DDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
WinLong ObjKeyDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
WinLong ObjListDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
