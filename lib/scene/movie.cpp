// Movies: the one cut-scene of the library, its tracks, the ZQV file and per-update playback. The file
// is parsed whole into a staging movie before anything is replaced, so a damaged file leaves the
// current movie as it was. Leans on binary_io (ZQV), image_pool, obj2, model2, chara, model3/model_load,
// effect/effect_instance/particle, map3, sound and media.
#include "lib/core/trace.h"
#include "lib/scene/movie.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "lib/core/binary_io.h"
#include "lib/core/camera.h"
#include "lib/core/image_pool.h"
#include "lib/core/library.h"
#include "lib/core/media.h"
#include "lib/core/paths.h"
#include "lib/core/shell.h"
#include "lib/core/sound.h"
#include "lib/model/model3.h"
#include "lib/model/model_load.h"
#include "lib/model/motion.h"
#include "lib/draw/primitives.h"
#include "lib/scene/chara.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "lib/scene/map3.h"
#include "lib/scene/model2.h"
#include "lib/scene/obj2.h"
#include "lib/scene/particle.h"

// ---- internal helpers ----
namespace {

// What separates the layouts: 2006000 adds the four extra values of a key, and 2006060 adds the
// stored `used` byte and a resource for type 10. The newest adds a resource for type 11, key
// bodies for 10 and 11, and the shader and stage block.
constexpr int kVersion2004050 = 2004050;
constexpr int kVersion2006000 = 2006000;
constexpr int kVersion2006060 = 2006060;
constexpr int kTrackTypeMax = 11;
// Comes to 24 bytes, handed to Bin_Count as the smallest size a track can have when the track
// count is read.
constexpr int kTrackMinBytes = 4 + 4 + 4 + 12;   // name length, key count, type, three switches

const char* const kMsgNoName = "ファイル名が指定されていません。";
const char* const kLogCannotOpen = "%s を開くことができませんでした。";
const char* const kMsgNotZqv = "%s\nこのファイルは、ZQV形式ではありません。";
const char* const kMsgTooOld = "ZQV形式のバージョンが古いので\n読み込むことができません。\n\n%s  Ver %4.3f";
const char* const kMsgTooNew =
    "ZQV形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n%s  Ver %4.3f";
const char* const kMsgDamaged = "%s\nこのZQVファイルは壊れているので読み込むことができません。";

// The record is cleared with memset, so MOVIE_TRACK must stay a plain struct; a vector or string
// member would be broken by this. Fields that use -1 for "none" have to be set after the clearing.
void TrackDefaults(MOVIE_TRACK* t) {
    std::memset(t, 0, sizeof *t);
    t->keyCount = 5;
    t->effectInstance = -1;   // none: 0 would name another owner's instance
    t->handle = -1;           // none: 0 would name another owner's image or effect
    t->chara = -1;
    t->model = -1;
}

void TrackFree(MOVIE_TRACK* t) { delete t; }

// Keys in use and the key in force, kept inside the key table whatever an editor left in the fields.
int KeyCountOf(const MOVIE_TRACK* t) {
    return t->keyCount < 0 ? 0 : (t->keyCount > kMovieKeys ? kMovieKeys : t->keyCount);
}
// With 5 keys, a current key of 9 becomes 4 and -1 becomes 0. With no keys it also returns 0, so
// callers test KeyCountOf first.
int KeyInForce(const MOVIE_TRACK* t) {
    int K = KeyCountOf(t);
    int c = t->currentKey;
    return c < 0 ? 0 : (c >= K ? (K > 0 ? K - 1 : 0) : c);
}

// Keys of these types carry position, rotation, the four values, scale and colour.
bool HasKeyBody(int type, int version) {
    // Reader and writer both ask here, which keeps them on one layout. A type missing from the
    // list has no body at all unless it is a camera or scene track.
    if (version == kMovieVersion) return (type >= 0 && type <= 4) || type == 10 || type == 11;
    return type >= 0 && type <= 4;
}

// Not the same list as HasKeyBody: in version 2006060 type 10 has file names but no key body.
bool HasResource(int type, int version) {
    if (version == kMovieVersion) return (type >= 0 && type <= 4) || type == 10 || type == 11;
    if (version == kVersion2006060) return (type >= 0 && type <= 4) || type == 10;
    return type >= 0 && type <= 4;
}

// Everything a ZQV file holds, read before the movie is touched.
struct ZQV_CONTENT {
    int version = 0;
    int frameCount = 180;
    // Owned here until MovieLoad swaps the list into the movie. On a failed parse the destructor
    // frees the tracks read so far, so the error paths need no cleanup of their own.
    std::vector<MOVIE_TRACK*> tracks;
    int musicFlag = 0;
    char musicFolder[256] = {}, musicFile[256] = {};
    int soundCount = 0;
    char soundNames[kMovieSounds][256] = {}, soundFiles[kMovieSounds][256] = {};
    int messageCount = 0;
    char messages[kMovieMessages][256] = {};
    int nextFlag = 0;
    char nextMovie[256] = {};
    // Tells a stored mode of 0 from a file that has none; without a stored mode the library's
    // setting is left alone.
    bool hasShaderMode = false;
    uint8_t shaderMode = 0;
    uint8_t stageFlag = 0;
    char stageFolder[256] = {}, stageFile[256] = {};
    const char* error = "unreadable";
    ~ZQV_CONTENT() {
        for (MOVIE_TRACK* t : tracks) TrackFree(t);
    }
};

// The difference matters to MovieLoad: NOT_ZQV and DAMAGED leave the current movie alone, while
// OLD and NEW replace it with an empty one.
enum { ZQV_OK, ZQV_NOT_ZQV, ZQV_OLD, ZQV_NEW, ZQV_DAMAGED };

// The order of the reads is the file layout. Fields that a version or type does not store keep the
// zeros from TrackDefaults, except `used`, which counts as 1 in files too old to hold it.
void KeyRead(BinReader* r, MOVIE_KEY* k, int type, int version) {
    k->frame = Bin_I32(r);
    k->used = version >= kVersion2006060 ? Bin_U8(r) : 1;
    k->number = Bin_I32(r);
    if (HasKeyBody(type, version)) {
        Bin_F32Array(r, k->position, 3);
        Bin_F32Array(r, k->rotation, 3);
        if (version >= kVersion2006000) Bin_F32Array(r, k->four, 4);
        Bin_F32Array(r, k->scale, 3);
        Bin_F32Array(r, k->colour, 4);
    } else if (type == MOVIE_TRACK_CAMERA) {
        Bin_F32Array(r, k->position, 3);
        Bin_F32Array(r, k->target, 3);
    } else if (type == MOVIE_TRACK_SCENE) {
        Bin_F32Array(r, k->colour, 4);
    }
}

// The counterpart of KeyRead for the newest version; a change of order or fields in one must be
// made in the other.
void KeyWrite(BinWriter* w, const MOVIE_KEY& k, int type) {
    Bin_WI32(w, k.frame);
    Bin_W8(w, k.used);
    Bin_WI32(w, k.number);
    if (HasKeyBody(type, kMovieVersion)) {
        for (float v : k.position) Bin_WF32(w, v);
        for (float v : k.rotation) Bin_WF32(w, v);
        for (float v : k.four) Bin_WF32(w, v);
        for (float v : k.scale) Bin_WF32(w, v);
        for (float v : k.colour) Bin_WF32(w, v);
    } else if (type == MOVIE_TRACK_CAMERA) {
        for (float v : k.position) Bin_WF32(w, v);
        for (float v : k.target) Bin_WF32(w, v);
    } else if (type == MOVIE_TRACK_SCENE) {
        for (float v : k.colour) Bin_WF32(w, v);
    }
}

// Fills only the staging content, never the movie. After the header come all tracks with their
// keys, then the resources, music, sounds, messages, next movie and a tail that depends on the
// version.
int ZqvParse(const uint8_t* data, size_t size, ZQV_CONTENT* c) {
    BinReader r;
    Bin_ReaderInit(&r, data, size);
    char magic[3] = {};
    if (!Bin_Bytes(&r, magic, 3) || std::memcmp(magic, "ZQV", 3) != 0) return ZQV_NOT_ZQV;
    c->version = Bin_I32(&r);
    if (!Bin_Ok(&r)) {
        c->error = "no version";
        return ZQV_DAMAGED;
    }
    // Both range checks come before the body is read. The version is already stored at this point
    // because the message to the user shows it.
    if (c->version < kVersion2004050) return ZQV_OLD;
    if (c->version > kMovieVersion) return ZQV_NEW;
    int v = c->version;
    // Only the four versions that were ever written have readers; anything between them is not a ZQV
    // layout we know.
    if (v != kVersion2004050 && v != kVersion2006000 && v != kVersion2006060 && v != kMovieVersion) {
        c->error = "a version between the known layouts";
        return ZQV_DAMAGED;
    }
    int frames = Bin_I32(&r);
    if (frames < 1) frames = 1;
    // The oldest layout is held to 180 frames, so a file that states 500 plays 180.
    if (v == kVersion2004050 && frames > 180) frames = 180;
    if (frames > kMovieFrames) frames = kMovieFrames;   // the animation tables hold no more
    c->frameCount = frames;

    int n = Bin_Count(&r, Bin_I32(&r), 1 << 20, kTrackMinBytes);
    if (n < 0) {
        c->error = "track count out of range";
        return ZQV_DAMAGED;
    }
    for (int i = 0; i < n && Bin_Ok(&r); ++i) {
        MOVIE_TRACK* t = new MOVIE_TRACK;
        TrackDefaults(t);
        // Handed to the content before its fields are read, so a track cut short by the end of the
        // data is still freed.
        c->tracks.push_back(t);
        t->index = i;
        Bin_StringCp932(&r, t->name, sizeof t->name);
        t->keyCount = Bin_Count(&r, Bin_I32(&r), kMovieKeys, 9);
        t->type = Bin_I32(&r);
        // The type decides how many bytes a key takes, so with an unknown one everything after it
        // would be read from the wrong place.
        if (Bin_Ok(&r) && (t->type < 0 || t->type > kTrackTypeMax)) Bin_Fail(&r, "track type out of range");
        t->moveCurve = Bin_I32(&r);
        t->turnCurve = Bin_I32(&r);
        t->reserved = Bin_I32(&r);
        if (!Bin_Ok(&r)) break;
        for (int k = 0; k < t->keyCount; ++k) KeyRead(&r, &t->keys[k], t->type, v);
    }
    // Resources are a second block behind the keys of all tracks, not part of each track, so the
    // types must be known before this loop starts.
    for (MOVIE_TRACK* t : c->tracks) {
        if (!Bin_Ok(&r)) break;
        if (!HasResource(t->type, v)) continue;
        Bin_StringCp932(&r, t->folder, sizeof t->folder);
        Bin_StringCp932(&r, t->file, sizeof t->file);
        Bin_StringCp932(&r, t->secondFile, sizeof t->secondFile);
        t->option = Bin_I32(&r);
    }
    c->musicFlag = Bin_I32(&r);
    if (c->musicFlag == 1) {
        Bin_StringCp932(&r, c->musicFolder, 256);
        Bin_StringCp932(&r, c->musicFile, 256);
    }
    c->soundCount = Bin_I32(&r);
    if (Bin_Ok(&r) && (c->soundCount < 0 || c->soundCount > kMovieSounds)) Bin_Fail(&r, "sound count out of range");
    // Entry 0 is counted but not stored: a count of 3 is followed by two name pairs, for sounds 1
    // and 2. Key numbers therefore start at 1, and 0 plays nothing.
    for (int i = 1; i < c->soundCount && Bin_Ok(&r); ++i) {
        Bin_StringCp932(&r, c->soundNames[i], 256);
        Bin_StringCp932(&r, c->soundFiles[i], 256);
    }
    c->messageCount = Bin_I32(&r);
    if (Bin_Ok(&r) && (c->messageCount < 0 || c->messageCount > kMovieMessages))
        Bin_Fail(&r, "message count out of range");
    // Counted like the sounds: message 0 is not in the file.
    for (int i = 1; i < c->messageCount && Bin_Ok(&r); ++i) Bin_StringCp932(&r, c->messages[i], 256);
    c->nextFlag = Bin_I32(&r);
    Bin_StringCp932(&r, c->nextMovie, 256);
    if (v == kMovieVersion) {
        c->shaderMode = Bin_U8(&r);
        c->hasShaderMode = true;
        c->stageFlag = Bin_U8(&r);
        if (c->stageFlag == 1) {
            Bin_StringCp932(&r, c->stageFolder, 256);
            Bin_StringCp932(&r, c->stageFile, 256);
        }
    } else {
        // One name-and-option block per track after the next movie in the older layouts.
        for (MOVIE_TRACK* t : c->tracks) {
            if (!Bin_Ok(&r)) break;
            Bin_StringCp932(&r, t->name, sizeof t->name);
            t->option = Bin_I32(&r);
        }
    }
    // One check at the end covers the reads above it: a failure in any part rejects the whole
    // file.
    if (!Bin_Ok(&r)) {
        c->error = r.error ? r.error : "unreadable";
        return ZQV_DAMAGED;
    }
    return ZQV_OK;
}

// An empty folder is left out together with its separator: folder "img" gives data\img\a.png, no
// folder gives data\a.png.
void ResourcePath(char* out, size_t size, const char* folder, const char* file) {
    if (folder[0])
        std::snprintf(out, size, "%s\\%s\\%s", ZQ.DataFolder, folder, file);
    else
        std::snprintf(out, size, "%s\\%s", ZQ.DataFolder, file);
}

// Same rule as ResourcePath, for the loaders that take the folder and the file name as two
// arguments.
void FolderOf(char* out, size_t size, const char* base, const char* sub) {
    if (sub[0])
        std::snprintf(out, size, "%s\\%s", base, sub);
    else
        std::snprintf(out, size, "%s", base);
}

void CharaMovieFlag(int id) {
    if (CHARA_OBJECT* o = Chara_Get(id)) o->movieFlag = 1;
}

// The character starts without a model; ModelTrackLoad fills that in. The id is returned even when
// no object can be found for it, so users look it up again through Chara_Get.
int NewChara() {
    int id = Chara_Create();
    if (CHARA_OBJECT* o = Chara_Get(id)) {
        o->movieFlag = 1;
        o->model = -1;
    }
    return id;
}

// The track needs its character before this runs, since the model id is copied into it. The
// track's option number serves as the shadow type here.
void ModelTrackLoad(MOVIE_TRACK* t) {
    char folder[600];
    FolderOf(folder, sizeof folder, ZQ.DataFolder, t->folder);
    t->model = Model3_Load(folder, t->file);
    if (Model3* m = Model3_Get(t->model)) {
        m->animate = 1;
        m->shadowType = t->option;
        if (CHARA_OBJECT* o = Chara_Get(t->chara)) o->model = t->model;
    }
}

void EffectTrackLoad(MOVIE_TRACK* t) {
    char folder[600];
    FolderOf(folder, sizeof folder, ZQ.DataFolder, t->folder);
    t->handle = ZQE_Load(folder, t->file);
}

// Loads what a track shows from its folder under the data folder.
void TrackResourceLoad(MOVIE_TRACK* t, int index) {
    // A track without a file name loads nothing and keeps -1 in its handles.
    if (!t->file[0]) return;
    char path[1100];
    ResourcePath(path, sizeof path, t->folder, t->file);
    switch (t->type) {
    case MOVIE_TRACK_IMAGE: Image_Load(&t->handle, path); break;
    case MOVIE_TRACK_MODEL2:
        // A 2D bone model track drives the slot numbered like the track: tracks past the slots have none.
        if (index >= 0 && index < kModel2Slots) Model2_Load(index, path);
        break;
    case MOVIE_TRACK_MODEL3: ModelTrackLoad(t); break;
    case MOVIE_TRACK_EFFECT_KEY: EffectTrackLoad(t); break;
    // The instance is made first and then pointed at the loaded effect. Its parts are set up last,
    // once `effect` holds the new handle, the same order Movie_FrameProcess uses for keyed
    // effects.
    case MOVIE_TRACK_EFFECT: {
        int id = Effect_InstanceCreate(EFFECT_MODE_WORLD);
        t->effectInstance = id;
        EffectTrackLoad(t);
        if (EFFECT_INSTANCE* e = Effect_InstanceGet(id)) {
            e->frame = 0;
            e->fraction = 0;
            e->position[0] = e->position[1] = e->position[2] = 0;
            e->effect = t->handle;
            Effect_InstancePartsInit(id);
        }
        break;
    }
    default: break;
    }
}

void CurrentFolderGet(char* out, size_t size) {
    // If the directory cannot be read the result is an empty string and not whatever was in the
    // buffer.
    if (!getcwd(out, size)) out[0] = 0;
}

// Returns 0 when the model or motion is missing, which Movie_AnimTableBuild takes as "do not
// wrap".
int MotionLength3(int modelId, int number) {
    Model3* m = Model3_Get(modelId);
    if (!m || number < 0 || number >= m->motionCount || number >= (int)m->motions.size()) return 0;
    return m->motions[number].length;
}

// An inactive slot also counts as missing, so the length is known only after Model2_Load has
// filled the slot.
int MotionLength2(int slot, int number) {
    if (slot < 0 || slot >= kModel2Slots || !Model2Active[slot] || !Model2Slots[slot]) return 0;
    MODEL2_DATA* m = Model2Slots[slot];
    if (number < 0 || number >= m->motionCount || number >= kModel2Motions) return 0;
    return m->motions[number].length;
}

// Outside the table the result is frame 0. The table is filled by Movie_AnimTableBuild and is as
// old as the last build.
int TableFrame(const MOVIE_TRACK* t, int frame) {
    if (frame < 0 || frame >= kMovieFrames) return 0;
    return t->animTable[frame];
}

// Playback uses the eye and target of the keys. In the studio, view types 1 to 3 replace them with
// a fixed direction around the view's centre.
void CameraByView(MOVIE_TRACK* t) {
    int viewType = 0;
    const EDIT_VIEW* view = nullptr;
    if (ZQ.StudioFlag && ZQ.EditSubMode >= 0 && ZQ.EditSubMode < kEditModeCount && RenderViewIndex >= 0 &&
        RenderViewIndex < kEditViewCount) {
        view = &ZQ.EditViews[ZQ.EditSubMode][RenderViewIndex];
        viewType = view->viewType;
    }
    const float* v = t->values;
    if (!view || viewType == 0 || viewType == 4 || viewType < 0 || viewType > 4) {
        ZQ.CameraEyeSet(v[MOVIE_V_X], v[MOVIE_V_X + 1], v[MOVIE_V_X + 2]);
        ZQ.CameraTargetSet(v[MOVIE_V_TX], v[MOVIE_V_TX + 1], v[MOVIE_V_TX + 2]);
        return;
    }
    // The centre is doubled and its z negated; the zoom divides the distance. View type 1 with
    // centre (3, 0, 5) and zoom 2 puts the eye at (6, 10, -18) and the target at (6, 10, -10), 8
    // units apart.
    float cx = view->centreX, cy = view->centreY, cz = view->centreZ;
    float z = view->zoom != 0 ? view->zoom : 1.0f;
    float ex, ey, ez;
    if (viewType == 1) {
        ex = 0, ey = 10, ez = -16 / z;
    } else if (viewType == 2) {
        // The small z offset keeps the line of sight from being exactly vertical, where it would
        // be parallel to a vertical up direction.
        ex = 0, ey = 21 / z, ez = -0.01f;
    } else {
        ex = 16 / z, ey = 10, ez = 0;
    }
    ZQ.CameraEyeSet(2 * cx + ex, 2 * cy + ey, ez - 2 * cz);
    ZQ.CameraTargetSet(2 * cx, 2 * cy + 10, -2 * cz);
}

void MusicPlay(MOVIE_DATA* m) {
    // The file is looked for directly in the base folder, which MovieLoad sets to the current
    // directory.
    char path[600];
    std::snprintf(path, sizeof path, "%s\\%s", m->baseFolder, m->musicFile);
    ZQ.Media.Play(path, true);
}

// Leaves the tracks, play state and next-movie fields alone; Movie_New relies on that to carry the
// next movie over. The stage map number is overwritten without freeing the map, so Movie_Clear has
// to come first.
void HeaderDefaults(MOVIE_DATA* m) {
    m->version = kMovieVersion;
    m->frame = 0;
    m->frameCount = 180;
    m->loopStart = 0;
    m->endFrame = 180;
    m->stageFlag = 0;
    m->stageMap = -1;
    m->stageFolder[0] = m->stageFile[0] = 0;
    m->musicFlag = 0;
    m->musicFolder[0] = m->musicFile[0] = 0;
    std::memset(m->soundNames, 0, sizeof m->soundNames);
    std::memset(m->soundFiles, 0, sizeof m->soundFiles);
    std::memset(m->messages, 0, sizeof m->messages);
    m->soundCount = 0;
    m->messageCount = 0;
    std::strcpy(m->fileName, "新規.ZQV");
}

}  // namespace

