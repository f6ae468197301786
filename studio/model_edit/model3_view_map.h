// The mapping between the model and the screen of the 3D model editor's Front, Top and Side views (40 x
// zoom pixels a unit about the view's stored centre, the same mapping the views' grids use), and the
// view the modelling handlers act in. Leans on the shell's view tables.
#pragma once
#include "lib/core/library.h"

// The view of the current sub-mode the mouse is in (the focused one) and its index; null when none.
EDIT_VIEW* Model3Edit_FocusView(int* index);
// The rendered view of the current sub-mode (the one a draw hook draws into) and its index.
EDIT_VIEW* Model3Edit_RenderView(int* index);
// Front, Top or Side.
bool Model3Edit_ViewFlat(const EDIT_VIEW* v);
// A model point to the screen of a flat view (client pixels).
void Model3Edit_ViewToScreen(const EDIT_VIEW* v, int index, const Vec3& p, float* sx, float* sy);
// A screen point of a flat view to the view's plane: `a` the across axis (Front, Top x; Side z), `b` the
// up axis (Front, Side y; Top z), both in model units.
void Model3Edit_ScreenToPlane(const EDIT_VIEW* v, int index, float sx, float sy, float* a, float* b);
// The view's zoom, 1 when it is not usable.
float Model3Edit_ViewZoom(const EDIT_VIEW* v);
