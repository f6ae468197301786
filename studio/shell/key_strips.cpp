// Key strips and image views (see key_strips.h). Every picture is drawn into one canvas of our own and
// copied into the canvas control of its window; texts are kept with the picture and drawn by the control
// over the copy, in the interface's font. Every write is clipped to the canvas, so a row, key or texture
// past its edge draws nothing. Leans on the timeline rows, the content records and the dialog layer.
#include "studio/shell/key_strips.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/model/model_texture.h"
#include "lib/model/obj3.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "lib/scene/model2.h"
#include "lib/scene/movie.h"
#include "lib/scene/obj2.h"
#include "studio/model_edit/model3_slots.h"
#include "studio/model_edit/model3_texture.h"
#include "lib/model/model3.h"
#include "platform/gfx/gfx.h"
#include "studio/shell/views.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/modes.h"
#include "studio/shell/timeline.h"

// Paints the editors' strips and texture views on request. Other code raises a repaint flag,
// KeyView_PaintAll matches the flags against the open windows, and the painter it picks calls
// Begin, reads the current record, draws and ends by copying the result to its window. The
// painters share one canvas, one text list and one text colour, so a picture has to be finished
// and copied before the next begins. Two of them also change the shared timeline rows for the
// length of a paint and put them back. The texture views do more than draw: they set and clear the
// corner marks of the model.
uint32_t* KeyViewCanvas = nullptr;
// Divisor of the time axis: a frame lies frame * 10 / TimelineScale pixels from the origin, so at
// 4 frame 60 is 150 pixels along. A larger value squeezes the strip, and zero would divide by
// zero.
int TimelineScale = 4;
// Both offsets are added to the drawing position, so a strip scrolled to later frames or lower
// rows has negative values. The effect strip uses the horizontal one only.
int KeyStripScrollX = 0, KeyStripScrollY = 0;
// Used by the effect and movie strips: the name width is where their keys begin. KeyStripTop is
// both the header height and the first row of the effect strip.
int KeyStripNameWidth = 0, KeyStripTop = 90;
// Row with a second marker line along its lower edge; -1 draws none.
int KeyStripMarkedRow = -1;
// Number of the first group in a group strip, which shows 15 from here on.
int GroupStripTop = 0;
// 1 makes KeyView_PaintAll draw the group tracks in the 3D motion window; other values give the
// bone strip.
int MotionKind = 0;
// Repaint flags: exactly 1 asks for a paint. This one and TexViewRepaint are shared by the 2D and
// the 3D window, and the 2D window is tried first.
int GroupStripRepaint = 0;
int Obj2ImageRepaint = 0;
int Obj2KeyRepaint = 0;
int TexViewRepaint = 0;
int Motion2DKeyRepaint = 0;
int Obj3KeyRepaint = 0;
int Motion3DKeyRepaint = 0;
int EffectKeyRepaint = 0;

