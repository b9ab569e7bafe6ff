/*
 * Writes and reads clipboard text in the CF_UNICODETEXT format, with the main window as the
 * clipboard's owner when one exists.
 */
#include "ui/Clipboard.h"

#include <cstring>
#include <cwchar>

#include "framework/WinApp.h"

static HWND MainWindow()
{
    CWnd* main = AfxGetMainWnd();
    // With no main window the clipboard is opened with a null owner.
    return main ? main->GetSafeHwnd() : nullptr;
}

void SetClipboardText(const wchar_t* text)
{
    if (!::OpenClipboard(MainWindow()))
        return;
    if (!::EmptyClipboard()) {
        ::CloseClipboard();
        return;
    }
    // The size includes the terminator: "abc" takes (3+1)×2 = 8 bytes with Windows' 2-byte
    // wchar_t.
    size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) {
        ::CloseClipboard();
        return;
    }
    std::memcpy(::GlobalLock(memory), text, bytes);
    ::GlobalUnlock(memory);
    // On success the clipboard owns the memory, so it is freed only when SetClipboardData fails.
    if (!::SetClipboardData(CF_UNICODETEXT, memory))
        ::GlobalFree(memory);  // the clipboard did not take it
    ::CloseClipboard();
}

CString GetClipboardText()
{
    CString text;
    if (::OpenClipboard(MainWindow())) {
        if (::IsClipboardFormatAvailable(CF_UNICODETEXT)) {
            HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
            // A null handle or a failed lock leaves the result empty.
            if (const auto* chars = static_cast<const wchar_t*>(data ? ::GlobalLock(data) : nullptr)) {
                // The block may lack a terminator; never read past its size.
                size_t limit = ::GlobalSize(data) / sizeof(wchar_t);
                text = CString(chars, static_cast<int>(wcsnlen(chars, limit)));
                ::GlobalUnlock(data);
            }
        }
        ::CloseClipboard();
    }
    return text;
}
