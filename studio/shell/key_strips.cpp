// Key strips and image views (see key_strips.h). Leans on the timeline rows and the dialog layer.
#include "studio/shell/key_strips.h"

#include "studio/shell/editor_hooks.h"

uint32_t* KeyViewCanvas = nullptr;
int TimelineScale = 4;
int KeyStripScrollX = 0, KeyStripScrollY = 0;
int KeyStripNameWidth = 0, KeyStripTop = 90;
int KeyStripMarkedRow = -1;
int GroupStripTop = 0;
int MotionKind = 0;
int GroupStripRepaint = 0;
int Obj2ImageRepaint = 0;
int Obj2KeyRepaint = 0;
int TexViewRepaint = 0;
int Motion2DKeyRepaint = 0;
int Obj3KeyRepaint = 0;
int Motion3DKeyRepaint = 0;
int EffectKeyRepaint = 0;

void KeyView_DibCreate() {}
void KeyView_RepaintAll() {}
void KeyView_PaintAll() {}
void KeyView_TextColorSet(int, int, int) {}
void KeyView_Text(int, int, const char*, ...) {}
void KeyView_Line(int, int, int, int, int, int, int) {}
void KeyView_Box(int, int, int, int, int, int, int) {}
void KeyView_Fill(int, int, int, int, uint32_t) {}
void KeyView_Pixel(int, int, uint8_t, uint8_t, uint8_t) {}
uint32_t KeyView_PixelGet(int, int) { return 0; }
void KeyView_CopyToWindow(WinHandle, int, int, int) {}
void KeyView_EffectStrip() {}
void KeyView_GroupStrip2D() {}
void KeyView_GroupStrip3D() {}
void KeyView_Motion2DStrip() {}
void KeyView_Motion3DStrip() {}
void KeyView_Motion3DGroupStrip() {}
void KeyView_MovieStrip() {}
void KeyView_ObjStrip3D() {}
void KeyView_ObjImage2D() {}
void KeyView_ObjStrip2D() {}
void KeyView_TexImage2D() {}
void KeyView_TexImage3D() {}
int KeyStrip_FrameX(int frame) { return frame * 10 / TimelineScale + KeyStripScrollX + kKeyStripLeft + 1; }
