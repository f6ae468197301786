// Texture files: the reader chosen by extension ("zqi" raw images, PSD, other image files), the PSD
// reader with its PackBits decoder, and the stretched fill of raw and PSD textures. Every size taken from
// a file is checked against the file and the device's largest texture before anything is allocated.
#include "lib/core/texture_file.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/core/shell.h"
#include "platform/text/text.h"

// ---- internal helpers ----
namespace {
// Largest texture source file read into memory.
constexpr size_t kTextureFileMaxBytes = (size_t)1 << 30;

// Runs before a reader is chosen, so a load that fails early leaves zeros in the caller's record
// rather than the size of an earlier image. A null `info` is accepted.
void InfoClear(GfxxImageInfo* info) {
    if (info) std::memset(info, 0, sizeof *info);
}

// The raw reader: no file, no texture and no message.
void RawRead(GfxTexture** slot, const char* path, GfxxImageInfo* info) {
    std::vector<uint8_t> bytes;
    if (!Gfxx_FileRead(path, &bytes, kTextureFileMaxBytes)) return;
    // After a successful parse `pixels` points into `bytes`, so the vector has to live until the
    // texture has been filled.
    int w = 0, h = 0;
    const uint8_t* pixels = nullptr;
    const char* reason = nullptr;
    if (!ZQI_Parse(bytes.data(), bytes.size(), &w, &h, &pixels, &reason)) {
        ZQ.LogPrint("ZQI: cannot read \"%s\": %s", path, reason);
        return;
    }
    // The caller gets the image's own size, not the raised texture size: a 300 x 200 image reports
    // 300 and 200 although its texture is 512 x 256.
    if (info) {
        info->width = w;
        info->height = h;
    }
    *slot = Texture_FromPixels(pixels, w, h);
}

// The PSD reader; false hands the file to the image-file reader.
bool PsdRead(GfxTexture** slot, const char* path, GfxxImageInfo* info) {
    std::vector<uint8_t> bytes;
    // A file that cannot be read also returns false. The image-file reader then tries the same
    // path and logs the error if it fails too.
    if (!Gfxx_FileRead(path, &bytes, kTextureFileMaxBytes)) return false;
    const char* reason = nullptr;
    PSD_IMAGE* image = PSD_LoadMemory(bytes.data(), bytes.size(), &reason);
    if (!image) {
        ZQ.LogPrint("PSD: \"%s\" not read as a PSD: %s", path, reason ? reason : "bad file");
        return false;
    }
    if (info) {
        info->width = image->width;
        info->height = image->height;
    }
    // The pixels are a separate interleaved copy, so the record can be freed as soon as the
    // texture is made.
    std::vector<uint8_t> bgra = PSD_Pixels(image);
    *slot = Texture_FromPixels(bgra.data(), image->width, image->height);
    PSD_Free(image);
    // True means the file was a readable PSD, even when no texture could be made from it. The slot
    // is then null and no other reader is tried.
    return true;
}

void ImageFileRead(GfxTexture** slot, const char* path, GfxxImageInfo* info) {
    // The helper fills a local record that is copied out only on success, so after a failure the
    // caller's `info` keeps its zeros.
    GfxxImageInfo got{};
    GfxTexture* t = nullptr;
    if (Gfxx_TextureCreateFromFileEx(Shell.device, path, GFXX_DEFAULT, GFXX_DEFAULT, 0, 0, GFX_FMT_A8R8G8B8,
                                     GFX_POOL_MANAGED, GFXX_FILTER_POINT, GFXX_FILTER_POINT, kTextureColourKey, &got,
                                     &t) == GFX_OK &&
        t) {
        *slot = t;
        if (info) *info = got;
        return;
    }
    ZQ.LogPrint("*** ERROR *** %s Loadできませんでした。", path);
}

// PackBits: a control byte n below 128 takes n + 1 literal bytes, above 128 repeats the next byte 257 - n
// times, 128 does nothing. A run past the plane's end is cut there.
bool PackBitsDecode(BinReader* r, uint8_t* plane, size_t samples) {
    // The plane is decoded as one stream, without regard to row ends: the sample count alone
    // decides when it is full. `filled` never passes `samples`, so the subtractions below cannot
    // wrap.
    size_t filled = 0;
    while (filled < samples) {
        uint8_t n = Bin_U8(r);
        if (!Bin_Ok(r)) return false;
        if (n < 128) {
            size_t count = (size_t)n + 1;
            // The whole literal run must be in the file, even the part that will be cut. With 5
            // samples left and n = 9, 10 bytes are needed, 5 are copied and the reader moves on by
            // 10, so the next plane starts at a control byte.
            if (!Bin_Need(r, count)) return false;
            size_t take = count < samples - filled ? count : samples - filled;
            std::memcpy(plane + filled, r->data + r->pos, take);
            r->pos += count;
            filled += take;
        } else if (n > 128) {
            // n = 255 gives 2 copies and n = 129 gives 128, the longest run.
            size_t count = (size_t)(257 - n);
            uint8_t v = Bin_U8(r);
            if (!Bin_Ok(r)) return false;
            size_t take = count < samples - filled ? count : samples - filled;
            std::memset(plane + filled, v, take);
            filled += take;
        }
    }
    return true;
}

PSD_IMAGE* PsdRefuse(const char** reason, const char* text) {
    if (reason) *reason = text;
    return nullptr;
}
}  // namespace

