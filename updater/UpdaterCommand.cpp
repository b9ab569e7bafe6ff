/*
 * Checks the updater's JSON command. The program name is stripped from the command line, the rest
 * is parsed with cJSON, and every member must be text. Each path or name is then checked against
 * the install folder before the command is handed out. Case-insensitive checks use ordinal
 * comparison, and "/" becomes "\" before any path test.
 */
#include "updater/UpdaterCommand.h"

#include <windows.h>

#include <cjson/cJSON.h>

#include "common/Encoding.h"
#include "update/Downloader.h"
#include "update/UpdateManifest.h"

namespace {

bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

bool IsAsciiLetter(wchar_t ch) { return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z'); }

bool SameTextIgnoringCase(const wchar_t* a, int aLength, const wchar_t* b, int bLength)
{
    return ::CompareStringOrdinal(a, aLength, b, bLength, TRUE) == CSTR_EQUAL;
}

bool StartsWithIgnoringCase(const CString& text, const wchar_t* prefix)
{
    int length = static_cast<int>(wcslen(prefix));
    return text.GetLength() >= length && SameTextIgnoringCase(text.GetString(), length, prefix, length);
}

bool EndsWithIgnoringCase(const CString& text, const wchar_t* suffix)
{
    int length = static_cast<int>(wcslen(suffix));
    return text.GetLength() >= length &&
           SameTextIgnoringCase(text.GetString() + text.GetLength() - length, length, suffix, length);
}

// Whether a component between separators, from the given position on, steps
// up: "..", or a form Windows reads as ".." once it drops trailing dots and
// blanks ("...", ".. "), or ".".
bool HasDotComponent(const CString& path, int from)
{
    // Each component runs from start up to a separator or the end. The loop goes one past the last
    // character so that the final component is checked too. Trailing blanks are trimmed, and then
    // a component made only of dots counts. ".. " and "..." are caught, but "..a" (two dots,
    // length three) is not, and an empty component between two separators has no dots and passes.
    int start = from;
    for (int i = from; i <= path.GetLength(); ++i) {
        if (i < path.GetLength() && !IsSeparator(path.GetAt(i)))
            continue;
        int end = i;
        while (end > start && path.GetAt(end - 1) == L' ')
            --end;
        int dots = 0;
        while (start + dots < end && path.GetAt(start + dots) == L'.')
            ++dots;
        if (dots == end - start && dots >= 1)
            return true;
        start = i + 1;
    }
    return false;
}

CString WithBackslashes(CString path)
{
    path.Replace(L'/', L'\\');
    return path;
}

// The member's text; false when it is missing or not a string.
bool ReadText(const cJSON* root, const char* key, CString* text)
{
    const cJSON* item = cJSON_GetObjectItem(root, key);
    if (!cJSON_IsString(item) || !item->valuestring)
        return false;
    *text = Utf8ToWide(item->valuestring);
    return true;
}

bool IsBareFileName(const CString& name)
{
    return !name.IsEmpty() && name.Find(L'\\') < 0 && name.Find(L'/') < 0 && name.Find(L':') < 0 &&
           !HasDotComponent(name, 0);
}

bool Refuse(CString* problem, const wchar_t* reason)
{
    if (problem)
        *problem = reason;
    return false;
}

// "X:\..." with no "." or ".." component and no other colon.
bool IsAbsoluteLocalPath(const CString& path)
{
    // "C:\App\" passes, while "C:App", "\\server\share" and "C:\a\..\b" fail. Any colon from the
    // third character on is refused.
    if (path.GetLength() < 3 || !IsAsciiLetter(path.GetAt(0)) || path.GetAt(1) != L':' || !IsSeparator(path.GetAt(2)))
        return false;
    return path.Find(L':', 2) < 0 && !HasDotComponent(path, 3);
}

}  // namespace

CString GetCommandParameters(const wchar_t* commandLine)
{
    // A null command line gives an empty result. The program name is skipped up to its closing
    // quote, or up to the first blank or tab, so "\"C:\x\Update.exe\"  {...}" yields "{...}". An
    // unclosed quote leaves nothing.
    const wchar_t* p = commandLine ? commandLine : L"";
    while (*p == L' ' || *p == L'\t')
        ++p;
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"')
            ++p;
        if (*p)
            ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t')
            ++p;
    }
    while (*p == L' ' || *p == L'\t')
        ++p;
    return CString(p);
}

