// Effect instances and particles: an instance playing its keys over frames, looping and ending, the
// instance kept while its particles live; particles emitted, moved, aged and removed; random spreads
// with a fixed seed; and effects drawn and read back as pixels in screen and world coordinates.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/core/camera.h"
#include "lib/model/model3.h"
#include "lib/scene/chara.h"
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "lib/scene/obj2.h"
#include "lib/scene/particle.h"
#include "platform/gfxx/image_file.h"
#include "tests/lib/scene3d_fixture.h"

namespace {

class EffectPlayTest : public Scene3DTest {
protected:
    void SetUp() override {
        Scene3DTest::SetUp();
        Effect_DataFreeAll();
        EffectInstance_FreeAll();
        ZQ.StudioFlag = 0;
        ZQ.EditMode = 0;
        std::srand(1234);
    }
    void TearDown() override {
        Effect_DataFreeAll();
        EffectInstance_FreeAll();
        Scene3DTest::TearDown();
    }
    // An effect of `frames` frames with one part of `kind` whose key 0 is at frame 0, enabled, scale 1,
    // white; returns its index.
    static int EffectMake(int frames, int kind, uint8_t loop = 0) {
        int id = Effect_DataCreate();
        EFFECT_DATA* e = Effect_DataGet(id);
        e->frames = frames;
        e->loop = loop;
        EFFECT_PARTS* p = Effect_PartGet(e, Effect_DataPartsCreate(e));
        p->kind = kind;
        KeyDefault(&p->keys[0], 0);
        Effect_KeyTableBuild(e);
        return id;
    }
    static void KeyDefault(EFFECT_KEY* k, int frame) {
        std::memset(k, 0, sizeof *k);
        k->frame = frame;
        k->enabled = 1;
        for (float& s : k->scale) s = 1;
        for (float& c : k->colour) c = 255;
        k->emitInterval = 1;
        k->emitCount = 1;
    }
    static int Play(int effect, int mode = EFFECT_MODE_SCREEN) {
        int i = Effect_InstanceCreate(mode);
        Effect_InstanceGet(i)->effect = effect;
        Effect_InstancePartsInit(i);
        return i;
    }
    // One update as the animation step runs it.
    static void Update(int times = 1) {
        for (int n = 0; n < times; ++n) {
            Effect_InstanceAdvance(1.0f);
            Particle_Update(1.0f);
        }
    }
    // A w x h white image loaded into the effect's textures; its texture index.
    int TextureAdd(int effect, int w = 8, int h = 8) {
        std::vector<uint8_t> px((size_t)w * h * 4, 255);
        std::string path = folder + "/Data/white.bmp";
        EXPECT_TRUE(Gfxx_BmpSave(path.c_str(), px.data(), w, h));
        EFFECT_RESOURCE t{};
        t.handle = Image_LoadPath(path.c_str());
        EFFECT_DATA* e = Effect_DataGet(effect);
        e->textures.push_back(t);
        return (int)e->textures.size() - 1;
    }
    static int OwnedBy(int instance) {
        int n = 0;
        for (int i = 0; i < ParticleList_Count(); ++i) n += ParticleList_Get(i)->instance == instance;
        return n;
    }
};

}  // namespace

