// The library's global objects, defined in one place so static initialisation builds them in a fixed
// order (and exit destroys them in the reverse order), with their constructors and the teardown.
#include <cstring>

#include "lib/core/library.h"
#include "lib/core/loader.h"
#include "lib/core/shell.h"
#include "lib/core/music.h"
#include "lib/core/sound.h"
#include "lib/core/image_pool.h"
#include "lib/draw/primitives.h"
#include "lib/draw/render_target.h"
#include "lib/scene/chara.h"
#include "lib/scene/model2.h"
#include "lib/scene/movie.h"
#include "lib/scene/obj2.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "lib/scene/particle.h"
#include "lib/model/npatch.h"
#include "lib/model/obj3.h"
#include "lib/scene/layout.h"
#include "lib/scene/map2.h"
#include "lib/model/bump.h"
#include "lib/draw/light.h"
#include "lib/render/hlsl.h"
#include "lib/render/render_frame.h"
#include "lib/draw/text.h"
#include "lib/model/model3.h"
#include "lib/model/model_draw.h"
#include "lib/model/model_load.h"
#include "lib/model/motion.h"

// ---- state, in the order static initialisation builds it ----
BUMP_MAP BumpMap;
BUMP_GROUND BumpGround;
// Recursive, so a thread already holding the lock can take it again. Every lock needs its own
// unlock before another thread can get in.
std::recursive_mutex LibLock;

const FORMAT_VERSIONS FormatVersions = {
    2004050, 2004000, 2003000, 2009110, 2005000, 2012000, 2002040, 2010000, 2020000, 2003050, 2010000, 2008000,
    2021000, 2021000, 65000, kBaseWidth, kBaseHeight,
};

std::vector<TEXT_ENTRY> TextQueue;
// Defined after BumpMap, BumpGround, LibLock and TextQueue, so at exit it is destroyed before them
// and they still exist while LibData_Destruct runs. Moving it above them would reverse that.
LIB_DATA LibData;
RENDERER Renderer;
Library ZQ;
IMAGE_HANDLE_TABLE ImageHandles;
LAYOUT_DATA LayoutWork;
MOVIE_DATA MovieData;
LIB_CONFIG LibConfig;
int PolygonMax = 65000;
// Four vertices for each polygon, here 260000. LibInit recalculates both limits from LibConfig
// before it makes the tables sized by them, so change the two together.
int VertexMax = 4 * 65000;
LIGHT_DATA LightData;
IMAGE_DATA Map2Chips[kMap2Chips];
MAP2_DATA* Map2Current = nullptr;
// The composite objects: tables of plain values, zero before any constructor runs.
OBJ3_DATA* Obj3Table[kObj3Objects];
OBJ3_STORE* Obj3StoreTable[kObj3Objects];
int32_t Obj3PartUsed[kObj3Objects][kObj3Parts];
int32_t Obj3PartModel[kObj3Objects][kObj3Parts];

int RenderViewIndex = 0;
MODE_SCREEN ModeScreenSettings[kEditModeCount];
int Model3FullArrays = 0;
int Playing = 0;
int ModelEdit_SelectedBone = 0;
int LightingEnabled = 0;

