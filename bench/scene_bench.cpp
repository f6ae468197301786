// Time of one scene frame of 50 characters (one 3,960-triangle model each, 198,000 triangles, 1280x720)
// through the library's renderer, against a plain OpenGL 3.3 program drawing the same triangles with
// the same matrices in the same run. Cases: static models (vertex buffers) and models skinned on the
// graphics card, each on the fixed-function path and on the shader path. The plain program draws with as
// many samples a pixel as the library's screen has (anti-aliasing is on by default where the device can
// do it): into a multisampled framebuffer resolved into the window. The two programs run in turns (each in
// its own window and context) and the medians are compared; prints each ratio (goal: <= 1.3x).
// SCENE_BENCH_AA=0 or 1 turns the library's anti-aliasing off or on first.
// Leans on the library start-up, Render_Frame, the character objects and the device layer.
#include <SDL.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/core/library.h"
#include "lib/core/shell.h"
#include "lib/draw/light.h"
#include "lib/model/draw_data.h"
#include "lib/model/model3.h"
#include "lib/model/zqp_file.h"
#include "lib/render/hlsl.h"
#include "lib/render/render_frame.h"
#include "lib/scene/chara.h"
#include "platform/gfx/fixed.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/transform.h"

const char* AppTitle = "scene_bench";
// The library calls these hooks but leaves each program to define them, so leaving one out fails
// at link time. Empty bodies keep the measured frame to the library's own drawing.
void Library::App_Frame() {}
void Library::App_SceneDraw() {}
void Library::App_OverlayDraw() {}
int App_WndMsg(WinHandle, unsigned, WinParam, WinLong) { return 0; }

