// Checks and finishing touches for a file fetched from the update server,
// shared by the program's own update pass and the updater program.
#pragma once

#include "framework/CString.h"
#include "update/UpdateManifest.h"

enum class FetchedFileFault { None, Size, Digest, Signature };

// What, if anything, keeps the fetched file from being installed: its size
// and digest must be the listed ones, and a program image must carry a valid
// signature by signerName.
FetchedFileFault CheckFetchedFile(const CString& path, const UpdateFileRecord& record, const CString& signerName);

// Gives the file the listed local time as its creation, access and write
// time, so that later checks find it current by time and size too.
void SetListedFileTime(const CString& path, long long localTime);
