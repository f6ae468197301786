// The game's sample data set, written with the library's own writers: the Vantelmoride tree (characters,
// weapons, effects, sounds, images, stage maps and map sets, story texts, movies, the debug keys' files)
// and the studio's shapes and map-editor player under System. Byte-identical on every run.
//   zq_gamedata <data folder>            writes the whole set
//   zq_gamedata --broken <data folder>   writes damaged copies of some files over a written set
// Leans on the model builder (gamedata_model.h), the Map3, MapData and ZQV writers, the WAVE writer and
// stb_image_write.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"
#include "lib/scene/movie.h"
#include "platform/audio/audio.h"
#include "platform/gfxx/image_file.h"
#include "platform/text/text.h"
#include "tools/gamedata_model.h"

// The library's hooks: the generator runs no loop.
const char* AppTitle = "zq_gamedata";
void Library::App_Frame() {}
void Library::App_SceneDraw() {}
void Library::App_OverlayDraw() {}
int App_WndMsg(WinHandle, unsigned, WinParam, WinLong) { return 0; }

using namespace gamedata;

namespace {

// ---- files and folders ----
bool g_ok = true;

// Reports a failed write and goes on, so one bad file does not stop the rest of the set. The
// failure stays latched in g_ok: a later success cannot clear it, and GameDataWrite returns it at
// the end.
void Check(bool ok, const std::string& what) {
    if (!ok) std::fprintf(stderr, "zq_gamedata: cannot write \"%s\"\n", what.c_str());
    g_ok = g_ok && ok;
}

// Creates the folder and its missing parents, and hands the path back so calls can be nested
// inside a file name. For "a/b" it makes "a" at the slash and "a/b" at the end of the string. The
// result of mkdir is ignored because the folder often exists already; a real failure shows up when
// a file is then written into it.
std::string Dir(const std::string& path) {
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
        // An absolute path starts with a slash while part is still empty, and the empty check
        // skips the mkdir there.
        if ((i == path.size() || path[i] == '/') && !part.empty()) mkdir(part.c_str(), 0755);
        if (i < path.size()) part += path[i];
    }
    return path;
}

// Replaces the file's contents. Size 0 is valid and leaves an empty file, which the damaged set
// uses for its empty sound.
bool BytesWrite(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // The close comes first in the expression, so the file is closed even after a short write. Its
    // result counts too, because buffered bytes may not reach the disk until then.
    return std::fclose(f) == 0 && ok;
}

// Returns the whole file, or an empty vector if it cannot be opened. A missing file and an empty
// one look the same to the caller, so callers test the size before they use the bytes.
std::vector<uint8_t> BytesRead(const std::string& path) {
    std::vector<uint8_t> b;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return b;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    return b;
}

// Text files of the game are Shift-JIS (CP932).
bool SjisWrite(const std::string& path, const std::string& utf8) {
    // Kana and kanji take three bytes in UTF-8 and two in CP932, so twice the input is ample. The
    // buffer starts zeroed, which leaves a terminator behind the converted text for the strlen
    // below.
    std::vector<char> out(utf8.size() * 2 + 16);
    if (!Text_Utf8ToCp932(utf8.c_str(), (int)utf8.size(), out.data(), (int)out.size())) return false;
    return BytesWrite(path, out.data(), std::strlen(out.data()));
}

// Fills a fixed-size text field: longer text is cut to size - 1 bytes and a terminator is added.
// The size must be the field's real size. The cut counts bytes, so it can fall inside a multi-byte
// character.
void Copy(char* field, size_t size, const char* text) { std::snprintf(field, size, "%s", text); }

// ---- sounds ----
struct Noise {
    uint32_t s = 12345;
    // Steps a 32-bit linear congruential generator that wraps on overflow. The top 23 bits divided
    // by 2^22 give 0 to just under 2, so the result lies in -1 to just under 1. The sequence
    // depends on s alone, which keeps the sounds identical from run to run.
    float Next() {
        s = s * 1664525u + 1013904223u;
        return (float)(s >> 9) / (float)(1u << 22) - 1.0f;
    }
};

bool SoundWrite(const std::string& path, int kind) {
    const int rate = 22050;
    const float seconds[7] = {0.5f, 0.25f, 0.2f, 0.25f, 0.15f, 0.08f, 0.3f};
    int n = (int)(seconds[kind] * (float)rate);
    std::vector<uint8_t> bytes((size_t)n * 2);
    Noise noise;
    noise.s = 777u + (uint32_t)kind * 31u;
    // Counts cycles, not radians. Adding frequency / rate for each sample keeps the wave
    // continuous when the pitch changes; computing sin(frequency * t) afresh would jump at a note
    // change and click.
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        // t is the time in seconds and k the fraction of the sound played so far, from 0 to just
        // under 1. The fades use k when they should stretch with the length and t when they should
        // decay at a fixed speed.
        float t = (float)i / (float)rate, k = (float)i / (float)n, v = 0;
        switch (kind) {
        case 0: {   // start: a rising arpeggio
            const float notes[4] = {523.25f, 659.25f, 783.99f, 1046.5f};
            // Each note holds for a quarter of the sound: k = 0.6 gives index 2, the third note.
            // The min keeps the index inside the table.
            phase += notes[std::min(3, (int)(k * 4))] / (float)rate;
            v = 0.5f * std::sin(phase * 6.2831853f) * (1 - k * 0.5f);
            break;
        }
        case 1:   // damage: a thump and a crackle
            phase += (180 - 120 * k) / (float)rate;
            v = (0.6f * std::sin(phase * 6.2831853f) + 0.3f * noise.Next()) * (1 - k);
            break;
        case 2: case 3: case 4: {   // gunshots: noise with a fast decay, each a different pitch of thump
            float f = kind == 2 ? 120.0f : kind == 3 ? 80.0f : 200.0f;
            phase += f / (float)rate;
            float e = std::exp(-t * (kind == 4 ? 30.0f : 18.0f));
            v = (0.7f * noise.Next() + 0.4f * std::sin(phase * 6.2831853f)) * e;
            break;
        }
        case 5:   // out of ammo: a dry click
            v = (i < 200 ? 0.6f * noise.Next() : 0) + 0.3f * std::sin(t * 3000 * 6.2831853f) * std::exp(-t * 80);
            break;
        default:   // pick-up: two chimes
            phase += (k < 0.4f ? 880.0f : 1318.5f) / (float)rate;
            // The fade falls from 1 to 0.4 over 0.4 of the length and then starts again, so the
            // change to the higher pitch at k = 0.4 sounds like a new strike.
            v = 0.45f * std::sin(phase * 6.2831853f) * (1 - std::fmod(k, 0.4f) * 1.5f);
            break;
        }
        // The clamp is needed because some mixes exceed full scale: a gunshot can peak near 0.7 +
        // 0.4 = 1.1 at its start. The factor 30000 stays below the 16-bit limit of 32767.
        int s = (int)std::lround(std::max(-1.0f, std::min(1.0f, v)) * 30000.0f);
        // Samples are stored low byte first, as 16-bit WAVE data requires, whatever the byte order
        // of the machine.
        bytes[(size_t)i * 2] = (uint8_t)(s & 0xFF);
        bytes[(size_t)i * 2 + 1] = (uint8_t)((s >> 8) & 0xFF);
    }
    return Audio_WaveFileWrite(path.c_str(), 1, rate, 16, bytes.data(), (int)bytes.size());
}

