// A small HTTP server on 127.0.0.1 for tests, running on a thread of the test
// program. It records every request exactly as received and lets each test
// script the answer, down to closing the connection halfway.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct HttpRequest {
    std::string raw;          // request line, headers and body as received
    std::string requestLine;  // e.g. "POST /rewrite HTTP/1.1"
    std::string method;
    std::string target;       // path and query, as sent
    std::vector<std::string> headerLines;
    std::string body;
};

class HttpConnection {
public:
    explicit HttpConnection(SOCKET socket) : m_socket(socket) {}
    void Send(const std::string& bytes);
    // A whole response with a Content-Length header.
    void Respond(int status, const std::string& body, const std::string& contentType = "application/json");

private:
    SOCKET m_socket;
};

class LoopbackHttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpConnection&)>;

    // Port 0 picks a free port. The handler runs on the server's thread; the
    // connection is closed when it returns.
    explicit LoopbackHttpServer(Handler handler, unsigned short port = 0);
    ~LoopbackHttpServer();

    bool IsListening() const { return m_listener != INVALID_SOCKET; }
    unsigned short Port() const { return m_port; }
    std::string BaseUrl() const;  // "http://127.0.0.1:<port>"
    std::vector<HttpRequest> Requests() const;

private:
    void Serve();
    void ServeConnection(SOCKET client);

    Handler m_handler;
    SOCKET m_listener = INVALID_SOCKET;
    unsigned short m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<HttpRequest> m_requests;
    std::thread m_thread;
};
