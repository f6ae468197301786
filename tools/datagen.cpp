// Writes the files of the data folder that the programs read, with the project's own writers:
//   zq_datagen <data folder>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfxx/image_file.h"
#include "tools/blob_shadow_data.h"
#include "tools/bump_ground_data.h"
#include "tools/hlsl_sources.h"

namespace {
bool FolderMake(const std::string& path) {
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!part.empty()) mkdir(part.c_str(), 0755);
        }
        if (i < path.size()) part += path[i];
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The null texture: a small white image, what a model group without a texture is drawn with.
bool NullTextureWrite(const std::string& data) {
    const int n = 8;
    std::vector<uint8_t> px((size_t)n * n * 4, 255);
    return Gfxx_BmpSave((data + "/System/tex_null.bmp").c_str(), px.data(), n, n);
}
bool TextWrite(const std::string& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    size_t n = std::strlen(text);
    bool ok = std::fwrite(text, 1, n, f) == n;
    return std::fclose(f) == 0 && ok;
}

// The effect files, each also as the ".fxo" the loaders fall back to (the bump ground has none).
bool EffectsWrite(const std::string& data) {
    std::string dir = data + "/System/HLSL";
    if (!FolderMake(dir)) return false;
    struct { const char* name; const char* text; bool fxo; } files[] = {
        {"HLSL_2D", kFxHlsl2D, true}, {"HLSL_3D", kFxHlsl3D, true}, {"Bone", kFxBone, true},
        {"BumpMap", kFxBumpMap, true}, {"BumpGround", kFxBumpGround, false},
    };
    for (const auto& f : files) {
        if (!TextWrite(dir + "/" + f.name + ".fx", f.text)) return false;
        if (f.fxo && !TextWrite(dir + "/" + f.name + ".fxo", f.text)) return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zq_datagen <data folder>\n");
        return 2;
    }
    std::string data = argv[1];
    if (!FolderMake(data + "/System")) {
        std::fprintf(stderr, "zq_datagen: cannot make \"%s/System\"\n", data.c_str());
        return 1;
    }
    if (!NullTextureWrite(data)) {
        std::fprintf(stderr, "zq_datagen: cannot write the null texture\n");
        return 1;
    }
    if (!BlobShadowWrite(data)) {
        std::fprintf(stderr, "zq_datagen: cannot write the blob shadow\n");
        return 1;
    }
    if (!EffectsWrite(data)) {
        std::fprintf(stderr, "zq_datagen: cannot write the effect files\n");
        return 1;
    }
    if (!BumpGroundDataWrite(data)) {
        std::fprintf(stderr, "zq_datagen: cannot write the bump ground\n");
        return 1;
    }
    return 0;
}
