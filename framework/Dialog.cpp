/*
 * Runs modal dialogs through one static dialog procedure. DoModal passes the object as the
 * creation parameter, and WM_INITDIALOG stores it in DWLP_USER, binds controls through
 * DoDataExchange and calls OnInitDialog. Later messages go to Dispatch, which picks the first
 * message-map entry that fits and records the current message for Default() and OnCtlColor.
 * Dispatch then turns the handler's result into the dialog-procedure return convention.
 */
#include "framework/Dialog.h"

#include "framework/WinApp.h"

void DDX_Control(CDataExchange* exchange, int id, CWnd& control)
{
    // Only records the handle; the control itself stays with the dialog window.
    control.Attach(::GetDlgItem(exchange->dialog, id));
}

CDialogEx::CDialogEx(UINT templateId, CWnd* parent)
    : m_templateId(templateId), m_hParent(parent ? parent->GetSafeHwnd() : nullptr)
{
}

INT_PTR CDialogEx::DoModal()
{
    // Without a parent a dialog belongs to the main window, which it disables
    // while it runs; the main window itself, not yet created, has no owner.
    HWND owner = m_hParent;
    if (!owner) {
        CWnd* main = AfxGetMainWnd();
        owner = main && main != this ? main->GetSafeHwnd() : nullptr;
    }
    return ::DialogBoxParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(m_templateId), owner, DialogProc,
                             reinterpret_cast<LPARAM>(this));
}

const MessageMapEntry* CDialogEx::GetMessageMap() const
{
    static const MessageMapEntry none[] = {{0, 0, 0, nullptr}};
    return none;
}

HBRUSH CDialogEx::OnCtlColor(HDC, HWND, UINT)
{
    // Uses the message that Dispatch saved, so it gives a meaningful answer only inside a handler
    // that Dispatch is running.
    return reinterpret_cast<HBRUSH>(::DefWindowProcW(m_hWnd, m_currentMessage, m_currentWParam, m_currentLParam));
}

static bool IsCtlColor(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

const MessageMapEntry* CDialogEx::FindEntry(UINT message, WPARAM wParam) const
{
    // The table ends at the entry with a null handler, as END_MESSAGE_MAP writes it.
    for (const MessageMapEntry* entry = GetMessageMap(); entry->handler; ++entry) {
        if (entry->message == WM_COMMAND) {
            // Command entries match on both the notification code (high word) and the control id
            // (low word), so a BN_CLICKED entry ignores other notifications from the same control.
            if (message == WM_COMMAND && entry->code == HIWORD(wParam) && entry->id == LOWORD(wParam))
                return entry;
        } else if (entry->message == message || (entry->message == kCtlColorMessages && IsCtlColor(message))) {
            return entry;
        }
    }
    return nullptr;
}

// Messages whose answer a dialog procedure returns directly instead of
// through DWLP_MSGRESULT.
static bool ReturnsDirectly(UINT message) { return IsCtlColor(message) || message == WM_QUERYDRAGICON; }

INT_PTR CDialogEx::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    const MessageMapEntry* entry = FindEntry(message, wParam);
    if (!entry) {
        // The framework's default OK and Cancel handling (Enter, Esc, close box).
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
            OnOK();
            return TRUE;
        }
        if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
        return FALSE;
    }

    // Cleared before each handler runs, so a Default() call made for an earlier message does not
    // carry over.
    m_bDefault = false;
    m_currentMessage = message;
    m_currentWParam = wParam;
    m_currentLParam = lParam;
    LRESULT result = entry->handler(this, message, wParam, lParam);
    // FALSE makes the system's dialog manager process the message as if no handler had taken it.
    if (m_bDefault)
        return FALSE;
    if (ReturnsDirectly(message))
        return static_cast<INT_PTR>(result);
    ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR CALLBACK CDialogEx::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialogEx*>(lParam);
        ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        dialog->m_hWnd = hwnd;
        CDataExchange exchange{hwnd};
        dialog->DoDataExchange(&exchange);
        return dialog->OnInitDialog();
    }
    auto* dialog = reinterpret_cast<CDialogEx*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    // Messages that arrive before WM_INITDIALOG find no object in DWLP_USER and get default
    // handling.
    return dialog ? dialog->Dispatch(message, wParam, lParam) : FALSE;
}
