// DirectX .x import and export of models. The import reads the whole file into a neutral mesh first
// (platform/gfxx/xfile.h), so a damaged file is refused before the record is touched; the export
// builds the mesh in memory and saves it through a temporary file. Leans on the model table (model3),
// the model textures (model_texture), the vertex merge (skinning) and binary_io's atomic save.
#include "lib/model/x_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/core/binary_io.h"
#include "lib/core/library.h"
#include "lib/model/model3.h"
#include "lib/model/model_texture.h"
#include "lib/model/skinning.h"
#include "platform/gfxx/xfile.h"
#include "platform/text/text.h"

// ---- internal helpers ----
namespace {
// Keys given to motion 0 of each bone after an import.
constexpr int kImportKeyCount = 16;

// A field too short for the text keeps it cut at a character boundary.
void Copy(char* field, size_t size, const char* text) { Text_CopyUtf8(field, (int)size, text); }

// Up to the last separator of either kind; "" for a bare name.
std::string FolderOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* back = std::strrchr(path, '\\');
    const char* last = slash > back ? slash : back;
    // The separator itself is left out: "a/b.x" gives "a". A file directly under "/" gives "" just
    // as a bare name does.
    return last ? std::string(path, (size_t)(last - path)) : std::string();
}

std::string WithoutExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    size_t sep = name.find_last_of("/\\");
    // A dot before the last separator belongs to a folder: "a.b/c" stays whole, while "a/c.bmp"
    // becomes "a/c".
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return name;
    return name.substr(0, dot);
}

std::string Utf8(const std::string& cp932) {
    // One CP932 byte can need three in UTF-8 (half-width katakana do), and one more byte holds the
    // terminator.
    std::vector<char> out(cp932.size() * 3 + 1);
    Text_Cp932ToUtf8(cp932.data(), (int)cp932.size(), out.data(), (int)out.size());
    return out.data();
}

// A material colour of 0..1 as a byte value; a file's out-of-range value (1e30, infinity) is limited before
// it becomes an integer, and NaN counts as 0.
float ColourByte(float unit) {
    // Adding 0.5 makes the later cut to an integer round to nearest: 0.5 gives 127.5 + 0.5 = 128.
    float v = unit * 255.0f + 0.5f;
    // Written as a negated >= so that NaN, for which each comparison is false, takes this branch
    // along with negative values.
    if (!(v >= 1.0f)) return 0.0f;
    if (v >= 255.0f) return 255.0f;
    return (float)(int)v;
}
}  // namespace