namespace {
// A text waiting for the copy to the window. It owns its characters, so the caller's buffer may go
// away before the text is drawn.
struct CANVAS_TEXT {
    int x, y;
    uint32_t colour;   // 0x00RRGGBB
    std::string text;
};

// Gets its size once and is not resized after that, which keeps the KeyViewCanvas pointer into it
// valid.
std::vector<uint32_t> g_canvas;
std::vector<CANVAS_TEXT> g_texts;
// Taken by each text at the moment it is added. Begin does not reset it, so a painter that needs a
// certain colour sets it first.
uint32_t g_textColour = 0xFFFFFF;

// Packs a colour as 0x00RRGGBB, cutting each part to 0..255 so that it cannot spill into its
// neighbour: (300, -5, 16) gives 0xFF0010.
uint32_t Rgb(int r, int g, int b) {
    return (uint32_t)std::clamp(r, 0, 255) << 16 | (uint32_t)std::clamp(g, 0, 255) << 8 | (uint32_t)std::clamp(b, 0, 255);
}

// The bounds test for single pixels. Lines and thumbnails rely on it and may pass coordinates
// outside the canvas.
void Put(int x, int y, uint32_t c) {
    if (KeyViewCanvas && x >= 0 && y >= 0 && x < kKeyViewWidth && y < kKeyViewHeight)
        KeyViewCanvas[(size_t)y * kKeyViewWidth + (size_t)x] = c;
}

// The client size of a window, 0 x 0 for none.
void ClientSize(WinHandle w, int* width, int* height) {
    WinRect r{};
    *width = *height = 0;
    // The result is cut to the canvas size below, so painters can use it as a loop limit on the
    // canvas.
    if (w && Win_ClientRectGet(w, &r)) *width = r.right - r.left, *height = r.bottom - r.top;
    *width = std::clamp(*width, 0, kKeyViewWidth);
    *height = std::clamp(*height, 0, kKeyViewHeight);
}

// A picture starts with no texts.
void Begin() {
    // Pixels of the previous picture stay in the canvas; each painter fills the ground it needs
    // itself.
    KeyView_DibCreate();
    g_texts.clear();
}

// The 2D and the 3D motion editor use the same dialog resource, so the edit mode decides whose
// window it is. In another mode the answer is null, and the painter draws nothing into it.
WinHandle KeyWindow(int mode) {
    if (ZQ.EditMode != mode) return nullptr;
    return Dlg_FindByResource("MOTION_KEY_DLG");
}

// ---- the bone and part strips ----
struct STRIP {
    const char* rowFormat;     // "%s %d:%s" with prefix, number, name; or "%s" with the name only
    int markedGrey;            // the marked row's line: (g, g, 0)
    bool keysFromRowZero;      // the 3D object strip keys every row; the bone strips skip node 0
    // The current frame and key number appear in the header; the length places the green end line.
    int frame, keyIndex, length;
    // Has to agree with rowFormat: true passes prefix, number and name, false passes the name
    // alone. A format that expects other arguments would read garbage.
    bool hasChildrenFlag;
    // Asked only after hasChildren has said yes for the node. hasChildren itself may be null,
    // which leaves the rows without fold signs.
    bool (*expanded)(int node);
    bool (*hasChildren)(int node);
};

// Draws a whole strip from TimelineRows. The order matters because later fills and lines cover
// earlier ones: names, key area, keys, selection and marker lines, and then the header, whose fill
// wipes whatever pixels of scrolled rows reached above y 28. Texts wait in their list, so no fill
// removes them.
void StripPaint(WinHandle window, const STRIP& s) {
    int width, height;
    ClientSize(window, &width, &height);
    int top = KeyStripScrollY + 28;
    KeyView_Fill(0, 28, kKeyStripLeft, height, 0);
    KeyView_TextColorSet(255, 255, 255);
    for (int i = 0; i < TimelineRowCount; ++i) {
        const TIMELINE_ROW& r = TimelineRows[i];
        int y = top + i * kKeyStripRowHeight;
        const char* prefix = "　";
        // Minus for an open node, plus for a closed one; a node without children keeps the wide
        // space, so the names stay aligned.
        if (s.hasChildren && s.hasChildren(r.index)) prefix = s.expanded(r.index) ? "－" : "＋";
        // Leaves out rows that lie completely under the header or below the window.
        if (y + kKeyStripRowHeight < 28 || y > height) continue;
        if (s.hasChildrenFlag) {
            KeyView_Text(1 + 16 * r.depth, y + 2, s.rowFormat, prefix, r.index, r.name);
            // Drawn at the same place as the prefix, so the box and the sign together look like a
            // tree button.
            KeyView_Text(1 + 16 * r.depth, y + 2, "□");
        } else {
            KeyView_Text(1 + 16 * r.depth, y + 2, s.rowFormat, r.name);
        }
    }
    KeyView_Fill(kKeyStripLeft, 28, width, height, 0);
    for (int i = 0; i < TimelineRowCount; ++i) {
        const TIMELINE_ROW& r = TimelineRows[i];
        int y = top + i * kKeyStripRowHeight;
        KeyView_Line(kKeyStripLeft, y + kKeyStripRowHeight, kKeyStripLineEnd, y + kKeyStripRowHeight, 128, 128, 128);
        // Node 0 gets its separator line but no keys in the bone strips.
        if (r.index <= 0 && !s.keysFromRowZero) continue;
        // The count is cut to the size of the keyFrame table, so a wrong count cannot read past
        // it.
        for (int k = 0; k < std::clamp(r.keyCount, 0, kTimelineKeyMax); ++k) {
            int x = KeyStrip_FrameX(r.keyFrame[k]);
            // The left edge is tested as well, because a key scrolled to the left would otherwise
            // land on the names.
            if (x >= kKeyStripLeft && x < width) KeyView_Box(x + 1, y + 2, x + 7, y + 19, 0, 160, 255);
        }
    }
    int sel = TimelineSelectedRow;
    // While stopped, the current frame is a yellow box on the selected row; during playback the
    // cyan line further down takes its place.
    if (!Playing && sel >= 0 && sel < TimelineRowCount) {
        int x = KeyStrip_FrameX(s.frame), y = top + sel * kKeyStripRowHeight;
        if (x >= kKeyStripLeft && x < width) KeyView_Box(x, y, x + 8, y + kKeyStripRowHeight, 255, 255, 0);
    }
    KeyView_Line(kKeyStripLeft, top, kKeyStripLeft, height, 255, 255, 255);
    if (KeyStripMarkedRow >= 0) {
        int y = top + (KeyStripMarkedRow + 1) * kKeyStripRowHeight;
        KeyView_Line(0, y, kKeyStripLineEnd, y, s.markedGrey, s.markedGrey, 0);
    }
    // Drawn after the marked row's line, so the selection colour wins when both fall on the same
    // row.
    if (sel >= 0) {
        int y = top + (sel + 1) * kKeyStripRowHeight;
        KeyView_Line(0, y, kKeyStripLineEnd, y, 200, 200, 0);
    }
    int end = KeyStrip_FrameX(s.length);
    if (end >= kKeyStripLeft && end < width) KeyView_Line(end, 28, end, height, 0, 255, 0);
    if (Playing) {
        int x = KeyStrip_FrameX(s.frame);
        if (x >= kKeyStripLeft && x < width) KeyView_Line(x, 28, x, height, 0, 255, 255);
    }
    KeyView_Fill(0, 0, width, 28, 0);
    KeyView_Line(0, 28, width, 28, 255, 255, 255);
    // A number and a tick every 60 frames, 150 pixels apart at scale 4. Positions grow with the
    // frame, so the first one past the right edge ends the loop; those left of the key area are
    // passed over.
    for (int f = 60; f < 100000; f += 60) {
        int x = KeyStrip_FrameX(f);
        if (x >= width) break;
        if (x < kKeyStripLeft) continue;
        KeyView_Text(x - 2, 6, "%d", f);
        KeyView_Line(x, 24, x, 28, 255, 255, 255);
    }
    KeyView_Text(72, 6, "Frame %d", s.frame);
    KeyView_Text(5, 6, "Key %d", s.keyIndex);
    KeyView_CopyToWindow(window, 0, width, height);
}

// The update has to come before the pointer is read. Bone3DExpanded and Bone3DHasChildren read the
// same pointer, so the 3D bone painter calls this first. The result can be null.
Model3* Model3Shown() {
    Studio_CurrentUpdate();
    return Model3Edit_Model;
}

bool Bone3DExpanded(int b) { return Model3Edit_Model && b >= 0 && b < kModel3Bones && Model3Edit_Model->bones[b].expanded == 1; }
// Searches the parent numbers for b. Bone 0 is the root and not counted as a child, and a bone
// that names itself as parent does not count either.
bool Bone3DHasChildren(int b) {
    Model3* m = Model3Edit_Model;
    if (!m) return false;
    for (int i = 1; i < std::clamp(m->boneCount, 0, kModel3Bones); ++i)
        if (m->bones[i].parent == b && i != b) return true;
    return false;
}
bool Bone2DHasChildren(int b) {
    MODEL2_DATA* m = Model2_Get(0);
    if (!m) return false;
    for (int i = 1; i < std::clamp<int>(m->boneCount, 0, kModel2Bones); ++i)
        if (m->bones[i].parent == b && i != b) return true;
    return false;
}
// Fills the expanded slot of strips whose hasChildren is null; StripPaint does not call it in that
// case.
bool AlwaysExpanded(int) { return true; }
bool Obj2PartExpanded(int p) { return p >= 0 && p < 128 && TimelineExpandedZQA[p] == 1; }
// Unlike the bone versions, this search starts at 0, so part 0 can count as a child of another
// part.
bool Obj2PartHasChildren(int p) {
    Obj2* o = Edit2D_Obj2Id >= 0 ? Obj2_Get(Edit2D_Obj2Id) : nullptr;
    if (!o) return false;
    for (int i = 0; i < std::clamp<int>(o->partCount, 0, kObj2Parts); ++i)
        if (o->parent[i] == p && i != p) return true;
    return false;
}
bool Bone2DExpanded(int b) { return b >= 0 && b < 128 && TimelineExpandedZQB[b] == 1; }

// The motion number is checked against the stored count and the real size of the list, whichever
// is smaller; outside that range the length is 0.
int Model3Length(const Model3* m) {
    return m->motion >= 0 && m->motion < std::min(m->motionCount, (int)m->motions.size()) ? m->motions[(size_t)m->motion].length : 0;
}
}  // namespace

// ---- canvas and primitives ----
void KeyView_DibCreate() {
    // Allocates on the first call only, so painters can call it before every picture.
    if (g_canvas.empty()) g_canvas.assign((size_t)kKeyViewWidth * kKeyViewHeight, 0);
    KeyViewCanvas = g_canvas.data();
}

void KeyView_TextColorSet(int red, int green, int blue) { g_textColour = Rgb(red, green, blue); }

// Formats at once and stores the result with the current colour; nothing reaches the canvas here.
// Anything past 255 bytes is cut. Names belong in a %s argument, since a percent sign inside the
// format would be taken as a directive.
void KeyView_Text(int x, int y, const char* format, ...) {
    if (!format) return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_texts.push_back({x, y, g_textColour, text});
}