namespace {

// 33 bands x 60 quads x 2 is 3,960 triangles a sphere, and 50 of them make 198,000. Both programs
// draw the one mesh built from these numbers, so a change here keeps the two sides equal.
const int kW = 1280, kH = 720, kCharacters = 50, kRings = 33, kSegments = 60;
// Each timed call draws kWarm frames first and leaves them out of its average: 50 frames drawn, 40
// counted.
const int kFrames = 40, kWarm = 10;
int g_rounds = 5;   // SCENE_BENCH_ROUNDS changes it (profiling runs)

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of every thread of the process (the driver rasterises on threads of its own): steadier
// than the wall clock on a machine that other work shares.
double CpuSeconds() {
    // The clock sums over all threads, so with several busy at once this can grow faster than the
    // wall clock.
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// Seconds per frame, averaged over the counted frames of one call; main turns them into
// milliseconds only when printing.
struct Timing {
    double wall, cpu;
};

// Positions and normals run in parallel: one index picks both.
struct Mesh {
    std::vector<Vec3> positions, normals;
    std::vector<uint32_t> indices;   // triangles
};

// A sphere of kRings bands of kSegments quads: 3,960 triangles.
Mesh SphereMake() {
    Mesh s;
    // Both loops include their end value, so a ring has 61 vertices, the last lying on the first,
    // and there are 34 rings: 2,074 vertices in all. The index arithmetic below relies on that row
    // length of kSegments + 1.
    for (int r = 0; r <= kRings; ++r) {
        float a = 3.14159265f * (float)r / kRings;
        for (int k = 0; k <= kSegments; ++k) {
            float b = 2 * 3.14159265f * (float)k / kSegments;
            Vec3 n = {std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b)};
            s.normals.push_back(n);
            // Radius 10 with the centre raised to y = 10, so the sphere stands on y = 0 and y < 10
            // is its lower half, the test by which both programs choose a bone.
            s.positions.push_back({n.x * 10, n.y * 10 + 10, n.z * 10});
        }
    }
    for (int r = 0; r < kRings; ++r)
        for (int k = 0; k < kSegments; ++k) {
            // a and b are neighbours on ring r, c and d the ones below them on ring r + 1. For r =
            // 1, k = 2: a = 1 x 61 + 2 = 63, b = 64, c = 124, d = 125, giving the triangles 63,
            // 124, 64 and 64, 124, 125.
            uint32_t a = (uint32_t)(r * (kSegments + 1) + k), b = a + 1, c = a + kSegments + 1, d = c + 1;
            s.indices.insert(s.indices.end(), {a, c, b, b, c, d});
        }
    return s;
}

// The sphere as a library model of one group; the lower half follows bone 1, the upper half bone 0.
int ModelMake(const Mesh& s, int kind) {
    int id = Model3_Create();
    Model3* m = Model3_Get(id);
    int nv = (int)s.positions.size(), np = (int)s.indices.size() / 3;
    // Room has to be reserved before the loop, which writes the arrays by index and does not
    // append.
    Model3_VertexArraysReserve(m, nv);
    m->vertexCount = m->normalCount = m->colourCount = m->uvCount = nv;
    for (int i = 0; i < nv; ++i) {
        m->positions[(size_t)i] = s.positions[(size_t)i];
        m->normals[(size_t)i] = s.normals[(size_t)i];
        m->colours[(size_t)i] = {200, 180, 160, 255};
        m->uvs[(size_t)i] = {0, 0};
        // With weight 1 the first bone takes the whole vertex and the second, bone 0, adds
        // nothing. PlainStart gives its vertices the same bones and weight.
        m->skin[(size_t)i] = {(uint8_t)(s.positions[(size_t)i].y < 10 ? 1 : 0), 0, 1.0f, 1};
    }
    Model3_PolygonReserve(m, np);
    m->polygonCount = np;
    for (int p = 0; p < np; ++p) {
        MODEL3_POLYGON& poly = m->polygons[(size_t)p];
        poly = MODEL3_POLYGON{};
        poly.cornerCount = 3;
        for (int c = 0; c < 3; ++c) {
            int v = (int)s.indices[(size_t)p * 3 + (size_t)c];
            // The four arrays are filled in parallel, so vertex v is entry v in each of them and
            // one number serves all four indices.
            poly.corners[c] = {v, v, v, v, 0};
        }
    }
    m->groups.resize(1);
    Model3_GroupDefault(&m->groups[0]);
    m->groups[0].colour = {200, 180, 160, 255};
    m->groupCount = 1;
    m->boneCount = 2;
    m->lighting = 1;
    m->loaded = 1;
    MODEL3_RENDER* r = Model3Render_Get(id);
    // Comes after boneCount is set and before the poses are written, since the loop below fills
    // only the poses that exist by then.
    Model3Render_Resize(r);
    r->loadSeen = 1;
    for (auto& pose : r->poses) Mat4_Identity(&pose.animated);
    // The draw data is built last, from the finished arrays, groups and kind. A later change of
    // kind has to repeat the last two calls, as OursCase does.
    Model3_GroupGeometryBuild(m);
    Model3_RenderKindSet(m, kind);
    Model3_DrawBuild(m);
    return id;
}

// ---- the library's frame ----
struct Ours {
    // The window and context belong to the library; they are kept here only so that OursFrames can
    // make them current again after the plain program's turn.
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::vector<int> models;   // one per case kind
    std::vector<int> characters;
};

// Returns false when the program's own path can't be read or the library doesn't start; main then
// stops before anything is measured.
bool OursStart(Ours* o, const Mesh& s) {
    char self[512] = {};
    // readlink writes no terminating zero; the zeroed buffer and the size less one make sure that
    // there is one.
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return false;
    // Has to come before LibInit, so that the path is already in place during start-up.
    Win_ProgramPathOverride(self);   // the data folder beside the benchmark
    if (!ZQ.LibInit(nullptr)) return false;
    o->window = SDL_GL_GetCurrentWindow();
    o->context = SDL_GL_GetCurrentContext();
    Screen_BrightnessSet(1.0f);
    // Without the variable the library's own default stands. Any nonzero number turns
    // anti-aliasing on; 0 or text that is no number turns it off. It is settled here, before main
    // reads the sample count for the plain program.
    if (const char* aa = std::getenv("SCENE_BENCH_AA")) ZQ.AntiAliasSet(std::atoi(aa) != 0);
    LightingEnabled = 1;
    ZQ.CameraEyeSet(0, 60, -160);
    ZQ.CameraTargetSet(0, 10, 0);
    int model = ModelMake(s, 4);
    for (int i = 0; i < kCharacters; ++i) {
        int c = Chara_Create();
        CHARA_OBJECT* obj = Chara_Get(c);
        obj->model = model;
        // Ten columns by five rows, 24 units apart and centred on the origin, so spheres 20 wide
        // never touch. Character 37 is in column 7, row 3: x = 7 x 24 - 108 = 60, z = 3 x 24 - 48
        // = 24. The division i / 10 must stay in whole numbers to give the row.
        Chara_PositionSet(obj, {(float)(i % 10) * 24 - 108, 0, (float)(i / 10) * 24 - 48});
        Chara_MatrixUpdate(c);
        o->characters.push_back(c);
    }
    o->models.push_back(model);
    return true;
}

void OursCase(Ours* o, int kind, bool shader) {
    // All cases share this one model, switched in place; the characters refer to it by id and need
    // no change. The rebuild happens here, outside the timed frames.
    Model3* m = Model3_Get(o->models[0]);
    if (m->renderKind != kind) {
        Model3_RenderKindSet(m, kind);
        Model3_DrawBuild(m);
    }
    LibConfig.ShaderMode = shader ? 1 : 0;
}

Timing OursFrames(Ours* o, int frames) {
    // The plain program's turn leaves its own context current, and GL calls go to whichever
    // context is current on the thread.
    SDL_GL_MakeCurrent(o->window, o->context);
    double t0 = 0, c0 = 0;
    for (int i = 0; i < frames + kWarm; ++i) {
        // Waits for the warm-up frames to leave the graphics queue, so that none of their work
        // falls inside the measured time.
        if (i == kWarm) { glFinish(); t0 = Seconds(); c0 = CpuSeconds(); }
        Render_Frame();
        Gfx_Present(Shell.device, nullptr, nullptr, nullptr);
        // Finishing every frame charges its drawing to that frame and leaves nothing queued when
        // the clocks are read after the loop. PlainFrames waits at the same points, which keeps
        // the two comparable.
        glFinish();
    }
    return {(Seconds() - t0) / frames, (CpuSeconds() - c0) / frames};
}

// ---- the plain program ----
// Static models take one matrix; skinned ones blend two of the palette by the vertex's weight.
const char* kPlainVertex = R"(
uniform mat4 uWorld[2];   // the palette (the character's matrix twice here)
uniform mat4 uViewProj;
uniform vec3 uLightPos;
uniform vec3 uAmbient;
in vec3 aPos;
in vec3 aNormal;
in vec4 aColour;
in vec2 aBones;
in float aWeight;
out vec4 vColour;
void main() {
    vec4 q = vec4(aPos, 1.0);
#ifdef SKIN
    mat4 w1 = uWorld[int(aBones.x)];
    vec4 world = mix(uWorld[int(aBones.y)] * q, w1 * q, aWeight);
    vec3 n = normalize(mat3(w1) * aNormal);
#else
    vec4 world = uWorld[0] * q;
    vec3 n = normalize(mat3(uWorld[0]) * aNormal);
#endif
    float nl = max(dot(n, normalize(uLightPos - world.xyz)), 0.0);
    vColour = vec4(aColour.rgb * clamp(uAmbient + vec3(nl), 0.0, 1.0), aColour.a);
    gl_Position = uViewProj * world;
}
)";
// Carries its own version line, unlike the vertex text, which gets one in PlainStart.
const char* kPlainFragment = R"(#version 330 core
in vec4 vColour;
out vec4 oColour;
void main() { oColour = vColour; }
)";

