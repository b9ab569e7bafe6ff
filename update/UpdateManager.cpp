/*
 * Runs the background update check and stages files. Start sets the names and root URL, calls
 * KillProcessesByName for the updater, and starts a detached thread. Each pass first brings the
 * updater's own files current, then compares the main folder's manifest with the installed files.
 * When main files are outdated, it posts their records to the main window, which then owns them,
 * and the thread ends; otherwise it repeats every UpdateCheckInterval milliseconds.
 */
#include "update/UpdateManager.h"

#include "BuildSettings.h"
#include "common/Encoding.h"
#include "common/Logger.h"
#include "common/Md5.h"
#include "common/Paths.h"
#include "common/PostedRecords.h"
#include "common/Processes.h"
#include "update/Downloader.h"
#include "update/FetchedFile.h"
#include "update/FixedText.h"
#include "update/HandoffCommand.h"

// The settings and the manager's slot are built after the log and before the
// application object, and torn down in the reverse order.
CString UpdateRootUrl __attribute__((init_priority(2000)));
CString MainFolderName __attribute__((init_priority(2000)));
CString UpdaterFolderName __attribute__((init_priority(2000)));
CString UpdateWorkDir __attribute__((init_priority(2000)));
// Milliseconds to sleep between passes; -1 means a single pass, which the main window sets before
// Start.
int UpdateCheckInterval = 60000;
CString UpdateSignerName __attribute__((init_priority(2000))) = REWRIX_UPDATE_SIGNER;

namespace {

UpdateManager* g_instance = nullptr;

// At exit its destructor deletes the manager that Instance created, if any.
struct InstanceCleanup {
    ~InstanceCleanup()
    {
        delete g_instance;
        g_instance = nullptr;
    }
} g_instanceCleanup __attribute__((init_priority(2000)));

void DeleteRecords(std::vector<UpdateFileRecord*>& list)
{
    for (UpdateFileRecord* record : list)
        delete record;
    list.clear();
}

// Downloads every listed file into the staging folder and, only when all of
// them are good, moves them into place. The working folder goes either way.
void InstallFiles(const CString& folderName, const CString& installFolder, const std::vector<UpdateFileRecord*>& list)
{
    // Every file is staged under the work folder, in its server folder's name, so nothing in the
    // install folder changes until all downloads pass.
    CString staging = UpdateWorkDir + folderName + L"\\";
    DeleteFolder(staging);
    for (const UpdateFileRecord* record : list) {
        CString staged = staging + record->fileName;
        Logger::Write(L"下载：%s", record->fileName);
        if (!DownloadFile(UpdateRootUrl + folderName + L"/" + record->fileName, staged) ||
            CheckFetchedFile(staged, *record, UpdateSignerName) != FetchedFileFault::None) {
            Logger::Write(L"下载失败");
            // One bad file drops the whole set, downloaded manifest included, so the install
            // folder keeps its old files.
            DeleteFolder(UpdateWorkDir);
            return;
        }
    }
    Logger::Write(L"下载完成");
    for (const UpdateFileRecord* record : list) {
        CString installed = installFolder + record->fileName;
        MoveFileReplacing(staging + record->fileName, installed);
        SetListedFileTime(installed, record->modifyTime);
    }
    DeleteFolder(UpdateWorkDir);
}

}  // namespace

void DeleteUpdateReadyInfo(UpdateReadyInfo* info)
{
    if (!info)
        return;
    DeleteRecords(info->files);
    delete info;
}

UpdateManager* UpdateManager::Instance()
{
    if (!g_instance)
        g_instance = new UpdateManager();
    return g_instance;
}

void UpdateManager::Start(HWND window)
{
    MainFolderName = L"Rewrix工具";
    UpdateRootUrl = EnsureUrlSlash(REWRIX_UPDATE_ROOT_URL);
    updaterPath = L"Update.exe";
    UpdaterFolderName = L"Rewrix工具更新";
    RemoveTrailingSeparator(UpdaterFolderName);

    KillProcessesByName(UpdaterWindowTitle(window), GetPathFileName(updaterPath));

    notifyWindow = window;
    notifyMessage = WM_UPDATE_READY;

    // The handle is closed at once; the thread keeps running and uses this manager until it
    // returns.
    HANDLE thread = ::CreateThread(nullptr, 0, UpdateThreadProc, this, 0, nullptr);
    if (thread)
        ::CloseHandle(thread);
}

DWORD WINAPI UpdateThreadProc(void* parameter)
{
    auto* manager = static_cast<UpdateManager*>(parameter);
    for (;;) {
        Logger::Write(L"检查更新");
        // Recomputed on each pass before either folder check, since CheckFolder and InstallFiles
        // build their paths from it.
        UpdateWorkDir = GetModuleDirectory() + GetUpdateFolderName() + L"\\";
        CString manifestPath;
        std::vector<UpdateFileRecord*> list;
        // The main folder is checked only when the updater folder's manifest was downloaded and
        // read; a failed install of updater files still counts as read.
        if (manager->CheckFolder(UpdaterFolderName, false, manifestPath, list)) {
            DeleteRecords(list);
            if (manager->CheckFolder(MainFolderName, true, manifestPath, list)) {
                Logger::Write(L"检查更新 请求更新");
                manager->NotifyUpdateReady(MainFolderName, manifestPath, list);
                return 0;
            }
        }
        DeleteRecords(list);
        Logger::Write(L"检查完成");
        if (UpdateCheckInterval == -1)
            return 0;
        ::Sleep(UpdateCheckInterval);
    }
}

bool UpdateManager::CheckFolder(const CString& folderName, bool mainFolder, CString& manifestPath,
                                std::vector<UpdateFileRecord*>& list)
{
    CString manifestName = FormatText(L"%s/update.json", folderName.GetString());
    manifestPath = UpdateWorkDir + manifestName;
    ::DeleteFileW(manifestPath);
    if (!DownloadFile(UpdateRootUrl + manifestName, manifestPath))
        return false;

    CString installFolder = GetModuleDirectory();
    if (!mainFolder)
        installFolder += GetFirstPathComponent(updaterPath);
    AddTrailingSeparator(installFolder);
    // An unreadable or malformed manifest ends the check as false, like a failed download.
    if (!CollectOutdatedFiles(manifestPath, installFolder, list))
        return false;

    if (mainFolder) {
        // The manifest copy stays for the updater program when files are outdated.
        if (!list.empty())
            return true;
        DeleteFolder(UpdateWorkDir);
        return false;
    }
    if (list.empty())
        DeleteFolder(UpdateWorkDir);
    else
        InstallFiles(folderName, installFolder, list);
    return true;
}

void UpdateManager::NotifyUpdateReady(const CString& mainFolder, const CString& manifestPath,
                                      std::vector<UpdateFileRecord*>& list)
{
    auto* info = new UpdateReadyInfo();
    // CopyToField cuts values to the fixed fields, e.g. at most 511 characters of the root URL.
    CopyToField(info->rootUrl, UpdateRootUrl);
    CopyToField(info->manifestPath, manifestPath);
    CopyToField(info->mainFolder, mainFolder);
    CopyToField(info->installDir, GetModuleDirectory());
    // The records move into the info and the list is emptied, so the caller's cleanup cannot free
    // what the receiver now owns.
    info->files.assign(list.begin(), list.end());
    list.clear();
    // Nobody will receive a record that could not be posted.
    if (!PostRecord(notifyWindow, notifyMessage, reinterpret_cast<WPARAM>(info), 0, info))
        DeleteUpdateReadyInfo(info);
}