// The end point is not drawn: a line from x 0 to 18 covers 0..17, and a line of length zero draws
// nothing.
void KeyView_Line(int x1, int y1, int x2, int y2, int red, int green, int blue) {
    uint32_t c = Rgb(red, green, blue);
    // Long lines are cut to the canvas first, so a far-off point costs nothing.
    if (y1 == y2) {
        if (y1 < 0 || y1 >= kKeyViewHeight) return;
        int step = x2 >= x1 ? 1 : -1;
        for (int x = x1; x != x2; x += step) {
            // Stops as soon as the walk leaves the canvas on the far side; points before the near
            // side are dropped by Put.
            if ((step > 0 && x >= kKeyViewWidth) || (step < 0 && x < 0)) break;
            Put(x, y1, c);
        }
        return;
    }
    if (x1 == x2) {
        if (x1 < 0 || x1 >= kKeyViewWidth) return;
        int step = y2 >= y1 ? 1 : -1;
        for (int y = y1; y != y2; y += step) {
            if ((step > 0 && y >= kKeyViewHeight) || (step < 0 && y < 0)) break;
            Put(x1, y, c);
        }
        return;
    }
    // Bresenham's line with one error value for both axes; dy is kept negative. From (0,0) to
    // (4,2) e starts at 2 and the pixels are (0,0), (1,1), (2,1) and (3,2), with (4,2) left out.
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1), sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1, e = dx + dy;
    // The step limit bounds the work for far-off points; a sloped line longer than that ends
    // early.
    for (int x = x1, y = y1, n = 0; (x != x2 || y != y2) && n < 4 * (kKeyViewWidth + kKeyViewHeight); ++n) {
        Put(x, y, c);
        int e2 = 2 * e;
        if (e2 >= dy) e += dy, x += sx;
        if (e2 <= dx) e += dx, y += sy;
    }
}

// Each side starts on the corner where the previous one stopped, so the four open-ended lines
// close the frame, and x2 and y2 belong to it.
void KeyView_Box(int x1, int y1, int x2, int y2, int red, int green, int blue) {
    KeyView_Line(x1, y1, x2, y1, red, green, blue);
    KeyView_Line(x2, y1, x2, y2, red, green, blue);
    KeyView_Line(x2, y2, x1, y2, red, green, blue);
    KeyView_Line(x1, y2, x1, y1, red, green, blue);
}

// Fills up to but not including x2 and y2. Reversed corners fill nothing: the row loop does not
// run, and std::max makes the column range empty. It creates the canvas itself, so it works before
// any Begin.
void KeyView_Fill(int x1, int y1, int x2, int y2, uint32_t colour) {
    KeyView_DibCreate();
    x1 = std::clamp(x1, 0, kKeyViewWidth), x2 = std::clamp(x2, 0, kKeyViewWidth);
    y1 = std::clamp(y1, 0, kKeyViewHeight), y2 = std::clamp(y2, 0, kKeyViewHeight);
    for (int y = y1; y < y2; ++y) std::fill(KeyViewCanvas + (size_t)y * kKeyViewWidth + x1, KeyViewCanvas + (size_t)y * kKeyViewWidth + std::max(x1, x2), colour & 0xFFFFFF);
}

// Packs the bytes from low to high: (16, 32, 48) becomes 0x302010.
void KeyView_Pixel(int x, int y, uint8_t c0, uint8_t c1, uint8_t c2) {
    // The first byte is the lowest of the pixel value (blue in 0x00RRGGBB).
    Put(x, y, (uint32_t)c0 | (uint32_t)c1 << 8 | (uint32_t)c2 << 16);
}

// Outside the canvas, or before it exists, the answer is 0, the same as for a black pixel.
uint32_t KeyView_PixelGet(int x, int y) {
    if (!KeyViewCanvas || x < 0 || y < 0 || x >= kKeyViewWidth || y >= kKeyViewHeight) return 0;
    return KeyViewCanvas[(size_t)y * kKeyViewWidth + (size_t)x];
}

// Copies the top left width x height of the picture into the window's canvas control, moved right
// by x, then adds the waiting texts. The texts must come second, since the pixels would overwrite
// them. A missing control is created on the way.
void KeyView_CopyToWindow(WinHandle window, int x, int width, int height) {
    if (!window || !KeyViewCanvas) return;
    WinHandle canvas = Dlg_Item(window, kKeyViewCanvasId);
    if (!canvas) {
        int cw, ch;
        ClientSize(window, &cw, &ch);
        // The control gets the client size of this moment, at least 1 x 1, so an empty client area
        // still gives a valid size.
        canvas = Dlg_ControlCreate(window, DLGC_CANVAS, kKeyViewCanvasId, "", 0, 0, std::max(cw, 1), std::max(ch, 1), 0);
    }
    int cw = 0, ch = 0;
    uint8_t* pixels = canvas ? Canvas_Pixels(canvas, &cw, &ch) : nullptr;
    if (!pixels) return;
    for (int y = 0; y < std::min({height, ch, kKeyViewHeight}); ++y)
        for (int sx = 0; sx < std::min(width, kKeyViewWidth); ++sx) {
            // x moves the target only; the picture is still read from column 0.
            int dx = sx + x;
            if (dx < 0 || dx >= cw) continue;
            uint32_t c = KeyViewCanvas[(size_t)y * kKeyViewWidth + (size_t)sx];
            uint8_t* p = pixels + ((size_t)y * (size_t)cw + (size_t)dx) * 4;
            // The control stores red, green, blue and alpha as bytes, so the packed colour is
            // taken apart and made opaque.
            p[0] = (uint8_t)(c >> 16), p[1] = (uint8_t)(c >> 8), p[2] = (uint8_t)c, p[3] = 255;
        }
    for (const CANVAS_TEXT& t : g_texts)
        if (t.x < width && t.y < height) Canvas_Text(canvas, t.x + x, t.y, t.text.c_str(), 0xFF000000u | t.colour);
    Canvas_Invalidate(canvas);
}

// The division drops the fraction: at scale 4 frames 0 to 4 lie at 0, 2, 5, 7 and 10 pixels from
// the start, so the steps alternate between 2 and 3.
int KeyStrip_FrameX(int frame) { return frame * 10 / TimelineScale + KeyStripScrollX + kKeyStripLeft + 1; }

// ---- dispatch ----
void KeyView_RepaintAll() {
    // Raises five flags. The 2D object image, the 3D object strip and the effect strip are not
    // among them and wait for their own flag.
    GroupStripRepaint = 1;
    Obj2KeyRepaint = 1;
    TexViewRepaint = 1;
    Motion2DKeyRepaint = 1;
    Motion3DKeyRepaint = 1;
}

void KeyView_PaintAll() {
    Studio_CurrentUpdate();
    KeyView_DibCreate();
    // A flag whose window is closed stays raised, so the strip is painted by the first call after
    // the window opens. It is cleared before the painter runs, so a request made during the paint
    // is kept for the next call.
    auto run = [](int* flag, bool open, void (*painter)()) {
        if (*flag != 1 || !open) return;
        *flag = 0;
        painter();
    };
    run(&GroupStripRepaint, Dlg_FindByResource("2D_GROUP_DLG") != nullptr, KeyView_GroupStrip2D);
    run(&Obj2ImageRepaint, Dlg_FindByResource("2D_OBJ_IMG_DLG") != nullptr, KeyView_ObjImage2D);
    run(&Obj2KeyRepaint, Dlg_FindByResource("2D_OBJ_KEY_DLG") != nullptr, KeyView_ObjStrip2D);
    run(&TexViewRepaint, Dlg_FindByResource("2D_TEX_DLG") != nullptr, KeyView_TexImage2D);
    run(&Motion2DKeyRepaint, KeyWindow(4) != nullptr, KeyView_Motion2DStrip);
    int sub = ZQ.EditSubMode;
    // The range test on the sub-mode has to stand before the table access.
    bool group3D = sub >= 0 && sub < kEditModeCount && Win_WindowExists(Studio.modeTools[sub][1].window) && ZQ.EditMode == 12;
    run(&GroupStripRepaint, group3D, KeyView_GroupStrip3D);
    run(&Obj3KeyRepaint, Dlg_FindByResource("OBJ_KEY_DLG") != nullptr, KeyView_ObjStrip3D);
    run(&TexViewRepaint, Dlg_FindByResource("3D_TEX_DLG") != nullptr, KeyView_TexImage3D);
    run(&Motion3DKeyRepaint, KeyWindow(12) != nullptr, MotionKind == 1 ? KeyView_Motion3DGroupStrip : KeyView_Motion3DStrip);
    run(&EffectKeyRepaint, Dlg_FindByResource("60") != nullptr, KeyView_EffectStrip);
    // The movie strip has no flag: it is painted on each call while its window is open.
    if (ZQ.EditMode == 25 && Dlg_FindByResource("MOVIE_KEY_DLG")) KeyView_MovieStrip();
}

