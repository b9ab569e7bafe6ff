// Unicode text to and from the clipboard, on behalf of the main window.
#pragma once

#include "framework/CString.h"

void SetClipboardText(const wchar_t* text);
// Empty when the clipboard holds no Unicode text or cannot be opened.
CString GetClipboardText();
