// The world object and its character list: creation and reuse, removal, the per-update step and
// damage; the start values of a new game and the sound slots. Leans on the library's model pool
// (Model3_LoadAsync), character objects, map sets and wave loader.
#include "game/world.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "lib/core/camera.h"
#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/core/sound.h"
#include "lib/model/model3.h"
#include "lib/scene/chara.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"

GameWorld World;

namespace {

struct CharaTypeInfo {
    const char* folder;
    const char* file;
};

const CharaTypeInfo kCharaTypes[kCharaTypeCount] = {
    {"とむ", "tomu.ZQP"},
    {"ヒロイン", "Heroine.ZQP"},
    {"執事ロボ_じい", "執事ロボ_じい.ZQP"},
    {"兵士", "Soldier.ZQP"},
    {"マンティス", "Mantis.ZQP"},
    {"リザードマン", "Lizard.ZQP"},
    {"ミノタウロス", "Minotaur.ZQP"},
    {"ゴルダン", "Boss.ZQP"},
    {"飼い主_現在", "kainusi.ZQP"},
    {"飼い主_過去", "kainusi_kako.ZQP"},
    {"追跡者", "tuiseki.ZQP"},
};

const char* const kSoundFiles[] = {"SE/Start.wav",    "SE/Damage.wav",     "SE/Gunshot.wav",     "SE/Gunshot2.wav",
                                   "SE/Gunshot3.wav", "SE/OutOfAmmo.wav", "SE/ItemPickUp.wav"};

const char* const kBgmFiles[] = {"Title.mp3", "Crisis.mp3", "Battle.mp3", "Battle2.mp3", "Ending.mp3"};

Chara::Base* CharaNew(int type) {
    switch (type) {
        case 0: return new Chara::Hero();
        case 1: return new Chara::Heroine();
        case 2: return new Chara::Butler();
        case 3: return new Chara::Soldier();
        case 4: return new Chara::Mantis();
        case 5: return new Chara::Lizard();
        case 6: return new Chara::Minotaur();
        case 7: return new Chara::Boss();
        default: return new Chara::Npc();
    }
}

// Models whose load is still queued or running, with the settings they get once it has ended: the
// loader fills the record from the file, so settings given before then would be overwritten.
struct PendingModel {
    int id;
    float shadowSize;
};
std::vector<PendingModel> g_pendingModels;

void ModelSettingsApply(Model3* m, float shadowSize) {
    m->renderKind = World.charaRenderKind;
    m->rebuild = 1;
    m->shadowType = World.charaShadowType;
    if (shadowSize > 0) m->shadowParams[1] = shadowSize;
    Model3_LightSet(m, 0);
    Model3_NormalAutoSet(m, 0);
    m->collisionRadius = 4.0f;
}

// A model is gone when its slot was given back (its load failed) or freed.
bool ModelGone(int id) {
    const Model3* m = Model3_Get(id);
    return !m || !m->inUse || m->releaseRequested;
}

// The same for a record known only by its pointer, which may have been freed: the table is searched
// and the record itself is read only when it is still there.
bool ModelGone(const Model3* model) {
    int n = Model3_Count();
    for (int id = 0; id < n; ++id)
        if (Model3_Get(id) == model) return ModelGone(id);
    return true;
}

// The blob shadow's size for the world's shadow type.
float CharaShadowSize() { return World.charaShadowType == 1 || World.charaShadowType == 3 ? 1.5f : 0.0f; }

int RandomYaw() {
    int yaw = ZQ.RandomInt(360);
    return yaw == 180 ? 179 : yaw;
}

void GameDataFolderEnter() {
    FolderChange(ZQ.DataFolder);
    FolderChange("Vantelmoride");
}

}  // namespace

GameWorld::~GameWorld() {
    delete stageScene;
    delete storyScene;
    delete titleScene;
    for (Chara::Base* c : characters) delete c;
}

void World_MapSetEnsure() {
    if (MapData_Get(World.mapSetId)) return;
    World.mapSetId = MapData_Create();
    MapData_Get(World.mapSetId);
}

Chara::Base* World_CharaGet(int index) {
    if (index < 0 || index >= (int)World.characters.size()) return nullptr;
    return World.characters[(size_t)index];
}