// ---- images ----
struct Image {
    // A new image is zero-filled, which means transparent black. The spark and the crosshair are
    // saved with their alpha, and the crosshair relies on this for the pixels it does not draw.
    int w, h;
    std::vector<uint8_t> px;   // R, G, B, A
    Image(int width, int height) : w(width), h(height), px((size_t)width * height * 4, 0) {}
    // Pixels outside the image are dropped, so shapes may run over the edge. Colours are not
    // clamped but narrowed to a byte, where 256 would become 0, so callers keep their values
    // within 0 to 255.
    void Set(int x, int y, int r, int g, int b, int a = 255) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &px[((size_t)y * w + (size_t)x) * 4];
        p[0] = (uint8_t)r, p[1] = (uint8_t)g, p[2] = (uint8_t)b, p[3] = (uint8_t)a;
    }
    // The right and bottom edges are exclusive: x0 = 34 and x1 = 40 fills six columns. An empty or
    // reversed range draws nothing, and the pixels come out opaque.
    void Rect(int x0, int y0, int x1, int y1, int r, int g, int b) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Set(x, y, r, g, b);
    }
    bool Png(const std::string& path) const { return stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4) != 0; }
    // The pixels are held red first, while the BMP writer is given blue first, so red and blue
    // trade places in a copy. Without the swap the orange pet icon would come out blue.
    bool Bmp(const std::string& path) const {
        std::vector<uint8_t> bgra(px.size());
        for (size_t i = 0; i < px.size(); i += 4)
            bgra[i] = px[i + 2], bgra[i + 1] = px[i + 1], bgra[i + 2] = px[i], bgra[i + 3] = px[i + 3];
        return Gfxx_BmpSave(path.c_str(), bgra.data(), w, h);
    }
    // Photoshop's own format, as the 2D map editor's chip images come: 8-bit RGBA channels stored raw.
    bool Psd(const std::string& path) const {
        std::vector<uint8_t> b;
        // Appends the low bytes of v with the highest first, because the format is big-endian
        // throughout. be(1, 2) appends 0, 1.
        auto be = [&](uint32_t v, int bytes) {
            for (int i = bytes - 1; i >= 0; --i) b.push_back((uint8_t)(v >> (8 * i)));
        };
        b.insert(b.end(), {'8', 'B', 'P', 'S'});
        be(1, 2);
        b.insert(b.end(), 6, 0);   // reserved
        // The order is fixed by the format: the channel count, then height before width, then the
        // depth and the colour mode. The count of four must match the number of planes written
        // below.
        be(4, 2), be((uint32_t)h, 4), be((uint32_t)w, 4), be(8, 2), be(3, 2);
        be(0, 4), be(0, 4), be(0, 4), be(0, 2);   // no colour table, resources or layers; raw image data
        // The format stores whole planes, not interleaved pixels: the red values of the picture
        // first, then green, blue and alpha. With the 40 bytes before it, a 32 x 32 chip comes to
        // 40 + 4096 = 4136 bytes.
        for (int c = 0; c < 4; ++c)
            for (size_t i = 0; i < (size_t)w * h; ++i) b.push_back(px[i * 4 + (size_t)c]);
        return BytesWrite(path, b.data(), b.size());
    }
    // JPEG has no alpha channel, so the fourth byte of each pixel is left out before encoding.
    bool Jpg(const std::string& path) const {
        std::vector<uint8_t> rgb((size_t)w * h * 3);
        for (size_t i = 0, j = 0; i < px.size(); i += 4, j += 3) rgb[j] = px[i], rgb[j + 1] = px[i + 1], rgb[j + 2] = px[i + 2];
        return stbi_write_jpg(path.c_str(), w, h, 3, rgb.data(), 90) != 0;
    }
};

