// The 3D map editor's per-frame side: the editing aids drawn over the map (collision polygons, walls,
// placement shapes, events, the movement range), the overlay numbers, the tool player's walk with the
// map's collision, mouse editing of the selection and the right-click pick. Leans on edit_map3.h, the
// library's 3D lines and quads, the collision step and the shell's views.
#include <cmath>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/draw/primitives.h"
#include "lib/draw/text.h"
#include "lib/model/model3.h"
#include "lib/render/render_frame.h"
#include "lib/scene/chara.h"
#include "lib/scene/collision.h"
#include "lib/scene/effect_instance.h"
#include "studio/scene_edit/edit_map3.h"
#include "studio/shell/modes.h"
#include "studio/shell/views.h"

// ---- internal helpers ----
namespace {

// Draws the editing aids of the current 3D map and lets the mouse change them. All of it hangs on
// EditMap3: the sub-mode picks one kind of item, and that kind's index and tool mode say which
// item is selected and what a drag does to it. A drag or a right click writes the map data or the
// selection and marks the matching window for refresh. The update then copies placement and effect
// data onto the live objects, while the render and overlay functions read the same data to draw
// outlines and numbers.
constexpr float kRadians = 3.14159265f / 180.0f;
// The button-down handlers store the press position here, and the right-button release compares
// against it to tell a click from a drag. Any button's press overwrites it.
int g_pressX = 0, g_pressY = 0, g_lastX = 0, g_lastY = 0;

// The negative test comes before the cast, because -1 (nothing selected) would turn into a huge
// size_t.
template <class T>
bool InRange(const std::vector<T>& list, int i) { return i >= 0 && (size_t)i < list.size(); }

void Line(float x1, float y1, float z1, float x2, float y2, float z2, int r, int g, int b) {
    Line3D_Draw(x1, y1, z1, r, g, b, 255, 0, 0, x2, y2, z2, r, g, b, 255, 0, 0);
}

// A square of half-size s turned by `angle` (degrees) at height `top`, with posts down to `bottom`.
void SquareDraw(float x, float z, float s, float angle, float bottom, float top, bool selected) {
    // Full red with green switched by the selection: (255, 0, 0) is red, (255, 255, 0) is yellow.
    int r = 255, g = selected ? 255 : 0;
    // Corners run round the perimeter, so joining each to the next never draws a diagonal. With s
    // = 5 the side is 10 long.
    float cx[4] = {-s, s, s, -s}, cz[4] = {-s, -s, s, s};
    // All four corners are turned about the origin before any line is drawn, since each edge also
    // reads the following corner. The centre is added afterwards.
    for (int i = 0; i < 4; ++i) EditMap3_BoxCornersRotate(angle, &cx[i], &cz[i]);
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        Line(x + cx[i], top, z + cz[i], x + cx[j], top, z + cz[j], r, g, 0);
        Line(x + cx[i], bottom, z + cz[i], x + cx[i], top, z + cz[i], r, g, 0);
    }
}

// Approximates the circle with 16 chords of 22.5 degrees, which close at 360. With radius 10 the
// first runs from (10, 0) to about (9.24, 3.83) relative to the centre. Without posts just the
// upper ring is drawn and bottom is not used.
void CircleDraw(float x, float z, float radius, float bottom, float top, bool posts, bool selected) {
    int g = selected ? 255 : 0;
    for (int i = 0; i < 16; ++i) {
        float a0 = (float)i * 22.5f * kRadians, a1 = (float)(i + 1) * 22.5f * kRadians;
        float x0 = x + std::cos(a0) * radius, z0 = z + std::sin(a0) * radius;
        Line(x0, top, z0, x + std::cos(a1) * radius, top, z + std::sin(a1) * radius, 255, g, 0);
        if (posts) Line(x0, bottom, z0, x0, top, z0, 255, g, 0);
    }
}

