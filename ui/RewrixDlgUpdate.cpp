// The main window's side of the automatic update.
#include "ui/RewrixDlg.h"

#include "common/PostedRecords.h"

void CRewrixDlg::StartUpdateCheck()
{
    UpdateManager* manager = UpdateManager::Instance();
    UpdateCheckInterval = -1;  // one check per program start
    manager->Start(m_hWnd);
}

// The record is ours from the moment it was posted, whatever the hand-off does.
// A message that carries no record of our own update worker is not ours.
LRESULT CRewrixDlg::OnUpdateReady(WPARAM wParam, LPARAM)
{
    auto* info = reinterpret_cast<UpdateReadyInfo*>(wParam);
    if (!ReceiveRecord(info))
        return 0;
    UpdateManager::Instance()->LaunchUpdater(info);
    DeleteUpdateReadyInfo(info);
    return 0;
}
