// The hooks and title every program of the library defines, for the fuzz targets of library readers
// (a target that links the studio takes the studio's own). A fuzzer starts no window.
#include "lib/core/library.h"

const char* AppTitle = "zq_fuzz";
void Library::App_Frame() {}
void Library::App_SceneDraw() {}
void Library::App_OverlayDraw() {}
int App_WndMsg(WinHandle, unsigned, WinParam, WinLong) { return 0; }
