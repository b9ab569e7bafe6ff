// The main window's rewrite jobs: starting one and showing its reply.
#include "ui/RewrixDlg.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

#include "common/PostedRecords.h"
#include "framework/WinApp.h"
#include "rewrite/MacAddress.h"
#include "rewrite/RewriteJob.h"
#include "rewrite/RewriteReply.h"
#include "rewrite/RewriteRequest.h"

void CRewrixDlg::OnBnClickedRewrite() { StartJob(JobKind::Rewrite); }

void CRewrixDlg::OnBnClickedOriginal() { StartJob(JobKind::Original); }

void CRewrixDlg::StartJob(JobKind jobKind)
{
    if (m_bBusy)
        return;
    CString text = m_editSource.GetWindowText();
    if (text.IsEmpty()) {
        AfxMessageBox(L"请输入文本", MB_OK);
        return;
    }
    if (text.GetLength() > kMaxSourceLength) {
        AfxMessageBox(L"文本字数超过5000", MB_OK);
        return;
    }

    // The request goes out before the window is redrawn as busy, so that the
    // redrawing (synchronous, and slow for a long previous result) overlaps
    // the exchange. The reply is handled on this thread, so only after this
    // handler has returned.
    RewriteKind kind = jobKind == JobKind::Rewrite ? RewriteKind::SmartRewrite : RewriteKind::SmartOriginal;
    auto* job = new RewriteJob;
    job->body = BuildRewriteBody(kind, text, GetMacAddress());
    job->url = BuildRewriteUrl(kind, RewriteServiceHost);
    job->target = m_hWnd;
    job->doneMessage = WM_REWRITE_DONE;
    if (!job->body || !StartRewriteWorker(job)) {
        std::free(job->body);
        delete job;
        // No worker will ever answer: fail the job now, as a transfer that could not start.
        ShowRewriteReply(CURLE_FAILED_INIT, nullptr);
        return;
    }

    SetBusy(true);
    if (kind == RewriteKind::SmartRewrite) {
        m_editResult.SetWindowText(L"正在智能改写，请稍后……");
        m_staticSimilarity.SetWindowText(L"0%");
        m_staticSimilarity.ShowWindow(SW_SHOW);
        m_staticSimilarityLabel.ShowWindow(SW_SHOW);
    } else {
        m_editResult.SetWindowText(L"正在智能原创，请稍后……");
        m_staticSimilarity.ShowWindow(SW_HIDE);
        m_staticSimilarityLabel.ShowWindow(SW_HIDE);
    }
}

// Only a reply that our own worker posted ends the job: any program on the
// desktop can post this message.
LRESULT CRewrixDlg::OnRewriteDone(WPARAM wParam, LPARAM lParam)
{
    auto* reply = reinterpret_cast<RewriteReply*>(lParam);
    if (ReceiveRecord(reply))
        ShowRewriteReply(static_cast<int>(wParam), std::unique_ptr<RewriteReply>(reply));
    return 0;
}

void CRewrixDlg::ShowRewriteReply(int result, std::unique_ptr<RewriteReply> reply)
{
    SetBusy(false);
    RewriteDisplay display = ReadRewriteReply(result, reply ? reply->body : std::string());
    if (display.resultText)
        m_editResult.SetWindowText(*display.resultText);
    if (display.similarityText)
        m_staticSimilarity.SetWindowText(*display.similarityText);
}
