// The update worker installs into the program's own folder. These tests run
// from a copy of this program in a scratch folder, which is thus the install
// folder: main() makes the copy, runs it, and passes its output on.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "FolderServer.h"
#include "LogLines.h"
#include "ManifestFiles.h"
#include "TempFolder.h"
#include "UiDriver.h"
#include "common/Md5.h"
#include "update/UpdateManager.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::wstring>;

// kUpdaterFolder and kMainFolder name the two folders on the server, each with its own
// update.json. The tests show that files listed under kUpdaterFolder are fetched and installed by
// the worker itself. Files listed under kMainFolder are only requested as a manifest and then
// reported to the window.
const std::wstring kUpdaterFolder = L"Rewrix工具更新";
const std::wstring kMainFolder = L"Rewrix工具";

// g_fixtures is set from --fixtures= in main and ends with a separator, so Fixture appends bare
// names to it. g_output is set from --output=, and its being non-empty is what marks this process
// as the scratch copy.
std::wstring g_fixtures;  // update-fixtures beside the original program
std::wstring g_output;    // this copy's standard output, where the log goes

// In the scratch copy this is the copied executable, whose file name TearDown and InstalledFiles
// leave out of the install folder.
std::wstring ProgramPath()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::string Fixture(const wchar_t* name) { return ReadFileBytes(g_fixtures + name); }

