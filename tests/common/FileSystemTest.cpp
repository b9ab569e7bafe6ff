/*
 * Tests the path and file helpers: creating and deleting folder trees, moving files over others,
 * reading text files, and reading file times and version resources. Each test works inside its own
 * TempFolder. CurrentDirectory makes relative and rooted paths resolve inside that folder and
 * restores the previous directory when it goes out of scope. The version test also runs the probe
 * program, so that the version is read from the running module.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ProbeRun.h"
#include "TempFolder.h"
#include "common/Paths.h"

namespace {

bool FolderExists(const std::wstring& path)
{
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsEmptyFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    // folder must end in a separator for this pattern to list its entries. An empty folder holds
    // only the two dot entries, hence the count of 2.
    HANDLE search = ::FindFirstFileW((folder + L"*").c_str(), &found);
    int entries = 0;
    if (search != INVALID_HANDLE_VALUE) {
        do
            ++entries;  // "." and ".."
        while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    return entries == 2;
}

// Changes the current directory for the life of the object.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::wstring& folder)
    {
        ::GetCurrentDirectoryW(MAX_PATH, m_previous);
        ::SetCurrentDirectoryW(folder.c_str());
    }
    ~CurrentDirectory() { ::SetCurrentDirectoryW(m_previous); }

private:
    wchar_t m_previous[MAX_PATH] = {};
};

}  // namespace

TEST(CreateDirectories, CreatesEveryMissingLevel)
{
    TempFolder temp;
    EXPECT_TRUE(CreateDirectories((temp / L"a\\b\\c").c_str()));
    EXPECT_TRUE(FolderExists(temp / L"a\\b\\c"));
    EXPECT_TRUE(CreateDirectories((temp / L"a\\b\\c").c_str()));  // all present

    // Doubled and trailing separators, written as forward slashes, must be skipped rather than
    // create empty levels, so x//更新/ ends up as x\更新.
    std::wstring slashes = temp / L"x//更新/";
    for (wchar_t& ch : slashes)
        ch = ch == L'\\' ? L'/' : ch;
    EXPECT_TRUE(CreateDirectories(slashes.c_str()));
    EXPECT_TRUE(FolderExists(temp / L"x\\更新"));
}

TEST(CreateDirectories, NeverChecksTheFirstComponentOfARelativePath)
{
    TempFolder temp;
    CurrentDirectory inTemp(temp.Path());
    // With no folder a under the current directory, creating a\b fails and a is not created
    // either, because the first component of a relative path is taken as already existing.
    EXPECT_FALSE(CreateDirectories(L"a\\b"));
    EXPECT_FALSE(FolderExists(temp / L"a"));
    ASSERT_TRUE(::CreateDirectoryW((temp / L"a").c_str(), nullptr));
    EXPECT_TRUE(CreateDirectories(L"a\\b"));
    EXPECT_TRUE(FolderExists(temp / L"a\\b"));
}

TEST(CreateDirectories, GoesPastALevelThatIsAFileAndFailsAtTheNext)
{
    TempFolder temp;
    ASSERT_TRUE(WriteFileBytes(temp / L"f", "file"));
    // A path that already exists as a file counts as success, but nothing can be created beneath
    // it, and the file's content is left intact.
    EXPECT_TRUE(CreateDirectories((temp / L"f").c_str()));
    EXPECT_FALSE(CreateDirectories((temp / L"f\\g\\h").c_str()));
    EXPECT_EQ("file", ReadFileBytes(temp / L"f"));
}

TEST(CreateDirectories, PathsFromTheRootStayThere)
{
    TempFolder temp;
    CurrentDirectory inTemp(temp.Path());
    // The temporary folder without its drive: rooted on the current drive.
    std::wstring rooted = (temp / L"r\\s").substr(2);
    // For a temporary folder at C:\T, dropping the drive leaves \T\r\s. That path must land on the
    // current drive, not under the current directory.
    EXPECT_TRUE(CreateDirectories(rooted.c_str()));
    EXPECT_TRUE(FolderExists(temp / L"r\\s"));

    // A network share that does not exist creates nothing anywhere.
    ASSERT_TRUE(::RemoveDirectoryW((temp / L"r\\s").c_str()) && ::RemoveDirectoryW((temp / L"r").c_str()));
    // None of the share's levels may be created relative to the current directory, which is why
    // the temporary folder must stay empty.
    EXPECT_FALSE(CreateDirectories(L"\\\\nosuchserver\\share\\a\\b"));
    EXPECT_TRUE(IsEmptyFolder(temp.Path()));
}

TEST(DeleteFolder, DeletesATreeAndFailsForAMissingFolder)
{
    TempFolder temp;
    ASSERT_TRUE(WriteFileBytes(temp / L"更新\\子目录\\文件.txt", "x"));
    ASSERT_TRUE(WriteFileBytes(temp / L"更新\\a.bin", "y"));
    EXPECT_TRUE(DeleteFolder((temp / L"更新").c_str()));
    EXPECT_FALSE(FolderExists(temp / L"更新"));
    EXPECT_FALSE(DeleteFolder((temp / L"更新").c_str()));
}

TEST(DeleteFolder, TakesPathsOfUpTo258Characters)
{
    TempFolder temp;
    // Builds a path of exactly length characters. A separator at every hundredth position keeps
    // each name short, and the final z keeps the path from ending in a separator.
    auto folderOfLength = [&](size_t length) {
        std::wstring path = temp.Path() + L"d" + std::to_wstring(length);
        while (path.size() < length)
            path += path.size() % 100 == 0 ? L'\\' : L'x';
        path.back() = L'z';
        return path;
    };
    for (size_t length : {258u, 259u}) {
        std::wstring path = folderOfLength(length);
        ASSERT_EQ(length, path.size());
        // Empty: the shell cannot reach names inside it, which would be longer.
        ASSERT_TRUE(CreateDirectories(path.c_str()));
        // A path of 258 characters is deleted. At 259 characters the deletion fails and the folder
        // stays.
        EXPECT_EQ(length == 258, DeleteFolder(path.c_str())) << length;
        EXPECT_EQ(length == 259, FolderExists(path)) << length;
    }
}

TEST(MoveFileReplacing, OntoItselfLeavesTheFileAlone)
{
    TempFolder temp;
    std::wstring path = temp / L"Rewrix.exe";
    ASSERT_TRUE(WriteFileBytes(path, "program"));
    EXPECT_TRUE(MoveFileReplacing(path.c_str(), path.c_str()));
    EXPECT_EQ("program", ReadFileBytes(path));

    // Different case, a .. step and forward slashes all name the same file, so the move must count
    // as onto itself and keep the content.
    std::wstring otherSpelling = temp / L"sub\\..\\REWRIX.EXE";
    for (wchar_t& ch : otherSpelling)
        ch = ch == L'\\' ? L'/' : ch;
    EXPECT_TRUE(MoveFileReplacing(path.c_str(), otherSpelling.c_str()));
    EXPECT_EQ("program", ReadFileBytes(path));
}

TEST(MoveFileReplacing, ReplacesAnExistingFileAndCreatesMissingFolders)
{
    TempFolder temp;
    ASSERT_TRUE(WriteFileBytes(temp / L"staging\\a.dll", "new"));
    ASSERT_TRUE(WriteFileBytes(temp / L"a.dll", "old"));
    EXPECT_TRUE(MoveFileReplacing((temp / L"staging\\a.dll").c_str(), (temp / L"a.dll").c_str()));
    EXPECT_EQ("new", ReadFileBytes(temp / L"a.dll"));
    // The source is gone afterwards, so this is a move and not a copy.
    EXPECT_FALSE(FileExists(temp / L"staging\\a.dll"));

    ASSERT_TRUE(WriteFileBytes(temp / L"staging\\b.dll", "b"));
    // Missing destination folders are created along the way.
    EXPECT_TRUE(MoveFileReplacing((temp / L"staging\\b.dll").c_str(), (temp / L"插件\\深\\b.dll").c_str()));
    EXPECT_EQ("b", ReadFileBytes(temp / L"插件\\深\\b.dll"));

    EXPECT_FALSE(MoveFileReplacing((temp / L"staging\\missing.dll").c_str(), (temp / L"c.dll").c_str()));
}

TEST(ReadTextFile, DropsAByteOrderMarkAndStopsAtAZeroByte)
{
    struct ReadCase {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // A UTF-8 mark is dropped and the rest comes back unchanged. Reading stops at the first zero
    // byte, which is why UTF-16 text yields only its first ASCII character, or nothing at all in
    // big-endian order.
    const ReadCase cases[] = {
        {"empty", "", ""},
        {"utf-8 with mark", "\xEF\xBB\xBF{\"data\":[]}", "{\"data\":[]}"},
        {"utf-8 without mark", "{\"name\":\"更新\"}", "{\"name\":\"更新\"}"},
        {"ansi", "\xb8\xfc\xd0\xc2", "\xb8\xfc\xd0\xc2"},
        {"utf-16 le", std::string("\xFF\xFE" "A\0B\0", 6), "A"},
        {"utf-16 be", std::string("\xFE\xFF\0A", 4), ""},
        {"zero inside", std::string("ab\0cd", 5), "ab"},
        {"mark only", "\xEF\xBB\xBF", ""},
    };
    TempFolder temp;
    for (const ReadCase& c : cases) {
        std::wstring path = temp / L"update.json";
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        EXPECT_EQ(c.text, ReadTextFile(path.c_str())) << c.name;
    }
    // A missing file reads as empty text, the same as an empty file.
    EXPECT_EQ("", ReadTextFile((temp / L"missing.json").c_str()));
}

TEST(GetFileLocalWriteTime, GivesTheLastWriteTimeInLocalTime)
{
    TempFolder temp;
    std::wstring path = temp / L"a.dll";
    ASSERT_TRUE(WriteFileBytes(path, "x"));
    // The fields are year, month, day of week (ignored by the conversion), day, hour, minute,
    // second and milliseconds.
    SYSTEMTIME written = {2021, 3, 0, 14, 15, 9, 26, 535};
    FILETIME utc, local;
    ASSERT_TRUE(::SystemTimeToFileTime(&written, &utc));
    HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    ASSERT_TRUE(::SetFileTime(file, nullptr, nullptr, &utc));
    ::CloseHandle(file);
    // The expected value comes from the same API's UTC-to-local conversion, so the test holds in
    // any time zone.
    ASSERT_TRUE(::FileTimeToLocalFileTime(&utc, &local));

    FILETIME answer = {};
    EXPECT_TRUE(GetFileLocalWriteTime(path.c_str(), &answer));
    EXPECT_EQ(local.dwLowDateTime, answer.dwLowDateTime);
    EXPECT_EQ(local.dwHighDateTime, answer.dwHighDateTime);
    // A null out pointer is accepted and still reports success.
    EXPECT_TRUE(GetFileLocalWriteTime(path.c_str(), nullptr));

    FILETIME untouched = {1, 2};
    // On failure the out value is left as it was.
    EXPECT_FALSE(GetFileLocalWriteTime((temp / L"missing.dll").c_str(), &untouched));
    EXPECT_EQ(1u, untouched.dwLowDateTime);
    EXPECT_EQ(2u, untouched.dwHighDateTime);

    // Another program writing the file keeps it from being opened.
    HANDLE writer = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, writer);
    EXPECT_FALSE(GetFileLocalWriteTime(path.c_str(), &untouched));
    ::CloseHandle(writer);
}

TEST(Version, IsTheProductVersionOrEmpty)
{
    EXPECT_STREQ(L"5.6.7.8", GetFileVersionText(ProbePath().c_str()));  // its file version is 1.2.3.4
    EXPECT_STREQ(L"", GetOwnVersion());                                 // this test program has none
    EXPECT_STREQ(L"", GetFileVersionText(L"C:\\no\\such\\file.exe"));
    // Run as its own process, the probe reports its own product version.
    ProbeResult probe = RunProbe(L"version");
    ASSERT_TRUE(probe.finished);
    EXPECT_EQ("5.6.7.8\n", probe.output);
}