// ---- painters ----
void KeyView_Motion3DStrip() {
    Begin();
    Model3* m = Model3Shown();
    WinHandle w = KeyWindow(12);
    if (!m || !w) return;
    // The selected bone may be -1; the clamp then shows the key number of bone 0.
    int b = std::clamp(ModelEdit_SelectedBone, 0, kModel3Bones - 1);
    STRIP s = {"%s %d:%s", 108, false, m->frame, m->bones[b].keyIndex, Model3Length(m), true, Bone3DExpanded, Bone3DHasChildren};
    StripPaint(w, s);
}

void KeyView_Motion2DStrip() {
    Begin();
    MODEL2_DATA* m = Model2_Get(0);
    WinHandle w = KeyWindow(4);
    if (!m || !w) return;
    int b = std::clamp(ModelEdit_SelectedBone, 0, kModel2Bones - 1);
    int length = m->motion >= 0 && m->motion < kModel2Motions ? m->motions[m->motion].length : 0;
    STRIP s = {"%s %d:%s", 64, false, m->frame, m->bones[b].keyIndex, length, true, Bone2DExpanded, Bone2DHasChildren};
    StripPaint(w, s);
}

void KeyView_ObjStrip2D() {
    Begin();
    Obj2* o = Edit2D_Obj2Id >= 0 ? Obj2_Get(Edit2D_Obj2Id) : nullptr;
    WinHandle w = Dlg_FindByResource("2D_OBJ_KEY_DLG");
    if (!o || !w) return;
    int part = std::clamp(CurrentModelSlot, 0, kObj2Parts - 1);
    int length = o->motion >= 0 && o->motion < (int)o->motions.size() ? o->motions[(size_t)o->motion].frameCount : 0;
    STRIP s = {"%s %d : %s", 108, true, o->frame, o->parts[part].keyIndex, length, true, Obj2PartExpanded, Obj2PartHasChildren};
    StripPaint(w, s);
}

void KeyView_ObjStrip3D() {
    Begin();
    OBJ3_DATA* o = Obj3_Get(0);
    WinHandle w = Dlg_FindByResource("OBJ_KEY_DLG");
    if (!o || !w) return;
    int length = o->motion >= 0 && o->motion < kObj3Motions ? o->motions[o->motion].length : 0;
    // One row: the object's keys are shared by all its items.
    int rows = TimelineRowCount;
    // Changed for this paint only and restored below; a return added in between would leave the
    // timeline with one row.
    TimelineRowCount = std::min(TimelineRowCount, 1);
    STRIP s = {"%s", 108, true, o->frame, o->keyIndex, length, false, AlwaysExpanded, nullptr};
    StripPaint(w, s);
    TimelineRowCount = rows;
}

void KeyView_Motion3DGroupStrip() {
    Begin();
    Model3* m = Model3Shown();
    WinHandle w = KeyWindow(12);
    if (!m || !w) return;
    // The groups stand in for the rows while the strip is drawn.
    static TIMELINE_ROW saved[kTimelineRowMax];
    int rows = TimelineRowCount, selected = TimelineSelectedRow;
    // The whole table is saved, because names, numbers and keys are overwritten below. Every path
    // from here has to reach the restore at the end.
    std::copy(TimelineRows, TimelineRows + kTimelineRowMax, saved);
    int groups = std::clamp(std::min(m->groupCount, (int)m->groups.size()), 0, kTimelineRowMax);
    bool motion = m->motion >= 0 && m->motion < std::min(m->motionCount, (int)m->motions.size());
    for (int g = 0; g < groups; ++g) {
        TIMELINE_ROW& r = TimelineRows[g];
        std::snprintf(r.name, sizeof r.name, "%2d:%s", g, m->groups[(size_t)g].name);
        r.index = g + 1;   // every group row shows its keys
        r.depth = 0;
        r.keyCount = 0;
        // A group past the track table, or a model without a current motion, keeps a row with no
        // keys.
        if (motion && g < kModel3MaxGroups) {
            const MODEL3_GROUP_TRACK& t = m->motions[(size_t)m->motion].tracks[g];
            r.keyCount = std::clamp(t.keyCount, 0, kModel3GroupTrackKeys);
            for (int k = 0; k < r.keyCount; ++k) r.keyFrame[k] = t.keys[k].frame;
        }
    }
    TimelineRowCount = groups;
    // Puts the selection marks of StripPaint on the current group instead of the selected bone.
    TimelineSelectedRow = ModelEdit_CurrentGroup;
    STRIP s = {"%s", 108, true, m->frame, 0, Model3Length(m), false, AlwaysExpanded, nullptr};
    StripPaint(w, s);
    std::copy(saved, saved + kTimelineRowMax, TimelineRows);
    TimelineRowCount = rows, TimelineSelectedRow = selected;
}

namespace {
// The group strips' ground: grey, with a line every 18 pixels in the grey `line`.
void GroupStripGround(int line) {
    // Three columns and 15 rows of 18 pixels make 54 x 270; the grid lines fall on 17, 35, 53 and
    // so on.
    KeyView_Fill(0, 0, 54, 270, Rgb(128, 128, 128));
    for (int y = 17; y < 270; y += 18) KeyView_Line(0, y, 54, y, line, line, line);
    for (int x = 17; x < 54; x += 18) KeyView_Line(x, 0, x, 270, line, line, line);
}

// A group's row at `y`: the check mark when it is shown, its colour swatch.
void GroupStripRow(int y, bool shown, uint32_t colour) {
    if (shown) {
        KeyView_Line(4, y + 9, 8, y + 15, 255, 255, 255);
        KeyView_Line(12, y + 3, 7, y + 14, 255, 255, 255);
    }
    // The swatch covers columns 18..34, between the grid lines at 17 and 35.
    KeyView_Fill(18, y, 35, y + 16, colour);
}

// The 18 x 17 thumbnail of a tw x th texture at the row `y`: every width / 18 and height / 17 texels;
// `texel` gives a texel (by index) as the canvas keeps it.
template <typename Texel>
void GroupStripThumbnail(int y, int tw, int th, Texel texel) {
    // Without a size there is nothing to sample, and the cell stays grey.
    if (tw <= 0 || th <= 0) return;
    // The steps are whole numbers: a width of 256 gives 14, so the last column reads texel 238. A
    // texture narrower than 18 has step 0 and shows its first column throughout. Rounding down
    // keeps each index inside the texture.
    for (int j = 0; j < 17; ++j)
        for (int k = 0; k < 18; ++k) Put(36 + k, y + j, texel((size_t)(th / 17 * j) * (size_t)tw + (size_t)(tw / 18 * k)));
}
}  // namespace

