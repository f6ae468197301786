// BMP screenshots of the back buffer, and the AVI capture of presented frames: 1280 x 720 frames of
// 24-bit colour appended once per presented frame while `RenderKind` is 11.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/avi_file.h"
#include "platform/win/win.h"

// Saves the back buffer (or a rectangle of it) as a 24-bit BMP "%s/%s" of the program folder and name.
bool ScreenShot(const char* name);
bool ScreenShotRect(const char* name, int left, int top, int right, int bottom);
// Saves the back buffer to a path as it is given (the programs' ZQ_SCREENSHOT).
bool ScreenShotToPath(const char* path);

// The running capture: one while a capture runs (none otherwise).
struct AVI_WRITER {
    std::vector<uint8_t> pixels;     // the frame: bottom-up rows of 24-bit colour (B, G, R)
    AviFile file = nullptr;
    std::string path;                // the capture's file
    std::string partPath;            // written here, renamed over `path` when the capture ends well
    int frameCount = 0;
    int width = 0, height = 0;
    int frameSize = 0;               // ((width x 24 + 31) / 32) x 4 x height
    int savedRenderKind = 0;
    int rate = 0;
    bool writeFailed = false;

    void AviWriter_Init();
    // The frame memory ready for frames, or false. `owner` and `scale` are kept for the callers' shape:
    // nothing is drawn into a window and the stream's scale is always 1.
    bool AviWriter_Open(WinHandle owner, int width, int height, const char* path, int scale, int rate);
    bool AviWriter_WriteFrame();
    void AviWriter_Close();
    void AviWriter_Destroy();
    int AviWriter_Width() const { return width; }
    int AviWriter_Height() const { return height; }
};

// Starts a capture into "%s/%s" of the program folder and the name, with the extension ".avi".
bool AVI_RecordStart(const char* name, int rate);
void AVI_RecordEnd();
AVI_WRITER* AVI_WriterGet();           // the current writer, null when none
// The codec captures are written with (AVI_CODEC_RAW unless set): the setting that stands in for the
// system's compressor dialog.
void AVI_CodecSet(int codec);
int AVI_CodecGet();

// The main loop and the present path.
int AVI_CaptureRateGet();              // of the current capture; 30 without one
bool AVI_CaptureOpen();                // a capture is open for frames
void AVI_FrameCapture();               // appends the presented back buffer
void Capture_SettingsDefault();        // frame step 1, first frame 0, last frame 300
