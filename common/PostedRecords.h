// Heap records that travel to a window as the pointer of a posted message.
// Any program on the desktop can post to a window, so the receiver takes a
// pointer only if this process posted it and it has not been received yet.
#pragma once

#include <windows.h>

// Posts the message and remembers the record it carries; false (and the
// record forgotten again) when the message could not be posted.
bool PostRecord(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const void* record);
// Whether the record was posted by this process and is still on its way;
// a record is received once.
bool ReceiveRecord(const void* record);
