// content_check: loads every content file the library reads, picked by its extension (and by its first
// bytes where the extension is ambiguous or unknown), and prints one line per file:
//   PATH<TAB>loaded FORMAT key value ...      or      PATH<TAB>refused: reason
// 3D models load through the library's one model load in the game's record sizes and in the studio's
// (a difference is added to the line). Each file is loaded in a child process with a time limit, so a
// crash or a hang is reported as such; the exit code is non-zero only then. For CI, benchmarks and
// anyone with a folder of content to look over.
//   content_check [--timeout SECONDS] FILE_OR_FOLDER...
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/core/library.h"
#include "lib/core/sound.h"
#include "lib/core/texture_file.h"
#include "lib/model/model3.h"
#include "lib/model/model_load.h"
#include "lib/model/obj3.h"
#include "lib/model/zqm_file.h"
#include "lib/scene/effect.h"
#include "lib/scene/layout.h"
#include "lib/scene/map2.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"
#include "lib/scene/model2.h"
#include "lib/scene/movie.h"
#include "lib/scene/obj2.h"
#include "platform/gfxx/image_file.h"

// ---- the hooks a program of the library defines ----
const char* AppTitle = "content_check";
// The hooks are empty because the checker runs no frame loop and draws nothing; main only goes
// from one child process to the next. They still have to be defined for the program to link.
void Library::App_Frame() {}
void Library::App_SceneDraw() {}
void Library::App_OverlayDraw() {}
int App_WndMsg(WinHandle, unsigned, WinParam, WinLong) { return 0; }

// ---- state ----
namespace {
// Each child fills its own copy after the fork, so boxes from one file never show up in the reason
// for another.
std::vector<std::string> g_boxes;   // message boxes the loads showed

// ---- internal helpers ----
void ReportLine(const char* line) {
    // "MessageBox [caption] text -> answer (how)": keep the text.
    std::string s = line;
    // Other report lines pass through the same sink and are dropped here. From "MessageBox [Error]
    // Cannot open -> 1 (auto)" the caption ends at index 17, the text starts at 19, and "Cannot
    // open" is kept.
    if (s.rfind("MessageBox [", 0) != 0) return;
    size_t start = s.find("] ");
    // Searching from the back keeps a message whole when its own text contains " -> ".
    size_t end = s.rfind(" -> ");
    if (start == std::string::npos || end == std::string::npos || end < start) return;
    g_boxes.push_back(s.substr(start + 2, end - start - 2));
}

// The report is one line per file with a tab as separator, so line breaks and tabs inside a reason
// would split it for whoever parses the output.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return s;
}

// The reason a refused load gives: the first line the loaders logged that says more than that the file
// "was not loaded" (the importers log their own reason first), else the first message box, else the
// generic line.
std::string Reason(int firstLine, const char* own = nullptr) {
    if (own && own[0]) return OneLine(own);
    std::string generic;
    // Only lines logged since the caller noted firstLine are searched, so what an earlier load
    // logged is not taken for this one's reason.
    for (int i = firstLine; i < LogWin_LineCount(); ++i) {
        std::string l = LogWin_LineGet(i);
        // The Japanese text says that a file could not be opened. Such a line is passed over even
        // when it contains ": ", because a later line may name the cause.
        bool vague = l.find("was not loaded") != std::string::npos || l.find("を開くことができませんでした") != std::string::npos;
        // With "a.x was not loaded" followed by "a.x: bad header", the first line is vague and is
        // only remembered, and the second is returned.
        if (!vague && (l.find("cannot") != std::string::npos || l.find(": ") != std::string::npos)) return OneLine(l);
        // Keeps the first line that was passed over, whether it was vague or merely had no mark of
        // a reason, as the last resort after the message boxes.
        if (generic.empty()) generic = l;
    }
    if (!g_boxes.empty()) return OneLine(g_boxes.front());
    return generic.empty() ? "no reason given" : OneLine(generic);
}

