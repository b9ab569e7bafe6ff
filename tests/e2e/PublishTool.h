// Runs the publishing tool from the build folder, as scripts/services.sh does.
#pragma once

#include <windows.h>

#include <string>

#include "TempFolder.h"

// An argument in quotes; backslashes before the closing quote are doubled so
// that they do not escape it.
inline std::wstring Quoted(const std::wstring& argument)
{
    size_t trailing = 0;
    while (trailing < argument.size() && argument[argument.size() - 1 - trailing] == L'\\')
        ++trailing;
    return L"\"" + argument + std::wstring(trailing, L'\\') + L"\"";
}

// The tool's exit code, or -1 when it cannot be run.
inline int RunPublishTool(const std::wstring& release, const std::wstring& server)
{
    std::wstring path = TestProgramFolder() + L"publish_update.exe";
    std::wstring commandLine = Quoted(path) + L" " + Quoted(release) + L" " + Quoted(server);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return -1;
    DWORD exitCode = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
