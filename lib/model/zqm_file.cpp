// ZQM motion lists and the motion data copy. The reader parses the whole file into scratch values and
// checks every count and length against the file and the record before anything of the model changes.
// Leans on binary_io (reader, writer, atomic file write), the model table and the model loads.
#include "lib/core/trace.h"
#include "lib/model/zqm_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/core/library.h"
#include "lib/core/sound.h"
#include "lib/model/model3.h"
#include "lib/model/model_load.h"

// ZQM_Load sends its complaints to the user through these texts, while ZQM_Read reports a parse
// failure in the log alone. Where a text holds a %s, it takes the file path as its one argument,
// so a changed text must keep exactly that one placeholder.
const char* const kZqmMessageNoName = "ファイル名が指定されていません。";
const char* const kZqmMessageCannotOpen = "%s を開くことができませんでした。";
const char* const kZqmMessageNotZqm = "%s は、ZQM形式ではありません。";
const char* const kZqmMessageOld = "ZQM形式のバージョンが古いので\n読み込むことができません。\n\n%s";
const char* const kZqmMessageNew =
    "ZQM形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n%s";
const char* const kZqmMessageBad = "ZQM形式のファイルが壊れているので\n読み込むことができません。\n\n%s";

namespace {

struct ZqmMotion {
    char name[kModel3TextLength];
    int length;
};

// The size test guards the cast: a negative size turned into size_t would tell snprintf that the
// buffer is huge. A null `reason` means that the caller does not want the text.
void Reason(char* reason, int size, const char* text) {
    if (reason && size > 0) std::snprintf(reason, (size_t)size, "%s", text);
}

void Message(const char* format, const char* path) {
    char text[1024];
    std::snprintf(text, sizeof text, format, path ? path : "");
    ZQ.MessageShow(text);
}

}  // namespace

// Works in two passes. The first reads the file into `values`, `motions` and `sounds` and leaves
// the model alone; the second starts after the Bin_Ok test and copies them over. A new field has
// to be read in the first pass, or a damaged file could leave the model half changed.
bool ZQM_Parse(Model3* m, const uint8_t* data, size_t size, char* reason, int reasonSize) {
    if (!m) {
        Reason(reason, reasonSize, "no model");
        return false;
    }
    BinReader r;
    Bin_ReaderInit(&r, data, size);
    char magic[3] = {};
    Bin_Bytes(&r, magic, 3);
    int version = Bin_I32(&r);
    // The version is tested here although ZQM_Load has already sorted old from new, because
    // ZQM_Read comes straight here with unchecked bytes.
    if (Bin_Ok(&r) && (std::memcmp(magic, "ZQM", 3) != 0 || version != kZqmVersion)) Bin_Fail(&r, "not a ZQM 2002040 file");
    int firstLength = Bin_I32(&r);
    int values[3];
    for (int& v : values) v = Bin_I32(&r);
    // A motion record is at least 12 bytes: the 1, the name length and the frame count.
    int n = Bin_Count(&r, Bin_I32(&r), kZqmMaxMotions, 12);
    std::vector<ZqmMotion> motions;
    for (int i = 0; i < n && Bin_Ok(&r); ++i) {
        ZqmMotion mo = {};
        Bin_I32(&r);  // always 1
        Bin_StringCp932(&r, mo.name, sizeof mo.name);
        mo.length = Bin_I32(&r);
        motions.push_back(mo);
    }
    int soundCount = Bin_Count(&r, Bin_I32(&r), kModel3SoundNames, 4);
    std::vector<std::string> sounds;
    for (int i = 0; i < soundCount && Bin_Ok(&r); ++i) {
        char name[kModel3TextLength] = {};
        Bin_StringCp932(&r, name, sizeof name);
        sounds.emplace_back(name);
    }
    if (!Bin_Ok(&r)) {
        Reason(reason, reasonSize, r.error ? r.error : "bad file");
        return false;
    }
    // Motion 0 must exist before the next step writes its length, and an empty list has no entry
    // to write to.
    if (m->motions.empty()) {
        m->motions.resize(1);
        Model3_MotionDefault(&m->motions[0]);
    }
    // The leading length goes to motion 0 first and is then replaced by the length in record 0, if
    // there is one. With a leading 60 and a record 0 of 120, motion 0 ends at 120.
    m->motions[0].length = firstLength;
    std::memcpy(m->motionListValues, values, sizeof values);
    Model3_MotionCountSet(m, n);
    for (int i = 0; i < n; ++i) {
        MODEL3_MOTION& mo = m->motions[(size_t)i];
        std::memset(mo.name, 0, sizeof mo.name);
        std::memcpy(mo.name, motions[(size_t)i].name, sizeof mo.name);
        mo.length = motions[(size_t)i].length;
    }
    // Names from soundCount upwards keep their old text in the array, so readers must stop at
    // soundNameCount.
    m->soundNameCount = soundCount;
    for (int i = 0; i < soundCount; ++i) {
        std::memset(m->soundNames[i], 0, sizeof m->soundNames[i]);
        std::snprintf(m->soundNames[i], sizeof m->soundNames[i], "%s", sounds[(size_t)i].c_str());
    }
    return true;
}

