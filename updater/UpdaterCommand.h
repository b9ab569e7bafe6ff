// The command Rewrix hands to the updater: one JSON text on the command line.
// Whoever starts the updater chooses it, so every path in it is checked
// before anything is fetched, written or started.
#pragma once

#include "framework/CString.h"

struct UpdaterCommand {
    CString manifestPath;  // "jsonfile": the program's copy of the main folder's manifest
    CString rootUrl;       // "rooturl", ending with "/"
    CString installDir;    // "destpath", ending with a backslash
    CString mainFolder;    // "mainfolder": the server folder of the program's files
    CString windowTitle;   // "updatewndname"
    CString processName;   // "process": the program to wait for
    CString programPath;   // "exe": the program to start again
};

// The parameter text of a command line: what follows the program's own name.
CString GetCommandParameters(const wchar_t* commandLine);

// Reads the command. False, with the reason in problem, when the text is not
// a command this updater carries out.
bool ParseUpdaterCommand(const CString& parameters, UpdaterCommand* command, CString* problem);

// Whether path lies below folder (which ends with a backslash): the rest is
// neither rooted nor has a colon nor climbs out through a ".." component.
// "/" and "\" both separate.
bool IsPathInsideFolder(const CString& path, const CString& folder);
