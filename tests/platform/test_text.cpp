// CP932 <-> UTF-8: every character of the code page round trips (the duplicate codes settle on their
// canonical code), the second byte 0x5C stays a backslash, bad bytes become '?' and the conversion goes
// on, and output that does not fit is cut at a character boundary.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/text/text.h"

namespace {

std::string ToUtf8(const std::string& cp932, bool* whole = nullptr, int size = 256) {
    std::string out((size_t)size, '\0');
    bool ok = Text_Cp932ToUtf8(cp932.data(), (int)cp932.size(), out.data(), size);
    if (whole) *whole = ok;
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::string ToCp932(const std::string& utf8, bool* whole = nullptr, int size = 256) {
    std::string out((size_t)size, '\0');
    bool ok = Text_Utf8ToCp932(utf8.data(), (int)utf8.size(), out.data(), size);
    if (whole) *whole = ok;
    out.resize(std::strlen(out.c_str()));
    return out;
}

bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (!n || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

TEST(Cp932, KnownTextsRoundTrip) {
    struct Case {
        const char* cp932;
        const char* utf8;
    } cases[] = {
        {"\x95\x5C\x8E\xA6", "表示"},                                  // 0x5C as a second byte
        {"C:\\Data\\\x95\x5C.zqp", "C:\\Data\\表.zqp"},               // a path: its backslashes stay backslashes
        {"\x83\x5C\x83\x74\x83\x67", "ソフト"},
        {"\xB1\xB2\xB3", "ｱｲｳ"},                                       // half-width katakana
        {"\x81\x5B\x81\x60", "ー～"},
        {"abc~\\", "abc~\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        bool whole = false;
        EXPECT_EQ(ToUtf8(c.cp932, &whole), c.utf8);
        EXPECT_TRUE(whole);
        EXPECT_EQ(ToCp932(c.utf8, &whole), c.cp932);
        EXPECT_TRUE(whole);
    }
}

TEST(Cp932, EveryTwoByteCodeRoundTripsExceptTheDuplicatesWhichSettle) {
    int valid = 0, settled = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead <= 0xDF) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            std::string code = {(char)lead, (char)trail};
            bool whole = false;
            std::string u = ToUtf8(code, &whole, 16);
            if (!whole) continue;
            ++valid;
            std::string back = ToCp932(u, &whole, 16);
            ASSERT_TRUE(whole) << std::hex << lead << trail;
            if (back != code) {
                ++settled;
                // A duplicate settles on a code that itself round trips.
                ASSERT_EQ(ToCp932(ToUtf8(back)), back);
            }
        }
    }
    EXPECT_EQ(valid, 9604);   // 9795 characters in the code page, less 191 single bytes
    EXPECT_EQ(settled, 398);
    // For example the NEC-selected IBM extension 0xED40 settles on the IBM code 0xFA5C.
    EXPECT_EQ(ToCp932(ToUtf8("\xED\x40")), "\xFA\x5C");
}

TEST(Cp932, BadBytesBecomeQuestionMarksAndTheRestIsKept) {
    struct Case {
        std::string cp932;
        const char* utf8;
    } cases[] = {
        {"a\x80" "b", "a?b"},
        {"a\xA0" "b", "a?b"},
        {"\xFD\xFE\xFF" "c", "???c"},
        {"\x95\x5C\x95", "表?"},          // a lead byte cut off at the end
        {std::string("\x85\x40x", 3), "?x"},   // an unassigned two-byte code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        bool whole = true;
        EXPECT_EQ(ToUtf8(c.cp932, &whole), c.utf8);
        EXPECT_FALSE(whole);
    }
    bool whole = true;
    EXPECT_EQ(ToCp932("a\xE3\x81", &whole), "a?");   // a UTF-8 sequence cut off
    EXPECT_FALSE(whole);
    EXPECT_EQ(ToCp932("x\xF0\x9F\x98\x80y", &whole), "x?y");   // no such character in the code page
    EXPECT_FALSE(whole);
}

TEST(Cp932, OutputThatDoesNotFitIsCutAtACharacterBoundary) {
    std::string cp932;
    for (int i = 0; i < 10; ++i) cp932 += "\x95\x5C";   // ten 表, 30 bytes of UTF-8
    for (int size : {2, 3, 4, 5, 7, 29, 30}) {
        SCOPED_TRACE(size);
        bool whole = true;
        std::string u = ToUtf8(cp932, &whole, size);
        EXPECT_FALSE(whole);
        EXPECT_EQ(u.size(), (size_t)((size - 1) / 3 * 3));
        EXPECT_TRUE(ValidUtf8(u));
    }
    bool whole = true;
    std::string back = ToCp932("表示表示", &whole, 4);   // room for one two-byte character and a half
    EXPECT_FALSE(whole);
    EXPECT_EQ(back, "\x95\x5C");
}

// Saves go through a temporary file: a link is saved through to its target, permissions stay, a failed
// save leaves the old file; whole-file reads refuse what is no regular file.
TEST(TextFiles, SavesKeepLinksAndPermissionsAndReadsTakeRegularFilesOnly) {
    char tmpl[] = "/tmp/zqtext_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string target = dir + "/real.dat", link = dir + "/link.dat";
    ASSERT_TRUE(Text_FileWriteAtomic(target.c_str(), "old", 3));
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(symlink("real.dat", link.c_str()), 0);
    ASSERT_TRUE(Text_FileWriteAtomic(link.c_str(), "newer", 5));
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    std::vector<uint8_t> got;
    ASSERT_TRUE(Text_FileReadAll(target.c_str(), &got));
    EXPECT_EQ(std::string(got.begin(), got.end()), "newer");
    // A new file gets the usual permissions; no temporary file is left beside either.
    std::string fresh = dir + "/fresh.dat";
    ASSERT_TRUE(Text_FileWriteAtomic(fresh.c_str(), "x", 1));
    mode_t mask = umask(0);
    umask(mask);
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 3);
    // A save into a missing folder fails and writes nothing.
    EXPECT_FALSE(Text_FileWriteAtomic((dir + "/no/such.dat").c_str(), "x", 1));
    // A folder, or a device, is no file to read whole.
    EXPECT_FALSE(Text_FileReadAll(dir.c_str(), &got));
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(Text_FileReadAll("/dev/zero", &got));
    std::filesystem::remove_all(dir);
}

}  // namespace