// Draws one model polygon in a flat colour, moved along its face normal by lift. All corners are
// gathered and checked before the first triangle, so a bad vertex index drops the whole polygon
// rather than leaving half of it.
void PolygonFan(const Model3* m, const MODEL3_POLYGON& p, float lift, int r, int g, int b, int a) {
    int n = p.cornerCount;
    // Besides rejecting degenerate polygons, this keeps the writes below inside the four-element
    // array.
    if (n < 3 || n > 4) return;
    Vec3 c[4];
    for (int i = 0; i < n; ++i) {
        int v = p.corners[i].vertex;
        // The index must fit both the stated vertex count and the positions actually held, as the
        // two may differ.
        if (v < 0 || v >= m->vertexCount || (size_t)v >= m->positions.size()) return;
        c[i] = m->positions[(size_t)v];
        c[i].x += p.faceNormal.x * lift;
        c[i].y += p.faceNormal.y * lift;
        c[i].z += p.faceNormal.z * lift;
    }
    const Vec3& nr = p.faceNormal;
    // Triangles share corner 0: a quad gives (0, 1, 2) and (0, 2, 3), a triangle passes through
    // once.
    for (int i = 1; i + 1 < n; ++i)
        Triangle3D_Draw(c[0].x, c[0].y, c[0].z, nr.x, nr.y, nr.z, r, g, b, a, 0, 0, c[i].x, c[i].y, c[i].z, nr.x, nr.y,
                        nr.z, r, g, b, a, 0, 0, c[i + 1].x, c[i + 1].y, c[i + 1].z, nr.x, nr.y, nr.z, r, g, b, a, 0, 0);
}

// Corners must be given in order round the quad. All of them get the same upward normal, the
// upright sides as well as the ground.
void RangeQuad(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3, float x4,
               float y4, float z4, int r, int g, int b, int a) {
    Quad3D_Draw(x1, y1, z1, 0, 1, 0, r, g, b, a, 0, 0, x2, y2, z2, 0, 1, 0, r, g, b, a, 0, 0, x3, y3, z3, 0, 1, 0, r, g,
                b, a, 0, 0, x4, y4, z4, 0, 1, 0, r, g, b, a, 0, 0);
}

// The view move of walls, effects and events: the mouse turned by the view's angles.
void ViewMove(float dx, float dy, float* x, float* z) {
    // The vertical mouse delta is negated so that moving up the screen means forward along z. Zero
    // translation and unit scale leave a pure rotation in the matrix.
    Mat4 rot;
    Vec3 zero = {0, 0, 0}, one = {1, 1, 1}, move = {dx, 0, -dy}, out;
    Matrix_World(&rot, &zero, ViewYaw, ViewPitch, 0, &one);
    Vec3_Transform(&out, &move, &rot);
    float len = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    // A zero mouse delta has no direction, and dividing by its length would put invalid numbers
    // into the position.
    if (len <= 0) return;
    // The step has a fixed length of a tenth of the zoom, however fast the mouse moved: at zoom 8
    // it is 0.8. The y part is dropped, so less than that reaches the ground plane when the turned
    // vector has height.
    float s = (CurrentView ? CurrentView->zoom : 1.0f) * 0.1f / len;
    *x += out.x * s;
    *z += out.z * s;
}

// Moving right or up enlarges, left or down shrinks: 5 with dx 10, dy -5 and rate 0.1 becomes 6.5.
// The floor of 0.1 keeps a size or scale from reaching zero or turning negative.
float Grow(float value, float dx, float dy, float rate) {
    float v = value + dx * rate - dy * rate;
    return v < 0.1f ? 0.1f : v;
}

}  // namespace

// ---- public functions ----
void EditMap3_BoxCornersRotate(float angle, float* a, float* b) {
    // Both inputs are copied first because *a is overwritten before *b is worked out. At 90
    // degrees (1, 0) becomes (0, -1).
    float t = angle * kRadians, x = *a, y = *b;
    *a = x * std::cos(t) + y * std::sin(t);
    *b = y * std::cos(t) - x * std::sin(t);
}

