/*
 * Keeps the one application object in a global that its constructor sets. Through that global, the
 * Afx functions reach the main window and the application name.
 */
#include "framework/WinApp.h"

#include "framework/CString.h"

namespace {

CWinApp* g_app = nullptr;

// The application name is the executable's file name without extension.
CString ExecutableTitle()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH - 1);
    CString name = path;
    // For C:\dir\tool.exe this keeps tool.exe and then tool. With no backslash, ReverseFind gives
    // -1 and Mid(0) keeps the whole path; dot > 0 leaves a name whose only dot is its first
    // character whole.
    name = name.Mid(name.ReverseFind(L'\\') + 1);
    int dot = name.ReverseFind(L'.');
    return dot > 0 ? name.Left(dot) : name;
}

}  // namespace

CWinApp::CWinApp() : m_appName(ExecutableTitle()) { g_app = this; }

CWinApp::~CWinApp()
{
    // Clears the global only when no later application object has replaced this one.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    if (m_dwRestartManagerSupportFlags & AFX_RESTART_MANAGER_SUPPORT_RESTART)
        ::RegisterApplicationRestart(L"", 0);
    return TRUE;
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

HINSTANCE AfxGetInstanceHandle() { return ::GetModuleHandleW(nullptr); }

BOOL AfxInitRichEdit2() { return ::LoadLibraryW(L"RICHED20.DLL") != nullptr; }

int AfxMessageBox(const wchar_t* text, UINT type)
{
    if ((type & MB_ICONMASK) == 0)
        type |= MB_ICONEXCLAMATION;
    CWnd* owner = AfxGetMainWnd();
    const wchar_t* caption = g_app ? g_app->AppName().GetString() : L"";
    return ::MessageBoxW(owner ? owner->GetSafeHwnd() : nullptr, text, caption, type);
}
