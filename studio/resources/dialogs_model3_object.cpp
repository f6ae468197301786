// The dialogs of the 3D object sub-mode.
// Sizes in dialog units unless a table says pixels.
#include "studio/resources/resources.h"

const DLG_TABLE StudioDialogs_Model3Object = {nullptr, 0};
