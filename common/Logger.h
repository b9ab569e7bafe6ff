// The process-wide diagnostic log: one time-stamped line per call, printed to
// the standard output in the ANSI code page.
#pragma once

#include "framework/CString.h"

class Logger {
public:
    static void Write(const wchar_t* format, ...);
    static void WriteUtf8(const char* format, ...);
    static void Shutdown();

    // Switches the log-file sink on (a folder ending with a separator) or off
    // (empty). No code of the program sets it; tests do.
    static void SetLogDirectory(const CString& directory);
};
