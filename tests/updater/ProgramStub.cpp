// Stands in for Rewrix.exe in the updater's tests: notes each start as a line
// with its version in started.txt beside itself, then stays running as long
// as a file stay.flag lies there.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    folder.erase(folder.rfind(L'\\') + 1);
    HANDLE log = ::CreateFileW((folder + L"started.txt").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log != INVALID_HANDLE_VALUE) {
        const char line[] = {static_cast<char>('0' + STUB_VERSION), '\n'};
        DWORD written = 0;
        ::WriteFile(log, line, sizeof(line), &written, nullptr);
        ::CloseHandle(log);
    }
    while (::GetFileAttributesW((folder + L"stay.flag").c_str()) != INVALID_FILE_ATTRIBUTES)
        ::Sleep(50);
    return 0;
}
