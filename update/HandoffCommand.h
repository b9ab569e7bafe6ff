// The command text that hands an update over to the updater program.
#pragma once

#include "framework/CString.h"
#include "update/UpdateManager.h"

// The title of this program's updater window: "更新" followed by the main
// window's title. Running updaters are recognised by it.
CString UpdaterWindowTitle(HWND mainWindow);

// The formatted JSON object with the members jsonfile, rooturl, destpath,
// mainfolder, updatewndname, process, exe and cmd, in that order.
CString BuildHandoffCommand(const UpdateReadyInfo& info, const CString& updaterWindowTitle,
                            const CString& programPath);