// Builds the result text, printf style. RunChild tells success from refusal by the leading word
// "loaded", so that word must stay first. The values are cut at 511 characters.
std::string Loaded(const char* format, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return std::string("loaded ") + format + " " + text;
}

// Any result that does not begin with "loaded" is counted as refused by RunChild; the prefix here
// is for the reader of the report.
std::string Refused(const std::string& why) { return "refused: " + why; }

std::string Lower(std::string s) {
    for (char& c : s) c = (char)std::tolower((unsigned char)c);
    return s;
}

// Reads at most n bytes from the start of the file. The result is cut to what was really read, so
// a short file gives fewer bytes and one that cannot be opened gives none; callers have to check
// the size before using an offset.
std::vector<uint8_t> Head(const std::filesystem::path& file, size_t n) {
    std::vector<uint8_t> head(n);
    FILE* f = std::fopen(file.c_str(), "rb");
    size_t got = f ? std::fread(head.data(), 1, n, f) : 0;
    if (f) std::fclose(f);
    head.resize(got);
    return head;
}

// The length is checked before the comparison, so a file shorter than the magic is simply no
// match. The length comes from strlen, so a magic with a zero byte in it would be compared only up
// to that byte.
bool Starts(const std::vector<uint8_t>& head, const char* magic) {
    size_t n = std::strlen(magic);
    return head.size() >= n && std::memcmp(head.data(), magic, n) == 0;
}

// ---- formats ----
enum Format {
    // F_NONE means that no format was recognised: main skips such a file when it came from a
    // folder, and Check refuses it when it was named on the command line.
    F_NONE, F_MODEL, F_ZQM, F_ZQO, F_ZQA, F_ZQB, F_ZQE, F_ZQV, F_MAP3, F_MAPDATA, F_MAP2, F_ZQL, F_WAVE, F_IMAGE
};

struct ExtensionEntry {
    const char* extension;
    Format format;
};
// Extensions stand here in lower case and without the dot, because FormatOf compares them exactly
// after lowering the file's own. Model extensions are not listed; they come from the library's
// reader table. ".map" is left out because its content decides.
const ExtensionEntry kExtensions[] = {
    {"zqm", F_ZQM},  {"zqo", F_ZQO},   {"zqa", F_ZQA},     {"zqb", F_ZQB},   {"zqe", F_ZQE},
    {"zqv", F_ZQV},  {"map3", F_MAP3}, {"mapdata", F_MAPDATA}, {"map2", F_MAP2}, {"zql", F_ZQL},
    {"wav", F_WAVE}, {"zqi", F_IMAGE}, {"psd", F_IMAGE},   {"bmp", F_IMAGE}, {"png", F_IMAGE},
    {"jpg", F_IMAGE}, {"jpeg", F_IMAGE}, {"tga", F_IMAGE}, {"dds", F_IMAGE},
};

// By the first bytes: for ".map" (a 3D map and a tile map both start "MAP") and for files of no known
// extension named on the command line.
Format FormatByContent(const std::filesystem::path& file) {
    // Sixteen bytes cover the longest test, the form type at offsets 8 to 11 of a RIFF or FORM
    // file.
    std::vector<uint8_t> h = Head(file, 16);
    // "MAP2" has to be tested before "MAP", which is a prefix of it; the other way round every
    // tile map would be taken for a 3D map.
    if (Starts(h, "MAP2")) return F_MAP2;
    if (Starts(h, "MAP")) return F_MAP3;
    if (Starts(h, "MD3")) return F_MAPDATA;
    if (Starts(h, "ZQL ")) return F_ZQL;
    if (Starts(h, "ZQM")) return F_ZQM;
    if (Starts(h, "ZQO")) return F_ZQO;
    if (Starts(h, "ZQA")) return F_ZQA;
    if (Starts(h, "ZQB")) return F_ZQB;
    if (Starts(h, "ZQE")) return F_ZQE;
    if (Starts(h, "ZQV")) return F_ZQV;
    // RIFF is a container for many kinds of data, so the form type after the tag and the 4-byte
    // length must say WAVE as well. The size test keeps the comparison inside the bytes that were
    // read.
    if (Starts(h, "RIFF") && h.size() >= 12 && !std::memcmp(h.data() + 8, "WAVE", 4)) return F_WAVE;
    if (Starts(h, "8BPS") || Starts(h, "BM") || Starts(h, "\x89PNG") || Starts(h, "\xff\xd8\xff")) return F_IMAGE;
    if (Starts(h, "ZQP") || Starts(h, "xof ") || Starts(h, "Metasequoia") || Starts(h, "MXF") ||
        (Starts(h, "FORM") && h.size() >= 12 && !std::memcmp(h.data() + 8, "LWOB", 4)))
        return F_MODEL;
    return F_NONE;
}

