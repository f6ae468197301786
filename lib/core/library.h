// The library's global records: the library object `ZQ` (input, fade, folders, modes, capture and the
// public members), `LibData` (camera, timing, pools), `LibConfig`, the format versions, and the hooks
// each program defines. Everything here lives from static initialisation until exit.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "lib/core/image_pool.h"
#include "lib/core/media.h"
#include "platform/gfx/gfx.h"
#include "platform/gfxx/math.h"
#include "platform/win/win.h"

// ---- build ----
#ifdef ZQ_GAME_BUILD
inline constexpr double kLibVersion = 2021.1121;
#else
inline constexpr double kLibVersion = 2021.1011;
#endif

inline constexpr int kBaseWidth = 1280;
inline constexpr int kBaseHeight = 720;
inline constexpr int kEditModeCount = 27;
inline constexpr int kEditViewCount = 8;

// Versions the writers stamp into new files, in table order.
struct FORMAT_VERSIONS {
    int ZQA, ZQB, OldEffect, ZQE, Unused2005000, ZQL, ZQM, ZQO, ZQP, ZQS, ZQV, MAP2, Map3, MapData;
    int PolygonMax;
    int BaseWidth, BaseHeight;
};
extern const FORMAT_VERSIONS FormatVersions;

// Polygon and vertex maxima of models and the per-vertex tables.
extern int PolygonMax;
extern int VertexMax;

struct LIB_CONFIG {
    int PolygonMax = 65000;
    uint8_t StencilShadows = 0;
    uint8_t ToonTexture = 0;
    uint8_t ShaderMode = 0;
    uint8_t Bloom = 0;
    int Reserved = 1;
};
extern LIB_CONFIG LibConfig;

// One view window of the studio as the library reads it.
struct EDIT_VIEW {
    int used;
    int width, height;
    int viewType;            // 0 main perspective, 1 Front, 2 Top, 3 Side, 4 perspective window
    WinHandle window;
    int clientWidth, clientHeight;
    float centreX, centreY, centreZ;
    float zoom;
    int redraw;
    int age;
};

// The studio's per-mode screen settings read by the renderer.
struct MODE_SCREEN {
    uint8_t programScreen;
    uint16_t gameWidth, gameHeight;
};

struct POST_EFFECT { int type; float power; float op[3]; };

struct EDIT_SLOT_3D { int words[7]; float values[4]; };

class Library {
public:
    // ---- input ----
    int Key[256];
    int KeyTrigger[256];
    int MouseLeft, MouseMiddle, MouseRight;
    int MouseX, MouseY;
    int LeftUpX, LeftUpY, LeftDownX, LeftDownY;
    int MiddleUpX, MiddleUpY, MiddleDownX, MiddleDownY;
    int RightUpX, RightUpY, RightDownX, RightDownY;
    // ---- fade ----
    float FadeLevel;
    float FadeSpeed;
    // ---- program ----
    void* Instance;
    uint8_t SceneHold;
    int StudioFlag;
    int OSVersion;
    uint8_t AntiAliasDefault;
    int ScreenScaling;
    int EditMode, PrevEditMode;
    int RenderKind, SavedRenderKind;
    int EditSubMode;
    char ProgramFolder[256];
    char DataFolder[256];
    char CaptureName[256];
    // AVI capture settings: frames the movie advances per captured frame, and the frame range.
    int CaptureFrameStep = 1, CaptureFirstFrame = 0, CaptureLastFrame = 300;
    float TextSize;
    float Ambient[3];
    int ClearColor[3];
    EDIT_SLOT_3D EditSlots3D[128];
    short CpuCount, CpuCores;
    char AdapterName[256];
    short ShaderLevel;
    uint8_t AntiAliasSupported;
    short VertexShaderMajor, PixelShaderMajor;
    int MaxVertexBlendMatrices, MaxVertexBlendMatrixIndex, MaxPrimitiveCount, MaxVertexIndex;
    POST_EFFECT PostEffect;
    // ---- studio state the library reads ----
    EDIT_VIEW EditViews[kEditModeCount][kEditViewCount];
    int EditModeModelFlags[kEditModeCount];
    int EditModeScreenFlags[kEditModeCount];   // 1: the mode edits in screen coordinates (2D panning)
    // ---- media playback (Media.Play, Media.Stop) ----
    MEDIA_STATE Media;

