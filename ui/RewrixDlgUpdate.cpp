// The main window's side of the automatic update.
#include "ui/RewrixDlg.h"

void CRewrixDlg::StartUpdateCheck() {}

LRESULT CRewrixDlg::OnUpdateReady(WPARAM, LPARAM) { return 0; }
