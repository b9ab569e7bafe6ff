// Waiting for the program being updated to end, and starting it again.
#pragma once

#include <windows.h>

#include "framework/CString.h"

// Waits until no other process runs from an executable of that file name;
// false when one still runs after the time is up.
bool WaitForProgramExit(const CString& executableName, DWORD timeoutMs);

bool StartProgram(const CString& path, const CString& workingFolder);
