/*
 * Decides whether a downloaded file may be installed, and stamps installed files with their listed
 * time. Checks run from cheapest to costliest: size, then MD5 digest, then the signature for files
 * starting with MZ only, so the first mismatch names the fault.
 */
#include "update/FetchedFile.h"

#include <windows.h>

#include "common/Md5.h"
#include "update/Authenticode.h"

FetchedFileFault CheckFetchedFile(const CString& path, const UpdateFileRecord& record, const CString& signerName)
{
    if (GetFileStatusSize(path) != record.fileSize)
        return FetchedFileFault::Size;
    if (GetFileMd5(path) != record.md5)
        return FetchedFileFault::Digest;
    if (IsExecutableImage(path) && !IsSignedBy(path, signerName))
        return FetchedFileFault::Signature;
    return FetchedFileFault::None;
}

void SetListedFileTime(const CString& path, long long localTime)
{
    HANDLE file = ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    // The 64-bit value is split into FILETIME halves, e.g. 0x0000000100000002 gives low 2 and high
    // 1; if it cannot be converted to UTC, no time is set.
    FILETIME local = {static_cast<DWORD>(localTime), static_cast<DWORD>(static_cast<unsigned long long>(localTime) >> 32)};
    FILETIME utc;
    if (::LocalFileTimeToFileTime(&local, &utc))
        ::SetFileTime(file, &utc, &utc, &utc);
    ::CloseHandle(file);
}
