// The application object: prepares the libraries and runs the main window.
#pragma once

#include "framework/WinApp.h"

class CRewrixApp : public CWinApp {
public:
    CRewrixApp();
    BOOL InitInstance() override;
};