struct Plain {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // One vertex array serves both programs, because PlainStart binds their attributes to the same
    // numbers.
    GLuint programs[2] = {}, vao = 0, vbo = 0, ibo = 0;   // static, skinned
    GLuint msFbo = 0, msColour = 0, msDepth = 0;          // with samples: drawn into, resolved into the window
    int indexCount = 0;
    std::vector<Mat4> worlds;
    Mat4 viewProjM;
};

GLuint Shader(GLenum type, const char* text) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

bool PlainStart(Plain* p, const Mesh& s, const std::vector<Mat4>& worlds, const Mat4& viewProj, int samples) {
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    p->window = SDL_CreateWindow("plain", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
    if (!p->window) return false;
    p->context = SDL_GL_CreateContext(p->window);
    if (!p->context) return false;
    // A swap that waited for the display's refresh would measure the display and not the drawing.
    // It applies to the current context, so it follows the context's creation.
    SDL_GL_SetSwapInterval(0);
    for (int k = 0; k < 2; ++k) {
        // GLSL wants the version line before anything else, so the SKIN define goes between it and
        // the shared text.
        std::string vs = std::string("#version 330 core\n") + (k ? "#define SKIN 1\n" : "") + kPlainVertex;
        GLuint prog = glCreateProgram();
        glAttachShader(prog, Shader(GL_VERTEX_SHADER, vs.c_str()));
        glAttachShader(prog, Shader(GL_FRAGMENT_SHADER, kPlainFragment));
        const char* names[] = {"aPos", "aNormal", "aColour", "aBones", "aWeight"};
        // Bound locations take effect only at linking, so this has to stay ahead of glLinkProgram.
        // The static program doesn't use aBones and aWeight, and binding names that a program
        // lacks is allowed.
        for (GLuint i = 0; i < 5; ++i) glBindAttribLocation(prog, i, names[i]);
        glLinkProgram(prog);
        p->programs[k] = prog;
    }
    // 40 bytes without padding: position at 0, normal at 12, colour at 24, bones at 28, weight at
    // 36. The attribute offsets below repeat these numbers and must change with the fields.
    struct V { float x, y, z, nx, ny, nz; uint32_t colour; float bones[2], weight; };
    std::vector<V> v;
    for (size_t i = 0; i < s.positions.size(); ++i) {
        const Vec3 &q = s.positions[i], &n = s.normals[i];
        // The colour is read as bytes in memory order: on a little-endian machine 0xFFA0B4C8 lies
        // as C8 B4 A0 FF, that is 200, 180, 160, 255, the colour ModelMake gives the library's
        // model.
        v.push_back({q.x, q.y, q.z, n.x, n.y, n.z, 0xFFA0B4C8u, {q.y < 10 ? 1.0f : 0.0f, 0.0f}, 1.0f});
    }
    glGenVertexArrays(1, &p->vao);
    glBindVertexArray(p->vao);
    glGenBuffers(1, &p->vbo);
    glBindBuffer(GL_ARRAY_BUFFER, p->vbo);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(v.size() * sizeof(V)), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &p->ibo);
    // The vertex array remembers this binding and the attribute pointers, so it must be bound
    // already; a frame then only binds the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(s.indices.size() * 4), s.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), (void*)0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), (void*)12);
    glEnableVertexAttribArray(2);
    // Normalised, so a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), (void*)24);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(V), (void*)28);
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, sizeof(V), (void*)36);
    // With no samples msFbo stays 0, which GL takes as the window's own framebuffer, and
    // PlainFrames then draws straight into the window.
    if (samples > 0) {
        glGenRenderbuffers(1, &p->msColour);
        glBindRenderbuffer(GL_RENDERBUFFER, p->msColour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, kW, kH);
        glGenRenderbuffers(1, &p->msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, p->msDepth);
        // Colour and depth must have the same number of samples, or the framebuffer is not
        // complete and the check below fails.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, kW, kH);
        glGenFramebuffers(1, &p->msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, p->msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, p->msColour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, p->msDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    p->indexCount = (int)s.indices.size();
    p->worlds = worlds;
    p->viewProjM = viewProj;
    return true;
}

Timing PlainFrames(Plain* p, int frames, bool skinned) {
    GLuint prog = p->programs[skinned ? 1 : 0];
    SDL_GL_MakeCurrent(p->window, p->context);
    double t0 = 0, c0 = 0;
    for (int i = 0; i < frames + kWarm; ++i) {
        if (i == kWarm) { glFinish(); t0 = Seconds(); c0 = CpuSeconds(); }
        glBindFramebuffer(GL_FRAMEBUFFER, p->msFbo);
        glViewport(0, 0, kW, kH);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(prog);
        glBindVertexArray(p->vao);
        // Sent without transposing: the library's matrices multiply row vectors and keep the
        // translation in row 3, and GL reads each stored row as a column, so matrix times vector
        // in the shader gives the same result.
        glUniformMatrix4fv(glGetUniformLocation(prog, "uViewProj"), 1, GL_FALSE, &p->viewProjM.m[0][0]);
        glUniform3f(glGetUniformLocation(prog, "uLightPos"), 0, 100, -100);
        glUniform3f(glGetUniformLocation(prog, "uAmbient"), 0.3f, 0.3f, 0.3f);
        GLint world = glGetUniformLocation(prog, "uWorld");
        for (const Mat4& w : p->worlds) {
            // Both programs are sent two matrices, so the upload is alike in every case; the
            // static one reads only the first.
            Mat4 two[2] = {w, w};
            glUniformMatrix4fv(world, 2, GL_FALSE, &two[0].m[0][0]);
            glDrawElements(GL_TRIANGLES, p->indexCount, GL_UNSIGNED_INT, nullptr);
        }
        if (p->msFbo) {
            // A blit from a multisampled framebuffer resolves the samples; source and target
            // rectangles must be of the same size for it. It has to come before the swap, which
            // shows only the window's framebuffer.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, p->msFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, kW, kH, 0, 0, kW, kH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        SDL_GL_SwapWindow(p->window);
        glFinish();
    }
    return {(Seconds() - t0) / frames, (CpuSeconds() - c0) / frames};
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper of the two middle
// values: of 1, 2, 3, 4 it returns 3. The list must not be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    // The last argument 0 keeps a value already set outside. All three are set before OursStart,
    // which brings up the library.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Has to agree with kW and kH, from which the plain program takes its window size.
    setenv("ZQ_SCREEN", "1280x720", 0);
    Mesh s = SphereMake();
    Ours ours;
    if (!OursStart(&ours, s)) {
        std::fprintf(stderr, "the library did not start\n");
        return 1;
    }
    // Draws 11 frames, kWarm and one more; the world, view and projection matrices read below are
    // the ones these frames left behind.
    OursFrames(&ours, 1);   // the matrices of a drawn frame
    if (std::getenv("SCENE_BENCH_COUNTS")) std::printf("drawn: %d models, %d polygons\n", DrawModelCount_Get(), DrawPolyCount_Get());
    std::vector<Mat4> worlds;
    for (int c : ours.characters) worlds.push_back(CharaRender_Get(c)->world);
    Mat4 view, proj, viewProj;
    Gfx_TransformGet(Shell.device, GFX_TS_VIEW, &view);
    Gfx_TransformGet(Shell.device, GFX_TS_PROJECTION, &proj);
    Mat4_Multiply(&viewProj, &view, &proj);
    // Taken from the device's parameters after start-up, so the plain program follows the sample
    // count in use and not the one asked for.
    int samples = Shell.params.multiSampleType;
    Plain plain;
    if (!PlainStart(&plain, s, worlds, viewProj, samples)) {
        std::fprintf(stderr, "no plain GL context\n");
        return 1;
    }
    struct Case { const char* name; int kind; bool shader; } cases[] = {
        {"static, fixed-function", 4, false},
        {"skinned, fixed-function", 5, false},
        {"static, shader path", 4, true},
        {"skinned, shader path", 5, true},
    };
    // A part of the name is enough: "static" runs the first and third case, "shader" the last two.
    const char* only = std::getenv("SCENE_BENCH_CASE");   // runs only the cases whose name holds it
    // At least one round, even for 0 or text that is no number, so that Median has a value to
    // return.
    if (const char* r = std::getenv("SCENE_BENCH_ROUNDS")) g_rounds = std::max(1, std::atoi(r));
    int worst = 0;
    for (const Case& c : cases) {
        if (only && !std::strstr(c.name, only)) continue;
        OursCase(&ours, c.kind, c.shader);
        std::vector<double> a, b, ca, cb;
        for (int r = 0; r < g_rounds; ++r) {
            // SCENE_BENCH_SIDE=ours or plain runs one side only (to profile it).
            const char* side = std::getenv("SCENE_BENCH_SIDE");
            // Stands in for the side that is not run: one second a frame, printed as 1000.00 ms,
            // which keeps the divisions defined. The ratio then compares nothing.
            Timing none{1, 1};
            Timing x = side && !std::strcmp(side, "plain") ? none : OursFrames(&ours, kFrames);
            Timing y = side && !std::strcmp(side, "ours") ? none : PlainFrames(&plain, kFrames, c.kind == 5);
            a.push_back(x.wall), ca.push_back(x.cpu);
            b.push_back(y.wall), cb.push_back(y.cpu);
        }
        // The ratio of the two medians, not the median of each round's ratio, so one disturbed
        // round on either side hardly moves it.
        double ra = Median(a), rb = Median(b), ratio = ra / rb;
        std::printf("scene frame, %d characters, %zu triangles, %dx%d, %d samples, %s: ours %.2f ms, plain GL %.2f ms, "
                    "ratio %.2fx (goal <= 1.30x); processor time %.2f / %.2f ms, ratio %.2fx\n",
                    kCharacters, s.indices.size() / 3 * kCharacters, kW, kH, samples, c.name, ra * 1e3, rb * 1e3, ratio,
                    Median(ca) * 1e3, Median(cb) * 1e3, Median(ca) / Median(cb));
        // Shows each case as soon as it is done, even when the output goes to a file or a pipe.
        std::fflush(stdout);
        if (ratio > 1.3) worst = 1;
    }
    (void)worst;
    return 0;
}
