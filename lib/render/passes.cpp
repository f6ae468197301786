// The fixed-function 3D passes (see passes.h). The shadow passes visit every character object whose
// model exists, drawn or culled alike. Leans on render_frame.h, model_draw.h, chara.h, model3.h,
// primitives.h, the image-file loader and the device.
#include "lib/render/passes.h"

#include <algorithm>
#include <cstdio>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/model/obj3_draw.h"
#include "lib/model/model3.h"
#include "lib/model/model_draw.h"
#include "lib/draw/primitives.h"
#include "lib/render/render_frame.h"
#include "lib/scene/chara.h"
#include "platform/gfx/fixed.h"
#include "platform/gfx/transform.h"
#include "platform/gfxx/image_file.h"

// ---- state ----
namespace {
// Loaded by the first Shadow_BlobPass that finds it null, and kept until
// Shadow_BlobTextureRelease.
GfxTexture* g_blobTexture = nullptr;

// ---- internal helpers ----
// The object's model when the object is in use and its model exists.
Model3* ShadowModel(int id, CHARA_OBJECT** out) {
    // The object is handed out before its model is looked up, so callers must test the returned
    // model and not the object pointer.
    CHARA_OBJECT* c = Chara_Get(id);
    if (!c || !c->inUse) return nullptr;
    *out = c;
    return Model3_Get(c->model);
}

void BlobTextureLoad() {
    char path[600];
    std::snprintf(path, sizeof path, "%s/System/shadow2d.png", ZQ.DataFolder);
    GfxTexture* t = nullptr;
    // A failed load leaves the global null, so the next blob pass tries again.
    if (Gfxx_TextureCreateFromFileEx(Shell.device, path, 0, 0, 0, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED,
                                     GFXX_FILTER_POINT, GFXX_FILTER_POINT, 0xFF000000u, nullptr, &t) == GFX_OK)
        g_blobTexture = t;
}

}  // namespace

// ---- public functions ----
GfxTexture* Shadow_BlobTexture() { return g_blobTexture; }

void Shadow_BlobTextureRelease() {
    if (g_blobTexture) Gfx_TextureRelease(g_blobTexture);
    // Null is what makes the next blob pass load the texture again.
    g_blobTexture = nullptr;
}

void Render_CompositePass() {
    if (ZQ.EditSubMode >= 15 && ZQ.EditSubMode <= 19) return;
    Obj3_PartsDraw();
}

void Render_ModelPass() {
    GfxDevice* d = Shell.device;
    if (!d || Model3_Count() == 0) return;
    // Opaque materials go first so that the transparent ones, already sorted far to near by
    // Render_ListBuild, blend over them.
    for (int list = 0; list < 2; ++list) {
        const std::vector<DRAW_ITEM>& items = list == 0 ? Renderer.Opaque : Renderer.Transparent;
        // The count is the limit, not the vector's size, because the vector keeps old entries
        // behind it.
        int count = list == 0 ? Renderer.OpaqueCount : Renderer.TransparentCount;
        for (int i = 0; i < count; ++i) {
            const DRAW_ITEM& item = items[(size_t)i];
            CHARA_RENDER* cr = CharaRender_Get(item.object);
            if (item.object >= 0 && cr) {
                Model3* m = Model3_Get(item.model);
                if (m && m->placedByEffect) {
                    // Faces the camera: the inverse view, moved to the object.
                    Mat4 view, world;
                    Mat4_LookAtLH(&view, &LibData.Eye, &LibData.Target, &LibData.Up);
                    Mat4_Inverse(&world, nullptr, &view);
                    // The inverse view holds the camera's axes in its first three rows and the eye
                    // in the fourth. Replacing the fourth moves the model to its object, while the
                    // object's own rotation and scale are dropped.
                    world.m[3][0] = cr->world.m[3][0];
                    world.m[3][1] = cr->world.m[3][1];
                    world.m[3][2] = cr->world.m[3][2];
                    Gfx_TransformSet(d, GFX_TS_WORLD, &world);
                } else {
                    Gfx_TransformSet(d, GFX_TS_WORLD, &cr->world);
                }
            }
            Model3_DrawMaterial(&Renderer, item);
        }
    }
    // Depth writes go back on for what is drawn next, whatever state the last material left.
    Gfx_RenderStateSet(d, GFX_RS_ZWRITEENABLE, 1);
}

