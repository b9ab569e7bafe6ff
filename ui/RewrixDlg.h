// The main rewrite window: source box, result box, counter, and buttons.
#pragma once

#include <memory>

#include "framework/Dialog.h"
#include "rewrite/RewriteReply.h"
#include "update/UpdateManager.h"  // WM_UPDATE_READY, posted by the update worker

// Private messages of the main window (fixed numbers, not registered).
constexpr UINT WM_REWRITE_DONE = 0x16EA;  // wParam: transfer result, lParam: RewriteReply*

constexpr int kMaxSourceLength = 5000;

class CRewrixDlg : public CDialogEx {
public:
    CRewrixDlg();
    ~CRewrixDlg() override;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    LRESULT OnUpdateReady(WPARAM wParam, LPARAM lParam);
    LRESULT OnRewriteDone(WPARAM wParam, LPARAM lParam);
    void OnEnChangeSource();
    void OnBnClickedPaste();
    void OnBnClickedRewrite();
    void OnBnClickedClear();
    void OnBnClickedCopy();
    void OnBnClickedSettings();
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlType);
    void OnBnClickedOriginal();

    DECLARE_MESSAGE_MAP()

private:
    enum class JobKind { Rewrite, Original };
    void StartJob(JobKind kind);  // RewrixDlgJobs.cpp
    void ShowRewriteReply(int result, std::unique_ptr<RewriteReply> reply);
    void SetBusy(bool busy);
    void StartUpdateCheck();       // RewrixDlgUpdate.cpp

    CRichEditCtrl m_editSource;
    CRichEditCtrl m_editResult;
    CTabCtrl m_tabResult;
    CButton m_btnClear;
    CButton m_btnCopy;
    CButton m_btnPaste;
    CButton m_btnRewrite;
    CButton m_btnOriginal;
    CStatic m_staticSimilarity;
    CStatic m_staticSimilarityLabel;
    CStatic m_staticCount;
    BOOL m_bBusy = FALSE;
    HICON m_hIcon = nullptr;
};
