// Update.exe run as Rewrix starts it: a command on its command line, the
// program's files on a local server, and a stand-in program to update.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FolderServer.h"
#include "TempFolder.h"
#include "UiDriver.h"
#include "common/Md5.h"
#include "common/Paths.h"
#include "common/Processes.h"
#include "tools/publish/ManifestWriter.h"
#include "update/HandoffCommand.h"

namespace {

// Non-ASCII names here make the server path, the requested URLs, the manifest entries and the
// handoff command all carry non-ASCII text.
const std::wstring kMainFolder = L"Rewrix工具";
// The updater receives this title in the handoff command, and the tests find its window and its
// failure message box by this exact text.
const std::wstring kTitle = L"更新测试程序";
// The installed program has no data folder, so installing this file means the updater must create
// the sub-folder first.
const std::wstring kDataFile = L"data\\说明.txt";

std::wstring Bin(const std::wstring& name) { return TestProgramFolder() + name; }

std::wstring Digest(const std::wstring& path) { return GetFileMd5(path.c_str()).Str(); }

bool CopyInto(const std::wstring& source, const std::wstring& target)
{
    return WriteFileBytes(target, ReadFileBytes(source));
}

// An installed program (version 1 of the stand-in, its settings, a data
// file that is current) and a server whose main folder holds version 2, a
// new data file in a sub-folder, other settings and the same current file.
class UpdaterScene {
public:
    // Only the names in listed go into the manifest, in that order. The same manifest text is
    // written twice: once on the site, and once into the work folder that the handoff command
    // points at.
    explicit UpdaterScene(const std::vector<std::wstring>& listed)
    {
        CopyInto(Bin(L"Update.exe"), m_install / L"Update.exe");
        CopyInto(Bin(L"program_stub_1.exe"), m_install / L"Program.exe");
        // Setting.ini differs from the server's copy and same.txt matches it. The first test
        // expects neither to be downloaded and Setting.ini to keep "mine".
        WriteFileBytes(m_install / L"Setting.ini", "mine");
        WriteFileBytes(m_install / L"same.txt", "same");
        CopyInto(Bin(L"program_stub_2.exe"), Site(L"Program.exe"));
        WriteFileBytes(Site(kDataFile), "说明 v2");
        WriteFileBytes(Site(L"Setting.ini"), "theirs");
        WriteFileBytes(Site(L"same.txt"), "same");
        std::vector<PublishedFile> files;
        for (const std::wstring& name : listed) {
            PublishedFile file;
            // Names are taken relative to the main folder on the site, so kDataFile is entered as
            // data/说明.txt.
            EXPECT_TRUE(DescribeFile(Site(L""), name.c_str(), &file));
            files.push_back(file);
        }
        m_published = files;
        std::string manifest = BuildManifestText(files);
        WriteFileBytes(Site(L"update.json"), manifest);
        // The updater reads this local copy, not the server's. The unsigned-code case below
        // rewrites only this file.
        WriteFileBytes(ManifestCopy(), manifest);
    }

    std::wstring Site(const std::wstring& name) const { return m_site / (kMainFolder + L"\\" + name); }
    std::wstring Installed(const std::wstring& name) const { return m_install / name; }
    // The tests expect this folder to be gone once the updater has exited, whether it succeeded or
    // failed.
    std::wstring WorkFolder() const { return m_install / GetUpdateFolderName().Str(); }
    std::wstring ManifestCopy() const { return WorkFolder() + L"\\" + kMainFolder + L"\\update.json"; }
    const std::vector<PublishedFile>& Published() const { return m_published; }
    FolderServer& Server() { return m_server; }

    // The command Rewrix installed in that folder hands over.
    std::wstring Command(const std::wstring& installDir = L"") const
    {
        // The folder is joined to Program.exe with no separator added, so it must already end in
        // one.
        std::wstring folder = installDir.empty() ? m_install.Path() : installDir;
        UpdateReadyInfo info = {};
        wcscpy(info.rootUrl, m_server.RootUrl().c_str());
        // The manifest path names the local copy written by the constructor.
        wcscpy(info.manifestPath, (WorkFolder() + L"\\" + kMainFolder + L"/update.json").c_str());
        wcscpy(info.mainFolder, kMainFolder.c_str());
        wcscpy(info.installDir, folder.c_str());
        return BuildHandoffCommand(info, kTitle.c_str(), (folder + L"Program.exe").c_str()).Str();
    }

    std::unique_ptr<RunningProgram> StartUpdater(const std::wstring& parameters) const
    {
        return std::make_unique<RunningProgram>(Installed(L"Update.exe"), parameters);
    }

    std::unique_ptr<RunningProgram> StartProgram() const
    {
        return std::make_unique<RunningProgram>(Installed(L"Program.exe"));
    }