// ---- public functions ----
uint16_t PSD_ReadU16BE(BinReader* r) {
    // Two separate statements fix the order of the reads; within one expression the compiler could
    // call them in either order and swap the bytes.
    uint16_t hi = Bin_U8(r);
    uint16_t lo = Bin_U8(r);
    return (uint16_t)(hi << 8 | lo);
}

uint32_t PSD_ReadU32BE(BinReader* r) {
    // The halves are held as unsigned 32-bit values so that shifting a high half of 0x8000 or more
    // stays well defined.
    uint32_t hi = PSD_ReadU16BE(r);
    uint32_t lo = PSD_ReadU16BE(r);
    return hi << 16 | lo;
}

int TextureRawSize(int side) {
    // Sizes above 512 are left alone, so 513 stays 513 while 300 goes through the loop and becomes
    // 512.
    if (side <= 1 || side > 512) return side;
    int p = 1;
    while (p < side) p <<= 1;
    return p;
}

bool ZQI_Parse(const uint8_t* data, size_t size, int* width, int* height, const uint8_t** pixels,
               const char** reason) {
    BinReader r;
    Bin_ReaderInit(&r, data, size);
    // The first two 32-bit words of the header are stepped over and their values are not checked;
    // the width and height follow.
    Bin_U32(&r);
    Bin_U32(&r);
    int32_t w = Bin_I32(&r);
    int32_t h = Bin_I32(&r);
    const char* why = nullptr;
    // The order matters: a failed read makes the sizes meaningless, and the range test keeps
    // negative values out of the unsigned product. At the largest size, 8192 x 8192 x 4 is
    // 268435456 bytes. Bytes after the pixels are allowed, and on refusal the three outputs are
    // not written.
    if (!Bin_Ok(&r)) why = "header past the end of the file";
    else if (w < 1 || h < 1 || w > kTextureRawMaxSide || h > kTextureRawMaxSide) why = "image size out of range";
    else if ((uint64_t)w * (uint64_t)h * 4 > Bin_Left(&r)) why = "pixels past the end of the file";
    if (why) {
        if (reason) *reason = why;
        return false;
    }
    *width = w;
    *height = h;
    *pixels = data + r.pos;
    return true;
}

PSD_IMAGE* PSD_LoadMemory(const uint8_t* data, size_t size, const char** reason) {
    BinReader r;
    Bin_ReaderInit(&r, data, size);
    if (PSD_ReadU32BE(&r) != 0x38425053u) return PsdRefuse(reason, "no 8BPS signature");
    if (PSD_ReadU16BE(&r) != 1) return PsdRefuse(reason, "version is not 1");
    Bin_Skip(&r, 6);
    int channels = PSD_ReadU16BE(&r);
    if (channels > 16) return PsdRefuse(reason, "more than 16 channels");
    uint32_t height = PSD_ReadU32BE(&r);
    uint32_t width = PSD_ReadU32BE(&r);
    if (PSD_ReadU16BE(&r) != 8) return PsdRefuse(reason, "depth is not 8 bits");
    if (PSD_ReadU16BE(&r) != 3) return PsdRefuse(reason, "colour mode is not RGB");
    // The colour mode data, the image resources and the layer data each start with their own
    // length. Skipping all three leads to the merged image, the only one read here.
    for (int section = 0; section < 3; ++section) {
        uint32_t length = PSD_ReadU32BE(&r);
        if (!Bin_Skip(&r, length)) return PsdRefuse(reason, "section past the end of the file");
    }
    int compression = PSD_ReadU16BE(&r);
    // A read past the end yields 0, which would pass for raw compression, so the reader's state is
    // tested before the value is.
    if (!Bin_Ok(&r)) return PsdRefuse(reason, "header past the end of the file");
    if (compression != 0 && compression != 1) return PsdRefuse(reason, "compression is neither raw nor PackBits");
    if (channels < 1) return PsdRefuse(reason, "no channels");
    if (width < 1 || height < 1 || width > (uint32_t)kTextureRawMaxSide || height > (uint32_t)kTextureRawMaxSide)
        return PsdRefuse(reason, "image size out of range");

    size_t samples = (size_t)width * height;
    // Channels after the fourth are stored last, so they can be left unread.
    int planes = channels < 4 ? channels : 4;
    if (compression == 1) {
        // The table holds a two-byte count per row for every channel in the file, including those
        // not decoded, so it is skipped using `channels`, not `planes`. For 100 x 100 with three
        // channels that is 600 bytes, and the check below then asks for at least 79 x 2 x 3 = 474
        // more.
        if (!Bin_Skip(&r, (size_t)height * channels * 2)) return PsdRefuse(reason, "row counts past the end of the file");
        // Two bytes encode at most 128 samples: a plane needs at least this much of the file.
        if (Bin_Left(&r) < (samples + 127) / 128 * 2 * (size_t)planes)
            return PsdRefuse(reason, "image data past the end of the file");
    } else if (Bin_Left(&r) < samples * (size_t)planes) {
        return PsdRefuse(reason, "image data past the end of the file");
    }

    PSD_IMAGE* image = new PSD_IMAGE();
    image->width = (int)width;
    image->height = (int)height;
    image->channels = channels;
    // The planes lie one after another and share the reader, so each must be consumed completely
    // before the next begins.
    for (int c = 0; c < planes; ++c) {
        image->planes[c].assign(samples, 0);
        bool ok = compression == 1 ? PackBitsDecode(&r, image->planes[c].data(), samples)
                                   : Bin_Bytes(&r, image->planes[c].data(), samples);
        if (!ok) {
            delete image;
            return PsdRefuse(reason, "image data past the end of the file");
        }
    }
    return image;
}

