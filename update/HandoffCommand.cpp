/*
 * Builds the text handed to the updater program: a formatted cJSON object whose string members are
 * converted to UTF-8 and returned as wide text. It also derives the updater's window title from
 * the main window's title.
 */
#include "update/HandoffCommand.h"

#include <cjson/cJSON.h>

#include "common/Encoding.h"
#include "common/Paths.h"

namespace {

void AddText(cJSON* object, const char* key, const wchar_t* value)
{
    cJSON_AddItemToObject(object, key, cJSON_CreateString(WideToUtf8(value).c_str()));
}

}  // namespace

CString UpdaterWindowTitle(HWND mainWindow)
{
    wchar_t title[260] = {};
    ::GetWindowTextW(mainWindow, title, 260);
    // A main window title longer than 259 characters is cut before the prefix is added.
    return L"更新" + CString(title);
}

CString BuildHandoffCommand(const UpdateReadyInfo& info, const CString& updaterWindowTitle,
                            const CString& programPath)
{
    cJSON* command = cJSON_CreateObject();
    AddText(command, "jsonfile", info.manifestPath);
    AddText(command, "rooturl", info.rootUrl);
    AddText(command, "destpath", info.installDir);
    AddText(command, "mainfolder", info.mainFolder);
    AddText(command, "updatewndname", updaterWindowTitle);
    // process carries only the file name of the program path, while exe carries the full path.
    AddText(command, "process", GetPathFileName(programPath));
    AddText(command, "exe", programPath);
    AddText(command, "cmd", L"restart");
    char* printed = cJSON_Print(command);
    cJSON_Delete(command);
    // When printing fails, the command is empty text.
    CString text = Utf8ToWide(printed ? printed : "");
    cJSON_free(printed);
    return text;
}
