/*
 * Checks two things. FormatMacAddress writes each byte as two upper-case hex digits joined by
 * colons. GetMacAddress gives that text for the first adapter GetAdaptersInfo lists.
 */
#include <gtest/gtest.h>

#include <winsock2.h>
#include <iphlpapi.h>

#include <string>
#include <vector>

#include "rewrite/MacAddress.h"

TEST(MacAddress, BytesAreUpperCasePairsJoinedByColons)
{
    struct Case {
        std::vector<unsigned char> bytes;
        std::wstring text;
    };
    // Leading zeros stay (0x09 gives "09"), letters come out upper-case, and zero bytes give an
    // empty string with no colon.
    const Case cases[] = {
        {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, L"00:1A:2B:3C:4D:5E"},
        {{0xAB, 0xCD, 0xEF, 0xFF, 0x09, 0x90}, L"AB:CD:EF:FF:09:90"},
        {{}, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, FormatMacAddress(c.bytes.data(), static_cast<int>(c.bytes.size())).Str());
}

// The first adapter the system lists, read with a buffer large enough at once.
TEST(MacAddress, IsTheAddressOfTheFirstListedAdapter)
{
    std::vector<unsigned char> buffer(1 << 20);
    ULONG size = static_cast<ULONG>(buffer.size());
    auto* info = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    std::wstring expected;
    // When the call fails, expected stays empty, so GetMacAddress must then answer an empty string
    // too.
    if (::GetAdaptersInfo(info, &size) == ERROR_SUCCESS)
        expected = FormatMacAddress(info->Address, 6).GetString();
    EXPECT_EQ(expected, GetMacAddress().Str());
}
