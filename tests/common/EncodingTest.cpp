/*
 * Tests the conversions between UTF-16, UTF-8 and the ANSI code page, bounded wide formatting, and
 * the detection of a byte buffer's encoding. Each test calls the functions directly. The ANSI test
 * first checks that the code page is 936 and expects bytes of that code page, so it only passes
 * under that locale.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "common/Encoding.h"

TEST(Encoding, Utf8RoundTripKeepsChineseText)
{
    const char* utf8 = "检查更新 Rewrix工具";
    CString wide = Utf8ToWide(utf8);
    EXPECT_STREQ(L"检查更新 Rewrix工具", wide);
    // Converting back must give byte-identical UTF-8, so nothing is lost or altered on the round
    // trip.
    EXPECT_EQ(utf8, WideToUtf8(wide));
}

TEST(Encoding, EmptyAndNullConvertToEmpty)
{
    EXPECT_TRUE(Utf8ToWide(nullptr).IsEmpty());
    EXPECT_TRUE(Utf8ToWide("").IsEmpty());
    EXPECT_EQ(0u, WideToUtf8(L"").size());
    EXPECT_EQ(0u, WideToUtf8(nullptr).size());
    EXPECT_EQ(0u, WideToAnsi(CString()).size());
}

TEST(Encoding, MalformedUtf8IsReplacedNotRefused)
{
    // The literal is split so that b is not read as part of the \xff escape. Only the two ends are
    // checked, because the number of replacement characters for the bad byte is not pinned down.
    CString wide = Utf8ToWide("a\xff" "b");
    EXPECT_EQ(L'a', wide.GetAt(0));
    EXPECT_EQ(L'b', wide.GetAt(wide.GetLength() - 1));
}

TEST(Encoding, AnsiIsCodePage936UnderTheTestLocale)
{
    EXPECT_EQ(936u, GetACP());
    EXPECT_EQ("\xbc\xec\xb2\xe9\xb8\xfc\xd0\xc2", WideToAnsi(L"检查更新"));
    // A character the code page lacks becomes its default character.
    EXPECT_EQ("a?b", WideToAnsi(L"a\u0e01b"));
}

TEST(Encoding, FormatTextUsesWidePrintfRules)
{
    CString folder = L"Rewrix工具";
    EXPECT_STREQ(L"Rewrix工具/update.json", FormatText(L"%s/update.json", folder.GetString()));
    EXPECT_STREQ(L"07/5000 -12 123456789012", FormatText(L"%02d/5000 %d %I64d", 7, -12, 123456789012LL));
}

TEST(Encoding, FormatTextCutsWhatDoesNotFitItsBuffer)
{
    std::wstring longText(kFormatBufferChars + 50, L'x');
    CString result = FormatText(L"%s", longText.c_str());
    // One character of the buffer goes to the terminating zero, so the longest result is
    // kFormatBufferChars - 1, and a text of exactly that length is kept whole.
    EXPECT_EQ(kFormatBufferChars - 1, result.GetLength());
    std::wstring fits(kFormatBufferChars - 1, L'y');
    EXPECT_EQ(kFormatBufferChars - 1, FormatText(L"%s", fits.c_str()).GetLength());
}

struct DetectCase {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    int mark;
};

TEST(Encoding, DetectTextEncodingTable)
{
    // Each case gives its input, the expected encoding and the mark length that must be written
    // through the out pointer. The cases pin these rules: a partial mark or a lead byte cut off at
    // the end still counts as UTF-8, a four-byte sequence does not, and a double-quoted utf-8 or
    // UTF-8 declaration at the very start overrides bytes that are not UTF-8.
    const DetectCase cases[] = {
        {"empty", "", EncodingAnsi, 0},
        {"ascii", "{\"data\":[]}", EncodingUtf8, 0},
        {"utf8 mark", "\xEF\xBB\xBF{}", EncodingUtf8, 3},
        {"incomplete mark", "\xEF\xBB", EncodingUtf8, 0},
        {"utf16le mark", std::string("\xFF\xFE\0\0", 4), EncodingUtf16Le, 2},
        {"utf16be mark", "\xFE\xFF\0a", EncodingUtf16Be, 2},
        {"ff without fe", "\xFF" "a", EncodingAnsi, 0},
        {"gbk text", "\xbc\xec\xb2\xe9", EncodingAnsi, 0},
        {"chinese utf8", "\xe6\xa3\x80\xe6\x9f\xa5", EncodingUtf8, 0},
        {"four-byte emoji", "\xF0\x9F\x98\x80", EncodingAnsi, 0},
        {"lead at end", "ab\xC3", EncodingUtf8, 0},
        {"three-byte lead in last two", "ab\xE6\xa3", EncodingUtf8, 0},
        {"lead then non-continuation", "\xC3" "a", EncodingAnsi, 0},
        {"lone continuation", "\x80" "abc", EncodingAnsi, 0},
        {"xml utf-8 declaration", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\xFF", EncodingUtf8, 0},
        {"xml UTF-8 declaration", "<?xml encoding=\"UTF-8\"?>\xFF", EncodingUtf8, 0},
        {"xml mixed case", "<?xml encoding=\"Utf-8\"?>\xFF", EncodingAnsi, 0},
        {"xml single quotes", "<?xml encoding='utf-8'?>\xFF", EncodingAnsi, 0},
        {"xml after blank", " <?xml encoding=\"utf-8\"?>\xFF", EncodingAnsi, 0},
    };
    for (const DetectCase& c : cases) {
        // Starts at -1 so the check below proves the mark is written in every case, as 0 when
        // there is none.
        int mark = -1;
        auto bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(c.encoding, DetectTextEncoding(bytes, c.bytes.size(), &mark)) << c.name;
        EXPECT_EQ(c.mark, mark) << c.name;
        // Passing null for the mark must not change the answer.
        EXPECT_EQ(c.encoding, DetectTextEncoding(bytes, c.bytes.size(), nullptr)) << c.name;
    }
}

TEST(Encoding, IsUtf8TextOfNothingIsFalse)
{
    // Zero bytes do not count as UTF-8, which agrees with empty input being detected as ANSI.
    EXPECT_FALSE(IsUtf8Text(reinterpret_cast<const unsigned char*>(""), 0));
    EXPECT_TRUE(IsUtf8Text(reinterpret_cast<const unsigned char*>("a"), 1));
}
