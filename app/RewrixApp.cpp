#include "app/RewrixApp.h"

#include <commctrl.h>

#include "ui/RewrixDlg.h"

// Built after the log and the update subsystem's globals, torn down before them.
CRewrixApp theApp __attribute__((init_priority(3000)));

CRewrixApp::CRewrixApp() { m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART; }

BOOL CRewrixApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);

    CWinApp::InitInstance();
    AfxInitRichEdit2();
    SetRegistryKey(L"应用程序向导生成的本地应用程序");

    CRewrixDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
