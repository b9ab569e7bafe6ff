#include "common/Paths.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "common/Encoding.h"

// Built before the update subsystem and the application object, which may ask
// for the folder while they are torn down.
static CString g_moduleDirectory __attribute__((init_priority(1000)));

CString GetModuleDirectory()
{
    if (g_moduleDirectory.IsEmpty()) {
        CString path = GetModulePath();
        if (path.Find(L"\\Debug\\") >= 0 || path.Find(L"\\Release\\") >= 0) {
            wchar_t current[260] = {};
            ::GetCurrentDirectoryW(260, current);
            g_moduleDirectory = CString(current) + L'\\';
        } else {
            g_moduleDirectory = GetParentDirectory(path);
        }
    }
    return g_moduleDirectory;
}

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

std::vector<CString> SplitPath(const CString& path)
{
    std::vector<CString> components;
    int start = 0;
    for (;;) {
        int end = path.Find(L'\\', start);
        CString component = end < 0 ? path.Mid(start) : path.Mid(start, end - start);
        if (!component.IsEmpty())
            components.push_back(component);
        if (end < 0)
            return components;
        start = end + 1;
    }
}

static bool Exists(const CString& path)
{
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(search);
    return true;
}

bool CreateDirectories(const CString& path)
{
    CString folder = path;
    folder.Replace(L'/', L'\\');
    std::vector<CString> components = SplitPath(folder);

    // Leading components that are no folder of their own: the drive (or the
    // first folder of a relative path), or the server and share of a network
    // path. A path that starts with a separator keeps it, so that it never
    // turns into a path relative to the current directory.
    CString accumulated;
    size_t unchecked = 1;
    if (folder.Left(2) == L"\\\\") {
        accumulated = L"\\\\";
        unchecked = 2;
    } else if (folder.Left(1) == L"\\") {
        accumulated = L"\\";
        unchecked = 0;
    }

    for (size_t i = 0; i < components.size(); ++i) {
        if (i > 0)
            accumulated += L'\\';
        accumulated += components[i];
        if (i < unchecked)
            continue;
        if (!Exists(accumulated) && !::CreateDirectoryW(accumulated, nullptr))
            return false;
    }
    return true;
}

bool DeleteFolder(const CString& path)
{
    // The shell takes a list of names ended by an empty one: the text and two
    // terminators must fit the 260 characters.
    wchar_t from[260] = {};
    if (path.GetLength() > 258)
        return false;
    std::wmemcpy(from, path.GetString(), path.GetLength());

    SHFILEOPSTRUCTW operation = {};
    operation.hwnd = nullptr;
    operation.wFunc = FO_DELETE;
    operation.pFrom = from;
    operation.pTo = nullptr;
    operation.fFlags = FOF_NOCONFIRMATION | FOF_SIMPLEPROGRESS | FOF_NOCONFIRMMKDIR;
    operation.hNameMappings = nullptr;
    operation.lpszProgressTitle = L"文件夹删除";
    return ::SHFileOperationW(&operation) == 0;
}

CString GetFirstPathComponent(const CString& path)
{
    CString text = path;
    text.Replace(L'/', L'\\');
    int separator = text.Find(L'\\');
    return separator < 0 ? CString() : text.Left(separator);
}

static bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

// The text without one trailing separator, and the position of its last
// separator of either kind (-1 when there is none).
static CString WithoutTrailingSeparator(const CString& path, int* lastSeparator)
{
    CString text = path;
    if (!text.IsEmpty() && IsSeparator(text.GetAt(text.GetLength() - 1)))
        text.Truncate(text.GetLength() - 1);
    int backslash = text.ReverseFind(L'\\');
    int slash = text.ReverseFind(L'/');
    *lastSeparator = backslash > slash ? backslash : slash;
    return text;
}

CString GetParentDirectory(const CString& path)
{
    int separator = -1;
    CString text = WithoutTrailingSeparator(path, &separator);
    return separator < 0 ? CString() : text.Left(separator) + L'\\';
}

CString GetPathFileName(const CString& path)
{
    int separator = -1;
    CString text = WithoutTrailingSeparator(path, &separator);
    return separator < 0 ? text : text.Mid(separator + 1);
}

CString AddTrailingSeparator(CString& path)
{
    if (path.IsEmpty() || !IsSeparator(path.GetAt(path.GetLength() - 1)))
        path += L'\\';
    return path;
}

CString RemoveTrailingSeparator(CString& path)
{
    if (!path.IsEmpty() && IsSeparator(path.GetAt(path.GetLength() - 1)))
        path.Truncate(path.GetLength() - 1);
    return path;
}

static CString FullPath(const CString& path)
{
    DWORD needed = ::GetFullPathNameW(path, 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::vector<wchar_t> full(needed + 1, L'\0');
    DWORD length = ::GetFullPathNameW(path, needed, full.data(), nullptr);
    return length > 0 && length < needed ? CString(full.data()) : path;
}

bool MoveFileReplacing(const CString& source, const CString& destination)
{
    // Deleting the destination first would delete the source too when both
    // name the same file, whatever the spelling.
    if (source == destination || FullPath(source).CompareNoCase(FullPath(destination)) == 0)
        return true;
    CreateDirectories(GetParentDirectory(destination));
    ::DeleteFileW(destination);
    return ::MoveFileW(source, destination) != FALSE;
}

std::string ReadTextFile(const CString& path)
{
    FILE* file = _wfopen(path, L"rb");
    if (!file)
        return std::string();
    __int64 length = -1;
    if (_fseeki64(file, 0, SEEK_END) == 0)
        length = _ftelli64(file);
    char* bytes = length >= 0 ? static_cast<char*>(std::calloc(static_cast<size_t>(length) + 2, 1)) : nullptr;
    if (!bytes || _fseeki64(file, 0, SEEK_SET) != 0) {
        std::free(bytes);
        std::fclose(file);
        return std::string();
    }
    size_t read = std::fread(bytes, 1, static_cast<size_t>(length), file);
    bytes[read] = '\0';
    std::fclose(file);

    int markLength = 0;
    DetectTextEncoding(reinterpret_cast<const unsigned char*>(bytes), read, &markLength);
    // The mark moves out together with the bytes after it, the added zero included.
    std::string text(bytes + markLength);
    std::free(bytes);
    return text;
}

bool GetFileLocalWriteTime(const CString& path, FILETIME* localWriteTime)
{
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    FILETIME created, accessed, written;
    if (!::GetFileTime(file, &created, &accessed, &written)) {
        ::CloseHandle(file);
        return false;
    }
    if (localWriteTime)
        ::FileTimeToLocalFileTime(&written, localWriteTime);
    ::CloseHandle(file);
    return true;
}
