// Manifests and installed files as the update tests need them.
#pragma once

#include <string>
#include <vector>

// One element of a manifest's "data" array.
struct ManifestEntry {
    std::wstring fileName;
    std::string md5;
    long long modifyTime;
    long long fileSize;
    std::string version = "1.0.0.1";
};

// The manifest text. Numbers are written as exact integers.
std::string ManifestJson(const std::vector<ManifestEntry>& entries);
// An entry that describes content exactly, with the given local time.
ManifestEntry DescribeContent(const std::wstring& fileName, const std::string& content, long long modifyTime);

std::string Md5Text(const std::string& bytes);
// A whole-second local time: such values survive the manifest's doubles.
long long WholeSecondLocalTime(int secondsAgo);
bool SetLocalWriteTime(const std::wstring& path, long long localTime);
long long LocalWriteTime(const std::wstring& path);  // -1 when unreadable
std::string Utf8(const std::wstring& text);
// The files below a folder, as sorted paths relative to it.
std::vector<std::wstring> FilesBelow(const std::wstring& folder);
