// Effect files over GL: parses the text format of effect.h, compiles every pass when the file is loaded
// (so a broken file is reported at once, with the compiler's words), and hands the pass's program to the
// fixed-function layer while a pass is open. Parameters live in one table addressed by index; each pass
// finds the uniforms its program reads once and sends a value only when it changed since that program last
// received it (a program keeps its uniforms from draw to draw). Leans on platform/gfx/fixed.h for vertex
// data and states.
#include "platform/gfxx/effect.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/fixed.h"
#include "platform/gfx/fixed_program.h"

namespace {

// The kind picks which storage of Param holds the value: f with count floats, i, all 16 of f,
// texture, or array. kNone means no value yet, and Bind sends nothing for it.
enum { kNone = 0, kFloats = 1, kInt = 2, kMatrix = 3, kTexture = 4, kMatrixArray = 5 };

// One named value, kept apart from the programs so it can be set before any pass opens. A
// parameter holding a texture owns a reference to it; a setter of another kind gives that back
// through TextureLetGo.
struct Param {
    std::string name;
    int kind = kNone;
    std::vector<float> array;
    int count = 0;
    float f[16] = {};
    int i = 0;
    GfxTexture* texture = nullptr;
    uint32_t version = 0;   // grows with every change of value, so a pass knows what it has not sent
};

// A parameter that a pass's program reads.
struct PassUniform {
    // An index into the effect's params, not a pointer, since that vector moves its elements when
    // it grows.
    int param;
    GLint loc;
    uint32_t sent = 0;     // the parameter's version last sent (versions start at 1)
    int unitSent = -1;     // texture unit last given to a sampler
    int fixedSlot = -1;    // the device's own uniform of the same name, which the effect's value overrides
};

// A compiled pass with what its program was last sent. The fixed record sits on the heap, so the
// pointer handed to the device in BeginPass does not depend on where the Pass itself lies.
struct Pass {
    std::string name;
    GLuint program = 0;
    // Pairs of device state and value, applied in file order by BeginPass.
    std::vector<std::pair<int, uint32_t>> states;
    // The device's uniforms in this program, found once; the values sent are kept as the program keeps them.
    std::unique_ptr<GfxFixedProgram> fixed;
    std::vector<PassUniform> uniforms;
    // Index of the first parameter not yet looked up. With 5 looked up and 7 in the table, the
    // next draw asks GL only about numbers 5 and 6.
    size_t looked = 0;     // parameters looked up in the program so far
};

struct Technique {
    std::string name;
    std::vector<Pass> passes;
};

// The order is the contract: the index in this array is the attribute location bound before
// linking, so aBlend is 6 and aBlendIndices 8. Parse binds exactly nine of them.
const char* const kAttributes[] = {"aPos", "aNormal", "aDiffuse", "aSpecular", "aTex0", "aTex1", "aBlend", "aTangent",
                                  "aBlendIndices"};

// State names as a pass line spells them, matched whole and with case, against the device's state
// numbers.
struct StateName { const char* name; int state; };
const StateName kStates[] = {
    {"ZEnable", GFX_RS_ZENABLE},          {"ZWriteEnable", GFX_RS_ZWRITEENABLE},
    {"AlphaBlendEnable", GFX_RS_ALPHABLENDENABLE}, {"CullMode", GFX_RS_CULLMODE},
    {"SrcBlend", GFX_RS_SRCBLEND},        {"DestBlend", GFX_RS_DESTBLEND},
    {"ZFunc", GFX_RS_ZFUNC},              {"AlphaTestEnable", GFX_RS_ALPHATESTENABLE},
};

// On failure the log is appended to errors, the shader is deleted and out is left alone, so a
// caller that started it at 0 can tell whether there is something to delete.
bool ShaderCompile(GLenum kind, const std::string& source, GLuint* out, std::string* errors) {
    GLuint s = glCreateShader(kind);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        *errors += log;
        glDeleteShader(s);
        return false;
    }
    *out = s;
    return true;
}

}  // namespace

