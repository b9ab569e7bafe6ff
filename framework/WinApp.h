// The application object, its globals, and the message box.
#pragma once

#include "framework/Wnd.h"

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();

    // Registers for restart with the Restart Manager when asked for by
    // m_dwRestartManagerSupportFlags.
    virtual BOOL InitInstance();

    void SetRegistryKey(const wchar_t* key) { m_registryKey = key; }
    const CString& AppName() const { return m_appName; }

    CWnd* m_pMainWnd = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;

private:
    CString m_appName;
    CString m_registryKey;
};

constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();

// Loads RICHED20.DLL so that "RichEdit20W" controls can be created.
BOOL AfxInitRichEdit2();

// A message box with the application's name as caption; an exclamation icon
// unless the type names another.
int AfxMessageBox(const wchar_t* text, UINT type = MB_OK);
