// Update.exe: started by Rewrix with a JSON command once Rewrix has found its
// own files outdated. Waits for Rewrix to end, installs the new files, and
// starts Rewrix again.
#include <windows.h>
#include <commctrl.h>

#include "BuildSettings.h"
#include "common/Logger.h"
#include "common/Paths.h"
#include "updater/ProgramLifetime.h"
#include "updater/UpdateInstaller.h"
#include "updater/UpdaterCommand.h"
#include "updater/UpdaterWindow.h"

namespace {

// Sixty seconds, which WaitForProgramExit polls in 100 ms steps.
constexpr DWORD kProgramExitTimeoutMs = 60000;

enum class Outcome { Installed, Failed, Damaged, ProgramStillRunning };

// Shared by the UI thread and the worker. The worker writes outcome, and the UI thread reads it
// only after waiting for the worker thread to end.
struct UpdateJob {
    const UpdaterCommand* command;
    UpdaterWindow* window;
    Outcome outcome;
};

// Two spellings of one folder (letter case, short names) count as the same.
bool IsSameFolder(const CString& a, const CString& b)
{
    // Compares file identity rather than text, so "C:\App\" and "c:\app\" match. Each folder is
    // opened with zero access and FILE_FLAG_BACKUP_SEMANTICS, which directory handles need. The
    // two count as the same only when both open, both are directories, and their volume serial and
    // file index match.
    BY_HANDLE_FILE_INFORMATION info[2] = {};
    const CString* paths[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        HANDLE folder = ::CreateFileW(*paths[i], 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (folder == INVALID_HANDLE_VALUE)
            return false;
        BOOL known = ::GetFileInformationByHandle(folder, &info[i]);
        ::CloseHandle(folder);
        if (!known || !(info[i].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// Runs on the worker thread, and all window changes go through ShowStatus and Finish, which post
// to the window's thread. If the program is still running after the timeout, nothing is installed.
DWORD WINAPI RunUpdate(void* parameter)
{
    auto* job = static_cast<UpdateJob*>(parameter);
    const UpdaterCommand& command = *job->command;
    job->window->ShowStatus(L"正在等待程序退出……", 0, 0);
    if (!WaitForProgramExit(command.processName, kProgramExitTimeoutMs)) {
        Logger::Write(L"更新程序 失败：%s 仍在运行", command.processName.GetString());
        job->outcome = Outcome::ProgramStillRunning;
    } else {
        CString problem;
        InstallResult result = InstallUpdate(
            command, REWRIX_UPDATE_SIGNER,
            [job](const CString& status, int done, int total) { job->window->ShowStatus(status, done, total); },
            &problem);
        if (result == InstallResult::Installed)
            job->outcome = Outcome::Installed;
        else
            job->outcome = result == InstallResult::Damaged ? Outcome::Damaged : Outcome::Failed;
        // problem is set only on failures, so a successful install logs nothing here.
        if (!problem.IsEmpty())
            Logger::Write(L"更新程序 失败：%s", problem.GetString());
    }
    job->window->Finish();
    return 0;
}

// Failed, like any outcome not listed, gets the message saying the current version stays in use.
const wchar_t* FailureMessage(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Damaged:
        return L"更新失败，部分程序文件未能恢复，请重新安装程序。";
    case Outcome::ProgramStillRunning:
        return L"程序仍在运行，无法更新。请关闭程序后重新启动。";
    default:
        return L"更新失败，将继续使用当前版本。";
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int)
{
    // Registers the progress bar's window class before the window creates one.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    Logger::Write(L"更新程序 开始");

    UpdaterCommand command;
    CString problem;
    bool valid = ParseUpdaterCommand(GetCommandParameters(::GetCommandLineW()), &command, &problem);
    // Only the program this updater was installed with is updated.
    if (valid && !IsSameFolder(command.installDir, GetParentDirectory(GetModulePath()))) {
        valid = false;
        problem = L"destpath 不是更新程序所在的文件夹";
    }
    if (!valid) {
        Logger::Write(L"更新程序 命令无效：%s", problem.GetString());
        ::MessageBoxW(nullptr, L"更新命令无效，未做任何更改。", L"更新", MB_OK | MB_ICONERROR);
        // Exit code 2 marks an invalid command, 1 any other failure, and 0 a finished install.
        return 2;
    }

    UpdaterWindow window;
    if (!window.Create(instance, command.windowTitle))
        return 1;
    UpdateJob job{&command, &window, Outcome::Failed};
    HANDLE worker = ::CreateThread(nullptr, 0, RunUpdate, &job, 0, nullptr);
    if (!worker)
        return 1;
    // Blocks in the message loop until the worker calls Finish, then waits for the worker itself
    // so that job.outcome is final.
    window.RunUntilFinished();
    ::WaitForSingleObject(worker, INFINITE);
    ::CloseHandle(worker);

    if (job.outcome != Outcome::Installed)
        ::MessageBoxW(window.Handle(), FailureMessage(job.outcome), command.windowTitle, MB_OK | MB_ICONWARNING);
    // After a failure that changed nothing, the old program is complete.
    bool restart = job.outcome == Outcome::Installed || job.outcome == Outcome::Failed;
    // Damaged leaves old files at their backup paths, and ProgramStillRunning means the program
    // never ended, so only Installed and Failed restart it. The program starts in the install
    // folder.
    if (restart && !StartProgram(command.programPath, command.installDir))
        Logger::Write(L"更新程序 无法启动 %s", command.programPath.GetString());
    Logger::Write(job.outcome == Outcome::Installed ? L"更新程序 完成" : L"更新程序 结束");
    return job.outcome == Outcome::Installed ? 0 : 1;
}