// The bytes of a file that another process writes to.
std::string ReadSharedFile(const std::wstring& path)
{
    // The file is still open for writing as this process's own standard output. Without
    // FILE_SHARE_WRITE the open would fail with a sharing violation, and the empty string would
    // read as "no log lines yet".
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    std::string bytes;
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char chunk[65536];
    DWORD got = 0;
    // The loop reads 64 KiB at a time until ReadFile fails or reports zero bytes at end of file. A
    // file that cannot be opened gives an empty string.
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

class UpdateWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The worker's server root is fixed when the program is built, so the test server must
        // listen on exactly that port. A failed ASSERT in SetUp skips the test body.
        ASSERT_EQ(std::wstring(L"http://127.0.0.1:8375/"), std::wstring(REWRIX_UPDATE_ROOT_URL))
            << "these tests serve the update root the program is built for";
        m_server = std::make_unique<FolderServer>(m_site.Path(), 8375);
        ASSERT_TRUE(m_server->IsListening()) << "port 8375 is taken";
        // A message-only window (HWND_MESSAGE) gives the worker a target for WM_UPDATE_READY
        // without showing anything on screen.
        m_window = CreateWindowExW(0, L"STATIC", L"Rewrix 测试", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_window);
        // Every test starts from -1. One test sets 100 instead, to show that a worker that kept
        // going would post a second time.
        UpdateCheckInterval = -1;
        // The default main manifest lists nothing, so a pass that reaches the main folder finds
        // nothing to report unless a test publishes its own manifest.
        Publish(kMainFolder + L"\\update.json", ManifestJson({}));
    }

    void TearDown() override
    {
        // Once PumpUntil takes a posted UpdateReadyInfo off the queue, the fixture holds it, and
        // it is freed here.
        for (UpdateReadyInfo* info : m_posted)
            DeleteUpdateReadyInfo(info);
        DestroyWindow(m_window);
        // Everything in the install folder except the running copy is removed, so each test starts
        // with an empty install folder. Windows would refuse to delete the running executable
        // anyway.
        for (const auto& entry : fs::directory_iterator(m_install)) {
            if (entry.path().filename() != fs::path(ProgramPath()).filename())
                fs::remove_all(entry.path());
        }
    }

    // Paths are relative to the served folder and use backslashes. A failed ASSERT here fails the
    // test but returns only from this helper.
    void Publish(const std::wstring& path, const std::string& bytes) { ASSERT_TRUE(WriteFileBytes(m_site / path, bytes)); }

    // Each call rewrites the updater manifest to list exactly these files, all described with
    // m_time. Passing {} therefore publishes an empty updater manifest.
    void PublishUpdaterFiles(const std::vector<std::pair<std::wstring, std::string>>& files)
    {
        std::vector<ManifestEntry> entries;
        for (const auto& file : files) {
            Publish(kUpdaterFolder + L"\\" + file.first, file.second);
            entries.push_back(DescribeContent(file.first, file.second, m_time));
        }
        Publish(kUpdaterFolder + L"\\update.json", ManifestJson(entries));
    }

    // m_install ends with a separator, so names are appended to it directly.
    void Install(const std::wstring& name, const std::string& bytes) { ASSERT_TRUE(WriteFileBytes(m_install + name, bytes)); }

    // Starts the worker for one pass and handles this thread's messages until
    // the pass has ended; answers the pass's log lines.
    Lines RunPass()
    {
        // The output file and the server's request list build up across every test in this
        // process. Counting them first lets the pass compare only what it adds itself.
        size_t logged = LogMessages(ReadSharedFile(g_output)).size();
        size_t requested = m_server->RequestedPaths().size();
        UpdateManager::Instance()->Start(m_window);
        Lines pass;
        bool ended = PumpUntil(
            [&] {
                Lines all = LogMessages(ReadSharedFile(g_output));
                // std::min guards the case where a read catches the file shorter than it was at
                // the start.
                pass.assign(all.begin() + std::min(logged, all.size()), all.end());
                for (const auto& line : pass) {
                    // A pass ends on the completion line. A pass that reports to the window ends
                    // instead on the request-update line, but only once the window message has
                    // actually been taken off the queue.
                    if (line == L"检查完成" || (line == L"检查更新 请求更新" && !m_posted.empty()))
                        return true;
                }
                return false;
            },
            60000);
        EXPECT_TRUE(ended) << "the pass did not end";
        Lines requests = m_server->RequestedPaths();
        // This assumes the server only ever appends requests, so the entries from index
        // `requested` onward belong to this pass.
        m_requests.assign(requests.begin() + requested, requests.end());
        return pass;
    }

    bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs)
    {
        DWORD start = GetTickCount();
        for (;;) {
            MSG message;
            // WM_UPDATE_READY for the test window is kept rather than dispatched, because its
            // wParam is an UpdateReadyInfo the test must read and free. Any other message is
            // dispatched as usual.
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_UPDATE_READY && message.hwnd == m_window)
                    m_posted.push_back(reinterpret_cast<UpdateReadyInfo*>(message.wParam));
                else
                    DispatchMessageW(&message);
            }
            if (condition())
                return true;
            // Unsigned subtraction keeps the elapsed time correct even when GetTickCount wraps
            // around.
            if (GetTickCount() - start > timeoutMs)
                return false;
            // This waits at most 20 ms, or less if a message arrives, so the output file is still
            // polled when no messages come.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }

    // This returns the names below the install folder, with the running copy's own file name
    // removed.
    std::vector<std::wstring> InstalledFiles() const
    {
        auto files = FilesBelow(m_install);
        files.erase(std::remove(files.begin(), files.end(), fs::path(ProgramPath()).filename().wstring()),
                    files.end());
        return files;
    }

    bool WorkFolderExists() const { return fs::exists(m_workDir); }

    TempFolder m_site;
    std::unique_ptr<FolderServer> m_server;
    const std::wstring m_install = TestProgramFolder();
    // The worker's work folder lies inside the install folder. The tests expect it to be gone once
    // each pass ends.
    const std::wstring m_workDir = m_install + GetUpdateFolderName().Str();
    // One write time is shared by every entry these tests describe. Files the worker installs are
    // expected to carry exactly this LocalWriteTime.
    const long long m_time = WholeSecondLocalTime(86400);
    HWND m_window = nullptr;
    std::vector<UpdateReadyInfo*> m_posted;
    Lines m_requests;  // decoded paths requested during the last pass
};