void EditMap3_Render() {
    MAP3_DATA* m = EditMap3_Map();
    if (!m) return;
    // The bounds hold the minimum x, y, z in 0 to 2 and the maximum in 3 to 5.
    float ground = m->bounds[1], ceiling = m->bounds[4];
    // Without a map model the polygon parts are skipped, but walls, placements and events are
    // still drawn.
    if (const Model3* cm = Model3_Get(m->mapModel)) {
        // The hit index names a polygon of the model it was taken on: checked against this one.
        if (m->hitPolygon >= 0 && m->hitPolygon < cm->polygonCount && (size_t)m->hitPolygon < cm->polygons.size())
            PolygonFan(cm, cm->polygons[(size_t)m->hitPolygon], 1.0f, 0, 0, 255, 64);
        // Cleared after drawing, so the highlight lasts one render unless a new hit is stored
        // before the next.
        m->hitPolygon = -1;
        if (EditMap3.showCollision)
            for (int i = 0; i < cm->polygonCount && (size_t)i < cm->polygons.size(); ++i)
                PolygonFan(cm, cm->polygons[(size_t)i], 0, 255, 0, 255, 128);
    }
    // Unselected walls go in the first pass and the selected one in the second, so its lines are
    // drawn after those of its neighbours. The selected wall comes last in every sub-mode, but it
    // turns yellow only while boxes are being edited.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kMap3WallMax; ++i) {
            const MAP3_WALL_BOX& w = m->boxWalls[i];
            bool sel = i == EditMap3.box;
            if (!w.used || sel != (pass == 1)) continue;
            SquareDraw(w.x, w.z, w.size, w.angle, ground, ceiling, sel && EditMap3.subMode == MAP3_SUB_BOX);
        }
    // Same two-pass order for the circular walls.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kMap3WallMax; ++i) {
            const MAP3_WALL_CIRCLE& w = m->circleWalls[i];
            bool sel = i == EditMap3.circle;
            if (!w.used || sel != (pass == 1)) continue;
            CircleDraw(w.x, w.z, w.size, ground, ceiling, true, sel && EditMap3.subMode == MAP3_SUB_CIRCLE);
        }
    for (size_t i = 0; i < m->places.size(); ++i) {
        const MAP3_PLACE& p = m->places[i];
        if (!InRange(m->bases, p.base)) continue;   // a placement naming no base has no shape
        const MAP3_BASE& b = m->bases[(size_t)p.base];
        bool sel = (int)i == EditMap3.place && EditMap3.subMode == MAP3_SUB_MODEL;
        // The base's size is scaled by the placement. The shape stands on the placement's y, so y
        // 2, size 10 and scale 1.5 put the top at 17. The x size serves as half-side or radius.
        float top = p.position.y + b.size.y * p.scale.y, s = b.size.x * p.scale.x;
        // The x components of both angles are added and used as the turn about the vertical axis.
        // A collision kind other than 1 or 2 draws no shape here.
        if (b.collisionKind == 1) SquareDraw(p.position.x, p.position.z, s, b.angle.x + p.rotation.x, p.position.y, top, sel);
        else if (b.collisionKind == 2) CircleDraw(p.position.x, p.position.z, s, p.position.y, top, true, sel);
        const CHARA_OBJECT* c = Chara_Get(p.chara);
        const Model3* model = c ? Model3_Get(c->model) : nullptr;
        // This ring shows the character model's own collision radius, apart from the base's shape.
        // It lies 0.1 above the character's position so that it does not coincide with a floor at
        // that height.
        if (c && model) CircleDraw(c->position.x, c->position.z, model->collisionRadius, 0, c->position.y + 0.1f, false, sel);
    }
    for (size_t i = 0; i < m->events.size(); ++i) {
        const MAP3_EVENT& e = m->events[i];
        bool sel = (int)i == EditMap3.event && EditMap3.subMode == MAP3_SUB_EVENT;
        int g = sel ? 255 : 0;
        // The event size is a half extent: position 10 with size 3 spans 7 to 13.
        float x0 = e.position.x - e.size.x, x1 = e.position.x + e.size.x, z0 = e.position.z - e.size.z,
              z1 = e.position.z + e.size.z, y0 = e.position.y - e.size.y, y1 = e.position.y + e.size.y;
        const float xs[4] = {x0, x1, x1, x0}, zs[4] = {z0, z0, z1, z1};
        for (int k = 0; k < 4; ++k) {
            Line(xs[k], y1, zs[k], xs[(k + 1) % 4], y1, zs[(k + 1) % 4], 255, g, 0);
            Line(xs[k], y0, zs[k], xs[k], y1, zs[k], 255, g, 0);
        }
    }
    float minX = m->bounds[0], minZ = m->bounds[2], maxX = m->bounds[3], maxZ = m->bounds[5];
    // The range walls rise to 7 above the reference position rather than to the map's ceiling.
    float top = EditMap3_ReferencePosition().y + 7.0f;
    // The ground comes first, then the sides at minimum x, maximum x, maximum z and minimum z,
    // each in its own translucent colour.
    RangeQuad(minX, ground, maxZ, maxX, ground, maxZ, maxX, ground, minZ, minX, ground, minZ, 255, 128, 128, 64);
    RangeQuad(minX, top, maxZ, minX, top, minZ, minX, ground, minZ, minX, ground, maxZ, 0, 255, 100, 128);
    RangeQuad(maxX, top, minZ, maxX, top, maxZ, maxX, ground, maxZ, maxX, ground, minZ, 0, 255, 100, 128);
    RangeQuad(maxX, top, maxZ, minX, top, maxZ, minX, ground, maxZ, maxX, ground, maxZ, 64, 128, 255, 128);
    RangeQuad(minX, top, minZ, maxX, top, minZ, maxX, ground, minZ, minX, ground, minZ, 0, 255, 255, 64);
}

