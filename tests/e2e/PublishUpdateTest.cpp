// The publishing tool, judged by what the program reads from its manifest.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "PublishTool.h"
#include "TempFolder.h"
#include "common/Md5.h"
#include "common/Paths.h"
#include "update/UpdateManifest.h"

namespace {

// Packs the two FILETIME halves into one 64-bit count of 100-ns ticks. The FILETIME starts at
// zero, so if the call fills nothing the answer is 0.
long long LocalWriteTime(const std::wstring& path)
{
    FILETIME time = {};
    GetFileLocalWriteTime(path.c_str(), &time);
    return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

}  // namespace

// The release holds a real program, so it has a version, plus a nested non-ASCII file, an empty
// file and an old update.json. The manifest must not list that update.json.
TEST(PublishUpdate, WritesAManifestTheProgramAgreesWith)
{
    TempFolder release, server, empty;
    ASSERT_TRUE(WriteFileBytes(release / L"Rewrix.exe", ReadFileBytes(TestProgramFolder() + L"Rewrix.exe")));
    ASSERT_TRUE(WriteFileBytes(release / L"文档\\说明.txt", "说明"));
    ASSERT_TRUE(WriteFileBytes(release / L"empty.dat", ""));
    ASSERT_TRUE(WriteFileBytes(release / L"update.json", "{}"));
    ASSERT_EQ(0, RunPublishTool(release.Path(), server.Path()));

    // Each published file must be a byte-for-byte copy of the release file.
    for (const wchar_t* name : {L"Rewrix.exe", L"文档\\说明.txt", L"empty.dat"})
        EXPECT_EQ(ReadFileBytes(release / name), ReadFileBytes(server / name));
    std::vector<UpdateFileRecord*> outdated;
    ASSERT_TRUE(CollectOutdatedFiles((server / L"update.json").c_str(), release.Path().c_str(), outdated));
    EXPECT_TRUE(outdated.empty());

    // Against an empty folder every listed file is outdated, so the records show exactly what the
    // manifest holds. Names use '/' even where the release used '\\'.
    ASSERT_TRUE(CollectOutdatedFiles((server / L"update.json").c_str(), empty.Path().c_str(), outdated));
    struct Expected {
        const wchar_t* listedName;
        const wchar_t* releaseName;
        const wchar_t* version;
    };
    const Expected expected[] = {
        {L"Rewrix.exe", L"Rewrix.exe", L"1.0.0.1"},
        {L"empty.dat", L"empty.dat", L""},
        {L"文档/说明.txt", L"文档\\说明.txt", L""},
    };
    // Three records, not four: update.json itself is not listed. Only the program carries a
    // version.
    ASSERT_EQ(3u, outdated.size());
    for (size_t i = 0; i < outdated.size(); ++i) {
        std::wstring file = release / expected[i].releaseName;
        EXPECT_STREQ(expected[i].listedName, outdated[i]->fileName);
        EXPECT_EQ(static_cast<long long>(ReadFileBytes(file).size()), outdated[i]->fileSize);
        EXPECT_EQ(GetFileMd5(file.c_str()).Str(), outdated[i]->md5);
        EXPECT_STREQ(expected[i].version, outdated[i]->version);
        // The program holds the time as a double, as it reads every number.
        EXPECT_EQ(static_cast<long long>(static_cast<double>(LocalWriteTime(file))), outdated[i]->modifyTime);
        // The caller owns the records it received and deletes each one.
        delete outdated[i];
    }
}

TEST(PublishUpdate, FailsWithoutAReleaseFolderAndWritesNothing)
{
    TempFolder server;
    // The tool is expected to exit with code 1 when the release folder is missing, and to create
    // no manifest.
    EXPECT_EQ(1, RunPublishTool(server / L"missing", server.Path()));
    EXPECT_FALSE(FileExists(server / L"update.json"));
}
