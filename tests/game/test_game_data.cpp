// The bundled game data set as the game's own readers see it: every character with the rig the classes
// drive, the stage-0 map set and every stage map with the "MOVE" boxes leading to known stages and
// arriving at boxes that exist, "MSG" and "ENEMY" placements, the sounds, images, story pages and
// movies, and the studio's shapes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/stage.h"
#include "game/world.h"
#include "lib/core/library.h"
#include "lib/model/model_load.h"
#include "lib/scene/chara.h"
#include "shot_fixture.h"
#include "lib/model/model3.h"
#include "lib/model/zqp_file.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"
#include "lib/scene/movie.h"
#include "platform/gfxx/image_file.h"
#include "platform/text/text.h"

namespace {

const std::string kVant = "Data/Vantelmoride/";

std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A model file parsed by the ZQP reader into a scratch record (deleted by the caller).
Model3* ModelRead(const std::string& path) {
    std::vector<uint8_t> b = Bytes(path);
    Model3* m = new Model3();
    Model3_New(m);
    m->inUse = 1;
    char reason[256] = "";
    if (b.size() < 7 || !ZQP_Parse(m, b.data(), b.size(), 2020000, reason, sizeof reason)) {
        ADD_FAILURE() << path << ": " << reason;
        delete m;
        return nullptr;
    }
    return m;
}

std::string Row(const MAP3_ROW& r) { return r.text; }

struct Stage {
    int kind;
    const char* folder;
    const char* file;
};
const Stage kStages[] = {
    {1, "Map/001_研究所/001_育成室", "育成室.Map3"},     {3, "Map/001_研究所/003_通路", "通路.Map3"},
    {6, "Map/001_研究所/004_出口ゲート", "出口ゲート.Map3"}, {8, "Map/003_廃工場", "廃工場.Map3"},
    {9, "Map/004_草原", "草原.Map3"},
};

bool MapRead(const std::string& path, MAP3_DATA* map) {
    Map3_Reset(map);
    return Map3_Read2021000(map, path.c_str());
}

}  // namespace

TEST(GameData, EveryCharacterCarriesTheRigTheClassesDrive) {
    const char* files[11] = {"とむ/tomu.ZQP",        "ヒロイン/Heroine.ZQP",       "執事ロボ_じい/執事ロボ_じい.ZQP",
                             "兵士/Soldier.ZQP",     "マンティス/Mantis.ZQP",       "リザードマン/Lizard.ZQP",
                             "ミノタウロス/Minotaur.ZQP", "ゴルダン/Boss.ZQP",       "飼い主_現在/kainusi.ZQP",
                             "飼い主_過去/kainusi_kako.ZQP", "追跡者/tuiseki.ZQP"};
    const char* named[] = {"構える", "構え", "構え歩き前後", "構え歩き左右", "走る", "待機",
                           "発砲", "ガード", "タックル", "ダメージ", "待機からダウン"};
    for (const char* f : files) {
        SCOPED_TRACE(f);
        Model3* m = ModelRead(kVant + "Character/" + f);
        ASSERT_NE(m, nullptr);
        EXPECT_GT(m->polygonCount, 50);
        // bone 16 carries the weapon, bone 2 plays the upper-body shot; motions 0..8 are set by number
        EXPECT_EQ(m->boneCount, 17);
        EXPECT_GE(m->motionCount, 9);
        std::set<std::string> names;
        for (int i = 0; i < m->motionCount; ++i) names.insert(m->motions[(size_t)i].name);
        for (const char* n : named) EXPECT_TRUE(names.count(n)) << n;
        // the heroine blinks by giving group 2 texture 2 or 5
        ASSERT_GE(m->groupCount, 3);
        ASSERT_GE(m->textureCount, 6);
        EXPECT_EQ(m->groups[2].texture, 2);
        EXPECT_EQ(m->textures[5].used, 1);
        // every bone has keys in every motion (a bone without keys is drawn at the origin)
        for (int b = 0; b < m->boneCount; ++b)
            for (int i = 0; i < m->motionCount; ++i) ASSERT_GT(m->bones[b].keysPerMotion[(size_t)i].keyCount, 0);
        for (int t = 1; t < m->textureCount; ++t) {
            std::string folder = std::string(f).substr(0, std::string(f).find('/'));
            GfxxImage img;
            EXPECT_TRUE(Gfxx_ImageLoad((kVant + "Character/" + folder + "/" + m->textures[(size_t)t].file).c_str(), &img));
        }
        delete m;
    }
}

