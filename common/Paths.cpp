#include "common/Paths.h"

#include <windows.h>

#include "common/Encoding.h"

CString GetModulePath()
{
    wchar_t path[260] = {};
    ::GetModuleFileNameW(nullptr, path, 259);
    return CString(path);
}

CString GetOwnVersion() { return GetFileVersionText(GetModulePath()); }

CString GetFileVersionText(const wchar_t* path)
{
    DWORD size = ::GetFileVersionInfoSizeW(path, nullptr);
    if (size == 0)
        return CString();
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return CString();
    void* data = ::GlobalLock(block);
    CString text;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (data && ::GetFileVersionInfoW(path, 0, size, data) &&
        ::VerQueryValueW(data, L"\\", reinterpret_cast<void**>(&info), &infoSize) && info &&
        infoSize >= sizeof(VS_FIXEDFILEINFO)) {
        text = FormatText(L"%d.%d.%d.%d", HIWORD(info->dwProductVersionMS), LOWORD(info->dwProductVersionMS),
                          HIWORD(info->dwProductVersionLS), LOWORD(info->dwProductVersionLS));
    }
    if (data)
        ::GlobalUnlock(block);
    ::GlobalFree(block);
    return text;
}
