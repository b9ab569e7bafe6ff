#include "RewrixWindow.h"

#include <string>
#include <utility>
#include <vector>

#include "BuildSettings.h"

using MainWindow = RewrixWindowTest;

TEST_F(MainWindow, ShowsTheControlsOfItsTemplate)
{
    const std::vector<std::pair<int, std::wstring>> expected = {
        {IDC_STATIC, L"原文"},       {IDC_BTN_PASTE, L"粘贴内容"},   {IDC_EDIT_SOURCE, L""},
        {IDC_BTN_COPY, L"复制内容"}, {IDC_BTN_CLEAR, L"清除内容"},   {IDC_STATIC_SIMILARITY_LABEL, L"相似度:"},
        {IDC_TAB_RESULT, L""},       {IDC_STATIC, L"字数:"},         {IDC_BTN_REWRITE, L"智能改写"},
        {IDC_EDIT_RESULT, L""},      {IDC_STATIC_COUNT, L"0/5000"},  {IDC_STATIC_SIMILARITY, L"0%"},
        {IDC_BTN_SETTINGS, L"设置"}, {IDC_BTN_ORIGINAL, L"智能原创"},
    };
    EXPECT_EQ(expected, DialogItems(m_window));
    EXPECT_EQ(L"RichEdit20W", ClassName(GetDlgItem(m_window, IDC_EDIT_SOURCE)));
    EXPECT_EQ(L"RichEdit20W", ClassName(GetDlgItem(m_window, IDC_EDIT_RESULT)));
    EXPECT_EQ(L"SysTabControl32", ClassName(GetDlgItem(m_window, IDC_TAB_RESULT)));
    EXPECT_FALSE(IsItemVisible(m_window, IDC_STATIC_SIMILARITY));
    EXPECT_FALSE(IsItemVisible(m_window, IDC_STATIC_SIMILARITY_LABEL));
    EXPECT_EQ(std::wstring(L"Vevavozodi Rewrix工具 网址：") + REWRIX_WEBSITE + L"，QQ：" + REWRIX_QQ + L"，微信：" +
                  REWRIX_WECHAT,
              WindowText(m_window));
    EXPECT_EQ(1, SendMessageW(GetDlgItem(m_window, IDC_TAB_RESULT), TCM_GETITEMCOUNT, 0, 0));
    for (int id : {IDC_BTN_PASTE, IDC_BTN_REWRITE, IDC_BTN_ORIGINAL, IDC_BTN_COPY, IDC_BTN_CLEAR, IDC_BTN_SETTINGS})
        EXPECT_TRUE(IsItemEnabled(m_window, id)) << id;
}

TEST_F(MainWindow, SystemMenuEndsWithTheAboutItem)
{
    std::wstring menu = ReadSystemMenu(m_window);
    std::wstring ending = L"separator\n16\t关于VevavozodiRewrix工具(&A)...\n";
    ASSERT_GE(menu.size(), ending.size()) << Narrow(menu);
    EXPECT_EQ(ending, menu.substr(menu.size() - ending.size())) << Narrow(menu);
}

TEST_F(MainWindow, SystemMenuOpensTheAboutBox)
{
    PostMessageW(m_window, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    HWND about = m_program->WaitForDialog([](const std::wstring& title) { return title == L"关于 VevavozodiRewrix工具"; });
    ASSERT_NE(nullptr, about);
    std::wstring contacts = std::wstring(L"VevavozodiRewrix工具，网址：") + REWRIX_WEBSITE + L"\r\nQQ：" + REWRIX_QQ +
                            L"，微信：" + REWRIX_WECHAT;
    bool found = false;
    for (const auto& item : DialogItems(about))
        found = found || item.second == contacts;
    EXPECT_TRUE(found);
    EXPECT_EQ(m_window, GetWindow(about, GW_OWNER));
    EXPECT_FALSE(IsWindowEnabled(m_window));
    ClickItem(about, IDOK);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about); }));
    EXPECT_TRUE(IsWindowEnabled(m_window));
    EXPECT_FALSE(m_program->HasExited());
}

TEST_F(MainWindow, CounterFollowsTheSourceTextInUtf16Units)
{
    ExpectItemText(IDC_STATIC_COUNT, L"0/5000");
    HWND counter = GetDlgItem(m_window, IDC_STATIC_COUNT);
    auto isRed = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80; };
    SetItemText(m_window, IDC_EDIT_SOURCE, std::wstring(5001, L'字'));
    ExpectItemText(IDC_STATIC_COUNT, L"5001/5000");
    EXPECT_TRUE(WaitUntil([&] { return AnyPixelOnScreen(counter, isRed); }));
    SetItemText(m_window, IDC_EDIT_SOURCE, std::wstring(5000, L'字'));
    ExpectItemText(IDC_STATIC_COUNT, L"5000/5000");
    EXPECT_TRUE(WaitUntil([&] { return !AnyPixelOnScreen(counter, isRed); }));
    SetItemText(m_window, IDC_EDIT_SOURCE, L"a\U0001F600");  // outside the BMP: two units
    ExpectItemText(IDC_STATIC_COUNT, L"3/5000");
}

