#include "update/Downloader.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <curl/curl.h>

#include "common/Encoding.h"
#include "common/Paths.h"

namespace {

// A server that never answers must not hold the update thread for ever; a
// slow but live one may take its time.
constexpr long kConnectTimeoutSeconds = 15;
constexpr long kStallSeconds = 30;  // no byte at all for this long ends the transfer
constexpr long kTransferLimitSeconds = 3600;

bool IsUnsafeUrlByte(unsigned char c)
{
    return c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '^' || c == '`' || c == '{' ||
           c == '|' || c == '}';
}

size_t WriteToFile(char* bytes, size_t size, size_t count, void* file)
{
    return fwrite(bytes, size, count, static_cast<FILE*>(file)) * size;
}

// One synchronous GET: true when it ended with a 2xx status and every byte
// reached the file.
bool Fetch(const std::string& url, FILE* file)
{
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // The program reads no environment: no proxy from http_proxy and the like.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTransferLimitSeconds);
    CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return result == CURLE_OK && status >= 200 && status < 300;
}

}  // namespace

CString EnsureUrlSlash(const CString& url)
{
    if (url.IsEmpty())
        return L"/";
    if (url.GetAt(url.GetLength() - 1) == L'/')
        return url;
    return url + L"/";
}

CString AddCacheDefeatingQuery(const CString& url, long long seconds, int value)
{
    const wchar_t* separator = url.Find(L'?') >= 0 ? L"&" : L"?";
    return FormatText(L"%s%sabcdefg=%I64d&hijklmn=%d", url.GetString(), separator, seconds, value);
}

std::string EncodeUrlForRequest(const CString& url)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string utf8 = WideToUtf8(url);
    std::string encoded;
    bool inPath = true;
    for (unsigned char c : utf8) {
        if (c == '?' || c == '#')
            inPath = false;
        if (c == '\\' && inPath) {
            encoded += '/';
        } else if (IsUnsafeUrlByte(c) || c == '\\') {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        } else {
            encoded += static_cast<char>(c);
        }
    }
    return encoded;
}

bool DownloadFile(const CString& url, const CString& localPath)
{
    CString folder = GetParentDirectory(localPath);
    CreateDirectories(folder);

    // Seeded with the second, so two downloads in the same second send the
    // same query values.
    srand(static_cast<unsigned>(_time64(nullptr)));
    long long now = _time64(nullptr);
    std::string requestUrl = EncodeUrlForRequest(AddCacheDefeatingQuery(url, now, rand()));

    // The transfer goes to a fresh name beside the target and takes the
    // target's name only when complete, so a failed download never leaves a
    // partial file under that name.
    wchar_t partial[MAX_PATH] = {};
    if (!::GetTempFileNameW(folder.IsEmpty() ? L"." : folder.GetString(), L"dl", 0, partial))
        return false;
    FILE* file = _wfopen(partial, L"wb");
    bool complete = file && Fetch(requestUrl, file);
    if (file)
        complete = fclose(file) == 0 && complete;
    complete = complete && ::MoveFileExW(partial, localPath, MOVEFILE_REPLACE_EXISTING);
    if (!complete)
        ::DeleteFileW(partial);
    return complete;
}