// The state behind an effect handle. Parameters are added and never removed, so an index taken
// from paramIndex or kept in a PassUniform stays good for the effect's life. openPass is -1 or an
// index into the current technique's passes, and a pass can be open only while begun is true.
struct GfxxEffectRec {
    GfxDevice* device = nullptr;
    std::vector<Technique> techniques;
    int current = 0;
    int openPass = -1;
    bool begun = false;
    std::vector<Param> params;
    std::unordered_map<std::string, int> paramIndex;
    std::vector<std::pair<int, uint32_t>> saved;   // device states a pass changed, restored by End
    GLuint sampler = 0;

    // Needs the GL context current. It also cleans up after a failed Parse, where only some passes
    // exist and the sampler is still 0. Device states and the program override are not undone
    // here; Gfxx_EffectRelease does that first.
    ~GfxxEffectRec() {
        for (auto& t : techniques)
            for (auto& p : t.passes)
                if (p.program) glDeleteProgram(p.program);
        for (auto& p : params)
            if (p.texture) Gfx_TextureRelease(p.texture);
        if (sampler) glDeleteSamplers(1, &sampler);
    }
};

namespace {

// Finds the uniforms of parameters made since the pass last looked.
void PassLookUp(GfxxEffect* e, Pass& p) {
    // Names missing from the program count as looked up too, so each pass asks GL once per name.
    // This runs at draws because parameters may be created after the effect was loaded.
    for (; p.looked < e->params.size(); ++p.looked) {
        GLint l = glGetUniformLocation(p.program, e->params[p.looked].name.c_str());
        if (l < 0) continue;
        // sent starts at 0 while a parameter that has been set has version 1 or more, so its first
        // value is sent.
        PassUniform u{(int)p.looked, l};
        for (int slot = 0; slot < GFU_COUNT; ++slot)
            if (p.fixed->loc[slot] == l) u.fixedSlot = slot;
        p.uniforms.push_back(u);
    }
}

// Sends the parameters the pass's program reads that changed since it last received them; textures go to
// units 2 and up (0 and 1 are the device's stages), bound at every draw since other programs use the units.
void Bind(void* context) {
    // Called through the override set in BeginPass, with the effect as context. The glUniform
    // calls act on the program in use, so this pass's program must already be bound.
    GfxxEffect* e = (GfxxEffect*)context;
    if (e->openPass < 0) return;
    Pass& p = e->techniques[(size_t)e->current].passes[(size_t)e->openPass];
    PassLookUp(e, p);
    // Units are dealt out afresh at each draw in the order of p.uniforms. If three textures sit on
    // 2, 3 and 4 and the first parameter becomes a float, the others move to 2 and 3, and unitSent
    // shows that their samplers need the new number.
    int unit = 2;
    bool unitChanged = false;
    for (PassUniform& u : p.uniforms) {
        const Param& v = e->params[(size_t)u.param];
        if (v.kind == kTexture) {
            // Units 2 to 15 give room for 14 effect textures; further ones are passed over.
            if (unit >= 16) continue;
            glActiveTexture((GLenum)(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, v.texture ? Gfx_TextureName(v.texture) : 0);
            // The effect's sampler object takes the place of the texture's own filter and wrap
            // settings on this unit.
            glBindSampler((GLuint)unit, e->sampler);
            unitChanged = true;
            if (u.unitSent != unit || u.fixedSlot >= 0) glUniform1i(u.loc, unit);
            u.unitSent = unit++;
            u.sent = v.version;
            continue;
        }
        // The device sent its own value of that name just before: the effect's is sent again over it.
        if (u.sent == v.version && u.fixedSlot < 0) continue;
        u.sent = v.version;
        // The location now holds something other than a unit number, so a texture set here later
        // must send its unit again.
        u.unitSent = -1;
        switch (v.kind) {
        case kFloats:
            // The call must match the uniform's GLSL type: one float goes to a float, two to a
            // vec2, three to a vec3, four to a vec4.
            if (v.count == 1) glUniform1f(u.loc, v.f[0]);
            else if (v.count == 2) glUniform2fv(u.loc, 1, v.f);
            else if (v.count == 3) glUniform3fv(u.loc, 1, v.f);
            else glUniform4fv(u.loc, 1, v.f);
            break;
        case kInt: glUniform1i(u.loc, v.i); break;
        // Row-vector matrices read as their transposes: stages write `M * v` for the row vector v * M.
        case kMatrix: glUniformMatrix4fv(u.loc, 1, GL_FALSE, v.f); break;
        // The array holds 16 floats a matrix, so 32 floats are sent as 2 matrices.
        case kMatrixArray: glUniformMatrix4fv(u.loc, (GLsizei)(v.array.size() / 16), GL_FALSE, v.array.data()); break;
        default: break;
        }
        // The effect's value has overwritten the device's in the program, so the device's record
        // of what it last sent there no longer holds.
        if (u.fixedSlot >= 0) p.fixed->valid[u.fixedSlot] = false;
    }
    // Leaves unit 0 active, whichever unit was active before the draw.
    if (unitChanged) glActiveTexture(GL_TEXTURE0);
}

// Strips blanks and the carriage return that a file with CRLF line ends leaves after getline. A
// line of nothing else gives an empty string.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Works in two steps: the whole text is read into sources and pass declarations, then each
// declared pass is compiled and linked. A pass may therefore name a stage that stands further
// down. On failure the effect may be partly filled, and the caller deletes it.
bool Parse(GfxxEffect* e, const std::string& text, std::string* errors) {
    std::istringstream in(text);
    std::string line, common;
    std::map<std::string, std::string> vertex, fragment;
    struct PassDecl { std::string technique, name, vs, fs; std::vector<std::pair<int, uint32_t>> states; int line; };
    std::vector<PassDecl> decls;
    std::vector<std::string> techniqueOrder;
    int n = 0;
    bool header = false;
    while (std::getline(in, line)) {
        ++n;
        std::string t = Trim(line);
        // Applies only between blocks: the loop that reads a source takes its lines itself, so
        // GLSL directives starting with '#' are kept.
        if (t.empty() || t[0] == '#') continue;
        std::istringstream w(t);
        std::string key;
        w >> key;
        char where[64];
        // Made from the line number before a source block is read, so a block that is never closed
        // is reported at its opening line.
        std::snprintf(where, sizeof where, "line %d: ", n);
        // The first line that is neither blank nor a comment must be the header, so the version is
        // settled before any other word is read.
        if (!header) {
            int version = 0;
            if (key != "effect" || !(w >> version) || version != 1) {
                *errors += std::string(where) + "not an effect file (expected \"effect 1\")\n";
                return false;
            }
            header = true;
            continue;
        }
        if (key == "common" || key == "vertex" || key == "fragment") {
            std::string name, open;
            if (key != "common") w >> name;
            w >> open;
            if (open != "<<<" || (key != "common" && name.empty())) {
                *errors += std::string(where) + "expected \"" + key + (key == "common" ? "" : " NAME") + " <<<\"\n";
                return false;
            }
            std::string body, l2;
            bool closed = false;
            while (std::getline(in, l2)) {
                ++n;
                // The closing mark may be indented but must stand alone on its line; anything else
                // is taken as source.
                if (Trim(l2) == ">>>") { closed = true; break; }
                body += l2 + "\n";
            }
            if (!closed) {
                *errors += std::string(where) + "source without \">>>\"\n";
                return false;
            }
            // Several common blocks add up in file order, while a stage name given twice keeps the
            // later source. Common text goes before every stage, including those written above it.
            if (key == "common") common += body;
            else (key == "vertex" ? vertex : fragment)[name] = body;
        } else if (key == "technique") {
            std::string name;
            w >> name;
            if (name.empty()) { *errors += std::string(where) + "technique without a name\n"; return false; }
            techniqueOrder.push_back(name);
        } else if (key == "pass") {
            PassDecl d;
            d.line = n;
            if (techniqueOrder.empty() || !(w >> d.name >> d.vs >> d.fs)) {
                *errors += std::string(where) + "expected \"pass NAME VERTEX FRAGMENT\" inside a technique\n";
                return false;
            }
            // A pass belongs to the technique line last seen above it.
            d.technique = techniqueOrder.back();
            std::string kv;
            while (w >> kv) {
                // Without '=' no name can match and the word is reported as an unknown state.
                size_t eq = kv.find('=');
                int state = -1;
                for (const auto& s : kStates)
                    if (eq != std::string::npos && kv.compare(0, eq, s.name) == 0 && std::strlen(s.name) == eq) state = s.state;
                if (state < 0) { *errors += std::string(where) + "unknown state \"" + kv + "\"\n"; return false; }
                // Base 0 lets the value be written in decimal or hexadecimal: 16 and 0x10 are the
                // same, but a leading zero means octal, so 010 is 8.
                d.states.push_back({state, (uint32_t)std::strtoul(kv.c_str() + eq + 1, nullptr, 0)});
            }
            decls.push_back(d);
        } else {
            *errors += std::string(where) + "unknown word \"" + key + "\"\n";
            return false;
        }
    }
    if (!header) { *errors += "empty effect file\n"; return false; }
    // Techniques are made before any pass compiles and in file order, so the starting index 0 is
    // the first one in the file. One without passes stays in the list, and Begin reports 0 passes
    // for it.
    for (const auto& name : techniqueOrder) {
        Technique t;
        t.name = name;
        e->techniques.push_back(std::move(t));
    }
    const std::string head = "#version 330 core\n";
    for (const auto& d : decls) {
        char where[64];
        std::snprintf(where, sizeof where, "line %d: ", d.line);
        auto vs = vertex.find(d.vs);
        auto fs = fragment.find(d.fs);
        if (vs == vertex.end() || fs == fragment.end()) {
            *errors += std::string(where) + "no stage \"" + (vs == vertex.end() ? d.vs : d.fs) + "\"\n";
            return false;
        }
        GLuint v = 0, f = 0;
        std::string stageErrors;
        bool okV = ShaderCompile(GL_VERTEX_SHADER, head + common + vs->second, &v, &stageErrors);
        // Compiled even when the vertex stage failed, so one load reports the errors of both.
        bool okF = ShaderCompile(GL_FRAGMENT_SHADER, head + common + fs->second, &f, &stageErrors);
        if (!okV || !okF) {
            if (v) glDeleteShader(v);
            if (f) glDeleteShader(f);
            *errors += "technique " + d.technique + ", pass " + d.name + ": " + stageErrors;
            return false;
        }
        GLuint p = glCreateProgram();
        glAttachShader(p, v);
        glAttachShader(p, f);
        // Locations and the output binding take effect only at a link, so they must be set before
        // glLinkProgram.
        for (GLuint i = 0; i < 9; ++i) glBindAttribLocation(p, i, kAttributes[i]);
        // The first target's output; a stage writing a second one gives it `layout(location = 1)`.
        glBindFragDataLocation(p, 0, "oColor");
        glLinkProgram(p);
        // The shaders are still attached, so GL only marks them here and frees them when the
        // program is deleted.
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(p, sizeof log - 1, nullptr, log);
            *errors += "technique " + d.technique + ", pass " + d.name + ": " + log;
            glDeleteProgram(p);
            return false;
        }
        // glUniform1i writes to the program in use. The two units never change, so they are set
        // once here; a program without one of the samplers gives location -1, which GL ignores.
        glUseProgram(p);
        glUniform1i(glGetUniformLocation(p, "uTex0"), 0);
        glUniform1i(glGetUniformLocation(p, "uTex1"), 1);
        glUseProgram(0);
        Pass pass;
        pass.name = d.name;
        pass.program = p;
        pass.states = d.states;
        pass.fixed = std::make_unique<GfxFixedProgram>();
        GfxFixedProgram_Locate(pass.fixed.get(), p, true);
        for (auto& t : e->techniques)
            if (t.name == d.technique) {
                t.passes.push_back(std::move(pass));
                break;
            }
    }
    // Every loaded effect has a technique, and other methods index techniques with current without
    // checking.
    if (e->techniques.empty()) { *errors += "no technique\n"; return false; }
    return true;
}

// Cuts the text to fit and ends it with a zero: a buffer of 8 takes at most 7 characters. A null
// or empty buffer is left alone.
void ErrorsCopy(const std::string& s, char* errors, int size) {
    if (!errors || size <= 0) return;
    size_t n = s.size() < (size_t)size - 1 ? s.size() : (size_t)size - 1;
    std::memcpy(errors, s.data(), n);
    errors[n] = 0;
}

// Finds the parameter or creates it with no value, so a misspelt name makes a parameter that no
// program reads instead of an error. The pointer is good only until the next new name, which may
// move the table.
Param* Slot(GfxxEffect* e, const char* name) {
    if (!e || !name) return nullptr;
    auto it = e->paramIndex.find(name);
    if (it != e->paramIndex.end()) return &e->params[(size_t)it->second];
    e->paramIndex.emplace(name, (int)e->params.size());
    e->params.emplace_back();
    e->params.back().name = name;
    return &e->params.back();
}

// Lets go of a texture the parameter held (it is about to hold a value of another kind).
void TextureLetGo(Param* p) {
    if (!p->texture) return;
    Gfx_TextureRelease(p->texture);
    p->texture = nullptr;
    // With the kind cleared, the setter that follows cannot take its value for unchanged, so the
    // version moves.
    p->kind = kNone;
}

// Makes `p` a value of `kind` holding `bytes` of `data` in `to` (a texture it held is let go); its
// version moves only when something changed.
void ValueSet(Param* p, int kind, void* to, const void* data, size_t bytes) {
    // Must come before the comparison, since it clears the kind of a parameter that held a
    // texture.
    TextureLetGo(p);
    // The bytes are compared, not the numbers: 0.0 and -0.0 count as a change, and a NaN with the
    // same bits does not.
    if (p->kind == kind && std::memcmp(to, data, bytes) == 0) return;
    p->kind = kind;
    std::memcpy(to, data, bytes);
    ++p->version;
}

}  // namespace

