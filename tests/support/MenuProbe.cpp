// A DLL that the window driver loads into the program under test to read its
// system menu: menus are private to their process, so the reading has to
// happen inside it. RewrixProbeSystemMenu runs on a thread the driver starts
// there and writes what it finds to a file the driver names.
#include <windows.h>

#include <cstdio>
#include <string>

struct MenuProbeRequest {
    HWND window;
    wchar_t resultPath[MAX_PATH];
};

extern "C" __declspec(dllexport) DWORD WINAPI RewrixProbeSystemMenu(void* parameter)
{
    const auto* request = static_cast<const MenuProbeRequest*>(parameter);
    HMENU menu = GetSystemMenu(request->window, FALSE);
    std::wstring report;
    int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, i, text, 256, MF_BYPOSITION);
        UINT state = GetMenuState(menu, i, MF_BYPOSITION);
        report += std::to_wstring(static_cast<int>(GetMenuItemID(menu, i))) + L"\t" +
                  ((state & MF_SEPARATOR) ? L"separator" : text) + L"\n";
    }
    FILE* out = _wfopen(request->resultPath, L"wb");
    if (!out)
        return 1;
    fwrite(report.data(), sizeof(wchar_t), report.size(), out);
    fclose(out);
    return 0;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, void*) { return TRUE; }
