/*
 * Reads the adapter list with GetAdaptersInfo, retrying once with the size the first call asks
 * for, and formats the first adapter's address.
 */
#include "rewrite/MacAddress.h"

#include <winsock2.h>
#include <iphlpapi.h>

#include <cstdlib>
#include <cstring>

CString FormatMacAddress(const unsigned char* bytes, int count)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    CString text;
    for (int i = 0; i < count; ++i) {
        if (!text.IsEmpty())
            text += L':';
        // The high nibble comes first: byte 0x3C becomes "3C", and bytes 0x0A, 0x1B give "0A:1B".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

CString GetMacAddress()
{
    // One record in the 32-bit layout; a larger list asks for a second call.
    ULONG size = 648;
    auto* info = static_cast<IP_ADAPTER_INFO*>(std::malloc(size));
    if (!info)
        return CString();
    DWORD result = ::GetAdaptersInfo(info, &size);
    if (result == ERROR_BUFFER_OVERFLOW) {
        std::free(info);
        info = static_cast<IP_ADAPTER_INFO*>(std::malloc(size));
        if (!info)
            return CString();
        result = ::GetAdaptersInfo(info, &size);
    }
    unsigned char address[6] = {};
    int count = 0;
    // On any failure, count stays 0 and the formatted text is empty.
    if (result == ERROR_SUCCESS) {
        std::memcpy(address, info->Address, sizeof(address));
        count = 6;
    }
    std::free(info);
    return FormatMacAddress(address, count);
}
