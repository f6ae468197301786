// The tile map (see map2.h). A file is read whole into a scratch record and checked (16 chips, 64 x 64
// cells, chip indices 0..15, names within their field) before it replaces the current map.
// Leans on binary_io.h, texture_file.h, primitives.h and the device.
#include "lib/core/trace.h"
#include "lib/scene/map2.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/core/texture_file.h"
#include "platform/gfx/fixed.h"
#include "lib/draw/primitives.h"

// ---- state ----
// Map2Current and Map2Chips are library globals (lib_globals.cpp).

// ---- internal helpers ----
namespace {

const char* const kMsgNoName = "ファイル名が指定されていません。";
const char* const kMsgOpen = "%s を開くことができませんでした。";
const char* const kMsgOld = "ＭＡＰ２形式のバージョンが古いので\n読み込むことができません。\n\n%s";
const char* const kMsgNew =
    "ＭＡＰ２形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n%s";

void Message(const char* format, const char* path) {
    char text[1024];
    std::snprintf(text, sizeof text, format, path);
    ZQ.MessageShow(text);
}

// Field order is four skipped bytes, version, chip count, the chips, width, height, then the cells
// row by row. Values go straight into m, so a failed parse leaves it half filled; Read passes a
// scratch record for that reason.
bool Parse(const std::vector<uint8_t>& bytes, MAP2_DATA* m, const char** why) {
    BinReader r;
    Bin_ReaderInit(&r, bytes.data(), bytes.size());
    Bin_Skip(&r, 4);
    m->version = Bin_I32(&r);
    // A chip takes at least 5 bytes, one for passable and four for its name, and the cap of 16
    // keeps the loop inside the fixed arrays.
    m->chipCount = Bin_Count(&r, Bin_I32(&r), kMap2Chips, 5);
    for (int i = 0; i < m->chipCount && Bin_Ok(&r); ++i) {
        m->passable[i] = Bin_U8(&r);
        Bin_StringCp932(&r, m->chipNames[i], sizeof m->chipNames[i]);
    }
    m->width = Bin_Count(&r, Bin_I32(&r), kMap2Side, 0);
    m->height = Bin_Count(&r, Bin_I32(&r), kMap2Side, 0);
    // The sides were checked against 64 alone, so the bytes of the cells are checked here by their
    // product: 64 x 64 cells need 16384 bytes.
    if (Bin_Ok(&r)) Bin_Need(&r, (size_t)m->width * (size_t)m->height * 4);
    for (int i = 0; i < m->height && Bin_Ok(&r); ++i)
        for (int j = 0; j < m->width; ++j) {
            int c = Bin_I32(&r);
            // An index from 0 to 15 passes even when it is past chipCount; Map2_Draw then skips
            // the cell if that slot has no texture.
            if (Bin_Ok(&r) && (c < 0 || c >= kMap2Chips)) Bin_Fail(&r, "chip index out of range");
            m->cells[i][j] = c;
        }
    *why = r.error;
    return Bin_Ok(&r);
}

bool Read(const char* path) {
    if (!Map2Current || !path) return false;
    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(path, &bytes)) return false;
    // The scratch becomes a copy of the current map, so what the file does not hold, such as cells
    // beyond its width and height, keeps its present value.
    auto scratch = std::make_unique<MAP2_DATA>();
    *scratch = *Map2Current;
    const char* why = nullptr;
    if (!Parse(bytes, scratch.get(), &why)) {
        ZQ.LogPrint("MAP2: cannot read \"%s\": %s", path, why ? why : "bad file");
        char text[1024];
        std::snprintf(text, sizeof text, "ＭＡＰ２ファイルが壊れているので\n読み込むことができません。\n\n%s", path);
        ZQ.MessageShow(text);
        return false;
    }
    *Map2Current = *scratch;
    return true;
}

}  // namespace

// ---- public functions ----
void Map2_Create() {
    // Freeing first also drops the chip textures, so no tile of the former map outlives it.
    Map2_Free();
    Map2Current = new MAP2_DATA{};
}

void Map2_New() {
    if (!Map2Current) Map2_Create();
    MAP2_DATA* m = Map2Current;
    std::snprintf(m->chipNames[0], sizeof m->chipNames[0], "%s", "草.psd");
    m->passable[0] = 1;
    Map2_ChipLoad(0, m->chipNames[0]);
    std::snprintf(m->chipNames[1], sizeof m->chipNames[1], "%s", "川.psd");
    m->passable[1] = 0;
    Map2_ChipLoad(1, m->chipNames[1]);
    // Slots from 2 up keep their old contents but are no longer counted or saved.
    m->chipCount = 2;
    // Chip 1 fills the top row and the left column, 64 + 64 - 1 = 127 cells, and chip 0 the other
    // 3969.
    for (int i = 0; i < kMap2Side; ++i)
        for (int j = 0; j < kMap2Side; ++j) m->cells[i][j] = (i == 0 || j == 0) ? 1 : 0;
    m->width = kMap2Side;
    m->height = kMap2Side;
}

void Map2_Free() {
    delete Map2Current;
    Map2Current = nullptr;
    // The chips are a global table apart from the map, so they are released even when no map
    // exists; the null stops a second call from releasing them again.
    for (IMAGE_DATA& chip : Map2Chips) {
        if (chip.texture) Gfx_TextureRelease(chip.texture);
        chip.texture = nullptr;
    }
}