// Compiles at once, so the GL context must be current. The error buffer is emptied and out is
// nulled before the other arguments are checked, so neither keeps an old value on failure.
GfxResult Gfxx_EffectCreateFromText(GfxDevice* device, const char* text, GfxxEffect** out, char* errors,
                                    int errorsSize) {
    ErrorsCopy("", errors, errorsSize);
    if (!out) return GFX_ERR_INVALIDCALL;
    *out = nullptr;
    if (!device || !text) return GFX_ERR_INVALIDCALL;
    GfxxEffect* e = new GfxxEffect();
    e->device = device;
    std::string err;
    if (!Parse(e, text, &err)) {
        ErrorsCopy(err, errors, errorsSize);
        delete e;
        return GFX_E_FAIL;
    }
    // Made only after a successful parse. Effect textures are read with linear filtering, no
    // mipmaps and clamped edges.
    glGenSamplers(1, &e->sampler);
    glSamplerParameteri(e->sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(e->sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(e->sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(e->sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    *out = e;
    return GFX_OK;
}

GfxResult Gfxx_EffectCreateFromFile(GfxDevice* device, const char* path, GfxxEffect** out, char* errors,
                                    int errorsSize) {
    ErrorsCopy("", errors, errorsSize);
    if (out) *out = nullptr;
    if (!path) return GFX_ERR_INVALIDCALL;
    // Binary mode keeps the bytes as they are; Trim deals with the carriage returns.
    std::ifstream f(path, std::ios::binary);
    if (!f) return GFX_ERR_NOTFOUND;
    std::stringstream ss;
    ss << f.rdbuf();
    // Passed on as a C string, so a zero byte in the file would end the text there.
    return Gfxx_EffectCreateFromText(device, ss.str().c_str(), out, errors, errorsSize);
}

void Gfxx_EffectRelease(GfxxEffect* e) {
    if (!e) return;
    // The device holds pointers to this effect and to the open pass's record while a pass is open,
    // so the override is taken away and the states are put back before the memory goes.
    if (e->openPass >= 0) Gfxx_EffectEndPass(e);
    if (e->begun) Gfxx_EffectEnd(e);
    delete e;
}

GfxResult Gfxx_EffectTechniqueSet(GfxxEffect* e, const char* name) {
    if (!e || !name) return GFX_ERR_INVALIDCALL;
    for (size_t i = 0; i < e->techniques.size(); ++i)
        if (e->techniques[i].name == name) {
            e->current = (int)i;
            return GFX_OK;
        }
    return GFX_ERR_NOTFOUND;
}

const char* Gfxx_EffectTechniqueGet(GfxxEffect* e) { return e ? e->techniques[(size_t)e->current].name.c_str() : ""; }

bool Gfxx_EffectTechniqueHas(GfxxEffect* e, const char* name) {
    if (!e || !name) return false;
    for (const auto& t : e->techniques)
        if (t.name == name) return true;
    return false;
}

// Asks the linked programs of every technique, not the parameter table, so setting a value does
// not make this true. A uniform that is declared but unused may have been dropped by the linker
// and then gives false.
bool Gfxx_EffectParameterHas(GfxxEffect* e, const char* name) {
    if (!e || !name) return false;
    for (const auto& t : e->techniques)
        for (const auto& p : t.passes)
            if (glGetUniformLocation(p.program, name) >= 0) return true;
    return false;
}

// Opens the effect without touching the device; states and program change in BeginPass. A second
// Begin before End is refused.
GfxResult Gfxx_EffectBegin(GfxxEffect* e, int* passes) {
    if (!e || e->begun) return GFX_ERR_INVALIDCALL;
    e->begun = true;
    if (passes) *passes = (int)e->techniques[(size_t)e->current].passes.size();
    return GFX_OK;
}

GfxResult Gfxx_EffectBeginPass(GfxxEffect* e, int pass) {
    if (!e || !e->begun || e->openPass >= 0) return GFX_ERR_INVALIDCALL;
    Technique& t = e->techniques[(size_t)e->current];
    if (pass < 0 || pass >= (int)t.passes.size()) return GFX_ERR_INVALIDCALL;
    e->openPass = pass;
    Pass& p = t.passes[(size_t)pass];
    // Only the value from before the first change is saved. If the device has ZEnable 1, pass 0
    // sets 0 and pass 1 sets 2, the saved value stays 1 and End puts 1 back.
    for (const auto& st : p.states) {
        bool known = false;
        for (const auto& s : e->saved) known = known || s.first == st.first;
        if (!known) e->saved.push_back({st.first, Gfx_RenderStateGet(e->device, st.first)});
        Gfx_RenderStateSet(e->device, st.first, st.second);
    }
    // The device draws with this pass's program from here on and calls Bind for the parameters.
    // The effect must stay alive until the override is removed.
    GfxFixed_ProgramOverrideSet(e->device, p.fixed.get(), Bind, e);
    return GFX_OK;
}

// Values reach the program at each draw, so there is nothing left to send here.
GfxResult Gfxx_EffectCommitChanges(GfxxEffect* e) { return e && e->openPass >= 0 ? GFX_OK : GFX_ERR_INVALIDCALL; }

GfxResult Gfxx_EffectEndPass(GfxxEffect* e) {
    if (!e || e->openPass < 0) return GFX_ERR_INVALIDCALL;
    // Only the program is taken back. States set by this pass stay until End, so the next pass
    // inherits those it does not set itself.
    e->openPass = -1;
    GfxFixed_ProgramOverrideSet(e->device, nullptr, nullptr, nullptr);
    return GFX_OK;
}

GfxResult Gfxx_EffectEnd(GfxxEffect* e) {
    if (!e || !e->begun) return GFX_ERR_INVALIDCALL;
    if (e->openPass >= 0) Gfxx_EffectEndPass(e);
    // Each state appears once in saved, so the order of restoring does not matter. Clearing the
    // list lets the next Begin save the device's values anew.
    for (const auto& s : e->saved) Gfx_RenderStateSet(e->device, s.first, s.second);
    e->saved.clear();
    e->begun = false;
    return GFX_OK;
}

// The slot is made before m is checked, so a refused call can leave a parameter without a value,
// which Bind does not send.
GfxResult Gfxx_EffectMatrixSet(GfxxEffect* e, const char* name, const Mat4* m) {
    Param* p = Slot(e, name);
    if (!p || !m) return GFX_ERR_INVALIDCALL;
    ValueSet(p, kMatrix, p->f, &m->m[0][0], sizeof p->f);
    return GFX_OK;
}

GfxResult Gfxx_EffectMatrixArraySet(GfxxEffect* e, const char* name, const Mat4* m, int count) {
    Param* p = Slot(e, name);
    if (!p || !m || count < 1 || count > 64) return GFX_ERR_INVALIDCALL;
    const float* from = &m[0].m[0][0];
    size_t n = 16 * (size_t)count;
    // ValueSet works on storage of fixed size, so the array is compared here, size first so that
    // memcmp stays within both blocks.
    if (p->kind == kMatrixArray && p->array.size() == n && std::memcmp(p->array.data(), from, n * sizeof(float)) == 0)
        return GFX_OK;
    TextureLetGo(p);
    p->kind = kMatrixArray;
    p->array.assign(from, from + n);
    ++p->version;
    return GFX_OK;
}

GfxResult Gfxx_EffectFloatArraySet(GfxxEffect* e, const char* name, const float* f, int count) {
    Param* p = Slot(e, name);
    if (!p || !f || count < 1 || count > 4) return GFX_ERR_INVALIDCALL;
    // ValueSet compares only the bytes it is given: going from (1, 2, 3, 4) to (1, 2, 3) would
    // match on 12 bytes and look unchanged, though it needs another GL call.
    if (p->count != count) p->kind = kNone;   // another size is another value
    p->count = count;
    ValueSet(p, kFloats, p->f, f, sizeof(float) * (size_t)count);
    return GFX_OK;
}

GfxResult Gfxx_EffectVectorSet(GfxxEffect* e, const char* name, const Vec4* v) {
    if (!v) return GFX_ERR_INVALIDCALL;
    // Copied out by member, so nothing is assumed about the layout of Vec4.
    float f[4] = {v->x, v->y, v->z, v->w};
    return Gfxx_EffectFloatArraySet(e, name, f, 4);
}

GfxResult Gfxx_EffectFloatSet(GfxxEffect* e, const char* name, float f) { return Gfxx_EffectFloatArraySet(e, name, &f, 1); }

GfxResult Gfxx_EffectIntSet(GfxxEffect* e, const char* name, int i) {
    Param* p = Slot(e, name);
    if (!p) return GFX_ERR_INVALIDCALL;
    ValueSet(p, kInt, &p->i, &i, sizeof i);
    return GFX_OK;
}

// GLSL bool uniforms accept glUniform1i, so a bool needs no kind of its own.
GfxResult Gfxx_EffectBoolSet(GfxxEffect* e, const char* name, bool b) { return Gfxx_EffectIntSet(e, name, b ? 1 : 0); }

GfxResult Gfxx_EffectTextureSet(GfxxEffect* e, const char* name, GfxTexture* texture) {
    Param* p = Slot(e, name);
    if (!p) return GFX_ERR_INVALIDCALL;
    // The same texture again needs no new version: Bind binds textures at every draw anyway.
    if (p->kind == kTexture && p->texture == texture) return GFX_OK;
    if (texture) Gfx_TextureAddRef(texture);
    if (p->texture) Gfx_TextureRelease(p->texture);
    p->kind = kTexture;
    // Null is a value as well: the parameter stays a texture and Bind binds texture 0 to its unit.
    p->texture = texture;
    ++p->version;
    return GFX_OK;
}
