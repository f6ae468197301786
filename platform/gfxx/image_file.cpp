// BMP writer of ours and image decoding through stb_image (libstb holds the implementation).
#include "platform/gfxx/image_file.h"

#include <stb/stb_image.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/text/text.h"

namespace {
// Appends the low byte first, the order BMP headers use: 0x1234 is stored as 34 12.
void Put16(std::vector<uint8_t>& b, uint32_t v) { b.push_back((uint8_t)v); b.push_back((uint8_t)(v >> 8)); }
void Put32(std::vector<uint8_t>& b, uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }

// Takes over the decoder's buffer and frees it after copying. A null buffer means decoding failed,
// and the image is then left untouched. The pixels must be four bytes each, whatever channels says
// about the file.
bool FromStb(unsigned char* rgba, int w, int h, int channels, GfxxImage* image) {
    if (!rgba) return false;
    image->width = w;
    image->height = h;
    image->sourceChannels = channels;
    // stb_image reports 2 for grey with alpha and 4 for colour with alpha.
    image->sourceHasAlpha = channels == 2 || channels == 4;
    image->bgra.resize((size_t)w * h * 4);
    for (size_t i = 0; i < (size_t)w * h; ++i) {
        // Red and blue change places on the way from RGBA to BGRA.
        image->bgra[i * 4 + 0] = rgba[i * 4 + 2];
        image->bgra[i * 4 + 1] = rgba[i * 4 + 1];
        image->bgra[i * 4 + 2] = rgba[i * 4 + 0];
        image->bgra[i * 4 + 3] = rgba[i * 4 + 3];
    }
    stbi_image_free(rgba);
    return true;
}
}  // namespace

bool Gfxx_BmpSave(const char* path, const uint8_t* bgra, int width, int height) {
    if (!path || !bgra || width <= 0 || height <= 0) return false;
    // BMP rows are padded to a multiple of four bytes. Width 5 needs 15 bytes, and (120 + 31) / 32
    // * 4 gives 16.
    int rowBytes = ((width * 24 + 31) / 32) * 4;
    uint32_t imageSize = (uint32_t)rowBytes * (uint32_t)height;
    std::vector<uint8_t> b;
    b.reserve(54 + imageSize);
    b.push_back('B');
    b.push_back('M');
    // The 54 bytes are the 14-byte file header and the 40-byte information header. A 5 x 2 image
    // makes a file of 54 + 32 = 86 bytes.
    Put32(b, 54 + imageSize);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, (uint32_t)width);
    Put32(b, (uint32_t)height);
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, imageSize);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    // A positive height in the header means the bottom row is stored first, so the rows are
    // written from last to first.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = bgra + (size_t)y * width * 4;
        for (int x = 0; x < width; ++x) {
            // The source is already in BMP byte order, so three bytes are copied and the alpha is
            // dropped.
            b.push_back(row[x * 4 + 0]);
            b.push_back(row[x * 4 + 1]);
            b.push_back(row[x * 4 + 2]);
        }
        for (int p = width * 3; p < rowBytes; ++p) b.push_back(0);
    }
    return Text_FileWriteAtomic(path, b.data(), b.size());
}

bool Gfxx_ImageLoadMemory(const uint8_t* data, int size, GfxxImage* image) {
    if (!data || size <= 0 || !image) return false;
    int w = 0, h = 0, channels = 0;
    unsigned char* rgba = stbi_load_from_memory(data, size, &w, &h, &channels, 4);
    return FromStb(rgba, w, h, channels, image);
}

