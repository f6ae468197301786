// The 3D model editor's model slots. Leans on the model table, the character objects, the undo history
// and the shell's current pointers and selection.
#include "studio/model_edit/model3_slots.h"

#include <cstdio>

#include "lib/core/library.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"
#include "studio/shell/undo.h"
#include "studio/shell/views.h"

// ---- state ----
MODEL3_EDITOR Model3Editor;
Model3* Model3Edit_Model = nullptr;
CHARA_OBJECT* SlotChara = nullptr;
int ModelEdit_CurrentGroup = 0, ModelEdit_CurrentTexture = 0;

// ---- internal helpers ----
namespace {

int SlotEntry(const std::vector<int>& ids, int slot) {
    // An unknown slot gives -1 instead of reading outside the list.
    return (slot >= 0 && slot < (int)ids.size()) ? ids[(size_t)slot] : -1;
}

}  // namespace

// ---- public functions ----
int Model3Edit_SlotModelId(int slot) { return SlotEntry(Model3Editor.slotModelIds, slot); }
int Model3Edit_SlotCharaId(int slot) { return SlotEntry(Model3Editor.slotCharaIds, slot); }

void Model3Edit_CreateModelSlot() {
    // The id lists and the count grow together, so a slot number indexes both lists.
    if (Model3Editor.modelSlotCount >= kModelSlots) return;
    Model3Editor.slotCharaIds.push_back(Chara_Create());
    Model3FullArrays = 1;
    int id = Model3_Create();
    Model3Editor.slotModelIds.push_back(id);
    if (Model3* m = Model3_Get(id)) m->loaded = 1;
    Model3Editor.modelSlotCount++;
    // The count is raised first because Model3Edit_CurrentUpdate gives a null SlotChara for a slot
    // at or past it.
    Studio_CurrentUpdate();
    if (SlotChara) SlotChara->model = Model3Edit_SlotModelId(CurrentModelSlot);
}

void Edit3D_SelectModelSlot(int n) {
    if (n < 0 || n >= kModelSlots) return;
    // Hides the old slot's character while SlotChara still points to it.
    if (SlotChara) Chara_VisibleSet(SlotChara, 0);
    // Creates every slot up to `n`: with 1 slot and n = 3, slots 1, 2 and 3 are made. Each becomes
    // current in turn, as the creation links character and model through CurrentModelSlot, and
    // gets a first undo step.
    while (Model3Editor.modelSlotCount <= n) {
        CurrentModelSlot = Model3Editor.modelSlotCount;
        if (UndoHistories[CurrentModelSlot].last < 0) {
            Model3Edit_CreateModelSlot();
            snprintf(UndoLabel, sizeof UndoLabel, "%s", "記録開始");
            Undo_Push();
        } else {
            // A slot that already has history is not created here, so the count would not grow and
            // the loop would not end without this.
            break;
        }
    }
    CurrentModelSlot = n;
    Studio_CurrentUpdate();
    ModelEdit_CurrentGroup = 0;
    ModelEdit_CurrentTexture = 0;
    // The picks and the selection are indices into the previous slot's model and mean nothing in
    // the new one.
    PickedPolygon = -1;
    PickedVertex = -1;
    Select_All(0);
    // Changes made since the slot's last step are recorded instead of being replaced by that step.
    if (!Undo_PushWhenChanged(n, "変更")) Undo_Restore(n);
    if (SlotChara) Chara_VisibleSet(SlotChara, 1);
    Win_FocusSet(Win_MainWindow());
    Studio_RefreshAfterChange();
}

void Model3Edit_CurrentUpdate() {
    int slot = CurrentModelSlot;
    SlotChara = slot < Model3Editor.modelSlotCount ? Chara_Get(Studio_CurrentObjectIndex()) : nullptr;
    Model3Edit_Model = Model3_Get(Studio_CurrentModelIndex());
}

void Model3Edit_SlotsReset() {
    // Forgets the slots and the pointers into them; the models and characters themselves are not
    // released here.
    Model3Editor.modelSlotCount = 0;
    Model3Editor.slotCharaIds.clear();
    Model3Editor.slotModelIds.clear();
    Model3Edit_Model = nullptr;
    SlotChara = nullptr;
}
