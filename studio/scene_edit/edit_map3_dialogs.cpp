// The 3D map editor's dialogs: the map dialog (sub-mode choice, background and collision models,
// collision switch) and the six sub-mode dialogs with their lists, buttons and refreshes. Every command
// goes through EditMap3_DialogCommand, which tests can call as the clicks do. Leans on edit_map3.h.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/scene/chara.h"
#include "platform/text/text.h"
#include "platform/win/dialog.h"
#include "studio/resources/resources.h"
#include "studio/scene_edit/edit_effect.h"
#include "studio/scene_edit/edit_map3.h"
#include "studio/shell/file_menu.h"
#include "studio/shell/modes.h"

// ---- internal helpers ----
namespace {

// One row for each sub-mode dialog: its tool window slot, its resource name, its size, and how far
// its left edge lies from the right edge of the screen. EditMap3_SubModeOpen and
// EditMap3_SubModeClose both walk this table, so a dialog without a row is neither opened nor
// closed by them.
struct SUB_DIALOG { int window; const char* name; int width, height, xFromRight; };
// The base and placement dialogs are shown together, so their offsets must fit. On a screen 1280
// wide the base dialog starts at 1280 - 185 = 1095, and the placement dialog at 1280 - 343 = 937,
// ending at 937 + 158 = 1095. A height of 800 is an upper limit that is cut to the screen on
// opening.
const SUB_DIALOG kSubDialogs[] = {
    {MAP3_WIN_RANGE, "MAP3_MAX_DLG", 182, 156, 182},     {MAP3_WIN_BOX, "MAP3_BOX_DLG", 150, 316, 150},
    {MAP3_WIN_CIRCLE, "MAP3_CIRCLE_DLG", 140, 276, 140}, {MAP3_WIN_BASE, "MAP3_MODEL3_BASE_DLG", 185, 800, 185},
    {MAP3_WIN_PLACE, "MAP3_MODEL3_PLACE_DLG", 158, 800, 343}, {MAP3_WIN_EFFECT, "MAP3_EFFECT_DLG", 150, 800, 150},
    {MAP3_WIN_EVENT, "MAP3_EVENT_DLG", 150, 800, 150},
};
// Indexed by the MAP3_SUB_ values, so the order must follow that enum. The ids skip 1323, which is
// why they are listed instead of being counted up from 1321.
const int kSubModeBoxes[] = {1321, 1322, 1324, 1325, 1326, 1327};

// Tests the selections in EditMap3, where -1 means that nothing is selected. An index left over
// from a longer list fails the test as well.
template <class T>
bool InRange(const std::vector<T>& list, int i) { return i >= 0 && (size_t)i < list.size(); }

// Gives null for a dialog that is not open. ListFill and ListSelection accept that null, so
// commands and refreshes can run while a dialog is closed.
WinHandle Window(int which) {
    WinHandle w = EditMap3_Window(which).window;
    return Win_WindowExists(w) ? w : nullptr;
}

// The attribute makes the compiler check the arguments against the format: the format is parameter
// 3 and its values start at parameter 4.
void Text(WinHandle d, int id, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Sets a control's text from a printf format. The result is cut to 399 bytes plus the terminator.
void Text(WinHandle d, int id, const char* format, ...) {
    char text[400];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Dlg_ItemTextSet(d, id, text);
}

// Rebuilds the list from nothing. Rows go in with the order of the vector, because the commands
// use the list position as the vector index. The reset drops the selection, so it is set again at
// the end; a selected value of -1 leaves no row marked.
void ListFill(WinHandle d, int id, const std::vector<std::string>& rows, int selected) {
    if (!d) return;
    Dlg_ItemSend(d, id, LB_RESETCONTENT, 0, 0);
    for (const std::string& r : rows) Dlg_ItemSend(d, id, LB_ADDSTRING, 0, (WinLong)(intptr_t)r.c_str());
    Dlg_ItemSend(d, id, LB_SETCURSEL, (WinParam)selected, 0);
}

// Puts the row's index before its text, so row 3 holding "abc" becomes " 3 : abc". Text beyond the
// buffer is cut in the list only; the stored row is not touched.
std::vector<std::string> RowTexts(const std::vector<MAP3_ROW>& rows) {
    std::vector<std::string> out;
    char t[300];
    for (size_t i = 0; i < rows.size(); ++i) {
        std::snprintf(t, sizeof t, "%2d : %s", (int)i, rows[i].text);
        out.push_back(t);
    }
    return out;
}

// Row commands shared by bases, placements and events: add, copy, delete (keeps one). Copy and delete
// need a selected row, and so does add but for events, whose rows may all be gone (a file's may be).
void RowCommand(std::vector<MAP3_ROW>* rows, int* row, int what, bool addNeedsRow = true) {
    // The values of what are 0 for add, 1 for copy and anything else for delete. Callers get them
    // by subtracting the first button's id from the control's.
    bool selected = InRange(*rows, *row);
    if (what == 0 && (selected || !addNeedsRow)) {
        rows->push_back(MAP3_ROW{});
        *row = (int)rows->size() - 1;
    } else if (!selected) {
        // Also reached by an add that needs a selected row and has none.
        return;
    } else if (what == 1) {
        // Copying an element of the vector into the same vector is allowed: push_back keeps the
        // value intact even when the storage has to grow.
        rows->push_back((*rows)[(size_t)*row]);
        *row = (int)rows->size() - 1;
    } else if (rows->size() >= 2) {
        // The size test above keeps the last row. The selection then moves to the previous row, or
        // stays at 0: deleting row 2 selects row 1, and deleting row 0 selects the row that moved
        // up into its place.
        rows->erase(rows->begin() + *row);
        *row = *row > 0 ? *row - 1 : 0;
    }
}

// Takes the edit field's text into the given row, limited to kMap3TextMax. Without a valid row
// nothing is written, so the store buttons can be pressed with no row selected.
void RowStore(WinHandle d, int id, std::vector<MAP3_ROW>* rows, int row) {
    if (!InRange(*rows, row)) return;
    char text[kMap3TextMax * 3];
    Dlg_ItemTextGet(d, id, text, sizeof text);
    Text_CopyUtf8((*rows)[(size_t)row].text, kMap3TextMax, text);
}

// A copy of the selected wall in the first free slot, selected; nothing when every slot is used.
template <class W>
void WallCopy(W* walls, int32_t* count, int* selection) {
    // The selection is used as an index straight away, so the caller must have checked that it
    // lies between 0 and kMap3WallMax - 1.
    if (!walls[*selection].used) return;
    for (int i = 0; i < kMap3WallMax; ++i)
        if (!walls[i].used) {
            // The whole wall is copied, including its used flag, which is already set in the
            // source. That is what marks the new slot as taken.
            walls[i] = walls[*selection];
            *selection = i;
            // The count is kept apart from the slots and has to change together with the used
            // flags.
            ++*count;
            return;
        }
}

// A closed dialog and a list without a selection both give -1, the value that InRange rejects.
int ListSelection(WinHandle d, int id) { return d ? (int)Dlg_ItemSend(d, id, LB_GETCURSEL, 0, 0) : -1; }

// Runs the base dialog's commands on the map that EditMap3_DialogCommand has looked up. Cases that
// break go on to the view refresh at the end, while an unknown control returns without one.
void BaseCommand(MAP3_DATA* m, WinHandle d, int control, int code) {
    switch (control) {
        case 1373:
            if (code == LBN_SELCHANGE) {
                EditMap3.base = ListSelection(d, 1373);
                // The row index belonged to the rows of the base selected before, so it starts
                // over with the new base.
                EditMap3.baseRow = 0;
            }
            break;
        case 1015:
            if (code == LBN_SELCHANGE) EditMap3.baseRow = ListSelection(d, 1015);
            break;
        case 179: {
            const char* name = ZQ.FileOpenDialog(Win_MainWindow(), "*", "読み込む3Dモデルを選択して下さい", "");
            if (name && name[0]) EditMap3_BaseAdd(std::string(name).c_str());
            EditMap3_RefreshViews();
            EditMap3_Place();
            break;
        }
        case 178: EditMap3_Place(); break;
        case 180: {
            if (!InRange(m->bases, EditMap3.base)) break;
            int user = -1;
            // A base in use must stay, since placements refer to it by index. The loop runs to the
            // end, so the message names the last user: with placements 1 and 4 on this base it
            // shows No.4.
            for (size_t i = 0; i < m->places.size(); ++i)
                if (m->places[i].base == EditMap3.base) user = (int)i;
            if (user >= 0) {
                char text[200];
                std::snprintf(text, sizeof text, "配置されているので削除できません。\nNo.%d", user);
                ZQ.MessageShow(text);
                break;
            }
            // Erasing a base moves the later ones down by one, so placements that point past it
            // must follow. After base 2 is deleted, a placement on base 5 has to say 4. None can
            // point at the deleted base itself, as the check above has ruled that out.
            for (MAP3_PLACE& p : m->places)
                if (p.base > EditMap3.base) --p.base;
            // The model is released while the base still holds its handle, before the erase
            // removes it.
            Model3_Release(m->bases[(size_t)EditMap3.base].model);
            m->bases.erase(m->bases.begin() + EditMap3.base);
            m->baseCount = (int)m->bases.size();
            --EditMap3.base;   // the previous base; none after the first went
            break;
        }
        case 181: {
            if (!InRange(m->bases, EditMap3.base)) break;
            // Replaces a base in its own slot, so that the placements' indices stay valid. The
            // slot is remembered here because a successful add selects the new base at the end of
            // the list.
            int target = EditMap3.base;
            const char* name = ZQ.FileOpenDialog(Win_MainWindow(), "*", "読み込む3Dモデルを選択して下さい", "");
            // If the dialog is cancelled or the add fails, the old base and its model remain as
            // they were.
            if (!name || !name[0] || !EditMap3_BaseAdd(std::string(name).c_str())) break;
            // The map is looked up again after the file dialog and the add, instead of going on
            // with the pointer passed in.
            m = EditMap3_Map();
            MAP3_BASE fresh = m->bases.back();
            m->bases.pop_back();
            Model3_Release(m->bases[(size_t)target].model);
            // The whole base is overwritten, so its rows, collision kind, angle and size become
            // those of the newly added one.
            m->bases[(size_t)target] = fresh;
            m->baseCount = (int)m->bases.size();
            // Characters keep a model handle of their own. Those placed from this base must get
            // the new one, or they would go on holding the handle just released.
            for (MAP3_PLACE& p : m->places)
                if (p.base == target)
                    if (CHARA_OBJECT* c = Chara_Get(p.chara)) c->model = fresh.model;
            EditMap3.base = target;
            break;
        }
        case 1365:
            if (code == CBN_SELCHANGE && InRange(m->bases, EditMap3.base)) {
                // The combo box position is stored directly as the collision kind. The range test
                // drops the -1 that comes back when nothing is chosen.
                int k = (int)Dlg_ItemSend(d, 1365, CB_GETCURSEL, 0, 0);
                if (k >= 0 && k <= 2) m->bases[(size_t)EditMap3.base].collisionKind = k;
            }
            break;
        case 182:
            if (InRange(m->bases, EditMap3.base)) {
                MAP3_BASE& b = m->bases[(size_t)EditMap3.base];
                Dlg_ItemFloatGet(d, 1012, &b.angle.x);
                // One field sets the size on three axes. The axes are changed only when a number
                // could be read; otherwise they keep their values, even if they differ from each
                // other.
                float size = b.size.x;
                if (Dlg_ItemFloatGet(d, 1013, &size)) b.size = {size, size, size};
                RowStore(d, 239, &b.rows, EditMap3.baseRow);
            }
            break;
        case 234: case 235: case 236:
            if (InRange(m->bases, EditMap3.base))
                RowCommand(&m->bases[(size_t)EditMap3.base].rows, &EditMap3.baseRow, control - 234);
            break;
        default: return;
    }
    EditMap3_RefreshViews();
}

// Runs the placement dialog's commands. The flag have describes the selection on entry, so the
// case that changes the selection has to test the new index again.
void PlaceCommand(MAP3_DATA* m, WinHandle d, int control, int code) {
    bool have = InRange(m->places, EditMap3.place);
    switch (control) {
        case 1373:
            if (code == LBN_SELCHANGE) {
                EditMap3.place = ListSelection(d, 1373);
                EditMap3.placeRow = 0;
                // Selecting a placement also selects its base, so the base dialog shows what the
                // placement is made from. With no valid placement the base selection is cleared
                // too.
                EditMap3.base = InRange(m->places, EditMap3.place) ? m->places[(size_t)EditMap3.place].base : -1;
            }
            break;
        case 228:
            if (code == LBN_SELCHANGE) EditMap3.placeRow = ListSelection(d, 228);
            break;
        case 181:
            // Moves the placement to the base selected in the base dialog. The index in the
            // placement and the model handle in its character are separate, so both have to
            // change.
            if (have && InRange(m->bases, EditMap3.base)) {
                MAP3_PLACE& p = m->places[(size_t)EditMap3.place];
                p.base = EditMap3.base;
                if (CHARA_OBJECT* c = Chara_Get(p.chara)) c->model = m->bases[(size_t)p.base].model;
            }
            break;
        case 182:
            if (have) {
                // Worked on as a copy by value, because a reference into places could dangle once
                // push_back grows the vector.
                MAP3_PLACE p = m->places[(size_t)EditMap3.place];
                // The character's current position, angles and scale take precedence over the
                // values stored in the placement, which serve only when the character is gone.
                if (CHARA_OBJECT* from = Chara_Get(p.chara)) {
                    p.position = from->position;
                    p.rotation = from->angles;
                    p.scale = from->scale;
                }
                // The copy needs a character of its own; with the copied handle, both placements
                // would move the same one.
                p.chara = Chara_Create();
                if (CHARA_OBJECT* c = Chara_Get(p.chara)) {
                    c->model = InRange(m->bases, p.base) ? m->bases[(size_t)p.base].model : -1;
                    Chara_PositionSet(c, p.position);
                }
                m->places.push_back(p);
                m->placeCount = (int)m->places.size();
                EditMap3.place = m->placeCount - 1;
            }
            break;
        case 183:
            if (have) {
                if (CHARA_OBJECT* c = Chara_Get(m->places[(size_t)EditMap3.place].chara)) Chara_VisibleSet(c, 0);
                m->places.erase(m->places.begin() + EditMap3.place);
                m->placeCount = (int)m->places.size();
                // Selects the placement before the deleted one: after 3 goes, 2 is selected.
                // Deleting the first leaves -1, so nothing is selected even if others remain.
                --EditMap3.place;
            }
            break;
        // The three ids follow the mode numbers: 189 gives 0 for move, 190 gives 1 for rotate and
        // 191 gives 2 for scale.
        case 189: case 190: case 191: EditMap3.placeMode = control - 189; break;
        case 192:
            if (have) m->places[(size_t)EditMap3.place].visible ^= 1;
            break;
        case 225: case 226: case 227:
            if (have) RowCommand(&m->places[(size_t)EditMap3.place].rows, &EditMap3.placeRow, control - 225);
            break;
        case 230:
            if (have) RowStore(d, 229, &m->places[(size_t)EditMap3.place].rows, EditMap3.placeRow);
            break;
        default: return;
    }
    EditMap3_RefreshViews();
}

// Runs the event dialog's commands, built like the placement ones but without characters to keep
// in step. A new or copied event goes to the end and becomes the selected one.
void EventCommand(MAP3_DATA* m, WinHandle d, int control, int code) {
    bool have = InRange(m->events, EditMap3.event);
    switch (control) {
        case 205:
            if (code == LBN_SELCHANGE) {
                EditMap3.event = ListSelection(d, 205);
                EditMap3.eventRow = 0;
            }
            break;
        case 210:
            if (code == LBN_SELCHANGE) EditMap3.eventRow = ListSelection(d, 210);
            break;
        case 206: {
            MAP3_EVENT e;
            Map3_EventInit(&e);
            m->events.push_back(e);
            m->eventCount = (int)m->events.size();
            EditMap3.event = m->eventCount - 1;
            EditMap3.eventRow = 0;
            break;
        }
        case 203:
            if (have) {
                m->events.push_back(m->events[(size_t)EditMap3.event]);
                m->eventCount = (int)m->events.size();
                EditMap3.event = m->eventCount - 1;
            }
            break;
        case 204:
            if (have) {
                m->events.erase(m->events.begin() + EditMap3.event);
                m->eventCount = (int)m->events.size();
                --EditMap3.event;
            }
            break;
        case 200:
            if (have) m->events[(size_t)EditMap3.event].enabled ^= 1;
            break;
        case 201: EditMap3.eventMode = 0; break;
        // Events can be moved or scaled but not rotated, so the second button gives mode 2 and
        // mode 1 is not offered.
        case 202: EditMap3.eventMode = 2; break;
        // These ids are not in the order add, copy, delete, so they are translated one by one. The
        // final false lets an add work on an event that has no rows left.
        case 211: case 208: case 209:
            if (have) RowCommand(&m->events[(size_t)EditMap3.event].rows, &EditMap3.eventRow,
                                 control == 211 ? 0 : control == 208 ? 1 : 2, false);
            break;
        case 212:
            if (have) {
                MAP3_EVENT& e = m->events[(size_t)EditMap3.event];
                char text[kMap3TextMax * 3];
                Dlg_ItemTextGet(d, 1014, text, sizeof text);
                Text_CopyUtf8(e.name, kMap3TextMax, text);
                RowStore(d, 1013, &e.rows, EditMap3.eventRow);
            }
            break;
        default: return;
    }
    EditMap3_RefreshViews();
}

// The order of the bounds here must match the reading in the MAP3_WIN_RANGE command, or a store
// would put values into the wrong bounds. Values are shown as whole numbers: 12.6 appears as 13.
void RangeRefresh(WinHandle d, const MAP3_DATA* m) {
    const int ids[5] = {1335, 1336, 1337, 1338, 1339};
    const float values[5] = {m->bounds[0], m->bounds[3], m->bounds[5], m->bounds[2], m->bounds[1]};
    for (int i = 0; i < 5; ++i) Text(d, ids[i], "%2.0f", values[i]);
}

// Serves both kinds of wall, since the two dialogs share the ids of their text fields. A selected
// slot that is no longer used is shown as no selection.
void BoxRefresh(WinHandle d, const MAP3_DATA* m, bool circle) {
    int sel = circle ? EditMap3.circle : EditMap3.box;
    int count = circle ? m->circleCount : m->boxCount;
    bool have = sel >= 0 && sel < kMap3WallMax && (circle ? m->circleWalls[sel].used : m->boxWalls[sel].used);
    if (!have) {
        Text(d, 1020, "No : ? / ? / %d", kMap3WallMax);
        Text(d, 1021, "Ｘ : ?");
        Text(d, 1022, "Ｚ : ?");
        if (!circle) Text(d, 1028, "角度 : ?");
        Text(d, 1029, "サイズ : ?");
    } else {
        // The slot is shown counting from 1, followed by the walls in use and the limit: slot 2 of
        // 5 walls starts with "No : 3 / 5".
        Text(d, 1020, "No : %d / %d / %d", sel + 1, count, kMap3WallMax);
        float x = circle ? m->circleWalls[sel].x : m->boxWalls[sel].x;
        float z = circle ? m->circleWalls[sel].z : m->boxWalls[sel].z;
        Text(d, 1021, "Ｘ : %2.2f", x);
        Text(d, 1022, "Ｚ : %2.2f", z);
        if (!circle) Text(d, 1028, "角度 : %2.2f", m->boxWalls[sel].angle);
        Text(d, 1029, "サイズ : %2.2f", circle ? m->circleWalls[sel].size : m->boxWalls[sel].size);
    }
    int mode = circle ? EditMap3.circleMode : EditMap3.boxMode;
    // The position in this array is the mode number. Circles have no rotate mode, so their middle
    // entry is -1 and the loop skips it.
    const int boxes[3] = {circle ? 1330 : 1023, circle ? -1 : 1024, circle ? 1331 : 1025};
    for (int i = 0; i < 3; ++i)
        if (boxes[i] > 0) Dlg_ItemCheckSet(d, boxes[i], mode == i);
}

// Shared by the placement, effect and event dialogs, which use the same ids for these fields.
// Callers pass just the x part of rotation and scale; events have no angle field and turn it off.
void Vec3Refresh(WinHandle d, bool have, const Vec3& p, float angle, float size, bool withAngle) {
    if (!have) {
        Text(d, 1021, "Ｘ : ?");
        Text(d, 1022, "Ｙ : ?");
        Text(d, 1023, "Ｚ : ?");
        if (withAngle) Text(d, 1028, "角度 : ?");
        Text(d, 1029, "サイズ : ?");
        return;
    }
    Text(d, 1021, "Ｘ : %2.2f", p.x);
    Text(d, 1022, "Ｙ : %2.2f", p.y);
    Text(d, 1023, "Ｚ : %2.2f", p.z);
    if (withAngle) Text(d, 1028, "角度 : %2.2f", angle);
    Text(d, 1029, "サイズ : %2.2f", size);
}

// Fills the text fields and check boxes of one dialog from the current selection. The lists are
// not touched here; EditMap3_RefreshViews fills those.
void SubDialogRefresh(int which, WinHandle d, MAP3_DATA* m) {
    switch (which) {
        case MAP3_WIN_RANGE: RangeRefresh(d, m); break;
        case MAP3_WIN_BOX: BoxRefresh(d, m, false); break;
        case MAP3_WIN_CIRCLE: BoxRefresh(d, m, true); break;
        case MAP3_WIN_BASE: {
            bool have = InRange(m->bases, EditMap3.base);
            if (!have) {
                Text(d, 1020, "No : ?");
                Dlg_ItemSend(d, 1365, CB_SETCURSEL, 0, 0);
                Text(d, 1012, "%s", "");
                Text(d, 1013, "%s", "");
                Text(d, 1016, "ID : ?");
                break;
            }
            const MAP3_BASE& b = m->bases[(size_t)EditMap3.base];
            Text(d, 1020, "No : %d", EditMap3.base);
            // A collision kind outside 0 to 2 is shown as the first entry, but the stored value
            // stays as it is.
            Dlg_ItemSend(d, 1365, CB_SETCURSEL, (WinParam)(b.collisionKind >= 0 && b.collisionKind <= 2 ? b.collisionKind : 0), 0);
            Text(d, 1012, "%1.3f", b.angle.x);
            Text(d, 1013, "%1.3f", b.size.x);
            if (InRange(b.rows, EditMap3.baseRow)) {
                Text(d, 1016, "ID : %d", EditMap3.baseRow);
                Dlg_ItemTextSet(d, 239, b.rows[(size_t)EditMap3.baseRow].text);
            } else {
                Text(d, 1016, "ID : ?");
            }
            break;
        }
        case MAP3_WIN_PLACE: {
            bool have = InRange(m->places, EditMap3.place);
            // The pointer is null without a valid selection, so each later use of it is guarded by
            // have.
            const MAP3_PLACE* p = have ? &m->places[(size_t)EditMap3.place] : nullptr;
            if (have) Text(d, 1020, "No : %d", EditMap3.place);
            else Text(d, 1020, "No : ?");
            Vec3Refresh(d, have, have ? p->position : Vec3{}, have ? p->rotation.x : 0, have ? p->scale.x : 0, true);
            Dlg_ItemCheckSet(d, 192, have && p->visible);
            for (int i = 0; i < 3; ++i) Dlg_ItemCheckSet(d, 189 + i, EditMap3.placeMode == i);
            if (have && InRange(p->rows, EditMap3.placeRow)) {
                Text(d, 1016, "ID : %d", EditMap3.placeRow);
                Dlg_ItemTextSet(d, 229, p->rows[(size_t)EditMap3.placeRow].text);
            } else {
                Text(d, 1016, "ID : ?");
            }
            break;
        }
        case MAP3_WIN_EFFECT: {
            bool have = InRange(m->effects, EditMap3.effect);
            const MAP3_EFFECT* e = have ? &m->effects[(size_t)EditMap3.effect] : nullptr;
            if (have) Text(d, 1020, "ID : %d", EditMap3.effect);
            else Text(d, 1020, "ID : ?");
            Vec3Refresh(d, have, have ? e->position : Vec3{}, have ? e->rotation.x : 0, have ? e->scale.x : 0, true);
            Dlg_ItemCheckSet(d, 213, have && e->enabled);
            Dlg_ItemCheckSet(d, 210, EditMap3.effectMode == 0);
            break;
        }
        case MAP3_WIN_EVENT: {
            bool have = InRange(m->events, EditMap3.event);
            const MAP3_EVENT* e = have ? &m->events[(size_t)EditMap3.event] : nullptr;
            if (have) {
                Text(d, 1020, "ID : %d", EditMap3.event);
                Dlg_ItemTextSet(d, 1014, e->name);
            } else {
                Text(d, 1020, "ID : ?");
            }
            Vec3Refresh(d, have, have ? e->position : Vec3{}, 0, have ? e->size.x : 0, false);
            Dlg_ItemCheckSet(d, 200, have && e->enabled);
            Dlg_ItemCheckSet(d, 201, EditMap3.eventMode == 0);
            Dlg_ItemCheckSet(d, 202, EditMap3.eventMode == 2);
            if (have && InRange(e->rows, EditMap3.eventRow)) {
                Text(d, 1016, "ID : %d", EditMap3.eventRow);
                Dlg_ItemTextSet(d, 1013, e->rows[(size_t)EditMap3.eventRow].text);
            } else {
                Text(d, 1016, "ID : ?");
            }
            break;
        }
        default: break;
    }
}

// Common message handling for the sub-mode dialogs. ToolWindow_Message sees each message first and
// tells whether the fields should be filled, which is done only while a map exists.
WinLong SubDialogProc(int which, WinHandle d, unsigned message, WinParam wParam) {
    TOOL_WINDOW& rec = EditMap3_Window(which);
    bool fill = ToolWindow_Message(&rec, d, message);
    if (message == WM_INITDIALOG) {
        // The order of these strings gives the collision kind its meaning: 0 for none, 1 for a
        // cube and 2 for a circle, as the commands store the position itself.
        if (which == MAP3_WIN_BASE)
            for (const char* k : {"なし", "立方体", "円"}) Dlg_ItemSend(d, 1365, CB_ADDSTRING, 0, (WinLong)(intptr_t)k);
        return 1;
    }
    if (message == WM_COMMAND) {
        EditMap3_DialogCommand(which, Win_LowWord(wParam), Win_HighWord(wParam));
        return 1;
    }
    if (fill)
        if (MAP3_DATA* m = EditMap3_Map()) SubDialogRefresh(which, d, m);
    return 0;
}

// A dialog procedure is not told which tool window it serves, so the slot number is built into one
// instance per dialog.
template <int W>
WinLong SubProc(WinHandle d, unsigned m, WinParam w, WinLong) { return SubDialogProc(W, d, m, w); }
// Indexed by the MAP3_WIN_ values: entry 4, for example, serves MAP3_WIN_BASE. Entry 0 is null
// because the map dialog has its own procedure, Map3DlgProc.
const WinProc kSubProcs[] = {nullptr, SubProc<1>, SubProc<2>, SubProc<3>, SubProc<4>, SubProc<5>, SubProc<6>, SubProc<7>};

}  // namespace

// ---- public functions ----
WinLong Map3DlgProc(WinHandle d, unsigned message, WinParam wParam, WinLong) {
    TOOL_WINDOW& rec = EditMap3_Window(MAP3_WIN_MAIN);
    bool fill = ToolWindow_Message(&rec, d, message);
    if (message == WM_COMMAND) {
        EditMap3_DialogCommand(MAP3_WIN_MAIN, Win_LowWord(wParam), Win_HighWord(wParam));
        return 1;
    }
    MAP3_DATA* m = EditMap3_Map();
    if (fill && m) {
        // Checking each box against the current sub-mode makes the six behave as a single choice.
        for (int i = 0; i < 6; ++i) Dlg_ItemCheckSet(d, kSubModeBoxes[i], EditMap3.subMode == i);
        Dlg_ItemTextSet(d, 208, m->extraFiles[0]);
        Dlg_ItemTextSet(d, 211, m->mapModelFile);
        Dlg_ItemCheckSet(d, 241, EditMap3.showCollision);
    }
    return message == WM_INITDIALOG ? 1 : 0;
}

// Looks up the map for each command and does nothing without one. The dialog may be closed, in
// which case d is null. After most commands the dialog is marked for refresh and the focus goes
// back to the main window.
void EditMap3_DialogCommand(int which, int control, int code) {
    MAP3_DATA* m = EditMap3_Map();
    if (!m) return;
    WinHandle d = Window(which);
    switch (which) {
        case MAP3_WIN_MAIN:
            for (int i = 0; i < 6; ++i)
                if (control == kSubModeBoxes[i]) EditMap3_SubModeSet(i);
            if (control == 207) FileMenu_CommandRun(40066);
            else if (control == 210) FileMenu_CommandRun(40065);
            else if (control == 209 && Model3_Get(m->collisionModel)) {
                Chara_Release(m->collisionChara);   // releases its model with it
                m->collisionChara = m->collisionModel = -1;
                // The map also holds direct pointers to the character and model, which must be
                // cleared along with the handles once the objects are released.
                m->collisionCharaPtr = nullptr;
                m->collisionModelPtr = nullptr;
                m->extraFiles[0][0] = 0;
                m->extraFlags[0] = 0;
            } else if (control == 212 && Model3_Get(m->mapModel)) {
                Model3_Release(m->mapModel);
                m->mapModel = -1;
                m->hitPolygon = -1;
                m->mapModelFile[0] = 0;
            } else if ((control == 213 || control == 214) && Model3_Get(control == 213 ? m->collisionModel : m->mapModel)) {
                // The model goes over to the 3D model editor: the map forgets it, so that leaving this
                // mode does not release the model the other editor now shows.
                int id = control == 213 ? m->collisionModel : m->mapModel;
                if (control == 213) {
                    // Releasing the collision character releases its model with it, so the
                    // character has to let go of the model as well as the map.
                    if (CHARA_OBJECT* c = Chara_Get(m->collisionChara)) c->model = -1;
                    m->collisionModel = -1;
                    m->collisionModelPtr = nullptr;
                } else {
                    m->mapModel = -1;
                    m->hitPolygon = -1;
                }
                // The map's handles are cleared before the mode changes, and the model is
                // installed once the other editor is active. The return then skips the refresh and
                // focus steps, which belong to the mode just left.
                Mode_EditZQP();
                FileMenu_Model3Install(id);
                return;
            } else if (control == 241) {
                EditMap3.showCollision = EditMap3.showCollision ? 0 : 1;
            } else if (control == 1328) {
                EditMap3_CollisionToggle();
            }
            break;
        case MAP3_WIN_RANGE:
            if (control == 1340) {
                Dlg_ItemFloatGet(d, 1335, &m->bounds[0]);
                Dlg_ItemFloatGet(d, 1336, &m->bounds[3]);
                Dlg_ItemFloatGet(d, 1337, &m->bounds[5]);
                Dlg_ItemFloatGet(d, 1338, &m->bounds[2]);
                Dlg_ItemFloatGet(d, 1339, &m->bounds[1]);
            }
            break;
        case MAP3_WIN_BOX:
        case MAP3_WIN_CIRCLE: {
            bool circle = which == MAP3_WIN_CIRCLE;
            int add = circle ? 1334 : 1011, copy = circle ? 1332 : 1026, del = circle ? 1333 : 1027;
            // A reference to the selection itself, so that the copy and delete below write the new
            // value back into EditMap3.
            int& sel = circle ? EditMap3.circle : EditMap3.box;
            if (control == add) {
                circle ? EditMap3_CircleAdd() : EditMap3_BoxAdd();
            } else if (control == copy && sel >= 0 && sel < kMap3WallMax) {
                if (circle) WallCopy(m->circleWalls, &m->circleCount, &sel);
                else WallCopy(m->boxWalls, &m->boxCount, &sel);
            } else if (control == del && sel >= 0 && sel < kMap3WallMax) {
                if (circle) {
                    // Deleting frees the slot, then the compact function closes the gap. The last
                    // remaining wall is selected by count - 1, which gives -1 when none is left.
                    m->circleWalls[sel].used = 0;
                    EditMap3_CircleCompact();
                    sel = m->circleCount - 1;
                } else {
                    m->boxWalls[sel].used = 0;
                    EditMap3_BoxCompact();
                    sel = m->boxCount - 1;
                }
            } else if (!circle && control >= 1023 && control <= 1025) {
                EditMap3.boxMode = control - 1023;
            } else if (circle && (control == 1330 || control == 1331)) {
                EditMap3.circleMode = control == 1330 ? 0 : 2;
            }
            break;
        }
        case MAP3_WIN_BASE: BaseCommand(m, d, control, code); break;
        case MAP3_WIN_PLACE: PlaceCommand(m, d, control, code); break;
        case MAP3_WIN_EFFECT:
            if (control == 222 && code == LBN_SELCHANGE) {
                EditMap3.effect = ListSelection(d, 222);
            } else if (control == 219) {
                const char* name = ZQ.FileOpenDialog(Win_MainWindow(), "ZQE", "読み込むエフェクトファイル(ZQE)を選択して下さい", "");
                if (name && name[0]) EditMap3_EffectAdd(std::string(name).c_str());
                // Done after the file dialog closes, whether or not a file was chosen.
                ZQ.FrameTimeReset();
            } else if (control == 221) {
                EditMap3_EffectDelete();
            } else if (control == 210) {
                EditMap3.effectMode = 0;
            }
            EditMap3_RefreshViews();
            break;
        case MAP3_WIN_EVENT: EventCommand(m, d, control, code); break;
        default: break;
    }
    EditMap3_Window(which).refresh = 1;
    // A clicked control takes the keyboard focus, so it is handed back for the main window to
    // receive the keys again.
    if (Win_MainWindow()) Win_FocusSet(Win_MainWindow());
}

// Choosing the current sub-mode again leaves its dialogs alone. Otherwise the new value must be
// set before the open, which reads it, and the refresh comes last because lists are filled only in
// dialogs that exist.
void EditMap3_SubModeSet(int subMode) {
    if (subMode == EditMap3.subMode) return;
    EditMap3_SubModeClose();
    EditMap3.subMode = subMode;
    EditMap3_SubModeOpen();
    EditMap3_RefreshViews();
}

// Opens the dialogs of the current sub-mode. Those already open are skipped, so a repeated call
// neither doubles nor moves them.
void EditMap3_SubModeOpen() {
    int sw = 0, sh = 0;
    Edit_ScreenSizeGet(&sw, &sh);
    for (const SUB_DIALOG& s : kSubDialogs) {
        bool mine = (EditMap3.subMode == MAP3_SUB_RANGE && s.window == MAP3_WIN_RANGE) ||
                    (EditMap3.subMode == MAP3_SUB_BOX && s.window == MAP3_WIN_BOX) ||
                    (EditMap3.subMode == MAP3_SUB_CIRCLE && s.window == MAP3_WIN_CIRCLE) ||
                    (EditMap3.subMode == MAP3_SUB_MODEL && (s.window == MAP3_WIN_BASE || s.window == MAP3_WIN_PLACE)) ||
                    (EditMap3.subMode == MAP3_SUB_EFFECT && s.window == MAP3_WIN_EFFECT) ||
                    (EditMap3.subMode == MAP3_SUB_EVENT && s.window == MAP3_WIN_EVENT);
        if (!mine || Window(s.window)) continue;
        TOOL_WINDOW& rec = EditMap3_Window(s.window);
        rec.x = sw - s.xFromRight;
        rec.y = 46;
        // Keeps tall dialogs on the screen: with a height of 720 the limit is 660, so a dialog of
        // 800 is cut to 660 while one of 316 keeps its size.
        int height = s.height < sh - 60 ? s.height : sh - 60;
        if (WinHandle w = ToolWindow_Open(&rec, StudioRes_Dialog(s.name), kSubProcs[s.window], true))
            Win_WindowMove(w, rec.x, 46, s.width, height, true);
    }
    if (Win_MainWindow()) Win_FocusSet(Win_MainWindow());
}

// Goes through the whole table whatever the sub-mode is. The map dialog is not in the table and
// stays open.
void EditMap3_SubModeClose() {
    for (const SUB_DIALOG& s : kSubDialogs) ToolWindow_Close(&EditMap3_Window(s.window));
}

// The lists are rebuilt at once, whereas the text fields and check boxes are only marked here and
// filled when their dialog next handles the refresh.
void EditMap3_RefreshViews() {
    for (int i = 0; i < kToolSlots; ++i) EditMap3_Window(i).refresh = 1;
    MAP3_DATA* m = EditMap3_Map();
    if (m) {
        std::vector<std::string> rows;
        char t[600];
        for (size_t i = 0; i < m->bases.size(); ++i) {
            std::snprintf(t, sizeof t, "%d %s", (int)i, m->bases[i].file);
            rows.push_back(t);
        }
        WinHandle base = Window(MAP3_WIN_BASE);
        ListFill(base, 1373, rows, EditMap3.base);
        bool haveBase = InRange(m->bases, EditMap3.base);
        // Without a selected base the row list is emptied, so it does not keep showing the rows of
        // an earlier one.
        ListFill(base, 1015, haveBase ? RowTexts(m->bases[(size_t)EditMap3.base].rows) : std::vector<std::string>{},
                 EditMap3.baseRow);
        rows.clear();
        for (size_t i = 0; i < m->places.size(); ++i) {
            int b = m->places[i].base;
            // A placement whose base index is out of range is still listed, with "?" for the file,
            // so that the list positions keep matching the placement indices.
            std::snprintf(t, sizeof t, "%d %s", (int)i, InRange(m->bases, b) ? m->bases[(size_t)b].file : "?");
            rows.push_back(t);
        }
        WinHandle place = Window(MAP3_WIN_PLACE);
        ListFill(place, 1373, rows, EditMap3.place);
        bool havePlace = InRange(m->places, EditMap3.place);
        ListFill(place, 228, havePlace ? RowTexts(m->places[(size_t)EditMap3.place].rows) : std::vector<std::string>{},
                 EditMap3.placeRow);
        rows.clear();
        for (size_t i = 0; i < m->effects.size(); ++i) {
            std::snprintf(t, sizeof t, "%2d : %s", (int)i, m->effects[i].file);
            rows.push_back(t);
        }
        ListFill(Window(MAP3_WIN_EFFECT), 222, rows, EditMap3.effect);
        rows.clear();
        for (size_t i = 0; i < m->events.size(); ++i) {
            std::snprintf(t, sizeof t, "%2d : %s", (int)i, m->events[i].name);
            rows.push_back(t);
        }
        WinHandle event = Window(MAP3_WIN_EVENT);
        ListFill(event, 205, rows, EditMap3.event);
        bool haveEvent = InRange(m->events, EditMap3.event);
        ListFill(event, 210, haveEvent ? RowTexts(m->events[(size_t)EditMap3.event].rows) : std::vector<std::string>{},
                 EditMap3.eventRow);
    }
    // Runs without a map too, so the views are redrawn after the map has gone.
    Studio_RedrawAll();
}
