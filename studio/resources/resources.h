// The studio's dialog and menu resources in one place: the tables the shell and the editors create
// their dialogs and menus from, found by the name the resource has (or its number as text).
// Dialog sizes are in dialog units; the dialog layer converts them once. Leans on platform/win/dialog.h.
#pragma once
#include "platform/win/dialog.h"

// The dialog or menu of that name; null when the studio has none.
const DLG_RESOURCE* StudioRes_Dialog(const char* name);
const MENU_RESOURCE* StudioRes_Menu(const char* name);
// Every dialog and menu, by index (null past the end).
const DLG_RESOURCE* StudioRes_DialogAt(int index);
const MENU_RESOURCE* StudioRes_MenuAt(int index);
// The menu an edit mode puts on the main window when it is entered (null: none).
const MENU_RESOURCE* StudioRes_ModeMenu(int editMode, int editSubMode);

// Each editor keeps its dialogs in a table of its own; the lookups above search them all.
struct DLG_TABLE { const DLG_RESOURCE* const* items; int count; };
extern const DLG_TABLE StudioDialogs_Shell, StudioDialogs_Model3Bones, StudioDialogs_Model3Modeling,
    StudioDialogs_Model3Object, StudioDialogs_Model2, StudioDialogs_EffectMap, StudioDialogs_Movie,
    StudioDialogs_Scene;