// 5 x 7 capitals for the title.
void Letter(Image& img, char c, int x0, int y0, int size) {
    // Each row is a five-bit mask with 16 as the leftmost column: 17 is 10001 in binary and lights
    // the two outer columns. Only the letters of the title are here, and a character missing from
    // the table draws nothing.
    static const struct { char c; uint8_t rows[7]; } kFont[] = {
        {'V', {17, 17, 17, 17, 17, 10, 4}}, {'A', {14, 17, 17, 31, 17, 17, 17}}, {'N', {17, 25, 21, 19, 17, 17, 17}},
        {'T', {31, 4, 4, 4, 4, 4, 4}},      {'E', {31, 16, 16, 30, 16, 16, 31}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
        {'M', {17, 27, 21, 21, 17, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
        {'I', {14, 4, 4, 4, 4, 4, 14}},      {'D', {30, 17, 17, 17, 17, 17, 30}},
    };
    for (const auto& g : kFont) {
        if (g.c != c) continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g.rows[row] & (16 >> col)) {
                    // The dark shadow sits 3 pixels right and down, and the bright cell goes over
                    // it. Cells are drawn left to right and top to bottom, so a shadow that spills
                    // into a neighbouring cell is covered when that cell is lit.
                    img.Rect(x0 + col * size + 3, y0 + row * size + 3, x0 + (col + 1) * size + 3, y0 + (row + 1) * size + 3, 40, 20, 10);
                    img.Rect(x0 + col * size, y0 + row * size, x0 + (col + 1) * size, y0 + (row + 1) * size, 250, 220, 120);
                }
    }
}

bool ImagesWrite(const std::string& vant) {
    bool ok = true;
    // the title picture: dusk over a plain, a tower and the name
    Image title(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            float k = (float)y / 480.0f;
            if (y < 330) title.Set(x, y, (int)(40 + 200 * k), (int)(30 + 90 * k), (int)(90 + 40 * k));
            else title.Set(x, y, 30 + (x * 7 + y * 3) % 11, (int)(70 + 40 * (k - 0.7f)), 40);
        }
    for (int y = 0; y < 330; ++y) {   // the tower
        // The integer division adds a pixel to each side for every 40 rows of height: half is 18
        // at the foot and 23 at the top, so the tower widens upwards.
        int half = 18 + (330 - y) / 40;
        if (y > 120) title.Rect(470 - half, y, 470 + half, y + 1, 35, 25, 45);
    }
    for (int y = 250; y < 330; ++y) title.Rect(100, y, 100 + (y - 250), y + 1, 45, 55, 35);
    const char* name = "VANTELMORIDE";
    // Glyphs are 5 * 7 = 35 pixels wide and start 48 apart. The twelfth begins at 38 + 11 * 48 =
    // 566 and ends at 601, which fits the 640-pixel picture with its shadow.
    for (int i = 0; name[i]; ++i) Letter(title, name[i], 38 + i * 48, 150, 7);
    ok = ok && title.Jpg(vant + "/title.jpg");

    // the pet's icon for the HUD
    Image pet(96, 96);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            int dx = x - 48, dy = y - 52;
            if (dx * dx + dy * dy < 34 * 34) pet.Set(x, y, 230, 150, 60);
            else pet.Set(x, y, 20, 30, 60);
        }
    // Two triangular ears over the head disc: row y is (y - 6) / 2 pixels wide, from 0 at the tip
    // to 11 at the base. The left one grows rightwards from x = 18 and the right one leftwards
    // from x = 78.
    for (int s = 0; s < 2; ++s)
        for (int y = 6; y < 30; ++y)
            for (int x = 0; x < (y - 6) / 2; ++x) pet.Set(s ? 78 - x : 18 + x, y, 230, 150, 60);
    pet.Rect(34, 44, 40, 54, 20, 20, 20);
    pet.Rect(56, 44, 62, 54, 20, 20, 20);
    pet.Rect(44, 62, 52, 66, 120, 40, 40);
    ok = ok && pet.Bmp(vant + "/tomu.BMP");

    // the spark: a soft orange burst
    Image spark(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The centre of a 64-pixel image lies between pixels 31 and 32, so measuring from 31.5
            // makes the burst symmetric.
            float dx = (float)x - 31.5f, dy = (float)y - 31.5f, d = std::sqrt(dx * dx + dy * dy) / 32.0f;
            // Multiplying the angle by 8 makes the cosine peak eight times around the circle,
            // which gives eight rays. The value runs from 0 between rays to 1 along one.
            float ray = 0.5f + 0.5f * std::cos(std::atan2(dy, dx) * 8);
            // The alpha falls at rate 0.8 along a ray and 1.4 between rays. Between rays it
            // reaches zero at about 0.71 of the radius, near 23 pixels, while along a ray some is
            // left at the image's edge.
            float a = std::max(0.0f, 1 - d * (1.4f - 0.6f * ray));
            spark.Set(x, y, 255, (int)(120 + 135 * a), (int)(40 + 200 * a * a), (int)(255 * a));
        }
    ok = ok && spark.Png(vant + "/爆発.png");

    // the crosshair: a ring and four ticks, transparent elsewhere
    Image cross(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float dx = (float)x - 31.5f, dy = (float)y - 31.5f, d = std::sqrt(dx * dx + dy * dy);
            bool ring = d > 12 && d < 14.5f;
            // Offsets from the centre end in .5, so a limit of 1 accepts -0.5 and 0.5 and makes
            // each tick two pixels wide. The ticks start at 16, clear of the ring that ends at
            // 14.5.
            bool tick = (std::fabs(dx) < 1 && std::fabs(dy) > 16 && std::fabs(dy) < 28) ||
                        (std::fabs(dy) < 1 && std::fabs(dx) > 16 && std::fabs(dx) < 28);
            if (ring || tick || d < 2) cross.Set(x, y, 120, 255, 120, 230);
        }
    ok = ok && cross.Png(vant + "/照準.png");
    return ok;
}

// The studio's particle prototype spark (the game's own, at the data folder's top) and the 2D map
// editor's chips (grass, river) and its cursor sprite (a cat in three poses stacked 64 pixels apart).
bool StudioImagesWrite(const std::string& data) {
    // Copies the spark that ImagesWrite has saved, so ImagesWrite must run first. If the file is
    // missing, ok turns false and the chips and the cursor are not written either.
    std::vector<uint8_t> spark = BytesRead(data + "/Vantelmoride/爆発.png");
    bool ok = !spark.empty() && BytesWrite(data + "/爆発.png", spark.data(), spark.size());
    std::string map2 = Dir(data + "/MAP2_2Dマップ");
    Image grass(32, 32), river(32, 32), cat(64, 192);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // A small repeating grain from 0 to 4, computed from the position instead of a random
            // source, so the chips come out the same on each run.
            int n = (x * 7 + y * 13) % 5;
            grass.Set(x, y, 60 + n * 6, 150 + n * 8, 50);
            river.Set(x, y, 40, 90 + (y % 8 < 2 ? 40 : 0), 200 + n * 5);
        }
    for (int pose = 0; pose < 3; ++pose) {
        // Rows count downwards, so a lift of -3 raises the body and head and +3 lowers them. The
        // legs leave lift out and stay at the same height in their 64-pixel cell while they move
        // together by two pixels per pose.
        int top = pose * 64, lift = pose == 0 ? 0 : pose == 1 ? -3 : 3;
        cat.Rect(18, top + 26 + lift, 46, top + 50 + lift, 230, 160, 70);       // body
        cat.Rect(22, top + 12 + lift, 42, top + 30 + lift, 240, 170, 80);       // head
        cat.Rect(22, top + 6 + lift, 27, top + 12 + lift, 240, 170, 80);        // ears
        cat.Rect(37, top + 6 + lift, 42, top + 12 + lift, 240, 170, 80);
        cat.Rect(26, top + 18 + lift, 29, top + 21 + lift, 20, 20, 20);         // eyes
        cat.Rect(35, top + 18 + lift, 38, top + 21 + lift, 20, 20, 20);
        cat.Rect(20 + pose * 2, top + 50, 25 + pose * 2, top + 58, 230, 160, 70);   // legs
        cat.Rect(39 - pose * 2, top + 50, 44 - pose * 2, top + 58, 230, 160, 70);
    }
    ok = ok && grass.Psd(map2 + "/草.psd") && river.Psd(map2 + "/川.psd") && cat.Psd(map2 + "/cat.psd");
    return ok;
}

