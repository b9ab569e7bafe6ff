/*
 * Helpers shared by the update tests. They build manifest text with cJSON, compute MD5 digests as
 * hex text, list the files below a folder, and read and set file write times as local FILETIME
 * values in 100-ns ticks. ManifestJson and DescribeContent produce what CollectOutdatedFiles
 * reads. WholeSecondLocalTime and SetLocalWriteTime prepare installed files that match or differ
 * from those entries.
 */
#include "ManifestFiles.h"

#include <windows.h>

#include <cjson/cJSON.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "common/Encoding.h"
#include "common/Md5.h"

namespace {

// A raw item is printed exactly as given, so large 64-bit values never pass through the double
// that cJSON numbers use.
cJSON* Integer(long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld", value);
    return cJSON_CreateRaw(text);
}

long long ToInteger(const FILETIME& time)
{
    // Joins the two 32-bit halves into one tick count.
    return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

}  // namespace

std::string Utf8(const std::wstring& text) { return WideToUtf8(text.c_str()); }

std::vector<std::wstring> FilesBelow(const std::wstring& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::wstring> names;
    // With the error code, a missing or unreadable folder gives an empty list instead of an
    // exception.
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
        if (entry.is_regular_file())
            names.push_back(fs::relative(entry.path(), folder).wstring());
    }
    // Sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ManifestJson(const std::vector<ManifestEntry>& entries)
{
    cJSON* root = cJSON_CreateObject();
    cJSON* data = cJSON_AddArrayToObject(root, "data");
    for (const ManifestEntry& entry : entries) {
        cJSON* element = cJSON_CreateObject();
        cJSON_AddStringToObject(element, "filename", Utf8(entry.fileName).c_str());
        cJSON_AddItemToObject(element, "modifytime", Integer(entry.modifyTime));
        cJSON_AddItemToObject(element, "filesize", Integer(entry.fileSize));
        cJSON_AddStringToObject(element, "md5", entry.md5.c_str());
        cJSON_AddStringToObject(element, "version", entry.version.c_str());
        cJSON_AddItemToArray(data, element);
    }
    // The printed buffer belongs to the caller and is released with cJSON_free; the tree is
    // deleted on its own.
    char* printed = cJSON_Print(root);
    std::string text = printed;
    cJSON_free(printed);
    cJSON_Delete(root);
    return text;
}

ManifestEntry DescribeContent(const std::wstring& fileName, const std::string& content, long long modifyTime)
{
    // The version keeps ManifestEntry's default.
    return {fileName, Md5Text(content), modifyTime, static_cast<long long>(content.size())};
}

std::string Md5Text(const std::string& bytes)
{
    Md5Context context;
    Md5Init(&context);
    Md5Update(&context, bytes.data(), bytes.size());
    unsigned char digest[16];
    Md5Final(&context, digest);
    char text[33] = {};
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return text;
}

long long WholeSecondLocalTime(int secondsAgo)
{
    FILETIME utc, local;
    ::GetSystemTimeAsFileTime(&utc);
    ::FileTimeToLocalFileTime(&utc, &local);
    // One second is 10,000,000 ticks of 100 ns.
    long long time = ToInteger(local) - secondsAgo * 10000000LL;
    // Rounds down to a whole second: a time 1234567 ticks past a second becomes that second.
    return time - time % 10000000LL;
}

bool SetLocalWriteTime(const std::wstring& path, long long localTime)
{
    // FILE_WRITE_ATTRIBUTES is enough to change the times, and the sharing flags allow opening a
    // file that others hold open.
    HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    FILETIME local = {static_cast<DWORD>(localTime), static_cast<DWORD>(localTime >> 32)};
    FILETIME utc;
    // Only the last-write time is set; the creation and access times are passed as null and stay
    // as they are. The handle is closed whether or not this succeeded.
    bool set = ::LocalFileTimeToFileTime(&local, &utc) && ::SetFileTime(file, nullptr, nullptr, &utc);
    ::CloseHandle(file);
    return set;
}

long long LocalWriteTime(const std::wstring& path)
{
    // Any failure to open the file or read its time gives -1.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    FILETIME written, local;
    bool read = ::GetFileTime(file, nullptr, nullptr, &written) && ::FileTimeToLocalFileTime(&written, &local);
    ::CloseHandle(file);
    return read ? ToInteger(local) : -1;
}
