// Start-up of the library (LibInit), the library version, the operating-system and processor queries,
// and the library-wide tables made at start-up.
#include <cpuid.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "lib/core/run.h"
#include "lib/core/library.h"
#include "lib/core/loader.h"
#include "lib/core/shell.h"
#include "lib/core/capture.h"
#include "lib/core/music.h"
#include "lib/core/sound.h"
#include "lib/draw/text.h"
#include "lib/scene/movie.h"
#include "lib/model/model_draw.h"
#include "lib/model/npatch.h"
#include "lib/core/texture_file.h"
#include "platform/text/text.h"
#include "platform/win/clock.h"

// ---- state ----
uint8_t* PolygonTable = nullptr;     // polygon maximum x 12 bytes
// 260000 vertices x 4 bytes gives 1,040,000 bytes at the default limit.
uint8_t* VertexTable = nullptr;      // vertex maximum x 4 bytes
// At the default limit this is 6 x 65000 x 40 = 15,600,000 bytes. LibInit makes it after the
// device has been set up, not in LibTables_Make.
uint8_t* SoftVertexArray = nullptr;  // 6 x polygon maximum vertices of 40 bytes
// The three tables are zeroed by calloc: fresh memory from the system comes zeroed, so the pages of the
// 16 MB vertex array are touched when the draws first fill them, not all at start-up.

namespace {
// Becomes true only near the end of a successful LibInit, so after a failed first start
// LibInitDone still answers false.
bool g_initDone = false;

// The folder part of a path: everything before the last separator, or the whole text without one.
void FolderOf(const char* path, char* out, int size) {
    // The loop runs to the end of the text, so the last separator wins and either kind counts:
    // "a/b\c.exe" gives "a/b". A path whose only separator is its first character gives an empty
    // folder.
    const char* cut = nullptr;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') cut = p;
    if (!cut) { Text_CopyUtf8(out, size, path); return; }
    int n = (int)(cut - path);
    // Keeps one byte for the closing zero, so a folder that is too long is cut to size - 1 bytes.
    // The size must be at least 1.
    if (n >= size) n = size - 1;
    std::memcpy(out, path, (size_t)n);
    out[n] = 0;
}
}  // namespace

// ---- public functions ----
bool LibInitDone() { return g_initDone; }

double VersionGet() { return kLibVersion; }

// The text is allocated with new[] and belongs to the caller, who must free it with delete[] as
// LibInit does.
char* VersionTextGet() {
    char* t = new char[16];
    // Always writes four decimals, so 2.5 would read "2.5000". The size argument keeps the text
    // and its closing zero within the 16 bytes.
    std::snprintf(t, 16, "%4.4lf", VersionGet());
    return t;
}

// No Windows version applies on this platform: "none of the below".
int OSVersionGet() { return 0; }

// Results come in the order EAX, EBX, ECX, EDX. They are zeroed first, so on a processor without
// this instruction the vendor, the features and the highest leaf all read 0 and the callers skip
// their deeper queries.
void CPUID_Query(unsigned leaf, unsigned result[4]) {
    result[0] = result[1] = result[2] = result[3] = 0;
#if defined(__x86_64__) || defined(__i386__)
    // Passes sub-leaf 0 explicitly, because leaf 4 picks its answer by the value in ECX.
    __cpuid_count(leaf, 0, result[0], result[1], result[2], result[3]);
#endif
}

int CPU_VendorGet() {
    unsigned r[4];
    CPUID_Query(0, r);
    char v[13];
    // The twelve letters lie in EBX, EDX, ECX order, hence the indices 1, 3, 2: "Genu", "ineI",
    // "ntel". The added zero makes them a string that strcmp can read.
    std::memcpy(v, &r[1], 4);
    std::memcpy(v + 4, &r[3], 4);
    std::memcpy(v + 8, &r[2], 4);
    v[12] = 0;
    // Code 1 and code 2 are also tested by number in CPU_FeaturesGet and CPU_InfoGet, so
    // renumbering the table would change the feature bits and the core count.
    static const struct { const char* id; int code; } kVendors[] = {
        {"GenuineIntel", 1}, {"AuthenticAMD", 2}, {"GenuineTMx86", 3}, {"CyrixInstead", 4}, {"CentaurHauls", 5},
        {"RiseRiseRise", 6}, {"NexGenDriven", 7}, {"UMC UMC UMC ", 8}, {"Geode by NSC", 9}, {"Compaq FX32!", 10},
    };
    for (auto& k : kVendors)
        if (!std::strcmp(v, k.id)) return k.code;
    return 0;
}

