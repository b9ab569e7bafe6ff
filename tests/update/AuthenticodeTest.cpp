/*
 * Checks the signature helpers against fixture files in the build folder. IsSignedBy must accept
 * only an intact signature whose signer name equals the expected one. IsExecutableImage must judge
 * a file by its first two bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "BuildSettings.h"
#include "TempFolder.h"
#include "update/Authenticode.h"

namespace {

std::wstring Fixture(const wchar_t* name) { return TestProgramFolder() + L"update-fixtures\\" + name; }

}  // namespace

TEST(Authenticode, AcceptsOnlyAnIntactSignatureOfTheConfiguredSigner)
{
    struct Case {
        const wchar_t* file;
        bool signedBySigner;
    } cases[] = {
        {L"signed.exe", true},
        {L"signed-library.dll", true},
        {L"unsigned.exe", false},
        {L"tampered.exe", false},
        {L"other-signer.exe", false},
        {L"missing.exe", false},
    };
    for (const Case& c : cases) {
        std::wstring path = Fixture(c.file);
        // The path is narrowed character by character only to label a failure.
        EXPECT_EQ(c.signedBySigner, IsSignedBy(path.c_str(), REWRIX_UPDATE_SIGNER)) << std::string(path.begin(), path.end());
    }
}

TEST(Authenticode, TheSignerNameMustMatchExactly)
{
    std::wstring path = Fixture(L"signed.exe");
    EXPECT_TRUE(IsSignedBy(path.c_str(), L"Rewrix Local Signer"));
    // The comparison is exact: a different letter case, a prefix, another name and the empty name
    // all fail.
    for (const wchar_t* name : {L"rewrix local signer", L"Rewrix Local", L"Someone Else", L""})
        EXPECT_FALSE(IsSignedBy(path.c_str(), name));
    // The other fixture's signature is intact but belongs to another signer, so it passes under
    // its own name.
    EXPECT_TRUE(IsSignedBy(Fixture(L"other-signer.exe").c_str(), L"Someone Else"));
}

TEST(Authenticode, ExecutableImagesBeginWithMZ)
{
    TempFolder folder;
    struct Case {
        const char* bytes;
        bool image;
    } cases[] = {{"MZ", true}, {"MZ rest", true}, {"M", false}, {"", false}, {"mz", false}, {"ZM", false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileBytes(folder / L"file", c.bytes));
        EXPECT_EQ(c.image, IsExecutableImage((folder / L"file").c_str())) << c.bytes;
    }
    EXPECT_FALSE(IsExecutableImage((folder / L"missing").c_str()));
    EXPECT_TRUE(IsExecutableImage(Fixture(L"unsigned.exe").c_str()));
}
