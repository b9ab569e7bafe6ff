/*
 * Turns the manifest's outdated records into installed files. It drops records below the updater's
 * own working folder, downloads each remaining file into a staging folder there and checks it
 * against its record. Only after every file passes does ReplaceFiles move them over the installed
 * copies, backing up the old ones in the same working folder. That folder is deleted at the end
 * unless some old files could only be left in its backup folder.
 */
#include "updater/UpdateInstaller.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "common/Encoding.h"
#include "common/Logger.h"
#include "common/Md5.h"
#include "common/Paths.h"
#include "update/Downloader.h"
#include "update/FetchedFile.h"
#include "update/UpdateManifest.h"
#include "updater/FileReplacement.h"

namespace {

using RecordList = std::vector<std::unique_ptr<UpdateFileRecord>>;

CString WithBackslashes(CString path)
{
    path.Replace(L'/', L'\\');
    return path;
}

// The name's first path part, with "/" and "\" both separating: "Update/a.dll" gives "Update", and
// a name without a separator is returned whole.
CString FirstComponent(const CString& name)
{
    CString path = WithBackslashes(name);
    int separator = path.Find(L'\\');
    return separator < 0 ? path : path.Left(separator);
}

// Why a fetched file may not be installed; empty text when it may.
CString FaultText(FetchedFileFault fault)
{
    switch (fault) {
    case FetchedFileFault::Size: return L"大小与清单不符";
    case FetchedFileFault::Digest: return L"MD5 与清单不符";
    case FetchedFileFault::Signature: return L"程序代码没有预期的签名";
    case FetchedFileFault::None: break;
    }
    return CString();
}

void RemoveFolder(CString folder)
{
    // The shell may report a missing folder in a message box.
    if (::GetFileAttributesW(folder) != INVALID_FILE_ATTRIBUTES)
        DeleteFolder(RemoveTrailingSeparator(folder));
}

InstallResult FetchAndReplace(const UpdaterCommand& command, const CString& signerName, const CString& workDir,
                              const RecordList& records, const InstallProgress& progress, CString* problem)
{
    // Staging starts empty, so nothing left by an earlier run stays among the fetched files.
    CString stagingDir = workDir + L"staged\\";
    RemoveFolder(stagingDir);
    std::vector<FileReplacement> replacements;
    int total = static_cast<int>(records.size());
    for (int i = 0; i < total; ++i) {
        const UpdateFileRecord& record = *records[i];
        CString name = record.fileName;
        progress(FormatText(L"正在下载 %s（%d/%d）", name.GetString(), i + 1, total), i, total);
        CString url = command.rootUrl + command.mainFolder + L"/" + name;
        FileReplacement replacement{stagingDir + WithBackslashes(name), command.installDir + name,
                                    workDir + L"backup\\" + WithBackslashes(name)};
        Logger::Write(L"下载：%s", name.GetString());
        // Any download or check failure returns before ReplaceFiles runs, so Failed from this loop
        // means no installed file was touched.
        if (!DownloadFile(url, replacement.source)) {
            *problem = L"下载失败：" + name;
            return InstallResult::Failed;
        }
        CString fault = FaultText(CheckFetchedFile(replacement.source, record, signerName));
        if (!fault.IsEmpty()) {
            *problem = fault + L"：" + name;
            return InstallResult::Failed;
        }
        // The record's time is set on the staged copy, and the rename that installs it carries
        // that time along.
        SetListedFileTime(replacement.source, record.modifyTime);
        replacements.push_back(replacement);
    }
    progress(L"正在安装……", total, total);
    switch (ReplaceFiles(replacements)) {
    case ReplaceResult::Replaced:
        return InstallResult::Installed;
    case ReplaceResult::RolledBack:
        *problem = L"文件无法替换，旧文件已恢复";
        return InstallResult::Failed;
    // Leaves the switch to report Damaged, naming the backup folder where the old files remain.
    case ReplaceResult::RollbackIncomplete:
        break;
    }
    *problem = L"文件无法替换，部分旧文件留在 " + workDir + L"backup";
    return InstallResult::Damaged;
}

}  // namespace

InstallResult InstallUpdate(const UpdaterCommand& command, const CString& signerName,
                            const InstallProgress& progress, CString* problem)
{
    CString workFolderName = GetUpdateFolderName();
    CString workDir = command.installDir + workFolderName + L"\\";
    progress(L"正在检查文件……", 0, 0);
    std::vector<UpdateFileRecord*> outdated;
    bool readable = CollectOutdatedFiles(command.manifestPath, command.installDir, outdated);
    RecordList records;
    // Each record either passes into records or is deleted here, so every record from
    // CollectOutdatedFiles is freed, even when the manifest was unreadable.
    for (UpdateFileRecord* record : outdated) {
        // Files below the working folder would be removed with it.
        if (FirstComponent(record->fileName).CompareNoCase(workFolderName) == 0)
            delete record;
        else
            records.emplace_back(record);
    }
    InstallResult result = InstallResult::Failed;
    if (!readable)
        *problem = L"清单无法读取：" + command.manifestPath;
    else
        result = FetchAndReplace(command, signerName, workDir, records, progress, problem);
    if (result != InstallResult::Damaged)
        RemoveFolder(workDir);
    return result;
}
