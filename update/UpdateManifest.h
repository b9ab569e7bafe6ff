// The update manifest ("update.json") and the per-file decision whether an
// installed file is current.
#pragma once

#include <vector>

#include "framework/CString.h"

// A listed file that needs updating. Over-long texts are cut to their fields.
struct UpdateFileRecord {
    wchar_t fileName[260];
    long long fileSize;
    long long modifyTime;  // local-time FILETIME count
    wchar_t version[100];
    wchar_t md5[33];
};

// Appends a record for every listed file of the manifest that is not current
// below installFolder (which ends with a backslash). False when the manifest
// cannot be read as JSON.
bool CollectOutdatedFiles(const CString& manifestPath, const CString& installFolder,
                          std::vector<UpdateFileRecord*>& list);

// The file's size from the C run-time's file status as a signed 32-bit value,
// or -1 when the status cannot be read.
// Whether a listed name stays inside the folder it is appended to: not empty,
// no leading separator, no drive or stream (colon), no step up ("..", and the
// forms Windows reads as ".." once it drops trailing dots and blanks).
bool IsRelativePathInside(const wchar_t* name);
long long GetFileStatusSize(const wchar_t* path);