    // ---- hooks each program defines ----
    void App_Frame();
    void App_SceneDraw();
    void App_OverlayDraw();

    // ---- start-up ----
    bool LibInit(void* instance);
    int CPU_InfoGet();
    // CPU possession: only the studio's loop reads it (no 1 ms sleep per idle pass while set).
    void CPU_PossessionSet(bool on);
    bool CPU_PossessionGet();

    // ---- main loop, timing, fade ----
    void MainLoop();
    void FrameDraw();
    void FrameTimeReset();
    void KeyStateAge();
    // One idle pass of the main loop (steps, updates, frame); MainLoop calls it when no message waits.
    void MainLoop_IdlePass();

    // ---- window and device ----
    int FullScreenToggle();
    void V_SyncSet(bool on);
    void AntiAliasSet(bool on);
    void BackColorSet(int r, int g, int b);
    void WindowSizeUpdate();
    void Lib_Nop();

    // ---- reporting ----
    int MessageShow(const char* text);
    void LogPrint(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void DebugPrint(const char* format, ...);
    void LogWin_Create();
    void LogWin_Move(int x, int y, int width, int height);

    // ---- file dialogs (dialogs.h): bare names back, the chosen folder made current ----
    const char* FileOpenDialog(WinHandle owner, const char* extension, const char* title, const char* defaultName);
    const char* FileOpenDialogFilter(WinHandle owner, const char* filter, const char* title, const char* defaultName);
    const char* FileOpenDialogMulti(WinHandle owner, const char* extension, const char* title, const char* defaultName);
    const char* FileSaveDialog(WinHandle owner, const char* extension, const char* title, const char* defaultName);
    bool FolderSelectDialog(char* path);
    void FileDialogFolderSet(const char* folder);

    // ---- camera, transforms, random numbers (camera.h has the maths) ----
    void CameraEyeSet(float x, float y, float z);
    void CameraTargetSet(float x, float y, float z);
    Vec3 CameraEyeGet();
    Vec3 CameraTargetGet();
    void ViewApply();
    Mat4 ProjectionGet();
    Mat4 ViewGet();
    Mat4 WorldGet();
    Mat4 WorldViewProjGet();
    Vec3 WorldToScreen(Vec3 point);
    Vec3 WorldTo2D(float x, float y, float z);
    void ShadowColorSet(float r, float g, float b, float a);
    void ShadowColorGet(float* r, float* g, float* b, float* a);
    int RandomInt(int n);
    float RandomFloat(float x);

    Library();
};

struct CPU_WORKER;
class LibDataLoader;
struct Model3;
struct MODEL3_RENDER;
struct CHARA_OBJECT;
struct CHARA_RENDER;
struct MAP3_DATA;
struct MAPDATA;
struct Obj2;
struct OBJ2_RENDER;
// Records of the scene's pools, which LIB_DATA holds by value. Only their own modules (and start-up,
// which makes and frees LibData) touch the elements, so the pools need no more than the names here.
struct LAYOUT_DATA;
struct EFFECT_DATA;
struct EFFECT_INSTANCE;
struct PARTICLE;

// Every live particle of every playing effect.
struct PARTICLE_LIST {
    std::vector<PARTICLE> items;
    // Particles at the start of the update: later ones (new emissions) wait for the next update.
    int32_t live = 0;
};

struct LIB_DATA {
    Vec3 Eye, Target, Up;
    uint8_t CpuPossession;
    uint8_t VSync;
    uint8_t ShadowMapOn;
    Vec3 ShadowLightPos;
    float ShadowColor[4];
    GfxTexture* NullTexture;
    int LogReady;
    // The 2D image pool by handle, and the second pool: handle ints (-1 free) and records beside them.
    std::vector<IMAGE_DATA> Images;
    std::vector<int*> ImagePool2Handles;
    std::vector<IMAGE_DATA*> ImagePool2;
    // Screen layouts by index (records held by value: a pointer is valid only until the next create).
    std::vector<LAYOUT_DATA> Layouts;
    // The model table by model id and the render records beside it (slots never move: room for all
    // 1024 ids is reserved before the first slot is added).
    std::vector<Model3*> Model3Table;
    std::vector<MODEL3_RENDER*> Model3RenderTable;
    // Character objects and their render companions, same index, never shrinking while the library runs.
    std::vector<CHARA_OBJECT*> CharaList;
    std::vector<CHARA_RENDER*> CharaRender;
    // 3D maps and map sets by index; a freed slot is null until it is reused.
    std::vector<MAP3_DATA*> Map3List;
    std::vector<MAPDATA*> MapDataList;
    // 2D objects and their render records, same index; deletion moves later objects down one id.
    std::vector<Obj2*> Obj2List;
    std::vector<OBJ2_RENDER*> Obj2Render;
    std::vector<CPU_WORKER>* CpuWorkers;
    LibDataLoader* Loader;
    uint8_t* SkinBindScratch;
    void* TexturePixelTable[256];
    int PresentRect[4];
    uint8_t FrameRestart;
    double PrevTime, Now, Delta;
    double UpdateSeconds, RenderSeconds;
    uint8_t VariableStep;
    float Step;
    uint8_t TimingFlag;
    int TickRate;
    int PauseCount;
    char DialogFolder[256];
    // Effect records and playing instances by index (held by value: a pointer lasts until the next
    // create), and every live particle of every effect.
    std::vector<EFFECT_DATA> EffectData;
    std::vector<EFFECT_INSTANCE> EffectInstances;
    PARTICLE_LIST Particles;

