// Non-owning holders of a window handle, and the controls the dialogs bind.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include "framework/CString.h"

class CWnd {
public:
    CWnd() = default;
    explicit CWnd(HWND hwnd) : m_hWnd(hwnd) {}
    virtual ~CWnd() = default;

    // Replaces the handle without destroying or detaching the old window; copies of a CWnd share
    // the same handle.
    void Attach(HWND hwnd) { m_hWnd = hwnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    // Lets a CWnd stand wherever an HWND is expected.
    operator HWND() const { return m_hWnd; }

    CString GetWindowText() const;
    void SetWindowText(const wchar_t* text) { ::SetWindowTextW(m_hWnd, text); }
    void EnableWindow(BOOL enable) { ::EnableWindow(m_hWnd, enable); }
    void ShowWindow(int command) { ::ShowWindow(m_hWnd, command); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    // Waits until the window's thread has handled the message; PostMessage below only queues it
    // and returns at once.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }

protected:
    // Null until Attach sets it, or for a dialog until WM_INITDIALOG does.
    HWND m_hWnd = nullptr;
};

class CStatic : public CWnd {};
class CButton : public CWnd {};

class CRichEditCtrl : public CWnd {
public:
    DWORD GetEventMask() const { return static_cast<DWORD>(SendMessage(EM_GETEVENTMASK)); }
    // Answers the previous event mask, which lets a caller restore it later.
    DWORD SetEventMask(DWORD mask) { return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, mask)); }
};

class CTabCtrl : public CWnd {
public:
    LONG InsertItem(int item, const wchar_t* text);
    // Answers the previously selected tab, or -1 when none was selected.
    int SetCurSel(int item) { return static_cast<int>(SendMessage(TCM_SETCURSEL, item)); }
};
