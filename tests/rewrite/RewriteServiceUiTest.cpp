// The program doing its main job against the reference rewriting service,
// which a ctest fixture runs on 127.0.0.1:19990.
#include <cwctype>
#include <string>

#include "tests/ui/RewrixWindow.h"

namespace {

const wchar_t kArticle[] =
    L"因为今天天气非常寒冷，所以我们决定留在房子里。\r\n"
    L"虽然工作很困难，但是他仍然坚持努力。我们应该重视孩子的想法。";

// A whole percentage strictly between 0% and 100%.
bool IsPartialPercentage(const std::wstring& text)
{
    // Two or three characters ending in % with no leading zero: "5%" and "99%" pass, while "0%",
    // "05%" and "100%" fail.
    if (text.size() < 2 || text.size() > 3 || text.back() != L'%' || text[0] == L'0')
        return false;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (!std::iswdigit(text[i]))
            return false;
    return true;
}

}  // namespace

using ReferenceService = RewrixWindowTest;

TEST_F(ReferenceService, RewritesAndOriginalsAreShownWithTheirSimilarity)
{
    SetItemText(m_window, IDC_EDIT_SOURCE, kArticle);
    // Read back so that the comparison uses the text the box actually holds.
    const std::wstring source = ItemText(m_window, IDC_EDIT_SOURCE);
    // A job has finished once the result box is neither empty nor the given progress text, and the
    // rewrite button is enabled again.
    auto finished = [&](const wchar_t* progress) {
        return WaitUntil([&] {
            std::wstring result = ItemText(m_window, IDC_EDIT_RESULT);
            return !result.empty() && result != progress && IsItemEnabled(m_window, IDC_BTN_REWRITE);
        });
    };

    ClickItem(m_window, IDC_BTN_REWRITE);
    ASSERT_TRUE(finished(L"正在智能改写，请稍后……"));
    const std::wstring rewritten = ItemText(m_window, IDC_EDIT_RESULT);
    EXPECT_NE(source, rewritten);
    // The rewrite is expected to contain a phrase the reference service produces for this article.
    EXPECT_NE(std::wstring::npos, rewritten.find(L"十分严寒")) << Narrow(rewritten);
    EXPECT_TRUE(IsItemVisible(m_window, IDC_STATIC_SIMILARITY));
    const std::wstring similarity = ItemText(m_window, IDC_STATIC_SIMILARITY);
    EXPECT_TRUE(IsPartialPercentage(similarity)) << Narrow(similarity);

    ClickItem(m_window, IDC_BTN_ORIGINAL);
    // Before the click the box still holds the rewrite, which would satisfy finished at once, so
    // this first waits for the box to change.
    ASSERT_TRUE(WaitUntil([&] { return ItemText(m_window, IDC_EDIT_RESULT) != rewritten; }));
    ASSERT_TRUE(finished(L"正在智能原创，请稍后……"));
    const std::wstring original = ItemText(m_window, IDC_EDIT_RESULT);
    EXPECT_NE(std::wstring::npos, original.find(L"之所以")) << Narrow(original);
    EXPECT_NE(rewritten, original);
    // After a smart-original job the similarity is hidden, yet its value has still been updated
    // from the reply.
    EXPECT_FALSE(IsItemVisible(m_window, IDC_STATIC_SIMILARITY));
    EXPECT_TRUE(IsPartialPercentage(ItemText(m_window, IDC_STATIC_SIMILARITY)));
    EXPECT_NE(similarity, ItemText(m_window, IDC_STATIC_SIMILARITY));
}
