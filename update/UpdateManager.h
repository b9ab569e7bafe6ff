// The automatic update: one background pass over the updater's and the
// program's server folders, and the hand-off to the updater program.
#pragma once

#include <windows.h>

#include <vector>

#include "framework/CString.h"
#include "update/UpdateManifest.h"

extern CString UpdateRootUrl;
extern CString MainFolderName;
extern CString UpdaterFolderName;
extern CString UpdateWorkDir;
extern int UpdateCheckInterval;
extern CString UpdateSignerName;

// The main window's private message that reports outdated program files
// (a fixed number): wParam is an UpdateReadyInfo*, lParam 0.
constexpr UINT WM_UPDATE_READY = 0x16E9;

// Carried by WM_UPDATE_READY; the receiver owns it and its file records.
struct UpdateReadyInfo {
    wchar_t rootUrl[512];
    wchar_t manifestPath[260];
    wchar_t mainFolder[260];
    wchar_t installDir[260];
    std::vector<UpdateFileRecord*> files;
};

// Frees the records of an UpdateReadyInfo and the info itself.
void DeleteUpdateReadyInfo(UpdateReadyInfo* info);

class UpdateManager {
public:
    static UpdateManager* Instance();

    void Start(HWND notifyWindow);
    bool LaunchUpdater(const UpdateReadyInfo* info);

private:
    friend DWORD WINAPI UpdateThreadProc(void* manager);
    bool CheckFolder(const CString& folderName, bool mainFolder, CString& manifestPath,
                     std::vector<UpdateFileRecord*>& list);
    void NotifyUpdateReady(const CString& mainFolder, const CString& manifestPath,
                           std::vector<UpdateFileRecord*>& list);

    HWND notifyWindow = nullptr;
    UINT notifyMessage = 0;
    CString updaterPath;
};

DWORD WINAPI UpdateThreadProc(void* manager);