// ---- state ----
MOVIE_DATA::MOVIE_DATA() { Movie_Reset(this); }

// At exit only the movie's own memory goes: the pools its tracks point into are torn down on their own.
MOVIE_DATA::~MOVIE_DATA() {
    for (MOVIE_TRACK* t : tracks) TrackFree(t);
    tracks.clear();
}

// ---- public functions ----
void Movie_Reset(MOVIE_DATA* m) {
    // Frees the track records and forgets the handles without calling the pools. Movie_Clear is
    // the function that gives characters, models, map and sounds back.
    for (MOVIE_TRACK* t : m->tracks) TrackFree(t);
    m->tracks.clear();
    m->soundHandles.clear();
    HeaderDefaults(m);
    m->nextFlag = 0;
    m->nextMovie[0] = 0;
    m->active = 0;
    m->playState = 0;
    m->baseFolder[0] = 0;
    m->chainSwitch = 0;
    m->chainName[0] = 0;
    m->savedShaderMode = 0;
    m->loopSwitch = 0;
}

int Movie_TrackCount(const MOVIE_DATA* movie) { return (int)movie->tracks.size(); }

// The pointer holds until the track is deleted or the movie is cleared; growing the list does not
// move the tracks, as it stores pointers.
MOVIE_TRACK* Movie_TrackGet(MOVIE_DATA* movie, int index) {
    if (index < 0 || index >= (int)movie->tracks.size()) return nullptr;
    return movie->tracks[index];
}

