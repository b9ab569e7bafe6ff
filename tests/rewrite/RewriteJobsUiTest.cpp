// Rewrite jobs in the real program against a scripted rewriting service on
// the address Rewrix.exe is built with (127.0.0.1:19990).
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "common/Encoding.h"
#include "rewrite/MacAddress.h"
#include "tests/ui/RewrixWindow.h"

namespace {

// One server for the whole program, so that the port is bound once. Each
// test scripts the answer and may hold it back to look at the busy window.
class ScriptedService {
public:
    using Answer = std::function<void(HttpConnection&)>;

    // The event is manual-reset and starts signalled, so requests are answered at once until Hold.
    // Every request the server gets goes to Serve.
    ScriptedService()
        : m_released(::CreateEventW(nullptr, TRUE, TRUE, nullptr)),
          m_server([this](const HttpRequest&, HttpConnection& connection) { Serve(connection); }, 19990)
    {
    }
    // Releases first, so a connection waiting in Serve is let go before the members are destroyed.
    // m_server is declared last, so it goes first.
    ~ScriptedService() { Release(); }

    bool Listening() const { return m_server.IsListening(); }
    size_t RequestCount() const { return m_server.Requests().size(); }
    // The start index is clamped to the list's size, so an index past the end gives an empty
    // vector rather than an invalid range.
    std::vector<HttpRequest> RequestsFrom(size_t first) const
    {
        auto all = m_server.Requests();
        return std::vector<HttpRequest>(all.begin() + std::min(first, all.size()), all.end());
    }

    // Taken under the mutex because Serve reads the answer on the server's thread while the test
    // thread may replace it.
    void SetAnswer(Answer answer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer = std::move(answer);
    }
    // While the event is reset, every request waits in Serve until Release or until the 60-second
    // wait runs out; after that it is answered anyway.
    void Hold() { ::ResetEvent(m_released); }
    void Release() { ::SetEvent(m_released); }

private:
    // The answer is read after the wait, so an answer set between Hold and Release is the one
    // sent. It is copied under the lock and called outside it, so a slow answer never blocks
    // SetAnswer.
    void Serve(HttpConnection& connection)
    {
        ::WaitForSingleObject(m_released, 60000);
        Answer answer;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            answer = m_answer;
        }
        answer(connection);
    }

    // m_server is declared last, so it is built after the event, mutex and answer that its handler
    // uses, and it is destroyed before them.
    HANDLE m_released;
    std::mutex m_mutex;
    Answer m_answer;
    LoopbackHttpServer m_server;
};

// Replies with status 200 and the given body, through the connection's own response framing.
ScriptedService::Answer Json(const std::string& body)
{
    return [body](HttpConnection& connection) { connection.Respond(200, body); };
}

// Sends the bytes as they are, so a test can close without a reply or promise more body than it
// sends.
ScriptedService::Answer Raw(const std::string& bytes)
{
    return [bytes](HttpConnection& connection) { connection.Send(bytes); };
}

std::string Utf8(const std::wstring& text) { return WideToUtf8(text.c_str()); }

// The expected smart-rewrite body in its formatted layout. The text must already be JSON-escaped,
// and the mac is read in the test process on the same machine as the program.
std::string RewriteBody(const std::string& text)
{
    return "{\n\t\"txt\":\t\"" + text + "\",\n\t\"mac\":\t\"" + Utf8(GetMacAddress().Str()) + "\"\n}";
}

// The expected smart-original body, which carries rwk5118 as false between the text and the mac.
std::string OriginalBody(const std::string& text)
{
    return "{\n\t\"source\":\t\"" + text + "\",\n\t\"rwk5118\":\tfalse,\n\t\"mac\":\t\"" +
           Utf8(GetMacAddress().Str()) + "\"\n}";
}

const wchar_t kRewriteProgress[] = L"正在智能改写，请稍后……";
const wchar_t kOriginalProgress[] = L"正在智能原创，请稍后……";
// The five buttons that are disabled while a job runs; the settings button is not among them and
// stays enabled.
const int kJobButtons[] = {IDC_BTN_REWRITE, IDC_BTN_COPY, IDC_BTN_CLEAR, IDC_BTN_PASTE, IDC_BTN_ORIGINAL};

}  // namespace