// Paints like the 2D group strip, but the window already has its own canvas control under another
// id, so the pixels are copied here and KeyView_CopyToWindow is not used.
void KeyView_GroupStrip3D() {
    Begin();
    Model3* m = Model3Shown();
    int sub = ZQ.EditSubMode;
    if (!m || sub < 0 || sub >= kEditModeCount) return;
    WinHandle w = Studio.modeTools[sub][1].window;
    if (!w) return;
    GroupStripGround(64);
    int groups = std::min(m->groupCount, (int)m->groups.size());
    for (int i = 0; i < 15; ++i) {
        int g = GroupStripTop + i, y = i * 18;
        if (g < 0 || g >= groups) continue;
        const MODEL3_GROUP& gr = m->groups[(size_t)g];
        // The check mark is the group's visible flag.
        GroupStripRow(y, gr.value488 != 0, Rgb((int)gr.colour.r, (int)gr.colour.g, (int)gr.colour.b));
        int t = gr.texture;
        // Texture 0 gets no thumbnail, and neither does a number past the list or an unused entry.
        if (t <= 0 || t >= std::min<int>(m->textureCount, (int)m->textures.size()) || !m->textures[(size_t)t].used) continue;
        // The shared pixel copy of the texture keeps red in the low byte.
        int tw = 0, th = 0;
        TexturePixelSizeGet(t, &tw, &th);
        GroupStripThumbnail(y, tw, th, [t](size_t at) {
            uint32_t p = TexturePixelGet(t, (int)at);
            // Swaps the red and blue bytes: 0x332211 becomes 0x112233.
            return (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
        });
    }
    WinHandle canvas = Dlg_Item(w, kGroupStripCanvas);
    if (!canvas) return;
    int cw = 0, ch = 0;
    uint8_t* pixels = Canvas_Pixels(canvas, &cw, &ch);
    // A control without pixels ends the loop before the first row.
    for (int y = 0; pixels && y < std::min(ch, 270); ++y)
        for (int x = 0; x < std::min(cw, 54); ++x) {
            uint32_t c = KeyViewCanvas[(size_t)y * kKeyViewWidth + (size_t)x];
            uint8_t* p = pixels + ((size_t)y * (size_t)cw + (size_t)x) * 4;
            p[0] = (uint8_t)(c >> 16), p[1] = (uint8_t)(c >> 8), p[2] = (uint8_t)c, p[3] = 255;
        }
    Canvas_Invalidate(canvas);
}

namespace {
// The effect and movie strips: a row of 25 pixels a part or track from `top`, keys from the name column on.
struct PART_STRIP {
    int top;           // the first row's top
    int headerClear;   // rows above this are the header
    int frame, frameCount, current;
    bool currentBox;   // the current frame's box on the current row
    bool frameLine;    // the current frame as a cyan line
};

// Like KeyStrip_FrameX, but counted from the adjustable name column instead of the fixed one.
int PartFrameX(int frame) { return frame * 10 / TimelineScale + KeyStripNameWidth + KeyStripScrollX; }

// Draws rows, keys, the ruler and the frame marks but does not copy, so the caller can add more
// first. The caller also clears the header beforehand, since the ruler is drawn into it. keys
// needs an entry for each row, and rowText may write up to 300 bytes.
void PartStripPaint(WinHandle window, const PART_STRIP& s, int rows, const std::vector<std::vector<int>>& keys,
                    void (*rowText)(int row, char* out)) {
    int width, height;
    ClientSize(window, &width, &height);
    KeyView_Fill(0, s.headerClear, width, height, 0);
    char text[300];
    for (int i = 0; i < rows; ++i) {
        int y = s.top + 25 * i;
        // Rows run downwards, so the first one below the window ends the loop.
        if (y > height) break;
        KeyView_Line(0, y, width, y, 255, 255, 255);
        if (i == s.current) KeyView_TextColorSet(255, 255, 0);
        else KeyView_TextColorSet(255, 255, 255);
        rowText(i, text);
        KeyView_Text(8, y + 4, "%s", text);
        for (int f : keys[(size_t)i]) {
            int x = PartFrameX(f);
            if (x >= KeyStripNameWidth && x < width) KeyView_Box(x + 3, y + 2, x + 9, y + 23, 0, 128, 255);
        }
    }
    // The last row may have left yellow behind; the ruler and the caller's header texts are meant
    // to be white.
    KeyView_TextColorSet(255, 255, 255);
    int x = PartFrameX(s.frame);
    if (s.currentBox && s.current >= 0 && s.current < rows && x >= KeyStripNameWidth && x < width)
        KeyView_Box(x + 2, s.top + 25 * s.current, x + 10, s.top + 25 * (s.current + 1), 255, 255, 0);
    int end = PartFrameX(s.frameCount);
    if (end >= KeyStripNameWidth && end < width) KeyView_Line(end, s.headerClear, end, height, 0, 255, 0);
    if (s.frameLine && x >= KeyStripNameWidth && x < width) KeyView_Line(x, s.headerClear, x, height, 0, 255, 255);
    KeyView_Line(KeyStripNameWidth, s.headerClear, KeyStripNameWidth, height, 255, 255, 255);
    // Unlike the bone strips, the ruler ends at the last frame.
    for (int f = 60; f <= s.frameCount && f < 100000; f += 60) {
        int rx = PartFrameX(f);
        if (rx >= width) break;
        if (rx < KeyStripNameWidth) continue;
        KeyView_Line(rx, s.headerClear - 4, rx, s.headerClear, 255, 255, 255);
        KeyView_Text(rx - 2, s.headerClear - 22, "%d", f);
    }
}

EFFECT_DATA* EffectShown() { return EffectEditDataIndex >= 0 ? Effect_DataGet(EffectEditDataIndex) : nullptr; }

int EffectFrame() {
    // The effect editor plays its effect through an instance of it; the first active one shows the frame.
    for (int i = 0; i < Effect_InstanceCount(); ++i)
        if (EFFECT_INSTANCE* e = Effect_InstanceGet(i))
            if (e->active && e->effect == EffectEditDataIndex) return e->frame;
    // No active instance of this effect: the strip shows frame 0.
    return 0;
}

// Indexed by a track's type number, so the order of the entries must not change.
const char* const kMovieKindNames[12] = {"２Ｄイメージ", "２Ｄモデル(ZQA)", "２Ｄモデル(ZQB)", "３Ｄモデル(ZQO)",
                                         "３Ｄモデル(ZQP)", "カメラ(３Ｄ用)", "シーン", "ＢＧＭ",
                                         "効果音", "メッセージ", "２Ｄエフェクト", "３Ｄエフェクト"};
}  // namespace

void KeyView_EffectStrip() {
    Begin();
    EFFECT_DATA* e = EffectShown();
    WinHandle w = Dlg_FindByResource("60");
    if (!e || !w) return;
    int rows = (int)e->parts.size();
    std::vector<std::vector<int>> keys((size_t)rows);
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < std::clamp(e->parts[(size_t)i].keyCount, 0, kEffectKeyMax); ++k)
            keys[(size_t)i].push_back(e->parts[(size_t)i].keys[k].frame);
    int frame = EffectFrame();
    // The header is cleared before PartStripPaint, which writes the ruler into it.
    KeyView_Fill(0, 0, kKeyViewWidth, KeyStripTop, 0);
    PART_STRIP s = {KeyStripTop, KeyStripTop, frame, e->frames, CurrentModelSlot, true, false};
    // The callback is a plain function pointer, so the lambda can capture nothing and fetches the
    // effect again.
    PartStripPaint(w, s, rows, keys, [](int i, char* out) {
        std::snprintf(out, 300, "%d : %s", i, EffectShown()->parts[(size_t)i].name);
    });
    // A part that plays a 2D object shows how far the object's motion runs from its first key.
    int width, height;
    ClientSize(w, &width, &height);
    for (int i = 0; i < rows; ++i) {
        const EFFECT_PARTS& part = e->parts[(size_t)i];
        Obj2* o = part.kind == EFFECT_KIND_OBJ2 && part.keyCount > 0 ? Obj2_Get(part.handle) : nullptr;
        if (!o || o->motion < 0 || o->motion >= (int)o->motions.size()) continue;
        int y = KeyStripTop + 25 * i;
        int x = PartFrameX(part.keys[0].frame);
        if (y > height || x < KeyStripNameWidth || x >= width) continue;
        // With a first key at 30, a motion of 60 frames and scale 4, the bar runs from 75 to 225
        // pixels past the start of the key area. Its right end is cut at the window.
        int end = PartFrameX(part.keys[0].frame + o->motions[(size_t)o->motion].frameCount);
        KeyView_Box(x + 3, y + 20, std::min(end, width), y + 23, 128, 0, 255);
    }
    KeyView_Text(12, 6, "%5d", frame);
    KeyView_Text(402, 6, "～");
    KeyView_CopyToWindow(w, 0, width, height);
}

