// The device identifier: the hardware address of the first network adapter.
#pragma once

#include "framework/CString.h"

// Six upper-case hexadecimal pairs joined by ":", or empty text.
CString GetMacAddress();
// The text for six address bytes (pure; GetMacAddress's formatting).
CString FormatMacAddress(const unsigned char* bytes, int count);
