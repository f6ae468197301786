// Metasequoia MQO import. The reader is line-oriented and reads only the keys it needs (Material: col
// and tex; Object: mirror, vertex, face); everything else is passed over. Every count and index taken
// from the file is checked before it is used, and every loop ends at the end of the file, so a cut or
// malformed document is refused rather than read past. The geometry is gathered beside the model and
// copied in only once the whole file has been read. Leans on model3.h, skinning.h, model_texture.h and
// platform/text (file open, CP932 names).
#include "lib/model/mqo_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "lib/model/model3.h"
#include "lib/model/model_texture.h"
#include "lib/model/skinning.h"
#include "platform/text/text.h"

namespace {
// A token is cut from one line held in a buffer of this size, so token buffers of the same size
// never cut a token short.
constexpr int kLineSize = 1024;
// A vertex chunk that declares more than this ends its object without an error, unlike the
// model-wide vertex limit, which refuses the document.
constexpr int kChunkVertexMax = 160000;

// One accepted face with 2 to 4 corners. Its vertex indices already count from the start of the
// whole model, not of its object, so they can be copied into the polygons unchanged.
struct MqoFace {
    int corners;
    int vertex[4];
    int group;
    MODEL3_UV uv[4];
};

// One slot of the declared material list. `present` stays false when the list closes before the
// declared count, and such a slot leaves the model's group of the same index untouched.
struct MqoMaterial {
    bool present = false;
    std::string name;
    MODEL3_RGBA colour{255, 255, 255, 255};
    std::string texture;   // file name, UTF-8; empty for none
};

// Its false becomes 0 in the importer's int result, so a refusal can be logged and returned in one
// statement. A line of 0 or less leaves the number out of the message.
bool Fail(const char* path, const char* reason, long line) {
    if (line > 0) ZQ.LogPrint("MQO: cannot read \"%s\": %s (line %ld)", path ? path : "", reason, line);
    else ZQ.LogPrint("MQO: cannot read \"%s\": %s", path ? path : "", reason);
    return false;
}

// Holds one line at a time. Pointers returned by MQO_Token point into `line` and go stale at the
// following Next, so a caller must finish with them before reading on.
struct Reader {
    FILE* f;
    char line[kLineSize];
    long number = 0;
    bool Next() {
        if (!std::fgets(line, kLineSize, f)) return false;
        ++number;
        size_t n = std::strlen(line);
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
        return true;
    }
};

const char* SkipBlank(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// A line whose last non-blank character is "{" opens a chunk.
bool OpensChunk(const char* line) {
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t')) --n;
    return n > 0 && line[n - 1] == '{';
}

// Up to `n` numbers after the first "(" of `text`; how many were read.
int NumbersInParens(const char* text, float* out, int n) {
    // Conversion stops at the first text that is not a number, the closing bracket included. "V(0
    // 1 2)" asked for 4 numbers therefore returns 3. Entries of `out` past the returned count keep
    // what the caller put there, which is how default values survive.
    const char* p = std::strchr(text, '(');
    if (!p) return 0;
    ++p;
    int got = 0;
    while (got < n) {
        char* end = nullptr;
        float v = std::strtof(p, &end);
        // strtof also accepts "nan" and "inf" and overflows to infinity, so a finite check is
        // needed besides the test that something was converted.
        if (end == p || !std::isfinite(v)) break;
        out[got++] = v;
        p = end;
    }
    return got;
}

// Falls back to the raw bytes when the conversion fails, so a name is never lost. A texture name
// of at most 255 bytes needs at most 765 bytes of UTF-8 plus the terminator, which fits the 768.
std::string Utf8(const char* cp932, size_t length) {
    std::string raw(cp932, length);
    char out[768];
    if (!Text_Cp932ToUtf8(raw.c_str(), (int)raw.size(), out, (int)sizeof out)) return raw;
    return out;
}
}  // namespace

// Cuts the next token from `text` into `out` and returns where to go on, or null once the line is
// used up. Null can come together with a good last token, so callers must look at `out` before
// testing the pointer. Quotes around a whole token are dropped, while a bracketed part is kept
// whole with its blanks: "3 V(0 1 2) M(0)" gives "3", "V(0 1 2)" and "M(0)".
const char* MQO_Token(const char* text, char* out, size_t outSize) {
    size_t n = 0;
    auto put = [&](char c) {
        // Characters that do not fit are dropped but the scan still runs to the token's end, so
        // the returned position is right even for a cut token. One byte stays free for the
        // terminator.
        if (n + 1 < outSize) out[n++] = c;
    };
    const char* p = SkipBlank(text);
    if (*p == '"') {
        ++p;
        while (*p && *p != '"' && *p != '\n' && *p != '\r') put(*p++);
        if (*p == '"') ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') {
            if (*p == '(') {
                while (*p && *p != ')' && *p != '\n' && *p != '\r') put(*p++);
                if (*p == ')') put(*p++);
                continue;
            }
            put(*p++);
        }
    }
    if (outSize) out[n < outSize ? n : outSize - 1] = 0;
    if (*p == 0 || *p == '\n' || *p == '\r') return nullptr;
    return p;
}