void KeyView_MovieStrip() {
    Begin();
    WinHandle w = Dlg_FindByResource("MOVIE_KEY_DLG");
    if (!w) return;
    // A null track keeps its row, without name or keys, so the row number still equals the track
    // number.
    int rows = (int)MovieData.tracks.size();
    std::vector<std::vector<int>> keys((size_t)rows);
    for (int i = 0; i < rows; ++i)
        if (const MOVIE_TRACK* t = MovieData.tracks[(size_t)i])
            for (int k = 0; k < std::clamp(t->keyCount, 0, kMovieKeys); ++k) keys[(size_t)i].push_back(t->keys[k].frame);
    KeyView_Fill(0, 0, kKeyViewWidth, 88, 0);
    KeyView_Line(0, 88, kKeyViewWidth, 88, 255, 255, 255);
    bool playing = MovieData.playState == 1;
    // The header ends at 89 to spare the white line on 88. The current frame's box is shown while
    // the movie is not playing; the cyan line is drawn in both states.
    PART_STRIP s = {KeyStripScrollY + 88, 89, MovieData.frame, MovieData.frameCount, CurrentModelSlot, !playing, true};
    PartStripPaint(w, s, rows, keys, [](int i, char* out) {
        const MOVIE_TRACK* t = MovieData.tracks[(size_t)i];
        int kind = t ? t->type : -1;
        std::snprintf(out, 300, "%2d : %s ( %s )", i, t ? t->name : "", kind >= 0 && kind < 12 ? kMovieKindNames[kind] : "");
    });
    KeyView_Text(12, 5, "%5d", MovieData.frame);
    KeyView_Text(402, 5, "～");
    KeyView_Text(568, 5, "繰り返し");
    KeyView_Text(663, 5, "次のZQVへ(編集用)");
    KeyView_Text(568, 29, "表示");
    int width, height;
    ClientSize(w, &width, &height);
    KeyView_CopyToWindow(w, 0, width, height);
}

void KeyView_ObjImage2D() {
    Begin();
    Obj2* o = Edit2D_Obj2Id >= 0 ? Obj2_Get(Edit2D_Obj2Id) : nullptr;
    WinHandle w = Dlg_FindByResource("2D_OBJ_IMG_DLG");
    if (!o || !w) return;
    int width, height;
    ClientSize(w, &width, &height);
    KeyView_Fill(0, 0, width, height, Rgb(128, 128, 128));
    int part = std::clamp(CurrentModelSlot, 0, kObj2Parts - 1);
    int n = o->parts[part].texture;
    if (n >= 0 && n < kObj2Textures) {
        // Fills the pixel copy that the size and texel calls below read, so it has to come first.
        Obj2_TexturePixelsRead(o->id, n);
        int tw = Obj2_TextureWidthGet(o->id, n), th = Obj2_TextureHeightGet(o->id, n);
        // The copy's pixels hold red in bits 16..23, as the canvas does.
        for (int y = 0; y < th && y + 25 < kKeyViewHeight; ++y)
            for (int x = 0; x < tw && x < kKeyViewWidth; ++x) Put(x, y + 25, (uint32_t)Obj2_TexturePixelGet(y * tw + x) & 0xFFFFFF);
        // The pivot moves down by the same 25 pixels as the image.
        int px = o->pivotX[n], py = o->pivotY[n] + 25;
        KeyView_Line(px - 6, py - 6, px + 6, py + 6, 255, 255, 0);
        KeyView_Line(px + 6, py - 6, px - 6, py + 6, 255, 255, 0);
    }
    // Shifted 116 pixels to the right; the control's columns left of that are not touched.
    KeyView_CopyToWindow(w, 116, width, height);
}

// ---- texture image views ----
TEX_VIEW_DRAG TexViewDrag = {0, 0, 0, 0, 0};

namespace {
// One corner as the texture views see it: its UV and where its mark lives.
struct TEX_CORNER {
    float u, v;
    uint8_t* mark3D;   // the 3D view marks polygon corners
    int* mark2D;       // the 2D view marks UVs (VertexMarks)
};
// A face prepared for one paint, with at most four corners. Faces that are not shown are kept too,
// because their marks have to be cleared.
struct TEX_FACE {
    int count;
    bool shown;        // in the current group with every corner selected
    TEX_CORNER corners[4];
};

// The texels of the shown texture in canvas form (0x00RRGGBB); reused, so a repaint allocates nothing
// once the largest texture has been seen.
std::vector<uint32_t> g_texels;
// The corners point into the model or the mark table, so the list is rebuilt for each paint and
// must not be used after the model has changed.
std::vector<TEX_FACE> g_faces;
// These sizes tell how much of g_texels is valid, since the buffer only grows. 0 means there is no
// texture to show.
int g_texelWidth = 0, g_texelHeight = 0;

// Narrower than Put: nothing leaves the square of the view, even where the canvas goes on.
void ViewPut(int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < kTexViewSize && y < kTexViewSize) Put(x, y, c);
}

