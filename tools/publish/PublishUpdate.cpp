// publish_update <release folder> <server folder>
// Copies every file below the release folder into a server folder of the
// update server and writes that folder's manifest, "update.json". Run under
// Wine, it reads sizes, times, digests and versions with the program's own
// functions, so the manifest holds exactly what the program will compare.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ManifestWriter.h"
#include "common/Encoding.h"
#include "common/Paths.h"

namespace {

constexpr wchar_t kManifestName[] = L"update.json";

void Print(const char* prefix, const CString& text)
{
    std::printf("%s%s\n", prefix, WideToUtf8(text).c_str());
}

bool IsFolder(const CString& path)
{
    DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Appends the relative names of the files below folder + relative.
void ListFiles(const CString& folder, const CString& relative, std::vector<CString>& names)
{
    WIN32_FIND_DATAW found;
    // The "*" pattern lists every entry of the folder. Sub-folders are searched recursively, with
    // "\\" added to the relative prefix.
    HANDLE search = ::FindFirstFileW(folder + relative + L"*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        CString name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListFiles(folder, relative + name + L"\\", names);
        else
            names.push_back(relative + name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

bool WriteBytes(const CString& path, const std::string& bytes)
{
    // CREATE_ALWAYS truncates any existing manifest before it is written.
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool whole = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                 written == bytes.size();
    // A failed close also counts as a failed write.
    return ::CloseHandle(file) && whole;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // Exit code 2 is for wrong usage; every other failure returns 1.
    if (argc != 3) {
        std::fputs("usage: publish_update <release folder> <server folder>\n", stderr);
        return 2;
    }
    CString release = argv[1];
    CString server = argv[2];
    AddTrailingSeparator(release);
    AddTrailingSeparator(server);
    if (!IsFolder(release)) {
        Print("publish_update: no such folder: ", release);
        return 1;
    }
    std::vector<CString> names;
    ListFiles(release, CString(), names);
    // Names are sorted by code-unit order, so the manifest order does not depend on the order
    // FindNextFileW returns entries in.
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.Str() < b.Str(); });

    std::vector<PublishedFile> files;
    for (const CString& name : names) {
        // A release file with the manifest's name, in any letter case, would be overwritten by the
        // manifest, so it is skipped.
        if (name.CompareNoCase(kManifestName) == 0) {
            Print("publish_update: left out, the manifest's own name: ", release + name);
            continue;
        }
        // Parent folders are created first because CopyFileW does not create them.
        CreateDirectories(GetParentDirectory(server + name));
        PublishedFile file;
        // The entry is described from the server copy, so the manifest holds the published file's
        // values. The first failure exits without writing a manifest; files already copied stay in
        // place.
        if (!::CopyFileW(release + name, server + name, FALSE) || !DescribeFile(server, name, &file)) {
            Print("publish_update: cannot publish ", release + name);
            return 1;
        }
        files.push_back(file);
    }
    if (!WriteBytes(server + kManifestName, BuildManifestText(files))) {
        Print("publish_update: cannot write ", server + kManifestName);
        return 1;
    }
    std::printf("publish_update: %d files, %s\n", static_cast<int>(files.size()),
                WideToUtf8(server + kManifestName).c_str());
    return 0;
}
