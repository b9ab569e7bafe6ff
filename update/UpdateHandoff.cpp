// Handing an update over to the updater program, on the GUI thread.
#include <windows.h>
#include <shellapi.h>

#include "common/Logger.h"
#include "common/Paths.h"
#include "common/Processes.h"
#include "update/Authenticode.h"
#include "update/HandoffCommand.h"
#include "update/UpdateManager.h"

bool UpdateManager::LaunchUpdater(const UpdateReadyInfo* info)
{
    Logger::Write(L"更新应用 开始");
    CString updater = GetModuleDirectory() + updaterPath;
    DWORD attributes = ::GetFileAttributesW(updater);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !IsSignedBy(updater, UpdateSignerName)) {
        Logger::Write(L"更新应用 失败");
        return false;
    }

    CString updaterTitle = UpdaterWindowTitle(notifyWindow);
    CString command = BuildHandoffCommand(*info, updaterTitle, GetModulePath());
    KillProcessesByName(updaterTitle, GetPathFileName(updaterPath));

    // The window closes only once the updater has really started: closing
    // without one would end the program with nothing updated.
    HINSTANCE started = ::ShellExecuteW(nullptr, L"open", updater, command, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(started) <= 32) {
        Logger::Write(L"更新应用 失败");
        return false;
    }
    ::PostMessageW(notifyWindow, WM_CLOSE, 0, 0);
    Logger::Write(L"更新应用 结束");
    return true;
}
