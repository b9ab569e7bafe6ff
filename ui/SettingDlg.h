// The settings dialog: program version and device code, with a copy button.
#pragma once

#include "framework/Dialog.h"

class CSettingDlg : public CDialogEx {
public:
    CSettingDlg();
    ~CSettingDlg() override;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnBnClickedCopyDeviceCode();

    DECLARE_MESSAGE_MAP()

private:
    CStatic m_staticDeviceCode;
    CStatic m_staticVersion;
};
