// The main window's rewrite jobs: starting one and showing its reply.
#include "ui/RewrixDlg.h"

void CRewrixDlg::OnBnClickedRewrite() { StartJob(JobKind::Rewrite); }

void CRewrixDlg::OnBnClickedOriginal() { StartJob(JobKind::Original); }

void CRewrixDlg::StartJob(JobKind)
{
    if (m_bBusy)
        return;
}

LRESULT CRewrixDlg::OnRewriteDone(WPARAM, LPARAM)
{
    SetBusy(false);
    return 0;
}
