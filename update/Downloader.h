// Downloads from the update server, past every cache.
#pragma once

#include "framework/CString.h"

// The URL ending with "/".
CString EnsureUrlSlash(const CString& url);
// Fetches url (plus a cache-defeating query) into localPath, creating its
// folders; true only when the whole resource was written.
bool DownloadFile(const CString& url, const CString& localPath);
