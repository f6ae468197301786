// libFuzzer target for program mode's compiler and run-time: any bytes as a source file are compiled (or
// refused with a message), written as "Program.ZQS" in memory, and run for a few slices with the keys the
// input names held down. Nothing may read or write past a table, and the run must stay within its slices.
// Commands that reach the library's pools (images, models, folders) are not run here: the fuzzer tests
// the script's own tables and arithmetic.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/core/library.h"
#include "studio/scene_edit/script_compiler.h"
#include "studio/scene_edit/script_runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SCRIPT_PROGRAM* program = Script_Create();
    char error[256];
    if (!Program_CompileSource(program, (const char*)data, size, error, sizeof error)) {
        if (program->functions[0]->commandCount != 0) std::abort();
        return 0;
    }
    std::vector<unsigned char> zqs;
    if (!Program_ZQSBytes(program, &zqs)) std::abort();
    // The commands that touch files, images and models are dropped: only the script's own state runs.
    SCRIPT_FUNCTION* f = program->functions[0];
    for (int n = 0; n < f->commandCount; n++) {
        int op = f->commands[n].opcode;
        if (op == SOP_FONT || op == SOP_IMG_LOAD || op == SOP_IMG_DRAW || op == SOP_POLY_LOAD || op == SOP_FOLDER ||
            (op >= SOP_POLY_POS && op <= SOP_LIGHT_POS))
            f->commands[n].opcode = SOP_NONE;
    }
    memset(ZQ.Key, 0, sizeof ZQ.Key);
    if (size > 0) ZQ.Key[data[0]] = 1;
    Script_VarClear();
    program->running = 1;
    for (int slice = 0; slice < 4 && program->running; slice++) Script_Run();
    program->running = 0;
    return 0;
}
