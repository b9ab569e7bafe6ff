// The whole update as a user sees it: Rewrix 1.0.0.1 installed in a folder
// with its updater, a local update server on the port the program is built
// for, publishing version 1.0.0.2 of both programs.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <memory>
#include <string>

#include "FolderServer.h"
#include "PublishTool.h"
#include "TempFolder.h"
#include "UiDriver.h"
#include "app/resource.h"
#include "common/Md5.h"
#include "common/Paths.h"

namespace {

// The server folders that hold the main program's files and the updater's files; both are
// published under the site folder.
const std::wstring kMainFolder = L"Rewrix工具";
const std::wstring kUpdaterFolder = L"Rewrix工具更新";
constexpr unsigned short kUpdatePort = 8375;

std::wstring Bin(const std::wstring& name) { return TestProgramFolder() + name; }

std::wstring Digest(const std::wstring& path) { return GetFileMd5(path.c_str()).Str(); }

// A running program of that file name that the test did not start.
std::unique_ptr<RunningProgram> WaitForProgramStartedElsewhere(const std::wstring& name, DWORD notPid)
{
    std::unique_ptr<RunningProgram> found;
    WaitUntil(
        [&] {
            HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
            PROCESSENTRY32W entry = {};
            entry.dwSize = sizeof(entry);
            for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
                 more = Process32NextW(snapshot, &entry)) {
                if (entry.th32ProcessID != notPid && entry.cntThreads > 0 && _wcsicmp(entry.szExeFile, name.c_str()) == 0)
                    found = std::make_unique<RunningProgram>(entry.th32ProcessID);
            }
            CloseHandle(snapshot);
            return found && found->Started();
        },
        60000);
    return found;
}

// The version the settings dialog shows.
std::wstring ShownVersion(const RunningProgram& program, HWND mainWindow)
{
    ClickItem(mainWindow, IDC_BTN_SETTINGS);
    HWND settings = program.WaitForDialog([](const std::wstring& title) { return title == L"设置"; });
    if (!settings)
        return L"(no settings dialog)";
    std::wstring version = ItemText(settings, IDC_STATIC_VERSION);
    PostMessageW(settings, WM_CLOSE, 0, 0);
    return version;
}

class UpdateEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteFileBytes(m_install / L"Rewrix.exe", ReadFileBytes(Bin(L"Rewrix.exe"))));
        ASSERT_TRUE(WriteFileBytes(m_install / L"Update.exe", ReadFileBytes(Bin(L"Update.exe"))));
        ASSERT_TRUE(WriteFileBytes(m_release / L"main\\Rewrix.exe", ReadFileBytes(Bin(L"version-1.0.0.2\\Rewrix.exe"))));
        ASSERT_TRUE(
            WriteFileBytes(m_release / L"updater\\Update.exe", ReadFileBytes(Bin(L"version-1.0.0.2\\Update.exe"))));
        ASSERT_EQ(0, RunPublishTool(m_release / L"main", m_site / kMainFolder));
        ASSERT_EQ(0, RunPublishTool(m_release / L"updater", m_site / kUpdaterFolder));
        m_server = std::make_unique<FolderServer>(m_site.Path(), kUpdatePort);
        ASSERT_TRUE(m_server->IsListening()) << "port 8375 is taken";
    }

    std::wstring Installed(const std::wstring& name) const { return m_install / name; }

    TempFolder m_install;
    TempFolder m_release;
    TempFolder m_site;
    std::unique_ptr<FolderServer> m_server;
};

}  // namespace

TEST_F(UpdateEndToEnd, TheProgramComesBackAsTheNewVersion)
{
    RunningProgram old(Installed(L"Rewrix.exe"));
    ASSERT_NE(nullptr, old.WaitForMainWindow());
    // It installs the new updater, hands over to it and closes.
    ASSERT_TRUE(old.WaitForExit(60000));
    EXPECT_EQ(L"1.0.0.2", GetFileVersionText(Installed(L"Update.exe").c_str()).Str());

    // The restarted program is found by name; the old pid is excluded.
    auto restarted = WaitForProgramStartedElsewhere(L"Rewrix.exe", old.Pid());
    ASSERT_TRUE(restarted);
    HWND window = restarted->WaitForMainWindow(30000);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(L"1.0.0.2", ShownVersion(*restarted, window));
    EXPECT_EQ(Digest(Bin(L"version-1.0.0.2\\Rewrix.exe")), Digest(Installed(L"Rewrix.exe")));

    // Its own check fetches both manifests, finds nothing to do and tidies up.
    std::wstring workFolder = Installed(GetUpdateFolderName().Str());
    // Two manifest requests are expected: one from the old program, one from the restarted
    // program's own check. The update work folder must also be deleted.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return m_server->RequestCount(kMainFolder + L"/update.json") == 2 &&
                   GetFileAttributesW(workFolder.c_str()) == INVALID_FILE_ATTRIBUTES;
        },
        30000));
    // The extra second lets any late download arrive before the counts are read. Each new file
    // must have been fetched exactly once.
    Sleep(1000);
    EXPECT_EQ(1, m_server->RequestCount(kMainFolder + L"/Rewrix.exe"));
    EXPECT_EQ(1, m_server->RequestCount(kUpdaterFolder + L"/Update.exe"));
    EXPECT_FALSE(restarted->HasExited());
}

TEST_F(UpdateEndToEnd, AServerDyingHalfwayLeavesTheOldVersionRunnable)
{
    std::wstring oldProgram = Digest(Installed(L"Rewrix.exe"));
    // The server stops sending the new program partway, so the update cannot complete.
    m_server->BreakOffHalfway(kMainFolder + L"/Rewrix.exe");
    RunningProgram old(Installed(L"Rewrix.exe"));
    HWND oldWindow = old.WaitForMainWindow();
    ASSERT_NE(nullptr, oldWindow);
    // The updater's message box is expected to be titled "更新" followed by the main window's title.
    std::wstring updaterTitle = L"更新" + WindowText(oldWindow);
    ASSERT_TRUE(WaitUntil([&] { return m_server->HasBrokenOff(); }, 60000));
    // Destroying the server ends it, so the updater cannot reach it for anything more.
    m_server.reset();

    // A notPid of 0 accepts any Update.exe process.
    auto updater = WaitForProgramStartedElsewhere(L"Update.exe", 0);
    ASSERT_TRUE(updater);
    HWND box = updater->WaitForDialog([&](const std::wstring& title) { return title == updaterTitle; }, 30000);
    ASSERT_NE(nullptr, box);
    ClickItem(box, IDOK);
    EXPECT_TRUE(updater->WaitForExit(30000));

    auto restarted = WaitForProgramStartedElsewhere(L"Rewrix.exe", old.Pid());
    ASSERT_TRUE(restarted);
    HWND window = restarted->WaitForMainWindow(30000);
    ASSERT_NE(nullptr, window);
    // After the failed update the restarted program must still be the old version, with its file
    // bytes unchanged.
    EXPECT_EQ(L"1.0.0.1", ShownVersion(*restarted, window));
    EXPECT_EQ(oldProgram, Digest(Installed(L"Rewrix.exe")));
}