    // Waits for the stand-in's starts, one version digit a line.
    bool WaitForStarts(const std::string& expected) const
    {
        // The program appends its version digit to started.txt each time it starts, so "1\n2\n"
        // means version 1 ran and then version 2 started. The wait gives up after 20 s.
        return WaitUntil([&] { return ReadFileBytes(Installed(L"started.txt")) == expected; }, 20000);
    }

private:
    TempFolder m_install;
    TempFolder m_site;
    // Members are built in declaration order, so m_site exists before the server is given its
    // path.
    FolderServer m_server{m_site.Path()};
    std::vector<PublishedFile> m_published;
};

// The updater's message box: its text, after which OK is clicked.
std::wstring AnswerMessageBox(const RunningProgram& updater, const std::wstring& title)
{
    // A placeholder text comes back when no box appears within 30 s, so the EXPECT_EQ in the
    // caller fails with readable output instead of a null handle.
    HWND box = updater.WaitForDialog([&](const std::wstring& text) { return text == title; }, 30000);
    if (!box)
        return L"(no message box)";
    std::wstring message;
    // The last dialog item whose text contains the given substring is taken as the message.
    for (const auto& item : DialogItems(box))
        if (item.second.find(L"更新") != std::wstring::npos)
            message = item.second;
    ClickItem(box, IDOK);
    return message;
}

HWND WaitForTitledWindow(const RunningProgram& program, const std::wstring& title)
{
    HWND found = nullptr;
    // The last matching window found wins. The wait uses WaitUntil's default timeout.
    WaitUntil([&] {
        for (HWND window : program.Windows())
            if (WindowText(window) == title)
                found = window;
        return found != nullptr;
    });
    return found;
}

}  // namespace

TEST(UpdaterProgram, InstallsTheOutdatedFilesAndStartsTheProgramAgain)
{
    UpdaterScene scene({kDataFile, L"Program.exe", L"Setting.ini", L"same.txt"});
    auto updater = scene.StartUpdater(scene.Command());
    ASSERT_TRUE(updater->WaitForExit(60000));

    EXPECT_TRUE(scene.WaitForStarts("2\n"));
    EXPECT_EQ(Digest(Bin(L"program_stub_2.exe")), Digest(scene.Installed(L"Program.exe")));
    EXPECT_EQ("说明 v2", ReadFileBytes(scene.Installed(kDataFile)));
    EXPECT_EQ("mine", ReadFileBytes(scene.Installed(L"Setting.ini")));
    // Only two files are fetched, in manifest order: same.txt already matches, and Setting.ini is
    // left alone even though it differs.
    EXPECT_EQ((std::vector<std::wstring>{L"Rewrix工具/data/说明.txt", L"Rewrix工具/Program.exe"}),
              scene.Server().RequestedPaths());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(scene.WorkFolder().c_str()));
    for (const PublishedFile& file : scene.Published()) {
        FILETIME time = {};
        ASSERT_TRUE(GetFileLocalWriteTime(scene.Installed(file.fileName.Str()).c_str(), &time));
        // The two FILETIME words are joined into one 64-bit count so it can be compared with the
        // manifest's modifytime.
        long long installed = (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
        // The two files that are not replaced keep their own times, so only the installed files
        // are checked.
        if (file.fileName != L"Setting.ini" && file.fileName != L"same.txt") {
            // The manifest time passes through a double here. A FILETIME count near 1.3e17 is
            // above 2^53, so its low bits are rounded away, and the installed time must equal that
            // rounded value.
            EXPECT_EQ(static_cast<long long>(static_cast<double>(file.modifyTime)), installed);
        }
    }
}

