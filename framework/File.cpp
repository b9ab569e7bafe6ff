/*
 * Wraps a Win32 file handle. Open maps the access, share and create flags onto CreateFileW, Read
 * and Write record any failure in m_bFailed for a later check, and Close releases the handle.
 */
#include "framework/File.h"

BOOL CFile::Open(const wchar_t* path, UINT flags)
{
    Close();
    DWORD access = GENERIC_READ;
    if ((flags & 3) == modeWrite)
        access = GENERIC_WRITE;
    else if ((flags & 3) == modeReadWrite)
        access = GENERIC_READ | GENERIC_WRITE;

    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;  // also the default with no share flag
    // Bits 0x70 hold one share choice; shareDenyNone, or no share flag at all, lets others read
    // and write. For modeWrite | shareDenyWrite | modeCreate (0x1021), the call gets
    // GENERIC_WRITE, FILE_SHARE_READ and CREATE_ALWAYS.
    switch (flags & 0x70) {
    case shareExclusive: share = 0; break;
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    default: break;
    }
    DWORD disposition = (flags & modeCreate) ? CREATE_ALWAYS : OPEN_EXISTING;
    m_hFile = ::CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A new open forgets the failures of the previous file.
    m_bFailed = false;
    return IsOpen();
}

UINT CFile::Read(void* buffer, UINT count)
{
    DWORD read = 0;
    if (!::ReadFile(m_hFile, buffer, count, &read, nullptr)) {
        m_bFailed = true;
        return 0;
    }
    return read;
}

BOOL CFile::Write(const void* buffer, UINT count)
{
    DWORD written = 0;
    BOOL ok = ::WriteFile(m_hFile, buffer, count, &written, nullptr) && written == count;
    if (!ok)
        m_bFailed = true;
    return ok;
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size = {};
    return ::GetFileSizeEx(m_hFile, &size) ? static_cast<ULONGLONG>(size.QuadPart) : 0;
}

void CFile::Close()
{
    if (IsOpen())
        ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}