// The new track has type 0, five zeroed keys and a character of its own. It gets no animation
// table here; that is filled by the next Movie_AnimTableBuild.
int Movie_TrackAdd(MOVIE_DATA* movie) {
    MOVIE_TRACK* t = new MOVIE_TRACK;
    TrackDefaults(t);
    t->index = (int)movie->tracks.size();
    t->chara = NewChara();
    movie->tracks.push_back(t);
    return t->index;
}

void Movie_TrackDelete(MOVIE_DATA* movie, int index) {
    MOVIE_TRACK* t = Movie_TrackGet(movie, index);
    if (!t) return;
    // The character is handed back by clearing its flag and the model by its release call. Both
    // need the ids in the track, so they come before TrackFree.
    if (CHARA_OBJECT* o = Chara_Get(t->chara)) o->inUse = 0;
    if (t->model >= 0) Model3_Release(t->model);
    TrackFree(t);
    movie->tracks.erase(movie->tracks.begin() + index);
    // Keeps `index` equal to the position in the list: after deleting track 2 of five, the former
    // 3 and 4 become 2 and 3.
    for (int i = index; i < (int)movie->tracks.size(); ++i) movie->tracks[i]->index = i;
}

void Movie_TrackCopy(MOVIE_DATA* movie, int from, int to) {
    MOVIE_TRACK* s = Movie_TrackGet(movie, from);
    MOVIE_TRACK* d = Movie_TrackGet(movie, to);
    // Copying a track onto itself would drop its handles further down, so it is refused.
    if (!s || !d || s == d) return;
    std::memcpy(d->name, s->name, sizeof d->name);
    d->keyCount = s->keyCount;
    d->type = s->type;
    d->moveCurve = s->moveCurve;
    d->turnCurve = s->turnCurve;
    d->reserved = s->reserved;
    std::memcpy(d->keys, s->keys, sizeof d->keys);
    std::memcpy(d->folder, s->folder, sizeof d->folder);
    std::memcpy(d->file, s->file, sizeof d->file);
    std::memcpy(d->secondFile, s->secondFile, sizeof d->secondFile);
    d->option = s->option;
    d->currentKey = s->currentKey;
    d->nextKey = s->nextKey;
    d->blend = s->blend;
    d->work = s->work;
    // Handles are not copied. If two tracks held the same model id, deleting either would release
    // the model under the other, so the copy loads its own below.
    d->effectInstance = -1;
    d->handle = -1;
    d->chara = NewChara();
    d->model = -1;
    if (d->file[0]) {
        char path[1100];
        ResourcePath(path, sizeof path, d->folder, d->file);
        if (d->type == MOVIE_TRACK_IMAGE) Image_Load(&d->handle, path);
        if (d->type == MOVIE_TRACK_MODEL3) ModelTrackLoad(d);
    }
    // The table itself was not copied, and for a model it depends on the motions just loaded.
    Movie_AnimTableBuild(movie);
}

