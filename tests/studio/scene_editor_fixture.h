// A fixture for the scene editors' tests: the library started on a folder of its own with the editors'
// real hooks, and at the end the effects, maps and map sets they made freed with the shell's indices
// of them, so that the next test starts without them.
#pragma once
#include "lib/scene/effect.h"
#include "lib/scene/effect_instance.h"
#include "lib/scene/map3.h"
#include "lib/scene/mapdata.h"
#include "studio/shell/modes.h"
#include "tests/studio/studio_fixture.h"

class SceneEditorTest : public StudioLibTest {
protected:
    void SetUp() override {
        StudioLibTest::SetUp();
        Mode_HooksReset();   // the editors' own hooks, not the fixture's recorders
    }
    void TearDown() override {
        Mode_Switch(0);
        Effect_DataFreeAll();
        EffectInstance_FreeAll();
        Map3_FreeAll();
        MapData_FreeAll();
        EffectEditDataIndex = EditMap3Index = -1;
        StudioLibTest::TearDown();
    }
};