// The model and polygon counts are printed before the map test, so they show even when no map is
// loaded.
void EditMap3_DrawOverlay() {
    Text_Print(120, 200, "描画モデル数 %d", DrawModelCount_Get());
    Text_Print(120, 225, "描画ポリゴン数 %d", DrawPolyCount_Get());
    MAP3_DATA* m = EditMap3_Map();
    if (!m) return;
    // Projects a world position to the screen and prints the index there, yellow for the selection
    // and grey otherwise.
    auto number = [](Vec3 at, int n, bool sel, int dx, int dy) {
        Vec3 s = ZQ.WorldTo2D(at.x, at.y, at.z);
        if (sel) Text_ColorSet(255, 255, 0, 255);
        else Text_ColorSet(192, 192, 192, 255);
        Text_Print((int)s.x + dx, (int)s.y + dy, "%d", n);
    };
    switch (EditMap3.subMode) {
        case MAP3_SUB_BOX:
            // The number shown is the slot index, so gaps appear where slots are unused.
            for (int i = 0; i < kMap3WallMax; ++i)
                if (m->boxWalls[i].used) number({m->boxWalls[i].x, m->boxWalls[i].y, m->boxWalls[i].z}, i, i == EditMap3.box, 0, 0);
            break;
        case MAP3_SUB_CIRCLE:
            for (int i = 0; i < kMap3WallMax; ++i)
                if (m->circleWalls[i].used)
                    number({m->circleWalls[i].x, m->circleWalls[i].y, m->circleWalls[i].z}, i, i == EditMap3.circle, 0, 0);
            break;
        case MAP3_SUB_MODEL:
            for (size_t i = 0; i < m->places.size(); ++i) number(m->places[i].position, (int)i, (int)i == EditMap3.place, -8, -16);
            break;
        case MAP3_SUB_EFFECT:
            for (size_t i = 0; i < m->effects.size(); ++i) number(m->effects[i].position, (int)i, (int)i == EditMap3.effect, 0, 0);
            break;
        case MAP3_SUB_EVENT:
            for (size_t i = 0; i < m->events.size(); ++i) number(m->events[i].position, (int)i, (int)i == EditMap3.event, 0, 0);
            break;
        default: break;
    }
    // The text colour stays set between calls, so white is put back for whatever prints next.
    Text_ColorSet(255, 255, 255, 255);
}

void EditMap3_Update() {
    ZQ.ClearColor[0] = ZQ.ClearColor[1] = ZQ.ClearColor[2] = 128;
    MAP3_DATA* m = EditMap3_Map();
    if (CHARA_OBJECT* player = Chara_Get(EditMap3.playerChara); player && player->inUse) {
        // The tool player is the shell's current object in this mode.
        CurrentModelSlot = EditMap3.playerChara;
        // The order matters: the walk moves the player, the collision step then works on that new
        // position, and the view is centred on the result.
        EditMap_PlayerWalk(EditMap3.playerChara, 23);
        if (Playing && m) Chara_MapCollision(m);
        EDIT_VIEW& v = ZQ.EditViews[23][0];
        v.centreX = player->position.x;
        v.centreY = player->position.y + 10;
        v.centreZ = player->position.z;
    }
    if (m) {
        // The map data is the master copy. Character objects are overwritten from it on every
        // update, so a change made straight to an object's position, rotation or scale is lost
        // here.
        for (MAP3_PLACE& p : m->places)
            if (CHARA_OBJECT* c = Chara_Get(p.chara)) {
                Chara_PositionSet(c, p.position);
                Chara_RotationSet(c, p.rotation);
                Chara_ScaleSet(c, p.scale);
            }
        // Effects follow the same rule for position alone; one without a live instance is skipped.
        for (MAP3_EFFECT& e : m->effects)
            if (EFFECT_INSTANCE* inst = Effect_InstanceGet(Map3_EffectInstance(&e))) {
                inst->position[0] = e.position.x;
                inst->position[1] = e.position.y;
                inst->position[2] = e.position.z;
            }
    }
    Draw3D_Set(1);
    ZQ.EditViews[23][0].used = 1;
    // Set again on every update, so the view keeps repainting without waiting for input.
    ZQ.EditViews[23][0].redraw = 1;
    Studio_RedrawAll();
}

