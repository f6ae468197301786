// The 3D model editor's undo history: whole-model snapshots held as models of the library's table.
// Leans on the model table and its textures, the model slots, the views' selection buffer and the
// shell's refresh after a change.
#include "studio/shell/undo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/model/model_texture.h"
#include "lib/model/zqp_file.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/shell/file_menu.h"
#include "studio/shell/modes.h"
#include "studio/shell/views.h"

// ---- state ----
UNDO_HISTORY UndoHistories[kUndoSteps];
char UndoLabel[256];
WinHandle UndoListBox = nullptr;

// ---- internal helpers ----
namespace {

// kUndoSteps sizes both the array of histories and the entries inside each, so slots 0 to 9 have a
// history and other slots give null.
UNDO_HISTORY* History(int slot) { return (slot >= 0 && slot < kUndoSteps) ? &UndoHistories[slot] : nullptr; }

// Setting the id to -1 afterwards lets the same entry be released again without touching a model
// that has since taken over the id.
void SnapshotRelease(UNDO_ENTRY* e) {
    if (e->snapshot >= 0 && Model3_Get(e->snapshot)) Model3_Release(e->snapshot);
    e->snapshot = -1;
}

// Both models' saved bytes: what a user would get back from either.
bool ModelsEqual(Model3* a, Model3* b) {
    uint8_t *da = nullptr, *db = nullptr;
    size_t na = 0, nb = 0;
    // A failed save makes the models count as different, so Undo_PushWhenChanged records a step
    // rather than skipping one. Both pointers start null because the second save does not run when
    // the first fails, and free accepts null.
    bool ok = ZQP_SaveMemory(a, &da, &na) && ZQP_SaveMemory(b, &db, &nb);
    bool equal = ok && na == nb && memcmp(da, db, na) == 0;
    free(da);
    free(db);
    return equal;
}

// Rebuilds the vertex selection from the polygon flags: each corner of a flagged polygon is
// selected. A vertex that was selected without a flagged polygon around it ends up unselected.
void SelectionFromPolygons(const Model3* m) {
    int capacity = Select_VertexCapacity();
    if (!VertexSelection || capacity <= 0) return;
    memset(VertexSelection, 0, sizeof(int) * (size_t)capacity);
    for (int p = 0; p < m->polygonCount && p < (int)m->polygons.size(); p++) {
        const MODEL3_POLYGON& poly = m->polygons[p];
        if (!poly.flag) continue;
        for (int c = 0; c < poly.cornerCount && c < 4; c++) {
            int v = poly.corners[c].vertex;
            if (v >= 0 && v < capacity) VertexSelection[v] = 1;
        }
    }
}

}  // namespace

// ---- public functions ----
void UndoHistory_Init() {
    for (UNDO_HISTORY& h : UndoHistories) {
        for (UNDO_ENTRY& e : h.entries) {
            e.snapshot = -1;
            e.label[0] = 0;
            e.editMode = 0;
        }
        h.current = h.last = -1;
    }
    UndoLabel[0] = 0;
}

void UndoHistory_Free() {
    // The release has to come before UndoHistory_Init, which overwrites the ids with -1 and would
    // leave the snapshots in the model table.
    for (UNDO_HISTORY& h : UndoHistories)
        for (UNDO_ENTRY& e : h.entries) SnapshotRelease(&e);
    UndoHistory_Init();
}

void Undo_Push() {
    if (ZQ.EditMode != 12) return;
    UNDO_HISTORY* h = History(CurrentModelSlot);
    int live = Model3Edit_SlotModelId(CurrentModelSlot);
    if (!h) return;
    h->current++;
    // A full history drops its oldest step. With current at 9 the increment gives 10, entry 0 is
    // released, entries 1 to 9 move down to 0 to 8, and the new step goes into entry 9.
    if (h->current >= kUndoSteps) {
        SnapshotRelease(&h->entries[0]);
        memmove(&h->entries[0], &h->entries[1], sizeof(UNDO_ENTRY) * (kUndoSteps - 1));
        // Entry 8 owns the id the move left in entry 9 now.
        h->entries[kUndoSteps - 1].snapshot = -1;
        h->current = kUndoSteps - 1;
    } else {
        SnapshotRelease(&h->entries[h->current]);
    }
    // A new step cuts off the redo steps. With current 3 and last 6, a push writes entry 4 and
    // sets last to 4, so 5 and 6 can't be reached; their snapshots stay held until a later push
    // reuses the entry or the histories are freed.
    h->last = h->current;
    UNDO_ENTRY& e = h->entries[h->current];
    int copy = Model3_Create();
    if (copy >= 0 && Model3_Copy(live, copy, true)) {
        Model3_Get(copy)->loaded = 1;
        e.snapshot = copy;
    } else {
        if (copy >= 0) Model3_Release(copy);
        e.snapshot = -1;
        ZQ.LogPrint("Undo: the step \"%s\" could not be recorded (no free model id)", UndoLabel);
    }
    snprintf(e.label, sizeof e.label, "%s", UndoLabel);
    e.editMode = ZQ.EditMode;

    for (int i = 0; i < Chara_Count(); i++)
        if (CHARA_OBJECT* c = Chara_Get(i)) Chara_VisibleSet(c, 0);
    if (CHARA_OBJECT* c = Chara_Get(Model3Edit_SlotCharaId(CurrentModelSlot))) Chara_VisibleSet(c, 1);
    Undo_FillList();
    ZQ.LogPrint("Memory %3.3f", FreeMemoryGet() / 1024.0 / 1024.0);
    if (Model3* m = Model3_Get(live)) m->rebuild = 1;
    Studio.pendingUndo = 0;
}