// Both manifests match what is installed, so the pass only reads the two manifests: it downloads
// nothing, posts nothing and leaves the install folder unchanged.
TEST_F(UpdateWorker, APassWithNothingToUpdateLeavesNoTrace)
{
    const std::string updater = Fixture(L"signed.exe");
    Install(L"Update.exe", updater);
    Install(L"Rewrix.exe", "the program");
    PublishUpdaterFiles({{L"Update.exe", updater}});
    Publish(kMainFolder + L"\\update.json", ManifestJson({DescribeContent(L"Rewrix.exe", "the program", m_time)}));

    EXPECT_EQ((Lines{L"检查更新", L"检查完成"}), RunPass());
    EXPECT_EQ((Lines{kUpdaterFolder + L"/update.json", kMainFolder + L"/update.json"}), m_requests);
    EXPECT_TRUE(m_posted.empty());
    EXPECT_FALSE(WorkFolderExists());
    EXPECT_EQ((std::vector<std::wstring>{L"Rewrix.exe", L"Update.exe"}), InstalledFiles());
}

// current.txt already matches and is never downloaded. The other three are fetched in manifest
// order, creating sub-folders for names that use either kind of slash, and the requested paths
// come back with forward slashes.
TEST_F(UpdateWorker, OutdatedUpdaterFilesAreInstalledWithTheirFoldersAndTimes)
{
    const std::vector<std::pair<std::wstring, std::string>> files = {
        {L"Update.exe", Fixture(L"signed.exe")},
        {L"sub/深层/说明.txt", "说明文字"},
        {L"lib\\helper.dat", std::string(300000, '\x01')},
        {L"current.txt", "already there"},
    };
    Install(L"Update.exe", "an older updater");
    Install(L"current.txt", "already there");
    PublishUpdaterFiles(files);

    EXPECT_EQ((Lines{L"检查更新", L"下载：Update.exe", L"下载：sub/深层/说明.txt", L"下载：lib\\helper.dat", L"下载完成",
                     L"检查完成"}),
              RunPass());
    EXPECT_EQ((Lines{kUpdaterFolder + L"/update.json", kUpdaterFolder + L"/Update.exe",
                     kUpdaterFolder + L"/sub/深层/说明.txt", kUpdaterFolder + L"/lib/helper.dat",
                     kMainFolder + L"/update.json"}),
              m_requests);
    for (const auto& file : files) {
        std::wstring path = m_install + file.first;
        EXPECT_EQ(file.second, ReadFileBytes(path));
        if (file.first != L"current.txt") {
            EXPECT_EQ(m_time, LocalWriteTime(path));
        }
    }
    EXPECT_FALSE(WorkFolderExists());

    // Found current on the next pass, by digest or, digests aside, by time and size.
    EXPECT_EQ((Lines{L"检查更新", L"检查完成"}), RunPass());
    std::vector<ManifestEntry> wrongDigests;
    for (const auto& file : files)
        wrongDigests.push_back({file.first, Md5Text("something else"), m_time, static_cast<long long>(file.second.size())});
    // current.txt is the last entry in files, and it was written by Install, not by the worker, so
    // its write time is not m_time. Dropping its entry keeps this manifest from marking it
    // outdated.
    wrongDigests.pop_back();  // current.txt keeps its own time
    Publish(kUpdaterFolder + L"\\update.json", ManifestJson(wrongDigests));
    // Every listed digest is now wrong, yet nothing is fetched. This shows that a matching time
    // and size are enough for a file to count as current.
    EXPECT_EQ((Lines{L"检查更新", L"检查完成"}), RunPass());
    EXPECT_EQ((Lines{kUpdaterFolder + L"/update.json", kMainFolder + L"/update.json"}), m_requests);
}

