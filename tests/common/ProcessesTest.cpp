// Ending processes by name and window title, tried on copies of the helper
// program started under names of the test's choosing.
#include <gtest/gtest.h>

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ProbeRun.h"
#include "TempFolder.h"
#include "UiDriver.h"
#include "common/Processes.h"

namespace {

class KillProcesses : public ::testing::Test {
protected:
    // A name that no other process in the Wine prefix has.
    static std::wstring UniqueName(const std::wstring& stem)
    {
        return stem + std::to_wstring(::GetCurrentProcessId()) + L".exe";
    }

    // Starts a copy of the helper under the file name, showing a chain of
    // windows with the titles ("#<handle>" first: owned by that window).
    std::unique_ptr<RunningProgram> Start(const std::wstring& fileName, const std::vector<std::wstring>& titles = {})
    {
        std::wstring path = m_temp / fileName;
        if (!FileExists(path)) {
            EXPECT_TRUE(::CopyFileW(ProbePath().c_str(), path.c_str(), FALSE));
        }
        std::wstring arguments = L"windows";
        for (const std::wstring& title : titles)
            arguments += L" " + Quoted(title);
        auto program = std::make_unique<RunningProgram>(path, arguments);
        EXPECT_TRUE(program->Started());
        size_t windows = titles.size() - (!titles.empty() && titles[0][0] == L'#' ? 1 : 0);
        // Windows of the test that own the new ones are told about them:
        // keep answering while waiting.
        EXPECT_TRUE(WaitUntil([&] {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageW(&message);
            return program->Windows().size() == windows;
        }));
        return program;
    }

    static bool IsLeftRunning(RunningProgram& program) { return !program.WaitForExit(1000); }

    TempFolder m_temp;
};

}  // namespace

TEST_F(KillProcesses, MatchesTheWholeNameWithoutLetterCase)
{
    std::wstring name = UniqueName(L"Update");
    auto first = Start(name);
    auto second = Start(name);
    auto longer = Start(name + L".bak");
    auto prefixed = Start(L"My" + name);

    EXPECT_FALSE(KillProcessesByName(nullptr, L""));
    EXPECT_FALSE(KillProcessesByName(nullptr, UniqueName(L"Missing").c_str()));
    EXPECT_TRUE(IsLeftRunning(*first));

    std::wstring lower = name;
    for (wchar_t& ch : lower)
        ch = towlower(ch);
    EXPECT_TRUE(KillProcessesByName(nullptr, lower.c_str()));
    EXPECT_TRUE(first->WaitForExit(10000));
    EXPECT_TRUE(second->WaitForExit(10000));
    EXPECT_TRUE(IsLeftRunning(*longer));
    EXPECT_TRUE(IsLeftRunning(*prefixed));
}

TEST_F(KillProcesses, TestsTheTitleOfTheWindowTwoParentsAboveATopLevelWindow)
{
    struct TitleCase {
        const char* name;
        std::vector<std::wstring> titles;  // the first owns the second, and so on
        const wchar_t* filter;
        bool ended;
    };
    const std::wstring title = L"更新Rewrix工具 v2";
    const TitleCase cases[] = {
        {"filter in the middle of the title", {title, L"owner", L"popup"}, L"Rewrix工具", true},
        {"filter in another letter case", {title, L"owner", L"popup"}, L"rewrix工具", false},
        {"no window has a parent of a parent", {title, L"popup"}, L"Rewrix工具", false},
        {"only the top-level window has the title", {L"其他", L"owner", title}, L"Rewrix工具", false},
        {"empty filter", {L"其他", L"owner", L"popup"}, L"", true},
        {"no filter and no window", {}, nullptr, true},
    };
    int index = 0;
    for (const TitleCase& c : cases) {
        std::wstring name = UniqueName(L"Update" + std::to_wstring(++index) + L"_");
        auto program = Start(name, c.titles);
        EXPECT_EQ(c.ended, KillProcessesByName(c.filter, name.c_str()) != FALSE) << c.name;
        EXPECT_EQ(c.ended, !IsLeftRunning(*program)) << c.name;
    }
}

namespace {

// A window of the test whose title, when read while armed, first ends the
// program that owns a window below it: that program then cannot be opened.
struct EndingWindow {
    HWND window = nullptr;
    std::unique_ptr<RunningProgram> program;
    bool gone = false;
    static bool armed;

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<EndingWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_GETTEXT && armed && self && self->program) {
            DWORD pid = self->program->Pid();
            self->program.reset();  // ends it, waits, and lets go of its handle
            // Wine lets go of an ended process a moment after it ends.
            self->gone = WaitUntil([pid] {
                HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, pid);
                if (process)
                    ::CloseHandle(process);
                return process == nullptr;
            });
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
};
bool EndingWindow::armed = false;

// Runs the action with the C library's standard output going to a file;
// answers what was printed.
template <typename Action>
std::string CapturedOutput(const std::wstring& path, Action action)
{
    std::fflush(stdout);
    int saved = _dup(1);
    int file = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
    _dup2(file, 1);
    _close(file);
    action();
    std::fflush(stdout);
    _dup2(saved, 1);
    _close(saved);
    return ReadFileBytes(path);
}

}  // namespace

TEST_F(KillProcesses, AProcessThatCannotBeOpenedEndsTheWalk)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = EndingWindow::Proc;
    windowClass.lpszClassName = L"RewrixEndingWindow";
    ::RegisterClassW(&windowClass);

    std::wstring name = UniqueName(L"Update");
    EndingWindow roots[2];
    for (EndingWindow& root : roots) {
        root.window = ::CreateWindowExW(0, windowClass.lpszClassName, L"更新Rewrix工具", WS_POPUP, 0, 0, 10, 10,
                                        nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, root.window);
        ::SetWindowLongPtrW(root.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&root));
        std::wstring owner = L"#" + std::to_wstring(reinterpret_cast<INT_PTR>(root.window));
        root.program = Start(name, {owner, L"owner", L"popup"});
    }

    BOOL answer = TRUE;
    EndingWindow::armed = true;
    std::string printed = CapturedOutput(m_temp / L"stdout.txt",
                                         [&] { answer = KillProcessesByName(L"Rewrix工具", name.c_str()); });
    EndingWindow::armed = false;

    // The first process the walk met had gone; the other one was not looked at.
    EXPECT_FALSE(answer);
    ASSERT_EQ(1, !roots[0].program + !roots[1].program);
    const EndingWindow& met = roots[0].program ? roots[1] : roots[0];
    RunningProgram& other = roots[0].program ? *roots[0].program : *roots[1].program;
    ASSERT_TRUE(met.gone);
    EXPECT_TRUE(IsLeftRunning(other));
    // 87, ERROR_INVALID_PARAMETER: no process has that id any more.
    ASSERT_EQ(13 + sizeof("OpenProcess Error=87\r\n") - 1, printed.size()) << printed;
    EXPECT_EQ("OpenProcess Error=87\r\n", printed.substr(13));

    for (EndingWindow& root : roots) {
        root.program.reset();
        ::DestroyWindow(root.window);
    }
}

TEST_F(KillProcesses, NothingMatchingLogsNothing)
{
    std::string printed = CapturedOutput(m_temp / L"stdout.txt", [&] {
        EXPECT_FALSE(KillProcessesByName(L"Rewrix工具", UniqueName(L"Missing").c_str()));
    });
    EXPECT_EQ("", printed);
}