// ---- internal helpers ----
namespace {

// Shared by the constructor and Lib_TestReset, so a test starts from the same values as a fresh
// program. A new plain field needs a line here, or its value from one test carries over into the
// next.
void LibraryFill(Library* z) {
    std::memset(z->Key, 0, sizeof z->Key);
    std::memset(z->KeyTrigger, 0, sizeof z->KeyTrigger);
    z->MouseLeft = z->MouseMiddle = z->MouseRight = 0;
    z->MouseX = z->MouseY = 0;
    z->LeftUpX = z->LeftUpY = z->LeftDownX = z->LeftDownY = 0;
    z->MiddleUpX = z->MiddleUpY = z->MiddleDownX = z->MiddleDownY = 0;
    z->RightUpX = z->RightUpY = z->RightDownX = z->RightDownY = 0;
    z->FadeLevel = 0;
    z->FadeSpeed = 0;
    z->Instance = nullptr;
    z->SceneHold = 0;
    z->StudioFlag = 0;
    z->OSVersion = 0;
    z->AntiAliasDefault = 0;
    z->ScreenScaling = 1;
    z->EditMode = z->PrevEditMode = 0;
    z->RenderKind = z->SavedRenderKind = 0;
    z->EditSubMode = 0;
    z->ProgramFolder[0] = 0;
    z->DataFolder[0] = 0;
    std::strcpy(z->CaptureName, "レンダリング");
    z->TextSize = 1.0f;
    z->Ambient[0] = z->Ambient[1] = z->Ambient[2] = 0.125f;
    z->ClearColor[0] = z->ClearColor[1] = z->ClearColor[2] = 0;
    // Each slot starts with its words at zero and its values at 1, so the two arrays can't be
    // cleared together.
    for (auto& slot : z->EditSlots3D) {
        std::memset(slot.words, 0, sizeof slot.words);
        for (float& v : slot.values) v = 1.0f;
    }
    // One processor and one core stand until CPU_InfoGet has measured them, so a reader before
    // LibInit doesn't meet a zero.
    z->CpuCount = z->CpuCores = 1;
    z->AdapterName[0] = 0;
    z->ShaderLevel = 0;
    z->AntiAliasSupported = 0;
    z->VertexShaderMajor = z->PixelShaderMajor = 0;
    z->MaxVertexBlendMatrices = z->MaxVertexBlendMatrixIndex = z->MaxPrimitiveCount = z->MaxVertexIndex = 0;
    z->PostEffect = {0, 1.0f, {0, 0, 0}};
    std::memset(z->EditViews, 0, sizeof z->EditViews);
    std::memset(z->EditModeModelFlags, 0, sizeof z->EditModeModelFlags);
    std::memset(z->EditModeScreenFlags, 0, sizeof z->EditModeScreenFlags);
}

// Sets the start values for both the constructor and Lib_TestReset. Pointers are overwritten, not
// freed, so a caller with a live object must release or save the pointer first, as Lib_TestReset
// does with NullTexture and SkinBindScratch.
void LibDataFill(LIB_DATA* d) {
    d->Eye = {0, 0, -15};
    d->Target = {0, 0, 0};
    d->Up = {0, 1, 0};
    d->CpuPossession = 0;
    d->VSync = 1;
    d->ShadowMapOn = 1;
    d->ShadowLightPos = {0, 0, 0};
    d->ShadowColor[0] = d->ShadowColor[1] = d->ShadowColor[2] = 0;
    d->ShadowColor[3] = 0.2f;
    d->NullTexture = nullptr;
    d->LogReady = 0;
    d->SkinBindScratch = nullptr;
    for (auto& p : d->TexturePixelTable) p = nullptr;
    d->PresentRect[0] = d->PresentRect[1] = d->PresentRect[2] = d->PresentRect[3] = 0;
    // Makes the first idle pass take its own time as the previous time, so the wait before the
    // loop began doesn't count as elapsed time.
    d->FrameRestart = 1;
    d->PrevTime = d->Now = d->Delta = 0;
    d->UpdateSeconds = d->RenderSeconds = 0;
    // With these defaults the loop advances by Step x TickRate x Delta: a pass of 1/60 second
    // gives 1 tick and one of 1/30 second gives 2. With VariableStep at 0, Step alone is added,
    // whatever time went by.
    d->VariableStep = 1;
    d->Step = 1.0f;
    d->TimingFlag = 1;
    d->TickRate = 60;
    d->PauseCount = 0;
    d->DialogFolder[0] = 0;
}

}  // namespace