// ---- story texts ----
const char* const kStories[][2] = {
    {"opening.txt",
     "ここは研究所の育成室。\n小さな猫のとむは、今日も\n白い部屋で目を覚ました。\n*\n"
     "扉の向こうから、足音が聞こえる。\n兵士たちが何かを探している。\n*\n"
     "とむは決めた。\nこの研究所から、外へ出よう。\n*\n"},
    {"story1.txt",
     "通路は長く、冷たい。\n監視の目をくぐりぬけて、\nとむは出口ゲートをめざす。\n*\n"
     "「あの猫を逃がすな！」\n兵士の声が響いた。\n*\n"},
    {"story1_end.txt",
     "ゲートの向こうには、\n見たことのない空が広がっていた。\n*\n"
     "とむは振り返らずに走った。\n*\n"},
    {"story2.txt",
     "それから数年。\n研究所の跡地を調べる少女がいた。\n*\n"
     "彼女の名はミレル。\n失われた猫の行方を追っている。\n*\n"
     "廃工場には、まだ何かが動いている。\n*\n"},
    {"story2_mirel.txt",
     "「じい、準備はいい？」\n「いつでも参りますぞ、お嬢様。」\n*\n"
     "執事ロボのじいは、\nゆっくりと空に浮かび上がった。\n*\n"},
    {"ending.txt",
     "草原の向こうに、小さな家があった。\n*\n"
     "窓辺で眠る一匹の猫。\nミレルはそっと微笑んだ。\n*\n"
     "Vantelmoride\n\nおわり\n*\n"},
};

// ---- maps ----
const char* const kObjectFolder = "Vantelmoride\\Map\\Object";

// Turns strings into the fixed-size rows of a map entry. Each row starts zeroed, so the bytes
// after the text are the same on each run; a string too long for the row is cut.
std::vector<MAP3_ROW> Rows(const std::vector<std::string>& texts) {
    std::vector<MAP3_ROW> rows;
    for (const std::string& t : texts) {
        MAP3_ROW row{};
        Copy(row.text, sizeof row.text, t.c_str());
        rows.push_back(row);
    }
    return rows;
}

// Collects one map in memory and writes it on Save. Bases are the models, places put a base in the
// world, and events are named boxes with text rows. Each adder copies the vector's new size into
// the matching count field, so entries should be added through these methods to keep the two in
// step.
struct MapBuild {
    MAP3_DATA map;
    MapBuild(float half) {
        Map3_Reset(&map);
        // The smallest corner comes first, then the largest: a half of 150 gives a box from (-150,
        // 0, -150) to (150, 100, 150).
        const float b[6] = {-half, 0, -half, half, 100, half};
        std::memcpy(map.bounds, b, sizeof b);
    }
    // Returns the index of the new base, which Place takes as its first argument. Bases are only
    // appended, so an index stays valid for as long as the map is being built.
    int Base(const char* file, int collision, float size) {
        MAP3_BASE b;
        Map3_BaseInit(&b);
        Copy(b.folder, sizeof b.folder, kObjectFolder);
        Copy(b.file, sizeof b.file, file);
        b.collisionKind = collision;
        b.size = {size, size, size};
        map.bases.push_back(b);
        map.baseCount = (int)map.bases.size();
        return map.baseCount - 1;
    }
    // The index must come from Base on the same map. Rows are optional; the signs use them for a
    // "MSG" line followed by the text.
    void Place(int base, Vec3 at, float yaw, float scale, std::vector<std::string> rows = {}) {
        MAP3_PLACE p;
        Map3_PlaceInit(&p);
        p.base = base;
        p.visible = 1;
        p.position = at;
        p.rotation = {yaw, 0, 0};
        p.scale = {scale, scale, scale};
        if (!rows.empty()) p.rows = Rows(rows);
        map.places.push_back(p);
        map.placeCount = (int)map.places.size();
    }
    void Event(const char* name, Vec3 at, Vec3 half, std::vector<std::string> rows) {
        MAP3_EVENT e;
        Map3_EventInit(&e);
        e.enabled = 1;
        e.position = at;
        e.size = half;
        Copy(e.name, sizeof e.name, name);
        e.rows = Rows(rows);
        map.events.push_back(e);
        map.eventCount = (int)map.events.size();
    }
    // The first file is the floor and the second the collision model. A null collision leaves the
    // first extra slot unused; otherwise its flag and its file name are set together.
    void Ground(const char* file, const char* collision) {
        Copy(map.mapModelFile, sizeof map.mapModelFile, file);
        if (collision) {
            map.extraFlags[0] = 1;
            Copy(map.extraFiles[0], kMap3TextMax, collision);
        }
    }
    // Reports a failure under the map's own path, so callers need only fold the result into their
    // ok. They call it as ok && m.Save(...), so after a failure the later maps are not attempted.
    bool Save(const std::string& path) {
        bool ok = Map3_Save(&map, path.c_str());
        Check(ok, path);
        return ok;
    }
};

struct Stage {
    const char* folder;   // under Vantelmoride/Map
    const char* file;
    float half;
    uint8_t ground[3];
    int groundPattern;
};

// Scenery models shared by every map, with their textures.
bool ObjectsWrite(const std::string& dir) {
    bool ok = true;
    const char* names[][2] = {{"tree", "木.ZQP"},     {"crate", "箱.ZQP"}, {"pillar", "柱.ZQP"},
                              {"rock", "岩.ZQP"},     {"wall", "壁.ZQP"},  {"gate", "門.ZQP"},
                              {"sign", "看板.ZQP"},   {"machine", "機械.ZQP"}, {"widegate", "大門.ZQP"}};
    // Once one write fails, the && skips the remaining models and textures.
    for (const auto& n : names) ok = ok && SceneryWrite(n[0], dir + "/" + n[1]);
    ok = ok && TextureWrite(dir + "/bark.png", 110, 75, 45, 5, 11);
    ok = ok && TextureWrite(dir + "/leaves.png", 60, 150, 60, 6, 12);
    ok = ok && TextureWrite(dir + "/wood.png", 170, 120, 70, 8, 13);
    ok = ok && TextureWrite(dir + "/stone.png", 150, 150, 140, 1, 14);
    ok = ok && TextureWrite(dir + "/brick.png", 170, 90, 70, 1, 15);
    ok = ok && TextureWrite(dir + "/metal.png", 140, 150, 165, 7, 16);
    // The marker entry of enemy placements: the game takes the soldier's place from it and shows the
    // entry's own model, so the marker holds the soldier's model.
    return ok;
}

// A map folder's floor (the background model the characters stand on) and what it shows (the
// collision model: ground, fence and sky), with their textures.
bool GroundWrite(const std::string& dir, float half, const uint8_t rgb[3], int pattern, uint32_t seed) {
    bool ok = SceneryWrite("ground", dir + "/地面.ZQP", half);
    ok = ok && StageModelWrite(dir + "/コリジョン.ZQP", half, 14);
    ok = ok && TextureWrite(dir + "/ground.png", rgb[0], rgb[1], rgb[2], pattern, seed);
    // The fence takes a seed 100 away from the ground's, so the two textures of a folder do not
    // share one, and neither do the stages, whose seeds run from 30 to 34.
    ok = ok && TextureWrite(dir + "/fence.png", 150, 110, 80, 8, seed + 100);
    Image sky(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float k = (float)y / 31.0f;
            sky.Set(x, y, (int)(40 + 80 * k), (int)(70 + 80 * k), (int)(140 + 50 * k));
        }
    return ok && sky.Png(dir + "/sky.png");
}