void Undo_Undo(int slot) {
    UNDO_HISTORY* h = History(slot);
    if (ZQ.EditMode != 12 || !h) return;
    // May go to -1 here; Undo_Restore brings it back into range, so the two have to stay together.
    h->current--;
    Undo_Restore(slot);
    Studio_RefreshAfterChange();
}

void Undo_Redo(int slot) {
    UNDO_HISTORY* h = History(slot);
    if (ZQ.EditMode != 12 || !h) return;
    h->current++;
    if (h->current > kUndoSteps - 1) h->current = kUndoSteps - 1;
    Undo_Restore(slot);
    Studio_RefreshAfterChange();
}

void Undo_Restore(int slot) {
    UNDO_HISTORY* h = History(slot);
    if (ZQ.EditMode != 12 || !h) return;
    // Undo at the oldest entry ends here: current returns to 0 and the live model is not copied
    // over.
    if (h->current < 0) {
        // A slot that never recorded a step has nothing to go back to.
        h->current = h->last < 0 ? -1 : 0;
        return;
    }
    // Redo past the newest entry: the step is taken back and the model stays as it is.
    if (h->current > h->last) {
        h->current--;
        return;
    }
    int live = Model3Edit_SlotModelId(slot);
    int snapshot = h->entries[h->current].snapshot;
    Model3* m = Model3_Get(live);
    if (!m || !Model3_Get(snapshot)) return;
    Model3_Copy(snapshot, live, false);
    Studio_CurrentUpdate();
    // The textures are loaded again after the copy, each path being put together from its folder
    // and file names. The pixels are read once all of them are loaded.
    for (int t = 0; t < (int)m->textures.size() && t < m->textureCount; t++) {
        MODEL3_TEXTURE& tex = m->textures[t];
        if (tex.used != 1) continue;
        snprintf(tex.path, sizeof tex.path, "%s\\%s", tex.folder, tex.file);
        char full[1024];
        snprintf(full, sizeof full, "%s\\%s", m->folder, tex.path);
        Model3_TextureLoad(live, t, full);
    }
    Model3_TexturePixelsRead(live);
    SelectionFromPolygons(m);
    m->rebuild = 1;
    Undo_FillList();
    Studio_RefreshAfterChange();
}

bool Undo_PushWhenChanged(int slot, const char* label) {
    UNDO_HISTORY* h = History(slot);
    // The slot must be the current one, because Undo_Push records CurrentModelSlot whatever slot
    // was asked about.
    if (ZQ.EditMode != 12 || !h || slot != CurrentModelSlot) return false;
    Model3* live = Model3_Get(Model3Edit_SlotModelId(slot));
    if (!live) return false;
    if (h->current >= 0 && h->current <= h->last) {
        Model3* snap = Model3_Get(h->entries[h->current].snapshot);
        if (snap && ModelsEqual(live, snap)) return false;
    }
    snprintf(UndoLabel, sizeof UndoLabel, "%s", label);
    Undo_Push();
    return true;
}

void Undo_FillList() {
    if (!UndoListBox || !Win_WindowExists(UndoListBox)) return;
    Win_MessageSend(UndoListBox, LB_RESETCONTENT, 0, 0);
    Model3* m = Model3_Get(Model3Edit_SlotModelId(CurrentModelSlot));
    UNDO_HISTORY* h = History(CurrentModelSlot);
    if (!m || !h) return;
    // List rows are added in entry order, so a row's index is also the entry's index, which
    // Undo_StepTo relies on.
    for (int i = 0; i <= h->last && i < kUndoSteps; i++)
        Win_MessageSend(UndoListBox, LB_ADDSTRING, 0, (WinLong)h->entries[i].label);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so marking the current entry does not start another
    // step.
    Win_MessageSend(UndoListBox, LB_SETCURSEL, (WinParam)h->current, 0);
    if (m->renderKind == 8) Model3_RenderKindSet(m, 8);
}

void Undo_StepTo(int index) {
    UNDO_HISTORY* h = History(CurrentModelSlot);
    if (!h || index < 0 || index > h->last) return;
    // One step at a time, as the buttons would; at most the history's length, whatever the entries say.
    for (int guard = 0; guard < kUndoSteps && h->current != index; guard++) {
        int before = h->current;
        if (h->current > index) Undo_Undo(CurrentModelSlot);
        else Undo_Redo(CurrentModelSlot);
        // Undo_Undo and Undo_Redo leave current where it was when they cannot move, and repeating
        // them would change nothing.
        if (h->current == before) break;
    }
    Studio_RefreshAfterChange();
}

WinLong UndoDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong) {
    TOOL_WINDOW* record = &Studio.modeTools[ZQ.EditSubMode][0];
    bool fill = ToolWindow_Message(record, dialog, message);
    Studio_CurrentUpdate();
    if (fill) Undo_FillList();
    if (message != WM_COMMAND) return 0;
    int id = Win_LowWord(wParam), code = Win_HighWord(wParam);
    if (id == kUndoList && code == LBN_SELCHANGE) {
        // Without a selection the list box answers -1, which Undo_StepTo turns away.
        int index = (int)Win_MessageSend(UndoListBox, LB_GETCURSEL, 0, 0);
        Undo_StepTo(index);
        record->refresh = 1;
        return 1;
    }
    if (id == kUndoButtonUndo) Undo_Undo(CurrentModelSlot);
    else if (id == kUndoButtonRedo) Undo_Redo(CurrentModelSlot);
    return 1;
}