// ---- public functions ----
int Model3_ImportX(int id, const char* path) {
    Model3* m = Model3_Get(id);
    if (!m) return -1;
    if (!path) return kXImportLoadFailed;
    // Loading and mesh building work on these locals, and the model is first written after both
    // succeeded, so a refused file leaves it as it was.
    XFileScene scene;
    XFileMeshData mesh;
    std::string error;
    if (!XFile_Load(path, &scene, &error)) {   // the reason names the file
        ZQ.LogPrint("X: %s", error.c_str());
        return kXImportLoadFailed;
    }
    if (!XFile_MeshBuild(scene, &mesh, &error)) {
        ZQ.LogPrint("X: \"%s\": %s", path, error.c_str());
        return kXImportLoadFailed;
    }

    Copy(m->path, sizeof m->path, path);
    // Material i becomes group i. Materials past the group limit get no group, and their faces are
    // moved to group 0 further down.
    int materials = std::min((int)mesh.materials.size(), kModel3MaxGroups);
    if ((int)m->groups.size() < materials) {
        size_t old = m->groups.size();
        m->groups.resize((size_t)materials);
        // Only groups added by the resize get defaults; those already there keep the fields that
        // the loop below does not set.
        for (size_t g = old; g < m->groups.size(); ++g) Model3_GroupDefault(&m->groups[g]);
    }
    m->groupCount = materials;
    std::string folder = FolderOf(path);
    for (int i = 0; i < materials; ++i) {
        MODEL3_GROUP& g = m->groups[(size_t)i];
        g.texture = 0;
        g.uvMapping = 10;
        if ((size_t)i >= mesh.materials.size()) continue;
        const XFileMaterial& mat = mesh.materials[(size_t)i];
        g.colour = {ColourByte(mat.diffuse[0]), ColourByte(mat.diffuse[1]), ColourByte(mat.diffuse[2]),
                    ColourByte(mat.diffuse[3])};
        // Without a texture name, or with the texture table full, the group keeps the texture 0
        // set above and also its old name.
        if (mat.texture.empty() || m->textureCount >= kModel3MaxTextures || m->textureCount < 0) continue;
        std::string name = Utf8(mat.texture);
        // Textures are appended after those the model already holds, so existing slots keep their
        // numbers.
        int slot = m->textureCount;
        if ((int)m->textures.size() <= slot) m->textures.resize((size_t)slot + 1, MODEL3_TEXTURE());
        MODEL3_TEXTURE& t = m->textures[(size_t)slot];
        t = MODEL3_TEXTURE();
        t.used = 1;
        Copy(t.folder, sizeof t.folder, folder.c_str());
        Copy(t.file, sizeof t.file, name.c_str());
        std::snprintf(t.path, sizeof t.path, "%s\\%s", t.folder, t.file);
        m->textureCount = (int16_t)(slot + 1);
        Model3Render_Resize(Model3Render_Get(id));
        // The stored path is joined with a backslash but the name to load with "/". An empty
        // folder adds no separator, which would otherwise point at the root.
        std::string file = folder.empty() ? name : folder + "/" + name;
        Model3_TextureLoad(id, slot, file.c_str());
        Copy(g.name, sizeof g.name, WithoutExtension(name).c_str());
        g.texture = slot;
    }

    // Triangles grouped by material, keeping the file's order within a material.
    size_t triangles = mesh.attributes.size();
    std::vector<size_t> order(triangles);
    for (size_t t = 0; t < triangles; ++t) order[t] = t;
    // Sorts triangle numbers, not the triangles: materials 1, 0, 1, 0 give the order 1, 3, 0, 2.
    // Stability keeps the file's order within a material.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return mesh.attributes[a] < mesh.attributes[b]; });

    // Vertices past this limit are cut; a triangle corner that named one is pointed at vertex 0
    // below.
    int vertices = std::min<int>((int)mesh.vertices.size(), std::min(65535, VertexMax));
    m->polygonCount = 0;
    m->normalCount = 0;
    Model3_VertexArraysReserve(m, vertices);
    // Position, colour and uv of a vertex share one index here; the merge at the end separates the
    // three lists.
    m->vertexCount = m->colourCount = m->uvCount = vertices;
    for (int v = 0; v < vertices; ++v) {
        const XFileMeshVertex& x = mesh.vertices[(size_t)v];
        m->positions[(size_t)v] = {x.position[0], x.position[1], x.position[2]};
        m->normals[(size_t)v] = {x.normal[0], x.normal[1], x.normal[2]};
        uint8_t alpha = (uint8_t)(x.diffuse >> 24);
        // A vertex colour with alpha 0 counts as absent and becomes white. Otherwise the alpha is
        // dropped: 0x80FF4000 gives 255, 64, 0 with alpha 255.
        if (alpha)
            m->colours[(size_t)v] = {(float)((x.diffuse >> 16) & 255), (float)((x.diffuse >> 8) & 255),
                                     (float)(x.diffuse & 255), 255.0f};
        else
            m->colours[(size_t)v] = {255.0f, 255.0f, 255.0f, 255.0f};
        m->uvs[(size_t)v] = {x.uv[0], x.uv[1]};
    }

    int faces = (int)triangles;
    // The cut comes after the sort, so the faces lost are those with the highest material numbers.
    if (faces > PolygonMax) {
        ZQ.LogPrint("%s : ポリゴン数 %d ( 最大%dを超えています )", path, faces, PolygonMax);
        faces = PolygonMax;
    }
    Model3_PolygonReserve(m, faces);
    bool groupCut = false;
    for (int f = 0; f < faces; ++f) {
        // From here `f` is the place in the model and `t` the triangle in the file; attributes and
        // indices must be read with `t`. Triangle 5 uses indices 15..17.
        size_t t = order[(size_t)f];
        MODEL3_POLYGON& p = m->polygons[(size_t)f];
        p = MODEL3_POLYGON();
        p.cornerCount = 3;
        uint32_t attribute = mesh.attributes[t];
        if (attribute >= (uint32_t)materials) {
            attribute = 0;
            groupCut = true;
        }
        p.group = (int)attribute;
        for (int c = 0; c < 3; ++c) {
            int index = mesh.indices[t * 3 + (size_t)c];
            if (index >= vertices) index = 0;   // only past a cut vertex list
            // The normal list stays empty (the normals live with the vertices), so a corner's normal index
            // names the spare entry rather than a list it does not have.
            p.corners[c] = {index, 0, index, index, 0};
        }
    }
    m->polygonCount = faces;
    if (groupCut) ZQ.LogPrint("X: \"%s\": faces of materials past %d were put into group 0", path, kModel3MaxGroups);

    m->colour = {255, 255, 255, 255};
    for (MODEL3_BONE& b : m->bones) {
        Model3_BoneMotionReserve(&b, 1);
        Model3_KeyCountSet(&b.keysPerMotion[0], kImportKeyCount);
    }
    // Must come last, as it reads the finished arrays, counts and corners. It stores equal
    // positions, colours and uvs once, repoints the corners and recomputes the normals.
    Model3_VertexMerge(m);
    return 1;
}

