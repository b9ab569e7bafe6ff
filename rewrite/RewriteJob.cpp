#include "rewrite/RewriteJob.h"

#include <cstdlib>
#include <utility>

#include "common/PostedRecords.h"
#include "rewrite/HttpJsonTransport.h"
#include "rewrite/RewriteReply.h"

DWORD WINAPI RewriteThreadProc(void* param)
{
    auto* job = static_cast<RewriteJob*>(param);
    std::string body;
    int result = HttpPostJson(job->url, job->body, &body);
    auto* reply = new RewriteReply{std::move(body)};
    // The window may be gone by now; then nobody else will free the reply.
    if (!PostRecord(job->target, job->doneMessage, static_cast<WPARAM>(result), reinterpret_cast<LPARAM>(reply), reply))
        delete reply;
    std::free(job->body);
    delete job;
    return 0;
}

bool StartRewriteWorker(RewriteJob* job)
{
    HANDLE thread = ::CreateThread(nullptr, 0, RewriteThreadProc, job, 0, nullptr);
    if (!thread)
        return false;
    // Never waited for: the job may outlive the window, and the process ends without it.
    ::CloseHandle(thread);
    return true;
}
