// Moving a set of files into place as one step: either every file is
// replaced, or every file is left as it was.
#pragma once

#include <vector>

#include "framework/CString.h"

struct FileReplacement {
    CString source;  // the new file
    CString target;  // where it goes
    CString backup;  // where the target's old file waits until all are in place
};

enum class ReplaceResult {
    Replaced,
    RolledBack,          // a move failed; every target holds its old file again
    RollbackIncomplete,  // some old files could only be left at their backup paths
};

// All paths lie on one volume, so that every move is a rename.
ReplaceResult ReplaceFiles(const std::vector<FileReplacement>& files);