TEST_F(EffectPlayTest, AnInstancePlaysItsKeysOverFrames) {
    int id = EffectMake(60, EFFECT_KIND_IMAGE);
    EFFECT_PARTS* p = Effect_PartGet(Effect_DataGet(id), 0);
    p->keyCount = 3;
    KeyDefault(&p->keys[1], 10);
    KeyDefault(&p->keys[2], 30);
    p->keys[1].position[0] = 100;
    p->keys[2].position[0] = 300;
    p->offset[0] = 5;
    int i = Play(id);
    EFFECT_INSTANCE* inst = Effect_InstanceGet(i);
    ASSERT_EQ(inst->parts.size(), 1u);
    struct Step {
        int frame, key, next;
        float blend;
    } steps[] = {{0, 0, 1, 0}, {10, 1, 2, 0}, {20, 1, 2, 0.5f}, {29, 1, 2, 0.95f}, {30, 2, 2, 0}, {45, 2, 2, 0}};
    int at = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        Update(s.frame - at);
        at = s.frame;
        inst = Effect_InstanceGet(i);
        ASSERT_NE(inst, nullptr);
        EXPECT_EQ(inst->frame, s.frame);
        Effect_InstanceKeySearch(inst);
        EXPECT_EQ(inst->parts[0].key, s.key);
        EXPECT_EQ(inst->parts[0].nextKey, s.next);
        EXPECT_FLOAT_EQ(inst->parts[0].blend, s.blend);
    }
    // At a key's frame the interpolation gives the key's value plus the part's offset.
    Effect_PartInterpolate(id, 0, 1, 0.0f);
    EXPECT_FLOAT_EQ(p->current.position[0], 105.0f);
    Effect_PartInterpolate(id, 0, 1, 1.0f);
    EXPECT_FLOAT_EQ(p->current.position[0], 305.0f);
    Effect_PartInterpolate(id, 0, 1, 0.5f);
    EXPECT_GT(p->current.position[0], 105.0f);
    EXPECT_LT(p->current.position[0], 305.0f);
    EXPECT_FLOAT_EQ(p->current.scale[1], 1.0f);
    EXPECT_FLOAT_EQ(p->current.colour[3], 255.0f);

    // A step of 1 with half a frame pending advances one frame and keeps the half.
    inst = Effect_InstanceGet(i);
    inst->fraction = 0.5f;
    Update();
    EXPECT_EQ(Effect_InstanceGet(i)->frame, 46);
    EXPECT_FLOAT_EQ(Effect_InstanceGet(i)->fraction, 0.5f);
    // A part with one key has key 0 and blend 0 wherever the frame is.
    p->keyCount = 1;
    Effect_InstanceKeySearch(Effect_InstanceGet(i));
    EXPECT_EQ(Effect_InstanceGet(i)->parts[0].key, 0);
    EXPECT_EQ(Effect_InstanceGet(i)->parts[0].nextKey, 0);
    EXPECT_EQ(Effect_InstanceGet(i)->parts[0].blend, 0.0f);
}

TEST_F(EffectPlayTest, LoopingWrapsAndEndedInstancesAreRemoved) {
    int looping = Play(EffectMake(60, EFFECT_KIND_IMAGE, 1));
    int ending = Play(EffectMake(60, EFFECT_KIND_IMAGE, 0));
    int orphan = Play(99);   // no such effect: skipped by the clock, left alone
    EXPECT_TRUE(Effect_InstanceGet(orphan)->parts.empty());
    Effect_InstanceGet(looping)->frame = 59;
    Effect_InstanceGet(ending)->frame = 59;
    Update();
    ASSERT_EQ(Effect_InstanceCount(), 2);
    EXPECT_EQ(Effect_InstanceGet(0)->frame, 0);
    EXPECT_EQ(Effect_InstanceGet(1)->effect, 99);   // the orphan moved down into the ended one's index
    EXPECT_EQ(Effect_InstanceGet(1)->frame, 0);
    EXPECT_EQ(Effect_InstanceGet(2), nullptr);
}

TEST_F(EffectPlayTest, AnEndedInstanceWaitsForItsParticlesAndLaterOwnersFollowTheShift) {
    int a = EffectMake(5, EFFECT_KIND_PARTICLE);
    int b = EffectMake(1000, EFFECT_KIND_PARTICLE, 1);
    Effect_PartGet(Effect_DataGet(b), 0)->keys[0].emitInterval = 50;
    Play(a);
    Play(b);
    Update(4);   // frames 1..4 each emit one particle of instance 0
    EXPECT_EQ(OwnedBy(0), 4);
    Update(1);   // frame 5: past the end, no emission, the instance waits
    EXPECT_EQ(OwnedBy(0), 4);
    EXPECT_EQ(Effect_InstanceCount(), 2);
    Update(88);   // update 93: the first particle (emitted in update 1) had its 90th step in update 91
    EXPECT_EQ(OwnedBy(0), 1);
    EXPECT_EQ(OwnedBy(1), 1);   // instance 1 emitted in update 50
    Update(1);   // update 94: the last particle of instance 0 is removed
    EXPECT_EQ(OwnedBy(0), 0);
    EXPECT_EQ(Effect_InstanceCount(), 2);
    Update(1);   // the instance goes; instance 1 and its particle move down one index
    ASSERT_EQ(Effect_InstanceCount(), 1);
    EXPECT_EQ(Effect_InstanceGet(0)->effect, b);
    EXPECT_EQ(OwnedBy(0), 1);
    EXPECT_EQ(OwnedBy(1), 0);
    // Removing an instance directly leaves its particles untied rather than handed to the next one.
    Effect_InstanceRemove(0);
    EXPECT_EQ(OwnedBy(-1), 1);
    Effect_InstanceRemove(5);   // out of range: nothing
}

