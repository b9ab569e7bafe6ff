// Prints how long a rewrite takes from the click to the result on screen,
// against a bare POST of the same body, and the program's private memory
// around a long run of jobs. Needs the reference service on 127.0.0.1:19990.
//   rewrite_bench.exe [round trips] [jobs]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "UiDriver.h"
#include "app/resource.h"
#include "rewrite/HttpJsonTransport.h"
#include "rewrite/MacAddress.h"
#include "rewrite/RewriteRequest.h"

namespace {

double NowMs()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::wstring Article(size_t length)
{
    const std::wstring sentences =
        L"因为今天天气非常寒冷，所以我们决定留在房子里。虽然工作很困难，但是他仍然坚持努力。"
        L"我们应该重视孩子的想法，老师告诉学生们要仔细阅读。";
    std::wstring article;
    while (article.size() < length)
        article += sentences;
    article.resize(length);
    return article;
}

// Milliseconds of one bare POST of the body; negative when it failed.
double BarePost(const std::string& url, const char* body)
{
    std::string response;
    double start = NowMs();
    int result = HttpPostJson(url, body, &response);
    double elapsed = NowMs() - start;
    return result == 0 && response.find("\"ret\": 0") != std::string::npos ? elapsed : -1.0;
}

int ResultLength(HWND window)
{
    // GetWindowTextLength answers 0 for another process's Rich Edit under Wine.
    return static_cast<int>(SendMessageW(GetDlgItem(window, IDC_EDIT_RESULT), WM_GETTEXTLENGTH, 0, 0));
}

// Milliseconds from the click to the reply drawn and the buttons back, with
// the previous result in the box as a user has it; negative on failure.
double ClickToResult(HWND window)
{
    static const int progressLength = 11;  // "正在智能改写，请稍后……"
    // Marked, so that the same result coming back shows as a change.
    SetItemText(window, IDC_EDIT_RESULT, ItemText(window, IDC_EDIT_RESULT) + L"#");
    int markedLength = ResultLength(window);
    HWND result = GetDlgItem(window, IDC_EDIT_RESULT);
    double start = NowMs();
    ClickItem(window, IDC_BTN_REWRITE);
    for (;;) {
        int length = ResultLength(window);
        if (length != markedLength && length != progressLength && IsItemEnabled(window, IDC_BTN_REWRITE) &&
            !GetUpdateRect(result, nullptr, FALSE))
            break;
        if (NowMs() - start > 60000)
            return -1.0;
        // A busy poll would keep the wineserver from the program being timed.
        Sleep(1);
    }
    double elapsed = NowMs() - start;
    return ItemText(window, IDC_EDIT_RESULT) == L"生成失败" ? -1.0 : elapsed;
}

SIZE_T PrivateBytes(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    bool ok = process && GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                              sizeof(counters));
    if (process)
        CloseHandle(process);
    // The same figure on Windows; Wine fills in only the second.
    return ok ? std::max(counters.PrivateUsage, counters.PagefileUsage) : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int roundTrips = argc > 1 ? std::atoi(argv[1]) : 30;
    int jobs = argc > 2 ? std::atoi(argv[2]) : 1000;

    RunningProgram program(TestProgramFolder() + L"Rewrix.exe", L"", L"", L"NUL");
    HWND window = program.Started() ? program.WaitForMainWindow() : nullptr;
    if (!window) {
        std::printf("bench-rewrite: Rewrix.exe did not start\n");
        return 1;
    }

    std::printf("smart rewrite round trips, median of %d (aim: click to result at most 1.1 x bare + 20 ms):\n",
                roundTrips);
    for (size_t length : {300, 5000}) {
        const std::wstring article = Article(length);
        char* body = BuildRewriteBody(RewriteKind::SmartRewrite, article.c_str(), GetMacAddress());
        const std::string url = BuildRewriteUrl(RewriteKind::SmartRewrite, RewriteServiceHost);
        SetItemText(window, IDC_EDIT_SOURCE, article);
        // Alternating, so that both see the same state of the machine and service.
        std::vector<double> bare, clicked;
        for (int i = 0; i < roundTrips + 3; ++i) {
            double post = BarePost(url, body);
            double click = ClickToResult(window);
            if (post < 0 || click < 0) {
                std::printf("bench-rewrite: a %s failed; is the reference service on %s?\n",
                            post < 0 ? "bare POST" : "job", url.c_str());
                return 1;
            }
            if (i >= 3) {  // warming up
                bare.push_back(post);
                clicked.push_back(click);
            }
        }
        std::free(body);
        double barePost = Median(bare), clickToResult = Median(clicked);
        std::printf("  %4zu characters: bare libcurl POST %6.1f ms, click to result shown %6.1f ms: "
                    "ratio %.2f, difference %.1f ms\n",
                    length, barePost, clickToResult, clickToResult / barePost, clickToResult - barePost);
    }

    SetItemText(window, IDC_EDIT_SOURCE, Article(300));
    Settle(window);
    for (int i = 0; i < 20; ++i)
        ClickToResult(window);
    SIZE_T before = PrivateBytes(program.Pid());
    double start = NowMs();
    int failed = 0;
    for (int i = 0; i < jobs; ++i)
        failed += ClickToResult(window) < 0 ? 1 : 0;
    double elapsed = NowMs() - start;
    SIZE_T after = PrivateBytes(program.Pid());
    std::printf("%d consecutive jobs in one process (%d failed), %.1f ms each:\n", jobs, failed, elapsed / jobs);
    std::printf("  private memory before %8.1f KiB\n", before / 1024.0);
    std::printf("  private memory after  %8.1f KiB (%+.1f KiB)\n", after / 1024.0,
                (static_cast<double>(after) - static_cast<double>(before)) / 1024.0);
    return failed == 0 ? 0 : 1;
}
