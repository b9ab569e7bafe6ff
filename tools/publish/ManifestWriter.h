// The manifest of a server folder, "update.json": what the program compares
// an installed file with.
#pragma once

#include <string>
#include <vector>

#include "framework/CString.h"

struct PublishedFile {
    CString fileName;      // relative to the folder, "/" between folders
    long long modifyTime;  // local-time FILETIME count, as GetFileLocalWriteTime gives it
    long long fileSize;
    CString md5;
    CString version;  // empty for files without a version resource
};

// Reads the values of a file of the folder; false when it cannot be read or
// is too large for the manifest's 32-bit size.
bool DescribeFile(const CString& folder, const CString& fileName, PublishedFile* file);

// The manifest's UTF-8 JSON text, files in the given order.
std::string BuildManifestText(const std::vector<PublishedFile>& files);