int CPU_FeaturesGet() {
    unsigned r[4];
    CPUID_Query(0, r);
    // Leaf 0 returns the highest basic leaf in EAX. It is checked before leaf 1 is read, since a
    // leaf above the maximum doesn't return meaningful flags.
    unsigned maxLeaf = r[0];
    int vendor = CPU_VendorGet();
    // Each feature has a fixed bit in the result. MMX, SSE and SSE2 give 1 + 16 + 32 = 49, and an
    // Intel processor adds 8 for extended MMX, giving 57.
    int bits = 0;
    if (maxLeaf >= 1) {
        CPUID_Query(1, r);
        unsigned ecx = r[2], edx = r[3];
        if (edx & (1u << 23)) bits |= 1 << 0;   // MMX
        if (edx & (1u << 25)) {
            bits |= 1 << 4;                     // SSE
            if (vendor == 1) bits |= 1 << 3;    // extended MMX comes with SSE on Intel
        }
        if (edx & (1u << 26)) bits |= 1 << 5;   // SSE2
        if (ecx & (1u << 0)) bits |= 1 << 6;    // SSE3
        if (ecx & (1u << 9)) bits |= 1 << 7;    // SSSE3
        if (ecx & (1u << 19)) bits |= 1 << 8;   // SSE4.1
        if (ecx & (1u << 20)) bits |= 1 << 9;   // SSE4.2
    }
    // Extended leaves have their own maximum, apart from the basic ones. A processor without them
    // returns a value below 0x80000001 and the block is skipped.
    CPUID_Query(0x80000000u, r);
    unsigned maxExt = r[0];
    if (maxExt >= 0x80000001u) {
        CPUID_Query(0x80000001u, r);
        unsigned ecx = r[2], edx = r[3];
        if (edx & (1u << 31)) bits |= 1 << 1;   // 3DNow!
        if (edx & (1u << 30)) bits |= 1 << 2;   // extended 3DNow!
        if (edx & (1u << 22)) bits |= 1 << 3;   // extended MMX
        if (ecx & (1u << 6)) bits |= 1 << 10;   // SSE4a
    }
    return bits;
}

int Library::CPU_InfoGet() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int count = 1;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        // The count is the highest usable processor index plus one, not the number of usable
        // processors: an affinity mask with 0 and 2 set gives 3. If the call fails or the mask is
        // empty, the count stays 1.
        int highest = -1;
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &set)) highest = i;
        if (highest >= 0) count = highest + 1;
    }
    CpuCount = (short)count;
    unsigned r[4];
    CPUID_Query(0, r);
    unsigned maxLeaf = r[0];
    CPUID_Query(0x80000000u, r);
    unsigned maxExt = r[0];
    int vendor = CPU_VendorGet();
    CpuCores = 1;
    if (vendor == 1 && maxLeaf > 3) {
        CPUID_Query(4, r);
        // Bits 26 to 31 of EAX hold the number of core IDs less one, so a field of 7 gives 8.
        CpuCores = (short)(((r[0] >> 26) & 0x3F) + 1);
    } else if (vendor == 2 && maxExt > 0x80000007u) {
        CPUID_Query(0x80000008u, r);
        // On AMD the low byte of ECX holds the core count less one. The test above for more than
        // 0x80000007 ensures that leaf 0x80000008 exists.
        CpuCores = (short)((r[2] & 0xFF) + 1);
    }
    return CPU_FeaturesGet();
}

// Frees the old tables first, so a repeated call doesn't leak. This drops SoftVertexArray as well,
// which only LibInit makes again.
void LibTables_Make() {
    LibTables_Free();
    PolygonTable = static_cast<uint8_t*>(std::calloc((size_t)PolygonMax, 12));
    VertexTable = static_cast<uint8_t*>(std::calloc((size_t)VertexMax, 4));
}

void LibTables_Free() {
    std::free(PolygonTable);
    std::free(VertexTable);
    std::free(SoftVertexArray);
    PolygonTable = VertexTable = SoftVertexArray = nullptr;
}

