/*
 * Turns files of a server folder into manifest entries and prints them as JSON. DescribeFile fills
 * one PublishedFile from the file's attributes, local write time, MD5 and version text, and
 * BuildManifestText writes a list of them as the "data" array in the given order.
 */
#include "ManifestWriter.h"

#include <windows.h>

#include <cinttypes>
#include <climits>
#include <cstdio>

#include <cjson/cJSON.h>

#include "common/Encoding.h"
#include "common/Md5.h"
#include "common/Paths.h"

bool DescribeFile(const CString& folder, const CString& fileName, PublishedFile* file)
{
    CString path = folder + fileName;
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME localWriteTime;
    // Files of 4 GiB or more (non-zero high word) or larger than INT_MAX are refused, as are files
    // whose local write time cannot be read.
    if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data) || data.nFileSizeHigh != 0 ||
        data.nFileSizeLow > INT_MAX || !GetFileLocalWriteTime(path, &localWriteTime))
        return false;
    file->fileName = fileName;
    file->fileName.Replace(L'\\', L'/');
    file->modifyTime = static_cast<long long>((static_cast<unsigned long long>(localWriteTime.dwHighDateTime) << 32) |
                                              localWriteTime.dwLowDateTime);
    file->fileSize = data.nFileSizeLow;
    file->md5 = GetFileMd5(path);
    file->version = GetFileVersionText(path);
    // The fields are already filled when the digest turns out empty; only the return value reports
    // the failure.
    return !file->md5.IsEmpty();
}

std::string BuildManifestText(const std::vector<PublishedFile>& files)
{
    cJSON* root = cJSON_CreateObject();
    cJSON* data = cJSON_AddArrayToObject(root, "data");
    for (const PublishedFile& file : files) {
        cJSON* entry = cJSON_CreateObject();
        cJSON_AddStringToObject(entry, "filename", WideToUtf8(file.fileName).c_str());
        // Written digit for digit: a double would print the 18-digit count in
        // exponent form.
        char time[32];
        std::snprintf(time, sizeof(time), "%" PRId64, static_cast<int64_t>(file.modifyTime));
        // Added raw, so the JSON holds the integer exactly as snprintf wrote it.
        cJSON_AddRawToObject(entry, "modifytime", time);
        cJSON_AddNumberToObject(entry, "filesize", static_cast<double>(file.fileSize));
        cJSON_AddStringToObject(entry, "md5", WideToUtf8(file.md5).c_str());
        cJSON_AddStringToObject(entry, "version", WideToUtf8(file.version).c_str());
        cJSON_AddItemToArray(data, entry);
    }
    char* printed = cJSON_Print(root);
    // A failed print gives an empty manifest text.
    std::string text = printed ? printed : "";
    cJSON_free(printed);
    cJSON_Delete(root);
    return text;
}
