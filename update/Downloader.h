// Downloads from the update server, past every cache.
#pragma once

#include <string>

#include "framework/CString.h"

// The URL ending with "/".
CString EnsureUrlSlash(const CString& url);
// Fetches url (plus a cache-defeating query) into localPath, creating its
// folders; true only when the whole resource was written.
bool DownloadFile(const CString& url, const CString& localPath);

// The URL with the query members abcdefg (seconds) and hijklmn (value) that
// make it unique, after "&" when it has a "?" anywhere, else after "?".
CString AddCacheDefeatingQuery(const CString& url, long long seconds, int value);
// The URL as it goes on the wire: UTF-8, with non-ASCII bytes, blanks and
// other unsafe characters percent-encoded and backslashes in the path turned
// into slashes, as Windows' URL handling sends them.
std::string EncodeUrlForRequest(const CString& url);