// Chooses the format by extension first and opens the file only where that is not enough. `named`
// is true for a file given on the command line; only then does an unknown extension lead to a look
// at the content, so a folder walk does not open every unrelated file.
Format FormatOf(const std::filesystem::path& file, bool named) {
    std::string ext = Lower(file.extension().string());
    if (!ext.empty()) ext.erase(0, 1);
    // This comes before both tables, so the content decides for ".map" even inside a folder. A
    // ".map" with an unknown start gives F_NONE.
    if (ext == "map") return FormatByContent(file);
    for (const ExtensionEntry& e : kExtensions)
        if (ext == e.extension) return e.format;
    // Asking the library's own table means that a model reader added there is picked up here
    // without a change.
    int count = 0;
    const MODEL3_READER_ENTRY* table = Model3_ReaderTable(&count);
    for (int i = 0; i < count; ++i)
        if (!strcasecmp(table[i].extension, ext.c_str())) return F_MODEL;
    return named ? FormatByContent(file) : F_NONE;
}

// The model reader's name for the file's extension (or, for a file picked by content, its magic).
std::string ModelFormatName(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    int count = 0;
    const MODEL3_READER_ENTRY* table = Model3_ReaderTable(&count);
    for (int i = 0; i < count; ++i)
        if (!strcasecmp(table[i].extension, ext.c_str())) return table[i].format;
    // Reached when the content rather than the extension marked the file as a model, for example a
    // Metasequoia file without an extension.
    return "model";
}

// One model load in the record sizes of the studio (`studio`) or the game.
std::string ModelLoadOnce(const std::filesystem::path& file, bool studio) {
    // The flag selects the record sizes and has to be set before the load. It stays set
    // afterwards, which is why each call sets it for both cases.
    ZQ.StudioFlag = studio ? 1 : 0;
    // Boxes and the log position are taken afresh for each load, so a refusal in the studio's
    // sizes does not repeat the reason of the game's load.
    g_boxes.clear();
    int firstLine = LogWin_LineCount();
    std::string folder = file.parent_path().string();
    std::string name = file.filename().string();
    // A bare file name has an empty parent path, so "." stands in for the current folder.
    int id = Model3_FileLoadFolder(-1, folder.empty() ? "." : folder.c_str(), name.c_str());
    Model3* m = Model3_Get(id);
    std::string out;
    if (id >= 0 && m) {
        out = Loaded(ModelFormatName(file).c_str(), "vertices %d polygons %d groups %d textures %d bones %d motions %d",
                     m->vertexCount, m->polygonCount, m->groupCount, (int)m->textureCount, m->boneCount,
                     m->motionCount);
        // The counts are read into the text before this release, since m belongs to the slot that
        // is given up here. Releasing also keeps the first load from lingering while the second
        // one runs.
        Model3_Release(id);
    } else {
        out = Refused(Reason(firstLine));
    }
    Model3_LoaderPump();
    return out;
}

// Loads the file twice and compares the two result texts. Equal results give one plain line; any
// difference, in a count or in a reason, adds the studio's result after another tab. The outcome
// counted in main follows the game's load, since that text comes first.
std::string ModelCheck(const std::filesystem::path& file) {
    std::string game = ModelLoadOnce(file, false);
    std::string studio = ModelLoadOnce(file, true);
    if (studio != game) game += "\t(studio: " + studio + ")";
    return game;
}

