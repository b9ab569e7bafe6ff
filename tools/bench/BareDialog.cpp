// The smallest program that shows the main window's dialog template: the
// baseline of the start-up benchmark.
#include <windows.h>
#include <commctrl.h>

#include "app/resource.h"

static INT_PTR CALLBACK BareDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int)
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    LoadLibraryW(L"RICHED20.DLL");
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_REWRIX_DIALOG), nullptr, BareDialogProc, 0);
    return 0;
}
