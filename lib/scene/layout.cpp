// Screen layouts (see layout.h). A ZQL file is read whole and checked (counts within the bytes left,
// names within their field, item images naming an image of the file or negative) before it replaces
// the layout's lists. Leans on binary_io.h, image_pool.h, paths.h.
#include "lib/core/trace.h"
#include "lib/scene/layout.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "lib/core/binary_io.h"
#include "lib/core/image_pool.h"
#include "lib/draw/image_draw.h"
#include "lib/core/library.h"
#include "lib/core/paths.h"

// ---- internal helpers ----
namespace {

const char* const kMsgNoName = "ファイル名が指定されていません。";
const char* const kMsgOpen = "%s を開くことができませんでした。";
const char* const kMsgOld = "ZQL 2012 以上に対応しています。\n\n%s";
const char* const kMsgNew = "ZQL形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n%s";

// The format must hold exactly one %s, which takes the path. Text beyond 1023 bytes is cut off.
void Message(const char* format, const char* path) {
    char text[1024];
    std::snprintf(text, sizeof text, format, path);
    ZQ.MessageShow(text);
}

}  // namespace

// ---- public functions ----
int Layout_Create() {
    // A record whose inUse is 0 counts as free: the first such slot is returned with its index
    // rewritten, and the pool grows only when none is found.
    std::vector<LAYOUT_DATA>& pool = LibData.Layouts;
    for (size_t i = 0; i < pool.size(); ++i)
        if (pool[i].inUse == 0) {
            pool[i].index = (int)i;
            return (int)i;
        }
    pool.emplace_back();
    Layout_Reset(&pool.back());
    // Layout_Reset leaves index at -1, so the real one has to be written after it: the fourth
    // record gets 4 - 1 = 3.
    pool.back().index = (int)pool.size() - 1;
    return pool.back().index;
}

void Layout_Reset(LAYOUT_DATA* l) {
    if (!l) return;
    l->items.clear();
    l->images.clear();
    l->inUse = 0;
    l->index = -1;
    l->version = FormatVersions.ZQL;
    l->offsetX = l->offsetY = 0;
}

// Empties the lists and marks the slot free, but leaves index, path, version and offsets as they
// are. An index with no record is ignored.
void Layout_Clear(int index) {
    LAYOUT_DATA* l = Layout_Get(index);
    if (!l) return;
    l->items.clear();
    l->images.clear();
    l->inUse = 0;
}

void Layout_ClearAll() {
    for (size_t i = 0; i < LibData.Layouts.size(); ++i) Layout_Clear((int)i);
    // Swapping with an empty vector also gives back the pool's memory, which clear() alone would
    // keep. Pointers taken from Layout_Get are dead afterwards.
    std::vector<LAYOUT_DATA>().swap(LibData.Layouts);
}

void Layout_FreeAll() { Layout_ClearAll(); }

LAYOUT_DATA* Layout_Get(int index) {
    if (index < 0 || (size_t)index >= LibData.Layouts.size()) return nullptr;
    return &LibData.Layouts[(size_t)index];
}

int Layout_Count() { return (int)LibData.Layouts.size(); }

// The image index is stored unchecked; Layout_Draw skips an item whose index falls outside the
// image list. Returns the new item's position, or -1 for a null layout.
int Layout_ItemAdd(LAYOUT_DATA* l, int image, int x, int y, int value) {
    if (!l) return -1;
    l->items.push_back({image, x, y, value});
    return (int)l->items.size() - 1;
}

void Layout_OffsetSet(LAYOUT_DATA* l, int x, int y) {
    if (!l) return;
    l->offsetX = x;
    l->offsetY = y;
}

void Layout_Draw(const LAYOUT_DATA* l) {
    if (!l) return;
    for (const LAYOUT_ITEM& it : l->items) {
        if (it.image < 0 || (size_t)it.image >= l->images.size()) continue;
        Image_Draw(&l->images[(size_t)it.image].handle, (float)(l->offsetX + it.x), (float)(l->offsetY + it.y));
    }
}

static int Layout_LoadUntraced(int index, const char* path) {
    if (index == -1) index = Layout_Create();
    if (!path || !path[0]) {
        ZQ.MessageShow(kMsgNoName);
        return -1;
    }
    std::vector<uint8_t> head;
    if (!Bin_FileRead(path, &head)) {
        ZQ.LogPrint(kMsgOpen, path);
        return -1;
    }
    BinReader r;
    Bin_ReaderInit(&r, head.data(), head.size());
    Bin_Skip(&r, 4);
    int version = Bin_I32(&r);
    // Only a path ending in .zql, in upper or lower case, has its contents read. The outcome is
    // not passed on: the index comes back even when the version or the contents are refused, and
    // the layout is then as before.
    if (strcasecmp(FileExtensionGet(path), "zql") == 0) Layout_ReadVersion(index, version, path);
    ZQ.FrameTimeReset();
    return index;
}