TEST_F(UpdateWorker, OneBadFileStopsTheWholeUpdaterPhase)
{
    const std::string signedImage = Fixture(L"signed.exe");
    struct Case {
        const char* what;
        // The empty spoilers are the cases spoiled by other means: the digest and size are changed
        // in the manifest below, and the image is chosen by the case name.
        std::function<void()> spoil;  // spoils the third file, "3.exe"
    } cases[] = {
        {"wrong digest", [&] {}},
        {"wrong size", [&] {}},
        {"missing on the server", [&] { DeleteFileW((m_site / (kUpdaterFolder + L"\\3.exe")).c_str()); }},
        {"cut off halfway", [&] { m_server->BreakOffHalfway(kUpdaterFolder + L"/3.exe"); }},
        {"larger than listed", [&] { Publish(kUpdaterFolder + L"\\3.exe", signedImage + "trailing bytes"); }},
        {"unsigned image", [&] {}},
        {"changed after signing", [&] {}},
        {"signed by someone else", [&] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string what = c.what;
        // For the three signature cases, 3.exe is swapped for a different fixture image. Its
        // manifest entry then describes that image truthfully, so only the signature check can
        // reject it.
        std::string third = what == "unsigned image"           ? Fixture(L"unsigned.exe")
                            : what == "changed after signing"  ? Fixture(L"tampered.exe")
                            : what == "signed by someone else" ? Fixture(L"other-signer.exe")
                                                               : signedImage;
        std::vector<std::pair<std::wstring, std::string>> files = {
            {L"1.txt", "one"}, {L"2.dll", signedImage}, {L"3.exe", third}, {L"4.txt", "four"}, {L"5.txt", "five"}};
        PublishUpdaterFiles(files);
        std::vector<ManifestEntry> entries;
        for (const auto& file : files)
            entries.push_back(DescribeContent(file.first, file.second, m_time));
        if (what == "wrong digest")
            entries[2].md5 = Md5Text("other");
        if (what == "wrong size")
            entries[2].fileSize += 1;
        Publish(kUpdaterFolder + L"\\update.json", ManifestJson(entries));
        // The spoiler runs after publishing, because PublishUpdaterFiles rewrites 3.exe and would
        // undo the spoiling.
        c.spoil();

        // Downloading stops at the bad third file: 4.txt and 5.txt are never requested. 1.txt and
        // 2.dll, already fetched, are not installed, and the work folder is removed.
        EXPECT_EQ((Lines{L"检查更新", L"下载：1.txt", L"下载：2.dll", L"下载：3.exe", L"下载失败", L"检查完成"}), RunPass());
        EXPECT_EQ((Lines{kUpdaterFolder + L"/update.json", kUpdaterFolder + L"/1.txt", kUpdaterFolder + L"/2.dll",
                         kUpdaterFolder + L"/3.exe", kMainFolder + L"/update.json"}),
                  m_requests);
        EXPECT_EQ(std::vector<std::wstring>{}, InstalledFiles());
        EXPECT_FALSE(WorkFolderExists());
        // An empty path never matches, because the server answers an empty path with 404 before it
        // checks the break-off path. This lets the next case download 3.exe whole.
        m_server->BreakOffHalfway(L"");
    }
}

TEST_F(UpdateWorker, OutdatedProgramFilesAreReportedOnceToTheWindow)
{
    UpdateCheckInterval = 100;  // a worker that went on would post again
    PublishUpdaterFiles({});
    Install(L"words.txt", "current words");
    const std::string mainManifest = ManifestJson({DescribeContent(L"Rewrix.exe", "new program", m_time),
                                                   DescribeContent(L"Setting.ini", "new settings", m_time),
                                                   DescribeContent(L"words.txt", "current words", m_time)});
    Publish(kMainFolder + L"\\update.json", mainManifest);

    EXPECT_EQ((Lines{L"检查更新", L"检查更新 请求更新"}), RunPass());
    // A further 1.5 s of pumping gives a worker that ran on, at the 100 interval set above, the
    // chance to post a second message.
    PumpUntil([] { return false; }, 1500);
    ASSERT_EQ(1u, m_posted.size());
    const UpdateReadyInfo& info = *m_posted[0];
    EXPECT_EQ(std::wstring(L"http://127.0.0.1:8375/"), info.rootUrl);
    // The reported manifest path joins the work folder with a backslash and the server path with a
    // forward slash. It points at the manifest copy saved in the work folder, whose bytes must
    // equal the served manifest.
    EXPECT_EQ(m_workDir + L"\\" + kMainFolder + L"/update.json", std::wstring(info.manifestPath));
    EXPECT_EQ(mainManifest, ReadFileBytes(info.manifestPath));
    EXPECT_EQ(kMainFolder, info.mainFolder);
    EXPECT_EQ(m_install, info.installDir);
    ASSERT_EQ(1u, info.files.size());
    EXPECT_EQ(std::wstring(L"Rewrix.exe"), info.files[0]->fileName);
    const std::string digest = Md5Text("new program");
    // The digest is stored as wide text, so the expected value widens each character of the MD5
    // text.
    EXPECT_EQ(std::wstring(digest.begin(), digest.end()), info.files[0]->md5);
    EXPECT_EQ(m_time, info.files[0]->modifyTime);
    // The file size is 11, the length of "new program" (3 + 1 + 7 bytes).
    EXPECT_EQ(11, info.files[0]->fileSize);
    // Program files are left to the updater program.
    EXPECT_EQ((Lines{kUpdaterFolder + L"/update.json", kMainFolder + L"/update.json"}), m_requests);
}

TEST_F(UpdateWorker, AnUnusableUpdaterManifestEndsThePass)
{
    // Four manifests the worker cannot use: text that is not JSON, 10000 nested arrays, an object
    // whose data member is a number, and 10 MiB of open braces.
    const std::string manifests[] = {
        "not json",
        std::string(10000, '[') + std::string(10000, ']'),
        "{\"data\": 5}",
        std::string(10 * 1024 * 1024, '{'),
    };
    for (const std::string& manifest : manifests) {
        Publish(kUpdaterFolder + L"\\update.json", manifest);
        // Only the first 20 characters are printed, which keeps the failure message short for the
        // large manifests.
        EXPECT_EQ((Lines{L"检查更新", L"检查完成"}), RunPass()) << manifest.substr(0, 20);
        // After an unusable updater manifest the pass ends without requesting the main manifest.
        EXPECT_EQ(Lines{kUpdaterFolder + L"/update.json"}, m_requests);
        EXPECT_TRUE(m_posted.empty());
    }
    // A missing updater manifest, which the server answers with 404, ends the pass in the same
    // way.
    DeleteFileW((m_site / (kUpdaterFolder + L"\\update.json")).c_str());
    EXPECT_EQ((Lines{L"检查更新", L"检查完成"}), RunPass());
    EXPECT_EQ(Lines{kUpdaterFolder + L"/update.json"}, m_requests);
    EXPECT_EQ(std::vector<std::wstring>{}, InstalledFiles());
}

TEST_F(UpdateWorker, AMissingProgramManifestReportsNothing)
{
    PublishUpdaterFiles({});
    DeleteFileW((m_site / (kMainFolder + L"\\update.json")).c_str());
    EXPECT_EQ((Lines{L"检查更新", L"检查完成"}), RunPass());
    EXPECT_EQ((Lines{kUpdaterFolder + L"/update.json", kMainFolder + L"/update.json"}), m_requests);
    EXPECT_TRUE(m_posted.empty());
}

TEST_F(UpdateWorker, NamesOutsideTheInstallFolderAreNeverFetchedOrWritten)
{
    // Two parent_path calls are needed because m_install ends with a separator: the first call
    // only drops the empty final name.
    const std::wstring parent = fs::path(m_install).parent_path().parent_path().wstring() + L"\\";
    std::vector<ManifestEntry> entries;
    // The names cover relative climbing with both slashes, rooted paths, a drive-absolute path, a
    // drive-relative path and an alternate data stream. A 400-character name is added after them.
    for (const wchar_t* name : {L"../outside.txt", L"..\\outside.txt", L"sub/../../outside.txt", L"/outside.txt",
                                L"\\outside.txt", L"C:\\outside.txt", L"C:outside.txt", L"x.txt:stream"})
        entries.push_back(DescribeContent(name, "outside", m_time));
    entries.push_back(DescribeContent(std::wstring(400, L'长') + L".txt", "long", m_time));
    Publish(kUpdaterFolder + L"\\update.json", ManifestJson(entries));

    Lines pass = RunPass();
    // Only the first and last lines are checked, because the test fixes no lines in between.
    EXPECT_EQ(L"检查更新", pass.front());
    EXPECT_EQ(L"检查完成", pass.back());
    for (const auto& request : m_requests)
        EXPECT_EQ(std::wstring::npos, request.find(L"outside")) << Utf8(request);
    EXPECT_FALSE(FileExists(parent + L"outside.txt"));
    EXPECT_FALSE(FileExists(L"C:\\outside.txt"));
    EXPECT_FALSE(WorkFolderExists());
    for (const auto& file : InstalledFiles())
        EXPECT_EQ(std::wstring::npos, file.find(L"outside")) << Utf8(file);
}

// Runs this program again from a copy in a scratch folder and answers its
// exit code, after passing its output on.
int RunFromScratchCopy(int argc, char** argv)
{
    TempFolder scratch;
    TempFolder outputFolder;
    // The copy keeps the program's file name, which TearDown and InstalledFiles rely on to spare
    // it.
    std::wstring copy = scratch / fs::path(ProgramPath()).filename().wstring();
    if (!CopyFileW(ProgramPath().c_str(), copy.c_str(), FALSE))
        return 2;

    // The doubled backslash before the closing quote is needed. Command-line parsing turns 2n
    // backslashes before a quote into n backslashes and keeps the quote as a delimiter, so the
    // child receives a fixtures folder ending in one backslash. A single backslash would escape
    // the quote.
    std::wstring parameters = L"--fixtures=\"" + TestProgramFolder() + L"update-fixtures\\\\\" --output=\"" +
                              (outputFolder / L"output.txt") + L"\"";
    // Any arguments left over, such as Google Test filters, are passed on to the copy.
    for (int i = 1; i < argc; ++i)
        parameters += L" " + std::wstring(argv[i], argv[i] + strlen(argv[i]));

    // The copy runs with the scratch folder as its working folder, and its output goes to
    // output.txt, which becomes its g_output.
    RunningProgram copyRun(copy, parameters, scratch.Path(), outputFolder / L"output.txt");
    if (!copyRun.Started() || !copyRun.WaitForExit(INFINITE))
        return 2;
    // The copy's output is relayed only after it exits. Its exit code becomes this process's, so
    // the test result passes upward.
    std::string text = ReadSharedFile(outputFolder / L"output.txt");
    fwrite(text.data(), 1, text.size(), stdout);
    return static_cast<int>(copyRun.ExitCode());
}

std::wstring TakeOption(int& argc, char** argv, const std::string& name)
{
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // rfind(name, 0) == 0 tests whether the argument starts with name.
        if (argument.rfind(name, 0) == 0) {
            std::string value = argument.substr(name.size());
            // The option is removed from argv, and argc lowered, so InitGoogleTest and
            // RunFromScratchCopy never see it.
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            int length = MultiByteToWideChar(CP_ACP, 0, value.c_str(), -1, nullptr, 0);
            // The length from the first call includes the terminator, hence length - 1. A failed
            // conversion gives an empty string, and an absent option also gives an empty string.
            std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
            MultiByteToWideChar(CP_ACP, 0, value.c_str(), -1, &wide[0], length);
            return wide;
        }
    }
    return L"";
}

}  // namespace

int main(int argc, char** argv)
{
    g_fixtures = TakeOption(argc, argv, "--fixtures=");
    g_output = TakeOption(argc, argv, "--output=");
    // Without --output this is the first run, which only starts the scratch copy and relays its
    // results.
    if (g_output.empty())
        return RunFromScratchCopy(argc, argv);
    // The log reaches the output file line by line, as the tests read it.
    setvbuf(stdout, nullptr, _IONBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
