#include "UiDriver.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    DWORD start = ::GetTickCount();
    for (;;) {
        if (condition())
            return true;
        if (::GetTickCount() - start > timeoutMs)
            return false;
        ::Sleep(20);
    }
}

RunningProgram::RunningProgram(const std::wstring& path, const std::wstring& parameters,
                               const std::wstring& workingFolder, const std::wstring& outputFile)
{
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!parameters.empty())
        commandLine += L" " + parameters;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    HANDLE output = INVALID_HANDLE_VALUE;
    if (!outputFile.empty()) {
        SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
        output = ::CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               CREATE_ALWAYS, 0, nullptr);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = INVALID_HANDLE_VALUE;
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    PROCESS_INFORMATION info = {};
    if (::CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, output != INVALID_HANDLE_VALUE, 0, nullptr,
                         workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info)) {
        ::CloseHandle(info.hThread);
        m_process = info.hProcess;
        m_pid = info.dwProcessId;
    }
    if (output != INVALID_HANDLE_VALUE)
        ::CloseHandle(output);
}

RunningProgram::RunningProgram(DWORD pid)
    : m_process(::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)),
      m_pid(m_process ? pid : 0)
{
}

RunningProgram::~RunningProgram()
{
    if (!m_process)
        return;
    if (!HasExited()) {
        ::TerminateProcess(m_process, 1);
        ::WaitForSingleObject(m_process, 5000);
    }
    ::CloseHandle(m_process);
}

bool RunningProgram::WaitForExit(DWORD timeoutMs)
{
    return m_process && ::WaitForSingleObject(m_process, timeoutMs) == WAIT_OBJECT_0;
}

DWORD RunningProgram::ExitCode() const
{
    DWORD code = STILL_ACTIVE;
    if (m_process)
        ::GetExitCodeProcess(m_process, &code);
    return code;
}

bool RunningProgram::HasExited() const { return !m_process || ::WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0; }

