// The update server as the tests need it: the files below a folder served
// over HTTP on loopback, paths percent-decoded as UTF-8 and queries ignored.
// One file can be made to break off halfway, as when the server dies.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"

class FolderServer {
public:
    // Port 0 picks a free port.
    explicit FolderServer(const std::wstring& folder, unsigned short port = 0);

    bool IsListening() const { return m_server.IsListening(); }
    // "http://127.0.0.1:<port>/"
    std::wstring RootUrl() const;

    // Later requests of that path ("a/b.exe") get the headers and half the bytes.
    void BreakOffHalfway(const std::wstring& path);
    bool HasBrokenOff() const;
    // Decoded paths of the requests so far, in order.
    std::vector<std::wstring> RequestedPaths() const;
    int RequestCount(const std::wstring& path) const;

private:
    void Answer(const HttpRequest& request, HttpConnection& connection);

    std::wstring m_folder;
    mutable std::mutex m_mutex;
    std::wstring m_breakOffPath;
    bool m_brokeOff = false;
    LoopbackHttpServer m_server;  // last: its thread stops before the rest goes
};

// The path of a request target: query dropped, percent-escapes decoded as UTF-8.
std::wstring DecodeTargetPath(const std::string& target);
