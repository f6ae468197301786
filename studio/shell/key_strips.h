// Key strips and image views: pictures of the tool windows that are not made of controls (a name column
// and a row of key marks per bone, part, item, group, effect part or movie track under a frame ruler; the
// group dialogs' colour-and-texture strip; texture and 2D object image views). All are drawn into one
// shared 1600 x 1024 canvas and copied into a canvas control of their window (id kKeyViewCanvasId, made
// on first paint over the window's client area). Leans on the timeline rows, the content records and
// platform/win/controls.h.
#pragma once
#include <cstdint>

#include "platform/win/controls.h"

// ---- geometry ----
inline constexpr int kKeyViewWidth = 1600;
inline constexpr int kKeyViewHeight = 1024;
inline constexpr int kKeyViewCanvasId = 1990;
inline constexpr int kGroupStripCanvas = 1418;  // the 3D group window's strip: 18-pixel rows and columns
inline constexpr int kGroupStripCell = 18;
inline constexpr int kKeyStripLeft = 188;       // left edge of the key area
inline constexpr int kKeyStripRowHeight = 21;
inline constexpr int kKeyStripLineEnd = 1024;   // right end of the row lines
inline constexpr int kTexViewSize = 512;        // the texture image views are 512 x 512

// ---- state ----
extern uint32_t* KeyViewCanvas;   // kKeyViewWidth x kKeyViewHeight pixels 0x00RRGGBB, rows top first
extern int TimelineScale;         // a frame is 10 / TimelineScale pixels wide
extern int KeyStripScrollX, KeyStripScrollY;
extern int KeyStripNameWidth, KeyStripTop;
extern int KeyStripMarkedRow;
extern int GroupStripTop;
extern int MotionKind;            // 3D motion sub-mode: 0 bone keys, 1 group keys
// Repaint flags (set by whoever changes what the picture shows; cleared by the painter).
extern int GroupStripRepaint;
extern int Obj2ImageRepaint;
extern int Obj2KeyRepaint;
extern int TexViewRepaint;
extern int Motion2DKeyRepaint;
extern int Obj3KeyRepaint;
extern int Motion3DKeyRepaint;
extern int EffectKeyRepaint;
// The UV select tool's drag rectangle in the texture image views, in view pixels: mode 0 none,
// 1 selecting (marks the corners inside), 2 deselecting (unmarks them).
struct TEX_VIEW_DRAG {
    int mode;
    int x0, y0, x1, y1;
};
extern TEX_VIEW_DRAG TexViewDrag;

// ---- public functions ----
void KeyView_DibCreate();
// Repaints what is marked and open (message loop).
void KeyView_PaintAll();
// Marks the five pictures the general redraw request repaints.
void KeyView_RepaintAll();

// Drawing primitives on the canvas; everything is clipped to it.
void KeyView_TextColorSet(int red, int green, int blue);
void KeyView_Text(int x, int y, const char* format, ...);
void KeyView_Line(int x1, int y1, int x2, int y2, int red, int green, int blue);
void KeyView_Box(int x1, int y1, int x2, int y2, int red, int green, int blue);
void KeyView_Fill(int x1, int y1, int x2, int y2, uint32_t colour);
void KeyView_Pixel(int x, int y, uint8_t c0, uint8_t c1, uint8_t c2);
// The canvas pixel at (x, y) as 0x00RRGGBB, 0 outside.
uint32_t KeyView_PixelGet(int x, int y);
// Copies the canvas's top-left width x height into the canvas control of `window`, at (x, 0) of it.
void KeyView_CopyToWindow(WinHandle window, int x, int width, int height);

// The painters.
void KeyView_EffectStrip();
void KeyView_GroupStrip2D();
void KeyView_GroupStrip3D();
void KeyView_Motion2DStrip();
void KeyView_Motion3DStrip();
void KeyView_Motion3DGroupStrip();
void KeyView_MovieStrip();
void KeyView_ObjStrip3D();
void KeyView_ObjImage2D();
void KeyView_ObjStrip2D();
void KeyView_TexImage2D();
void KeyView_TexImage3D();
// The key-area x of a frame in the bone and part strips.
int KeyStrip_FrameX(int frame);
