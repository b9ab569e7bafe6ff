#include "LoopbackHttpServer.h"

#include <ws2tcpip.h>

#include <cstdlib>
#include <cstring>

namespace {

struct WinsockStartup {
    WinsockStartup()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
} g_winsock;

// Reads one request: headers up to the blank line, then Content-Length bytes.
bool ReadRequest(SOCKET socket, HttpRequest& request)
{
    std::string data;
    char chunk[65536];
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;
    for (;;) {
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength)
            break;
        int got = recv(socket, chunk, sizeof(chunk), 0);
        if (got <= 0)
            return false;
        data.append(chunk, got);
        if (headerEnd == std::string::npos) {
            headerEnd = data.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                std::string head = data.substr(0, headerEnd);
                for (size_t pos = 0; pos < head.size();) {
                    size_t end = head.find("\r\n", pos);
                    if (end == std::string::npos)
                        end = head.size();
                    std::string line = head.substr(pos, end - pos);
                    if (request.requestLine.empty())
                        request.requestLine = line;
                    else
                        request.headerLines.push_back(line);
                    if (_strnicmp(line.c_str(), "Content-Length:", 15) == 0)
                        contentLength = std::strtoul(line.c_str() + 15, nullptr, 10);
                    pos = end + 2;
                }
            }
        }
    }
    request.raw = data;
    request.body = data.substr(headerEnd + 4, contentLength);
    size_t space1 = request.requestLine.find(' ');
    size_t space2 = request.requestLine.rfind(' ');
    request.method = request.requestLine.substr(0, space1);
    if (space1 != std::string::npos && space2 > space1)
        request.target = request.requestLine.substr(space1 + 1, space2 - space1 - 1);
    return true;
}

const char* Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}  // namespace

void HttpConnection::Send(const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        int n = send(m_socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0)
            return;
        sent += n;
    }
}

void HttpConnection::Respond(int status, const std::string& body, const std::string& contentType)
{
    Send("HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, unsigned short port) : m_handler(std::move(handler))
{
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    int length = sizeof(address);
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(m_listener);
        m_listener = INVALID_SOCKET;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    m_stopping = true;
    if (m_listener != INVALID_SOCKET)
        closesocket(m_listener);
    if (m_thread.joinable())
        m_thread.join();
}

std::string LoopbackHttpServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

std::vector<HttpRequest> LoopbackHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void LoopbackHttpServer::Serve()
{
    while (!m_stopping) {
        SOCKET client = accept(m_listener, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            break;
        ServeConnection(client);
    }
}

void LoopbackHttpServer::ServeConnection(SOCKET client)
{
    HttpRequest request;
    if (ReadRequest(client, request)) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
        }
        HttpConnection connection(client);
        m_handler(request, connection);
    }
    shutdown(client, SD_SEND);
    closesocket(client);
}
