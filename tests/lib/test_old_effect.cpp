// The old effect document: creation with its defaults, reuse of a slot, and the key search and
// interpolation over its keys.
#include "lib/scene/old_effect.h"
#include "tests/lib/test_app.h"

#include <cstring>

TEST(OldEffect, NewDocumentHasItsDefaultsAndASecondNewResetsOnlyThem) {
    EXPECT_EQ(EffectDoc_New(-1), nullptr);
    EXPECT_EQ(EffectDoc_New(kEffectDocSlots), nullptr);
    EFFECT_DOC* d = EffectDoc_New(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(EffectDoc_Get(0), d);
    EXPECT_EQ(d->version, 2003000);
    EXPECT_STREQ(d->name, "新規.ZQE");
    EXPECT_EQ(d->partCount, 1);
    EXPECT_EQ(d->frames, 180);
    const int first[5] = {0, 4, 1, 1, 1};
    EXPECT_EQ(std::memcmp(d->parts[0].settings, first, sizeof first), 0);
    for (int p = 1; p < kEffectDocParts; ++p) {
        EXPECT_EQ(d->parts[p].settings[2], 1); EXPECT_EQ(d->parts[p].settings[4], 1);
        EXPECT_EQ(d->parts[p].keyCount, 0) << "only the parts below partCount get a key";
    }
    EXPECT_EQ(d->parts[0].keyCount, 1);
    EXPECT_EQ(d->parts[0].keys[0].frame, 0);

    d->partCount = 3;
    d->frames = 60;
    d->parts[0].keyCount = 5;
    d->parts[0].keys[0].frame = 7;
    d->parts[0].keys[1].a[0] = 42;
    std::strcpy(d->name, "x");
    EXPECT_EQ(EffectDoc_New(0), d);
    EXPECT_STREQ(d->name, "新規.ZQE");
    EXPECT_EQ(d->frames, 180);
    EXPECT_EQ(d->parts[0].keyCount, 1);
    EXPECT_EQ(d->parts[0].keys[0].frame, 0);
    EXPECT_EQ(d->parts[0].keys[1].a[0], 42.0f) << "the rest of the content stays";
}

TEST(OldEffect, KeySearchAndInterpolation) {
    EFFECT_DOC* d = EffectDoc_New(0);
    ASSERT_NE(d, nullptr);
    EFFECT_DOC_PART& p = d->parts[0];
    p.keyCount = 4;
    for (int k = 0; k < 4; ++k) p.keys[k].frame = 10 * k;
    for (int k = 0; k < 4; ++k) p.keys[k].a[0] = p.keys[k].b[0] = p.keys[k].c[5] = (float)(10 * k);
    struct Case { int frame, key, next; float blend; } cases[] = {
        {0, 0, 1, 0.0f}, {5, 0, 1, 0.5f}, {10, 1, 2, 0.0f}, {25, 2, 3, 0.5f}, {35, 3, 3, 0.0f}, {-5, 3, 3, 0.0f}};
    for (const Case& c : cases) {
        EffectDoc_KeySearch(c.frame);
        EXPECT_EQ(p.key, c.key) << c.frame;
        EXPECT_EQ(p.nextKey, c.next) << c.frame;
        EXPECT_FLOAT_EQ(p.blend, c.blend) << c.frame;
    }
    // Evenly spaced values around an inner key: Catmull-Rom keeps the line.
    EffectDoc_PartInterpolate(0, 0, 1, 0.5f);
    EXPECT_NEAR(p.current[0], 15.0f, 1e-4f);
    EXPECT_NEAR(p.current[3], 15.0f, 1e-4f);
    EXPECT_NEAR(p.current[11], 15.0f, 1e-4f);
    // At the first key the key before is the key itself: (0, 0, 10, 20) at 0.5 gives 4.375.
    EffectDoc_PartInterpolate(0, 0, 0, 0.5f);
    EXPECT_NEAR(p.current[0], 4.375f, 1e-4f);
    // A key count from nowhere stays inside the sixteen keys.
    p.keyCount = 1000;
    EffectDoc_KeySearch(500);
    EXPECT_EQ(p.key, kEffectDocKeys - 1);
    EffectDoc_PartInterpolate(0, 0, 999, 1.0f);
    EffectDoc_PartInterpolate(0, 7, 0, 1.0f);
}