class RewriteJobs : public RewrixWindowTest {
protected:
    // One service for the whole suite: created before its first test and deleted after its last.
    static void SetUpTestSuite() { s_service = new ScriptedService; }
    static void TearDownTestSuite()
    {
        delete s_service;
        s_service = nullptr;
    }

    // Every test starts from a success reply with similarity 0.5, with nothing held back. The
    // request count is recorded so Requests shows only this test's requests.
    void SetUp() override
    {
        ASSERT_TRUE(s_service->Listening()) << "port 19990 is taken: is a rewriting service running "
                                               "(scripts/services.sh stop)?";
        s_service->SetAnswer(Json("{\"ret\":0,\"output\":\"改写结果\",\"like\":\"0.5\"}"));
        s_service->Release();
        m_firstRequest = s_service->RequestCount();
        RewrixWindowTest::SetUp();
    }

    // Lets a held request go, so it cannot hang past the test's end.
    void TearDown() override { s_service->Release(); }

    std::vector<HttpRequest> Requests() const { return s_service->RequestsFrom(m_firstRequest); }

    // Sets the source text and clicks; answers once the click has been handled.
    void Click(int button, const std::wstring& source)
    {
        SetItemText(m_window, IDC_EDIT_SOURCE, source);
        ClickItem(m_window, button);
        Settle(m_window);
    }

    // Busy means all five job buttons are disabled, and idle means all enabled; settings must be
    // enabled either way.
    void ExpectBusy(bool busy)
    {
        for (int id : kJobButtons)
            EXPECT_EQ(!busy, IsItemEnabled(m_window, id)) << "button " << id;
        EXPECT_TRUE(IsItemEnabled(m_window, IDC_BTN_SETTINGS));
    }

    // The value label and its caption are shown or hidden together, and the value is checked even
    // when both are hidden.
    void ExpectSimilarity(bool visible, const std::wstring& value)
    {
        EXPECT_EQ(visible, IsItemVisible(m_window, IDC_STATIC_SIMILARITY));
        EXPECT_EQ(visible, IsItemVisible(m_window, IDC_STATIC_SIMILARITY_LABEL));
        EXPECT_EQ(value, ItemText(m_window, IDC_STATIC_SIMILARITY));
    }

    // The rewrite button coming back enabled is taken as the sign that the job has finished.
    void WaitUntilIdle() { EXPECT_TRUE(WaitUntil([&] { return IsItemEnabled(m_window, IDC_BTN_REWRITE); })); }

    static ScriptedService* s_service;
    size_t m_firstRequest = 0;
};

ScriptedService* RewriteJobs::s_service = nullptr;

TEST_F(RewriteJobs, SmartRewriteShowsItsProgressThenTheOutputAndSimilarity)
{
    s_service->Hold();
    s_service->SetAnswer(Json("{\"ret\":0,\"output\":\"改写后的文章\",\"like\":\"0.29\"}"));
    // The quotes in the source must reach the body escaped as \".
    Click(IDC_BTN_REWRITE, L"需要改写的\"文章\"");

    ExpectItemText(IDC_EDIT_RESULT, kRewriteProgress);
    // While a smart rewrite runs, the similarity is shown and reads 0%.
    ExpectSimilarity(true, L"0%");
    ExpectBusy(true);
    // The request is polled for, since the click returns before the program has sent it.
    ASSERT_TRUE(WaitUntil([&] { return Requests().size() == 1; }));
    EXPECT_EQ("POST /rewrite HTTP/1.1", Requests()[0].requestLine);
    EXPECT_EQ(RewriteBody("需要改写的\\\"文章\\\""), Requests()[0].body);

    // Clicks that still reach the job buttons while busy change nothing.
    PostClickCommand(m_window, IDC_BTN_REWRITE);
    PostClickCommand(m_window, IDC_BTN_ORIGINAL);
    Settle(m_window);
    // The posted commands get past the disabled state, yet the progress text stays, and at the end
    // only one request has been made.
    EXPECT_EQ(kRewriteProgress, ItemText(m_window, IDC_EDIT_RESULT));

    s_service->Release();
    ExpectItemText(IDC_EDIT_RESULT, L"改写后的文章");
    ExpectItemText(IDC_STATIC_SIMILARITY, L"28%");
    ExpectBusy(false);
    EXPECT_EQ(1u, Requests().size());
}