// A map set of maps side by side at the origin, all in the development folder.
bool MapSetWrite(const std::string& path, const std::vector<const char*>& files) {
    // Only names are stored and the maps are not opened, so a set can name a map that does not
    // exist. The damaged set relies on this.
    MAPDATA set;
    MapData_Reset(&set);
    for (const char* f : files) {
        MAPDATA_ENTRY e;
        MapData_EntryInit(&e);
        Copy(e.folder, sizeof e.folder, "Vantelmoride\\Map\\000_開発用");
        Copy(e.file, sizeof e.file, f);
        e.scale = {1, 1, 1};
        set.entries.push_back(e);
    }
    bool ok = MapData_Save(&set, path.c_str());
    Check(ok, path);
    return ok;
}

// Needs the soldier's model on disk, so the characters must be written first. The stage-0 folder
// gets a plaza and an exit map joined by a map set, and the five other stages get one map each. A
// failed step turns ok false and skips the later writes.
bool MapsWrite(const std::string& vant, const std::string& data) {
    const std::string mapRoot = vant + "/Map";
    const std::string obj = Dir(mapRoot + "/Object");
    bool ok = ObjectsWrite(obj);
    // The ENEMY marker file: a soldier model, so an editor opening the entry shows what stands there.
    std::vector<uint8_t> soldier = BytesRead(vant + "/Character/兵士/Soldier.ZQP");
    // The marker is a plain copy of the model file under a name without an extension, the same
    // name the stages pass to Base.
    ok = ok && !soldier.empty() && BytesWrite(obj + "/ENEMY", soldier.data(), soldier.size());

    // Stage 0: a map set of the plaza and the exit whose "MOVE" boxes lead on.
    const std::string dev = Dir(mapRoot + "/000_開発用");
    const uint8_t grass[3] = {90, 150, 70};
    ok = ok && GroundWrite(dev, 150, grass, 0, 21);
    {
        MapBuild m(150);
        m.Ground("地面.ZQP", "コリジョン.ZQP");
        int tree = m.Base("木.ZQP", 2, 1.5f), rock = m.Base("岩.ZQP", 2, 5), crate = m.Base("箱.ZQP", 1, 4);
        int pillar = m.Base("柱.ZQP", 2, 3), sign = m.Base("看板.ZQP", 1, 4);
        const float trees[][2] = {{-70, 40}, {-95, -10}, {-60, -60}, {75, 50}, {100, 0}, {65, -55}, {-30, 95}, {35, 100},
                                  {-120, 80}, {120, -90}, {-120, -100}, {125, 95}};
        // Turn and size come from the tree's own coordinates, for variety without a random source.
        // The first tree, at (-70, 40), is turned by -210 and scaled by 1 + fmod(40, 3) * 0.15 =
        // 1.15.
        for (const auto& t : trees) m.Place(tree, {t[0], 0, t[1]}, t[0] * 3, 1.0f + std::fmod(std::fabs(t[1]), 3.0f) * 0.15f);
        m.Place(rock, {-45, 0, 20}, 30, 1);
        m.Place(rock, {50, 0, -20}, 200, 0.8f);
        m.Place(crate, {25, 0, 30}, 15, 1);
        m.Place(crate, {33, 0, 36}, 40, 0.7f);
        m.Place(crate, {-50, 0, 25}, 0, 1);
        m.Place(pillar, {-22, 0, -85}, 0, 1);
        m.Place(pillar, {22, 0, -85}, 0, 1);
        m.Place(sign, {-30, 0, 30}, 0, 1, {"MSG", "ここは開発用の広場です。", "前の門から研究所へ行けます。"});
        m.Place(sign, {80, 0, -30}, 0, 1, {"MSG", "右の門は廃工場へ、左の門は草原へ。"});
        ok = ok && m.Save(dev + "/広場.Map3");
    }
    {
        // This map calls no Ground: the set puts it at the origin together with the plaza, which
        // brings the floor.
        MapBuild m(150);
        // The way on is the wide gate just ahead of where the player starts (the camera looks along -z).
        int gate = m.Base("門.ZQP", 0, 0), wide = m.Base("大門.ZQP", 0, 0), wall = m.Base("壁.ZQP", 1, 20);
        m.Place(wide, {0, 0, -52}, 0, 1);
        m.Place(wall, {-90, 0, -54}, 0, 1);
        m.Place(wall, {90, 0, -54}, 0, 1);
        m.Place(gate, {120, 0, 20}, 90, 1);
        m.Place(gate, {-120, 0, 20}, 90, 1);
        // A "MOVE" box has three rows: the keyword, the destination and the name of the box to
        // arrive at. Here they match the map 育成室.Map3 and its "ARRIVE" box called 入口, so renaming
        // either means changing the boxes that point to it.
        m.Event("研究所へ", {0, 0, -46}, {60, 10, 4}, {"MOVE", "育成室", "入口"});
        m.Event("廃工場へ", {114, 0, 20}, {5, 10, 14}, {"MOVE", "廃工場", "入口"});
        m.Event("草原へ", {-114, 0, 20}, {5, 10, 14}, {"MOVE", "草原", "入口"});
        m.Event("到着", {0, 0, 60}, {10, 10, 5}, {"ARRIVE"});
        ok = ok && m.Save(dev + "/出口.Map3");
    }
    ok = ok && MapSetWrite(dev + "/2021_1014.MapData", {"広場.Map3", "出口.Map3"});
    ok = ok && MapSetWrite(data + "/2021_1011.MapData", {"広場.Map3", "出口.Map3"});   // the debug key M loads it from the data folder

    // The single-map stages.
    struct Single {
        const char* folder;
        const char* file;
        uint8_t rgb[3];
        int pattern;
    };
    const Single singles[] = {
        {"001_研究所/001_育成室", "育成室.Map3", {200, 205, 210}, 1},
        {"001_研究所/003_通路", "通路.Map3", {150, 155, 165}, 7},
        {"001_研究所/004_出口ゲート", "出口ゲート.Map3", {140, 140, 130}, 1},
        {"003_廃工場", "廃工場.Map3", {120, 105, 90}, 7},
        {"004_草原", "草原.Map3", {100, 170, 80}, 0},
    };
    // The index also picks the case in the switch below, so the order of the singles table and the
    // order of the cases must change together. A stage added at the end would get the grassland's
    // layout.
    for (size_t i = 0; i < sizeof singles / sizeof singles[0]; ++i) {
        const Single& s = singles[i];
        const std::string dir = Dir(mapRoot + "/" + s.folder);
        ok = ok && GroundWrite(dir, 150, s.rgb, s.pattern, 30 + (uint32_t)i);
        MapBuild m(150);
        m.Ground("地面.ZQP", "コリジョン.ZQP");
        int crate = m.Base("箱.ZQP", 1, 4), machine = m.Base("機械.ZQP", 1, 6), pillar = m.Base("柱.ZQP", 2, 3);
        int tree = m.Base("木.ZQP", 2, 1.5f), rock = m.Base("岩.ZQP", 2, 5), sign = m.Base("看板.ZQP", 1, 4);
        int gate = m.Base("門.ZQP", 0, 0), enemy = m.Base("ENEMY", 0, 0);
        // The stages share one plan: a gate at each end, the arrival box at z = 120 just inside
        // one, and the box leading on at z = -134 just before the other.
        m.Place(gate, {0, 0, -140}, 0, 1);
        m.Place(gate, {0, 0, 140}, 0, 1);
        switch (i) {
        case 0:   // the breeding room: machines along the walls
            for (int k = 0; k < 4; ++k) m.Place(machine, {-110.0f + 73.0f * (float)k, 0, 100}, 180, 1);
            m.Place(crate, {60, 0, -40}, 10, 1);
            m.Place(sign, {-20, 0, -100}, 0, 1, {"MSG", "育成室", "ここで とむ は育てられた。"});
            m.Place(machine, {30, 0, -100}, 0, 1, {"MSG", "モニターが光っている。", "「被験体 とむ 状態良好」", "……逃げるなら今だ。"});
            m.Event("入口", {0, 0, 120}, {20, 10, 5}, {"ARRIVE"});
            m.Event("通路へ", {0, 0, -134}, {20, 10, 5}, {"MOVE", "通路", "入口"});
            m.Event("監視室へ", {140, 0, 0}, {5, 10, 15}, {"MOVE", "監視室", "入口"});
            break;
        case 1:   // the corridor: pillars in two rows, enemies
            for (int k = 0; k < 6; ++k) {
                // Six steps of 40 from -100 end at z = 100, with the rows at x = -40 and 40
                // leaving an aisle down the middle.
                m.Place(pillar, {-40, 0, -100.0f + 40.0f * (float)k}, 0, 1);
                m.Place(pillar, {40, 0, -100.0f + 40.0f * (float)k}, 0, 1);
            }
            m.Place(enemy, {10, 0, 40}, 0, 1);
            m.Place(enemy, {-15, 0, 80}, 0, 1);
            m.Place(sign, {20, 0, -110}, 0, 1, {"MSG", "この先 出口ゲート", "関係者以外立入禁止"});
            m.Event("入口", {0, 0, 120}, {20, 10, 5}, {"ARRIVE"});
            m.Event("出口ゲートへ", {0, 0, -134}, {20, 10, 5}, {"MOVE", "出口ゲート", "入口"});
            m.Event("育成室へ", {-140, 0, 0}, {5, 10, 15}, {"MOVE", "育成室", "入口"});
            break;
        case 2:   // the exit gate: crates as cover, enemies
            // Crates stand from x = -80 to 80, with z switching between 0 and 20 so that they form
            // a zigzag.
            for (int k = 0; k < 5; ++k) m.Place(crate, {-80.0f + 40.0f * (float)k, 0, 20.0f * (float)(k % 2)}, 12.0f * (float)k, 1);
            m.Place(enemy, {-30, 0, 60}, 0, 1);
            m.Place(enemy, {30, 0, 60}, 0, 1);
            m.Event("入口", {0, 0, 120}, {20, 10, 5}, {"ARRIVE"});
            m.Event("廃工場へ", {0, 0, -134}, {20, 10, 5}, {"MOVE", "廃工場", "入口"});
            break;
        case 3:   // the ruined factory
            for (int k = 0; k < 6; ++k) m.Place(machine, {-100.0f + 40.0f * (float)k, 0, (k % 2) ? 60.0f : -60.0f}, 90.0f * (float)k, 1.2f);
            for (int k = 0; k < 4; ++k) m.Place(crate, {-60.0f + 40.0f * (float)k, 0, 0}, 20.0f * (float)k, 1);
            m.Place(sign, {0, 0, -110}, 0, 1, {"MSG", "廃工場", "まだ機械が動いている……"});
            m.Event("入口", {0, 0, 120}, {20, 10, 5}, {"ARRIVE"});
            m.Event("草原へ", {0, 0, -134}, {20, 10, 5}, {"MOVE", "草原", "入口"});
            break;
        default:   // the grassland
            for (int k = 0; k < 14; ++k) {
                // The angle grows by 0.45 * 2.3 = 1.035 radians per tree, about 59 degrees, so
                // fourteen trees go round a little more than twice. The radius cycles through 60,
                // 67, 74, 81 and 88, which sets the second round apart from the first.
                float a = (float)k * 0.45f, r = 60.0f + 7.0f * (float)(k % 5);
                m.Place(tree, {std::cos(a * 2.3f) * r, 0, std::sin(a * 2.3f) * r}, (float)k * 25, 1.0f + 0.1f * (float)(k % 3));
            }
            m.Place(rock, {-20, 0, 30}, 45, 1.2f);
            m.Place(rock, {35, 0, -25}, 100, 0.9f);
            m.Place(sign, {10, 0, -100}, 0, 1, {"MSG", "この先 飼い主の家"});
            m.Event("入口", {0, 0, 120}, {20, 10, 5}, {"ARRIVE"});
            m.Event("家へ", {0, 0, -134}, {20, 10, 5}, {"MOVE", "飼い主の家", "入口"});
            break;
        }
        ok = ok && m.Save(dir + "/" + s.file);
    }
    // Nothing is written here yet, but GameDataWrite later saves the plane movie into this folder
    // without creating it. The call stands outside the ok chain, so the folder is made even after
    // a failure.
    Dir(mapRoot + "/100_自宅");
    return ok;
}