int World_CharaAdd(int type, int team) {
    if (type < 0 || type >= kCharaTypeCount) return -1;
    int index = -1;
    for (size_t i = 0; i < World.characters.size(); ++i) {
        Chara::Base* c = World.characters[i];
        if (c && !c->active && c->type == type) {
            index = (int)i;
            break;
        }
    }
    if (index < 0) {
        index = (int)World.characters.size();
        World.characters.push_back(CharaNew(type));
    }
    Chara::Base* c = World.characters[(size_t)index];

    char folder[768];
    std::snprintf(folder, sizeof folder, "%s/Vantelmoride/Character/%s", ZQ.DataFolder, kCharaTypes[type].folder);
    int modelId = Model3_LoadAsync(folder, kCharaTypes[type].file);
    Model3* m = Model3_Get(modelId);
    World_ModelPrepare(modelId, CharaShadowSize());

    c->Reset();
    c->Init();
    c->team = (uint8_t)team;
    c->index = index;
    c->model = m;
    int objectId = Chara_Create();
    c->object = Chara_Get(objectId);
    if (c->object) {
        c->object->model = modelId;
        Chara_VisibleSet(c->object, 1);
    }
    c->type = type;
    float yaw = (float)RandomYaw();
    c->hp = c->maxHp;
    Vec3 position{(float)(ZQ.RandomInt(80) - 40), 1.0f, (float)(ZQ.RandomInt(40) - 25)};
    if (c->object) {
        c->object->angles.x = yaw;
        c->object->position = position;
        c->object->collisionOn = 1;
    }
    c->active = 1;
    return index;
}

void World_EnemySpawn() {
    MAP3_DATA* map = Map3_Get(World.stageMapId);
    if (!map) return;
    for (const auto& place : map->places) {
        if (place.base < 0 || place.base >= (int)map->bases.size()) continue;
        const MAP3_BASE& entry = map->bases[(size_t)place.base];
        if (std::strcmp(entry.file, "ENEMY") != 0) continue;
        // Without its model a soldier would stand unseen and keep the stage from being cleared.
        if (ModelGone(entry.model) || !Chara_Get(place.chara)) {
            ZQ.LogPrint("Stage: an \"ENEMY\" object has no model; no soldier stands there");
            continue;
        }
        int index = -1;
        for (size_t i = 0; i < World.characters.size(); ++i) {
            Chara::Base* c = World.characters[i];
            if (c && !c->active && dynamic_cast<Chara::Soldier*>(c)) {
                index = (int)i;
                break;
            }
        }
        if (index < 0) {
            index = (int)World.characters.size();
            World.characters.push_back(new Chara::Soldier());
        }
        Chara::Base* c = World.characters[(size_t)index];
        Model3* m = Model3_Get(entry.model);
        World_ModelPrepare(entry.model, CharaShadowSize());
        c->Reset();
        c->objectShared = 1;
        c->Init();
        c->team = 0;
        c->index = index;
        c->model = m;
        c->object = Chara_Get(place.chara);
        if (c->object) {
            c->object->model = entry.model;
            Chara_VisibleSet(c->object, 1);
            c->object->angles.x = (float)RandomYaw();
            c->object->collisionOn = 1;
        }
        c->type = 3;
        c->maxHp = c->hp = 1;
        c->active = 1;
    }
}

void World_CharaRemove(int index) {
    Chara::Base* c = World_CharaGet(index);
    if (!c || index == World.playerIndex || !c->active) return;
    if (c->objectShared) {
        // The map's placed object and the model its other soldiers share stay with the map.
        if (c->object) {
            Chara_VisibleSet(c->object, 0);
            c->object->collisionOn = 0;
        }
    } else if (c->object) {
        // The object lets go of the model it shows; that is the character's own.
        Chara_Release(c->object->id);
    }
    c->object = nullptr;
    c->model = nullptr;
    c->active = 0;
}

void World_CharaFreeAll() {
    for (size_t i = 0; i < World.characters.size(); ++i) {
        World_CharaRemove((int)i);
        delete World.characters[i];
        World.characters[i] = nullptr;
    }
    World.characters.clear();
    // Every model still waiting went with its character, weapon or map; its slot may soon hold another.
    g_pendingModels.clear();
}

namespace {
// A model whose load failed is released, and the loader step frees it between updates: a character
// still holding it (its object names the model's id, as the world sets both) forgets it and is skipped
// from then on, as one without a model.
void ModelForget(Chara::Base* c) {
    if (c && c->model && c->object && c->object->model >= 0 && Model3_Get(c->object->model) != c->model) {
        c->model = nullptr;
        if (c->team != 1) c->hp = 0;   // a foe that can never act must not keep the stage from being cleared
    }
}
}  // namespace

