#include "common/Processes.h"

#include <tlhelp32.h>

#include <cwchar>

#include "common/Logger.h"

// The title of the window two GetParent steps above the process's first
// top-level window that has one there, or empty text.
static void ReadProcessWindowTitle(DWORD processId, wchar_t (&title)[260])
{
    ProcessWindowSearch search = {processId, nullptr};
    ::EnumWindows(FindProcessWindowProc, reinterpret_cast<LPARAM>(&search));
    title[0] = L'\0';
    if (search.window)
        ::GetWindowTextW(search.window, title, 260);
}

BOOL KillProcessesByName(const wchar_t* titleFilter, const wchar_t* executableName)
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return FALSE;

    BOOL ended = FALSE;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        if (!executableName || !*executableName || _wcsicmp(executableName, entry.szExeFile) != 0)
            continue;
        wchar_t title[260];
        ReadProcessWindowTitle(entry.th32ProcessID, title);
        if (titleFilter && *titleFilter && !std::wcsstr(title, titleFilter))
            continue;

        // Terminating is all that is done with the handle, and no child
        // process needs it.
        HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
        if (!process || process == INVALID_HANDLE_VALUE) {
            Logger::WriteUtf8("OpenProcess Error=%d", static_cast<int>(::GetLastError()));
            break;
        }
        ::TerminateProcess(process, 0);
        ::CloseHandle(process);
        ended = TRUE;
    }
    ::CloseHandle(snapshot);
    return ended;
}

BOOL CALLBACK FindProcessWindowProc(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<ProcessWindowSearch*>(parameter);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    if (processId != search->processId)
        return TRUE;
    // For a top-level pop-up window GetParent gives its owner.
    HWND grandparent = ::GetParent(::GetParent(window));
    if (!grandparent)
        return TRUE;
    search->window = grandparent;
    return FALSE;
}
