// Ostrel's entry point: starts the library, then the studio shell and its message loop.
#include "lib/core/library.h"
#include <string>

#include "studio/shell/message_loop.h"
#include "studio/shell/studio.h"

int main(int argc, char** argv) {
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
    return Studio_MessageLoop();
}
