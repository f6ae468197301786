// Compiling and linking the device layer's GLSL programs.
#include "platform/gfx/gl_program.h"

#include <cstdio>

namespace {
// Turns GLSL sources into a linked program, with the link status alone deciding the result.
// StageCompile logs a failed stage but still hands back its shader name, so a bad stage surfaces
// as a failed link, after which GlProgram_Build deletes the program and returns 0.
GLuint StageCompile(const char* what, GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "gfx: the %s %s shader does not compile: %s\n", what,
                     kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    }
    return s;
}
}  // namespace

GLuint GlProgram_Build(const char* what, const char* vertexSource, const char* fragmentSource,
                       const char* const* attributes, int attributeCount) {
    GLuint v = StageCompile(what, GL_VERTEX_SHADER, vertexSource);
    GLuint f = StageCompile(what, GL_FRAGMENT_SHADER, fragmentSource);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    // Bindings take effect only at the next link, so they must precede glLinkProgram. With the
    // default count of 0 the null array is not read.
    for (int i = 0; i < attributeCount; ++i) glBindAttribLocation(p, (GLuint)i, attributes[i]);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; GL frees them once the program goes.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        std::fprintf(stderr, "gfx: the %s program does not link: %s\n", what, log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}