void Movie_Clear(MOVIE_DATA* movie) {
    // Goes from the back, so no remaining track has to be renumbered after a deletion.
    for (int i = (int)movie->tracks.size() - 1; i >= 0; --i) Movie_TrackDelete(movie, i);
    if (movie->stageMap >= 0) Map3_Free(movie->stageMap);
    movie->stageMap = -1;
    // Starts at 1 like the sound list itself; -1 marks a sound that was not loaded.
    for (int i = 1; i < (int)movie->soundHandles.size(); ++i)
        if (movie->soundHandles[i] >= 0) Wave_Free(movie->soundHandles[i]);
    movie->soundHandles.clear();
    // MovieLoad passes through here as well and sets the state to 1 again afterwards when it
    // starts playback.
    movie->playState = 2;
    if (!ZQ.StudioFlag) {
        movie->active = 0;
        // Puts back the mode that MovieLoad noted on entry, before the file's own mode was
        // applied.
        LibConfig.ShaderMode = movie->savedShaderMode;
    }
}

void Movie_New(MOVIE_DATA* movie) {
    // Has to be read before Movie_Clear, which sets the play state to 2. Outside the studio a
    // movie that is still playing keeps its next-movie name when the new one starts.
    bool keepNext = !ZQ.StudioFlag && movie->playState == 1;
    Movie_Clear(movie);
    HeaderDefaults(movie);
    std::snprintf(movie->baseFolder, sizeof movie->baseFolder, "%s", ZQ.DataFolder);
    if (!keepNext) {
        movie->nextFlag = 0;
        movie->nextMovie[0] = 0;
    }
    // A chain name set by Movie_FrameProcess takes precedence over both the kept and the cleared
    // name.
    if (movie->chainSwitch == 1) std::memcpy(movie->nextMovie, movie->chainName, sizeof movie->nextMovie);
    Movie_AnimTableBuild(movie);
}