int ZQM_Read(int id, const char* path) {
    Model3* m = Model3_Get(id);
    if (!m || !path) return 0;
    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(path, &bytes)) return 0;
    char reason[128] = {};
    if (!ZQM_Parse(m, bytes.data(), bytes.size(), reason, sizeof reason)) {
        ZQ.LogPrint("ZQM: cannot read \"%s\": %s", path, reason);
        return 0;
    }
    return 1;
}

// The magic and the version are looked at before the full parse so that each kind of refusal gets
// its own message. ZQM_Parse then starts again from the first byte with its own reader, so nothing
// read here is passed on.
static int ZQM_LoadUntraced(int id, const char* path) {
    if (!path || !path[0]) {
        ZQ.MessageShow(kZqmMessageNoName);
        return 0;
    }
    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(path, &bytes)) {
        ZQ.LogPrint(kZqmMessageCannotOpen, path);
        return 0;
    }
    BinReader r;
    Bin_ReaderInit(&r, bytes.data(), bytes.size());
    char magic[3] = {};
    Bin_Bytes(&r, magic, 3);
    if (!Bin_Ok(&r) || std::memcmp(magic, "ZQM", 3) != 0) {
        Message(kZqmMessageNotZqm, path);
        return 0;
    }
    int version = Bin_I32(&r);
    if (!Bin_Ok(&r)) {
        Message(kZqmMessageBad, path);
        return 0;
    }
    if (version < kZqmVersion) {
        Message(kZqmMessageOld, path);
        return 0;
    }
    if (version > kZqmVersion) {
        Message(kZqmMessageNew, path);
        return 0;
    }
    Model3* m = Model3_Get(id);
    if (!m) return 0;
    char reason[128] = {};
    if (!ZQM_Parse(m, bytes.data(), bytes.size(), reason, sizeof reason)) {
        ZQ.LogPrint("ZQM: cannot read \"%s\": %s", path, reason);
        Message(kZqmMessageBad, path);
        return 0;
    }
    // Starts at 1, so name 0 stays in the model but is not handed on. The second bound keeps the
    // index inside the array whatever the count says.
    for (int i = 1; i < m->soundNameCount && i < kModel3SoundNames; ++i) Wave_LoadStub(i, m->soundNames[i]);
    return 1;
}

int ZQM_Load(int id, const char* path) {
    int ok = ZQM_LoadUntraced(id, path);
    if (Model3* m = ok ? Model3_Get(id) : nullptr)
        Trace_Line("load skeleton \"%s\" bones %d motions %d", path, m->boneCount, m->motionCount);
    return ok;
}

static int ZQM_SaveUntraced(int id, const char* path) {
    Model3* m = Model3_Get(id);
    if (!m || !path || !path[0]) return 0;
    BinWriter w;
    Bin_WriterInit(&w, 4096);
    Bin_WBytes(&w, "ZQM", 3);
    // ZQM_Load and ZQM_Read accept only kZqmVersion, so a saved file can be read back only while
    // this number equals it.
    Bin_WI32(&w, FormatVersions.ZQM);
    Bin_WI32(&w, m->motions.empty() ? 60 : m->motions[0].length);
    for (int v : m->motionListValues) Bin_WI32(&w, v);
    // The count is the size of the list because the loop below writes one record per list entry;
    // the two must agree or the reader would take sound data for motions.
    Bin_WI32(&w, (int32_t)m->motions.size());
    for (const MODEL3_MOTION& mo : m->motions) {
        Bin_WI32(&w, 1);
        Bin_WStringCp932(&w, mo.name, kModel3TextLength - 1);
        Bin_WI32(&w, mo.length);
    }
    int sounds = std::clamp(m->soundNameCount, 0, kModel3SoundNames);
    Bin_WI32(&w, sounds);
    for (int i = 0; i < sounds; ++i) Bin_WStringCp932(&w, m->soundNames[i], kModel3TextLength - 1);
    // A writer that has failed stops the save before the target path is touched.
    bool ok = !w.failed && Bin_FileWriteAtomic(path, w.data, w.size);
    Bin_WriterFree(&w);
    return ok ? 1 : 0;
}

