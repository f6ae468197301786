// The game's build of the library: its version and the hooks of a minimal game program.
#include <gtest/gtest.h>

#include "lib/core/library.h"

const char* AppTitle = "Vantelmoride 2021.1121";
void Library::App_Frame() {}
void Library::App_SceneDraw() {}
void Library::App_OverlayDraw() {}
int App_WndMsg(WinHandle, unsigned, WinParam, WinLong) { return 0; }

TEST(GameBuild, VersionIsTheGamesOwn) {
    char* v = VersionTextGet();
    EXPECT_STREQ(v, "2021.1121");
    delete[] v;
    EXPECT_DOUBLE_EQ(VersionGet(), 2021.1121);
}
