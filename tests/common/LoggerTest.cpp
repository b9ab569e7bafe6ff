// The log as a program's user sees it: the bytes on the standard output of the
// helper program, and the files of the log-file sink.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProbeRun.h"
#include "TempFolder.h"
#include "common/Encoding.h"

namespace {

constexpr size_t kPrefixLength = 13;  // "hh:mm:ss.mmm "

bool IsTimeStamp(const std::string& prefix)
{
    // Reads the digits as a number and requires it below limit: an hour of 23 passes, while 24
    // fails.
    auto number = [&](size_t at, size_t digits, int limit) {
        int value = 0;
        for (size_t i = at; i < at + digits; ++i) {
            if (prefix[i] < '0' || prefix[i] > '9')
                return false;
            value = value * 10 + (prefix[i] - '0');
        }
        return value < limit;
    };
    // The size is checked first so that the indexes that follow stay in range.
    return prefix.size() == kPrefixLength && number(0, 2, 24) && prefix[2] == ':' && number(3, 2, 60) &&
           prefix[5] == ':' && number(6, 2, 60) && prefix[8] == '.' && number(9, 3, 1000) && prefix[12] == ' ';
}

// Splits printed text into lines at CR LF; a line end of any other shape
// fails the test.
std::vector<std::string> Lines(const std::string& output)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        // A bare LF, or output without a final CR LF, leaves text after the last match and fails
        // the test.
        size_t end = output.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "text after the last line end: " << output.substr(start, 80);
            break;
        }
        lines.push_back(output.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The messages of printed lines, each line's time stamp checked and removed.
std::vector<std::string> Messages(const std::string& output)
{
    std::vector<std::string> messages;
    for (const std::string& line : Lines(output)) {
        EXPECT_TRUE(IsTimeStamp(line.substr(0, kPrefixLength))) << line.substr(0, 80);
        // min keeps a line shorter than the stamp from making substr throw; such a line has
        // already failed the stamp check above.
        messages.push_back(line.substr(std::min(kPrefixLength, line.size())));
    }
    return messages;
}

std::string Gbk(const std::wstring& text)
{
    // With -1 the count includes the terminating zero, so the string is sized n - 1 to leave that
    // zero out.
    int n = ::WideCharToMultiByte(936, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n - 1, '\0');
    ::WideCharToMultiByte(936, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring FromGbk(const std::string& bytes)
{
    int n = ::MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    ::MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
    return out;
}

std::wstring FromUtf16(const std::string& bytes)
{
    // Reads the bytes in pairs as UTF-16 in the machine's order; an odd trailing byte is dropped.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    // folder must end in a separator. The names are sorted, and since they start with the time
    // stamp, the earliest name comes first.
    HANDLE search = ::FindFirstFileW((folder + L"*.log").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do
            names.push_back(found.cFileName);
        while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The name a log file opened at the local time now + seconds would get.
std::wstring LogFileName(int seconds)
{
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    FILETIME time;
    ::SystemTimeToFileTime(&now, &time);
    ULARGE_INTEGER value = {{time.dwLowDateTime, time.dwHighDateTime}};
    // FILETIME counts 100-nanosecond units, so one second is 10,000,000 of them.
    value.QuadPart += seconds * 10000000ULL;
    time = {value.LowPart, value.HighPart};
    ::FileTimeToSystemTime(&time, &now);
    wchar_t name[64];
    swprintf(name, 64, L"log_%04d%02d%02d_%02d%02d%02d.log", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
             now.wSecond);
    return name;
}

ProbeResult RunJob(const std::wstring& arguments, bool withOutput = true)
{
    // The exit code is checked with EXPECT, so the test goes on and the caller can still inspect
    // the output.
    ProbeResult result = RunProbe(arguments, ProbePath(), L"", withOutput);
    EXPECT_TRUE(result.finished && result.exitCode == 0) << "exit code " << result.exitCode;
    return result;
}

}  // namespace

TEST(Logger, PrintsTimeStampMessageAndCrLfInTheAnsiCodePage)
{
    // The time is taken before the probe starts so that the printed stamp can be compared with it.
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    ProbeResult result = RunJob(L"log-lines");
    const std::vector<std::string> expected = {
        Gbk(L"检查更新"),
        "",
        "OpenProcess Error=5",
        "100%",
        Gbk(L"下载：更新包.zip"),
        "\xcf\xc2\xd4\xd8\xa3\xba" "a?b",  // 下载：, and the default character for one GBK lacks
    };
    EXPECT_EQ(expected, Messages(result.output));
    // Checks the raw bytes after the stamp: the message in the ANSI code page followed by CR LF,
    // with no conversion on the test's side.
    ASSERT_EQ("\xbc\xec\xb2\xe9\xb8\xfc\xd0\xc2\r\n", result.output.substr(kPrefixLength, 10));

    // The stamp is the local time of day of the call.
    int printed = std::stoi(result.output.substr(0, 2)) * 3600 + std::stoi(result.output.substr(3, 2)) * 60 +
                  std::stoi(result.output.substr(6, 2));
    int started = now.wHour * 3600 + now.wMinute * 60 + now.wSecond;
    // Adding 86400 before the modulo allows for a run that crosses midnight: a stamp of 00:00:05
    // after a start of 23:59:58 gives 7 seconds.
    EXPECT_LE((printed - started + 86400) % 86400, 60);
}

TEST(Logger, CutsMessagesLongerThanItsBuffers)
{
    ProbeResult result = RunJob(L"log-long");
    const std::vector<std::string> expected = {std::string(kFormatBufferChars - 1, 'w'),
                                               std::string(kFormatBufferChars - 1, 'n')};
    // Wide and narrow calls alike keep one character less than the buffer size.
    EXPECT_TRUE(expected == Messages(result.output));
}

TEST(Logger, LinesOfTwoThreadsNeverInterleave)
{
    ProbeResult result = RunJob(L"log-threads");
    std::vector<std::string> messages = Messages(result.output);
    ASSERT_EQ(20000u, messages.size());
    int next[2] = {0, 0};
    for (const std::string& message : messages) {
        // A separate counter for each thread: every line must come whole and in its thread's
        // order, however the two threads take turns.
        int thread = message.compare(0, 8, "thread B") == 0 ? 1 : 0;
        char name = thread ? 'B' : 'A';
        char number[8];
        snprintf(number, sizeof number, "%05d", next[thread]++);
        ASSERT_EQ(std::string("thread ") + name + " line " + number + " " + std::string(100, name), message);
    }
}

TEST(Logger, GoesOnPrintingAfterShutdownWhenNoFileWasOpen)
{
    // A shutdown with no file open does not stop printing.
    EXPECT_EQ((std::vector<std::string>{"before", "after"}), Messages(RunJob(L"log-shutdown").output));
}

TEST(Logger, WithoutStandardOutputEveryCallCompletes)
{
    // With no standard output, the only check is that each job exits with code 0.
    for (const wchar_t* job : {L"log-lines", L"log-threads", L"log-shutdown"})
        RunJob(job, false);
}

TEST(Logger, FileSinkWritesTheLinesAsUtf16AndStopsAtShutdown)
{
    TempFolder temp;
    // The trailing separator is needed because FilesIn and the reads below append names directly.
    // The folder does not exist beforehand, so the sink must create it.
    std::wstring folder = temp / L"日志\\";
    ProbeResult result = RunJob(L"log-file " + Quoted(folder) + L" 3 40");
    // Only the three logged lines are printed. After a shutdown that closed a file, "after
    // shutdown" appears nowhere.
    ASSERT_EQ(3u, Lines(result.output).size());

    std::vector<std::wstring> files = FilesIn(folder);
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(23u, files[0].size());  // log_YYYYMMDD_HHMMSS.log
    std::string bytes = ReadFileBytes(folder + files[0]);
    // The file starts with the little-endian UTF-16 byte-order mark.
    ASSERT_EQ("\xFF\xFE", bytes.substr(0, 2));
    // The same lines as printed, "after shutdown" in neither.
    EXPECT_EQ(FromGbk(result.output), FromUtf16(bytes.substr(2)));
}

TEST(Logger, FileSinkRollsOverAbove5MiB)
{
    TempFolder temp;
    // Lines of 2,048 bytes after a first one of 2,046: with the mark, 2,560
    // lines fill a file to exactly 5,242,880 bytes. Such a file takes one line more.
    RunJob(L"log-file " + Quoted(temp.Path()) + L" 3000 1000", false);
    std::vector<std::wstring> files = FilesIn(temp.Path());
    ASSERT_EQ(2u, files.size());
    EXPECT_EQ(5242880u + 2048, ReadFileBytes(temp / files[0]).size());

    std::wstring text;
    for (const std::wstring& name : files) {
        std::string bytes = ReadFileBytes(temp / name);
        ASSERT_EQ("\xFF\xFE", bytes.substr(0, 2));
        text += FromUtf16(bytes.substr(2));
    }
    size_t at = 0;
    for (int i = 0; i < 3000; ++i) {
        // Adding 1,000,000 and dropping the first digit pads i to six digits, as the probe's %06d
        // does: 7 becomes 000007.
        std::wstring number = std::to_wstring(1000000 + i).substr(1);
        std::wstring message = L"第" + number + L"行 " + std::wstring(i == 0 ? 999 : 1000, L'文') + L"\r\n";
        // Each line is matched after its 13-character stamp, across the join between the files, so
        // a line lost or split by the rollover fails here.
        ASSERT_EQ(message, text.substr(at + kPrefixLength, message.size())) << i;
        at += kPrefixLength + message.size();
    }
    // Nothing follows the last line: the write after shutdown reached neither file.
    EXPECT_EQ(text.size(), at);
}

TEST(Logger, FileSinkNeverReplacesAnExistingFile)
{
    TempFolder temp;
    // Takes the names for the next ten seconds, so whenever in that span the sink opens its file,
    // its first choice already exists.
    for (int seconds = 0; seconds < 10; ++seconds)
        ASSERT_TRUE(WriteFileBytes(temp / LogFileName(seconds), "keep"));
    ProbeResult result = RunJob(L"log-file " + Quoted(temp.Path()) + L" 3 40");
    ASSERT_EQ(3u, Lines(result.output).size());

    std::vector<std::wstring> logged;
    for (const std::wstring& name : FilesIn(temp.Path())) {
        if (ReadFileBytes(temp / name) != "keep")
            logged.push_back(name);
    }
    ASSERT_EQ(1u, logged.size());
    // The sink adds _1 to a name that is taken instead of replacing that file; substr(19) is what
    // follows log_YYYYMMDD_HHMMSS.
    EXPECT_EQ(L"_1.log", logged[0].substr(19));
    EXPECT_EQ(FromGbk(result.output), FromUtf16(ReadFileBytes(temp / logged[0]).substr(2)));
}

TEST(Logger, AFolderThatCannotBeCreatedStillLeavesThePrintedLines)
{
    TempFolder temp;
    ASSERT_TRUE(WriteFileBytes(temp / L"f", "file"));
    // The log folder would lie under a file, so it cannot be created and the sink never opens a
    // file.
    ProbeResult result = RunJob(L"log-file " + Quoted(temp / L"f\\logs\\") + L" 3 40");
    // No file was open at shutdown: the log goes on.
    std::vector<std::string> messages = Messages(result.output);
    // The three logged lines plus "after shutdown", which is still printed because no file was
    // open.
    ASSERT_EQ(4u, messages.size());
    EXPECT_EQ("after shutdown", messages[3]);
    EXPECT_EQ("file", ReadFileBytes(temp / L"f"));
}