std::string ZqmCheck(const std::filesystem::path& file) {
    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(file.c_str(), &bytes)) return Refused("the file cannot be read");
    // The parser is called directly on a model made here and not on one in a library slot, so this
    // function owns it and deletes it at the end on both paths.
    Model3* m = new Model3();
    Model3_New(m);
    char reason[256] = "";
    std::string out;
    if (ZQM_Parse(m, bytes.data(), bytes.size(), reason, sizeof reason)) {
        // Adds up the keys of every bone in every motion: 2 bones with 3 motions of 5 keys each
        // give 30. A bone may hold fewer entries than the model has motions, so its own table size
        // bounds the inner loop too.
        long keys = 0;
        for (int b = 0; b < m->boneCount; ++b)
            for (int k = 0; k < m->motionCount && k < (int)m->bones[(size_t)b].keysPerMotion.size(); ++k)
                keys += m->bones[(size_t)b].keysPerMotion[(size_t)k].keyCount;
        out = Loaded("ZQM", "motions %d keys %ld", m->motionCount, keys);
    } else {
        out = Refused(reason[0] ? reason : "not a ZQM file");
    }
    delete m;
    return out;
}

std::string ImageCheck(const std::filesystem::path& file) {
    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(file.c_str(), &bytes)) return Refused("the file cannot be read");
    // Unlike in FormatOf, the dot is kept here, so the comparisons below include it.
    std::string ext = Lower(file.extension().string());
    const char* reason = nullptr;
    int w = 0, h = 0;
    if (ext == ".zqi") {
        const uint8_t* pixels = nullptr;
        if (!ZQI_Parse(bytes.data(), bytes.size(), &w, &h, &pixels, &reason))
            return Refused(reason ? reason : "not a zqi image");
        return Loaded("ZQI", "width %d height %d", w, h);
    }
    // A PSD is recognised by its first bytes as well, so one saved under another image extension
    // still goes to the PSD reader.
    if (ext == ".psd" || Starts(bytes, "8BPS")) {
        PSD_IMAGE* image = PSD_LoadMemory(bytes.data(), bytes.size(), &reason);
        if (!image) return Refused(reason ? reason : "not a PSD image");
        // The size is copied into the text before the image is freed.
        std::string out = Loaded("PSD", "width %d height %d", image->width, image->height);
        PSD_Free(image);
        return out;
    }
    GfxxImage image;
    GfxxImageInfo info{};
    if (!Gfxx_ImageDecode(bytes.data(), bytes.size(), &image, &info)) return Refused("not an image file the library reads");
    // The format printed is the file's extension in capitals, not what the decoder found: a JPEG
    // named "a.png" that decodes is reported as PNG. Without an extension it reads IMAGE.
    std::string name = ext.size() > 1 ? ext.substr(1) : "image";
    for (char& c : name) c = (char)std::toupper((unsigned char)c);
    return Loaded(name.c_str(), "width %d height %d", image.width, image.height);
}