// ---- movies ----
// A track of two shown keys at the given frames (scale 1, white); the caller fills in the rest.
MOVIE_TRACK* TrackAdd(MOVIE_DATA* movie, const char* name, int type, int first, int second) {
    MOVIE_TRACK* t = Movie_TrackGet(movie, Movie_TrackAdd(movie));
    Copy(t->name, sizeof t->name, name);
    t->type = type;
    t->keyCount = 2;
    for (int k = 0; k < 2; ++k) {
        MOVIE_KEY& key = t->keys[k];
        // Clearing the key first gives the fields a caller leaves alone a known value of zero,
        // such as the rotation of the camera's keys.
        key = MOVIE_KEY{};
        key.frame = k ? second : first;
        key.used = 1;
        for (float& v : key.scale) v = 1;
        for (float& c : key.colour) c = 255;
    }
    return t;
}

bool MovieWrite(const std::string& path, bool plane) {
    MOVIE_DATA* movie = new MOVIE_DATA();
    Movie_New(movie);
    movie->frameCount = plane ? 180 : 240;
    movie->endFrame = movie->frameCount;
    // Frames count from 0, so the last one is 239 of 240, or 179 of 180 for the plane. The camera
    // and the actor have their second key there.
    const int last = movie->frameCount - 1;
    // the camera sweeping past
    MOVIE_TRACK* cam = TrackAdd(movie, "カメラ", MOVIE_TRACK_CAMERA, 0, last);
    const float eye[2][3] = {{-40, 25, -60}, {40, 18, -50}};
    // Both keys aim at the same point, (0, 8, 0), so the camera moves from one eye position to the
    // other while its target stays still.
    for (int k = 0; k < 2; ++k)
        for (int a = 0; a < 3; ++a) cam->keys[k].position[a] = eye[k][a], cam->keys[k].target[a] = a == 1 ? 8.0f : 0.0f;
    // the actor: the soldier walking past (or the butler robot rising, for the plane's departure)
    MOVIE_TRACK* actor = TrackAdd(movie, plane ? "じい" : "兵士", MOVIE_TRACK_MODEL3, 0, last);
    Copy(actor->folder, sizeof actor->folder, plane ? "Vantelmoride\\Character\\執事ロボ_じい" : "Vantelmoride\\Character\\兵士");
    Copy(actor->file, sizeof actor->file, plane ? "執事ロボ_じい.ZQP" : "Soldier.ZQP");
    for (int k = 0; k < 2; ++k) {
        MOVIE_KEY& key = actor->keys[k];
        key.number = 1;
        // The soldier crosses from x = -30 to 30 at ground level, while the robot stays at x = 0
        // and rises from 0 to 40.
        key.position[0] = plane ? 0.0f : (k ? 30.0f : -30.0f);
        key.position[1] = plane ? (k ? 40.0f : 0.0f) : 0.0f;
        key.rotation[0] = plane ? 180.0f : 90.0f;
    }
    // the words
    MOVIE_TRACK* words = TrackAdd(movie, "メッセージ", MOVIE_TRACK_MESSAGE, 0, movie->frameCount / 2);
    // The count includes slot 0, which is not filled here. The texts sit in slots 1 and 2,
    // matching the numbers 1 and 2 that the two message keys receive below.
    movie->messageCount = 3;
    Copy(movie->messages[1], 256, plane ? "じい「発進いたしますぞ！」" : "「侵入者だ！ 探せ！」");
    Copy(movie->messages[2], 256, plane ? "機体はゆっくりと空へ昇っていく。" : "兵士たちが研究所を走る。");
    for (int k = 0; k < 2; ++k) words->keys[k].number = k + 1;
    bool ok = Movie_Save(movie, path.c_str());
    Check(ok, path);
    delete movie;
    return ok;
}