int ZQM_Save(int id, const char* path) {
    int ok = ZQM_SaveUntraced(id, path);
    if (Model3* m = ok ? Model3_Get(id) : nullptr)
        Trace_Line("save skeleton \"%s\" bones %d motions %d", path, m->boneCount, m->motionCount);
    return ok;
}

// ---- motion data copy ----
void Model3_WeightTransfer(int id, const char* path) {
    // The target is checked before the source is loaded, so a bad id costs no file read and leaves
    // no temporary model behind.
    if (!path || !path[0] || !Model3_Get(id)) return;
    int sid;
    const char* slash = std::max(std::strrchr(path, '/'), std::strrchr(path, '\\'));
    if (slash) {
        // Splits at the last separator: "a/b.zqp" gives folder "a" and file "b.zqp". A file
        // directly under the root gives an empty folder, which is passed on as "/".
        std::string folder(path, (size_t)(slash - path));
        sid = Model3_Load(folder.empty() ? "/" : folder.c_str(), slash + 1);
    } else {
        sid = Model3_LoadFromCurrentFolder(path);
    }
    Model3* s = Model3_Get(sid);
    Model3* t = Model3_Get(id);
    // The source may have failed to load, or may be the target itself. The temporary model is
    // released only when it has an id of its own, so the target is not released by mistake.
    if (!s || !t || s == t) {
        if (sid >= 0 && sid != id) Model3_Release(sid);
        return;
    }
    // Skin: each vertex takes the binding of the nearest source vertex (the first of equal ones). A source
    // without vertices leaves the bindings as they are.
    int svc = std::clamp(s->vertexCount, 0, (int)std::min(s->positions.size(), s->skin.size()));
    // Both counts are held to the shorter of the position and skin arrays, since the loop indexes
    // the two with the same number.
    int tvc = std::clamp(t->vertexCount, 0, (int)std::min(t->positions.size(), t->skin.size()));
    if (svc > 0)
        for (int v = 0; v < tvc; ++v) {
            const Vec3& p = t->positions[(size_t)v];
            // When no source vertex is nearer than this, `nearest` stays 0 and the vertex takes
            // the binding of source vertex 0.
            float best = 99999.9f;
            int nearest = 0;
            for (int j = 0; j < svc; ++j) {
                const Vec3& q = s->positions[(size_t)j];
                // The distance is the sum of the axis differences, not the straight line. An
                // offset of (1, 1, 0) scores 2 and loses to (0, 0, 1.5) with 1.5, although the
                // straight line would prefer the first.
                float d = std::fabs(p.x - q.x) + std::fabs(p.y - q.y) + std::fabs(p.z - q.z);
                if (d < best) {
                    best = d;
                    nearest = j;
                }
            }
            const MODEL3_VERTEX_SKIN& from = s->skin[(size_t)nearest];
            MODEL3_VERTEX_SKIN& to = t->skin[(size_t)v];
            to.bone1 = from.bone1;
            to.bone2 = from.bone2;
            to.weight = from.weight;
            to.autoBind = from.autoBind;
        }
    int motions = (int)s->motions.size();
    // The target's list gets its new count first, because the copy below writes by index and does
    // not append.
    Model3_MotionCountSet(t, motions);
    for (int i = 0; i < motions; ++i) t->motions[(size_t)i] = s->motions[(size_t)i];
    t->boneCount = std::clamp(s->boneCount, 0, kModel3Bones);
    // Bones are copied field by field, so a bone field that is not named here keeps the target's
    // value.
    for (int b = 0; b < t->boneCount; ++b) {
        const MODEL3_BONE& from = s->bones[b];
        MODEL3_BONE& to = t->bones[b];
        std::memcpy(to.name, from.name, sizeof to.name);
        to.parent = from.parent;
        to.position = from.position;
        to.rotation = from.rotation;
        to.scale = from.scale;
        Model3_BoneMotionReserve(&to, motions);
        for (int i = 0; i < motions; ++i) {
            MODEL3_KEY_LIST& list = to.keysPerMotion[(size_t)i];
            // A source bone may hold fewer key lists than the model has motions. The target's list
            // is then emptied, so that keys of its former motion do not play in the new one.
            if ((size_t)i >= from.keysPerMotion.size()) {
                Model3_KeyCountSet(&list, 0);
                continue;
            }
            const MODEL3_KEY_LIST& src = from.keysPerMotion[(size_t)i];
            // The stored key count is held to the keys that exist, since the copy below runs to
            // `begin() + n`.
            int n = std::clamp(src.keyCount, 0, (int)src.keys.size());
            Model3_KeyCountSet(&list, n);
            std::copy(src.keys.begin(), src.keys.begin() + n, list.keys.begin());
        }
    }
    // The pose array follows the new bone count (outside the studio it holds the model's own count).
    Model3Render_Resize(Model3Render_Get(id));
    Model3_Release(sid);
}