// The first job puts 85% in the label, so that the smart-original job can be seen hiding the label
// while still updating its value.
TEST_F(RewriteJobs, SmartOriginalHidesTheSimilarityWhichStillFollowsTheReply)
{
    s_service->SetAnswer(Json("{\"ret\":0,\"output\":\"第一次\",\"like\":\"0.85\"}"));
    Click(IDC_BTN_REWRITE, L"文章");
    ExpectItemText(IDC_STATIC_SIMILARITY, L"85%");

    s_service->Hold();
    s_service->SetAnswer(Json("{\"ret\":0,\"output\":\"原创后的文章\",\"like\":\"0.5\"}"));
    Click(IDC_BTN_ORIGINAL, L"需要原创的文章");
    ExpectItemText(IDC_EDIT_RESULT, kOriginalProgress);
    // At the start of the smart-original job the label is hidden and keeps the earlier 85%.
    ExpectSimilarity(false, L"85%");
    ExpectBusy(true);
    ASSERT_TRUE(WaitUntil([&] { return Requests().size() == 2; }));
    EXPECT_EQ("POST /translate HTTP/1.1", Requests()[1].requestLine);
    EXPECT_EQ(OriginalBody("需要原创的文章"), Requests()[1].body);

    s_service->Release();
    ExpectItemText(IDC_EDIT_RESULT, L"原创后的文章");
    // The label stays hidden but its value has followed the reply's like of 0.5.
    ExpectSimilarity(false, L"50%");
    ExpectBusy(false);
}

// A failed transfer, a cut-short body or ret 1 gives the failure text. A 500 page, ret 2 or no ret
// leaves the progress text. RET as a string counts as 0 and matches whatever the case, so its
// output is shown.
TEST_F(RewriteJobs, FailedTransfersAndUnreadableRepliesGiveTheButtonsBack)
{
    struct Case {
        const char* what;
        ScriptedService::Answer answer;
        std::wstring result;
    };
    const Case cases[] = {
        {"closed without a reply", Raw(""), L"生成失败"},
        {"cut short", Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"ret\":0,\"output\":\"半截\"}"), L"生成失败"},
        {"ret 1", Json("{\"ret\":1,\"output\":\"不用\"}"), L"生成失败"},
        {"error page", Raw("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 6\r\n\r\nerror!"), kRewriteProgress},
        {"ret 2", Json("{\"ret\":2,\"output\":\"不用\"}"), kRewriteProgress},
        {"no ret", Json("{\"output\":\"不用\"}"), kRewriteProgress},
        {"ret as text", Json("{\"RET\":\"1\",\"Output\":\"照样显示\"}"), L"照样显示"},
    };
    for (const Case& c : cases) {
        s_service->SetAnswer(c.answer);
        Click(IDC_BTN_REWRITE, L"文章");
        WaitUntilIdle();
        EXPECT_EQ(c.result, ItemText(m_window, IDC_EDIT_RESULT)) << c.what;
        ExpectBusy(false);
    }
}

// 8 MiB of output is cut to 50000 characters, a 17 MiB body ends in the failure text, 1 MiB of '['
// changes nothing, and each invalid UTF-8 byte becomes U+FFFD.
TEST_F(RewriteJobs, HostileRepliesNeitherCrashNorHangTheWindow)
{
    struct Case {
        const char* what;
        ScriptedService::Answer answer;
        std::wstring result;
    };
    const Case cases[] = {
        {"megabytes of one paragraph", Json("{\"ret\":0,\"output\":\"" + std::string(8 << 20, 'x') + "\"}"),
         std::wstring(50000, L'x')},
        {"more than any reply", Json("{\"ret\":0,\"output\":\"" + std::string(17 << 20, 'x') + "\"}"), L"生成失败"},
        {"nested without end", Json(std::string(1 << 20, '[')), kRewriteProgress},
        {"not UTF-8", Json("{\"ret\":0,\"output\":\"\xFF\xFE文\"}"), L"\uFFFD\uFFFD文"},
    };
    for (const Case& c : cases) {
        s_service->SetAnswer(c.answer);
        Click(IDC_BTN_REWRITE, L"文章");
        WaitUntilIdle();
        // Compared with == so that a mismatch does not print 50000-character strings.
        EXPECT_TRUE(ItemText(m_window, IDC_EDIT_RESULT) == c.result) << c.what;
        // ASSERT stops the loop at once if the program has died, rather than clicking into a dead
        // window.
        ASSERT_FALSE(m_program->HasExited()) << c.what;
    }
}

