// Prints the time from process start to the main window being shown, for
// Rewrix.exe and for the bare dialog program, and their ratio.
//   startup_bench.exe [runs]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The result is the folder of the running executable plus the given name.
std::wstring SiblingPath(const wchar_t* name)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.rfind(L'\\') + 1) + name;
}

struct Search {
    DWORD pid;
    HWND window;
};

HWND VisibleWindowOf(DWORD pid)
{
    Search search{pid, nullptr};
    // The first visible top-level window owned by the process ends the enumeration; the callback
    // stops it by returning FALSE.
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->pid && IsWindowVisible(window)) {
                s->window = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.window;
}

// Milliseconds from CreateProcess to a visible window; -1 on failure.
double TimeToWindow(const std::wstring& program)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    std::wstring commandLine = L"\"" + program + L"\"";
    LARGE_INTEGER frequency, begin, now;
    QueryPerformanceFrequency(&frequency);
    // The clock starts before CreateProcessW, so process creation counts toward the time.
    QueryPerformanceCounter(&begin);
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info))
        return -1;
    HWND window = nullptr;
    double elapsed = -1;
    // The loop polls up to 30000 times with Sleep(1) between tries, so it waits at least 30 s
    // before giving up and returning -1.
    for (int i = 0; i < 30000 && !window; ++i) {
        window = VisibleWindowOf(info.dwProcessId);
        QueryPerformanceCounter(&now);
        if (!window)
            Sleep(1);
    }
    if (window) {
        // For example, a frequency of 10,000,000 and a difference of 2,500,000 ticks gives 250.0
        // ms.
        elapsed = 1000.0 * (now.QuadPart - begin.QuadPart) / frequency.QuadPart;
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    // The process gets 10 s to close after WM_CLOSE before it is terminated.
    if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return elapsed;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // With an even count the upper middle value is taken, for example {1,2,3,4} gives 3. Failed
    // runs (-1) sort to the front.
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // A non-numeric argument makes _wtoi return 0, which gives no timed runs, medians of 0 and a
    // printed ratio of 0.
    int runs = argc > 1 ? _wtoi(argv[1]) : 10;
    const std::wstring rewrix = SiblingPath(L"Rewrix.exe");
    const std::wstring bare = SiblingPath(L"bare_dialog.exe");
    // The results of these first runs are discarded.
    TimeToWindow(rewrix);  // warm the file cache and Wine's loader
    TimeToWindow(bare);
    std::vector<double> rewrixTimes, bareTimes;
    for (int i = 0; i < runs; ++i) {
        rewrixTimes.push_back(TimeToWindow(rewrix));
        bareTimes.push_back(TimeToWindow(bare));
    }
    double a = Median(rewrixTimes), b = Median(bareTimes);
    std::printf("start-up to visible main window, median of %d runs\n", runs);
    std::printf("  Rewrix.exe       %8.1f ms\n", a);
    std::printf("  bare dialog      %8.1f ms\n", b);
    std::printf("  ratio            %8.2f (aim: at most 1.2)\n", b > 0 ? a / b : 0.0);
    return 0;
}