// The child's work: one load of the file's format, one line.
std::string Check(const std::filesystem::path& file, Format format) {
    g_boxes.clear();
    // The log position before the load; Reason later reads only from here on.
    int first = LogWin_LineCount();
    std::string path = file.string();
    std::string out;
    switch (format) {
    case F_MODEL:
        out = ModelCheck(file);
        break;
    case F_ZQM:
        out = ZqmCheck(file);
        break;
    case F_ZQO:
        // Slot 0 can be used without looking for a free one, because each file is checked in a
        // fresh child and the parent loads no content itself. The ZQB case relies on the same.
        if (ZQO_Load(0, path.c_str()) && Obj3_Get(0))
            out = Loaded("ZQO", "parts %d motions %d", Obj3_Get(0)->partCount, Obj3_Get(0)->motionCount);
        else
            out = Refused(Reason(first));
        break;
    case F_ZQA: {
        std::string folder = file.parent_path().string();
        int id = Obj2_Load(folder.empty() ? "." : folder.c_str(), file.filename().c_str());
        if (Obj2* o = id >= 0 ? Obj2_Get(id) : nullptr) {
            long keys = 0;
            // The loops stop at the fixed table sizes as well as at the counts from the loaded
            // object, so the key tables are not read past their end.
            for (int p = 0; p < o->partCount && p < kObj2Parts; ++p)
                for (size_t m = 0; m < o->motions.size() && m < (size_t)kObj2Motions; ++m)
                    keys += o->parts[p].keyTable[m].count;
            out = Loaded("ZQA", "parts %d images %d keys %ld", o->partCount, o->textureCount, keys);
        } else {
            out = Refused(Reason(first));
        }
        break;
    }
    case F_ZQB:
        if (Model2_Load(0, path.c_str()) && Model2_Get(0)) {
            MODEL2_DATA* m = Model2_Get(0);
            out = Loaded("ZQB", "bones %d motions %d polygons %d", m->boneCount, m->motionCount, m->polygonCount);
        } else {
            out = Refused(Reason(first));
        }
        break;
    case F_ZQE: {
        std::string folder = file.parent_path().string();
        int index = ZQE_Load(folder.empty() ? "." : folder.c_str(), file.filename().c_str());
        if (EFFECT_DATA* e = index >= 0 ? Effect_DataGet(index) : nullptr)
            out = Loaded("ZQE", "parts %d frames %d", Effect_PartsCount(e), e->frames);
        else
            out = Refused(Reason(first));
        break;
    }
    case F_ZQV:
        if (MovieLoad(&MovieData, path.c_str()))
            out = Loaded("ZQV", "tracks %d frames %d", Movie_TrackCount(&MovieData), MovieData.frameCount);
        else
            out = Refused(Reason(first));
        break;
    case F_MAP3: {
        int index = Map3_Load(path.c_str());
        if (MAP3_DATA* m = index >= 0 ? Map3_Get(index) : nullptr)
            out = Loaded("Map3", "version %d boxes %d bases %d places %d effects %d events %d", m->version, m->boxCount,
                         m->baseCount, m->placeCount, (int)m->effects.size(), m->eventCount);
        else
            out = Refused(Reason(first));
        break;
    }
    case F_MAPDATA: {
        int index = MapData_Load(path.c_str());
        if (MAPDATA* d = index >= 0 ? MapData_Get(index) : nullptr)
            out = Loaded("MapData", "maps %d", (int)d->entries.size());
        else
            out = Refused(Reason(first));
        break;
    }
    case F_MAP2:
        Map2_Create();   // the loader reads into the one tile map, which must exist
        if (Map2_Load(path.c_str()) && Map2Current)
            out = Loaded("MAP2", "width %d height %d", Map2Current->width, Map2Current->height);
        else
            out = Refused(Reason(first));
        break;
    case F_ZQL: {
        // The layout load keeps its record whatever the reader says: the version's reader is asked.
        std::vector<uint8_t> head = Head(file, 8);
        // The version is the 32-bit number after the 4-byte tag. A file shorter than 8 bytes gets
        // version 0 and is left to the reader to judge.
        int version = head.size() == 8 ? (int)Bin_LoadU32(head.data() + 4) : 0;
        int index = Layout_Create();
        LAYOUT_DATA* l = Layout_Get(index);
        if (l && Layout_ReadVersion(index, version, path.c_str()))
            out = Loaded("ZQL", "objects %d", (int)l->items.size());
        else
            out = Refused(Reason(first));
        break;
    }
    case F_WAVE: {
        std::vector<uint8_t> bytes;
        WAVE_SAMPLE sample{};
        const char* reason = nullptr;
        if (!Bin_FileRead(path.c_str(), &bytes)) out = Refused("the file cannot be read");
        else if (!Wave_Parse(bytes.data(), bytes.size(), &sample, &reason)) out = Refused(reason ? reason : "not a WAVE file");
        else
            out = Loaded("WAVE", "channels %d rate %u frames %d", sample.format.channels, sample.format.samplesPerSecond,
                         sample.format.blockAlign ? sample.dataSize / sample.format.blockAlign : 0);
        break;
    }
    case F_IMAGE:
        out = ImageCheck(file);
        break;
    case F_NONE:
        out = Refused("not a file the library reads");
        break;
    }
    // RunChild looks for the first tab to find the result, so the path comes first and one tab
    // follows it.
    return path + "\t" + out;
}

