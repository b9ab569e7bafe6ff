// Requests to the rewriting service: where each kind of job goes and the
// JSON body it carries.
#pragma once

#include <string>

#include "framework/CString.h"

// Host of the rewriting service (name or address, no scheme, no port).
extern CString RewriteServiceHost;

enum class RewriteKind {
    SmartRewrite,   // "/rewrite" with "txt" and "mac"
    SmartOriginal,  // "/translate" with "source", "rwk5118" (false) and "mac"
};

// The body as cJSON's formatted printer writes it, UTF-8; the caller releases
// it with free(). Null only when memory runs out.
char* BuildRewriteBody(RewriteKind kind, const CString& text, const CString& macAddress);

// host:19990 and the job's path, UTF-8, without a scheme (libcurl then
// speaks plain HTTP).
std::string BuildRewriteUrl(RewriteKind kind, const CString& host);