// Finds the pair of keys around the current frame and the share of the way between them. Keys at
// 0, 30 and 60 with frame 45 give current 1, next 2 and blend 0.5. It has to run again whenever
// the frame or a key's frame changes.
void Movie_KeyUpdate(MOVIE_DATA* movie) {
    int F = movie->frame;
    for (MOVIE_TRACK* t : movie->tracks) {
        int K = KeyCountOf(t);
        if (K <= 0) {
            t->currentKey = t->nextKey = 0;
            t->blend = 0;
            continue;
        }
        // Used when no pair encloses the frame, for instance past the last key: the last key is
        // held with blend 0.
        int cur = K - 1, next = K - 1;
        for (int j = 0; j + 1 < K; ++j) {
            if (t->keys[j].frame <= F && F < t->keys[j + 1].frame) {
                cur = j;
                next = j + 1;
                break;
            }
        }
        t->currentKey = cur;
        t->nextKey = next;
        // Key frames come from the file as they are: the differences are taken wide.
        int64_t span = (int64_t)t->keys[next].frame - t->keys[cur].frame;
        t->blend = span != 0 ? (float)((double)((int64_t)F - t->keys[cur].frame) / (double)span) : 0.0f;
    }
}

void Movie_TrackInterpolate(MOVIE_DATA*, MOVIE_TRACK* t, int c, float blend) {
    // Writes into `values`, from which the callers take position, target, rotation, scale and
    // colour. A track without keys keeps its former values.
    if (!t || KeyCountOf(t) <= 0) return;
    int K = KeyCountOf(t);
    if (c < 0) c = 0;
    if (c > K - 1) c = K - 1;
    // At the ends the outermost key is repeated instead of wrapping round: with 3 keys and c = 1
    // the four are 0, 1, 2, 2.
    const MOVIE_KEY& k0 = t->keys[c > 0 ? c - 1 : 0];
    const MOVIE_KEY& k1 = t->keys[c];
    const MOVIE_KEY& k2 = t->keys[c + 1 < K ? c + 1 : K - 1];
    const MOVIE_KEY& k3 = t->keys[c + 2 < K ? c + 2 : K - 1];
    for (int i = 0; i < 3; ++i) {
        t->values[MOVIE_V_X + i] = CatmullRomInterpolate(k0.position[i], k1.position[i], k2.position[i], k3.position[i], blend);
        t->values[MOVIE_V_TX + i] = CatmullRomInterpolate(k0.target[i], k1.target[i], k2.target[i], k3.target[i], blend);
        t->values[MOVIE_V_RX + i] = CatmullRomInterpolate(k0.rotation[i], k1.rotation[i], k2.rotation[i], k3.rotation[i], blend);
        t->values[MOVIE_V_SX + i] = CatmullRomInterpolate(k0.scale[i], k1.scale[i], k2.scale[i], k3.scale[i], blend);
    }
    for (int i = 0; i < 4; ++i)
        t->values[MOVIE_V_R + i] = CatmullRomInterpolate(k0.colour[i], k1.colour[i], k2.colour[i], k3.colour[i], blend);
}

// Works out in advance which frame of its motion or effect each track shows at each movie frame,
// so that playback can jump to any frame by a lookup. It has to be rebuilt after a change of keys,
// models or frame count.
void Movie_AnimTableBuild(MOVIE_DATA* movie) {
    int frames = movie->frameCount < kMovieFrames ? movie->frameCount : kMovieFrames;
    for (int ti = 0; ti < (int)movie->tracks.size(); ++ti) {
        MOVIE_TRACK* t = movie->tracks[ti];
        // Other types are skipped and their tables stay as they are.
        if (t->type != MOVIE_TRACK_MODEL2 && t->type != MOVIE_TRACK_MODEL3 && t->type != MOVIE_TRACK_EFFECT) continue;
        const EFFECT_DATA* effect = t->type == MOVIE_TRACK_EFFECT ? Effect_DataGet(t->handle) : nullptr;
        int counter = 0;
        int K = KeyCountOf(t);
        for (int j = 0; j < frames; ++j) {
            int b = -1;
            for (int k = 0; k < K; ++k) {
                if (t->keys[k].frame > j) continue;
                // A key whose successor does not come later is taken as the last one. Keys at 0,
                // 30, 0, 0, 0 thus use key 1 from frame 30 on, and the unused zero keys behind it
                // do not matter.
                bool open = k + 1 >= K || t->keys[k + 1].frame <= t->keys[k].frame;
                if (open || j < t->keys[k + 1].frame) {
                    b = k;
                    break;
                }
            }
            // Stored before counting on, so a motion of length 3 gives 0, 1, 2, 0, 1, 2.
            t->animTable[j] = counter;
            ++counter;
            int number = b >= 0 ? t->keys[b].number : -1;
            if (t->type == MOVIE_TRACK_MODEL2) {
                int len = MotionLength2(ti, number);
                if (b >= 0 && len > 0 && counter >= len) counter = 0;
            } else if (t->type == MOVIE_TRACK_MODEL3) {
                int len = MotionLength3(t->model, number);
                if (b >= 0 && len > 0 && counter >= len) counter = 0;
            } else if (effect && effect->frames > 0 && counter >= effect->frames) {
                // An effect that does not loop stops on its last frame: with 30 frames the table
                // stays at 29.
                counter = effect->loop ? 0 : effect->frames - 1;
            }
        }
    }
}

