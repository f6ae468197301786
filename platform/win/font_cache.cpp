// The GUI font atlas cache (see font_cache.h). The file holds, in this build's own layout: a header
// (format, ImGui version, record sizes), the font files with their sizes and times, the atlas's texture
// values, its custom rectangles, the font's metrics and glyphs, a checksum of all that, and the alpha
// texture. Every count and value that could make a reader go astray is checked before it is used.
#include "platform/win/font_cache.h"

#include <imgui.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/win/win.h"

namespace {

// ---- types ----
const char kMagic[4] = {'Z', 'Q', 'F', 'C'};
// Raise this whenever the order or type of the written fields changes: the rest of the header
// notices a different ImGui version or record size, but not two fields that swapped places.
const uint32_t kFormat = 1;
const char* const kFileName = "gui_font.cache";

// Values are appended as their raw bytes with no tags or padding between them, so Load must ask
// for the same types in exactly the order Save put them.
struct Writer {
    std::vector<uint8_t> bytes;
    void Raw(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    template <class T> void Put(T v) { Raw(&v, sizeof v); }
};

// A failure sticks: after one short read every later Get returns a zeroed value and `at` stays
// put. Callers can therefore read a run of fields and test `ok` once, but must do so before using
// a count.
struct Reader {
    const uint8_t* at;
    const uint8_t* end;
    bool ok = true;
    bool Raw(void* p, size_t n) {
        // Compares with the bytes left instead of forming at + n, which a damaged, huge n could
        // carry past the buffer.
        if (!ok || (size_t)(end - at) < n) return ok = false;
        std::memcpy(p, at, n);
        at += n;
        return true;
    }
    template <class T> T Get() {
        T v{};
        Raw(&v, sizeof v);
        return v;
    }
};

// ---- internal helpers ----
uint64_t Checksum(const uint8_t* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    // Each step multiplies the running value, so the order of the bytes counts as well as their
    // values; the unsigned product simply wraps.
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Size and modification time of a font file (false when it cannot be read).
bool FileStamp(const std::string& path, uint64_t* size, int64_t* time) {
    // The error_code overloads report a missing file through `ec` instead of throwing. The outputs
    // mean something only when the result is true.
    std::error_code ec;
    *size = (uint64_t)std::filesystem::file_size(path, ec);
    if (ec) return false;
    *time = (int64_t)std::filesystem::last_write_time(path, ec).time_since_epoch().count();
    return !ec;
}

// Shared by Save and Load, which compares the result byte for byte: 4 bytes of magic and four
// 32-bit values, 20 in all.
void Header(Writer* w) {
    w->Raw(kMagic, 4);
    w->Put<uint32_t>(kFormat);
    w->Put<uint32_t>(IMGUI_VERSION_NUM);
    w->Put<uint32_t>((uint32_t)sizeof(ImFontGlyph));
    w->Put<uint32_t>((uint32_t)sizeof(ImWchar));
}

}  // namespace

std::string FontCache_Path() {
    // Without a program path the parent is empty too, and the result is the bare file name,
    // relative to the current folder.
    std::filesystem::path program = Win_ProgramPath() ? Win_ProgramPath() : "";
    return (program.parent_path() / kFileName).string();
}

bool FontCache_Save(const ImFontAtlas& atlas, const std::vector<std::string>& fontFiles, const std::string& path) {
    // The layout has room for one font record and one alpha texture, so any other atlas is refused
    // before anything is written.
    if (atlas.Fonts.Size != 1 || !atlas.TexPixelsAlpha8 || atlas.TexWidth <= 0 || atlas.TexHeight <= 0) return false;
    const ImFont& f = *atlas.Fonts[0];
    Writer w;
    Header(&w);
    w.Put<uint32_t>((uint32_t)fontFiles.size());
    for (const std::string& file : fontFiles) {
        uint64_t size;
        int64_t time;
        if (!FileStamp(file, &size, &time)) return false;
        w.Put<uint32_t>((uint32_t)file.size());
        w.Raw(file.data(), file.size());
        w.Put(size);
        w.Put(time);
    }
    w.Put<int32_t>(atlas.Flags);
    w.Put<int32_t>(atlas.TexGlyphPadding);
    w.Put<int32_t>(atlas.TexWidth);
    w.Put<int32_t>(atlas.TexHeight);
    w.Put(atlas.TexUvScale);
    w.Put(atlas.TexUvWhitePixel);
    w.Raw(atlas.TexUvLines, sizeof atlas.TexUvLines);
    w.Put<int32_t>(atlas.PackIdMouseCursors);
    w.Put<int32_t>(atlas.PackIdLines);
    w.Put<uint32_t>((uint32_t)atlas.CustomRects.Size);
    for (const ImFontAtlasCustomRect& r : atlas.CustomRects) {
        w.Put(r.Width), w.Put(r.Height), w.Put(r.X), w.Put(r.Y);
        w.Put(r.GlyphID), w.Put(r.GlyphAdvanceX), w.Put(r.GlyphOffset);
        // A pointer would mean nothing in a later run. With a single font, a flag is enough for
        // Load to set it again.
        w.Put<uint8_t>(r.Font ? 1 : 0);
    }
    w.Put(f.FontSize), w.Put(f.Scale), w.Put(f.Ascent), w.Put(f.Descent);
    w.Put<int32_t>(f.MetricsTotalSurface);
    w.Put(f.FallbackChar), w.Put(f.EllipsisChar), w.Put(f.DotChar);
    w.Put<uint32_t>((uint32_t)f.Glyphs.Size);
    w.Raw(f.Glyphs.Data, sizeof(ImFontGlyph) * (size_t)f.Glyphs.Size);
    // The sum is computed before Put appends it, so it covers everything ahead of itself. The
    // texture follows outside it.
    w.Put(Checksum(w.bytes.data(), w.bytes.size()));
    w.Raw(atlas.TexPixelsAlpha8, (size_t)atlas.TexWidth * (size_t)atlas.TexHeight);

    // Another start may write the same file at the same time: each writes its own and renames it over.
    std::string temp = path + "." + std::to_string((long)getpid()) + ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) return false;
    bool written = std::fwrite(w.bytes.data(), 1, w.bytes.size(), out) == w.bytes.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail only then.
    written = std::fclose(out) == 0 && written;
    std::error_code ec;
    if (written) std::filesystem::rename(temp, path, ec);
    if (!written || ec) std::filesystem::remove(temp, ec);
    return written && !ec;
}

bool FontCache_Load(ImFontAtlas* atlas, const std::string& path) {
    std::vector<uint8_t> bytes;
    {
        FILE* in = std::fopen(path.c_str(), "rb");
        if (!in) return false;
        std::error_code ec;
        uintmax_t size = std::filesystem::file_size(path, ec);
        // An empty, oversized or partly read file leaves `bytes` empty, which the header
        // comparison below then rejects.
        if (!ec && size > 0 && size < (256u << 20)) {
            bytes.resize((size_t)size);
            if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size()) bytes.clear();
        }
        std::fclose(in);
    }
    Reader r{bytes.data(), bytes.data() + bytes.size()};
    Writer expected;
    Header(&expected);
    std::vector<uint8_t> header(expected.bytes.size());
    if (!r.Raw(header.data(), header.size()) || header != expected.bytes) return false;
    uint32_t files = r.Get<uint32_t>();
    if (!r.ok || files == 0 || files > 8) return false;
    for (uint32_t i = 0; i < files; ++i) {
        uint32_t length = r.Get<uint32_t>();
        // Checked before the string is allocated, so a damaged length cannot demand gigabytes.
        if (!r.ok || length > 4096) return false;
        std::string file(length, '\0');
        r.Raw(file.data(), length);
        uint64_t size = r.Get<uint64_t>(), nowSize;
        int64_t time = r.Get<int64_t>(), nowTime;
        // The order matters: nowSize and nowTime are set only once FileStamp has succeeded.
        if (!r.ok || !FileStamp(file, &nowSize, &nowTime) || nowSize != size || nowTime != time) return false;
    }
    // Declarators are evaluated left to right, which keeps these reads in file order; as arguments
    // of one call they would have no fixed order.
    int32_t flags = r.Get<int32_t>(), padding = r.Get<int32_t>();
    int32_t width = r.Get<int32_t>(), height = r.Get<int32_t>();
    ImVec2 uvScale = r.Get<ImVec2>(), uvWhite = r.Get<ImVec2>();
    ImVec4 lines[IM_ARRAYSIZE(atlas->TexUvLines)];
    r.Raw(lines, sizeof lines);
    int32_t packCursors = r.Get<int32_t>(), packLines = r.Get<int32_t>();
    uint32_t rects = r.Get<uint32_t>();
    if (!r.ok || width <= 0 || height <= 0 || width > 16384 || height > 16384 || rects > 1024) return false;
    std::vector<ImFontAtlasCustomRect> custom(rects);
    // Kept aside because the font the flags refer to is created only after all checks have passed.
    std::vector<uint8_t> rectFont(rects);
    for (uint32_t i = 0; i < rects; ++i) {
        ImFontAtlasCustomRect& c = custom[i];
        c.Width = r.Get<unsigned short>(), c.Height = r.Get<unsigned short>();
        c.X = r.Get<unsigned short>(), c.Y = r.Get<unsigned short>();
        c.GlyphID = r.Get<unsigned int>(), c.GlyphAdvanceX = r.Get<float>(), c.GlyphOffset = r.Get<ImVec2>();
        rectFont[i] = r.Get<uint8_t>();
    }
    float fontSize = r.Get<float>(), scale = r.Get<float>(), ascent = r.Get<float>(), descent = r.Get<float>();
    int32_t surface = r.Get<int32_t>();
    ImWchar fallback = r.Get<ImWchar>(), ellipsis = r.Get<ImWchar>(), dot = r.Get<ImWchar>();
    uint32_t glyphs = r.Get<uint32_t>();
    // ImGui's lookup table holds 16-bit glyph indices and reserves 0xFFFF for "no glyph".
    if (!r.ok || glyphs == 0 || glyphs >= 0xFFFF) return false;
    std::vector<ImFontGlyph> glyph(glyphs);
    r.Raw(glyph.data(), sizeof(ImFontGlyph) * glyphs);
    // Taken before the sum is read, so it spans the same bytes Save hashed.
    size_t summed = (size_t)(r.at - bytes.data());
    uint64_t sum = r.Get<uint64_t>();
    size_t pixels = (size_t)width * (size_t)height;
    // The rest must be exactly the texture: a 512 x 256 atlas needs 131072 bytes, and one more or
    // less is refused.
    if (!r.ok || sum != Checksum(bytes.data(), summed) || (size_t)(r.end - r.at) != pixels) return false;
    // BuildLookupTable sizes its tables by the largest code point, so a stray one must not reach
    // it.
    for (const ImFontGlyph& g : glyph)
        if (g.Codepoint > IM_UNICODE_CODEPOINT_MAX) return false;