// A line cut to the view first (Liang-Barsky), so a far-off corner at a high zoom costs nothing.
void ViewLine(float x1, float y1, float x2, float y2, uint32_t c) {
    // t0 and t1 are the visible part of the line as fractions of its length. From x -10 to 10 at y
    // 5 the left edge gives -10 / -20 = 0.5, so drawing starts half way, at x 0.
    float t0 = 0, t1 = 1, dx = x2 - x1, dy = y2 - y1;
    const float p[4] = {-dx, dx, -dy, dy}, q[4] = {x1, kTexViewSize - 1 - x1, y1, kTexViewSize - 1 - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            // Parallel to this edge and outside it, so no part can be visible.
            if (q[i] < 0) return;
            continue;
        }
        float r = q[i] / p[i];
        // A negative p means the line enters through this edge and moves the start up; otherwise
        // it leaves and pulls the end down. Once the start passes the end nothing is left.
        if (p[i] < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        if (t0 > t1) return;
    }
    int ax = (int)std::lround(x1 + t0 * dx), ay = (int)std::lround(y1 + t0 * dy);
    int bx = (int)std::lround(x1 + t1 * dx), by = (int)std::lround(y1 + t1 * dy);
    int ex = std::abs(bx - ax), ey = -std::abs(by - ay), sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1, e = ex + ey;
    // The point is drawn before the end test, so unlike KeyView_Line this includes the last pixel.
    for (int n = 0; n <= 2 * kTexViewSize; ++n) {
        ViewPut(ax, ay, c);
        if (ax == bx && ay == by) break;
        int e2 = 2 * e;
        if (e2 >= ey) e += ey, ax += sx;
        if (e2 <= ex) e += ex, ay += sy;
    }
}

void ViewBox(int x1, int y1, int x2, int y2, uint32_t c) {
    ViewLine((float)x1, (float)y1, (float)x2, (float)y1, c);
    ViewLine((float)x2, (float)y1, (float)x2, (float)y2, c);
    ViewLine((float)x2, (float)y2, (float)x1, (float)y2, c);
    ViewLine((float)x1, (float)y2, (float)x1, (float)y1, c);
}

// Paints the view from g_texels and g_faces: texels as squares of the zoom at the scroll offset, the
// outlines of the shown faces, the drag rectangle of the UV select tool and the marked corners.
// `outlines` is false when the current texture is not the current group's.
void TexViewPaint(WinHandle window, bool outlines) {
    KeyView_Fill(0, 0, kTexViewSize, kTexViewSize, 0x484848);
    // Keeps the divisions below away from zero.
    float zoom = std::clamp(TextureViewZoom, 0.25f, 128.0f);
    float sx = (float)TextureImageScroll[0], sy = (float)TextureImageScroll[1];
    int tw = g_texelWidth, th = g_texelHeight;
    if (tw > 0 && th > 0)
        for (int y = 0; y < kTexViewSize; ++y) {
            // Goes from the screen row back to the texel: with scroll 10 and zoom 4, row 18 shows
            // texel 2. Floor turns row 9 into -1, which is skipped, where a cast would give a
            // second texel 0.
            float fy = std::floor(((float)y - sy) / zoom);
            if (fy < 0 || fy >= (float)th) continue;
            for (int x = 0; x < kTexViewSize; ++x) {
                float fx = std::floor(((float)x - sx) / zoom);
                if (fx >= 0 && fx < (float)tw) KeyViewCanvas[(size_t)y * kKeyViewWidth + (size_t)x] = g_texels[(size_t)fy * (size_t)tw + (size_t)fx];
            }
        }
    // UVs map to the texture's size even while its pixels are missing.
    float uw = (float)std::max(tw, 1) * zoom, vh = (float)std::max(th, 1) * zoom;
    // Turns a UV into view pixels: u 0.5 on a texture 64 wide at zoom 2 and scroll 10 lies at 74.
    auto at = [&](const TEX_CORNER& c, float* x, float* y) { *x = c.u * uw + sx, *y = c.v * vh + sy; };
    auto marked = [](const TEX_CORNER& c) { return c.mark3D ? *c.mark3D == 1 : c.mark2D && *c.mark2D == 1; };
    auto markSet = [](const TEX_CORNER& c, int on) {
        if (c.mark3D) *c.mark3D = (uint8_t)on;
        if (c.mark2D) *c.mark2D = on;
    };
    // Without outlines the marks stay as they are.
    if (!outlines) {
        KeyView_CopyToWindow(window, 0, kTexViewSize, kTexViewSize);
        return;
    }
    // A face that is not shown loses its marks first, so a UV it shares with a shown face keeps its mark.
    for (const TEX_FACE& f : g_faces)
        if (!f.shown)
            for (int k = 0; k < f.count; ++k) markSet(f.corners[k], 0);
    const TEX_VIEW_DRAG& d = TexViewDrag;
    // The rectangle works with UV tool 11 only: mode 1 marks the corners inside it, mode 2 clears
    // them.
    bool dragging = UVTool == 11 && (d.mode == 1 || d.mode == 2);
    // The drag may go in any direction, so the corners are sorted first.
    int rl = std::min(d.x0, d.x1), rr = std::max(d.x0, d.x1), rt = std::min(d.y0, d.y1), rb = std::max(d.y0, d.y1);
    for (const TEX_FACE& f : g_faces) {
        if (!f.shown) continue;
        for (int k = 0; k < f.count; ++k) {
            float x1, y1, x2, y2;
            at(f.corners[k], &x1, &y1);
            // The modulo joins the last corner back to the first.
            at(f.corners[(k + 1) % f.count], &x2, &y2);
            ViewLine(x1, y1, x2, y2, 0xFF0000);
            if (dragging && x1 >= (float)rl && x1 <= (float)rr && y1 >= (float)rt && y1 <= (float)rb)
                markSet(f.corners[k], d.mode == 1 ? 1 : 0);
        }
    }
    if (dragging) ViewBox(rl, rt, rr, rb, d.mode == 1 ? 0x0000FF : 0x800000);
    // A pass of its own, so the marks lie on top of all outlines and show the state after the
    // whole rectangle was applied, also for UVs shared between faces.
    for (const TEX_FACE& f : g_faces) {
        if (!f.shown) continue;
        for (int k = 0; k < f.count; ++k) {
            if (!marked(f.corners[k])) continue;
            float fx, fy;
            at(f.corners[k], &fx, &fy);
            int x = (int)std::lround(fx), y = (int)std::lround(fy);
            if (x < -3 || y < -3 || x > kTexViewSize + 2 || y > kTexViewSize + 2) continue;
            ViewBox(x - 2, y - 2, x + 2, y + 2, 0x000000);
            ViewBox(x - 1, y - 1, x + 1, y + 1, 0xFFFF00);
            if (x >= 0 && y >= 0 && x < kTexViewSize && y < kTexViewSize) KeyView_Pixel(x, y, 255, 255, 0);
        }
    }
    KeyView_CopyToWindow(window, 0, kTexViewSize, kTexViewSize);
}

// With no selection table, or a number outside it, a vertex counts as not selected.
bool VertexSelected(int v) { return VertexSelection && v >= 0 && v < Select_VertexCapacity() && VertexSelection[v] == 1; }

