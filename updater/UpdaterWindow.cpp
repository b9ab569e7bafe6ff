/*
 * Builds the centred status window, which cannot be closed, and a chain of two hidden pop-ups
 * owned from it. Status travels from the worker thread: ShowStatus posts a heap-allocated
 * StatusUpdate, which WindowProc applies to the label and progress bar and then frees. Finish
 * posts a message that ends the loop in RunUntilFinished.
 */
#include "updater/UpdaterWindow.h"

#include <commctrl.h>

#include "app/resource.h"

namespace {

constexpr wchar_t kWindowClass[] = L"RewrixUpdater";
constexpr UINT WM_SHOW_STATUS = WM_APP + 1;
constexpr UINT WM_FINISH = WM_APP + 2;
constexpr int kWidth = 420;
constexpr int kHeight = 130;

struct StatusUpdate {
    CString status;
    int done;
    int total;
};

}  // namespace

UpdaterWindow::~UpdaterWindow()
{
    if (m_window)
        ::DestroyWindow(m_window);
    if (m_font)
        ::DeleteObject(m_font);
}

bool UpdaterWindow::Create(HINSTANCE instance, const CString& title)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME));
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassExW(&windowClass);

    // AdjustWindowRectEx grows the 420×130 client area to the full frame size, which is then
    // centred on the primary screen.
    RECT frame = {0, 0, kWidth, kHeight};
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    ::AdjustWindowRectEx(&frame, style, FALSE, 0);
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    m_window = ::CreateWindowExW(0, kWindowClass, title, style, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                 (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr, nullptr,
                                 instance, nullptr);
    if (!m_window)
        return false;
    ::SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The hidden owner chain that Rewrix's window search walks up.
    HWND owner = m_window;
    // The first pop-up is owned by the titled window and the second by the first, so two owner
    // steps up from the second reach the titled window.
    for (int i = 0; i < 2; ++i)
        owner = ::CreateWindowExW(0, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, owner, nullptr, instance, nullptr);
    CreateControls(instance);
    ::ShowWindow(m_window, SW_SHOWNORMAL);
    ::UpdateWindow(m_window);
    return true;
}

void UpdaterWindow::CreateControls(HINSTANCE instance)
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    // Only the status line takes the system message font. When that font cannot be read, the
    // controls keep their default font.
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        m_font = ::CreateFontIndirectW(&metrics.lfMessageFont);
    m_status = ::CreateWindowExW(0, L"STATIC", L"正在准备更新……", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX |
                                 SS_ENDELLIPSIS, 20, 28, kWidth - 40, 20, m_window, nullptr, instance, nullptr);
    m_progress = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 20, 62, kWidth - 40,
                                   18, m_window, nullptr, instance, nullptr);
    if (m_font)
        ::SendMessageW(m_status, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
}

void UpdaterWindow::ShowStatus(const CString& status, int done, int total)
{
    // Once posted, the update is freed by WindowProc; if posting fails, it is freed here.
    auto* update = new StatusUpdate{status, done, total};
    if (!::PostMessageW(m_window, WM_SHOW_STATUS, reinterpret_cast<WPARAM>(update), 0))
        delete update;
}

void UpdaterWindow::Finish() { ::PostMessageW(m_window, WM_FINISH, 0, 0); }

void UpdaterWindow::RunUntilFinished()
{
    MSG message;
    // GetMessageW returns 0 on WM_QUIT and -1 on error, and either ends the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

LRESULT CALLBACK UpdaterWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // GWLP_USERDATA is set only after CreateWindowExW returns, so messages sent during creation,
    // and every message to the hidden pop-ups, find no object.
    auto* self = reinterpret_cast<UpdaterWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_SHOW_STATUS: {
        auto* update = reinterpret_cast<StatusUpdate*>(wParam);
        // A total of zero sets the range to 0..1, so the waiting and checking states show an empty
        // bar. The update is freed whether or not the window has its object.
        if (self) {
            ::SetWindowTextW(self->m_status, update->status);
            ::SendMessageW(self->m_progress, PBM_SETRANGE32, 0, update->total > 0 ? update->total : 1);
            ::SendMessageW(self->m_progress, PBM_SETPOS, update->done, 0);
        }
        delete update;
        return 0;
    }
    case WM_FINISH:
        ::PostQuitMessage(0);
        return 0;
    // Returning without calling DefWindowProcW keeps the window from being destroyed.
    case WM_CLOSE:
        // Stopping halfway would leave the program neither old nor new.
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}
