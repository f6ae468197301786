// Movies: the one cut-scene of the library (`MovieData`), its keyed tracks that drive images, 2D objects,
// 2D bone models, 3D models on character objects, the camera, sound effects and effects, the ZQV file
// that stores it, and its per-update playback. Leans on the image pool, the 2D object and 2D model
// slots, character objects and the model table, effects and their instances, 3D maps, sound and media.
#pragma once
#include <cstdint>
#include <vector>

// ---- types ----
inline constexpr int kMovieKeys = 16;          // keys per track
inline constexpr int kMovieSounds = 16;        // sound effect entries (entry 0 unused)
inline constexpr int kMovieMessages = 16;      // message entries (entry 0 unused)
inline constexpr int kMovieFrames = 18000;     // animation table length, and the longest movie
inline constexpr int kMovieVersion = 2010000;

enum {
    MOVIE_TRACK_IMAGE = 0, MOVIE_TRACK_OBJ2 = 1, MOVIE_TRACK_MODEL2 = 2, MOVIE_TRACK_COMPOSITE = 3,
    MOVIE_TRACK_MODEL3 = 4, MOVIE_TRACK_CAMERA = 5, MOVIE_TRACK_SCENE = 6, MOVIE_TRACK_SOUND = 8,
    MOVIE_TRACK_MESSAGE = 9, MOVIE_TRACK_EFFECT_KEY = 10, MOVIE_TRACK_EFFECT = 11,
};

struct MOVIE_KEY {
    int32_t frame;
    uint8_t used;
    int32_t number;            // motion number (3D model), sound number, message number
    float position[3];
    float rotation[3];         // degrees
    float four[4];             // stored, not interpolated
    float scale[3];
    float colour[4];           // 0..255
    float target[3];           // camera keys
};

// Interpolated values, in their stored order.
enum {
    MOVIE_V_X = 0, MOVIE_V_TX = 3, MOVIE_V_RX = 6, MOVIE_V_FOUR = 9, MOVIE_V_SX = 13, MOVIE_V_R = 16,
    MOVIE_V_COUNT = 20,
};

struct MOVIE_TRACK {
    char name[256];
    int32_t keyCount;
    int32_t type;
    int32_t moveCurve, turnCurve, reserved;
    MOVIE_KEY keys[kMovieKeys];
    char folder[256];
    char file[256];
    char secondFile[256];
    int32_t option;
    int32_t index;
    int32_t effectInstance;
    int32_t handle;            // image handle, 2D object id or effect data index by type
    int32_t chara;
    int32_t model;
    int32_t currentKey, nextKey;
    float blend;
    int32_t work;
    int32_t animTable[kMovieFrames];
    float values[MOVIE_V_COUNT];
};

struct MOVIE_DATA {
    std::vector<MOVIE_TRACK*> tracks;
    int32_t version;
    int32_t frame;
    int32_t frameCount;
    uint8_t stageFlag;
    int32_t stageMap;
    char stageFolder[256], stageFile[256];
    int32_t musicFlag;
    char musicFolder[256], musicFile[256];
    char soundNames[kMovieSounds][256];
    char soundFiles[kMovieSounds][256];
    int32_t soundCount;
    char messages[kMovieMessages][256];
    int32_t messageCount;
    int32_t nextFlag;
    char nextMovie[256];
    int32_t active;
    int32_t playState;         // 0 idle, 1 playing, 2 stopped
    char baseFolder[256];
    char fileName[256];
    int32_t chainSwitch;
    char chainName[256];
    std::vector<int32_t> soundHandles;
    uint8_t savedShaderMode;
    // playback range set by the tool's play controls
    int32_t loopSwitch;
    int32_t loopStart;
    int32_t endFrame;

    MOVIE_DATA();
    ~MOVIE_DATA();
};

extern MOVIE_DATA MovieData;

// ---- public functions ----
// Back to the state of static initialisation, forgetting the tracks' resources without touching their
// pools (the teardown and the tests' reset free those on their own).
void Movie_Reset(MOVIE_DATA* movie);
int MovieLoad(MOVIE_DATA* movie, const char* path);          // 1 loaded, 0 failed
bool Movie_Save(MOVIE_DATA* movie, const char* path);
void Movie_New(MOVIE_DATA* movie);
void Movie_Clear(MOVIE_DATA* movie);
int Movie_TrackAdd(MOVIE_DATA* movie);
MOVIE_TRACK* Movie_TrackGet(MOVIE_DATA* movie, int index);
int Movie_TrackCount(const MOVIE_DATA* movie);
void Movie_TrackDelete(MOVIE_DATA* movie, int index);
void Movie_TrackCopy(MOVIE_DATA* movie, int from, int to);
void Movie_KeyUpdate(MOVIE_DATA* movie);
void Movie_TrackInterpolate(MOVIE_DATA* movie, MOVIE_TRACK* track, int key, float blend);
void Movie_AnimTableBuild(MOVIE_DATA* movie);
void Movie_FrameProcess(MOVIE_DATA* movie);

// The one movie, as the renderer, the animation step and the start-up call it.
void Movie_FrameProcess();
void MovieData_PlayStateSet(int state);
int MovieData_PlayStateGet();                  // 0 at start, 1 playing, 2 stopped
int MovieData_ActiveGet();                     // 1 once a movie is loaded
void MovieData_ImageTracksDraw();              // the image tracks of the movie, in track order
int MovieData_TrackCount();
const char* MovieData_MessageTrackText(int track);   // the line a message track shows now, else null
