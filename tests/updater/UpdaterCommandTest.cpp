/*
 * These tests check how the updater reads the command it is started with. GetCommandParameters
 * splits off the program name from a raw command line. ParseUpdaterCommand reads the JSON members
 * into an UpdaterCommand, normalizing folders, URLs and slashes, or refuses the command with a
 * non-empty problem text. One test builds the command with BuildHandoffCommand to check that both
 * sides agree. kValidCommand is the base for every case: With changes one member, and PrintCommand
 * turns the members into JSON text. IsPathInsideFolder is tested separately on raw paths.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "CommandText.h"
#include "common/Encoding.h"
#include "update/HandoffCommand.h"
#include "updater/UpdaterCommand.h"

namespace {

using Members = CommandMembers;

// A valid command, from which the refused ones differ in one member.
const Members kValidCommand = {
    {"jsonfile", L"C:\\Program Files\\Rewrix\\0123abcd\\Rewrix工具/update.json"},
    {"rooturl", L"http://127.0.0.1:8375/"},
    {"destpath", L"C:\\Program Files\\Rewrix\\"},
    {"mainfolder", L"Rewrix工具"},
    {"updatewndname", L"更新Vevavozodi \"Rewrix\"工具"},
    {"process", L"Rewrix.exe"},
    {"exe", L"C:\\Program Files\\Rewrix\\Rewrix.exe"},
    {"cmd", L"restart"},
};

// The member's value is replaced and the order of members is kept. A key that is not present
// leaves the command unchanged.
Members With(const std::string& key, const std::wstring& value)
{
    Members members = kValidCommand;
    for (auto& member : members)
        if (member.first == key)
            member.second = value;
    return members;
}

}  // namespace

TEST(UpdaterCommandLine, ParametersAreWhatFollowsTheProgramName)
{
    // The cases cover a quoted program path with spaces, an unquoted name, leading spaces with a
    // tab, and no parameters at all. Whatever follows the name's separator is kept verbatim,
    // including newlines and escaped quotes.
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"\"C:\\Program Files\\Rewrix\\Update.exe\" {\n\t\"a\":\t\"b \\\"c\\\"\"\n}", L"{\n\t\"a\":\t\"b \\\"c\\\"\"\n}"},
        {L"Update.exe {}", L"{}"},
        {L"  \"C:\\a\\Update.exe\"\t  {x}", L"{x}"},
        {L"\"C:\\a\\Update.exe\"", L""},
        {L"Update.exe", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, GetCommandParameters(c.first.c_str()).Str()) << std::string(WideToUtf8(c.first.c_str()));
}

TEST(UpdaterCommand, ReadsTheCommandRewrixHandsOver)
{
    UpdateReadyInfo info = {};
    wcscpy(info.rootUrl, L"http://127.0.0.1:8375/");
    wcscpy(info.manifestPath, L"C:\\Program Files\\Rewrix\\0123abcd\\Rewrix工具/update.json");
    wcscpy(info.mainFolder, L"Rewrix工具");
    wcscpy(info.installDir, L"C:\\Program Files\\Rewrix\\");
    // The window title contains quotes, so this round trip also checks the JSON escaping between
    // the handoff builder and the parser.
    CString handoff = BuildHandoffCommand(info, L"更新Vevavozodi \"Rewrix\"工具", L"C:\\Program Files\\Rewrix\\Rewrix.exe");
    // As ShellExecuteW's parameters arrive on the updater's command line.
    CString commandLine = L"\"C:\\Program Files\\Rewrix\\Update.exe\" " + handoff;
    UpdaterCommand command;
    CString problem;
    ASSERT_TRUE(ParseUpdaterCommand(GetCommandParameters(commandLine), &command, &problem))
        << WideToUtf8(problem).c_str();
    // The forward slash before update.json comes back as a backslash.
    EXPECT_EQ(L"C:\\Program Files\\Rewrix\\0123abcd\\Rewrix工具\\update.json", command.manifestPath.Str());
    EXPECT_EQ(L"http://127.0.0.1:8375/", command.rootUrl.Str());
    EXPECT_EQ(L"C:\\Program Files\\Rewrix\\", command.installDir.Str());
    EXPECT_EQ(L"Rewrix工具", command.mainFolder.Str());
    EXPECT_EQ(L"更新Vevavozodi \"Rewrix\"工具", command.windowTitle.Str());
    EXPECT_EQ(L"Rewrix.exe", command.processName.Str());
    EXPECT_EQ(L"C:\\Program Files\\Rewrix\\Rewrix.exe", command.programPath.Str());
}

TEST(UpdaterCommand, TakesMemberNamesInAnyCaseAndCompletesFoldersAndUrls)
{
    Members members = With("destpath", L"c:/program files/rewrix");
    // members[2] to members[6] come from the With result above, so destpath is the lowercase
    // forward-slash value. The key names are written in other cases on purpose.
    members = {{"JSONFILE", L"C:\\Program Files\\Rewrix\\w\\update.json"}, {"RootUrl", L"HTTP://update.example:8375"},
               members[2], members[3], members[4], members[5], members[6], {"Cmd", L"restart"}};
    UpdaterCommand command;
    ASSERT_TRUE(ParseUpdaterCommand(PrintCommand(members), &command, nullptr));
    // The destination folder gets backslashes and a trailing separator, and keeps its lowercase
    // text. The root URL gains a trailing slash and keeps its uppercase scheme.
    EXPECT_EQ(L"c:\\program files\\rewrix\\", command.installDir.Str());
    EXPECT_EQ(L"HTTP://update.example:8375/", command.rootUrl.Str());
    EXPECT_EQ(L"C:\\Program Files\\Rewrix\\w\\update.json", command.manifestPath.Str());
}

TEST(UpdaterCommand, RefusesCommandsThatReachOutsideTheProgramFolder)
{
    struct Case {
        const char* why;
        std::wstring text;
    };
    // This copy drops the last member, cmd.
    Members withoutCmd(kValidCommand.begin(), kValidCommand.end() - 1);
    const std::vector<Case> cases = {
        {"not JSON", L"restart"},
        {"an array", L"[\"restart\"]"},
        {"a member missing", PrintCommand(withoutCmd)},
        {"a member not a string", L"{\"jsonfile\": 1}"},
        {"another cmd", PrintCommand(With("cmd", L"uninstall"))},
        {"relative destpath", PrintCommand(With("destpath", L"Rewrix\\"))},
        {"destpath climbing", PrintCommand(With("destpath", L"C:\\Program Files\\..\\Windows\\"))},
        {"destpath on a share", PrintCommand(With("destpath", L"\\\\server\\share\\"))},
        {"destpath with a stream", PrintCommand(With("destpath", L"C:\\Rewrix:stream\\"))},
        {"exe elsewhere", PrintCommand(With("exe", L"C:\\Windows\\notepad.exe"))},
        {"exe climbing out", PrintCommand(With("exe", L"C:\\Program Files\\Rewrix\\..\\evil.exe"))},
        {"exe not a program", PrintCommand(With("exe", L"C:\\Program Files\\Rewrix\\run.bat"))},
        {"exe the folder itself", PrintCommand(With("exe", L"C:\\Program Files\\Rewrix\\"))},
        {"exe in a look-alike folder", PrintCommand(With("exe", L"C:\\Program Files\\Rewrix2\\Rewrix.exe"))},
        {"jsonfile elsewhere", PrintCommand(With("jsonfile", L"D:\\update.json"))},
        {"process with a folder", PrintCommand(With("process", L"C:\\Program Files\\Rewrix\\Rewrix.exe"))},
        {"process empty", PrintCommand(With("process", L""))},
        {"mainfolder climbing", PrintCommand(With("mainfolder", L".."))},
        {"mainfolder with a slash", PrintCommand(With("mainfolder", L"a/b"))},
        {"mainfolder with a query", PrintCommand(With("mainfolder", L"a?b"))},
        {"rooturl of files", PrintCommand(With("rooturl", L"file:///C:/updates/"))},
        {"rooturl of ftp", PrintCommand(With("rooturl", L"ftp://127.0.0.1/"))},
    };
    for (const Case& c : cases) {
        UpdaterCommand command;
        CString problem;
        EXPECT_FALSE(ParseUpdaterCommand(c.text, &command, &problem)) << c.why;
        // Every refusal must come with an explanation, not just a false result.
        EXPECT_FALSE(problem.IsEmpty()) << c.why;
    }
}

TEST(UpdaterPaths, APathInsideAFolderStaysBelowIt)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        bool inside;
    };
    // Only whole ".." components climb out of the folder, so "a..b" stays inside. Windows strips
    // trailing dots and spaces from path components, so "..." and ".. " are refused as well.
    // Comparison ignores case and slash kind, while a mere name prefix ("application" against
    // "app"), the folder itself, an empty component, a stream and another drive all count as
    // outside.
    const Case cases[] = {
        {L"C:\\app\\Rewrix.exe", L"C:\\app\\", true},
        {L"c:/APP/sub/a.txt", L"C:\\app\\", true},
        {L"C:\\app\\a..b\\c", L"C:\\app\\", true},
        {L"C:\\app\\", L"C:\\app\\", false},
        {L"C:\\application\\x", L"C:\\app", false},
        {L"C:\\app\\..\\x", L"C:\\app\\", false},
        {L"C:\\app\\sub\\..", L"C:\\app\\", false},
        {L"C:\\app\\...\\x", L"C:\\app\\", false},
        {L"C:\\app\\.. \\x", L"C:\\app\\", false},
        {L"C:\\app\\.\\x", L"C:\\app\\", true},
        {L"C:\\app\\\\x", L"C:\\app\\", false},
        {L"C:\\app\\x:stream", L"C:\\app\\", false},
        {L"D:\\app\\x", L"C:\\app\\", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, IsPathInsideFolder(c.path, c.folder)) << WideToUtf8(c.path).c_str();
}
