// The dialogs of the movie editor.
// Sizes in dialog units unless a table says pixels.
#include "studio/resources/resources.h"

const DLG_TABLE StudioDialogs_Movie = {nullptr, 0};
