// A rewrite job's worker thread: one exchange with the rewriting service,
// answered to the window by a posted message.
#pragma once

#include <windows.h>

#include <string>

// Made by the window; owned by the worker from the moment it starts.
struct RewriteJob {
    std::string url;         // UTF-8
    char* body = nullptr;    // from cJSON_Print; released with free()
    HWND target = nullptr;   // receives doneMessage
    UINT doneMessage = 0;    // wParam: libcurl's result code, lParam: RewriteReply*
};

// Posts the reply to the job's window, which then owns it; frees the job.
DWORD WINAPI RewriteThreadProc(void* job);

// Starts the worker on the job. False when no thread could be made; the job
// then still belongs to the caller.
bool StartRewriteWorker(RewriteJob* job);