    void Shell_RenderPresent();
    WinLong Lib_MsgProc(WinHandle window, unsigned message, WinParam wParam, WinLong lParam);

    LIB_DATA();
    ~LIB_DATA();
};

extern LIB_DATA LibData;
extern Library ZQ;
// Shared by the loader thread, the model table, 3D maps and map sets (recursive, as a critical section is).
extern std::recursive_mutex LibLock;

// Hooks and title text each program defines.
int App_WndMsg(WinHandle window, unsigned message, WinParam wParam, WinLong lParam);
extern const char* AppTitle;

// ---- studio state the library reads (the studio writes these) ----
extern int RenderViewIndex;
extern MODE_SCREEN ModeScreenSettings[kEditModeCount];
extern int Model3FullArrays;
extern int Playing;
extern int ModelEdit_SelectedBone;
extern int LightingEnabled;

// ---- start-up ----
bool LibInitDone();
double VersionGet();
char* VersionTextGet();        // new 16-byte text; the caller frees it with delete[]
int OSVersionGet();
int CPU_FeaturesGet();
int CPU_VendorGet();
void CPUID_Query(unsigned leaf, unsigned result[4]);
void LibData_Destruct();

// ---- main loop and timing ----
void TickRateSet(int ticksPerSecond);
int TickRateGet();
void VariableStepSet(bool on);
bool VariableStepGet();
void StepSet(float step);
float StepGet();
void TimingFlagSet(bool on);
bool TimingFlagGet();
void FadeSpeedSet(float speed);
void FadeOutStart(float speed);
void FadeSet(float level);
void Fade_Step();
void Pause(bool pause);
int ActiveGet();
void ObjectUpdateStopSet(int stop);
int ObjectUpdateStopGet();
bool ObjectUpdateEnabled();
int FpsGet();
double UpdateSecondsGet();
double RenderSecondsGet();
int FrameSkipCount(double* milliseconds);
extern float StepAccumulator;
extern float FrameStep;

// ---- window and device ----
bool V_SyncGet();
int WindowWidthGet();
int WindowHeightGet();
bool WindowedGet();

// ---- log and message boxes ----
// Lines of the log window, oldest first (the window shows them; tests read them).
int LogWin_LineCount();
const char* LogWin_LineGet(int index);
bool LogWin_Exists();
void LogWin_TestReset();
WinHandle LogWin_Handle();
WinHandle LogWin_ListHandle();

// Resets every global record to its state after static initialisation (tests).
void Lib_TestReset();
void MainLoop_TestReset();
void LibInit_TestReset();

// ---- library-wide tables made by start-up ----
void LibTables_Make();
void LibTables_Free();
