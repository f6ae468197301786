// The dialogs of the layout mode, the particle prototype mode and the 2D map editor.
// Sizes in dialog units unless a table says pixels.
#include "studio/resources/resources.h"

const DLG_TABLE StudioDialogs_Scene = {nullptr, 0};
