// Where the program lives, its version, path text helpers, and file-system
// operations shared by the update and the log.
#pragma once

#include "framework/CString.h"

CString GetModulePath();
CString GetOwnVersion();
// The product version of a file as "%d.%d.%d.%d", or empty text.
CString GetFileVersionText(const wchar_t* path);