bool Map2_ChipLoad(int n, const char* file) {
    if (n < 0 || n >= kMap2Chips || !file) return false;
    IMAGE_DATA& chip = Map2Chips[n];
    GfxxImageInfo info{};
    if (TextureLoad(&chip.texture, file, &info)) {
        chip.info.width = info.width;
        chip.info.height = info.height;
        return true;
    }
    // A chip that fails to load is given the tile size, 32 x 32, instead of keeping the size of an
    // earlier picture.
    chip.info.width = chip.info.height = kMap2Tile;
    return false;
}

bool Map2_Read2005000(const char* path) { return Read(path); }
bool Map2_Read2008000(const char* path) { return Read(path); }

static bool Map2_LoadUntraced(const char* path) {
    if (!path || !path[0]) {
        ZQ.MessageShow(kMsgNoName);
        return false;
    }
    std::vector<uint8_t> head;
    if (!Bin_FileRead(path, &head)) {
        ZQ.LogPrint(kMsgOpen, path);
        return false;
    }
    // The readers do not create a map: Map2_Create or Map2_New has to have run before a load.
    if (!Map2Current) return false;
    BinReader r;
    Bin_ReaderInit(&r, head.data(), head.size());
    Bin_Skip(&r, 4);
    int version = Bin_I32(&r);
    bool read = false;
    if (version <= 2004999) {
        Message(kMsgOld, path);
        return false;
    } else if (version == 2005000) {
        read = Map2_Read2005000(path);
    } else if (version == 2008000) {
        read = Map2_Read2008000(path);
    } else if (version > 2008000) {
        Message(kMsgNew, path);
        return false;
    }
    // Other numbers that get this far, such as 2006000, have no reader: the map in memory stays
    // and only its chips are loaded again.
    if ((version == 2005000 || version == 2008000) && !read) return false;
    // A chip that cannot be loaded does not fail the map, as the result is ignored here.
    for (int i = 0; i < Map2Current->chipCount && i < kMap2Chips; ++i) Map2_ChipLoad(i, Map2Current->chipNames[i]);
    ZQ.FrameTimeReset();
    return true;
}

bool Map2_Load(const char* path) {
    bool ok = Map2_LoadUntraced(path);
    if (ok) Trace_Line("load 2D map \"%s\"", path);
    return ok;
}

static bool Map2_SaveUntraced(const char* path) {
    MAP2_DATA* m = Map2Current;
    if (!m || !path || !path[0]) return false;
    m->version = FormatVersions.MAP2;
    // The three counts are clamped to the array sizes before use, so a chipCount of 20 writes 16
    // chips and the stored count agrees with what follows it.
    int chips = m->chipCount < 0 ? 0 : m->chipCount > kMap2Chips ? kMap2Chips : m->chipCount;
    int width = m->width < 0 ? 0 : m->width > kMap2Side ? kMap2Side : m->width;
    int height = m->height < 0 ? 0 : m->height > kMap2Side ? kMap2Side : m->height;
    BinWriter w;
    Bin_WriterInit(&w, 1024 + (size_t)width * height * 4);
    Bin_WBytes(&w, "MAP2", 4);
    Bin_WI32(&w, m->version);
    Bin_WI32(&w, chips);
    for (int i = 0; i < chips; ++i) {
        Bin_W8(&w, m->passable[i]);
        Bin_WStringCp932(&w, m->chipNames[i], 255);
    }
    Bin_WI32(&w, width);
    Bin_WI32(&w, height);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) Bin_WI32(&w, m->cells[i][j]);
    bool ok = !w.failed && Bin_FileWriteAtomic(path, w.data, w.size);
    Bin_WriterFree(&w);
    if (!ok) ZQ.LogPrint("MAP2: cannot write \"%s\"", path);
    return ok;
}

bool Map2_Save(const char* path) {
    bool ok = Map2_SaveUntraced(path);
    if (ok) Trace_Line("save 2D map \"%s\"", path);
    return ok;
}

void Map2_Draw(float x, float y) {
    const MAP2_DATA* m = Map2Current;
    if (!m || !Shell.device) return;
    for (int i = 0; i < m->height && i < kMap2Side; ++i)
        for (int j = 0; j < m->width && j < kMap2Side; ++j) {
            int c = m->cells[i][j];
            if (c < 0 || c >= kMap2Chips || !Map2Chips[c].texture) continue;
            Gfx_TextureSet(Shell.device, 0, Map2Chips[c].texture);
            // i steps y and j steps x: cell [2][3] of a map drawn at 0, 0 covers x 96 to 128 and y
            // 64 to 96.
            float x0 = x + kMap2Tile * j, y0 = y + kMap2Tile * i, x1 = x0 + kMap2Tile, y1 = y0 + kMap2Tile;
            Quad2D_Draw(x0, y0, 255, 255, 255, 255, 0, 0, x1, y0, 255, 255, 255, 255, 1, 0, x1, y1, 255, 255, 255, 255,
                        1, 1, x0, y1, 255, 255, 255, 255, 0, 1);
        }
}
