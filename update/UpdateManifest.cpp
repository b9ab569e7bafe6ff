#include "update/UpdateManifest.h"

#include <windows.h>
#include <sys/stat.h>

#include <cjson/cJSON.h>

#include "common/Encoding.h"
#include "common/Md5.h"
#include "common/Paths.h"
#include "update/FixedText.h"

namespace {

// A double outside the range of a 64-bit integer has no truncated value; it
// then stands for no time at all, which matches no file.
long long TruncateToInt64(double value)
{
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0))
        return 0;
    return static_cast<long long>(value);
}

// Reads one element of "data"; false when it is not an object or one of its
// five members is missing or of another type.
bool ReadElement(const cJSON* element, UpdateFileRecord& record)
{
    if (!cJSON_IsObject(element))
        return false;
    const cJSON* fileName = cJSON_GetObjectItem(element, "filename");
    const cJSON* modifyTime = cJSON_GetObjectItem(element, "modifytime");
    const cJSON* fileSize = cJSON_GetObjectItem(element, "filesize");
    const cJSON* md5 = cJSON_GetObjectItem(element, "md5");
    const cJSON* version = cJSON_GetObjectItem(element, "version");
    if (!cJSON_IsString(fileName) || !cJSON_IsNumber(modifyTime) || !cJSON_IsNumber(fileSize) ||
        !cJSON_IsString(md5) || !cJSON_IsString(version))
        return false;
    CopyToField(record.fileName, Utf8ToWide(fileName->valuestring));
    record.fileSize = fileSize->valueint;
    record.modifyTime = TruncateToInt64(modifyTime->valuedouble);
    CopyToField(record.version, Utf8ToWide(version->valuestring));
    CopyToField(record.md5, Utf8ToWide(md5->valuestring));
    return true;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "..", and the forms Windows reads as ".." once it drops trailing dots and
// blanks ("...", ".. ").
bool IsParentComponent(const wchar_t* begin, const wchar_t* end)
{
    while (end > begin && end[-1] == L' ')
        --end;
    if (end - begin < 2)
        return false;
    for (const wchar_t* c = begin; c < end; ++c) {
        if (*c != L'.')
            return false;
    }
    return true;
}

long long LocalWriteTime(const CString& path, bool* found)
{
    FILETIME time = {};
    *found = GetFileLocalWriteTime(path, &time);
    return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// The digest decides first; equal local write time and size are a second
// proof that the installed copy is current.
bool IsCurrent(const UpdateFileRecord& record, const CString& installedPath)
{
    if (GetFileMd5(installedPath) == record.md5)
        return true;
    bool found = false;
    long long writeTime = LocalWriteTime(installedPath, &found);
    return found && writeTime == record.modifyTime && GetFileStatusSize(installedPath) == record.fileSize;
}

}  // namespace

bool IsRelativePathInside(const wchar_t* name)
{
    if (!*name || IsSeparator(*name) || wcschr(name, L':'))
        return false;
    const wchar_t* component = name;
    for (const wchar_t* c = name;; ++c) {
        if (*c == L'\0' || IsSeparator(*c)) {
            if (IsParentComponent(component, c))
                return false;
            if (*c == L'\0')
                return true;
            component = c + 1;
        }
    }
}

long long GetFileStatusSize(const wchar_t* path)
{
    struct _stat status;
    if (_wstat(path, &status) != 0)
        return -1;
    return static_cast<int>(status.st_size);
}

bool CollectOutdatedFiles(const CString& manifestPath, const CString& installFolder,
                          std::vector<UpdateFileRecord*>& list)
{
    cJSON* root = cJSON_Parse(ReadTextFile(manifestPath).c_str());
    if (!root)
        return false;
    // A document without a "data" array is no manifest: it fails like text
    // that is not JSON, so nothing is taken from it.
    const cJSON* data = cJSON_GetObjectItem(root, "data");
    if (!cJSON_IsObject(root) || !cJSON_IsArray(data)) {
        cJSON_Delete(root);
        return false;
    }

    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, data)
    {
        UpdateFileRecord record = {};
        // The name is judged as the record will carry it, after any cut.
        if (!ReadElement(element, record) || CString(record.fileName).CompareNoCase(L"Setting.ini") == 0 ||
            !IsRelativePathInside(record.fileName))
            continue;
        if (!IsCurrent(record, installFolder + record.fileName))
            list.push_back(new UpdateFileRecord(record));
    }
    cJSON_Delete(root);
    return true;
}