// The values index the counts array in main, which has four elements; a new outcome needs a larger
// array and a place in the summary.
enum Outcome { OUT_LOADED, OUT_REFUSED, OUT_CRASHED, OUT_HUNG };

// Forks a child that runs Check and sends its line through a pipe, while the parent reads until
// the pipe closes or the time is up. How the child ended then decides the outcome, and `line` is
// filled on every path. A pipe or fork that fails is counted as a crash, so it also makes the exit
// code non-zero.
Outcome RunChild(const std::filesystem::path& file, Format format, int timeoutSeconds, std::string* line) {
    int fds[2];
    if (pipe(fds) != 0) {
        *line = file.string() + "\tcrashed: no pipe";
        return OUT_CRASHED;
    }
    // The child inherits a copy of the stdio buffer. Anything still waiting in it could be printed
    // a second time if code in the child flushed stdout.
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The checker's own test makes its child fail on purpose: "crash" or "hang".
        if (const char* fault = std::getenv("ZQ_CONTENT_CHECK_FAULT")) {
            // Seen by the parent as a death by signal, the same way as a real crash in a loader.
            if (!std::strcmp(fault, "crash")) raise(SIGSEGV);
            // Sleeps until a signal comes, so the parent runs into its deadline and kills the
            // child.
            if (!std::strcmp(fault, "hang")) pause();
        }
        std::string result = Check(file, format) + "\n";
        size_t done = 0;
        // A write to a pipe may take only part of the data, so the rest is sent in further rounds.
        while (done < result.size()) {
            ssize_t n = write(fds[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += (size_t)n;
        }
        // Leaves without running exit handlers or static destructors, which belong to the parent's
        // state copied by the fork, and without flushing its stdio buffers.
        _exit(0);
    }
    // The parent must give up its own write end: read reports the end of the data only when no
    // write end is open. With this one left open, every file would wait for the deadline and be
    // reported as hung.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        *line = file.string() + "\tcrashed: no child process";
        return OUT_CRASHED;
    }
    std::string got;
    // One deadline covers the whole load, not each wait. With 30 seconds and a first piece of
    // output after 12, the next poll waits at most 18000 ms. The steady clock is not moved by
    // changes to the system time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool hung = false;
    for (;;) {
        int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                       .count();
        if (left <= 0) {
            hung = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int r = poll(&p, 1, left);
        if (r < 0 && errno == EINTR) continue;
        // A poll that timed out goes back to the top, where the remaining time is now used up and
        // the child is marked as hung.
        if (r <= 0) continue;
        char buf[4096];
        ssize_t n = read(fds[0], buf, sizeof buf);
        // Zero is the end of the data. It comes after a complete result and also after a crash,
        // since the system closes a dead process's end of the pipe; the exit status below tells
        // the two apart.
        if (n <= 0) break;
        got.append(buf, (size_t)n);
    }
    close(fds[0]);
    // The kill has to come before waitpid, which would otherwise block on a child that never ends.
    // The wait also reaps the child, so no zombies pile up over a large folder.
    if (hung) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Tested before the signal check, because a child killed at the deadline also ended by a
    // signal and would be counted as crashed.
    if (hung) {
        *line = file.string() + "\thung: no result after " + std::to_string(timeoutSeconds) + " s";
        return OUT_HUNG;
    }
    if (WIFSIGNALED(status)) {
        *line = file.string() + "\tcrashed: signal " + std::to_string(WTERMSIG(status)) + " (" +
                strsignal(WTERMSIG(status)) + ")";
        return OUT_CRASHED;
    }
    // A loader that calls exit itself ends up here: a non-zero code is a crash, and so is a code
    // of 0 without any output, shown as "crashed: exit 0". The child's regular path always ends
    // with code 0 after writing its line.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got.empty()) {
        *line = file.string() + "\tcrashed: exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return OUT_CRASHED;
    }
    while (!got.empty() && got.back() == '\n') got.pop_back();
    *line = got;
    size_t tab = got.find('\t');
    // For "a.zqm", a tab and "loaded ZQM ...", the tab is at index 5 and the six characters from
    // index 6 decide.
    return tab != std::string::npos && got.compare(tab + 1, 6, "loaded") == 0 ? OUT_LOADED : OUT_REFUSED;
}

