// The dialogs of the effect editor, the 3D map editor and the map-data editor.
// Sizes in dialog units unless a table says pixels.
#include "studio/resources/resources.h"

const DLG_TABLE StudioDialogs_EffectMap = {nullptr, 0};
