// DirectX .x files: a reader of the text, binary and MSZIP-compressed ("tzip", "bzip") forms into a neutral
// scene (frames, meshes with normals, texture coordinates, vertex colours, materials and skin weights,
// animation sets), the mesh load that flattens a scene into one triangle mesh in the device kit's
// position-normal-diffuse-uv layout, and a writer of the binary form. Files are outside input: every
// count, index and length is checked against the data and a bad file gives false with a reason.
// Leans on zlib (inflate) and the path helpers of platform/text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- scene ----
struct XFileMaterial {
    std::string name;
    float diffuse[4];        // r, g, b, a in 0..1
    float power;
    float specular[3];
    float emissive[3];
    std::string texture;     // empty when the material names no texture file
};

struct XFileSkinWeights {
    std::string bone;                 // the frame the weights follow
    std::vector<uint32_t> vertices;   // indices into the mesh's positions
    std::vector<float> weights;
    float offset[16];                 // row by row
};

struct XFileMesh {
    std::string name;
    int frame;                        // the frame holding the mesh, -1 at the top level
    std::vector<float> positions;     // 3 per vertex
    std::vector<uint32_t> faceSizes;  // corners per face
    std::vector<uint32_t> faceIndices;// corners of all faces, in order
    std::vector<float> normals;       // 3 per normal; empty when the mesh has none
    std::vector<uint32_t> normalIndices;   // same layout as faceIndices (when normals is not empty)
    std::vector<float> uvs;           // 2 per vertex; empty when the mesh has none
    std::vector<float> colours;       // 4 per vertex (r, g, b, a); empty when the mesh has none
    std::vector<XFileMaterial> materials;
    std::vector<uint32_t> faceMaterials;   // one per face (empty when materials is)
    int maxWeightsPerVertex, maxWeightsPerFace, boneCount;   // the skin header (0 when absent)
    std::vector<XFileSkinWeights> skins;
};

struct XFileFrame {
    std::string name;
    int parent;                       // -1 for a top-level frame
    float matrix[16];                 // relative to the parent, row by row
};

struct XFileAnimationKey {
    int type;                         // 0 rotation (w, x, y, z), 1 scale, 2 position, 4 matrix
    std::vector<uint32_t> times;
    std::vector<float> values;        // valuesPerKey per key
    int valuesPerKey;
};

struct XFileAnimation {
    std::string frame;
    std::vector<XFileAnimationKey> keys;
};

struct XFileAnimationSet {
    std::string name;
    std::vector<XFileAnimation> animations;
};

struct XFileScene {
    std::vector<XFileFrame> frames;
    std::vector<XFileMesh> meshes;
    std::vector<XFileAnimationSet> animationSets;
    int ticksPerSecond = 0;           // 0 when the file does not say
};

// ---- one flattened mesh (the device kit's mesh load) ----
inline constexpr int kXFileMeshMaxVertices = 65535;   // 16-bit indices

struct XFileMeshVertex {
    float position[3];
    float normal[3];
    uint32_t diffuse;                 // ARGB; 0 when the file gives no vertex colours
    float uv[2];
};

struct XFileMeshData {
    std::vector<XFileMeshVertex> vertices;
    std::vector<uint16_t> indices;    // 3 per triangle
    std::vector<uint32_t> attributes; // material of each triangle
    std::vector<XFileMaterial> materials;
};

// ---- functions ----
// Parses a whole file image. False with a reason in `error` when the file is not a .x file or is damaged.
bool XFile_Parse(const uint8_t* data, size_t size, XFileScene* scene, std::string* error);
// Reads and parses a file (path through the path helpers). The reason names the file.
bool XFile_Load(const char* path, XFileScene* scene, std::string* error);
// Every mesh of the scene moved by its frames' matrices, faces fanned into triangles, vertices split
// where a position is used with different normals, materials of all meshes one after the other (a mesh
// without materials gets one white material). Triangles are in face order. False when the scene has no
// mesh or the result needs more than 65535 vertices.
bool XFile_MeshBuild(const XFileScene& scene, XFileMeshData* mesh, std::string* error);
// The binary form ("xof 0303bin 0032") of the top-level meshes of a scene (frames and animations are not
// written).
void XFile_WriteBinary(const XFileScene& scene, std::vector<uint8_t>* out);
// The mesh as one scene mesh: positions, per-corner normals, uvs and the materials.
void XFile_MeshToScene(const XFileMeshData& mesh, XFileScene* scene);
