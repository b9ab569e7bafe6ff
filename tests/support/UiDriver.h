// Drives a real program's windows from a test: starts it, finds its dialogs,
// reads and sets texts, clicks, and uses the clipboard as a user would.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

// Polls until the condition holds or the time is up; answers the condition.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 10000);

class RunningProgram {
public:
    // Starts the program with the given command-line parameters; its standard
    // output and error go to outputFile when one is named.
    RunningProgram(const std::wstring& path, const std::wstring& parameters = L"",
                   const std::wstring& workingFolder = L"", const std::wstring& outputFile = L"");
    // Takes over a running program that another program started.
    explicit RunningProgram(DWORD pid);
    ~RunningProgram();  // ends the program if it still runs
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Started() const { return m_process != nullptr; }
    DWORD Pid() const { return m_pid; }
    bool WaitForExit(DWORD timeoutMs);
    bool HasExited() const;
    // The exit code once the program has ended.
    DWORD ExitCode() const;
    // Visible top-level windows of the program.
    std::vector<HWND> Windows() const;
    // The first visible top-level dialog whose title satisfies the test.
    HWND WaitForDialog(const std::function<bool(const std::wstring& title)>& match, DWORD timeoutMs = 15000) const;
    // The main window: the program's unowned dialog.
    HWND WaitForMainWindow(DWORD timeoutMs = 15000) const;

private:
    HANDLE m_process = nullptr;
    DWORD m_pid = 0;
};

std::wstring WindowText(HWND window);
std::wstring ItemText(HWND dialog, int id);
std::wstring ClassName(HWND window);
void SetItemText(HWND dialog, int id, const std::wstring& text);
bool IsItemVisible(HWND dialog, int id);
bool IsItemEnabled(HWND dialog, int id);
// A click as the mouse would give it; a disabled button ignores it.
void ClickItem(HWND dialog, int id);
// The notification a click sends, delivered whatever the button's state.
void PostClickCommand(HWND dialog, int id);
// Waits until the window has handled everything posted to it so far.
void Settle(HWND window);
// The texts of the controls of a dialog, in z (template) order.
std::vector<std::pair<int, std::wstring>> DialogItems(HWND dialog);

bool SetClipboardUnicode(const std::wstring& text);
bool SetClipboardBitmapOnly();
bool EmptyClipboardNow();
// False when the clipboard holds no Unicode text.
bool GetClipboardUnicode(std::wstring* text);

// The system menu of another process's window, one "id<TAB>text" line per
// item ("separator" for separators); empty when it cannot be read.
std::wstring ReadSystemMenu(HWND window);

// Whether any pixel of the window as drawn on screen satisfies the test.
bool AnyPixelOnScreen(HWND window, const std::function<bool(COLORREF)>& match);
