/*
 * Runs the main dialog. OnInitDialog adds an About entry to the system menu, sets the icon and
 * title, starts the update check and prepares the result tab. The source edit's change
 * notifications update a character counter, and OnCtlColor paints that counter red once the text
 * exceeds kMaxSourceLength. The buttons paste, copy, clear and open the settings dialog, and
 * SetBusy stores the busy flag while enabling or disabling the action buttons together.
 */
#include "ui/RewrixDlg.h"

#include "BuildSettings.h"
#include "app/resource.h"
#include "common/Encoding.h"
#include "framework/WinApp.h"
#include "ui/AboutDlg.h"
#include "ui/Clipboard.h"
#include "ui/SettingDlg.h"

CRewrixDlg::CRewrixDlg() : CDialogEx(IDD_REWRIX_DIALOG)
{
    // One icon handle serves as the big and small window icon, the minimised painting and the drag
    // cursor.
    m_hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

CRewrixDlg::~CRewrixDlg() = default;

void CRewrixDlg::DoDataExchange(CDataExchange* exchange)
{
    // Each member is tied to a control of the dialog template by its ID.
    DDX_Control(exchange, IDC_EDIT_SOURCE, m_editSource);
    DDX_Control(exchange, IDC_EDIT_RESULT, m_editResult);
    DDX_Control(exchange, IDC_TAB_RESULT, m_tabResult);
    DDX_Control(exchange, IDC_STATIC_COUNT, m_staticCount);
    DDX_Control(exchange, IDC_STATIC_SIMILARITY, m_staticSimilarity);
    DDX_Control(exchange, IDC_STATIC_SIMILARITY_LABEL, m_staticSimilarityLabel);
    DDX_Control(exchange, IDC_BTN_PASTE, m_btnPaste);
    DDX_Control(exchange, IDC_BTN_COPY, m_btnCopy);
    DDX_Control(exchange, IDC_BTN_CLEAR, m_btnClear);
    DDX_Control(exchange, IDC_BTN_REWRITE, m_btnRewrite);
    DDX_Control(exchange, IDC_BTN_ORIGINAL, m_btnOriginal);
}

BEGIN_MESSAGE_MAP(CRewrixDlg, CDialogEx)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_MESSAGE(WM_UPDATE_READY, &CRewrixDlg::OnUpdateReady)
    ON_MESSAGE(WM_REWRITE_DONE, &CRewrixDlg::OnRewriteDone)
    ON_EN_CHANGE(IDC_EDIT_SOURCE, &CRewrixDlg::OnEnChangeSource)
    ON_BN_CLICKED(IDC_BTN_PASTE, &CRewrixDlg::OnBnClickedPaste)
    ON_BN_CLICKED(IDC_BTN_REWRITE, &CRewrixDlg::OnBnClickedRewrite)
    ON_BN_CLICKED(IDC_BTN_CLEAR, &CRewrixDlg::OnBnClickedClear)
    ON_BN_CLICKED(IDC_BTN_COPY, &CRewrixDlg::OnBnClickedCopy)
    ON_BN_CLICKED(IDC_BTN_SETTINGS, &CRewrixDlg::OnBnClickedSettings)
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(IDC_BTN_ORIGINAL, &CRewrixDlg::OnBnClickedOriginal)
END_MESSAGE_MAP()

BOOL CRewrixDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();

    wchar_t aboutText[256] = {};
    // The About entry is added only when the string resource loads.
    if (::LoadStringW(AfxGetInstanceHandle(), IDS_ABOUTBOX, aboutText, 256) > 0) {
        HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE);
        if (systemMenu) {
            ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, aboutText);
        }
    }

    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    CString title = CString(L"Vevavozodi Rewrix工具 网址：") + REWRIX_WEBSITE + L"，QQ：" + REWRIX_QQ + L"，微信：" +
                    REWRIX_WECHAT;
    SetWindowText(title);

    StartUpdateCheck();

    m_tabResult.InsertItem(0, L"Rewrix结果");
    m_tabResult.SetCurSel(0);

    m_staticSimilarity.ShowWindow(SW_HIDE);
    m_staticSimilarityLabel.ShowWindow(SW_HIDE);

    // A rich edit sends EN_CHANGE only when ENM_CHANGE is in its event mask; without it the
    // counter would never update.
    m_editSource.SetEventMask(m_editSource.GetEventMask() | ENM_CHANGE);
    return TRUE;
}

void CRewrixDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // The low four bits of system command IDs are reserved for the system, so they are masked
    // before comparing.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else {
        CDialogEx::OnSysCommand(nID, lParam);
    }
}

void CRewrixDlg::OnPaint()
{
    if (!::IsIconic(m_hWnd)) {
        CDialogEx::OnPaint();
        return;
    }
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc));
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // This centres the icon. For example, a client width of 40 with a 32-pixel icon gives (40 − 32
    // + 1) / 2 = 4.
    int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc, x, y, m_hIcon);
    ::EndPaint(m_hWnd, &paint);
}

HCURSOR CRewrixDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CRewrixDlg::OnEnChangeSource()
{
    // The length counts UTF-16 code units.
    int length = m_editSource.GetWindowText().GetLength();
    m_staticCount.SetWindowText(FormatText(L"%d/5000", length));
}

HBRUSH CRewrixDlg::OnCtlColor(HDC dc, HWND control, UINT ctlType)
{
    // The base class's brush is kept; only the text colour changes.
    HBRUSH brush = CDialogEx::OnCtlColor(dc, control, ctlType);
    switch (::GetDlgCtrlID(control)) {
    case IDC_STATIC_SIMILARITY:
        ::SetTextColor(dc, RGB(0, 200, 0));
        break;
    case IDC_STATIC_COUNT:
        ::SetTextColor(dc, m_editSource.GetWindowText().GetLength() > kMaxSourceLength ? RGB(255, 0, 0) : RGB(0, 0, 0));
        break;
    default:
        break;
    }
    return brush;
}

// An empty or non-text clipboard empties the source box.
void CRewrixDlg::OnBnClickedPaste() { m_editSource.SetWindowText(GetClipboardText()); }

void CRewrixDlg::OnBnClickedCopy()
{
    CString text = m_editResult.GetWindowText();
    // An empty result does not replace what is on the clipboard.
    if (!text.IsEmpty())
        SetClipboardText(text);
}

void CRewrixDlg::OnBnClickedClear() { m_editResult.SetWindowText(L""); }

void CRewrixDlg::OnBnClickedSettings()
{
    CSettingDlg settings;
    settings.DoModal();
}

void CRewrixDlg::SetBusy(bool busy)
{
    m_bBusy = busy;
    // Settings is not in this list, so it stays enabled while busy.
    for (CButton* button : {&m_btnRewrite, &m_btnCopy, &m_btnClear, &m_btnPaste, &m_btnOriginal})
        button->EnableWindow(!busy);
}