TEST(GameData, WeaponsEffectsAndStudioShapesLoad) {
    const char* files[] = {"Weapon/ピストル/ピストル.ZQP", "Weapon/マシンガン/Machinegun.ZQP",
                           "Weapon/マシンガン_2/Machinegun.ZQP", "Weapon/マシンガン_3/Machinegun.ZQP",
                           "Effect/炎_3D/Fire.ZQP", "Effect/真空刃/VacuumBlade.ZQP"};
    for (const char* f : files) {
        Model3* m = ModelRead(kVant + f);
        ASSERT_NE(m, nullptr) << f;
        EXPECT_GT(m->polygonCount, 0) << f;
        delete m;
    }
    const struct { const char* name; int polygons; } shapes[] = {
        {"３角形", 1}, {"４角形", 1}, {"立方体", 6}, {"球", 0}, {"円柱", 0}, {"円錐", 0}};
    for (const auto& s : shapes) {
        Model3* m = ModelRead(std::string("Data/System/プリミティブ/") + s.name + ".ZQP");
        ASSERT_NE(m, nullptr) << s.name;
        if (s.polygons) EXPECT_EQ(m->polygonCount, s.polygons) << s.name;
        else EXPECT_GT(m->polygonCount, 10) << s.name;
        // every shape spans -1..1, which the modelling sub-mode scales by the view's zoom
        float lo = 0, hi = 0;
        for (int v = 0; v < m->vertexCount; ++v) lo = std::min(lo, m->positions[(size_t)v].x), hi = std::max(hi, m->positions[(size_t)v].x);
        EXPECT_FLOAT_EQ(lo, -1) << s.name;
        EXPECT_NEAR(hi, 1, 1e-5) << s.name;
        delete m;
    }
    Model3* player = ModelRead("Data/System/Player/Player.ZQP");
    ASSERT_NE(player, nullptr);
    delete player;
}

// Every "MOVE" box names a destination of the stage table and arrives at a box that the destination's
// map has; every map shows a textured stage and has its floor.
TEST(GameData, StageMapsLeadFromStageZeroThroughKnownDestinations) {
    std::map<int, std::set<std::string>> boxesOf;   // stage kind -> event box names
    std::map<int, std::vector<std::pair<int, std::string>>> movesOf;   // stage kind -> (destination, arrival)
    int messages = 0, enemies = 0;
    auto Scan = [&](int kind, const MAP3_DATA& m) {
        for (const MAP3_EVENT& e : m.events) {
            boxesOf[kind].insert(e.name);
            if (e.rows.size() < 3 || Row(e.rows[0]) != "MOVE") continue;
            int to = Stage_MoveDestination(e.rows[1].text, -1);
            EXPECT_NE(to, -1) << e.rows[1].text;
            movesOf[kind].push_back({to, Row(e.rows[2])});
        }
        for (const MAP3_PLACE& p : m.places) {
            ASSERT_GE(p.base, 0);
            ASSERT_LT(p.base, (int)m.bases.size());
            if (std::strcmp(m.bases[(size_t)p.base].file, "ENEMY") == 0) ++enemies;
            if (!p.rows.empty() && Row(p.rows[0]) == "MSG") {
                ++messages;
                EXPECT_GE(p.rows.size(), 2u);
                EXPECT_LE(p.rows.size(), 4u);
            }
        }
    };

    MAPDATA set;
    MapData_Reset(&set);
    ASSERT_TRUE(MapData_Read2021000(&set, (kVant + "Map/000_開発用/2021_1014.MapData").c_str()));
    ASSERT_EQ(set.entries.size(), 2u);
    for (const MAPDATA_ENTRY& e : set.entries) {
        MAP3_DATA m;
        ASSERT_TRUE(MapRead(std::string("Data/") + e.folder + "/" + e.file, &m)) << e.file;
        Scan(0, m);
    }
    MAPDATA debugSet;
    MapData_Reset(&debugSet);
    EXPECT_TRUE(MapData_Read2021000(&debugSet, "Data/2021_1011.MapData"));

    for (const Stage& s : kStages) {
        MAP3_DATA m;
        std::string folder = kVant + s.folder + "/";
        ASSERT_TRUE(MapRead(folder + s.file, &m)) << s.file;
        EXPECT_STREQ(m.mapModelFile, "地面.ZQP");
        ASSERT_EQ(m.extraFlags[0], 1);
        Model3* shown = ModelRead(folder + m.extraFiles[0]);
        ASSERT_NE(shown, nullptr);
        EXPECT_GE(shown->textureCount, 2);
        delete shown;
        for (const MAP3_BASE& b : m.bases) {
            std::string path = std::string("Data/") + b.folder + "/" + b.file;
            for (char& c : path) if (c == '\\') c = '/';
            EXPECT_FALSE(Bytes(path).empty()) << path;
        }
        Scan(s.kind, m);
        // the corridor is stage 3, 4 and 5 alike
        if (s.kind == 3) boxesOf[4] = boxesOf[5] = boxesOf[3];
    }
    // stage 0 leads to the breeding room through the box just ahead of the start
    ASSERT_FALSE(movesOf[0].empty());
    EXPECT_EQ(movesOf[0][0].first, 1);
    for (const auto& [from, moves] : movesOf)
        for (const auto& [to, arrival] : moves) {
            if (!boxesOf.count(to)) continue;   // the stages without a map keep the random start
            EXPECT_TRUE(boxesOf[to].count(arrival)) << from << " -> " << to << " arriving at " << arrival;
        }
    EXPECT_GE(messages, 6);
    EXPECT_GE(enemies, 4);
}

