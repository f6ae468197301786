// AutoCAD DXF import: 3DFACE entities (group codes 10/20/30 .. 13/23/33) become 4-corner polygons, the
// points stored in the order P2, P1, P0, P3 so the faces turn the way the renderer expects. The file is
// read twice: once to count the faces (so the model is sized before anything is written into it), once
// to read them. Leans on the model table (model3.h), skinning.h (normals) and platform/text (file open).
#include "lib/model/dxf_file.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/model/model3.h"
#include "lib/model/skinning.h"
#include "platform/text/text.h"

namespace {
bool Fail(const char* path, const char* reason) {
    ZQ.LogPrint("DXF: cannot read \"%s\": %s", path ? path : "", reason);
    return false;
}
}  // namespace

int DXF_ReadLine(FILE* file, char* line) {
    for (;;) {
        char raw[kDxfLineSize];
        if (!std::fgets(raw, kDxfLineSize - 1, file)) return 0;
        int n = 0;
        for (const char* p = raw; *p; ++p)
            if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') line[n++] = *p;
        if (n == 0) continue;
        line[n++] = '\n';
        line[n] = 0;
        return 1;
    }
}

int Model3_ImportDXF(int id, const char* path) {
    Model3* m = Model3_Get(id);
    if (!m || !path) return 0;
    char line[kDxfLineSize];
    FILE* f = Text_FileOpen(path, "r");
    if (!f) return Fail(path, "the file cannot be opened");
    long faces = 0;
    while (DXF_ReadLine(f, line))
        if (!std::strcmp(line, "3DFACE\n")) ++faces;
    std::fclose(f);
    if (faces == 0) return Fail(path, "the file holds no 3DFACE entity");
    if (faces > PolygonMax || faces > VertexMax / 4) return Fail(path, "more faces than a model can hold");

    f = Text_FileOpen(path, "r");
    if (!f) return Fail(path, "the file cannot be opened");
    std::snprintf(m->path, sizeof m->path, "%s", path);

    // Read into a side list first: a bad face leaves the model's geometry untouched. A face's group
    // codes are read as code/value pairs up to the next entity (code 0), so the corners may come in any
    // order (modellers write 13 .. 10 as well as 10 .. 13); each of the twelve must be there.
    std::vector<float> values((size_t)faces * 12);
    long read = 0;
    const char* error = nullptr;
    for (; read < faces && !error; ++read) {
        bool found = false;
        while (DXF_ReadLine(f, line))
            if (!std::strcmp(line, "3DFACE\n")) {
                found = true;
                break;
            }
        if (!found) break;
        float* face = &values[(size_t)read * 12];
        unsigned seen = 0;
        for (;;) {
            if (!DXF_ReadLine(f, line)) break;
            char* end = nullptr;
            long code = std::strtol(line, &end, 10);
            if (end == line || *end != '\n') {
                error = "a 3DFACE's group code is not a number";
                break;
            }
            if (code == 0) break;
            if (!DXF_ReadLine(f, line)) {
                error = "the file ends inside a 3DFACE";
                break;
            }
            int axis = (int)(code / 10) - 1, point = (int)(code % 10);
            if (code < 10 || code > 33 || point > 3) continue;
            float v = std::strtof(line, &end);
            if (end == line || *end != '\n' || !std::isfinite(v)) {
                error = "a 3DFACE coordinate is not a number";
                break;
            }
            face[point * 3 + axis] = v;
            seen |= 1u << (point * 3 + axis);
        }
        if (!error && seen != 0xfffu) error = "a 3DFACE lacks some of its group codes 10/20/30 .. 13/23/33";
    }
    std::fclose(f);
    if (error) return Fail(path, error);
    if (read != faces) return Fail(path, "the file ends before its last 3DFACE");

    // The faces replace the model's geometry: vertex indices count from 0.
    Model3_VertexArraysReserve(m, (int)(faces * 4));
    Model3_PolygonReserve(m, (int)faces);
    static const int kPointOfCorner[4] = {2, 1, 0, 3};
    for (long i = 0; i < faces; ++i) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)i];
        poly = MODEL3_POLYGON();
        poly.cornerCount = 4;
        poly.group = 0;
        for (int c = 0; c < 4; ++c) {
            int v = (int)(i * 4 + c);
            poly.corners[c].vertex = v;
            const float* p = &values[(size_t)i * 12 + (size_t)kPointOfCorner[c] * 3];
            m->positions[(size_t)v] = {p[0], p[1], p[2]};
        }
    }
    m->vertexCount = (int)(faces * 4);
    m->polygonCount = (int)faces;
    m->colours[0] = {255, 255, 255, 255};
    m->colourCount = 1;
    m->uvs[0] = {0, 0};
    m->uvCount = 1;
    if (m->groups.empty()) m->groups.resize(1);
    if (m->groupCount < 1) m->groupCount = 1;
    MODEL3_GROUP& g = m->groups[0];
    g.twoSided = 1;
    g.displayStyle = 3;
    g.colour = {200, 200, 200, 255};
    Model3_NormalCalc(m);
    m->rebuild = 1;
    ZQ.FrameTimeReset();
    return 1;
}

bool Model3_ReaderDXF(int id, const char* path, int) { return Model3_ImportDXF(id, path) == 1; }
