// The fixed-function device's GLSL programs: one program per distinct fixed-function state, built from
// one source in which the state's switches (lighting, light kinds, colour sources, fog modes, texture
// stage operations, the alpha test) are compile-time constants, so the driver keeps no branch on them and
// drops the outputs a state does not read. Uniforms are addressed by slot and sent only when their value
// changed since the program last received it. Leans on GL 3.3 (libepoxy) and gl_program.
#pragma once
#include <cstdint>
#include <cstring>

// Every fixed-function switch a program is specialised on. Fields a state does not use are zero, so
// states that draw alike share one program.
struct GfxFixedKey {
    uint8_t flat, pretransformed, points;
    uint8_t hasNormal, hasDiffuse, hasSpecular;
    uint8_t lighting, normalize, specularOn, colorVertex;
    uint8_t diffSrc, ambSrc, specSrc, emisSrc;
    uint8_t lightCount, lightTypes[8];
    uint8_t fogOn, fogVertexMode, fogTableMode;
    uint8_t texIndex[2], hasTex[2];
    uint8_t colorOp[2][3], alphaOp[2][3];
    uint8_t alphaTest, alphaFunc;
    bool operator<(const GfxFixedKey& o) const { return std::memcmp(this, &o, sizeof *this) < 0; }
    bool operator==(const GfxFixedKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

// Uniform slots: the specialised programs read the values below the switches; programs of the effect
// layer drawn in the device's place may read any of them by name.
enum GfxFixedUniform {
    GFU_WORLD, GFU_VIEW, GFU_PROJ, GFU_WORLDVIEW, GFU_VIEWPORT,
    GFU_GLOBALAMBIENT, GFU_MATDIFFUSE, GFU_MATAMBIENT, GFU_MATSPECULAR, GFU_MATEMISSIVE, GFU_MATPOWER,
    GFU_LDIFFUSE, GFU_LSPECULAR, GFU_LAMBIENT, GFU_LPOS, GFU_LDIR, GFU_LPOSVIEW, GFU_LDIRVIEW, GFU_LATT, GFU_LSPOT,
    GFU_FOGPARAMS, GFU_FOGCOLOR, GFU_TFACTOR, GFU_ALPHAREF, GFU_POINTSIZE,
    // The switches, as uniforms of the effect layer's programs (constants in the specialised ones).
    GFU_PRETRANSFORMED, GFU_HASNORMAL, GFU_HASDIFFUSE, GFU_HASSPECULAR, GFU_LIGHTING, GFU_NORMALIZE,
    GFU_SPECULARON, GFU_COLORVERTEX, GFU_DIFFSRC, GFU_AMBSRC, GFU_SPECSRC, GFU_EMISSRC, GFU_LIGHTCOUNT, GFU_LTYPE,
    GFU_FOGON, GFU_FOGVERTEXMODE, GFU_FOGTABLEMODE, GFU_ALPHATEST, GFU_ALPHAFUNC,
    GFU_COLOROP0, GFU_COLOROP1, GFU_ALPHAOP0, GFU_ALPHAOP1, GFU_HASTEX0, GFU_HASTEX1, GFU_TEXINDEX0, GFU_TEXINDEX1,
    GFU_COUNT
};

struct GfxFixedProgram {
    unsigned id = 0;
    int loc[GFU_COUNT];
    // Values last sent, per slot (only for programs of this layer: an effect may set its own by name).
    bool cached = false;
    bool valid[GFU_COUNT];
    alignas(16) uint8_t values[GFU_COUNT][128];
};

// Builds the program of `key` (id 0 when the driver refuses it; the failure is printed).
void GfxFixedProgram_Build(GfxFixedProgram* p, const GfxFixedKey& key);
// Looks up the slots of program `id` (0: none); `cached` keeps the values sent to skip repeats.
void GfxFixedProgram_Locate(GfxFixedProgram* p, unsigned id, bool cached);
// Forgets the values sent, so the next uploads go through (the program was used by someone else).
void GfxFixedProgram_Forget(GfxFixedProgram* p);

// Sends `bytes` (at most 128) of slot u through `send(location)` unless they were the last ones sent.
template <class Send>
inline void GfxFixedProgram_Put(GfxFixedProgram* p, int u, const void* value, size_t bytes, Send send) {
    int l = p->loc[u];
    if (l < 0) return;
    if (p->cached) {
        if (p->valid[u] && std::memcmp(p->values[u], value, bytes) == 0) return;
        std::memcpy(p->values[u], value, bytes);
        p->valid[u] = true;
    }
    send(l);
}
