#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ProbeRun.h"
#include "TempFolder.h"
#include "common/Encoding.h"
#include "common/Paths.h"

namespace {

std::string Utf8(const std::wstring& text) { return WideToUtf8(text.c_str()); }

// Runs a copy of the helper placed at folder\app.exe from the working folder;
// answers its two printed lines (before and after it changes its current
// directory) as one text.
std::string ModuleDirectoryOfCopy(const TempFolder& temp, const std::wstring& folder, const std::wstring& working)
{
    std::wstring copy = temp / (folder + L"\\app.exe");
    EXPECT_TRUE(CreateDirectories((temp / folder).c_str()));
    EXPECT_TRUE(::CopyFileW(ProbePath().c_str(), copy.c_str(), FALSE));
    ProbeResult result = RunProbe(L"module-directory " + Quoted(temp / L"other"), copy, working);
    EXPECT_TRUE(result.finished);
    return result.output;
}

}  // namespace

TEST(ModuleDirectory, IsTheProgramFolderOrInABuildFolderTheCurrentDirectory)
{
    struct FolderCase {
        const wchar_t* folder;
        bool buildFolder;
    };
    const FolderCase cases[] = {
        {L"Release\\tools", true}, {L"Debug", true},          {L"x\\Release", true},
        {L"release\\tools", false}, {L"Releases\\tools", false}, {L"更新\\工具", false},
    };
    for (const FolderCase& c : cases) {
        // A folder each: names differing only in letter case are one folder.
        TempFolder temp;
        ASSERT_TRUE(CreateDirectories((temp / L"work").c_str()) && CreateDirectories((temp / L"other").c_str()));
        std::wstring expected = c.buildFolder ? temp / L"work\\" : temp / (c.folder + std::wstring(L"\\"));
        // The second line shows the first answer kept after the current directory changed.
        EXPECT_EQ(Utf8(expected + L"\n" + expected + L"\n"), ModuleDirectoryOfCopy(temp, c.folder, temp / L"work"))
            << Utf8(c.folder);
    }
}

TEST(ModuleDirectory, InABuildFolderAtADriveRootEndsWithTwoBackslashes)
{
    TempFolder temp;
    ASSERT_TRUE(CreateDirectories((temp / L"other").c_str()));
    EXPECT_EQ("C:\\\\\nC:\\\\\n", ModuleDirectoryOfCopy(temp, L"Release", L"C:\\"));
}

TEST(ModuleDirectory, OfThisTestProgramIsItsFolder)
{
    EXPECT_STREQ(TestProgramFolder().c_str(), GetModuleDirectory());
    EXPECT_STREQ((TestProgramFolder() + L"common_paths_tests.exe").c_str(), GetModulePath());
}