static int MovieLoadUntraced(MOVIE_DATA* movie, const char* path) {
    ZQ.LogPrint("MovieLoad %s", path ? path : "");
    // Noted before anything can change it: Movie_New goes through Movie_Clear, which reads it
    // back, and the file may then set a mode of its own.
    movie->savedShaderMode = LibConfig.ShaderMode;
    if (!path || !path[0]) {
        ZQ.MessageShow(kMsgNoName);
        return 0;
    }
    std::vector<uint8_t> bytes;
    if (!Bin_FileRead(path, &bytes)) {
        ZQ.LogPrint(kLogCannotOpen, path);
        // A file that cannot be opened stops playback, but the tracks stay loaded.
        movie->playState = 2;
        return 0;
    }
    ZQV_CONTENT c;
    int status = ZqvParse(bytes.data(), bytes.size(), &c);
    char text[1200];
    if (status == ZQV_NOT_ZQV || status == ZQV_DAMAGED) {
        // A file that is not a readable movie leaves the current one as it was.
        ZQ.LogPrint("ZQV: cannot read \"%s\": %s", path, status == ZQV_NOT_ZQV ? "not a ZQV file" : c.error);
        std::snprintf(text, sizeof text, status == ZQV_NOT_ZQV ? kMsgNotZqv : kMsgDamaged, path);
        ZQ.MessageShow(text);
        return 0;
    }
    // Reached only once the parse is over. It releases the old movie's resources before any new
    // one is loaded.
    Movie_New(movie);
    if (status == ZQV_OLD || status == ZQV_NEW) {
        // The version is out of reach: the steps below still run, on the empty movie.
        std::snprintf(text, sizeof text, status == ZQV_OLD ? kMsgTooOld : kMsgTooNew, path, c.version / 1000.0);
        ZQ.MessageShow(text);
    } else {
        movie->version = c.version;
        movie->frameCount = c.frameCount;
        // The movie's list is empty here, so the swap hands the parsed tracks over and leaves the
        // staging content nothing to free.
        movie->tracks.swap(c.tracks);
        movie->musicFlag = c.musicFlag;
        std::memcpy(movie->musicFolder, c.musicFolder, 256);
        std::memcpy(movie->musicFile, c.musicFile, 256);
        movie->soundCount = c.soundCount;
        std::memcpy(movie->soundNames, c.soundNames, sizeof c.soundNames);
        std::memcpy(movie->soundFiles, c.soundFiles, sizeof c.soundFiles);
        movie->messageCount = c.messageCount;
        std::memcpy(movie->messages, c.messages, sizeof c.messages);
        movie->nextFlag = c.nextFlag;
        std::memcpy(movie->nextMovie, c.nextMovie, 256);
        if (c.hasShaderMode) LibConfig.ShaderMode = c.shaderMode;
        movie->stageFlag = c.stageFlag;
        std::memcpy(movie->stageFolder, c.stageFolder, 256);
        std::memcpy(movie->stageFile, c.stageFile, 256);
    }
    movie->active = 1;
    // Replaces the data folder that Movie_New had put there. Music and the return from loading the
    // stage use this folder.
    CurrentFolderGet(movie->baseFolder, sizeof movie->baseFolder);
    // Movie_FrameProcess later compares this name to see whether a chained movie was really
    // loaded.
    std::snprintf(movie->fileName, sizeof movie->fileName, "%s", path);

    if (movie->stageFlag == 1 && movie->stageFile[0]) {
        movie->stageMap = Map3_Load(movie->stageFile);
        // Goes back to the folder noted above, so that a directory change made while loading the
        // map does not affect what follows.
        FolderChange(movie->baseFolder);
        if (MAP3_DATA* map = Map3_Get(movie->stageMap)) {
            map->inUse = 1;
            CharaMovieFlag(map->collisionChara);
            for (const MAP3_PLACE& p : map->places) CharaMovieFlag(p.chara);
        }
    }
    for (int i = 0; i < (int)movie->tracks.size(); ++i) {
        MOVIE_TRACK* t = movie->tracks[i];
        t->index = i;
        // The character comes before the resource, because a 3D model is attached to it while
        // loading.
        t->chara = NewChara();
        TrackResourceLoad(t, i);
    }
    // One entry per possible sound number, so a key's number can be used as the index directly.
    movie->soundHandles.assign(kMovieSounds, -1);
    for (int i = 1; i < movie->soundCount; ++i) {
        char spath[1100];
        // The empty folder makes the path point straight into the data folder.
        ResourcePath(spath, sizeof spath, "", movie->soundFiles[i]);
        if (movie->soundFiles[i][0]) movie->soundHandles[i] = Wave_Load(spath);
    }
    movie->frame = 0;
    movie->loopStart = 0;
    // The end is exclusive: with 180 frames the last one shown is 179.
    movie->endFrame = movie->frameCount;
    movie->loopSwitch = 0;
    if (!ZQ.StudioFlag) {
        // Outside the studio a loaded movie starts at once; in the studio it waits for the play
        // state to be set.
        movie->playState = 1;
        if (movie->musicFlag == 1) MusicPlay(movie);
    }
    // Comes after the resources because the table needs the lengths of the loaded motions. The key
    // search then prepares frame 0 for the first Movie_FrameProcess.
    Movie_AnimTableBuild(movie);
    Movie_KeyUpdate(movie);
    ZQ.FrameTimeReset();
    // A file of an unsupported version returns 0 although the movie has been replaced by an empty,
    // active one.
    return status == ZQV_OK ? 1 : 0;
}

int MovieLoad(MOVIE_DATA* movie, const char* path) {
    int ok = MovieLoadUntraced(movie, path);
    if (ok) Trace_Line("load movie \"%s\" tracks %d frames %d", path, (int)movie->tracks.size(), movie->frameCount);
    return ok;
}

