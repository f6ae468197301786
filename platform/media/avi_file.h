// AVI files written through libavformat: one video stream of 24-bit frames given as DIB rows (bottom
// row first, each row padded to 4 bytes), compressed by the codec of a setting instead of the system's
// compressor dialog. Main thread only.
#pragma once
#include <cstdint>

enum {
    AVI_CODEC_RAW = 0,      // uncompressed B, G, R bottom-up ("DIB "): lossless, read everywhere
    AVI_CODEC_MJPEG = 1,    // Motion JPEG, full-range 4:2:0
    AVI_CODEC_FFV1 = 2,     // FFV1, lossless
};

struct AviFileRec;
typedef AviFileRec* AviFile;

// Creates the file (an existing one is replaced). `rate` frames per second; `streamName` is stored
// as the stream's name. Null when the codec is missing or the file cannot be written; `error` (may be
// null) gets the reason.
AviFile AviFile_Create(const char* path, int width, int height, int rate, int codec, const char* streamName,
                       char* error, int errorSize);
// Appends one frame of height x ((width x 24 + 31) / 32 x 4) bytes.
bool AviFile_FrameWrite(AviFile file, const uint8_t* dib);
int AviFile_FrameCount(AviFile file);
// Finishes the file (index, headers) and frees it. True when every write succeeded.
bool AviFile_Close(AviFile file);
