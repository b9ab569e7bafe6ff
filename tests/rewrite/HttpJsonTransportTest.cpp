/*
 * Drives HttpPostJson against a LoopbackHttpServer on 127.0.0.1. The tests check the exact request
 * bytes, that any complete reply counts as success, and which libcurl code each kind of failure
 * returns.
 */
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "rewrite/HttpJsonTransport.h"

namespace {

// The URL as the rewrite jobs write it: no scheme.
std::string UrlOf(const LoopbackHttpServer& server, const char* path)
{
    // With no scheme, libcurl treats the URL as HTTP. The Host header then carries this same host
    // and port.
    return "127.0.0.1:" + std::to_string(server.Port()) + path;
}

}  // namespace

TEST(HttpJsonTransport, PostsTheBodyUpToItsNulWithTwoJsonHeaders)
{
    LoopbackHttpServer server([](const HttpRequest&, HttpConnection& connection) {
        connection.Respond(200, "{\"ret\":0}");
    });
    std::string body = "{\n\t\"txt\":\t\"改写\\n文章\",\n\t\"mac\":\t\"00:1A:2B:3C:4D:5E\"\n}";
    // The text after the NUL must not be sent: the body ends at the first NUL.
    std::string buffer = body + '\0' + "not sent";
    std::string response;
    EXPECT_EQ(CURLE_OK, HttpPostJson(UrlOf(server, "/rewrite"), buffer.c_str(), &response));
    EXPECT_EQ("{\"ret\":0}", response);

    auto requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("POST /rewrite HTTP/1.1", requests[0].requestLine);
    // These headers, exactly and in this order, are the whole header list. Content-Length counts
    // the body's UTF-8 bytes.
    const std::vector<std::string> headers = {
        "Host: " + UrlOf(server, ""),
        "Accept:application/json",
        "Content-Type:application/json;charset=UTF-8",
        "Content-Length: " + std::to_string(body.size()),
    };
    EXPECT_EQ(headers, requests[0].headerLines);
    EXPECT_EQ(body, requests[0].body);
}

TEST(HttpJsonTransport, AnyCompletedAnswerIsASuccessWithItsBody)
{
    // Each reply is sent raw. The expected response is everything after the blank line that ends
    // the headers.
    const std::string answers[] = {
        "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 21\r\n\r\n<html>failed!</html>\n",
        "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found",
        // A redirect is not followed.
        "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 5\r\n\r\nmoved",
        // No length: the body ends with the connection.
        "HTTP/1.0 200 OK\r\n\r\n{\"ret\":0,\"output\":\"到此\"}",
    };
    for (const std::string& answer : answers) {
        LoopbackHttpServer server([&](const HttpRequest&, HttpConnection& connection) { connection.Send(answer); });
        std::string response;
        EXPECT_EQ(CURLE_OK, HttpPostJson(UrlOf(server, "/rewrite"), "{}", &response)) << answer;
        EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), response);
        // Exactly one request per reply: the 302 is not followed and nothing is retried.
        EXPECT_EQ(1u, server.Requests().size());
    }
}

TEST(HttpJsonTransport, ABodyInManyPiecesArrivesWholeAndInOrder)
{
    std::string body;
    // Builds "0,1,2,..." until it holds at least a million bytes, so a piece delivered out of
    // order would be visible.
    for (int i = 0; body.size() < 1000000; ++i)
        body += std::to_string(i) + ",";
    LoopbackHttpServer server([&](const HttpRequest&, HttpConnection& connection) {
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
        // Pieces of 100000 bytes with a 20 ms pause, so libcurl receives the body in several
        // writes.
        for (size_t at = 0; at < body.size(); at += 100000) {
            connection.Send(body.substr(at, 100000));
            Sleep(20);
        }
    });
    std::string response;
    EXPECT_EQ(CURLE_OK, HttpPostJson(UrlOf(server, "/translate"), "{}", &response));
    // A plain true check, so a mismatch reports sizes rather than a megabyte of text.
    EXPECT_TRUE(response == body) << response.size() << " of " << body.size() << " bytes";
}

TEST(HttpJsonTransport, FailuresAnswerLibcurlsCodeWithWhatArrived)
{
    LoopbackHttpServer cutShort([](const HttpRequest&, HttpConnection& connection) {
        // The reply promises 100 bytes but sends 9 before the connection closes. The 9 bytes must
        // still reach the caller.
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"ret\":0,");
    });
    std::string response;
    EXPECT_EQ(CURLE_PARTIAL_FILE, HttpPostJson(UrlOf(cutShort, "/rewrite"), "{}", &response));
    EXPECT_EQ("{\"ret\":0,", response);

    // More than any reply of the service: refused, not collected without end.
    LoopbackHttpServer endless([](const HttpRequest&, HttpConnection& connection) {
        // The declared length is one byte over the limit. The loop keeps sending 1 MiB blocks
        // until more than the limit has gone out.
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kMaxResponseBytes + 1) + "\r\n\r\n");
        const std::string block(1 << 20, 'x');
        for (size_t sent = 0; sent <= kMaxResponseBytes; sent += block.size())
            connection.Send(block);
    });
    response.clear();
    EXPECT_EQ(CURLE_WRITE_ERROR, HttpPostJson(UrlOf(endless, "/rewrite"), "{}", &response));
    EXPECT_LE(response.size(), kMaxResponseBytes);

    // The handler returns without a reply, so the connection closes with nothing received.
    LoopbackHttpServer silent([](const HttpRequest&, HttpConnection&) {});
    response.clear();
    EXPECT_EQ(CURLE_GOT_NOTHING, HttpPostJson(UrlOf(silent, "/rewrite"), "{}", &response));
    EXPECT_EQ("", response);

    // A port that was free a moment ago and has no listener now.
    std::string unreachable;
    {
        // The server exists only in this block. Its port is remembered, then its listener goes
        // away at the closing brace.
        LoopbackHttpServer gone([](const HttpRequest&, HttpConnection&) {});
        unreachable = UrlOf(gone, "/rewrite");
    }
    response.clear();
    EXPECT_EQ(CURLE_COULDNT_CONNECT, HttpPostJson(unreachable, "{}", &response));
    EXPECT_EQ("", response);
}
