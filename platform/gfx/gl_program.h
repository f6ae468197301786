// GL programs of the device layer: compile a vertex and a fragment stage and link them, with the
// compiler's and linker's messages on stderr. Main thread, with the device's context current.
#pragma once
#include <epoxy/gl.h>

// Attribute names bound to locations 0, 1, ... before linking (may be null). Returns 0 when the program
// does not compile or link.
GLuint GlProgram_Build(const char* what, const char* vertexSource, const char* fragmentSource,
                       const char* const* attributes = nullptr, int attributeCount = 0);