// ---- public functions ----
LIB_DATA::LIB_DATA() {
    // The fields are filled first because LibDataFill would otherwise wipe pointers set by the
    // steps after it.
    LibDataFill(this);
    CpuWorkers_Create();
    // Lower layers call up through these, installed before anything can run them.
    LibDataLoader_ModelCallsSet(Model3_FileLoadFolder, Model3_FreeReleased);
    Model3_UpdateCallsSet(Chara_MatrixUpdateAll, Chara_BoneAttachAll);
    Text_MovieCallsSet(MovieData_TrackCount, MovieData_MessageTrackText, MovieData_ActiveGet);
    Model3Draw_ObjectCallSet(Chara_DrawObjectGet);
    // Two callbacks go to the shell. The first drops the fonts and the shader resources and calls
    // Draw3D_Set(1); the second drops the shader resources alone.
    Shell_DeviceCallsSet(
        [] {
            Font_DeviceRelease();
            RenderHLSL_ResourcesRelease();
            Draw3D_Set(1);
        },
        RenderHLSL_ResourcesRelease);
    LibDataLoader_Construct();
    // No window exists yet: these only set their flags and log nothing.
    ZQ.CPU_PossessionSet(false);
    ZQ.V_SyncSet(true);
}

LIB_DATA::~LIB_DATA() { LibData_Destruct(); }

Library::Library() { LibraryFill(this); }

// Runs from the destructor of LibData. Sound and the workers are shut down before the models,
// characters, maps and images are freed, and the loader goes last. The pointers released directly
// here are set to null afterwards, so none is left pointing at freed memory.
void LibData_Destruct() {
    Music_Shutdown();
    Sound_End();
    CurvedSurface_TablesFree();
    CpuWorkers_Destroy();
    if (LibData.NullTexture) Gfx_TextureRelease(LibData.NullTexture);
    LibData.NullTexture = nullptr;
    Bump_Release();   // the bump ground stays loaded for the run
    // Map sets go in both builds: the studio's map-data editor leaves the set it loaded in the pool.
    MapData_FreeAll();
    Movie_Reset(&MovieData);
    Layout_FreeAll();
    EffectData_FreeAll();
    EffectInstance_FreeAll();
    Obj2_FreeAll();
    Model2_FreeAll();
    Model3_ReleaseAll();
    Chara_FreeAll();
    Map2_Free();
    Map3_FreeAll();
    Image_FreeAll();
    delete[] LibData.SkinBindScratch;
    LibData.SkinBindScratch = nullptr;
    LibTables_Free();
    // The table holds untyped pointers. The cast gives delete[] the element type it needs, and an
    // empty entry is harmless because delete[] on null does nothing.
    for (auto& p : LibData.TexturePixelTable) {
        delete[] static_cast<uint8_t*>(p);
        p = nullptr;
    }
    LibDataLoader_Destroy();
}

// Puts the globals back to their start values within a running process. The worker and loader
// objects are kept rather than rebuilt, and the remaining modules are reset through their own
// functions.
void Lib_TestReset() {
    LibraryFill(&ZQ);
    Movie_Reset(&MovieData);
    // These three pointers must outlive LibDataFill, which sets SkinBindScratch to null. They are
    // put back straight after it, so the scratch buffer, the workers and the loader carry on as
    // the same objects.
    uint8_t* scratch = LibData.SkinBindScratch;
    auto* workers = LibData.CpuWorkers;
    auto* loader = LibData.Loader;
    // Released before LibDataFill sets the pointer to null, since after that nothing here could
    // reach the texture.
    if (LibData.NullTexture) Gfx_TextureRelease(LibData.NullTexture);
    LibDataFill(&LibData);
    LibData.SkinBindScratch = scratch;
    LibData.CpuWorkers = workers;
    LibData.Loader = loader;
    LibConfig = LIB_CONFIG();
    PolygonMax = 65000;
    VertexMax = 4 * 65000;
    RenderViewIndex = 0;
    Model3FullArrays = 0;
    Playing = 0;
    ModelEdit_SelectedBone = 0;
    LightingEnabled = 0;
    std::memset(ModeScreenSettings, 0, sizeof ModeScreenSettings);
    MainLoop_TestReset();
    Shell_StateReset();
    // The images are freed before the handle table is replaced by an empty one; keep this order.
    Image_FreeAll();
    ImageHandles = IMAGE_HANDLE_TABLE();
    Text_TestReset();
    Draw2D_TestReset();
    RenderTex_TestReset();
    Render_TestReset();
    Chara_FreeAll();
    Light_TestReset();
    Obj3_FreeAll();
    Map2_Free();
    Layout_ClearAll();
    Layout_Reset(&LayoutWork);
}
