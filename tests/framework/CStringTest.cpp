/*
 * Checks the framework's CString: out-of-range slices, searching and replacing, and comparing and
 * joining with wide literals.
 */
#include <gtest/gtest.h>

#include "framework/CString.h"

// Counts past the end clamp to the text, and negative starts or counts give empty text instead of
// failing.
TEST(CString, SlicesClampToTheText)
{
    CString text = L"C:\\a\\b";
    EXPECT_STREQ(L"C:", text.Left(2));
    EXPECT_STREQ(L"a\\b", text.Mid(3));
    EXPECT_STREQ(L"a", text.Mid(3, 1));
    EXPECT_STREQ(L"\\b", text.Right(2));
    EXPECT_STREQ(L"C:\\a\\b", text.Left(99));
    EXPECT_STREQ(L"", text.Mid(99));
    // Negative start and count together still answer empty.
    EXPECT_STREQ(L"", text.Mid(-3, -1));
    EXPECT_STREQ(L"", text.Right(-1));
}

TEST(CString, SearchAndReplace)
{
    CString text = L"a/b/c";
    EXPECT_EQ(1, text.Find(L'/'));
    EXPECT_EQ(3, text.Find(L'/', 2));
    EXPECT_EQ(3, text.ReverseFind(L'/'));
    EXPECT_EQ(-1, text.Find(L"x"));
    EXPECT_EQ(-1, text.Find(L'/', 99));
    EXPECT_EQ(2, text.Replace(L'/', L'\\'));
    EXPECT_STREQ(L"a\\b\\c", text);
    CString words = L"aaa";
    // Replacement does not rescan inserted text: each of the three original "a" is replaced once,
    // giving six.
    EXPECT_EQ(3, words.Replace(L"a", L"aa"));
    EXPECT_STREQ(L"aaaaaa", words);
}

TEST(CString, ComparisonAndJoining)
{
    CString name = L"Update.exe";
    EXPECT_EQ(0, name.CompareNoCase(L"UPDATE.EXE"));
    EXPECT_NE(0, name.CompareNoCase(L"MyUpdate.exe"));
    EXPECT_TRUE(name == L"Update.exe");
    // A CString built from nullptr compares equal to empty text.
    EXPECT_TRUE(CString(nullptr) == L"");
    EXPECT_STREQ(L"更新Update.exe!", L"更新" + name + L'!');
}