// Brings the library up in dependency order: limits and tables, window and device, folders,
// capabilities, sound, anti-aliasing, fonts. Returns false when the shell can't be created or the
// device can't be re-initialised, and g_initDone is then left as it was.
bool Library::LibInit(void* instance) {
    char* version = VersionTextGet();
    LogPrint("ZQライブラリ %s", version);
    delete[] version;
    OSVersion = OSVersionGet();
    Shell_StateReset();
    // Raises the pause count, which keeps the main loop inactive until a matching Pause(false).
    Pause(true);
    Shell.ClipCursorFullScreen = 1;
    Shell.fontInited = false;   // the kit font exists from here; it holds no device object yet
    CPU_InfoGet();

    int sw = 0, sh = 0;
    Win_ScreenSizeGet(&sw, &sh);
    Shell.screenWidth = sw;
    Shell.screenHeight = sh;
    LogPrint("モニター %d×%d", sw, sh);
    Shell.windowWidth = kBaseWidth < sw ? kBaseWidth : sw;
    Shell.windowHeight = kBaseHeight < sh ? kBaseHeight : sh;

    std::srand(Run_RandomSeed((unsigned)std::time(nullptr)));
    // Both limits must be set before LibTables_Make, which sizes its arrays by them.
    PolygonMax = LibConfig.PolygonMax;
    VertexMax = 4 * PolygonMax;
    LibTables_Make();

    if (Shell_Create(instance) < 0) return false;

    FolderOf(Win_ProgramPath(), ProgramFolder, sizeof ProgramFolder);
    std::snprintf(DataFolder, sizeof DataFolder, "%s/Data", ProgramFolder);
    Text_FolderChange(DataFolder);

    // Loaded after the text folder has been set to Data. A missing file is logged and start-up
    // goes on with a null pointer.
    LibData.NullTexture = Texture_Load("System\\tex_null.bmp");
    if (!LibData.NullTexture) LogPrint("*** LoadError *** Data/System/tex_null.bmp");
    // Frees the buffer of an earlier LibInit. The new one has 8 zeroed bytes for each vertex,
    // 2,080,000 bytes at 260000 vertices.
    delete[] LibData.SkinBindScratch;
    LibData.SkinBindScratch = new uint8_t[(size_t)VertexMax * 8]();

    Gfx_AdapterDescGet(AdapterName, sizeof AdapterName);
    LogPrint("%s", AdapterName);

    GfxCaps caps;
    Gfx_CapsGet(GFX_DEVTYPE_HAL, &caps);
    MaxVertexBlendMatrices = caps.maxVertexBlendMatrices;
    MaxVertexBlendMatrixIndex = caps.maxVertexBlendMatrixIndex;
    MaxPrimitiveCount = caps.maxPrimitiveCount;
    MaxVertexIndex = caps.maxVertexIndex;
    // Later tests overwrite earlier ones, so the highest version reached decides: 0x0300 passes
    // through 3 and 5 and ends at 6. Without vertex blending the level stays 0, whatever the
    // shader version.
    ShaderLevel = 0;
    if (caps.maxVertexBlendMatrices > 0) {
        ShaderLevel = 1;
        if (caps.vertexShaderVersion >= 0x0100) ShaderLevel = 3;
        if (caps.vertexShaderVersion >= 0x0200) ShaderLevel = 5;
        if (caps.vertexShaderVersion >= 0x0300) ShaderLevel = 6;
        if (caps.vertexShaderVersion >= 0x0400) ShaderLevel = 8;
    }
    AntiAliasDefault = ShaderLevel >= 3 ? 1 : 0;
    VertexShaderMajor = PixelShaderMajor = 0;
    // The major version sits in the high byte. For 0x0300 the tests for 1, 2 and 3 pass and the
    // result is 3; anything above 4 is reported as 4.
    for (int v = 1; v <= 4; ++v) {
        if (caps.vertexShaderVersion >= (uint32_t)(v << 8)) VertexShaderMajor = (short)v;
        if (caps.pixelShaderVersion >= (uint32_t)(v << 8)) PixelShaderMajor = (short)v;
    }

    Shell.mainWindow = Win_MainWindow();
    Instance = instance;
    Model3FullArrays = 0;
    RenderKind = 5;
    MovieData_PlayStateSet(0);
    Ambient[0] = Ambient[1] = Ambient[2] = 0.125f;
    TextSize = 1.0f;
    ClearColor[0] = ClearColor[1] = ClearColor[2] = 0;
    std::strcpy(CaptureName, "レンダリング");
    LightingEnabled = 1;
    Capture_SettingsDefault();

    CurvedSurface_TablesBuild();
    Plat_TimerResolutionSet(1);

    Shell.focusWindow = Shell.mainWindow;
    Win_WindowRectGet(Shell.mainWindow, &Shell.windowRect);
    Win_ClientRectGet(Shell.mainWindow, &Shell.clientRect);
    // The device from Shell_Create stays in use; the second pass re-initialises and restores its objects
    // so the null texture and the fonts belong to the one device.
    if (Shell_DeviceReinit() < 0) {
        Shell_DeviceRelease();
        Gfx_Release();
        Shell.objectCreated = false;
        return false;
    }
    // LibTables_Make has freed the old array, so this one is sized by the present PolygonMax.
    if (!SoftVertexArray) SoftVertexArray = static_cast<uint8_t*>(std::calloc((size_t)6 * PolygonMax, 40));

    Music_Init();
    Sound_Init();
    WindowSizeUpdate();

    AntiAliasSupported = Gfx_MultiSampleCheck(GFX_DEVTYPE_HAL, GFX_FMT_X8R8G8B8, false, 4) == GFX_OK ? 1 : 0;
    LogPrint(AntiAliasSupported ? "アンチエイリアス 対応( 4 Sample )" : "アンチエイリアス 未対応( 4 Sample )");
    // Must follow the multisample check, because AntiAliasSet turns the wish into 0 when
    // AntiAliasSupported is 0. In a window it also resets the device, so it comes before the first
    // picture is cleared and shown.
    AntiAliasSet(AntiAliasDefault != 0);
    Font_Create(1.0f);

    Gfx_Clear(Shell.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    Gfx_Present(Shell.device, nullptr, nullptr, nullptr);

    // The fade rises by 0.03 a tick. From level 0 it reaches 0.99 after 33 ticks, and the 34th is
    // clamped to 1 and stops it.
    FadeSpeedSet(0.03f);
    Shell_Timer(TIMER_START);
    g_initDone = true;
    // Keeps the time spent in start-up out of the first frame's elapsed time.
    FrameTimeReset();
    LogPrint("ZQ.LibInit() 初期化 終了");
    LogPrint("-----------------------------------------------------------------------");
    return true;
}

void LibInit_TestReset() { g_initDone = false; }
