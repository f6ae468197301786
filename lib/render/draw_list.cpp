// The draw lists and the character cull (see draw_list.h). The list vectors keep their storage across
// frames and grow by 10 entries, so a frame with no more materials than the last allocates nothing.
// Leans on render_frame.h, chara.h, model3.h, the camera and the device's view transform.
#include "lib/render/draw_list.h"

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/draw/text.h"
#include "lib/scene/movie.h"
#include "lib/model/model3.h"
#include "lib/render/render_frame.h"
#include "lib/scene/chara.h"
#include "platform/gfx/transform.h"

// ---- internal helpers ----
namespace {

// Decided by the texture's format, not its pixels: a loaded A8R8G8B8 texture makes the group
// transparent even at colour alpha 255. Without a usable texture the colour's alpha and the
// alpha-test flag decide, so alpha 254 is already enough.
bool GroupTransparent(const Model3* m, const MODEL3_RENDER* r, const MODEL3_GROUP& g) {
    int t = g.texture;
    if (r && t >= 0 && t < (int)r->textures.size() && t < (int)r->textureInfos.size() && r->textures[(size_t)t] &&
        r->textureInfos[(size_t)t].format == GFX_FMT_A8R8G8B8)
        return true;
    (void)m;
    return g.colour.a < 255 || g.alphaTest;
}

// The vector's size runs ahead of the count, so entries past the count are stale and readers must
// stop at it. At count 10 and capacity 10 the list grows to 20 before slot 10 is written.
void Append(std::vector<DRAW_ITEM>& list, int& count, int& capacity, const DRAW_ITEM& item) {
    if (count >= capacity) {
        capacity += 10;
        list.resize((size_t)capacity);
    }
    list[(size_t)count++] = item;
}

// Bubble sort, far to near; equal distances keep the order in which they were added.
void SortFarToNear(std::vector<DRAW_ITEM>& list, int count) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 0; i + 1 < count; ++i)
            if (list[(size_t)i + 1].distance > list[(size_t)i].distance) {
                std::swap(list[(size_t)i], list[(size_t)i + 1]);
                swapped = true;
            }
    }
}

}  // namespace

// ---- public functions ----
bool Render_ObjectDrawable(const CHARA_OBJECT* c) {
    return c && c->inUse && c->visible && c->model >= 0 && !c->hiddenThisFrame;
}

void Render_CharaCull() {
    bool moviePlays = MovieData_PlayStateGet() == 1;
    int W = Shell.windowWidth, H = Shell.windowHeight;
    for (int i = 0; i < Chara_Count(); ++i) {
        CHARA_OBJECT* c = Chara_Get(i);
        // Cleared first, so hiding lasts only until the next call.
        c->hiddenThisFrame = 0;
        if (moviePlays && c->movieFlag == 0) c->hiddenThisFrame = 1;
        if (!c->screenCull || c->hiddenThisFrame) continue;
        Vec3 s = ZQ.WorldTo2D(c->position.x, c->position.y, c->position.z);
        // The margin keeps objects whose origin is just off screen: in a window 1280 wide, x from
        // -128 to 1408 stays.
        if (s.z < -5 || s.z > 500 || s.x < -128 || s.x > W + 128 || s.y < -64) {
            c->hiddenThisFrame = 1;
            continue;
        }
        // Below the screen a point 5 units higher is tested, so an object whose foot has left the
        // bottom edge stays while its upper part may show.
        Vec3 top = ZQ.WorldTo2D(c->position.x, c->position.y + 5, c->position.z);
        if (top.y > H + 64) c->hiddenThisFrame = 1;
    }
}

void Render_ListAdd(int object, int model) {
    CHARA_OBJECT* c = Chara_Get(object);
    if (!c || c->model < 0 || c->model >= kRendererModelIds) return;
    Model3* m = Model3_Get(model);
    if (!Model3_DrawReady(m)) return;
    MODEL3_RENDER* r = Model3Render_Get(model);
    Renderer.DrawnModels += 1;
    Mat4 view;
    // Without a device the view stays identity and distances are measured from the world origin.
    Mat4_Identity(&view);
    if (Shell.device) Gfx_TransformGet(Shell.device, GFX_TS_VIEW, &view);
    int groups = std::min(m->groupCount, (int)m->groups.size());
    for (int g = 0; g < groups; ++g) {
        const MODEL3_GROUP& G = m->groups[(size_t)g];
        // In shader mode RenderHLSL_Scene collects the environment-mapped groups itself for its
        // reflection pass.
        if (G.value488 == 0 || (LibConfig.ShaderMode && G.environmentMap)) continue;
        // Only the object's position is applied, not its rotation or scale. The sort key is the
        // straight distance from the eye, not the depth: (3, 0, 4) in view space gives 5.
        Vec3 at = {c->position.x + G.centre.x, c->position.y + G.centre.y, c->position.z + G.centre.z}, v;
        Vec3_TransformCoord(&v, &at, &view);
        DRAW_ITEM item{object, model, g, G.centre, Vec3_Length(&v)};
        if (GroupTransparent(m, r, G))
            Append(Renderer.Transparent, Renderer.TransparentCount, Renderer.TransparentCapacity, item);
        else
            Append(Renderer.Opaque, Renderer.OpaqueCount, Renderer.OpaqueCapacity, item);
        Renderer.DrawnPolygons += G.geometry.polygonCount;
    }
}

void Render_ListBuild() {
    // Reset before the early return, so that with no models the passes find empty lists.
    Renderer.OpaqueCount = Renderer.TransparentCount = 0;
    if (Model3_Count() == 0) return;
    for (int i = 0; i < Chara_Count(); ++i) {
        CHARA_OBJECT* c = Chara_Get(i);
        if (Render_ObjectDrawable(c)) Render_ListAdd(i, c->model);
    }
    if (Renderer.TransparentCount >= 2) SortFarToNear(Renderer.Transparent, Renderer.TransparentCount);
}
