/*
 * Performs one blocking JSON POST with libcurl. AppendResponse collects the reply into a
 * std::string, and the header list and handle are released before the result code is returned.
 */
#include "rewrite/HttpJsonTransport.h"

#include <curl/curl.h>

#include <new>

size_t AppendResponse(char* data, size_t size, size_t count, void* response)
{
    auto* text = static_cast<std::string*>(response);
    size_t total = size * count;
    // Compared as remaining capacity so that size plus total cannot overflow; returning a count
    // other than total makes libcurl end the transfer with CURLE_WRITE_ERROR.
    if (total > kMaxResponseBytes - text->size())
        return 0;
    try {
        text->append(data, total);
    } catch (const std::bad_alloc&) {
        return 0;  // fails the transfer rather than the program
    }
    return total;
}

int HttpPostJson(std::string url, const char* body, std::string* response)
{
    CURL* curl = curl_easy_init();
    if (!curl)
        return CURLE_FAILED_INIT;

    curl_slist* headers = nullptr;
    for (const char* line : {"Accept:application/json", "Content-Type:application/json;charset=UTF-8"}) {
        // A failed append returns null and leaves the list intact, so the request goes out with
        // the headers already added.
        if (curl_slist* longer = curl_slist_append(headers, line))
            headers = longer;
    }

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 300L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 300L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl reads body in place during curl_easy_perform, so the body must stay valid until that
    // call returns.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendResponse);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, response);

    CURLcode result = curl_easy_perform(curl);

    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}
