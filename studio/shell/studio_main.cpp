// Ostrel's entry point: starts the library, then the studio shell and its message loop.
#include "lib/core/library.h"
#include <string>

#include "lib/core/trace.h"
#include "platform/win/script_input.h"
#include "studio/shell/message_loop.h"
#include "studio/shell/studio.h"

int main(int argc, char** argv) {
    if (!ScriptInput_Start()) return 2;
    Studio.limit = 65000;
    if (!ZQ.LibInit(nullptr)) {
        ZQ.MessageShow("初期化に失敗しました。");
        return -1;
    }
    ZQ.LogPrint("データフォルダ : %s", ZQ.DataFolder);
    ZQ.LogPrint("ビデオチップ識別 : %d", ZQ.ShaderLevel);
    // The shell takes the path quoted, as the system passes it.
    std::string line;
    if (argc > 1) line = std::string("\"") + argv[1] + "\"";
    Studio_Startup(line.empty() ? nullptr : line.c_str());
    int code = Studio_MessageLoop();
    Trace_Finish("mode %d sub-mode %d", ZQ.EditMode, ZQ.EditSubMode);
    return ScriptInput_ExitCode(code);
}