void Shadow_BlobPass() {
    GfxDevice* d = Shell.device;
    if (!d || Model3_Count() == 0) return;
    if (!g_blobTexture) BlobTextureLoad();
    for (int i = 0; i < Chara_Count(); ++i) {
        CHARA_OBJECT* c = nullptr;
        Model3* m = ShadowModel(i, &c);
        if (!m || (m->shadowType != 1 && m->shadowType != 11)) continue;
        // Half the side and the height of the quad, in the object's own space. A size parameter of
        // 0.4 gives s = 2, a quad 4 units wide. The index adds 0.001 per object, so object 7 lies
        // 0.007 above its base height and overlapping blobs do not share one plane and flicker.
        float s = m->shadowParams[1] * 5, e = m->shadowParams[0] + (float)i * 0.001f;
        Gfx_TextureSet(d, 0, g_blobTexture);
        Gfx_TransformSet(d, GFX_TS_WORLD, &CharaRender_Get(i)->world);
        Quad3D_Draw(-s, e, s, 0, 1, 0, 255, 255, 255, 255, 0, 0,
                    s, e, s, 0, 1, 0, 255, 255, 255, 255, 1, 0,
                    s, e, -s, 0, 1, 0, 255, 255, 255, 255, 1, 1,
                    -s, e, -s, 0, 1, 0, 255, 255, 255, 255, 0, 1);
    }
    Gfx_TextureSet(d, 0, nullptr);
}