int Layout_Load(int index, const char* path) {
    int got = Layout_LoadUntraced(index, path);
    if (LAYOUT_DATA* l = got >= 0 ? Layout_Get(got) : nullptr)
        Trace_Line("load layout \"%s\" index %d items %d images %d", path, got, (int)l->items.size(), (int)l->images.size());
    return got;
}

int Layout_LoadNew(const char* path) { return Layout_Load(-1, path); }

bool Layout_ReadVersion(int index, int version, const char* path) {
    LAYOUT_DATA* l = Layout_Get(index);
    if (!l || !path) return false;
    // This test and the next let only 2012000 through: 2011999 is refused as old and 2012001 as
    // new, each with its own message.
    if (version <= 2011999) {
        Message(kMsgOld, path);
        return false;
    }
    if (version > kZqlVersion) {
        Message(kMsgNew, path);
        return false;
    }
    if (!Layout_Read2012000(l, path)) {
        char text[1024];
        std::snprintf(text, sizeof text, "ZQLファイルが壊れているので\n読み込むことができません。\n\n%s", path);
        ZQ.MessageShow(text);
        return false;
    }
    std::string copy = path;   // may be the layout's own path
    // snprintf must not read from the buffer it writes to, which is why the copy is its source.
    std::snprintf(l->path, sizeof l->path, "%s", copy.c_str());
    // The reader leaves each handle at -1; real handles are filled in here, once the whole file
    // has been accepted.
    for (LAYOUT_IMAGE& im : l->images) im.handle = Image_LoadPath(im.name);
    return true;
}

bool Layout_Read2012000(LAYOUT_DATA* l, const char* path) {
    if (!l || !path) return false;
    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(path, &bytes)) return false;
    BinReader r;
    Bin_ReaderInit(&r, bytes.data(), bytes.size());
    Bin_Skip(&r, 4);
    int version = Bin_I32(&r);
    std::vector<LAYOUT_ITEM> items;
    std::vector<LAYOUT_IMAGE> images;
    // An item is four 32-bit numbers, 16 bytes, so a count of 100 needs 1600 bytes still to come.
    // Checking that before the resize keeps a corrupt count from asking for a huge allocation.
    int n = Bin_Count(&r, Bin_I32(&r), 1 << 24, 16);
    if (n > 0) items.resize((size_t)n);
    for (LAYOUT_ITEM& it : items) {
        it.image = Bin_I32(&r);
        it.x = Bin_I32(&r);
        it.y = Bin_I32(&r);
        it.value = Bin_I32(&r);
    }
    int m = Bin_Count(&r, Bin_I32(&r), 1 << 24, 4);
    if (m > 0) images.resize((size_t)m);
    for (LAYOUT_IMAGE& im : images) {
        im.handle = -1;
        if (!Bin_StringCp932(&r, im.name, sizeof im.name)) break;
    }
    // Runs after both lists are read, since items come first in the file and m is not known until
    // then. The Bin_Ok test keeps an earlier error from being replaced by this one.
    for (const LAYOUT_ITEM& it : items)
        if (Bin_Ok(&r) && it.image >= m) Bin_Fail(&r, "item image past the image list");
    if (!Bin_Ok(&r)) {
        ZQ.LogPrint("ZQL: cannot read \"%s\": %s", path, r.error ? r.error : "bad file");
        return false;
    }
    l->version = version;
    l->items = std::move(items);
    l->images = std::move(images);
    return true;
}

static bool Layout_SaveUntraced(LAYOUT_DATA* l, const char* path) {
    if (!l || !path || !path[0]) return false;
    // The new version stays on the layout even if the write below fails.
    l->version = FormatVersions.ZQL;
    BinWriter w;
    Bin_WriterInit(&w, 256 + l->items.size() * 16 + l->images.size() * 64);
    Bin_WBytes(&w, "ZQL ", 4);
    Bin_WI32(&w, l->version);
    Bin_WI32(&w, (int)l->items.size());
    for (const LAYOUT_ITEM& it : l->items) {
        Bin_WI32(&w, it.image);
        Bin_WI32(&w, it.x);
        Bin_WI32(&w, it.y);
        Bin_WI32(&w, it.value);
    }
    Bin_WI32(&w, (int)l->images.size());
    for (const LAYOUT_IMAGE& im : l->images) Bin_WStringCp932(&w, im.name, 255);
    // A buffer that failed to build is not written, so the file at path stays as it was. The
    // writer's data is needed up to here, so it is freed afterwards.
    bool ok = !w.failed && Bin_FileWriteAtomic(path, w.data, w.size);
    Bin_WriterFree(&w);
    if (!ok) ZQ.LogPrint("ZQL: cannot write \"%s\"", path);
    return ok;
}

bool Layout_Save(LAYOUT_DATA* l, const char* path) {
    bool ok = Layout_SaveUntraced(l, path);
    if (ok) Trace_Line("save layout \"%s\" items %d images %d", path, (int)l->items.size(), (int)l->images.size());
    return ok;
}