TEST_F(EffectPlayTest, EmissionFollowsIntervalAndCountAndParticlesLiveNinetySteps) {
    int id = EffectMake(1000, EFFECT_KIND_PARTICLE);
    EFFECT_KEY& k = Effect_PartGet(Effect_DataGet(id), 0)->keys[0];
    k.emitInterval = 3;
    k.emitCount = 2;
    Play(id);
    int expected[] = {0, 0, 2, 2, 2, 4, 4};
    for (int u = 0; u < 7; ++u) {
        Update();
        EXPECT_EQ(ParticleList_Count(), expected[u]) << "update " << u + 1;
        // New emissions wait for the next update to be stepped and drawn.
        EXPECT_EQ(LibData.Particles.live, u == 0 ? 0 : expected[u - 1]);
    }
    EXPECT_EQ(ParticleList_Get(0)->life, 86);   // emitted in update 3, stepped in updates 4..7
    ASSERT_NE(ParticleList_Get(3), nullptr);
    EXPECT_EQ(ParticleList_Get(3)->life, 89);   // emitted in update 6, stepped once in update 7
    EXPECT_EQ(ParticleList_Get(3)->instance, 0);
    EXPECT_EQ(ParticleList_Get(3)->part, 0);
    k.enabled = 0;   // a disabled key emits nothing and keeps its counter
    Update(85);      // update 92: the first pair has had 89 steps
    EXPECT_EQ(ParticleList_Count(), 4);
    Update();        // update 93: their 90th step, removed
    EXPECT_EQ(ParticleList_Count(), 2);
    Update(3);
    EXPECT_EQ(ParticleList_Count(), 0);
    Particle_Clear();
    EXPECT_EQ(LibData.Particles.live, 0);
}

TEST_F(EffectPlayTest, ParticlesMoveWithTheAccelerationOfTheKeyInForce) {
    int id = EffectMake(1000, EFFECT_KIND_PARTICLE);
    EFFECT_PARTS* p = Effect_PartGet(Effect_DataGet(id), 0);
    EFFECT_KEY& k = p->keys[0];
    k.emitInterval = 1000;
    k.position[0] = 10;
    k.position[1] = 20;
    k.angle[2] = 30;
    k.colour[0] = 100;
    EFFECT_CHANNEL& pos = k.channels[EFFECT_CH_POSITION];
    pos.velocity[0] = 2;
    pos.acceleration[0] = 0.5f;
    pos.offset[1] = 4;
    pos.offset[2] = 99;   // the depth offset is not used
    k.channels[EFFECT_CH_ANGLE].velocity[2] = 3;
    k.channels[EFFECT_CH_SCALE].velocity[0] = 0.25f;
    k.channels[EFFECT_CH_COLOUR].velocity[0] = -10;
    int i = Play(id);
    Effect_InstanceGet(i)->position[0] = 100;
    Effect_InstanceGet(i)->rotation[2] = 5;
    ParticleList_Emit(i, id, 0);
    ASSERT_EQ(ParticleList_Count(), 1);
    PARTICLE* q = ParticleList_Get(0);
    EXPECT_FLOAT_EQ(q->groups[0].value[0], 110);
    EXPECT_FLOAT_EQ(q->groups[0].value[1], 24);
    EXPECT_FLOAT_EQ(q->groups[0].value[2], 0);
    EXPECT_FLOAT_EQ(q->groups[1].value[2], 35);
    EXPECT_FLOAT_EQ(q->groups[2].value[2], 1);
    EXPECT_FLOAT_EQ(q->groups[3].value[0], 100);
    Particle_Step(q);
    Particle_Step(q);
    EXPECT_EQ(q->life, 88);
    EXPECT_FLOAT_EQ(q->groups[0].velocity[0], 3);
    EXPECT_FLOAT_EQ(q->groups[0].value[0], 110 + 2.5f + 3);
    EXPECT_FLOAT_EQ(q->groups[1].value[2], 41);
    EXPECT_FLOAT_EQ(q->groups[2].value[0], 1.5f);
    EXPECT_FLOAT_EQ(q->groups[3].value[0], 80);
    // Without its instance a particle only ages.
    Effect_InstanceClearAll();
    Particle_Step(q);
    EXPECT_EQ(q->life, 87);
    EXPECT_FLOAT_EQ(q->groups[0].value[0], 115.5f);
}