void World_CharaUpdate(Chara::Base* c) {
    // Before the first character acts, every one forgets a freed model: a hit reaches others' models.
    if (c && !World.characters.empty() && c == World.characters.front())
        for (Chara::Base* other : World.characters) ModelForget(other);
    if (!c || !c->object || !c->model || !c->active) return;
    if (ModelGone(c->model)) {
        // Its model never loaded: the record may be freed already, so it is not read. A foe that can
        // never act must not keep the stage from being cleared.
        c->model = nullptr;
        if (c->team != 1) c->hp = 0;
        return;
    }
    if (!Model3_DrawReady(c->model)) return;
    c->target = c->NearestFoe();
    Chara::Base* t = World_CharaGet(c->target);
    c->targetPosition = (t && t->object) ? t->object->position : c->object->position;
    c->Think();
    c->object->pushOffset = Vec3{0, 0, 0};
    c->object->hit = 0;
    if (c->hp >= 1) {
        Mat4 rotation;
        Matrix_RotationY(&rotation, c->object->angles.x);
        Quaternion_FromMatrix(&c->wantedRotation, &rotation);
        Quat turned;
        Quaternion_Slerp(&turned, &c->currentRotation, &c->wantedRotation, 0.25f);
        c->currentRotation = turned;
        if (std::abs(turned.x) < 0.1f && std::abs(turned.z) < 0.1f) Chara_QuaternionSet(c->object, turned);
    }
    c->motionFrame = c->model->frame;
}

void World_CharaDamage(int index, int amount) {
    Chara::Base* c = World_CharaGet(index);
    if (!c) return;
    if (!c->IsGuarding()) {
        c->hp -= amount;
        if (c->hp <= 0) c->OnDown();
        else c->OnDamage();
    }
    if (c->model) c->model->frame = 0;
    c->motionFrame = 0;
}

void Game_Init() {
    World_MapSetEnsure();
    World.sceneState = 7;
    World.chapter = 7;
    World.playerIndex = -1;
    World.actionMode = 0;
    World.cameraYaw = World.cameraPitch = 0;
    World.lookX = World.lookY = 0;
    World.smoothedEye = World.smoothedTarget = Vec3{0, 0, 0};
    LibConfig.ShaderMode = 1;
    LibConfig.Bloom = 1;
    World.charaRenderKind = 4;
    World.charaShadowType = 0;
    GameDataFolderEnter();
    for (int slot = 0; slot < (int)(sizeof kSoundFiles / sizeof kSoundFiles[0]); ++slot)
        Game_SoundSet(slot, kSoundFiles[slot]);
    ZQ.FrameTimeReset();
}

void Game_SoundSet(int slot, const char* file) {
    if (slot < 0) return;
    if ((int)World.soundSlots.size() < slot + 1) World.soundSlots.resize((size_t)slot + 1, -1);
    World.soundSlots[(size_t)slot] = Wave_Load(file);
}

void Game_BgmPlay(int number) {
    char name[64] = {};
    if (number >= 0 && number < (int)(sizeof kBgmFiles / sizeof kBgmFiles[0]))
        std::snprintf(name, sizeof name, "%s", kBgmFiles[number]);
    (void)name;
    FolderChange(ZQ.DataFolder);
    FolderChange("Vantelmoride/BGM");
}

void Game_SePlay(int, int) {}
void Game_GunSePlay(int) {}

void World_ModelPrepare(int id, float shadowSize) {
    Model3* m = Model3_Get(id);
    if (!m) return;
    if (Model3_Loaded(id)) {
        ModelSettingsApply(m, shadowSize);
        return;
    }
    g_pendingModels.push_back(PendingModel{id, shadowSize});
}

void World_ModelsPrepareLoaded() {
    size_t kept = 0;
    for (const PendingModel& p : g_pendingModels) {
        if (Model3_Loaded(p.id)) {
            ModelSettingsApply(Model3_Get(p.id), p.shadowSize);
        } else if (!ModelGone(p.id)) {
            g_pendingModels[kept++] = p;
        }
    }
    g_pendingModels.resize(kept);
}

void World_TestReset() {
    g_pendingModels.clear();
    delete World.stageScene;
    delete World.storyScene;
    delete World.titleScene;
    World.stageScene = nullptr;
    World.storyScene = nullptr;
    World.titleScene = nullptr;
    World_CharaFreeAll();
    int mapSet = World.mapSetId;
    World.~GameWorld();
    new (&World) GameWorld();
    World.mapSetId = MapData_Get(mapSet) ? mapSet : -1;
}
