// The game's single world object: scene state, stage map ids, the character list and the player,
// shots, sound slots, talk box, camera state and weapon items; and the character list's operations.
// Leans on the library's model, character-object and map-set pools.
#pragma once
#include <cstdint>
#include <vector>

#include "game/chara_base.h"
#include "game/shot.h"
#include "game/stage.h"
#include "game/story.h"

inline constexpr int kCharaTypeCount = 11;

struct GameWorld {
    STAGE_SCENE* stageScene = nullptr;
    STORY_SCENE* storyScene = nullptr;
    TITLE_SCENE* titleScene = nullptr;
    int32_t sceneState = 0;
    int32_t chapter = 0;
    int32_t stageKind = 0;
    int32_t mapSetId = -1;
    uint8_t mapFolderSet = 0;
    char mapFolder[256] = {};
    char mapFile[256] = {};
    int32_t stageMapId = -1;
    int32_t previousStageKind = -1;
    float arrivalYaw = 0;
    char arrivalPlace[256] = {};
    float arrivalOffsetX = 0, arrivalOffsetZ = 0;
    std::vector<Chara::Base*> characters;
    int32_t playerIndex = -1;
    uint8_t noTalkLine = 1;
    std::vector<SHOT> shots;
    int32_t sparkImage = -1;
    std::vector<int32_t> soundSlots;
    TALK_BOX talkBox;
    float lightPosition[3] = {};
    int32_t charaShadowType = 0;
    int32_t charaRenderKind = 4;
    uint8_t actionMode = 0;
    float cameraYaw = 0, cameraPitch = 0;
    uint8_t mouseCaptured = 1;
    float lookX = 0, lookY = 0;
    Vec3 smoothedEye{0, 0, 0}, smoothedTarget{0, 0, 0};
    std::vector<WEAPON_ITEM> weapons;

    GameWorld() = default;
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;
};

extern GameWorld World;

// The world's map set, made once the library's pools exist (the first Game_Init, or earlier).
void World_MapSetEnsure();
int World_CharaAdd(int type, int team);          // list index, -1 for a type outside 0..10
void World_EnemySpawn();
void World_CharaRemove(int index);
void World_CharaFreeAll();
Chara::Base* World_CharaGet(int index);
void World_CharaUpdate(Chara::Base* c);
void World_CharaDamage(int index, int amount);

// The world's settings for a character or weapon model (render kind, shadow, lighting and automatic
// normals off, collision radius), given once its load has ended; at once when it has.
void World_ModelPrepare(int id, float shadowSize);
// Gives the settings to every waiting model whose load has ended (each update, before anything moves).
void World_ModelsPrepareLoaded();

void Game_Init();
void Game_SoundSet(int slot, const char* file);
void Game_BgmPlay(int number);
void Game_SePlay(int a, int b);
void Game_GunSePlay(int weaponType);

// Back to the state after static initialisation (tests).
void World_TestReset();
