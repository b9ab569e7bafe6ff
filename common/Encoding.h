// Conversions between wide text, UTF-8 and the ANSI code page, wide
// printf-style formatting, and the encoding of a text file's bytes.
#pragma once

#include <cstdarg>
#include <string>

#include "framework/CString.h"

enum TextEncoding {
    EncodingAnsi = 0,
    EncodingUtf16Le = 1,
    EncodingUtf16Be = 2,
    EncodingUtf8 = 3,
};

// Size of the working buffers of FormatText and the log, terminator included.
constexpr int kFormatBufferChars = 102400;

CString Utf8ToWide(const char* utf8);
std::string WideToUtf8(const wchar_t* text);
std::string WideToAnsi(const CString& text);

// Formats with the C library's wide printf rules ("%s" takes wide text).
// A result longer than kFormatBufferChars - 1 characters is cut there.
CString FormatText(const wchar_t* format, ...);
CString FormatTextV(const wchar_t* format, va_list args);

bool IsUtf8Text(const unsigned char* bytes, size_t count);
TextEncoding DetectTextEncoding(const unsigned char* bytes, size_t count, int* markLength);