void EditMap3_KeyDown(int key) {
    // These keys change no data here; they just mark the box window for refresh.
    if (key == 'E' || key == 'G' || key == 'R' || key == 'T') EditMap3_Window(MAP3_WIN_BOX).refresh = 1;
}

void EditMap3_LButtonDown(int) { g_pressX = g_lastX = EditMouseX; g_pressY = g_lastY = EditMouseY; }
void EditMap3_MButtonDown(int) { g_pressX = g_lastX = EditMouseX; g_pressY = g_lastY = EditMouseY; }
void EditMap3_RButtonDown(int) { g_pressX = g_lastX = EditMouseX; g_pressY = g_lastY = EditMouseY; }

void EditMap3_MouseMove(int) {
    MAP3_DATA* m = EditMap3_Map();
    g_lastX = EditMouseX;
    g_lastY = EditMouseY;
    // Editing needs the left button alone; any combination with another button is ignored.
    if (!m || !ZQ.MouseLeft || ZQ.MouseMiddle || ZQ.MouseRight) return;
    float dx = EditMouseDeltaX, dy = EditMouseDeltaY, zoom = CurrentView ? CurrentView->zoom : 1.0f;
    // Each case either sets this to a window or returns, so the index used at the end is always a
    // real one.
    int refresh = -1;
    switch (EditMap3.subMode) {
        case MAP3_SUB_BOX: {
            int i = EditMap3.box;
            if (i < 0 || i >= kMap3WallMax || !m->boxWalls[i].used) return;
            MAP3_WALL_BOX& w = m->boxWalls[i];
            // Mode 0 moves, mode 1 turns by 0.2 degrees per unit of mouse movement, and any other
            // mode resizes.
            if (EditMap3.boxMode == 0) ViewMove(dx, dy, &w.x, &w.z);
            else if (EditMap3.boxMode == 1) w.angle += dx * 0.2f - dy * 0.2f;
            else w.size = Grow(w.size, dx, dy, 0.1f);
            refresh = MAP3_WIN_BOX;
            break;
        }
        case MAP3_SUB_CIRCLE: {
            int i = EditMap3.circle;
            if (i < 0 || i >= kMap3WallMax || !m->circleWalls[i].used) return;
            MAP3_WALL_CIRCLE& w = m->circleWalls[i];
            if (EditMap3.circleMode == 0) ViewMove(dx, dy, &w.x, &w.z);
            else if (EditMap3.circleMode == 2) w.size = Grow(w.size, dx, dy, 0.1f);
            refresh = MAP3_WIN_CIRCLE;
            break;
        }
        case MAP3_SUB_MODEL: {
            if (!InRange(m->places, EditMap3.place)) return;
            MAP3_PLACE& p = m->places[(size_t)EditMap3.place];
            if (EditMap3.placeMode == 0) {
                // Shift turns the vertical drag into height. Placements move along the world axes,
                // not the view's, by an amount proportional to the drag: at zoom 8 a delta of 10
                // gives 0.96.
                if (ZQ.Key[VK_SHIFT]) {
                    p.position.y -= zoom * dy * 0.012f;
                } else {
                    p.position.x += zoom * dx * 0.012f;
                    p.position.z -= zoom * dy * 0.012f;
                }
            } else if (EditMap3.placeMode == 1) {
                p.rotation.x += dx * 0.5f - dy * 0.5f;
            } else {
                // The new x scale is copied to y and z, so a placement with unequal scales becomes
                // uniform on its first scaling drag.
                p.scale.x = Grow(p.scale.x, dx, dy, 0.01f);
                p.scale.y = p.scale.z = p.scale.x;
            }
            refresh = MAP3_WIN_PLACE;
            break;
        }
        case MAP3_SUB_EFFECT:
            // Effects can only be moved; in another mode nothing changes and no refresh is asked
            // for.
            if (!InRange(m->effects, EditMap3.effect) || EditMap3.effectMode != 0) return;
            ViewMove(dx, dy, &m->effects[(size_t)EditMap3.effect].position.x, &m->effects[(size_t)EditMap3.effect].position.z);
            refresh = MAP3_WIN_EFFECT;
            break;
        case MAP3_SUB_EVENT: {
            if (!InRange(m->events, EditMap3.event)) return;
            MAP3_EVENT& e = m->events[(size_t)EditMap3.event];
            if (EditMap3.eventMode == 0) ViewMove(dx, dy, &e.position.x, &e.position.z);
            else if (EditMap3.eventMode == 2) e.size.x = e.size.y = e.size.z = Grow(e.size.x, dx, dy, 0.1f);
            refresh = MAP3_WIN_EVENT;
            break;
        }
        default: return;
    }
    EditMap3_Window(refresh).refresh = 1;
}