void Shadow_PlanarPass() {
    GfxDevice* d = Shell.device;
    // The triangles are built in the shared soft vertex array, so the pass needs it allocated and
    // overwrites what it held.
    if (!d || Model3_Count() == 0 || !SoftVertexArray) return;
    auto* out = reinterpret_cast<MODEL3_DRAW_VERTEX*>(SoftVertexArray);
    int capacity = SoftVertexCapacity();
    for (int i = 0; i < Chara_Count(); ++i) {
        CHARA_OBJECT* c = nullptr;
        Model3* m = ShadowModel(i, &c);
        if (!m || (m->shadowType != 3 && m->shadowType != 21)) continue;
        m->shadowParams[2] = 0, m->shadowParams[3] = 1, m->shadowParams[4] = 0;
        Vec3 dir = {m->shadowParams[2], m->shadowParams[3], m->shadowParams[4]};
        if (m->shadowType == 21) {
            Mat4 turn;
            Matrix_RotationY(&turn, c->angles.x);
            Vec3_TransformNormal(&dir, &dir, &turn);
        }
        // x' = x - y dx/dy, y' = 0, z' = z - y dz/dy; a level direction falls straight down.
        Mat4 M;
        Mat4_Identity(&M);
        // Row 1 is what a vertex's y adds to the result. A direction of (1, 2, 0) would give -0.5,
        // moving a vertex at height 4 by -2 in x. With the upright direction (0, 1, 0) both terms
        // are 0. The test for zero avoids a division by zero.
        M.m[1][0] = dir.y != 0 ? -dir.x / dir.y : 0;
        M.m[1][1] = 0;
        M.m[1][2] = dir.y != 0 ? -dir.z / dir.y : 0;
        // The flattening happens before this matrix applies, so the shadow lies in the object's
        // own ground plane and turns with it.
        Gfx_TransformSet(d, GFX_TS_WORLD, &CharaRender_Get(i)->world);
        Gfx_RenderStateSet(d, GFX_RS_FILLMODE, GFX_FILL_SOLID);
        // Unlit, so the black written into each vertex below comes through unchanged.
        Gfx_RenderStateSet(d, GFX_RS_LIGHTING, 0);
        Gfx_TextureSet(d, 0, nullptr);
        Gfx_FvfSet(d, kModel3DrawVertexFvf);

        const MODEL3_SHADOW& sh = m->shadowModel;
        bool useShadow = sh.used != 0;
        bool animated = m->animate != 0;
        const std::vector<MODEL3_POLYGON>& polys = useShadow ? sh.polygons : m->polygons;
        // Clamped to the polygons really stored, so a negative or too large count cannot lead the
        // loop outside the vector.
        int count = std::clamp(useShadow ? sh.polygonCount : m->polygonCount, 0, (int)polys.size());
        // Finds a corner's position. A separate shadow model has no skinning of its own here: when
        // the model is animated, each shadow vertex takes the skinned position of the model vertex
        // named by its nearest index, or its rest position if that index is out of range. A bad
        // vertex index gives the origin.
        auto position = [&](const MODEL3_CORNER& k) -> Vec3 {
            const std::vector<Vec3>& skinned = m->skinnedPositions;
            if (useShadow) {
                if (k.vertex < 0 || k.vertex >= (int)sh.vertices.size()) return {0, 0, 0};
                const MODEL3_SHADOW_VERTEX& sv = sh.vertices[(size_t)k.vertex];
                if (animated && sv.nearest >= 0 && sv.nearest < (int)skinned.size()) return skinned[(size_t)sv.nearest];
                return sv.position;
            }
            const std::vector<Vec3>& src = animated ? skinned : m->positions;
            return k.vertex >= 0 && k.vertex < (int)src.size() ? src[(size_t)k.vertex] : Vec3{0, 0, 0};
        };
        int n = 0;
        // Draws the triangles gathered so far and starts the array again from its beginning.
        auto flush = [&] {
            if (n >= 3) Gfx_DrawPrimitiveUP(d, GFX_PT_TRIANGLELIST, n / 3, out, (int)sizeof(MODEL3_DRAW_VERTEX));
            n = 0;
        };
        for (int p = 0; p < count; ++p) {
            const MODEL3_POLYGON& poly = polys[(size_t)p];
            // At most four corners are used. Polygons with fewer than three are skipped and not
            // counted.
            int corners = std::min<int>(poly.cornerCount, 4);
            if (corners < 3) continue;
            // Splits the polygon as a fan around corner 0: a quad gives the triangles 0, 1, 2 and
            // 0, 2, 3.
            for (int k = 1; k + 1 < corners; ++k) {
                // Tested before each whole triangle, so a flush never splits one. With room for
                // 100 vertices it happens at 99, drawing 33 triangles.
                if (n + 3 > capacity) flush();
                for (int ci : {0, k, k + 1}) {
                    const MODEL3_CORNER& corner = poly.corners[ci];
                    Vec3 q = position(corner), t;
                    Vec3_TransformCoord(&t, &q, &M);
                    MODEL3_UV uv{0, 0};
                    if (!useShadow && corner.uv >= 0 && corner.uv < (int)m->uvs.size()) uv = m->uvs[(size_t)corner.uv];
                    // Only x and z come from the flattened point; the height is the model's shadow
                    // parameter, which lifts the shadow off the ground plane.
                    out[n++] = {t.x, m->shadowParams[0], t.z, 0, -1, 0, 0xFF000000u, 0, uv.u, uv.v};
                }
            }
            // Counts polygons, not triangles: a quad adds 1.
            Renderer.DrawnPolygons += 1;
        }
        // The rest must be drawn before the next object sets its own world matrix.
        flush();
    }
    Gfx_RenderStateSet(d, GFX_RS_FILLMODE, GFX_FILL_SOLID);
}
