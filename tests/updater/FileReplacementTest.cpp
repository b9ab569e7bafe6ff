/*
 * These tests drive ReplaceFiles with three FileReplacement entries, each naming a staged source,
 * a target and a backup path. On success every staged file is moved into place, each replaced
 * target is moved into the backup folder, and a target that had no old file gets no backup. When
 * the last move fails, whether because its staged file is missing or its target is held open, the
 * call reports RolledBack. The old files are then back in place, and the newly added file is gone.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "updater/FileReplacement.h"

namespace {

// Three files: one replacing an old file, one new in a new sub-folder, one
// replacing another old file.
class FileReplacementTest : public ::testing::Test {
protected:
    void Prepare()
    {
        // The vector is cleared so that the repeated Prepare calls in the rollback loop do not
        // stack entries. Prepare also rewrites the old and staged files for each case.
        m_files.clear();
        for (const wchar_t* name : {L"a.exe", L"c.dat"})
            ASSERT_TRUE(WriteFileBytes(m_folder / name, "old " + Narrow(name)));
        for (const std::wstring& name : kNames)
            ASSERT_TRUE(WriteFileBytes(m_folder / (L"staged\\" + name), "new " + Narrow(name)));
        // The entries follow kNames, so c.dat is the last replacement. Both failure cases spoil
        // that one, after the first two moves have already succeeded.
        for (const std::wstring& name : kNames)
            m_files.push_back({(m_folder / (L"staged\\" + name)).c_str(), (m_folder / name).c_str(),
                               (m_folder / (L"backup\\" + name)).c_str()});
    }

    static std::string Narrow(const std::wstring& ascii) { return std::string(ascii.begin(), ascii.end()); }

    const std::vector<std::wstring> kNames = {L"a.exe", L"sub\\b.txt", L"c.dat"};
    TempFolder m_folder;
    std::vector<FileReplacement> m_files;
};

}  // namespace

TEST_F(FileReplacementTest, MovesEveryFileInPlaceAndKeepsTheOldOnesAside)
{
    Prepare();
    EXPECT_EQ(ReplaceResult::Replaced, ReplaceFiles(m_files));
    EXPECT_EQ("new a.exe", ReadFileBytes(m_folder / L"a.exe"));
    EXPECT_EQ("new sub\\b.txt", ReadFileBytes(m_folder / L"sub\\b.txt"));
    EXPECT_EQ("new c.dat", ReadFileBytes(m_folder / L"c.dat"));
    EXPECT_EQ("old a.exe", ReadFileBytes(m_folder / L"backup\\a.exe"));
    EXPECT_EQ("old c.dat", ReadFileBytes(m_folder / L"backup\\c.dat"));
    EXPECT_FALSE(FileExists(m_folder / L"backup\\sub\\b.txt"));
}

TEST_F(FileReplacementTest, AFailedMovePutsEveryOldFileBack)
{
    struct Case {
        const char* why;
        bool lockLastTarget;
    };
    for (const Case& c : {Case{"the last new file is missing", false}, Case{"the last old file is in use", true}}) {
        Prepare();
        HANDLE inUse = INVALID_HANDLE_VALUE;
        // The handle shares reading only, without delete sharing. This makes moving c.dat aside
        // fail while the handle stays open, and it is closed only after ReplaceFiles returns.
        if (c.lockLastTarget)
            inUse = ::CreateFileW((m_folder / L"c.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        else
            ::DeleteFileW(m_files.back().source);
        EXPECT_EQ(ReplaceResult::RolledBack, ReplaceFiles(m_files)) << c.why;
        if (inUse != INVALID_HANDLE_VALUE)
            ::CloseHandle(inUse);
        EXPECT_EQ("old a.exe", ReadFileBytes(m_folder / L"a.exe")) << c.why;
        // sub\b.txt had no old file, so rolling back must remove the new one entirely.
        EXPECT_FALSE(FileExists(m_folder / L"sub\\b.txt")) << c.why;
        EXPECT_EQ("old c.dat", ReadFileBytes(m_folder / L"c.dat")) << c.why;
    }
}
