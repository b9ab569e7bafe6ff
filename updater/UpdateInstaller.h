// Fetching, checking and installing the program's outdated files.
#pragma once

#include <functional>

#include "framework/CString.h"
#include "updater/UpdaterCommand.h"

enum class InstallResult {
    Installed,   // every outdated file is in place (or there was none)
    Failed,      // nothing was changed
    Damaged,     // a failed install could not put every old file back
};

// Told what is going on: a line for the user, files done and files in all.
using InstallProgress = std::function<void(const CString& status, int done, int total)>;

// Installs the files that the command's manifest lists and that are not
// current in its folder, from the server's main folder. Every file is fetched
// and checked (size, digest, and the signature of program code by signerName)
// before the first one replaces its installed copy. The working folder
// is removed afterwards, unless it holds old files a failed install could not
// put back.
InstallResult InstallUpdate(const UpdaterCommand& command, const CString& signerName,
                            const InstallProgress& progress, CString* problem);
