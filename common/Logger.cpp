#include "common/Logger.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "common/Encoding.h"
#include "common/Paths.h"
#include "framework/File.h"

namespace {

// A log file is replaced by a new one once it has grown beyond this size.
constexpr ULONGLONG kLogFileLimit = 0x500000;

// Members are built in this order and go in reverse, after the destructor's
// Shutdown. The state is built before the update subsystem's globals and the
// application object, which log while they are torn down.
struct LoggerState {
    std::mutex lock;
    CFile logFile;
    CString logDirectory;
    ~LoggerState() { Logger::Shutdown(); }
};

std::atomic<int> g_enabled{1};  // read without the lock
int g_fileOpen = 0;
LoggerState g_state __attribute__((init_priority(1000)));

// Never replaces an existing file: a name already taken (a new file within
// the same second, or another process's file) gets a number added.
void OpenNewFile()
{
    g_fileOpen = 0;
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    CString stem = g_state.logDirectory + FormatText(L"log_%04d%02d%02d_%02d%02d%02d", now.wYear, now.wMonth,
                                                     now.wDay, now.wHour, now.wMinute, now.wSecond);
    CreateDirectories(GetParentDirectory(stem));
    for (int number = 0; number < 1000; ++number) {
        CString path = number == 0 ? stem + L".log" : stem + FormatText(L"_%d.log", number);
        if (::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES)
            continue;
        if (g_state.logFile.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
            g_fileOpen = 1;
            static const unsigned char kByteOrderMark[] = {0xFF, 0xFE};
            g_state.logFile.Write(kByteOrderMark, sizeof kByteOrderMark);
        }
        return;
    }
}

// Called with the lock held.
void WriteLineToFile(const CString& prefix, const CString& message)
{
    if (g_state.logDirectory.IsEmpty())
        return;
    if (g_fileOpen && g_state.logFile.GetLength() > kLogFileLimit) {
        g_state.logFile.Close();
        OpenNewFile();
    } else if (!g_fileOpen) {
        OpenNewFile();
    }
    if (!g_fileOpen)
        return;
    // One write for the whole line: the same bytes as three, at a third of the calls.
    CString line = prefix + message + L"\r\n";
    g_state.logFile.Write(line.GetString(), static_cast<UINT>(line.GetLength() * sizeof(wchar_t)));
}

// Called with the lock held.
void PrintLine(const CString& prefix, const CString& message)
{
    // In text mode the C library would turn the line's LF into another CR LF.
    // Set for every line: whoever reopens the stream gets text mode back.
    _setmode(_fileno(stdout), _O_BINARY);
    std::printf("%s", WideToAnsi(prefix).c_str());
    std::printf("%s\r\n", WideToAnsi(message).c_str());
}

}  // namespace

// A message longer than the working buffer (kFormatBufferChars with its
// terminator) is cut to what fits; the line is still written.
void Logger::Write(const wchar_t* format, ...)
{
    if (!g_enabled)
        return;
    va_list args;
    va_start(args, format);
    CString message = FormatTextV(format, args);
    va_end(args);

    SYSTEMTIME now;
    ::GetLocalTime(&now);
    CString prefix = FormatText(L"%02d:%02d:%02d.%03d ", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);

    std::lock_guard<std::mutex> hold(g_state.lock);
    WriteLineToFile(prefix, message);
    PrintLine(prefix, message);
}

void Logger::WriteUtf8(const char* format, ...)
{
    if (!g_enabled)
        return;
    // Bytes, as many as Write has characters; a longer message is cut.
    std::vector<char> buffer(kFormatBufferChars, '\0');
    va_list args;
    va_start(args, format);
    _vsnprintf(buffer.data(), buffer.size() - 1, format, args);
    va_end(args);
    // Through "%s", so that a percent sign in the message stays as it is.
    Write(L"%s", Utf8ToWide(buffer.data()).GetString());
}

void Logger::Shutdown()
{
    std::lock_guard<std::mutex> hold(g_state.lock);
    if (g_fileOpen) {
        g_state.logFile.Close();
        g_fileOpen = 0;
        g_enabled = 0;
    }
}

void Logger::SetLogDirectory(const CString& directory)
{
    std::lock_guard<std::mutex> hold(g_state.lock);
    if (g_fileOpen) {
        g_state.logFile.Close();
        g_fileOpen = 0;
    }
    g_state.logDirectory = directory;
}