TEST(UpdaterProgram, AFileThatFailsItsChecksLeavesTheOldProgramComplete)
{
    struct Case {
        const char* why;
        std::vector<std::wstring> listed;  // the second is the one that fails
        std::function<void(UpdaterScene&)> spoil;
    };
    // inUse is shared with the last case's lambda and is closed only after the updater has exited,
    // so the old Program.exe stays locked for the whole attempt.
    HANDLE inUse = INVALID_HANDLE_VALUE;
    const std::vector<Case> cases = {
        {"other bytes", {L"Program.exe", kDataFile}, [](UpdaterScene& s) { WriteFileBytes(s.Site(kDataFile), "说明 v3"); }},
        {"fewer bytes", {L"Program.exe", kDataFile}, [](UpdaterScene& s) { WriteFileBytes(s.Site(kDataFile), "说明"); }},
        {"missing on the server", {L"Program.exe", kDataFile},
         [](UpdaterScene& s) { DeleteFileW(s.Site(kDataFile).c_str()); }},
        {"the server breaks off", {L"Program.exe", kDataFile},
         [](UpdaterScene& s) { s.Server().BreakOffHalfway(L"Rewrix工具/data/说明.txt"); }},
        {"unsigned program code", {kDataFile, L"Program.exe"},
         [](UpdaterScene& s) {
             // The local manifest is rebuilt to describe the replacement file, so its size and
             // digest agree and the rejection has to come from the program code itself.
             CopyInto(Bin(L"program_stub_unsigned.exe"), s.Site(L"Program.exe"));
             std::vector<PublishedFile> files(2);
             DescribeFile(s.Site(L""), kDataFile.c_str(), &files[0]);
             DescribeFile(s.Site(L""), L"Program.exe", &files[1]);
             WriteFileBytes(s.ManifestCopy(), BuildManifestText(files));
         }},
        {"the old program in use", {kDataFile, L"Program.exe"},
         [&inUse](UpdaterScene& s) {
             // Sharing is limited to FILE_SHARE_READ, so no other process can open the file for
             // writing or delete it while this handle is held.
             inUse = CreateFileW(s.Installed(L"Program.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
         }},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh install folder, site and server.
        UpdaterScene scene(c.listed);
        c.spoil(scene);
        auto updater = scene.StartUpdater(scene.Command());
        EXPECT_EQ(L"更新失败，将继续使用当前版本。", AnswerMessageBox(*updater, kTitle)) << c.why;
        EXPECT_TRUE(updater->WaitForExit(30000)) << c.why;
        if (inUse != INVALID_HANDLE_VALUE)
            CloseHandle(inUse);
        inUse = INVALID_HANDLE_VALUE;

        EXPECT_TRUE(scene.WaitForStarts("1\n")) << c.why;
        EXPECT_EQ(Digest(Bin(L"program_stub_1.exe")), Digest(scene.Installed(L"Program.exe"))) << c.why;
        // In the first five cases the data file is listed first and in the last two it is second.
        // It must be absent either way, so a file that passed its own checks is not left behind
        // when a later one fails.
        EXPECT_FALSE(FileExists(scene.Installed(kDataFile))) << c.why;
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(scene.WorkFolder().c_str())) << c.why;
    }
}

// The old program still runs when the updater starts, until stay.flag goes.
class UpdaterWhileTheProgramRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program keeps running as long as stay.flag exists.
        WriteFileBytes(m_scene.Installed(L"stay.flag"), "");
        m_program = m_scene.StartProgram();
        ASSERT_TRUE(m_scene.WaitForStarts("1\n"));
        m_updater = m_scene.StartUpdater(m_scene.Command());
        // The updater's window appears while it is still waiting for the running program to end.
        ASSERT_NE(nullptr, WaitForTitledWindow(*m_updater, kTitle));
    }

    UpdaterScene m_scene{{L"Program.exe"}};
    std::unique_ptr<RunningProgram> m_program;
    std::unique_ptr<RunningProgram> m_updater;
};

TEST_F(UpdaterWhileTheProgramRuns, WaitsForTheProgramToEndBeforeInstalling)
{
    // After 2 s with the program still running, the updater must still be waiting and must not
    // have replaced anything.
    Sleep(2000);
    EXPECT_FALSE(m_updater->HasExited());
    EXPECT_EQ(Digest(Bin(L"program_stub_1.exe")), Digest(m_scene.Installed(L"Program.exe")));

    DeleteFileW(m_scene.Installed(L"stay.flag").c_str());
    EXPECT_TRUE(m_program->WaitForExit(10000));
    EXPECT_TRUE(m_updater->WaitForExit(60000));
    EXPECT_TRUE(m_scene.WaitForStarts("1\n2\n"));
    EXPECT_EQ(Digest(Bin(L"program_stub_2.exe")), Digest(m_scene.Installed(L"Program.exe")));
}

TEST_F(UpdaterWhileTheProgramRuns, RewrixFindsItsUpdaterByTheWindowTitle)
{
    // A title that does not match the updater's window must not kill it.
    EXPECT_FALSE(KillProcessesByName(L"更新别的程序", L"Update.exe"));
    Sleep(500);
    EXPECT_FALSE(m_updater->HasExited());
    // Part of the updater's window title together with a lower-case file name is expected to find
    // and kill it.
    EXPECT_TRUE(KillProcessesByName(L"测试程序", L"update.exe"));
    EXPECT_TRUE(m_updater->WaitForExit(10000));
    EXPECT_EQ(Digest(Bin(L"program_stub_1.exe")), Digest(m_scene.Installed(L"Program.exe")));
}

TEST(UpdaterProgram, RefusesACommandItMustNotCarryOut)
{
    UpdaterScene scene({L"Program.exe"});
    TempFolder elsewhere;
    CopyInto(Bin(L"program_stub_1.exe"), elsewhere / L"Program.exe");
    // The first command names a folder other than the one Update.exe runs from; the second is an
    // empty command line.
    for (const std::wstring& parameters : {scene.Command(elsewhere.Path()), std::wstring()}) {
        auto updater = scene.StartUpdater(parameters);
        EXPECT_EQ(L"更新命令无效，未做任何更改。", AnswerMessageBox(*updater, L"更新"));
        EXPECT_TRUE(updater->WaitForExit(10000));
    }
    // Neither refused command may contact the server or start either copy of the program.
    EXPECT_TRUE(scene.Server().RequestedPaths().empty());
    EXPECT_FALSE(FileExists(elsewhere / L"started.txt"));
    EXPECT_FALSE(FileExists(scene.Installed(L"started.txt")));
}
