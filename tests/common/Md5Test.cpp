/*
 * Tests the MD5 code: the incremental context against known digests fed in pieces of many sizes,
 * the file digest against the incremental one, and the fixed update folder name. Md5Of feeds its
 * pieces in order after Md5Init, then makes an empty update and calls Md5Final. A fault in how
 * partial blocks are buffered therefore shows up as a digest mismatch.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "TempFolder.h"
#include "common/Md5.h"

namespace {

std::string Hex(const unsigned char digest[16])
{
    // High nibble first, in lowercase, giving 32 characters for the 16 bytes.
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += std::string{kHex[digest[i] >> 4], kHex[digest[i] & 15]};
    return text;
}

std::string Md5Of(const std::string& bytes, size_t piece)
{
    Md5Context context;
    Md5Init(&context);
    // The last piece may be shorter than piece; empty input feeds nothing in this loop.
    for (size_t at = 0; at < bytes.size(); at += piece)
        Md5Update(&context, bytes.data() + at, std::min(piece, bytes.size() - at));
    // An empty update just before Md5Final must leave the digest unchanged.
    Md5Update(&context, nullptr, 0);
    unsigned char digest[16];
    Md5Final(&context, digest);
    return Hex(digest);
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Bytes that differ from block to block, so that a block fed twice or
// skipped changes the digest.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    unsigned int state = 12345;
    for (char& byte : bytes) {
        // A linear congruential step with a fixed seed, so every run gives the same bytes; each
        // byte comes from bits 16 to 23 of the state.
        state = state * 1103515245 + 12345;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

}  // namespace

TEST(Md5, MatchesTheTestSuiteOfRfc1321InPiecesOfAnySize)
{
    const std::pair<std::string, std::string> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // Piece sizes straddle the 64-byte block: 63, 64 and 65 leave a partial block, fill one
    // exactly, or spill one byte over.
    for (const auto& entry : suite)
        for (size_t piece : {1u, 3u, 63u, 64u, 65u, 1000u})
            EXPECT_EQ(entry.second, Md5Of(entry.first, piece)) << entry.first << " in pieces of " << piece;
}

TEST(Md5, PaddingAroundTheBlockBoundaryMatchesOneFeed)
{
    std::string bytes = Pattern(200);
    // Lengths around 56 matter because padding needs 9 bytes, one marker byte plus the 8-byte
    // length. At 55 they fit in the same block; at 56 they spill into another.
    for (size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u})
        EXPECT_EQ(Md5Of(bytes.substr(0, length), length), Md5Of(bytes.substr(0, length), 7)) << length;
    // md5sum of 56 zero bytes and of 64 zero bytes
    EXPECT_EQ("e3c4dd21a9171fd39d208efa09bf7883", Md5Of(std::string(56, '\0'), 56));
    EXPECT_EQ("3b5d3c7d207e37dceeedd301e35e2e58", Md5Of(std::string(64, '\0'), 64));
}

TEST(Md5, OfFilesInBlocksAndOfAnEmptyFile)
{
    TempFolder temp;
    // Three times 204,800 bytes and one byte more: a file that ends exactly on a multiple of that
    // size, and one that goes one byte past it.
    for (size_t size : {0u, 1u, 204800u * 3, 204800u * 3 + 1}) {
        std::string bytes = Pattern(size);
        std::wstring path = temp / (L"file" + std::to_wstring(size) + L".bin");
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        // A piece larger than the input feeds it in a single call, and the file digest is compared
        // as lowercase hex text.
        EXPECT_EQ(Wide(Md5Of(bytes, bytes.size() + 1)), GetFileMd5(path.c_str()).Str()) << size;
    }
    EXPECT_STREQ(L"d41d8cd98f00b204e9800998ecf8427e", GetFileMd5((temp / L"file0.bin").c_str()));
}

TEST(Md5, OfAFileAnotherProgramWritesButNotOfAMissingOrLockedFile)
{
    TempFolder temp;
    std::wstring path = temp / L"更新.exe";
    ASSERT_TRUE(WriteFileBytes(path, "abc"));
    // A writer that shares reading does not stop the digest.
    HANDLE writer = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, writer);
    EXPECT_STREQ(L"900150983cd24fb0d6963f7d28e17f72", GetFileMd5(path.c_str()));
    ::CloseHandle(writer);

    // Share mode 0 denies others any access, so GetFileMd5 cannot open the file and returns empty
    // text.
    HANDLE locked = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, locked);
    EXPECT_STREQ(L"", GetFileMd5(path.c_str()));
    ::CloseHandle(locked);

    EXPECT_STREQ(L"", GetFileMd5((temp / L"missing.exe").c_str()));
    EXPECT_STREQ(L"", GetFileMd5(temp.Path().c_str()));  // a folder
}

TEST(Md5, UpdateFolderNameIsTheDigestOfItsFixedText)
{
    // md5sum of the 19 bytes "UpdateFolder_123456"
    EXPECT_STREQ(L"7179e09fcdda0c11f2523ed06ab1ae55", GetUpdateFolderName());
    // The name is the same on every call.
    EXPECT_STREQ(GetUpdateFolderName(), GetUpdateFolderName());
}
