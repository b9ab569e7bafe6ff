// A fresh folder under the Wine prefix's temporary folder, removed again with
// everything in it when the object goes.
#pragma once

#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path, ending with a backslash.
    const std::wstring& Path() const { return m_path; }
    std::wstring operator/(const std::wstring& name) const { return m_path + name; }

private:
    std::wstring m_path;
};

// Writes bytes to a file, creating missing folders; answers success.
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
// The whole content of a file, or empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);
bool FileExists(const std::wstring& path);
// The test program's own folder, ending with a backslash.
std::wstring TestProgramFolder();
