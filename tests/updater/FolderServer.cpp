/*
 * A test HTTP server serves the files below a folder. Each request target is decoded to a relative
 * path and mapped to a file. A missing file, the empty root path and any path containing ".." all
 * get 404. Any other file gets a 200 response with a Content-Length header and the whole body. For
 * the one path set by BreakOffHalfway, the full headers go out with only half the body, and
 * m_brokeOff is set. The mutex guards that path and flag against the server thread. RequestedPaths
 * decodes the targets the server has recorded.
 */
#include "FolderServer.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "TempFolder.h"

// For example, "/a%20b.txt?x=1" loses its query, decodes %20 to a space and drops the leading
// slash, giving "a b.txt".
std::wstring DecodeTargetPath(const std::string& target)
{
    std::string path = target.substr(0, target.find('?'));
    std::string bytes;
    for (size_t i = 0; i < path.size(); ++i) {
        // An escape is decoded only when two more characters follow the '%'. Otherwise the '%' is
        // copied as it is.
        if (path[i] == '%' && i + 2 < path.size()) {
            bytes += static_cast<char>(std::strtol(path.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            bytes += path[i];
        }
    }
    if (!bytes.empty() && bytes[0] == '/')
        bytes.erase(0, 1);
    // The decoded bytes are read as UTF-8, which is how non-ASCII folder names in the URLs come
    // out as wide text.
    int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], length);
    return wide;
}

FolderServer::FolderServer(const std::wstring& folder, unsigned short port)
    : m_folder(folder),
      m_server([this](const HttpRequest& request, HttpConnection& connection) { Answer(request, connection); }, port)
{
}

std::wstring FolderServer::RootUrl() const { return L"http://127.0.0.1:" + std::to_wstring(m_server.Port()) + L"/"; }

void FolderServer::BreakOffHalfway(const std::wstring& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_breakOffPath = path;
}

bool FolderServer::HasBrokenOff() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_brokeOff;
}

std::vector<std::wstring> FolderServer::RequestedPaths() const
{
    std::vector<std::wstring> paths;
    for (const HttpRequest& request : m_server.Requests())
        paths.push_back(DecodeTargetPath(request.target));
    return paths;
}

int FolderServer::RequestCount(const std::wstring& path) const
{
    auto paths = RequestedPaths();
    return static_cast<int>(std::count(paths.begin(), paths.end(), path));
}

void FolderServer::Answer(const HttpRequest& request, HttpConnection& connection)
{
    std::wstring path = DecodeTargetPath(request.target);
    std::wstring file = path;
    std::replace(file.begin(), file.end(), L'/', L'\\');
    // Slashes are turned into backslashes before the ".." check and the file lookup. Because the
    // empty path gets a 404 here, BreakOffHalfway(L"") can never match a request.
    if (path.empty() || file.find(L"..") != std::wstring::npos || !FileExists(m_folder + file)) {
        connection.Respond(404, "not found", "text/plain");
        return;
    }
    std::string body = ReadFileBytes(m_folder + file);
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    // The lock is held while sending, so a BreakOffHalfway call from the test thread cannot change
    // the decision partway through a response.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (path == m_breakOffPath) {
        // Content-Length still states the full size. With Connection: close the client sees the
        // connection end short of the promised length, as if the server had died.
        connection.Send(head + body.substr(0, body.size() / 2));
        m_brokeOff = true;
        return;
    }
    connection.Send(head + body);
}
