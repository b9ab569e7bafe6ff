// The updater's small window: a line of status and a progress bar under the
// title that Rewrix looks for. Rewrix finds an updater of its own by reading
// the title of the window two owner steps above one of the process's
// top-level windows, so the titled window owns a hidden pop-up which owns
// another.
#pragma once

#include <windows.h>

#include "framework/CString.h"

class UpdaterWindow {
public:
    UpdaterWindow() = default;
    ~UpdaterWindow();
    UpdaterWindow(const UpdaterWindow&) = delete;
    UpdaterWindow& operator=(const UpdaterWindow&) = delete;

    bool Create(HINSTANCE instance, const CString& title);
    HWND Handle() const { return m_window; }

    // May be called from any thread.
    void ShowStatus(const CString& status, int done, int total);
    void Finish();

    // Runs the message loop until Finish; the window ignores closing meanwhile.
    void RunUntilFinished();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls(HINSTANCE instance);

    HWND m_window = nullptr;
    HWND m_status = nullptr;
    HWND m_progress = nullptr;
    HFONT m_font = nullptr;
};