TEST_F(RewriteJobs, EmptyAndOverlongTextsAreRefusedWithAMessageOnly)
{
    struct Case {
        int button;
        std::wstring source;
        std::wstring message;
    };
    // The last case is 5000 characters plus one outside the BMP, which takes two UTF-16 units; it
    // is refused like 5001.
    const Case cases[] = {
        {IDC_BTN_REWRITE, L"", L"请输入文本"},
        {IDC_BTN_ORIGINAL, L"", L"请输入文本"},
        {IDC_BTN_REWRITE, std::wstring(5001, L'字'), L"文本字数超过5000"},
        {IDC_BTN_ORIGINAL, std::wstring(5000, L'字') + L"\U0001F600", L"文本字数超过5000"},
    };
    SetItemText(m_window, IDC_EDIT_RESULT, L"之前的结果");
    for (const Case& c : cases) {
        Click(c.button, c.source);
        // The refusal is a message box titled Rewrix, found among the program's windows by its
        // title.
        HWND box = m_program->WaitForDialog([](const std::wstring& title) { return title == L"Rewrix"; });
        ASSERT_NE(nullptr, box);
        bool found = false;
        for (const auto& item : DialogItems(box))
            found = found || item.second == c.message;
        EXPECT_TRUE(found) << Narrow(c.message);
        // Posting IDOK closes the box, just as a click on its button would.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
        ExpectBusy(false);
        EXPECT_EQ(L"之前的结果", ItemText(m_window, IDC_EDIT_RESULT));
        // A refused job shows no similarity and leaves the earlier result text as it was.
        ExpectSimilarity(false, L"0%");
    }
    // None of the four refusals reached the service.
    EXPECT_TRUE(Requests().empty());
}

// Exactly 5000 characters is the largest text accepted, against 5001 refused above. The article
// has no characters that need escaping, so its plain UTF-8 is the expected body.
TEST_F(RewriteJobs, ExactlyFiveThousandCharactersAreSent)
{
    std::wstring article;
    while (article.size() < 5000)
        article += L"这是一篇需要改写的文章，";
    article.resize(5000);
    Click(IDC_BTN_REWRITE, article);
    ExpectItemText(IDC_EDIT_RESULT, L"改写结果");
    ASSERT_EQ(1u, Requests().size());
    EXPECT_EQ(RewriteBody(Utf8(article)), Requests()[0].body);
}

// While the reply is held, the settings dialog opens. The reply still fills the result box, and
// the dialog stays open until cancelled.
TEST_F(RewriteJobs, SettingsStayUsableWhileBusyAndTheReplyShowsMeanwhile)
{
    s_service->Hold();
    Click(IDC_BTN_REWRITE, L"文章");
    ExpectItemText(IDC_EDIT_RESULT, kRewriteProgress);
    ClickItem(m_window, IDC_BTN_SETTINGS);
    HWND settings = m_program->WaitForDialog([](const std::wstring& title) { return title == L"设置"; });
    ASSERT_NE(nullptr, settings);

    s_service->Release();
    ExpectItemText(IDC_EDIT_RESULT, L"改写结果");
    ExpectItemText(IDC_STATIC_SIMILARITY, L"50%");
    EXPECT_TRUE(IsWindow(settings));
    PostMessageW(settings, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(settings); }));
}

// The request is held for up to 60 seconds, so an exit within 5 seconds shows that closing does
// not wait for the job.
TEST_F(RewriteJobs, ClosingTheWindowDuringAJobEndsTheProgramAtOnce)
{
    s_service->Hold();
    Click(IDC_BTN_ORIGINAL, L"文章");
    ExpectItemText(IDC_EDIT_RESULT, kOriginalProgress);
    ASSERT_TRUE(WaitUntil([&] { return Requests().size() == 1; }));
    PostMessageW(m_window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(m_program->WaitForExit(5000));
}
