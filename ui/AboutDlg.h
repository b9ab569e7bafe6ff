// The About box: icon, product title and support contacts, all from template 100.
#pragma once

#include "framework/Dialog.h"

class CAboutDlg : public CDialogEx {
public:
    CAboutDlg();
    ~CAboutDlg() override;
};
