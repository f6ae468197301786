// The screen-text font and the text queue: programs queue lines with Text_Print during their updates
// and hooks, and the overlay pass draws them (with the movie's message tracks) at the end of the frame.
#pragma once
#include <vector>

// ---- types ----
// One queued line.
struct TEXT_ENTRY {
    char text[256];      // UTF-8, at most 255 bytes, cut at a character boundary
    int x, y;            // window pixels (already scaled)
    int r, g, b, a;
    float size;          // font size factor
};

// Lines queued for the next overlay pass (built by static initialisation, lib_globals.cpp).
extern std::vector<TEXT_ENTRY> TextQueue;

// Lines the queue holds at most; lines printed beyond are dropped.
inline constexpr int kTextQueueMax = 4096;

struct GfxxFontRec;

// ---- public functions ----
// Makes the text font at `size` (height (int)(sx x 21 x size) of "ＭＳ 明朝") and the 2D scale factors;
// the old font goes first. Without a device, or at a size of 0 or less, no font object results.
void Font_Create(float size);
// Drops the font object around a device reset; the next queued text makes it again.
void Font_DeviceRelease();
float Font_SizeGet();
GfxxFontRec* Font_Get();

void Text_ColorSet(int r, int g, int b, int a);
// Queues a line at (x, y) in base-screen pixels in the text colour at the library's TextSize; nothing
// while object updates are stopped. Text from files or scripts goes in an argument, never the format.
void Text_Print(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Draws the queue and the movie's message lines, then empties the queue (called by the overlay pass).
void Text_DrawQueued();
// The movie's message lines drawn after the queue come from the scene's movie, a layer above: start-up
// installs its track count, a track's current line (null for none) and whether a movie is loaded.
void Text_MovieCallsSet(int (*trackCount)(), const char* (*trackText)(int track), int (*active)());

// The font, the text colour and the queue back to their start (tests).
void Text_TestReset();
