/*
 * Turns captured standard output into log messages. It decodes the bytes from the ANSI code page,
 * splits on '\n', drops a trailing '\r', and keeps the text that follows a 13-character
 * "hh:mm:ss.mmm " stamp.
 */
#include "LogLines.h"

#include <windows.h>

std::vector<std::wstring> LogMessages(const std::string& output)
{
    // The first call only measures the length; empty output gives length 0 and an empty list.
    int length = MultiByteToWideChar(CP_ACP, 0, output.data(), static_cast<int>(output.size()), nullptr, 0);
    std::wstring text(length, L'\0');
    MultiByteToWideChar(CP_ACP, 0, output.data(), static_cast<int>(output.size()), &text[0], length);
    std::vector<std::wstring> messages;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        // Only the separator positions are checked, not whether the others hold digits.
        if (line.size() >= 13 && line[2] == L':' && line[5] == L':' && line[8] == L'.' && line[12] == L' ')
            messages.push_back(line.substr(13));
        // A last line without '\n' ends at the end of the text, so start moves past the size and
        // the loop stops.
        start = end + 1;
    }
    return messages;
}