    // Nothing has touched the atlas until here, and no step below returns false, so a refused file
    // never leaves it half filled.
    atlas->Clear();
    atlas->Flags = flags;
    atlas->TexGlyphPadding = padding;
    atlas->TexWidth = width;
    atlas->TexHeight = height;
    atlas->TexUvScale = uvScale;
    atlas->TexUvWhitePixel = uvWhite;
    std::memcpy(atlas->TexUvLines, lines, sizeof lines);
    atlas->PackIdMouseCursors = packCursors;
    atlas->PackIdLines = packLines;
    // ImGui's own allocator, because the atlas later frees the texture and the font itself.
    atlas->TexPixelsAlpha8 = (unsigned char*)IM_ALLOC(pixels);
    std::memcpy(atlas->TexPixelsAlpha8, r.at, pixels);
    ImFont* font = IM_NEW(ImFont);
    atlas->Fonts.push_back(font);
    ImFontConfig config;
    // There is no font data behind this entry, so the atlas is given none to free.
    config.FontDataOwnedByAtlas = false;
    config.SizePixels = fontSize;
    config.DstFont = font;
    std::snprintf(config.Name, sizeof config.Name, "%s", "cached");
    atlas->ConfigData.push_back(config);
    for (uint32_t i = 0; i < rects; ++i) {
        if (rectFont[i]) custom[i].Font = font;
        atlas->CustomRects.push_back(custom[i]);
    }
    font->ContainerAtlas = atlas;
    // Points into the vector's storage, so it is taken after the push_back; adding another entry
    // could move the storage.
    font->ConfigData = &atlas->ConfigData[0];
    font->ConfigDataCount = 1;
    font->FontSize = fontSize;
    font->Scale = scale;
    font->Ascent = ascent;
    font->Descent = descent;
    font->MetricsTotalSurface = surface;
    font->FallbackChar = fallback;
    font->EllipsisChar = ellipsis;
    font->DotChar = dot;
    for (const ImFontGlyph& g : glyph) font->Glyphs.push_back(g);
    // Builds the index and advance tables from the glyphs and the fallback character, so both must
    // be in place first.
    font->BuildLookupTable();
    // Marks the texture as built, so ImGui does not ask for the atlas to be rasterised.
    atlas->TexReady = true;
    return true;
}
