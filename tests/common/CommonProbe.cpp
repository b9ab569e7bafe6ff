// A windowed helper program for the tests of common/: it does one job named
// on its command line, as the real program would, and reports on its
// standard output when it has one.
//
//   module-directory <folder>   prints GetModuleDirectory, changes the current
//                               directory to <folder>, prints it again
//   version                     prints GetOwnVersion
//   log-lines                   writes the log lines the tests compare byte for byte
//   log-long                    writes messages longer than the log's buffers
//   log-threads                 writes 10,000 lines from each of two threads
//   log-shutdown                writes a line, shuts the log down, writes another
//   log-file <folder> <lines> <width>
//                               logs lines of <width> + 24 characters into
//                               files in <folder>, then shuts down
//   windows [owner] <title>...  shows a chain of pop-up windows, each owned by
//                               the one before, the first by the window whose
//                               handle is given as "#<decimal>", and waits to
//                               be ended
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/Encoding.h"
#include "common/Logger.h"
#include "common/Paths.h"

namespace {

// Lines of the probe's own, printed with no CR added. (The log jobs leave the
// standard output as the C library sets it up.)
void PrintLine(const CString& text)
{
    _setmode(_fileno(stdout), _O_BINARY);
    std::string bytes = WideToUtf8(text) + "\n";
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

int ModuleDirectory(const wchar_t* otherFolder)
{
    PrintLine(GetModuleDirectory());
    ::SetCurrentDirectoryW(otherFolder);
    PrintLine(GetModuleDirectory());
    return 0;
}

int LogLines()
{
    Logger::Write(L"检查更新");
    Logger::Write(L"%s", L"");
    Logger::WriteUtf8("OpenProcess Error=%d", 5);
    Logger::WriteUtf8("%s", "100%");
    Logger::WriteUtf8("下载：%s", "更新包.zip");
    Logger::Write(L"下载：%s", L"a\u0e01b");
    return 0;
}

int LogLong()
{
    std::wstring wide(kFormatBufferChars + 10, L'w');
    Logger::Write(L"%s", wide.c_str());
    std::string narrow(kFormatBufferChars + 10, 'n');
    Logger::WriteUtf8("%s", narrow.c_str());
    return 0;
}

int LogThreads()
{
    auto writer = [](wchar_t name) {
        std::wstring padding(100, name);
        for (int i = 0; i < 10000; ++i)
            Logger::Write(L"thread %c line %05d %s", name, i, padding.c_str());
    };
    std::thread first(writer, L'A');
    std::thread second(writer, L'B');
    first.join();
    second.join();
    return 0;
}

int LogShutdown()
{
    Logger::Write(L"before");
    Logger::Shutdown();
    Logger::Write(L"after");
    return 0;
}

int LogFile(const wchar_t* folder, int lines, int width)
{
    Logger::SetLogDirectory(folder);
    // The first line is one character shorter, to make up for the byte-order
    // mark: lines of 1,024 characters fill a file to exactly 5,242,880 bytes.
    std::wstring padding(width, L'文');
    for (int i = 0; i < lines; ++i)
        Logger::Write(L"第%06d行 %s", i, padding.c_str() + (i == 0 ? 1 : 0));
    Logger::Shutdown();
    Logger::Write(L"after shutdown");
    return 0;
}

int Windows(std::vector<std::wstring> titles)
{
    HWND owner = nullptr;
    if (!titles.empty() && titles[0][0] == L'#') {
        owner = reinterpret_cast<HWND>(static_cast<INT_PTR>(_wtoi64(titles[0].c_str() + 1)));
        titles.erase(titles.begin());
    }
    for (const std::wstring& title : titles) {
        owner = ::CreateWindowExW(0, L"STATIC", title.c_str(), WS_POPUP | WS_VISIBLE, 10, 10, 200, 50, owner,
                                  nullptr, nullptr, nullptr);
        if (!owner)
            return 2;
    }
    // Never outlive a test that forgot to end it.
    ::SetTimer(nullptr, 0, 120000, nullptr);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != WM_TIMER)
        ::DispatchMessageW(&message);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::wstring> arguments(args + 1, args + count);
    ::LocalFree(args);
    if (arguments.empty())
        return 1;

    const std::wstring& job = arguments[0];
    if (job == L"module-directory" && arguments.size() == 2)
        return ModuleDirectory(arguments[1].c_str());
    if (job == L"version") {
        PrintLine(GetOwnVersion());
        return 0;
    }
    if (job == L"log-lines")
        return LogLines();
    if (job == L"log-long")
        return LogLong();
    if (job == L"log-threads")
        return LogThreads();
    if (job == L"log-shutdown")
        return LogShutdown();
    if (job == L"log-file" && arguments.size() == 4)
        return LogFile(arguments[1].c_str(), _wtoi(arguments[2].c_str()), _wtoi(arguments[3].c_str()));
    if (job == L"windows")
        return Windows(std::vector<std::wstring>(arguments.begin() + 1, arguments.end()));
    return 1;
}