int Model3_ExportX(int id, const char* path) {
    // Returns 1 when written, 0 when saving failed, and -1 when the export was refused before
    // anything was written.
    Model3* m = Model3_Get(id);
    if (!m || !path) return -1;
    int polygons = std::clamp(m->polygonCount, 0, (int)m->polygons.size());
    long triangles = 0;
    // A polygon of n corners gives n - 2 triangles: 4 give 2, 3 give 1, and fewer give none.
    for (int p = 0; p < polygons; ++p) triangles += std::max(0, std::min<int>(m->polygons[(size_t)p].cornerCount, 4) - 2);
    // Vertices are not shared between triangles, so each costs three. Tested before the mesh is
    // built because its indices are stored in 16 bits.
    if (triangles * 3 > kXFileMeshMaxVertices) {
        ZQ.LogPrint("X: cannot write \"%s\": %ld triangles need more than %d vertices", path, triangles,
                    kXFileMeshMaxVertices);
        return -1;
    }
    XFileMeshData mesh;
    mesh.vertices.reserve((size_t)triangles * 3);
    int vc = std::min<int>(m->vertexCount, (int)m->positions.size());
    for (int p = 0; p < polygons; ++p) {
        const MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        int corners = std::min<int>(poly.cornerCount, 4);
        for (int c = 0; c + 2 < corners; ++c) {
            // Splits the polygon as a fan around corner 0: a quad gives 0, 1, 2 and 0, 2, 3, which
            // keeps the winding.
            const int pick[3] = {0, c + 1, c + 2};
            for (int k : pick) {
                const MODEL3_CORNER& corner = poly.corners[k];
                // A missing position refuses the whole export, whereas a normal or uv index out of
                // range just leaves the zeros from v{}.
                if (corner.vertex < 0 || corner.vertex >= vc) {
                    ZQ.LogPrint("X: cannot write \"%s\": polygon %d names vertex %d", path, p, corner.vertex);
                    return -1;
                }
                XFileMeshVertex v{};
                const Vec3& pos = m->positions[(size_t)corner.vertex];
                v.position[0] = pos.x, v.position[1] = pos.y, v.position[2] = pos.z;
                if (corner.normal >= 0 && (size_t)corner.normal < m->normals.size()) {
                    const Vec3& n = m->normals[(size_t)corner.normal];
                    v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
                }
                if (corner.uv >= 0 && (size_t)corner.uv < m->uvs.size())
                    v.uv[0] = m->uvs[(size_t)corner.uv].u, v.uv[1] = m->uvs[(size_t)corner.uv].v;
                // The index is taken before the push, when the list's size is the place the new
                // vertex will get.
                mesh.indices.push_back((uint16_t)mesh.vertices.size());
                mesh.vertices.push_back(v);
            }
            // All triangles use material 0, the single one written below, so the model's groups
            // are not carried into the file.
            mesh.attributes.push_back(0);
        }
    }
    XFileMaterial material{};
    for (float& d : material.diffuse) d = 1.0f;
    // The one material can name one texture, taken from slot 1; without a used slot 1 it stays
    // plain white.
    if (m->textureCount > 1 && m->textures.size() > 1 && m->textures[1].used == 1) {
        char cp932[512];
        // The name goes back to CP932, the encoding from which the import converts texture names.
        Text_Utf8ToCp932(m->textures[1].file, (int)std::strlen(m->textures[1].file), cp932, (int)sizeof cp932);
        material.texture = cp932;
    }
    mesh.materials.push_back(material);

    XFileScene scene;
    XFile_MeshToScene(mesh, &scene);
    std::vector<uint8_t> bytes;
    XFile_WriteBinary(scene, &bytes);
    if (!Bin_FileWriteAtomic(path, bytes.data(), bytes.size())) {
        ZQ.LogPrint("X: cannot write \"%s\"", path);
        return 0;
    }
    return 1;
}

// Compares with 1 because the -1 for a missing model would count as true if converted directly.
bool Model3_XRead(int id, const char* path, int) { return Model3_ImportX(id, path) == 1; }
