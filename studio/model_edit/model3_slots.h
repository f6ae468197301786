// The 3D model editor's model slots: up to ten models held at once, each with the character object that
// shows it, its own Model3 record and its own undo history; the current slot is the one shown and edited.
// Leans on the model table, the character objects and the undo history.
#pragma once
#include <vector>

#include "lib/model/model3.h"
#include "lib/scene/chara.h"

// ---- types ----
inline constexpr int kModelSlots = 10;

struct MODEL3_EDITOR {
    int modelSlotCount;
    std::vector<int> slotCharaIds;
    std::vector<int> slotModelIds;
};

// ---- state ----
extern MODEL3_EDITOR Model3Editor;
// The current slot's model and character object (refreshed by Studio_CurrentUpdate), null when none.
extern Model3* Model3Edit_Model;
extern CHARA_OBJECT* SlotChara;
// The editor's current group and texture of the current model (the selected bone is the library's).
extern int ModelEdit_CurrentGroup, ModelEdit_CurrentTexture;

// ---- public functions ----
// Appends one slot: a character object and a full-size model marked loaded.
void Model3Edit_CreateModelSlot();
// Makes slot n (0..9) current, creating the slots up to it, restoring the slot's last recorded state.
void Edit3D_SelectModelSlot(int n);
// The model id and character object id of a slot, -1 when it does not exist.
int Model3Edit_SlotModelId(int slot);
int Model3Edit_SlotCharaId(int slot);
// Points the current slot's character object and the pointers at the slot's model.
void Model3Edit_CurrentUpdate();
// Forgets the slots (their models and objects are the library's to free), for tests.
void Model3Edit_SlotsReset();