TEST(GameData, SoundsImagesStoriesAndMoviesRead) {
    const char* sounds[7] = {"Start", "Damage", "Gunshot", "Gunshot2", "Gunshot3", "OutOfAmmo", "ItemPickUp"};
    for (const char* s : sounds) {
        std::vector<uint8_t> b = Bytes(kVant + "SE/" + s + ".wav");
        ASSERT_GT(b.size(), 44u + 1000u) << s;
        EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0) << s;
        EXPECT_EQ(std::memcmp(b.data() + 8, "WAVE", 4), 0) << s;
    }
    const struct { const char* file; int width; } images[] = {
        {"title.jpg", 640}, {"tomu.BMP", 96}, {"爆発.png", 64}, {"照準.png", 64}};
    for (const auto& i : images) {
        GfxxImage img;
        ASSERT_TRUE(Gfxx_ImageLoad((kVant + i.file).c_str(), &img)) << i.file;
        EXPECT_EQ(img.width, i.width) << i.file;
    }
    // story texts: Shift-JIS, several pages, each ended by a '*' line
    const char* stories[] = {"opening.txt", "story1.txt", "story1_end.txt", "story2.txt", "story2_mirel.txt", "ending.txt"};
    for (const char* s : stories) {
        std::vector<uint8_t> b = Bytes(kVant + "Story/" + s);
        ASSERT_FALSE(b.empty()) << s;
        std::vector<char> utf8(b.size() * 3 + 1);
        ASSERT_TRUE(Text_Cp932ToUtf8((const char*)b.data(), (int)b.size(), utf8.data(), (int)utf8.size())) << s;
        std::string text = utf8.data();
        int pages = 0;
        for (size_t at = 0; (at = text.find("\n*\n", at)) != std::string::npos; ++at) ++pages;
        EXPECT_GE(pages, 2) << s;
        EXPECT_EQ(text.substr(text.size() - 2), "*\n") << s;
        EXPECT_NE(text.find_first_of("\x80\xff"), std::string::npos) << s << " holds Japanese text";
    }
    const char* movies[] = {"Movie/兵士.ZQV", "Map/100_自宅/飛行機発進.ZQV"};
    for (const char* mv : movies) {
        std::vector<uint8_t> b = Bytes(kVant + mv);
        ASSERT_GT(b.size(), 7u) << mv;
        EXPECT_EQ(std::memcmp(b.data(), "ZQV", 3), 0) << mv;
        int32_t version = (int32_t)((uint32_t)b[3] | (uint32_t)b[4] << 8 | (uint32_t)b[5] << 16 | (uint32_t)b[6] << 24);
        EXPECT_EQ(version, kMovieVersion) << mv;
        // played as the story scene plays it: from the data folder, loading the tracks' models
        char saved[sizeof ZQ.DataFolder];
        std::memcpy(saved, ZQ.DataFolder, sizeof saved);
        std::snprintf(ZQ.DataFolder, sizeof ZQ.DataFolder, "%s", std::filesystem::absolute("Data").string().c_str());
        ASSERT_EQ(MovieLoad(&MovieData, (kVant + mv).c_str()), 1) << mv;
        EXPECT_EQ(Movie_TrackCount(&MovieData), 3) << mv;
        MOVIE_TRACK* actor = Movie_TrackGet(&MovieData, 1);
        ASSERT_NE(actor, nullptr);
        EXPECT_NE(Model3_Get(actor->model), nullptr) << mv;
        EXPECT_EQ(MovieData.messageCount, 3) << mv;
        Movie_Reset(&MovieData);
        std::memcpy(ZQ.DataFolder, saved, sizeof saved);
    }
}

