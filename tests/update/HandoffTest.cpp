/*
 * Checks the hand-off from the program to an updater. BuildHandoffCommand is compared with the
 * exact JSON text it must produce. The Handoff fixture copies the program into a temporary install
 * folder and serves two manifests on fixed port 8375: an empty updater manifest, and a program
 * manifest that lists Rewrix.exe with other content. The worker therefore finds the program
 * outdated and asks for the hand-off. Each test places a fixture as Update.exe, starts the program
 * with its standard output captured, and judges the result from the window, the exit, the log
 * messages and the command line that the signed fixture records.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cjson/cJSON.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FolderServer.h"
#include "LogLines.h"
#include "ManifestFiles.h"
#include "TempFolder.h"
#include "UiDriver.h"
#include "common/Encoding.h"
#include "common/Md5.h"
#include "update/FixedText.h"
#include "update/HandoffCommand.h"

namespace {

using Lines = std::vector<std::wstring>;

const std::wstring kUpdaterFolder = L"Rewrix工具更新";
const std::wstring kMainFolder = L"Rewrix工具";

TEST(HandoffCommand, IsOneFormattedJsonObjectWithEightMembersInOrder)
{
    UpdateReadyInfo info;
    CopyToField(info.rootUrl, L"http://127.0.0.1:8375/");
    CopyToField(info.manifestPath, L"C:\\Program Files\\Rewrix\\work\\Rewrix工具/update.json");
    CopyToField(info.installDir, L"C:\\Program Files\\Rewrix\\");
    CopyToField(info.mainFolder, L"Rewrix工具");
    CString command =
        BuildHandoffCommand(info, L"更新Vevavozodi \"Rewrix\"工具", L"C:\\Program Files\\Rewrix\\Rewrix.exe");

    // The expected text uses '@' where cJSON writes a tab. The quotes inside the window title come
    // out escaped, and "process" holds only the file name of the program path.
    std::wstring expected = LR"({
@"jsonfile":@"C:\\Program Files\\Rewrix\\work\\Rewrix工具/update.json",
@"rooturl":@"http://127.0.0.1:8375/",
@"destpath":@"C:\\Program Files\\Rewrix\\",
@"mainfolder":@"Rewrix工具",
@"updatewndname":@"更新Vevavozodi \"Rewrix\"工具",
@"process":@"Rewrix.exe",
@"exe":@"C:\\Program Files\\Rewrix\\Rewrix.exe",
@"cmd":@"restart"
})";
    std::replace(expected.begin(), expected.end(), L'@', L'\t');  // cJSON indents and separates with tabs
    EXPECT_EQ(expected, command.Str());
}

// Rewrix.exe in a folder of its own, with an outdated program file on the
// local update server, so that its worker asks for the hand-off.
class Handoff : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FALSE lets an existing copy be overwritten.
        ASSERT_TRUE(CopyFileW((TestProgramFolder() + L"Rewrix.exe").c_str(), (m_install / L"Rewrix.exe").c_str(), FALSE));
        ASSERT_TRUE(WriteFileBytes(m_site / (kUpdaterFolder + L"\\update.json"), ManifestJson({})));
        ASSERT_TRUE(WriteFileBytes(m_site / (kMainFolder + L"\\update.json"),
                                   ManifestJson({DescribeContent(L"Rewrix.exe", "a newer program", 1)})));
        m_server = std::make_unique<FolderServer>(m_site.Path(), 8375);
        ASSERT_TRUE(m_server->IsListening()) << "port 8375 is taken";
    }

    void InstallUpdater(const wchar_t* fixture)
    {
        ASSERT_TRUE(CopyFileW((TestProgramFolder() + L"update-fixtures\\" + fixture).c_str(),
                              (m_install / L"Update.exe").c_str(), FALSE));
    }

    // Starts the program and waits until its worker has fetched the program
    // manifest; answers the main window.
    HWND StartProgram()
    {
        // The working folder is the install folder, and standard output goes to out.txt, which Log
        // reads back.
        m_program = std::make_unique<RunningProgram>(m_install / L"Rewrix.exe", L"", m_install.Path(), m_output / L"out.txt");
        EXPECT_TRUE(m_program->Started());
        HWND window = m_program->WaitForMainWindow();
        EXPECT_NE(nullptr, window);
        // One request for the program manifest marks that the update check has run; the count
        // belongs to this server object.
        EXPECT_TRUE(WaitUntil([&] { return m_server->RequestCount(kMainFolder + L"/update.json") == 1; }));
        return window;
    }

    Lines Log() const { return LogMessages(ReadFileBytes(m_output / L"out.txt")); }

    TempFolder m_install;
    TempFolder m_site;
    TempFolder m_output;
    std::unique_ptr<FolderServer> m_server;
    std::unique_ptr<RunningProgram> m_program;
};

TEST_F(Handoff, WithoutATrustedUpdaterThatStartsTheWindowStaysOpen)
{
    // nullptr means no Update.exe at all, and "folder" puts a directory in its place. The rest are
    // fixtures that fail the signature or the image check.
    const wchar_t* updaters[] = {nullptr, L"folder", L"unsigned.exe", L"tampered.exe", L"other-signer.exe",
                                 L"signed-library.dll"};
    for (const wchar_t* updater : updaters) {
        SCOPED_TRACE(updater ? Utf8(updater) : "no updater");
        // Both removals clear whatever the previous case left behind, whether a file or a folder.
        DeleteFileW((m_install / L"Update.exe").c_str());
        RemoveDirectoryW((m_install / L"Update.exe").c_str());
        if (updater && std::wstring(updater) == L"folder")
            ASSERT_TRUE(CreateDirectoryW((m_install / L"Update.exe").c_str(), nullptr));
        else if (updater)
            InstallUpdater(updater);

        HWND window = StartProgram();
        Sleep(1500);  // time for a hand-off that would close the window
        Settle(window);
        EXPECT_TRUE(IsWindow(window));
        EXPECT_FALSE(m_program->HasExited());

        PostMessageW(window, WM_CLOSE, 0, 0);
        ASSERT_TRUE(m_program->WaitForExit(10000));
        // The log goes as far as the step that starts the updater and then ends with a different
        // last message than the trusted case logs.
        EXPECT_EQ((Lines{L"检查更新", L"检查更新 请求更新", L"更新应用 开始", L"更新应用 失败"}), Log());
        // Only the signed fixture writes this file, so its absence shows that no updater ran.
        EXPECT_FALSE(FileExists(m_install / L"updater-command.txt"));
        m_server.reset();  // a fresh count of requests for the next start
        m_server = std::make_unique<FolderServer>(m_site.Path(), 8375);
        ASSERT_TRUE(m_server->IsListening());
    }
}

std::wstring Text(const cJSON* object, const char* key)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    // A member that is missing or not a string yields "(missing)", which matches no expected
    // value.
    return cJSON_IsString(item) ? Utf8ToWide(item->valuestring).Str() : L"(missing)";
}

TEST_F(Handoff, ATrustedUpdaterIsStartedWithTheCommandAndTheProgramCloses)
{
    InstallUpdater(L"signed.exe");  // writes its command line to updater-command.txt
    HWND window = StartProgram();
    std::wstring title = WindowText(window);
    ASSERT_TRUE(m_program->WaitForExit(20000));
    EXPECT_EQ((Lines{L"检查更新", L"检查更新 请求更新", L"更新应用 开始", L"更新应用 结束"}), Log());

    // The updater may still be writing after the program exits, so the file is read again until
    // its text ends with '}', the end of the JSON.
    ASSERT_TRUE(WaitUntil([&] { return FileExists(m_install / L"updater-command.txt"); }));
    std::string commandLine;
    ASSERT_TRUE(WaitUntil([&] {
        commandLine = ReadFileBytes(m_install / L"updater-command.txt");
        return !commandLine.empty() && commandLine.back() == '}';
    }));
    size_t json = commandLine.find('{');
    ASSERT_NE(std::string::npos, json) << commandLine;
    // The command line begins with the quoted updater path and a space, and the JSON follows.
    EXPECT_EQ(Utf8(L"\"" + (m_install / L"Update.exe") + L"\" "), commandLine.substr(0, json));

    cJSON* command = cJSON_Parse(commandLine.c_str() + json);
    ASSERT_NE(nullptr, command) << commandLine;
    const char* keys[] = {"jsonfile", "rooturl", "destpath", "mainfolder", "updatewndname", "process", "exe", "cmd"};
    int index = 0;
    // Members are walked in cJSON's list order, so this checks their order as well as their names.
    for (const cJSON* member = command->child; member; member = member->next, ++index)
        EXPECT_STREQ(keys[index], member->string);
    EXPECT_EQ(8, index);
    // The manifest lies in the update folder below the install folder, and the expected path keeps
    // the '/' before update.json.
    const std::wstring manifest = m_install / (GetUpdateFolderName().Str() + L"\\" + kMainFolder + L"/update.json");
    EXPECT_EQ(manifest, Text(command, "jsonfile"));
    EXPECT_TRUE(FileExists(manifest));  // kept for the updater
    EXPECT_EQ(L"http://127.0.0.1:8375/", Text(command, "rooturl"));
    EXPECT_EQ(m_install.Path(), Text(command, "destpath"));
    EXPECT_EQ(kMainFolder, Text(command, "mainfolder"));
    // The updater window name is the program's window title with a fixed prefix.
    EXPECT_EQ(L"更新" + title, Text(command, "updatewndname"));
    EXPECT_EQ(L"Rewrix.exe", Text(command, "process"));
    EXPECT_EQ(m_install / L"Rewrix.exe", Text(command, "exe"));
    EXPECT_EQ(L"restart", Text(command, "cmd"));
    cJSON_Delete(command);
}

}  // namespace
