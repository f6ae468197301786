// The flat views' mapping and the views the modelling handlers act in (see the header).
#include "studio/model_edit/model3_view_map.h"

#include <cmath>

#include "studio/shell/studio.h"

namespace {
// The index is written only on success; when null comes back, the caller's variable keeps its old
// value.
EDIT_VIEW* ViewAt(int index, int* out) {
    int sub = ZQ.EditSubMode;
    if (sub < 0 || sub >= kEditModeCount || index < 0 || index >= kEditViewCount) return nullptr;
    if (out) *out = index;
    return &ZQ.EditViews[sub][index];
}

// Does no range check, so the index has to be one that ViewAt accepted for the current sub-mode.
void Offsets(int index, float* ox, float* oy) {
    int sub = ZQ.EditSubMode;
    *ox = (float)EditViewExtra[sub][index].offsetX;
    *oy = (float)EditViewExtra[sub][index].offsetY;
}
}  // namespace

EDIT_VIEW* Model3Edit_FocusView(int* index) { return ViewAt(FocusViewIndex, index); }

EDIT_VIEW* Model3Edit_RenderView(int* index) { return ViewAt(RenderViewIndex, index); }

bool Model3Edit_ViewFlat(const EDIT_VIEW* v) { return v && v->viewType >= 1 && v->viewType <= 3; }

// A null view and a zero, infinite or NaN zoom all give 1, so the scale is never zero when
// Model3Edit_ScreenToPlane divides by it.
float Model3Edit_ViewZoom(const EDIT_VIEW* v) {
    float s = v ? v->zoom : 1.0f;
    return s != 0.0f && std::isfinite(s) ? s : 1.0f;
}

// The view must not be null. With offset 200, centre 0 and zoom 1, x = 2 lands at 280. The stored
// z centre has the opposite sign to x and y, hence the plus.
void Model3Edit_ViewToScreen(const EDIT_VIEW* v, int index, const Vec3& p, float* sx, float* sy) {
    float ox, oy, s = 40.0f * Model3Edit_ViewZoom(v);
    Offsets(index, &ox, &oy);
    switch (v->viewType) {
    case 2:
        *sx = ox + (p.x - v->centreX) * s;
        *sy = oy - (p.z + v->centreZ) * s;
        break;
    case 3:
        *sx = ox + (p.z + v->centreZ) * s;
        *sy = oy - (p.y - v->centreY) * s;
        break;
    default:
        *sx = ox + (p.x - v->centreX) * s;
        *sy = oy - (p.y - v->centreY) * s;
        break;
    }
}

void Model3Edit_ScreenToPlane(const EDIT_VIEW* v, int index, float sx, float sy, float* a, float* b) {
    float ox, oy, s = 40.0f * Model3Edit_ViewZoom(v);
    Offsets(index, &ox, &oy);
    // Undoes the scale and offset of Model3Edit_ViewToScreen: 280 with offset 200 gives 2 again. A
    // sign changed in one function must change in the other.
    float across = (sx - ox) / s, up = -(sy - oy) / s;
    switch (v->viewType) {
    case 2: *a = v->centreX + across, *b = up - v->centreZ; break;
    case 3: *a = across - v->centreZ, *b = v->centreY + up; break;
    default: *a = v->centreX + across, *b = v->centreY + up; break;
    }
}
