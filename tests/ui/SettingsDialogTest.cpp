/*
 * Drives the settings dialog of the running program through its window handles. Open clicks the
 * main window's settings button and waits for a dialog with the expected title. Close dismisses
 * the dialog with Escape and checks that the program survived. The tests compare the shown version
 * and device code with what the build and the library compute, and check that the copy button puts
 * the label's current text on the clipboard.
 */
#include "RewrixWindow.h"

#include <cwctype>
#include <string>

#include "BuildSettings.h"
#include "rewrite/MacAddress.h"

namespace {

// Accepts only six two-character groups joined by colons, 6×2+5 = 17 characters, such as
// "0A:1B:2C:3D:4E:5F"; lower-case hex letters fail.
bool IsDeviceCode(const std::wstring& text)
{
    if (text.size() != 17)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Positions 2, 5, 8, 11 and 14 (where i % 3 == 2) must be colons, and every other position
        // a decimal digit or an upper-case letter A to F.
        bool ok = i % 3 == 2 ? text[i] == L':' : (std::iswdigit(text[i]) || (text[i] >= L'A' && text[i] <= L'F'));
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

class SettingsDialog : public RewrixWindowTest {
protected:
    HWND Open()
    {
        ClickItem(m_window, IDC_BTN_SETTINGS);
        return m_program->WaitForDialog([](const std::wstring& title) { return title == L"设置"; });
    }

    void Close(HWND dialog)
    {
        // Escape goes to a control inside the dialog, so the dialog's own keyboard handling has to
        // close it; the wait then requires the window to be destroyed, not merely hidden.
        PostMessageW(GetDlgItem(dialog, IDC_BTN_COPY_DEVICECODE), WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
        EXPECT_FALSE(m_program->HasExited());
    }
};

TEST_F(SettingsDialog, ShowsTheVersionAndTheDeviceCodeAtEveryOpening)
{
    std::wstring deviceCode = GetMacAddress().Str();
    for (int opening = 0; opening < 2; ++opening) {
        HWND dialog = Open();
        ASSERT_NE(nullptr, dialog);
        // Prefixing L"" turns the narrow version macro into a wide literal by concatenation.
        EXPECT_EQ(L"" REWRIX_VERSION_TEXT, ItemText(dialog, IDC_STATIC_VERSION));
        EXPECT_EQ(deviceCode, ItemText(dialog, IDC_STATIC_DEVICECODE));
        EXPECT_TRUE(IsDeviceCode(ItemText(dialog, IDC_STATIC_DEVICECODE)))
            << Narrow(ItemText(dialog, IDC_STATIC_DEVICECODE));
        EXPECT_EQ(L"复制", ItemText(dialog, IDC_BTN_COPY_DEVICECODE));
        // What one opening shows does not carry over to the next.
        SetItemText(dialog, IDC_STATIC_DEVICECODE, L"DD:DD:DD:DD:DD:DD");
        Close(dialog);
    }
}

TEST_F(SettingsDialog, CopyPutsTheShownDeviceCodeOnTheClipboardEvenWhenEmpty)
{
    HWND dialog = Open();
    ASSERT_NE(nullptr, dialog);
    std::wstring deviceCode = ItemText(dialog, IDC_STATIC_DEVICECODE);
    // A known value goes on the clipboard first, so a copy that did nothing cannot pass by
    // matching an older clipboard.
    ASSERT_TRUE(SetClipboardUnicode(L"用户的剪贴板"));
    ClickItem(dialog, IDC_BTN_COPY_DEVICECODE);
    std::wstring clipboard;
    EXPECT_TRUE(WaitUntil([&] { return GetClipboardUnicode(&clipboard) && clipboard == deviceCode; }))
        << Narrow(clipboard);

    // As with no network adapter: the empty text is copied all the same.
    SetItemText(dialog, IDC_STATIC_DEVICECODE, L"");
    ClickItem(dialog, IDC_BTN_COPY_DEVICECODE);
    // The empty copy must replace the earlier clipboard text rather than leave it in place.
    EXPECT_TRUE(WaitUntil([&] { return GetClipboardUnicode(&clipboard) && clipboard.empty(); })) << Narrow(clipboard);
    Close(dialog);
}
