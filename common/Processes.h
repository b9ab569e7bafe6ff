// Ending running processes by executable name and window title.
#pragma once

#include <windows.h>

struct ProcessWindowSearch {
    DWORD processId;
    HWND window;
};

BOOL KillProcessesByName(const wchar_t* titleFilter, const wchar_t* executableName);
BOOL CALLBACK FindProcessWindowProc(HWND window, LPARAM search);