// The 2D model's texture as it is on the device: its pixel copy is read here, since the 2D library keeps none.
void Texels2DRead(MODEL2_DATA* m, int n) {
    // Zero first and set at the very end, so an early return leaves no texture to show rather than
    // stale texels.
    g_texelWidth = g_texelHeight = 0;
    if (n <= 0 || n >= std::min<int>(m->textureCount, kModel2Textures) || m->textures[n].used != 1) return;
    GfxTexture* t = Model2_TextureGet(0, n);
    int lw = 0, lh = 0, format = 0;
    if (!t || !Gfx_TextureDescGet(t, 0, &lw, &lh, &format) || lw <= 0 || lh <= 0 || Gfx_FormatBytes(format) != 4) return;
    // The size kept in the model is preferred; the device's size stands in when none is set.
    int tw = m->textures[n].width > 0 ? m->textures[n].width : lw, th = m->textures[n].height > 0 ? m->textures[n].height : lh;
    // Larger textures are not read: 4096 x 4096 is exactly at the limit and still passes.
    if ((int64_t)tw * th > (int64_t)1 << 24) return;
    GfxLockedRect lr{};
    if (Gfx_TextureLock(t, 0, &lr, nullptr, 0) != GFX_OK || !lr.bits) return;
    if (g_texels.size() < (size_t)tw * (size_t)th) g_texels.resize((size_t)tw * (size_t)th);
    for (int y = 0; y < th; ++y) {
        // Picks the nearest device row when the sizes differ: with 128 device rows for 100 shown,
        // row 50 reads row 64. Rows are stepped by the pitch, since it can be larger than the
        // pixels need.
        const uint8_t* row = (const uint8_t*)lr.bits + (size_t)std::min(y * lh / th, lh - 1) * (size_t)lr.pitch;
        for (int x = 0; x < tw; ++x) {
            const uint8_t* s = row + (size_t)std::min(x * lw / tw, lw - 1) * 4;   // blue, green, red, alpha
            g_texels[(size_t)y * (size_t)tw + (size_t)x] = (uint32_t)s[2] << 16 | (uint32_t)s[1] << 8 | s[0];
        }
    }
    Gfx_TextureUnlock(t, 0);
    g_texelWidth = tw, g_texelHeight = th;
}

// The 3D model's texture from the shared pixel copy (red in the low byte), read again when it holds
// another model's pixels.
void Texels3DRead(Model3* m, int n) {
    g_texelWidth = g_texelHeight = 0;
    if (n <= 0 || n >= std::min<int>(m->textureCount, (int)m->textures.size()) || m->textures[(size_t)n].used != 1) return;
    // The pixel copy holds one model's textures at a time, so it is read again after a change of
    // model.
    if (TexturePixelsModel != m) Model3_TexturePixelsRead(m->id);
    int tw = 0, th = 0;
    TexturePixelSizeGet(n, &tw, &th);
    if (tw <= 0 || th <= 0) return;
    if (g_texels.size() < (size_t)tw * (size_t)th) g_texels.resize((size_t)tw * (size_t)th);
    for (int i = 0; i < tw * th; ++i) {
        uint32_t p = TexturePixelGet(n, i);
        g_texels[(size_t)i] = (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
    }
    g_texelWidth = tw, g_texelHeight = th;
}
}  // namespace

void KeyView_TexImage2D() {
    Begin();
    MODEL2_DATA* m = Model2_Get(0);
    WinHandle w = Dlg_FindByResource("2D_TEX_DLG");
    if (!m || !w) return;
    int n = ModelEdit_CurrentTexture, group = ModelEdit_CurrentGroup;
    Texels2DRead(m, n);
    // The faces are drawn only over a texture that the current group really uses.
    bool outlines = group >= 0 && group < std::min<int>(m->groupCount, kModel2Groups) && m->groups[group].texture == n;
    g_faces.clear();
    int uvs = std::min<int>(m->uvCount, (int)m->uvs.size()), vertices = std::min<int>(m->vertexCount, (int)m->vertices.size());
    for (int p = 0; outlines && p < std::min<int>(m->polygonCount, (int)m->polygons.size()); ++p) {
        MODEL2_POLYGON& poly = m->polygons[(size_t)p];
        TEX_FACE f{};
        f.count = std::min<int>(poly.cornerCount, 4);
        f.shown = poly.group == group && f.count > 0;
        bool usable = true;
        for (int k = 0; k < f.count; ++k) {
            const MODEL2_CORNER& c = poly.corners[k];
            if (c.uv >= uvs || c.vertex >= vertices) usable = false;
            // Leaves before the tables are read with a bad number; one such corner drops the whole
            // face.
            if (!usable) break;
            f.shown = f.shown && VertexSelected(c.vertex);
            // Marks are kept by UV number, so faces that share a UV share its mark. A UV past the
            // table has none and cannot be marked.
            int* mark = VertexMarks && c.uv < Select_VertexCapacity() ? &VertexMarks[c.uv] : nullptr;
            f.corners[k] = {m->uvs[c.uv].x, m->uvs[c.uv].y, nullptr, mark};
        }
        if (usable) g_faces.push_back(f);
    }
    TexViewPaint(w, outlines);
}

void KeyView_GroupStrip2D() {
    Begin();
    MODEL2_DATA* m = Model2_Get(0);
    WinHandle w = Dlg_FindByResource("2D_GROUP_DLG");
    if (!m || !w) return;
    GroupStripGround(255);
    int read = -1;   // groups often share a texture: it is read once
    for (int i = 0; i < 15; ++i) {
        int g = GroupStripTop + i, y = i * 18;
        if (g < 0 || g >= std::min<int>(m->groupCount, kModel2Groups)) continue;
        const MODEL2_GROUP& gr = m->groups[g];
        GroupStripRow(y, true, Rgb((int)gr.red, (int)gr.green, (int)gr.blue));
        int t = gr.texture;
        if (t <= 0 || t >= std::min<int>(m->textureCount, kModel2Textures) || m->textures[t].used != 1) continue;
        // Overwrites the texels the texture view also uses; that view reads its own again on each
        // paint. A failed read leaves the size 0, and the thumbnail is skipped.
        if (t != read) Texels2DRead(m, t);
        read = t;
        GroupStripThumbnail(y, g_texelWidth, g_texelHeight, [](size_t at) { return g_texels[at]; });
    }
    KeyView_CopyToWindow(w, 0, 54, 270);
}

void KeyView_TexImage3D() {
    Begin();
    Model3* m = Model3Shown();
    WinHandle w = Dlg_FindByResource("3D_TEX_IMAGE_DLG");
    if (!m || !w) return;
    int n = ModelEdit_CurrentTexture, group = ModelEdit_CurrentGroup;
    Texels3DRead(m, n);
    bool outlines = group >= 0 && group < std::min<int>(m->groupCount, (int)m->groups.size()) && m->groups[(size_t)group].texture == n;
    g_faces.clear();
    int uvs = std::min<int>(m->uvCount, (int)m->uvs.size());
    for (int p = 0; outlines && p < std::min<int>(m->polygonCount, (int)m->polygons.size()); ++p) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        TEX_FACE f{};
        f.count = std::min<int>(poly.cornerCount, 4);
        f.shown = poly.group == group && f.count > 0;
        bool usable = true;
        for (int k = 0; k < f.count; ++k) {
            MODEL3_CORNER& c = poly.corners[k];
            if (c.uv < 0 || c.uv >= uvs) usable = false;
            if (!usable) break;
            f.shown = f.shown && VertexSelected(c.vertex);
            // The mark is the flag of the polygon corner itself, so two faces that use the same UV
            // are marked separately here.
            f.corners[k] = {m->uvs[(size_t)c.uv].u, m->uvs[(size_t)c.uv].v, &c.flag, nullptr};
        }
        if (usable) g_faces.push_back(f);
    }
    TexViewPaint(w, outlines);
}