// ---- the whole set ----
const char* const kCharaFolders[11][2] = {
    {"とむ", "tomu.ZQP"},           {"ヒロイン", "Heroine.ZQP"},   {"執事ロボ_じい", "執事ロボ_じい.ZQP"},
    {"兵士", "Soldier.ZQP"},        {"マンティス", "Mantis.ZQP"},   {"リザードマン", "Lizard.ZQP"},
    {"ミノタウロス", "Minotaur.ZQP"}, {"ゴルダン", "Boss.ZQP"},       {"飼い主_現在", "kainusi.ZQP"},
    {"飼い主_過去", "kainusi_kako.ZQP"}, {"追跡者", "tuiseki.ZQP"},
};
// The last three share a file name but not a folder. The row number is also passed to WeaponWrite,
// so reordering the rows changes which model lands in which folder.
const char* const kWeaponFolders[4][2] = {
    {"ピストル", "ピストル.ZQP"}, {"マシンガン", "Machinegun.ZQP"}, {"マシンガン_2", "Machinegun.ZQP"}, {"マシンガン_3", "Machinegun.ZQP"}};
// The order matches the kinds in SoundWrite: an entry's index picks its length and waveform.
const char* const kSounds[7] = {"Start.wav", "Damage.wav", "Gunshot.wav", "Gunshot2.wav", "Gunshot3.wav", "OutOfAmmo.wav", "ItemPickUp.wav"};

// The order of the steps matters: the maps read the soldier's model, the second movie goes into a
// folder that MapsWrite creates, and the studio images copy the spark from ImagesWrite. A failed
// step is reported and the next one still runs.
bool GameDataWrite(const std::string& data) {
    const std::string vant = Dir(data + "/Vantelmoride");
    for (int t = 0; t < 11; ++t) {
        std::string dir = Dir(vant + "/Character/" + kCharaFolders[t][0]);
        Check(CharacterWrite(t, dir, kCharaFolders[t][1]), dir);
    }
    for (int t = 0; t < 4; ++t) {
        std::string dir = Dir(vant + "/Weapon/" + kWeaponFolders[t][0]);
        Check(WeaponWrite(t, dir + "/" + kWeaponFolders[t][1]), dir);
    }
    Check(EffectModelWrite(3, Dir(vant + "/Effect/炎_3D") + "/Fire.ZQP"), "Fire.ZQP");
    Check(EffectModelWrite(6, Dir(vant + "/Effect/真空刃") + "/VacuumBlade.ZQP"), "VacuumBlade.ZQP");
    std::string se = Dir(vant + "/SE");
    for (int i = 0; i < 7; ++i) Check(SoundWrite(se + "/" + kSounds[i], i), kSounds[i]);
    Dir(vant + "/BGM");
    Check(ImagesWrite(vant), "images");
    std::string story = Dir(vant + "/Story");
    for (const auto& s : kStories) Check(SjisWrite(story + "/" + s[0], s[1]), s[0]);
    Check(MapsWrite(vant, data), "maps");
    Check(MovieWrite(Dir(vant + "/Movie") + "/兵士.ZQV", false), "兵士.ZQV");
    Check(MovieWrite(vant + "/Map/100_自宅/飛行機発進.ZQV", true), "飛行機発進.ZQV");

    // The studio: the shape buttons' models and the map editors' player.
    std::string shapes = Dir(data + "/System/プリミティブ");
    const char* names[6] = {"３角形", "４角形", "立方体", "球", "円柱", "円錐"};
    for (const char* n : names) Check(ShapeWrite(n, shapes + "/" + n + ".ZQP"), n);
    Check(StudioImagesWrite(data), "studio images");
    std::string player = Dir(data + "/System/Player");
    // Character number 1 is the one written to the heroine's folder above; here it is saved again
    // under the editor player's file name.
    Check(CharacterWrite(1, player, "Player.ZQP"), "Player.ZQP");
    return g_ok;
}