static bool Movie_SaveUntraced(MOVIE_DATA* movie, const char* path) {
    if (!path || !path[0]) return false;
    // Saving always writes the newest layout, and the movie takes on that version even if it was
    // loaded from an older file.
    movie->version = kMovieVersion;
    BinWriter w;
    Bin_WriterInit(&w, 4096);
    Bin_WBytes(&w, "ZQV", 3);
    Bin_WI32(&w, movie->version);
    Bin_WI32(&w, movie->frameCount);
    Bin_WI32(&w, (int)movie->tracks.size());
    for (const MOVIE_TRACK* t : movie->tracks) {
        // The clamped number is both written and looped over, so the count in the file matches the
        // keys that follow.
        int K = t->keyCount < 0 ? 0 : (t->keyCount > kMovieKeys ? kMovieKeys : t->keyCount);
        Bin_WStringCp932(&w, t->name, 255);
        Bin_WI32(&w, K);
        Bin_WI32(&w, t->type);
        Bin_WI32(&w, t->moveCurve);
        Bin_WI32(&w, t->turnCurve);
        Bin_WI32(&w, t->reserved);
        for (int k = 0; k < K; ++k) KeyWrite(&w, t->keys[k], t->type);
    }
    // The resource block follows all the keys, as ZqvParse expects, with the same test for which
    // tracks have one.
    for (const MOVIE_TRACK* t : movie->tracks) {
        if (!HasResource(t->type, kMovieVersion)) continue;
        Bin_WStringCp932(&w, t->folder, 255);
        Bin_WStringCp932(&w, t->file, 255);
        Bin_WStringCp932(&w, t->secondFile, 255);
        Bin_WI32(&w, t->option);
    }
    Bin_WI32(&w, movie->musicFlag);
    if (movie->musicFlag == 1) {
        Bin_WStringCp932(&w, movie->musicFolder, 255);
        Bin_WStringCp932(&w, movie->musicFile, 255);
    }
    // Clamped to the size of the name tables. The written count includes entry 0, whose names are
    // not written.
    int S = movie->soundCount < 0 ? 0 : (movie->soundCount > kMovieSounds ? kMovieSounds : movie->soundCount);
    Bin_WI32(&w, S);
    for (int i = 1; i < S; ++i) {
        Bin_WStringCp932(&w, movie->soundNames[i], 255);
        Bin_WStringCp932(&w, movie->soundFiles[i], 255);
    }
    int M = movie->messageCount < 0 ? 0 : (movie->messageCount > kMovieMessages ? kMovieMessages : movie->messageCount);
    Bin_WI32(&w, M);
    for (int i = 1; i < M; ++i) Bin_WStringCp932(&w, movie->messages[i], 255);
    Bin_WI32(&w, movie->nextFlag);
    Bin_WStringCp932(&w, movie->nextMovie, 255);
    // Taken from the library's current setting, not from a field of the movie.
    Bin_W8(&w, LibConfig.ShaderMode);
    Bin_W8(&w, movie->stageFlag);
    if (movie->stageFlag == 1) {
        Bin_WStringCp932(&w, movie->stageFolder, 255);
        Bin_WStringCp932(&w, movie->stageFile, 255);
    }
    // The file is touched only when the whole buffer was built; the buffer is freed below on
    // success and failure alike.
    bool ok = !w.failed && Bin_FileWriteAtomic(path, w.data, w.size);
    if (!ok) ZQ.LogPrint("ZQV: cannot write \"%s\"", path);
    Bin_WriterFree(&w);
    return ok;
}

bool Movie_Save(MOVIE_DATA* movie, const char* path) {
    bool ok = Movie_SaveUntraced(movie, path);
    if (ok) Trace_Line("save movie \"%s\" tracks %d frames %d", path, (int)movie->tracks.size(), movie->frameCount);
    return ok;
}

void Movie_FrameProcess(MOVIE_DATA* movie) {
    // Outside the studio only an active movie runs; the studio also processes one that is not, so
    // edits show.
    if (!ZQ.StudioFlag && movie->active != 1) return;
    if (!ObjectUpdateEnabled()) return;
    // Shows this frame, then moves on and looks up the keys for the next call. The current key and
    // blend used in the loop were thus computed at the end of the previous call or by MovieLoad;
    // code that sets the frame by hand has to call Movie_KeyUpdate.
    int F = movie->frame;
    bool playing = movie->playState == 1;
    for (int i = 0; i < (int)movie->tracks.size(); ++i) {
        MOVIE_TRACK* t = movie->tracks[i];
        if (KeyCountOf(t) <= 0) continue;
        // Stored back because an editor may have lowered the key count since the last search.
        t->currentKey = KeyInForce(t);
        const MOVIE_KEY& key = t->keys[t->currentKey];
        // Tests for the exact frame, so a sound or effect starts once when playback meets its key
        // and not on each frame the key is in force. While stopped, nothing is triggered.
        if (playing && key.frame == F && key.used == 1) {
            if (t->type == MOVIE_TRACK_SOUND) {
                int n = key.number;
                if (n >= 1 && n < movie->soundCount && n < (int)movie->soundHandles.size() &&
                    movie->soundHandles[n] >= 0)
                    Wave_Play(movie->soundHandles[n], false);
            } else if (t->type == MOVIE_TRACK_EFFECT_KEY) {
                int id = Effect_InstanceCreate(EFFECT_MODE_SCREEN);
                if (EFFECT_INSTANCE* e = Effect_InstanceGet(id)) {
                    // Remembered so that the following frames can move this instance.
                    t->effectInstance = id;
                    e->position[0] = 640;
                    e->position[1] = 480;
                    e->position[2] = 0;
                    if (Effect_DataGet(t->handle)) {
                        e->effect = t->handle;
                        Effect_InstancePartsInit(id);
                    }
                }
            }
        }
        switch (t->type) {
        case MOVIE_TRACK_OBJ2: {
            Obj2* o = Obj2_Get(t->handle);
            if (o && o->inUse) {
                o->frame = TableFrame(t, F);
                Movie_TrackInterpolate(movie, t, t->currentKey, t->blend);
                Obj2_PositionSet(o, t->values[MOVIE_V_X], t->values[MOVIE_V_X + 1]);
            }
            break;
        }
        case MOVIE_TRACK_MODEL2:
            // The slot number is the track's position in the list, the same rule as in
            // TrackResourceLoad.
            if (i < kModel2Slots && Model2Active[i] && Model2Slots[i]) {
                MODEL2_DATA* m = Model2Slots[i];
                m->frame = TableFrame(t, F);
                Movie_TrackInterpolate(movie, t, t->currentKey, t->blend);
                Model2_PositionSet(m, t->values[MOVIE_V_X], t->values[MOVIE_V_X + 1]);
                Model2_AngleSet(m, t->values[MOVIE_V_RX + 2]);
                Model2_ScaleSet(m, t->values[MOVIE_V_SX], t->values[MOVIE_V_SX + 1]);
            }
            break;
        case MOVIE_TRACK_MODEL3:
            if (Model3* m = Model3_Get(t->model)) {
                m->frame = TableFrame(t, F);
                // Called only when the key asks for another motion than the one running, not on
                // each frame.
                if (key.number != m->motion) Model3_MotionSet(m, key.number);
                Movie_TrackInterpolate(movie, t, t->currentKey, t->blend);
                // For a 3D model the key's `used` value is its visibility, so a key can hide the
                // model for a stretch.
                m->visible = key.used;
                if (CHARA_OBJECT* o = Chara_Get(t->chara)) {
                    const float* v = t->values;
                    Chara_PositionSet(o, Vec3{v[MOVIE_V_X], v[MOVIE_V_X + 1], v[MOVIE_V_X + 2]});
                    Chara_RotationSet(o, Vec3{v[MOVIE_V_RX], v[MOVIE_V_RX + 1], v[MOVIE_V_RX + 2]});
                    Chara_ScaleSet(o, Vec3{v[MOVIE_V_SX], v[MOVIE_V_SX + 1], v[MOVIE_V_SX + 2]});
                }
            }
            break;
        case MOVIE_TRACK_CAMERA:
            Movie_TrackInterpolate(movie, t, t->currentKey, t->blend);
            CameraByView(t);
            break;
        case MOVIE_TRACK_EFFECT_KEY:
        case MOVIE_TRACK_EFFECT:
            Movie_TrackInterpolate(movie, t, t->currentKey, t->blend);
            if (EFFECT_INSTANCE* e = Effect_InstanceGet(t->effectInstance)) {
                e->frame = TableFrame(t, F);
                for (int a = 0; a < 3; ++a) e->position[a] = t->values[MOVIE_V_X + a];
            }
            break;
        default: break;
        }
    }
    // Runs after the loop, when the tracks have placed their objects, and also while the movie is
    // stopped.
    Particle_Update(1.0f);
    if (movie->playState == 1) {
        // A capture step below 1 would hold the movie on its frame (or run it backwards) for ever.
        int step = ZQ.RenderKind == 11 && ZQ.CaptureFrameStep > 1 ? ZQ.CaptureFrameStep : 1;
        movie->frame += step;
        // At the end a chained movie comes first, then the loop, then the stop. Reaching the end
        // frame exactly already counts.
        if (movie->frame >= movie->endFrame) {
            ZQ.Media.Stop();
            bool chained = false;
            if (movie->chainSwitch == 1 && movie->nextMovie[0]) {
                // Movie_New copies the chain name back into the next-movie field, so it is set
                // before the load.
                std::memcpy(movie->chainName, movie->nextMovie, sizeof movie->chainName);
                char next[256];
                // MovieLoad overwrites the next-movie field while it still needs the path, so it
                // is given a copy of its own.
                std::memcpy(next, movie->nextMovie, sizeof next);
                MovieLoad(movie, next);
                // A next movie that could not be read leaves this one in place: it ends as if none
                // were named rather than starting over forever.
                chained = std::strcmp(movie->fileName, next) == 0;
            }
            if (chained) {
                movie->playState = 1;
                movie->frame = 0;
                ZQ.FrameTimeReset();
            } else if (movie->loopSwitch == 1 && ZQ.RenderKind == 8) {
                // Looping returns to the loop start, which need not be 0, and the music, stopped
                // above, starts again.
                movie->frame = movie->loopStart;
                if (movie->musicFlag == 1) MusicPlay(movie);
            } else {
                movie->playState = 2;
                // The studio keeps the tracks for further editing; elsewhere the resources are
                // released as soon as the movie ends.
                if (!ZQ.StudioFlag) Movie_Clear(movie);
            }
            ZQ.FrameTimeReset();
        }
    }
    // The frame may have advanced, jumped back or belong to another movie by now. After a clear
    // the track list is empty and this does nothing.
    Movie_KeyUpdate(movie);
}