TEST_F(EffectPlayTest, SpreadsGiveThousandthsInsideTheirRangeAndNothingWhenNotPositive) {
    int id = EffectMake(1000, EFFECT_KIND_PARTICLE);
    EFFECT_CHANNEL& pos = Effect_PartGet(Effect_DataGet(id), 0)->keys[0].channels[EFFECT_CH_POSITION];
    pos.velocityRandom[0] = 0.5f;
    pos.velocityRandom[1] = 0;
    pos.offsetRandom[1] = -1;
    pos.velocity[1] = 7;
    int i = Play(id);
    float lo = 1, hi = -1;
    for (int n = 0; n < 300; ++n) ParticleList_Emit(i, id, 0);
    for (int n = 0; n < ParticleList_Count(); ++n) {
        const PARTICLE* q = ParticleList_Get(n);
        float v = q->groups[0].velocity[0];
        EXPECT_GE(v, -0.5f);
        EXPECT_LT(v, 0.5f);
        EXPECT_NEAR(v * 1000, std::round(v * 1000), 0.01);
        lo = std::min(lo, v), hi = std::max(hi, v);
        EXPECT_EQ(q->groups[0].velocity[1], 7.0f);
        EXPECT_EQ(q->groups[0].value[1], 0.0f);
    }
    EXPECT_LT(lo, -0.3f);
    EXPECT_GT(hi, 0.3f);
}

TEST_F(EffectPlayTest, ParticlesDrawInScreenAndProjectedWorldPositions) {
    int id = EffectMake(1000, EFFECT_KIND_PARTICLE);
    EFFECT_KEY& k = Effect_PartGet(Effect_DataGet(id), 0)->keys[0];
    k.texture = TextureAdd(id);
    k.emitInterval = 1000;
    k.position[0] = 200;
    k.position[1] = 100;
    k.colour[0] = 200, k.colour[1] = 0, k.colour[2] = 0;
    k.channels[EFFECT_CH_COLOUR].velocity[0] = 100;   // flies above 255 after one step
    int screen = Play(id, EFFECT_MODE_SCREEN);
    ParticleList_Emit(screen, id, 0);
    Update();   // stepped once, now live
    Frame();
    EXPECT_EQ(Pixel(200, 100), 0xFF0000u);
    EXPECT_EQ(Pixel(203, 103), 0xFF0000u);
    EXPECT_EQ(Pixel(210, 100), 0u);
    EXPECT_EQ(Pixel(190, 100), 0u);
    EXPECT_EQ(ParticleList_Get(0)->groups[3].value[0], 255.0f);   // clamped and kept

    // World mode: the instance's position projected to the screen is added.
    Particle_Clear();
    Effect_InstanceClearAll();
    k.position[0] = 0;
    k.position[1] = 0;
    int world = Play(id, EFFECT_MODE_WORLD);
    Effect_InstanceGet(world)->position[0] = 0;
    ParticleList_Emit(world, id, 0);
    Update();
    int sx = -1, sy = -1;
    Frame([&] { Project(0, 0, 0, &sx, &sy); });
    ASSERT_GT(sx, 8);
    ASSERT_GT(sy, 8);
    EXPECT_EQ(Pixel(sx, sy), 0xFF0000u);
    EXPECT_EQ(Pixel(sx - 10, sy), 0u);
    // Behind the camera: not drawn, but it still ages.
    Effect_InstanceGet(world)->position[2] = -100;
    int life = ParticleList_Get(0)->life;
    Update();
    Frame();
    int x0, y0, x1, y1;
    EXPECT_FALSE(Box(0, &x0, &y0, &x1, &y1));
    EXPECT_EQ(ParticleList_Get(0)->life, life - 1);
}

