// The one HTTP exchange of a rewrite job: a JSON text POSTed through libcurl,
// the whole reply body collected.
#pragma once

#include <cstddef>
#include <string>

// Replies are articles of a few thousand characters; a larger one is refused
// (CURLE_WRITE_ERROR), so that a misbehaving service can neither exhaust the
// memory nor hold up the window that reads the reply.
constexpr size_t kMaxResponseBytes = 16 << 20;

// Blocks for the whole transfer (at most about 300 s). Answers libcurl's
// result code: 0 whenever a reply came back, whatever its HTTP status. The
// body is sent in place up to its terminating NUL; reply bytes are appended
// to *response, which may hold a partial body after a failure.
int HttpPostJson(std::string url, const char* body, std::string* response);

// libcurl write callback: appends to the std::string given as user pointer,
// up to kMaxResponseBytes in all.
size_t AppendResponse(char* data, size_t size, size_t count, void* response);
