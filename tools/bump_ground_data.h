// The bump ground's files of the data folder, small versions made with the project's own writers: a
// colour image "BumpGround\BumpGround.jpg", a normal map "BumpGround\BumpGroundNormal.tga" (gentle ridges
// across x) and the mesh "BumpGround\BumpGround.x" (a square in the x/z plane, facing up, one material).
// Used by the data generator and by tests that need the ground.
#pragma once
#include <stb/stb_image_write.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gfxx/xfile.h"

inline bool BumpGroundDataWrite(const std::string& data, float halfSize = 40) {
    std::string dir = data + "/BumpGround";
    mkdir(dir.c_str(), 0755);
    const int n = 64;
    std::vector<uint8_t> colour((size_t)n * n * 3), normal((size_t)n * n * 3);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            uint8_t* c = &colour[((size_t)y * n + x) * 3];
            bool light = ((x / 8) + (y / 8)) % 2 == 0;
            c[0] = light ? 200 : 150, c[1] = light ? 180 : 130, c[2] = light ? 140 : 100;
            // Tangent-space normal (x, y, z) in 0..255: ridges along y.
            float s = 0.5f * std::sin((float)x / n * 6.2831853f * 4);
            float len = std::sqrt(s * s + 1);
            uint8_t* m = &normal[((size_t)y * n + x) * 3];
            m[0] = (uint8_t)((s / len * 0.5f + 0.5f) * 255);
            m[1] = 128;
            m[2] = (uint8_t)((1 / len * 0.5f + 0.5f) * 255);
        }
    }
    if (!stbi_write_jpg((dir + "/BumpGround.jpg").c_str(), n, n, 3, colour.data(), 90)) return false;
    if (!stbi_write_tga((dir + "/BumpGroundNormal.tga").c_str(), n, n, 3, normal.data())) return false;

    XFileScene scene;
    XFileMesh mesh{};
    mesh.name = "BumpGround";
    mesh.frame = -1;
    float h = halfSize;
    mesh.positions = {-h, 0, h, h, 0, h, h, 0, -h, -h, 0, -h};
    mesh.faceSizes = {4};
    mesh.faceIndices = {0, 1, 2, 3};
    mesh.normals = {0, 1, 0};
    mesh.normalIndices = {0, 0, 0, 0};
    mesh.uvs = {0, 0, 4, 0, 4, 4, 0, 4};
    XFileMaterial mat{};
    mat.name = "Ground";
    mat.diffuse[0] = mat.diffuse[1] = mat.diffuse[2] = mat.diffuse[3] = 1;
    mat.power = 10;
    mesh.materials = {mat};
    mesh.faceMaterials = {0};
    scene.meshes.push_back(mesh);
    std::vector<uint8_t> bytes;
    XFile_WriteBinary(scene, &bytes);
    FILE* f = std::fopen((dir + "/BumpGround.x").c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
