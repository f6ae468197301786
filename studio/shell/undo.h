// The 3D model editor's undo history: per model slot up to ten whole-model snapshots (each a model of the
// library's table) with a label, stepped back and forth by the U and I keys, the buttons of `UNDO_DLG` and
// a click into its list. Leans on the model table and the editor's slots (model3_slots.h).
#pragma once
#include "platform/win/win.h"

// ---- types ----
inline constexpr int kUndoSteps = 10;

struct UNDO_ENTRY {
    int snapshot;        // Model3 id of the copy, -1 empty
    char label[256];
    int editMode;
};

struct UNDO_HISTORY {
    UNDO_ENTRY entries[kUndoSteps];
    int current;         // the entry that matches the live model
    int last;            // the newest entry
};

inline constexpr int kUndoList = 1373;
inline constexpr int kUndoButtonUndo = 1318;
inline constexpr int kUndoButtonRedo = 1319;

// ---- state ----
extern UNDO_HISTORY UndoHistories[kUndoSteps];
extern char UndoLabel[256];
// The list box of the open `UNDO_DLG`, null while none is open.
extern WinHandle UndoListBox;

// ---- public functions ----
// Every entry empty, current and last -1 (start-up, and tests).
void UndoHistory_Init();
// Releases every snapshot and empties the histories (tests and the teardown).
void UndoHistory_Free();
// Records the current slot's live model as a new step labelled `UndoLabel` (3D model mode only).
void Undo_Push();
// Step back or forward in the history of `slot` and restore (3D model mode only).
void Undo_Undo(int slot);
void Undo_Redo(int slot);
// Copies the current entry's snapshot of `slot`'s history into the slot's live model.
void Undo_Restore(int slot);
// Records a step labelled `label` when the slot's live model differs from its current entry, so that a
// restore never loses changes that recorded no step of their own. True when a step was recorded.
bool Undo_PushWhenChanged(int slot, const char* label);
// Fills the list box with the current slot's labels and selects the current entry.
void Undo_FillList();
// Steps the current slot's history, one entry at a time, until `index` is current (a list click).
void Undo_StepTo(int index);
WinLong UndoDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