// ---- the one movie ----
void Movie_FrameProcess() { Movie_FrameProcess(&MovieData); }
void MovieData_PlayStateSet(int state) { MovieData.playState = state; }
int MovieData_PlayStateGet() { return MovieData.playState; }
int MovieData_ActiveGet() { return MovieData.active; }
int MovieData_TrackCount() { return Movie_TrackCount(&MovieData); }

const char* MovieData_MessageTrackText(int index) {
    MOVIE_TRACK* t = Movie_TrackGet(&MovieData, index);
    if (!t || t->type != MOVIE_TRACK_MESSAGE || KeyCountOf(t) <= 0) return nullptr;
    // The key's number selects the message. Number 0, a number past the count and an empty text
    // all give null, meaning nothing to show. The result points into the movie and changes with
    // the next load.
    int n = t->keys[KeyInForce(t)].number;
    if (n < 1 || n >= MovieData.messageCount || n >= kMovieMessages || !MovieData.messages[n][0]) return nullptr;
    return MovieData.messages[n];
}

void MovieData_ImageTracksDraw() {
    // Images are drawn in list order, so a later track comes after an earlier one. Position, size
    // and colour are interpolated here because Movie_FrameProcess has no case for image tracks.
    for (MOVIE_TRACK* t : MovieData.tracks) {
        if (t->type != MOVIE_TRACK_IMAGE || t->handle < 0 || KeyCountOf(t) <= 0) continue;
        t->currentKey = KeyInForce(t);
        if (t->keys[t->currentKey].used != 1) continue;
        if (!Image_Get(t->handle)) continue;
        Movie_TrackInterpolate(&MovieData, t, t->currentKey, t->blend);
        const float* v = t->values;
        float w = 0, h = 0;
        Image_SizeGet(&t->handle, &w, &h);
        // Degrees to radians with the sign turned: a key of 90 becomes -1.571.
        float a = -v[MOVIE_V_RX + 2] * 3.14159265358979f / 180.0f;
        float cs = std::cos(a), sn = std::sin(a);
        float ox = 0, oy = 0;
        if (ZQ.StudioFlag) {
            // The studio centres the 1280 by 720 picture in its window: a window of 1600 by 900
            // shifts it by 160 and 90.
            ox = (float)((Shell.windowWidth - 1280) / 2);
            oy = (float)((Shell.windowHeight - 720) / 2);
        }
        // Corners are measured from the middle of the image, so it scales and turns about its
        // centre and the key's position is that centre.
        const float cx[4] = {-w / 2, w / 2, w / 2, -w / 2};
        const float cy[4] = {-h / 2, -h / 2, h / 2, h / 2};
        float px[4], py[4];
        for (int i = 0; i < 4; ++i) {
            float x = cx[i] * v[MOVIE_V_SX], y = cy[i] * v[MOVIE_V_SX + 1];
            // Row vectors: x' = x cos - y sin, y' = x sin + y cos for a turn about z.
            px[i] = (float)(int)(x * cs - y * sn + v[MOVIE_V_X] + ox);
            py[i] = (float)(int)(x * sn + y * cs + v[MOVIE_V_X + 1] + oy);
        }
        int col[4];
        for (int i = 0; i < 4; ++i) {
            int c = (int)v[MOVIE_V_R + i];
            // The curve can swing past its keys, so a colour between 0 and 255 in the keys may
            // leave that range here.
            col[i] = c < 0 ? 0 : (c > 255 ? 255 : c);
        }
        Image_SetTexture(t->handle);
        // Corners run clockwise from the top left on an unrotated image. The texture coordinates
        // stop 1 percent short of the edges, so sampling stays inside the picture.
        Quad2D_Draw(px[0], py[0], col[0], col[1], col[2], col[3], 0.01f, 0.01f,
                    px[1], py[1], col[0], col[1], col[2], col[3], 0.99f, 0.01f,
                    px[2], py[2], col[0], col[1], col[2], col[3], 0.99f, 0.99f,
                    px[3], py[3], col[0], col[1], col[2], col[3], 0.01f, 0.99f);
    }
}
