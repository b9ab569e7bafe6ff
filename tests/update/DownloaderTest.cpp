/*
 * Tests the URL helpers and DownloadFile against a loopback HTTP server. The UrlText tests pin
 * down pure text changes: the trailing slash, the query that defeats caches, and percent-encoding.
 * The Download fixture starts a LoopbackHttpServer with a handler chosen per test. The tests then
 * read back what the server recorded and what landed in a temporary folder: request lines, bodies,
 * parent folders that had to be created, and the rule that a failed transfer leaves no file
 * behind.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <ctime>
#include <regex>
#include <string>

#include "LoopbackHttpServer.h"
#include "ManifestFiles.h"
#include "TempFolder.h"
#include "common/Encoding.h"
#include "update/Downloader.h"

namespace {

// Both conversions copy code units one by one, so they fit only ASCII text.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }
std::string Narrow(const std::wstring& ascii) { return std::string(ascii.begin(), ascii.end()); }

TEST(UrlText, EnsureUrlSlashEndsTheUrlWithOneSlash)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"", L"/"},
        {L"http://127.0.0.1:8375", L"http://127.0.0.1:8375/"},
        {L"http://127.0.0.1:8375/", L"http://127.0.0.1:8375/"},
        {L"http://host/root\\", L"http://host/root\\/"},
        {L"http://host/a//", L"http://host/a//"},
    };
    // One slash is added unless the last character already is '/'; a trailing backslash does not
    // count, and a doubled slash stays as it is.
    for (const auto& c : cases) {
        CString url = c.first;
        EXPECT_EQ(std::wstring(c.second), EnsureUrlSlash(url).Str()) << Narrow(c.first);
        // The argument stays unchanged, so EnsureUrlSlash returns a new string rather than editing
        // its input.
        EXPECT_EQ(std::wstring(c.first), url.Str());
    }
}

TEST(UrlText, TheCacheDefeatingQueryFollowsTheRightSeparator)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"http://h/Rewrix工具/update.json", L"http://h/Rewrix工具/update.json?abcdefg=1765900000&hijklmn=32767"},
        {L"http://h/list?v=1", L"http://h/list?v=1&abcdefg=1765900000&hijklmn=32767"},
        {L"http://h/page#part?x", L"http://h/page#part?x&abcdefg=1765900000&hijklmn=32767"},
        {L"http://h/a?", L"http://h/a?&abcdefg=1765900000&hijklmn=32767"},
    };
    // '&' is used whenever a '?' appears anywhere, even after '#' or as the last character;
    // otherwise the query starts with '?'.
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.second), AddCacheDefeatingQuery(c.first, 1765900000LL, 32767).Str());
    // The seconds are printed with their sign, here for the most negative long long plus one.
    EXPECT_EQ(L"u?abcdefg=-9223372036854775807&hijklmn=0", AddCacheDefeatingQuery(L"u", -9223372036854775807LL, 0).Str());
}

TEST(UrlText, UnsafeBytesAreSentPercentEncodedAsUtf8)
{
    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"http://127.0.0.1:8375/Rewrix工具更新/update.json?abcdefg=1&hijklmn=2",
         "http://127.0.0.1:8375/Rewrix%E5%B7%A5%E5%85%B7%E6%9B%B4%E6%96%B0/update.json?abcdefg=1&hijklmn=2"},
        {L"http://h/my file.dll", "http://h/my%20file.dll"},
        {L"http://h/folder/sub\\file.dll?q=a\\b", "http://h/folder/sub/file.dll?q=a%5Cb"},
        {L"http://h/<\"{|}^`>", "http://h/%3C%22%7B%7C%7D%5E%60%3E"},
        {L"http://h/%41%e5?a=b&c=d#f", "http://h/%41%e5?a=b&c=d#f"},
        {L"http://h/\x7f\t", "http://h/%7F%09"},
    };
    // Non-ASCII text goes out as percent-encoded UTF-8 bytes, and spaces, the listed punctuation
    // and control characters are encoded too. Existing "%xx" escapes, '?', '&' and '#' pass
    // through unchanged. A backslash becomes '/' in the path but "%5C" in the query.
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.second), EncodeUrlForRequest(c.first)) << c.second;
}

class Download : public ::testing::Test {
protected:
    // The path is read as UTF-8 and appended to the server's base URL, so tests can write
    // non-ASCII paths directly.
    std::wstring Url(const std::string& path) const { return Wide(m_server->BaseUrl()) + Utf8ToWide(path.c_str()).Str(); }

    // Each call replaces and destroys any earlier server, so a loop can install a fresh handler
    // for each case.
    void Serve(LoopbackHttpServer::Handler handler)
    {
        m_server = std::make_unique<LoopbackHttpServer>(std::move(handler));
        ASSERT_TRUE(m_server->IsListening());
    }

    TempFolder m_folder;
    std::unique_ptr<LoopbackHttpServer> m_server;
};

TEST_F(Download, SendsOneGetWithTheCacheDefeatingQuery)
{
    Serve([](const HttpRequest&, HttpConnection& connection) { connection.Respond(200, "{}"); });
    // The two timestamps bracket the downloads and bound the seconds value found in each query.
    long long before = _time64(nullptr);
    ASSERT_TRUE(DownloadFile(Url("/Rewrix工具/update.json"), (m_folder / L"a.json").c_str()));
    ASSERT_TRUE(DownloadFile(Url("/list?v=1"), (m_folder / L"b.json").c_str()));
    long long after = _time64(nullptr);

    auto requests = m_server->Requests();
    // Exactly two requests are expected, so each download sends a single GET and no retry.
    ASSERT_EQ(2u, requests.size());
    const std::regex shapes[] = {
        std::regex(R"(^GET /Rewrix%E5%B7%A5%E5%85%B7/update\.json\?abcdefg=(\d+)&hijklmn=(\d+) HTTP/1\.1$)"),
        std::regex(R"(^GET /list\?v=1&abcdefg=(\d+)&hijklmn=(\d+) HTTP/1\.1$)"),
    };
    long long seconds[2];
    int values[2];
    for (int i = 0; i < 2; ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(requests[i].requestLine, match, shapes[i])) << requests[i].requestLine;
        seconds[i] = std::stoll(match[1]);
        values[i] = std::stoi(match[2]);
        EXPECT_GE(seconds[i], before);
        EXPECT_LE(seconds[i], after);
        // The second query value must not exceed 32767.
        EXPECT_LE(values[i], 32767);
    }
    // The generator is seeded with the second: one second, one pair.
    if (seconds[0] == seconds[1]) {
        // When the two downloads fall in different seconds nothing ties their values together, so
        // only equal seconds are compared.
        EXPECT_EQ(values[0], values[1]);
    }
}

TEST_F(Download, ChineseFolderNamesReachTheServerIntact)
{
    Serve([](const HttpRequest&, HttpConnection& connection) { connection.Respond(200, "x"); });
    ASSERT_TRUE(DownloadFile(Url("/Rewrix工具更新/子目录/文件 1.dll"), (m_folder / L"f").c_str()));
    // Only the part before '?' is compared, because the query changes with the time.
    const std::string target = m_server->Requests().at(0).target;
    EXPECT_EQ("/Rewrix%E5%B7%A5%E5%85%B7%E6%9B%B4%E6%96%B0/%E5%AD%90%E7%9B%AE%E5%BD%95/%E6%96%87%E4%BB%B6%201.dll",
              target.substr(0, target.find('?')));
}

TEST_F(Download, WritesTheWholeBodyCreatingMissingFolders)
{
    // The body is 1 MiB plus 7 bytes, an odd size. The pattern i*7 % 251 repeats every 251 bytes,
    // so a dropped or repeated block changes the content unless its length is a multiple of 251.
    std::string body(1024 * 1024 + 7, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7 % 251);
    // The handler captures body by reference, so reassigning body below changes what the server
    // sends.
    Serve([&](const HttpRequest&, HttpConnection& connection) {
        connection.Respond(200, body, "application/octet-stream");
    });
    // The path mixes '\\' and '/' and names folders that do not exist yet; DownloadFile must
    // create them.
    const std::wstring path = m_folder / L"新建\\a\\b/c\\file.bin";
    ASSERT_TRUE(DownloadFile(Url("/file.bin"), path.c_str()));
    EXPECT_EQ(body, ReadFileBytes(path));

    body = "replaced";
    ASSERT_TRUE(DownloadFile(Url("/file.bin"), path.c_str()));
    EXPECT_EQ("replaced", ReadFileBytes(path));
    // A second download to the same path overwrites the file, and no temporary or partial file is
    // left beside it.
    EXPECT_EQ(std::vector<std::wstring>{L"file.bin"}, FilesBelow(m_folder / L"新建\\a\\b\\c"));
}

TEST_F(Download, AFailedTransferLeavesNoFile)
{
    struct Case {
        const char* what;
        std::string answer;
    } cases[] = {
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"},
        {"500", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\n\r\nerror"},
        {"cut off halfway", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(500, 'x')},
        {"cut off inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100\r\nabc"},
        {"closed without an answer", ""},
        {"not HTTP", "hello\r\n\r\n"},
        {"redirect to another scheme", "HTTP/1.1 302 Found\r\nLocation: file:///C:/windows/win.ini\r\n\r\n"},
    };
    for (const Case& c : cases) {
        // Each case sends raw bytes instead of a well-formed answer. The cases cover error
        // statuses, a body shorter than its Content-Length, a chunk that ends early, an empty
        // reply, non-HTTP text and a redirect to a file URL.
        Serve([&](const HttpRequest&, HttpConnection& connection) { connection.Send(c.answer); });
        const std::wstring path = m_folder / L"sub\\update.json";
        EXPECT_FALSE(DownloadFile(Url("/update.json"), path.c_str())) << c.what;
        // FilesBelow returns an empty list for a missing folder, so this holds whether or not
        // "sub" was created, as long as no file is in it.
        EXPECT_EQ(std::vector<std::wstring>{}, FilesBelow(m_folder / L"sub")) << c.what;
    }
}

TEST_F(Download, FailsWhenNoServerListens)
{
    Serve([](const HttpRequest&, HttpConnection&) {});
    // The URL is taken while the server exists; the server is then destroyed, so its port is
    // closed when the request is made.
    std::wstring url = Url("/update.json");
    m_server.reset();
    EXPECT_FALSE(DownloadFile(url, (m_folder / L"update.json").c_str()));
    EXPECT_FALSE(FileExists(m_folder / L"update.json"));
}

TEST_F(Download, FailsWhenTheFileCannotBeWritten)
{
    Serve([](const HttpRequest&, HttpConnection& connection) { connection.Respond(200, "x"); });
    ASSERT_TRUE(CreateDirectoryW((m_folder / L"taken").c_str(), nullptr));
    // The target path is an existing folder.
    EXPECT_FALSE(DownloadFile(Url("/x"), (m_folder / L"taken").c_str()));
    ASSERT_TRUE(WriteFileBytes(m_folder / L"plain", "a file, not a folder"));
    // Here a parent "folder" in the path is really a file.
    EXPECT_FALSE(DownloadFile(Url("/x"), (m_folder / L"plain\\x").c_str()));
}

// The update thread must come back even from a server that accepts the
// request and then stays silent.
TEST_F(Download, GivesUpOnAServerThatNeverAnswers)
{
    // The event is manual-reset and starts unset. The handler blocks on it for up to 300000 ms,
    // far longer than DownloadFile may wait.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Serve([&](const HttpRequest&, HttpConnection&) { WaitForSingleObject(release, 300000); });
    EXPECT_FALSE(DownloadFile(Url("/update.json"), (m_folder / L"update.json").c_str()));
    EXPECT_EQ(std::vector<std::wstring>{}, FilesBelow(m_folder.Path()));
    // Releasing the handler before the server is destroyed keeps the destructor from waiting out
    // the rest of that time.
    SetEvent(release);
    m_server.reset();
    CloseHandle(release);
}

}  // namespace