TEST_F(MainWindow, PasteReplacesTheSourceWithClipboardText)
{
    SetItemText(m_window, IDC_EDIT_SOURCE, L"旧的内容");
    ASSERT_TRUE(SetClipboardUnicode(L"粘贴的文章"));
    ClickItem(m_window, IDC_BTN_PASTE);
    ExpectItemText(IDC_EDIT_SOURCE, L"粘贴的文章");
    ExpectItemText(IDC_STATIC_COUNT, L"5/5000");
}

TEST_F(MainWindow, PasteWithoutClipboardTextEmptiesTheSource)
{
    for (bool bitmap : {false, true}) {
        SetItemText(m_window, IDC_EDIT_SOURCE, L"内容");
        ExpectItemText(IDC_STATIC_COUNT, L"2/5000");
        ASSERT_TRUE(bitmap ? SetClipboardBitmapOnly() : EmptyClipboardNow());
        ClickItem(m_window, IDC_BTN_PASTE);
        ExpectItemText(IDC_EDIT_SOURCE, L"");
        ExpectItemText(IDC_STATIC_COUNT, L"0/5000");
    }
}

TEST_F(MainWindow, PasteOfAMegabyteIsCountedWithoutHanging)
{
    // An article in paragraphs: Wine's Rich Edit wraps one endless paragraph
    // in quadratic time, which Windows does not.
    std::wstring paragraph = std::wstring(200, L'文') + L"\r\n";
    std::wstring article;
    for (int i = 0; i < 5120; ++i)
        article += paragraph;
    ASSERT_TRUE(SetClipboardUnicode(article));
    ClickItem(m_window, IDC_BTN_PASTE);
    ExpectItemText(IDC_STATIC_COUNT, std::to_wstring(article.size()) + L"/5000", 60000);
    EXPECT_FALSE(m_program->HasExited());
}

TEST_F(MainWindow, CopyPlacesTheResultTextAndIgnoresAnEmptyResult)
{
    ASSERT_TRUE(SetClipboardUnicode(L"用户的剪贴板"));
    ClickItem(m_window, IDC_BTN_COPY);
    Settle(m_window);
    std::wstring clipboard;
    EXPECT_TRUE(GetClipboardUnicode(&clipboard));
    EXPECT_EQ(L"用户的剪贴板", clipboard);

    SetItemText(m_window, IDC_EDIT_RESULT, L"改写后的文章");
    ClickItem(m_window, IDC_BTN_COPY);
    EXPECT_TRUE(WaitUntil([&] { return GetClipboardUnicode(&clipboard) && clipboard == L"改写后的文章"; }));
}

TEST_F(MainWindow, ClearEmptiesOnlyTheResult)
{
    SetItemText(m_window, IDC_EDIT_SOURCE, L"原文内容");
    SetItemText(m_window, IDC_EDIT_RESULT, L"结果内容");
    ClickItem(m_window, IDC_BTN_CLEAR);
    ExpectItemText(IDC_EDIT_RESULT, L"");
    EXPECT_EQ(L"原文内容", ItemText(m_window, IDC_EDIT_SOURCE));
}

TEST_F(MainWindow, EscapeClosesTheWindow)
{
    PostMessageW(GetDlgItem(m_window, IDC_BTN_PASTE), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(m_program->WaitForExit(10000));
}

TEST_F(MainWindow, CloseRequestsEndTheProgram)
{
    PostMessageW(m_window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(m_program->WaitForExit(10000));
    RunningProgram second(TestProgramFolder() + L"Rewrix.exe");
    HWND window = second.WaitForMainWindow();
    ASSERT_NE(nullptr, window);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(second.WaitForExit(10000));
}

TEST_F(MainWindow, IgnoresPrivateMessagesItsWorkersDidNotPost)
{
    SetItemText(m_window, IDC_EDIT_RESULT, L"结果");
    PostMessageW(m_window, 0x16EA, 7, 0x12345678);  // a failed "transfer" with a made-up reply
    PostMessageW(m_window, 0x16EA, 7, 0);
    PostMessageW(m_window, 0x16E9, 0xDEADBEEF, 0);  // an "update" with a made-up record
    Settle(m_window);
    Sleep(300);
    EXPECT_FALSE(m_program->HasExited());
    EXPECT_EQ(L"结果", ItemText(m_window, IDC_EDIT_RESULT));
}

TEST(RenamedProgram, MessageBoxesCarryTheExecutablesName)
{
    TempFolder folder;
    std::wstring renamed = folder / L"改写助手.exe";
    ASSERT_TRUE(CopyFileW((TestProgramFolder() + L"Rewrix.exe").c_str(), renamed.c_str(), FALSE));
    RunningProgram program(renamed);
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(nullptr, window);
    ClickItem(window, IDC_BTN_REWRITE);  // with an empty source box
    HWND box = program.WaitForDialog([](const std::wstring& title) { return title == L"改写助手"; });
    ASSERT_NE(nullptr, box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
}