bool IsPathInsideFolder(const CString& path, const CString& folder)
{
    CString normalPath = WithBackslashes(path);
    CString normalFolder = WithBackslashes(folder);
    int length = normalFolder.GetLength();
    // The folder must end with a backslash and the path must be longer, so the folder itself does
    // not count as inside. For example, folder "C:\App\" and path "C:/App/data/m.json" leave
    // "data\m.json" for IsRelativePathInside.
    return length > 0 && normalFolder.GetAt(length - 1) == L'\\' && normalPath.GetLength() > length &&
           SameTextIgnoringCase(normalPath.GetString(), length, normalFolder.GetString(), length) &&
           IsRelativePathInside(normalPath.Mid(length));
}

bool ParseUpdaterCommand(const CString& parameters, UpdaterCommand* command, CString* problem)
{
    cJSON* root = cJSON_Parse(WideToUtf8(parameters).c_str());
    if (!cJSON_IsObject(root)) {
        cJSON_Delete(root);
        return Refuse(problem, L"命令不是 JSON 对象");
    }
    // Members are read into a local command, so the caller's command is written only once every
    // check has passed. The && chain stops at the first missing member.
    UpdaterCommand read;
    CString cmd;
    bool complete = ReadText(root, "jsonfile", &read.manifestPath) && ReadText(root, "rooturl", &read.rootUrl) &&
                    ReadText(root, "destpath", &read.installDir) && ReadText(root, "mainfolder", &read.mainFolder) &&
                    ReadText(root, "updatewndname", &read.windowTitle) &&
                    ReadText(root, "process", &read.processName) && ReadText(root, "exe", &read.programPath) &&
                    ReadText(root, "cmd", &cmd);
    cJSON_Delete(root);
    if (!complete)
        return Refuse(problem, L"缺少成员或成员不是文本");
    if (cmd != L"restart")
        return Refuse(problem, L"未知的 cmd");

    // destpath is normalized first because the other paths are checked against it. "C:/App"
    // becomes "C:\App\", while an empty value stays empty and fails the absolute-path test.
    read.installDir = WithBackslashes(read.installDir);
    if (!read.installDir.IsEmpty() && read.installDir.GetAt(read.installDir.GetLength() - 1) != L'\\')
        read.installDir += L'\\';
    if (!IsAbsoluteLocalPath(read.installDir))
        return Refuse(problem, L"destpath 不是本机的绝对路径");
    read.manifestPath = WithBackslashes(read.manifestPath);
    if (!IsPathInsideFolder(read.manifestPath, read.installDir))
        return Refuse(problem, L"jsonfile 不在 destpath 之内");
    read.programPath = WithBackslashes(read.programPath);
    if (!IsPathInsideFolder(read.programPath, read.installDir) || !EndsWithIgnoringCase(read.programPath, L".exe"))
        return Refuse(problem, L"exe 不是 destpath 之内的程序");
    if (!IsBareFileName(read.processName))
        return Refuse(problem, L"process 不是文件名");
    // The main folder becomes part of download URLs, so "?" and "#" are refused as well.
    if (!IsBareFileName(read.mainFolder) || read.mainFolder.Find(L'?') >= 0 || read.mainFolder.Find(L'#') >= 0)
        return Refuse(problem, L"mainfolder 不是文件夹名");
    if (!StartsWithIgnoringCase(read.rootUrl, L"http://") && !StartsWithIgnoringCase(read.rootUrl, L"https://"))
        return Refuse(problem, L"rooturl 不是 HTTP 地址");
    read.rootUrl = EnsureUrlSlash(read.rootUrl);
    *command = read;
    return true;
}
