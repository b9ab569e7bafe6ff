// Where the program lives, its version, path text helpers, and file-system
// operations shared by the update and the log.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework/CString.h"

// The program's folder, ending with a backslash; cached after the first call.
// Run from a build folder ("\Debug\" or "\Release\" in the path) it is the
// current directory instead.
CString GetModuleDirectory();
CString GetModulePath();
CString GetOwnVersion();
// The product version of a file as "%d.%d.%d.%d", or empty text.
CString GetFileVersionText(const wchar_t* path);

bool CreateDirectories(const CString& path);
std::vector<CString> SplitPath(const CString& path);
bool DeleteFolder(const CString& path);

CString GetFirstPathComponent(const CString& path);
CString GetParentDirectory(const CString& path);
CString GetPathFileName(const CString& path);
CString AddTrailingSeparator(CString& path);
CString RemoveTrailingSeparator(CString& path);

bool MoveFileReplacing(const CString& source, const CString& destination);
std::string ReadTextFile(const CString& path);
bool GetFileLocalWriteTime(const CString& path, FILETIME* localWriteTime);