int Usage() {
    std::fprintf(stderr, "usage: content_check [--timeout SECONDS] FILE_OR_FOLDER...\n");
    // Code 2 keeps a wrong command line apart from code 1, which reports crashes or hangs.
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    // Never a real window or message box: every message is answered and recorded.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    int timeout = 30;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc) {
            // Text that is not a number gives 0 from atoi and is raised to 1 second; with 0, every
            // file would count as hung at once. A "--timeout" with nothing after it fails the test
            // above and ends in the usage text.
            timeout = std::max(1, std::atoi(argv[++i]));
        } else if (argv[i][0] == '-' && argv[i][1]) {
            return Usage();
        } else {
            args.emplace_back(argv[i]);
        }
    }
    if (args.empty()) return Usage();

    // The log, the report sink and the scratch buffer are set up once, before the first fork, so
    // every child starts with its own copy of them.
    ZQ.LogWin_Create();
    Win_ReportSinkSet(ReportLine);
    if (!LibData.SkinBindScratch) LibData.SkinBindScratch = new uint8_t[(size_t)VertexMax * 8]();

    int counts[4] = {0, 0, 0, 0}, skipped = 0;
    for (const std::string& arg : args) {
        // The filesystem calls report through ec and do not throw, so an unreadable folder does
        // not end the run.
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        bool folder = std::filesystem::is_directory(arg, ec);
        if (folder) {
            for (auto it = std::filesystem::recursive_directory_iterator(arg, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
                if (it->is_regular_file(ec)) files.push_back(it->path());
            // The order of a directory walk is unspecified; sorting makes two runs over the same
            // folder comparable line by line.
            std::sort(files.begin(), files.end());
        } else if (std::filesystem::exists(arg, ec)) {
            files.emplace_back(arg);
        } else {
            std::printf("%s\trefused: no such file or folder\n", arg.c_str());
            // A missing path is only a refusal, so it does not change the exit code.
            ++counts[OUT_REFUSED];
            continue;
        }
        for (const auto& f : files) {
            // In a folder only the files the library reads are loaded; a file named on the command line
            // always is (picked by its first bytes when its extension says nothing).
            Format format = FormatOf(f, !folder);
            if (folder && format == F_NONE) {
                std::printf("%s\tskipped: not a file the library reads\n", f.string().c_str());
                ++skipped;
                continue;
            }
            std::string line;
            Outcome o = RunChild(f, format, timeout, &line);
            ++counts[o];
            std::printf("%s\n", line.c_str());
            // Shows each result as soon as it is known, even when stdout is a file or a pipe.
            std::fflush(stdout);
        }
    }
    // The summary goes to stderr, so stdout holds nothing but the lines per file.
    std::fprintf(stderr, "content_check: %d loaded, %d refused, %d crashed, %d hung, %d skipped\n", counts[OUT_LOADED],
                 counts[OUT_REFUSED], counts[OUT_CRASHED], counts[OUT_HUNG], skipped);
    // Exit without the library's teardown: no window or device was made, and nothing needs saving.
    std::fflush(stdout);
    _exit(counts[OUT_CRASHED] + counts[OUT_HUNG] > 0 ? 1 : 0);
}
