// The device's transform table: one record of matrices per device, made on the first set and dropped
// when the device is reset or released. Leans on the kit's maths for the identity.
#include "platform/gfx/transform.h"

#include <unordered_map>

namespace {

struct DeviceTransforms {
    Mat4 view, projection;
    Mat4 texture[kGfxTextureTransforms];
    Mat4 world[kGfxWorldTransforms];

    DeviceTransforms() {
        Mat4_Identity(&view);
        Mat4_Identity(&projection);
        for (Mat4& m : texture) Mat4_Identity(&m);
        for (Mat4& m : world) Mat4_Identity(&m);
    }
};

std::unordered_map<GfxDevice*, DeviceTransforms>& Table() {
    static std::unordered_map<GfxDevice*, DeviceTransforms> table;
    return table;
}

// The slot of `kind` in `t`, or null for a kind the device does not have.
Mat4* Slot(DeviceTransforms& t, int kind) {
    if (kind == GFX_TS_VIEW) return &t.view;
    if (kind == GFX_TS_PROJECTION) return &t.projection;
    if (kind >= GFX_TS_TEXTURE0 && kind < GFX_TS_TEXTURE0 + kGfxTextureTransforms) return &t.texture[kind - GFX_TS_TEXTURE0];
    if (kind >= GFX_TS_WORLD && kind < GFX_TS_WORLD + kGfxWorldTransforms) return &t.world[kind - GFX_TS_WORLD];
    return nullptr;
}

bool KindValid(int kind) {
    DeviceTransforms probe;
    return Slot(probe, kind) != nullptr;
}

}  // namespace

GfxResult Gfx_TransformSet(GfxDevice* device, int kind, const Mat4* matrix) {
    if (!device || !matrix || !KindValid(kind)) return GFX_ERR_INVALIDCALL;
    *Slot(Table()[device], kind) = *matrix;
    return GFX_OK;
}

GfxResult Gfx_TransformGet(GfxDevice* device, int kind, Mat4* matrix) {
    if (!device || !matrix || !KindValid(kind)) return GFX_ERR_INVALIDCALL;
    auto& table = Table();
    auto it = table.find(device);
    if (it == table.end())
        Mat4_Identity(matrix);
    else
        *matrix = *Slot(it->second, kind);
    return GFX_OK;
}

void Gfx_TransformsReset(GfxDevice* device) { Table().erase(device); }
