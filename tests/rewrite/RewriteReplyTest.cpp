/*
 * Checks how ReadRewriteReply turns a transfer result code and a reply body into an optional
 * result text and an optional similarity text, where an empty optional means the window keeps what
 * it shows. Also checks that ReadLeadingNumber reads numbers exactly as atof does in the "C"
 * locale. The cases cover transfer failures, the ret values that are acted on, member lookup by
 * any letter case, how like is read, the cut of overlong output to 50000 characters, and malformed
 * or deeply nested bodies.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "rewrite/RewriteReply.h"

namespace {

// The empty optional that stands for a text ReadRewriteReply leaves unset.
const std::optional<std::wstring> kUnchanged;

// Turns the CString result into a wstring so it can be compared with the expected values, keeping
// the empty case empty.
std::optional<std::wstring> Text(const std::optional<CString>& text)
{
    return text ? std::optional<std::wstring>(text->Str()) : kUnchanged;
}

// Puts depth '[' then depth ']' after the output, so the parser must get through the nesting to
// accept the body. At 900 the output is read; at 5000 nothing is.
std::string Nested(int depth)
{
    return "{\"ret\":0,\"output\":\"深\",\"x\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

}  // namespace

TEST(RewriteReply, ShowsWhatTheReplySays)
{
    // resultCode is the transfer's result, where 0 is success and any other value gives the
    // failure text without the body being read.
    struct Case {
        int resultCode;
        std::string body;
        std::optional<std::wstring> result;
        std::optional<std::wstring> similarity;
    };
    // Traced for like: "1e999" gives infinity, which is clamped to 2147483647, and "-0.256" gives
    // -25.6, truncated toward zero to -25. A ret of 1.9 has integer part 1 and fails, 0.7 has
    // integer part 0 and succeeds, and 1e300 is neither 0 nor 1.
    const Case cases[] = {
        // Any failed transfer, whatever part of a body had arrived.
        {7, "", L"生成失败", kUnchanged},
        {18, "{\"ret\":0,\"output\":\"半截\"}", L"生成失败", kUnchanged},
        {2, "", L"生成失败", kUnchanged},
        {0, "{\"ret\":0,\"output\":\"改写后的文章\",\"like\":\"0.85\"}", L"改写后的文章", L"85%"},
        // Not JSON (an error page, nothing at all), no "ret", or a "ret" not acted on.
        {0, "<html><body>500 Internal Server Error</body></html>", kUnchanged, kUnchanged},
        {0, "", kUnchanged, kUnchanged},
        {0, "[{\"ret\":0,\"output\":\"数组\"}]", kUnchanged, kUnchanged},
        {0, "{\"output\":\"没有结果码\",\"like\":\"0.5\"}", kUnchanged, kUnchanged},
        {0, "{\"ret\":2,\"output\":\"二\",\"like\":\"0.5\"}", kUnchanged, kUnchanged},
        {0, "{\"ret\":-1,\"output\":\"负一\"}", kUnchanged, kUnchanged},
        {0, "{\"ret\":1e300,\"output\":\"很大\"}", kUnchanged, kUnchanged},
        {0, "{\"ret\":1,\"output\":\"一\",\"like\":\"0.5\"}", L"生成失败", kUnchanged},
        {0, "{\"ret\":1.9}", L"生成失败", kUnchanged},
        // A "ret" that is no number counts as 0; a number counts by its integer part.
        {0, "{\"ret\":\"1\",\"output\":\"字符串\"}", L"字符串", kUnchanged},
        {0, "{\"ret\":true,\"output\":\"真\"}", L"真", kUnchanged},
        {0, "{\"ret\":null,\"output\":\"空\"}", L"空", kUnchanged},
        {0, "{\"ret\":0.7,\"output\":\"零点七\"}", L"零点七", kUnchanged},
        // Members found whatever their letter case; the first match counts.
        {0, "{\"RET\":0,\"Output\":\"大写\",\"LIKE\":\"0.5\"}", L"大写", L"50%"},
        {0, "{\"ret\":1,\"Ret\":0,\"output\":\"后者\"}", L"生成失败", kUnchanged},
        {0, "{\"ret\":0,\"output\":\"一\",\"OUTPUT\":\"二\",\"like\":\"0.1\",\"like\":\"0.9\"}", L"一", L"10%"},
        // Success without "output" or "like" leaves those as the job's start left them.
        {0, "{\"ret\":0}", kUnchanged, kUnchanged},
        {0, "{\"ret\":0,\"like\":\"0.3\"}", kUnchanged, L"30%"},
        {0, "{\"ret\":0,\"output\":\"无相似度\"}", L"无相似度", kUnchanged},
        {0, "{\"ret\":0,\"output\":42}", L"", kUnchanged},
        {0, "{\"ret\":0,\"output\":null}", L"", kUnchanged},
        // "like" read as atof reads it, times 100.0, truncated.
        {0, "{\"ret\":0,\"output\":\"a\",\"like\":\"0.29\"}", L"a", L"28%"},
        {0, "{\"ret\":0,\"output\":\"a\",\"like\":\"0.005\"}", L"a", L"0%"},
        {0, "{\"ret\":0,\"output\":\"a\",\"like\":\"1\"}", L"a", L"100%"},
        {0, "{\"ret\":0,\"output\":\"a\",\"like\":\"abc\"}", L"a", L"0%"},
        {0, "{\"ret\":0,\"output\":\"a\",\"like\":\" \\t0.5 tail\"}", L"a", L"50%"},
        {0, "{\"ret\":0,\"output\":\"a\",\"like\":\"-0.256\"}", L"a", L"-25%"},
        {0, "{\"ret\":0,\"output\":\"a\",\"like\":\"\"}", L"a", L"0%"},
        {0, "{\"ret\":0,\"output\":\"a\",\"like\":\"1e999\"}", L"a", L"2147483647%"},
        {0, "{\"ret\":0,\"output\":\"a\",\"like\":\"-1e999\"}", L"a", L"-2147483648%"},
        {0, "{\"ret\":0,\"output\":\"a\",\"like\":\"1e-999\"}", L"a", L"0%"},
        // A bare number is taken at its value; other kinds read as no number.
        {0, "{\"ret\":0,\"output\":\"a\",\"like\":0.85}", L"a", L"85%"},
        {0, "{\"ret\":0,\"output\":\"a\",\"like\":null}", L"a", L"0%"},
        {0, "{\"ret\":0,\"output\":\"a\",\"like\":[0.5]}", L"a", L"0%"},
        // Hostile bodies: bad UTF-8, a NUL, trailing bytes, deep nesting.
        {0, "{\"ret\":0,\"output\":\"\xFF\xFE\"}", L"\uFFFD\uFFFD", kUnchanged},
        {0, std::string("{\"ret\":0,\"output\":\"到此\"}\0{\"ret\":1}", 37), L"到此", kUnchanged},
        {0, "{\"ret\":0,\"output\":\"尾巴\"} and more", L"尾巴", kUnchanged},
        {0, "{\"ret\":0,\"output\":\"a\\u0000b\"}", L"a", kUnchanged},
        {0, Nested(900), L"深", kUnchanged},
        {0, Nested(5000), kUnchanged, kUnchanged},
        {0, std::string(1000000, '['), kUnchanged, kUnchanged},
    };
    for (const Case& c : cases) {
        RewriteDisplay display = ReadRewriteReply(c.resultCode, c.body);
        // Only the first 80 bytes of the body go into a failure message, since some bodies are
        // megabytes long.
        EXPECT_EQ(c.result, Text(display.resultText)) << c.resultCode << " " << c.body.substr(0, 80);
        EXPECT_EQ(c.similarity, Text(display.similarityText)) << c.resultCode << " " << c.body.substr(0, 80);
    }
}

// The limit is 50000 UTF-16 units. With 49999 'a', the emoji's surrogate pair would make 50001, so
// it is dropped whole; with 49998 it fits exactly.
TEST(RewriteReply, OverlongOutputsAreCutWithoutSplittingACharacter)
{
    struct Case {
        std::string output;
        std::wstring shown;
    };
    const std::string emoji = "\xF0\x9F\x98\x80";
    const Case cases[] = {
        {std::string(50000, 'a'), std::wstring(50000, L'a')},
        {std::string(50001, 'a'), std::wstring(50000, L'a')},
        {std::string(49999, 'a') + emoji + "bb", std::wstring(49999, L'a')},
        {std::string(49998, 'a') + emoji + "bb", std::wstring(49998, L'a') + L"\U0001F600"},
    };
    for (const Case& c : cases) {
        RewriteDisplay display = ReadRewriteReply(0, "{\"ret\":0,\"output\":\"" + c.output + "\"}");
        EXPECT_TRUE(display.resultText && display.resultText->Str() == c.shown) << c.output.size();
    }

    // Many megabytes of one paragraph.
    std::string huge = "{\"ret\":0,\"output\":\"" + std::string(15 << 20, 'x') + "\",\"like\":\"0.5\"}";
    // A 15 MiB output is still cut to 50000 characters, and the like after it is still read,
    // giving 50%.
    RewriteDisplay display = ReadRewriteReply(0, huge);
    EXPECT_EQ(std::wstring(50000, L'x'), Text(display.resultText));
    EXPECT_EQ(L"50%", Text(display.similarityText));
}

// The C library in the "C" locale is the reference; a locale with a decimal
// comma must not change what is read.
TEST(RewriteReply, LeadingNumbersAreReadAsAtofReadsThemInTheCLocale)
{
    // The texts cover leading whitespace, signs, partial exponents, decimal commas, hex, inf, nan,
    // overflow, underflow, subnormals and trailing text.
    const char* texts[] = {"0.85",  "0.29", " \t\n\v\f\r0.5x", "+.5",   "-.5e1", "1e",     "1e+",   "1E2",
                           "5.",    ".",    ".e1",             "--1",   "+-1",   "1,5",    "0,5",   "abc",
                           "",      "inf",  "nan",             "0x10",  "1e999", "-1e999", "1e-999", "1e-310",
                           "000123.4500e-2", "12345678901234567890123", "0.1e+1x"};
    // The expected values are read before the locale is switched, so they come from the locale the
    // test starts in.
    std::vector<double> expected;
    for (const char* text : texts)
        expected.push_back(std::atof(text));

    // German_Germany.1252 uses a decimal comma, so atof would read "0.85" differently there.
    // ReadLeadingNumber must still give the "C" values.
    for (const char* locale : {"C", "German_Germany.1252"}) {
        ASSERT_NE(nullptr, std::setlocale(LC_ALL, locale));
        for (size_t i = 0; i < std::size(texts); ++i)
            EXPECT_EQ(expected[i], ReadLeadingNumber(texts[i])) << locale << " \"" << texts[i] << "\"";
    }
    // Proves that the German locale really was in effect for the second pass.
    EXPECT_STREQ(",", std::localeconv()->decimal_point);
    // Puts back the "C" locale so that later tests read numbers as usual.
    std::setlocale(LC_ALL, "C");
}