bool Gfxx_ImageLoad(const char* path, GfxxImage* image) {
    FILE* f = Text_FileOpen(path, "rb");
    // Both conditions share one exit, so a file that was opened is closed even when there is no
    // image to fill.
    if (!f || !image) {
        if (f) std::fclose(f);
        return false;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* rgba = stbi_load_from_file(f, &w, &h, &channels, 4);
    std::fclose(f);
    return FromStb(rgba, w, h, channels, image);
}

// ---- image files as textures ----
namespace {
uint32_t Le16(const uint8_t* p) { return (uint32_t)p[0] | ((uint32_t)p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

// The file's kind by its first bytes; -1 for kinds the device's helper never read. Whatever has no
// signature is tried as TGA, the one format without one.
int FileKind(const uint8_t* d, size_t n) {
    // The length is tested before the comparison, so a short buffer simply fails to match.
    auto starts = [&](const char* sig, size_t len) { return n >= len && std::memcmp(d, sig, len) == 0; };
    if (starts("BM", 2)) return GFXX_IFF_BMP;
    if (starts("\x89PNG", 4)) return GFXX_IFF_PNG;
    if (starts("\xFF\xD8\xFF", 3)) return GFXX_IFF_JPG;
    if (starts("#?RADIANCE", 10) || starts("#?RGBE", 6)) return GFXX_IFF_HDR;
    if (starts("P5", 2) || starts("P6", 2)) return GFXX_IFF_PPM;
    if (starts("DDS ", 4)) return GFXX_IFF_DDS;
    // stb_image can decode kinds in this group, so they are turned away here before it is asked.
    if (starts("GIF8", 4) || starts("8BPS", 4) || starts("\x53\x80\xF6\x34", 4)) return -1;
    return GFXX_IFF_TGA;
}

// The pixel format the file stores, as the image information reports it.
int SourceFormat(int kind, const uint8_t* d, size_t n, int channels) {
    switch (kind) {
    case GFXX_IFF_BMP: {
        if (n < 30) return GFX_FMT_UNKNOWN;
        // The 12-byte header keeps its bit depth at offset 24, the longer ones at offset 28, with
        // the compression code after it at 30.
        uint32_t headerSize = Le32(d + 14);
        int bpp = headerSize == 12 ? (int)Le16(d + 24) : (int)Le16(d + 28);
        uint32_t compression = headerSize == 12 || n < 34 ? 0 : Le32(d + 30);
        bool masks = compression == 3 || compression == 6;
        // The alpha mask is the fourth mask, 52 bytes into the header that starts at 14, so it
        // lies at offset 66 and needs 70 bytes of file. It is read only for headers or compression
        // codes that include it.
        uint32_t alphaMask = masks && (headerSize >= 56 || compression == 6) && n >= 70 ? Le32(d + 66) : 0;
        // Without an alpha mask the fourth byte counts as spare, and Gfxx_ImageDecode then makes
        // the pixels opaque through FormatOpaque.
        if (bpp == 32) return alphaMask ? GFX_FMT_A8R8G8B8 : GFX_FMT_X8R8G8B8;
        if (bpp == 24) return GFX_FMT_R8G8B8;
        if (bpp == 16) {
            // The red mask is at offset 54, straight after a 40-byte header. 0xF800 is the top
            // five bits, which marks the 5-6-5 layout.
            if (masks && n >= 58 && Le32(d + 54) == 0xF800) return GFX_FMT_R5G6B5;
            return alphaMask ? GFX_FMT_A1R5G5B5 : GFX_FMT_X1R5G5B5;
        }
        return GFXX_FMT_P8;
    }
    case GFXX_IFF_TGA: {
        if (n < 18) return GFX_FMT_UNKNOWN;
        // The image type tells palette, grey and colour apart, and adding 8 marks the run-length
        // form. Types 1 and 9 are therefore treated alike, as are 3 and 11.
        int type = d[2], bpp = d[16];
        if (type == 1 || type == 9) return GFXX_FMT_P8;
        if (type == 3 || type == 11) return GFX_FMT_L8;
        if (bpp == 32) return GFX_FMT_A8R8G8B8;
        if (bpp == 24) return GFX_FMT_R8G8B8;
        return GFX_FMT_X1R5G5B5;
    }
    case GFXX_IFF_PNG:
        if (n < 26) return GFX_FMT_UNKNOWN;
        // The colour type follows the 8-byte signature, 8 bytes of chunk length and name, two
        // 4-byte sides and the bit depth, which makes it byte 25.
        switch (d[25]) {
        case 0: return GFX_FMT_L8;
        case 3: return GFXX_FMT_P8;
        case 4: return GFXX_FMT_A8L8;
        case 6: return GFX_FMT_A8R8G8B8;
        default: return GFX_FMT_R8G8B8;
        }
    case GFXX_IFF_JPG: return channels == 1 ? GFX_FMT_L8 : GFX_FMT_X8R8G8B8;
    case GFXX_IFF_PPM: return d[1] == '5' ? GFX_FMT_L8 : GFX_FMT_X8R8G8B8;
    case GFXX_IFF_HDR: return GFXX_FMT_A32B32G32R32F;
    default: return GFX_FMT_UNKNOWN;
    }
}

// Formats whose pixels carry no alpha: their texels are opaque whatever the decoder made of the spare byte.
bool FormatOpaque(int format) {
    return format == GFX_FMT_X8R8G8B8 || format == GFX_FMT_R8G8B8 || format == GFX_FMT_R5G6B5 ||
           format == GFX_FMT_X1R5G5B5 || format == GFX_FMT_L8 || format == GFXX_FMT_A32B32G32R32F;
}

// ---- DDS: the top level of uncompressed RGB(A), luminance and DXT1/3/5 files (stb reads none) ----
constexpr uint32_t kFourDxt1 = 0x31545844u, kFourDxt3 = 0x33545844u, kFourDxt5 = 0x35545844u;

void Rgb565(uint32_t v, uint8_t out[4]) {
    uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    // Repeating the top bits at the bottom stretches the range fully: 31 becomes 248 | 7 = 255,
    // and 0 stays 0. The output order is blue, green, red, alpha.
    out[0] = (uint8_t)(b << 3 | b >> 2);
    out[1] = (uint8_t)(g << 2 | g >> 4);
    out[2] = (uint8_t)(r << 3 | r >> 2);
    out[3] = 255;
}

// One 4 x 4 block into the image at (bx, by); `alpha` is the DXT3/DXT5 alpha block or null.
void DxtBlock(const uint8_t* colour, const uint8_t* alpha, uint32_t fourCc, GfxxImage* im, int bx, int by) {
    uint8_t c[4][4];
    uint32_t c0 = Le16(colour), c1 = Le16(colour + 2);
    Rgb565(c0, c[0]);
    Rgb565(c1, c[1]);
    // In DXT1 the order of the two end colours picks the mode. If the first is not greater, the
    // block has three colours and a transparent black. DXT3 and DXT5 use four colours whatever the
    // order.
    bool four = fourCc != kFourDxt1 || c0 > c1;
    for (int k = 0; k < 4; ++k) {
        c[2][k] = (uint8_t)(four ? (2 * c[0][k] + c[1][k]) / 3 : (c[0][k] + c[1][k]) / 2);
        c[3][k] = (uint8_t)(four ? (c[0][k] + 2 * c[1][k]) / 3 : 0);
    }
    if (!four) c[3][3] = 0;
    uint8_t a[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    if (fourCc == kFourDxt5) {
        a[0] = alpha[0];
        a[1] = alpha[1];
        // With ends 210 and 0 the six steps between are 180, 150, 120, 90, 60 and 30. If the first
        // end is not greater, as with 0 and 250, there are four steps, 50, 100, 150 and 200,
        // followed by fixed 0 and 255.
        for (int i = 2; i < 8; ++i)
            a[i] = a[0] > a[1] ? (uint8_t)(((8 - i) * a[0] + (i - 1) * a[1]) / 7)
                               : (i < 6 ? (uint8_t)(((6 - i) * a[0] + (i - 1) * a[1]) / 5) : (i == 6 ? 0 : 255));
    }
    uint64_t alphaBits = 0;
    // Six bytes after the two ends hold sixteen 3-bit indices. They are joined into one number
    // because an index can straddle two bytes.
    for (int i = 0; i < 6 && fourCc == kFourDxt5; ++i) alphaBits |= (uint64_t)alpha[2 + i] << (8 * i);
    uint32_t indices = Le32(colour + 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            int px = bx + x, py = by + y, i = y * 4 + x;
            // Blocks at the right and bottom edges may reach past the image. At width 5 the second
            // block contributes a single column.
            if (px >= im->width || py >= im->height) continue;
            uint8_t* o = &im->bgra[((size_t)py * im->width + px) * 4];
            std::memcpy(o, c[(indices >> (2 * i)) & 3], 4);
            // Two texels share a byte, the even one in the low half. Multiplying by 17 maps 15 to
            // 255.
            if (fourCc == kFourDxt3) o[3] = (uint8_t)(((alpha[i / 2] >> (4 * (i & 1))) & 15) * 17);
            if (fourCc == kFourDxt5) o[3] = a[(alphaBits >> (3 * i)) & 7];
        }
}

// A channel taken out of a pixel by its mask, scaled to 0..255.
uint8_t MaskChannel(uint32_t pixel, uint32_t mask) {
    // An empty mask is answered here, since the search below for its lowest set bit would not end.
    // For mask 0xF800 the shift is 11 and the maximum 31, so a value of 16 becomes 16 * 255 / 31 =
    // 131.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    uint32_t max = mask >> shift, v = (pixel & mask) >> shift;
    return (uint8_t)(v * 255 / max);
}

bool DdsDecode(const uint8_t* d, size_t n, GfxxImage* im, int* format) {
    // The pixels start at byte 128, after a 4-byte signature and a header of 124 bytes. With that
    // much present, the fixed offsets below are within the buffer.
    if (n < 128 || Le32(d + 4) != 124) return false;
    uint32_t h = Le32(d + 12), w = Le32(d + 16), pfFlags = Le32(d + 80), fourCc = Le32(d + 84);
    uint32_t bits = Le32(d + 88), rMask = Le32(d + 92), gMask = Le32(d + 96), bMask = Le32(d + 100), aMask = Le32(d + 104);
    uint32_t caps2 = Le32(d + 112);
    if (w < 1 || h < 1 || w > (uint32_t)kGfxxImageMaxSide || h > (uint32_t)kGfxxImageMaxSide) return false;
    // At most 67,108,864 pixels are accepted, which is 256 MiB once decoded to four bytes each.
    if ((uint64_t)w * h > (uint64_t)64 << 20 || (caps2 & 0x200200u)) return false;   // cube maps and volumes
    const uint8_t* data = d + 128;
    size_t left = n - 128;
    if (pfFlags & 0x4) {
        if (fourCc != kFourDxt1 && fourCc != kFourDxt3 && fourCc != kFourDxt5) return false;
        size_t blockBytes = fourCc == kFourDxt1 ? 8 : 16;
        // Sides are rounded up to whole blocks, so width 5 needs 2 blocks across.
        size_t bw = (w + 3) / 4, bh = (h + 3) / 4;
        // The stored bytes are checked before the image is allocated, so a short file cannot cause
        // a large allocation.
        if (bw * bh * blockBytes > left) return false;
        im->width = (int)w;
        im->height = (int)h;
        im->bgra.assign((size_t)w * h * 4, 0);
        for (size_t y = 0; y < bh; ++y)
            for (size_t x = 0; x < bw; ++x) {
                const uint8_t* b = data + (y * bw + x) * blockBytes;
                // A 16-byte block carries its alpha in the first half and its colours in the
                // second.
                const uint8_t* alpha = blockBytes == 16 ? b : nullptr;
                DxtBlock(blockBytes == 16 ? b + 8 : b, alpha, fourCc, im, (int)x * 4, (int)y * 4);
            }
        *format = (int)fourCc;
        return true;
    }
    bool rgb = pfFlags & 0x40, luminance = pfFlags & 0x20000;
    if ((!rgb && !luminance) || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return false;
    size_t bytes = bits / 8;
    // Rows are taken as lying back to back, so the data needed is width times height times bytes
    // per pixel.
    if ((uint64_t)w * h * bytes > left) return false;
    // Alpha counts only when the flag is set and the mask has bits. Otherwise the pixels become
    // opaque.
    bool alpha = (pfFlags & 0x1) && aMask;
    im->width = (int)w;
    im->height = (int)h;
    im->bgra.resize((size_t)w * h * 4);
    for (size_t i = 0; i < (size_t)w * h; ++i) {
        uint32_t p = 0;
        // Gathers one to four bytes, lowest first, so the same masks work for each pixel size.
        for (size_t k = 0; k < bytes; ++k) p |= (uint32_t)data[i * bytes + k] << (8 * k);
        uint8_t* o = &im->bgra[i * 4];
        if (luminance) {
            // Luminance is stored under the red mask and repeated into the three colours.
            o[0] = o[1] = o[2] = MaskChannel(p, rMask);
        } else {
            o[0] = MaskChannel(p, bMask);
            o[1] = MaskChannel(p, gMask);
            o[2] = MaskChannel(p, rMask);
        }
        o[3] = alpha ? MaskChannel(p, aMask) : 255;
    }
    *format = luminance ? (alpha ? (int)GFXX_FMT_A8L8 : (int)GFX_FMT_L8)
            : bits == 24 ? GFX_FMT_R8G8B8
            : bits == 16 ? (alpha ? GFX_FMT_A1R5G5B5 : GFX_FMT_R5G6B5)
            : alpha ? GFX_FMT_A8R8G8B8 : GFX_FMT_X8R8G8B8;
    return true;
}

// True when a binary PGM/PPM holds every pixel its header announces. The decoder reads the pixels
// without looking at the end of the buffer, so a short file must not reach it.
bool PnmWhole(const uint8_t* d, size_t size) {
    // Starts behind the two-character signature that FileKind has matched.
    size_t pos = 2;
    auto skipSpace = [&] {
        for (;;) {
            // White space and comments exactly as the decoder reads them (a comment ends at CR too), so both
            // see the same sides: a header read otherwise let the decoder run past the pixels.
            while (pos < size && (d[pos] == ' ' || d[pos] == '\t' || d[pos] == '\r' || d[pos] == '\n' ||
                                  d[pos] == '\v' || d[pos] == '\f'))
                ++pos;
            if (pos < size && d[pos] == '#') {
                while (pos < size && d[pos] != '\n' && d[pos] != '\r') ++pos;
                continue;
            }
            return;
        }
    };
    auto number = [&](int64_t* v) {
        skipSpace();
        if (pos >= size || d[pos] < '0' || d[pos] > '9') return false;
        *v = 0;
        while (pos < size && d[pos] >= '0' && d[pos] <= '9') {
            *v = *v * 10 + (d[pos++] - '0');
            // Stopping at 2^24 keeps the later product of sides, channels and sample bytes well
            // inside 64 bits.
            if (*v > (1 << 24)) return false;
        }
        return true;
    };
    int64_t w = 0, h = 0, maxval = 0;
    if (!number(&w) || !number(&h) || !number(&maxval)) return false;
    if (w <= 0 || h <= 0 || maxval <= 0 || maxval > 65535 || pos >= size) return false;
    ++pos;   // the one white-space character before the pixels
    int64_t channels = d[1] == '5' ? 1 : 3;
    // Samples take two bytes once the maximum exceeds 255. A 4 x 2 colour image with maximum 255
    // needs 4 * 2 * 3 = 24 bytes.
    int64_t need = w * h * channels * (maxval > 255 ? 2 : 1);
    return (int64_t)(size - pos) >= need;
}

// True unless an uncompressed BMP announces more pixel rows than the file holds. The decoder reads past
// the end as zeros, so a few bytes claiming a huge image would be decoded at full size.
bool BmpWhole(const uint8_t* d, size_t size) {
    // The shortest layout is a 14-byte file header followed by a 12-byte one.
    if (size < 26) return false;
    auto u16 = [&](size_t at) { return (uint32_t)d[at] | (uint32_t)d[at + 1] << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    uint32_t offset = u32(10), header = u32(14);
    int64_t w, h;
    uint32_t bits, compression = 0;
    if (header == 12) {
        w = u16(18), h = u16(20), bits = u16(24);
    } else {
        if (size < 34) return false;
        w = (int32_t)u32(18), h = (int32_t)u32(22), bits = u16(28), compression = u32(30);
    }
    // A negative height marks rows stored from the top down. The 64-bit type lets even the lowest
    // 32-bit value be negated.
    if (h < 0) h = -h;
    // Sides past what is decoded at all, and bit depths past 32, are refused before any product is taken.
    if (w < 1 || h < 1 || w > kGfxxImageMaxSide || h > kGfxxImageMaxSide || bits > 32) return false;
    if (compression == 1 || compression == 2) return true;   // run-length rows: not bounded here
    // Any other code is no BMP compression; the decoder would take it as plain rows of the full size.
    if (compression != 0 && compression != 3 && compression != 6) return false;
    // Rows are padded to four bytes: 10 pixels of 1 bit take (10 + 31) / 32 * 4 = 4. The sum is
    // made in 64 bits, so a large pixel offset cannot wrap round.
    int64_t stride = (w * bits + 31) / 32 * 4;
    return (int64_t)size >= (int64_t)offset + stride * h;
}

// True unless a TGA announces more pixels than its bytes can give. The decoder reads past the end as
// zeros, so a few bytes claiming a large run-length image would be decoded at full size. A raw image
// needs every pixel's bytes; a run-length packet gives at most 128 pixels for its header byte and one
// pixel. Colour-mapped images also need their palette (the decoder skips "first entry" bytes before it).
bool TgaWhole(const uint8_t* d, size_t size) {
    if (size < 18) return false;
    auto u16 = [&](size_t at) { return (int64_t)d[at] | (int64_t)d[at + 1] << 8; };
    int type = d[2];
    // Bits are rounded up to whole bytes, so 15-bit pixels take 2.
    int64_t w = u16(12), h = u16(14), pixelBytes = (d[16] + 7) / 8;
    if (w < 1 || h < 1 || pixelBytes < 1) return false;
    // The fixed header is 18 bytes, and its first byte gives the length of an identification field
    // that follows.
    int64_t need = 18 + d[0];
    if (type == 1 || type == 9) need += u16(3) + u16(5) * ((d[7] + 7) / 8);
    int64_t pixels = w * h;
    // For a run-length image this is the least it could need. At 256 x 256 with 4-byte pixels that
    // is 512 packets of 5 bytes, 2560 in total, against 262,144 for the raw form.
    need += type >= 9 ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    return (int64_t)size >= need;
}

int PowerOfTwoAtLeast(int v) {
    // 100 gives 128, 128 stays 128, and values of 1 or less give 1. Growth stops once
    // kGfxxTextureMaxSide is reached.
    int p = 1;
    while (p < v && p < kGfxxTextureMaxSide) p <<= 1;
    return p;
}
}  // namespace

bool Gfxx_ImageDecode(const uint8_t* data, size_t size, GfxxImage* image, GfxxImageInfo* info) {
    // The upper limit keeps the size within the int that stb_image takes. From here the order
    // matters: find the kind, check the file holds its pixels, check the sides, and only then
    // decode.
    if (!data || size == 0 || size > 0x3FFFFFFF || !image) return false;
    int kind = FileKind(data, size);
    if (kind < 0) return false;
    if (kind == GFXX_IFF_DDS) {
        int format = 0;
        if (!DdsDecode(data, size, image, &format)) return false;
        // A DDS image reports four channels with alpha whatever it stores. The format in the
        // information tells the difference.
        image->sourceChannels = 4;
        image->sourceHasAlpha = true;
        if (info) *info = {image->width, image->height, 1, 1, format, GFXX_RTYPE_TEXTURE, kind};
        return true;
    }
    if (kind == GFXX_IFF_PPM && !PnmWhole(data, size)) return false;
    if (kind == GFXX_IFF_BMP && !BmpWhole(data, size)) return false;
    if (kind == GFXX_IFF_TGA && !TgaWhole(data, size)) return false;
    int w = 0, h = 0, channels = 0;
    // Reads only the header, so oversized images are refused before memory is taken for their
    // pixels.
    if (!stbi_info_from_memory(data, (int)size, &w, &h, &channels)) return false;
    if (w <= 0 || h <= 0 || w > kGfxxImageMaxSide || h > kGfxxImageMaxSide || (int64_t)w * h > (int64_t)64 << 20)
        return false;
    unsigned char* rgba = stbi_load_from_memory(data, (int)size, &w, &h, &channels, 4);
    if (!FromStb(rgba, w, h, channels, image)) return false;
    int format = SourceFormat(kind, data, size, channels);
    if (FormatOpaque(format))
        for (size_t i = 3; i < image->bgra.size(); i += 4) image->bgra[i] = 255;
    if (info) {
        info->width = w;
        info->height = h;
        info->depth = 1;
        info->mipLevels = 1;
        info->format = format;
        info->resourceType = GFXX_RTYPE_TEXTURE;
        info->fileFormat = kind;
    }
    return true;
}

bool Gfxx_TextureFillPoint(GfxTexture* texture, int level, const uint8_t* bgra, int w, int h) {
    int tw = 0, th = 0, format = 0;
    if (!texture || !bgra || w <= 0 || h <= 0 || !Gfx_TextureDescGet(texture, level, &tw, &th, &format)) return false;
    // The copy below moves four bytes per texel, so other formats are refused before the lock.
    if (Gfx_FormatBytes(format) != 4) return false;
    GfxLockedRect lr;
    if (Gfx_TextureLock(texture, level, &lr, nullptr, 0) != GFX_OK) return false;
    // The source column for each texel is worked out once and reused for each row. Going from 4 to
    // 8 wide gives 0, 0, 1, 1, 2, 2, 3, 3, and from 8 to 4 gives 0, 2, 4, 6. The result stays
    // below w because x is below tw.
    std::vector<int> columns((size_t)tw);
    for (int x = 0; x < tw; ++x) columns[(size_t)x] = (int)((int64_t)w * x / tw);
    for (int y = 0; y < th; ++y) {
        int sy = (int)((int64_t)h * y / th);
        const uint8_t* src = bgra + (size_t)sy * w * 4;
        uint8_t* dst = (uint8_t*)lr.bits + (size_t)y * lr.pitch;
        for (int x = 0; x < tw; ++x) std::memcpy(dst + (size_t)x * 4, src + (size_t)columns[(size_t)x] * 4, 4);
    }
    Gfx_TextureUnlock(texture, level);
    return true;
}

// Decodes, applies the colour key, then creates the texture and fills its levels. The two unnamed
// filter arguments have no effect, since the levels are filled by point sampling.
GfxResult Gfxx_TextureCreateFromMemoryEx(GfxDevice* device, const uint8_t* data, size_t size, int width, int height,
                                         int levels, int usage, int format, int pool, unsigned, unsigned,
                                         uint32_t colourKey, GfxxImageInfo* info, GfxTexture** out) {
    if (!out) return GFX_ERR_INVALIDCALL;
    *out = nullptr;
    if (format == GFX_FMT_UNKNOWN) format = GFX_FMT_A8R8G8B8;
    if (format != GFX_FMT_A8R8G8B8 && format != GFX_FMT_X8R8G8B8) return GFX_ERR_INVALIDCALL;
    GfxxImage image;
    GfxxImageInfo got{};
    if (!Gfxx_ImageDecode(data, size, &image, &got)) return GFX_ERR_INVALIDCALL;
    // Zero turns the key off. The comparison includes alpha, so 0xFF000000 matches opaque black
    // only. It is done before scaling, on the decoded colours.
    if (colourKey) {
        for (size_t i = 0; i < image.bgra.size(); i += 4) {
            uint8_t* p = &image.bgra[i];
            uint32_t argb = (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
            if (argb == colourKey) p[0] = p[1] = p[2] = p[3] = 0;
        }
    }
    // A side left open is rounded up to a power of two and the image is stretched to fill it: 100
    // x 60 becomes 128 x 64, with no border.
    int tw = width <= 0 ? PowerOfTwoAtLeast(image.width) : width;
    int th = height <= 0 ? PowerOfTwoAtLeast(image.height) : height;
    if (tw > kGfxxTextureMaxSide || th > kGfxxTextureMaxSide) return GFX_ERR_INVALIDCALL;
    GfxTexture* t = nullptr;
    GfxResult r = Gfx_TextureCreate(device, tw, th, levels <= 0 ? 0 : levels, usage, format, pool, &t);
    if (r != GFX_OK) return r;
    // The count is asked from the texture because levels may have been passed as 0. Each level is
    // sampled from the full image, not from the level above it.
    for (int l = 0; l < Gfx_TextureLevelCount(t); ++l) Gfxx_TextureFillPoint(t, l, image.bgra.data(), image.width, image.height);
    if (info) *info = got;
    *out = t;
    return GFX_OK;
}

GfxResult Gfxx_TextureCreateFromFileEx(GfxDevice* device, const char* path, int width, int height, int levels,
                                       int usage, int format, int pool, unsigned filter, unsigned mipFilter,
                                       uint32_t colourKey, GfxxImageInfo* info, GfxTexture** out) {
    // Cleared before the read, so a missing file also leaves null. A null out is refused later by
    // the memory version.
    if (out) *out = nullptr;
    std::vector<uint8_t> bytes;
    if (!path || !Gfxx_FileRead(path, &bytes, (size_t)1 << 30)) return GFX_ERR_NOTFOUND;
    return Gfxx_TextureCreateFromMemoryEx(device, bytes.data(), bytes.size(), width, height, levels, usage, format,
                                          pool, filter, mipFilter, colourKey, info, out);
}

bool Gfxx_FileRead(const char* path, std::vector<uint8_t>* out, size_t maxBytes) {
    return Text_FileReadAll(path, out, maxBytes);
}