// Every stage of the table loads from the bundled set without a load error in the log; stage 0 is the
// two-map set, and a "MOVE" from stage 0 arrives just beside the breeding room's arrival box.
TEST(GameData, EveryStageLoadsWithoutALoadError) {
    shotfix::PoolsClear();
    char saved[sizeof ZQ.DataFolder];
    std::memcpy(saved, ZQ.DataFolder, sizeof saved);
    std::snprintf(ZQ.DataFolder, sizeof ZQ.DataFolder, "%s", std::filesystem::absolute("Data").string().c_str());
    World.chapter = 7;
    const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10};
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        World.stageKind = kind;
        World.previousStageKind = kind == 1 ? 0 : -1;
        std::snprintf(World.arrivalPlace, sizeof World.arrivalPlace, "%s", "入口");
        World.arrivalOffsetX = 0;
        World.arrivalOffsetZ = 1;
        int before = LogWin_LineCount();
        STAGE_SCENE* st = Scene_StageCreate();
        Scene_StageLoad(st);
        for (int id = 0; id < Model3_Count(); ++id)
            if (Model3_Get(id)) Model3_LoadWait(id);
        for (int i = before; i < LogWin_LineCount(); ++i) {
            std::string line = LogWin_LineGet(i);
            EXPECT_EQ(line.find("Load"), std::string::npos) << line;
            EXPECT_EQ(line.find("開くことができません"), std::string::npos) << line;
        }
        EXPECT_EQ(World.sceneState, 9);
        if (kind == 0) {
            MAPDATA* set = MapData_Get(World.mapSetId);
            ASSERT_NE(set, nullptr);
            EXPECT_EQ(set->entries.size(), 2u);
            for (const MAPDATA_ENTRY& e : set->entries) EXPECT_NE(Map3_Get(e.map), nullptr);
        } else if (kind != 2 && kind != 10) {
            EXPECT_NE(Map3_Get(World.stageMapId), nullptr);
        }
        if (kind == 3) {
            EXPECT_EQ(World.characters.size(), 3u + 2u + 1u);   // table soldiers, ENEMY places, player
        }
        if (kind == 1) {
            Chara::Base* player = World_CharaGet(World.playerIndex);
            ASSERT_TRUE(player && player->object);
            EXPECT_FLOAT_EQ(player->object->position.x, 0);
            EXPECT_FLOAT_EQ(player->object->position.z, 120 + 5 * 1.1f);
        }
        Scene_StageDelete(st);
        World.sceneState = 0;
    }
    World.previousStageKind = -1;
    World.arrivalPlace[0] = 0;
    shotfix::PoolsClear();
    std::memcpy(ZQ.DataFolder, saved, sizeof saved);
}

// A character whose model file is damaged: the load fails, the loader step frees the released record,
// and the character forgets it and is skipped rather than reading freed memory.
TEST(GameData, ACharacterWhoseModelFailsToLoadForgetsTheFreedRecord) {
    shotfix::PoolsClear();
    char saved[sizeof ZQ.DataFolder];
    std::memcpy(saved, ZQ.DataFolder, sizeof saved);
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("vant_bad_model_" + std::to_string(::getpid()));
    std::filesystem::path dir = root / "Vantelmoride" / "Character" / "兵士";
    std::filesystem::create_directories(dir);
    {
        std::ofstream f(dir / "Soldier.ZQP", std::ios::binary);
        f << std::string("ZQP\xa0\xd2\x1e\x00\x05\x00", 9);   // the current version, then cut short
    }
    std::snprintf(ZQ.DataFolder, sizeof ZQ.DataFolder, "%s", root.string().c_str());
    int index = World_CharaAdd(3, 0);
    Chara::Base* c = World_CharaGet(index);
    ASSERT_TRUE(c && c->object);
    int id = c->object->model;
    EXPECT_FALSE(Model3_LoadWait(id));

    for (int i = 0; i < 3 && Model3_Get(id); ++i) Model3_LoaderPump();
    EXPECT_EQ(Model3_Get(id), nullptr);
    World_CharaUpdate(c);
    EXPECT_EQ(c->model, nullptr);
    // A foe that can never act is counted as down, so it does not keep the stage from being cleared.
    EXPECT_EQ(c->hp, c->team == 1 ? c->maxHp : 0);
    shotfix::PoolsClear();
    std::memcpy(ZQ.DataFolder, saved, sizeof saved);
    std::filesystem::remove_all(root);
}