void EditMap3_RButtonUp(int) {
    MAP3_DATA* m = EditMap3_Map();
    // A release even one pixel from the press counts as a drag and picks nothing. Holding Z also
    // disables the pick.
    if (!m || EditMouseX != g_pressX || EditMouseY != g_pressY || ZQ.Key['Z']) return;
    // Walls are tested at the reference height instead of their stored y; the other kinds use
    // their own positions.
    float refY = EditMap3_ReferencePosition().y;
    // The two lists run in parallel because unused wall slots are skipped: with slots 0 and 3 in
    // use, ids holds 0 and 3, and the second point must select 3.
    std::vector<Vec3> points;
    std::vector<int> ids;
    switch (EditMap3.subMode) {
        case MAP3_SUB_BOX:
            for (int i = 0; i < kMap3WallMax; ++i)
                if (m->boxWalls[i].used) points.push_back({m->boxWalls[i].x, refY, m->boxWalls[i].z}), ids.push_back(i);
            break;
        case MAP3_SUB_CIRCLE:
            for (int i = 0; i < kMap3WallMax; ++i)
                if (m->circleWalls[i].used) points.push_back({m->circleWalls[i].x, refY, m->circleWalls[i].z}), ids.push_back(i);
            break;
        case MAP3_SUB_MODEL:
            for (size_t i = 0; i < m->places.size(); ++i) points.push_back(m->places[i].position), ids.push_back((int)i);
            break;
        case MAP3_SUB_EFFECT:
            for (size_t i = 0; i < m->effects.size(); ++i) points.push_back(m->effects[i].position), ids.push_back((int)i);
            break;
        case MAP3_SUB_EVENT:
            for (size_t i = 0; i < m->events.size(); ++i) points.push_back(m->events[i].position), ids.push_back((int)i);
            break;
        default: return;
    }
    // In practice this sets no distance limit, so the nearest item is taken even when the click is
    // far from it.
    float best = 99999.9f;
    int pick = -1;
    for (size_t i = 0; i < points.size(); ++i) {
        Vec3 s = ZQ.WorldTo2D(points[i].x, points[i].y, points[i].z);
        float d = std::sqrt((s.x - (float)ZQ.MouseX) * (s.x - (float)ZQ.MouseX) + (s.y - (float)ZQ.MouseY) * (s.y - (float)ZQ.MouseY));
        // The strict comparison gives a tie to the item listed first.
        if (d < best) {
            best = d;
            pick = ids[i];
        }
    }
    // With no candidates the old selection stays.
    if (pick < 0) return;
    // Both tables are indexed by the sub-mode, so their order has to follow the MAP3_SUB values.
    // Sub-modes without a list have already returned in the switch.
    int* sel[] = {nullptr, &EditMap3.box, &EditMap3.circle, &EditMap3.place, &EditMap3.effect, &EditMap3.event};
    const int win[] = {0, MAP3_WIN_BOX, MAP3_WIN_CIRCLE, MAP3_WIN_PLACE, MAP3_WIN_EFFECT, MAP3_WIN_EVENT};
    if (*sel[EditMap3.subMode] != pick) {
        *sel[EditMap3.subMode] = pick;
        EditMap3_Window(win[EditMap3.subMode]).refresh = 1;
    }
}
