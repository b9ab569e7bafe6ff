/*
 * Checks that BuildRewriteBody prints the job's JSON body in cJSON's tabbed layout, with members
 * in a fixed order for each kind, as a string the caller frees with std::free. Text is UTF-8 with
 * only the JSON escapes shown. Also checks that BuildRewriteUrl names host, port 19990 and path
 * with no scheme.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "rewrite/RewriteRequest.h"

namespace {

// A null result turns into "(null)", so a failed build shows as a mismatch instead of a
// std::string built from a null pointer.
std::string Body(RewriteKind kind, const std::wstring& text, const wchar_t* mac)
{
    char* printed = BuildRewriteBody(kind, text.c_str(), mac);
    std::string body = printed ? printed : "(null)";
    std::free(printed);
    return body;
}

std::string Repeat(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

}  // namespace

TEST(RewriteRequest, BodiesArePrintedFormattedWithTheirMembersInOrder)
{
    struct Case {
        RewriteKind kind;
        std::wstring text;
        const wchar_t* mac;
        std::string body;
    };
    // A smart rewrite carries txt then mac; a smart original carries source, rwk5118 as false,
    // then mac.
    const Case cases[] = {
        {RewriteKind::SmartRewrite, L"abc", L"00:1A:2B:3C:4D:5E",
         "{\n\t\"txt\":\t\"abc\",\n\t\"mac\":\t\"00:1A:2B:3C:4D:5E\"\n}"},
        {RewriteKind::SmartOriginal, L"abc", L"00:1A:2B:3C:4D:5E",
         "{\n\t\"source\":\t\"abc\",\n\t\"rwk5118\":\tfalse,\n\t\"mac\":\t\"00:1A:2B:3C:4D:5E\"\n}"},
        // No network adapter: the identifier goes out empty.
        {RewriteKind::SmartRewrite, L"改写这篇文章。", L"", "{\n\t\"txt\":\t\"改写这篇文章。\",\n\t\"mac\":\t\"\"\n}"},
        // cJSON's escapes; every other byte, the UTF-8 of Chinese included, as it is.
        {RewriteKind::SmartOriginal, L"\"引号\" \\ / \b\f\n\r\t\x01\x1f\x7f", L"",
         "{\n\t\"source\":\t\"\\\"引号\\\" \\\\ / \\b\\f\\n\\r\\t\\u0001\\u001f\x7f\",\n\t\"rwk5118\":\tfalse,\n\t\"mac\":"
         "\t\"\"\n}"},
        {RewriteKind::SmartRewrite, L"段落一\r\n段落二\U0001F600", L"AB:CD:EF:01:23:45",
         "{\n\t\"txt\":\t\"段落一\\r\\n段落二\xF0\x9F\x98\x80\",\n\t\"mac\":\t\"AB:CD:EF:01:23:45\"\n}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.body, Body(c.kind, c.text, c.mac));
}

TEST(RewriteRequest, AFiveThousandCharacterArticleIsCarriedWhole)
{
    // Each piece is five UTF-16 units, so 1000 pieces make exactly 5000. Each newline comes out as
    // the two characters \n.
    std::wstring article;
    for (int i = 0; i < 1000; ++i)
        article += L"改写。\n好";
    ASSERT_EQ(5000u, article.size());
    EXPECT_EQ("{\n\t\"txt\":\t\"" + Repeat("改写。\\n好", 1000) + "\",\n\t\"mac\":\t\"00:1A:2B:3C:4D:5E\"\n}",
              Body(RewriteKind::SmartRewrite, article, L"00:1A:2B:3C:4D:5E"));
}

TEST(RewriteRequest, UrlsNameHostPortAndPathWithoutAScheme)
{
    // The port is always 19990 whatever the host, and the path follows the kind; a non-Chinese
    // host is sent as UTF-8.
    EXPECT_EQ("127.0.0.1:19990/rewrite", BuildRewriteUrl(RewriteKind::SmartRewrite, L"127.0.0.1"));
    EXPECT_EQ("127.0.0.1:19990/translate", BuildRewriteUrl(RewriteKind::SmartOriginal, L"127.0.0.1"));
    EXPECT_EQ("改写.example:19990/rewrite", BuildRewriteUrl(RewriteKind::SmartRewrite, L"改写.example"));
}
