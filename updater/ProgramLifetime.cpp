/*
 * Polls the process list every 100 ms until no other process with the given executable name and
 * live threads is left, or the time runs out. It starts the updated program with its quoted path
 * as the command line.
 */
#include "updater/ProgramLifetime.h"

#include <tlhelp32.h>

namespace {

bool IsProgramRunning(const CString& executableName)
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // A failed snapshot counts as running, so the wait then ends by timeout instead of going ahead
    // unchecked.
    if (snapshot == INVALID_HANDLE_VALUE)
        return true;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    bool running = false;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more && !running; more = ::Process32NextW(snapshot, &entry)) {
        // An ended process whose handle someone still holds has no threads.
        running = entry.th32ProcessID != ::GetCurrentProcessId() && entry.cntThreads > 0 &&
                  executableName.CompareNoCase(entry.szExeFile) == 0;
    }
    ::CloseHandle(snapshot);
    return running;
}

}  // namespace

bool WaitForProgramExit(const CString& executableName, DWORD timeoutMs)
{
    DWORD start = ::GetTickCount();
    while (IsProgramRunning(executableName)) {
        // Unsigned subtraction keeps the elapsed time right even when the tick count wraps.
        if (::GetTickCount() - start >= timeoutMs)
            return false;
        ::Sleep(100);
    }
    return true;
}

bool StartProgram(const CString& path, const CString& workingFolder)
{
    CString commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into its command-line buffer, so it gets a modifiable copy.
    std::wstring writable = commandLine.Str();
    if (!::CreateProcessW(path, &writable[0], nullptr, nullptr, FALSE, 0, nullptr, workingFolder, &startup, &process))
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}
