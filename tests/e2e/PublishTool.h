// Runs the publishing tool from the build folder, as scripts/services.sh does.
#pragma once

#include <windows.h>

#include <string>

#include "TempFolder.h"

// The tool's exit code, or -1 when it cannot be run.
inline int RunPublishTool(const std::wstring& release, const std::wstring& server)
{
    std::wstring path = TestProgramFolder() + L"publish_update.exe";
    std::wstring commandLine = L"\"" + path + L"\" \"" + release + L"\" \"" + server + L"\"";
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
