/*
 * Fills the settings dialog's two texts once, when it opens: the device code from GetMacAddress
 * and the version from GetOwnVersion. The copy button puts the device code on the clipboard
 * exactly as the dialog shows it.
 */
#include "ui/SettingDlg.h"

#include "app/resource.h"
#include "common/Paths.h"
#include "rewrite/MacAddress.h"
#include "ui/Clipboard.h"

CSettingDlg::CSettingDlg() : CDialogEx(IDD_SETTING) {}

CSettingDlg::~CSettingDlg() = default;

void CSettingDlg::DoDataExchange(CDataExchange* exchange)
{
    DDX_Control(exchange, IDC_STATIC_VERSION, m_staticVersion);
    DDX_Control(exchange, IDC_STATIC_DEVICECODE, m_staticDeviceCode);
}

BEGIN_MESSAGE_MAP(CSettingDlg, CDialogEx)
    ON_BN_CLICKED(IDC_BTN_COPY_DEVICECODE, &CSettingDlg::OnBnClickedCopyDeviceCode)
END_MESSAGE_MAP()

BOOL CSettingDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_staticDeviceCode.SetWindowText(GetMacAddress());
    m_staticVersion.SetWindowText(GetOwnVersion());
    return TRUE;
}

void CSettingDlg::OnBnClickedCopyDeviceCode() { SetClipboardText(m_staticDeviceCode.GetWindowText()); }
