#include "common/Encoding.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

CString Utf8ToWide(const char* utf8)
{
    if (!utf8)
        return CString();
    int needed = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (needed <= 0)
        return CString();
    std::vector<wchar_t> buffer(needed + 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, buffer.data(), needed);
    return CString(buffer.data());
}

static std::string WideToCodePage(UINT codePage, const wchar_t* text)
{
    if (!text)
        return std::string();
    int needed = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return std::string();
    std::vector<char> buffer(needed + 1, '\0');
    WideCharToMultiByte(codePage, 0, text, -1, buffer.data(), needed, nullptr, nullptr);
    return std::string(buffer.data());
}

std::string WideToUtf8(const wchar_t* text) { return WideToCodePage(CP_UTF8, text); }

std::string WideToAnsi(const CString& text) { return WideToCodePage(CP_ACP, text.GetString()); }

CString FormatTextV(const wchar_t* format, va_list args)
{
    // The buffer is large (200 KB), so it lives on the heap rather than the stack.
    std::vector<wchar_t> buffer(kFormatBufferChars, L'\0');
    // The run-time's own formatter: "%s" is wide and "%I64d" is understood.
    // Room for one character less than the buffer keeps the last zero in place.
    _vsnwprintf(buffer.data(), kFormatBufferChars - 1, format, args);
    return CString(buffer.data());
}

CString FormatText(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    CString text = FormatTextV(format, args);
    va_end(args);
    return text;
}

static bool IsContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

bool IsUtf8Text(const unsigned char* bytes, size_t count)
{
    if (count == 0)
        return false;
    size_t pos = 0;
    while (pos < count) {
        unsigned char lead = bytes[pos];
        if (lead < 0x80) {
            pos += 1;
        } else if (lead <= 0xBF || lead >= 0xF0) {
            return false;
        } else if (lead <= 0xDF) {
            if (pos + 1 >= count)
                return true;  // cut short at the end of the run
            if (!IsContinuation(bytes[pos + 1]))
                return false;
            pos += 2;
        } else {
            if (pos + 2 >= count)
                return true;
            if (!IsContinuation(bytes[pos + 1]) || !IsContinuation(bytes[pos + 2]))
                return false;
            pos += 3;
        }
    }
    return true;
}

// Whether a zero-terminated text is an XML document that declares UTF-8.
static bool DeclaresXmlUtf8(const char* text)
{
    if (std::strncmp(text, "<?xml", 5) != 0)
        return false;
    return std::strstr(text, "encoding=\"utf-8\"") || std::strstr(text, "encoding=\"UTF-8\"");
}

TextEncoding DetectTextEncoding(const unsigned char* bytes, size_t count, int* markLength)
{
    auto setMark = [markLength](int length) {
        if (markLength)
            *markLength = length;
    };
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        setMark(3);
        return EncodingUtf8;
    }
    if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        setMark(2);
        return EncodingUtf16Le;
    }
    if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        setMark(2);
        return EncodingUtf16Be;
    }
    setMark(0);
    // The declaration is searched in a terminated copy: the caller's bytes
    // need not end with a zero.
    std::string text(reinterpret_cast<const char*>(bytes), count);
    if (DeclaresXmlUtf8(text.c_str()))
        return EncodingUtf8;
    return IsUtf8Text(bytes, count) ? EncodingUtf8 : EncodingAnsi;
}