TEST_F(EffectPlayTest, ImagePartsDrawAtTheirInterpolatedPlace) {
    int id = EffectMake(60, EFFECT_KIND_IMAGE);
    EFFECT_DATA* e = Effect_DataGet(id);
    EFFECT_KEY& k = e->parts[0].keys[0];
    k.texture = TextureAdd(id, 10, 10);
    k.position[0] = 300;
    k.position[1] = 200;
    k.colour[0] = 0, k.colour[2] = 0;
    // A second part whose image failed to load draws nothing; a third before its first key neither.
    EFFECT_RESOURCE broken{};
    broken.handle = -1;
    e->textures.push_back(broken);
    EFFECT_PARTS* p2 = Effect_PartGet(e, Effect_DataPartsCreate(e));
    KeyDefault(&p2->keys[0], 0);
    p2->keys[0].texture = 1;
    EFFECT_PARTS* p3 = Effect_PartGet(e, Effect_DataPartsCreate(e));
    KeyDefault(&p3->keys[0], 30);
    p3->keys[0].position[0] = 600;
    Effect_KeyTableBuild(e);
    int i = Play(id);
    Effect_InstanceGet(i)->position[1] = 50;
    Frame();
    EXPECT_EQ(Pixel(600, 50), 0u);
    EXPECT_EQ(Pixel(300, 250), 0x00FF00u);
    EXPECT_EQ(Pixel(296, 246), 0x00FF00u);
    EXPECT_EQ(Pixel(300, 200), 0u);
    int x0, y0, x1, y1;
    ASSERT_TRUE(Box(0, &x0, &y0, &x1, &y1));
    EXPECT_EQ(x0, 295);
    EXPECT_EQ(x1, 304);
    // Frame 30: the third part starts (its key stands there) and shows.
    Effect_InstanceGet(i)->frame = 30;
    Frame();
    EXPECT_EQ(Pixel(600, 50), 0xFFFFFFu);
}

TEST_F(EffectPlayTest, ModelPartsArePlacedOnTheirOwnCharacterObjects) {
    int model = SquareMake(4, 0xFFFF0000);
    int id = EffectMake(60, EFFECT_KIND_MODEL);
    EFFECT_DATA* e = Effect_DataGet(id);
    EFFECT_RESOURCE r{};
    r.handle = model;
    e->models.push_back(r);
    EFFECT_KEY& k = e->parts[0].keys[0];
    k.position[0] = 1;
    int other = Chara_Create();   // an object of someone else's, never moved by the effect
    int i = Play(id, EFFECT_MODE_WORLD);
    int chara = Effect_InstanceGet(i)->parts[0].chara;
    ASSERT_NE(chara, other);
    EXPECT_EQ(e->parts[0].handle, model);
    EXPECT_EQ(Chara_Get(chara)->ownFrameFlag, 1);
    Effect_InstanceGet(i)->position[0] = 2;
    Frame();
    EXPECT_FLOAT_EQ(Chara_Get(chara)->position.x, 3.0f);
    EXPECT_EQ(Chara_Get(chara)->model, model);
    EXPECT_EQ(Model3_Get(model)->visible, 1);
    EXPECT_FLOAT_EQ(Chara_Get(other)->position.x, 0.0f);
    int sx, sy;
    Frame([&] { Project(3, 0, 0, &sx, &sy); });
    EXPECT_EQ(Pixel(sx, sy), 0xFF0000u);
    // A disabled key hides the model.
    k.enabled = 0;
    Frame();
    EXPECT_EQ(Model3_Get(model)->visible, 0);
}

TEST_F(EffectPlayTest, ObjectPartsShowTheirObjectOnlyWhileTheEffectDrawsIt) {
    int id = EffectMake(60, EFFECT_KIND_OBJ2);
    EFFECT_DATA* e = Effect_DataGet(id);
    e->parts[0].keys[0].frame = 5;
    e->parts[0].keys[0].position[0] = 40;
    Effect_KeyTableBuild(e);
    int obj = Obj2_Create();
    ASSERT_GE(obj, 0);
    e->parts[0].handle = obj;
    Obj2_Get(obj)->visible = 1;
    int i = Play(id);
    Effect_InstanceGet(i)->frame = 8;
    Effect_InstanceGet(i)->position[1] = 7;
    Frame();
    Obj2* o = Obj2_Get(obj);
    EXPECT_EQ(o->frame, 3);   // the part's own frame: three after its first key
    EXPECT_EQ(o->visible, 0);
    EXPECT_FLOAT_EQ(o->x, 40);
    EXPECT_FLOAT_EQ(o->y, 7);
    // Before the part's first key the object is hidden and left where it was.
    Effect_InstanceGet(i)->frame = 2;
    o->visible = 1;
    Frame();
    EXPECT_EQ(Obj2_Get(obj)->visible, 0);
    EXPECT_EQ(Obj2_Get(obj)->frame, 3);
    Obj2_FreeAll();
}