std::vector<HWND> RunningProgram::Windows() const
{
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{m_pid, {}};
    ::EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD pid = 0;
            ::GetWindowThreadProcessId(window, &pid);
            if (pid == s->pid && ::IsWindowVisible(window))
                s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND RunningProgram::WaitForDialog(const std::function<bool(const std::wstring&)>& match, DWORD timeoutMs) const
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND window : Windows()) {
                if (ClassName(window) == L"#32770" && match(WindowText(window))) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

HWND RunningProgram::WaitForMainWindow(DWORD timeoutMs) const
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND window : Windows()) {
                if (ClassName(window) == L"#32770" && !::GetWindow(window, GW_OWNER)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

std::wstring WindowText(HWND window)
{
    // WM_GETTEXT crosses process boundaries; GetWindowText would not ask the
    // other process for a control's text.
    LRESULT length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT copied = ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(copied));
    return text;
}

std::wstring ItemText(HWND dialog, int id) { return WindowText(::GetDlgItem(dialog, id)); }

std::wstring ClassName(HWND window)
{
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

void SetItemText(HWND dialog, int id, const std::wstring& text)
{
    ::SendMessageW(::GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool IsItemVisible(HWND dialog, int id) { return ::IsWindowVisible(::GetDlgItem(dialog, id)) != FALSE; }

bool IsItemEnabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

void ClickItem(HWND dialog, int id) { ::PostMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

void PostClickCommand(HWND dialog, int id)
{
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

void Settle(HWND window)
{
    // Sent messages overtake posted ones, so this only narrows the window;
    // tests still wait for what they expect to see.
    for (int i = 0; i < 3; ++i) {
        DWORD_PTR result = 0;
        ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
        ::Sleep(30);
    }
}

std::vector<std::pair<int, std::wstring>> DialogItems(HWND dialog)
{
    std::vector<std::pair<int, std::wstring>> items;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        items.emplace_back(static_cast<int>(static_cast<short>(::GetDlgCtrlID(child))), WindowText(child));
    return items;
}

namespace {

// The clipboard is shared by every program of the Wine desktop; a test may
// meet it held by the program under test for a moment.
bool OpenClipboardRetrying()
{
    return WaitUntil([] { return ::OpenClipboard(nullptr) != FALSE; }, 5000);
}

}  // namespace

bool SetClipboardUnicode(const std::wstring& text)
{
    if (!OpenClipboardRetrying())
        return false;
    ::EmptyClipboard();
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
    ::GlobalUnlock(memory);
    bool ok = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    ::CloseClipboard();
    return ok;
}

bool SetClipboardBitmapOnly()
{
    if (!OpenClipboardRetrying())
        return false;
    ::EmptyClipboard();
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 8, 8);
    ::ReleaseDC(nullptr, screen);
    bool ok = ::SetClipboardData(CF_BITMAP, bitmap) != nullptr;
    ::CloseClipboard();
    return ok;
}

bool EmptyClipboardNow()
{
    if (!OpenClipboardRetrying())
        return false;
    bool ok = ::EmptyClipboard() != FALSE;
    ::CloseClipboard();
    return ok;
}

bool GetClipboardUnicode(std::wstring* text)
{
    if (!OpenClipboardRetrying())
        return false;
    bool found = false;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
            *text = chars;
            found = true;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return found;
}

namespace {

struct MenuProbeRequest {
    HWND window;
    wchar_t resultPath[MAX_PATH];
};

// Runs a function of this process's address space in the other process, on
// a thread of its own; the modules involved load at the same address there.
bool RunRemote(HANDLE process, const void* function, const void* argument, size_t argumentSize)
{
    void* remote = ::VirtualAllocEx(process, nullptr, argumentSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!remote)
        return false;
    bool ok = false;
    if (::WriteProcessMemory(process, remote, argument, argumentSize, nullptr)) {
        HANDLE thread = ::CreateRemoteThread(process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(function),
                                             remote, 0, nullptr);
        if (thread) {
            ok = ::WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
            ::CloseHandle(thread);
        }
    }
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return ok;
}

}  // namespace

std::wstring ReadSystemMenu(HWND window)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    HANDLE process = ::OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
    if (!process)
        return L"";
    wchar_t exe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring probePath = exe;
    probePath = probePath.substr(0, probePath.rfind(L'\\') + 1) + L"menu_probe.dll";
    HMODULE probe = ::LoadLibraryW(probePath.c_str());
    auto* function = probe ? reinterpret_cast<void*>(::GetProcAddress(probe, "RewrixProbeSystemMenu")) : nullptr;

    MenuProbeRequest request = {};
    request.window = window;
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    std::wstring resultPath = std::wstring(temp) + L"rewrix-menu-probe-" + std::to_wstring(pid) + L".txt";
    wcsncpy(request.resultPath, resultPath.c_str(), MAX_PATH - 1);

    std::wstring report;
    void* loadLibrary = reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW"));
    std::wstring pathArgument = probePath;
    if (function && RunRemote(process, loadLibrary, pathArgument.c_str(), (pathArgument.size() + 1) * sizeof(wchar_t)) &&
        RunRemote(process, function, &request, sizeof(request))) {
        if (FILE* in = _wfopen(resultPath.c_str(), L"rb")) {
            wchar_t buffer[1024];
            size_t n;
            while ((n = fread(buffer, sizeof(wchar_t), 1024, in)) > 0)
                report.append(buffer, n);
            fclose(in);
        }
        ::DeleteFileW(resultPath.c_str());
    }
    ::CloseHandle(process);
    return report;
}

bool AnyPixelOnScreen(HWND window, const std::function<bool(COLORREF)>& match)
{
    RECT rect;
    if (!::GetWindowRect(window, &rect))
        return false;
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    bool found = false;
    for (int y = 0; y < height && !found; ++y)
        for (int x = 0; x < width && !found; ++x)
            found = match(::GetPixel(memory, x, y));
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return found;
}