// ---- the damaged set ----
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
    // Reads four bytes, lowest first, independent of the machine's byte order. Each byte is
    // widened to unsigned before the shift, so a high top byte does not overflow a signed int. The
    // caller must make sure that at + 3 lies inside the vector.
    return (int32_t)((uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24);
}
void I32Put(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + (size_t)i] = (uint8_t)(((uint32_t)v >> (8 * i)) & 0xFF);
}

// Offsets inside a current-version ZQP: the skin records follow the four arrays, the polygons the skin.
size_t ZqpSkinOffset(const std::vector<uint8_t>& b) {
    // Four counts sit at bytes 7 to 22, and the arrays they describe start at 23 with strides of
    // 12, 12, 16 and 8 bytes. With 100 in each count, the skin starts at 23 + 4800 = 4823.
    size_t v = (size_t)I32At(b, 7), n = (size_t)I32At(b, 11), c = (size_t)I32At(b, 15), u = (size_t)I32At(b, 19);
    return 23 + v * 12 + n * 12 + c * 16 + u * 8;
}
size_t ZqpFirstGroupOffset(const std::vector<uint8_t>& b) {
    size_t v = (size_t)I32At(b, 7);
    // Skips 7 skin bytes per vertex and four more bytes. The byte found there counts the 16-byte
    // records that come before the first group. Continuing with 100 vertices and a count of 2:
    // 4823 + 700 + 4 = 5527, and 5527 + 1 + 32 = 5560.
    size_t poly = ZqpSkinOffset(b) + v * 7 + 4;
    return poly + 1 + (size_t)b[poly] * 16;
}

// Works on a set that GameDataWrite has completed and changes it in place. The steps are chained
// through ok, so a missing or too short source file stops the writes after it.
bool BrokenWrite(const std::string& data) {
    const std::string vant = data + "/Vantelmoride";
    const std::string dev = vant + "/Map/000_開発用";
    bool ok = true;
    // a truncated model: the plaza's rock
    std::vector<uint8_t> rock = BytesRead(vant + "/Map/Object/岩.ZQP");
    // The size test makes sure that the cut removes something. It also means a second run over the
    // same folder fails here, because the rock is then exactly 200 bytes long; write the whole set
    // again first.
    ok = ok && rock.size() > 200 && BytesWrite(vant + "/Map/Object/岩.ZQP", rock.data(), 200);
    // characters whose polygons name a group, or whose vertices name a bone, the model does not have
    std::vector<uint8_t> heroine = BytesRead(vant + "/Character/ヒロイン/Heroine.ZQP");
    ok = ok && heroine.size() > 400;
    // Patches only a file that was read and is long enough; on an empty vector the offset lookup
    // would read out of bounds. The file keeps its length, and just the group number changes.
    if (ok) I32Put(heroine, ZqpFirstGroupOffset(heroine), 40);
    ok = ok && BytesWrite(vant + "/Character/ヒロイン/Heroine.ZQP", heroine.data(), heroine.size());
    std::vector<uint8_t> soldier = BytesRead(vant + "/Character/兵士/Soldier.ZQP");
    ok = ok && soldier.size() > 400;
    // Overwrites the first byte of the first skin record. The ENEMY marker keeps the intact model,
    // because it was copied when the set was written.
    if (ok) soldier[ZqpSkinOffset(soldier)] = 200;
    ok = ok && BytesWrite(vant + "/Character/兵士/Soldier.ZQP", soldier.data(), soldier.size());
    // a map of a version from the future
    std::vector<uint8_t> future = BytesRead(dev + "/広場.Map3");
    ok = ok && future.size() > 7;
    // The version number occupies bytes 3 to 6, which the size test above guarantees. The result
    // is saved under a new name, so the plaza map itself stays intact.
    if (ok) I32Put(future, 3, 2030000);
    ok = ok && BytesWrite(dev + "/未来.Map3", future.data(), future.size());
    // the exit with a "MOVE" box of two strings and one to a place that does not exist
    {
        // Replaces the good exit map. The two boxes take the places and sizes of the ones they
        // stand in for, so they are reached in the same spots.
        MapBuild m(150);
        int wide = m.Base("大門.ZQP", 0, 0);
        m.Place(wide, {0, 0, -52}, 0, 1);
        m.Event("二つだけ", {0, 0, -46}, {60, 10, 4}, {"MOVE", "育成室"});
        m.Event("行き先不明", {114, 0, 20}, {5, 10, 14}, {"MOVE", "どこにもない", "入口"});
        ok = ok && m.Save(dev + "/出口.Map3");
    }
    // the stage-0 set naming the future map and a map that is not there
    ok = ok && MapSetWrite(dev + "/2021_1014.MapData", {"広場.Map3", "未来.Map3", "消えた.Map3", "出口.Map3"});
    // an empty sound, a truncated image, a story without page ends
    ok = ok && BytesWrite(vant + "/SE/Damage.wav", "", 0);
    std::vector<uint8_t> cross = BytesRead(vant + "/照準.png");
    ok = ok && cross.size() > 60 && BytesWrite(vant + "/照準.png", cross.data(), 60);
    // The regular stories close each page with a line holding only "*"; this text has no such
    // line.
    ok = ok && SjisWrite(vant + "/Story/opening.txt", "ページの区切りがない物語。\n二行目。\n三行目。\n");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // The flag is recognised only as the first of two arguments. In both accepted forms the data
    // folder is the last argument, which is why it is read from argv[argc - 1].
    bool broken = argc == 3 && std::strcmp(argv[1], "--broken") == 0;
    if (argc != 2 && !broken) {
        std::fprintf(stderr, "usage: zq_gamedata [--broken] <data folder>\n");
        return 2;
    }
    std::string data = argv[argc - 1];
    Dir(data);
    bool ok = broken ? BrokenWrite(data) : GameDataWrite(data);
    if (!ok) std::fprintf(stderr, "zq_gamedata: the data set in \"%s\" is incomplete\n", data.c_str());
    // The exit code is 0 for a complete set, 1 when something could not be written and 2 for wrong
    // usage, so a build script can tell them apart.
    return ok ? 0 : 1;
}
