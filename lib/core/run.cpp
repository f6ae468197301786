// The pass end of both programs' loops and the random seed of scripted runs.
#include "lib/core/run.h"

#include <cstdlib>

#include "lib/core/loader.h"
#include "lib/core/trace.h"
#include "platform/win/script_input.h"

void Run_PassEnd() {
    if (ScriptInput_Active() && LibDataLoader_StateGet() == LOADER_RUNNING) LibDataLoader_QueueWait();
    Trace_Flush();
    ScriptInput_PassEnd();
}

unsigned Run_RandomSeed(unsigned otherwise) {
    if (const char* s = std::getenv("ZQ_SEED"))
        if (*s) return (unsigned)std::strtoul(s, nullptr, 10);
    return ScriptInput_Active() ? 1u : otherwise;
}
