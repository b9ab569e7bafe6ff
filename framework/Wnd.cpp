/*
 * Reads window text and inserts tab items by sending messages to the held handle.
 */
#include "framework/Wnd.h"

#include <vector>

CString CWnd::GetWindowText() const
{
    int length = ::GetWindowTextLengthW(m_hWnd);
    if (length <= 0)
        return CString();
    std::vector<wchar_t> buffer(length + 1, L'\0');
    int copied = ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    // The copied count, not the earlier length, bounds the text, because the length reported
    // beforehand may exceed what is copied.
    return CString(buffer.data(), copied > 0 ? copied : 0);
}

LONG CTabCtrl::InsertItem(int item, const wchar_t* text)
{
    TCITEMW tab = {};
    tab.mask = TCIF_TEXT;
    tab.pszText = const_cast<wchar_t*>(text);
    return static_cast<LONG>(SendMessage(TCM_INSERTITEMW, item, reinterpret_cast<LPARAM>(&tab)));
}
