/*
 * Moves each new file into place in list order, first renaming any existing target to its backup
 * path, and records for each file which of those two moves succeeded. On the first failed move it
 * undoes the recorded steps from the last back to the first, and the result says whether every
 * target got its old content back.
 */
#include "updater/FileReplacement.h"

#include <windows.h>

#include "common/Paths.h"

namespace {

bool Exists(const CString& path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// The moves done for one file. A step is recorded only after its backup move, if one was needed,
// has succeeded.
struct Step {
    const FileReplacement* file;
    bool backedUp;
    bool placed;
};

// Undoes the steps, last first.
bool RollBack(const std::vector<Step>& steps)
{
    bool restored = true;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        const FileReplacement& file = *step->file;
        // A backed-up file is moved back over whatever now sits at the target, and a file that had
        // no old copy is deleted. The move is written before "&& restored", so one failed undo
        // does not skip the others.
        if (step->backedUp)
            restored = ::MoveFileExW(file.backup, file.target, MOVEFILE_REPLACE_EXISTING) && restored;
        else if (step->placed)
            restored = ::DeleteFileW(file.target) && restored;
    }
    return restored;
}

}  // namespace

ReplaceResult ReplaceFiles(const std::vector<FileReplacement>& files)
{
    std::vector<Step> steps;
    for (const FileReplacement& file : files) {
        Step step{&file, false, false};
        if (Exists(file.target)) {
            CreateDirectories(GetParentDirectory(file.backup));
            step.backedUp = ::MoveFileExW(file.target, file.backup, MOVEFILE_REPLACE_EXISTING) != FALSE;
            if (!step.backedUp)
                return RollBack(steps) ? ReplaceResult::RolledBack : ReplaceResult::RollbackIncomplete;
        }
        CreateDirectories(GetParentDirectory(file.target));
        step.placed = ::MoveFileExW(file.source, file.target, 0) != FALSE;
        steps.push_back(step);
        if (!step.placed)
            return RollBack(steps) ? ReplaceResult::RolledBack : ReplaceResult::RollbackIncomplete;
    }
    return ReplaceResult::Replaced;
}
