// Draws Dear ImGui's draw lists into the main window with a small GL 3.3 program of our own (never the
// back ends compiled into the ImGui library). Leans on libepoxy and the ImGui context of platform/win/gui.
// Main thread only, with the device's GL context current.
#pragma once
#include <cstdint>

struct ImDrawData;

// Makes the program, buffers and font texture for the GL context in use when they do not belong to it yet
// (the device may have been released and made again since the last frame). `device` names the device.
bool GuiRender_Prepare(const void* device);
// Draws into the main window's framebuffer (width x height pixels); every GL state it touches is restored.
void GuiRender_Draw(const ImDrawData* data, int width, int height);
// Forgets the GL names without deleting them (their context is gone or going).
void GuiRender_Forget();
// Reads pixels of the main window as B, G, R, A bytes, rows top first. False when out of range.
bool GuiRender_WindowRead(int x, int y, int width, int height, int windowHeight, uint8_t* bgra);
// RGBA images the interface shows (canvas controls): uploads into `texture` when it is still valid for
// the objects in use, else into a new one; `generation` records which. 0 when nothing can be made.
unsigned GuiRender_ImageUpload(unsigned texture, unsigned* generation, int width, int height, const uint8_t* rgba);
bool GuiRender_ImageValid(unsigned texture, unsigned generation);
void GuiRender_ImageDelete(unsigned texture, unsigned generation);
