// BMP screenshots of the back buffer and the AVI capture: the writer's frame memory, the per-frame copy
// of the presented back buffer and the start and end of a capture. Leans on platform/gfx for the pixels,
// platform/gfxx for BMP files and platform/media for the AVI file.
#include "lib/core/capture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "platform/gfxx/image_file.h"

// ---- state ----
namespace {
AVI_WRITER* g_writer = nullptr;
int g_codec = AVI_CODEC_RAW;
std::vector<uint8_t>* g_scratch = nullptr;   // back-buffer pixels of one frame
bool g_exiting = false;                      // the log may be gone: say nothing

// A capture still open when the program ends is finished, so its file is whole.
struct CaptureAtExit {
    ~CaptureAtExit() {
        if (!g_writer) return;
        g_exiting = true;
        g_writer->AviWriter_Close();
        delete g_writer;
        g_writer = nullptr;
    }
} g_atExit;

// ---- internal helpers ----
bool SaveRect(const char* path, int left, int top, int right, int bottom) {
    if (!Shell.device) return false;
    int w = right - left, h = bottom - top;
    int bw = 0, bh = 0;
    Gfx_BackBufferDescGet(Shell.device, &bw, &bh, nullptr);
    // Only the part inside the back buffer is read; the rest of the image stays black.
    std::vector<uint8_t> bgra((size_t)(w > 0 ? w : 0) * (h > 0 ? h : 0) * 4, 0);
    int x0 = left < 0 ? 0 : left, y0 = top < 0 ? 0 : top;
    int x1 = right > bw ? bw : right, y1 = bottom > bh ? bh : bottom;
    if (w <= 0 || h <= 0) return false;
    if (x1 > x0 && y1 > y0) {
        std::vector<uint8_t> part((size_t)(x1 - x0) * (y1 - y0) * 4);
        Gfx_BackBufferRead(Shell.device, x0, y0, x1 - x0, y1 - y0, part.data());
        for (int y = y0; y < y1; ++y)
            std::copy(part.begin() + (size_t)(y - y0) * (x1 - x0) * 4, part.begin() + (size_t)(y - y0 + 1) * (x1 - x0) * 4,
                      bgra.begin() + ((size_t)(y - top) * w + (x0 - left)) * 4);
    }
    return Gfxx_BmpSave(path, bgra.data(), w, h);
}

// Copies the frame-sized part of the back buffer at (x0, y0) into the writer's bottom-up frame. What
// lies outside the back buffer is black; nothing is read past it. False (the frame keeps its previous
// pixels) when the back buffer cannot be read.
bool FrameFromBackBuffer(AVI_WRITER* w, int x0, int y0) {
    if (!Shell.device) return false;
    int bw = 0, bh = 0;
    Gfx_BackBufferDescGet(Shell.device, &bw, &bh, nullptr);
    int left = std::max(x0, 0), top = std::max(y0, 0);
    int right = std::min(x0 + w->width, bw), bottom = std::min(y0 + w->height, bh);
    if (right <= left || bottom <= top) return false;
    if (!g_scratch) g_scratch = new std::vector<uint8_t>();
    std::vector<uint8_t>& bgra = *g_scratch;
    int cw = right - left, ch = bottom - top;
    bgra.resize((size_t)cw * ch * 4);
    if (!Gfx_BackBufferRead(Shell.device, left, top, cw, ch, bgra.data())) return false;
    int stride = w->frameSize / w->height;
    std::fill(w->pixels.begin(), w->pixels.end(), 0);
    for (int y = 0; y < ch; ++y) {
        int frameRow = top + y - y0;                 // from the top of the frame
        uint8_t* dst = w->pixels.data() + (size_t)(w->height - 1 - frameRow) * stride + (size_t)(left - x0) * 3;
        const uint8_t* src = bgra.data() + (size_t)y * cw * 4;
        for (int x = 0; x < cw; ++x, dst += 3, src += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    return true;
}
}  // namespace

// ---- screenshots ----
bool ScreenShotRect(const char* name, int left, int top, int right, int bottom) {
    char path[512];
    std::snprintf(path, sizeof path, "%s/%s", ZQ.ProgramFolder, name);
    return SaveRect(path, left, top, right, bottom);
}

bool ScreenShot(const char* name) {
    int w = 0, h = 0;
    Gfx_BackBufferDescGet(Shell.device, &w, &h, nullptr);
    Shell.backBufferWidth = w;
    Shell.backBufferHeight = h;
    return ScreenShotRect(name, 0, 0, w, h);
}

bool ScreenShotToPath(const char* path) {
    int w = 0, h = 0;
    Gfx_BackBufferDescGet(Shell.device, &w, &h, nullptr);
    return SaveRect(path, 0, 0, w, h);
}

// ---- the writer ----
void AVI_WRITER::AviWriter_Init() { *this = AVI_WRITER(); }

bool AVI_WRITER::AviWriter_Open(WinHandle, int w, int h, const char* filePath, int, int fps) {
    width = w;
    height = h;
    frameSize = ((w * 24 + 31) / 32) * 4 * h;
    // The file keeps its folder and name and gets the extension ".avi". The current folder is left
    // alone: every later relative load still finds the data folder.
    std::string p = filePath ? filePath : "";
    size_t slash = p.find_last_of("/\\");
    size_t dot = p.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.erase(dot);
    path = p + ".avi";
    partPath = path + ".part" + std::to_string((long)getpid());
    char error[256] = {};
    file = AviFile_Create(partPath.c_str(), w, h, fps, g_codec, "ZQ Studio AVI", error, sizeof error);
    if (!file) {
        ZQ.LogPrint("AVI: cannot write \"%s\": %s", path.c_str(), error);
        return false;
    }
    pixels.assign((size_t)frameSize, 0);
    return true;
}

bool AVI_WRITER::AviWriter_WriteFrame() {
    if (!file || pixels.empty()) return false;
    bool ok = AviFile_FrameWrite(file, pixels.data());
    if (ok) ++frameCount;
    else writeFailed = true;
    return ok;
}

void AVI_WRITER::AviWriter_Close() {
    if (file) {
        bool ok = AviFile_Close(file) && !writeFailed;
        file = nullptr;
        // The earlier file of that name is replaced only by a capture that was written whole.
        if (ok) ok = std::rename(partPath.c_str(), path.c_str()) == 0;
        if (!ok) std::remove(partPath.c_str());
        if (!ok && !g_exiting) ZQ.LogPrint("AVI: cannot write \"%s\"", path.c_str());
    }
    pixels.clear();
    pixels.shrink_to_fit();
    frameCount = 0;
}

void AVI_WRITER::AviWriter_Destroy() { AviWriter_Close(); }

// ---- capture ----
bool AVI_RecordStart(const char* name, int rate) {
    ZQ.LogPrint("ZQ.AVI_RecordStart() %s", name ? name : "");
    // A capture that still runs is finished first, so its file is whole and its render kind comes back.
    if (g_writer) AVI_RecordEnd();
    char path[512];
    std::snprintf(path, sizeof path, "%s/%s", ZQ.ProgramFolder, name ? name : "");
    // A lower-case drive letter becomes upper case (paths with a drive only).
    if (path[1] == ':' && (unsigned char)path[0] > 96) path[0] = (char)(path[0] - 32);
    g_writer = new AVI_WRITER;
    g_writer->AviWriter_Init();
    g_writer->rate = rate;   // the main loop's step rule reads it even while a failed start is current
    if (!g_writer->AviWriter_Open(nullptr, kBaseWidth, kBaseHeight, path, 1, rate)) {
        ZQ.LogPrint("Error:AVI->hMemDC == NULL");
        return false;
    }
    g_writer->savedRenderKind = ZQ.RenderKind;
    ZQ.RenderKind = 11;
    return true;
}

void AVI_RecordEnd() {
    if (!g_writer) return;
    if (ZQ.RenderKind == 11) ZQ.RenderKind = g_writer->savedRenderKind;
    g_writer->AviWriter_Destroy();
    delete g_writer;
    g_writer = nullptr;
    ZQ.LogPrint("ZQ.AVI_RecordEnd()");
}

AVI_WRITER* AVI_WriterGet() { return g_writer; }
void AVI_CodecSet(int codec) { g_codec = codec; }
int AVI_CodecGet() { return g_codec; }

int AVI_CaptureRateGet() { return g_writer && g_writer->rate > 0 ? g_writer->rate : 30; }

bool AVI_CaptureOpen() { return g_writer && g_writer->file; }

void AVI_FrameCapture() {
    if (!AVI_CaptureOpen()) return;
    int x0 = 0, y0 = 0;
    if (ZQ.StudioFlag) {
        x0 = (int)((Shell.windowWidth - kBaseWidth) / 2.0f);
        y0 = (int)((Shell.windowHeight - kBaseHeight) / 2.0f);
    }
    FrameFromBackBuffer(g_writer, x0, y0);
    g_writer->AviWriter_WriteFrame();
}

void Capture_SettingsDefault() {
    ZQ.CaptureFrameStep = 1;
    ZQ.CaptureFirstFrame = 0;
    ZQ.CaptureLastFrame = 300;
}
