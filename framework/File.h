// A file handle with the open and share modes the program uses.
#pragma once

#include <windows.h>

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
    };

    CFile() = default;
    ~CFile() { Close(); }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    BOOL Open(const wchar_t* path, UINT flags);
    // Answers the bytes read; 0 at the end and on an error, which Failed() tells apart.
    UINT Read(void* buffer, UINT count);
    BOOL Write(const void* buffer, UINT count);
    ULONGLONG GetLength() const;
    void Close();
    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
    bool Failed() const { return m_bFailed; }

private:
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    bool m_bFailed = false;
};