// Returns 1 on success and 0 on refusal. It works in two phases: the document is parsed into local
// lists, and only when no error was met are groups, textures, vertices and polygons written. The
// path is stored earlier, as soon as the file opens.
int Model3_ImportMQO(int id, const char* path) {
    Model3* m = Model3_Get(id);
    if (!m || !path) return 0;
    FILE* f = Text_FileOpen(path, "r");
    if (!f) return Fail(path, "the file cannot be opened", 0);
    std::snprintf(m->path, sizeof m->path, "%s", path);

    Reader rd{f, {}};
    std::vector<Vec3> vertices;
    std::vector<MqoFace> faces;
    std::vector<MqoMaterial> materials;
    std::vector<int> mirrored;
    int objects = 0;
    std::set<std::string> skipped;   // chunk names logged once each
    const char* error = nullptr;
    char token[kLineSize];
    MODEL3_UV lastUv[5][4] = {};   // the pairs last read per corner count, for faces without a UV key
    // Applies to the vertices of all objects together, and is also the upper bound for an index
    // named by a face.
    const int vertexLimit = std::min(VertexMax, PolygonMax * 4);

    // The first two lines are passed over unchecked. Their results need no test because at the end
    // of the file the third read fails too.
    rd.Next();
    rd.Next();
    bool more = rd.Next();
    if (more && !std::strncmp(rd.line, "eof", 3)) more = false;
    // The end of the file between chunks is accepted like an end mark; only inside a chunk is it
    // an error. Lines that match no key, such as the brace closing a material list, fall through
    // to the next read.
    while (more && !error && std::strncmp(rd.line, "Eof", 3)) {
        const char* next = MQO_Token(rd.line, token, sizeof token);
        if (!std::strcmp(token, "Material") && next) {
            MQO_Token(next, token, sizeof token);
            // Text that is not a number gives 0, an empty list, and an overflowing number gives
            // the largest long, which the range check refuses.
            long count = std::strtol(token, nullptr, 10);
            if (count < 0 || count > kModel3MaxGroups) {
                error = "the material count is out of range";
                break;
            }
            // A later Material chunk replaces the whole list of an earlier one.
            materials.assign((size_t)count, MqoMaterial());
            for (long j = 0; j < count; ++j) {
                if (!rd.Next()) {
                    error = "the file ends inside the material list";
                    break;
                }
                const char* q = MQO_Token(rd.line, token, sizeof token);
                if (!std::strcmp(token, "}")) break;
                MqoMaterial& mat = materials[(size_t)j];
                mat.present = true;
                mat.name = Utf8(token, std::strlen(token));
                // The pointer turns null with the last token already read, so testing it before
                // the next pass still lets that token be handled.
                while (q) {
                    q = MQO_Token(q, token, sizeof token);
                    if (!std::strncmp(token, "col", 3) && token[3] == '(') {
                        // Missing components stay at 1, so "col(1 0.5 0)" becomes 255, 127.5, 0
                        // and 255.
                        float c[4] = {1, 1, 1, 1};
                        NumbersInParens(token, c, 4);
                        for (float& v : c) v = std::clamp(v, 0.0f, 1.0f) * 255.0f;
                        mat.colour = {c[0], c[1], c[2], c[3]};
                    } else if (!std::strncmp(token, "tex", 3) && token[3] == '(') {
                        const char* open = std::strchr(token, '"');
                        const char* close = open ? std::strchr(open + 1, '"') : nullptr;
                        // This break leaves only the token loop; the error test after it ends the
                        // material list, and the one at the end of the outer loop ends the
                        // reading.
                        if (!open || !close || close - open - 1 > 255) {
                            error = "a material's texture name is malformed or longer than 255 characters";
                            break;
                        }
                        const char* name = open + 1;
                        for (const char* s = name; s < close; ++s)
                            if (*s == '\\' || *s == '/') name = s + 1;
                        mat.texture = Utf8(name, (size_t)(close - name));
                    }
                }
                if (error) break;
            }
        } else if (!std::strcmp(token, "Object")) {
            ++objects;
            if (objects > kModel3MaxGroups) {
                error = "more objects than a model has groups";
                break;
            }
            // Faces count vertices from 0 within their own object. If earlier objects brought 8
            // vertices, "V(0 1 2)" here means 8, 9 and 10 of the model.
            int base = (int)vertices.size();
            // Starts at 1 for the object's own open brace. Each nested chunk adds one and each "}"
            // line takes one off, so the object ends when its own brace closes.
            int depth = 1;
            while (depth > 0 && !error) {
                if (!rd.Next()) {
                    error = "the file ends inside an object";
                    break;
                }
                const char* q = MQO_Token(rd.line, token, sizeof token);
                if (!std::strcmp(token, "BVertex")) {
                    // Raw vertex data ends the object unread: say so, or the model is short without a word.
                    ZQ.LogPrint("MQO: \"%s\": a BVertex chunk is not read; its object ends there (line %ld)", path,
                                rd.number);
                    break;
                }
                if (!std::strcmp(token, "}")) {
                    --depth;
                } else if (OpensChunk(rd.line) && std::strcmp(token, "vertex") && std::strcmp(token, "face")) {
                    // A chunk this reader does not use (vertexattr of newer documents, with chunks of its
                    // own): passed over whole, so its closing braces do not end the object.
                    ++depth;
                    if (skipped.insert(token).second)
                        ZQ.LogPrint("MQO: \"%s\": the object chunk \"%s\" is not read (line %ld)", path, token,
                                    rd.number);
                } else if (!std::strcmp(token, "mirror")) {
                    mirrored.push_back(objects - 1);
                } else if (!std::strcmp(token, "vertex") && q) {
                    MQO_Token(q, token, sizeof token);
                    long n = std::strtol(token, nullptr, 10);
                    if (n < 0 || n > kChunkVertexMax) break;  // the object ends here
                    if ((long)vertices.size() + n > vertexLimit) {
                        error = "more vertices than a model can hold";
                        break;
                    }
                    // Counts the brace that opened this chunk; the general chunk branch excludes
                    // vertex and face so that it is counted once. The list's closing "}" is then
                    // met by the object loop.
                    ++depth;
                    // Takes exactly the declared number of lines. A list that closes too early
                    // fails on its "}" line, since that holds no three numbers.
                    for (long i = 0; i < n; ++i) {
                        if (!rd.Next()) {
                            error = "the file ends inside a vertex list";
                            break;
                        }
                        float xyz[3];
                        const char* s = rd.line;
                        int got = 0;
                        for (; got < 3; ++got) {
                            char* end = nullptr;
                            xyz[got] = std::strtof(s, &end);
                            if (end == s || !std::isfinite(xyz[got])) break;
                            s = end;
                        }
                        if (got < 3) {
                            error = "a vertex line does not hold three numbers";
                            break;
                        }
                        // Scales to a tenth and flips the z axis: "10 20 30" becomes (1, 2, -3).
                        vertices.push_back({xyz[0] * 0.1f, xyz[1] * 0.1f, xyz[2] * -0.1f});
                    }
                } else if (!std::strcmp(token, "face") && q) {
                    MQO_Token(q, token, sizeof token);
                    long n = std::strtol(token, nullptr, 10);
                    // Compares with the room still left after the faces of earlier objects, which
                    // avoids adding a huge count from the file to the current size.
                    if (n < 0 || n > (long)PolygonMax - (long)faces.size()) {
                        error = "more faces than a model can hold";
                        break;
                    }
                    ++depth;
                    for (long i = 0; i < n && !error; ++i) {
                        if (!rd.Next()) {
                            error = "the file ends inside a face list";
                            break;
                        }
                        const char* s = SkipBlank(rd.line);
                        // A line that does not start with 2, 3 or 4 is dropped, yet it still uses
                        // up one of the declared lines, so the loop stays in step with the file.
                        if (*s < '2' || *s > '4') continue;
                        MqoFace face{};
                        face.corners = *s - '0';
                        const char* r = MQO_Token(s, token, sizeof token);
                        if (!r) {
                            error = "a face line has no vertex list";
                            break;
                        }
                        r = MQO_Token(r, token, sizeof token);
                        float idx[4];
                        // The order is fixed: corner count, then V, then an optional M. The
                        // indices may be used only when exactly as many numbers were read as the
                        // face has corners.
                        if (token[0] != 'V' || NumbersInParens(token, idx, face.corners) != face.corners) {
                            error = "a face's vertex list does not match its corner count";
                            break;
                        }
                        for (int c = 0; c < face.corners; ++c) {
                            // Range first: a float past the integers cannot be converted.
                            bool whole = idx[c] >= 0.0f && idx[c] < (float)vertexLimit && idx[c] == std::floor(idx[c]);
                            long v = whole ? (long)idx[c] : -1;
                            // Only vertices read so far count, so an object's vertex chunk has to
                            // come before its face chunk.
                            if (v < 0 || base + v >= (long)vertices.size()) {
                                error = "a face names a vertex that its object does not have";
                                break;
                            }
                            face.vertex[c] = base + (int)v;
                        }
                        if (error) break;
                        face.group = 0;
                        if (r) {
                            MQO_Token(r, token, sizeof token);
                            // The length test makes sure there is text after "M(" before the
                            // number is read. "M(5)" puts the face in group 5, and a face without
                            // a material stays in group 0.
                            if (token[0] == 'M' && std::strlen(token) > 2) {
                                long g = std::strtol(token + 2, nullptr, 10);
                                if (g < 0 || g >= kModel3MaxGroups) {
                                    error = "a face names a material out of range";
                                    break;
                                }
                                face.group = (int)g;
                            }
                        }
                        const char* u = nullptr;
                        // Searches the raw line rather than tokens, so the key may stand anywhere,
                        // and the last one found is used.
                        for (const char* k = std::strstr(s, "UV("); k; k = std::strstr(k + 1, "UV(")) u = k;
                        // Each corner count has its own row: a triangle without UV takes the pairs
                        // of the last triangle that had them, even with quads in between or in
                        // another object. Before the first such face the pairs are zero.
                        MODEL3_UV* last = lastUv[face.corners];
                        if (u) {
                            // Pairs missing from a short list stay 0 rather than keeping the
                            // values of the previous face.
                            float uv[8] = {};
                            const char* t = u + 3;
                            for (int k = 0; k < face.corners * 2; ++k) {
                                char* end = nullptr;
                                float v = std::strtof(t, &end);
                                if (end == t || !std::isfinite(v)) break;
                                uv[k] = v;
                                t = end;
                            }
                            for (int c = 0; c < face.corners; ++c) last[c] = {uv[c * 2], uv[c * 2 + 1]};
                        }
                        for (int c = 0; c < face.corners; ++c) face.uv[c] = last[c];
                        faces.push_back(face);
                    }
                }
            }
        }
        if (error) break;
        more = rd.Next();
        if (more && !std::strncmp(rd.line, "eof", 3)) more = false;
    }
    // The parsing loops only break and never return, so the file is closed here whether or not an
    // error was found.
    std::fclose(f);
    if (error) return Fail(path, error, rd.number);
    if ((long)faces.size() * 3 + 1 > VertexMax) return Fail(path, "more face corners than a model can hold", 0);

    // ---- into the model ----
    // Groups: one per object, and at least as many as the faces name, so no polygon points past them.
    int groups = std::max(objects, 1);
    // Two objects and a face with "M(4)" give 5 groups.
    for (const MqoFace& fc : faces) groups = std::max(groups, fc.group + 1);
    // The table grows to full size so that any accepted material or object index fits. Only the
    // added groups get defaults; those already there keep their settings until a material
    // overwrites them.
    if (m->groups.size() < (size_t)kModel3MaxGroups) {
        size_t old = m->groups.size();
        m->groups.resize(kModel3MaxGroups);
        for (size_t g = old; g < m->groups.size(); ++g) Model3_GroupDefault(&m->groups[g]);
    }
    if (m->textures.size() < (size_t)kModel3MaxTextures) m->textures.resize(kModel3MaxTextures, MODEL3_TEXTURE());
    for (size_t t = 1; t < m->textures.size(); ++t) m->textures[t].used = 0;
    // A material's texture sits in entry j + 1; the count covers the last textured material so that no
    // texture is left out when an untextured material comes first.
    int textureCount = 1;
    // Material j is written to group j, the same number a face's M key stores, so polygons find
    // their colour and texture through their group.
    for (size_t j = 0; j < materials.size(); ++j) {
        const MqoMaterial& mat = materials[j];
        if (!mat.present) continue;
        MODEL3_GROUP& g = m->groups[j];
        g.texture = 0;
        g.colour = mat.colour;
        std::snprintf(g.name, sizeof g.name, "%s", mat.name.c_str());
        // A material whose texture would fall past the table keeps its colour and name but gets no
        // texture.
        if (!mat.texture.empty() && j + 1 < (size_t)kModel3MaxTextures) {
            MODEL3_TEXTURE& t = m->textures[j + 1];
            t = MODEL3_TEXTURE();
            std::snprintf(t.file, sizeof t.file, "%s", mat.texture.c_str());
            t.used = 1;
            g.textured = 1;
            g.texture = (int)j + 1;
            // The count is one past the entry used: if only material 1 is textured, its texture is
            // entry 2 and the count is 3.
            textureCount = std::max(textureCount, (int)j + 2);
        }
    }
    for (int o : mirrored) m->groups[(size_t)o].mirror = 1;

    int corners = 0;
    for (const MqoFace& fc : faces) corners += fc.corners;
    // Positions need one entry per vertex, while UVs need one per face corner plus the fixed entry
    // 0. A quad and a triangle have 7 corners and so need 8 UV entries, which can exceed the
    // vertex count.
    Model3_VertexArraysReserve(m, std::max((int)vertices.size(), corners + 1));
    Model3_PolygonReserve(m, (int)faces.size());
    for (size_t v = 0; v < vertices.size(); ++v) m->positions[v] = vertices[v];
    m->vertexCount = (int)vertices.size();
    // All corners share this single white entry; the material's colour is held by the group
    // instead.
    m->colours[0] = {255, 255, 255, 255};
    m->colourCount = 1;
    m->uvs[0] = {0, 0};
    // Entry 0 stays (0,0), so corners are numbered from 1. Each corner gets an entry of its own,
    // because faces that share a vertex may have different UVs there.
    int uv = 1;
    for (size_t p = 0; p < faces.size(); ++p) {
        const MqoFace& fc = faces[p];
        MODEL3_POLYGON& poly = m->polygons[p];
        poly = MODEL3_POLYGON();
        poly.cornerCount = (uint8_t)fc.corners;
        poly.group = fc.group;
        for (int c = 0; c < fc.corners; ++c) {
            poly.corners[c].vertex = fc.vertex[c];
            poly.corners[c].colour = 0;
            m->uvs[(size_t)uv] = fc.uv[c];
            poly.corners[c].uv = uv++;
        }
    }
    m->uvCount = uv;
    m->polygonCount = (int)faces.size();
    m->groupCount = groups;
    for (int g = 0; g < groups; ++g) m->groups[(size_t)g].uvMapping = 10;
    m->textureCount = (int16_t)textureCount;
    // Must follow the copying and the counts, since the model is all it is given to work from.
    Model3_NormalCalc(m);
    Model3Render_Resize(Model3Render_Get(id));

    // Textures are looked for beside the document.
    std::string folder = path;
    size_t cut = folder.find_last_of("/\\");
    // A path without a separator means the current folder, ".", so the joined texture path still
    // has a folder part.
    folder = cut == std::string::npos ? std::string(".") : folder.substr(0, cut);
    for (int t = 1; t < textureCount; ++t) {
        MODEL3_TEXTURE& tex = m->textures[(size_t)t];
        // Entries belonging to untextured materials are gaps inside the count and are stepped
        // over.
        if (tex.used != 1) continue;
        std::snprintf(tex.folder, sizeof tex.folder, "%s", folder.c_str());
        std::snprintf(tex.path, sizeof tex.path, "%s\\%s", tex.folder, tex.file);
        // The outcome is not looked at here, so a texture that cannot be loaded does not turn the
        // import into a failure.
        Model3_TextureLoad(id, t, tex.path);
    }
    m->rebuild = 1;
    return 1;
}

// Adapts the importer to a bool result; the unnamed third argument has no effect on the reading.
bool Model3_ReaderMQO(int id, const char* path, int) { return Model3_ImportMQO(id, path) == 1; }