PSD_IMAGE* PSD_Load(const char* path) {
    std::vector<uint8_t> bytes;
    if (!path || !Gfxx_FileRead(path, &bytes, kTextureFileMaxBytes)) return nullptr;
    return PSD_LoadMemory(bytes.data(), bytes.size());
}

void PSD_Free(PSD_IMAGE* image) { delete image; }

std::vector<uint8_t> PSD_Pixels(const PSD_IMAGE* image) {
    size_t samples = (size_t)image->width * image->height;
    std::vector<uint8_t> bgra(samples * 4);
    auto plane = [&](int c, size_t i) -> uint8_t {
        // A plane the file lacks is an empty vector, and the size test makes it read as 0 instead
        // of indexing past its end.
        return image->planes[c].size() == samples ? image->planes[c][i] : 0;
    };
    for (size_t i = 0; i < samples; ++i) {
        uint8_t r = plane(0, i), g = plane(1, i), b = plane(2, i);
        bgra[i * 4 + 0] = b;
        bgra[i * 4 + 1] = g;
        bgra[i * 4 + 2] = r;
        // With three channels, (0, 0, 0) gets alpha 0 and (1, 0, 0) gets 255. Otherwise the alpha
        // comes from the fourth plane.
        bgra[i * 4 + 3] = image->channels == 3 ? ((r | g | b) ? 255 : 0) : plane(3, i);
    }
    return bgra;
}

GfxTexture* Texture_FromPixels(const uint8_t* bgra, int width, int height) {
    GfxTexture* t = nullptr;
    // The two sides are raised independently, and the fill stretches the image over the whole
    // texture, so coordinates 0 to 1 still span the full image without padding.
    if (Gfx_TextureCreate(Shell.device, TextureRawSize(width), TextureRawSize(height), 1, 0, GFX_FMT_A8R8G8B8,
                          GFX_POOL_MANAGED, &t) != GFX_OK)
        return nullptr;
    Gfxx_TextureFillPoint(t, 0, bgra, width, height);
    return t;
}

void TextureFileLoad(GfxTexture** slot, const char*, const char* path, GfxxImageInfo* info) {
    if (!slot || !path) return;
    // The slot must hold null or a live texture on entry. The old texture goes before the file is
    // read, so a failed load leaves the slot null rather than keeping the previous image.
    if (*slot) Gfx_TextureRelease(*slot);
    *slot = nullptr;
    InfoClear(info);
    const char* ext = FileExtensionGet(path);
    // Extensions are compared without regard to case. A raw file that is refused ends here,
    // whereas a refused PSD falls through to the image-file reader.
    if (!strcasecmp(ext, "zqi")) {
        RawRead(slot, path, info);
        return;
    }
    if (!strcasecmp(ext, "psd") && PsdRead(slot, path, info)) return;
    ImageFileRead(slot, path, info);
}

int TextureLoad(GfxTexture** slot, const char* path, GfxxImageInfo* info) {
    char folder[256];
    Text_FolderCurrentGet(folder, sizeof folder);
    TextureFileLoad(slot, folder, path, info);
    // The readers report nothing back, so success is judged by whether the slot now holds a
    // texture; a null slot counts as failure.
    return slot && *slot ? 1 : 0;
}

GfxTexture* Texture_Load(const char* path) {
    // Must start as null, because the loader releases whatever the slot already holds.
    GfxTexture* t = nullptr;
    TextureLoad(&t, path, nullptr);
    return t;
}
